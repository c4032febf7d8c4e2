// Settings keys, defaults and the replacement of values that can no longer be
// used. Every test starts from an empty store in the sandboxed HOME.
#include "editor/app/EditorConstants.h"
#include "editor/app/EditorFolders.h"
#include "editor/app/EditorSettings.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

#include <sys/stat.h>

namespace {

// Fixture for the settings tests. SetUp empties the store before each test, and storeRaw plants
// values that no setter would accept, so the tests can check how the getters treat values they
// cannot use.
class AppSettings : public ::testing::Test {
protected:
    // Clears every key and syncs, so the settings objects the test makes afterwards all start from
    // an empty store.
    void SetUp() override
    {
        EditorSettings settings;
        settings.store().clear();
        settings.sync();
    }
    // Writes the value under the key as given, without the checks in the typed setters, and syncs
    // so that a fresh EditorSettings reads it.
    static void storeRaw(const char* key, const QVariant& value)
    {
        EditorSettings settings;
        settings.store().setValue(QLatin1String(key), value);
        settings.sync();
    }
};

// The settings file must lie under the sandbox's config folder, and its name must carry the vendor
// folder and SettingName.
TEST_F(AppSettings, StoreLivesInTheSandboxedConfigFolder)
{
    EditorSettings settings;
    const QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    // An empty variable would make the startsWith check below pass for any file name, so the test
    // stops here instead.
    ASSERT_FALSE(config.isEmpty());
    EXPECT_TRUE(settings.fileName().startsWith(config)) << settings.fileName().toStdString();
    EXPECT_TRUE(settings.fileName().contains(QLatin1String("Velmor")));
    EXPECT_TRUE(settings.fileName().contains(QLatin1String(SettingName)));
}

// With nothing stored, getDAWName returns the first entry that is not OtherDAW. It falls back to
// OtherDAW when the list holds only that entry or is empty.
TEST_F(AppSettings, DefaultsWhenNothingIsStored)
{
    EditorSettings settings;
    EXPECT_EQ(settings.getWorkingFolder(), documentsDirectoryPath());
    EXPECT_TRUE(settings.getPortName().isEmpty());
    EXPECT_FALSE(settings.getWindowOnTop());
    EXPECT_FALSE(settings.getWindowShrink());
    EXPECT_FALSE(settings.getWindowPosition().has_value());
    // Example: for {OtherDAW, Cantor 5, Cantor 6}, the first entry is skipped and Cantor 5 comes
    // back.
    EXPECT_EQ(settings.getDAWName({QLatin1String(OtherDAW), "Cantor 5", "Cantor 6"}), "Cantor 5");
    EXPECT_EQ(settings.getDAWName({QLatin1String(OtherDAW)}), QLatin1String(OtherDAW));
    EXPECT_EQ(settings.getDAWName({}), QLatin1String(OtherDAW));
}

// Values written and synced by one object are read back by a new object.
TEST_F(AppSettings, ValuesSurviveANewSettingsObject)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        EditorSettings settings;
        // A path to a file that does not exist inside an existing folder is still accepted. Only
        // its folder is kept: the getter below returns the cleaned folder path, without Bank.X5R.
        EXPECT_TRUE(settings.setWorkingFolder(folder.path() + "/Bank.X5R"));
        settings.setPortName("VELMOR ZenoA/ZenoB");
        settings.setDAWName("Cantor 6");
        settings.setWindowOnTop(true);
        settings.setWindowShrink(true);
        // Negative and large coordinates come back unchanged, with no clamping to a screen.
        settings.setWindowPosition(QPoint(-40, 1200));
        settings.sync();
    }
    EditorSettings settings;
    EXPECT_EQ(settings.getWorkingFolder(), QDir::cleanPath(folder.path()));
    EXPECT_EQ(settings.getPortName(), "VELMOR ZenoA/ZenoB");
    EXPECT_EQ(settings.getDAWName({QLatin1String(OtherDAW), "Cantor 5", "Cantor 6"}), "Cantor 6");
    EXPECT_TRUE(settings.getWindowOnTop());
    EXPECT_TRUE(settings.getWindowShrink());
    ASSERT_TRUE(settings.getWindowPosition().has_value());
    EXPECT_EQ(*settings.getWindowPosition(), QPoint(-40, 1200));
}

// For a missing folder or an empty string, setWorkingFolder returns false and writes nothing. Only
// an existing folder is stored.
TEST_F(AppSettings, WorkingFolderIsOnlyStoredWhenTheFolderExists)
{
    EditorSettings settings;
    EXPECT_FALSE(settings.setWorkingFolder("/no/such/folder/Bank.X5R"));
    EXPECT_FALSE(settings.setWorkingFolder(QString()));
    EXPECT_FALSE(settings.store().contains(QLatin1String(SettingWorkingFolder)));
    QTemporaryDir folder;
    EXPECT_TRUE(settings.setWorkingFolder(folder.path()));
    EXPECT_EQ(settings.getWorkingFolder(), QDir::cleanPath(folder.path()));
}

