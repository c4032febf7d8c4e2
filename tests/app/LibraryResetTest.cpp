// The three resets of the Edit menu, each through its confirmation, off line
// and on line with the simulator's keyboard; and accepting the library on
// line, which sends the new bank to the keyboard.
#include "tests/app/LibraryRig.h"

#include "editor/app/panels/Confirmations.h"
#include "editor/widgets/COnOffButton.h"
#include "tests/protocol/KeyboardEmulator.h"
#include "tests/protocol/ProtocolTestSupport.h"

#include <QAction>

#include <functional>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using librarytest::LibraryRig;

// Each row ties one Edit-menu reset to its confirmation panel, the bank whose templates must end
// up in bank 0, and the store flags expected afterwards. The off-line and on-line tests loop over
// the same rows.
struct ResetCase {
    const char* what;
    // Called as (window->*command)(), so one loop body can drive each reset without naming it.
    void (EditorMainWindow::*command)();
    OverlayPanel panel;
    int source;         // the bank that replaces the current bank
    bool store;         // the next full transmission stores
    bool storeToFlash;  // the next full transmission writes the flash
};

// Of the three rows, only Reset to Original Data at Startup expects storeToFlash, and it is also
// the only one with store false. On line, the expected synchronisation arguments are derived from
// that flag.
const ResetCase kResets[] = {
    {"Reset to Stored Data", &EditorMainWindow::editResetStored, OverlayPanel::ResetStoredConfirm, 1, true, false},
    {"Reset to Original Data at Startup", &EditorMainWindow::editRestoreHW, OverlayPanel::RestoreHWConfirm, 3, false,
     true},
    {"Reset to Factory Settings", &EditorMainWindow::editResetFactory, OverlayPanel::FactorysetConfirm, 8, true,
     false},
};

// Settles first so the requested panel exists, then clicks OK or Cancel. It settles again and
// requires the panel to be gone, because the next command in a loop opens a fresh one. The ASSERTs
// end only this helper; the calling test goes on after a failure.
void confirm(LibraryRig& lib, OverlayPanel kind, bool ok)
{
    WindowRig::settle();
    // qobject_cast gives null both when no panel of that kind is open and when the panel is not a
    // ResetPanel, so one check covers both.
    auto* panel = qobject_cast<ResetPanel*>(lib.rig.panel(kind));
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(ok ? panel->okButton() : panel->cancelButton(), Qt::LeftButton);
    WindowRig::settle();
    ASSERT_EQ(lib.rig.panel(kind), nullptr);
}

class LibraryResetOffLine : public ::testing::Test {
protected:
    // Fills the banks the resets copy from: bank 1 as the backup, banks 2 and 3 as the start-up
    // data, and bank 0 with working names. Every name carries its bank's word and the template
    // number, so a copy shows where it came from; template 12 reads "Working 12" until a reset.
    LibraryResetOffLine()
    {
        lib.start();
        // What a keyboard would have sent at start-up, and the editor's
        // backup of the keyboard's stored templates.
        for (int t = 0; t < 50; ++t) {
            lib.setName(1, t, QStringLiteral("Backup %1").arg(t));
            lib.setName(2, t, QStringLiteral("Startup S%1").arg(t));
            lib.setName(3, t, QStringLiteral("Startup E%1").arg(t));
            lib.setName(0, t, QStringLiteral("Working %1").arg(t));
        }
        // Marking banks 2 and 3 available is what lets Reset to Original Data at Startup be
        // offered; a later test disables it by clearing bank 2's flag.
        lib.api().setBankAvailableFlag(1, 2);
        lib.api().setBankAvailableFlag(1, 3);
        // Template 12 is made the shown one so the tests can check that a reset keeps it shown.
        lib.api().setParam(ParamAddress(0, ParamAddress::TemplateCurrentTemplateNumber, -1, -1), 12L);
        // fileEditFlag starts at 0 so that a reset setting it to 1 is visible.
        lib.notifier("fileEditFlag")->setMemAPICurrentValue(0);
        // Menu enabling is recomputed only on request, so it runs after the flags have changed.
        lib.rig.window->updatesMenuEnabled();
        WindowRig::settle();
    }
    LibraryRig lib;
};

