// What the memory API records as the user's steps, and how a step goes back:
// through the same write path as an edit, so the keyboard hears it on line.
#include "FakeRoute.h"

#include "editor/memory/MemChangeObserver.h"
#include "editor/memory/RemoteMemAPI.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

const ParamAddress kFileEdit(ParamAddress::BankFileEditFlag, -1, -1, -1);

ParamAddress cc(int bank, int templ, int knob)
{
    return ParamAddress(bank, templ, knob, ParamAddress::ParamCCNumber);
}

ParamAddress displayName(int bank, int templ, int knob)
{
    return ParamAddress(bank, templ, knob, ParamAddress::ParamDisplayName);
}

struct Counter : MemChangeObserver {
    void paramUpdate() override { ++calls; }
    int calls = 0;
};

class UndoRecording : public ::testing::Test {
protected:
    void SetUp() override { api.setRouteProvider(std::make_unique<FakeRouteProvider>(log)); }

    void goOnline()
    {
        ASSERT_TRUE(api.createMIDIComunicationRoute(0, 4, 4));
        api.setONLINEstate(1);
        log->take();
    }
    int ccOf(int bank, int templ, int knob) { return api.getParam(cc(bank, templ, knob)).getCurrentValue(); }
    void editCC(int templ, int knob, long value)
    {
        UserGesture gesture(&api);
        api.setParam(cc(0, templ, knob), value);
    }

    std::shared_ptr<RouteLog> log = std::make_shared<RouteLog>();
    RemoteMemAPI api;
};

TEST_F(UndoRecording, WritesOutsideAGestureAreNoSteps)
{
    // File loads, the keyboard's data and synchronisation write this way.
    api.setParam(cc(0, 0, 0), 10L);
    api.setParam(displayName(0, 0, 0), QStringLiteral("Loaded"));
    api.copyBank(3, 0);
    EXPECT_FALSE(api.canUndo());
}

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
        std::lock_guard lock(api.memoryLock());
        EXPECT_EQ(api.undoHistory().undoCount(), 1);
        EXPECT_EQ(api.undoHistory().peekUndo()->changeCount(), 2u);
    }

    ASSERT_TRUE(api.undo());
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
    api.registObserver(&watched, &watcher);
    log->take();

    ASSERT_TRUE(api.undo());
    EXPECT_EQ(log->take(), (Calls{"enqueue (0, 0, 3, 0)=''", "sendMessage"}));
    ASSERT_TRUE(api.undo());
    EXPECT_EQ(log->take(), (Calls{"enqueue (0, 0, 3, 1)=0", "sendMessage"}));
    EXPECT_EQ(watcher.calls, 1);
    EXPECT_EQ(api.getParam(kFileEdit).getCurrentValue(), 1);

    ASSERT_TRUE(api.redo());
    EXPECT_EQ(log->take(), (Calls{"enqueue (0, 0, 3, 1)=21", "sendMessage"}));
    EXPECT_TRUE(api.undo());
    EXPECT_FALSE(api.undo());
    api.unregistObserver(&watcher);
}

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

TEST_F(UndoRecording, ReplayedValuesAreNotRecordedAgain)
{
    editCC(0, 0, 5);
    editCC(0, 0, 6);
    ASSERT_TRUE(api.undo());
    std::lock_guard lock(api.memoryLock());
    EXPECT_EQ(api.undoHistory().undoCount(), 1);
    EXPECT_EQ(api.undoHistory().redoCount(), 1);
}

TEST_F(UndoRecording, NoUndoInsideAGesture)
{
    editCC(0, 0, 5);
    UserGesture gesture(&api);
    EXPECT_FALSE(api.canUndo());
    EXPECT_FALSE(api.undo());
    EXPECT_EQ(ccOf(0, 0, 0), 5);
}

// Operations that rewrite whole knobs, templates or the bank are taken back
// value by value.
struct WholeOperation {
    const char* label;
    void (*run)(RemoteMemAPI&);
};

void PrintTo(const WholeOperation& operation, std::ostream* out)
{
    *out << operation.label;
}

class UndoOfWholeOperations : public UndoRecording, public ::testing::WithParamInterface<WholeOperation> {};

TEST_P(UndoOfWholeOperations, RestoreTheCurrentBankExactlyAndRedoIt)
{
    // A bank with something in every template, and a different one to copy.
    for (int t = 0; t < ParamAddress::TemplateCount; ++t) {
        api.setParam(cc(0, t, t % 12), long(t + 1));
        api.setParam(ParamAddress(0, t, ParamAddress::ControllerTemplateName, -1), QStringLiteral("T%1").arg(t));
        api.setParam(cc(5, t, 0), long(100 - t));
        api.setParam(ParamAddress(5, t, ParamAddress::ControllerVSTiName, -1), QStringLiteral("Synth"));
    }
    api.setParam(displayName(0, 6, 2), QStringLiteral("Drive"));
    BankData before;
    {
        std::lock_guard lock(api.memoryLock());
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
        ASSERT_EQ(api.undoHistory().undoCount(), 1);
    }
    ASSERT_TRUE(api.undo());
    for (int t = 0; t < ParamAddress::TemplateCount; ++t)
        ASSERT_EQ(api.getTemplateData(0, t), *before.getTemplate(t)) << "template " << t;
    ASSERT_TRUE(api.redo());
    for (int t = 0; t < ParamAddress::TemplateCount; ++t)
        ASSERT_EQ(api.getTemplateData(0, t), *after.getTemplate(t)) << "template " << t;
}

INSTANTIATE_TEST_SUITE_P(Operations, UndoOfWholeOperations,
    ::testing::Values(
        WholeOperation{"KnobSwap", [](RemoteMemAPI& a) { a.exchangeController(0, 6, 2, 0, 6, 6); }},
        WholeOperation{"TemplateSwap", [](RemoteMemAPI& a) { a.exchangeTemplate(0, 3, 0, 40); }},
        WholeOperation{"TemplateFromLibrary", [](RemoteMemAPI& a) { a.copyTemplate(5, 9, 0, 1); }},
        WholeOperation{"Initialise", [](RemoteMemAPI& a) { a.initializeTemplate(0, 6); }},
        WholeOperation{"WholeBank", [](RemoteMemAPI& a) { a.copyBank(5, 0); }},
        WholeOperation{"LibraryAccept", [](RemoteMemAPI& a) { a.activateLibraryEdit(); }}),
    [](const ::testing::TestParamInfo<WholeOperation>& info) { return std::string(info.param.label); });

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

} // namespace
