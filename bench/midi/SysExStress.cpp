// zeno-sysex-stress: where System Exclusive messages get lost or cut between
// the editor's JACK transport and the keyboard simulator's JACK ports, on a
// server that is made late on purpose.
//
// Both ends run in this process, each as its own JACK client (the editor's
// shared "MIDI Client" and the simulator's ports with its runner, pacing
// included), plus, optionally, a client whose process callback overruns the
// period. Messages of the keyboard's sizes (9..39 bytes) carry a sequence
// number; they go both ways at once in bursts of 15 (a template dump), and
// every layer counts what it passed on:
//
//   editor -> simulator: outputData accepted | pieces queued (JACK ring) |
//     events put into the editor's output buffers | events the simulator's
//     process callback read | queued for its runner | messages the keyboard
//     received, checked byte by byte against the sequence number
//   simulator -> editor: messages posted to the runner | handed to the
//     wire | events put into the simulator's output buffers | events the
//     editor's process callback read | events its reader got, checked
//
// plus the cycles each client missed (its frame time jumped) and the
// server's xruns. The program needs a running server (JACK_DEFAULT_SERVER
// picks it); scripts/jack-stress.sh starts a private one, the load and this.
//
//   zeno-sysex-stress [--messages N] [--gap-ms MS] [--wire-rate BAUD]
//                     [--late-every N] [--late-ms MS] [--name NAME]
//
// --server-only sender|receiver|other: what the server itself does with a
// late client, without any of our code: two bare clients, one event a cycle
// from one to the other for --seconds, and every --late-every cycles the
// sender's, the receiver's or a third client's process callback runs
// --late-ms past its period.
#include "editor/midi/KeyboardPortSets.h"
#include "editor/midi/MIDIBackend.h"
#include "editor/midi/MIDIPortAccessor.h"
#include "editor/midi/MIDITransport.h"
#include "editor/midi/MIDIEventPushThread.h"
#include "editor/midi/jack/PortAccessor.h"
#include "editor/midi/jack/Service.h"
#include "sim/KeyboardSim.h"
#include "sim/SimRunner.h"
#include "sim/jack/Ports.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

constexpr int kBurst = 15;

// Message n: F0 7D, the number in three data bytes, filler derived from it,
// F7; 9..39 bytes long like the keyboard's messages.
Bytes message(std::uint32_t n)
{
    const std::size_t size = 9 + n % 31;
    Bytes bytes(size);
    bytes[0] = 0xF0;
    bytes[1] = 0x7D;
    bytes[2] = std::uint8_t(n & 0x7F);
    bytes[3] = std::uint8_t((n >> 7) & 0x7F);
    bytes[4] = std::uint8_t((n >> 14) & 0x7F);
    for (std::size_t i = 5; i + 1 < size; ++i)
        bytes[i] = std::uint8_t((n * 7 + i) & 0x7F);
    bytes[size - 1] = 0xF7;
    return bytes;
}

// What one receiving end saw, checked against the numbers.
class Checker {
public:
    explicit Checker(std::uint32_t expected) : m_seen(expected, 0), m_expected(expected) {}
    void see(const Bytes& bytes)
    {
        std::lock_guard lock(m_mutex);
        ++m_received;
        if (bytes.size() < 6 || bytes[0] != 0xF0 || bytes[1] != 0x7D) {
            damaged(bytes);
            return;
        }
        const std::uint32_t n = std::uint32_t(bytes[2]) | std::uint32_t(bytes[3]) << 7 | std::uint32_t(bytes[4]) << 14;
        if (n >= m_expected || bytes != message(n)) {
            damaged(bytes);
            return;
        }
        if (m_seen[n]++)
            ++m_duplicates;
        if (m_any && n < m_last)
            ++m_reordered;
        m_any = true;
        m_last = n;
    }
    std::uint32_t received() const { std::lock_guard lock(m_mutex); return m_received; }
    std::uint32_t exact() const
    {
        std::lock_guard lock(m_mutex);
        std::uint32_t count = 0;
        for (auto s : m_seen)
            count += s > 0;
        return count;
    }
    void damaged(const Bytes& bytes)
    {
        ++m_damaged;
        if (m_examples.size() >= 3)
            return;
        std::string text;
        for (std::uint8_t b : bytes) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X ", b);
            text += hex;
        }
        m_examples.push_back(text);
    }
    void print(const char* what) const
    {
        std::lock_guard lock(m_mutex);
        std::uint32_t count = 0;
        std::string firstMissing;
        for (std::uint32_t n = 0; n < m_expected; ++n) {
            if (m_seen[n]) {
                ++count;
            } else if (firstMissing.size() < 60) {
                firstMissing += std::to_string(n) + " ";
            }
        }
        std::printf("  %-34s received %u, exact %u of %u, missing %u, damaged/cut %u, duplicated %u, out of order %u%s%s\n",
                    what, m_received, count, m_expected, m_expected - count, m_damaged, m_duplicates, m_reordered,
                    firstMissing.empty() ? "" : "; first missing: ", firstMissing.c_str());
        for (const std::string& example : m_examples)
            std::printf("    damaged: %s\n", example.c_str());
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::uint8_t> m_seen;
    std::uint32_t m_expected;
    std::vector<std::string> m_examples;
    std::uint32_t m_received = 0;
    std::uint32_t m_damaged = 0;
    std::uint32_t m_duplicates = 0;
    std::uint32_t m_reordered = 0;
    std::uint32_t m_last = 0;
    bool m_any = false;
};

