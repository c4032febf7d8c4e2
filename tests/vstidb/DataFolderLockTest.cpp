// The data folder's lock: one scan per database, and a lock left by an
// editor that died is taken over.

#include "ScanSupport.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Two lock objects in one process exclude each other. tryLock succeeds although neither "data" nor
// "deeper" exists yet, and the refusal names the holder's process id.
TEST(DataFolderLock, OneHolderAtATime)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("data/deeper");
    vstidb::DataFolderLock first(folder);
    vstidb::DataFolderLock second(folder);
    QString error;
    ASSERT_TRUE(first.tryLock(&error)) << error.toStdString();
    EXPECT_FALSE(second.tryLock(&error));
    EXPECT_TRUE(error.contains(QString::number(QCoreApplication::applicationPid()))) << error.toStdString();
    first.unlock();
    error.clear();
    EXPECT_TRUE(second.tryLock(&error)) << error.toStdString();
}

// The helper prints "locked" once it holds the lock. A live holder keeps the lock and is named in
// the refusal, and after it is killed the lock is taken over.
TEST(DataFolderLock, AnotherLiveProgramKeepsItAndADeadOneLosesIt)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("data");
    QProcess holder;
    holder.start(QStringLiteral(SCAN_HELPER_PATH), {"hold", folder});
    ASSERT_TRUE(holder.waitForReadyRead(60000));
    EXPECT_EQ(holder.readLine(), "locked\n");
    vstidb::DataFolderLock lock(folder);
    QString error;
    EXPECT_FALSE(lock.tryLock(&error));
    EXPECT_TRUE(error.contains(QString::number(holder.processId()))) << error.toStdString();
    holder.kill();
    holder.waitForFinished();
    EXPECT_TRUE(lock.tryLock(&error)) << error.toStdString();
    lock.unlock();

    // Dead without a word, its lock file still there.
    QProcess crashed;
    crashed.start(QStringLiteral(SCAN_HELPER_PATH), {"die", folder});
    ASSERT_TRUE(crashed.waitForFinished(60000));
    EXPECT_EQ(crashed.readAll(), "locked\n");
    // The lock file outlives its crashed owner, so the takeover cannot rest on the file being
    // gone.
    EXPECT_FALSE(QDir(folder).entryList({"*.lock"}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(lock.tryLock(&error)) << error.toStdString();
}

} // namespace
