#include "editor/file/EditorFile.h"

#include <algorithm>

#include "editor/app/EditorConstants.h"
#include "editor/file/EditorData.h"
#include "editor/file/FileErrorCause.h"
#include "editor/memory/ParamAddress.h"
#include "editor/memory/RemoteMemAPI.h"

#include <QDomDocument>
#include <QDomImplementation>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cmath>

#include <sys/stat.h>
#include <unistd.h>

const char* const EditorFile::MsgFileNotFound = "File was not found.";
const char* const EditorFile::MsgFileNotOpened = "File could not be opened.";
const char* const EditorFile::MsgParseError = "Parse error at line %1. (";
const char* const EditorFile::MsgNotEditorFile = "File is not an editor file.";
const char* const EditorFile::MsgRootTagDifferent = "Root tag ID name is different.";
const char* const EditorFile::MsgWrongVersion = "It doesn't correspond to this version.";
const char* const EditorFile::MsgParameterNotFound = "Parameter is not found.";
const char* const EditorFile::MsgWriteFailed = "Failed in the file writing.";

namespace {

void setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

// The save area (banks 6 and 7) must exist for a load to be undoable; an API
// that has not grown its working banks yet gets them here.
void ensureSaveArea(RemoteMemAPI* api)
{
    while (api->getQuantityOfBank() <= RemoteMemory::SaveAreaEditBank) {
        const int before = api->getQuantityOfBank();
        api->createBank();
        if (api->getQuantityOfBank() <= before)
            break;
    }
}

bool isLoadableBank(RemoteMemAPI* api, int bank)
{
    // The save area itself cannot be loaded into: it is what undoes the load.
    return bank >= 0 && bank < api->getQuantityOfBank() && bank != RemoteMemory::SaveAreaBank
        && bank != RemoteMemory::SaveAreaEditBank;
}

// Evacuation and restore copy whole banks, which marks them available; the
// flags are put back so that a failed load changes nothing at all.
struct AvailableFlags {
    int target;
    int current;
};

// The root's version as a number no newer than ours.
bool isReadableVersion(const QDomElement& root)
{
    if (!root.hasAttribute(QLatin1String(AttributeVersion)))
        return false;
    bool numeric = false;
    const double version = root.attribute(QLatin1String(AttributeVersion)).toDouble(&numeric);
    return numeric && std::isfinite(version) && version <= FileVersionNumber;
}

// The cause of a failed file operation: the system's error code taken right
// after it, else what the device says.
QString causeOf(int code, const QFileDevice& device)
{
    if (code != 0 || device.errorString().isEmpty())
        return FileErrorCause::ofErrorCode(code);
    return device.errorString() + QLatin1Char('.');
}

// stat() of a path; the error code, or 0.
int statPath(const QString& path, struct stat* st)
{
    return ::stat(QFile::encodeName(path).constData(), st) == 0 ? 0 : errno;
}

} // namespace

bool EditorFile::save(RemoteMemAPI* api, int bank, const QString& path, QString* error)
{
    QFile file(path);
    return save(api, bank, &file, error);
}

