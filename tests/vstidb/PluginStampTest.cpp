// The time and size the database compares: the newest time and the sum of
// the regular files anywhere inside a plug-in, without following links inside,
// within bounds.
#include "tests/vstidb/DatabaseTestSupport.h"

#include <map>

#include <unistd.h>

using namespace dbtest;

namespace {

using PluginStamp = DatabaseFixture;

TEST_F(PluginStamp, APlainFileIsItsOwnTimeAndSize)
{
    const QString path = plainPlugin("Plain.so", 1234, "2023-11-05T07:08:09");
    // The time comes back as yyyy-MM-ddTHH:mm:ss, the same local form setTime was given.
    EXPECT_EQ(vstidb::getVSTiFileTime(QFileInfo(path)), "2023-11-05T07:08:09");
    EXPECT_EQ(vstidb::getVSTiFileSize(QFileInfo(path)), 1234);
}

TEST_F(PluginStamp, ABundleIsItsNewestEntryAndTheSumOfItsFiles)
{
    const QString bundle = bundlePlugin("Synth.vst3", "2024-01-15T10:20:30");
    ASSERT_TRUE(setTime(bundle + "/Contents/Resources/info.txt", "2024-03-02T11:00:00"));
    // Only info.txt got the newer time, and it decides the bundle's time.
    EXPECT_EQ(vstidb::getVSTiFileTime(QFileInfo(bundle)), "2024-03-02T11:00:00");
    // 300 bytes of lib.so plus 20 of info.txt; folders add no size.
    EXPECT_EQ(vstidb::getVSTiFileSize(QFileInfo(bundle)), 320);

    // An emptied folder inside counts with its own time.
    ASSERT_TRUE(QDir().mkpath(bundle + "/Contents/Empty"));
    ASSERT_TRUE(setTime(bundle + "/Contents/Empty", "2024-04-04T04:04:04"));
    // Making Empty changed Contents' own time, so it is set back to leave the empty folder's time
    // as the newest.
    ASSERT_TRUE(setTime(bundle + "/Contents", "2024-01-15T10:20:30"));
    EXPECT_EQ(vstidb::getVSTiFileTime(QFileInfo(bundle)), "2024-04-04T04:04:04");
    EXPECT_EQ(vstidb::getVSTiFileSize(QFileInfo(bundle)), 320);
}

TEST_F(PluginStamp, LinksInsideAreNotFollowedButALinkToThePluginIs)
{
    const QString bundle = bundlePlugin("Synth.vst3");
    const QString big = plainPlugin("outside/big.bin", 5000, "2025-06-06T06:06:06");
    const QString link = bundle + "/Contents/Resources/big.bin";
    // The link points at a 5000-byte file with a newer 2025 time; neither its size nor its time
    // may count.
    ASSERT_EQ(::symlink(QFile::encodeName(big).constData(), QFile::encodeName(link).constData()), 0);
    // A link back to the temporary folder, which holds the bundle itself, would loop if the walk
    // followed it.
    ASSERT_EQ(::symlink(QFile::encodeName(dir.path()).constData(),
                        QFile::encodeName(bundle + "/Contents/loop").constData()),
              0);
    // setTime uses AT_SYMLINK_NOFOLLOW, so these set the links' own times, and the folders' times
    // are set again because making the links changed them.
    ASSERT_TRUE(setTime(link, "2024-01-15T10:20:30"));
    ASSERT_TRUE(setTime(bundle + "/Contents/loop", "2024-01-15T10:20:30"));
    ASSERT_TRUE(setTime(bundle + "/Contents/Resources", "2024-01-15T10:20:30"));
    ASSERT_TRUE(setTime(bundle + "/Contents", "2024-01-15T10:20:30"));
    EXPECT_EQ(vstidb::getVSTiFileTime(QFileInfo(bundle)), "2024-01-15T10:20:30");
    EXPECT_EQ(vstidb::getVSTiFileSize(QFileInfo(bundle)), 320);

    // A plug-in folder often holds links to the installed files.
    const QString linked = at("Linked.vst3");
    ASSERT_EQ(::symlink(QFile::encodeName(bundle).constData(), QFile::encodeName(linked).constData()), 0);
    // The plug-in path itself is a link, and it gets the stamp of the bundle it points to.
    EXPECT_EQ(vstidb::getVSTiFileTime(QFileInfo(linked)), "2024-01-15T10:20:30");
    EXPECT_EQ(vstidb::getVSTiFileSize(QFileInfo(linked)), 320);
}

TEST_F(PluginStamp, TheWalkStopsSixteenLevelsDown)
{
    const QString bundle = bundlePlugin("Deep.vst3");
    // Contents is level 1; the chain below it reaches level 18.
    QString folder = bundle + "/Contents";
    // Folders d2 to d17 are levels 2 to 17, and each file sits one level below its folder. The
    // 5-byte file at level 16 counts, while the 7-byte file at level 17 and the 11-byte file at
    // level 18 do not.
    for (int level = 2; level <= 17; ++level) {
        folder += QString("/d%1").arg(level);
        ASSERT_TRUE(QDir().mkpath(folder));
        // One file at each of the levels 16, 17 and 18.
        const std::map<int, QByteArray> files{{15, QByteArray(5, 'a')}, {16, QByteArray(7, 'b')}, {17, QByteArray(11, 'c')}};
        if (files.count(level) != 0) {
            ASSERT_TRUE(writeFile(folder + QString("/at%1.bin").arg(level + 1), files.at(level)));
        }
    }
    EXPECT_EQ(vstidb::getVSTiFileSize(QFileInfo(bundle)), 320 + 5);
}

TEST_F(PluginStamp, NothingThereHasNoStamp)
{
    // A missing file and an empty QFileInfo give an empty time and size -1.
    EXPECT_EQ(vstidb::getVSTiFileTime(QFileInfo(at("missing.so"))), QString());
    EXPECT_EQ(vstidb::getVSTiFileSize(QFileInfo(at("missing.so"))), -1);
    EXPECT_EQ(vstidb::getVSTiFileTime(QFileInfo()), QString());
    EXPECT_EQ(vstidb::getVSTiFileSize(QFileInfo()), -1);
}

} // namespace
