// The main window's commands: files, editing, views, help, closing, and the
// message boxes.
#include "editor/app/EditorMainWindow.h"

#include "editor/app/EditorConstants.h"
#include "editor/app/EditorFolders.h"
#include "editor/app/EditorMainWindowRules.h"
#include "editor/app/panels/ManualReader.h"
#include "editor/app/panels/PortMessages.h"
#include "editor/file/EditorFile.h"
#include "editor/memory/RemoteMemAPI.h"
#include "editor/widgets/COnOffButton.h"
#include "editor/widgets/CSimpleNotifier.h"
#include "editor/widgets/OverlayHost.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QStackedWidget>

// Fills in each seam the caller left empty with the desktop's own behaviour (URL opening, the file
// dialog, a modal message box); any seam already set is kept as given.
EditorWindowSeams completeSeams(EditorWindowSeams seams)
{
    if (!seams.openUrl)
        seams.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    if (!seams.openFileName)
        seams.openFileName = [](QWidget* parent, const QString& title, const QString& folder, const QString& filter) {
            return QFileDialog::getOpenFileName(parent, title, folder, filter);
        };
    if (!seams.messageBox)
        seams.messageBox = [](QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                              QMessageBox::StandardButtons buttons) {
            QMessageBox box(icon, title, text, buttons, parent);
            // exec() returns the clicked standard button as an int, so casting it back gives the
            // button itself.
            return static_cast<QMessageBox::StandardButton>(box.exec());
        };
    return seams;
}

int EditorMainWindow::fileEditFlag() const
{
    // The code treats a value of 1 as unsaved changes to the open file. New, Open and closing all
    // compare against 1 before they ask the save question.
    return m_notifyFileEdit->getMemAPICurrentValue();
}

void EditorMainWindow::setFileEditFlag(int value)
{
    m_notifyFileEdit->setMemAPICurrentValue(value);
}

void EditorMainWindow::updatesMenuEnabled()
{
    // Before any actions exist there is nothing to enable.
    if (m_actions.isEmpty())
        return;
    MenuInputs in;
    in.view = m_view;
    in.libraryAvailable = bool(m_parts.libraryView);
    // Copy, paste and initialise come only from the view that is shown (1 for the library, 0 for
    // the template editor). In any other case they keep MenuInputs' defaults.
    if (m_libraryView && m_view == 1) {
        in.canCopy = m_libraryView->canCopy();
        in.canPaste = m_libraryView->canPaste();
        in.canInitialize = m_libraryView->canInitialize();
    }
    if (m_templateView && m_view == 0) {
        in.canSaveBank = m_templateView->canSaveBank();
        in.canSaveBankAs = m_templateView->canSaveBankAs();
        in.canCopy = m_templateView->canCopy();
        in.canPaste = m_templateView->canPaste();
        in.canInitialize = m_templateView->canInitialize();
    }
    in.otherHostChosen = isOsterbyDAW();
    in.online = m_api->isONLINE();
    in.bankEdited = m_notifyBankEdit->getMemAPICurrentValue() != 0;
    // The two banks count only when both report the available flag 1. Either one missing makes the
    // whole input false.
    in.banks2And3Available = m_api->getBankAvailableFlag(2) == 1 && m_api->getBankAvailableFlag(3) == 1;
    in.presetBankAvailable = m_presetLoaded && m_api->getBankAvailableFlag(8) == 1;
    in.canUndo = m_api->canUndo();
    in.canRedo = m_api->canRedo();
    in.locked = undoLocked();
    in.panelOpen = m_host->lockCount() > 0;
    // The enabled state of each named command comes from menuState. The loop below first sets
    // every action from the panel lock alone, and the named ones are then overwritten.
    const MenuState s = menuState(in);
    // Commands the rules do not name (the view's) follow the panels alone.
    for (QAction* a : std::as_const(m_actions))
        a->setEnabled(!in.panelOpen);
    // Looks the action up by its menu text. A text with no matching action is skipped rather than
    // dereferenced.
    const auto set = [this](const char* text, bool on) {
        if (QAction* a = action(QString::fromUtf8(text)))
            a->setEnabled(on);
    };
    set(MenuFileNew, s.fileNew);
    set(MenuFileOpen, s.fileOpen);
    set(MenuFileSave, s.fileSave);
    set(MenuFileSaveAs, s.fileSaveAs);
    set(MenuFileImportTemplate, s.importTemplate);
    set(MenuFileSetup, s.setup);
    set(MenuFileVSTiDatabaseFullScan, s.vstiDatabase);
    set(MenuFileVSTiDatabaseUpdate, s.vstiDatabase);
    // The VSTi submenu follows the same rule as its two entries, so it cannot open with both of
    // them disabled.
    m_vstiMenu->setEnabled(s.vstiDatabase);
    set(MenuEditCopy, s.copy);
    set(MenuEditPaste, s.paste);
    set(MenuEditInitialize, s.initialize);
    set(MenuEditResetStored, s.resetStored);
    set(MenuEditRestoreHW, s.restoreHW);
    set(MenuEditResetFactory, s.resetFactory);
    set(MenuEditUndo, s.undo);
    set(MenuEditRedo, s.redo);
}

