/*
 * Presents the keyboard as a JACK client with five MIDI port pairs, feeding a SimRunner. Incoming
 * events go from the real-time process callback into one shared JackEventQueue; a semaphore post
 * wakes the drainInput worker, which hands them to the runner's deliver(). Outgoing messages go
 * from send() into one queue per port, and the next process cycle moves them into that port's JACK
 * buffer. A separate thread, keepNames, restores the pretty-name metadata whenever it disappears.
 * close() deactivates the client and joins both threads before it frees the queues.
 */
#include "sim/jack/Ports.h"

#include <jack/jack.h>
#include <jack/metadata.h>
#include <jack/midiport.h>
#include <jack/uuid.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace sim {

namespace {

// Incoming record: port (1 byte), length (4 bytes), bytes.
constexpr std::size_t kInRingBytes = 1 << 18;
// Outgoing record per port: length (4 bytes), bytes.
constexpr std::size_t kOutRingBytes = 1 << 16;
// send() refuses outright any message longer than this.
constexpr std::uint32_t kMaxEvent = 4096;
constexpr const char* kClientName = "zeno-keyboard-sim";
constexpr const char* kTextType = "text/plain";

// libjack writes its complaints to standard error by default (a screenful
// when no server runs); the user gets one line saying why instead. The last
// complaint is kept for that line.
std::mutex g_jackMessageLock;
// Written by libjack's error callback, which may run on a thread of libjack's own, hence the lock.
std::string g_jackMessage;

void quietJack()
{
    // The handlers are installed once per process, however many times open() is called.
    static std::once_flag once;
    std::call_once(once, [] {
        jack_set_error_function([](const char* message) {
            std::lock_guard guard(g_jackMessageLock);
            g_jackMessage = message ? message : "";
        });
        // Informational messages are discarded entirely.
        jack_set_info_function([](const char*) {});
    });
}

std::string lastJackMessage()
{
    std::lock_guard guard(g_jackMessageLock);
    return g_jackMessage;
}

// Succeeds only when jack_set_property returns 0.
bool setPrettyName(jack_client_t* client, jack_uuid_t subject, const std::string& name)
{
    return jack_set_property(client, subject, JACK_METADATA_PRETTY_NAME, name.c_str(), kTextType) == 0;
}

} // namespace

JackKeyboardPorts::JackKeyboardPorts()
{
    // The count starts at 0 and is not shared between processes; the process and shutdown
    // callbacks post it, and drainInput waits on it.
    sem_init(&m_wake, 0, 0);
}

JackKeyboardPorts::~JackKeyboardPorts()
{
    close();
    sem_destroy(&m_wake);
}

