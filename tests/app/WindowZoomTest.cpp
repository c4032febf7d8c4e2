// The window's zoom: the View menu and its setting, the restart a new zoom
// asks for, and the program drawn at each zoom (its snapshot).
#include "tests/app/PrivateHome.h"
#include "tests/app/WindowStandIns.h"

#include "editor/app/EditorConstants.h"
#include "editor/app/EditorEntry.h"
#include "editor/app/panels/Confirmations.h"
#include "editor/widgets/COnOffButton.h"

#include <QActionGroup>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Each case is traced through parseEditorCommandLine. A zoom between steps goes to the nearest
// one: 130 is 5 from 125 and 20 from 150, so it gives 125. A trailing "%" is accepted, so "150%"
// gives 150. A value that is not a number, such as "big", still gives 100. With no --zoom at all
// the zoom stays 0.
TEST(ZoomCommandLine, TheZoomOptionTakesTheNearestStep)
{
    // A case holds the arguments, the zoom the parse must yield and the file it must take, which
    // is empty when no word was left over.
    const struct {
        QStringList args;
        int zoom;
        QString file;
    } cases[] = {
        {{"ed"}, 0, ""},
        {{"ed", "--zoom", "200", "--snapshot", "a.png"}, 200, ""},
        {{"ed", "bank.X5R", "--zoom", "150%"}, 150, "bank.X5R"},
        {{"ed", "--zoom", "130"}, 125, ""},
        {{"ed", "--zoom", "big"}, 100, ""},
        {{"ed", "--zoom"}, 0, "--zoom"}, // no value: taken as a file, as any word
    };
    // The trace prints the whole command line, so a failure names the case it came from.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const EditorCommandLine line = parseEditorCommandLine(c.args);
        EXPECT_EQ(line.zoom, c.zoom);
        EXPECT_EQ(line.file, c.file);
    }
}

// The percent is written as the toolkit's scale-factor text, the percent divided by 100 with no
// trailing zeros: 125 gives "1.25" and 200 gives "2", never "2.0".
TEST(ZoomCommandLine, TheScaleHandedToTheToolkit)
{
    EXPECT_EQ(zoomScaleFactor(100), QByteArray("1"));
    EXPECT_EQ(zoomScaleFactor(125), QByteArray("1.25"));
    EXPECT_EQ(zoomScaleFactor(150), QByteArray("1.5"));
    EXPECT_EQ(zoomScaleFactor(200), QByteArray("2"));
}

