// The whole window on a JACK server with the keyboard simulator in this
// process, stopped and started again (under the same JACK client name, and
// under another one, so that its ports come back under other names and
// numbers): the window says the keyboard is gone, re-opens its route when the
// simulator is back, synchronises by itself and lists the keyboard in
// File > Setup. The simulator and the server run in real time; the window's
// watch, the route's watcher and the panel run on a clock the test moves,
// and only to let the window look at the ports.
#include "editor/app/EditorMainWindow.h"
#include "editor/app/EditorParts.h"
#include "editor/app/EditorSettings.h"
#include "editor/app/KeyboardPortWatch.h"
#include "editor/app/panels/AutoSync.h"
#include "editor/app/panels/Setup.h"
#include "editor/memory/MemBinding.h"
#include "editor/memory/ParamAddress.h"
#include "editor/memory/RemoteMemAPI.h"
#include "editor/midi/MIDIBackend.h"
#include "editor/midi/jack/Service.h"
#include "editor/protocol/ComuRouteProvider.h"
#include "editor/widgets/CSimpleNotifier.h"
#include "editor/widgets/OverlayHost.h"
#include "sim/KeyboardPorts.h"
#include "sim/SimRunner.h"
#include "tests/support/Environment.h"

#include <jack/jack.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr int kWatchPeriodMs = 5000;
constexpr int kActiveSensingMs = 100;

// The JACK client name in the simulator's description of where it is.
std::string clientNameOf(const sim::KeyboardPorts& ports)
{
    const std::string where = ports.where();
    const auto first = where.find('"');
    const auto second = where.find('"', first + 1);
    return first == std::string::npos || second == std::string::npos ? std::string()
                                                                      : where.substr(first + 1, second - first - 1);
}

class WindowReconnectJack : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ZENO_REQUIRE_ENVIRONMENT(JackMIDIService::serverAnswers(),
                                 "a JACK server (the jack_server fixture starts `jackd -d dummy`)");
        ASSERT_TRUE(ZenoMIDI::selectBackend(ZenoMIDI::Backend::Jack));
        // The server may be shared with other programs: a keyboard of its own.
        name = "Velmor Zeno Series " + std::to_string(QCoreApplication::applicationPid());
        EditorSettings().store().clear();
        EditorSettings().setPortName(QString::fromStdString(name));
        startSimulator();
        api = std::make_unique<RemoteMemAPI>();
        api->setRouteProvider(std::make_unique<ComuRouteProvider>(kWatchPeriodMs, &clock));
    }
    void TearDown() override
    {
        notifier.reset();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        api.reset();
        stopSimulator();
        if (placeholder)
            jack_client_close(placeholder);
        ZenoMIDI::selectAutomaticBackend();
    }

    void startSimulator()
    {
        std::string error;
        ports = sim::makeKeyboardPorts("jack", error);
        ASSERT_TRUE(ports) << error;
        runner = std::make_unique<sim::SimRunner>(keyboard, *ports, kActiveSensingMs);
        runner->start();
        ASSERT_TRUE(ports->open(name, *runner, error)) << error;
    }
    void stopSimulator()
    {
        if (ports)
            ports->close();
        if (runner)
            runner->stop();
        ports.reset();
        runner.reset();
    }

    EditorMainWindow& start()
    {
        EditorParts parts = defaultEditorParts();
        parts.autoSync = [this](EditorWindowServices* w, bool send, bool editOnly) -> QWidget* {
            return new AutoSync(w, send, editOnly, clock);
        };
        EditorWindowSeams seams;
        seams.clock = &clock;
        seams.messageBox = [](QWidget*, QMessageBox::Icon, const QString&, const QString&,
                              QMessageBox::StandardButtons) { return QMessageBox::Ok; };
        window = std::make_unique<EditorMainWindow>(api.get(), true, parts, seams);
        window->show();
        notifier = std::make_unique<CSimpleNotifier>(QStringLiteral("isOnline"));
        createMemProxyController(window->memFactory(), notifier.get());
        return *window;
    }
    AutoSync* syncPanel() const { return qobject_cast<AutoSync*>(window->overlayHost()->panel(OverlayPanel::AutoSync)); }
    bool online() const { return notifier->getMemAPICurrentValue() == 1; }
    bool waitOnline()
    {
        return QTest::qWaitFor([&] { return online() && !syncPanel(); }, 30000);
    }
    // Lets the window look at the ports until `done` (the server's
    // notifications arrive in their own time).
    template <typename Done>
    bool lookUntil(Done done)
    {
        return QTest::qWaitFor(
            [&] {
                if (done())
                    return true;
                clock.advanceMs(KeyboardPortWatch::kLookMs);
                return done();
            },
            15000);
    }
    QString stateLine() const
    {
        QLabel* line = window->keyboardStateLine();
        return line->isVisible() ? line->text() : QString();
    }

    std::string name;
    zeno::ManualClock clock;
    sim::KeyboardSim keyboard;
    std::unique_ptr<sim::KeyboardPorts> ports;
    std::unique_ptr<sim::SimRunner> runner;
    std::unique_ptr<RemoteMemAPI> api;
    std::unique_ptr<EditorMainWindow> window;
    std::unique_ptr<CSimpleNotifier> notifier;
    jack_client_t* placeholder = nullptr;
};

