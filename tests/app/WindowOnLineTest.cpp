// The window with the simulator's keyboard on the virtual MIDI service:
// the keyboard switched on while the editor is off line starts a
// synchronisation by itself, and a waiting file open follows it.
#include "tests/app/WindowStandIns.h"

#include "tests/protocol/KeyboardEmulator.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(WindowOnLine, AKeyboardHeardWhileOffLineStartsTheSynchronisation)
{
    WindowRig rig;
    auto keyboard = std::make_unique<KeyboardEmulator>();
    EditorSettings().setPortName(QStringLiteral("Velmor Zeno Series"));
    EditorMainWindow& w = rig.start(false);
    ASSERT_TRUE(w.isRouteOpen());
    ASSERT_TRUE(rig.syncArguments.empty());
    ASSERT_TRUE(rig.api->isWatchPortActivate());

    keyboard->activeSensing();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.syncArguments.empty(); }, 5000));
    // No file and nothing edited: the keyboard's data wins.
    EXPECT_EQ(rig.syncArguments, (std::vector<std::pair<bool, bool>>{{false, true}}));
    EXPECT_FALSE(rig.api->isWatchPortActivate());
    EXPECT_TRUE(rig.api->needToWaitAutoSyncDone());
    auto* panel = qobject_cast<StandInPanel*>(rig.panel(OverlayPanel::AutoSync));
    ASSERT_NE(panel, nullptr);
    // The panel raised for the keyboard is told at once, so its run starts
    // without the user.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->activations == 1; }, 5000));

    // Heard again while the panel is open: the panel is told, no second one.
    rig.api->setWatchPortActivate(true);
    keyboard->activeSensing();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->activations == 2; }, 5000));
    EXPECT_EQ(rig.syncArguments.size(), 1u);

    const QString file = rig.bankFile(QStringLiteral("after-sync.X5R"));
    w.applicationFileOpen(file);
    WindowRig::settle();
    CSimpleNotifier* fileName = rig.notifier("fileName");
    EXPECT_TRUE(fileName->getMemAPIString().isEmpty());
    rig.api->setNeedToWaitAutoSyncDoneFlag(false);
    panel->close();
    WindowRig::settle();
    EXPECT_EQ(fileName->getMemAPIString(), file);

    rig.window.reset();
    keyboard.reset();
}

} // namespace
