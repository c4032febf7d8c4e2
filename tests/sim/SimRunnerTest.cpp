// The runner's times on a clock the test moves: the reply delay, the active
// sensing period and the cable's pace. "Not sent yet" is read after settle(),
// which returns once everything due at the present clock time has gone out.
#include "sim/SimRunner.h"

#include "shared/clock/Clock.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace sim;

namespace {

class Wire : public SimWire {
public:
    bool send(int port, const Bytes& bytes) override
    {
        std::lock_guard guard(m_lock);
        if (bytes == Bytes{0xFE}) {
            ++m_sensing[port];
        } else {
            m_sent.push_back({port, bytes});
        }
        return true;
    }
    std::vector<SimOutput> sent()
    {
        std::lock_guard guard(m_lock);
        return m_sent;
    }
    int sensing(int port)
    {
        std::lock_guard guard(m_lock);
        return m_sensing[port];
    }

private:
    std::mutex m_lock;
    std::vector<SimOutput> m_sent;
    int m_sensing[kPortCount + 1] = {};
};

class SimRunnerOnDrivenClock : public ::testing::Test {
protected:
    void deliver(const Bytes& message) { runner.deliver(kCommunicationPort, message.data(), message.size()); }
    // Moves the clock to `ms` after the start and lets the runner catch up.
    std::size_t sentAt(std::int64_t ms)
    {
        clock.advance(std::chrono::milliseconds(ms) - clock.now());
        runner.settle();
        return wire.sent().size();
    }

    zeno::ManualClock clock;
    KeyboardSim keyboard;
    Wire wire;
    SimRunner runner{keyboard, wire, SimRunner::kDefaultActiveSensingMs, clock};
};

TEST_F(SimRunnerOnDrivenClock, DelayFaultHoldsEachAnswerForExactlyItsDelay)
{
    for (const int delay : {1, 300, 4000}) {
        SCOPED_TRACE(delay);
        SimFaults faults;
        faults.replyDelayMs = delay;
        keyboard.setFaults(faults);
        runner.start();
        const std::int64_t start = clock.nowMs();
        const std::size_t before = wire.sent().size();
        deliver(makeParamRequest(0, 0x20, 0x00));
        runner.settle();
        EXPECT_EQ(wire.sent().size(), before);
        EXPECT_FALSE(runner.waitUntilIdle()) << "the answer waits for the clock, not for the wall";
        EXPECT_EQ(sentAt(start + delay - 1), before) << "one millisecond early";
        ASSERT_EQ(sentAt(start + delay), before + 1);
        EXPECT_EQ(wire.sent().back().bytes, (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x20, 0x00, 0x00, 0xF7}));
        EXPECT_TRUE(runner.waitUntilIdle());
        runner.stop();
    }
}

TEST_F(SimRunnerOnDrivenClock, ActiveSensingEveryPeriodOnPortOne)
{
    runner.start();
    runner.settle();
    EXPECT_EQ(wire.sensing(1), 1) << "at once on start";
    struct Step {
        std::int64_t at;
        int count;
    } const steps[] = {{299, 1}, {300, 2}, {599, 2}, {600, 3}, {1500, 4}, {1799, 4}, {1800, 5}};
    for (const Step& s : steps) {
        sentAt(s.at);
        EXPECT_EQ(wire.sensing(1), s.count) << "at " << s.at << " ms";
    }
    for (int port = 2; port <= kPortCount; ++port) EXPECT_EQ(wire.sensing(port), 0);

    SimFaults quiet;
    quiet.noActiveSensing = true;
    keyboard.setFaults(quiet);
    sentAt(3000);
    EXPECT_EQ(wire.sensing(1), 5);
}

