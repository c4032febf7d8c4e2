// The VST 2 folders read from a host's plug-in settings file.

#include "editor/vstidb/DAWDetection.h"

#include "HostTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using hoststest::HostTree;
using hoststest::settingsXml;

namespace {

// The list is taken by value so each call starts from the list given; analyzeXmlToFindVST2Folders
// appends to it.
QStringList foldersOf(const QString& path, QStringList folders = {})
{
    vstidb::analyzeXmlToFindVST2Folders(path, &folders);
    return folders;
}

// Puts the items under the document element Vst2xPlugins, in a list named "Entries" of type
// "list".
QByteArray wrapped(const QByteArray& itemsInEntries)
{
    return "<Vst2xPlugins><list name=\"Entries\" type=\"list\">" + itemsInEntries + "</list></Vst2xPlugins>";
}

// A plug-in manager item: the Group string, then the chain Values, PathList and a list of type
// "obj" that holds the folder objects.
QByteArray managerItem(const QByteArray& objects)
{
    return "<item><string name=\"Group\" value=\"Vst2xPlugManager\"/><member name=\"Values\">"
           "<member name=\"PathList\"><list name=\"paths\" type=\"obj\">" +
           objects + "</list></member></member></item>";
}

// Writes Path before Name, the reverse of settingsXml, so the cases also show that attribute order
// does not matter.
QByteArray object(const char* path, const char* name)
{
    return QByteArray("<obj class=\"FNPath\"><string name=\"Path\" value=\"") + path +
           "\"/><string name=\"Name\" value=\"" + name + "\"/></obj>";
}

// `name` also becomes the gtest case name through the lambda at the end of the instantiation, so
// it must be a unique identifier.
struct SettingsCase {
    const char* name;
    QByteArray contents;
    QStringList expected;
};

class SettingsFile : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsFile, ListsTheFoldersOfThePluginManager)
{
    HostTree tree;
    // Each case writes its file into its own fresh temporary tree.
    const QString path = tree.writeFile("settings.xml", GetParam().contents);
    EXPECT_EQ(foldersOf(path), GetParam().expected);
}

