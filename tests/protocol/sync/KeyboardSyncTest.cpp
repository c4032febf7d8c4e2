// Whole runs against the simulated keyboard: what the editor ends up with
// and what the keyboard does, and the link that stays up afterwards.
#include "KeyboardSyncFixture.h"

#include "editor/protocol/ConnectionWatcher.h"

using namespace synctest;

TEST_F(KeyboardSyncRun, AdoptsTheKeyboardsTemplates)
{
    openRoute();
    ASSERT_TRUE(run(false, true)) << sync->message().toStdString();
    EXPECT_EQ(sync->phase(), KeyboardSync::Phase::Succeeded);
    expectBankMatches(1, true);  // editor backup = the keyboard's stored templates
    expectBankMatches(0, false); // current bank = its edit buffers
    expectBankMatches(2, true);
    expectBankMatches(3, false);
    EXPECT_EQ(api->getBankAvailableFlag(2), 1);
    EXPECT_EQ(api->getBankAvailableFlag(3), 1);
    EXPECT_EQ(number(0, 52, -1, -1), 23) << "the template the keyboard shows";
    EXPECT_TRUE(api->isONLINE());
    EXPECT_EQ(number(-3, -1, -1, -1), 0) << "no file is open: the keyboard holds all of it";
    EXPECT_EQ(sync->done(), sync->total());
    EXPECT_EQ(keyboard.stats().dumpsSent, 100);
}

TEST_F(KeyboardSyncRun, AdoptedWhileAFileIsOpenTheBankNoLongerMatchesIt)
{
    openRoute();
    api->setParam(ParamAddress(-4, -1, -1, -1), QStringLiteral("/banks/live.X5R"));
    api->setParam(ParamAddress(-3, -1, -1, -1), 0L);
    ASSERT_TRUE(run(false, true)) << sync->message().toStdString();
    EXPECT_EQ(number(-3, -1, -1, -1), 1);
}

TEST_F(KeyboardSyncRun, SendsTheEditorsBankWhenItsDataWins)
{
    openRoute();
    // The editor's own bank: distinct from what the keyboard holds.
    api->denyToRaiseFileEditFlag();
    for (int t = 0; t < kTemplateCount; ++t) {
        api->setParam(ParamAddress(0, t, 13, -1), QStringLiteral("Mine %1").arg(t + 1));
        api->setParam(ParamAddress(0, t, 5, 1), long(t));
        api->setParam(ParamAddress(1, t, 13, -1), QStringLiteral("Backup %1").arg(t + 1));
    }
    api->setParam(ParamAddress(0, 52, -1, -1), 7L);
    api->allowToRaiseFileEditFlag();
    ASSERT_TRUE(run(true, false)) << sync->message().toStdString();
    EXPECT_TRUE(api->isONLINE());
    EXPECT_EQ(keyboard.stats().dumpsSent, 50) << "only the stored templates are asked for";
    EXPECT_EQ(keyboard.stats().dumpsAccepted, 100);
    for (int t = 0; t < kTemplateCount; ++t) {
        EXPECT_EQ(keyboard.editBuffer(t).templateName(), "Mine " + std::to_string(t + 1));
        EXPECT_EQ(keyboard.editBuffer(t).ccNumber(5), t);
        EXPECT_EQ(keyboard.stored(t).templateName(), "Backup " + std::to_string(t + 1));
    }
    EXPECT_EQ(keyboard.currentTemplate(), 7);
    // The keyboard's data as first received stays in banks 2 and 3 ...
    EXPECT_EQ(text(2, 4, 13, -1), QStringLiteral("Stored 5"));
    // ... and a second run only sends.
    ASSERT_TRUE(run(true, true)) << sync->message().toStdString();
    EXPECT_EQ(keyboard.stats().dumpsSent, 50);
    EXPECT_EQ(keyboard.stats().dumpsAccepted, 150);
}

// When the editor's data wins, only the keyboard's stored templates are asked
// for: its edit buffers never arrive, so bank 3 must not claim to hold them
// (restoring the keyboard's original data from it would install whatever
// bank 3 held before and store that to the keyboard).
TEST_F(KeyboardSyncRun, MarksOnlyTheBanksThatArrived)
{
    openRoute();
    ASSERT_TRUE(run(true, true)) << sync->message().toStdString();
    ASSERT_EQ(keyboard.stats().dumpsSent, 50);
    EXPECT_EQ(api->getBankAvailableFlag(2), 1);
    expectBankMatches(2, true);
    EXPECT_EQ(api->getBankAvailableFlag(3), 0) << "the edit buffers were never received";
    EXPECT_NE(text(3, 4, 13, -1), QStringLiteral("Edit 5"));
    // The stored templates are in: a later run only sends.
    ASSERT_TRUE(run(true, true)) << sync->message().toStdString();
    EXPECT_EQ(keyboard.stats().dumpsSent, 50);
    EXPECT_EQ(api->getBankAvailableFlag(3), 0);
}

