// The history on its own: how changes become steps, how steps join, what a
// new step does to the steps undone, and the bound.
#include "editor/memory/UndoHistory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Address of a knob's CC number in bank 0 of template templ.
ParamAddress cc(int templ, int knob)
{
    return ParamAddress(0, templ, knob, ParamAddress::ParamCCNumber);
}

ParamAddress name(int templ)
{
    // Template-name address of templ in bank 0; it has no knob.
    return ParamAddress(0, templ, ParamAddress::ControllerTemplateName, -1);
}

// One committed step that sets knob 0's CC of template `templ` from `before`
// to `after`.
void step(UndoHistory& history, int templ, int before, int after)
{
    // The step then holds a single number change of knob 0.
    history.record(cc(templ, 0), before, after);
    ASSERT_TRUE(history.commit());
}

TEST(UndoHistory, AValueChangedTwiceInAStepKeepsItsFirstBeforeAndLastAfter)
{
    UndoHistory history;
    // Records of the same cell join: 10→11→12 becomes one 10→12, and the text changes likewise
    // become Old→New.
    history.record(cc(3, 1), 10, 11);
    history.record(cc(3, 1), 11, 12);
    history.record(name(3), QStringLiteral("Old"), QStringLiteral("Mid"));
    history.record(name(3), QStringLiteral("Mid"), QStringLiteral("New"));
    ASSERT_TRUE(history.commit());

    // takeUndo hands out a pointer owned by the history and moves that step to the redo side.
    const UndoStep* s = history.takeUndo();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->numbers.size(), 1u);
    EXPECT_EQ(s->numbers[0].before, 10);
    EXPECT_EQ(s->numbers[0].after, 12);
    EXPECT_EQ(s->numbers[0].cell.address(), cc(3, 1));
    ASSERT_EQ(s->texts.size(), 1u);
    EXPECT_EQ(s->texts[0].before, QStringLiteral("Old"));
    EXPECT_EQ(s->texts[0].after, QStringLiteral("New"));
}

TEST(UndoHistory, AStepThatEndsWhereItBeganIsNoStep)
{
    UndoHistory history;
    history.record(cc(0, 0), 5, 6);
    history.record(cc(0, 0), 6, 5);
    // 5→6→5 nets to nothing, so commit returns false and no step is kept.
    EXPECT_FALSE(history.commit());
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.commit()) << "nothing pending";
}

TEST(UndoHistory, AddressesThatNameNoTemplateValueAreNotKept)
{
    UndoHistory history;
    history.record(ParamAddress(ParamAddress::BankFileEditFlag, -1, -1, -1), 0, 1);
    history.record(ParamAddress(0, ParamAddress::TemplateCurrentTemplateNumber, -1, -1), 0, 7);
    history.record(ParamAddress(0, ParamAddress::TemplateBankAvailableFlag, -1, -1), 0, 1);
    // Flags, the current template number and the bank-available flag are dropped by record, so
    // nothing is pending.
    EXPECT_FALSE(history.commit());
}

TEST(UndoHistory, UndoAndRedoWalkTheStepsInOrder)
{
    UndoHistory history;
    step(history, 0, 1, 2);
    step(history, 1, 3, 4);
    EXPECT_EQ(history.undoCount(), 2);

    // Undo goes newest first (template 1, then 0); after both are taken, takeRedo returns template
    // 0, the step undone last.
    const UndoStep* s = history.takeUndo();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->numbers[0].cell.templ, 1);
    s = history.takeUndo();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->numbers[0].cell.templ, 0);
    EXPECT_EQ(history.takeUndo(), nullptr);
    EXPECT_EQ(history.redoCount(), 2);

    s = history.takeRedo();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->numbers[0].cell.templ, 0);
    EXPECT_EQ(history.undoCount(), 1);
    EXPECT_EQ(history.redoCount(), 1);
}

TEST(UndoHistory, ANewStepAfterAnUndoDropsTheStepsUndone)
{
    UndoHistory history;
    step(history, 0, 1, 2);
    step(history, 1, 1, 2);
    step(history, 2, 1, 2);
    history.takeUndo();
    history.takeUndo();
    // Trace: steps 0,1,2; undoing 2 and 1 puts them on the redo side; committing step 9 discards
    // them, leaving 0 and 9.
    step(history, 9, 1, 2);

    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.undoCount(), 2);
    EXPECT_EQ(history.takeUndo()->numbers[0].cell.templ, 9);
    EXPECT_EQ(history.takeUndo()->numbers[0].cell.templ, 0);
}

