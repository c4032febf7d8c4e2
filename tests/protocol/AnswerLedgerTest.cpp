// The books a transfer keeps of what the keyboard has not answered yet:
// which answer belongs to which message, what goes again after a quiet time,
// and when to give up.
#include "editor/protocol/AnswerLedger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = AnswerLedger::Kind;
using LinkRecovery::DumpAnswer;
using LinkRecovery::Resend;

AnswerLedger::Entry dump(unsigned char tag)
{
    AnswerLedger::Entry e;
    e.kind = Kind::Dump;
    e.messages = {{0x43, 0x00, tag}, {0x43, 0x00, tag, 0xF7}};
    return e;
}

AnswerLedger::Entry dumpRequest(int bank, int templ)
{
    AnswerLedger::Entry e;
    e.kind = Kind::DumpRequest;
    e.bank = bank;
    e.templateIndex = templ;
    e.messages = {{0x43, 0x20, static_cast<unsigned char>(templ)}};
    return e;
}

AnswerLedger::Entry paramRequest(unsigned char mid)
{
    AnswerLedger::Entry e;
    e.kind = Kind::ParamRequest;
    e.mid = mid;
    e.messages = {{0x43, 0x30, mid}};
    return e;
}

class Ledger : public ::testing::Test {
protected:
    void SetUp() override { ledger.arm(true); }
    // Dump 1 went at 0, and again at 1000 with a fence behind it.
    void dumpSentTwiceWithAFence()
    {
        ledger.sent(dump(1), 0);
        ASSERT_EQ(ledger.resendOldest(1000).outcome, Resend::Resent);
        AnswerLedger::Entry fence = paramRequest(0x23);
        fence.fence = true;
        ledger.sent(fence, 1000);
    }
    AnswerLedger ledger;
};

TEST_F(Ledger, DisarmedItKeepsNothingAndTakesEveryAcknowledgement)
{
    AnswerLedger off;
    off.sent(dump(1), 0);
    EXPECT_FALSE(off.hasUnanswered());
    EXPECT_FALSE(off.holdsNextWaitingGroup());
    EXPECT_TRUE(off.takeAcknowledge(5));
    EXPECT_EQ(off.takeDump(2, 3, false, 5, nullptr), DumpAnswer::NotTracked);
    EXPECT_EQ(off.resendOldest(5).outcome, Resend::Nothing);
}

TEST_F(Ledger, OnlyDumpsAndDumpRequestsHoldTheNextWaitingGroup)
{
    ledger.sent(paramRequest(0x23), 0);
    EXPECT_FALSE(ledger.holdsNextWaitingGroup()) << "a parameter request is answered in passing";
    ledger.sent(dumpRequest(2, 0), 0);
    EXPECT_TRUE(ledger.holdsNextWaitingGroup());
    EXPECT_EQ(ledger.takeDump(2, 0, true, 10, nullptr), DumpAnswer::Answered);
    EXPECT_FALSE(ledger.holdsNextWaitingGroup());
    EXPECT_TRUE(ledger.hasUnanswered()) << "the parameter request still waits";
    ledger.takeParamAnswer(0x23, 0x00, 11);
    EXPECT_FALSE(ledger.hasUnanswered());
}

TEST_F(Ledger, ADumpAnswersOnlyTheRequestForItsOwnTemplateAndKind)
{
    ledger.sent(dumpRequest(2, 7), 0);
    EXPECT_EQ(ledger.takeDump(3, 7, true, 1, nullptr), DumpAnswer::NotTracked) << "an edit buffer, not the stored one";
    EXPECT_EQ(ledger.takeDump(2, 8, true, 1, nullptr), DumpAnswer::NotTracked);
    EXPECT_EQ(ledger.takeDump(2, 7, true, 1, nullptr), DumpAnswer::Answered);
    EXPECT_EQ(ledger.takeDump(2, 7, true, 2, nullptr), DumpAnswer::NotTracked) << "a late second copy answers nothing";
}

// A fence is answered after everything sent before it: a dump before it
// that is still unacknowledged then never got through, and goes again at
// once instead of after another quiet time.
TEST_F(Ledger, AFenceAnsweredBeforeTheDumpsAcknowledgementSendsTheDumpAgainAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(dumpSentTwiceWithAFence());
    AnswerLedger::Resend again;
    EXPECT_TRUE(ledger.takeParamAnswer(0x23, 0x00, 1002, &again));
    EXPECT_EQ(again.outcome, Resend::Resent);
    EXPECT_EQ(again.messages, (std::vector<SysExMsg::Bytes>{{0x43, 0x00, 1}, {0x43, 0x00, 1, 0xF7}}));
    EXPECT_TRUE(again.needsFence);
    EXPECT_EQ(ledger.resends(), 2);

    // Once acknowledged, a later fence's answer sends nothing again.
    AnswerLedger::Entry second = paramRequest(0x23);
    second.fence = true;
    ledger.sent(second, 1002);
    EXPECT_TRUE(ledger.takeAcknowledge(1003));
    AnswerLedger::Resend none;
    EXPECT_TRUE(ledger.takeParamAnswer(0x23, 0x00, 1004, &none));
    EXPECT_EQ(none.outcome, Resend::Nothing);
    EXPECT_FALSE(ledger.hasUnanswered());
}

