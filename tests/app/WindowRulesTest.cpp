// The window's rules that need no window: enabled commands, restoring and
// dropping the window on the screens.
#include "editor/app/EditorMainWindowRules.h"

#include <gtest/gtest.h>

namespace {

// With nothing else set, view 0 enables new, open and setup. Each added input then switches on
// only its own entry: canSaveBank gives fileSave, canCopy gives copy, and otherHostChosen,
// canSaveBankAs, canPaste and canInitialize give vstiDatabase, fileSaveAs, paste and initialize.
TEST(MenuRules, TemplateViewEnablesFileCommandsAndFollowsTheView)
{
    MenuInputs in;
    in.view = 0;
    in.canSaveBank = true;
    in.canCopy = true;
    MenuState expected;
    expected.fileNew = expected.fileOpen = expected.setup = true;
    expected.fileSave = true;
    expected.copy = true;
    EXPECT_EQ(menuState(in), expected);

    in.otherHostChosen = true;
    in.canSaveBankAs = true;
    in.canPaste = in.canInitialize = true;
    expected.vstiDatabase = expected.fileSaveAs = expected.paste = expected.initialize = true;
    EXPECT_EQ(menuState(in), expected);
}

// In view 2 every input is set, yet the result is the default state; even new, open and setup are
// off.
TEST(MenuRules, NoEditingCommandsOutsideTheTwoViews)
{
    MenuInputs in;
    in.view = 2;
    in.canSaveBank = in.canSaveBankAs = in.canCopy = in.canPaste = in.canInitialize = true;
    in.otherHostChosen = true;
    EXPECT_EQ(menuState(in), MenuState{});
}

// With panelOpen set, every command is off in both views, whatever the other inputs say.
TEST(MenuRules, AnOpenPanelLeavesNoCommandEnabled)
{
    for (int view : {0, 1}) {
        MenuInputs in;
        in.view = view;
        in.libraryAvailable = in.canSaveBank = in.canSaveBankAs = in.canCopy = in.canPaste = true;
        in.canInitialize = in.otherHostChosen = in.bankEdited = in.banks2And3Available = true;
        in.presetBankAvailable = in.canUndo = in.canRedo = true;
        in.panelOpen = true;
        EXPECT_EQ(menuState(in), MenuState{}) << "view " << view;
    }
}

// The first five flags are inputs and the last three are the expected reset commands.
struct ResetCase {
    const char* what;
    bool library, online, bankEdited, banks23, preset;
    bool resetStored, restoreHW, resetFactory;
};

class ResetRules : public ::testing::TestWithParam<ResetCase> {};

TEST_P(ResetRules, ResetCommands)
{
    const ResetCase& c = GetParam();
    MenuInputs in;
    // Every case uses view 1. importTemplate must follow libraryAvailable in each case.
    in.view = 1;
    in.libraryAvailable = c.library;
    in.online = c.online;
    in.bankEdited = c.bankEdited;
    in.banks2And3Available = c.banks23;
    in.presetBankAvailable = c.preset;
    const MenuState s = menuState(in);
    EXPECT_EQ(s.resetStored, c.resetStored);
    EXPECT_EQ(s.restoreHW, c.restoreHW);
    EXPECT_EQ(s.resetFactory, c.resetFactory);
    EXPECT_EQ(s.importTemplate, c.library);
}

// Offline, restoreHW is off while resetStored and resetFactory are on. Online and unedited,
// resetStored drops out, and it returns once the bank is edited. A missing preset bank turns off
// resetFactory. Without the library, all three are off even though the other inputs are set.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResetRules,
    ::testing::Values(ResetCase{"offline", true, false, false, false, true, true, false, true},
                      ResetCase{"online_unedited", true, true, false, true, true, false, true, true},
                      ResetCase{"online_edited", true, true, true, true, true, true, true, true},
                      ResetCase{"preset_bank_missing", true, false, false, true, false, true, true, false},
                      ResetCase{"no_library_view_yet", false, false, true, true, true, false, false, false}),
    [](const auto& info) { return std::string(info.param.what); });

