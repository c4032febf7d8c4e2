// Accepting and revoking the library, the three resets, and importing a
// bank file or one of its templates.
#include "editor/app/views/EditorLibrary.h"

#include "editor/app/EditorConstants.h"
#include "editor/app/EditorText.h"
#include "editor/app/EditorWindowServices.h"
#include "editor/file/EditorData.h"
#include "editor/file/EditorFile.h"
#include "editor/memory/RemoteMemAPI.h"
#include "editor/memory/RemoteMemory.h"
#include "editor/widgets/CListView.h"
#include "editor/widgets/COnOffButton.h"
#include "editor/widgets/CSimpleNotifier.h"
#include "editor/widgets/CText.h"
#include "shared/clock/ClockTimer.h"

#include <QMimeData>

namespace {
// Where the keyboard's data found at start-up is kept: its stored
// templates (bank 2) and its edit buffers (bank 3).
constexpr int StartupStoredBank = 2;
constexpr int StartupEditBank = 3;
constexpr int EditorBackupBank = 1;
constexpr int PresetBank = 8;
} // namespace

void EditorLibrary::decide()
{
    decide(-1, ResetNone);
}

void EditorLibrary::decide(int templ)
{
    decide(templ, ResetNone);
}

void EditorLibrary::decide(EResetMenuItems item)
{
    decide(-1, item);
}

void EditorLibrary::decide(int templ, EResetMenuItems item)
{
    if (!m_api || !m_window)
        return;
    const bool online = m_api->isONLINE();
    m_ui.listImport->setFirstVisibleRow(0);
    if (templ < 0)
        templ = m_ui.listTemplate->value();

    if (m_libraryEditFlag->getMemAPICurrentValue() != 1) {
        // Only a choice of template: the bank is as it was.
        m_api->denyToRaiseFileEditFlag();
        m_currentTemplateNumber->setMemAPICurrentValue(templ);
        m_api->allowToRaiseFileEditFlag();
        m_window->viewTemplate();
        return;
    }

    {
        // The whole accept (or reset) is one step of the user's.
        UserGesture gesture(m_api);
        m_api->activateLibraryEdit();
        // Off line first: the bank and the selection go to the keyboard
        // together, by the synchronisation.
        if (online)
            m_api->setONLINEstate(0);
        m_api->holdTemplateSelect();
        m_currentTemplateNumber->setMemAPICurrentValue(templ);
    }
    // An accept is the user's own step; a reset puts data from elsewhere in
    // place of the bank, and the steps taken so far belong to the bank it
    // discarded.
    if (item != ResetNone)
        m_api->clearUndoHistory();
    if (item == ResetHWBackup) {
        // The editor's backup returns to what the keyboard had stored.
        m_api->denyToRaiseFileEditFlag();
        m_api->copyBank(StartupStoredBank, EditorBackupBank);
        m_api->allowToRaiseFileEditFlag();
    }
    // The flags go first: the transmission they ride on may start as soon
    // as the synchronisation is asked for.
    if (item == ResetStored || item == ResetFactory)
        m_api->setStoreFlag(true);
    else if (item == ResetHWBackup)
        m_api->setStoreToFlashSendingFlag(true);

    m_fileEditFlag->setMemAPICurrentValue(1);
    m_libraryEditFlag->setMemAPICurrentValue(0);
    if (online)
        m_window->autoSync(true, item != ResetHWBackup);
    m_window->viewTemplate();
}

void EditorLibrary::revoke()
{
    m_libraryEditFlag->setMemAPICurrentValue(0);
    if (m_window)
        m_window->viewTemplate();
}

void EditorLibrary::resetFrom(int sourceBank, int templ, EResetMenuItems item)
{
    if (!m_api)
        return;
    m_api->copyBank(sourceBank, LibraryBank);
    decide(templ, item);
}

void EditorLibrary::resetStoredData(int templ)
{
    resetFrom(EditorBackupBank, templ, ResetStored);
}

void EditorLibrary::restoreHWBackup(int templ)
{
    resetFrom(StartupEditBank, templ, ResetHWBackup);
}

void EditorLibrary::resetFactorySet(int templ)
{
    resetFrom(PresetBank, templ, ResetFactory);
}

void EditorLibrary::emulateOKPressing()
{
    emulatePressing(m_ui.btnOK);
}

void EditorLibrary::emulateCancelPressing()
{
    emulatePressing(m_ui.btnCancel);
}

void EditorLibrary::emulatePressing(COnOffButton* key)
{
    // A held key repeats: one press at a time.
    if (!key->isEnabled() || m_pressedKey)
        return;
    m_pressedKey = key;
    key->setDown(true);
    m_pressTimer->start(EmulatedPressMs, true);
}

// ---- Import ----------------------------------------------------------------------

void EditorLibrary::importBank()
{
    if (!m_api || !m_window)
        return;
    const QString path = m_window->openFileName(QStringLiteral("File Select"), m_window->getWorkingFolder(),
                                                QString::fromLatin1(EditorOpenFileFilter));
    // A cancelled dialog changes nothing: the file imported before stays.
    if (path.isEmpty())
        return;
    QString error;
    const bool loaded = EditorFile::load(m_api, ImportBank, path, false, &error);
    m_window->setWorkingFolder(path);
    if (loaded) {
        m_ui.txtFileName->setText(trimText(m_ui.txtFileName, path.section(QLatin1Char('/'), -1),
                                           m_ui.txtFileName->width()));
        m_ui.txtFileName->setEnabled(true);
        m_api->setBankAvailableFlag(1, ImportBank);
        m_importFileLoaded = true;
    } else {
        m_window->critical(QString::fromLatin1(EditorName), error);
        m_importFileLoaded = false;
        m_api->setBankAvailableFlag(0, ImportBank);
        m_ui.txtFileName->setText(QString());
    }
    updateLibrary();
    updateBankNumber();
}

// ---- Clipboard documents ------------------------------------------------------------

QMimeData* EditorLibrary::createTemplateMimeData(int bank, int templ) const
{
    auto* data = new QMimeData;
    if (m_api)
        data->setData(QString::fromLatin1(TemplateMimeType), EditorData::getTemplateMimeData(m_api, bank, templ));
    return data;
}

bool EditorLibrary::setTemplateMimeData(const QMimeData* data, int bank, int templ)
{
    const QString type = QString::fromLatin1(TemplateMimeType);
    if (!m_api || !data || !data->hasFormat(type) || templ < 0 || templ >= TemplateCount)
        return false;
    // By content: the numbers the document carries may name a template that
    // no longer holds what was copied, or one in another editor altogether.
    const bool pasted = EditorData::pasteTemplateMimeData(m_api, data->data(type), bank, templ);
    if (bank == LibraryBank)
        raiseLibraryEditFlag();
    return pasted;
}
