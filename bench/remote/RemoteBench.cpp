// zeno-remote's reaction time to Ctrl+C: a backup from a keyboard that has
// gone silent is stopped by the user, and what counts is how long the
// command takes from the interrupt to its return (the interrupt watch looks
// every 100 ms on the steady clock). The tests check the outcome on a driven
// clock; the time a user waits is measured here.
#include "remote/RemoteCommands.h"

#include "editor/midi/virtual/Service.h"
#include "sim/KeyboardPorts.h"

#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

using namespace sim;

static void BM_InterruptEndsABackup(benchmark::State& state)
{
    VirtualMIDIService::instance().unplugAll();
    KeyboardSim keyboard;
    SimFaults faults;
    faults.silent = true;
    keyboard.setFaults(faults);
    std::string error;
    auto ports = makeKeyboardPorts("virtual", error);
    if (!ports) {
        state.SkipWithError(error.c_str());
        return;
    }
    SimRunner runner(keyboard, *ports, 300);
    runner.start();
    if (!ports->open(kDefaultKeyboardName, runner, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    QTemporaryDir dir;
    remote::Options options;
    QString parseError;
    if (!remote::parseArguments({"--backend", "virtual", "--quiet", "backup", dir.filePath("x.X5R")}, options,
                                parseError)) {
        state.SkipWithError("arguments refused");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        std::chrono::steady_clock::time_point interrupted;
        // Interrupted once the command is waiting for the keyboard.
        QTimer::singleShot(50, [&] {
            interrupted = std::chrono::steady_clock::now();
            remote::requestInterrupt();
        });
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        if (remote::run(options, outStream, errStream) != remote::ExitInterrupted) {
            state.SkipWithError("the backup did not end as interrupted");
            break;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - interrupted).count();
    }
    const auto runs = std::max<benchmark::IterationCount>(1, state.iterations());
    state.counters["interrupt_to_exit_ms"] = 1000.0 * seconds / double(runs);
    ports->close();
    runner.stop();
    VirtualMIDIService::instance().unplugAll();
}
BENCHMARK(BM_InterruptEndsABackup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
