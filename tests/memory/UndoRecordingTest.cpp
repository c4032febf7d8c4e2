// What the memory API records as the user's steps, and how a step goes back:
// through the same write path as an edit, so the keyboard hears it on line.
#include "FakeRoute.h"

#include "editor/memory/MemChangeObserver.h"
#include "editor/memory/RemoteMemAPI.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Address of the bank's file-modified flag. The tests write 0 to it as a save would, and expect an
// undo to set it back to 1.
const ParamAddress kFileEdit(ParamAddress::BankFileEditFlag, -1, -1, -1);

// Address of a knob's CC number parameter. In the fake route's log this parameter shows as the
// fourth field 1, where a display name shows as 0.
ParamAddress cc(int bank, int templ, int knob)
{
    return ParamAddress(bank, templ, knob, ParamAddress::ParamCCNumber);
}

ParamAddress displayName(int bank, int templ, int knob)
{
    return ParamAddress(bank, templ, knob, ParamAddress::ParamDisplayName);
}

// Observer that counts its paramUpdate calls. It checks that an undo notifies the observer of each
// value it writes back.
struct Counter : MemChangeObserver {
    void paramUpdate() override { ++calls; }
    int calls = 0;
};

// Each test gets a fresh RemoteMemAPI whose routes are fakes recording into log. log->take()
// returns what was recorded since the previous take, so a bare take discards earlier traffic.
class UndoRecording : public ::testing::Test {
protected:
    // The fake provider is installed before any test writes, and it shares log with the fixture,
    // so the test sees what the api sends.
    void SetUp() override { api.setRouteProvider(std::make_unique<FakeRouteProvider>(log)); }

    // Opens a route and sets the online state, then drops the traffic of going online. Later
    // expectations then hold only the calls a test caused. An ASSERT failure here returns from
    // this helper only.
    void goOnline()
    {
        ASSERT_TRUE(api.createMIDIComunicationRoute(0, 4, 4));
        api.setONLINEstate(1);
        log->take();
    }
    int ccOf(int bank, int templ, int knob) { return api.getParam(cc(bank, templ, knob)).getCurrentValue(); }
    // One recorded step. The gesture lives only for this write and ends at scope exit, so the step
    // is closed when editCC returns.
    void editCC(int templ, int knob, long value)
    {
        UserGesture gesture(&api);
        api.setParam(cc(0, templ, knob), value);
    }

    std::shared_ptr<RouteLog> log = std::make_shared<RouteLog>();
    RemoteMemAPI api;
};

// File loads, keyboard data and synchronisation all write with no gesture open; none of them may
// leave a step, not even a whole-bank copy into bank 0.
TEST_F(UndoRecording, WritesOutsideAGestureAreNoSteps)
{
    // File loads, the keyboard's data and synchronisation write this way.
    api.setParam(cc(0, 0, 0), 10L);
    api.setParam(displayName(0, 0, 0), QStringLiteral("Loaded"));
    api.copyBank(3, 0);
    EXPECT_FALSE(api.canUndo());
}

// Two nested gestures make one step. Of the step's four writes, only the two to bank 0 are
// recorded; the writes to banks 5 and 1 stay as they are through undo and redo.
TEST_F(UndoRecording, AGestureIsOneStepOfTheCurrentBankOnly)
{
    {
        UserGesture outer(&api);
        api.setParam(cc(0, 2, 0), 40L);
        {
            UserGesture inner(&api);
            api.setParam(displayName(0, 2, 1), QStringLiteral("Cutoff"));
        }
        EXPECT_FALSE(api.canUndo()) << "the step ends with the outermost gesture";
        api.setParam(cc(5, 2, 0), 99L);
        api.setParam(cc(1, 2, 0), 98L);
    }
    ASSERT_TRUE(api.canUndo());
    {
        // The history is read directly here, so the memory lock is held for as long as it is
        // inspected.
        std::lock_guard lock(api.memoryLock());
        EXPECT_EQ(api.undoHistory().undoCount(), 1);
        // Two changes: the CC number of (2,0) and the display name of (2,1). The writes to banks 5
        // and 1 are not counted.
        EXPECT_EQ(api.undoHistory().peekUndo()->changeCount(), 2u);
    }

    ASSERT_TRUE(api.undo());
    // Undo writes back what the values held before the gesture, which are a fresh memory's 0 and
    // empty name.
    EXPECT_EQ(ccOf(0, 2, 0), 0);
    EXPECT_EQ(api.getParamQString(displayName(0, 2, 1)), QString());
    EXPECT_EQ(ccOf(5, 2, 0), 99) << "the library bank is not the user's current bank";
    EXPECT_EQ(ccOf(1, 2, 0), 98);
    EXPECT_FALSE(api.canUndo());
    EXPECT_TRUE(api.canRedo());

    ASSERT_TRUE(api.redo());
    EXPECT_EQ(ccOf(0, 2, 0), 40);
    EXPECT_EQ(api.getParamQString(displayName(0, 2, 1)), QStringLiteral("Cutoff"));
    EXPECT_TRUE(api.canUndo());
    EXPECT_FALSE(api.canRedo());
}

