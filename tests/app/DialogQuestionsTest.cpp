// The save question and the other questions over a window with a stand-in
// template view: what each answer does, their texts and keys.
#include "tests/app/WindowStandIns.h"

#include "editor/app/panels/About.h"
#include "editor/app/panels/Confirmations.h"
#include "editor/app/panels/PortMessages.h"
#include "editor/widgets/COnOffButton.h"
#include "editor/widgets/CText.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// YesSaveFails is a Yes click with the rig's view set so that its save fails.
enum class Answer { Yes, YesSaveFails, No, Cancel, Close };

// One row per action and answer. fileEditAfter is the fileEditFlag value expected once the answer
// has been handled.
struct QuestionCase {
    const char* what;
    int action; // 0 quit, 1 new, 2 open
    Answer answer;
    bool saved;          // the bank was saved
    bool windowClosed;
    bool newFile;        // the new-file step ran
    bool openDialog;     // the open dialog ran
    int fileEditAfter;
};

class SaveQuestion : public ::testing::TestWithParam<QuestionCase> {};

// Raises the edited flag, starts the action, checks that the save question appears and locks
// closing, clicks the answer, and then checks every expected effect.
TEST_P(SaveQuestion, AnswerDoesWhatWasInterruptedOnlyWhenItShould)
{
    const QuestionCase& c = GetParam();
    WindowRig rig;
    EditorMainWindow& w = rig.start(false);
    w.show();
    // The view's save fails only for YesSaveFails.
    rig.view->saveSucceeds = c.answer != Answer::YesSaveFails;
    CSimpleNotifier* edited = rig.notifier("fileEditFlag");
    // With the edited flag at 1, each action asks before it goes ahead.
    edited->setMemAPICurrentValue(1);
    // The count is taken before the action, so newFile is checked as an increase.
    const int inits = rig.view->editBufferInits;

    if (c.action == 0)
        EXPECT_FALSE(w.close());
    else if (c.action == 1)
        w.fileNew();
    else
        w.fileOpen();
    auto* question = qobject_cast<CloseConfirm*>(rig.panel(OverlayPanel::CloseConfirm));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->action(), c.action);
    EXPECT_EQ(question->questionText(), QStringLiteral(" Save changes?"));
    EXPECT_TRUE(w.overlayHost()->isCloseLocked());

    switch (c.answer) {
    case Answer::Yes:
    case Answer::YesSaveFails:
        question->yesButton()->click();
        break;
    case Answer::No:
        question->noButton()->click();
        break;
    case Answer::Cancel:
        question->cancelButton()->click();
        break;
    case Answer::Close:
        question->closeButton()->click();
        break;
    }
    WindowRig::settle();

    // After any answer the question is gone, and the close lock is released.
    EXPECT_EQ(rig.panel(OverlayPanel::CloseConfirm), nullptr) << "no second question";
    EXPECT_FALSE(w.overlayHost()->isCloseLocked());
    EXPECT_EQ(rig.view->saves > 0, c.saved);
    EXPECT_EQ(w.isClosing(), c.windowClosed);
    // A closed window must also be hidden.
    EXPECT_EQ(!w.isVisible(), c.windowClosed);
    EXPECT_EQ(rig.view->editBufferInits > inits, c.newFile);
    EXPECT_EQ(!rig.dialogTitles.empty(), c.openDialog);
    EXPECT_EQ(edited->getMemAPICurrentValue(), c.fileEditAfter);
}

