/*
 * Serves named skin pictures at a device pixel ratio, trying the memory cache, then the disk
 * cache, then an override file, and finally painting the strip from the table. All shared state
 * lives in one function-local static: the memory cache, the names already warned about, the
 * override and disk folders, and the fonts flag. Every setter of a folder empties the memory
 * cache, so later calls rebuild from the new source. Disk files are keyed by a hash that also
 * covers the override files' stat data, so editing an override makes the old disk picture miss.
 */
#include "editor/widgets/skin/Skin.h"

#include "editor/app/EditorFolders.h"
#include "editor/widgets/skin/SkinDiskCache.h"
#include "editor/widgets/skin/SkinPainter.h"

#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QScreen>
#include <QSet>
#include <QSvgRenderer>
#include <QtDebug>

#include <cmath>

namespace {

// The two flags tell an explicitly set folder, even an empty one, apart from the default. An empty
// override folder turns overrides off, and an empty disk folder keeps nothing on disk.
struct SkinState {
    QHash<QString, QPixmap> cache; // key: name + '@' + ratio
    QSet<QString> warned;
    QString overrideDir;
    bool overrideSet = false;
    QString diskCacheDir;
    bool diskCacheSet = false;
    bool fontsInstalled = false;
};

// Built on the first call, so any code that reaches the skin sees an initialised state whatever
// the order of static initialisation.
SkinState& state()
{
    static SkinState s;
    return s;
}

QString cacheKey(const QString& name, qreal dpr)
{
    return name + QLatin1Char('@') + QString::number(dpr, 'g', 6);
}

QSize pixelSize(const skin::Entry& e, qreal dpr)
{
    const QSize logical = e.stripSize();
    // Rounds up so fractional ratios still cover the strip: a logical width of 13 at 1.5 is 19.5,
    // which becomes 20.
    return QSize(static_cast<int>(std::ceil(logical.width() * dpr)),
                 static_cast<int>(std::ceil(logical.height() * dpr)));
}

// A replacement picture from the override folder, or a null image. Files
// that do not load are reported and left aside; `present` tells whether
// there was any.
QImage loadOverride(const skin::Entry& e, qreal dpr, bool* present)
{
    *present = false;
    const QString dir = Skin::overrideDirectory();
    if (dir.isEmpty())
        return QImage();
    const QString base = dir + QLatin1Char('/') + QString::fromLatin1(e.name);
    const QSize wanted = pixelSize(e, dpr);

    const QString svgPath = base + QStringLiteral(".svg");
    // The SVG is tried first. When it exists but fails to load, `present` stays true and the PNG
    // is still tried.
    if (QFileInfo::exists(svgPath)) {
        *present = true;
        QSvgRenderer renderer(svgPath);
        if (renderer.isValid()) {
            QImage image(wanted, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(wanted)));
            p.end();
            image.setDevicePixelRatio(dpr);
            return image;
        }
        qWarning("skin: %s does not load; the drawn picture is used", qUtf8Printable(svgPath));
    }

    const QString pngPath = base + QStringLiteral(".png");
    if (QFileInfo::exists(pngPath)) {
        *present = true;
        QImageReader reader(pngPath);
        QImage image = reader.read();
        if (!image.isNull()) {
            // Scaled to exactly the wanted pixels, ignoring aspect ratio, so widgets that cut
            // cells from the logical size stay aligned.
            if (image.size() != wanted)
                image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            image.setDevicePixelRatio(dpr);
            return image;
        }
        qWarning("skin: %s does not load (%s); the drawn picture is used", qUtf8Printable(pngPath),
                 qUtf8Printable(reader.errorString()));
    }
    return QImage();
}

qreal applicationRatio()
{
    // Uses the primary screen's ratio, falls back to the application's when there is no screen,
    // and returns 1 outside a GUI application.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = app->primaryScreen())
            return screen->devicePixelRatio();
        return app->devicePixelRatio();
    }
    return 1.0;
}

} // namespace

// installFonts maps the first two families to the narrow list and the third to the wide one.
const char* const Skin::fontFamilies[3] = {"Velmor EBM 8", "Velmor EBM 10", "Velmor EBM8 Expanded"};

QPixmap Skin::pixmap(const QString& name)
{
    return pixmap(name, applicationRatio());
}

