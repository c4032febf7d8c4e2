/*
 * Tests the modal exec loops of the list and tree pop-ups by queueing keyboard and mouse steps
 * that run once exec's event loop is up. Each test then checks what exec returned, whether the
 * steps themselves closed the pop-up, and where it appeared. Driver must be armed before each exec
 * call, and because its timer fires once, a test that runs exec twice arms it twice. Return, Enter
 * or a left release on an item makes a choice; Escape, a click outside, close() or deleting the
 * pop-up ends exec with nullptr. Other tests check that the tree's column follows expand and
 * collapse, and how large the list draws a small font.
 */
#include "editor/widgets/CPopupList.h"
#include "editor/widgets/CPopupListWidget.h"
#include "editor/widgets/CPopupTree.h"
#include "editor/widgets/CPopupTreeWidget.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the steps once the pop-up's loop is running, then hides the pop-up
// if the steps left it open, so that a missing choice ends the test with
// "no choice" instead of a hang. Whether it was still open is recorded.
struct Driver {
    bool stillOpen = false;
    // Top-left of the pop-up's geometry when the steps ran, which lets tests compare where exec
    // placed it against the point or rect they passed.
    QPoint shownAt;
    void drive(QWidget* popup, std::function<void()> steps)
    {
        // With a zero delay the lambda runs only after control reaches an event loop, which here
        // is the loop inside exec. Because the pop-up is the context object, the call is dropped
        // if the pop-up is destroyed first.
        QTimer::singleShot(0, popup, [this, popup, steps] {
            shownAt = popup->geometry().topLeft();
            steps();
            // Read before hiding, so true means the steps left the pop-up open and false means
            // they closed it themselves.
            stillOpen = popup->isVisible();
            if (stillOpen)
                popup->hide();
        });
    }
};

// Fixture with a four-item list pop-up; nothing is made current here, and the tests show that row
// 0 is current when exec starts.
class PopupListExec : public ::testing::Test {
protected:
    void SetUp() override
    {
        popup.resize(140, 120);
        // Rows are 11 pixels apart, so the four items take 44 of the 120 pixels and none needs
        // scrolling.
        popup.setGridSize(QSize(138, 11));
        for (const char* text : {"  1 : Piano", "  2 : Strings", "  3 : Brass", "  4 : Pad"})
            popup.addItem(QString::fromLatin1(text));
    }
    // Centre of a row in viewport coordinates, which is where QTest::mouseClick on the viewport
    // expects its position.
    QPoint itemCentre(int row)
    {
        CPopupListWidget* list = popup.listWidget();
        return list->visualItemRect(list->item(row)).center();
    }

    CPopupList popup;
    Driver driver;
};

} // namespace

// Only the object names of the inner widgets are checked; the tree pop-up needs no items for this.
TEST_F(PopupListExec, InnerWidgetCarriesTheStylesName)
{
    EXPECT_EQ(popup.listWidget()->objectName(), QStringLiteral("CPopupListWidget"));
    CPopupTree tree;
    EXPECT_EQ(tree.treeWidget()->objectName(), QStringLiteral("CPopupTreeWidget"));
}

TEST_F(PopupListExec, ReturnChoosesTheSelectedItem)
{
    CPopupListWidget* list = popup.listWidget();
    driver.drive(&popup, [&] {
        // Key clicks go straight to the list, so this separately checks that exec gave the list
        // keyboard focus.
        EXPECT_TRUE(list->hasFocus());
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
    });
    // At (20, 30) there is room on the screen, so the pop-up's top-left lands exactly on the
    // point.
    QListWidgetItem* chosen = popup.exec(QPoint(20, 30));
    EXPECT_FALSE(driver.stillOpen);
    EXPECT_FALSE(popup.isVisible());
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->text(), QStringLiteral("  2 : Strings")) << "the first item was current";
    EXPECT_EQ(popup.chosenRow(), 1);
    EXPECT_EQ(driver.shownAt, QPoint(20, 30));
}

