// The marks say what is true: after a start that took the keyboard's bank
// nothing is unsaved, so quitting and opening ask nothing; a bank taken from
// the keyboard while a file is open no longer matches it; and once the
// keyboard has stored its templates, its edited mark and the Store glow go
// out, whether the editor asked for the store or the keyboard's own key did.
#include "tests/app/OnLineWindow.h"

#include "editor/app/panels/AutoSync.h"
#include "editor/app/panels/Confirmations.h"
#include "editor/app/views/EditorTemplate.h"
#include "editor/widgets/COnOffButton.h"
#include "tests/protocol/KeyboardEmulator.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Fixture for the window's edited marks. It adds to OnLineWindow a start that also looks up the
// window's file-edit and file-name notifiers, plus helpers that read the three keyboard marks and
// answer the Store question.
class WindowMarks : public ::testing::Test, public OnLineWindow {
protected:
    EditorMainWindow& start(bool noFileGiven)
    {
        // The two notifiers are looked up only after the window exists, so they stay null until
        // start is called; every test calls start before reading them.
        EditorMainWindow& w = OnLineWindow::start(noFileGiven);
        fileEdit = rig.notifier("fileEditFlag");
        fileName = rig.notifier("fileName");
        return w;
    }
    void synchronise()
    {
        // Start is clicked on the synchronisation panel, then the helper waits for on line; the
        // settle lets the marks catch up before a test reads them.
        ASSERT_TRUE(clickStart());
        ASSERT_TRUE(waitOnline());
        WindowRig::settle();
    }
    // The keyboard-edited mark and the Store key with its glow, as shown.
    std::vector<bool> keyboardEditedMarks()
    {
        // Order is edited mark, Store glow, Store key; the tests only ask for all three on or all
        // three off.
        return {!find<QLabel>("lblBankEditFlag")->isHidden(), !find<QLabel>("lblStoreFlash")->isHidden(),
                !find<QAbstractButton>("btnStore")->isHidden()};
    }
    // Store, answered Yes.
    void storeFromTheEditor()
    {
        QTest::mouseClick(find<QAbstractButton>("btnStore"), Qt::LeftButton);
        WindowRig::settle();
        // The Yes/No panel appears only after the click has settled; qobject_cast gives null if it
        // is missing or of another kind, and the ASSERT stops there.
        auto* question = qobject_cast<YesNoPanel*>(rig.panel(OverlayPanel::StoreConfirm));
        ASSERT_NE(question, nullptr);
        QTest::mouseClick(question->yesButton(), Qt::LeftButton);
        WindowRig::settle();
    }
    bool waitForMarks(const std::vector<bool>& wanted)
    {
        // Polls for up to 5000 ms and returns false if the marks never match, so each caller wraps
        // the call in ASSERT or EXPECT.
        return QTest::qWaitFor([&] { return keyboardEditedMarks() == wanted; }, 5000);
    }

    // 0 means the bank matches the open file (or there is none), 1 means it no longer does; the
    // tests read it next to lblFileEditFlag.
    CSimpleNotifier* fileEdit = nullptr;
    CSimpleNotifier* fileName = nullptr;
};

TEST_F(WindowMarks, AStartThatTookTheKeyboardsBankAsksNothingOnOpenOrQuit)
{
    EditorMainWindow& w = start(true);
    synchronise();
    // Taking the keyboard's bank with no file open leaves nothing unsaved.
    EXPECT_EQ(fileEdit->getMemAPICurrentValue(), 0);
    EXPECT_TRUE(find<QLabel>("lblFileEditFlag")->isHidden());

    // File > Open goes straight to the dialog (cancelled here).
    w.fileOpen();
    WindowRig::settle();
    // No close-confirm panel and exactly one dialog, titled Open, show that nothing was asked
    // first.
    EXPECT_EQ(rig.panel(OverlayPanel::CloseConfirm), nullptr);
    EXPECT_EQ(rig.dialogTitles, std::vector<QString>{QStringLiteral("Open")});

    EXPECT_TRUE(w.close()) << "nothing to save";
    EXPECT_EQ(rig.panel(OverlayPanel::CloseConfirm), nullptr);
}