// 10000 baud: a byte takes 1 ms (ten bits). The 9-byte request has arrived
// at 9 ms; the dump's messages then follow one another on the cable: header
// 12 bytes, common block 39, twelve knob blocks of 38, footer 12.
TEST_F(SimRunnerOnDrivenClock, WireRatePacesBothWaysAtTenBitsAByte)
{
    SimFaults quiet;
    quiet.noActiveSensing = true;
    keyboard.setFaults(quiet);
    runner.setWireRate(10000);
    runner.start();
    deliver(makeBulkRequest(0, kKindStored, 0));
    struct Step {
        std::int64_t at;
        std::size_t sent;
    } const steps[] = {
        {0, 0}, {20, 0}, {21, 1},   // 9 + 12
        {59, 1}, {60, 2},           // + 39
        {97, 2}, {98, 3},           // + 38
        {515, 13}, {516, 14},       // + 11 x 38
        {527, 14}, {528, 15},       // + 12
    };
    for (const Step& s : steps) EXPECT_EQ(sentAt(s.at), s.sent) << "at " << s.at << " ms";
    const auto sent = wire.sent();
    ASSERT_EQ(sent.size(), 15u);
    EXPECT_EQ(sent.front().bytes, (Bytes{0xF0, 0x43, 0x00, 0x7F, 0x19, 0x00, 0x00, 0x0E, 0x60, 0x00, 0x12, 0xF7}));
    EXPECT_EQ(sent.back().bytes, (Bytes{0xF0, 0x43, 0x00, 0x7F, 0x19, 0x00, 0x00, 0x0F, 0x60, 0x00, 0x11, 0xF7}));
    EXPECT_EQ(runner.bytesSent(), 12 + 39 + 12 * 38 + 12);
}

TEST_F(SimRunnerOnDrivenClock, SensingTakesItsTurnOnThePacedCable)
{
    // The sensing byte of time 0 holds the cable for 1 ms: an answer to a
    // request that arrived meanwhile leaves behind it.
    runner.setWireRate(10000);
    runner.start();
    runner.settle();
    EXPECT_EQ(wire.sensing(1), 0) << "still crossing";
    runner.post(keyboard.userSelectTemplate(4)); // 10 bytes, due now but behind the sensing byte
    EXPECT_EQ(sentAt(1), 0u);
    EXPECT_EQ(wire.sensing(1), 1);
    EXPECT_EQ(sentAt(10), 0u);
    EXPECT_EQ(sentAt(11), 1u);
}

TEST(SimRunner, ReassemblesMessagesSplitOverDeliveries)
{
    zeno::ManualClock clock;
    KeyboardSim keyboard;
    Wire wire;
    SimRunner runner(keyboard, wire, 1000, clock);
    runner.start();
    const Bytes request = makeParamRequest(0, 0x20, 0x00);
    // One message cut in three, then two messages and a stray byte in one piece.
    runner.deliver(5, request.data(), 2);
    runner.deliver(5, request.data() + 2, 4);
    runner.deliver(5, request.data() + 6, request.size() - 6);
    Bytes two = request;
    two.push_back(0xFE);
    two.insert(two.end(), request.begin(), request.end());
    runner.deliver(5, two.data(), two.size());
    ASSERT_TRUE(runner.waitUntilIdle());
    runner.stop();
    const auto sent = wire.sent();
    ASSERT_EQ(sent.size(), 3u);
    for (const auto& out : sent) EXPECT_EQ(out.port, 5);
    EXPECT_EQ(keyboard.stats().ignored, 0);
}

TEST(SimRunner, StoppedRunnerSendsNothingMore)
{
    zeno::ManualClock clock;
    KeyboardSim keyboard;
    SimFaults faults;
    faults.replyDelayMs = 10;
    keyboard.setFaults(faults);
    Wire wire;
    SimRunner runner(keyboard, wire, 1000, clock);
    runner.start();
    const Bytes request = makeParamRequest(0, 0x20, 0x00);
    runner.deliver(5, request.data(), request.size());
    runner.settle();
    runner.stop();
    clock.advanceMs(50);
    runner.settle(); // returns at once: nothing runs
    EXPECT_TRUE(wire.sent().empty());
    EXPECT_TRUE(runner.waitUntilIdle());
}

} // namespace