// ---- Files --------------------------------------------------------------------

void EditorMainWindow::fileNew()
{
    // New works only in the template view and only while no panel holds the window.
    if (m_view != 0 || m_host->lockCount() > 0)
        return;
    // With unsaved edits, the choice goes to the save question and carries NextActionNew.
    // Otherwise the buffer is cleared at once.
    if (fileEditFlag() != 1)
        executefileNew();
    else
        closeConfirm(NextActionNew);
}

void EditorMainWindow::executefileNew()
{
    // The on-line state is read before it is switched off, because the synchronisation below
    // depends on it.
    const bool wasOnline = m_api->isONLINE();
    m_api->setONLINEstate(0);
    if (m_templateView)
        m_templateView->initializeEditBuffer();
    m_api->clearUndoHistory();
    m_notifyTemplateNumber->setMemAPICurrentValue(0);
    // If the keyboard was on line, the cleared buffer is synchronised at once: autoSync(true,
    // true) sends the editor's data for the edit buffers only. The store flag is then raised.
    if (wasOnline) {
        autoSync(true, true);
        m_api->setStoreFlag(true);
    }
    // The file name is emptied and the edit flag ends at 0, so the fresh buffer counts as an
    // unsaved-free, nameless file.
    m_notifyFileName->setMemAPIString(QString());
    setFileEditFlag(0);
    updatesMenuEnabled();
}

void EditorMainWindow::fileOpen()
{
    if (m_host->lockCount() > 0)
        return;
    if (fileEditFlag() != 1)
        selectFileOpen();
    else
        closeConfirm(NextActionOpen);
}

bool EditorMainWindow::selectFileOpen()
{
    if (m_view != 0)
        return false;
    // Called as the answer to the save question the path is opened now,
    // without a second question; only a successful load clears the flag.
    const bool answered = m_host->panel(OverlayPanel::CloseConfirm) != nullptr;
    // std::exchange takes the pending path and empties the member in one step. A path left by
    // fileOpen(path) is therefore used once and never offered to a later Open.
    QString path = std::exchange(m_pendingOpenPath, QString());
    if (path.isEmpty())
        path = m_seams.openFileName(this, QStringLiteral("Open"), getWorkingFolder(),
                                    QString::fromLatin1(EditorOpenFileFilter));
    if (path.isEmpty())
        return false;
    if (!answered) {
        // May ask first or wait for the keyboard: true only when it is open now.
        fileOpen(path);
        // fileOpen may defer the path or ask the save question, so success is read back from the
        // state. For example, a path stored for after a synchronisation leaves the file name
        // unchanged, and the result is false.
        return !path.isEmpty() && m_notifyFileName->getMemAPIString() == path && fileEditFlag() != 1;
    }
    const bool opened = openFile(path);
    if (opened)
        setFileEditFlag(0);
    return opened;
}

