/*
 * Measures a plug-in path by a stat of the path itself and, for a folder, a bounded recursive walk
 * that folds each entry's modification seconds into a maximum and its regular files' sizes into a
 * sum. `Walk` is the state the whole walk shares: the running maximum, the running size and an
 * entry budget that is spent across all folders, so the bound holds for the tree rather than per
 * folder. The time is formatted in local time.
 */
#include "editor/vstidb/PluginFileStamp.h"

#include "editor/vstidb/DatabaseFile.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vstidb {

namespace {

struct Walk {
    // Starts at the lowest value so the first stat replaces it; measurePlugin takes the path's own
    // stat before any walk.
    qint64 newest = std::numeric_limits<qint64>::min();
    qint64 size = 0;
    int entriesLeft = PluginWalkMaxEntries;
};

void take(const struct stat& st, Walk* walk)
{
    walk->newest = std::max<qint64>(walk->newest, st.st_mtim.tv_sec);
    if (S_ISREG(st.st_mode))
        walk->size += st.st_size;
}

// `dirFd` is consumed. Names are visited in sorted order, so which entries
// fall inside the bounds does not depend on the order the folder lists them.
void walkFolder(int dirFd, int depth, Walk* walk)
{
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    std::vector<std::string> names;
    while (walk->entriesLeft > 0) {
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        --walk->entriesLeft;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        take(st, walk);
        if (S_ISDIR(st.st_mode) && depth < PluginWalkMaxDepth) {
            // O_NOFOLLOW with the AT_SYMLINK_NOFOLLOW stat keeps links inside the bundle from
            // being entered; a link still counts with its own time but, not being a regular file,
            // adds no size.
            const int child = ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0)
                walkFolder(child, depth + 1, walk);
        }
    }
    ::closedir(dir);
}

} // namespace

PluginStamp measurePlugin(const QString& path)
{
    PluginStamp stamp;
    if (path.isEmpty())
        return stamp;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return stamp;
    Walk walk;
    take(st, &walk);
    if (S_ISDIR(st.st_mode)) {
        const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // The path itself is depth 1, so subfolders are opened only while depth is below
        // PluginWalkMaxDepth; entries of the deepest walked folder are still measured but not
        // entered.
        if (fd >= 0)
            walkFolder(fd, 1, &walk);
    }
    stamp.exists = true;
    stamp.time = QDateTime::fromSecsSinceEpoch(walk.newest).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    stamp.size = walk.size;
    return stamp;
}

// An empty file info would otherwise name the working folder.
QString getVSTiFileTime(const QFileInfo& file)
{
    return file.filePath().isEmpty() ? QString() : measurePlugin(file.absoluteFilePath()).time;
}

qint64 getVSTiFileSize(const QFileInfo& file)
{
    return file.filePath().isEmpty() ? -1 : measurePlugin(file.absoluteFilePath()).size;
}

} // namespace vstidb
