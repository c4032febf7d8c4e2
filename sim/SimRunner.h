#pragma once
// Runs a KeyboardSim on a MIDI wire: reassembles the bytes arriving on each
// input port into whole messages, hands them to the keyboard, and sends the
// answers (after the delay fault, if any) and the active sensing from its own
// thread, so that neither the MIDI service's delivery thread nor the editor's
// sending thread ever waits for the keyboard.
//
// All its times (the active sensing period, the reply delay, the cable's
// pace) run on a zeno::Clock: the steady clock in the program, a clock the
// test moves in the tests, where the run thread then waits for the clock to
// be advanced rather than for wall time to pass.

#include "sim/KeyboardSim.h"

#include "shared/clock/Clock.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <string>
#include <mutex>
#include <optional>
#include <thread>

namespace sim {

// Where the keyboard's outgoing bytes go (one backend per MIDI service).
class SimWire {
public:
    virtual ~SimWire() = default;
    // Sends one message on output port 1..5; false when it could not go out.
    virtual bool send(int port, const Bytes& bytes) = 0;
};

class SimRunner {
public:
    static constexpr int kDefaultActiveSensingMs = 300;
    // A System Exclusive message that grows past this without its F7 is
    // dropped, so a lost F7 cannot make the keyboard swallow everything after.
    static constexpr std::size_t kMaxMessageBytes = 64 * 1024;

    SimRunner(KeyboardSim& keyboard, SimWire& wire, int activeSensingMs = kDefaultActiveSensingMs,
              zeno::Clock& clock = zeno::Clock::steady());
    ~SimRunner();

    // Paces the wire like a DIN cable at `baud` (10 bits per byte, 31250 on
    // a real one): everything sent leaves no faster than the cable carries
    // it, and nothing received is answered before its last byte could have
    // arrived. 0 (the default) for no pacing. Set before start().
    void setWireRate(int baud) { m_wireRate = baud; }
    // Every System Exclusive message handed to the wire, as "out F0 .. F7".
    void setWireLog(std::function<void(const std::string&)> sink) { m_wireLog = std::move(sink); }

    void start();
    void stop(); // sends nothing more once it returns

    // Bytes from the computer on input port 1..5, from any thread.
    void deliver(int port, const std::uint8_t* bytes, std::size_t length);
    // Answers made outside deliver() (the musician's actions on the keyboard).
    void post(std::vector<SimOutput> outputs);

    // Waits until every answer queued so far has been handed to the wire;
    // false when `timeoutMs` passes first on the runner's clock. On a clock
    // that only moves when advanced it also gives up (false) as soon as the
    // rest waits for a time the clock has not reached.
    bool waitUntilIdle(int timeoutMs = 5000);
    // Returns once the run thread has sent everything due at the clock's
    // present time and is waiting for a later one (or the runner is not
    // running). With a clock the test drives, what has not been sent by
    // then is not sent until the clock moves.
    void settle();
    int sendFailures() const { return m_sendFailures.load(); }
    long messagesSent() const { return m_sent.load(); }
    // Bytes carried so far towards the keyboard and from it.
    long long bytesReceived() const { return m_bytesIn.load(); }
    long long bytesSent() const { return m_bytesOut.load(); }

private:
    using Time = zeno::Clock::Time;
    struct Pending {
        Time due;
        SimOutput output;
    };
    // The message on the cable: it reaches the other end at `arrives`.
    struct InFlight {
        Time arrives;
        SimOutput output;
        bool answer = true; // false for active sensing
    };

    void run();
    void queue(std::vector<SimOutput> outputs, Time earliest = Time::min());
    Time wireTime(std::size_t bytes) const;
    // Puts one message, due at `due`, on the cable behind whatever is still
    // crossing it.
    void board(SimOutput output, bool answer, Time due);
    // Hands one message to the wire. Called by the run thread with the lock
    // released.
    bool transmit(const SimOutput& output);
    // Waits (lock held) until `deadline` on the clock, or until woken.
    void sleepUntil(std::unique_lock<std::mutex>& guard, Time deadline);
    bool idleLocked() const { return (m_queue.empty() && !m_flight) || !m_running; }

    KeyboardSim& m_keyboard;
    SimWire& m_wire;
    const std::chrono::milliseconds m_activeSensing;
    zeno::Clock& m_clock;
    int m_clockListener = 0;

    std::mutex m_inputLock;
    std::array<Bytes, kPortCount + 1> m_partial; // per input port, index 1..5

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Pending> m_queue;
    bool m_running = false;
    bool m_stopping = false;
    std::optional<InFlight> m_flight;
    // True while the run thread waits with nothing due at the clock time it
    // last looked at; anything that may have made work due clears it.
    bool m_waiting = false;
    std::thread m_thread;
    std::atomic<int> m_sendFailures{0};
    std::atomic<long> m_sent{0};
    std::atomic<long long> m_bytesIn{0};
    std::atomic<long long> m_bytesOut{0};
    int m_wireRate = 0;
    std::function<void(const std::string&)> m_wireLog;
    Time m_outFree = Time::min(); // when the outgoing cable is free (under m_lock)
    Time m_inFree = Time::min();  // when the incoming cable is free (under m_inputLock)
};

} // namespace sim