bool JackKeyboardPorts::open(const std::string& name, SimRunner& runner, std::string& error)
{
    if (m_client) {
        error = "the keyboard's ports are already open";
        return false;
    }
    quietJack();
    jack_status_t status{};
    // The client takes a plain name (JACK renames it when several simulators
    // run) and carries the keyboard's name as its pretty name, which is what
    // the editor shows as the device.
    jack_client_t* client = jack_client_open(kClientName, JackNoStartServer, &status);
    if (!client) {
        // JackServerFailed means no server was reached; any other refusal gets the last captured
        // libjack message appended, if there is one.
        if (status & JackServerFailed) {
            error = "no JACK server is running — start one, e.g. `jackd -d dummy`, or run under PipeWire's JACK";
        } else {
            const std::string why = lastJackMessage();
            error = "the JACK server refused the client \"" + std::string(kClientName) + "\"" +
                    (why.empty() ? "" : " (" + why + ")");
        }
        return false;
    }
    m_client = client;
    m_inQueue = std::make_unique<JackEventQueue>(kInRingBytes);
    // The new input queue counts refusals from 0, so the reported count starts over too.
    m_reportedDrops = 0;
    m_frameSeen = false;
    for (int i = 0; i < kPortCount; ++i) {
        m_outQueue[i] = std::make_unique<JackEventQueue>(kOutRingBytes);
        const std::string pretty = "Port" + std::to_string(i + 1);
        m_out[i] = jack_port_register(client, (pretty + " out").c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        m_in[i] = jack_port_register(client, (pretty + " in").c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        // Any failure here goes through close(), which skips null ports and tears down whatever
        // already exists.
        if (!m_out[i] || !m_in[i] || !m_outQueue[i]->valid() || !m_inQueue->valid()) {
            error = "the JACK server refused the keyboard's MIDI ports";
            close();
            return false;
        }
        // Both ports of a pair get the same pretty name, so they read as one port in each
        // direction.
        if (!setPrettyName(client, jack_port_uuid(m_out[i]), pretty) ||
            !setPrettyName(client, jack_port_uuid(m_in[i]), pretty)) {
            error = "the JACK server keeps no port names (metadata); the editor could not recognise the keyboard";
            close();
            return false;
        }
    }
    bool named = false;
    // The UUID is looked up under the client's actual name, which JACK may have changed from
    // kClientName; the returned string must be freed with jack_free.
    if (char* text = jack_get_uuid_for_client_name(client, jack_get_client_name(client))) {
        named = jack_uuid_parse(text, &m_clientUuid) == 0 && setPrettyName(client, m_clientUuid, name);
        jack_free(text);
    }
    if (!named) {
        error = "the JACK server would not take the keyboard's name \"" + name + "\"";
        close();
        return false;
    }
    // The runner and worker are set up before the callbacks are installed and the client is
    // activated, so input from the first cycle already has a consumer.
    m_runner = &runner;
    m_stop = false;
    m_worker = std::thread([this] { drainInput(); });
    jack_set_process_callback(client, &JackKeyboardPorts::process, this);
    jack_on_shutdown(client, &JackKeyboardPorts::shutdown, this);
    if (jack_activate(client) != 0) {
        error = "the JACK server would not run the client \"" + name + "\"";
        close();
        return false;
    }
    // send() refuses everything until this point.
    m_alive = true;
    m_name = name;
    m_clientName = jack_get_client_name(client);
    m_namesStop = false;
    // The names keeper starts last, and close() stops it first.
    m_namesKeeper = std::thread([this] { keepNames(); });
    return true;
}

bool JackKeyboardPorts::namesIntact() const
{
    // Compares the stored pretty name with `expected`, freeing both strings that libjack returns.
    auto has = [](jack_uuid_t subject, const std::string& expected) {
        char* value = nullptr;
        char* type = nullptr;
        const bool same = jack_get_property(subject, JACK_METADATA_PRETTY_NAME, &value, &type) == 0 && value &&
                          expected == value;
        if (value) jack_free(value);
        if (type) jack_free(type);
        return same;
    };
    if (!has(m_clientUuid, m_name)) return false;
    for (int i = 0; i < kPortCount; ++i) {
        const std::string pretty = "Port" + std::to_string(i + 1);
        if (!has(jack_port_uuid(m_out[i]), pretty) || !has(jack_port_uuid(m_in[i]), pretty)) return false;
    }
    return true;
}

// JACK keeps names in one store shared by every server of the user, keyed by
// identifiers that each server counts from the same start; a client of
// another server can therefore remove our names without ever seeing us. A
// keyboard's name does not change, so put it back whenever it went.
void JackKeyboardPorts::keepNames()
{
    // Checks every 250 ms; close() cuts the wait short by setting m_namesStop under the lock and
    // notifying.
    std::unique_lock guard(m_namesLock);
    while (!m_namesStop) {
        m_namesWake.wait_for(guard, std::chrono::milliseconds(250));
        // Also stops once the server has shut the client down.
        if (m_namesStop || !m_alive.load()) break;
        if (namesIntact()) continue;
        // Every name is rewritten and the results are ignored; the next pass checks again.
        setPrettyName(m_client, m_clientUuid, m_name);
        for (int i = 0; i < kPortCount; ++i) {
            const std::string pretty = "Port" + std::to_string(i + 1);
            setPrettyName(m_client, jack_port_uuid(m_out[i]), pretty);
            setPrettyName(m_client, jack_port_uuid(m_in[i]), pretty);
        }
    }
}

void JackKeyboardPorts::close()
{
    if (!m_client) return;
    // Clearing m_alive first makes a waiting send() give up and the names keeper leave its loop.
    m_alive = false;
    {
        std::lock_guard guard(m_namesLock);
        m_namesStop = true;
    }
    m_namesWake.notify_all();
    if (m_namesKeeper.joinable()) m_namesKeeper.join();
    // Deactivating first ensures no process cycle is still using the ports or queues that are
    // released below.
    jack_deactivate(m_client);
    if (!jack_uuid_empty(m_clientUuid)) jack_remove_property(m_client, m_clientUuid, JACK_METADATA_PRETTY_NAME);
    jack_uuid_clear(&m_clientUuid);
    for (int i = 0; i < kPortCount; ++i) {
        if (m_out[i]) jack_remove_property(m_client, jack_port_uuid(m_out[i]), JACK_METADATA_PRETTY_NAME);
        if (m_in[i]) jack_remove_property(m_client, jack_port_uuid(m_in[i]), JACK_METADATA_PRETTY_NAME);
    }
    jack_client_close(m_client);
    m_client = nullptr;
    // Setting m_stop and posting wakes the worker from its wait of up to 100 ms, so the join below
    // returns promptly.
    m_stop = true;
    sem_post(&m_wake);
    if (m_worker.joinable()) m_worker.join();
    m_runner = nullptr;
    for (int i = 0; i < kPortCount; ++i) {
        m_in[i] = m_out[i] = nullptr;
        // A send() already under way finishes with its queue first.
        std::lock_guard guard(m_sendLock[i]);
        // Taking the port's send lock lets a send() already holding it finish; send() checks for a
        // null queue after locking.
        m_outQueue[i].reset();
    }
    m_inQueue.reset();
}

std::string JackKeyboardPorts::where() const
{
    return "JACK client \"" + m_clientName + "\" shown as \"" + m_name + "\", ports Port1..Port5 each way";
}

void JackKeyboardPorts::setProblemSink(std::function<void(const std::string&)> sink)
{
    m_problemSink = std::move(sink);
}

void JackKeyboardPorts::problem(const std::string& text)
{
    if (m_problemSink) {
        m_problemSink(text);
        return;
    }
    std::fprintf(stderr, "zeno-keyboard-sim: %s\n", text.c_str());
    std::fflush(stderr);
}

JackKeyboardPorts::Traffic JackKeyboardPorts::traffic() const
{
    Traffic t;
    t.cycles = m_cycles.load();
    t.missedCycles = m_missedCycles.load();
    for (int i = 0; i < kPortCount; ++i) {
        t.inEvents[i] = m_inEvents[i].load();
        t.outEvents[i] = m_outEvents[i].load();
    }
    t.inLostByServer = m_inLostByServer.load();
    t.droppedIn = droppedIn();
    t.outWaits = m_outWaits.load();
    t.sendsRefused = m_sendsRefused.load();
    return t;
}

bool JackKeyboardPorts::send(int port, const Bytes& bytes)
{
    // Rejects the message when the client is not running, the port is outside 1..5, the message is
    // empty (the queue would refuse it) or it exceeds kMaxEvent.
    if (!m_alive.load() || port < 1 || port > kPortCount || bytes.empty() || bytes.size() > kMaxEvent) return false;
    std::lock_guard guard(m_sendLock[port - 1]);
    if (!m_outQueue[port - 1]) return false; // closed meanwhile
    JackEventQueue& queue = *m_outQueue[port - 1];
    const std::uint32_t length = std::uint32_t(bytes.size());
    // Retries every millisecond for up to one second of steady time, ending early if the server
    // shuts the client down.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!queue.put(std::uint8_t(port), bytes.data(), length)) {
        if (!m_alive.load() || std::chrono::steady_clock::now() > deadline) {
            ++m_sendsRefused;
            problem("a message of " + std::to_string(length) + " bytes for Port" + std::to_string(port) +
                    " was not sent: its queue stayed full for a second (the JACK server ran no cycles for it)"
                    " or the server stopped");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

int JackKeyboardPorts::process(std::uint32_t frames, void* arg)
{
    auto* self = static_cast<JackKeyboardPorts*>(arg);
    // A cycle the server ran without us shows as a jump of more than one
    // period in the frame time: its input never reaches the keyboard.
    const std::uint32_t frame = jack_last_frame_time(self->m_client);
    // A gap of more than one period counts the skipped cycles: with frames 256, last 1000 and now
    // 1768, the gap 768 gives 768/256 - 1 = 2. Unsigned subtraction keeps this correct across
    // wraps of the frame counter.
    if (self->m_frameSeen && frames > 0 && frame - self->m_lastFrame > frames)
        self->m_missedCycles.fetch_add((frame - self->m_lastFrame) / frames - 1, std::memory_order_relaxed);
    self->m_lastFrame = frame;
    self->m_frameSeen = true;
    bool received = false;
    for (int i = 0; i < kPortCount; ++i) {
        void* inBuffer = jack_port_get_buffer(self->m_in[i], frames);
        const std::uint32_t count = jack_midi_get_event_count(inBuffer);
        if (const std::uint32_t lost = jack_midi_get_lost_event_count(inBuffer))
            self->m_inLostByServer.fetch_add(lost, std::memory_order_relaxed);
        for (std::uint32_t e = 0; e < count; ++e) {
            jack_midi_event_t event;
            // Events that cannot be fetched or are empty are skipped and not counted.
            if (jack_midi_event_get(&event, inBuffer, e) != 0 || event.size == 0) continue;
            self->m_inEvents[i].fetch_add(1, std::memory_order_relaxed);
            // A refusal is counted by the queue and reported by the worker.
            if (self->m_inQueue->put(std::uint8_t(i + 1), event.buffer, std::uint32_t(event.size))) received = true;
        }

        void* outBuffer = jack_port_get_buffer(self->m_out[i], frames);
        // A JACK MIDI output buffer has to be cleared each cycle before events are reserved in it.
        jack_midi_clear_buffer(outBuffer);
        JackEventQueue& queue = *self->m_outQueue[i];
        for (std::uint32_t length = queue.nextLength(); length > 0; length = queue.nextLength()) {
            // Every event goes at frame offset 0. When reservation fails, the event stays queued,
            // because nextLength() only peeks.
            jack_midi_data_t* slot = jack_midi_event_reserve(outBuffer, 0, length);
            if (!slot) {
                // The cycle's buffer is full: the rest goes next cycle.
                self->m_outWaits.fetch_add(1, std::memory_order_relaxed);
                break;
            }
            std::uint8_t tag = 0;
            // Copies straight into JACK's slot, which was reserved at exactly nextLength() bytes.
            queue.takeInto(tag, slot);
            self->m_outEvents[i].fetch_add(1, std::memory_order_relaxed);
        }
    }
    self->m_cycles.fetch_add(1, std::memory_order_relaxed);
    // Posts only when something was queued; the worker also wakes by itself every 100 ms.
    if (received) sem_post(&self->m_wake);
    return 0;
}

void JackKeyboardPorts::shutdown(void* arg)
{
    auto* self = static_cast<JackKeyboardPorts*>(arg);
    self->m_alive = false;
    // Only flags are set and the semaphore posted here; the worker writes the report.
    self->m_shutDown = true; // the worker says so, off this thread
    sem_post(&self->m_wake);
}

void JackKeyboardPorts::reportDrops()
{
    const std::uint64_t dropped = droppedIn();
    // Reports only new losses: with 7 refused and 4 already reported, it reports 3.
    if (dropped == m_reportedDrops) return;
    problem(std::to_string(dropped - m_reportedDrops) +
            " MIDI messages from the computer were lost: the keyboard's input queue was full (it fell behind)");
    m_reportedDrops = dropped;
}

void JackKeyboardPorts::drainInput()
{
    Bytes message;
    while (!m_stop.load()) {
        timespec until{};
        // sem_timedwait takes an absolute CLOCK_REALTIME deadline, 100 ms ahead here; an overflow
        // of nanoseconds carries into seconds (950,000,000 + 100,000,000 becomes one more second
        // plus 50,000,000).
        clock_gettime(CLOCK_REALTIME, &until);
        until.tv_nsec += 100 * 1000 * 1000;
        if (until.tv_nsec >= 1000000000) {
            until.tv_sec += 1;
            until.tv_nsec -= 1000000000;
        }
        sem_timedwait(&m_wake, &until);
        std::uint8_t port = 0;
        // One post may cover several events, so every whole event is drained on each wake.
        while (m_inQueue && m_inQueue->take(port, message)) {
            if (m_runner) m_runner->deliver(port, message.data(), message.size());
        }
        reportDrops();
        // The exchange makes each server shutdown be reported exactly once.
        if (m_shutDown.exchange(false))
            problem("the JACK server closed the keyboard's client (it fell too far behind, or the server stopped): "
                    "its ports are gone until the simulator is started again");
    }
}

std::unique_ptr<KeyboardPorts> makeJackKeyboardPorts()
{
    return std::make_unique<JackKeyboardPorts>();
}

} // namespace sim