bool EditorFile::save(RemoteMemAPI* api, int bank, QFile* file, QString* error)
{
    using namespace FileErrorCause;
    if (!api || !file || bank < 0 || bank >= api->getQuantityOfBank()) {
        setError(error, QString::fromLatin1(MsgWriteFailed));
        return false;
    }
    const QString path = file->fileName();
    if (path.isEmpty()) {
        setError(error, withCause(MsgWriteFailed, QString::fromLatin1(NoFileName)));
        return false;
    }
    // Only a regular file is replaced: a folder stays a folder, and a device
    // or a pipe is no place for a bank (nor is the folder it lives in a place
    // for the temporary copy).
    struct stat st {};
    const int statCode = statPath(path, &st);
    QString refusal;
    if (statCode == 0 && S_ISDIR(st.st_mode))
        refusal = QString::fromLatin1(IsFolder);
    else if (statCode == 0 && !S_ISREG(st.st_mode))
        refusal = QString::fromLatin1(NotRegularFile);
    else if (statCode == 0 && ::access(QFile::encodeName(path).constData(), W_OK) != 0)
        refusal = ofErrorCode(errno);
    else if (statCode != 0 && statCode != ENOENT)
        refusal = ofErrorCode(statCode);
    if (!refusal.isEmpty()) {
        setError(error, withCause(MsgWriteFailed, refusal));
        return false;
    }

    QDomImplementation impl;
    QDomDocument doc(impl.createDocumentType(QString::fromLatin1(DocType), QString(), QString()));
    QDomElement root = EditorData::getBankDomElement(api, doc, bank, QLatin1String(TagEditorBank), true);
    root.setAttribute(QLatin1String(AttributeVersion), QLatin1String(FileVersion));
    doc.appendChild(root);
    const QByteArray bytes = doc.toByteArray(4);

    // Written beside the target and moved over it only when complete, so a
    // full disk or a crash never leaves the user with half a bank.
    if (file->isOpen())
        file->close();
    QSaveFile out(path);
    errno = 0;
    if (!out.open(QIODevice::WriteOnly)) {
        const int code = errno;
        const bool noFolder = code == ENOENT && !QFileInfo(QFileInfo(path).absolutePath()).isDir();
        setError(error, withCause(MsgWriteFailed, noFolder ? QString::fromLatin1(NoSuchFolder) : causeOf(code, out)));
        return false;
    }
    errno = 0;
    // The last piece sits in the save file's buffer until commit, which does
    // not report a failure to write it out; flushing first does.
    if (out.write(bytes) != bytes.size() || !out.flush() || !out.commit()) {
        const int code = errno;
        const QString cause = causeOf(code, out);
        out.cancelWriting();
        setError(error, withCause(MsgWriteFailed, cause));
        return false;
    }
    return true;
}

bool EditorFile::load(RemoteMemAPI* api, int bank, const QString& path, bool editBuffer, QString* error)
{
    QFile file(path);
    return load(api, bank, &file, editBuffer, error);
}

bool EditorFile::load(RemoteMemAPI* api, int bank, QFile* file, bool editBuffer, QString* error)
{
    if (!api || !file) {
        setError(error, QString::fromLatin1(MsgFileNotOpened));
        return false;
    }
    QDomDocument doc;
    return readDocument(file, &doc, error) && loadDocument(api, bank, doc, editBuffer, error);
}

bool EditorFile::readDocument(const QString& path, QDomDocument* doc, QString* error)
{
    QFile file(path);
    return readDocument(&file, doc, error);
}

bool EditorFile::readDocument(QFile* file, QDomDocument* result, QString* error)
{
    if (!file || !result) {
        setError(error, QString::fromLatin1(MsgFileNotOpened));
        return false;
    }
    using namespace FileErrorCause;
    const QString path = file->fileName();
    if (path.isEmpty()) {
        setError(error, withCause(MsgFileNotFound, QString::fromLatin1(NoFileName)));
        return false;
    }
    struct stat st {};
    if (const int code = statPath(path, &st); code != 0) {
        // A folder the user may not look into hides whether the file exists.
        const bool missing = code == ENOENT || code == ENOTDIR;
        setError(error, withCause(missing ? MsgFileNotFound : MsgFileNotOpened, ofMissingPath(path, code)));
        return false;
    }
    // Opening a pipe would wait for a writer for ever; a device is no bank.
    QString refusal;
    if (S_ISDIR(st.st_mode))
        refusal = QString::fromLatin1(IsFolder);
    else if (!S_ISREG(st.st_mode))
        refusal = QString::fromLatin1(NotRegularFile);
    else if (st.st_size > MaxFileSize)
        refusal = QString::fromLatin1(TooLargeForBank);
    if (!refusal.isEmpty()) {
        setError(error, withCause(MsgFileNotOpened, refusal));
        return false;
    }
    if (file->isOpen())
        file->close();
    errno = 0;
    if (!file->open(QIODevice::ReadOnly)) {
        setError(error, withCause(MsgFileNotOpened, causeOf(errno, *file)));
        return false;
    }

    // The document is checked before memory is touched: a file that is not a
    // bank of ours changes nothing and disturbs no observer.
    QString message;
    QDomDocument doc;
    {
        QString parserText;
        int line = 0;
        errno = 0;
        // Read in pieces up to one byte past the limit: asking for the
        // limit at once would make room for it first, whatever the size.
        QByteArray bytes;
        bytes.reserve(static_cast<qsizetype>(std::min<qint64>(st.st_size, MaxFileSize) + 1));
        while (bytes.size() <= MaxFileSize) {
            const QByteArray piece = file->read(std::min<qint64>(64 * 1024, MaxFileSize + 1 - bytes.size()));
            if (piece.isEmpty())
                break;
            bytes += piece;
        }
        const int readCode = errno;
        const bool readFailed = file->error() != QFileDevice::NoError;
        const QString readCause = readFailed ? causeOf(readCode, *file) : QString();
        file->close();
        if (readFailed)
            message = withCause(MsgFileNotOpened, readCause);
        else if (bytes.size() > MaxFileSize)
            message = withCause(MsgFileNotOpened, QString::fromLatin1(TooLargeForBank));
        else if (!EditorData::parseDocument(bytes, &doc, &parserText, &line))
            message = QString::fromLatin1(MsgParseError).arg(line) + parserText + QLatin1Char(')');
        else if (doc.doctype().name() != QLatin1String(DocType))
            message = QString::fromLatin1(MsgNotEditorFile);
        else if (doc.documentElement().tagName() != QLatin1String(TagEditorBank))
            message = QString::fromLatin1(MsgRootTagDifferent);
        else if (!isReadableVersion(doc.documentElement()))
            message = QString::fromLatin1(MsgWrongVersion);
    }
    if (!message.isEmpty()) {
        setError(error, message);
        return false;
    }
    *result = doc;
    return true;
}