TEST_F(LibraryResetOffLine, EachResetReplacesTheCurrentBankOnceConfirmed)
{
    // Precondition for the loop: the window reports a loaded preset bank.
    ASSERT_TRUE(lib.rig.window->presetBankLoaded());
    for (const ResetCase& c : kResets) {
        SCOPED_TRACE(c.what);
        // Bank 0 and both store flags are restored at the start of each case. Each reset then
        // starts from the same working names rather than from the previous case's result.
        for (int t = 0; t < 50; ++t)
            lib.setName(0, t, QStringLiteral("Working %1").arg(t));
        lib.notifier("fileEditFlag")->setMemAPICurrentValue(0);
        lib.api().setStoreFlag(false);
        lib.api().setStoreToFlashSendingFlag(false);

        // Cancelled, nothing happens.
        (lib.rig.window.get()->*c.command)();
        confirm(lib, c.panel, false);
        EXPECT_EQ(lib.name(0, 12), QStringLiteral("Working 12"));

        (lib.rig.window.get()->*c.command)();
        confirm(lib, c.panel, true);
        // Templates 0, 12 and 49 sample the first, the shown and the last row. The source bank is
        // read after the reset, so for Reset to Stored Data, bank 0 template 12 must read "Backup
        // 12".
        for (int t : {0, 12, 49})
            EXPECT_EQ(lib.name(0, t), lib.name(c.source, t)) << "template " << t;
        EXPECT_EQ(lib.flag("fileEditFlag"), 1);
        EXPECT_EQ(lib.flag("libraryEditFlag"), 0);
        EXPECT_EQ(lib.api().getStoreFlag(), c.store);
        EXPECT_EQ(lib.api().getStoreToFlashSendingFlag(), c.storeToFlash);
        EXPECT_EQ(lib.rig.window->currentView(), 0);
        EXPECT_EQ(lib.rig.window->templateView()->getCurrentTemplateNumber(), 12) << "the template shown stays";
        // syncArguments records each creation of the synchronisation panel by the rig's autoSync
        // factory. Empty means no panel was opened.
        EXPECT_TRUE(lib.syncArguments.empty()) << "off line nothing is sent";
    }
    // Back to what the keyboard had at start-up takes its stored templates
    // as the editor's backup too.
    EXPECT_EQ(lib.name(1, 7), QStringLiteral("Startup S7"));
}

// After a reset started from the library page, the library's selected row 30 becomes the shown
// template rather than the earlier template 12. Row 30 of bank 0 must then match bank 8.
TEST_F(LibraryResetOffLine, FromTheLibraryTheSelectedRowIsShownAfterwards)
{
    lib.rig.window->viewLibrary();
    lib.ui().listTemplate->setValue(30);
    lib.rig.window->editResetFactory();
    confirm(lib, OverlayPanel::FactorysetConfirm, true);
    EXPECT_EQ(lib.rig.window->currentView(), 0);
    EXPECT_EQ(lib.rig.window->templateView()->getCurrentTemplateNumber(), 30);
    EXPECT_EQ(lib.name(0, 30), lib.name(8, 30));
}

// Clearing bank 2's available flag alone disables the menu entry. Calling the command directly
// then opens no confirmation, so the command checks availability itself.
TEST_F(LibraryResetOffLine, OriginalDataAtStartupIsOfferedOnlyWhenAKeyboardSentIt)
{
    const auto enabled = [&] { return lib.rig.window->action(QString::fromUtf8(MenuEditRestoreHW))->isEnabled(); };
    EXPECT_TRUE(enabled());
    lib.api().setBankAvailableFlag(0, 2);
    lib.rig.window->updatesMenuEnabled();
    EXPECT_FALSE(enabled());
    lib.rig.window->editRestoreHW();
    WindowRig::settle();
    EXPECT_EQ(lib.rig.panel(OverlayPanel::RestoreHWConfirm), nullptr);
}

// ---- On line ----------------------------------------------------------------------

