// The whole window with its real panels, on line with the simulator's
// keyboard over the virtual MIDI service, when the keyboard goes away and
// comes back: the window says it is gone, re-opens its route when it is back
// (on the same port numbers or on others), synchronises by itself and lists
// it in File > Setup. The window's watch over the ports, the route's watcher
// and the panels run on the rig's clock: nothing is looked at unless the
// test moves it.
#include "tests/app/WindowStandIns.h"

#include "editor/app/KeyboardPortWatch.h"
#include "editor/app/panels/AutoSync.h"
#include "editor/app/panels/Setup.h"
#include "editor/memory/ParamAddress.h"
#include "tests/protocol/KeyboardEmulator.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <random>
#include <string>

namespace {

const QString kKeyboard = QStringLiteral("Velmor Zeno Series");

struct Return {
    const char* name;
    // Another device plugged while the keyboard was away: its ports come
    // back under other numbers.
    bool movedNumbers;
};

void PrintTo(const Return& r, std::ostream* os)
{
    *os << r.name;
}

class WindowReconnect : public ::testing::TestWithParam<Return> {
protected:
    WindowReconnect()
    {
        keyboard = std::make_unique<KeyboardEmulator>();
        EditorSettings().setPortName(kKeyboard);
    }
    ~WindowReconnect() override
    {
        rig.window.reset();
        WindowRig::settle();
        keyboard.reset();
    }

    EditorMainWindow& start()
    {
        EditorParts parts = defaultEditorParts();
        parts.autoSync = [this](EditorWindowServices* w, bool send, bool editOnly) -> QWidget* {
            return new AutoSync(w, send, editOnly, rig.clock);
        };
        rig.window = std::make_unique<EditorMainWindow>(rig.api.get(), true, parts, rig.seams());
        rig.window->show();
        online = rig.notifier("isOnline");
        return *rig.window;
    }
    AutoSync* syncPanel() { return qobject_cast<AutoSync*>(rig.panel(OverlayPanel::AutoSync)); }
    bool waitOnline()
    {
        return QTest::qWaitFor([&] { return online->getMemAPICurrentValue() == 1 && !syncPanel(); }, 20000);
    }
    // One look of the window's watch.
    void look()
    {
        rig.clock.advanceMs(KeyboardPortWatch::kLookMs);
        WindowRig::settle();
    }
    QString stateLine() const
    {
        QLabel* line = rig.window->keyboardStateLine();
        return line->isVisible() ? line->text() : QString();
    }
    QString templateName(int bank, int t) { return rig.api->getParamQString(ParamAddress(bank, t, 13, -1)); }

    WindowRig rig;
    std::unique_ptr<KeyboardEmulator> keyboard;
    CSimpleNotifier* online = nullptr;
};

TEST_P(WindowReconnect, AKeyboardThatComesBackIsFoundAgainAndSynchronisedByItself)
{
    EditorMainWindow& w = start();
    // The start-up panel waits for Start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return syncPanel() != nullptr; }, 5000));
    syncPanel()->findChild<QAbstractButton*>(QStringLiteral("btnStart"))->click();
    ASSERT_TRUE(waitOnline());
    ASSERT_EQ(stateLine(), QString());
    const int firstWatchInput = keyboard->watchInput();

    // The simulator stops: within one look (shorter than the route's watch
    // period) the window says so in words, the lamp goes dark and the route
    // is closed.
    keyboard.reset();
    look();
    EXPECT_EQ(stateLine(), QStringLiteral("The keyboard is not connected."));
    EXPECT_FALSE(w.onlineLamp()->isVisible());
    EXPECT_FALSE(w.isRouteOpen());
    EXPECT_EQ(online->getMemAPICurrentValue(), 0);
    EXPECT_EQ(w.wantedKeyboard(), kKeyboard) << "the keyboard is still the one looked for";

    // Edited while it is away: this is what must reach it when it is back.
    rig.api->setParam(ParamAddress(0, 3, 13, -1), QStringLiteral("Away 03"));

    int other = 0;
    if (GetParam().movedNumbers)
        other = VirtualMIDIService::instance().plugDevice(QStringLiteral("Some Synth"), 3, 3);
    keyboard = std::make_unique<KeyboardEmulator>();
    if (GetParam().movedNumbers)
        ASSERT_NE(keyboard->watchInput(), firstWatchInput);
    else
        ASSERT_EQ(keyboard->watchInput(), firstWatchInput);
    look();
    EXPECT_TRUE(w.isRouteOpen());
    EXPECT_FALSE(w.isKeyboardMissing());
    EXPECT_EQ(stateLine(), QString());
    EXPECT_TRUE(rig.routes->real.controller().isPortActive(0, ComuController::DWORD(keyboard->watchInput())));
    EXPECT_TRUE(rig.routes->real.controller().isPortActive(1, ComuController::DWORD(keyboard->output())));

    // Its active sensing starts the synchronisation; the editor's bank was
    // edited, so the editor's data wins and reaches the keyboard.
    keyboard->activeSensing();
    ASSERT_TRUE(waitOnline());
    EXPECT_TRUE(w.onlineLamp()->isVisible());
    EXPECT_EQ(keyboard->keyboard().editBuffer(3).templateName(), "Away 03");
    EXPECT_EQ(keyboard->keyboard().editBuffer(7).templateName(),
              KeyboardEmulator::templateName(KeyboardEmulator::kEditBuffer, 7));

    // File > Setup lists it and shows it as the chosen one.
    w.fileSetup();
    auto* setup = qobject_cast<::Setup*>(rig.panel(OverlayPanel::Setup));
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(w.portNames().contains(kKeyboard));
    EXPECT_EQ(w.portNames().value(w.portIndex()), kKeyboard);
    EXPECT_EQ(setup->portText(), kKeyboard);
    setup->close();
    WindowRig::settle();
    if (other)
        VirtualMIDIService::instance().unplugDevice(other);
}

INSTANTIATE_TEST_SUITE_P(Returns, WindowReconnect,
                         ::testing::Values(Return{"OnTheSamePorts", false}, Return{"OnOtherPorts", true}),
                         [](const ::testing::TestParamInfo<Return>& info) { return std::string(info.param.name); });

// A keyboard lost in the middle of a synchronisation: the run ends at the
// window's next look, the panel says what happened and what the keyboard
// holds, and when the keyboard is back the same panel starts again by
// itself.
TEST_F(WindowReconnect, AKeyboardLostDuringARunEndsItAndItsReturnStartsItAgain)
{
    keyboard->setAnswering(false);
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return syncPanel() != nullptr; }, 5000));
    QPointer<AutoSync> panel = syncPanel();
    panel->findChild<QAbstractButton*>(QStringLiteral("btnStart"))->click();
    ASSERT_TRUE(panel->isRunning());

    keyboard.reset();
    look();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isRunning());
    EXPECT_TRUE(panel->isErrorShown());
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("txtError"))->text(),
              QStringLiteral("The keyboard is not connected. Nothing was sent: the keyboard is unchanged."));
    EXPECT_EQ(stateLine(), QStringLiteral("The keyboard is not connected."));
    EXPECT_FALSE(rig.window->overlayHost()->isCloseLocked());

    keyboard = std::make_unique<KeyboardEmulator>();
    look();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isErrorShown()) << "the failure gives way to the keyboard that is back";
    keyboard->activeSensing();
    ASSERT_TRUE(waitOnline());
    EXPECT_TRUE(panel.isNull());
    EXPECT_EQ(templateName(0, 7).toStdString(), KeyboardEmulator::templateName(KeyboardEmulator::kEditBuffer, 7));
}