bool EditorFile::loadDocument(RemoteMemAPI* api, int bank, const QDomDocument& doc, bool editBuffer, QString* error)
{
    if (!api || doc.isNull()) {
        setError(error, QString::fromLatin1(MsgFileNotOpened));
        return false;
    }
    QString message;
    const QDomElement root = doc.documentElement();

    // The values are read under one hold of the memory lock, so values
    // arriving from the keyboard meanwhile neither mix with the file nor get
    // lost by a restore.
    std::lock_guard lock(api->memoryLock());
    ensureSaveArea(api);
    if (!isLoadableBank(api, bank)) {
        setError(error, QString::fromLatin1(MsgFileNotOpened));
        return false;
    }
    const AvailableFlags flags{api->getBankAvailableFlag(bank),
                               api->getBankAvailableFlag(RemoteMemory::CurrentBank)};

    api->setAllowToSendSysExFlag(false);
    api->denyToRaiseFileEditFlag();
    api->evacuateSpecificBankAndEditBuff(bank);

    const QString docType = QString::fromLatin1(DocType);
    if (editBuffer) {
        bool ok = EditorData::setBankDomElement(api, root, bank, docType, false, QString());
        if (ok) {
            const QDomElement bankInfo = root.firstChildElement(QLatin1String(TagBankInfo));
            ok = EditorData::setNumericParamFromDomElement(
                api, bankInfo, QLatin1String(TagCurrentTemplateNumber),
                ParamAddress(RemoteMemory::CurrentBank, ParamAddress::TemplateCurrentTemplateNumber,
                             ParamAddress::None, ParamAddress::None));
        }
        if (!ok)
            message = QString::fromLatin1(MsgParameterNotFound);
        if (!EditorData::setBankDomElement(api, root, RemoteMemory::CurrentBank, docType, true, QString()))
            message = QString::fromLatin1(MsgParameterNotFound);
    } else if (!EditorData::setBankDomElement(api, root, bank, docType, false, QString())) {
        message = QString::fromLatin1(MsgParameterNotFound);
    }

    api->allowToRaiseFileEditFlag();

    if (!message.isEmpty()) {
        setError(error, message);
        api->denyToRaiseFileEditFlag();
        api->restoreSpecificBankAndEditBuff(bank);
        api->setBankAvailableFlag(flags.target, bank);
        api->setBankAvailableFlag(flags.current, RemoteMemory::CurrentBank);
        api->allowToRaiseFileEditFlag();
        api->setAllowToSendSysExFlag(true);
        return false;
    }
    api->setAllowToSendSysExFlag(true);
    return true;
}
