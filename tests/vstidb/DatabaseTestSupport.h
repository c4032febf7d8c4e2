#pragma once
// A temporary application data folder with plug-in files and bundles whose
// modification times the tests set, and the tables the database is written
// from.

#include "editor/vstidb/DatabaseFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace dbtest {

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// `local` as yyyy-MM-ddTHH:mm:ss in this computer's time zone.
inline bool setTime(const QString& path, const QString& local)
{
    const QDateTime when = QDateTime::fromString(local, Qt::ISODate);
    if (!when.isValid())
        return false;
    timespec times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

inline VSTiParameter param(const QString& id, const QStringList& namePath)
{
    return {id, namePath};
}

// Puts an instrument into the tables as the scan's result entry does.
inline void addInstrument(VSTiTables* tables, const QString& name, const QString& path, int version,
                          const QList<VSTiParameter>& parameters)
{
    tables->parameterLists.insert(name, parameters);
    VSTiParameterMap map;
    for (const VSTiParameter& p : parameters)
        map.insert(p.remoteTagID, p.namePath);
    if (!map.isEmpty())
        tables->parameterMaps.insert(name, map);
    tables->fileRecords.insert(name, {path, version});
}

class DatabaseFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

public:
    QString at(const QString& relative) const { return dir.filePath(relative); }
    QString database() const { return at(QString::fromLatin1(vstidb::DatabaseFileName)); }

    // A single-file plug-in of `bytes` bytes, modified at `local`.
    QString plainPlugin(const QString& relative, int bytes, const QString& local = "2024-01-15T10:20:30")
    {
        const QString path = at(relative);
        EXPECT_TRUE(writeFile(path, QByteArray(bytes, 'x')));
        EXPECT_TRUE(setTime(path, local));
        return path;
    }

    // A bundle folder holding a library and a resource, every entry
    // modified at `local`.
    QString bundlePlugin(const QString& relative, const QString& local = "2024-01-15T10:20:30")
    {
        const QString path = at(relative);
        EXPECT_TRUE(writeFile(path + "/Contents/x86_64-linux/lib.so", QByteArray(300, 'l')));
        EXPECT_TRUE(writeFile(path + "/Contents/Resources/info.txt", QByteArray(20, 'r')));
        for (const QString& entry : {path + "/Contents/x86_64-linux/lib.so", path + "/Contents/Resources/info.txt",
                                     path + "/Contents/x86_64-linux", path + "/Contents/Resources",
                                     path + "/Contents", path})
            EXPECT_TRUE(setTime(entry, local));
        return path;
    }

protected:
    QTemporaryDir dir;
};

} // namespace dbtest