// joined starts true, so a false afterwards proves that beginUserGesture refused the other thread
// while this gesture was open. That thread's write stays out of the step, so undo restores (0,0,0)
// and leaves 77.
TEST_F(UndoRecording, TheKeyboardWritingDuringAGestureIsNotPartOfIt)
{
    bool joined = true;
    {
        UserGesture gesture(&api);
        api.setParam(cc(0, 0, 0), 11L);
        // The decoder writes on its own thread, and cannot join the gesture.
        std::thread keyboard([&] {
            joined = api.beginUserGesture();
            api.setParam(cc(0, 0, 1), 77L);
        });
        keyboard.join();
    }
    EXPECT_FALSE(joined);
    ASSERT_TRUE(api.undo());
    EXPECT_EQ(ccOf(0, 0, 0), 0);
    EXPECT_EQ(ccOf(0, 0, 1), 77);
}

// Two steps: the CC number of knob 3 goes from 0 to 21, then its display name becomes "Res". Undo
// takes them back newest first, each as one enqueued change followed by a send.
TEST_F(UndoRecording, UndoOnLineSendsTheOldValuesAndMarksTheFileModified)
{
    goOnline();
    editCC(0, 3, 21); // the template the keyboard shows
    {
        UserGesture gesture(&api);
        api.setParam(displayName(0, 0, 3), QStringLiteral("Res"));
    }
    api.setParam(kFileEdit, 0L); // saved
    Counter watcher;
    ParamAddress watched = cc(0, 0, 3);
    // The observer watches only the CC number, so it counts the second undo and not the name's. It
    // is unregistered before watched and watcher leave scope.
    api.registObserver(&watched, &watcher);
    log->take();

    ASSERT_TRUE(api.undo());
    EXPECT_EQ(log->take(), (Calls{"enqueue (0, 0, 3, 0)=''", "sendMessage"}));
    ASSERT_TRUE(api.undo());
    EXPECT_EQ(log->take(), (Calls{"enqueue (0, 0, 3, 1)=0", "sendMessage"}));
    // After the two undos, the file flag that the save cleared reads 1 again.
    EXPECT_EQ(watcher.calls, 1);
    EXPECT_EQ(api.getParam(kFileEdit).getCurrentValue(), 1);

    ASSERT_TRUE(api.redo());
    EXPECT_EQ(log->take(), (Calls{"enqueue (0, 0, 3, 1)=21", "sendMessage"}));
    // After two undos and one redo, one undo remains; the next undo has no step and returns false.
    EXPECT_TRUE(api.undo());
    EXPECT_FALSE(api.undo());
    api.unregistObserver(&watcher);
}

// The step touches templates 30, 7 and 3. Only template 7, the one the keyboard shows, goes as a
// parameter change. The other two go as bulk dumps, listed in template order 3 then 30 although
// the writes came in the order 30, 7, 3.
TEST_F(UndoRecording, OnLineOnlyTheKeyboardsTemplateGoesAsChangesTheOthersAsDumps)
{
    goOnline();
    // The keyboard shows template 7 (it has confirmed the selection).
    api.setParam(ParamAddress(0, ParamAddress::TemplateCurrentTemplateNumber, -1, -1), 7L);
    ASSERT_TRUE(api.takeEchoOfTemplateSelect(7));
    {
        UserGesture gesture(&api);
        api.setParam(cc(0, 30, 1), 21L);
        api.setParam(cc(0, 7, 1), 22L);
        api.setParam(displayName(0, 3, 0), QStringLiteral("Far"));
    }
    log->take();

    // A change would act on template 7 whatever it was meant for.
    ASSERT_TRUE(api.undo());
    EXPECT_EQ(log->take(), (Calls{"enqueue (0, 7, 1, 1)=0", "sendMessage", "sendBulk 0,3", "sendBulk 0,30"}));
    EXPECT_EQ(ccOf(0, 30, 1), 0);
    ASSERT_TRUE(api.redo());
    EXPECT_EQ(log->take(), (Calls{"enqueue (0, 7, 1, 1)=22", "sendMessage", "sendBulk 0,3", "sendBulk 0,30"}));

    // Off line nothing goes out at all.
    api.setONLINEstate(0);
    log->take();
    ASSERT_TRUE(api.undo());
    EXPECT_EQ(log->take(), Calls{});
}