// Available area of a 1920 x 1080 screen with a 40 px panel at the top.
const QRect kArea(0, 40, 1920, 1040);
// The window size used by all the placement cases below.
constexpr QSize kWindow(470, 465);

// Far away, the window keeps a 20 px corner on the area. For example, 50000,50000 gives 1900,1060
// (1920−20 and 40+1040−20), and −50000,−50000 gives −450,−405: −450+470 is 20, and −405+465 is 60,
// which is the 40 px panel plus 20.
TEST(WindowPlace, ARestoredPositionFarOutsideKeepsTwentyPixelsOnTheScreen)
{
    struct Case {
        QPoint stored;
        QPoint expected;
    } cases[] = {
        {{100, 200}, {100, 200}},
        {{50000, 50000}, {1900, 1060}},
        {{-50000, -50000}, {-450, -405}},
        {{50000, -50000}, {1900, -405}},
    };
    for (const Case& c : cases) {
        const QPoint at = restoredWindowPosition(c.stored, kWindow, kArea);
        EXPECT_EQ(at, c.expected) << c.stored.x() << "," << c.stored.y();
        // Whatever the result, at least 20 px each way must overlap the area.
        const QRect inside = QRect(at, kWindow).intersected(kArea);
        EXPECT_GE(inside.width(), 20);
        EXPECT_GE(inside.height(), 20);
    }
}

// On the left, −457 keeps 13 px of width on the screen (−457+470) and passes, while −458 keeps 12
// and fails. On the right, 1907 keeps 13 px (1920−1907) and 1908 keeps 12. At the bottom, y 1056
// passes and 1057 fails.
TEST(WindowPlace, ADroppedWindowStaysWhereItCanStillBeGrabbed)
{
    struct Case {
        QPoint at;
        bool acceptable;
    } cases[] = {
        {{100, 100}, true},
        {{100, 39}, false},     // title above the area
        {{100, 1057}, false},   // the title strip would leave the bottom
        {{100, 1056}, true},
        {{-457, 100}, true},    // more than 11 px still inside on the left
        {{-458, 100}, false},
        {{1907, 100}, true},
        {{1908, 100}, false},
    };
    // The second argument lists every screen's area; a place may be accepted on any of them.
    for (const Case& c : cases)
        EXPECT_EQ(windowPlacementAcceptable(QRect(c.at, kWindow), {kArea}), c.acceptable) << c.at.x() << "," << c.at.y();
}

// Each axis is clamped on its own. Top: y goes to 40. Bottom: y goes to 1057. Left: x goes to
// −459, keeping 11 px. Right: x goes to 1908, keeping 12 px. The last case clamps both axes at
// once.
TEST(WindowPlace, AWindowDroppedOffTheScreenIsPulledBackIn)
{
    struct Case {
        QPoint at;
        QPoint expected;
    } cases[] = {
        {{100, -300}, {100, 40}},
        {{100, 5000}, {100, 1057}},
        {{-2000, 300}, {-459, 300}},
        {{4000, 300}, {1908, 300}},
        {{-2000, -2000}, {-459, 40}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clampedWindowPosition(QRect(c.at, kWindow), kArea), c.expected) << c.at.x() << "," << c.at.y();
}

TEST(WindowPlace, APlaceOnASecondScreenIsAcceptable)
{
    // A second area to the right of the first. At 2500,300 the window lies wholly inside it, and
    // is rejected when only the first area is given.
    const QRect second(1920, 0, 1280, 1024);
    EXPECT_TRUE(windowPlacementAcceptable(QRect(QPoint(2500, 300), kWindow), {kArea, second}));
    EXPECT_FALSE(windowPlacementAcceptable(QRect(QPoint(2500, 300), kWindow), {kArea}));
}

} // namespace