void EditorMainWindow::fileOpen(const QString& path)
{
    // A path can end three ways: deferred while a panel or synchronisation blocks, parked behind
    // the save question, or opened at once.
    if (m_view != 0 || path.isEmpty())
        return;
    // The request flag is raised only when a synchronisation is the blocker. The path waits in
    // m_deferredOpenPath until lockCountChanged or runDeferredFileOpen retries it.
    if (m_api->needToWaitAutoSyncDone() || m_host->lockCount() > 0) {
        // Kept until the last panel closes or the synchronisation ends.
        m_api->setFileOpenRequestFlag(m_api->needToWaitAutoSyncDone());
        m_deferredOpenPath = path;
        return;
    }
    if (fileEditFlag() == 1) {
        // selectFileOpen takes this path back when the question is answered, so the dialog is not
        // shown a second time.
        m_pendingOpenPath = path;
        closeConfirm(NextActionOpen);
        return;
    }
    openFile(path);
}

namespace {

// Over whatever is open (the save question that led here closes under it);
// the window stays locked until it is read.
void showFileOpenError(EditorMainWindow* window, const QString& path, const QString& error)
{
    // Only one error panel is shown at a time; an earlier one is closed first.
    if (auto* earlier = window->findChild<FileOpenError*>())
        earlier->close();
    auto* panel = new FileOpenError(window, path, error);
    panel->move(EditorViewPos);
    panel->raise();
    panel->show();
    panel->setFocus();
}

// One reader: asked again, the open one comes to the front.
void showManualReader(EditorMainWindow* window, const QString& page)
{
    // An existing reader is reused as it is. The page argument only matters when the reader is
    // first created.
    auto* reader = window->findChild<ManualReader*>();
    if (!reader)
        reader = new ManualReader(page, window);
    reader->show();
    reader->raise();
    reader->activateWindow();
}

} // namespace

bool EditorMainWindow::openFile(const QString& path)
{
    // A missing file is reported before the loader or the undo history is touched.
    if (!QFileInfo::exists(path)) {
        showFileOpenError(this, path, QString::fromLatin1(EditorFile::MsgFileNotFound));
        return false;
    }
    QString error;
    // Raising the edit flag is denied during the load, so writing the loaded bank into memory does
    // not mark the file as edited.
    m_api->denyToRaiseFileEditFlag();
    const bool loaded = EditorFile::load(m_api, 1, path, true, &error);
    m_api->allowToRaiseFileEditFlag();
    if (loaded) {
        // The steps belong to the bank that was there before.
        m_api->clearUndoHistory();
        m_notifyFileName->setMemAPIString(path);
        setWorkingFolder(path);
        // When on line, the window goes off line and starts a full synchronisation that sends the
        // editor's data (editBuffersOnly false). It also asks for the store to flash.
        if (m_api->isONLINE()) {
            m_api->setONLINEstate(0);
            autoSync(true, false);
            m_api->setStoreToFlashSendingFlag(true);
        }
    } else {
        showFileOpenError(this, path, error);
    }
    // The template view is shown, and the menus refreshed, whether or not the load succeeded.
    viewTemplate();
    updatesMenuEnabled();
    return loaded;
}

void EditorMainWindow::applicationFileOpen(const QString& path)
{
    // startup is true only on the first call, since the checked flag is set straight after.
    const bool startup = !m_startupFileChecked;
    m_startupFileChecked = true;
    if (!QFileInfo::exists(path)) {
        critical(QString::fromLatin1(EditorName), QString::fromLatin1(EditorFile::MsgFileNotFound));
        // A start with a file that is not there synchronises as a start
        // without one.
        if (startup && !m_noFileGiven) {
            // This happens once, and only at start-up. autoSync(false, true) then fetches the edit
            // buffers without sending anything, and only if a route is open.
            m_noFileGiven = true;
            if (m_routeOpen)
                autoSync(false, true);
        }
        return;
    }
    // A path given relative to the current directory is made absolute before it is stored as the
    // file name and working folder.
    fileOpen(QFileInfo(path).absoluteFilePath());
}

bool EditorMainWindow::fileSaveBank()
{
    // Returns false outside the template view, so callers can treat it as a save that did not
    // happen.
    if (m_view != 0 || !m_templateView)
        return false;
    return m_templateView->saveBank();
}

void EditorMainWindow::fileSaveBankAs()
{
    if (m_view == 0 && m_templateView)
        m_templateView->saveBankAs();
}