TEST_F(Ledger, ADamagedDumpIsAskedForAgainUntilItsSendsAreSpent)
{
    ledger.sent(dumpRequest(3, 4), 0);
    for (int again = 2; again <= AnswerLedger::kMaxSends; ++again) {
        SCOPED_TRACE(again);
        std::vector<SysExMsg::Bytes> bytes;
        ASSERT_EQ(ledger.takeDump(3, 4, false, again, &bytes), DumpAnswer::AskedAgain);
        EXPECT_EQ(bytes, (std::vector<SysExMsg::Bytes>{{0x43, 0x20, 4}}));
    }
    EXPECT_EQ(ledger.takeDump(3, 4, false, 9, nullptr), DumpAnswer::GaveUp);
    EXPECT_EQ(ledger.resends(), AnswerLedger::kMaxSends - 1);
}

TEST_F(Ledger, TheOldestUnansweredGoesAgainAndADumpIsFollowedByAFence)
{
    ledger.sent(paramRequest(0x20), 0);
    ledger.sent(dump(9), 0);
    auto first = ledger.resendOldest(100);
    EXPECT_EQ(first.outcome, Resend::Resent);
    EXPECT_EQ(first.messages, (std::vector<SysExMsg::Bytes>{{0x43, 0x30, 0x20}}));
    EXPECT_FALSE(first.needsFence);
    ledger.takeParamAnswer(0x20, 0x00, 101);
    auto second = ledger.resendOldest(200);
    EXPECT_EQ(second.outcome, Resend::Resent);
    EXPECT_EQ(second.messages, (std::vector<SysExMsg::Bytes>{{0x43, 0x00, 9}, {0x43, 0x00, 9, 0xF7}}));
    EXPECT_TRUE(second.needsFence);
}

TEST_F(Ledger, AMessageThatNeverGetsAnAnswerIsGivenUpAfterItsSends)
{
    ledger.sent(dumpRequest(2, 0), 0);
    for (int i = 1; i < AnswerLedger::kMaxSends; ++i)
        ASSERT_EQ(ledger.resendOldest(i * 1000).outcome, Resend::Resent);
    EXPECT_EQ(ledger.resendOldest(99000).outcome, Resend::GaveUp);
    ledger.clear();
    EXPECT_EQ(ledger.resendOldest(99000).outcome, Resend::Nothing);
}

// A dump sent again because its acknowledgement was only late is
// acknowledged twice. The second acknowledgement arrives before the fence's
// answer and must not be taken for the next dump's, or a next dump lost on
// the way would never be sent again.
TEST_F(Ledger, TheSecondAcknowledgementOfADumpSentTwiceAnswersNothing)
{
    ASSERT_NO_FATAL_FAILURE(dumpSentTwiceWithAFence());

    EXPECT_TRUE(ledger.takeAcknowledge(1001)) << "the first copy's late acknowledgement";
    ledger.sent(dump(2), 1001); // the queue lets the next dump go
    EXPECT_FALSE(ledger.takeAcknowledge(1002)) << "the second copy's acknowledgement";
    EXPECT_TRUE(ledger.holdsNextWaitingGroup()) << "dump 2 still waits for its own";
    ledger.takeParamAnswer(0x23, 0x00, 1003);
    EXPECT_TRUE(ledger.takeAcknowledge(1004)) << "dump 2's own acknowledgement";
    EXPECT_FALSE(ledger.hasUnanswered());
    EXPECT_FALSE(ledger.takeAcknowledge(1005)) << "nothing is out";
}

// When the first copy was really lost, the one acknowledgement is the
// resend's, and the next dump's comes after the fence's answer.
TEST_F(Ledger, AfterALostDumpTheNextDumpsAcknowledgementIsTaken)
{
    ASSERT_NO_FATAL_FAILURE(dumpSentTwiceWithAFence());
    EXPECT_TRUE(ledger.takeAcknowledge(1001));
    ledger.sent(dump(2), 1001);
    ledger.takeParamAnswer(0x23, 0x00, 1002);
    EXPECT_TRUE(ledger.takeAcknowledge(1003));
    EXPECT_FALSE(ledger.hasUnanswered());
}

