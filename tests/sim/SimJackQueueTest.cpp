// The queues between the simulator's JACK process callback and its threads:
// whole events or nothing, in order, and every refusal counted.
#include "sim/jack/EventQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using sim::JackEventQueue;
using Bytes = std::vector<std::uint8_t>;

// Event n: its number in the first three bytes, then bytes derived from it.
Bytes numbered(std::uint32_t n, std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = i < 3 ? std::uint8_t((n >> (8 * i)) & 0xFF) : std::uint8_t((n * 31 + i) & 0xFF);
    return bytes;
}

std::uint32_t numberOf(const Bytes& bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16;
}

TEST(SimJackQueue, AFullQueueRefusesWholeEventsCountsThemAndGivesBackTheOthersInOrder)
{
    // An event of 10 bytes takes 15 of the 64 with its header, so four fit
    // and leave 4 bytes: too few for any event (at least 6).
    JackEventQueue queue(64);
    ASSERT_TRUE(queue.valid());
    for (std::uint32_t n = 0; n < 4; ++n)
        EXPECT_TRUE(queue.put(5, numbered(n, 10).data(), 10)) << n;
    EXPECT_FALSE(queue.put(5, numbered(4, 10).data(), 10));
    EXPECT_FALSE(queue.put(5, numbered(5, 3).data(), 3));
    EXPECT_EQ(queue.refused(), 2u);

    std::uint8_t tag = 0;
    Bytes out;
    ASSERT_TRUE(queue.take(tag, out));
    EXPECT_EQ(out, numbered(0, 10));
    EXPECT_TRUE(queue.put(4, numbered(6, 12).data(), 12)); // 17 of the 18 now free

    std::vector<Bytes> rest;
    std::vector<int> tags;
    while (queue.take(tag, out)) {
        rest.push_back(out);
        tags.push_back(tag);
    }
    EXPECT_EQ(rest, (std::vector<Bytes>{numbered(1, 10), numbered(2, 10), numbered(3, 10), numbered(6, 12)}));
    EXPECT_EQ(tags, (std::vector<int>{5, 5, 5, 4}));
    EXPECT_EQ(queue.nextLength(), 0u);
    EXPECT_EQ(queue.refused(), 2u);
}

TEST(SimJackQueue, EventsThatWrapAroundTheStorageComeOutWholeAndInOrder)
{
    // At most four events of up to 24 bytes wait at a time: 128 bytes of
    // storage hold them.
    JackEventQueue queue(128);
    std::uint8_t tag = 0;
    Bytes out;
    std::uint32_t next = 0;
    // Sizes that do not divide the storage, so events straddle its end.
    for (std::uint32_t n = 0; n < 200; ++n) {
        const std::size_t size = 3 + n % 17;
        ASSERT_TRUE(queue.put(std::uint8_t(1 + n % 5), numbered(n, size).data(), std::uint32_t(size))) << n;
        if (n % 3 == 2) {
            // Take all but the newest, so the queue keeps moving round.
            while (next < n) {
                ASSERT_EQ(queue.nextLength(), 3 + next % 17);
                ASSERT_TRUE(queue.take(tag, out));
                EXPECT_EQ(tag, 1 + next % 5);
                ASSERT_EQ(out, numbered(next, 3 + next % 17)) << next;
                ++next;
            }
        }
    }
    EXPECT_EQ(queue.refused(), 0u);
}

// A producer (the process callback) and a consumer (the worker) running
// at once, with event sizes and pauses from a seed: whatever the
// interleaving, the consumer sees only whole events, in order, and every
// event is either taken or counted as refused.
TEST(SimJackQueue, ConcurrentProducerAndConsumerNeverSeeACutEvent)
{
    const char* fixed = std::getenv("ZENO_QUEUE_SEED");
    const unsigned firstSeed = fixed ? unsigned(std::strtoul(fixed, nullptr, 10)) : 1;
    const unsigned seeds = fixed ? 1 : 8;
    for (unsigned seed = firstSeed; seed < firstSeed + seeds; ++seed) {
        JackEventQueue queue(1024);
        const std::uint32_t offered = 20000;
        std::atomic<bool> done{false};
        std::vector<std::uint32_t> refused;
        std::thread producer([&] {
            std::mt19937 random(seed);
            for (std::uint32_t n = 0; n < offered; ++n) {
                const std::size_t size = 3 + random() % 120;
                if (!queue.put(5, numbered(n, size).data(), std::uint32_t(size)))
                    refused.push_back(n);
                if (random() % 64 == 0)
                    std::this_thread::yield();
            }
            done = true;
        });
        std::vector<std::uint32_t> taken;
        std::ostringstream faults;
        std::mt19937 random(seed * 7919);
        std::uint8_t tag = 0;
        Bytes out;
        for (;;) {
            const bool finished = done.load();
            while (queue.take(tag, out)) {
                const std::uint32_t n = numberOf(out);
                if (out != numbered(n, out.size()) && faults.tellp() < 400)
                    faults << "event " << taken.size() << " is cut or damaged (" << out.size() << " bytes); ";
                taken.push_back(n);
                if (random() % 32 == 0)
                    std::this_thread::yield();
            }
            if (finished)
                break;
        }
        producer.join();
        const std::string where = "seed " + std::to_string(seed) + " (replay with ZENO_QUEUE_SEED=" + std::to_string(seed) + ")";
        ASSERT_EQ(faults.str(), "") << where;
        ASSERT_EQ(taken.size() + refused.size(), size_t(offered)) << where;
        ASSERT_EQ(queue.refused(), refused.size()) << where;
        // Taken and refused together are every number once, each in order.
        std::vector<std::uint32_t> all;
        std::size_t t = 0;
        std::size_t r = 0;
        while (t < taken.size() || r < refused.size())
            all.push_back(r == refused.size() || (t < taken.size() && taken[t] < refused[r]) ? taken[t++] : refused[r++]);
        for (std::uint32_t n = 0; n < offered; ++n)
            ASSERT_EQ(all[n], n) << where;
    }
}

} // namespace
