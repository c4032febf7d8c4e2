// The library page off line: its rows, importing a bank file and one of its
// templates, accepting and revoking, the clipboard, its keys and the menu
// commands it enables.
#include "tests/app/LibraryRig.h"

#include "editor/app/panels/Confirmations.h"
#include "editor/widgets/COnOffButton.h"
#include "editor/widgets/CText.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using librarytest::LibraryRig;

// Each test starts with template 6 of bank 0 named "Piano" and shown, and with fileEditFlag at 0.
// Later checks can then tell the library's copy from the current bank and see when an accept marks
// the file edited.
class LibraryView : public ::testing::Test {
protected:
    LibraryView()
    {
        lib.start();
        lib.setName(0, 6, QStringLiteral("Piano"));
        lib.api().setParam(ParamAddress(0, ParamAddress::TemplateCurrentTemplateNumber, -1, -1), 6L);
        lib.notifier("fileEditFlag")->setMemAPICurrentValue(0);
        WindowRig::settle();
    }
    EditorMainWindow& window() { return *lib.rig.window; }
    // Menu state is read from the window's actions, looked up by their menu text.
    bool enabled(const char* text) { return window().action(QString::fromUtf8(text))->isEnabled(); }
    // Page 1 is the library and page 0 the template editor, which the other tests expect after an
    // accept or a cancel.
    void showLibrary()
    {
        window().viewLibrary();
        WindowRig::settle();
        ASSERT_EQ(window().currentView(), 1);
    }

    LibraryRig lib;
};

TEST_F(LibraryView, ShowsTheCurrentBankWithNumberedRowsAndTheShownTemplateSelected)
{
    showLibrary();
    const auto& ui = lib.ui();
    // Each row shows a two-digit number one above its index, then two spaces, so row 6 reads "07
    // Piano".
    EXPECT_EQ(ui.listTemplate->rowCount(), 50);
    EXPECT_EQ(ui.listTemplate->itemText(6), QStringLiteral("07  Piano"));
    EXPECT_EQ(ui.listTemplate->itemText(0).left(4), QStringLiteral("01  "));
    EXPECT_EQ(ui.listTemplate->value(), 6);
    EXPECT_EQ(lib.name(5, 6), QStringLiteral("Piano")) << "the library bank is a copy of the current bank";
    // Nothing imported yet.
    EXPECT_FALSE(ui.listImport->isEnabled());
    // With no import file loaded, the import list and its button stay off while OK is on.
    EXPECT_FALSE(ui.btnImport->isEnabled());
    EXPECT_TRUE(ui.btnOK->isEnabled());
    EXPECT_EQ(lib.flag("libraryEditFlag"), 0);

    // A name changed in the library bank shows at once.
    lib.setName(5, 6, QStringLiteral("Grand"));
    // The list follows the library bank at once, without a settle.
    EXPECT_EQ(ui.listTemplate->itemText(6), QStringLiteral("07  Grand"));
}

