#pragma once
// Time as the programs see it. Production code runs on the steady clock; tests
// hand in a ManualClock and move it forward themselves, so a time-out path
// runs at once and a "too early" check is exact instead of a race with a
// sleeping test.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace zeno {

class Clock {
public:
    // Time since an arbitrary fixed origin; only differences mean anything.
    using Time = std::chrono::nanoseconds;

    virtual ~Clock() = default;
    virtual Time now() const = 0;
    std::int64_t nowMs() const { return std::chrono::duration_cast<std::chrono::milliseconds>(now()).count(); }
    // True for a clock that only moves when someone advances it: waits on it
    // must not time out on the wall clock.
    virtual bool isManual() const { return false; }

    // The steady clock every program uses.
    static Clock& steady();
};

class SteadyClock final : public Clock {
public:
    Time now() const override;
};

// A clock that stands still until advance() moves it. Callbacks scheduled on
// it run on the advancing thread, in deadline order, each with the clock set
// to its own deadline; listeners hear every move (a thread that waits for a
// deadline re-checks then). Safe to use from several threads.
class ManualClock final : public Clock {
public:
    using Callback = std::function<void()>;

    explicit ManualClock(Time start = Time::zero()) : m_now(start) {}

    Time now() const override;
    bool isManual() const override { return true; }

    // Moves the clock forward by `by`, running every callback due on the way.
    // A callback may schedule or cancel others, also within the same advance.
    void advance(Time by);
    void advanceMs(std::int64_t ms) { advance(std::chrono::milliseconds(ms)); }

    // Runs `callback` once the clock reaches `deadline` (on the next advance
    // if it already has). The returned id cancels it.
    int schedule(Time deadline, Callback callback);
    void cancel(int id);
    // Scheduled callbacks not yet run.
    int pending() const;

    // `listener` runs after every advance, on the advancing thread.
    int addListener(Callback listener);
    void removeListener(int id);

private:
    mutable std::mutex m_lock;
    Time m_now;
    int m_nextId = 1;
    // Keyed by deadline, then id, so equal deadlines run in scheduling order.
    std::map<std::pair<Time, int>, Callback> m_scheduled;
    std::map<int, Time> m_deadlineOf;
    std::map<int, Callback> m_listeners;
};

} // namespace zeno
