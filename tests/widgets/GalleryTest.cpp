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

    // Strips at both ratios, sizes from the skin's list of pictures (cell
    // size times columns and rows).
    struct Shot {
        const char* file;
        QSize size;
    };
    for (const Shot& s : {Shot{"skin-button.ok-x1.png", {62, 54}}, Shot{"skin-button.ok-x2.png", {124, 108}},
                          Shot{"skin-button.windowSize-x1.png", {38, 30}},
                          Shot{"skin-window.background.large-x1.png", {470, 465}},
                          Shot{"skin-window.background.large-x2.png", {940, 930}},
                          Shot{"skin-spin.ccNumber-x1.png", {19, 54}}, Shot{"skin-field.popup-x1.png", {180, 45}},
                          Shot{"skin-scrollbar.arrow.up-x1.png", {11, 22}}, Shot{"skin-tab.cc-x2.png", {76, 212}},
                          Shot{"skin-template.display-x1.png", {341, 161}}, Shot{"skin-progress-x2.png", {126, 20}}}) {
        SCOPED_TRACE(s.file);
        const QImage image(out.filePath(QString::fromLatin1(s.file)));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), s.size);
    }
    // Every picture at ratio 2 is twice its picture at ratio 1.
    const QStringList singles = QDir(out.path()).entryList({QStringLiteral("skin-*-x1.png")});
    EXPECT_GT(singles.size(), 50);
    for (const QString& single : singles) {
        SCOPED_TRACE(single.toStdString());
        const QImage one(out.filePath(single));
        const QImage two(out.filePath(QString(single).replace(QStringLiteral("-x1.png"), QStringLiteral("-x2.png"))));
        ASSERT_FALSE(two.isNull());
        EXPECT_EQ(two.size(), one.size() * 2);
    }
    // What the skin shows at known spots, at both ratios (a spot at ratio 2
    // is the same logical place): the key's rows off grey, on green, pressed
    // darker green; the display's pale blue surface; the lit lamp with its
    // transparent corner; the field's open row darker than its rest.
    const struct {
        const char* picture;
        QPoint at; // logical
        QColor colour;
    } spots[] = {
        {"button.ok", {6, 9}, QColor(73, 73, 73)},       {"button.ok", {6, 27}, QColor(47, 121, 47)},
        {"button.ok", {6, 45}, QColor(31, 88, 31)},       {"template.display", {170, 80}, QColor(199, 211, 236)},
        {"lamp.online", {4, 4}, QColor(0, 250, 0)},        {"lamp.online", {0, 0}, QColor(0, 0, 0, 0)},
        {"field.popup", {90, 7}, QColor(21, 21, 21)},      {"field.popup", {90, 37}, QColor(14, 14, 14)},
    };
    for (const auto& spot : spots) {
        for (int ratio : {1, 2}) {
            SCOPED_TRACE(testing::Message() << spot.picture << " x" << ratio << " at " << spot.at.x() << ","
                                            << spot.at.y());
            const QImage image(out.filePath(QStringLiteral("skin-%1-x%2.png").arg(QLatin1String(spot.picture)).arg(ratio)));
            ASSERT_FALSE(image.isNull());
            const QColor seen = image.pixelColor(spot.at * ratio + QPoint(ratio / 2, ratio / 2));
            EXPECT_NEAR(seen.red(), spot.colour.red(), 16);
            EXPECT_NEAR(seen.green(), spot.colour.green(), 16);
            EXPECT_NEAR(seen.blue(), spot.colour.blue(), 16);
            EXPECT_NEAR(seen.alpha(), spot.colour.alpha(), 16);
        }
    }
    // The style's pictures: a menu on its grey with dark text and the
    // selected entry green on near-black; the bar's four titles light on
    // its dark ground.
    const QImage menu(out.filePath(QStringLiteral("style-menu.png")));
    ASSERT_FALSE(menu.isNull());
    EXPECT_EQ(menu.pixelColor(menu.width() - 4, 4), QColor(153, 153, 153));
    const QImage bar(out.filePath(QStringLiteral("style-menubar.png")));
    ASSERT_EQ(bar.size(), QSize(97, 15));
    EXPECT_EQ(bar.pixelColor(1, 1), QColor(35, 35, 35));
    int light = 0;
    for (int x = 0; x < bar.width(); ++x)
        for (int y = 0; y < bar.height(); ++y)
            light += qGray(bar.pixel(x, y)) > 150;
    EXPECT_GT(light, 40) << "the titles are drawn";
    for (const char* name : {"style-menubar-selected.png", "style-scrollbar.png", "style-scrollbar-up-pressed.png",
                             "style-popup-tree.png", "style-popup-list.png"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(QImage(out.filePath(QString::fromLatin1(name))).isNull());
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
        // The keyboard's focus rings the CC-number slider (70,4 40x14) in
        // the lit green; the plain picture has no ring there.
        {"control-text-focus.png", {70, 10}, QColor(0, 204, 0)},
        {"control-text-focus.png", {109, 17}, QColor(0, 204, 0)},
        {"control-text-plain.png", {70, 10}, QColor(35, 35, 35)},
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
    const QString file = scratch.filePath(QStringLiteral("a-file"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString underAFile = file + QStringLiteral("/pictures");

    struct Case {
        const char* what;
        QStringList arguments;
        QString message;
    };
    for (const Case& c : {Case{"a file", {file}, QStringLiteral("not a folder")},
                          Case{"under a file", {underAFile}, underAFile + QStringLiteral(" cannot be created")},
                          Case{"no argument", {}, QStringLiteral("usage")}}) {
        SCOPED_TRACE(c.what);
        const GalleryRun run = runGallery(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.errors.contains(c.message)) << run.errors.toStdString();
    }
}

TEST(GalleryProgram, AMissingOutputFolderIsMadeWithItsParents)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString missing = scratch.filePath(QStringLiteral("not/there/yet"));
    const GalleryRun run = runGallery({missing});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_FALSE(QImage(QDir(missing).filePath(QStringLiteral("gallery.png"))).isNull());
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