// Each unusable stored value makes getWorkingFolder return the documents folder: a folder that has
// since been deleted, a plain file, a relative path, an empty string or a number.
TEST_F(AppSettings, UnusableWorkingFolderFallsBackToDocuments)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString aFile = scratch.path() + "/plain.txt";
    QFile f(aFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The folder is created and then removed, so the path is real but no longer exists.
    const QString deleted = scratch.path() + "/gone";
    ASSERT_TRUE(QDir().mkpath(deleted));
    ASSERT_TRUE(QDir(deleted).removeRecursively());

    const QString documents = documentsDirectoryPath();
    // The fallback is compared against documents, so it must lie inside the sandboxed HOME and not
    // in the real user's folders.
    ASSERT_TRUE(documents.startsWith(QDir::homePath())) << "Documents must be in the sandbox";

    const struct {
        const char* what;
        QVariant stored;
    } cases[] = {
        {"deleted folder", deleted},
        {"a file, not a folder", aFile},
        {"relative path", "relative/folder"},
        {"empty", ""},
        {"number", 42},
    };
    // Each case overwrites the same key and reads it back through a new object, so no value cached
    // from an earlier case is seen.
    for (const auto& c : cases) {
        storeRaw(SettingWorkingFolder, c.stored);
        EditorSettings settings;
        EXPECT_EQ(settings.getWorkingFolder(), documents) << c.what;
    }
}

// When the documents folder is missing as well, the fallback for an unusable working folder is the
// home folder. Documents is renamed away for the check and renamed back afterwards.
TEST_F(AppSettings, DocumentsMissingFallsBackToHome)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(documents.startsWith(QDir::homePath()));
    const QString parked = documents + ".parked";
    ASSERT_TRUE(QDir().rename(documents, parked));
    storeRaw(SettingWorkingFolder, "/no/such/folder");
    EditorSettings settings;
    EXPECT_EQ(settings.getWorkingFolder(), homeDirectoryPath());
    // Renaming it back gives the following tests their documents folder again.
    ASSERT_TRUE(QDir().rename(parked, documents));
}

// A flag reads true only for 1 or "1". Other numbers, "true", "yes" and the empty string all read
// false.
TEST_F(AppSettings, FlagsAreTrueOnlyForOne)
{
    const struct {
        QVariant stored;
        bool expected;
    } cases[] = {
        {1, true}, {"1", true}, {0, false}, {2, false}, {-1, false},
        {"true", false}, {"yes", false}, {"", false},
    };
    for (const auto& c : cases) {
        storeRaw(SettingWindowOnTop, c.stored);
        storeRaw(SettingWindowShrink, c.stored);
        EditorSettings settings;
        EXPECT_EQ(settings.getWindowOnTop(), c.expected) << c.stored.toString().toStdString();
        EXPECT_EQ(settings.getWindowShrink(), c.expected) << c.stored.toString().toStdString();
    }
}

// A position is returned only when both X and Y are stored and each reads as a whole number. "-5"
// is accepted; a missing key, "left" or "2.5" gives no position.
TEST_F(AppSettings, WindowPositionNeedsBothCoordinatesReadable)
{
    const struct {
        QVariant x, y;
        bool usable;
    } cases[] = {
        {10, 20, true}, {"-5", "7", true}, {10, QVariant(), false},
        {QVariant(), 20, false}, {"left", 20, false}, {10, "2.5", false},
    };
    for (const auto& c : cases) {
        EditorSettings settings;
        // The store is cleared in each pass, so a key set by the previous case cannot stand in for
        // one this case leaves unset.
        settings.store().clear();
        if (c.x.isValid())
            settings.store().setValue(QLatin1String(SettingWindowX), c.x);
        if (c.y.isValid())
            settings.store().setValue(QLatin1String(SettingWindowY), c.y);
        EXPECT_EQ(settings.getWindowPosition().has_value(), c.usable)
            << c.x.toString().toStdString() << "," << c.y.toString().toStdString();
    }
}