// For example, quit_yes_save_fails saves but keeps the window open with the flag still at 1, while
// new_no skips the save and still starts the new file.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveQuestion,
    ::testing::Values(
        // The test's save does not clear the flag; the real view's does.
        QuestionCase{"quit_yes", 0, Answer::Yes, true, true, false, false, 0},
        QuestionCase{"quit_yes_save_fails", 0, Answer::YesSaveFails, true, false, false, false, 1},
        QuestionCase{"quit_no", 0, Answer::No, false, true, false, false, 0},
        QuestionCase{"quit_cancel", 0, Answer::Cancel, false, false, false, false, 1},
        QuestionCase{"quit_close", 0, Answer::Close, false, false, false, false, 1},
        QuestionCase{"new_yes", 1, Answer::Yes, true, false, true, false, 0},
        QuestionCase{"new_yes_save_fails", 1, Answer::YesSaveFails, true, false, false, false, 1},
        QuestionCase{"new_no", 1, Answer::No, false, false, true, false, 0},
        QuestionCase{"new_cancel", 1, Answer::Cancel, false, false, false, false, 1},
        // The open dialog is cancelled here: the flag stays raised.
        QuestionCase{"open_no_dialog_cancelled", 2, Answer::No, false, false, false, true, 1},
        QuestionCase{"open_yes_save_fails", 2, Answer::YesSaveFails, true, false, false, false, 1},
        QuestionCase{"open_cancel", 2, Answer::Cancel, false, false, false, false, 1}),
    [](const auto& info) { return std::string(info.param.what); });

// Fixture with the window active, so key clicks reach the question, and with the bank marked
// edited.
class OpenQuestion : public ::testing::Test {
protected:
    OpenQuestion() : w(rig.start(false))
    {
        w.show();
        w.activateWindow();
        // Keys are delivered only to the active window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        edited = rig.notifier("fileEditFlag");
        fileName = rig.notifier("fileName");
        edited->setMemAPICurrentValue(1);
    }
    // Presses the key in the question and lets its visible press end.
    void press(Qt::Key key)
    {
        auto* question = qobject_cast<CloseConfirm*>(rig.panel(OverlayPanel::CloseConfirm));
        ASSERT_NE(question, nullptr);
        // The manual clock lets advancing by kEmulatedPressMs end the key's visible press without
        // waiting in real time.
        question->setClock(clock);
        QTest::keyClick(question, key);
        clock.advanceMs(EditorOverlap::kEmulatedPressMs);
        WindowRig::settle();
    }

    // rig is declared before w because w is bound to the result of rig.start in the initializer
    // list, and members are built in declaration order.
    WindowRig rig;
    EditorMainWindow& w;
    zeno::ManualClock clock;
    CSimpleNotifier* edited = nullptr;
    CSimpleNotifier* fileName = nullptr;
};

// Answering N neither saves nor asks again. It shows the Open dialog once, loads the chosen file,
// clears the flag and posts no message.
TEST_F(OpenQuestion, NRunsTheOpenDialogWithoutSavingAndOpensTheChosenFileWithoutAskingAgain)
{
    rig.dialogAnswer = rig.bankFile(QStringLiteral("chosen.X5R"));
    w.fileOpen();
    press(Qt::Key_N);
    EXPECT_EQ(rig.view->saves, 0);
    EXPECT_EQ(rig.dialogTitles, std::vector<QString>{QStringLiteral("Open")});
    EXPECT_EQ(fileName->getMemAPIString(), rig.dialogAnswer);
    EXPECT_EQ(edited->getMemAPICurrentValue(), 0);
    EXPECT_EQ(rig.panel(OverlayPanel::CloseConfirm), nullptr);
    EXPECT_TRUE(rig.messages.empty());
}

// When the chosen file fails to load, an error panel appears, the flag stays at 1 and no file name
// is set.
TEST_F(OpenQuestion, AFileThatFailsToLoadKeepsTheUnsavedChangesMarked)
{
    rig.dialogAnswer = rig.files.filePath(QStringLiteral("broken.X5R"));
    {
        QFile broken(rig.dialogAnswer);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a bank");
    }
    w.fileOpen();
    press(Qt::Key_N);
    EXPECT_NE(w.findChild<FileOpenError*>(), nullptr) << "the file is named in the editor's panel";
    EXPECT_EQ(edited->getMemAPICurrentValue(), 1) << "the changes are still unsaved";
    EXPECT_TRUE(fileName->getMemAPIString().isEmpty());
    EXPECT_EQ(rig.panel(OverlayPanel::CloseConfirm), nullptr) << "asked once only";
}

