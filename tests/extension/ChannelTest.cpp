// Message channels and the threads that pump them: order, hand-over of
// ownership, and quit requests that must never be lost (a lost one leaves
// stop() waiting for ever, which the test's time-out turns into a failure).

#include "extension/ExtensionChannel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace zeno::ext;

namespace {

ExtMessagePtr numbered(int n)
{
    return std::make_unique<ExtMessage>(ExtMessage{0xF0, static_cast<std::uint8_t>(n & 0x7F),
                                                   static_cast<std::uint8_t>(n >> 7), 0xF7});
}

int numberOf(const ExtMessage& m) { return m[1] | (m[2] << 7); }

// Records what it is given; can hold the pumping thread inside a hand-on.
class Recorder : public IReceiver, public ISender {
public:
    void storeExtensionMessage(ExtMessagePtr message) override { take(std::move(message), received); }
    void SendExtensionMessage(ExtMessagePtr message) override { take(std::move(message), sent); }
    void SendCantorReady() override {}

    // Blocks every hand-on until open() is called.
    void closeGate()
    {
        std::lock_guard<std::mutex> g(lock);
        gateOpen = false;
    }
    void openGate()
    {
        {
            std::lock_guard<std::mutex> g(lock);
            gateOpen = true;
        }
        changed.notify_all();
    }
    // Waits (on the recorder's own condition, not a sleep) until `n` messages
    // arrived in all, or a generous limit passes.
    bool waitForTotal(std::size_t n)
    {
        std::unique_lock<std::mutex> l(lock);
        return changed.wait_for(l, std::chrono::seconds(20), [&] { return received.size() + sent.size() >= n; });
    }
    bool waitUntilInside()
    {
        std::unique_lock<std::mutex> l(lock);
        return changed.wait_for(l, std::chrono::seconds(20), [&] { return inside; });
    }
    std::vector<int> numbers(const std::vector<ExtMessagePtr>& list)
    {
        std::lock_guard<std::mutex> g(lock);
        std::vector<int> out;
        for (const auto& m : list)
            out.push_back(numberOf(*m));
        return out;
    }

    std::mutex lock;
    std::condition_variable changed;
    std::vector<ExtMessagePtr> received;
    std::vector<ExtMessagePtr> sent;
    bool gateOpen = true;
    bool inside = false;

private:
    void take(ExtMessagePtr message, std::vector<ExtMessagePtr>& into)
    {
        std::unique_lock<std::mutex> l(lock);
        inside = true;
        changed.notify_all();
        changed.wait(l, [&] { return gateOpen; });
        into.push_back(std::move(message));
        inside = false;
        changed.notify_all();
    }
};

std::vector<int> range(int from, int to)
{
    std::vector<int> v;
    for (int i = from; i < to; ++i)
        v.push_back(i);
    return v;
}

} // namespace

TEST(ExtensionChannel, NamesItsConditionAndLock)
{
    CNfunction channel("SysExReceiving_Zeno");
    EXPECT_EQ(channel.conditionName(), "SysExReceiving_Zeno-Flag");
    EXPECT_EQ(channel.lockName(), "SysExReceiving_Zeno-Lock");
    EXPECT_EQ(gSysExReceiving.name(), "SysExReceiving_Zeno");
}

TEST(ExtensionChannel, HandsEveryMessageToTheReceiverInPostingOrder)
{
    CNfunction channel("c");
    Recorder recorder;
    ExtensionThread thread(&recorder, &recorder, channel);
    thread.start();
    // Two posters at once: each one's own messages keep their order.
    std::thread other([&] {
        for (int i = 1000; i < 1500; ++i)
            channel.post(numbered(i));
    });
    for (int i = 0; i < 500; ++i)
        channel.post(numbered(i));
    other.join();
    ASSERT_TRUE(recorder.waitForTotal(1000));
    thread.stop();

    std::vector<int> mine, theirs;
    for (int n : recorder.numbers(recorder.received))
        (n >= 1000 ? theirs : mine).push_back(n);
    EXPECT_EQ(mine, range(0, 500));
    EXPECT_EQ(theirs, range(1000, 1500));
    // With a receiver present the sender gets nothing.
    EXPECT_TRUE(recorder.sent.empty());
}