// Step 5 and step 6 exist, and one undo moves step 6 to the redo side. The undo's own writes add
// no step, so the counts stay one and one.
TEST_F(UndoRecording, ReplayedValuesAreNotRecordedAgain)
{
    editCC(0, 0, 5);
    editCC(0, 0, 6);
    ASSERT_TRUE(api.undo());
    std::lock_guard lock(api.memoryLock());
    EXPECT_EQ(api.undoHistory().undoCount(), 1);
    EXPECT_EQ(api.undoHistory().redoCount(), 1);
}

// The gesture stays open to the end of the test, so undo refuses and the value keeps 5.
TEST_F(UndoRecording, NoUndoInsideAGesture)
{
    editCC(0, 0, 5);
    UserGesture gesture(&api);
    EXPECT_FALSE(api.undo());
    EXPECT_EQ(ccOf(0, 0, 0), 5);
}

// Operations that rewrite whole knobs, templates or the bank are taken back
// value by value.
struct WholeOperation {
    const char* label;
    void (*run)(RemoteMemAPI&);
};

// Lets gtest print the label in failure messages instead of the struct's raw bytes.
void PrintTo(const WholeOperation& operation, std::ostream* out)
{
    *out << operation.label;
}

class UndoOfWholeOperations : public UndoRecording, public ::testing::WithParamInterface<WholeOperation> {};

// Every template of bank 0 gets CC number t+1 on knob t%12 and the name "Tt". Template 6 therefore
// has 7 on knob 6, and "Drive" is added on knob 2, so the knob swap of 2 and 6 moves both.
TEST_P(UndoOfWholeOperations, RestoreTheCurrentBankExactlyAndRedoIt)
{
    // A bank with something in every template, and a different one to copy.
    for (int t = 0; t < ParamAddress::TemplateCount; ++t) {
        api.setParam(cc(0, t, t % 12), long(t + 1));
        api.setParam(ParamAddress(0, t, ParamAddress::ControllerTemplateName, -1), QStringLiteral("T%1").arg(t));
        // Bank 5 holds different values to copy from: 100-t on knob 0 and a VSTi name.
        api.setParam(cc(5, t, 0), long(100 - t));
        api.setParam(ParamAddress(5, t, ParamAddress::ControllerVSTiName, -1), QStringLiteral("Synth"));
    }
    api.setParam(displayName(0, 6, 2), QStringLiteral("Drive"));
    BankData before;
    {
        std::lock_guard lock(api.memoryLock());
        // A copy taken under the lock, as getBank points into the memory that the operation will
        // change.
        before = *api.getBank(0);
    }
    {
        UserGesture gesture(&api);
        GetParam().run(api);
    }
    BankData after;
    {
        std::lock_guard lock(api.memoryLock());
        after = *api.getBank(0);
        // However many values the operation rewrites, it is one step.
        ASSERT_EQ(api.undoHistory().undoCount(), 1);
    }
    ASSERT_TRUE(api.undo());
    for (int t = 0; t < ParamAddress::TemplateCount; ++t)
        ASSERT_EQ(api.getTemplateData(0, t), *before.getTemplate(t)) << "template " << t;
    ASSERT_TRUE(api.redo());
    for (int t = 0; t < ParamAddress::TemplateCount; ++t)
        ASSERT_EQ(api.getTemplateData(0, t), *after.getTemplate(t)) << "template " << t;
}

