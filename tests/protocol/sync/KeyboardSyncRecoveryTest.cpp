// Messages lost, cut short, ignored or damaged between editor and keyboard
// cost a synchronisation run a moment, not its result: whatever the fault,
// the run ends with exactly the templates a fault-free run gives. The clock
// moves only while the link is stalled on a lost message, to the run's next
// look at what is unanswered; the keyboard answers in real time.
#include "KeyboardSyncFixture.h"

#include <cstdlib>
#include <random>
#include <sstream>

using namespace synctest;

namespace {

constexpr int kShownByKeyboard = 23;

struct Scenario {
    const char* name;
    bool sendOnly;        // the keyboard's data is already in: the run only sends
    bool sendEditorData;  // after receiving, the editor's bank goes back
    bool editBuffersOnly; // only the edit buffers go back
};

// The runs of the editor and of zeno-remote: a start-up synchronisation and a
// backup adopt the keyboard's bank; an opened file receives the stored
// templates and sends the whole bank; a restore sends the whole bank; the
// library's accept sends the edit buffers.
const Scenario kScenarios[] = {
    {"adopt (start-up, backup)", false, false, true},
    {"file opened (receive, then send all)", false, true, false},
    {"restore (send all)", true, true, false},
    {"library accept (send edit buffers)", true, true, true},
};

struct Fault {
    std::string text;
    SimFaults faults;
};

Fault makeFault(const std::string& text)
{
    Fault f{text, {}};
    std::string error;
    if (text != "none") {
        EXPECT_TRUE(applyFault(text, f.faults, error)) << error;
    }
    return f;
}

class KeyboardSyncRecovery : public KeyboardSyncRun {
protected:
    void prepare(const Scenario& s)
    {
        // Off line first: on line each of the editor's templates written
        // below would go to the keyboard as its dump.
        api->setONLINEstate(0);
        for (int t = 0; t < kTemplateCount; ++t) {
            keyboard.setStored(t, keyboardTemplate(t, "Stored"));
            keyboard.setEditBuffer(t, keyboardTemplate(t, "Edit"));
        }
        keyboard.setCurrentTemplate(kShownByKeyboard);
        api->denyToRaiseFileEditFlag();
        // (A value already in place is not written again: no result to check.)
        for (int t = 0; t < kTemplateCount; ++t) {
            api->setParam(ParamAddress(0, t, 13, -1), QStringLiteral("Mine %1").arg(t));
            api->setParam(ParamAddress(1, t, 13, -1), QStringLiteral("Kept %1").arg(t));
            api->setParam(ParamAddress(1, t, 5, 1), long(t + 1));
        }
        api->setParam(ParamAddress(0, 52, -1, -1), 7L);
        api->allowToRaiseFileEditFlag();
        ASSERT_EQ(text(0, 49, 13, -1), QStringLiteral("Mine 49"));
        ASSERT_EQ(number(0, 52, -1, -1), 7);
        api->setBankAvailableFlag(s.sendOnly ? 1 : 0, 2);
        api->setBankAvailableFlag(s.sendOnly ? 1 : 0, 3);
        api->setONLINEstate(0);
    }

    // Runs to its end. Whenever editor and keyboard have fallen quiet (the
    // keyboard heard nothing new while a marker went round), the clock moves
    // by the link's quiet time, so that what was lost goes again.
    bool drive(const Scenario& s, std::string& trace)
    {
        sync = makeSync();
        QSignalSpy finished(sync.get(), &KeyboardSync::finished);
        EXPECT_TRUE(sync->start(s.sendEditorData, s.editBuffersOnly));
        const bool asksShown = !s.sendEditorData;
        for (int step = 0; step < 2000 && finished.isEmpty(); ++step) {
            if (!runner->waitUntilIdle(20000)) {
                trace += " [keyboard never idle]";
                return false;
            }
            const int heardBefore = keyboard.stats().messagesIn;
            const int seen = reports;
            const auto shown =
                static_cast<std::uint8_t>(asksShown ? keyboard.currentTemplate() : number(0, 52, -1, -1));
            runner->post({SimOutput{kCommunicationPort, Bytes{0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x20, 0x00, shown,
                                                              0xF7}}});
            if (!QTest::qWaitFor([&] { return reports > seen; }, 20000)) {
                trace += " [marker lost]";
                return false;
            }
            QCoreApplication::sendPostedEvents();
            if (!finished.isEmpty() || keyboard.stats().messagesIn != heardBefore) continue;
            const int wait = int(std::max<std::int64_t>(1, sync->nextRecoveryCheckMs() - clock.nowMs()));
            trace += " +" + std::to_string(wait);
            // The marker's echo was just heard on the driven clock: a step
            // shorter than a watch period cannot look like silence.
            if (wait < kWatchPeriodMs) {
                clock.advanceMs(wait);
            } else {
                advanceWhileSensing(wait);
            }
        }
        if (finished.isEmpty()) {
            trace += " [never ended]";
            return false;
        }
        if (!finished.first().first().toBool()) trace += " [failed: " + sync->message().toStdString() + "]";
        return finished.first().first().toBool();
    }

