#pragma once
// Whole MIDI events between a JACK process callback and an ordinary thread:
// one producer, one consumer, no locks. An event goes in whole or not at
// all, and the consumer sees an event only once all of its bytes are in, so
// neither side can take a cut one however the two threads are scheduled. A
// full queue refuses the event and counts it: the caller keeps the event for
// a later cycle (output) or reports the loss (input, whose cycle buffer is
// gone once the callback returns). The positions are atomics with
// acquire/release order, so a race detector sees every hand-over.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace sim {

class JackEventQueue {
public:
    // Room for `bytes` bytes (rounded up to a power of two) of events, each
    // with a header of 5 bytes.
    explicit JackEventQueue(std::size_t bytes);
    JackEventQueue(const JackEventQueue&) = delete;
    JackEventQueue& operator=(const JackEventQueue&) = delete;

    bool valid() const { return m_data != nullptr; }

    // Producer: the event (not empty) and its tag (the port), whole; false,
    // counted in refused(), when it does not fit now.
    bool put(std::uint8_t tag, const std::uint8_t* bytes, std::uint32_t length);
    std::uint64_t refused() const { return m_refused.load(std::memory_order_relaxed); }

    // Consumer: the length of the next whole event, 0 when there is none.
    std::uint32_t nextLength() const;
    // Consumer: takes the next whole event; false when there is none.
    bool take(std::uint8_t& tag, std::vector<std::uint8_t>& bytes);
    // Consumer: takes the next whole event into `out`, which has room for
    // nextLength() bytes; false when there is none.
    bool takeInto(std::uint8_t& tag, std::uint8_t* out);

    static constexpr std::size_t kHeaderBytes = 5; // tag, then the length (4 bytes)

private:
    bool peekHeader(std::uint8_t& tag, std::uint32_t& length) const;
    void copyIn(std::size_t at, const std::uint8_t* from, std::size_t count);
    void copyOut(std::size_t at, std::uint8_t* to, std::size_t count) const;

    std::size_t m_size = 0; // a power of two
    std::unique_ptr<std::uint8_t[]> m_data;
    std::atomic<std::size_t> m_head{0}; // bytes ever written (producer)
    std::atomic<std::size_t> m_tail{0}; // bytes ever read (consumer)
    std::atomic<std::uint64_t> m_refused{0};
};

} // namespace sim
