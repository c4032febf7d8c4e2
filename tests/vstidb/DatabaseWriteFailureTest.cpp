// A database write that fails leaves the previous file whole and says so.
#include "tests/support/Unprivileged.h"
#include "tests/vstidb/DatabaseTestSupport.h"

#include <QProcess>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

using namespace dbtest;

namespace {

// Fixture shared by the write failure tests: SetUp writes a database from `small` under the host
// name "Cantor Pro 7" and keeps its bytes in `previous`, then fills `big` without writing it, so
// each test tries to replace that file with `big` and checks the old bytes survive.
class DatabaseWriteFailure : public DatabaseFixture {
protected:
    void SetUp() override
    {
        // The base asserts the temporary folder exists; it must run first because every path below
        // is made inside it.
        DatabaseFixture::SetUp();
        // One instrument, a 10-byte plug-in file at version 2, with a single parameter.
        addInstrument(&small, "Small", plainPlugin("Small.so", 10), 2, {param("000000001", {"Level"})});
        // The database every failed write below must leave byte for byte as it is.
        ASSERT_TRUE(vstidb::writeParameterListDatabase(database(), "Cantor Pro 7", small));
        previous = readFile(database());

        // 200 parameters whose IDs are "0" plus i as eight zero-padded hex digits, e.g. i = 26
        // gives "00000001a"; the two-level name paths make the file large. Only parameterLists and
        // fileRecords are filled, so `big` has no parameter map.
        for (int i = 0; i < 200; ++i)
            big.parameterLists["Big"].append(param(QString("0%1").arg(i, 8, 16, QChar('0')),
                                                   {"A rather long group name", QString("Parameter number %1").arg(i)}));
        big.fileRecords.insert("Big", {plainPlugin("Big.so", 20), 3});
    }

    // Lists the regular files, hidden ones included, directly in the folder, so a temporary or
    // backup file left by a write would show up; subfolders are not listed.
    QStringList leftovers() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    VSTiTables small;
    VSTiTables big;
    QByteArray previous;
};

TEST_F(DatabaseWriteFailure, AFullDiskKeepsThePreviousFile)
{
    // At most 4 kB per file: the new database (some 16 kB, small enough to
    // go to the disk in one piece when the file is closed) runs into the
    // limit half way, as on a full disk.
    rlimit saved{};
    // Saved so the limit can be restored before the write at the end, which must succeed.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Growing a file past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process;
    // ignored, the write call fails with EFBIG instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered, so restoring it later needs no privilege.
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    QString error;
    const bool written = vstidb::writeParameterListDatabase(database(), "Solvang 5", big, &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(database()), previous);
    // No temporary file is left beside the database and the two plug-ins.
    EXPECT_EQ(leftovers(), (QStringList{"Big.so", "Small.so", vstidb::DatabaseFileName}));

    // With the limit lifted the same tables write fine, so the failure above came only from the
    // limit.
    ASSERT_TRUE(vstidb::writeParameterListDatabase(database(), "Solvang 5", big, &error)) << error.toStdString();
    VSTiTables loaded;
    // One instrument is read back under the new host name, and its parameter list matches the one
    // written.
    EXPECT_EQ(vstidb::createParameterListFromDatabase(database(), "Solvang 5", &loaded).taken, 1);
    EXPECT_EQ(loaded.parameterLists.value("Big"), big.parameterLists.value("Big"));
}

// The test's full name in gtest's Suite.Test form, as used by test filters.
constexpr const char* PermissionTest = "DatabaseWriteFailure.AReadOnlyFolderKeepsThePreviousFile";

TEST_F(DatabaseWriteFailure, AReadOnlyFolderKeepsThePreviousFile)
{
    ZENO_RUN_WITHOUT_PRIVILEGES(PermissionTest)

    const QString folder = dir.path();
    // Owner read and execute only: nothing can be created, renamed or removed in the folder, yet
    // the database can still be read.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QString error;
    const bool written = vstidb::writeParameterListDatabase(database(), "Solvang 5", big, &error);
    const QByteArray afterFirst = readFile(database());

    // A foreign file that cannot be moved aside is not written over either.
    const QByteArray foreign = "<notes/>";
    // The folder is made writable just long enough to put a foreign file where the database was
    // and make that file writable, then locked again, so the file could be opened in place but not
    // moved aside.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    ASSERT_TRUE(writeFile(database(), foreign));
    ASSERT_TRUE(QFile::setPermissions(database(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QString foreignError;
    const bool overForeign = vstidb::writeParameterListDatabase(database(), "Solvang 5", big, &foreignError);
    const QByteArray afterForeign = readFile(database());
    // Write access is given back before the checks so the temporary folder can be removed
    // afterwards.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(afterFirst, previous);
    EXPECT_FALSE(overForeign);
    EXPECT_FALSE(foreignError.isEmpty());
    EXPECT_EQ(afterForeign, foreign);
    EXPECT_EQ(leftovers(), (QStringList{"Big.so", "Small.so", vstidb::DatabaseFileName}));
}

} // namespace