    // The result a fault-free run gives, read from the simulated keyboard.
    void expectExactResult(const Scenario& s)
    {
        if (!s.sendEditorData) {
            expectBankMatches(1, true);
            expectBankMatches(0, false);
            EXPECT_EQ(number(0, 52, -1, -1), kShownByKeyboard);
            return;
        }
        expectBankMatches(0, false); // the keyboard's edit buffers are the editor's bank
        for (int t = 0; t < kTemplateCount; ++t) {
            if (s.editBuffersOnly) {
                ASSERT_TRUE(keyboard.stored(t) == keyboardTemplate(t, "Stored")) << "stored template " << t;
            } else {
                ASSERT_EQ(keyboard.stored(t).templateName(), "Kept " + std::to_string(t));
                ASSERT_EQ(keyboard.stored(t).ccNumber(5), t + 1);
            }
        }
        EXPECT_EQ(keyboard.currentTemplate(), 7);
    }

    void runCase(const Scenario& s, const Fault& f, bool mustStrike)
    {
        prepare(s);
        keyboard.setFaults(f.faults);
        std::string trace;
        const bool ok = drive(s, trace);
        keyboard.setFaults(SimFaults{});
        ASSERT_TRUE(ok) << "replay: scenario \"" << s.name << "\", fault " << f.text << "; quiet steps:" << trace;
        EXPECT_EQ(sync->phase(), KeyboardSync::Phase::Succeeded);
        EXPECT_TRUE(api->isONLINE());
        expectLinkCleared();
        EXPECT_FALSE(api->hasUnansweredMessages());
        if (mustStrike) {
            EXPECT_GT(sync->resends(), 0) << "the fault " << f.text << " never struck";
        }
        if (f.text == "none") {
            EXPECT_EQ(sync->resends(), 0) << "nothing was lost, nothing goes again";
        }
        expectExactResult(s);
    }
};

// The simulator's faults, each at a rate a template dump of 15 messages can
// still get through, against every kind of run.
TEST_F(KeyboardSyncRecovery, EachFaultCostsAMomentAndTheResultIsExact)
{
    openRoute();
    const char* faults[] = {"none", "drop=20", "truncate=20", "drop-every=20", "corrupt-checksum=20"};
    for (const char* text : faults) {
        const Fault f = makeFault(text);
        for (const Scenario& s : kScenarios) {
            SCOPED_TRACE(std::string(s.name) + " / " + text);
            // The keyboard sends no dumps to a run that only sends.
            const bool strikes = f.faults.corruptChecksumEvery == 0 || !s.sendOnly;
            if (!strikes) continue;
            runCase(s, f, text != std::string("none"));
            if (HasFatalFailure()) return;
        }
    }
}

// Faults at random rates and in random mixes, on random kinds of run. The
// seed comes from ZENO_RECOVERY_SEED (else a fixed one); ZENO_RECOVERY_RUNS
// sets how many runs. A failure names the seed, the run and its fault, which
// replay it.
TEST_F(KeyboardSyncRecovery, RandomFaultsNeverChangeTheResult)
{
    openRoute();
    const char* seedText = std::getenv("ZENO_RECOVERY_SEED");
    const char* runsText = std::getenv("ZENO_RECOVERY_RUNS");
    const unsigned seed = seedText ? unsigned(std::strtoul(seedText, nullptr, 10)) : 20261213u;
    const int runs = runsText ? std::atoi(runsText) : 4;
    std::mt19937 random(seed);
    for (int r = 0; r < runs; ++r) {
        const Scenario& s = kScenarios[random() % std::size(kScenarios)];
        // Rates from one in 24 upwards, so that a dump can get through whole.
        auto rate = [&] { return int(24 + random() % 60); };
        std::ostringstream text;
        const char* names[] = {"drop", "truncate", "drop-every", "corrupt-checksum"};
        bool any = false;
        for (const char* name : names) {
            if (random() % 2 == 0) continue;
            text << (any ? "," : "") << name << "=" << rate();
            any = true;
        }
        if (!any) text << "drop=" << rate();
        Fault f{text.str(), {}};
        std::string part;
        std::istringstream parts(f.text);
        std::string error;
        while (std::getline(parts, part, ',')) ASSERT_TRUE(applyFault(part, f.faults, error)) << error;
        SCOPED_TRACE("seed " + std::to_string(seed) + ", run " + std::to_string(r) + ": " + s.name + " / " + f.text);
        runCase(s, f, false);
        if (HasFatalFailure()) return;
    }
}

} // namespace