// The restart command keeps every option except --zoom and its value. The start file is replaced
// by the saved file, or dropped when nothing was saved. For example, "ed --zoom 200 --snapshot
// s.png old.X5R" with no saved file gives "ed --snapshot s.png". Toolkit options such as
// "-platform xcb" stay in place, and the new file goes at the end.
TEST(ZoomRestart, SameProgramAndOptionsWithTheSavedFileAndNoZoom)
{
    const struct {
        QStringList args;
        QString startFile, file;
        QList<QByteArray> restart;
    } cases[] = {
        {{"ed"}, "", "", {"ed"}},
        {{"ed"}, "", "/b/saved.X5R", {"ed", "/b/saved.X5R"}},
        {{"ed", "old.X5R", "--zoom", "150"}, "old.X5R", "/b/saved.X5R", {"ed", "/b/saved.X5R"}},
        {{"ed", "old.X5R"}, "old.X5R", "", {"ed"}},
        {{"ed", "--zoom", "200", "--snapshot", "s.png", "old.X5R"}, "old.X5R", "", {"ed", "--snapshot", "s.png"}},
        // The toolkit's own options stay as they were given.
        {{"ed", "-platform", "xcb", "old.X5R"}, "old.X5R", "new.X5R", {"ed", "-platform", "xcb", "new.X5R"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // The program path is passed through as the restart program's bytes unchanged. Every case
        // here expects a restart to be wanted.
        const EditorRestart restart =
            editorRestart(QStringLiteral("/opt/ZenoRemoteEditor"), c.args, c.startFile, c.file);
        EXPECT_TRUE(restart.wanted);
        EXPECT_EQ(restart.program, QByteArray("/opt/ZenoRemoteEditor"));
        EXPECT_EQ(restart.arguments, c.restart);
    }
}

// Matches the menu bar entry's text exactly, including any '&' mnemonic, and returns nullptr when
// no entry has that title.
QMenu* menuTitled(QMenuBar* bar, const QString& title)
{
    for (QAction* a : bar->actions())
        if (a->text() == title)
            return a->menu();
    return nullptr;
}

// Collects the checked items of every submenu under View, so a comparison with a one-item list
// fails when none or two steps are checked. It returns an empty list when there is no View menu.
QStringList checkedZooms(EditorMainWindow& w)
{
    QStringList checked;
    QMenu* view = menuTitled(w.menuBar(), QString::fromUtf8(MenuViewMenu));
    if (!view)
        return checked;
    for (QAction* a : view->actions())
        if (a->menu())
            for (QAction* step : a->menu()->actions())
                if (step->isChecked())
                    checked << step->text();
    return checked;
}

// The zoom is written and synced before the window is built, because the window reads the stored
// zoom when it starts.
TEST(WindowZoom, TheViewMenuSitsBetweenEditAndHelpAndChecksTheStoredZoom)
{
    WindowRig rig;
    {
        EditorSettings settings;
        settings.setZoom(150);
        settings.sync();
    }
    EditorMainWindow& w = rig.start();
    QStringList titles;
    for (QAction* a : w.menuBar()->actions())
        titles << a->text();
    // The menu bar must hold exactly these four menus in this order, with View between Edit and
    // Help.
    EXPECT_EQ(titles, (QStringList{QString::fromUtf8(MenuFileMenu), QString::fromUtf8(MenuEditMenu),
                                   QString::fromUtf8(MenuViewMenu), QString::fromUtf8(MenuHelpMenu)}));
    QMenu* view = menuTitled(w.menuBar(), QString::fromUtf8(MenuViewMenu));
    ASSERT_NE(view, nullptr);
    // View holds a single entry, and that entry is the submenu of zoom steps.
    ASSERT_EQ(view->actions().size(), 1);
    QMenu* zoom = view->actions().first()->menu();
    ASSERT_NE(zoom, nullptr);
    QStringList steps;
    for (QAction* a : zoom->actions()) {
        steps << a->text();
        EXPECT_TRUE(a->isCheckable());
    }
    // Each step's text carries a '&' mnemonic and a space before the percent sign.
    EXPECT_EQ(steps, (QStringList{"&100 %", "&125 %", "&150 %", "&200 %"}));
    EXPECT_EQ(checkedZooms(w), QStringList{"&150 %"});
    EXPECT_EQ(w.zoom(), 150);

    // The entry shows a zoom given on the command line instead.
    w.showZoom(200);
    // showZoom moves the check mark to the step given on the command line, and only one step stays
    // checked.
    EXPECT_EQ(checkedZooms(w), QStringList{"&200 %"});
}

// With no zoom stored, the 100 % step is checked.
TEST(WindowZoom, WithNothingStoredTheSkinsOwnSizeIsChecked)
{
    WindowRig rig;
    EditorMainWindow& w = rig.start();
    EXPECT_EQ(checkedZooms(w), QStringList{"&100 %"});
}

// A file name is set on the notifier first, so the restart can be checked to reopen that bank.
TEST(WindowZoom, ANewZoomIsStoredAndClosesTheWindowForARestart)
{
    WindowRig rig;
    EditorMainWindow& w = rig.start(false);
    w.show();
    const QString saved = rig.bankFile(QStringLiteral("saved.X5R"));
    rig.notifier("fileName")->setMemAPIString(saved);
    QMenu* zoom = menuTitled(w.menuBar(), QString::fromUtf8(MenuViewMenu))->actions().first()->menu();
    // The steps are 100, 125, 150 and 200, counted from zero, so index 3 is 200 %.
    zoom->actions().at(3)->trigger(); // 200 %
    // Pending events run here so that the store, the close and the hiding have happened before the
    // checks.
    WindowRig::settle();
    EXPECT_EQ(EditorSettings().getZoom(), 200);
    EXPECT_TRUE(w.isRestartWanted());
    EXPECT_TRUE(w.isClosing());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.restartFile(), saved) << "the new start opens the bank again";
}

// Choosing the zoom already in use, 100 with nothing stored, neither asks for a restart nor hides
// the window.
TEST(WindowZoom, TheSameZoomAgainDoesNothing)
{
    WindowRig rig;
    EditorMainWindow& w = rig.start(false);
    w.show();
    w.chooseZoom(100);
    WindowRig::settle();
    EXPECT_FALSE(w.isRestartWanted());
    EXPECT_TRUE(w.isVisible());
}

// With fileEditFlag at 1 the bank counts as edited, so choosing a zoom raises the close question
// before anything is stored.
TEST(WindowZoom, CancelInTheSaveQuestionKeepsTheEditorAndItsZoom)
{
    WindowRig rig;
    EditorMainWindow& w = rig.start(false);
    w.show();
    rig.notifier("fileEditFlag")->setMemAPICurrentValue(1);
    w.chooseZoom(125);
    // qobject_cast gives nullptr when the panel is missing or is not a yes/no panel, and the
    // assertion then stops the test.
    auto* question = qobject_cast<YesNoPanel*>(rig.panel(OverlayPanel::CloseConfirm));
    ASSERT_NE(question, nullptr);
    ASSERT_NE(question->cancelButton(), nullptr);
    question->cancelButton()->click();
    WindowRig::settle();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isRestartWanted());
    EXPECT_EQ(EditorSettings().getZoom(), 100) << "the choice is forgotten";
    EXPECT_EQ(checkedZooms(w), QStringList{"&100 %"});
    EXPECT_EQ(w.zoom(), 100);
    // A later quit is a quit, not a restart.
    rig.notifier("fileEditFlag")->setMemAPICurrentValue(0);
    // After the flag is cleared, close() succeeds without a question. The cancelled choice must
    // leave no restart pending.
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.isRestartWanted());
}

