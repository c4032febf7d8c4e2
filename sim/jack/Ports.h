#pragma once
// The keyboard as a JACK client: five MIDI output ports (what the computer
// reads) and five MIDI input ports (what it writes). Through JACK's
// pretty-name metadata the client is shown as "<name>" and each pair of ports
// as "Port1".."Port5", so that it reads as one device with ports
// "Port1".."Port5" both ways. Port short names must be unique within a
// client, hence "Port1 out"/"Port1 in".
//
// The process callback never blocks: it copies incoming events into a queue
// that a worker thread hands to the runner, and drains one outgoing queue per
// port that send() fills. Queues take and give whole events only. A full
// outgoing queue makes send() wait (a second at most) and a full cycle
// buffer keeps the rest for the next cycle; an incoming event that finds its
// queue full is lost, counted and reported (the cycle's buffer is gone
// afterwards), as is a send() that gives up.

#include "sim/KeyboardPorts.h"
#include "sim/jack/EventQueue.h"

#include <jack/jack.h>
#include <jack/uuid.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore.h>
#include <thread>

namespace sim {

class JackKeyboardPorts : public KeyboardPorts {
public:
    JackKeyboardPorts();
    ~JackKeyboardPorts() override;
    bool open(const std::string& name, SimRunner& runner, std::string& error) override;
    void close() override;
    std::string where() const override;
    bool send(int port, const Bytes& bytes) override;

    // Where losses are reported, one sentence each; standard error
    // ("zeno-keyboard-sim: ...") unless set. Set it before open().
    void setProblemSink(std::function<void(const std::string&)> sink);

    // What the process callback and send() carried since open(), per port
    // (index 0 is Port1), so that a loss can be placed. Any thread.
    struct Traffic {
        std::uint64_t cycles = 0;
        std::uint64_t missedCycles = 0;   // server cycles this client did not run
        std::uint64_t inEvents[kPortCount] = {};  // events read from the input ports
        std::uint64_t inLostByServer = 0; // events the server could not put in our input buffers
        std::uint64_t droppedIn = 0;      // events lost with the input queue full (reported)
        std::uint64_t outEvents[kPortCount] = {}; // events put into the output buffers
        std::uint64_t outWaits = 0;       // cycles that left events for the next (buffer full)
        std::uint64_t sendsRefused = 0;   // send() calls that gave up (reported)
    };
    Traffic traffic() const;
    std::uint64_t droppedIn() const { return m_inQueue ? m_inQueue->refused() : 0; }

private:
    static int process(std::uint32_t frames, void* arg);
    static void shutdown(void* arg);
    void drainInput();
    void reportDrops();
    void problem(const std::string& text);
    void keepNames();
    bool namesIntact() const;

    jack_client_t* m_client = nullptr;
    jack_port_t* m_in[kPortCount] = {};
    jack_port_t* m_out[kPortCount] = {};
    std::unique_ptr<JackEventQueue> m_inQueue;
    std::unique_ptr<JackEventQueue> m_outQueue[kPortCount];
    std::mutex m_sendLock[kPortCount];
    SimRunner* m_runner = nullptr;
    std::thread m_worker;
    std::thread m_namesKeeper;
    std::mutex m_namesLock;
    std::condition_variable m_namesWake;
    bool m_namesStop = false; // under m_namesLock
    sem_t m_wake;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_alive{false};
    std::atomic<bool> m_shutDown{false}; // the server closed the client
    std::function<void(const std::string&)> m_problemSink;
    std::uint64_t m_reportedDrops = 0; // worker thread
    // Counters: the process callback writes all but sendsRefused.
    std::atomic<std::uint64_t> m_cycles{0};
    std::atomic<std::uint64_t> m_missedCycles{0};
    std::atomic<std::uint64_t> m_inEvents[kPortCount] = {};
    std::atomic<std::uint64_t> m_inLostByServer{0};
    std::atomic<std::uint64_t> m_outEvents[kPortCount] = {};
    std::atomic<std::uint64_t> m_outWaits{0};
    std::atomic<std::uint64_t> m_sendsRefused{0};
    std::uint32_t m_lastFrame = 0; // process callback only
    bool m_frameSeen = false;      // process callback only
    std::string m_name;
    std::string m_clientName;
    jack_uuid_t m_clientUuid = 0;
};

std::unique_ptr<KeyboardPorts> makeJackKeyboardPorts();

} // namespace sim