// The last lambda names each instance after its label, so labels must be valid gtest name
// characters.
INSTANTIATE_TEST_SUITE_P(Operations, UndoOfWholeOperations,
    ::testing::Values(
        WholeOperation{"KnobSwap", [](RemoteMemAPI& a) { a.exchangeController(0, 6, 2, 0, 6, 6); }},
        WholeOperation{"TemplateSwap", [](RemoteMemAPI& a) { a.exchangeTemplate(0, 3, 0, 40); }},
        WholeOperation{"TemplateFromLibrary", [](RemoteMemAPI& a) { a.copyTemplate(5, 9, 0, 1); }},
        WholeOperation{"Initialise", [](RemoteMemAPI& a) { a.initializeTemplate(0, 6); }},
        WholeOperation{"WholeBank", [](RemoteMemAPI& a) { a.copyBank(5, 0); }},
        WholeOperation{"LibraryAccept", [](RemoteMemAPI& a) { a.activateLibraryEdit(); }}),
    [](const ::testing::TestParamInfo<WholeOperation>& info) { return std::string(info.param.label); });

// Before the swap, bank 5 template 0 has CC 50 and bank 0 has 0; after it, bank 0 has 50 and bank
// 5 has 0. Undo restores bank 0 to 0, and bank 5 keeps the 0 it received.
TEST_F(UndoRecording, ASwapBetweenTheLibraryAndTheCurrentBankRecordsOnlyTheCurrentSide)
{
    api.setParam(cc(5, 0, 0), 50L);
    {
        UserGesture gesture(&api);
        api.exchangeTemplate(5, 0, 0, 0);
    }
    ASSERT_TRUE(api.undo());
    EXPECT_EQ(ccOf(0, 0, 0), 0);
    EXPECT_EQ(ccOf(5, 0, 0), 0) << "the library side keeps what the swap gave it";
}

// One announcement per recorded step, undo, redo and clear; a gesture that writes an unchanged
// value makes no step and no announcement, so the total is 4.
TEST_F(UndoRecording, HistoryChangesAreAnnounced)
{
    QSignalSpy changed(&api, &RemoteMemAPI::undoHistoryChanged);
    editCC(0, 0, 1);
    EXPECT_EQ(changed.count(), 1);
    {
        UserGesture gesture(&api);
        api.setParam(cc(0, 0, 0), 1L); // no change: no step
    }
    EXPECT_EQ(changed.count(), 1);
    api.undo();
    api.redo();
    api.clearUndoHistory();
    EXPECT_EQ(changed.count(), 4);
    EXPECT_FALSE(api.canUndo());
    EXPECT_FALSE(api.canRedo());
}

