/*
 * Provides a steady clock shared by the whole process and a manual clock whose time moves only
 * when advance() is called. ManualClock keeps its callbacks in a map ordered by (deadline, id),
 * with an index from id to deadline for cancel, and keeps listeners that run after each advance.
 * advance() runs each due callback in deadline order, setting the time to its deadline, and then
 * moves the time to the target.
 */
#include "shared/clock/Clock.h"

#include <vector>

namespace zeno {

Clock& Clock::steady()
{
    // A function-local static, created on the first call and shared by every caller.
    static SteadyClock clock;
    return clock;
}

Clock::Time SteadyClock::now() const
{
    return std::chrono::duration_cast<Time>(std::chrono::steady_clock::now().time_since_epoch());
}

Clock::Time ManualClock::now() const
{
    std::lock_guard guard(m_lock);
    return m_now;
}

void ManualClock::advance(Time by)
{
    // A negative step counts as zero; listeners are still notified.
    if (by < Time::zero()) by = Time::zero();
    Time target;
    {
        std::lock_guard guard(m_lock);
        target = m_now + by;
    }
    for (;;) {
        Callback due;
        {
            std::lock_guard guard(m_lock);
            auto first = m_scheduled.begin();
            // Equal deadlines run in id order, which is scheduling order. A callback scheduled
            // during this loop also runs if its deadline is within the target. With now at 0,
            // advance(10) and callbacks at 5 and 12, the one at 5 runs with now at 5, and the one
            // at 12 stays pending while now ends at 10.
            if (first == m_scheduled.end() || first->first.first > target) break;
            // A deadline already past never moves the time backward.
            if (first->first.first > m_now) m_now = first->first.first;
            due = std::move(first->second);
            m_deadlineOf.erase(first->first.second);
            m_scheduled.erase(first);
        }
        // Run without the lock: the callback may schedule, cancel or read.
        if (due) due();
    }
    std::vector<Callback> listeners;
    {
        std::lock_guard guard(m_lock);
        if (target > m_now) m_now = target;
        // The listeners are copied so they run without the lock held.
        for (const auto& [id, listener] : m_listeners) listeners.push_back(listener);
    }
    for (const auto& listener : listeners) listener();
}

int ManualClock::schedule(Time deadline, Callback callback)
{
    std::lock_guard guard(m_lock);
    // Scheduled callbacks and listeners draw from the same counter, so their ids never collide.
    const int id = m_nextId++;
    m_scheduled.emplace(std::make_pair(deadline, id), std::move(callback));
    m_deadlineOf.emplace(id, deadline);
    return id;
}

void ManualClock::cancel(int id)
{
    std::lock_guard guard(m_lock);
    const auto found = m_deadlineOf.find(id);
    if (found == m_deadlineOf.end()) return;
    m_scheduled.erase(std::make_pair(found->second, id));
    m_deadlineOf.erase(found);
}

int ManualClock::pending() const
{
    std::lock_guard guard(m_lock);
    return int(m_scheduled.size());
}

int ManualClock::addListener(Callback listener)
{
    std::lock_guard guard(m_lock);
    const int id = m_nextId++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void ManualClock::removeListener(int id)
{
    std::lock_guard guard(m_lock);
    m_listeners.erase(id);
}

} // namespace zeno