class LibraryOnLine : public ::testing::Test {
public:
    // The emulator is created and the port setting written before the window starts. The window
    // counts as on line only after its first synchronisation panel has been started by hand.
    LibraryOnLine()
    {
        keyboard = std::make_unique<KeyboardEmulator>();
        EditorSettings().setPortName(QStringLiteral("Velmor Zeno Series"));
        lib.start(true);
        online = lib.notifier("isOnline");
        pressStart();
        EXPECT_TRUE(waitOnline());
    }
    // The reverse of construction: the window goes first, and its pending events are handled
    // before the emulator is destroyed.
    ~LibraryOnLine() override
    {
        lib.rig.window.reset();
        WindowRig::settle();
        keyboard.reset();
    }
    void pressStart()
    {
        // Waits up to 5 s for the synchronisation panel, then clicks its start button. An ASSERT
        // here ends only this helper, so the caller's next check fails instead.
        ASSERT_TRUE(QTest::qWaitFor([&] { return lib.rig.panel(OverlayPanel::AutoSync) != nullptr; }, 5000));
        auto* start = lib.rig.panel(OverlayPanel::AutoSync)->findChild<QAbstractButton*>(QStringLiteral("btnStart"));
        ASSERT_NE(start, nullptr);
        start->click();
    }
    bool waitOnline()
    {
        // On line means both that the isOnline flag is 1 and that the synchronisation panel has
        // closed, polled for up to 20 s.
        return QTest::qWaitFor(
            [&] { return online->getMemAPICurrentValue() == 1 && !lib.rig.panel(OverlayPanel::AutoSync); }, 20000);
    }
    // Read template names from the emulated keyboard's edit buffers and stored templates, as
    // std::string for comparison with the expected names.
    std::string keyboardEdit(int t) { return keyboard->keyboard().editBuffer(t).templateName(); }
    std::string keyboardStored(int t) { return keyboard->keyboard().stored(t).templateName(); }

    LibraryRig lib;
    std::unique_ptr<KeyboardEmulator> keyboard;
    CSimpleNotifier* online = nullptr;
};

TEST_F(LibraryOnLine, AnAcceptedLibraryGoesToTheKeyboardAsItsEditBuffers)
{
    // Three changes are made in the library: template 3 of the imported file goes into row 4, and
    // rows 7 and 9 are swapped by a drop. None of them reaches the keyboard before OK.
    lib.rig.window->viewLibrary();
    lib.importFile(lib.bankFile(QStringLiteral("gig.X5R"), QStringLiteral("Gig ")));
    lib.ui().listImport->setValue(2);
    lib.ui().listTemplate->setValue(4);
    lib.library()->importTemplate();
    // And two rows exchanged by a drop.
    auto row = lib.rowData(5, 7);
    ASSERT_TRUE(lib.drop(lib.ui().listTemplate, row.get(), 9, {}).first);
    EXPECT_EQ(keyboardEdit(4), "Edit 04") << "nothing is sent before the accept";

    QTest::mouseClick(lib.ui().btnOK, Qt::LeftButton);
    WindowRig::settle();
    // Two panels in all: the one at start-up and the one opened by the accept, whose arguments
    // (true, true) are send and editOnly.
    ASSERT_EQ(lib.syncArguments.size(), 2u);
    EXPECT_EQ(lib.syncArguments.back(), std::make_pair(true, true)) << "the edit buffers, sent";
    EXPECT_EQ(online->getMemAPICurrentValue(), 0) << "off line until sent";
    // The accept leaves the window off line until its panel has been started and has finished.
    pressStart();
    ASSERT_TRUE(waitOnline());
    EXPECT_EQ(keyboardEdit(4), "Gig 03");
    EXPECT_EQ(keyboardEdit(7), "Edit 09");
    EXPECT_EQ(keyboardEdit(9), "Edit 07");
    EXPECT_EQ(keyboardStored(4), "Stored 04") << "a plain accept stores nothing";
    EXPECT_EQ(keyboard->keyboard().currentTemplate(), 9) << "the row dropped on is selected and shown";
}

