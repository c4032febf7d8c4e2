// From the keyboard's return to a synchronised editor, on a JACK server in
// real time. The whole editor window and the keyboard simulator run in this
// process; each round stops the simulator, lets the window notice, and starts
// it again. Measured: from the moment the simulator's ports are open again
// until the editor is on line with the keyboard synchronised (the editor's
// bank, edited while the keyboard was away, sent to it). The counters say
// when, on average, the window had re-opened its route (route_ms) and when
// the keyboard's active sensing had started the run (run_started_ms).
#include <benchmark/benchmark.h>

#include "editor/app/EditorConstants.h"
#include "editor/app/EditorMainWindow.h"
#include "editor/app/EditorParts.h"
#include "editor/app/EditorSettings.h"
#include "editor/app/panels/AutoSync.h"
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

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <chrono>
#include <memory>
#include <string>

namespace {

// Runs the event loop until `done` or `limitMs` passes; false on the limit.
template <typename Done>
bool runUntil(Done done, int limitMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

struct Simulator {
    sim::KeyboardSim keyboard;
    std::unique_ptr<sim::KeyboardPorts> ports;
    std::unique_ptr<sim::SimRunner> runner;

    bool start(const std::string& name)
    {
        std::string error;
        ports = sim::makeKeyboardPorts("jack", error);
        if (!ports)
            return false;
        // The simulator's own default period of active sensing.
        runner = std::make_unique<sim::SimRunner>(keyboard, *ports);
        runner->start();
        return ports->open(name, *runner, error);
    }
    void stop()
    {
        if (ports)
            ports->close();
        if (runner)
            runner->stop();
        ports.reset();
        runner.reset();
    }
};

void BM_KeyboardReturnToSynchronisedEditor(benchmark::State& state)
{
    if (!JackMIDIService::serverAnswers()) {
        state.SkipWithError("no JACK server (start one, e.g. `jackd -d dummy`)");
        return;
    }
    ZenoMIDI::selectBackend(ZenoMIDI::Backend::Jack);
    const std::string name = "Velmor Zeno Series bench " + std::to_string(QCoreApplication::applicationPid());
    EditorSettings().setPortName(QString::fromStdString(name));
    // No plug-in scan before the synchronisation: the hosts of this machine
    // are not what is measured.
    EditorSettings().setDAWName(QString::fromLatin1(OtherDAW));
    Simulator simulator;
    if (!simulator.start(name)) {
        state.SkipWithError("the simulator's JACK ports did not open");
        return;
    }
    auto api = std::make_unique<RemoteMemAPI>();
    api->setRouteProvider(std::make_unique<ComuRouteProvider>());
    auto window = std::make_unique<EditorMainWindow>(api.get(), true, defaultEditorParts());
    window->show();
    auto online = std::make_unique<CSimpleNotifier>(QStringLiteral("isOnline"));
    createMemProxyController(window->memFactory(), online.get());
    const auto syncPanel = [&] { return window->overlayHost()->panel(OverlayPanel::AutoSync); };
    const auto synchronised = [&] { return online->getMemAPICurrentValue() == 1 && !syncPanel(); };

    // The start-up synchronisation, started as the user does.
    if (!runUntil([&] { return syncPanel() != nullptr; }, 10000)) {
        state.SkipWithError("no start-up synchronisation");
        return;
    }
    syncPanel()->findChild<QAbstractButton*>(QStringLiteral("btnStart"))->click();
    if (!runUntil(synchronised, 60000)) {
        state.SkipWithError("the start-up synchronisation did not end");
        return;
    }

    double routeMs = 0;
    double heardMs = 0;
    int round = 0;
    for (auto _ : state) {
        simulator.stop();
        if (!runUntil([&] { return window->isKeyboardMissing(); }, 20000)) {
            state.SkipWithError("the window did not notice the keyboard going");
            break;
        }
        api->setParam(ParamAddress(0, 3, 13, -1), QStringLiteral("Away %1").arg(++round));

        const auto begin = std::chrono::steady_clock::now();
        if (!simulator.start(name)) {
            state.SkipWithError("the simulator's JACK ports did not open again");
            break;
        }
        if (!runUntil([&] { return window->isRouteOpen() && !window->isKeyboardMissing(); }, 20000)) {
            state.SkipWithError("the route was not re-opened");
            break;
        }
        const auto routed = std::chrono::steady_clock::now();
        if (!runUntil([&] { return syncPanel() != nullptr || synchronised(); }, 20000)) {
            state.SkipWithError("the keyboard's activity started no synchronisation");
            break;
        }
        const auto heard = std::chrono::steady_clock::now();
        if (!runUntil(synchronised, 60000)) {
            state.SkipWithError("the editor was not synchronised again");
            break;
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        routeMs += std::chrono::duration<double, std::milli>(routed - begin).count();
        heardMs += std::chrono::duration<double, std::milli>(heard - begin).count();
    }
    if (state.iterations() > 0) {
        state.counters["route_ms"] = routeMs / double(state.iterations());
        state.counters["run_started_ms"] = heardMs / double(state.iterations());
    }
    online.reset();
    window.reset();
    api.reset();
    simulator.stop();
}
BENCHMARK(BM_KeyboardReturnToSynchronisedEditor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
