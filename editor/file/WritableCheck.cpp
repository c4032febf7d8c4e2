/*
 * Decides whether a bank file can be written at a path. It first checks the target and its folder,
 * then creates, fills, syncs and removes a probe file beside the target. Every failure becomes a
 * short lower-case cause through causeOf, and an empty result means a file can be written there.
 */
#include "editor/file/WritableCheck.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Several system codes share one text: EACCES and EPERM read alike, and so do ENOSPC and EDQUOT;
// any other code falls back to the system's own text in the local encoding.
QString causeOf(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("permission denied");
    case EROFS:
        return QStringLiteral("read-only file system");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("no space left on the device");
    case ENOTDIR:
        return QStringLiteral("part of the path is not a folder");
    default:
        return QStringLiteral("a file cannot be created there (%1)").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

} // namespace

QString whyNotWritable(const QString& path)
{
    if (path.isEmpty()) return QStringLiteral("no file name");
    const QFileInfo target(path);
    if (target.isDir()) return QStringLiteral("it is a folder");
    const QString folder = target.absolutePath();
    const QFileInfo folderInfo(folder);
    if (!folderInfo.exists()) return QStringLiteral("the folder %1 does not exist").arg(folder);
    if (!folderInfo.isDir()) return QStringLiteral("%1 is not a folder").arg(folder);
    // Asking is not enough (a read-only mount, a full disk, /proc): make a
    // file beside the target, write to it, and remove it again.
    QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.zeno-write-test-XXXXXX"));
    // mkstemp replaces the trailing XXXXXX in the buffer itself and creates the file exclusively,
    // so the probe never opens an existing file; this is why probe is a mutable QByteArray.
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return causeOf(errno);
    int error = 0;
    const char bytes[512] = {};
    // A short write sets no errno, so a zero errno is read as a full device; fsync makes the file
    // system commit the bytes, which can fail even after write succeeded.
    if (::write(fd, bytes, sizeof bytes) != ssize_t(sizeof bytes) || ::fsync(fd) != 0) error = errno ? errno : ENOSPC;
    ::close(fd);
    ::unlink(probe.constData());
    // By this point the probe is closed and unlinked on both outcomes, so no probe file is left
    // behind.
    return error ? causeOf(error) : QString();
}