// Choosing No discards the edits, and the zoom choice then goes ahead as if nothing had been
// edited.
TEST(WindowZoom, NoInTheSaveQuestionClosesForTheRestart)
{
    WindowRig rig;
    EditorMainWindow& w = rig.start(false);
    w.show();
    rig.notifier("fileEditFlag")->setMemAPICurrentValue(1);
    w.chooseZoom(150);
    auto* question = qobject_cast<YesNoPanel*>(rig.panel(OverlayPanel::CloseConfirm));
    ASSERT_NE(question, nullptr);
    question->noButton()->click();
    WindowRig::settle();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.isRestartWanted());
    EXPECT_EQ(EditorSettings().getZoom(), 150);
}

// ---- The program at each zoom --------------------------------------------------

class ZoomedProgram : public ::testing::Test {
protected:
    // QT_SCALE_FACTOR is removed so that a scale set in the test runner's environment cannot
    // change the snapshot sizes. A test that wants one inserts it again.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = privateHomeEnvironment(home);
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));
        return env;
    }
    // Runs the built editor as a separate process that writes its window to a fresh file in the
    // private home (window-1.png, window-2.png and so on), waits up to 90 seconds, and loads the
    // picture. The conversion to RGB32 lets the pixel comparisons below work on one format. A
    // missing picture gives a null image, so the size checks fail.
    QImage snapshot(const QStringList& options, const QProcessEnvironment& env)
    {
        const QString picture = home.filePath(QStringLiteral("window-%1.png").arg(++runs));
        QProcess editor;
        editor.setProcessEnvironment(env);
        // Extra options follow the snapshot path on the command line.
        editor.start(QStringLiteral(ZENO_EDITOR_PROGRAM), QStringList{QStringLiteral("--snapshot"), picture} + options);
        EXPECT_TRUE(editor.waitForFinished(90000));
        EXPECT_EQ(editor.exitCode(), 0) << editor.readAllStandardError().toStdString();
        return QImage(picture).convertToFormat(QImage::Format_RGB32);
    }
    QTemporaryDir home;
    int runs = 0;
};

// Neighbouring pixels that differ strongly: the crisp edges of a picture.
int hardEdges(const QImage& image)
{
    int edges = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 1; x < image.width(); ++x)
            edges += std::abs(qGray(image.pixel(x, y)) - qGray(image.pixel(x - 1, y))) > 100;
    return edges;
}

