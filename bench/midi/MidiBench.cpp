// Parser throughput, and the latency from the service thread's delivery of a
// packet to the reader's midiIn for the virtual and JACK backends.
#include "editor/midi/MIDIBackend.h"
#include "editor/midi/MIDIPortAccessor.h"
#include "editor/midi/MIDITransport.h"
#include "editor/midi/jack/Service.h"
#include "editor/midi/virtual/Service.h"
#include "tests/midi/JackEchoDevice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace {

uint64_t nowNs()
{
    // Steady-clock nanoseconds; only differences between two readings are used, so the epoch does
    // not matter.
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// A transport with no device behind it. The benchmark feeds bytes through read, openInput only
// attaches the reader and starts the pusher thread, and every output call is refused.
class BenchTransport final : public TMIDITransport {
public:
    // Stops the pusher thread before the transport is destroyed.
    ~BenchTransport() override { closeInput(); }
    bool openInput(int, TMIDIReaderRefConInterface* reader, int) override
    {
        setReader(reader);
        return startPusherThread();
    }
    void closeInput() override { stopPusherThread(); }
    bool openOutput(int) override { return false; }
    void closeOutput() override {}
    bool outputData(int, unsigned char*, unsigned long) override { return false; }
};

// Its count is atomic because midiIn can run on the pusher thread while the benchmark thread owns
// the reader.
class CountingReader final : public TMIDIReaderRefConInterface {
public:
    void midiIn(tagMPEVENT*) override { ++count; }
    std::atomic<uint64_t> count{0};
};

// Typical keyboard traffic: bulk SysEx blocks, parameter changes, active sensing.
std::vector<unsigned char> traffic()
{
    // Each round is a 302-byte SysEx block, a 10-byte SysEx message and eight 4-byte groups. That
    // makes 344 bytes a round, so 64 rounds give 22016 bytes per iteration.
    std::vector<unsigned char> bytes;
    for (int round = 0; round < 64; ++round) {
        bytes.push_back(0xF0);
        // Masking keeps every data byte below 0x80, so no status byte splits the block. The 300
        // values run 0..127 twice, then 0..43.
        for (int i = 0; i < 300; ++i)
            bytes.push_back(static_cast<unsigned char>(i & 0x7F));
        bytes.push_back(0xF7);
        for (int b : {0xF0, 0x43, 0x10, 0x7F, 0x17, 0x01, 0x15, 0x18, 0x05, 0xF7})
            bytes.push_back(static_cast<unsigned char>(b));
        for (int i = 0; i < 8; ++i) {
            bytes.push_back(0xB0);
            bytes.push_back(0x07);
            bytes.push_back(static_cast<unsigned char>(i));
            bytes.push_back(0xFE);
        }
    }
    return bytes;
}

void parse(benchmark::State& state, bool withPump)
{
    const std::vector<unsigned char> bytes = traffic();
    // Bytes handed to each read call: 16, 256 or 4096, as registered below.
    const int packet = int(state.range(0));
    CountingReader reader;
    BenchTransport transport;
    if (withPump)
        transport.openInput(1, &reader, 0);
    for (auto _ : state) {
        // Feeds the stream in packet-sized slices, the last one possibly shorter. 256-byte packets
        // split the 22016 bytes into exactly 86 calls; 4096-byte packets give five full calls and
        // one of 1536.
        for (size_t pos = 0; pos < bytes.size(); pos += size_t(packet))
            transport.read(int(std::min(bytes.size() - pos, size_t(packet))), bytes.data() + pos);
    }
    // Stops the pusher before droppedEvents is read.
    transport.closeInput();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["dropped"] = double(transport.droppedEvents());
}

// Parsing alone: without a pump every event is released at once.
void BM_ParserOnly(benchmark::State& state) { parse(state, false); }
// Parsing, the ring and the pump delivering to a reader.
void BM_ParserWithPump(benchmark::State& state) { parse(state, true); }
BENCHMARK(BM_ParserOnly)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(BM_ParserWithPump)->Arg(256);

// Records delivery-to-midiIn latency of each event and wakes the sender.
class LatencyReader final : public TMIDIReaderRefConInterface {
public:
    void midiIn(tagMPEVENT* event) override
    {
        // Taken before locking, so waiting for the mutex is not counted as latency.
        const uint64_t now = nowNs();
        std::lock_guard lock(mutex);
        // Events with a zero receivedNs still add to count but give no sample.
        if (event->receivedNs)
            samples.push_back(double(now - event->receivedNs) / 1000.0);
        ++count;
        changed.notify_all();
    }
    // count is cumulative, so callers pass the running total of sent events. The result is false
    // if that total is not reached within two seconds.
    bool waitFor(uint64_t n)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(2), [&] { return count >= n; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<double> samples;
    uint64_t count = 0;
};

// Works on a sorted copy of the samples. The median is index size/2 (the upper middle for even
// sizes). The p99 index is size*99/100, capped at the last element; for example, 500 samples give
// index 495.
void report(benchmark::State& state, std::vector<double> samples)
{
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    state.counters["median_us"] = samples[samples.size() / 2];
    state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    state.counters["samples"] = double(samples.size());
}

void BM_LatencyVirtual(benchmark::State& state)
{
    VirtualMIDIService& service = VirtualMIDIService::instance();
    // Starts from no plugged devices and unplugs again at the end, so runs do not inherit each
    // other's devices.
    service.unplugAll();
    ZenoMIDI::selectBackend(ZenoMIDI::Backend::Virtual);
    const int device = service.plugDevice("Bench", 1, 0);
    std::unique_ptr<TUniMIDIPortAccessor> accessor(MIDIPortAccessor());
    LatencyReader reader;
    std::unique_ptr<TMIDITransport> input(MIDITransportInstance());
    if (!input->openInput(1, &reader, 0)) {
        state.SkipWithError("cannot open the virtual input");
        return;
    }
    const QByteArray message("\xB0\x07\x64", 3);
    uint64_t sent = 0;
    for (auto _ : state) {
        service.inject(device, 0, message);
        // Each injection waits until the reader has counted every message sent so far, so samples
        // never overlap.
        if (!reader.waitFor(++sent)) {
            state.SkipWithError("event lost");
            break;
        }
    }
    input->closeInput();
    report(state, reader.samples);
    service.unplugAll();
}
// Real time, because the benchmark thread spends the interval waiting on another thread, not using
// its CPU.
BENCHMARK(BM_LatencyVirtual)->Iterations(20000)->UseRealTime();

// The real pause between the pieces of a long output on the steady clock
// (the tests check the 100 ms on a clock they drive): how far past 100 ms
// the sender's sleep lands.
void BM_OutputPiecePause(benchmark::State& state)
{
    VirtualMIDIService& service = VirtualMIDIService::instance();
    service.unplugAll();
    ZenoMIDI::selectBackend(ZenoMIDI::Backend::Virtual);
    const int device = service.plugDevice("Bench", 0, 1);
    std::unique_ptr<TUniMIDIPortAccessor> accessor(MIDIPortAccessor());
    std::unique_ptr<TMIDITransport> output(MIDITransportInstance());
    if (!output->openOutput(1)) {
        state.SkipWithError("cannot open the virtual output");
        return;
    }
    std::vector<uint64_t> at;
    // The check right after outputData expects both timestamps to be recorded by the time it
    // returns.
    service.setWriteHandler(device, 0, [&](const QByteArray&) { at.push_back(nowNs()); });
    // 4096 + 100 bytes; the check below expects them to go out as exactly two pieces, whose
    // timestamps frame the pause.
    std::vector<unsigned char> data(4096 + 100, 0x11);
    std::vector<double> pauses;
    for (auto _ : state) {
        at.clear();
        if (!output->outputData(int(data.size()), data.data(), 0xF0) || at.size() != 2) {
            state.SkipWithError("the send failed");
            break;
        }
        pauses.push_back(double(at[1] - at[0]) / 1000.0);
    }
    report(state, pauses);
    // The empty case needs its own value because the loop can stop on its first iteration.
    state.counters["min_us"] = pauses.empty() ? 0.0 : *std::min_element(pauses.begin(), pauses.end());
    service.unplugAll();
}
BENCHMARK(BM_OutputPiecePause)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

// Opens an echo client on the JACK server and finds the port numbers of its
// capture and playback port `pair` (1-based), or skips the benchmark. The
// numbers belong to the returned accessor's listing: keep it while using them.
std::unique_ptr<TUniMIDIPortAccessor> openJackEcho(benchmark::State& state, JackEchoDevice& echo, const char* name, int pair, int* in, int* out)
{
    if (!JackMIDIService::serverAnswers()) {
        state.SkipWithError("no JACK server answers (scripts/jack-dummy.sh start <state>)");
        return nullptr;
    }
    ZenoMIDI::selectBackend(ZenoMIDI::Backend::Jack);
    if (!echo.open(name, QString())) {
        state.SkipWithError("cannot open the echo client");
        return nullptr;
    }
    std::unique_ptr<TUniMIDIPortAccessor> accessor(MIDIPortAccessor());
    // Entries end in ";<client> capture_<pair>" and begin with the port number before the first
    // ';'. If several match, the last one wins. If none matches, *in keeps the caller's value.
    const QString capture = QStringLiteral(";%1 capture_%2").arg(QLatin1String(name)).arg(pair);
    const QString playback = QStringLiteral(";%1 playback_%2").arg(QLatin1String(name)).arg(pair);
    for (const QString& e : accessor->getInputPortList())
        if (e.endsWith(capture))
            *in = e.section(';', 0, 0).toInt();
    for (const QString& e : accessor->getOutputPortList())
        if (e.endsWith(playback))
            *out = e.section(';', 0, 0).toInt();
    return accessor;
}

void BM_LatencyJack(benchmark::State& state)
{
    JackEchoDevice echo;
    int in = 0;
    int out = 0;
    const auto accessor = openJackEcho(state, echo, "zeno-bench-echo", 1, &in, &out);
    if (!accessor)
        return;
    LatencyReader reader;
    std::unique_ptr<TMIDITransport> input(MIDITransportInstance());
    std::unique_ptr<TMIDITransport> output(MIDITransportInstance());
    if (!input->openInput(in, &reader, 0) || !output->openOutput(out)) {
        state.SkipWithError("cannot open the JACK ports");
        return;
    }
    unsigned char cc[2] = {7, 100};
    uint64_t sent = 0;
    for (auto _ : state) {
        // The send's return is not checked, so a failed send shows up as "event lost" once
        // waitFor's two seconds run out.
        output->outputData(2, cc, 0xB0);
        if (!reader.waitFor(++sent)) {
            state.SkipWithError("event lost");
            break;
        }
    }
    input->closeInput();
    report(state, reader.samples);
}
BENCHMARK(BM_LatencyJack)->Iterations(500)->UseRealTime();

// A short-lived route: open an output, send one message, close it at once.
// Opening waits until the server routes the port and closing until the
// message is out, so each round costs a few server cycles; the echo proves
// every message arrived.
void BM_JackOpenSendClose(benchmark::State& state)
{
    JackEchoDevice echo;
    int in = 0;
    int out = 0;
    const auto accessor = openJackEcho(state, echo, "zeno-bench-route", 5, &in, &out);
    if (!accessor)
        return;
    LatencyReader reader;
    std::unique_ptr<TMIDITransport> input(MIDITransportInstance());
    if (!input->openInput(in, &reader, 0)) {
        state.SkipWithError("cannot open the JACK input");
        return;
    }
    unsigned char request[5] = {0x43, 0x20, 0x7F, 0x00, 0xF7};
    uint64_t sent = 0;
    for (auto _ : state) {
        // A fresh output every round, so the open and the close are both inside the measured time.
        std::unique_ptr<TMIDITransport> output(MIDITransportInstance());
        if (!output->openOutput(out) || !output->outputData(5, request, 0xF0)) {
            state.SkipWithError("cannot open or send");
            break;
        }
        // Closing comes before the wait for the echo, so each round includes the close finishing.
        output.reset();
        if (!reader.waitFor(++sent)) {
            state.SkipWithError("message lost");
            break;
        }
    }
    input->closeInput();
}
BENCHMARK(BM_JackOpenSendClose)->Iterations(50)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