// The cases show that a folder is Path and Name joined with no separator ("/srv" and "vst" give
// "/srvvst") and then cleaned. An object without Name or with an empty Path gives nothing. The
// last Path and Name inside an object win. Spellings of one folder ("/srv/" and "vst/", "/srv/./",
// "/srv//") collapse into one, while a difference in case makes a second folder. Relative folders
// are dropped. Every matching item counts, wherever its Group string stands among its children.
INSTANTIATE_TEST_SUITE_P(
    Hosts, SettingsFile,
    ::testing::Values(
        SettingsCase{"PathThenNameWithoutSeparator",
                     settingsXml({{"/Library/Audio/Plug-Ins/", "VST"}, {"/srv", "vst"}}),
                     {"/Library/Audio/Plug-Ins/VST", "/srvvst"}},
        SettingsCase{"MissingName",
                     wrapped(managerItem("<obj class=\"FNPath\"><string name=\"Path\" value=\"/srv/\"/></obj>" +
                                         object("/srv/", "kept"))),
                     {"/srv/kept"}},
        SettingsCase{"EmptyPath", wrapped(managerItem(object("", "/srv/vst"))), {}},
        SettingsCase{"ForeignDocumentElement",
                     "<Vst3Plugins><list name=\"Entries\" type=\"list\">" + managerItem(object("/srv/", "vst")) +
                         "</list></Vst3Plugins>",
                     {}},
        SettingsCase{"NotXml", "Vst2xPlugins /srv/vst", {}},
        SettingsCase{"EmptyFile", "", {}},
        // Attributes are compared exactly.
        SettingsCase{"EntriesInOtherCase",
                     "<Vst2xPlugins><list name=\"entries\" type=\"list\">" + managerItem(object("/srv/", "vst")) +
                         "</list></Vst2xPlugins>",
                     {}},
        SettingsCase{"ItemOfAnotherGroup",
                     wrapped(managerItem(object("/srv/", "vst"))
                                 .replace("Vst2xPlugManager", "Vst3PlugManager")),
                     {}},
        SettingsCase{"ObjectOfAnotherClass",
                     wrapped(managerItem(QByteArray(object("/srv/", "vst")).replace("FNPath", "FNFile") +
                                         object("/srv/", "real"))),
                     {"/srv/real"}},
        // Every matching element at every level, in document order; a
        // non-matching sibling is passed over with what it holds.
        SettingsCase{"EveryMatchInDocumentOrder",
                     "<Vst2xPlugins>"
                     "<list name=\"Entries\" type=\"obj\">" +
                         managerItem(object("/no/", "1")) +
                         "</list>"
                         "<list name=\"Entries\" type=\"list\">"
                         "<item><member name=\"Values\"><member name=\"PathList\"><list name=\"paths\" type=\"obj\">" +
                         object("/srv/", "a") +
                         "</list></member></member>"
                         "<member name=\"Values\"><member name=\"PathList\"><list name=\"paths\" type=\"obj\">" +
                         object("/srv/", "b") + object("/srv/", "c") +
                         "</list><list name=\"paths\" type=\"obj\">" + object("/srv/", "d") +
                         "</list></member><member name=\"Other\"><list name=\"paths\" type=\"obj\">" +
                         object("/no/", "2") +
                         "</list></member></member>"
                         "<string name=\"Group\" value=\"Vst2xPlugManager\"/></item>" +
                         managerItem(object("/srv/", "e")) +
                         "</list>"
                         "<list name=\"Entries\" type=\"list\">" +
                         managerItem(object("/srv/", "f")) + "</list></Vst2xPlugins>",
                     {"/srv/a", "/srv/b", "/srv/c", "/srv/d", "/srv/e", "/srv/f"}},
        SettingsCase{"LastPathAndNameOfAnObjectCount",
                     wrapped(managerItem("<obj class=\"FNPath\"><string name=\"Name\" value=\"old\"/>"
                                         "<string name=\"Path\" value=\"/old/\"/><string name=\"Name\" value=\"new\"/>"
                                         "<string name=\"Path\" value=\"/srv/\"/></obj>")),
                     {"/srv/new"}},
        SettingsCase{"SameFolderWrittenDifferently",
                     settingsXml({{"/srv/", "vst"}, {"/srv/", "vst/"}, {"/srv/./", "vst"}, {"/srv//", "vst"},
                                  {"/srv/", "VST"}}),
                     {"/srv/vst", "/srv/VST"}},
        // Searched from wherever the editor was started: meaningless.
        SettingsCase{"RelativeFolder", settingsXml({{"plugins/", "vst"}, {"/srv/", "vst"}}), {"/srv/vst"}},
        SettingsCase{"Utf8Names", settingsXml({{"/srv/Klänge/", "Instrumente"}}),
                     {QStringLiteral("/srv/Klänge/Instrumente")}}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

// Folders already in the list are kept as given and not added again, even in another spelling.
TEST(SettingsFile, AddsOnlyFoldersNotListedYetAndKeepsTheList)
{
    HostTree tree;
    const QString path = tree.writeFile("settings.xml", settingsXml({{"/srv/", "a"}, {"/srv/", "b"}}));
    // "/srv/b" is already present as "/srv/b/", so only "/srv/a" is appended after the two given
    // entries.
    EXPECT_EQ(foldersOf(path, {"/opt/Cantor 8/vst", "/srv/b/"}),
              (QStringList{"/opt/Cantor 8/vst", "/srv/b/", "/srv/a"}));
    // A missing file leaves the list untouched.
    EXPECT_EQ(foldersOf(tree.path("missing.xml"), {"/kept"}), QStringList{"/kept"});
}

// A settings file is whatever lies under the user's configuration folder; it
// must neither exhaust the editor nor stop it.
TEST(SettingsFile, HostileFilesGiveNothingAndDoNotHurt)
{
    HostTree tree;
    const QByteArray valid = settingsXml({{"/srv/", "vst"}});
    // Control: the valid file gives its folder, so each empty result below comes from the damage
    // added to it.
    ASSERT_EQ(foldersOf(tree.writeFile("valid.xml", valid)), QStringList{"/srv/vst"});

    // 200000 nested elements inside the document element; chop removes the closing tag and newline
    // that settingsXml ends with, so the nesting goes after the valid item. The whole file then
    // gives nothing, not even the folder listed before the nesting.
    const int depth = 200000;
    QByteArray deep = valid;
    deep.chop(QByteArray("</Vst2xPlugins>\n").size());
    deep += QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth) + "</Vst2xPlugins>";
    EXPECT_TRUE(foldersOf(tree.writeFile("deep.xml", deep)).isEmpty());

    // 4 MiB of bytes (i × 7919) mod 251, the same on each run and including NUL; qint64 keeps the
    // product from overflowing int, since i reaches about 4.2 million.
    QByteArray junk(4 * 1024 * 1024, '\0');
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char((qint64(i) * 7919) % 251);
    EXPECT_TRUE(foldersOf(tree.writeFile("junk.xml", junk)).isEmpty());

    // Well-formed, but far larger than any host writes.
    QByteArray huge = valid;
    // A 17 MiB comment placed before the document element; the valid item after it must still be
    // ignored.
    huge.insert(huge.indexOf("<Vst2xPlugins>"), "<!--" + QByteArray(17 * 1024 * 1024, 'x') + "-->");
    EXPECT_TRUE(foldersOf(tree.writeFile("huge.xml", huge)).isEmpty());

    // A pipe in the file's place has no writer: opening it would wait forever.
    const QString pipe = tree.path("pipe.xml");
    // A FIFO with mode 0600 and no process writing to it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_TRUE(foldersOf(pipe).isEmpty());

    // A folder with a settings file's name gives nothing.
    EXPECT_TRUE(foldersOf(tree.makeFolder("folder.xml")).isEmpty());
}

} // namespace