TEST_F(KeyboardSyncRun, OnLineEditsReachTheKeyboardAndItsActionsReachTheEditor)
{
    openRoute();
    ASSERT_TRUE(run(false, true)) << sync->message().toStdString();
    ASSERT_TRUE(api->isONLINE());

    // Editor -> keyboard: a knob's CC, a display name and a remote number of
    // the template the keyboard shows, then another template selected.
    ASSERT_TRUE(api->setParam(ParamAddress(0, 23, 5, 1), 99L));
    ASSERT_TRUE(api->setParam(ParamAddress(0, 23, 0, 0), QStringLiteral("Cutoff")));
    ASSERT_TRUE(api->setParam(ParamAddress(0, 23, 11, 3), QStringLiteral("100001069")));
    // The report comes on the MIDI thread and may come before any wait
    // starts: count it from the start, where it is raised.
    std::atomic<int> confirmations{0};
    QObject receiver;
    QObject::connect(api.get(), &RemoteMemAPI::notifiedCurrentTemplateNumber, &receiver, [&] { ++confirmations; },
                     Qt::DirectConnection);
    ASSERT_TRUE(api->setParam(ParamAddress(0, 52, -1, -1), 8L));
    ASSERT_TRUE(QTest::qWaitFor([&] { return confirmations == 1; }, 5000)) << "the keyboard confirms the selection";
    ASSERT_TRUE(runner->waitUntilIdle());
    EXPECT_EQ(keyboard.editBuffer(23).ccNumber(5), 99);
    EXPECT_EQ(keyboard.editBuffer(23).displayName(0), "Cutoff");
    EXPECT_EQ(keyboard.editBuffer(23).remoteNumber(11), "100001069");
    EXPECT_EQ(keyboard.currentTemplate(), 8);
    EXPECT_TRUE(api->pendingTemplateSelects().isEmpty()) << "the echo was consumed";

    // Keyboard -> editor: the musician picks template 41 on the keyboard.
    runner->post(keyboard.userSelectTemplate(40));
    ASSERT_TRUE(QTest::qWaitFor([&] { return confirmations == 2; }, 5000));
    EXPECT_EQ(number(0, 52, -1, -1), 40);

    // ... turns knob B2's CC there ...
    runner->post(keyboard.userEditKnob(5, "cc", "42"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return number(0, 40, 5, 1) == 42; }, 5000));

    // ... and stores on the keyboard: the editor backup follows.
    runner->post(keyboard.userStore());
    EXPECT_TRUE(QTest::qWaitFor([&] { return number(1, 23, 5, 1) == 99; }, 5000));
    EXPECT_EQ(keyboard.stored(23).ccNumber(5), 99);
}

// The keyboard's active sensing keeps the editor on line; when it stops,
// the connection watcher takes the editor off line. The watcher's periods
// end when the test says so; the keyboard senses every 100 ms of real time.
TEST_F(KeyboardSyncRun, WatcherDropsTheOnLineStateWhenActiveSensingStops)
{
    openRoute();
    ASSERT_TRUE(run(false, false)) << sync->message().toStdString();
    ASSERT_TRUE(api->isONLINE());
    const ConnectionWatcher* watcher = provider->watcher();
    ASSERT_NE(watcher, nullptr);
    for (int period = 0; period < 5; ++period) {
        SCOPED_TRACE(period);
        // Two more events heard: the first may have been counted as the
        // last period ended, the second was certainly heard in this one.
        const auto before = watcher->eventsHeard();
        ASSERT_TRUE(QTest::qWaitFor([&] { return watcher->eventsHeard() >= before + 2; }, 10000));
        clock.advanceMs(kWatchPeriodMs);
        ASSERT_TRUE(api->isONLINE()) << "active sensing keeps the editor on line";
    }

    SimFaults faults;
    faults.noActiveSensing = true;
    keyboard.setFaults(faults);
    // Sensing already on its way may still be heard: it keeps the link for
    // a period or two at most, never for ten.
    int periods = 0;
    while (api->isONLINE() && periods < 10) {
        clock.advanceMs(kWatchPeriodMs);
        ++periods;
    }
    EXPECT_FALSE(api->isONLINE());
    EXPECT_LE(periods, 4);
}