TEST_F(LibraryView, ImportedTemplateReplacesTheCurrentBankOnlyWhenAccepted)
{
    showLibrary();
    lib.importFile(lib.bankFile(QStringLiteral("Set B.X5R"), QStringLiteral("File ")));
    const auto& ui = lib.ui();
    // One file dialog, titled File Select, and no message mean the file was read without
    // complaint.
    EXPECT_EQ(lib.rig.dialogTitles, std::vector<QString>{QStringLiteral("File Select")});
    EXPECT_TRUE(lib.rig.messages.empty());
    EXPECT_TRUE(ui.listImport->isEnabled());
    EXPECT_TRUE(ui.btnImport->isEnabled());
    // bankFile names template t with the prefix and t + 1, so import row 2 reads "03  File 03".
    EXPECT_EQ(ui.listImport->itemText(2), QStringLiteral("03  File 03"));
    EXPECT_EQ(ui.txtFileName->text(), QStringLiteral("Set B.X5R"));
    // Importing moves the working folder to the file's folder.
    EXPECT_EQ(QDir(window().getWorkingFolder()).absolutePath(), lib.rig.files.absolutePath());

    ui.listImport->setValue(2);
    ui.listTemplate->setValue(4);
    // The import button copies the selected import row into the selected template row of the
    // library bank only. Bank 0 waits for OK, and only libraryEditFlag is raised.
    QTest::mouseClick(ui.btnImport, Qt::LeftButton);
    EXPECT_EQ(lib.name(5, 4), QStringLiteral("File 03"));
    EXPECT_EQ(ui.listTemplate->itemText(4), QStringLiteral("05  File 03"));
    EXPECT_NE(lib.name(0, 4), QStringLiteral("File 03")) << "not before the library is accepted";
    EXPECT_EQ(lib.flag("libraryEditFlag"), 1);
    EXPECT_EQ(lib.flag("fileEditFlag"), 0);

    QTest::mouseClick(ui.btnOK, Qt::LeftButton);
    // After OK the copied row lands in bank 0 and the other rows, such as Piano, stay. The view
    // returns to the template editor showing row 4, and the edit flags swap: fileEditFlag becomes
    // 1 and libraryEditFlag 0.
    WindowRig::settle();
    EXPECT_EQ(lib.name(0, 4), QStringLiteral("File 03"));
    EXPECT_EQ(lib.name(0, 6), QStringLiteral("Piano"));
    EXPECT_EQ(window().currentView(), 0);
    EXPECT_EQ(window().templateView()->getCurrentTemplateNumber(), 4) << "the library's selection is shown";
    EXPECT_EQ(lib.flag("fileEditFlag"), 1);
    EXPECT_EQ(lib.flag("libraryEditFlag"), 0);
    EXPECT_FALSE(lib.api().getStoreFlag()) << "a plain accept stores nothing";
    EXPECT_TRUE(lib.syncArguments.empty()) << "off line nothing is sent";
}

TEST_F(LibraryView, CancelLeavesTheCurrentBankAsItWas)
{
    showLibrary();
    lib.ui().listTemplate->setValue(6);
    // Initialize on the library page resets the selected row of the library bank, giving an
    // unaccepted library change to revoke.
    window().editInitialize();
    EXPECT_NE(lib.name(5, 6), QStringLiteral("Piano"));
    EXPECT_EQ(lib.flag("libraryEditFlag"), 1);

    // Cancel drops the library bank's change: bank 0 still reads Piano, and neither edit flag is
    // left set.
    QTest::mouseClick(lib.ui().btnCancel, Qt::LeftButton);
    WindowRig::settle();
    EXPECT_EQ(window().currentView(), 0);
    EXPECT_EQ(lib.name(0, 6), QStringLiteral("Piano"));
    EXPECT_EQ(lib.flag("libraryEditFlag"), 0);
    EXPECT_EQ(lib.flag("fileEditFlag"), 0);
}

TEST_F(LibraryView, AcceptingWithoutChangesOnlySelectsTheTemplate)
{
    showLibrary();
    // A double click on a row accepts with that row.
    lib.ui().listTemplate->setValue(9);
    // A double click accepts with that row. With no library change, bank 0 is untouched, so
    // fileEditFlag stays 0 and nothing is stored.
    emit lib.ui().listTemplate->itemDoubleClick(9, 0);
    WindowRig::settle();
    EXPECT_EQ(window().currentView(), 0);
    EXPECT_EQ(window().templateView()->getCurrentTemplateNumber(), 9);
    EXPECT_EQ(lib.flag("fileEditFlag"), 0);
    EXPECT_FALSE(lib.api().getStoreFlag());
}

