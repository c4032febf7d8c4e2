#include "sim/SimRunner.h"

#include <algorithm>

namespace sim {

SimRunner::SimRunner(KeyboardSim& keyboard, SimWire& wire, int activeSensingMs, zeno::Clock& clock)
    : m_keyboard(keyboard), m_wire(wire), m_activeSensing(std::max(activeSensingMs, 1)), m_clock(clock)
{
    if (auto* manual = dynamic_cast<zeno::ManualClock*>(&m_clock)) {
        // A driven clock wakes the run thread whenever it moves; the lock
        // makes sure a thread about to wait cannot miss the move.
        m_clockListener = manual->addListener([this] {
            {
                std::lock_guard guard(m_lock);
                m_waiting = false;
            }
            m_wake.notify_all();
        });
    }
}

SimRunner::~SimRunner()
{
    stop();
    if (auto* manual = dynamic_cast<zeno::ManualClock*>(&m_clock)) manual->removeListener(m_clockListener);
}

void SimRunner::start()
{
    std::lock_guard guard(m_lock);
    if (m_running) return;
    m_running = true;
    m_stopping = false;
    m_waiting = false;
    m_thread = std::thread([this] { run(); });
}

void SimRunner::stop()
{
    {
        std::lock_guard guard(m_lock);
        if (!m_running) return;
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
    std::lock_guard guard(m_lock);
    m_running = false;
    m_queue.clear();
    m_flight.reset();
    m_idle.notify_all();
}

void SimRunner::deliver(int port, const std::uint8_t* bytes, std::size_t length)
{
    if (port < 1 || port > kPortCount || bytes == nullptr || length == 0) return;
    m_bytesIn += static_cast<long long>(length);
    std::vector<SimOutput> answers;
    Time arrived = Time::min();
    {
        // One port's bytes are reassembled and handled in arrival order.
        std::lock_guard guard(m_inputLock);
        if (m_wireRate > 0) {
            // The editor's side of the cable: these bytes have only all
            // arrived once the cable has carried them after the ones before.
            m_inFree = std::max(m_clock.now(), m_inFree) + wireTime(length);
            arrived = m_inFree;
        }
        Bytes& buffer = m_partial[port];
        buffer.insert(buffer.end(), bytes, bytes + length);
        std::size_t complete = 0;
        for (std::size_t i = buffer.size(); i > 0; --i) {
            if (buffer[i - 1] == kSysExEnd) {
                complete = i;
                break;
            }
        }
        // Without an F7, bytes that are not the start of a message (active
        // sensing, clocks, stray data) are complete as they are.
        if (complete == 0 && buffer.front() != kSysExStart) {
            const auto start = std::find(buffer.begin(), buffer.end(), kSysExStart);
            complete = std::size_t(start - buffer.begin());
        }
        if (complete > 0) {
            answers = m_keyboard.receive(port, buffer.data(), complete);
            buffer.erase(buffer.begin(), buffer.begin() + std::ptrdiff_t(complete));
        }
        if (buffer.size() > kMaxMessageBytes) {
            m_keyboard.receive(port, buffer.data(), buffer.size()); // logged as a message without F7
            buffer.clear();
        }
    }
    queue(std::move(answers), arrived);
}

void SimRunner::post(std::vector<SimOutput> outputs)
{
    queue(std::move(outputs));
}

SimRunner::Time SimRunner::wireTime(std::size_t bytes) const
{
    if (m_wireRate <= 0) return Time::zero();
    // Ten bits per byte: start bit, eight data bits, stop bit.
    return Time(static_cast<long long>(bytes) * 10 * 1000000000LL / m_wireRate);
}

void SimRunner::board(SimOutput output, bool answer, Time due)
{
    // The message reaches the other end when its last byte has crossed.
    m_outFree = std::max(due, m_outFree) + wireTime(output.bytes.size());
    m_flight = InFlight{m_outFree, std::move(output), answer};
}

bool SimRunner::transmit(const SimOutput& output)
{
    const bool sent = m_wire.send(output.port, output.bytes);
    if (sent) m_bytesOut += static_cast<long long>(output.bytes.size());
    if (sent && m_wireLog && !output.bytes.empty() && output.bytes.front() == kSysExStart) {
        m_wireLog("out " + hexBytes(output.bytes.data(), output.bytes.size()));
    }
    return sent;
}

void SimRunner::queue(std::vector<SimOutput> outputs, Time earliest)
{
    if (outputs.empty()) return;
    const Time due = std::max(m_clock.now(), earliest) + std::chrono::milliseconds(m_keyboard.faults().replyDelayMs);
    {
        std::lock_guard guard(m_lock);
        if (!m_running || m_stopping) return;
        for (auto& out : outputs) {
            m_queue.push_back(Pending{due, std::move(out)});
        }
        m_waiting = false;
    }
    m_wake.notify_all();
}

bool SimRunner::waitUntilIdle(int timeoutMs)
{
    std::unique_lock guard(m_lock);
    if (m_clock.isManual()) {
        // Only the clock's owner can make later answers due: wait for what
        // is due now, then report whether that was everything.
        const Time deadline = m_clock.now() + std::chrono::milliseconds(timeoutMs);
        m_idle.wait(guard, [&] { return idleLocked() || m_waiting || m_clock.now() >= deadline; });
        return idleLocked();
    }
    return m_idle.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return idleLocked(); });
}

void SimRunner::settle()
{
    std::unique_lock guard(m_lock);
    m_idle.wait(guard, [this] { return m_waiting || !m_running || m_stopping; });
}

void SimRunner::sleepUntil(std::unique_lock<std::mutex>& guard, Time deadline)
{
    m_waiting = true;
    m_idle.notify_all();
    if (m_clock.isManual()) {
        // The clock's listener clears m_waiting and wakes us when it moves.
        m_wake.wait(guard);
    } else {
        m_wake.wait_for(guard, deadline - m_clock.now());
    }
}

void SimRunner::run()
{
    Time nextSensing = m_clock.now();
    std::unique_lock guard(m_lock);
    while (!m_stopping) {
        const Time now = m_clock.now();
        m_waiting = false;
        if (m_flight) {
            if (m_flight->arrives > now) {
                sleepUntil(guard, m_flight->arrives);
                continue;
            }
            InFlight next = std::move(*m_flight);
            guard.unlock();
            const bool sent = transmit(next.output);
            if (!sent) ++m_sendFailures;
            else if (next.answer) ++m_sent;
            guard.lock();
            m_flight.reset();
            if (m_queue.empty()) m_idle.notify_all();
            continue;
        }
        // Whatever fell due first takes the cable first, from the moment it
        // fell due: a clock that jumps ahead does not delay the cable.
        const bool answerDue = !m_queue.empty() && m_queue.front().due <= now;
        if (now >= nextSensing && (!answerDue || nextSensing <= m_queue.front().due)) {
            const Time due = nextSensing;
            nextSensing = now + m_activeSensing;
            guard.unlock();
            auto sensing = m_keyboard.activeSensing();
            guard.lock();
            // At most one byte; it takes its turn on the cable like any answer.
            if (!sensing.empty()) board(std::move(sensing.front()), false, due);
            continue;
        }
        if (answerDue) {
            Pending next = std::move(m_queue.front());
            m_queue.pop_front();
            board(std::move(next.output), true, next.due);
            continue;
        }
        Time wakeAt = nextSensing;
        if (!m_queue.empty()) wakeAt = std::min(wakeAt, m_queue.front().due);
        sleepUntil(guard, wakeAt);
    }
    m_idle.notify_all();
}

} // namespace sim
