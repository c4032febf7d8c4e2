/*
 * Names, places and trims the safety copies a restore keeps of what the keyboard held before, in a
 * folder under the application data folder. newRestoreBackupPath makes that folder, builds a name
 * from the local time to the millisecond, adds -2, -3 … until the name is free and checks that the
 * file could be written. pruneRestoreBackups then keeps only the newest copies, ordering them by
 * name alone.
 */
#include "remote/RemoteFiles.h"

#include "editor/app/EditorFolders.h"
#include "editor/file/WritableCheck.h"

#include <QDateTime>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace remote {

namespace {

const char* const kBackupFolder = "restore-backups";
// restore-20261212-170209-123.X5R, and -2, -3 … within the same millisecond.
const QRegularExpression kBackupName(QStringLiteral("^restore-\\d{8}-\\d{6}-\\d{3}(-\\d+)?\\.X5R$"));

} // namespace

QString restoreBackupFolder()
{
    return getAppDataDirectory().filePath(QLatin1String(kBackupFolder));
}

QString newRestoreBackupPath(QString& error)
{
    const QString folder = restoreBackupFolder();
    if (!QDir().mkpath(folder)) {
        // The folder itself could not be made, so whyNotWritable is asked about a file inside it
        // to get a cause.
        error = QStringLiteral("%1: the folder cannot be made (%2)").arg(folder, whyNotWritable(folder + "/x"));
        return QString();
    }
    const QString stem = QStringLiteral("restore-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"));
    QString path = folder + QLatin1Char('/') + stem + QStringLiteral(".X5R");
    // A taken name gets the first free suffix: with restore-…-123.X5R present, -2.X5R is tried,
    // then -3.X5R.
    for (int n = 2; QFileInfo::exists(path); ++n) {
        path = folder + QLatin1Char('/') + stem + QStringLiteral("-%1.X5R").arg(n);
    }
    const QString why = whyNotWritable(path);
    if (!why.isEmpty()) {
        error = path + QStringLiteral(": ") + why;
        return QString();
    }
    return path;
}

void pruneRestoreBackups(int keep)
{
    QDir folder(restoreBackupFolder());
    QStringList copies;
    for (const QString& name : folder.entryList(QDir::Files)) {
        if (kBackupName.match(name).hasMatch()) copies << name;
    }
    // The names carry the time: newest last; "-2" sorts after its stem.
    std::sort(copies.begin(), copies.end(), [](const QString& a, const QString& b) {
        // 27 characters is exactly "restore-" plus the date, time and milliseconds; names sharing
        // it differ only by suffix, and the shorter one is older, so -9 sorts before -10.
        const QString stemA = a.left(27), stemB = b.left(27);
        if (stemA != stemB) return stemA < stemB;
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    // Removes from the oldest end until `keep` copies remain; with `keep` at or above the count,
    // nothing is removed.
    for (int i = 0; i + keep < copies.size(); ++i) folder.remove(copies[i]);
}

} // namespace remote