void EditorMainWindow::fileImportTemplate()
{
    // Import belongs to the library view, and is refused while a panel holds the window.
    if (m_view == 1 && m_libraryView && m_host->lockCount() == 0)
        m_libraryView->importBank();
}

QString EditorMainWindow::openFileName(const QString& title, const QString& folder, const QString& filter)
{
    return m_seams.openFileName(this, title, folder, filter);
}

QString EditorMainWindow::getWorkingFolder() const
{
    return m_settings.getWorkingFolder();
}

void EditorMainWindow::setWorkingFolder(const QString& folder)
{
    m_settings.setWorkingFolder(folder);
}

// ---- Editing and views ----------------------------------------------------------

void EditorMainWindow::editCopy()
{
    // Each edit command acts only on the view that is shown, and only when that view allows it.
    // Otherwise it does nothing, even if a shortcut reached it.
    if (m_view == 0 && m_templateView && m_templateView->canCopy())
        m_templateView->copyKnob();
    else if (m_view == 1 && m_libraryView && m_libraryView->canCopy())
        m_libraryView->copyTemplate();
}

void EditorMainWindow::editPaste()
{
    if (m_view == 0 && m_templateView && m_templateView->canPaste())
        m_templateView->pasteKnob();
    else if (m_view == 1 && m_libraryView && m_libraryView->canPaste())
        m_libraryView->pasteTemplate();
}

void EditorMainWindow::editInitialize()
{
    if (m_view == 0 && m_templateView && m_templateView->canInitialize())
        m_templateView->initializeTemplate();
    else if (m_view == 1 && m_libraryView && m_libraryView->canInitialize())
        m_libraryView->initializeTemplate();
}

bool EditorMainWindow::undoLocked() const
{
    // Values written back during a transfer would interleave with its
    // messages; a panel holds the window until it is answered.
    return m_host->lockCount() > 0 || m_api->isBulkTransmitPending() || m_api->isBulkReceivePending()
        || m_api->needToWaitAutoSyncDone();
}

namespace {
// The state line's text an undo or redo put there, so that the next one can
// take it away without hiding what else the line came to say.
constexpr char UndoNoteProperty[] = "undoNote";

// Zero or negative counts give an empty note. One gives the singular text. Larger counts fill the
// plural text through arg(), so 3 skipped steps put 3 into its placeholder.
QString skippedNote(bool undoing, int skipped)
{
    if (skipped <= 0)
        return QString();
    if (skipped == 1)
        return QString::fromLatin1(undoing ? StateUndoSkippedOne : StateRedoSkippedOne);
    return QString::fromLatin1(undoing ? StateUndoSkippedMany : StateRedoSkippedMany).arg(skipped);
}

// The window's parts a replay needs. view may be null, and the remaining members are used without
// checks.
struct ReplayParts {
    RemoteMemAPI* api;
    TemplateViewFace* view;
    CSimpleNotifier* templateNumber;
    QLabel* stateLine;
};

void replayUserStep(bool undoing, const ReplayParts& parts)
{
    RemoteMemAPI* api = parts.api;
    // The step is taken back where the musician can see it: its template
    // and knob are shown first.
    if (parts.view) {
        const int shown = parts.templateNumber->getMemAPICurrentValue();
        const int knob = parts.view->shownKnob();
        // The API reports where the step lies relative to the template and knob now shown. A
        // negative field means there is nothing to move to.
        const UndoStep::Place place = undoing ? api->undoPlace(shown, knob) : api->redoPlace(shown, knob);
        if (place.templ >= 0 && place.templ != shown) {
            // Looking at another template is no change of the bank.
            api->denyToRaiseFileEditFlag();
            parts.templateNumber->setMemAPICurrentValue(place.templ);
            api->allowToRaiseFileEditFlag();
        }
        if (place.knob >= 0 && place.knob != knob)
            parts.view->showKnob(place.knob);
    }
    int skipped = 0;
    // When undo or redo does nothing, the state line is left exactly as it was. skipped counts the
    // steps the API passed over.
    if (!(undoing ? api->undo(&skipped) : api->redo(&skipped)))
        return;
    QLabel* line = parts.stateLine;
    const QString note = skippedNote(undoing, skipped);
    if (!note.isEmpty()) {
        line->setText(note);
        // The property remembers the note, so a later replay can tell its own text from the
        // keyboard messages that share this line.
        line->setProperty(UndoNoteProperty, note);
        line->show();
    } else if (line->text() == line->property(UndoNoteProperty).toString() && !line->text().isEmpty()) {
        line->clear();
        line->hide();
    }
}
} // namespace

