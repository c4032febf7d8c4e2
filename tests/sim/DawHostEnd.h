#pragma once
// The host's end of the simulated keyboard's Port2 pair, for tests: every
// message it receives through the editor's MIDI layer, in order, channel
// messages rebuilt as their three bytes.

#include "editor/midi/MIDITransport.h"
#include "sim/SimCodec.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <vector>

namespace sim::test {

// The host's end of the Port2 pair: everything it receives, in order.
class HostEnd : public TMIDIReaderRefConInterface {
public:
    void midiIn(tagMPEVENT* event) override
    {
        std::lock_guard guard(m_lock);
        Bytes message;
        if (isSysExKind(event->kind)) {
            message.push_back(0xF0);
            message.insert(message.end(), event->data, event->data + event->length);
        } else if (event->kind == MPEV_ACTIVESENSING) {
            return;
        } else {
            const auto kinds = std::begin(kChannelMessageKinds);
            const auto at = std::find(kinds, std::end(kChannelMessageKinds), event->kind);
            if (at == std::end(kChannelMessageKinds)) return; // clocks and the like
            const auto status = static_cast<std::uint8_t>(0x80 + 0x10 * (at - kinds) + event->channel);
            message = {status, event->d1(), event->d2()};
        }
        m_received.push_back(message);
        m_changed.notify_all();
    }
    bool waitFor(std::size_t count, int timeoutMs = 5000)
    {
        std::unique_lock guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return m_received.size() >= count; });
    }
    std::vector<Bytes> received()
    {
        std::lock_guard guard(m_lock);
        return m_received;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Bytes> m_received;
};

} // namespace sim::test
