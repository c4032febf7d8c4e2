/*
 * Turns system error codes and missing paths into short causes for the user, and appends a cause
 * in brackets to a fixed message. ofErrorCode gives fixed English text for common codes and the
 * system's description otherwise, always ending in a full stop. withCause builds "message
 * (cause)", and ofMissingPath tells a missing file from a missing folder.
 */
#include "editor/file/FileErrorCause.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace FileErrorCause {

QString ofErrorCode(int code)
{
    switch (code) {
    case ENOENT: return QStringLiteral("No such file or folder.");
    case ENOTDIR: return QStringLiteral("A part of the path is not a folder.");
    case EISDIR: return QString::fromLatin1(IsFolder);
    case EACCES: return QStringLiteral("Permission denied.");
    case EPERM: return QStringLiteral("Operation not permitted.");
    case ENOSPC: return QStringLiteral("No space left on the device.");
    case EDQUOT: return QStringLiteral("Disk quota exceeded.");
    case EROFS: return QStringLiteral("Read-only file system.");
    case EFBIG: return QStringLiteral("File too large.");
    case ENAMETOOLONG: return QStringLiteral("File name too long.");
    case ELOOP: return QStringLiteral("Too many levels of symbolic links.");
    case EIO: return QStringLiteral("Input/output error.");
    case EMFILE:
    case ENFILE: return QStringLiteral("Too many open files.");
    // Code 0 means no system error was recorded, so the cause is unknown rather than a success.
    case 0: return QStringLiteral("Unknown cause.");
    default: break;
    }
    // strerror's text may change under another thread's call; strerrordesc_np
    // is the constant one (glibc), without locale.
    const char* text = ::strerrordesc_np(code);
    // With no description for the code, e.g. 12345, the cause becomes "Error 12345", and a full
    // stop is added below.
    QString cause = text ? QString::fromLocal8Bit(text) : QStringLiteral("Error %1").arg(code);
    if (!cause.endsWith(QLatin1Char('.')))
        cause += QLatin1Char('.');
    return cause;
}

QString withCause(const char* message, const QString& cause)
{
    QString text = QString::fromLatin1(message);
    // An empty cause leaves the bare message, without empty brackets.
    if (!cause.isEmpty())
        text += QStringLiteral(" (") + cause + QLatin1Char(')');
    return text;
}

QString ofMissingPath(const QString& path, int code)
{
    if (code != ENOENT)
        return ofErrorCode(code);
    // For ENOENT the parent folder decides: if it exists, only the file is missing; otherwise the
    // folder is.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    return folder.isDir() ? QString::fromLatin1(NoSuchFile) : QString::fromLatin1(NoSuchFolder);
}

} // namespace FileErrorCause
