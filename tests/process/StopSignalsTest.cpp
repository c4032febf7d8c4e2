// Stop requests reach the program even while its other threads sit in
// waits that never return on their own.
#include "shared/process/StopSignals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

namespace {

struct Counter {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;

    void add()
    {
        std::lock_guard lock(mutex);
        ++count;
        changed.notify_all();
    }
    // The limit only ends a broken run; a working one returns at once.
    bool waitFor(int n)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return count >= n; });
    }
};

TEST(StopSignals, EachSignalToTheProcessCallsTheStopWhileAnotherThreadWaits)
{
    Counter stops;
    zeno::StopSignals signals([&stops] { stops.add(); });

    // A thread like a MIDI service's: started after the block, waiting on a
    // condition nobody signals until the end of the test.
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    std::thread sleeper([&] {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return release; });
    });

    for (int sig : {SIGTERM, SIGINT, SIGTERM}) ASSERT_EQ(::kill(::getpid(), sig), 0);
    // Signals of one kind may merge while pending; at least one of each.
    EXPECT_TRUE(stops.waitFor(2));

    {
        std::lock_guard lock(mutex);
        release = true;
    }
    cv.notify_all();
    sleeper.join();
}

TEST(StopSignals, EndingWithoutASignalCallsNothing)
{
    Counter stops;
    { zeno::StopSignals signals([&stops] { stops.add(); }); }
    // A second one starts and ends as well: the first left nothing behind.
    { zeno::StopSignals signals([&stops] { stops.add(); }); }
    std::lock_guard lock(stops.mutex);
    EXPECT_EQ(stops.count, 0);
}

} // namespace
