#include "sim/jack/EventQueue.h"

#include <algorithm>
#include <cstring>

namespace sim {

JackEventQueue::JackEventQueue(std::size_t bytes)
    : m_ring(jack_ringbuffer_create(bytes))
{
}

JackEventQueue::~JackEventQueue()
{
    if (m_ring) jack_ringbuffer_free(m_ring);
}

bool JackEventQueue::put(std::uint8_t tag, const std::uint8_t* bytes, std::uint32_t length)
{
    if (length == 0) return false; // MIDI events are never empty; 0 means "none" to the consumer
    const std::size_t total = kHeaderBytes + length;
    if (!m_ring || jack_ringbuffer_write_space(m_ring) < total) {
        m_refused.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    std::uint8_t header[kHeaderBytes];
    header[0] = tag;
    std::memcpy(header + 1, &length, sizeof length);
    // Copy into the free space first and publish it with one advance: the
    // consumer never sees a header whose bytes are not all there yet.
    jack_ringbuffer_data_t space[2];
    jack_ringbuffer_get_write_vector(m_ring, space);
    std::size_t at = 0;
    auto copy = [&](const std::uint8_t* from, std::size_t count) {
        while (count > 0) {
            jack_ringbuffer_data_t& part = at < space[0].len ? space[0] : space[1];
            const std::size_t offset = at < space[0].len ? at : at - space[0].len;
            const std::size_t n = std::min(count, part.len - offset);
            std::memcpy(part.buf + offset, from, n);
            from += n;
            count -= n;
            at += n;
        }
    };
    copy(header, kHeaderBytes);
    copy(bytes, length);
    jack_ringbuffer_write_advance(m_ring, total);
    return true;
}

bool JackEventQueue::peekHeader(std::uint8_t& tag, std::uint32_t& length) const
{
    if (!m_ring) return false;
    const std::size_t ready = jack_ringbuffer_read_space(m_ring);
    if (ready < kHeaderBytes) return false;
    std::uint8_t header[kHeaderBytes];
    jack_ringbuffer_peek(m_ring, reinterpret_cast<char*>(header), kHeaderBytes);
    tag = header[0];
    std::memcpy(&length, header + 1, sizeof length);
    return ready >= kHeaderBytes + length;
}

std::uint32_t JackEventQueue::nextLength() const
{
    std::uint8_t tag = 0;
    std::uint32_t length = 0;
    return peekHeader(tag, length) ? length : 0;
}

bool JackEventQueue::takeInto(std::uint8_t& tag, std::uint8_t* out)
{
    std::uint32_t length = 0;
    if (!peekHeader(tag, length)) return false;
    jack_ringbuffer_read_advance(m_ring, kHeaderBytes);
    jack_ringbuffer_read(m_ring, reinterpret_cast<char*>(out), length);
    return true;
}

bool JackEventQueue::take(std::uint8_t& tag, std::vector<std::uint8_t>& bytes)
{
    std::uint32_t length = 0;
    if (!peekHeader(tag, length)) return false;
    bytes.resize(length);
    jack_ringbuffer_read_advance(m_ring, kHeaderBytes);
    jack_ringbuffer_read(m_ring, reinterpret_cast<char*>(bytes.data()), length);
    return true;
}

} // namespace sim