// A value the keyboard changed after the step (after its undo, for a redo)
// keeps the keyboard's value; the step's other values are written.
TEST_F(UndoRecording, AValueTheKeyboardChangedSinceIsSkipped)
{
    // skipped is the count the replay must report; cc and name are the expected values after it.
    // The step itself takes CC 10 to 11 and the name Old to New.
    struct Case {
        const char* label;
        bool redo;
        long keyboardCC;          // -1: the keyboard leaves the CC number alone
        const char* keyboardName; // null: and the display name
        int skipped;
        int cc;
        const char* name;
    } const cases[] = {
        {"undo, nothing changed", false, -1, nullptr, 0, 10, "Old"},
        {"undo, the number changed", false, 50, nullptr, 1, 50, "Old"},
        {"undo, the name changed", false, -1, "Kbd", 1, 10, "Kbd"},
        {"undo, both changed", false, 50, "Kbd", 2, 50, "Kbd"},
        {"undo, the keyboard wrote what the step left", false, 11, "New", 0, 10, "Old"},
        {"redo, nothing changed", true, -1, nullptr, 0, 11, "New"},
        {"redo, the number changed", true, 50, nullptr, 1, 50, "New"},
        {"redo, both changed", true, 50, "Kbd", 2, 50, "Kbd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A memory of its own for each case, so no case inherits another's history.
        RemoteMemAPI memory;
        memory.setParam(cc(0, 4, 2), 10L);
        memory.setParam(displayName(0, 4, 2), QStringLiteral("Old"));
        {
            UserGesture gesture(&memory);
            memory.setParam(cc(0, 4, 2), 11L);
            memory.setParam(displayName(0, 4, 2), QStringLiteral("New"));
        }
        if (c.redo) {
            ASSERT_TRUE(memory.undo());
        }
        // The keyboard's writes come outside any gesture.
        if (c.keyboardCC >= 0)
            memory.setParam(cc(0, 4, 2), c.keyboardCC);
        if (c.keyboardName)
            memory.setParam(displayName(0, 4, 2), QString::fromLatin1(c.keyboardName));
        // Starts at -1 so that a replay which never sets the count fails the check.
        int skipped = -1;
        ASSERT_TRUE(c.redo ? memory.redo(&skipped) : memory.undo(&skipped));
        EXPECT_EQ(skipped, c.skipped);
        EXPECT_EQ(memory.getParam(cc(0, 4, 2)).getCurrentValue(), c.cc);
        EXPECT_EQ(memory.getParamQString(displayName(0, 4, 2)), QString::fromLatin1(c.name));
        EXPECT_EQ(memory.canUndo(), c.redo) << "the step moved on all the same";
        EXPECT_EQ(memory.canRedo(), !c.redo);
    }
}

// The step sets two knobs of the shown template 7 and one of template 9. The keyboard then changes
// (7,2) and (9,0). Undo skips those two, sends only (7,1), and sends no dump for template 9,
// because nothing of it was written.
TEST_F(UndoRecording, ASkippedValueIsNotSentAndATemplateLeftWholeIsNotDumped)
{
    goOnline();
    // The keyboard shows template 7 (it has confirmed the selection).
    api.setParam(ParamAddress(0, ParamAddress::TemplateCurrentTemplateNumber, -1, -1), 7L);
    ASSERT_TRUE(api.takeEchoOfTemplateSelect(7));
    {
        UserGesture gesture(&api);
        api.setParam(cc(0, 7, 1), 21L);
        api.setParam(cc(0, 7, 2), 22L);
        api.setParam(cc(0, 9, 0), 23L);
    }
    api.setParam(cc(0, 7, 2), 40L); // the keyboard's own changes
    api.setParam(cc(0, 9, 0), 41L);
    log->take();

    int skipped = 0;
    ASSERT_TRUE(api.undo(&skipped));
    EXPECT_EQ(skipped, 2);
    EXPECT_EQ(log->take(), (Calls{"enqueue (0, 7, 1, 1)=0", "sendMessage"}));
    EXPECT_EQ(ccOf(0, 7, 2), 40);
    EXPECT_EQ(ccOf(0, 9, 0), 41);
}

// Bank 3 was never written, so adopting it leaves 0; after the clear, neither undo nor redo may
// bring the step's 5 back.
TEST_F(UndoRecording, AClearedHistoryWritesNothingBack)
{
    editCC(0, 0, 5);
    api.copyBank(3, 0); // the keyboard's bank adopted
    api.clearUndoHistory();
    EXPECT_FALSE(api.undo());
    EXPECT_FALSE(api.redo());
    EXPECT_EQ(ccOf(0, 0, 0), 0);
}

// Seeded random interleavings of the user's steps, the keyboard's changes of
// the same values, adoptions of the keyboard's bank, undo and redo, against a
// model of the rule: a replay writes a value only where the memory still
// holds what the step (or its undo) left. ZENO_UNDO_SEED sets the seed (else
// a fixed one), ZENO_UNDO_RUNS the number of runs; a failure prints the seed,
// the run and the sequence up to it, which replay it.
class UndoInterleaving {
public:
    // Three templates, two knobs each with a CC number and a display name,
    // and each template's name: values from a small range so that the
    // keyboard often writes what a step left.
    static constexpr int kCells = 3 * 5;
    // Cells 0-4 map to template 0, 5-9 to template 7 and 10-14 to template 14, and the remainder
    // picks the field. For example, cell 8 is template 7, remainder 3: the CC number of knob 3.
    static ParamAddress address(int cell)
    {
        const int templ = cell / 5 * 7; // templates 0, 7 and 14
        switch (cell % 5) {
        case 0: return ParamAddress(0, templ, ParamAddress::ControllerTemplateName, -1);
        case 1: return cc(0, templ, 0);
        case 2: return displayName(0, templ, 0);
        case 3: return cc(0, templ, 3);
        default: return displayName(0, templ, 3);
        }
    }
    // Text cells hold the number as a decimal string, so read compares every cell as an int.
    static bool isText(int cell) { return cell % 5 == 0 || cell % 5 == 2 || cell % 5 == 4; }

    // Bank 3 gets the random keyboard bank and bank 0 gets zeros, both written outside any
    // gesture, so the history starts empty. m_start is zero-initialised to match bank 0.
    explicit UndoInterleaving(unsigned seed) : m_random(seed)
    {
        // What the keyboard's bank holds when it is adopted.
        for (int c = 0; c < kCells; ++c) {
            m_keyboardBank[c] = pick();
            write(3, c, m_keyboardBank[c]);
            m_model[c] = 0;
            write(0, c, 0);
        }
    }

    // One operation; false with `failure` set when the memory left the model.
    bool step(std::string& failure)
    {
        // kind 0-2 is a user step, 3-5 a keyboard change, 6 an adoption, 7-8 an undo and 9 a redo.
        const unsigned kind = m_random() % 10;
        if (kind < 3)
            userStep();
        else if (kind < 6)
            keyboardChange();
        else if (kind < 7)
            adopt();
        else if (!replay(kind < 9, failure))
            return false;
        return check(failure);
    }

    // Undo of everything, then redo of everything: back to the start of the
    // history and to the end, when the keyboard touched none of its values.
    bool undoAllRedoAll(std::string& failure)
    {
        m_log << " | redo-all undo-all redo-all";
        if (!redoAll(failure))
            return false;
        const std::array<int, kCells> end = m_model;
        while (m_cursor > 0)
            if (!replay(true, failure) || !check(failure))
                return false;
        if (m_untouched && m_model != m_start) {
            failure = "undo of everything did not return to the start";
            return false;
        }
        if (!redoAll(failure))
            return false;
        if (m_untouched && m_model != end) {
            failure = "redo of everything did not return to the end";
            return false;
        }
        return true;
    }

    std::string sequence() const { return m_log.str(); }

private:
    // One cell's value before and after a step. A cell written twice in a gesture keeps the first
    // before and the last after.
    struct Change {
        int cell, before, after;
    };

    bool redoAll(std::string& failure)
    {
        while (m_cursor < m_steps.size())
            if (!replay(false, failure) || !check(failure))
                return false;
        return true;
    }

    // Values 0-3 only, so a keyboard write often repeats the value a step left.
    int pick() { return int(m_random() % 4); }
    // Moves the cell's address to the given bank, keeping its template, controller and parameter.
    // Bank 3 is the keyboard's bank, and bank 0 is the one undo records.
    void write(int bank, int cell, int value)
    {
        ParamAddress a = address(cell);
        a = ParamAddress(bank, a.templ(), a.controller(), a.parameter());
        if (isText(cell))
            m_api.setParam(a, QString::number(value));
        else
            m_api.setParam(a, long(value));
    }
    int read(int cell)
    {
        return isText(cell) ? m_api.getParamQString(address(cell)).toInt()
                            : m_api.getParam(address(cell)).getCurrentValue();
    }

    // One to three writes in one gesture. Changes that end where they began are dropped, as the
    // memory records no step for them. For example, cell 4 written 2 then 0, starting at 0, leaves
    // no change. In that case the model keeps its redo steps.
    void userStep()
    {
        const int writes = 1 + int(m_random() % 3);
        std::vector<Change> changes;
        m_log << " user(";
        {
            UserGesture gesture(&m_api);
            for (int w = 0; w < writes; ++w) {
                const int cell = int(m_random() % kCells);
                const int value = pick();
                m_log << (w ? "," : "") << cell << "=" << value;
                write(0, cell, value);
                auto found = std::find_if(changes.begin(), changes.end(), [&](const Change& ch) { return ch.cell == cell; });
                if (found == changes.end())
                    changes.push_back({cell, m_model[cell], value});
                else
                    found->after = value;
                m_model[cell] = value;
            }
        }
        m_log << ")";
        std::erase_if(changes, [](const Change& ch) { return ch.before == ch.after; });
        if (changes.empty())
            return;
        // A new step discards the steps past the cursor, as the history does with its redo side.
        m_steps.resize(m_cursor);
        m_steps.push_back(changes);
        m_cursor = m_steps.size();
    }

    void keyboardChange()
    {
        const int cell = int(m_random() % kCells);
        const int value = pick();
        m_log << " keyboard(" << cell << "=" << value << ")";
        write(0, cell, value);
        // Only a write of a different value counts as the keyboard touching the history's values.
        if (m_model[cell] != value)
            m_untouched = false;
        m_model[cell] = value;
    }

    // The adoption overwrites bank 0 without recording and clears the history, so the model
    // restarts from the keyboard bank with no steps.
    void adopt()
    {
        m_log << " adopt";
        m_api.copyBank(3, 0);
        m_api.clearUndoHistory();
        m_model = m_keyboardBank;
        m_start = m_model;
        m_steps.clear();
        m_cursor = 0;
        m_untouched = true;
    }

    // undo or redo must succeed exactly when the model has a step on that side. Then the model
    // applies the rule and its skip count must equal the api's. Example: step cell 1 from 0 to 2,
    // then the keyboard writes 3; the undo finds 3, not 2, so kept is 1, and cell 1 stays 3.
    bool replay(bool undoing, std::string& failure)
    {
        m_log << (undoing ? " undo" : " redo");
        int skipped = -1;
        const bool done = undoing ? m_api.undo(&skipped) : m_api.redo(&skipped);
        const bool expected = undoing ? m_cursor > 0 : m_cursor < m_steps.size();
        if (done != expected) {
            failure = done ? "a replay with no step to replay" : "the step was not replayed";
            return false;
        }
        if (!done)
            return true;
        // The cursor moves even when every value is skipped, as the memory's step does.
        const std::vector<Change>& changes = undoing ? m_steps[--m_cursor] : m_steps[m_cursor++];
        int kept = 0;
        for (const Change& ch : changes) {
            // Only a value the keyboard did not change since is written.
            const int left = undoing ? ch.after : ch.before;
            if (m_model[ch.cell] == left)
                m_model[ch.cell] = undoing ? ch.before : ch.after;
            else
                ++kept;
        }
        if (skipped != kept) {
            failure = "skipped " + std::to_string(skipped) + " values, the keyboard changed " + std::to_string(kept);
            return false;
        }
        return true;
    }

    bool check(std::string& failure)
    {
        for (int c = 0; c < kCells; ++c) {
            if (read(c) != m_model[c]) {
                failure = "value " + std::to_string(c) + " is " + std::to_string(read(c)) + ", expected "
                    + std::to_string(m_model[c]);
                return false;
            }
        }
        // canUndo must mean steps before the cursor, and canRedo steps at or after it.
        if (m_api.canUndo() != (m_cursor > 0) || m_api.canRedo() != (m_cursor < m_steps.size())) {
            failure = "the steps to undo or redo differ";
            return false;
        }
        return true;
    }

    // The only source of randomness, so the seed alone fixes a run.
    std::mt19937 m_random;
    RemoteMemAPI m_api;
    std::array<int, kCells> m_keyboardBank{};
    std::array<int, kCells> m_model{};
    std::array<int, kCells> m_start{};
    // The model's history. m_cursor counts the steps that can be undone; those from m_cursor on
    // can be redone.
    std::vector<std::vector<Change>> m_steps;
    std::size_t m_cursor = 0;
    // No value of the history was changed by the keyboard since the start.
    bool m_untouched = true;
    std::ostringstream m_log;
};

// Each run's seed and length come, in that order, from one generator seeded by the printed seed.
// Rerunning with that seed repeats the runs before the failing one, and the failing run itself.
// Lengths are 10 to 49 operations.
TEST(UndoInterleavingTest, ReplaysNeverOverwriteTheKeyboardAndAdoptionsEndTheHistory)
{
    const char* seedText = std::getenv("ZENO_UNDO_SEED");
    const char* runsText = std::getenv("ZENO_UNDO_RUNS");
    const unsigned seed = seedText ? unsigned(std::strtoul(seedText, nullptr, 10)) : 20261213u;
    const int runs = runsText ? std::atoi(runsText) : 60;
    std::mt19937 seeds(seed);
    for (int r = 0; r < runs; ++r) {
        UndoInterleaving run{unsigned(seeds())};
        std::string failure;
        const int length = 10 + int(seeds() % 40);
        bool ok = true;
        for (int i = 0; i < length && ok; ++i)
            ok = run.step(failure);
        if (ok)
            ok = run.undoAllRedoAll(failure);
        ASSERT_TRUE(ok) << "seed " << seed << ", run " << r << ": " << failure << "\n  sequence:" << run.sequence();
    }
}

} // namespace