// A file handed over by the desktop is kept while the question is showing, and after N it is
// loaded with no dialog.
TEST_F(OpenQuestion, AFileFromTheDesktopIsRememberedAndOpenedWithoutADialog)
{
    const QString file = rig.bankFile(QStringLiteral("desktop.X5R"));
    w.applicationFileOpen(file);
    ASSERT_NE(rig.panel(OverlayPanel::CloseConfirm), nullptr);
    press(Qt::Key_N);
    EXPECT_TRUE(rig.dialogTitles.empty());
    EXPECT_EQ(fileName->getMemAPIString(), file);
    EXPECT_EQ(edited->getMemAPICurrentValue(), 0);
}

// Escape closes the question without saving. Y saves, and when the save fails, no Open dialog
// follows.
TEST_F(OpenQuestion, EscapeClosesTheQuestionAndYKeySaves)
{
    w.fileOpen();
    press(Qt::Key_Escape);
    EXPECT_EQ(rig.panel(OverlayPanel::CloseConfirm), nullptr);
    EXPECT_EQ(rig.view->saves, 0);
    w.fileOpen();
    rig.view->saveSucceeds = false;
    press(Qt::Key_Y);
    EXPECT_EQ(rig.view->saves, 1);
    EXPECT_TRUE(rig.dialogTitles.empty());
}

TEST(OtherQuestions, TheirTextsPicturesAndAnswers)
{
    WindowRig rig;
    EditorMainWindow& w = rig.start(false);
    w.show();

    w.viewStore();
    auto* store = qobject_cast<StoreConfirm*>(rig.panel(OverlayPanel::StoreConfirm));
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->questionText(), QStringLiteral("Are you sure?"));
    // The store question offers only yes and no.
    EXPECT_EQ(store->cancelButton(), nullptr);
    store->noButton()->click();
    WindowRig::settle();
    EXPECT_EQ(rig.panel(OverlayPanel::StoreConfirm), nullptr);

    w.helpAbout();
    auto* about = qobject_cast<About*>(rig.panel(OverlayPanel::About));
    ASSERT_NE(about, nullptr);
    ASSERT_EQ(about->lines().size(), 3);
    EXPECT_EQ(about->lines()[0], QStringLiteral("ZenoA/ZenoB Remote Editor Ver.1.0.3"));
    EXPECT_EQ(about->windowTitle(), QStringLiteral("ZenoA/ZenoB Remote Editor"));
    about->closeButton()->click();
    WindowRig::settle();

    // Parented to the window. Creating it is enough to lock closing.
    ExitAnywayConfirm* exit = new ExitAnywayConfirm(&w);
    EXPECT_EQ(exit->questionText(), QStringLiteral("Unsaved changes. Exit anyway?"));
    EXPECT_TRUE(w.overlayHost()->isCloseLocked());
    // The library flag is raised first, so the test can show that Yes clears it.
    rig.notifier("libraryEditFlag")->setMemAPICurrentValue(1);
    exit->yesButton()->click();
    WindowRig::settle();
    EXPECT_TRUE(w.isClosing());
    EXPECT_EQ(rig.notifier("libraryEditFlag")->getMemAPICurrentValue(), 0);
}

// Each reset panel names its picture and has an OK button. Cancelling all three must bring the
// window's lock count back to zero.
TEST(OtherQuestions, TheResetQuestionsShowTheirPictures)
{
    WindowRig rig;
    EditorMainWindow& w = rig.start(false);
    const std::pair<ResetPanel*, const char*> panels[] = {
        {new ResetStoredConfirm(&w), "picture.resetStored"},
        {new RestoreHWConfirm(&w), "picture.restoreHW"},
        {new FactorysetConfirm(&w), "picture.factorySet"},
    };
    for (const auto& [panel, picture] : panels) {
        EXPECT_EQ(panel->pictureName(), QString::fromLatin1(picture));
        EXPECT_NE(panel->okButton(), nullptr);
        panel->cancelButton()->click();
    }
    WindowRig::settle();
    EXPECT_EQ(w.lockCount(), 0);
}

} // namespace
