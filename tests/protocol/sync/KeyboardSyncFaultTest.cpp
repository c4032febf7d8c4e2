// How a synchronisation run ends when the keyboard or the link lets it
// down: on its time-out (advanced by the test once keyboard and editor have
// fallen quiet), at once when nothing can be sent or a dump arrives damaged,
// or when its owner goes.
#include "KeyboardSyncFixture.h"

#include <atomic>
#include <memory>

using namespace synctest;

namespace {

SimFaults fault(int SimFaults::*member, int value)
{
    SimFaults f;
    f.*member = value;
    return f;
}

SimFaults fault(bool SimFaults::*member)
{
    SimFaults f;
    f.*member = true;
    return f;
}

} // namespace

// A fault the link cannot get past ends a run in a clean failure: a
// keyboard that keeps sensing but never answers is asked again after each
// quiet time, and once the request has gone as often as it may the run ends
// with the message that blames its slowness, well before the whole-run
// time-out (the last resort). Either way the editor's own banks and file
// state stay as they were, nothing is left queued or counted, the editor
// stays off line, and a retry once the fault is gone succeeds. (Faults a
// template can get through, the run survives: KeyboardSyncRecoveryTest.)
TEST_F(KeyboardSyncRun, EachKeyboardFaultEndsTheRunCleanlyAndARetrySucceeds)
{
    const QString slowReceive = QStringLiteral("The keyboard did not send its templates in time.");
    const QString slowSend = QStringLiteral("The keyboard did not take the editor's templates in time.");
    struct Case {
        const char* name;
        SimFaults faults;
        bool sendOnly; // the keyboard's data is already in: the run only sends
        KeyboardSync::Failure failure;
        const QString& message;
        int dumpsTakenDuringFault;
    };
    const Case cases[] = {
        {"silent", fault(&SimFaults::silent), false, KeyboardSync::Failure::ReceiveTimedOut, slowReceive, 0},
        {"silent-after 30", fault(&SimFaults::silentAfter, 30), false, KeyboardSync::Failure::ReceiveTimedOut,
         slowReceive, 0},
        // Every answer of another model: no dump of ours ever opens.
        {"wrong model", fault(&SimFaults::wrongModel), false, KeyboardSync::Failure::ReceiveTimedOut, slowReceive,
         0},
        // Every seventh message of ours ignored: no dump of 15 gets through.
        {"drop-every 7, send", fault(&SimFaults::ignoreEvery, 7), true, KeyboardSync::Failure::SendTimedOut,
         slowSend, 0},
        // The keyboard takes the first dump each time it goes, and never says so.
        {"no acknowledgement", fault(&SimFaults::noAck), true, KeyboardSync::Failure::SendTimedOut, slowSend,
         8}, // each time it may go
    };
    openRoute();
    api->denyToRaiseFileEditFlag();
    for (int t = 0; t < kTemplateCount; ++t) {
        ASSERT_TRUE(api->setParam(ParamAddress(0, t, 13, -1), QStringLiteral("Mine %1").arg(t)));
        ASSERT_TRUE(api->setParam(ParamAddress(1, t, 5, 1), long(t + 1)));
    }
    api->allowToRaiseFileEditFlag();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an editor that has never heard the keyboard
        // (or, for a send, has) and is off line.
        api->setBankAvailableFlag(c.sendOnly ? 1 : 0, 2);
        api->setBankAvailableFlag(c.sendOnly ? 1 : 0, 3);
        api->setONLINEstate(0);
        const auto bank0 = bankData(0);
        const auto bank1 = bankData(1);
        const int fileEdit = number(-3, -1, -1, -1);
        const int accepted = keyboard.stats().dumpsAccepted;

        keyboard.setFaults(c.faults);
        sync = makeSync();
        QSignalSpy finished(sync.get(), &KeyboardSync::finished);
        // The editor's data wins: the keyboard is never asked which template
        // it shows, so its answers cannot be taken for settle()'s marker.
        ASSERT_TRUE(sync->start(true, false));
        const qint64 started = clock.nowMs();
        // The clock moves only while the link is stalled.
        const int wholeRunMs = c.sendOnly ? kSendTimeoutMs : kReceiveTimeoutMs;
        while (finished.isEmpty() && clock.nowMs() - started < wholeRunMs) {
            settle();
            if (finished.isEmpty())
                advanceWhileSensing(int(std::max<std::int64_t>(1, sync->nextRecoveryCheckMs() - clock.nowMs())));
        }
        EXPECT_LT(clock.nowMs() - started, wholeRunMs) << "only the whole-run time-out ended it";
        ASSERT_EQ(finished.size(), 1);
        EXPECT_FALSE(finished.first().first().toBool());
        EXPECT_EQ(sync->failure(), c.failure);
        EXPECT_EQ(sync->message(), c.message);
        EXPECT_EQ(sync->phase(), KeyboardSync::Phase::Failed);
        EXPECT_FALSE(api->isONLINE());
        expectLinkCleared();
        if (!c.sendOnly) {
            EXPECT_FALSE(api->getBankAvailableFlag(2));
        }

        // Whatever the keyboard still had on its way must not leak into the
        // editor's banks or the next run: let it finish answering first.
        keyboard.setFaults(SimFaults{});
        settle();
        EXPECT_TRUE(bankData(0) == bank0) << "the current bank changed";
        EXPECT_TRUE(bankData(1) == bank1) << "the editor backup changed";
        EXPECT_EQ(number(-3, -1, -1, -1), fileEdit);
        EXPECT_FALSE(api->isBulkReceivePending());

        if (c.sendOnly) {
            ASSERT_TRUE(run(true, false)) << sync->message().toStdString();
            EXPECT_EQ(keyboard.stats().dumpsAccepted - accepted, c.dumpsTakenDuringFault + 100)
                << "what the keyboard took during the fault, then the whole bank";
        } else {
            ASSERT_TRUE(run(false, false)) << sync->message().toStdString();
            expectBankMatches(1, true);
            expectBankMatches(0, false);
            EXPECT_EQ(number(0, 52, -1, -1), 23);
            EXPECT_TRUE(api->isONLINE());
            // Back to the editor's own data for the next case, off line: on
            // line each template would go to the keyboard as its dump.
            api->setONLINEstate(0);
            api->denyToRaiseFileEditFlag();
            for (int t = 0; t < kTemplateCount; ++t) {
                ASSERT_TRUE(api->setParam(ParamAddress(0, t, 13, -1), QStringLiteral("Mine %1").arg(t)));
                ASSERT_TRUE(api->setParam(ParamAddress(1, t, 5, 1), long(t + 1)));
            }
            api->allowToRaiseFileEditFlag();
        }
        if (c.sendOnly) {
            EXPECT_TRUE(api->isONLINE());
        }
    }
}

