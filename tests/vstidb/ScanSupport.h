#pragma once
// Helpers of the scan tests: a folder tree of plug-ins, a stand-in for the
// info finder tool, the lists the scan leaves in the data folder, and what
// is left of a process group.

#include "editor/vstidb/PluginScan.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace scantest {

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of a file, without their line ends.
inline QStringList readLines(const QString& path)
{
    QStringList lines = QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty()) lines.removeLast();
    return lines;
}

inline QStringList sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// Process ids of the live (not zombie) processes in a process group.
inline QList<qint64> liveProcessesInGroup(qint64 group)
{
    QList<qint64> live;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid) continue;
        const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
        // pid (comm) state ppid pgrp ...; comm may hold blanks and brackets.
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0) continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() < 3) continue;
        if (fields[2].toLongLong() == group && fields[0] != "Z" && fields[0] != "X") live.append(pid);
    }
    return live;
}

// A scan's world in one temporary folder: the data folder, a VST 2 and a
// VST 3 root, the components folder and the tool.
struct ScanWorld {
    QTemporaryDir dir;
    vstidb::ScanInput input;

    ScanWorld()
    {
        input.appDataDir = path(QStringLiteral("data"));
        input.vst2Folders = {path(QStringLiteral("vst"))};
        input.vst3Folders = {path(QStringLiteral("vst3"))};
        input.env.componentsFolder = path(QStringLiteral("components"));
        for (const QString& folder : {input.appDataDir, input.vst2Folders[0], input.vst3Folders[0],
                                      input.env.componentsFolder})
            QDir().mkpath(folder);
    }
    QString path(const QString& relative) const { return dir.filePath(relative); }
    QString vst2(const QString& name) const { return QDir(input.vst2Folders[0]).filePath(name); }
    QString vst3(const QString& name) const { return QDir(input.vst3Folders[0]).filePath(name); }
    QStringList notSynthList() const { return readLines(QDir(input.appDataDir).filePath("NotSynthList.txt")); }
    // Files the scan left in the data folder besides its lists.
    QStringList leftInDataFolder() const
    {
        QStringList left = QDir(input.appDataDir).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral("NotSynthList.txt"));
        left.removeAll(QStringLiteral("NotUsableList.txt"));
        return left;
    }
};

struct ScanRun {
    bool ok = false;
    QString error;
    vstidb::ScanResults results;
    vstidb::ScanStats stats;
    QStringList progress; // file names as reported, "" at the end
};

inline ScanRun scan(const vstidb::ScanInput& input, const std::atomic<bool>* stop = nullptr,
                    std::function<void()> onProgress = {})
{
    ScanRun run;
    vstidb::ScanObserver observer;
    observer.stop = stop;
    observer.progress = [&](const QString& name, int, int) {
        run.progress.append(name);
        if (onProgress) onProgress();
    };
    run.ok = vstidb::scanPlugins(input, &run.results, &run.stats, observer, &run.error);
    return run;
}

// The records a database would keep from a scan (name -> file, version).
inline QHash<QString, VSTiFileInfo> knownFrom(const vstidb::ScanResults& results)
{
    QHash<QString, VSTiFileInfo> known;
    for (const auto& record : results.records) known.insert(record.name, VSTiFileInfo{record.path, record.isVST2 ? 2 : 3});
    return known;
}

inline const vstidb::SVSTiInfo* findRecord(const vstidb::ScanResults& results, const QString& name)
{
    for (const auto& record : results.records)
        if (record.name == name) return &record;
    return nullptr;
}

// The parameters of a record as "id name" lines, groups joined by "/".
inline QStringList parameterLines(const vstidb::SVSTiInfo& record)
{
    QStringList lines;
    for (const auto& parameter : record.parameters) {
        QStringList path = parameter.groups;
        path.append(parameter.name);
        lines.append(parameter.remoteTagID + QLatin1Char(' ') + path.join(QLatin1Char('/')));
    }
    return lines;
}

// Children of the test inherit this environment while it lives: sanitizer
// builds of the tool keep a plug-in's crash a crash (as in the field) and
// send their reports to files. Third-party plug-ins copied into
// `thirdPartyFolder` keep their leaks to themselves, as they do where Debian
// installs them (tests/support/lsan.supp).
class ChildSanitizerOptions {
public:
    explicit ChildSanitizerOptions(const QString& thirdPartyFolder = {})
    {
        const QByteArray add = "handle_segv=0:handle_abort=0:log_path=" + QFile::encodeName(m_reports.filePath("asan"));
        extend("ASAN_OPTIONS", add, &m_asan);
        if (!thirdPartyFolder.isEmpty()) {
            const QString suppressions = m_reports.filePath("lsan.supp");
            writeFile(suppressions, readFile(QStringLiteral(LSAN_SUPPRESSIONS)) + "\nleak:"
                                        + QFile::encodeName(QDir(thirdPartyFolder).absolutePath()) + "/\n");
            extend("LSAN_OPTIONS", "suppressions=" + QFile::encodeName(suppressions), &m_lsan);
        }
    }
    ~ChildSanitizerOptions()
    {
        restore("ASAN_OPTIONS", m_asan);
        restore("LSAN_OPTIONS", m_lsan);
    }

private:
    struct Saved {
        bool set = false;
        QByteArray value;
        bool changed = false;
    };
    static void extend(const char* name, const QByteArray& add, Saved* saved)
    {
        saved->set = qEnvironmentVariableIsSet(name);
        saved->value = qgetenv(name);
        saved->changed = true;
        qputenv(name, saved->value.isEmpty() ? add : saved->value + ":" + add);
    }
    static void restore(const char* name, const Saved& saved)
    {
        if (!saved.changed) return;
        if (saved.set)
            qputenv(name, saved.value);
        else
            qunsetenv(name);
    }
    QTemporaryDir m_reports;
    Saved m_asan;
    Saved m_lsan;
};

} // namespace scantest
