/*
 * Remembers plug-ins by path, each with a stamp of how it looks on disk: one tab-separated line of
 * path, newest time and size per entry. load fills a hash with the listed entries whose plug-in
 * still has the same stamp. contains stamps the plug-in again on every call. add stores a fresh
 * stamp and rewrites the whole file through a QSaveFile. forgetUnusablePlugins deletes the file,
 * so the next load starts empty.
 */
#include "editor/vstidb/UnusableList.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace vstidb {

namespace {

// A plug-in bundle has a few dozen files; a folder with more than this many
// entries is not walked further.
constexpr int kMaxStampEntries = 100000;

} // namespace

bool hasControlCharacters(const QString& text)
{
    // Tab and newline are below 0x20, so a path that passes this test cannot break the
    // tab-separated, one-entry-per-line file.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

PluginStamp pluginStamp(const QString& path)
{
    PluginStamp stamp;
    const QFileInfo top(path);
    if (!top.exists() && !top.isSymLink()) return stamp;
    stamp.newestMSecs = top.lastModified().toMSecsSinceEpoch();
    // A folder starts at size 0 and only the regular files found in the walk add to it: a bundle
    // holding files of 100 and 50 bytes gives 150.
    stamp.size = top.isFile() && !top.isSymLink() ? top.size() : 0;
    if (!top.isDir() || top.isSymLink()) return stamp;
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    for (int seen = 0; it.hasNext() && seen < kMaxStampEntries; ++seen) {
        it.next();
        const QFileInfo entry = it.fileInfo();
        stamp.newestMSecs = std::max(stamp.newestMSecs, entry.lastModified().toMSecsSinceEpoch());
        if (entry.isFile() && !entry.isSymLink()) stamp.size += entry.size();
    }
    return stamp;
}

UnusableList::UnusableList(const QString& appDataDir)
    : m_filePath(QDir(appDataDir).filePath(QString::fromLatin1(UnusableListFileName)))
{
}

void UnusableList::load()
{
    m_entries.clear();
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) return;
    while (!file.atEnd()) {
        // A line longer than the limit comes back in pieces, and each piece is judged on its own;
        // one without exactly three fields is skipped.
        QByteArray line = file.readLine(64 * 1024);
        if (line.endsWith('\n')) line.chop(1);
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 3) continue;
        const QString path = QFile::decodeName(fields[0]);
        bool timeOk = false;
        bool sizeOk = false;
        const PluginStamp listed{fields[1].toLongLong(&timeOk), fields[2].toLongLong(&sizeOk)};
        if (!timeOk || !sizeOk || path.isEmpty() || hasControlCharacters(path)) continue;
        if (pluginStamp(path) == listed) m_entries.insert(path, listed);
    }
}

bool UnusableList::contains(const QString& path) const
{
    const auto it = m_entries.constFind(path);
    // Each call walks the plug-in again, so any change since load or add makes the entry count as
    // absent.
    return it != m_entries.constEnd() && pluginStamp(path) == *it;
}

bool UnusableList::add(const QString& path)
{
    if (path.isEmpty() || hasControlCharacters(path)) return false;
    const PluginStamp stamp = pluginStamp(path);
    // A newest time of -1 means the path did not exist when it was stamped.
    if (stamp.newestMSecs < 0) return false;
    // The entry stays in memory even when the file below cannot be written.
    m_entries.insert(path, stamp);
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) return false;
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it) {
        file.write(QFile::encodeName(it.key()) + '\t' + QByteArray::number(it->newestMSecs) + '\t'
                   + QByteArray::number(it->size) + '\n');
    }
    return file.commit();
}

bool forgetUnusablePlugins(const QString& appDataDir)
{
    const QString path = QDir(appDataDir).filePath(QString::fromLatin1(UnusableListFileName));
    return !QFile::exists(path) || QFile::remove(path);
}

} // namespace vstidb