// Sends that fail on the way (a port closed or a service refusing bytes):
// at the start the run ends at once with its own reason; in the middle it
// ends on its time-out. Either way nothing is left queued or counted, and a
// retry once the port works again succeeds.
TEST_F(KeyboardSyncRun, RequestNotSentEndsTheRunAtOnce)
{
    openRoute();
    struct Case {
        const char* name;
        bool sendOnly;
    };
    for (const Case c : {Case{"receive", false}, Case{"send", true}}) {
        SCOPED_TRACE(c.name);
        api->setBankAvailableFlag(c.sendOnly ? 1 : 0, 2);
        api->setONLINEstate(0);
        refuseSends(true);
        sync = makeSync();
        QSignalSpy finished(sync.get(), &KeyboardSync::finished);
        ASSERT_TRUE(sync->start(true, true));
        ASSERT_EQ(finished.size(), 1) << "ended before start() returned";
        EXPECT_FALSE(finished.first().first().toBool());
        EXPECT_EQ(sync->failure(), KeyboardSync::Failure::RequestNotSent);
        EXPECT_EQ(sync->message(), QStringLiteral("The keyboard could not be reached: the request was not sent."));
        EXPECT_FALSE(sync->isRunning());
        expectLinkCleared();
        EXPECT_FALSE(api->isONLINE());
        refuseSends(false);
        ASSERT_TRUE(run(true, true)) << sync->message().toStdString();
    }
    EXPECT_EQ(keyboard.stats().messagesIn, 50 + 1 + 2 * (50 * 15 + 1))
        << "nothing from the refused runs: 50 requests and the edit flag request, then twice 50 dumps and a select";
}

