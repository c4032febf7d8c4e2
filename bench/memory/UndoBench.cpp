// What taking back a whole-bank step costs (a library accept or a reset of
// 50 templates), off line and on line with 600 bound controls watching, and
// how much memory such steps hold.

#include "bench/memory/BenchLinks.h"
#include "editor/memory/ComuLink.h"
#include "editor/memory/MemChangeObserver.h"
#include "editor/memory/ParamAddress.h"
#include "editor/memory/RemoteMemAPI.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <vector>

namespace {

struct NullObserver : MemChangeObserver {
    void paramUpdate() override {}
};

using benchlinks::BenchProvider;

// A memory whose bank `bank` differs from bank 0 in every value, with 600
// controls watching bank 0 (about what the template editor binds).
struct Rig {
    explicit Rig(bool online)
    {
        while (api.getQuantityOfBank() < 6)
            api.createBank();
        if (online) {
            api.setRouteProvider(std::make_unique<BenchProvider>());
            api.createMIDIComunicationRoute(0, 1, 1);
            api.setONLINEstate(1);
        }
        fill(RemoteMemory::LibraryBank, 0);
        fill(RemoteMemory::ImportBank, 1);
        addresses.reserve(600);
        for (int i = 0; i < 600; ++i) {
            addresses.emplace_back(0, i % 50, i % 12, i % 4);
            observers.push_back(std::make_unique<NullObserver>());
            api.registObserver(&addresses.back(), observers.back().get());
        }
    }
    ~Rig()
    {
        for (auto& o : observers)
            api.unregistObserver(o.get());
    }
    void fill(int bank, int variant)
    {
        for (int t = 0; t < ParamAddress::TemplateCount; ++t) {
            api.setParam(ParamAddress(bank, t, 13, -1), QStringLiteral("Tmpl %1 %2").arg(t).arg(variant));
            api.setParam(ParamAddress(bank, t, 15, -1), QStringLiteral("Synth%1").arg(variant));
            api.setParam(ParamAddress(bank, t, 14, -1), 1L);
            for (int k = 0; k < ParamAddress::ControllerCount; ++k) {
                api.setParam(ParamAddress(bank, t, k, 0), QStringLiteral("Knob %1 %2 %3").arg(t).arg(k).arg(variant));
                api.setParam(ParamAddress(bank, t, k, 1), long((t + k + variant) % 127 + 1));
                api.setParam(ParamAddress(bank, t, k, 2), long((k + variant) % 2));
                api.setParam(ParamAddress(bank, t, k, 3), QStringLiteral("%1").arg(t * 100 + k + variant, 9, 10, QLatin1Char('0')));
            }
        }
    }
    void wholeBankStep(int from)
    {
        UserGesture gesture(&api);
        api.copyBank(from, 0);
    }

    RemoteMemAPI api;
    std::vector<ParamAddress> addresses;
    std::vector<std::unique_ptr<NullObserver>> observers;
};

// One iteration is an undo and a redo of a step that changes every value
// of the 50 templates; the time per replay is half of it.
void BM_UndoWholeBankStep(benchmark::State& state)
{
    Rig rig(state.range(0) != 0);
    rig.wholeBankStep(RemoteMemory::LibraryBank);
    std::size_t changes = 0;
    {
        std::lock_guard lock(rig.api.memoryLock());
        changes = rig.api.undoHistory().peekUndo()->changeCount();
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(rig.api.undo());
        benchmark::DoNotOptimize(rig.api.redo());
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["values_per_step"] = double(changes);
}
BENCHMARK(BM_UndoWholeBankStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Recording the step: the whole-bank copy inside a gesture against the same
// copy outside one.
void BM_WholeBankCopy(benchmark::State& state)
{
    Rig rig(false);
    const bool recorded = state.range(0) != 0;
    int from = RemoteMemory::LibraryBank;
    for (auto _ : state) {
        if (recorded) {
            rig.wholeBankStep(from);
        } else {
            rig.api.copyBank(from, 0);
        }
        from = from == RemoteMemory::LibraryBank ? RemoteMemory::ImportBank : RemoteMemory::LibraryBank;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WholeBankCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The memory a full history of whole-bank steps holds (the texts counted as
// if none were shared with the memory).
void BM_UndoHistoryOfWholeBankSteps(benchmark::State& state)
{
    Rig rig(false);
    std::size_t bytes = 0;
    std::size_t perStep = 0;
    for (auto _ : state) {
        rig.api.clearUndoHistory();
        int from = RemoteMemory::LibraryBank;
        for (int i = 0; i < UndoHistory::DefaultLimit; ++i) {
            rig.wholeBankStep(from);
            from = from == RemoteMemory::LibraryBank ? RemoteMemory::ImportBank : RemoteMemory::LibraryBank;
        }
        std::lock_guard lock(rig.api.memoryLock());
        bytes = rig.api.undoHistory().bytes();
        perStep = rig.api.undoHistory().peekUndo()->bytes();
    }
    state.counters["history_bytes"] = double(bytes);
    state.counters["step_bytes"] = double(perStep);
}
BENCHMARK(BM_UndoHistoryOfWholeBankSteps)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