// The shortcut reaches the window while the menu is closed, so the command
// asks the rules again.
void EditorMainWindow::editUndo()
{
    // The state line passed here is m_keyboardState, the same label that showKeyboardState writes.
    if (m_view == 0 && !undoLocked())
        replayUserStep(true, {m_api, m_templateView, m_notifyTemplateNumber, m_keyboardState});
}

void EditorMainWindow::editRedo()
{
    if (m_view == 0 && !undoLocked())
        replayUserStep(false, {m_api, m_templateView, m_notifyTemplateNumber, m_keyboardState});
}

void EditorMainWindow::viewTemplate()
{
    // Already shown: no resize, focus change or menu refresh.
    if (m_view == 0)
        return;
    m_view = 0;
    m_stack->setCurrentIndex(0);
    updateWindowSize();
    if (m_templateView)
        m_templateView->focusKnob();
    updatesMenuEnabled();
}

void EditorMainWindow::viewLibrary()
{
    if (m_view == 1 || !libraryView())
        return;
    // The library bank is set up and given the template view's current template (0 without a
    // template view) before the list is rebuilt and shown.
    m_api->setupLibraryBank();
    m_libraryView->setCurrentTemplateNumber(m_templateView ? m_templateView->getCurrentTemplateNumber() : 0);
    m_libraryView->updateLibrary();
    m_view = 1;
    updateWindowSize();
    m_stack->setCurrentIndex(1);
    m_libraryView->focusList();
    updatesMenuEnabled();
}

// The template the resets show afterwards: the one shown in the template
// editor, or the library's selection.
int EditorMainWindow::resetTemplate() const
{
    // Returns -1 in the library view, or when there is no template view.
    return m_view == 0 && m_templateView ? m_templateView->getCurrentTemplateNumber() : -1;
}

void EditorMainWindow::resetStoredData()
{
    // The resets always run through the library view, even from the template editor. Without a
    // library view they do nothing.
    if (LibraryViewFace* library = libraryView())
        library->resetStoredData(resetTemplate());
}

void EditorMainWindow::restoreHWBackup()
{
    if (LibraryViewFace* library = libraryView())
        library->restoreHWBackup(resetTemplate());
}

void EditorMainWindow::resetFactorySet()
{
    if (LibraryViewFace* library = libraryView())
        library->resetFactorySet(resetTemplate());
}

// ---- Help -------------------------------------------------------------------------

void EditorMainWindow::helpManual()
{
    // A seam may force the language. Otherwise the locale's language name is used as the folder to
    // search.
    const QString language = !m_seams.manualLanguage.isEmpty()
                                 ? m_seams.manualLanguage
                                 : QLocale::languageToString(QLocale().language());
    const auto find = [&](const char* fileName) {
        const QString name = QString::fromUtf8(fileName);
        const auto search = [&](const char* folder) {
            return m_seams.manualFolder.isEmpty() ? searchFileURL(folder, name)
                                                  : searchFileURL(folder, QDir(m_seams.manualFolder), name);
        };
        const QUrl url = search(language.toUtf8().constData());
        // A file missing in the language's folder is looked for in the English folder.
        return url.isEmpty() ? search("English") : url;
    };
    const QUrl pdf = find(HelpFileName);
    const QUrl page = find(HelpPageFileName);
    if (pdf.isEmpty() && page.isEmpty()) {
        warning(QString::fromLatin1(EditorName),
                QStringLiteral("Failed to load help document.\r\nPlease try re-installing the package."));
        return;
    }
    // A PDF found but not resolvable to a local file path is reported as an error, with no
    // fallback to the reader.
    if (!pdf.isEmpty() && (!pdf.isLocalFile() || pdf.toLocalFile().isEmpty())) {
        critical(QString::fromLatin1(EditorName),
                 QStringLiteral("Due to some technical difficulties, your help file can not be opened at this time."));
        return;
    }
    // The desktop's viewer when it has one; the editor's own reader when it
    // has none (the PDF is there all the same: nothing to re-install).
    if (!pdf.isEmpty() && m_seams.openUrl(pdf))
        return;
    // The reader is used when no PDF was found or the desktop would not open it.
    if (!page.isEmpty()) {
        showManualReader(this, page.toLocalFile());
        return;
    }
    warning(QString::fromLatin1(EditorName),
            QStringLiteral("No program to show PDF documents was found. The manual is \"%1\".")
                .arg(QDir::toNativeSeparators(pdf.toLocalFile())));
}

