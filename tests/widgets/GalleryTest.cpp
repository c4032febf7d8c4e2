// The gallery program, run as the reviewers run it.
#include "editor/widgets/gallery/Gallery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct GalleryRun {
    int exitCode = -1;
    QString errors;
};

GalleryRun runGallery(const QStringList& arguments)
{
    QProcess process;
    process.setProgram(QStringLiteral(ZENO_SKIN_GALLERY));
    process.setArguments(arguments);
    process.start();
    GalleryRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

TEST(GalleryProgram, WritesEveryShotAndTheContactSheet)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const GalleryRun run = runGallery({out.path()});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

    const QImage sheet(out.filePath(QStringLiteral("gallery.png")));
    ASSERT_FALSE(sheet.isNull());
    EXPECT_GT(sheet.width(), 200);
    EXPECT_GT(sheet.height(), 200);

    // Strips at both ratios: button.ok is 62 x 18 with three rows.
    struct Shot {
        const char* file;
        QSize size;
    };
    for (const Shot& s : {Shot{"skin-button.ok-x1.png", {62, 54}}, Shot{"skin-button.ok-x2.png", {124, 108}},
                          Shot{"skin-button.windowSize-x1.png", {38, 30}},
                          Shot{"skin-window.background.large-x2.png", {940, 930}}}) {
        SCOPED_TRACE(s.file);
        const QImage image(out.filePath(QString::fromLatin1(s.file)));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), s.size);
    }
    for (const char* name : {"style-menu.png", "style-menubar.png", "style-menubar-selected.png", "style-scrollbar.png",
                             "style-scrollbar-up-pressed.png", "style-popup-tree.png", "style-popup-list.png"}) {
        SCOPED_TRACE(name);
        EXPECT_GT(QFileInfo(out.filePath(QString::fromLatin1(name))).size(), 0);
    }
    // The controls in their states: colours at named points of the shots.
    const struct {
        const char* file;
        QPoint at;
        QColor colour;
    } probes[] = {
        // The flash outline's top-left corner, pure green, over the panel.
        {"control-flash-area.png", {6, 8}, QColor(0, 255, 0)},
        // The whole-widget flash runs along the stage's edge.
        {"control-flash-whole.png", {0, 20}, QColor(0, 255, 0)},
        // The selected row of the focused list has the focus background;
        // the same row without focus has its ordinary row colour.
        {"control-list-focus.png", {150, 40}, QColor(0, 102, 0)},
        {"control-list-nofocus.png", {150, 40}, QColor(89, 89, 89)},
    };
    for (const auto& p : probes) {
        SCOPED_TRACE(p.file);
        const QImage image(out.filePath(QString::fromLatin1(p.file)));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.pixelColor(p.at).rgb(), p.colour.rgb());
    }
    for (const char* name : {"control-onoff-button.ok-c0-pressed.png", "control-onoff-button.windowSize-c1-on.png",
                             "control-spin-spin.templateNumber-down.png", "control-popup-list.png",
                             "control-popup-tree.png", "control-textslider-directedit.png"}) {
        SCOPED_TRACE(name);
        EXPECT_GT(QFileInfo(out.filePath(QString::fromLatin1(name))).size(), 0);
    }
}

TEST(GalleryProgram, RefusesAnUnusableOutputFolderWithExitTwo)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString missing = scratch.filePath(QStringLiteral("not-there"));
    const QString file = scratch.filePath(QStringLiteral("a-file"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    struct Case {
        const char* what;
        QStringList arguments;
        QString message;
    };
    for (const Case& c : {Case{"missing", {missing}, missing}, Case{"a file", {file}, QStringLiteral("not a folder")},
                          Case{"no argument", {}, QStringLiteral("usage")}}) {
        SCOPED_TRACE(c.what);
        const GalleryRun run = runGallery(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.errors.contains(c.message)) << run.errors.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
}

} // namespace

namespace {

// Sections registered by other files run in order and their shots land in
// the output folder and on the sheet.
void addTwoShots(Gallery& gallery)
{
    QImage red(30, 20, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    gallery.addShot(QStringLiteral("test-red"), red);
    QLabel label(QStringLiteral("label"));
    label.resize(60, 20);
    gallery.addShot(QStringLiteral("test-label"), &label);
}

const GallerySection testSection("Test section", &addTwoShots);

TEST(GalleryClass, RegisteredSectionsAddShotsThatAreWritten)
{
    EXPECT_TRUE(Gallery::sectionNames().contains(QStringLiteral("Test section")));
    QTemporaryDir out;
    Gallery gallery(out.path());
    gallery.runSections();
    EXPECT_EQ(gallery.shotNames(), (QStringList{QStringLiteral("test-red"), QStringLiteral("test-label")}));
    QString error;
    ASSERT_TRUE(gallery.write(&error)) << error.toStdString();
    const QImage red(out.filePath(QStringLiteral("test-red.png")));
    EXPECT_EQ(red.size(), QSize(30, 20));
    EXPECT_EQ(red.pixelColor(5, 5), QColor(255, 0, 0));
    EXPECT_EQ(QImage(out.filePath(QStringLiteral("test-label.png"))).size(), QSize(60, 20));
    const QImage sheet(out.filePath(QStringLiteral("gallery.png")));
    ASSERT_FALSE(sheet.isNull());
    // The red shot appears on the sheet unscaled.
    int redPixels = 0;
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            redPixels += sheet.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_EQ(redPixels, 30 * 20);
}

TEST(GalleryClass, WritingIntoAVanishedFolderFailsWithItsName)
{
    QString path;
    {
        QTemporaryDir gone;
        path = gone.path();
    }
    Gallery gallery(path);
    gallery.addShot(QStringLiteral("x"), QImage(4, 4, QImage::Format_ARGB32));
    QString error;
    EXPECT_FALSE(gallery.write(&error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
}

} // namespace