// A stored host missing from the list gives the first entry that is not OtherDAW. A stored
// OtherDAW is returned even from a list without it. An empty name is treated like an unknown one.
TEST_F(AppSettings, UnknownHostFallsBackToTheFirstHost)
{
    const QStringList withOther{QLatin1String(OtherDAW), "Cantor 5", "Cantor 6"};
    const QStringList hostsOnly{"Cantor 5", "Cantor 6"};
    storeRaw(SettingDAWName, "Cantor 3");
    EditorSettings settings;
    EXPECT_EQ(settings.getDAWName(withOther), "Cantor 5");
    EXPECT_EQ(settings.getDAWName(hostsOnly), "Cantor 5");
    settings.setDAWName(QLatin1String(OtherDAW));
    EXPECT_EQ(settings.getDAWName(hostsOnly), QLatin1String(OtherDAW));
    settings.setDAWName("");
    EXPECT_EQ(settings.getDAWName(withOther), "Cantor 5");
}

// The store is replaced by a new file on every write: a write shows as a new
// inode or modification time.
struct FileStamp {
    // Zero here means stampOf could not stat the file.
    ino_t inode = 0;
    timespec modified{};
    // Two stamps are equal only when the inode and both parts of the modification time match.
    bool operator==(const FileStamp& o) const
    {
        return inode == o.inode && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

// Reads the file's inode and its modification time in nanoseconds with stat. If stat fails, it
// returns the zeroed stamp.
FileStamp stampOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_ino, st.st_mtim};
}

// Setting the same window state again through a second object leaves the file untouched. Changing
// a single coordinate makes the store write it again.
TEST_F(AppSettings, TheWindowStateIsWrittenOnlyWhenItChanges)
{
    EditorSettings settings;
    settings.setWindowOnTop(true);
    settings.setWindowShrink(false);
    settings.setWindowPosition(QPoint(30, 40));
    settings.sync();
    const FileStamp written = stampOf(settings.fileName());
    // A nonzero inode shows that the first sync produced a file.
    ASSERT_NE(written.inode, 0u);

    EditorSettings again;
    again.setWindowOnTop(true);
    again.setWindowShrink(false);
    again.setWindowPosition(QPoint(30, 40));
    again.sync();
    // Identical values: the inode and the modification time are unchanged, so nothing was written.
    EXPECT_TRUE(stampOf(again.fileName()) == written);

    again.setWindowPosition(QPoint(30, 41));
    again.sync();
    // Moving y from 40 to 41 is enough to change the stamp.
    EXPECT_FALSE(stampOf(again.fileName()) == written);
    EXPECT_EQ(EditorSettings().getWindowPosition(), QPoint(30, 41));
}

} // namespace

namespace {

// A stored zoom is read back snapped to a step. Numbers are moved to the nearest step in the range
// seen here, 100 to 200, and text that is not a number gives no zoom.
TEST_F(AppSettings, ZoomIsRememberedAsOneOfTheSteps)
{
    EXPECT_FALSE(EditorSettings().getZoom().has_value()) << "nothing stored: the first start chooses";
    {
        EditorSettings settings;
        settings.setZoom(150);
        settings.sync();
    }
    EXPECT_EQ(EditorSettings().getZoom(), 150);
    // The value is kept under the key Zoom as the plain number 150.
    EXPECT_EQ(EditorSettings().store().value(QLatin1String("Zoom")).toInt(), 150);

    const struct {
        QVariant stored;
        std::optional<int> read;
    } cases[] = {
        {QStringLiteral("200"), 200}, {QStringLiteral("130"), 125}, {QStringLiteral("180"), 200},
        {QStringLiteral("5000"), 200}, {QStringLiteral("0"), 100}, {QStringLiteral("-40"), 100},
        {QStringLiteral("big"), std::nullopt}, {QStringLiteral(""), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        storeRaw("Zoom", c.stored);
        EXPECT_EQ(EditorSettings().getZoom(), c.read);
    }
}

// The zoom is the DPI taken as a percentage of 96, snapped to a step. 144 gives 150%, so 150. 168
// gives 175%, halfway between 150 and 200, so the smaller step, 150. 169 gives about 176%, so 200.
// Zero and negative DPI give 100.
TEST(AppZoom, ScreenResolutionGivesTheNearestStep)
{
    const struct {
        double dpi;
        int zoom;
    } cases[] = {
        {96, 100},  {72, 100},  {108, 100}, // 112.5 %: between 100 and 125, the smaller wins
        {109, 125}, {120, 125}, {144, 150}, {160, 150}, {168, 150}, {169, 200},
        {192, 200}, {288, 200}, {0, 100},   {-96, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(zoomForLogicalDpi(c.dpi), c.zoom);
    }
    // NaN gives 100. 137.5 and 175 are exact midpoints, and both go to the smaller step.
    EXPECT_EQ(nearestZoom(std::nan("")), 100);
    EXPECT_EQ(nearestZoom(137.5), 125);
    EXPECT_EQ(nearestZoom(175), 150);
}

} // namespace
