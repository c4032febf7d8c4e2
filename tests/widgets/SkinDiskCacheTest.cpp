// Drawn pictures kept on disk: read back only under the key they were drawn
// with, never when damaged, and the same pixels as drawing them again.
#include "editor/widgets/skin/Skin.h"
#include "editor/widgets/skin/SkinDiskCache.h"
#include "editor/widgets/skin/SkinPainter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// At ratio 1 the picture is 62 x 54 (three rows of 18), and at ratio 2 it is 124 x 108; these are
// the sizes used below.
const char kName[] = "button.ok"; // 62 x 18, three rows

// Same premultiplied format asImage converts to, so QImage equality compares pixels like for like.
QImage solid(QSize size, QColor color, qreal dpr)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    image.setDevicePixelRatio(dpr);
    return image;
}

QImage asImage(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Each test gets fresh temporary cache and override folders. TearDown resets both so no later test
// reads from deleted folders.
class SkinDiskCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cacheDir.isValid());
        ASSERT_TRUE(overrides.isValid());
        Skin::setOverrideDirectory(overrides.path());
        Skin::setDiskCacheDirectory(cacheDir.path());
    }
    void TearDown() override
    {
        Skin::resetDiskCacheDirectory();
        Skin::resetOverrideDirectory();
    }

    const skin::Entry& entry() const { return *Skin::entry(QString::fromLatin1(kName)); }
    // The key depends on the entry, the ratio and the override folder, so asking with another
    // ratio yields another key.
    QByteArray key(qreal dpr) const { return skin::pictureKey(entry(), dpr, overrides.path()); }
    skin::DiskCache disk() const { return skin::DiskCache(cacheDir.path()); }
    // Clearing the in-memory cache makes Skin::pixmap go to the disk cache or draw again.
    QPixmap fresh(qreal dpr) const
    {
        Skin::clearCache();
        return Skin::pixmap(QString::fromLatin1(kName), dpr);
    }
    // Painted directly, bypassing both caches: the reference the cached pictures must match.
    QImage drawn(qreal dpr) const { return skin::paintStrip(entry(), dpr); }

    QTemporaryDir cacheDir;
    QTemporaryDir overrides;
};

TEST_F(SkinDiskCacheTest, AStoredPictureComesBackOnlyUnderItsKeyAndRatio)
{
    QImage picture = solid(QSize(124, 108), QColor(10, 20, 30), 2);
    // The single odd corner pixel makes a flipped, shifted or cropped read-back fail the
    // comparison.
    picture.setPixelColor(123, 107, QColor(200, 0, 0));
    ASSERT_TRUE(disk().store(kName, 2, key(2), picture));

    const QImage back = disk().load(kName, 2, key(2));
    EXPECT_EQ(back, picture);
    EXPECT_EQ(back.devicePixelRatio(), 2.0);
    // Each of these must come back null: the right ratio under ratio 1's key, ratio 1 under ratio
    // 2's key, and a cache with an empty folder.
    EXPECT_TRUE(disk().load(kName, 2, key(1)).isNull());
    EXPECT_TRUE(disk().load(kName, 1, key(2)).isNull());
    EXPECT_TRUE(skin::DiskCache(QString()).load(kName, 2, key(2)).isNull());
}

TEST_F(SkinDiskCacheTest, ADamagedFileIsNotRead)
{
    const QImage picture = solid(QSize(62, 54), QColor(10, 20, 30), 1);
    struct Damage {
        const char* what;
        std::function<void(QByteArray&)> apply;
    };
    const Damage damages[] = {
        {"empty", [](QByteArray& b) { b.clear(); }},
        {"header only", [](QByteArray& b) { b.truncate(64); }},
        {"last pixel cut off", [](QByteArray& b) { b.chop(4); }},
        {"a byte more", [](QByteArray& b) { b.append('\0'); }},
        {"a pixel changed", [](QByteArray& b) { b[b.size() / 2] = static_cast<char>(b[b.size() / 2] ^ 0x40); }},
        {"another magic", [](QByteArray& b) { b[0] = 'X'; }},
        {"width doubled, height halved", [](QByteArray& b) {
             // Same byte count: only the header's sizes tell them apart.
             const qint32 w = 124, h = 27;
             // 124 x 27 = 3348 = 62 x 54, so the pixel data still fits exactly.
             std::memcpy(b.data() + 40, &w, 4);
             std::memcpy(b.data() + 44, &h, 4);
         }},
        {"not a picture at all", [](QByteArray& b) { b = QByteArray("PNG? no.").repeated(2000); }},
    };
    // Stored again each round, so each damage applies to an intact file and not to the last
    // round's wreck.
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        ASSERT_TRUE(disk().store(kName, 1, key(1), picture));
        QFile file(disk().filePath(kName, 1));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        damage.apply(bytes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        EXPECT_TRUE(disk().load(kName, 1, key(1)).isNull());
    }
}

