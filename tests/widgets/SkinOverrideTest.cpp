// Pictures in the override folder replace drawn ones; broken files do not.
#include "editor/widgets/skin/Skin.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test points the skin's override folder at a fresh temporary directory and calls
// resetOverrideDirectory afterwards, so files written here never reach other tests.
class SkinOverrideTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Skin::setOverrideDirectory(dir.path());
    }
    void TearDown() override { Skin::resetOverrideDirectory(); }

    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        // An ASSERT inside a void helper returns only from the helper, not from the test, so a
        // failed open shows up later as a mismatch.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void writePng(const QString& name, QSize size, QColor color)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(dir.filePath(name), "PNG"));
    }
    QTemporaryDir dir;
};

// A 9×9 blue square. At ratio 2 it must fill an 18×18 pixmap edge to edge.
const QByteArray blueSquareSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="9" height="9" viewBox="0 0 9 9">
<rect x="0" y="0" width="9" height="9" fill="#0000ff"/></svg>)";

TEST_F(SkinOverrideTest, PngOfTheStripSizeIsUsedAsItIs)
{
    // button.ok is 62 x 18, three rows.
    QImage image(62, 54, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 0));
    // A single blue pixel in the far corner would be blurred or shifted by any resampling, so
    // finding it intact shows the file was used unchanged.
    image.setPixelColor(61, 53, QColor(0, 0, 255));
    ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("button.ok.png")), "PNG"));
    const QImage got = Skin::pixmap(QStringLiteral("button.ok"), 1).toImage();
    EXPECT_EQ(got.size(), QSize(62, 54));
    EXPECT_EQ(got.pixelColor(10, 10), QColor(255, 0, 0));
    EXPECT_EQ(got.pixelColor(61, 53), QColor(0, 0, 255)); // not resampled
}

TEST_F(SkinOverrideTest, PngOfAnotherSizeIsScaledToTheStrip)
{
    writePng(QStringLiteral("button.ok.png"), QSize(10, 10), QColor(0, 0, 255));
    const QPixmap got = Skin::pixmap(QStringLiteral("button.ok"), 2);
    // A 10×10 source scaled to the 62×54 logical strip at ratio 2 gives 124×108 device pixels.
    EXPECT_EQ(got.size(), QSize(124, 108));
    EXPECT_EQ(got.devicePixelRatio(), 2.0);
    EXPECT_EQ(got.toImage().pixelColor(60, 50), QColor(0, 0, 255));
}

TEST_F(SkinOverrideTest, SvgIsRenderedAtTheRatio)
{
    writeFile(QStringLiteral("lamp.online.svg"), blueSquareSvg);
    const QPixmap got = Skin::pixmap(QStringLiteral("lamp.online"), 2);
    EXPECT_EQ(got.size(), QSize(18, 18));
    EXPECT_EQ(got.toImage().pixelColor(9, 9), QColor(0, 0, 255));
    EXPECT_EQ(got.toImage().pixelColor(17, 17), QColor(0, 0, 255));
}

TEST_F(SkinOverrideTest, BrokenFilesFallBackToTheDrawnPicture)
{
    const QImage drawnLamp = Skin::pixmap(QStringLiteral("lamp.online"), 1).toImage();
    const QImage drawnOk = Skin::pixmap(QStringLiteral("button.ok"), 1).toImage();
    writeFile(QStringLiteral("lamp.online.svg"), "<svg this is not");
    writeFile(QStringLiteral("button.ok.png"), "not a picture at all");
    // The two calls above cached the drawn pictures. Clearing the cache makes the next calls read
    // the broken files.
    Skin::clearCache();
    QStringList warnings;
    // A captureless lambda is needed to convert to QtMessageHandler, so it reaches the local list
    // through this static pointer.
    static QStringList* sink;
    sink = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& m) {
            if (type == QtWarningMsg)
                *sink << m;
        });
    const QImage lamp = Skin::pixmap(QStringLiteral("lamp.online"), 1).toImage();
    const QImage ok = Skin::pixmap(QStringLiteral("button.ok"), 1).toImage();
    // The handler is restored before any expectation, since the static pointer refers to a list
    // that ends with this test.
    qInstallMessageHandler(previous);
    EXPECT_EQ(lamp, drawnLamp);
    EXPECT_EQ(ok, drawnOk);
    EXPECT_TRUE(warnings.filter(QStringLiteral("lamp.online.svg")).size() >= 1) << warnings.join('\n').toStdString();
    EXPECT_TRUE(warnings.filter(QStringLiteral("button.ok.png")).size() >= 1) << warnings.join('\n').toStdString();
}

TEST_F(SkinOverrideTest, ChangingTheFolderDropsCachedPictures)
{
    const QImage drawn = Skin::pixmap(QStringLiteral("lamp.online"), 1).toImage();
    QTemporaryDir other;
    QFile f(other.filePath(QStringLiteral("lamp.online.svg")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(blueSquareSvg);
    f.close();
    // Changing the folder must drop the cached drawn lamp; otherwise this call would return the
    // picture cached above rather than the blue file.
    Skin::setOverrideDirectory(other.path());
    EXPECT_EQ(Skin::pixmap(QStringLiteral("lamp.online"), 1).toImage().pixelColor(4, 4), QColor(0, 0, 255));
    // Back in the empty folder the drawn lamp returns, which shows that the blue picture was
    // dropped as well.
    Skin::setOverrideDirectory(dir.path());
    EXPECT_EQ(Skin::pixmap(QStringLiteral("lamp.online"), 1).toImage(), drawn);
}

} // namespace
