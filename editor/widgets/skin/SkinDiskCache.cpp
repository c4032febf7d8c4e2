/*
 * Keeps painted skin pictures between runs, one file per name and ratio. Each file is a 64-byte
 * header (tag, 32-byte key, size, ratio, checksum) followed by the raw premultiplied ARGB pixels.
 * The key is a SHA-256 over a per-run digest (Qt version, the program file's stat data, the whole
 * table), then the entry name, the ratio and the stat data of that entry's override files. A
 * change to any of these makes old files miss. load returns a null image on any mismatch, and
 * store writes a per-process temporary file and renames it into place.
 */
#include "editor/widgets/skin/SkinDiskCache.h"

#include "editor/app/EditorConstants.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdio>
#include <cstring>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace skin {

namespace {

// Written by store, compared by load, and also hashed into the digest, so changing it invalidates
// every existing key.
constexpr char kMagic[8] = {'Z', 'S', 'K', 'N', 'P', 'I', 'C', '1'};
// Both load and store refuse keys of any other length, so the empty key used when there is no
// folder turns them into no-ops.
constexpr int kKeySize = 32; // SHA-256
// Larger than any strip at the largest ratio the skin accepts (8).
constexpr int kMaxSide = 16384;

// Read and written as raw bytes, so the layout is the machine's own. The assert pins 8 + 32 + 4 +
// 4 + 8 + 8 = 64 bytes with no padding.
struct Header {
    char magic[8];
    char key[kKeySize];
    qint32 width;
    qint32 height;
    double dpr;
    quint64 checksum;
};
static_assert(sizeof(Header) == 64);

// Catches torn and damaged files; not a defence against a forged one (the
// cache is the user's own).
quint64 checksum(const Header& header, const uchar* data, qsizetype size)
{
    // The sizes are covered too: a wrong width times a wrong height can
    // still match the length of the file.
    quint64 dprBits = 0;
    std::memcpy(&dprBits, &header.dpr, sizeof dprBits);
    // The pixel length seeds the hash, so the same pixels under a different length hash
    // differently.
    quint64 h = 0x9e3779b97f4a7c15ULL ^ static_cast<quint64>(size);
    for (const quint64 field : {static_cast<quint64>(header.width), static_cast<quint64>(header.height), dprBits}) {
        h = (h ^ field) * 0x100000001b3ULL;
        h ^= h >> 29;
    }
    qsizetype i = 0;
    // Whole 8-byte words are copied out with memcpy, which reads safely at any alignment. A
    // 20-byte buffer gives two words and then 4 single bytes in the loop below.
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, 8);
        h = (h ^ word) * 0x100000001b3ULL;
        h ^= h >> 29;
    }
    for (; i < size; ++i)
        h = (h ^ data[i]) * 0x100000001b3ULL;
    return h;
}

// A large picture's fresh memory is otherwise faulted in a page at a time
// as the file is copied in; one request maps it all. A kernel without the
// request just faults as before.
void prefault(uchar* data, qint64 size)
{
    const auto page = static_cast<quintptr>(::sysconf(_SC_PAGESIZE));
    // Only whole pages inside the buffer are advised. With 4096-byte pages, data at 0x1010 and
    // size 0x3000 gives first 0x2000 and last 0x4000, one 0x2000-byte range. The madvise result is
    // not checked.
    const quintptr first = (reinterpret_cast<quintptr>(data) + page - 1) & ~(page - 1);
    const quintptr last = (reinterpret_cast<quintptr>(data) + static_cast<quintptr>(size)) & ~(page - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}

void addStamp(QCryptographicHash& hash, const QString& path)
{
    // Hashes the path bytes and then the size, the modification time in seconds and nanoseconds,
    // the inode and the device. A path that cannot be stat'ed adds "-", so an absent file and a
    // present one hash differently.
    struct stat st {};
    const QByteArray local = QFile::encodeName(path);
    hash.addData(local);
    if (::stat(local.constData(), &st) != 0) {
        hash.addData(QByteArrayView("-"));
        return;
    }
    const qint64 fields[] = {static_cast<qint64>(st.st_size), static_cast<qint64>(st.st_mtim.tv_sec),
                             static_cast<qint64>(st.st_mtim.tv_nsec), static_cast<qint64>(st.st_ino),
                             static_cast<qint64>(st.st_dev)};
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(fields), sizeof fields));
}

template <typename T>
void addValue(QCryptographicHash& hash, const T& value)
{
    // Hashes the object's raw bytes, so the key depends on the machine's representation; a
    // per-machine cache accepts that.
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&value), sizeof value));
}

void addText(QCryptographicHash& hash, const char* text)
{
    // A null text and an empty one draw differently; keep them apart.
    if (!text) {
        hash.addData(QByteArrayView("\1", 1));
        return;
    }
    // The terminating NUL is included, so "ab" followed by "c" hashes differently from "a"
    // followed by "bc".
    hash.addData(QByteArrayView(text, static_cast<qsizetype>(std::strlen(text)) + 1));
}