// The quiet time follows the link: the smoothed time of an answer to a
// message sent once plus four times its smoothed deviation (the first answer
// counts as its own time with half of it as deviation: three times it),
// within bounds; answers to resends do not count (they would count the quiet
// time itself and let it grow without end).
TEST_F(Ledger, TheQuietTimeFollowsTheSlowestAnswer)
{
    struct Case {
        const char* name;
        int answerMs;
        int quietMs;
    };
    const Case cases[] = {
        {"in process, answered at once", 1, 40},
        {"JACK, answered in two cycles", 11, 40},
        {"answered in 100 ms", 100, 300},
        {"the wire rate: a dump in 180 ms", 180, 540},
        {"a stall of 3 s", 3000, 5000},
    };
    EXPECT_EQ(ledger.quietMs(), 500) << "before any answer";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerLedger fresh;
        fresh.arm(true);
        fresh.sent(dumpRequest(2, 0), 10000);
        ASSERT_EQ(fresh.takeDump(2, 0, true, 10000 + c.answerMs, nullptr), DumpAnswer::Answered);
        EXPECT_EQ(fresh.quietMs(), c.quietMs);
    }
    ledger.sent(dumpRequest(2, 1), 0);
    ASSERT_EQ(ledger.resendOldest(1000).outcome, Resend::Resent);
    ASSERT_EQ(ledger.takeDump(2, 1, true, 1010, nullptr), DumpAnswer::Answered);
    EXPECT_EQ(ledger.quietMs(), 500) << "an answer to a resend times nothing";
}

// One stall of a busy server raises the quiet time; steady answers after it
// bring it back down, so that later losses cost little again.
TEST_F(Ledger, AStallIsForgottenOnceAnswersAreSteadyAgain)
{
    std::int64_t now = 0;
    int t = 0;
    auto answerIn = [&](int ms) {
        ledger.sent(dumpRequest(2, t % 50), now);
        now += ms;
        ASSERT_EQ(ledger.takeDump(2, t % 50, true, now, nullptr), DumpAnswer::Answered);
        ++t;
    };
    for (int i = 0; i < 20; ++i) answerIn(20);
    const int steady = ledger.quietMs();
    EXPECT_LE(steady, 60);
    answerIn(1500);
    EXPECT_GE(ledger.quietMs(), 1000) << "right after the stall";
    for (int i = 0; i < 40; ++i) answerIn(20);
    EXPECT_LE(ledger.quietMs(), 2 * steady) << "the stall is forgotten";
}

// A message is due again once the link has been quiet for the quiet time and
// the message has waited its turn, twice as long after each time it went (up
// to eight times the quiet time), and is given up after its eighth send.
TEST_F(Ledger, EachResendWaitsTwiceAsLongAsTheOneBefore)
{
    ledger.sent(dumpRequest(2, 0), 0);
    ASSERT_EQ(ledger.takeDump(2, 0, true, 100, nullptr), DumpAnswer::Answered); // quiet time 300 ms
    EXPECT_EQ(ledger.resendDueMs(), 400) << "quiet since the answer";
    ledger.sent(dumpRequest(2, 1), 1000);
    EXPECT_EQ(ledger.resendDueMs(), 1300);
    std::int64_t now = 1300;
    for (const std::int64_t wait : {600, 1200, 2400, 2400, 2400, 2400, 2400}) {
        SCOPED_TRACE(wait);
        ASSERT_EQ(ledger.resendOldest(now).outcome, Resend::Resent);
        EXPECT_EQ(ledger.resendDueMs(), now + wait);
        now += wait;
    }
    EXPECT_EQ(ledger.resendOldest(now).outcome, Resend::GaveUp);
    ledger.takeParamAnswer(0x20, 0x00, now + 10); // nothing of that asked for: no exchange of the transfer
    EXPECT_EQ(ledger.resendDueMs(), now);
}

} // namespace

// A busy JACK server may hand over an earlier cycle's acknowledgement or
// answer again, right after the next message went: sooner than three
// quarters of the fastest real answer of its kind, it answers nothing; the
// real one, later, does.
TEST_F(Ledger, AnAnswerSoonerThanAnyRealOneIsACopyOfAnEarlierOne)
{
    ledger.sent(dump(1), 0);
    ASSERT_TRUE(ledger.takeAcknowledge(20)) << "the fastest acknowledgement: 20 ms";
    ledger.sent(dump(2), 100);
    EXPECT_FALSE(ledger.takeAcknowledge(105)) << "5 ms after dump 2 went: the copy of dump 1's";
    EXPECT_TRUE(ledger.holdsNextWaitingGroup());
    EXPECT_TRUE(ledger.takeAcknowledge(116)) << "16 ms: dump 2's own";

    ledger.sent(paramRequest(0x23), 200);
    EXPECT_TRUE(ledger.takeParamAnswer(0x23, 0x00, 212, nullptr)) << "the fastest answer: 12 ms";
    ledger.sent(paramRequest(0x23), 300);
    EXPECT_FALSE(ledger.takeParamAnswer(0x23, 0x00, 303, nullptr)) << "3 ms: a copy";
    EXPECT_TRUE(ledger.takeParamAnswer(0x23, 0x00, 309, nullptr)) << "9 ms: at three quarters of 12";
    EXPECT_FALSE(ledger.hasUnanswered());
}