TEST(UndoHistory, TheOldestStepsGoBeyondTheLimit)
{
    // Limit 3 with steps 0..4 drops 0 and 1.
    UndoHistory history(3);
    for (int t = 0; t < 5; ++t)
        step(history, t, 0, 1);
    EXPECT_EQ(history.undoCount(), 3);
    EXPECT_EQ(history.takeUndo()->numbers[0].cell.templ, 4);
    EXPECT_EQ(history.takeUndo()->numbers[0].cell.templ, 3);
    EXPECT_EQ(history.takeUndo()->numbers[0].cell.templ, 2);
    EXPECT_EQ(history.takeUndo(), nullptr);

    // Lowering the limit keeps the newest steps, the redo side included.
    UndoHistory lowered;
    for (int t = 0; t < 4; ++t)
        step(lowered, t, 0, 1);
    lowered.takeUndo();
    // Undo holds 0,1,2 and redo holds 3; limit 2 keeps 2 and 3, dropping 0 and 1.
    lowered.setLimit(2);
    EXPECT_EQ(lowered.undoCount(), 1);
    EXPECT_EQ(lowered.redoCount(), 1);
    EXPECT_EQ(lowered.takeRedo()->numbers[0].cell.templ, 3);

    // With everything undone, the steps nearest to redo stay.
    UndoHistory undone;
    for (int t = 0; t < 4; ++t)
        step(undone, t, 0, 1);
    while (undone.takeUndo()) {
    }
    // Redo holds 0..3 with 0 next; limit 2 keeps 0 and 1, the steps nearest to redo.
    undone.setLimit(2);
    EXPECT_EQ(undone.redoCount(), 2);
    EXPECT_EQ(undone.takeRedo()->numbers[0].cell.templ, 0);
    EXPECT_EQ(undone.takeRedo()->numbers[0].cell.templ, 1);
    EXPECT_EQ(undone.takeRedo(), nullptr);
}

TEST(UndoHistory, StepsCommittedDuringAMergeJoinTheFirst)
{
    UndoHistory history;
    step(history, 7, 0, 1);
    // The five commits between begin and end form one step, 20→25; the steps before and after stay
    // separate, three in all.
    history.beginMerge();
    for (int v = 20; v < 25; ++v)
        step(history, 0, v, v + 1);
    history.endMerge();
    step(history, 0, 25, 30);

    EXPECT_EQ(history.undoCount(), 3);
    const UndoStep* last = history.takeUndo();
    EXPECT_EQ(last->numbers[0].before, 25);
    const UndoStep* drag = history.takeUndo();
    ASSERT_EQ(drag->numbers.size(), 1u);
    EXPECT_EQ(drag->numbers[0].before, 20);
    EXPECT_EQ(drag->numbers[0].after, 25);
}

TEST(UndoHistory, AMergeThatReturnsToItsStartLeavesNoStep)
{
    UndoHistory history;
    history.beginMerge();
    // 10→11 and back to 10 inside one merge net to nothing.
    step(history, 0, 10, 11);
    history.record(cc(0, 0), 11, 10);
    history.commit();
    history.endMerge();
    EXPECT_FALSE(history.canUndo());
}

TEST(UndoHistory, AnUndoDuringAMergeStartsANewStep)
{
    UndoHistory history;
    history.beginMerge();
    step(history, 0, 1, 2);
    // The undo closes the merged step, and the next commit starts a new step and empties the redo
    // side.
    history.takeUndo();
    step(history, 0, 1, 3);
    history.endMerge();
    EXPECT_EQ(history.undoCount(), 1);
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.takeUndo()->numbers[0].after, 3);
}

TEST(UndoHistory, ClearForgetsStepsAndWhatIsPending)
{
    UndoHistory history;
    step(history, 0, 1, 2);
    step(history, 1, 1, 2);
    history.takeUndo();
    history.record(cc(5, 5), 1, 2);
    // Drops undo, redo and the uncommitted record alike.
    history.clear();
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
    EXPECT_FALSE(history.commit());
}

TEST(UndoHistory, AStepIsSeenAtTheShownTemplateAndKnobWhenItChangesThem)
{
    const ParamAddress templateName(0, 4, ParamAddress::ControllerTemplateName, -1);
    const ParamAddress displayName(0, 9, 7, ParamAddress::ParamDisplayName);
    struct Case {
        const char* label;
        std::vector<ParamAddress> changed;
        int shownTemplate, shownKnob;
        UndoStep::Place place;
    } const cases[] = {
        {"another template's knob", {cc(9, 5)}, 3, 0, {9, 5}},
        {"the shown knob stays", {cc(9, 5), cc(9, 2)}, 9, 5, {9, 5}},
        {"else the lowest knob", {cc(9, 5), displayName, cc(9, 2)}, 9, 0, {9, 2}},
        {"the shown template stays", {cc(20, 1), cc(9, 3)}, 9, 0, {9, 3}},
        {"else the lowest template", {cc(20, 1), cc(9, 3), cc(11, 0)}, 3, 0, {9, 3}},
        {"only the template's own values", {templateName}, 0, 6, {4, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UndoHistory history;
        for (const ParamAddress& a : c.changed) {
            // CC addresses are recorded as numbers, every other address as text.
            if (a.parameter() == ParamAddress::ParamCCNumber)
                history.record(a, 0, 1);
            else
                history.record(a, QString(), QStringLiteral("x"));
        }
        ASSERT_TRUE(history.commit());
        // peekUndo leaves the step in place; once it is taken, peekRedo returns that same pointer.
        EXPECT_EQ(history.peekUndo()->placeFor(c.shownTemplate, c.shownKnob), c.place);
        EXPECT_EQ(history.peekRedo(), nullptr);
        const UndoStep* undone = history.takeUndo();
        EXPECT_EQ(history.peekRedo(), undone);
    }
    // An empty step gives the default Place.
    EXPECT_EQ(UndoStep().placeFor(0, 0), UndoStep::Place{});
}

} // namespace
