// How fast names resolve to addresses and how many writes per second the
// memory API sustains, alone and with a realistic number of bound controls.

#include "editor/memory/AddressTransTable.h"
#include "bench/memory/BenchLinks.h"
#include "editor/memory/ComuLink.h"
#include "editor/memory/MemChangeObserver.h"
#include "editor/memory/ParamAddress.h"
#include "editor/memory/RemoteMemAPI.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// The lookup benchmark walks these twelve names in order, so consecutive iterations resolve
// different names.
const char* const kNames[] = {
    "knobA1", "knobD3", "ccNumber", "displayName", "templateName", "vstiName", "isOnline",
    "currentTemplateNumber", "remoteNumber", "bankAvailableFlag", "knobE1", "fileEditFlag",
};
// Taken from the array's size, so adding a name widens the cycle with no other edit.
constexpr std::size_t kNameCount = sizeof(kNames) / sizeof(kNames[0]);

void BM_AddressTableLookup(benchmark::State& state)
{
    AddressTransTable table;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.value(kNames[i]));
        // Wraps at kNameCount: with twelve names, iteration 12 reads kNames[0] again.
        i = (i + 1) % kNameCount;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddressTableLookup);

void BM_AddressPathForm(benchmark::State& state)
{
    AddressTransTable table;
    ParamAddress address(&table);
    const char* const paths[] = {"knobA1/ccNumber", "knobC2/displayFormat", "knobD3/remoteNumber", "knobB1"};
    std::size_t i = 0;
    for (auto _ : state) {
        // The second argument cycles through 0..49 and the path through the four entries. With i =
        // 6 the call gets 6 and "knobD3/remoteNumber" (6 % 4 = 2).
        address.setParamAddress(0, int(i % 50), paths[i % 4], -1);
        benchmark::DoNotOptimize(address);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddressPathForm);

void BM_AddressSingleNameForm(benchmark::State& state)
{
    AddressTransTable table;
    ParamAddress address(&table);
    const char* const names[] = {"ccNumber", "templateName", "isOnline", "currentTemplateNumber"};
    std::size_t i = 0;
    for (auto _ : state) {
        // The third argument cycles through 0..11 and the name through four entries. For example,
        // i = 13 gives 1 and "templateName".
        address.setParamAddress(0, 3, int(i % 12), names[i % 4]);
        benchmark::DoNotOptimize(address);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddressSingleNameForm);

// Its only work per notification is one increment, so the figures show the API's dispatch cost
// rather than the observer's.
struct NullObserver : MemChangeObserver {
    void paramUpdate() override { ++calls; }
    long calls = 0;
};

// The template editor binds about 12 knobs x 4 fields plus template-level
// controls; the library view adds a list. Observers watch spread addresses.
void registerObservers(RemoteMemAPI& api, std::vector<ParamAddress>& addresses,
    std::vector<std::unique_ptr<NullObserver>>& observers, int count)
{
    // Reserves first because observers are registered with pointers into this vector. A
    // reallocation would move the elements those pointers refer to.
    addresses.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        // Alternates the first argument between 5 and 0 and spreads the rest. For example, i = 13
        // gives (0, 13, 1, 1).
        addresses.emplace_back(i % 2 ? 0 : 5, i % 50, i % 12, i % 4);
        observers.push_back(std::make_unique<NullObserver>());
    }
    for (int i = 0; i < count; ++i)
        api.registObserver(&addresses[std::size_t(i)], observers[std::size_t(i)].get());
}

void BM_MemoryNumericWrite(benchmark::State& state)
{
    RemoteMemAPI api;
    std::vector<ParamAddress> addresses;
    std::vector<std::unique_ptr<NullObserver>> observers;
    // state.range(0) is the number of bound observers, from 0 up to 4096.
    registerObservers(api, addresses, observers, int(state.range(0)));
    long i = 0;
    for (auto _ : state) {
        // The 300 addresses repeat with the value flipped, so every write
        // changes the value and takes the full path.
        const ParamAddress address(0, int(i % 50), int(i % 12), 1);
        // Iterations 0..299 write 2 and 300..599 write 1. 300 is the least common multiple of 50
        // and 12, so each (template, control) pair comes back once per block, with the other
        // value.
        benchmark::DoNotOptimize(api.setParam(address, (i / 300) % 2 ? 1L : 2L));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
    // Shown beside the rate so each run's line names its observer count.
    state.counters["observers"] = double(state.range(0));
}
BENCHMARK(BM_MemoryNumericWrite)->Arg(0)->Arg(64)->Arg(600)->Arg(4096);

void BM_MemoryTextWrite(benchmark::State& state)
{
    RemoteMemAPI api;
    std::vector<ParamAddress> addresses;
    std::vector<std::unique_ptr<NullObserver>> observers;
    registerObservers(api, addresses, observers, int(state.range(0)));
    const QString names[] = {QStringLiteral("Cutoff"), QStringLiteral("Resonance")};
    long i = 0;
    for (auto _ : state) {
        const ParamAddress address(0, int(i % 50), int(i % 12), 0);
        // Same address walk as the numeric case, but the last argument is 0 and the value is text.
        // It switches between "Cutoff" and "Resonance" every 300 writes.
        benchmark::DoNotOptimize(api.setParam(address, names[(i / 300) % 2]));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemoryTextWrite)->Arg(0)->Arg(600);

using benchlinks::BenchProvider;

void BM_MemoryNumericWriteOnline(benchmark::State& state)
{
    RemoteMemAPI api;
    // The counting route is installed before the route is created and the state goes online.
    // Anything the API forwards then lands on CountingEncoder, and nothing leaves the process.
    api.setRouteProvider(std::make_unique<BenchProvider>());
    api.createMIDIComunicationRoute(0, 1, 1);
    api.setONLINEstate(1);
    std::vector<ParamAddress> addresses;
    std::vector<std::unique_ptr<NullObserver>> observers;
    // A fixed 600 observers, one of the counts the offline numeric benchmark also measures, so the
    // two figures compare.
    registerObservers(api, addresses, observers, 600);
    long i = 0;
    for (auto _ : state) {
        const ParamAddress address(0, int(i % 50), int(i % 12), 1);
        benchmark::DoNotOptimize(api.setParam(address, (i / 300) % 2 ? 1L : 2L));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemoryNumericWriteOnline);

void BM_MemoryCopyBank(benchmark::State& state)
{
    RemoteMemAPI api;
    std::vector<ParamAddress> addresses;
    std::vector<std::unique_ptr<NullObserver>> observers;
    registerObservers(api, addresses, observers, 600);
    for (auto _ : state)
        benchmark::DoNotOptimize(api.copyBank(2, 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemoryCopyBank);

} // namespace
