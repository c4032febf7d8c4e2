// The view's choosers: what each offers, which row is current, and what a
// choice writes.
#include "TemplateStandInWindow.h"

#include "editor/widgets/CLineEdit.h"
#include "editor/widgets/COnOffButton.h"
#include "editor/widgets/CPopupList.h"
#include "editor/widgets/CPopupListWidget.h"
#include "editor/widgets/CPopupTree.h"
#include "editor/widgets/CPopupTreeWidget.h"
#include "editor/widgets/CRadioButton.h"
#include "editor/widgets/CText.h"

#include <QApplication>
#include <QListWidgetItem>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

#include <functional>

using templatetest::StandInWindow;

namespace {

// What an open list showed, and the row to choose (-1: dismiss).
struct ListSeen {
    // Row texts in list order.
    QStringList texts;
    // -2 stays when the timer found no pop-up; this keeps that case apart from -1, which
    // QListWidget gives for no current row.
    int currentRow = -2;
    QSize size;
};

// Runs `open`; while its pop-up list runs, records it and chooses `row`.
ListSeen chooseInList(const std::function<void()>& open, int row)
{
    ListSeen seen;
    // The timer is queued before open(), so it runs inside the pop-up's own event loop with the
    // list already active. seen is captured by reference and is filled before open() returns.
    QTimer::singleShot(0, [&] {
        auto* popup = qobject_cast<CPopupList*>(QApplication::activePopupWidget());
        if (!popup) {
            // ADD_FAILURE records the failure and lets open() go on; seen keeps its defaults.
            ADD_FAILURE() << "no pop-up list open";
            return;
        }
        CPopupListWidget* list = popup->listWidget();
        for (int i = 0; i < list->count(); ++i)
            seen.texts << list->item(i)->text();
        seen.currentRow = list->currentRow();
        seen.size = popup->size();
        // A negative row dismisses with Escape, so nothing is chosen and nothing is written.
        if (row < 0) {
            QTest::keyClick(list, Qt::Key_Escape);
            return;
        }
        // Making the row current and pressing Return is the keyboard's way to choose it.
        list->setCurrentRow(row);
        QTest::keyClick(list, Qt::Key_Return);
    });
    open();
    return seen;
}

class TemplatePopups : public ::testing::Test {
protected:
    TemplatePopups()
    {
        view = window.makeView();
        view->show();
    }
    RemoteMemAPI& api() { return *window.api; }
    QString text(int templ, int controller, int parameter)
    {
        return api().getParamQString(ParamAddress(0, templ, controller, parameter));
    }
    int value(int templ, int controller, int parameter)
    {
        return api().getParam(ParamAddress(0, templ, controller, parameter)).getCurrentValue();
    }
    void useHost()
    {
        window.setDAWName(QStringLiteral("Cantor"));
        view->updateDAW();
    }