// The keyboard comes and goes (with another device coming and going beside
// it, which moves its port numbers), its heartbeat arrives or not, runs are
// cancelled or closed, in a random order. After each look of the window's
// watch, what the window shows must be true: a keyboard that is there has
// its route open and no complaint; one that is away is said to be away and
// has no route; the lamp is lit only while on line, and never without the
// keyboard. ZENO_TEST_SEED replays a sequence; a failure prints it.
TEST_F(WindowReconnect, RandomComingsAndGoingsKeepTheWindowTruthful)
{
    const char* given = std::getenv("ZENO_TEST_SEED");
    const unsigned seed = given ? unsigned(std::strtoul(given, nullptr, 10)) : 20261213u;
    std::mt19937 random(seed);
    std::string steps;
    SCOPED_TRACE("ZENO_TEST_SEED=" + std::to_string(seed));
    EditorMainWindow& w = start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return syncPanel() != nullptr; }, 5000));
    int other = 0;
    auto& service = VirtualMIDIService::instance();
    for (int step = 0; step < 60; ++step) {
        const int action = std::uniform_int_distribution<int>(0, 6)(random);
        steps += std::to_string(action) + ' ';
        SCOPED_TRACE("actions " + steps +
                     "(0 unplug, 1 plug, 2 other device, 3 heartbeat, 4 look, 5 Escape, 6 settle)");
        switch (action) {
        case 0:
            keyboard.reset();
            break;
        case 1:
            if (!keyboard)
                keyboard = std::make_unique<KeyboardEmulator>();
            break;
        case 2:
            if (other) {
                service.unplugDevice(other);
                other = 0;
            } else {
                other = service.plugDevice(QStringLiteral("Some Synth"), 3, 3);
            }
            break;
        case 3:
            if (keyboard)
                keyboard->activeSensing();
            break;
        case 4:
            look();
            if (keyboard) {
                ASSERT_FALSE(w.isKeyboardMissing());
                ASSERT_TRUE(w.isRouteOpen());
                ASSERT_EQ(stateLine(), QString());
            } else {
                ASSERT_TRUE(w.isKeyboardMissing());
                ASSERT_FALSE(w.isRouteOpen());
                ASSERT_EQ(stateLine(), QStringLiteral("The keyboard is not connected."));
                ASSERT_EQ(online->getMemAPICurrentValue(), 0) << "on line without the keyboard";
            }
            break;
        case 5:
            if (AutoSync* panel = syncPanel()) {
                QTest::keyClick(panel, Qt::Key_Escape);
                rig.clock.advanceMs(100);
                WindowRig::settle();
            }
            break;
        case 6:
            // Whatever run is under way ends (the keyboard answers in real
            // time; without it the run waits for the clock).
            (void)QTest::qWaitFor([&] { return !syncPanel() || !syncPanel()->isRunning(); }, 10000);
            WindowRig::settle();
            break;
        }
        ASSERT_EQ(w.onlineLamp()->isVisible(), online->getMemAPICurrentValue() == 1);
    }
    if (other)
        service.unplugDevice(other);
}

// Choosing "Not Assigned" ends the watch: the keyboard's coming and going is
// no longer the window's business.
TEST_F(WindowReconnect, NotAssignedLooksForNoKeyboard)
{
    EditorMainWindow& w = start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return syncPanel() != nullptr; }, 5000));
    syncPanel()->close();
    WindowRig::settle();
    w.setPortIndex(0);
    keyboard.reset();
    look();
    EXPECT_EQ(stateLine(), QString());
    keyboard = std::make_unique<KeyboardEmulator>();
    look();
    EXPECT_FALSE(w.isRouteOpen());
    EXPECT_EQ(w.wantedKeyboard(), QString());
}

} // namespace