TEST_F(LibraryOnLine, EachResetIsSentWithItsStore)
{
    // Baseline for flash writes, taken once. Only the storeToFlash case adds to it, so that case
    // expects exactly one more.
    const int flashes = keyboard->keyboard().flashCount();
    for (const ResetCase& c : kResets) {
        SCOPED_TRACE(c.what);
        // The keyboard's own stored template 20 changes behind the editor's
        // back: only a store from the editor puts it back.
        sim::SimTemplate changed = keyboard->keyboard().stored(20);
        changed.setTemplateName("Behind");
        keyboard->keyboard().setStored(20, changed);

        (lib.rig.window.get()->*c.command)();
        confirm(lib, c.panel, true);
        ASSERT_TRUE(lib.rig.panel(OverlayPanel::AutoSync));
        // The second argument, editOnly, is true except for the flash-writing reset; Reset to
        // Factory Settings, for example, expects (true, true).
        EXPECT_EQ(lib.syncArguments.back(), std::make_pair(true, !c.storeToFlash));
        pressStart();
        ASSERT_TRUE(waitOnline());
        EXPECT_EQ(keyboardEdit(20), lib.name(c.source, 20).toStdString());
        // With storeToFlash, the start-up templates go back to the stored memory and undo
        // "Behind". Otherwise the stored name must equal the freshly sent edit buffer, which also
        // replaces "Behind".
        if (c.storeToFlash) {
            // The stored templates found at start-up go back whole, then to
            // the flash.
            EXPECT_EQ(keyboardStored(20), "Stored 20");
            EXPECT_EQ(keyboard->keyboard().flashCount(), flashes + 1);
        } else {
            EXPECT_EQ(keyboardStored(20), keyboardEdit(20)) << "stored by the editor";
        }
        // Both flags are clear once the transmission has used them, so the next case starts from
        // false.
        EXPECT_FALSE(lib.api().getStoreFlag());
        EXPECT_FALSE(lib.api().getStoreToFlashSendingFlag());
    }
}

// An accepted library is one step: undone and redone on line, the
// keyboard's edit buffers follow. (A reset replaces the bank and leaves
// nothing to undo.)
struct LibraryStep {
    const char* what;
    // Drives the step on the fixture. It may leave a synchronisation panel open, which the test
    // then starts and waits out.
    std::function<void(LibraryOnLine&)> perform;
    int templ;              // a template the step changes
    const char* before;     // its name on the keyboard before the step
    std::function<std::string(LibraryOnLine&)> after; // and after it
};

// Combines the on-line fixture with the parameter, so each step runs against its own emulator and
// window.
class LibraryUndo : public LibraryOnLine, public ::testing::WithParamInterface<LibraryStep> {};

TEST_P(LibraryUndo, OneStepUndoneAndRedoneOnTheKeyboard)
{
    const LibraryStep& step = GetParam();
    step.perform(*this);
    if (lib.rig.panel(OverlayPanel::AutoSync)) {
        pressStart();
        ASSERT_TRUE(waitOnline());
    }
    const std::string after = step.after(*this);
    // A step that changed nothing would let the undo and redo checks pass trivially.
    ASSERT_NE(after, step.before);
    ASSERT_EQ(keyboardEdit(step.templ), after);
    {
        // The undo history is read while holding the API's memory lock.
        std::lock_guard lock(lib.api().memoryLock());
        // Importing a template and accepting the library count as a single entry.
        EXPECT_EQ(lib.api().undoHistory().undoCount(), 1) << "one step";
    }
    QAction* undo = lib.rig.window->action(QString::fromUtf8(MenuEditUndo));
    QAction* redo = lib.rig.window->action(QString::fromUtf8(MenuEditRedo));
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    // Polls for up to 20 s until the keyboard's edit buffer is back to the old name, then checks
    // that bank 0 holds it too; redo is checked the same way.
    EXPECT_TRUE(QTest::qWaitFor([&] { return keyboardEdit(step.templ) == step.before; }, 20000));
    EXPECT_EQ(lib.name(0, step.templ).toStdString(), step.before);
    ASSERT_TRUE(redo->isEnabled());
    redo->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return keyboardEdit(step.templ) == after; }, 20000));
    EXPECT_EQ(lib.name(0, step.templ).toStdString(), after);
}

// Test names come from each step's what field, so it must stay a valid googletest name made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Library, LibraryUndo,
    ::testing::Values(
        // The shown template 12 takes template 3 of an imported file.
        LibraryStep{"Accept",
                    [](LibraryOnLine& t) {
                        t.lib.rig.window->viewLibrary();
                        t.lib.importFile(t.lib.bankFile(QStringLiteral("u.X5R"), QStringLiteral("Undo ")));
                        // Import row 2 holds "Undo 03", because bankFile names template t with t +
                        // 1. It goes into the shown row 12, whose keyboard name before the step is
                        // "Edit 12".
                        t.lib.ui().listImport->setValue(2);
                        t.lib.ui().listTemplate->setValue(12);
                        t.lib.library()->importTemplate();
                        QTest::mouseClick(t.lib.ui().btnOK, Qt::LeftButton);
                        WindowRig::settle();
                    },
                    12, "Edit 12", [](LibraryOnLine&) { return std::string("Undo 03"); }}),
    [](const ::testing::TestParamInfo<LibraryStep>& info) { return std::string(info.param.what); });

} // namespace