class EditorReader final : public TMIDIReaderRefConInterface {
public:
    explicit EditorReader(Checker& checker) : m_checker(checker) {}
    void midiIn(tagMPEVENT* event) override
    {
        if (event->kind != MPEV_SYSEX)
            return;
        Bytes bytes{0xF0};
        bytes.insert(bytes.end(), event->data, event->data + event->length);
        m_checker.see(bytes);
    }

private:
    Checker& m_checker;
};

// A client that overruns the period every Nth cycle, and counts the
// server's xruns.
class LateClient {
public:
    bool open(int every, int lateMs)
    {
        m_every = every;
        m_lateMs = lateMs;
        m_client = jack_client_open("zeno-late", JackNoStartServer, nullptr);
        if (!m_client)
            return false;
        jack_set_process_callback(m_client, &LateClient::process, this);
        jack_set_xrun_callback(m_client, [](void* arg) { ++static_cast<LateClient*>(arg)->m_xruns; return 0; }, this);
        return jack_activate(m_client) == 0;
    }
    ~LateClient()
    {
        if (m_client) {
            jack_deactivate(m_client);
            jack_client_close(m_client);
        }
    }
    long xruns() const { return m_xruns.load(); }
    long lateCycles() const { return m_late.load(); }

private:
    static int process(jack_nframes_t, void* arg)
    {
        auto* self = static_cast<LateClient*>(arg);
        if (self->m_every > 0 && self->m_lateMs > 0 && ++self->m_cycle % self->m_every == 0) {
            ++self->m_late;
            const auto until = Clock::now() + std::chrono::milliseconds(self->m_lateMs);
            while (Clock::now() < until) {
            }
        }
        return 0;
    }
    jack_client_t* m_client = nullptr;
    int m_every = 0;
    int m_lateMs = 0;
    long m_cycle = 0;
    std::atomic<long> m_late{0};
    std::atomic<long> m_xruns{0};
};

Clock::duration wireTime(std::size_t bytes, int baud)
{
    return baud > 0 ? std::chrono::nanoseconds(static_cast<long long>(bytes) * 10 * 1000000000LL / baud)
                    : Clock::duration::zero();
}

int argument(int argc, char** argv, const char* name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    return fallback;
}

std::string textArgument(int argc, char** argv, const char* name, const std::string& fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return fallback;
}