QPixmap Skin::pixmap(const QString& name, qreal dpr)
{
    SkinState& s = state();
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        qWarning("skin: pictures need a running GUI application");
        return QPixmap();
    }
    const skin::Entry* e = entry(name);
    if (!e) {
        // The warned set limits the warning to the first request for each unknown name. Every
        // request still returns a null pixmap.
        if (!s.warned.contains(name)) {
            s.warned.insert(name);
            qWarning("skin: no picture named \"%s\"", qUtf8Printable(name));
        }
        return QPixmap();
    }
    // NaN fails `dpr > 0`, so 0, -1, NaN, infinity and 9 all fall back to ratio 1.
    if (!(dpr > 0) || !std::isfinite(dpr) || dpr > 8)
        dpr = 1;
    const QString key = cacheKey(name, dpr);
    const auto hit = s.cache.constFind(key);
    if (hit != s.cache.constEnd())
        return *hit;

    installFonts();
    const skin::DiskCache disk(diskCacheDirectory());
    // With no disk folder the key stays empty; load then returns a null image and store is skipped
    // below.
    const QByteArray diskKey = disk.folder().isEmpty() ? QByteArray() : skin::pictureKey(*e, dpr, overrideDirectory());
    QImage image = disk.load(e->name, dpr, diskKey);
    // A disk picture whose size disagrees with the table's strip size at this ratio is ignored and
    // rebuilt.
    if (image.size() != pixelSize(*e, dpr))
        image = QImage();
    if (image.isNull()) {
        bool overridePresent = false;
        image = loadOverride(*e, dpr, &overridePresent);
        // A broken override is reported, and drawn over, on every run: no
        // picture is kept for it.
        const bool keep = !overridePresent || !image.isNull();
        if (image.isNull())
            image = skin::paintStrip(*e, dpr);
        if (keep && !diskKey.isEmpty())
            disk.store(e->name, dpr, diskKey, image);
    }
    // Moved: the pixmap takes the pixels over instead of copying them.
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(dpr);
    // The cached pixmap and the returned one share their pixels, so later calls with the same key
    // cost only a hash lookup.
    s.cache.insert(key, pixmap);
    return pixmap;
}

QStringList Skin::names()
{
    QStringList list;
    // The names come out in the table's order.
    for (const skin::Entry& e : skin::entries())
        list << QString::fromLatin1(e.name);
    return list;
}

const skin::Entry* Skin::entry(const QString& name)
{
    // The lookup is by the Latin-1 bytes of the name.
    return skin::find(name.toLatin1().constData());
}

QSize Skin::cellSize(const QString& name)
{
    const skin::Entry* e = entry(name);
    return e ? e->cell : QSize();
}

QString Skin::overrideDirectory()
{
    const SkinState& s = state();
    // Once set, the override folder is returned as is, even when empty. Otherwise it is the
    // resources folder's "skin" subfolder, or empty when there is no resources folder.
    if (s.overrideSet)
        return s.overrideDir;
    const QString resources = resourceDirectoryPath();
    return resources.isEmpty() ? QString() : resources + QStringLiteral("/skin");
}

void Skin::setOverrideDirectory(const QString& path)
{
    SkinState& s = state();
    s.overrideDir = path;
    s.overrideSet = true;
    // The memory cache is emptied so pictures from the old folder are not served again.
    s.cache.clear();
}

void Skin::resetOverrideDirectory()
{
    SkinState& s = state();
    s.overrideDir.clear();
    s.overrideSet = false;
    s.cache.clear();
}

QString Skin::diskCacheDirectory()
{
    const SkinState& s = state();
    // Unless set explicitly, this is the folder from defaultDiskCacheFolder, which is empty when
    // the platform gives no cache location.
    return s.diskCacheSet ? s.diskCacheDir : skin::defaultDiskCacheFolder();
}

void Skin::setDiskCacheDirectory(const QString& path)
{
    SkinState& s = state();
    s.diskCacheDir = path;
    s.diskCacheSet = true;
    s.cache.clear();
}

void Skin::resetDiskCacheDirectory()
{
    SkinState& s = state();
    s.diskCacheDir.clear();
    s.diskCacheSet = false;
    s.cache.clear();
}

void Skin::clearCache()
{
    state().cache.clear();
}

void Skin::installFonts()
{
    SkinState& s = state();
    if (s.fontsInstalled)
        return;
    // The flag is set before substituting, so repeated calls from pixmap's cache misses and from
    // startup do nothing.
    s.fontsInstalled = true;
    // The small panel fonts are narrow; the expanded one is the wide face.
    // Plain DejaVu Sans stands in where the condensed face is missing.
    const QStringList narrow{QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")};
    const QStringList wide{QStringLiteral("DejaVu Sans")};
    QFont::insertSubstitutions(QString::fromLatin1(fontFamilies[0]), narrow);
    QFont::insertSubstitutions(QString::fromLatin1(fontFamilies[1]), narrow);
    QFont::insertSubstitutions(QString::fromLatin1(fontFamilies[2]), wide);
}