TEST_P(WindowReconnectJack, ASimulatorStartedAgainIsFoundSynchronisedAndListed)
{
    const bool otherClientName = GetParam();
    const QString keyboardName = QString::fromStdString(name);
    for (int t = 0; t < sim::kTemplateCount; ++t) {
        sim::SimTemplate data;
        data.setTemplateName("First " + std::to_string(t));
        keyboard.setEditBuffer(t, data);
    }
    EditorMainWindow& w = start();
    ASSERT_TRUE(w.isRouteOpen()) << "the simulator's ports are found at start-up";
    ASSERT_TRUE(QTest::qWaitFor([&] { return syncPanel() != nullptr; }, 5000));
    syncPanel()->findChild<QAbstractButton*>(QStringLiteral("btnStart"))->click();
    ASSERT_TRUE(waitOnline());
    const std::string firstClient = clientNameOf(*ports);

    stopSimulator();
    ASSERT_TRUE(lookUntil([&] { return w.isKeyboardMissing(); }));
    EXPECT_EQ(stateLine(), QStringLiteral("The keyboard is not connected."));
    EXPECT_FALSE(w.isRouteOpen());
    EXPECT_FALSE(online());

    if (otherClientName) {
        jack_status_t status {};
        placeholder = jack_client_open(firstClient.c_str(), JackOptions(JackNoStartServer | JackUseExactName), &status);
        ASSERT_NE(placeholder, nullptr) << "the name the simulator had is free again";
    }
    api->setParam(ParamAddress(0, 3, 13, -1), QStringLiteral("Away 03"));
    startSimulator();
    if (otherClientName)
        ASSERT_NE(clientNameOf(*ports), firstClient);
    else
        ASSERT_EQ(clientNameOf(*ports), firstClient);

    ASSERT_TRUE(lookUntil([&] { return w.isRouteOpen(); })) << stateLine().toStdString();
    EXPECT_FALSE(w.isKeyboardMissing());
    EXPECT_EQ(stateLine(), QString());
    // Its active sensing starts the run; the editor's edited bank wins.
    ASSERT_TRUE(waitOnline());
    EXPECT_EQ(keyboard.editBuffer(3).templateName(), "Away 03");
    EXPECT_EQ(keyboard.editBuffer(7).templateName(), "First 7");

    w.fileSetup();
    auto* setup = qobject_cast<::Setup*>(w.overlayHost()->panel(OverlayPanel::Setup));
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(w.portNames().contains(keyboardName)) << w.portNames().join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(w.portNames().value(w.portIndex()), keyboardName);
    setup->close();
}

INSTANTIATE_TEST_SUITE_P(ClientNames, WindowReconnectJack, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "UnderAnotherClientName" : "UnderTheSameClientName");
                         });

} // namespace