// A row made current before exec is kept: Enter on the keypad chooses row 3 just as Return would.
TEST_F(PopupListExec, EnterChoosesTheCurrentItemGivenBeforehand)
{
    popup.setCurrentRow(3);
    driver.drive(&popup, [&] { QTest::keyClick(popup.listWidget(), Qt::Key_Enter); });
    // Placed beside the rect: its left edge is 100 + 19 = 119 and its top matches the rect's top,
    // 100.
    QListWidgetItem* chosen = popup.exec(QRect(100, 100, 19, 19));
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(popup.chosenRow(), 3);
    EXPECT_EQ(driver.shownAt, QPoint(119, 100));
}

// Clearing the selection makes Return a no-op, so only Driver's hide ends the loop, and exec
// reports no choice.
TEST_F(PopupListExec, ReturnWithoutASelectionChoosesNothing)
{
    driver.drive(&popup, [&] {
        popup.listWidget()->clearSelection();
        QTest::keyClick(popup.listWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(popup.exec(QPoint(20, 30)), nullptr);
    EXPECT_TRUE(driver.stillOpen);
}

TEST_F(PopupListExec, ReleasingOnAnItemChoosesIt)
{
    CPopupListWidget* list = popup.listWidget();
    // mouseClick sends a press and a release; the release at row 2's centre picks "  3 : Brass".
    driver.drive(&popup, [&] { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, itemCentre(2)); });
    QListWidgetItem* chosen = popup.exec(QPoint(20, 30));
    EXPECT_FALSE(driver.stillOpen);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->text(), QStringLiteral("  3 : Brass"));
}

TEST_F(PopupListExec, OtherButtonsChooseNothing)
{
    CPopupListWidget* list = popup.listWidget();
    // A right click on row 0 neither chooses nor closes, so Driver has to hide the pop-up.
    driver.drive(&popup, [&] { QTest::mouseClick(list->viewport(), Qt::RightButton, {}, itemCentre(0)); });
    EXPECT_EQ(popup.exec(QPoint(20, 30)), nullptr);
    EXPECT_TRUE(driver.stillOpen);
}

TEST_F(PopupListExec, DismissingEndsWithoutAChoice)
{
    struct Case {
        const char* name;
        std::function<void(CPopupList&)> dismiss;
    };
    // (-30, -30) in the pop-up's own coordinates lies outside its rect. close() is called as
    // another widget would call it.
    const Case cases[] = {
        {"Escape", [](CPopupList& p) { QTest::keyClick(p.listWidget(), Qt::Key_Escape); }},
        {"click outside", [](CPopupList& p) { QTest::mouseClick(&p, Qt::LeftButton, {}, QPoint(-30, -30)); }},
        {"closed by the view", [](CPopupList& p) { p.close(); }},
    };
    // The same pop-up is reused for every case, so exec must run again after each kind of
    // dismissal. chosenRow stays -1 even though row 1 was made current.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        popup.setCurrentRow(1);
        driver.drive(&popup, [&] { c.dismiss(popup); });
        EXPECT_EQ(popup.exec(QPoint(200, 200)), nullptr);
        EXPECT_FALSE(driver.stillOpen);
        EXPECT_EQ(popup.chosenRow(), -1);
    }
}

TEST_F(PopupListExec, AChoiceIsForgottenByTheNextRun)
{
    // Return on the default current row chooses it; the second run's Escape must not return that
    // earlier choice.
    driver.drive(&popup, [&] { QTest::keyClick(popup.listWidget(), Qt::Key_Return); });
    ASSERT_NE(popup.exec(QPoint(20, 30)), nullptr);
    driver.drive(&popup, [&] { QTest::keyClick(popup.listWidget(), Qt::Key_Escape); });
    EXPECT_EQ(popup.exec(QPoint(20, 30)), nullptr);
}