TEST_F(SkinDiskCacheTest, APictureReadBackIsTheDrawnOneAtEachRatio)
{
    for (const qreal dpr : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(dpr);
        // The first call finds nothing on disk, so it draws and stores; the assert proves the file
        // was written.
        const QImage first = asImage(fresh(dpr)); // drawn and kept
        ASSERT_FALSE(disk().load(kName, dpr, key(dpr)).isNull());
        // The memory cache was cleared again, so this picture can only come from the file.
        const QPixmap second = fresh(dpr); // read back
        EXPECT_EQ(second.devicePixelRatio(), dpr);
        EXPECT_EQ(asImage(second), drawn(dpr));
        EXPECT_EQ(first, drawn(dpr));
    }
}

TEST_F(SkinDiskCacheTest, AKeptPictureStandsInForDrawing)
{
    // A solid red picture under the correct key must be shown in place of drawing, proving the
    // read path is taken.
    ASSERT_TRUE(disk().store(kName, 1, key(1), solid(QSize(62, 54), Qt::red, 1)));
    EXPECT_EQ(asImage(fresh(1)).pixelColor(30, 30), QColor(Qt::red));
}

TEST_F(SkinDiskCacheTest, APictureUnderAnotherKeyIsDrawnAgainAndReplaced)
{
    // 32 bytes of 'x' stand in for a key no entry produces. The picture must be redrawn and the
    // file rewritten under the real key.
    ASSERT_TRUE(disk().store(kName, 1, QByteArray(32, 'x'), solid(QSize(62, 54), Qt::red, 1)));
    EXPECT_EQ(asImage(fresh(1)), drawn(1));
    EXPECT_EQ(disk().load(kName, 1, key(1)), drawn(1));
}

TEST_F(SkinDiskCacheTest, ADamagedFileIsDrawnOverAndReplaced)
{
    QFile file(disk().filePath(kName, 1));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 5000 arbitrary bytes; fresh must ignore them, draw, and overwrite the file.
    file.write(QByteArray(5000, '\x7f'));
    file.close();
    EXPECT_EQ(asImage(fresh(1)), drawn(1));
    EXPECT_EQ(disk().load(kName, 1, key(1)), drawn(1));
}

TEST_F(SkinDiskCacheTest, AnOverrideFileAppearingOrChangingIsSeen)
{
    ASSERT_TRUE(disk().store(kName, 1, key(1), solid(QSize(62, 54), Qt::red, 1)));
    const QString png = overrides.filePath(QStringLiteral("button.ok.png"));
    ASSERT_TRUE(solid(QSize(62, 54), Qt::blue, 1).save(png, "PNG"));
    // Red stays on disk under the old key, so blue can only appear if the key changed when the
    // override file was added.
    EXPECT_EQ(asImage(fresh(1)).pixelColor(30, 30), QColor(Qt::blue));

    // Rewritten in place with a picture of the same size: the new stamp
    // still tells (moved a second on, as a later edit would be).
    const QDateTime before = QFileInfo(png).lastModified();
    ASSERT_TRUE(solid(QSize(62, 54), Qt::green, 1).save(png, "PNG"));
    QFile rewritten(png);
    ASSERT_TRUE(rewritten.open(QIODevice::ReadWrite));
    // The file must be open to set its time; moving the stamp a second on keeps it different even
    // where timestamps are coarse.
    ASSERT_TRUE(rewritten.setFileTime(before.addSecs(1), QFileDevice::FileModificationTime));
    rewritten.close();
    EXPECT_EQ(asImage(fresh(1)).pixelColor(30, 30), QColor(Qt::green));
}

TEST_F(SkinDiskCacheTest, NothingIsKeptForABrokenOverride)
{
    QFile broken(overrides.filePath(QStringLiteral("button.ok.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a png");
    broken.close();
    // An override that can't be read leaves the built-in drawing, and nothing is written to disk
    // for it.
    EXPECT_EQ(asImage(fresh(1)), drawn(1));
    EXPECT_FALSE(QFile::exists(disk().filePath(kName, 1)));
}

TEST_F(SkinDiskCacheTest, AnEmptyFolderKeepsNothing)
{
    // An empty folder turns caching off: drawing still works, store reports false, and the real
    // cache folder stays empty.
    Skin::setDiskCacheDirectory(QString());
    EXPECT_EQ(asImage(fresh(1)), drawn(1));
    EXPECT_FALSE(skin::DiskCache(QString()).store(kName, 1, key(1), drawn(1)));
    EXPECT_TRUE(QDir(cacheDir.path()).isEmpty());
}

} // namespace
