/*
 * Every kLookMs on the given clock, look compares the port-change count with the last one seen,
 * and emits rescanDue when it changed.
 */
#include "editor/app/KeyboardPortWatch.h"

#include "editor/midi/MIDIPortAccessor.h"

KeyboardPortWatch::KeyboardPortWatch(zeno::Clock& clock, QObject* parent)
    : QObject(parent), m_clock(clock), m_timer(clock), m_seen(ZenoMIDI::portChangeCount()),
      m_lastRescanMs(clock.nowMs())
{
    connect(&m_timer, &zeno::ClockTimer::timeout, this, &KeyboardPortWatch::look);
    m_timer.start(kLookMs, false);
}

void KeyboardPortWatch::look()
{
    const std::uint64_t count = ZenoMIDI::portChangeCount();
    const std::int64_t now = m_clock.nowMs();
    const bool announced = count != m_seen;
    // While waiting, an unchanged count still gives a rescan once kWaitingRescanMs has passed
    // since the last one. Each rescan restarts that interval.
    if (!announced && !(m_waiting && now - m_lastRescanMs >= kWaitingRescanMs))
        return;
    m_seen = count;
    m_lastRescanMs = now;
    emit rescanDue();
}
