/*
 * Keeps whole, tagged MIDI events in a byte ring whose size is a power of two, so a position wraps
 * by masking it. put() writes a five-byte header (tag, then length) and the event's bytes, then
 * publishes the new head with release. The consumer's peekHeader() acquires the head and reports
 * an event only when its header and all its bytes are present; take() and takeInto() then copy it
 * out and publish the new tail. Head and tail count bytes ever written and read, so their unsigned
 * difference stays the fill level even after either wraps past the type's maximum.
 */
#include "sim/jack/EventQueue.h"

#include <algorithm>
#include <cstring>

namespace sim {

JackEventQueue::JackEventQueue(std::size_t bytes)
{
    // Doubling from 1 gives the smallest power of two not below `bytes` (1000 becomes 1024, and 0
    // gives 1); the `m_size - 1` masks in copyIn and copyOut depend on it.
    m_size = 1;
    while (m_size < bytes) m_size <<= 1;
    m_data.reset(new std::uint8_t[m_size]);
}

void JackEventQueue::copyIn(std::size_t at, const std::uint8_t* from, std::size_t count)
{
    // The copy is split where it crosses the ring's end: with m_size 1024, at 1020 and count 10, 4
    // bytes go to offsets 1020..1023 and 6 to 0..5. When nothing wraps, the second memcpy copies 0
    // bytes.
    const std::size_t offset = at & (m_size - 1);
    const std::size_t first = std::min(count, m_size - offset);
    std::memcpy(m_data.get() + offset, from, first);
    std::memcpy(m_data.get(), from + first, count - first);
}

void JackEventQueue::copyOut(std::size_t at, std::uint8_t* to, std::size_t count) const
{
    const std::size_t offset = at & (m_size - 1);
    const std::size_t first = std::min(count, m_size - offset);
    std::memcpy(to, m_data.get() + offset, first);
    std::memcpy(to + first, m_data.get(), count - first);
}

bool JackEventQueue::put(std::uint8_t tag, const std::uint8_t* bytes, std::uint32_t length)
{
    if (length == 0) return false; // MIDI events are never empty; 0 means "none" to the consumer
    const std::size_t head = m_head.load(std::memory_order_relaxed);
    // Acquiring the tail ensures the consumer has finished reading any slots that are about to be
    // overwritten.
    const std::size_t free = m_size - (head - m_tail.load(std::memory_order_acquire));
    if (kHeaderBytes + length > free) {
        m_refused.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    std::uint8_t header[kHeaderBytes];
    header[0] = tag;
    // The length is stored in the machine's own byte order and is read back the same way by
    // peekHeader.
    std::memcpy(header + 1, &length, sizeof length);
    // Header and bytes first, then one release of the new position: the
    // consumer never sees a header whose bytes are not all there yet.
    copyIn(head, header, kHeaderBytes);
    copyIn(head + kHeaderBytes, bytes, length);
    m_head.store(head + kHeaderBytes + length, std::memory_order_release);
    return true;
}

bool JackEventQueue::peekHeader(std::uint8_t& tag, std::uint32_t& length) const
{
    const std::size_t tail = m_tail.load(std::memory_order_relaxed);
    const std::size_t ready = m_head.load(std::memory_order_acquire) - tail;
    if (ready < kHeaderBytes) return false;
    std::uint8_t header[kHeaderBytes];
    copyOut(tail, header, kHeaderBytes);
    tag = header[0];
    std::memcpy(&length, header + 1, sizeof length);
    // Returns false while the event is incomplete, though tag and length are already filled in.
    return ready >= kHeaderBytes + length;
}

std::uint32_t JackEventQueue::nextLength() const
{
    std::uint8_t tag = 0;
    std::uint32_t length = 0;
    // A length of 0 doubles as "no event", which is why put() refuses empty events.
    return peekHeader(tag, length) ? length : 0;
}

bool JackEventQueue::takeInto(std::uint8_t& tag, std::uint8_t* out)
{
    std::uint32_t length = 0;
    if (!peekHeader(tag, length)) return false;
    const std::size_t tail = m_tail.load(std::memory_order_relaxed);
    copyOut(tail + kHeaderBytes, out, length);
    // Releasing the tail only after the copy gives these slots back to the producer once their
    // bytes are out.
    m_tail.store(tail + kHeaderBytes + length, std::memory_order_release);
    return true;
}

bool JackEventQueue::take(std::uint8_t& tag, std::vector<std::uint8_t>& bytes)
{
    std::uint32_t length = 0;
    if (!peekHeader(tag, length)) return false;
    bytes.resize(length);
    const std::size_t tail = m_tail.load(std::memory_order_relaxed);
    copyOut(tail + kHeaderBytes, bytes.data(), length);
    m_tail.store(tail + kHeaderBytes + length, std::memory_order_release);
    return true;
}

} // namespace sim