TEST_F(PopupListExec, KeepsTheSizeItWasGiven)
{
    // Three instrument names: 3 x 11 + 2 pixels high.
    CPopupList small;
    // 160 x 35 with an 11-pixel grid; exec must not grow or shrink it to fit its contents.
    small.resize(160, 35);
    small.setGridSize(QSize(158, 11));
    for (const char* name : {"Alpha", "Beta", "Gamma"})
        small.addItem(QString::fromLatin1(name));
    QRect shown;
    // Hides directly without Driver, recording the whole geometry rather than just its top-left.
    QTimer::singleShot(0, &small, [&] {
        shown = small.geometry();
        small.hide();
    });
    small.exec(QPoint(100, 100));
    EXPECT_EQ(shown, QRect(100, 100, 160, 35));
}

TEST_F(PopupListExec, DeletedWhileOpenReturnsNoChoice)
{
    auto* owned = new CPopupList;
    owned->resize(100, 100);
    owned->addItem(QStringLiteral("only"));
    // Return is pressed before the delete, so a choice was made, yet exec must still return
    // nullptr once the pop-up is gone. The lambda is the only place that frees it.
    QTimer::singleShot(0, owned, [owned] {
        QTest::keyClick(owned->listWidget(), Qt::Key_Return);
        delete owned;
    });
    EXPECT_EQ(owned->exec(QPoint(20, 30)), nullptr);
}

namespace {

// Fixture tree: "Track Control" holds "Mixer" (with "Volume" and "Pan") and the long name. Only
// "Track Control" is visible until a test expands it.
class PopupTreeExec : public ::testing::Test {
protected:
    void SetUp() override
    {
        popup.resize(200, 277);
        track = popup.addItem(QStringLiteral("Track Control"));
        mixer = popup.addItem(QStringLiteral("Mixer"), track);
        volume = popup.addItem(QStringLiteral("Volume"), mixer);
        pan = popup.addItem(QStringLiteral("Pan"), mixer);
        longName = popup.addItem(QStringLiteral("Filter Envelope Velocity Sensitivity Amount"), track);
        // Mixer is opened in advance, so expanding Track alone shows all five rows.
        mixer->setExpanded(true);
    }
    CPopupTreeWidget* tree() { return popup.treeWidget(); }

    CPopupTree popup;
    QTreeWidgetItem* track = nullptr;
    QTreeWidgetItem* mixer = nullptr;
    QTreeWidgetItem* volume = nullptr;
    QTreeWidgetItem* pan = nullptr;
    QTreeWidgetItem* longName = nullptr;
    Driver driver;
};

} // namespace

TEST_F(PopupTreeExec, KeysWalkIntoAGroupAndChooseALeaf)
{
    // Visible order is Track, Mixer, Volume, Pan, long name, so two Downs from Track land on
    // Volume.
    track->setExpanded(true);
    driver.drive(&popup, [&] {
        EXPECT_EQ(tree()->currentItem(), track) << "the first item when none is current";
        QTest::keyClick(tree(), Qt::Key_Down);
        QTest::keyClick(tree(), Qt::Key_Down);
        QTest::keyClick(tree(), Qt::Key_Return);
    });
    EXPECT_EQ(popup.exec(QPoint(20, 30)), volume);
    EXPECT_FALSE(driver.stillOpen);
}

TEST_F(PopupTreeExec, ReleasingOnAnItemChoosesIt)
{
    track->setExpanded(true);
    // Pan is already current, so the click has to act on the item under the pointer.
    popup.setCurrentItem(pan);
    driver.drive(&popup, [&] {
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualItemRect(pan).center());
    });
    EXPECT_EQ(popup.exec(QPoint(20, 30)), pan);
}

TEST_F(PopupTreeExec, TheExpandArrowOpensWithoutChoosing)
{
    popup.setCurrentItem(track);
    driver.drive(&popup, [&] {
        const QRect text = tree()->visualItemRect(track);
        // Half an indentation left of the item's text rect, at its vertical centre, lies in
        // Track's branch indicator.
        const QPoint arrow(text.left() - tree()->indentation() / 2, text.center().y());
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, arrow);
        EXPECT_TRUE(track->isExpanded());
    });
    EXPECT_EQ(popup.exec(QPoint(20, 30)), nullptr);
    EXPECT_TRUE(driver.stillOpen);
}

