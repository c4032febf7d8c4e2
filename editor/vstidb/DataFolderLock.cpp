/*
 * Holds a lock file in a data folder so that, while one holder has it, another attempt at the same
 * file is refused. tryLock creates the folder if needed and takes the lock without waiting. When
 * another process holds the lock, tryLock reports that process's id and application name. unlock
 * and the destructor release the lock.
 */
#include "editor/vstidb/PluginScan.h"

#include <QDir>
#include <QLockFile>

#include <memory>

namespace vstidb {

namespace {

const QString kLockFileName = QStringLiteral("VSTiDatabase.lock");

} // namespace

struct DataFolderLock::Impl {
    QString folder;
    std::unique_ptr<QLockFile> lock;
};

DataFolderLock::DataFolderLock(const QString& appDataDir) : m_impl(new Impl{appDataDir, nullptr}) {}

DataFolderLock::~DataFolderLock()
{
    unlock();
    delete m_impl;
}

bool DataFolderLock::tryLock(QString* error)
{
    // Replacing the held QLockFile here would destroy it and so release the lock.
    if (m_impl->lock && m_impl->lock->isLocked()) return true;
    if (!QDir().mkpath(m_impl->folder)) {
        if (error) *error = QStringLiteral("The folder %1 cannot be created.").arg(QDir::toNativeSeparators(m_impl->folder));
        return false;
    }
    m_impl->lock = std::make_unique<QLockFile>(QDir(m_impl->folder).filePath(kLockFileName));
    // A scan may take as long as it takes: a lock is stale only when the
    // program that took it is gone, never because it is old.
    m_impl->lock->setStaleLockTime(0);
    if (m_impl->lock->tryLock(0)) return true;
    if (error) {
        qint64 pid = 0;
        QString host;
        QString application;
        // Only LockFailedError means another process holds the file, so only then are the holder's
        // details read from it; other errors get the general message.
        if (m_impl->lock->error() == QLockFile::LockFailedError && m_impl->lock->getLockInfo(&pid, &host, &application)) {
            *error = QStringLiteral("Another program (process %1%2) is scanning plug-ins into the database in %3.")
                         .arg(pid)
                         .arg(application.isEmpty() ? QString() : QStringLiteral(", ") + application)
                         .arg(QDir::toNativeSeparators(m_impl->folder));
        } else {
            *error = QStringLiteral("The plug-in database in %1 cannot be locked for the scan.")
                         .arg(QDir::toNativeSeparators(m_impl->folder));
        }
    }
    // Dropping the failed lock object restores the state from before the call, so unlock finds
    // nothing to release.
    m_impl->lock.reset();
    return false;
}

void DataFolderLock::unlock()
{
    if (m_impl->lock) m_impl->lock->unlock();
    m_impl->lock.reset();
}

} // namespace vstidb
