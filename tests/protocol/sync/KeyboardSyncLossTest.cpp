// A keyboard that goes away in the middle of a run (its simulator stopped or
// its device unplugged) stops its active sensing at once: the run ends one
// watch period after the last thing heard from it, as lost rather than as
// slow, and leaves the editor as any failure does.
#include "KeyboardSyncFixture.h"

using namespace synctest;

TEST_F(KeyboardSyncRun, KeyboardGoneMidRunIsLostAfterOneWatchPeriod)
{
    enum class Gone { Stopped, Unplugged };
    struct Case {
        const char* name;
        bool sendOnly;
        int heardBeforeSilence; // messages the keyboard takes before it stops answering
        Gone gone;
    };
    const Case cases[] = {
        // Thirty of the fifty stored templates received.
        {"receive, keyboard stopped", false, 30, Gone::Stopped},
        {"receive, device unplugged", false, 30, Gone::Unplugged},
        // Thirteen of the hundred dumps taken, the fourteenth under way.
        {"send, keyboard stopped", true, 13 * 15 + 5, Gone::Stopped},
        {"send, device unplugged", true, 13 * 15 + 5, Gone::Unplugged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases) {
            // A fresh keyboard and editor for each case.
            TearDown();
            SetUp();
        }
        openRoute();
        api->denyToRaiseFileEditFlag();
        for (int t = 0; t < kTemplateCount; ++t) {
            ASSERT_TRUE(api->setParam(ParamAddress(0, t, 13, -1), QStringLiteral("Mine %1").arg(t)));
            ASSERT_TRUE(api->setParam(ParamAddress(1, t, 5, 1), long(t + 1)));
        }
        api->allowToRaiseFileEditFlag();
        api->setBankAvailableFlag(c.sendOnly ? 1 : 0, 2);
        api->setBankAvailableFlag(c.sendOnly ? 1 : 0, 3);
        const auto bank0 = bankData(0);
        const auto bank1 = bankData(1);
        const int fileEdit = number(-3, -1, -1, -1);

        SimFaults faults;
        faults.silentAfter = c.heardBeforeSilence;
        keyboard.setFaults(faults);
        sync = makeSync();
        QSignalSpy finished(sync.get(), &KeyboardSync::finished);
        ASSERT_TRUE(sync->start(true, false));
        const qint64 started = clock.nowMs();
        // Mid-run: the keyboard has stopped answering but still senses.
        settle();
        ASSERT_TRUE(finished.isEmpty());
        ASSERT_EQ(sync->phase(), c.sendOnly ? KeyboardSync::Phase::Sending : KeyboardSync::Phase::Receiving);
        // Its last sensing goes out ahead of settle()'s marker, so nothing of
        // it is still on its way once the keyboard goes.
        faults.noActiveSensing = true;
        keyboard.setFaults(faults);
        settle();
        if (c.gone == Gone::Stopped) {
            runner->stop();
        } else {
            ASSERT_TRUE(VirtualMIDIService::instance().unplugDevice(deviceId()));
        }
        // The clock has not moved since the start: the keyboard was last
        // heard then.
        ASSERT_EQ(clock.nowMs(), started);
        clock.advanceMs(kWatchPeriodMs - 1);
        ASSERT_TRUE(finished.isEmpty()) << "lost before a whole watch period of silence";
        clock.advanceMs(1);
        ASSERT_EQ(finished.size(), 1);
        EXPECT_FALSE(finished.first().first().toBool());
        EXPECT_EQ(sync->failure(), KeyboardSync::Failure::KeyboardLost);
        EXPECT_EQ(sync->message(), QStringLiteral("The keyboard stopped answering."));
        EXPECT_EQ(sync->phase(), KeyboardSync::Phase::Failed);
        EXPECT_FALSE(api->isONLINE());
        expectLinkCleared();
        EXPECT_TRUE(bankData(0) == bank0) << "the current bank changed";
        EXPECT_TRUE(bankData(1) == bank1) << "the editor backup changed";
        EXPECT_EQ(number(-3, -1, -1, -1), fileEdit);
        if (!c.sendOnly) {
            EXPECT_FALSE(api->getBankAvailableFlag(2)) << "nothing received counts as the keyboard's data";
        }
        clock.advanceMs(kSendTimeoutMs);
        EXPECT_EQ(finished.size(), 1) << "the time-out of the lost run is gone";
    }
}

// Heard on either port, the keyboard is not lost: one whose sensing has
// stopped but whose answers still come, slowly, on its data port is never
// taken for gone over many watch periods. (Each answer takes most of a watch
// period on the driven clock, so the run may give the keyboard up as slow
// once a request has gone unanswered as often as it may; never as lost.)
TEST_F(KeyboardSyncRun, AnswersAloneKeepTheRunGoing)
{
    SimFaults faults;
    faults.noActiveSensing = true;
    faults.replyDelayMs = 300;
    keyboard.setFaults(faults);
    openRoute();
    sync = makeSync();
    QSignalSpy finished(sync.get(), &KeyboardSync::finished);
    ASSERT_TRUE(sync->start(true, true));
    const int requested = provider->decoder()->transmitedBulkReqCounter();
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        // Heard at the present moment: an answer has arrived since the clock
        // last moved. (Counting dumps is not enough: one whose first bytes
        // were noted before the last step may complete after it.)
        ASSERT_TRUE(QTest::qWaitFor([&] { return api->lastKeyboardActivityMs() == clock.nowMs(); }, 20000));
        const int answered = requested - provider->decoder()->transmitedBulkReqCounter();
        clock.advanceMs(kWatchPeriodMs - 1);
        if (!finished.isEmpty()) {
            EXPECT_EQ(sync->failure(), KeyboardSync::Failure::ReceiveTimedOut) << sync->message().toStdString();
            EXPECT_GT(answered, 0) << "given up before any answer came";
            break;
        }
    }
    if (finished.isEmpty()) {
        EXPECT_EQ(sync->phase(), KeyboardSync::Phase::Receiving);
        EXPECT_LT(provider->decoder()->transmitedBulkReqCounter(), requested) << "no answer came at all";
        sync->cancel();
    }
}
