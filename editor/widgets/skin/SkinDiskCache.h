#pragma once
// Drawn skin pictures kept on disk between runs: drawing them (gradients,
// textures and fitted text, each new text size loading a font) is most of
// the window's start-up, reading them back is a file read.
//
// One file per picture and ratio. Its header carries the key the picture was
// drawn under; a file whose key, size or checksum does not match is ignored
// (and replaced when the picture is stored again). Files are written to a
// temporary name and renamed, so a reader never sees half a picture.

#include "editor/widgets/skin/SkinTable.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace skin {

class DiskCache {
public:
    // An empty folder keeps nothing: load() misses and store() fails.
    explicit DiskCache(QString folder);

    QString folder() const { return m_folder; }
    QString filePath(const char* name, qreal dpr) const;

    // The picture stored under that key, premultiplied ARGB32 carrying the
    // ratio, or a null image.
    QImage load(const char* name, qreal dpr, const QByteArray& key) const;
    bool store(const char* name, qreal dpr, const QByteArray& key, const QImage& image) const;

private:
    QString m_folder;
};

// What a drawn picture depends on: the whole table, the program that draws
// it (its file's stamp and the toolkit's version), the ratio, and the stamps
// of the entry's override files in the given folder (empty: none).
QByteArray pictureKey(const Entry& entry, qreal dpr, const QString& overrideFolder);

// The per-user cache folder for skin pictures (under the XDG cache home).
QString defaultDiskCacheFolder();

} // namespace skin
