// The list of plug-ins that left nothing usable, read back from a file that
// an older run, a vanished plug-in or a person may have left odd.

#include "ScanSupport.h"
#include "editor/vstidb/UnusableList.h"

#include <gtest/gtest.h>

namespace {

using scantest::readLines;
using scantest::writeFile;

TEST(UnusableList, OnlyWellFormedEntriesOfUnchangedPlugInsHold)
{
    QTemporaryDir dir;
    const QString kept = dir.filePath("Kept.so");
    const QString changed = dir.filePath("Changed.so");
    writeFile(kept, "kept");
    writeFile(changed, "changed");
    const vstidb::PluginStamp keptStamp = vstidb::pluginStamp(kept);
    const vstidb::PluginStamp changedStamp = vstidb::pluginStamp(changed);
    ASSERT_EQ(keptStamp.size, 4);
    // An entry is the path, the newest modification time in milliseconds and the size in bytes,
    // separated by tabs.
    const auto line = [](const QString& path, const vstidb::PluginStamp& stamp) {
        return QFile::encodeName(path) + '\t' + QByteArray::number(stamp.newestMSecs) + '\t'
               + QByteArray::number(stamp.size) + '\n';
    };
    // Rewriting the file after its stamp was taken leaves the stored size of 7 against the 15
    // bytes now there, so the entry for changed no longer holds.
    writeFile(changed, "changed, longer");
    // Besides the valid and stale lines, the file holds an entry for a file that does not exist, a
    // line without tabs, a line whose time is not a number and a path with an escape character.
    writeFile(dir.filePath("data/NotUsableList.txt"),
              line(kept, keptStamp) + line(changed, changedStamp) + line(dir.filePath("Gone.so"), keptStamp)
                  + "no tabs at all\n" + QFile::encodeName(kept) + "\tnot a time\t4\n"
                  + QFile::encodeName(dir.filePath("Esc\x1b.so")) + '\t' + QByteArray::number(keptStamp.newestMSecs)
                  + "\t4\n");
    vstidb::UnusableList list(dir.filePath("data"));
    list.load();
    EXPECT_TRUE(list.contains(kept));
    EXPECT_FALSE(list.contains(changed));
    EXPECT_FALSE(list.contains(dir.filePath("Gone.so")));

    // Rewritten with what still holds and the new entry; a path with a
    // control character is refused.
    EXPECT_FALSE(list.add(dir.filePath("Line\nBreak.so")));
    // Adding stamps the file as it is now, so changed holds again with its new size.
    EXPECT_TRUE(list.add(changed));
    // The rewrite keeps the one old entry that still held plus the new one; the stale, vanished,
    // malformed and escape entries are gone.
    EXPECT_EQ(scantest::sorted(readLines(list.filePath())),
              scantest::sorted({QString::fromUtf8(line(kept, keptStamp).chopped(1)),
                                QString::fromUtf8(line(changed, vstidb::pluginStamp(changed)).chopped(1))}));
    // Forgetting deletes the list file rather than emptying it.
    EXPECT_TRUE(vstidb::forgetUnusablePlugins(dir.filePath("data")));
    EXPECT_FALSE(QFileInfo::exists(list.filePath()));
}

TEST(UnusableList, ABundleIsStampedByEverythingInsideIt)
{
    QTemporaryDir dir;
    const QString bundle = dir.filePath("Synth.vst3");
    writeFile(bundle + "/Contents/x86_64-linux/Synth.so", "12345");
    writeFile(bundle + "/Contents/Resources/a.txt", "ab");
    // The link points at a file already counted; following it would add another 2 bytes.
    QFile::link(bundle + "/Contents/Resources/a.txt", bundle + "/Contents/link.txt");
    const vstidb::PluginStamp stamp = vstidb::pluginStamp(bundle);
    // The link counts nothing: 5 + 2 bytes.
    EXPECT_EQ(stamp.size, 7);
    QFile deep(bundle + "/Contents/x86_64-linux/Synth.so");
    ASSERT_TRUE(deep.open(QIODevice::ReadWrite));
    // Setting a nested file a minute past the stamp's newest time shows that the bundle's stamp
    // follows the newest time found anywhere inside it.
    const QDateTime later = QDateTime::fromMSecsSinceEpoch(stamp.newestMSecs).addSecs(60);
    ASSERT_TRUE(deep.setFileTime(later, QFileDevice::FileModificationTime));
    deep.close();
    EXPECT_EQ(vstidb::pluginStamp(bundle).newestMSecs, later.toMSecsSinceEpoch());
    // A path that does not exist is stamped with newestMSecs -1.
    EXPECT_EQ(vstidb::pluginStamp(dir.filePath("Missing.vst3")).newestMSecs, -1);
}

} // namespace