// ---- Closing ----------------------------------------------------------------------

void EditorMainWindow::closeEvent(QCloseEvent* event)
{
    // Every refusal below ignores the event and brings a minimised window back, so the question or
    // busy panel can be seen.
    const auto keepOpen = [&] {
        event->ignore();
        if (isMinimized())
            showNormal();
    };
    // A question that holds the close lock must be answered first.
    if (m_host->isCloseLocked()) {
        keepOpen();
        return;
    }
    // A running scan or synchronisation panel may refuse to close; that refusal keeps the window
    // open.
    for (OverlayPanel busy : {OverlayPanel::AnalyzeVSTi, OverlayPanel::AutoSync}) {
        if (QWidget* panel = m_host->panel(busy); panel && !panel->close()) {
            keepOpen();
            return;
        }
    }
    m_host->closePanels({OverlayPanel::CloseConfirm, OverlayPanel::ExitAnywayConfirm});
    // Whichever of the two questions is still shown after the close request counts as a question
    // waiting for its answer.
    const bool asking = m_host->panel(OverlayPanel::CloseConfirm) || m_host->panel(OverlayPanel::ExitAnywayConfirm);
    // Unsaved changes to the file or the library, with nothing answered or asked yet, raise the
    // question with NextActionClose.
    if (!m_closeAnswered && !asking
        && (fileEditFlag() == 1 || m_notifyLibraryEdit->getMemAPICurrentValue() == 1)) {
        closeConfirm(NextActionClose);
        keepOpen();
        return;
    }
    if (asking && !m_closeAnswered) {
        keepOpen();
        return;
    }
    // m_closing stops port checks, scans and synchronisations from starting while the window goes
    // away.
    m_closing = true;
    event->accept();
}

void EditorMainWindow::closeWindowConfirmed()
{
    // The flag lets closeEvent skip the question. If close() still refuses (a busy panel), the
    // flag is reset so that a later close asks again.
    m_closeAnswered = true;
    if (!close())
        m_closeAnswered = false;
}

// ---- Message boxes ------------------------------------------------------------------

QMessageBox::StandardButton EditorMainWindow::messageBox(QMessageBox::Icon icon, const QString& title,
                                                         const QString& text, QMessageBox::StandardButtons buttons)
{
    // A window on top would hide the box.
    const bool onTop = m_staysOnTop;
    // The window leaves the top while the box is up and returns afterwards. It only returns if it
    // was on top before.
    if (onTop)
        staysOnTop(false);
    const QMessageBox::StandardButton answer = m_seams.messageBox(this, icon, title, text, buttons);
    if (onTop)
        staysOnTop(true);
    return answer;
}

QMessageBox::StandardButton EditorMainWindow::critical(const QString& title, const QString& text)
{
    return messageBox(QMessageBox::Critical, title, text, QMessageBox::Ok);
}

QMessageBox::StandardButton EditorMainWindow::warning(const QString& title, const QString& text)
{
    return messageBox(QMessageBox::Warning, title, text, QMessageBox::Ok);
}

QMessageBox::StandardButton EditorMainWindow::question(const QString& title, const QString& text,
                                                       QMessageBox::StandardButtons buttons)
{
    // The caller's buttons pass through unchanged, and the clicked one comes back.
    return messageBox(QMessageBox::Question, title, text, buttons);
}
