/*
 * Emits timeout from the QTimer on the steady clock, or on a ManualClock from a callback scheduled
 * at an absolute deadline, which a repeating timer re-arms from that same deadline.
 */
#include "shared/clock/ClockTimer.h"

namespace zeno {

ClockTimer::ClockTimer(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_singleShot) m_active = false;
        emit timeout();
    });
}

ClockTimer::~ClockTimer()
{
    stop();
}

void ClockTimer::start(int intervalMs, bool singleShot)
{
    stop();
    m_intervalMs = intervalMs < 0 ? 0 : intervalMs;
    m_singleShot = singleShot;
    m_active = true;
    if (!m_clock.isManual()) {
        m_timer.setSingleShot(singleShot);
        m_timer.start(m_intervalMs);
        return;
    }
    m_deadline = m_clock.now() + std::chrono::milliseconds(m_intervalMs);
    arm();
}

void ClockTimer::stop()
{
    m_active = false;
    m_timer.stop();
    if (m_scheduled != 0) {
        // Only arm(), which runs just on a manual clock, sets a nonzero id, so this cast is to the
        // clock's real type.
        static_cast<ManualClock&>(m_clock).cancel(m_scheduled);
        m_scheduled = 0;
    }
}

void ClockTimer::arm()
{
    auto& manual = static_cast<ManualClock&>(m_clock);
    m_scheduled = manual.schedule(m_deadline, [this] { fire(); });
}

void ClockTimer::fire()
{
    m_scheduled = 0;
    if (!m_active) return;
    if (m_singleShot) {
        m_active = false;
    } else {
        // A zero interval would fire forever within one advance.
        m_deadline += std::chrono::milliseconds(m_intervalMs > 0 ? m_intervalMs : 1);
        arm();
    }
    emit timeout();
}

} // namespace zeno