TEST_F(WindowMarks, AStartWithAFileSentToTheKeyboardAsksNothingOnQuit)
{
    EditorMainWindow& w = start(false);
    const QString file = rig.bankFile(QStringLiteral("given.X5R"));
    w.applicationFileOpen(file);
    WindowRig::settle();
    ASSERT_EQ(fileName->getMemAPIString(), file);
    keyboard->activeSensing();
    // No Start is clicked: after the keyboard's active sensing raises the panel, the test waits up
    // to 20 s for on line with the panel gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.panel(OverlayPanel::AutoSync) != nullptr; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return online->getMemAPICurrentValue() == 1 && !rig.panel(OverlayPanel::AutoSync); }, 20000));
    WindowRig::settle();
    EXPECT_EQ(fileEdit->getMemAPICurrentValue(), 0);
    EXPECT_TRUE(find<QLabel>("lblFileEditFlag")->isHidden());
    EXPECT_TRUE(w.close());
}

TEST_F(WindowMarks, AStartWithoutTheKeyboardAsksNothingOnQuit)
{
    // With the port set to "Not Assigned" there is no keyboard and no synchronisation; the flag
    // and the mark must still agree.
    EditorSettings().setPortName(QStringLiteral("Not Assigned"));
    EditorMainWindow& w = start(true);
    WindowRig::settle();
    EXPECT_EQ(fileEdit->getMemAPICurrentValue(), 0);
    EXPECT_TRUE(find<QLabel>("lblFileEditFlag")->isHidden()) << "the mark says what the flag says";
    EXPECT_TRUE(w.close());
    EXPECT_EQ(rig.panel(OverlayPanel::CloseConfirm), nullptr);
}

TEST_F(WindowMarks, TheKeyboardsBankTakenWhileAFileIsOpenNoLongerMatchesIt)
{
    EditorMainWindow& w = start(false);
    const QString file = rig.bankFile(QStringLiteral("open.X5R"));
    w.fileOpen(file);
    WindowRig::settle();
    ASSERT_EQ(fileName->getMemAPIString(), file);
    ASSERT_EQ(fileEdit->getMemAPICurrentValue(), 0);

    // (false, true) is the same pair the window chose in the on-line test for "the keyboard's data
    // wins", so the bank taken replaces the one read from open.X5R.
    w.autoSync(false, true);
    synchronise();
    EXPECT_EQ(fileEdit->getMemAPICurrentValue(), 1);
    EXPECT_FALSE(find<QLabel>("lblFileEditFlag")->isHidden());
}

TEST_F(WindowMarks, AStoreTheKeyboardConfirmsPutsOutItsEditedMarkAndTheGlow)
{
    // Set before start, so the first synchronisation reads the keyboard as holding unstored edits.
    keyboard->keyboard().setBankEditFlag(1);
    start(true);
    synchronise();
    ASSERT_TRUE(waitForMarks({true, true, true})) << "the keyboard had edits it had not stored";

    storeFromTheEditor();
    EXPECT_TRUE(waitForMarks({false, false, false}));
    // The keyboard's own flag must also drop to 0, not just the editor's marks.
    EXPECT_TRUE(QTest::qWaitFor([&] { return keyboard->keyboard().bankEditFlag() == 0; }, 5000));
}

TEST_F(WindowMarks, AnEditSentToTheKeyboardLightsItsMarkUntilItIsStored)
{
    start(true);
    synchronise();
    storeFromTheEditor();
    ASSERT_TRUE(waitForMarks({false, false, false})) << "everything is stored";

    // Field 13 is the template name, here for template 12 of bank 0.
    rig.api->setParam(ParamAddress(0, 12, 13, -1), QStringLiteral("Stage Piano"));
    // The emulated keyboard raises its flag on receiving the edit; the marks follow from that
    // flag.
    ASSERT_TRUE(QTest::qWaitFor([&] { return keyboard->keyboard().bankEditFlag() == 1; }, 5000));
    EXPECT_TRUE(waitForMarks({true, true, true})) << "the keyboard holds an edit it has not stored";

    storeFromTheEditor();
    EXPECT_TRUE(waitForMarks({false, false, false}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return keyboard->keyboard().stored(12).templateName() == "Stage Piano"; },
                                5000));
}

TEST_F(WindowMarks, AStoreOnTheKeyboardItselfPutsOutTheMarkToo)
{
    keyboard->keyboard().setBankEditFlag(1);
    start(true);
    synchronise();
    ASSERT_TRUE(waitForMarks({true, true, true}));

    // Each output the keyboard's own Store key would send goes to the editor unasked, with no
    // Store question in between.
    for (const sim::SimOutput& out : keyboard->keyboard().userStore())
        keyboard->sendToEditor(out.bytes);
    EXPECT_TRUE(waitForMarks({false, false, false}));
}

} // namespace
