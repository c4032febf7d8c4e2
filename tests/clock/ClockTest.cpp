// The manual clock is what every time-out test stands on: it must run due
// callbacks in deadline order, at their own deadline, and never early.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <thread>
#include <vector>

#include "shared/clock/Clock.h"
#include "shared/clock/ClockTimer.h"

using namespace std::chrono_literals;
using zeno::ManualClock;

// Advancing 99 ms stays short of the first deadline at 100. The next advance to 349 runs both 100
// ms callbacks in the order they were scheduled, then the 300 ms one. Each callback sees its own
// deadline as the clock time, not 349. The cancelled callback never runs, and nothing stays
// pending.
TEST(ManualClock, RunsDueCallbacksInDeadlineOrderAtTheirOwnTime)
{
    ManualClock clock;
    std::vector<std::pair<int, std::int64_t>> ran; // (which, clock ms when it ran)
    clock.schedule(300ms, [&] { ran.emplace_back(3, clock.nowMs()); });
    clock.schedule(100ms, [&] { ran.emplace_back(1, clock.nowMs()); });
    clock.schedule(100ms, [&] { ran.emplace_back(2, clock.nowMs()); });
    const int cancelled = clock.schedule(200ms, [&] { ran.emplace_back(99, clock.nowMs()); });
    clock.cancel(cancelled);

    clock.advanceMs(99);
    EXPECT_TRUE(ran.empty());
    clock.advanceMs(250);
    const std::vector<std::pair<int, std::int64_t>> expected{{1, 100}, {2, 100}, {3, 300}};
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(clock.nowMs(), 349);
    EXPECT_EQ(clock.pending(), 0);
}

// The inner call passes an absolute time, now + 15 = 25. That falls inside the advance to 30, so
// the callback runs in the same advance.
TEST(ManualClock, CallbackMayScheduleWithinTheSameAdvance)
{
    ManualClock clock;
    std::vector<std::int64_t> ran;
    clock.schedule(10ms, [&] {
        ran.push_back(clock.nowMs());
        clock.schedule(clock.now() + 15ms, [&] { ran.push_back(clock.nowMs()); });
    });
    clock.advanceMs(30);
    EXPECT_EQ(ran, (std::vector<std::int64_t>{10, 25}));
}

// The listener hears the 5 ms advance from the other thread and the advance of 0. After removal it
// does not hear the advance of 1, which gives 2.
TEST(ManualClock, ListenersHearEveryAdvanceFromAnotherThread)
{
    ManualClock clock;
    int heard = 0;
    const int id = clock.addListener([&] { ++heard; });
    std::thread mover([&] { clock.advanceMs(5); });
    mover.join();
    clock.advanceMs(0);
    clock.removeListener(id);
    clock.advanceMs(1);
    EXPECT_EQ(heard, 2);
}

// The total advance is 999 + 1 + 5000 = 6000 ms. The single shot fires at 1000 and not at 999. The
// 400 ms period fires at 400, 800 … 6000, which is 15 times.
TEST(ClockTimer, SingleShotAndPeriodicOnTheManualClock)
{
    ManualClock clock;
    zeno::ClockTimer once(clock);
    zeno::ClockTimer every(clock);
    int onceFired = 0;
    std::vector<std::int64_t> periodic;
    QObject::connect(&once, &zeno::ClockTimer::timeout, [&] { ++onceFired; });
    QObject::connect(&every, &zeno::ClockTimer::timeout, [&] { periodic.push_back(clock.nowMs()); });
    once.start(1000);
    every.start(400, false);

    clock.advanceMs(999);
    EXPECT_EQ(onceFired, 0);
    EXPECT_TRUE(once.isActive());
    clock.advanceMs(1);
    EXPECT_EQ(onceFired, 1);
    EXPECT_FALSE(once.isActive());
    clock.advanceMs(5000);
    EXPECT_EQ(onceFired, 1);
    EXPECT_EQ(periodic.size(), 15u);
    EXPECT_EQ(periodic.front(), 400);
    EXPECT_EQ(periodic.back(), 6000);

    // Restarting moves the deadline; stopping cancels it.
    once.start(100);
    clock.advanceMs(50);
    // Restarting at 6050 moves the deadline from 6100 to 6150, so the advance to 6149 fires
    // nothing.
    once.start(100);
    clock.advanceMs(99);
    EXPECT_EQ(onceFired, 1);
    every.stop();
    once.stop();
    clock.advanceMs(10000);
    EXPECT_EQ(onceFired, 1);
    EXPECT_EQ(periodic.size(), 15u);
}

TEST(ClockTimer, SteadyClockTimerFiresThroughTheEventLoop)
{
    zeno::ClockTimer timer(zeno::Clock::steady());
    bool fired = false;
    QObject::connect(&timer, &zeno::ClockTimer::timeout, [&] { fired = true; });
    timer.start(0);
    // The loop waits for events up to 1000 times for 50 ms each and stops as soon as the timeout
    // has fired.
    for (int i = 0; i < 1000 && !fired; ++i) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(fired);
    EXPECT_FALSE(timer.isActive());
}