    StandInWindow window;
    EditorTemplate* view = nullptr;
};

// Templates are named by controller 13, and ParamAddress(0, 52, -1, -1) holds the current template
// index. Rows are 1-based: index 6 is row "  7 : Strings", and choosing row 11 writes 11, which
// the label shows as 12.
TEST_F(TemplatePopups, TemplateListNamesEveryTemplateAndSwitches)
{
    api().setParam(ParamAddress(0, 6, 13, -1), QStringLiteral("Strings"));
    api().setParam(ParamAddress(0, 52, -1, -1), 6L);
    const ListSeen seen = chooseInList([&] { view->form().btnTemplate->click(); }, 11);
    ASSERT_EQ(seen.texts.size(), 50);
    // Numbers below 10 are padded with two spaces so they line up under two-digit numbers such as
    // "10 : ".
    EXPECT_EQ(seen.texts[0], QStringLiteral("  1 : "));
    EXPECT_EQ(seen.texts[6], QStringLiteral("  7 : Strings"));
    EXPECT_EQ(seen.texts[9], QStringLiteral("10 : "));
    EXPECT_EQ(seen.currentRow, 6);
    EXPECT_EQ(seen.size, QSize(140, 552));
    EXPECT_EQ(api().getParam(ParamAddress(0, 52, -1, -1)).getCurrentValue(), 11);
    EXPECT_EQ(view->form().txtTemplateNumber->text(), QStringLiteral("Template No:12"));
    // The button opens the list but does not stay checked after a choice.
    EXPECT_FALSE(view->form().btnTemplate->isChecked()) << "an opener does not stay on";
}

// Selecting B2 (controller 5) first makes the chooser write to that knob rather than A1. Row 7
// writes the name Volume to parameter 0 and 7 to parameter 1, and sets control type (controller
// 14) to 1.
TEST_F(TemplatePopups, CCListWritesNumberNameAndControlType)
{
    view->form().btnKnob[5]->click(); // B2
    const ListSeen seen = chooseInList([&] { view->form().btnCCNumberAndDisplayName->click(); }, 7);
    ASSERT_EQ(seen.texts.size(), 128);
    // Numbers are right-aligned to three digits; CCs without a name read "CC#=nnn".
    const std::pair<int, const char*> rows[] = {
        {0, "    0 : Bank Select MSB"}, {2, "    2 : CC#=002"}, {64, "  64 : Hold1 (Damper)"},
        {73, "  73 : Attack time"},    {100, "100 : RPN LSB"},   {127, "127 : CC#=127"},
    };
    for (const auto& [row, expected] : rows)
        EXPECT_EQ(seen.texts[row], QString::fromLatin1(expected)) << row;
    // 128 rows in a list capped at 277 pixels high, the same cap the instrument list reaches at 25
    // rows.
    EXPECT_EQ(seen.size, QSize(170, 277));

    EXPECT_EQ(text(0, 5, 0), QStringLiteral("Volume"));
    EXPECT_EQ(value(0, 5, 1), 7);
    EXPECT_EQ(value(0, 14, -1), 1);
    EXPECT_EQ(view->knobText(5), QStringLiteral("CC007\nVolume"));
}

TEST_F(TemplatePopups, UnnamedCCGivesItsNumberAsDisplayName)
{
    // The knob's CC number decides which row is current when the list opens.
    api().setParam(ParamAddress(0, 0, 0, 1), 42L);
    const ListSeen seen = chooseInList([&] { view->form().btnCCNumberAndDisplayName->click(); }, 3);
    EXPECT_EQ(seen.currentRow, 42) << "the knob's CC number is current";
    // An unnamed CC stores its row text without the number, "CC#=003", as the display name.
    EXPECT_EQ(text(0, 0, 0), QStringLiteral("CC#=003"));
    EXPECT_EQ(value(0, 0, 1), 3);
}

TEST_F(TemplatePopups, DismissedListChangesNothing)
{
    api().setParam(ParamAddress(0, 0, 0, 0), QStringLiteral("Keep"));
    const int cc = value(0, 0, 1);
    const int type = value(0, 14, -1);
    // A dismissal must leave name, number and control type untouched.
    chooseInList([&] { view->form().btnCCNumberAndDisplayName->click(); }, -1);
    EXPECT_EQ(text(0, 0, 0), QStringLiteral("Keep"));
    EXPECT_EQ(value(0, 0, 1), cc);
    EXPECT_EQ(value(0, 14, -1), type);
}

// With an empty template name, choosing an instrument writes its first 12 characters as the name:
// "Analog Synth Lead" becomes "Analog Synth". Its short name goes to controller 15.
TEST_F(TemplatePopups, InstrumentNamesAnEmptyOrAutomaticTemplateName)
{
    useHost();
    ASSERT_TRUE(view->form().btnVSTiName->isVisibleTo(view));
    const ListSeen seen = chooseInList([&] { view->form().btnVSTiName->click(); }, 0);
    EXPECT_EQ(seen.texts, (QStringList{QStringLiteral("Analog Synth Lead"), QStringLiteral("Borealis Pad")}));
    // 11 pixels per row plus 2: two instruments give 24.
    EXPECT_EQ(seen.size, QSize(160, 2 * 11 + 2));
    EXPECT_EQ(text(0, 13, -1), QStringLiteral("Analog Synth"));
    EXPECT_EQ(text(0, 15, -1), QStringLiteral("AnSyLd"));

    // The automatic name follows the instrument...
    chooseInList([&] { view->form().btnVSTiName->click(); }, 1);
    // "Borealis Pad" is exactly 12 characters, so it is written whole.
    EXPECT_EQ(text(0, 13, -1), QStringLiteral("Borealis Pad"));
    EXPECT_EQ(text(0, 15, -1), QStringLiteral("BorPad"));

    // ...a name typed by hand stays.
    view->form().editTemplateName->setText(QStringLiteral("My Lead"));
    // A name typed by hand is kept, while the short name still follows the chosen instrument.
    chooseInList([&] { view->form().btnVSTiName->click(); }, 0);
    EXPECT_EQ(text(0, 13, -1), QStringLiteral("My Lead"));
    EXPECT_EQ(text(0, 15, -1), QStringLiteral("AnSyLd"));
}

// Height is 11 per row plus 2, capped at 25 rows. For example 3 rows give 35, 24 give 266, and
// both 25 and 30 give 277.
TEST_F(TemplatePopups, InstrumentListHeightFollowsTheCount)
{
    useHost();
    const std::pair<int, int> cases[] = {{3, 35}, {24, 266}, {25, 277}, {30, 277}};
    for (const auto& [count, height] : cases) {
        // The list is rebuilt for each case and read when the chooser opens.
        window.info.instruments.clear();
        for (int i = 0; i < count; ++i)
            window.info.instruments << QStringLiteral("Instrument %1").arg(i);
        const ListSeen seen = chooseInList([&] { view->form().btnVSTiName->click(); }, -1);
        EXPECT_EQ(seen.size.height(), height) << count;
    }
}

// Knob C1 (controller 2) holds the ID 000001069, which is Cutoff of AnSyLd. Choosing Resonance
// writes its ID 00000106a to parameter 3 and sets control type 0, even though the template was CC
// (1) before.
TEST_F(TemplatePopups, ParameterTreeGroupsAndWritesTheChosenID)
{
    useHost();
    view->form().btnKnob[2]->click(); // C1
    api().setParam(ParamAddress(0, 0, 15, -1), QStringLiteral("AnSyLd"));
    api().setParam(ParamAddress(0, 0, 14, -1), 1L);
    api().setParam(ParamAddress(0, 0, 2, 3), QStringLiteral("000001069"));

    QStringList shape;
    QString current;
    QTimer::singleShot(0, [&] {
        auto* popup = qobject_cast<CPopupTree*>(QApplication::activePopupWidget());
        if (!popup) {
            ADD_FAILURE() << "no pop-up tree open";
            return;
        }
        CPopupTreeWidget* tree = popup->treeWidget();
        // A std::function is needed so the lambda can call itself. Each line is indented two
        // spaces per depth and ends in "+" when the item is expanded.
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
            shape << QString(depth * 2, QLatin1Char(' ')) + item->text(0) + (item->isExpanded() ? "+" : "");
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            walk(tree->topLevelItem(i), 0);
        current = tree->currentItem() ? tree->currentItem()->text(0) : QString();
        EXPECT_EQ(popup->size(), QSize(200, 277));
        // Top-level item 1 is the instrument, its child 0 the Filter group, and that group's child
        // 1 is Resonance.
        QTreeWidgetItem* resonance = tree->topLevelItem(1)->child(0)->child(1);
        tree->setCurrentItem(resonance);
        QTest::keyClick(tree, Qt::Key_Return);
    });
    view->form().btnRemoteControlParameter->click();

    // The instrument's groups start closed; the one holding the current
    // parameter is opened to show it.
    const QStringList expected{"Track Control",  "  Volume",   "  Pan",        "Analog Synth Lead+", "  Filter+",
                               "    Cutoff",     "    Resonance", "  Amplifier Envelope Release"};
    EXPECT_EQ(shape, expected);
    EXPECT_EQ(current, QStringLiteral("Cutoff"));
    EXPECT_EQ(text(0, 2, 3), QStringLiteral("00000106a"));
    EXPECT_EQ(value(0, 14, -1), 0) << "a parameter choice selects remote";
    EXPECT_EQ(view->form().txtRemoteControlParameter->text(), QStringLiteral("Filter - Resonance"));
}

// The chooser a knob opens depends on control type (controller 14) and on whether the window is
// locked.
TEST_F(TemplatePopups, KnobKeysAndDoubleClickOpenTheRightChooser)
{
    // Control type 1: Return opens nothing, a double click the CC list.
    api().setParam(ParamAddress(0, 0, 14, -1), 1L);
    useHost();
    QWidget* knob = view->form().btnKnob[4];
    bool opened = false;
    // The probe closes any pop-up it finds, so a wrong opening cannot block the test in a pop-up's
    // event loop.
    QTimer::singleShot(0, [&] {
        opened = QApplication::activePopupWidget() != nullptr;
        if (opened)
            QApplication::activePopupWidget()->close();
    });
    QTest::keyClick(knob, Qt::Key_Return);
    // Nothing opened, so no nested loop ran the timer; processing events here runs it.
    QCoreApplication::processEvents(); // the marker above runs now
    EXPECT_FALSE(opened);

    const ListSeen seen = chooseInList([&] { QTest::mouseDClick(knob, Qt::LeftButton); }, -1);
    EXPECT_EQ(seen.texts.size(), 128);

    // Control type 0: Return opens the parameter tree, unless a panel is open.
    api().setParam(ParamAddress(0, 0, 14, -1), 0L);
    // A nonzero lockCount stands for an open panel, which stops Return from opening the tree.
    window.locks = 1;
    opened = false;
    QTimer::singleShot(0, [&] {
        opened = QApplication::activePopupWidget() != nullptr;
        if (opened)
            QApplication::activePopupWidget()->close();
    });
    QTest::keyClick(knob, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened) << "a panel is open";

    window.locks = 0;
    bool tree = false;
    // If the tree opens, its own loop runs this timer, and Escape closes it without a choice.
    QTimer::singleShot(0, [&] {
        auto* popup = qobject_cast<CPopupTree*>(QApplication::activePopupWidget());
        tree = popup != nullptr;
        if (popup)
            QTest::keyClick(popup->treeWidget(), Qt::Key_Escape);
    });
    QTest::keyClick(knob, Qt::Key_Return);
    EXPECT_TRUE(tree);
}

} // namespace
