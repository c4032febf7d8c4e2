// The set-up panel: the port and host choices reach the window only through
// OK, and the pop-up menus' width and entries.
#include "tests/app/WindowStandIns.h"

#include "editor/app/panels/Setup.h"
#include "editor/widgets/COnOffButton.h"

#include <QFontMetrics>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Two keyboards are plugged in before the window starts, so the port menu holds Not Assigned and
// both of them.
class SetupPanel : public ::testing::Test {
protected:
    SetupPanel()
    {
        rig.plugKeyboard(QStringLiteral("Velmor Zeno Series A"));
        rig.plugKeyboard(QStringLiteral("Velmor Zeno Series B"));
        rig.start(false);
        rig.window->show();
    }
    ::Setup* open()
    {
        // Returns null when no set-up panel opened.
        rig.window->fileSetup();
        return qobject_cast<::Setup*>(rig.panel(OverlayPanel::Setup));
    }
    WindowRig rig;
};

TEST_F(SetupPanel, AChosenPortAndHostReachTheWindowOnOK)
{
    ::Setup* setup = open();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->portText(), QStringLiteral("Not Assigned"));
    EXPECT_EQ(setup->hostText(), QStringLiteral("Other"));

    setup->portField()->click();
    QMenu* menu = setup->openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 3);
    // Entry 2 is the second keyboard, because entry 0 is Not Assigned. The window's index moves to
    // 2 only after OK.
    menu->actions().at(2)->trigger();
    EXPECT_EQ(setup->portText(), QStringLiteral("Velmor Zeno Series B"));
    EXPECT_EQ(rig.window->portIndex(), 0) << "nothing happens before OK";

    setup->chooseHost(QStringLiteral("Other"));
    setup->okButton()->click();
    WindowRig::settle();
    EXPECT_EQ(rig.panel(OverlayPanel::Setup), nullptr);
    EXPECT_EQ(rig.window->portIndex(), 2);
    EXPECT_TRUE(rig.window->isRouteOpen());
    EXPECT_EQ(EditorSettings().getPortName(), QStringLiteral("Velmor Zeno Series B"));
    EXPECT_EQ(rig.window->dawName(), QStringLiteral("Other"));
    EXPECT_EQ(EditorSettings().store().value(QStringLiteral("DAWName")).toString(), QStringLiteral("Other"));
}

TEST_F(SetupPanel, OKWithoutAChoiceAndEscapeChangeNothing)
{
    // The route open count is recorded, so the test can show that OK with no choice opens no
    // route.
    const int opens = rig.routes->opens;
    ::Setup* setup = open();
    ASSERT_NE(setup, nullptr);
    setup->okButton()->click();
    WindowRig::settle();
    EXPECT_EQ(rig.window->portIndex(), 0);
    EXPECT_EQ(rig.routes->opens, opens);

    setup = open();
    ASSERT_NE(setup, nullptr);
    // A port is chosen and then dropped with Escape, so the index stays 0.
    setup->choosePort(1);
    rig.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(rig.window.get()));
    QTest::keyClick(setup, Qt::Key_Escape);
    WindowRig::settle();
    EXPECT_EQ(rig.panel(OverlayPanel::Setup), nullptr);
    EXPECT_EQ(rig.window->portIndex(), 0);
}

// Each host entry is padded with blanks until its text is at least 230 pixels wide. Removing one
// trailing blank must bring it back under 230, so there is no extra padding.
TEST_F(SetupPanel, ThePopUpIs265PixelsWideWithEntriesPaddedTo230)
{
    ::Setup* setup = open();
    ASSERT_NE(setup, nullptr);
    setup->hostField()->click();
    QMenu* menu = setup->openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->width(), 265);
    const QFontMetrics metrics(rig.window->windowFont());
    for (QAction* entry : menu->actions()) {
        EXPECT_GE(metrics.horizontalAdvance(entry->text()), 230) << entry->text().toStdString();
        EXPECT_TRUE(entry->text().startsWith(QStringLiteral("Other")));
        // No more blanks than needed.
        EXPECT_LT(metrics.horizontalAdvance(entry->text().chopped(1)), 230);
    }
    menu->close();
}

// When the list holds only Not Assigned, a stored index of 7 still shows that entry.
TEST(SetupOneKeyboard, AOneEntryPortListShowsThatEntryWhateverIndexWasStored)
{
    WindowRig rig;
    EditorMainWindow& w = rig.start(false);
    w.show();
    // Not Assigned is the only entry; the stored index points past it.
    w.setPortIndex(7);
    w.fileSetup();
    auto* setup = qobject_cast<::Setup*>(rig.panel(OverlayPanel::Setup));
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->portText(), QStringLiteral("Not Assigned"));
}

} // namespace

namespace {

// How many pixels of the picture's area are light, as text on the panels is.
int lightPixels(const QImage& image, const QRect& area)
{
    int light = 0;
    // The loop includes bottom and right. For QRect(6, 2, 60, 11) it covers x 6–65 and y 2–12,
    // which is 660 pixels.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            light += qGray(image.pixel(x, y)) >= 180;
    return light;
}

TEST_F(SetupPanel, TheFieldsShowTheirChoiceInLightText)
{
    ::Setup* setup = open();
    ASSERT_NE(setup, nullptr);
    WindowRig::settle();
    for (COnOffButton* field : {setup->portField(), setup->hostField()}) {
        SCOPED_TRACE(field == setup->portField() ? "port" : "host");
        // Where the chosen name is written, left of the field's arrow.
        const QImage shown = field->grab().toImage().scaled(field->size());
        // More than 10 of the 660 pixels must be light.
        EXPECT_GT(lightPixels(shown, QRect(6, 2, 60, 11)), 10);
    }
}

} // namespace