// Two bare clients, one numbered event a cycle; one of them (or a third)
// overruns now and then. Counts what the receiver got, missed and got twice.
class BarePair {
public:
    enum Late { Sender, Receiver, Other };
    int run(Late late, int every, int lateMs, int seconds)
    {
        m_late = late;
        m_every = every;
        m_lateMs = lateMs;
        jack_client_t* sender = jack_client_open("zeno-bare-sender", JackNoStartServer, nullptr);
        jack_client_t* receiver = jack_client_open("zeno-bare-receiver", JackNoStartServer, nullptr);
        if (!sender || !receiver)
            return 2;
        m_out = jack_port_register(sender, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        m_in = jack_port_register(receiver, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(sender, &BarePair::send, this);
        jack_set_process_callback(receiver, &BarePair::receive, this);
        jack_set_xrun_callback(receiver, [](void* arg) { ++static_cast<BarePair*>(arg)->m_xruns; return 0; }, this);
        jack_activate(receiver);
        jack_activate(sender);
        jack_connect(sender, jack_port_name(m_out), jack_port_name(m_in));
        LateClient other;
        if (late == Other)
            other.open(every, lateMs);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        m_counting = true;
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        m_counting = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the last ones in flight
        const long sent = m_sent.load();
        const long got = m_got.load();
        jack_deactivate(sender);
        jack_deactivate(receiver);
        jack_client_close(sender);
        jack_client_close(receiver);
        const char* who[] = {"the sender", "the receiver", "a third client"};
        std::printf("server only: %ld events sent (one a cycle), %ld received, %ld missing, %ld received twice; "
                    "%s ran %d ms late every %d cycles (%ld times), %ld xruns\n",
                    sent, got, m_missing.load(), m_twice.load(), who[late], lateMs, every,
                    late == Other ? other.lateCycles() : m_lateCycles.load(), m_xruns.load());
        return m_missing.load() == 0 && m_twice.load() == 0 && sent == got ? 0 : 1;
    }

private:
    void overrun(long cycle)
    {
        if (m_every > 0 && m_lateMs > 0 && cycle % m_every == 0) {
            ++m_lateCycles;
            const auto until = Clock::now() + std::chrono::milliseconds(m_lateMs);
            while (Clock::now() < until) {
            }
        }
    }
    static int send(jack_nframes_t frames, void* arg)
    {
        auto* self = static_cast<BarePair*>(arg);
        void* buffer = jack_port_get_buffer(self->m_out, frames);
        jack_midi_clear_buffer(buffer);
        if (self->m_counting) {
            const long n = self->m_next++;
            const unsigned char event[4] = {0xF0, std::uint8_t((n >> 7) & 0x7F), std::uint8_t(n & 0x7F), 0xF7};
            if (jack_midi_event_write(buffer, 0, event, sizeof event) == 0)
                ++self->m_sent;
        }
        if (self->m_late == Sender)
            self->overrun(++self->m_senderCycle);
        return 0;
    }
    static int receive(jack_nframes_t frames, void* arg)
    {
        auto* self = static_cast<BarePair*>(arg);
        void* buffer = jack_port_get_buffer(self->m_in, frames);
        const std::uint32_t count = jack_midi_get_event_count(buffer);
        for (std::uint32_t k = 0; k < count; ++k) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, k) != 0 || event.size != 4)
                continue;
            const long n = long(event.buffer[1]) << 7 | event.buffer[2];
            ++self->m_got;
            if (n <= self->m_last)
                ++self->m_twice;
            else
                self->m_missing += n - self->m_last - 1;
            self->m_last = std::max(self->m_last, n);
        }
        if (self->m_late == Receiver)
            self->overrun(++self->m_receiverCycle);
        return 0;
    }

    Late m_late = Other;
    int m_every = 0;
    int m_lateMs = 0;
    jack_port_t* m_out = nullptr;
    jack_port_t* m_in = nullptr;
    std::atomic<bool> m_counting{false};
    long m_next = 0;
    long m_last = -1;
    long m_senderCycle = 0;
    long m_receiverCycle = 0;
    std::atomic<long> m_sent{0};
    std::atomic<long> m_got{0};
    std::atomic<long> m_missing{0};
    std::atomic<long> m_twice{0};
    std::atomic<long> m_lateCycles{0};
    std::atomic<long> m_xruns{0};
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::string serverOnly = textArgument(argc, argv, "--server-only", "");
    if (!serverOnly.empty()) {
        const BarePair::Late late = serverOnly == "sender" ? BarePair::Sender
            : serverOnly == "receiver"                     ? BarePair::Receiver
                                                           : BarePair::Other;
        return BarePair().run(late, argument(argc, argv, "--late-every", 8), argument(argc, argv, "--late-ms", 7),
                              argument(argc, argv, "--seconds", 10));
    }
    const auto messages = std::uint32_t(argument(argc, argv, "--messages", 3000));
    const int gapMs = argument(argc, argv, "--gap-ms", 20);
    const int wireRate = argument(argc, argv, "--wire-rate", 0);
    const int lateEvery = argument(argc, argv, "--late-every", 0);
    const int lateMs = argument(argc, argv, "--late-ms", 0);
    const std::string name = textArgument(argc, argv, "--name", "Velmor Zeno Series stress " + std::to_string(QCoreApplication::applicationPid()));

    if (!JackMIDIService::serverAnswers()) {
        std::fprintf(stderr, "zeno-sysex-stress: no JACK server answers (JACK_DEFAULT_SERVER=%s)\n",
                     std::getenv("JACK_DEFAULT_SERVER") ? std::getenv("JACK_DEFAULT_SERVER") : "");
        return 2;
    }
    LateClient late;
    if (lateEvery > 0 && !late.open(lateEvery, lateMs)) {
        std::fprintf(stderr, "zeno-sysex-stress: the late client would not open\n");
        return 2;
    }

    // The simulator's side.
    Checker atKeyboard(messages);
    sim::KeyboardSim keyboard;
    keyboard.setWireLog([&](const std::string& line) {
        // "in F0 7D ..": the message as the keyboard received it.
        if (line.rfind("in ", 0) != 0)
            return;
        Bytes bytes;
        for (std::size_t i = 3; i + 2 <= line.size(); i += 3)
            bytes.push_back(std::uint8_t(std::strtoul(line.substr(i, 2).c_str(), nullptr, 16)));
        atKeyboard.see(bytes);
    });
    sim::JackKeyboardPorts ports;
    std::atomic<long> simProblems{0};
    ports.setProblemSink([&](const std::string& text) {
        ++simProblems;
        std::fprintf(stderr, "zeno-keyboard-sim: %s\n", text.c_str());
    });
    sim::SimRunner runner(keyboard, ports);
    runner.setWireRate(wireRate);
    std::string error;
    if (!ports.open(name, runner, error)) {
        std::fprintf(stderr, "zeno-sysex-stress: %s\n", error.c_str());
        return 2;
    }
    // The ports feed the runner: close them before it goes, on every path.
    struct ClosePorts {
        sim::JackKeyboardPorts& ports;
        ~ClosePorts() { ports.close(); }
    } closePorts{ports};
    // Started once its wire is open, so that its first active sensing does
    // not count as a failed send.
    runner.start();

    // The editor's side.
    ZenoMIDI::selectBackend(ZenoMIDI::Backend::Jack);
    std::unique_ptr<TUniMIDIPortAccessor> accessor(MIDIPortAccessor());
    const std::shared_ptr<JackMIDIService> service = TJackMIDIPortAccessor::client();
    PortInfo keyboardPorts;
    for (const PortInfo& info : findKeyboardPortSets(accessor->getInputPortList(), accessor->getOutputPortList()).ports)
        if (info.name == QString::fromStdString(name))
            keyboardPorts = info;
    if (!service || keyboardPorts.output <= 0) {
        std::fprintf(stderr, "zeno-sysex-stress: the simulator's ports were not found\n");
        return 2;
    }
    Checker atEditor(messages);
    EditorReader reader(atEditor);
    std::unique_ptr<TMIDITransport> input(MIDITransportInstance());
    std::unique_ptr<TMIDITransport> output(MIDITransportInstance());
    if (!input->openInput(keyboardPorts.dataInput, &reader, 0) || !output->openOutput(keyboardPorts.output)) {
        std::fprintf(stderr, "zeno-sysex-stress: the editor's ports would not open\n");
        return 2;
    }

    const JackMIDIService::Traffic editorBefore = service->traffic();
    const sim::JackKeyboardPorts::Traffic simBefore = ports.traffic();
    const auto started = Clock::now();
    std::atomic<std::uint32_t> editorAccepted{0};
    std::atomic<std::uint32_t> editorFailed{0};
    std::thread toKeyboard([&] {
        auto next = Clock::now();
        for (std::uint32_t n = 0; n < messages; ++n) {
            Bytes bytes = message(n);
            if (output->outputData(int(bytes.size() - 1), bytes.data() + 1, 0xF0))
                ++editorAccepted;
            else
                ++editorFailed;
            // At the wire rate the editor sends no faster than a cable
            // carries; at full speed a burst goes at once.
            next += wireTime(bytes.size(), wireRate);
            if ((n + 1) % kBurst == 0)
                next = std::max(next, Clock::now()) + std::chrono::milliseconds(gapMs);
            std::this_thread::sleep_until(next);
        }
    });
    std::thread toEditor([&] {
        for (std::uint32_t n = 0; n < messages; n += kBurst) {
            std::vector<sim::SimOutput> burst;
            for (std::uint32_t k = n; k < std::min(messages, n + kBurst); ++k)
                burst.push_back(sim::SimOutput{sim::kCommunicationPort, message(k)});
            runner.post(std::move(burst));
            // The runner paces the burst itself at the wire rate; wait for
            // it so that the gap comes between bursts, as between dumps.
            runner.waitUntilIdle(60000);
            std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        }
    });
    toKeyboard.join();
    toEditor.join();
    // Everything still on its way arrives within a few cycles; stop once
    // both ends have all, or nothing moved for two seconds.
    {
        auto lastChange = Clock::now();
        std::uint32_t last = 0;
        while (Clock::now() - lastChange < std::chrono::seconds(2)) {
            const std::uint32_t now = atEditor.received() + atKeyboard.received();
            if (atEditor.exact() == messages && atKeyboard.exact() == messages)
                break;
            if (now != last) {
                last = now;
                lastChange = Clock::now();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const JackMIDIService::Traffic e = service->traffic();
    const sim::JackKeyboardPorts::Traffic s = ports.traffic();
    const int port5 = sim::kCommunicationPort - 1;
    auto* transport = input.get();

    std::printf("zeno-sysex-stress: %u messages each way, bursts of %d, %d ms apart, %s, late client %s; %.1f s\n",
                messages, kBurst, gapMs, wireRate > 0 ? ("wire rate " + std::to_string(wireRate)).c_str() : "full speed",
                lateEvery > 0 ? (std::to_string(lateMs) + " ms every " + std::to_string(lateEvery) + " cycles").c_str() : "none",
                seconds);
    std::printf("server: xruns seen by a client %ld, late cycles made %ld\n", late.xruns(), late.lateCycles());
    std::printf("editor -> keyboard\n");
    std::printf("  %-34s %u accepted, %u failed\n", "editor outputData", editorAccepted.load(), editorFailed.load());
    std::printf("  %-34s %llu queued, %llu refused\n", "editor JACK ring (send)",
                (unsigned long long)(e.piecesQueued - editorBefore.piecesQueued),
                (unsigned long long)(e.piecesRefused - editorBefore.piecesRefused));
    std::printf("  %-34s %llu events, %llu cycles left some for the next\n", "editor JACK output buffers",
                (unsigned long long)(e.outEvents - editorBefore.outEvents), (unsigned long long)(e.outWaits - editorBefore.outWaits));
    std::printf("  %-34s %llu events, %llu lost by the server\n", "keyboard process callback (Port5)",
                (unsigned long long)(s.inEvents[port5] - simBefore.inEvents[port5]),
                (unsigned long long)(s.inLostByServer - simBefore.inLostByServer));
    std::printf("  %-34s %llu dropped (queue full), %ld reported\n", "keyboard input queue",
                (unsigned long long)(s.droppedIn - simBefore.droppedIn), simProblems.load());
    atKeyboard.print("keyboard received");
    std::printf("keyboard -> editor\n");
    std::printf("  %-34s %u posted, %ld handed to the wire, %d failed\n", "keyboard runner", messages,
                runner.messagesSent(), runner.sendFailures());
    std::printf("  %-34s %llu events, %llu cycles left some for the next, %llu sends refused\n", "keyboard JACK output buffers",
                (unsigned long long)(s.outEvents[port5] - simBefore.outEvents[port5]),
                (unsigned long long)(s.outWaits - simBefore.outWaits), (unsigned long long)(s.sendsRefused - simBefore.sendsRefused));
    std::printf("  %-34s %llu events, %llu lost by the server\n", "editor process callback",
                (unsigned long long)(e.inEvents - editorBefore.inEvents),
                (unsigned long long)(e.inLostByServer - editorBefore.inLostByServer));
    std::printf("  %-34s %llu kept behind a full ring, %llu dropped\n", "editor event ring",
                (unsigned long long)(transport->pusher() ? transport->pusher()->spilled() : 0),
                (unsigned long long)transport->droppedEvents());
    atEditor.print("editor reader");
    std::printf("cycles: editor ran %llu, missed %llu; keyboard ran %llu, missed %llu\n",
                (unsigned long long)(e.cycles - editorBefore.cycles), (unsigned long long)(e.missedCycles - editorBefore.missedCycles),
                (unsigned long long)(s.cycles - simBefore.cycles), (unsigned long long)(s.missedCycles - simBefore.missedCycles));

    const bool allThere = atEditor.exact() == messages && atKeyboard.exact() == messages;
    input->closeInput();
    output->closeOutput();
    std::printf("result: %s\n", allThere ? "every message arrived byte-exact both ways" : "messages were lost or damaged");
    return allThere ? 0 : 1;
}
