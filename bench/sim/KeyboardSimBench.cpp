// How fast the simulated keyboard answers: one template dump, a whole backup
// (100 requests), taking a template dump in, and a dump on a paced cable.
#include "sim/KeyboardSim.h"
#include "sim/SimRunner.h"

#include <benchmark/benchmark.h>

using namespace sim;

namespace {

// Builds the messages of one dump of template t. First comes an opening bulk message with command
// 0x0E. Then come thirteen block messages, 0 through 12, each carrying its slice of a SimTemplate
// image named "Bench". Last comes a closing message with command 0x0F. Block 0 has kind 0 and
// block b has kind 0x0F + b, so block 1 gives 0x10 and block 12 gives 0x1B. That makes 15 messages
// in all.
std::vector<Bytes> editorDump(int t)
{
    SimTemplate data;
    data.setTemplateName("Bench");
    std::vector<Bytes> out;
    out.push_back(makeBulk(0, kModelEditor, 0x0E, kKindEditBuffer, std::uint8_t(t), nullptr, 0));
    for (int block = 0; block <= 12; ++block) {
        out.push_back(makeBulk(0, kModelEditor, 0x01, block ? std::uint8_t(0x0F + block) : 0, 0,
                               data.image().data() + SimTemplate::blockOffset(block),
                               std::size_t(SimTemplate::blockSize(block))));
    }
    out.push_back(makeBulk(0, kModelEditor, 0x0F, kKindEditBuffer, std::uint8_t(t), nullptr, 0));
    return out;
}

} // namespace

static void BM_AnswerOneBulkRequest(benchmark::State& state)
{
    KeyboardSim keyboard;
    const Bytes request = makeBulkRequest(0, kKindStored, 7);
    for (auto _ : state) {
        auto out = keyboard.receive(kCommunicationPort, request);
        benchmark::DoNotOptimize(out);
    }
    // Counts 15 items per answer, the opening, thirteen blocks and closing of one dump.
    state.SetItemsProcessed(state.iterations() * 15);
}
BENCHMARK(BM_AnswerOneBulkRequest);

static void BM_AnswerWholeBackup(benchmark::State& state)
{
    KeyboardSim keyboard;
    std::vector<Bytes> requests;
    // One request of each kind per template, stored first and then edit buffer.
    for (std::uint8_t kind : {kKindStored, kKindEditBuffer}) {
        for (int t = 0; t < kTemplateCount; ++t) requests.push_back(makeBulkRequest(0, kind, t));
    }
    for (auto _ : state) {
        std::size_t messages = 0;
        for (const auto& r : requests) messages += keyboard.receive(kCommunicationPort, r).size();
        benchmark::DoNotOptimize(messages);
    }
    // This is a fixed 100 rather than requests.size(), so the rate is per template only while
    // requests holds 100 entries.
    state.SetItemsProcessed(state.iterations() * 100);
    state.SetLabel("items = templates");
}
BENCHMARK(BM_AnswerWholeBackup)->Unit(benchmark::kMicrosecond);

static void BM_TakeInOneDump(benchmark::State& state)
{
    KeyboardSim keyboard;
    // The dump is built once, outside the timing, so only the keyboard's intake is measured; the
    // same keyboard takes it in again on every iteration.
    const auto dump = editorDump(3);
    for (auto _ : state) {
        std::size_t answers = 0;
        for (const auto& m : dump) answers += keyboard.receive(kCommunicationPort, m).size();
        benchmark::DoNotOptimize(answers);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TakeInOneDump);

// A whole template dump through the runner on the steady clock with the
// cable paced at `state.range(0)` baud: the time per dump should stay close
// to the cable's own time (bytes x 10 / baud), shown as cable_ms.
static void BM_PacedDumpOnTheSteadyClock(benchmark::State& state)
{
    // Discards every message and reports success, so the time left is the runner's pacing and the
    // simulator's work.
    class NullWire : public SimWire {
    public:
        bool send(int, const Bytes&) override { return true; }
    } wire;
    const int baud = int(state.range(0));
    KeyboardSim keyboard;
    SimFaults quiet;
    quiet.noActiveSensing = true;
    keyboard.setFaults(quiet);
    SimRunner runner(keyboard, wire, 1000);
    runner.setWireRate(baud);
    runner.start();
    const Bytes request = makeBulkRequest(0, kKindStored, 0);
    for (auto _ : state) {
        runner.deliver(kCommunicationPort, request.data(), request.size());
        // If the runner is not idle within the wait, the run is marked failed rather than timed.
        if (!runner.waitUntilIdle(10000)) state.SkipWithError("the dump did not go out");
    }
    runner.stop();
    // One request plus the answer bytes: 12 + 39 + 12 × 38 + 12 = 519. At 31250 baud and 10 bits a
    // byte, the 519 answer bytes alone take 5190 / 31250 s, about 166 ms, and about 16.6 ms at
    // 312500.
    const double bytes = double(request.size() + 12 + 39 + 12 * 38 + 12);
    state.counters["cable_ms"] = bytes * 10 * 1000 / baud;
}
// Uses real time because the dump goes out on the runner's paced clock, not on this thread's CPU.
BENCHMARK(BM_PacedDumpOnTheSteadyClock)->Arg(31250)->Arg(312500)->Unit(benchmark::kMillisecond)->UseRealTime();