TEST_F(KeyboardSyncRun, SendFailingMidRunEndsTheRunAndARetrySucceeds)
{
    openRoute();
    // The port starts refusing right after the keyboard has heard this many
    // messages of the run: in the receive phase, the ninth request; in the
    // send phase, the fifth block of the fourteenth dump.
    struct Counting {
        std::atomic<int> refuseAfter{0};
        std::atomic<int> heard{0};
    };
    const auto counting = std::make_shared<Counting>();
    const int device = deviceId();
    keyboard.setLogSink([counting, device](const std::string& line) {
        if (line.rfind("in  p5 F0", 0) != 0) return;
        if (++counting->heard == counting->refuseAfter.load())
            VirtualMIDIService::instance().setDestinationFails(device, kDataEndpoint, true);
    });
    std::atomic<int>& refuseAfter = counting->refuseAfter;
    std::atomic<int>& heard = counting->heard;
    struct Case {
        const char* name;
        bool sendOnly;
        int refuseAfter;
        KeyboardSync::Failure failure;
        int timeoutMs;
    };
    const Case cases[] = {
        {"receive", false, 9, KeyboardSync::Failure::ReceiveTimedOut, kReceiveTimeoutMs},
        {"send", true, 13 * 15 + 5, KeyboardSync::Failure::SendTimedOut, kSendTimeoutMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        api->setBankAvailableFlag(c.sendOnly ? 1 : 0, 2);
        // A run starts off line (the retry of the case before put the
        // editor on line; the keyboard still senses, so the watcher keeps it).
        api->setONLINEstate(0);
        heard = 0;
        refuseAfter = c.refuseAfter;
        sync = makeSync();
        QSignalSpy finished(sync.get(), &KeyboardSync::finished);
        ASSERT_TRUE(sync->start(true, false));
        settle();
        EXPECT_EQ(heard.load(), c.refuseAfter) << "nothing got through after the port closed";
        ASSERT_TRUE(finished.isEmpty());
        // The keyboard keeps sensing: the run blames the link's slowness.
        advanceWhileSensing(c.timeoutMs);
        ASSERT_EQ(finished.size(), 1);
        EXPECT_EQ(sync->failure(), c.failure);
        expectLinkCleared();
        EXPECT_FALSE(api->isONLINE());

        refuseAfter = 0;
        refuseSends(false);
        const int accepted = keyboard.stats().dumpsAccepted;
        ASSERT_TRUE(run(true, false)) << sync->message().toStdString();
        EXPECT_EQ(keyboard.stats().dumpsAccepted - accepted, 100);
    }
}

// The owner of a run may go away in the middle of it (the dialog closed, the
// program ending): the link is left as after a failure, without a word.
TEST_F(KeyboardSyncRun, DestroyedMidRunLeavesTheLinkClearAndSaysNothing)
{
    openRoute();
    struct Case {
        const char* name;
        SimFaults faults;
        bool sendOnly;
    };
    const Case cases[] = {
        {"receive from a silent keyboard", fault(&SimFaults::silent), false},
        {"receive with answers on their way", SimFaults{}, false},
        {"send with acknowledgements on their way", SimFaults{}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        api->setBankAvailableFlag(c.sendOnly ? 1 : 0, 2);
        api->setONLINEstate(0);
        keyboard.setFaults(c.faults);
        const auto bank0 = bankData(0);
        const auto bank1 = bankData(1);
        const int timersBefore = clock.pending();
        int finishedCount = 0;
        int completions = 0;
        QObject watcher;
        QObject::connect(api.get(), &RemoteMemAPI::completeBulkReceive, &watcher, [&] { ++completions; });
        QObject::connect(api.get(), &RemoteMemAPI::completeBulkTransmit, &watcher, [&] { ++completions; });
        sync = makeSync();
        QObject::connect(sync.get(), &KeyboardSync::finished, &watcher, [&] { ++finishedCount; });
        ASSERT_TRUE(sync->start(true, false));
        ASSERT_TRUE(sync->isRunning());
        sync.reset();
        EXPECT_EQ(finishedCount, 0) << "finished() during destruction";
        EXPECT_EQ(clock.pending(), timersBefore) << "the run's timers went with it";
        expectLinkCleared();

        keyboard.setFaults(SimFaults{});
        settle();
        clock.advanceMs(kSendTimeoutMs);
        EXPECT_EQ(finishedCount, 0);
        EXPECT_EQ(completions, 0) << "a straggling answer completed the abandoned run";
        EXPECT_FALSE(api->isONLINE());
        EXPECT_TRUE(bankData(0) == bank0);
        EXPECT_TRUE(bankData(1) == bank1);
        expectLinkCleared();
    }
    // The link is fit for the next run.
    ASSERT_TRUE(run(true, true)) << sync->message().toStdString();
}

TEST_F(KeyboardSyncRun, WithoutARouteTheRunFailsAtOnce)
{
    sync = makeSync();
    QSignalSpy finished(sync.get(), &KeyboardSync::finished);
    ASSERT_TRUE(sync->start(false, true));
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(sync->failure(), KeyboardSync::Failure::NoRoute);
    EXPECT_FALSE(sync->isRunning());
}

TEST_F(KeyboardSyncRun, SecondStartDuringARunDoesNothingAndCancelEndsIt)
{
    keyboard.setFaults(fault(&SimFaults::silent));
    openRoute();
    sync = makeSync();
    QSignalSpy finished(sync.get(), &KeyboardSync::finished);
    ASSERT_TRUE(sync->start(true, true));
    EXPECT_FALSE(sync->start(true, true)) << "a second start during a run does nothing";
    EXPECT_EQ(sync->phase(), KeyboardSync::Phase::Receiving);
    sync->cancel();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(sync->failure(), KeyboardSync::Failure::Cancelled);
    expectLinkCleared();
    clock.advanceMs(kSendTimeoutMs);
    EXPECT_EQ(finished.size(), 1) << "the cancelled run's time-out is gone";
}

// The progress timer samples the decoder's counters on the driven clock: a
// keyboard that stops half-way shows the templates it did send, no more.
TEST_F(KeyboardSyncRun, ProgressCountsTheTemplatesReceived)
{
    keyboard.setFaults(fault(&SimFaults::silentAfter, 21));
    openRoute();
    sync = makeSync();
    QSignalSpy progress(sync.get(), &KeyboardSync::progress);
    ASSERT_TRUE(sync->start(true, true));
    ASSERT_EQ(progress.size(), 1);
    EXPECT_EQ(progress.first(), (QList<QVariant>{0, 50}));
    settle();
    EXPECT_EQ(progress.size(), 1) << "no tick before the clock moves";
    clock.advanceMs(100);
    ASSERT_EQ(progress.size(), 2);
    EXPECT_EQ(progress.last(), (QList<QVariant>{21, 50})) << "the 21 requests the keyboard answered";
    EXPECT_EQ(keyboard.stats().dumpsSent, 21);
    clock.advanceMs(1000);
    EXPECT_EQ(progress.size(), 2) << "nothing new, nothing said";
    sync->cancel();
}