// 2 x 2 blocks whose pixels are not all the same: detail finer than the
// skin's own pixel, which a picture merely blown up does not have.
int detailedBlocks(const QImage& image)
{
    int blocks = 0;
    for (int y = 0; y + 1 < image.height(); y += 2)
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb p = image.pixel(x, y);
            blocks += image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p || image.pixel(x + 1, y + 1) != p;
        }
    return blocks;
}

// 470 x 465 at 100 % doubles exactly to 940 x 930 at 200 %.
TEST_F(ZoomedProgram, TheSnapshotAt200PercentIsTwiceAsLargeAndSharp)
{
    const QImage small = snapshot({QStringLiteral("--zoom"), QStringLiteral("100")}, environment());
    const QImage large = snapshot({QStringLiteral("--zoom"), QStringLiteral("200")}, environment());
    ASSERT_EQ(small.size(), QSize(470, 465));
    ASSERT_EQ(large.size(), QSize(940, 930));
    // Blown up without smoothing, every block would be one colour; with
    // smoothing, the hard edges would melt. Drawn at the ratio, the edges
    // are as hard and twice as long, and finer detail appears.
    const QImage blownUp = small.scaled(large.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    EXPECT_EQ(detailedBlocks(blownUp), 0);
    // The bound is 940 * 930 / 4 / 20 = 10927 blocks, one in twenty of all 2 x 2 blocks.
    EXPECT_GT(detailedBlocks(large), large.width() * large.height() / 4 / 20);
    const QImage smoothed = small.scaled(large.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The sharp picture must have more than 1.5 times the hard edges of the smoothed one and of
    // the 100 % one.
    EXPECT_GT(hardEdges(large), hardEdges(smoothed) * 3 / 2);
    EXPECT_GT(hardEdges(large), hardEdges(small) * 3 / 2);
}

// Sizes are 470 x 465 scaled and rounded: 125 % gives 587.5 → 588 and 581.25 → 581; 150 % gives
// 705 and 697.5 → 698.
TEST_F(ZoomedProgram, EachZoomGivesItsSize)
{
    const struct {
        const char* zoom;
        QSize size;
    } cases[] = {{"125", {588, 581}}, {"150", {705, 698}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        EXPECT_EQ(snapshot({QStringLiteral("--zoom"), QString::fromLatin1(c.zoom)}, environment()).size(), c.size);
    }
}

// The settings file is written straight into the private home's config folder in INI form, as the
// editor reads it. Its 150 gives 705 x 698. A QT_SCALE_FACTOR of 2 then gives 940 x 930, the 200 %
// size, so the user's scale replaces the stored zoom rather than multiplying it, since 300 % would
// be larger.
TEST_F(ZoomedProgram, TheStoredZoomIsUsedAndTheUsersOwnScaleWins)
{
    {
        QSettings store(home.filePath(QStringLiteral("config/Velmor/%1.conf").arg(QLatin1String(SettingName))),
                        QSettings::IniFormat);
        store.setValue(QLatin1String(SettingZoom), 150);
        store.setValue(QLatin1String(SettingPortName), QStringLiteral("Not Assigned"));
    }
    EXPECT_EQ(snapshot({}, environment()).size(), QSize(705, 698));
    QProcessEnvironment own = environment();
    own.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    EXPECT_EQ(snapshot({}, own).size(), QSize(940, 930));
}

// The offscreen platform reads its screen from the JSON file. With no zoom stored, the first start
// must draw at 150 % and leave 150 in the settings.
TEST_F(ZoomedProgram, TheFirstStartTakesTheScreensResolutionAndStartsAgainAtIt)
{
    // A screen of 144 dots per inch that the toolkit does not scale by
    // itself: 150 %, which only the editor's start at that zoom gives.
    const QString screens = home.filePath(QStringLiteral("screens.json"));
    {
        QFile file(screens);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"screens": [{"name": "hidpi", "x": 0, "y": 0, "width": 1920, "height": 1080,
                       "logicalDpi": 144, "logicalBaseDpi": 144, "dpr": 1}]})");
    }
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screens);
    EXPECT_EQ(snapshot({}, env).size(), QSize(705, 698));
    const QSettings store(home.filePath(QStringLiteral("config/Velmor/%1.conf").arg(QLatin1String(SettingName))),
                          QSettings::IniFormat);
    EXPECT_EQ(store.value(QLatin1String(SettingZoom)).toInt(), 150);
}

} // namespace