TEST_F(LibraryView, ACancelledFileDialogKeepsTheImportedFile)
{
    showLibrary();
    lib.importFile(lib.bankFile(QStringLiteral("first.X5R"), QStringLiteral("First ")));
    ASSERT_TRUE(lib.library()->isImportFileLoaded());

    // An empty path is the scripted dialog's cancel. The dialog still opens, so the title count
    // rises to 2, but the loaded file, its list, its name and bank 4's available flag all stay.
    lib.importFile(QString());
    EXPECT_EQ(lib.rig.dialogTitles.size(), 2u);
    EXPECT_TRUE(lib.rig.messages.empty()) << "a cancel is no missing file";
    EXPECT_TRUE(lib.library()->isImportFileLoaded());
    EXPECT_TRUE(lib.ui().listImport->isEnabled());
    EXPECT_EQ(lib.ui().listImport->itemText(0), QStringLiteral("01  First 01"));
    EXPECT_EQ(lib.ui().txtFileName->text(), QStringLiteral("first.X5R"));
    EXPECT_EQ(lib.api().getBankAvailableFlag(4), 1);
}

TEST_F(LibraryView, AFileThatIsNoBankFileShowsTheReadersMessage)
{
    showLibrary();
    const QString path = lib.rig.files.filePath(QStringLiteral("notes.X5R"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // XML content that is no bank file.
    file.write("<?xml version=\"1.0\"?><notes/>");
    file.close();

    lib.importFile(path);
    ASSERT_EQ(lib.rig.messages.size(), 1u);
    // The reader's message is shown in a critical box under the editor's title, and its text
    // begins with MsgNotEditorFile.
    EXPECT_EQ(lib.rig.messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(lib.rig.messages[0].title, QStringLiteral("ZenoA/ZenoB Remote Editor"));
    EXPECT_TRUE(lib.rig.messages[0].text.startsWith(QString::fromLatin1(EditorFile::MsgNotEditorFile)))
        << lib.rig.messages[0].text.toStdString();
    EXPECT_FALSE(lib.ui().listImport->isEnabled());
    EXPECT_FALSE(lib.ui().btnImport->isEnabled());
    // A refused file leaves bank 4 unavailable and the import controls off.
    EXPECT_EQ(lib.api().getBankAvailableFlag(4), 0);
}

TEST_F(LibraryView, PasteBringsWhatWasCopiedNotWhatTheRowHoldsNow)
{
    showLibrary();
    lib.ui().listTemplate->setValue(6);
    EXPECT_FALSE(enabled(MenuEditPaste));
    // Copy takes the row's content at that moment and enables Paste. The copied row flashes in a
    // frame one pixel larger than its rectangle on each side, which is gone after kShowMs.
    window().editCopy();
    EXPECT_TRUE(enabled(MenuEditPaste));
    EXPECT_EQ(lib.flashes(), QList<QRect>{lib.ui().listTemplate->itemRect(6).adjusted(-1, -1, 1, 1)});
    lib.advance(FlashFrame::kShowMs);
    // The copied row changes afterwards.
    lib.setName(5, 6, QStringLiteral("Renamed"));

    lib.ui().listTemplate->setValue(9);
    window().editPaste();
    // Paste brings the content held since the copy, so row 9 gets Piano even though row 6 now
    // reads Renamed.
    EXPECT_EQ(lib.name(5, 9), QStringLiteral("Piano"));
    EXPECT_EQ(lib.name(5, 6), QStringLiteral("Renamed"));
    EXPECT_EQ(lib.flag("libraryEditFlag"), 1);
    EXPECT_EQ(lib.flashes(), QList<QRect>{lib.ui().listTemplate->itemRect(9).adjusted(-1, -1, 1, 1)});
    lib.advance(FlashFrame::kShowMs);
    EXPECT_TRUE(lib.flashes().isEmpty());

    // A template copied in another editor: its numbers mean nothing here.
    RemoteMemAPI other;
    while (other.getQuantityOfBank() < 6)
        other.createBank();
    other.setParam(librarytest::nameOf(5, 9), QStringLiteral("Elsewhere"));
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(TemplateMimeType), EditorData::getTemplateMimeData(&other, 5, 9));
    // The clipboard takes ownership of data, so the test does not delete it.
    QApplication::clipboard()->setMimeData(data);
    lib.ui().listTemplate->setValue(30);
    window().editPaste();
    EXPECT_EQ(lib.name(5, 30), QStringLiteral("Elsewhere"));
    EXPECT_EQ(lib.name(5, 9), QStringLiteral("Piano"));
}

TEST_F(LibraryView, ReturnAcceptsAndEscapeRevokesWithAVisiblePress)
{
    showLibrary();
    lib.ui().listTemplate->setValue(6);
    window().editInitialize();
    // Escape first shows Cancel pressed and acts only after EmulatedPressMs on the rig's clock, so
    // the view is still the library right after the key.
    QTest::keyClick(lib.ui().listTemplate, Qt::Key_Escape);
    EXPECT_TRUE(lib.ui().btnCancel->isDown());
    EXPECT_EQ(window().currentView(), 1) << "the press shows first";
    lib.advance(EditorLibrary::EmulatedPressMs);
    EXPECT_FALSE(lib.ui().btnCancel->isDown());
    EXPECT_EQ(window().currentView(), 0);
    EXPECT_EQ(lib.name(0, 6), QStringLiteral("Piano"));

    showLibrary();
    lib.ui().listTemplate->setValue(6);
    window().editInitialize();
    // Return accepts in the same way, so bank 0 row 6 takes the initialized content.
    QTest::keyClick(lib.ui().listTemplate, Qt::Key_Return);
    lib.advance(EditorLibrary::EmulatedPressMs);
    EXPECT_EQ(window().currentView(), 0);
    EXPECT_NE(lib.name(0, 6), QStringLiteral("Piano"));
}

TEST_F(LibraryView, KeysAreTheConfirmationsWhileOneIsOpen)
{
    showLibrary();
    window().editResetFactory();
    WindowRig::settle();
    auto* panel = qobject_cast<ResetPanel*>(lib.rig.panel(OverlayPanel::FactorysetConfirm));
    ASSERT_NE(panel, nullptr);
    // While the reset confirmation is open, Escape neither presses Cancel nor leaves the library.
    // Once the panel is cancelled, the same key revokes again.
    QTest::keyClick(lib.ui().listTemplate, Qt::Key_Escape);
    lib.advance(EditorLibrary::EmulatedPressMs);
    EXPECT_FALSE(lib.ui().btnCancel->isDown());
    EXPECT_EQ(window().currentView(), 1) << "the library's Escape is off under the panel";

    QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
    WindowRig::settle();
    ASSERT_EQ(lib.rig.panel(OverlayPanel::FactorysetConfirm), nullptr);
    QTest::keyClick(lib.ui().listTemplate, Qt::Key_Escape);
    lib.advance(EditorLibrary::EmulatedPressMs);
    EXPECT_EQ(window().currentView(), 0) << "and back once it closed";
}

TEST_F(LibraryView, MenuCommandsFollowThePageShown)
{
    // The template editor: no import; the resets are offered.
    EXPECT_FALSE(enabled(MenuFileImportTemplate));
    // On the template editor, the stored and factory resets are on. The start-up restore stays off
    // until banks 2 and 3 are flagged available.
    EXPECT_TRUE(enabled(MenuEditResetStored));
    EXPECT_TRUE(enabled(MenuEditResetFactory));
    EXPECT_FALSE(enabled(MenuEditRestoreHW)) << "nothing was received from a keyboard";

    showLibrary();
    // On the library page, import is offered and the file commands New, Open and Save are off.
    // Paste stays off until something has been copied.
    EXPECT_TRUE(enabled(MenuFileImportTemplate));
    EXPECT_FALSE(enabled(MenuFileNew));
    EXPECT_FALSE(enabled(MenuFileOpen));
    EXPECT_FALSE(enabled(MenuFileSave));
    EXPECT_TRUE(enabled(MenuEditCopy));
    EXPECT_TRUE(enabled(MenuEditInitialize));
    EXPECT_FALSE(enabled(MenuEditPaste));

    // With the import list selected the library has nothing to copy into.
    lib.importFile(lib.bankFile(QStringLiteral("b.X5R"), QStringLiteral("B ")));
    lib.library()->setSelectedBank(lib.ui().listImport);
    // Selecting the import list makes bank 4 the selected bank, which turns off Copy, Initialize
    // and OK. Selecting the template list again turns OK back on.
    EXPECT_EQ(lib.library()->getBankNumber(), 4);
    EXPECT_FALSE(enabled(MenuEditCopy));
    EXPECT_FALSE(enabled(MenuEditInitialize));
    EXPECT_FALSE(lib.ui().btnOK->isEnabled());
    lib.library()->setSelectedBank(lib.ui().listTemplate);
    EXPECT_TRUE(lib.ui().btnOK->isEnabled());

    // Banks 2 and 3 hold what a keyboard sent at start-up.
    lib.api().setBankAvailableFlag(1, 2);
    lib.api().setBankAvailableFlag(1, 3);
    window().updatesMenuEnabled();
    EXPECT_TRUE(enabled(MenuEditRestoreHW));
}

TEST_F(LibraryView, ThePreviewNamesTheSelectedTemplatesKnobs)
{
    // Knob values are set in bank 0 before the library opens, so the preview shows them through
    // the library bank's copy.
    lib.api().setParam(ParamAddress(0, 6, 0, ParamAddress::ParamCCNumber), 74L);
    lib.api().setParam(ParamAddress(0, 6, 0, ParamAddress::ParamDisplayName), QStringLiteral("Cutoff"));
    lib.api().setParam(ParamAddress(0, 6, 11, ParamAddress::ParamCCNumber), 7L);
    showLibrary();
    // No host chosen: CC number and display name, no instrument line.
    EXPECT_EQ(lib.ui().txtKnob[0]->text(), QStringLiteral("CC074\nCutoff"));
    EXPECT_TRUE(lib.ui().txtKnob[11]->text().startsWith(QStringLiteral("CC007\n")));
    EXPECT_FALSE(lib.ui().txtVSTi->isVisible());
    EXPECT_FALSE(lib.ui().lblRemote->isVisible());

    // The preview follows the selection and the values.
    lib.ui().listTemplate->setValue(7);
    // Changing the library bank's row 7 after selecting it updates knob 0's text without any
    // further step.
    lib.api().setParam(ParamAddress(5, 7, 0, ParamAddress::ParamDisplayName), QStringLiteral("Attack"));
    EXPECT_TRUE(lib.ui().txtKnob[0]->text().endsWith(QStringLiteral("\nAttack")));
}

TEST_F(LibraryView, TheListsContextMenuOffersTheEditCommandsAtTheSelectedRow)
{
    showLibrary();
    CListView* list = lib.ui().listTemplate;
    list->setValue(6);
    QStringList seen;
    QPoint shownAt;
    // The checks after sendEvent rely on this zero-delay timer running while the menu is open,
    // that is, on the menu blocking in its own loop. The timer records each action as text,
    // shortcut and state, triggers the third one, Initialize Template, and closes the menu.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            ADD_FAILURE() << "no menu open";
            return;
        }
        shownAt = menu->pos();
        for (QAction* action : menu->actions())
            seen << action->text() + QLatin1Char('|') + action->shortcut().toString() + QLatin1Char('|')
                    + (action->isEnabled() ? "on" : "off");
        menu->actions().value(2)->trigger();
        menu->close();
    });
    // From the keyboard's menu key: at the selected row.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0), list->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(list, &event);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("&Copy|Ctrl+C|on"), QStringLiteral("&Paste|Ctrl+V|off"),
                                 QStringLiteral("Initialize Template||on")}));
    EXPECT_EQ(shownAt, list->mapToGlobal(list->itemRect(6).center()));
    EXPECT_NE(lib.name(5, 6), QStringLiteral("Piano")) << "Initialize Template chosen";
    EXPECT_EQ(lib.flag("libraryEditFlag"), 1);
}

} // namespace