TEST_F(PopupTreeExec, EscapeEndsWithoutAChoice)
{
    popup.setCurrentItem(track);
    driver.drive(&popup, [&] { QTest::keyClick(tree(), Qt::Key_Escape); });
    // Beside the rect: 30 + 19 = 49 across, top 30.
    EXPECT_EQ(popup.exec(QRect(30, 30, 19, 18)), nullptr);
    EXPECT_FALSE(driver.stillOpen);
    EXPECT_EQ(driver.shownAt, QPoint(49, 30));
}

TEST_F(PopupTreeExec, ScrollAreaFollowsExpandAndCollapse)
{
    popup.show();
    // Called once by hand after show; the later checks run right after setExpanded, so expand and
    // collapse have to redo this sizing on their own.
    tree()->resizeScrollArea();
    const int narrow = tree()->header()->sectionSize(0);
    EXPECT_EQ(narrow, tree()->viewport()->width()) << "short names fill the pop-up";
    EXPECT_EQ(tree()->horizontalScrollBar()->maximum(), 0);

    track->setExpanded(true);
    // Width of the long name's text alone; the column must be wider still, since the row is also
    // indented.
    const int wideText = tree()->fontMetrics().horizontalAdvance(longName->text(0));
    EXPECT_GT(tree()->header()->sectionSize(0), wideText) << "the long name and its indentation";
    EXPECT_GT(tree()->horizontalScrollBar()->maximum(), 0);

    track->setExpanded(false);
    EXPECT_EQ(tree()->header()->sectionSize(0), tree()->viewport()->width());
    EXPECT_EQ(tree()->horizontalScrollBar()->maximum(), 0);
    popup.hide();
}

// The forty extra rows need a vertical scroll bar, which narrows the viewport. The column has to
// shrink with it, or a horizontal bar would appear.
TEST_F(PopupTreeExec, ShortNamesNeverScrollSideways)
{
    // Enough rows for a vertical scroll bar, which narrows the visible area
    // once the group is opened.
    for (int i = 0; i < 40; ++i)
        popup.addItem(QStringLiteral("Cutoff %1").arg(i), mixer);
    // Deleting the item removes it from the tree, which leaves only short names.
    delete longName;
    longName = nullptr;
    popup.show();
    track->setExpanded(true);
    EXPECT_TRUE(tree()->verticalScrollBar()->isVisible());
    EXPECT_EQ(tree()->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(tree()->header()->sectionSize(0), tree()->viewport()->width());
    popup.hide();
}

namespace {

// Rows of the area with any pixel far from the list's grey: the height the
// item's text is drawn at.
int inkRows(const QImage& image, const QRect& area)
{
    // Counts rows with ink, not the span between the first and last; the inner loop stops at the
    // first dark pixel.
    int rows = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool ink = false;
        for (int x = area.left(); x <= area.right() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 90;
        rows += ink;
    }
    return rows;
}

TEST_F(PopupListExec, TheWindowsSmallFontIsShownAsLargeAsTheGridAllows)
{
    // The font is named and its pixel size forced to 8; the later check needs its text drawn
    // taller than 8 rows.
    QFont small(QStringLiteral("Velmor EBM 8"));
    small.setPixelSize(8);
    popup.setFont(small);
    // Fifth item, row 4, below the four from SetUp.
    popup.addItem(QStringLiteral("Hg Organ"));
    CPopupListWidget* list = popup.listWidget();
    QImage shown;
    QRect item;
    int pitch = 0;
    driver.drive(&popup, [&] {
        item = list->visualItemRect(list->item(4));
        // Distance between the tops of rows 3 and 4, which should equal the grid height of 11.
        pitch = item.top() - list->visualItemRect(list->item(3)).top();
        // Scaling to the viewport's logical size makes one image pixel one logical pixel, so the
        // item rect indexes the image even above a ratio of 1.
        shown = list->viewport()->grab().toImage().scaled(list->viewport()->size());
    });
    popup.exec(QPoint(20, 30));
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(pitch, 11) << "the grid stays";
    // Capital to descender of a 10-pixel font, not the 8 it was given.
    EXPECT_GE(inkRows(shown, item), 9);
}

} // namespace
