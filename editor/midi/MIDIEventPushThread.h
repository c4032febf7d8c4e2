#pragma once
// The pump: one per open input. The parser (service thread) copies records
// into the ring; this thread takes them out one by one and hands them to the
// transport's reader. While the reader is behind and the ring is full, new
// records wait in an overflow queue behind it, in order; only past that
// queue's limit are events dropped, counted and reported in the log.
//
// Starting, stopping and the hand-over of records all go through standard
// threads, mutexes and conditions, so that a race detector sees every
// ordering between the service thread, the pump and the owner.

#include "editor/midi/CircularBuffer.h"
#include "editor/midi/MIDIEvent.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <thread>

class TMIDITransport;

class TMIDIEventPushThread {
public:
    static constexpr int kRingRecords = 960;
    static constexpr int kRecordSize = int(sizeof(tagMPEVENT));
    static constexpr int kRingBytes = kRingRecords * kRecordSize;
    // Records kept behind a full ring (about 3.5 MB, over a minute of the
    // keyboard's densest traffic); newer events than that are dropped.
    static constexpr int kMaxSpilledRecords = 64 * kRingRecords;

    explicit TMIDIEventPushThread(TMIDITransport* transport);
    // Stops the thread if it still runs and releases the SysEx buffers of
    // records still in the ring.
    ~TMIDIEventPushThread();
    TMIDIEventPushThread(const TMIDIEventPushThread&) = delete;
    TMIDIEventPushThread& operator=(const TMIDIEventPushThread&) = delete;

    // Starts the delivery loop (once).
    void start();
    // Queues the stop request behind whatever the ring holds.
    void requestTermination();
    // Waits for the delivery loop to end (no time limit); true when it ran.
    bool wait();
    bool isRunning() const { return m_thread.joinable(); }

    // Producer side (service thread): copies the record into the ring when
    // nothing waits behind it and it has room for at least two records,
    // else into the overflow queue; drops it only when that is full. Never
    // blocks on the reader. Returns whether the record was kept.
    bool push(const tagMPEVENT& event);

    CircularBuffer& ring() { return m_ring; }
    // Events dropped with the overflow queue full (the pump has the
    // transport report them in the log).
    uint64_t dropped() const { return m_dropped.load(); }
    // Events that had to wait in the overflow queue (all delivered).
    uint64_t spilled() const { return m_spilled.load(); }

private:
    void run();

    TMIDITransport* m_transport;
    std::condition_variable m_condition;
    CircularBuffer m_ring;
    std::deque<tagMPEVENT> m_spill; // under the ring's mutex; newer than all the ring holds
    std::atomic<uint64_t> m_dropped{0};
    std::atomic<uint64_t> m_spilled{0};
    std::thread m_thread;
};
