/*
 * Implements the base-time checks against a pluggable millisecond source. Each check reads the
 * clock once and compares the reading with the stored base, so callers set the base through
 * UpdateBaseTime or SetBaseTime before asking IsPassed.
 */
#include "extension/ElapsedTimeChecker.h"

#include "shared/clock/Clock.h"

namespace zeno::ext {

bool ClockTimeSource::currentTimeMs(std::int64_t& out) const
{
    out = m_clock.nowMs();
    return true;
}

bool CElapsedTimeChecker::GetCurrentTime(const TimeSource* clock, std::int64_t& out)
{
    return clock && clock->currentTimeMs(out);
}

bool CElapsedTimeChecker::UpdateBaseTime(const TimeSource* clock)
{
    std::int64_t now = 0;
    if (!GetCurrentTime(clock, now))
        return false;
    m_base = now;
    return true;
}

bool CElapsedTimeChecker::IsPassed(const TimeSource* clock, std::int64_t time, std::int64_t interval, bool update)
{
    if (interval < 0)
        return false;
    std::int64_t now = time;
    if (clock && !clock->currentTimeMs(now))
        return false;
    const std::int64_t elapsed = now - m_base;
    // With base 1000 and interval 500, now 1499 gives 499, which has not passed; now 900 gives
    // -100, which counts as passed.
    const bool passed = elapsed >= interval || elapsed < 0;
    if (passed && update)
        m_base = now;
    return passed;
}

} // namespace zeno::ext
