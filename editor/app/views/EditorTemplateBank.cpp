// The working bank as a whole: initialising templates, and saving it to a
// bank file.
#include "editor/app/views/EditorTemplate.h"

#include "editor/app/EditorConstants.h"
#include "editor/app/EditorWindowServices.h"
#include "editor/file/EditorFile.h"
#include "editor/memory/RemoteMemAPI.h"
#include "editor/widgets/CSimpleNotifier.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

// The question box's title; the product's name, as the window's title.
const char* const ModelName = EditorName;
constexpr char SaveAsCaption[] = "Save As";
constexpr char AskOverwrite[] = "A file called %1 already exists.\r\nDo you want to overwrite it?";
constexpr char DocumentNotSaved[] = "Document \"%1\" not saved.";

bool endsWithExtension(const QString& path)
{
    return path.endsWith(QLatin1String(EditorFileExtension), Qt::CaseInsensitive);
}

} // namespace

void EditorTemplate::initializeInitialTemplate()
{
    if (m_api)
        m_api->initializeInitialTemplate();
}

void EditorTemplate::initializeTemplate()
{
    if (!m_api)
        return;
    const int templ = shownTemplate();
    UserGesture gesture(m_api);
    m_api->initializeTemplate(0, templ);
    m_fileEditFlag->setMemAPICurrentValue(1);
    if (m_isOnline->getMemAPICurrentValue() == 1)
        m_api->send1TemplateDataParamChange(0, templ);
}

void EditorTemplate::initializeEditBuffer()
{
    if (!m_api)
        return;
    holdLCDDisplay();
    m_api->denyToRaiseFileEditFlag();
    for (int i = 0; i < 50; ++i)
        m_api->initializeTemplate(0, i);
    m_fileName->setMemAPIString(QString());
    m_api->allowToRaiseFileEditFlag();
    releaseLCDDisplay();
    // A flag that stays as it was tells nobody: the marks read it now (at
    // start-up they would otherwise keep the form's look).
    updateFileEditFlag();
    updateBankEditFlag();
}

bool EditorTemplate::canSaveBankAs() const
{
    return m_api && m_api->getQuantityOfBank() < 128;
}

bool EditorTemplate::writeBankFile(const QString& path)
{
    // The bank file is replaced only once the new one is completely written,
    // so a failed save leaves the previous file as it was.
    QString error;
    if (!EditorFile::save(m_api, 1, path, &error)) {
        if (m_window)
            m_window->critical(QString::fromLatin1(EditorName), error);
        return false;
    }
    return true;
}

bool EditorTemplate::saveBank()
{
    if (!m_api)
        return false;
    const QString file = m_fileName->getMemAPIString();
    if (!file.isEmpty() && endsWithExtension(file)) {
        if (!writeBankFile(file))
            return false;
        m_fileEditFlag->setMemAPICurrentValue(0);
        return true;
    }
    return saveBankAs();
}

bool EditorTemplate::saveBankAs()
{
    if (!m_api)
        return false;
    const QString file = m_fileName->getMemAPIString();
    QString path = !file.isEmpty() && QFileInfo::exists(file) ? file : (m_window ? m_window->getWorkingFolder() : QString());
    QWidget* parent = m_window ? m_window->windowWidget() : this;
    const SaveFileDialog ask = m_saveFileDialog ? m_saveFileDialog
                                                : [](QWidget* p, const QString& caption, const QString& start,
                                                     const QString& filter) {
                                                      return QFileDialog::getSaveFileName(
                                                          p, caption, start, filter, nullptr,
                                                          QFileDialog::DontConfirmOverwrite);
                                                  };
    for (;;) {
        const QString answer = ask(parent, QString::fromLatin1(SaveAsCaption), path,
                                   QString::fromLatin1(EditorFileFilter));
        if (answer.isEmpty())
            return false;
        path = answer;
        if (!endsWithExtension(path))
            path += QLatin1String(EditorFileExtension);
        const QFileInfo target(path);
        if (!target.exists())
            break;
        const QMessageBox::StandardButton reply =
            m_window ? m_window->question(QString::fromLatin1(ModelName),
                                          QString::fromLatin1(AskOverwrite).arg(path),
                                          QMessageBox::Yes | QMessageBox::No)
                     : QMessageBox::No;
        if (reply != QMessageBox::Yes)
            continue;
        // The old file is not removed first: the save replaces it in one step
        // when the new content is complete. Only something that can never be
        // replaced by a file is refused here.
        if (target.isDir()) {
            if (m_window)
                m_window->critical(QString::fromLatin1(ModelName), QString::fromLatin1(DocumentNotSaved).arg(path));
            return false;
        }
        break;
    }
    if (!writeBankFile(path))
        return false;
    m_fileName->setMemAPIString(path);
    m_fileEditFlag->setMemAPICurrentValue(0);
    if (m_window)
        m_window->setWorkingFolder(path);
    return true;
}
