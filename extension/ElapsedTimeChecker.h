#pragma once
// The extension's millisecond timer: one base time on the host's clock, 0
// while the timer is not running. The clock is a small face so the same
// timer runs on the host's platform clock in the module and on a clock the
// tests drive.

#include <cstdint>

namespace zeno {
class Clock;
}

namespace zeno::ext {

class TimeSource {
public:
    virtual ~TimeSource() = default;
    // The current time in milliseconds; false when the clock is unavailable.
    virtual bool currentTimeMs(std::int64_t& out) const = 0;
};

// A zeno::Clock as time source (never fails).
class ClockTimeSource final : public TimeSource {
public:
    explicit ClockTimeSource(const zeno::Clock& clock) : m_clock(clock) {}
    bool currentTimeMs(std::int64_t& out) const override;

private:
    const zeno::Clock& m_clock;
};

class CElapsedTimeChecker {
public:
    // The clock in ms; false without a clock or when it fails.
    static bool GetCurrentTime(const TimeSource* clock, std::int64_t& out);

    bool UpdateBaseTime(const TimeSource* clock);
    void SetBaseTime(std::int64_t t) { m_base = t; }
    void ResetBaseTime() { m_base = 0; }
    bool IsBaseTimeReset() const { return m_base == 0; }
    std::int64_t BaseTime() const { return m_base; }

    // Whether `interval` ms have passed since the base time, on `clock`, or
    // at `time` when `clock` is null. A clock that went backwards counts as
    // passed. False when the clock fails or `interval` is negative. When
    // passed and `update` is set, the base moves to now.
    bool IsPassed(const TimeSource* clock, std::int64_t time, std::int64_t interval, bool update);

private:
    std::int64_t m_base = 0;
};

} // namespace zeno::ext