TEST(ExtensionChannel, WithoutReceiverTheSenderTakesOwnership)
{
    CNfunction channel("c");
    Recorder recorder;
    ExtensionThread thread(nullptr, &recorder, channel);
    thread.start();
    for (int i = 0; i < 20; ++i)
        channel.post(numbered(i));
    ASSERT_TRUE(recorder.waitForTotal(20));
    thread.stop();
    EXPECT_EQ(recorder.numbers(recorder.sent), range(0, 20));
}

TEST(ExtensionChannel, WithNeitherTheMessagesAreFreed)
{
    // Leaks would fail the run under the leak checker.
    CNfunction channel("c");
    ExtensionThread thread(nullptr, nullptr, channel);
    thread.start();
    for (int i = 0; i < 20; ++i)
        channel.post(numbered(i));
    thread.stop();
    channel.post(numbered(99));
    channel.setQuit(false);
    ExtensionThread again(nullptr, nullptr, channel);
    again.start();
    again.stop();
}

TEST(ExtensionChannel, QuitWhileTheThreadIsHandingOnIsNotLost)
{
    CNfunction channel("c");
    Recorder recorder;
    ExtensionThread thread(&recorder, nullptr, channel);
    thread.start();
    recorder.closeGate();
    channel.post(numbered(1));
    ASSERT_TRUE(recorder.waitUntilInside());
    // The quit arrives while the thread is busy; it must still end once the
    // hand-on finishes.
    std::thread stopper([&] { thread.stop(); });
    while (!channel.quitRequested())
        std::this_thread::yield();
    recorder.openGate();
    stopper.join();
    EXPECT_FALSE(thread.isRunning());
    EXPECT_EQ(recorder.numbers(recorder.received), std::vector<int>{1});
}

TEST(ExtensionChannel, ManyStartAndQuitRoundsLoseNeitherQuitNorMessages)
{
    CNfunction channel("c");
    Recorder recorder;
    int next = 0;
    for (int round = 0; round < 300; ++round) {
        channel.setQuit(false);
        ExtensionThread thread(&recorder, nullptr, channel);
        thread.start();
        for (int i = 0; i < 3; ++i)
            channel.post(numbered(next++));
        // Stopped at once, sometimes before the thread has taken anything:
        // what it leaves stays in the channel for the next round.
        thread.stop();
    }
    channel.setQuit(false);
    ExtensionThread last(&recorder, nullptr, channel);
    last.start();
    ASSERT_TRUE(recorder.waitForTotal(static_cast<std::size_t>(next)));
    last.stop();
    EXPECT_EQ(recorder.numbers(recorder.received), range(0, next));
    EXPECT_EQ(channel.pendingCount(), 0u);
}

TEST(ExtensionChannel, AThreadStartedOnAQuitChannelEndsAtOnce)
{
    CNfunction channel("c");
    channel.setQuit(true);
    channel.post(numbered(1));
    Recorder recorder;
    ExtensionThread thread(&recorder, nullptr, channel);
    thread.start();
    thread.stop();
    EXPECT_TRUE(recorder.received.empty());
    EXPECT_EQ(channel.pendingCount(), 1u);
}

TEST(SendingChannels, NumberedFromOneAndNeverReused)
{
    SendingChannelList list;
    EXPECT_EQ(list.add(), 0);
    EXPECT_EQ(list.add(), 1);
    EXPECT_EQ(list.at(0)->name(), "SysExSending_Zeno_1");
    EXPECT_EQ(list.at(1)->name(), "SysExSending_Zeno_2");

    list.remove(0);
    EXPECT_EQ(list.at(0), nullptr);
    EXPECT_EQ(list.add(), 2);
    EXPECT_EQ(list.at(2)->name(), "SysExSending_Zeno_3");

    EXPECT_FALSE(list.post(0, numbered(1)));
    EXPECT_FALSE(list.post(7, numbered(1)));
    EXPECT_TRUE(list.post(1, numbered(1)));
    std::vector<int> live;
    list.forEach([&](int index, CNfunction&) { live.push_back(index); });
    EXPECT_EQ(live, (std::vector<int>{1, 2}));
    EXPECT_EQ(list.at(1)->pendingCount(), 1u);
}
