// The simulator's JACK ports on a server (the ctest fixture jack_server starts
// one; without it the test skips, and fails under CI=true): a keyboard that
// falls behind loses what its input queue cannot hold, and says so.
#include "sim/KeyboardSim.h"
#include "sim/SimRunner.h"
#include "sim/jack/Ports.h"

#include "Environment.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace sim;

namespace {

// Message n of 39 bytes, its number in two data bytes.
Bytes numbered(int n)
{
    Bytes bytes(39, 0);
    bytes[0] = 0xF0;
    bytes[1] = 0x7D;
    bytes[2] = std::uint8_t(n & 0x7F);
    bytes[3] = std::uint8_t((n >> 7) & 0x7F);
    for (std::size_t i = 4; i + 1 < bytes.size(); ++i)
        bytes[i] = std::uint8_t((n + i) & 0x7F);
    bytes[38] = 0xF7;
    return bytes;
}

// A JACK client that writes prepared events into its output port, as many
// as each cycle's buffer takes.
class Sender {
public:
    ~Sender()
    {
        if (m_client) {
            jack_deactivate(m_client);
            jack_client_close(m_client);
        }
    }
    bool open(const std::string& destination)
    {
        m_client = jack_client_open(("zeno-queue-sender-" + std::to_string(getpid())).c_str(), JackNoStartServer, nullptr);
        if (!m_client)
            return false;
        m_port = jack_port_register(m_client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(m_client, &Sender::process, this);
        return m_port && jack_activate(m_client) == 0
            && jack_connect(m_client, jack_port_name(m_port), destination.c_str()) == 0;
    }
    // Hands the events over to the process callback (once the previous ones are out).
    void send(std::vector<Bytes> events)
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&] { return m_next.load() == m_events.size(); });
        m_events = std::move(events);
        m_next = 0;
    }
    void waitSent()
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&] { return m_next.load() == m_events.size(); });
    }

private:
    static int process(jack_nframes_t frames, void* arg)
    {
        auto* self = static_cast<Sender*>(arg);
        void* buffer = jack_port_get_buffer(self->m_port, frames);
        jack_midi_clear_buffer(buffer);
        std::unique_lock lock(self->m_mutex, std::try_to_lock);
        if (!lock.owns_lock())
            return 0;
        std::size_t next = self->m_next.load();
        while (next < self->m_events.size()
               && jack_midi_event_write(buffer, 0, self->m_events[next].data(), self->m_events[next].size()) == 0)
            ++next;
        self->m_next = next;
        if (next == self->m_events.size())
            self->m_done.notify_all();
        return 0;
    }

    jack_client_t* m_client = nullptr;
    jack_port_t* m_port = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::vector<Bytes> m_events;
    std::atomic<std::size_t> m_next{0};
};

template <class Condition>
bool eventually(Condition condition)
{
    // The guard only keeps a broken build from hanging.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > guard)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(SimJackPorts, MessagesThatFindTheInputQueueFullAreCountedAndReportedAndTheRestArriveInOrder)
{
    jack_client_t* probe = jack_client_open("zeno-queue-probe", JackNoStartServer, nullptr);
    ZENO_REQUIRE_ENVIRONMENT(probe != nullptr, "a JACK server (the jack_server test fixture starts one)");
    jack_client_close(probe);

    // The keyboard stops inside the first message it receives until released.
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    std::vector<Bytes> received;
    KeyboardSim keyboard;
    keyboard.setWireLog([&](const std::string& line) {
        Bytes bytes;
        for (std::size_t i = 3; i + 2 <= line.size(); i += 3)
            bytes.push_back(std::uint8_t(std::stoul(line.substr(i, 2), nullptr, 16)));
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return released; });
        received.push_back(std::move(bytes));
    });
    std::vector<std::string> problems;
    JackKeyboardPorts ports;
    ports.setProblemSink([&](const std::string& text) {
        std::lock_guard lock(mutex);
        problems.push_back(text);
    });
    SimRunner runner(keyboard, ports);
    // Whatever happens, the keyboard is released before its ports close.
    auto release = [&] {
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        changed.notify_all();
    };
    struct Releaser {
        decltype(release)& action;
        ~Releaser() { action(); }
    } releaser{release};
    runner.start();
    std::string error;
    ASSERT_TRUE(ports.open("Velmor Zeno Series queue test " + std::to_string(getpid()), runner, error)) << error;
    const std::string where = ports.where(); // JACK client "<name>" shown as ...
    const std::string client = where.substr(where.find('"') + 1, where.find('"', where.find('"') + 1) - where.find('"') - 1);

    Sender sender;
    ASSERT_TRUE(sender.open(client + ":Port5 in"));
    // 8000 messages of 39 bytes; the queue holds 262144 bytes, 44 a
    // message with its header: 5957 fit behind the one being handled.
    const int offered = 8000;
    std::vector<Bytes> burst;
    for (int n = 0; n < offered; ++n)
        burst.push_back(numbered(n));
    sender.send(burst);
    sender.waitSent();
    ASSERT_TRUE(eventually([&] { return ports.traffic().inEvents[4] == std::uint64_t(offered); }));
    const std::uint64_t dropped = ports.droppedIn();
    EXPECT_GE(dropped, std::uint64_t(offered - 1 - 5957));

    release();
    // A marker behind them: once it is in, everything before it is.
    const Bytes marker = numbered(9000);
    sender.send({marker});
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(mutex);
        return !received.empty() && received.back() == marker;
    }));

    ports.close();
    ASSERT_EQ(received.size(), offered - dropped + 1);
    // What came through is the first messages, whole and in order.
    for (std::size_t n = 0; n + 1 < received.size(); ++n)
        ASSERT_EQ(received[n], numbered(int(n))) << n;
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], std::to_string(dropped) +
                               " MIDI messages from the computer were lost: the keyboard's input queue was full (it fell behind)");
}

} // namespace
