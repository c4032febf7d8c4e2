// The extension's per-message and per-idle costs: building and filtering one
// parameter value for the keyboard, reading one message from it, and the
// Pivot Knob's idle call with nothing to do and while the cursor coasts.
#include <benchmark/benchmark.h>

#include "extension/PivotKnobManager.h"
#include "extension/ZenoMessages.h"
#include "tests/extension/LogicHostDouble.h"

using namespace zeno::ext;

static void BM_BuildAndFilterParamValue(benchmark::State& state)
{
    for (auto _ : state) {
        auto message = BuildParamValueMessage(5, "-6.0 dB", 1, 100);
        benchmark::DoNotOptimize(IsSendingSysExForZeno(*message));
    }
}
BENCHMARK(BM_BuildAndFilterParamValue);

static void BM_ReceiveAllIdentifiers(benchmark::State& state)
{
    const Message received = BuildAllParamIDsMessage({});
    for (auto _ : state) {
        const auto copy = ExtractSysEx(received.data(), received.size());
        if (IsReceivingSysExForZeno(*copy))
            benchmark::DoNotOptimize(ParseAllParamIDs(*copy));
    }
}
BENCHMARK(BM_ReceiveAllIdentifiers);

static void BM_PivotKnobIdleNothingToDo(benchmark::State& state)
{
    zeno::ManualClock clock(std::chrono::seconds(10));
    logictest::Host host(clock);
    CPivotKnobManager knob(&host, false);
    knob.RegisterInfo(nullptr, {"DataDial", "Jog", "Lock", 12, 29, 30, 14, -1, 13});
    CPivotKnobManager::SValueChangeData entry;
    knob.GetDataFromQueue(entry);
    for (auto _ : state) {
        knob.OnIdleCalled();
        benchmark::DoNotOptimize(knob.IsQueueEmpty());
    }
}
BENCHMARK(BM_PivotKnobIdleNothingToDo);

// Coasting, between two ticks: the idle call reads the host's clock.
static void BM_PivotKnobIdleWhileCoasting(benchmark::State& state)
{
    zeno::ManualClock clock(std::chrono::seconds(10));
    logictest::Host host(clock);
    CPivotKnobManager knob(&host, false);
    knob.RegisterInfo(nullptr, {"DataDial", "Jog", "Lock", 12, 29, 30, 14, -1, 13});
    knob.ActiveLayerChanged("Restless Mode");
    int spin = 20;
    knob.ValueChanged(12, spin, true);
    knob.OnIdleCalled();
    CPivotKnobManager::SValueChangeData entry;
    while (knob.GetDataFromQueue(entry)) {
    }
    for (auto _ : state) {
        knob.OnIdleCalled();
        benchmark::DoNotOptimize(knob.IsQueueEmpty());
    }
}
BENCHMARK(BM_PivotKnobIdleWhileCoasting);