void addEntry(QCryptographicHash& hash, const Entry& e)
{
    addText(hash, e.name);
    addValue(hash, e.cell.width());
    addValue(hash, e.cell.height());
    addValue(hash, e.rows);
    addValue(hash, e.categories);
    for (const Label& label : e.labels) {
        addValue(hash, static_cast<int>(label.glyph));
        addText(hash, label.text);
    }
    addValue(hash, e.face);
    addValue(hash, e.ink);
    addValue(hash, e.lit);
    addValue(hash, static_cast<int>(e.kind));
    // The decor count goes in before the decor, so lists of different lengths cannot run into one
    // another.
    addValue(hash, static_cast<qsizetype>(e.decor.size()));
    for (const Decor& d : e.decor) {
        addValue(hash, static_cast<int>(d.type));
        const int rect[] = {d.rect.x(), d.rect.y(), d.rect.width(), d.rect.height()};
        addValue(hash, rect);
        addText(hash, d.text);
    }
}

// The table and the program are the same for the whole run.
const QByteArray& programAndTableDigest()
{
    // The lambda runs once, on the first call, and every later key reuses its result.
    static const QByteArray digest = [] {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(QByteArrayView(kMagic, sizeof kMagic));
        hash.addData(QByteArrayView(qVersion()));
        // Without an application object the stat of /proc/self/exe is used; stat follows that link
        // to the running program.
        const QString program = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                             : QStringLiteral("/proc/self/exe");
        addStamp(hash, program);
        for (const Entry& e : entries())
            addEntry(hash, e);
        return hash.result();
    }();
    return digest;
}

} // namespace

DiskCache::DiskCache(QString folder) : m_folder(std::move(folder)) {}

QString DiskCache::filePath(const char* name, qreal dpr) const
{
    return m_folder + QLatin1Char('/') + QLatin1String(name) + QLatin1Char('@') + QString::number(dpr, 'g', 6)
           + QStringLiteral(".pic");
}

QImage DiskCache::load(const char* name, qreal dpr, const QByteArray& key) const
{
    if (m_folder.isEmpty() || key.size() != kKeySize)
        return QImage();
    QFile file(filePath(name, dpr));
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    Header header{};
    if (file.read(reinterpret_cast<char*>(&header), sizeof header) != static_cast<qint64>(sizeof header))
        return QImage();
    // The tag, key, ratio and side limits are all checked before any pixel memory is allocated.
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || std::memcmp(header.key, key.constData(), kKeySize) != 0
        || header.dpr != dpr || header.width <= 0 || header.height <= 0 || header.width > kMaxSide
        || header.height > kMaxSide)
        return QImage();
    QImage image(header.width, header.height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    const qint64 bytes = image.sizeInBytes();
    // Format_ARGB32 rows are 4 bytes per pixel with no padding. A 26 x 66 strip is 6864 bytes, so
    // the file must be exactly 6928 bytes long.
    if (file.size() != static_cast<qint64>(sizeof header) + bytes)
        return QImage();
    prefault(image.bits(), bytes);
    if (file.read(reinterpret_cast<char*>(image.bits()), bytes) != bytes)
        return QImage();
    if (checksum(header, image.constBits(), bytes) != header.checksum)
        return QImage();
    image.setDevicePixelRatio(dpr);
    return image;
}

bool DiskCache::store(const char* name, qreal dpr, const QByteArray& key, const QImage& picture) const
{
    if (m_folder.isEmpty() || key.size() != kKeySize || picture.isNull() || picture.width() > kMaxSide
        || picture.height() > kMaxSide)
        return false;
    // Converted so the stored bytes are in the one format load reads back.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!QDir().mkpath(m_folder))
        return false;
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    std::memcpy(header.key, key.constData(), kKeySize);
    header.width = image.width();
    header.height = image.height();
    header.dpr = dpr;
    header.checksum = checksum(header, image.constBits(), image.sizeInBytes());

    const QString path = filePath(name, dpr);
    // The process id in the name keeps two editors writing the same picture off each other's
    // temporary file.
    const QString temporary = path + QStringLiteral(".%1.tmp").arg(::getpid());
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(reinterpret_cast<const char*>(&header), sizeof header)
                             == static_cast<qint64>(sizeof header)
                         && file.write(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes())
                                == image.sizeInBytes();
    file.close();
    // rename() replaces a picture another editor wrote meanwhile in one step.
    if (!written || file.error() != QFileDevice::NoError
        || std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

QByteArray pictureKey(const Entry& entry, qreal dpr, const QString& overrideFolder)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(programAndTableDigest());
    addText(hash, entry.name);
    addValue(hash, dpr);
    // Both override paths are stamped whether or not they exist, so adding, removing or editing
    // either file changes the key.
    if (!overrideFolder.isEmpty()) {
        const QString base = overrideFolder + QLatin1Char('/') + QLatin1String(entry.name);
        addStamp(hash, base + QStringLiteral(".svg"));
        addStamp(hash, base + QStringLiteral(".png"));
    }
    return hash.result();
}

QString defaultDiskCacheFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // With no platform cache location, the empty folder turns disk caching off.
    if (cache.isEmpty())
        return QString();
    return cache + QLatin1Char('/') + QLatin1String(InstalledDataFolderName) + QStringLiteral("/skin");
}

} // namespace skin
