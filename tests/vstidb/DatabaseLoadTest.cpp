// Loading the database: which entries are taken over (the plug-in did not
// change) and what happens with damaged, foreign or hostile files.
#include "tests/vstidb/DatabaseTestSupport.h"

#include <QDirIterator>

#include <functional>

#include <sys/stat.h>

using namespace dbtest;

namespace {

// Each test starts from a database with one edition, "Cantor Pro 7", holding two instruments with
// one parameter each: Plain, a single 100-byte file with version 2, and Bundle, a VST 3 folder
// with version 3.
class DatabaseLoading : public DatabaseFixture {
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        VSTiTables tables;
        addInstrument(&tables, "Plain", plainPlugin("Plain.so", 100), 2, {param("000000001", {"Level"})});
        addInstrument(&tables, "Bundle", bundlePlugin("Bundle.vst3"), 3, {param("000000002", {"Osc", "Wave"})});
        // ASSERT here stops the test body from running if the write fails, so no test reads a
        // missing or half-written database.
        ASSERT_TRUE(vstidb::writeParameterListDatabase(database(), "Cantor Pro 7", tables));
    }

    // Loads one edition into fresh tables and can hand back the load's counters. It returns the
    // names that got a file record, sorted so that comparisons do not depend on the order keys()
    // returns them in.
    QStringList loadedNames(vstidb::DatabaseLoad* result = nullptr, const QString& daw = "Cantor Pro 7")
    {
        VSTiTables tables;
        const vstidb::DatabaseLoad load = vstidb::createParameterListFromDatabase(database(), daw, &tables);
        if (result)
            *result = load;
        QStringList names = tables.fileRecords.keys();
        names.sort();
        return names;
    }
};

TEST_F(DatabaseLoading, OnlyUnchangedPluginsAreTakenOver)
{
    struct Row {
        const char* change;
        // apply changes the plug-ins on disk. taken lists the instruments expected back, in sorted
        // order.
        std::function<void(DatabaseLoading*)> apply;
        QStringList taken;
    };
    // The rows show that an entry is taken over only while the recorded size and time still match.
    // A rewrite of Plain.so with the same size and time is still taken, but a new time, a new size
    // or a removal drops it. For the bundle, a new time or size on one inner file drops the whole
    // bundle.
    const std::vector<Row> rows{
        {"nothing", [](DatabaseLoading*) {}, {"Bundle", "Plain"}},
        {"plain file touched", [](DatabaseLoading* t) { ASSERT_TRUE(setTime(t->at("Plain.so"), "2024-01-15T10:20:31")); },
         {"Bundle"}},
        {"plain file grew, same time",
         [](DatabaseLoading* t) {
             ASSERT_TRUE(writeFile(t->at("Plain.so"), QByteArray(101, 'x')));
             // The time is set back to the recorded one, so only the size differs: 101 against the
             // recorded 100.
             ASSERT_TRUE(setTime(t->at("Plain.so"), "2024-01-15T10:20:30"));
         },
         {"Bundle"}},
        {"plain file rewritten with the same size and time",
         [](DatabaseLoading* t) {
             ASSERT_TRUE(writeFile(t->at("Plain.so"), QByteArray(100, 'y')));
             // The bytes differ, but size 100 and the time match, so Plain is still expected back:
             // the check compares size and time, not content.
             ASSERT_TRUE(setTime(t->at("Plain.so"), "2024-01-15T10:20:30"));
         },
         {"Bundle", "Plain"}},
        {"plain file vanished", [](DatabaseLoading* t) { ASSERT_TRUE(QFile::remove(t->at("Plain.so"))); }, {"Bundle"}},
        {"file deep in the bundle touched",
         [](DatabaseLoading* t) {
             ASSERT_TRUE(setTime(t->at("Bundle.vst3/Contents/Resources/info.txt"), "2024-02-01T08:00:00"));
         },
         {"Plain"}},
        {"file deep in the bundle grew, times kept",
         [](DatabaseLoading* t) {
             const QString inner = t->at("Bundle.vst3/Contents/x86_64-linux/lib.so");
             ASSERT_TRUE(writeFile(inner, QByteArray(301, 'l')));
             ASSERT_TRUE(setTime(inner, "2024-01-15T10:20:30"));
         },
         {"Plain"}},
        {"bundle vanished", [](DatabaseLoading* t) { ASSERT_TRUE(QDir(t->at("Bundle.vst3")).removeRecursively()); },
         {"Plain"}},
    };
    // Kept to prove that a load never writes to the database, whatever it drops.
    const QByteArray original = readFile(database());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.change);
        // Each row starts from the plug-ins as they were written.
        plainPlugin("Plain.so", 100);
        bundlePlugin("Bundle.vst3");
        row.apply(this);
        vstidb::DatabaseLoad result;
        EXPECT_EQ(loadedNames(&result), row.taken);
        EXPECT_EQ(result.taken, row.taken.size());
        // The database holds two instruments, so each one not taken counts as dropped. With only
        // Bundle back, taken is 1 and dropped is 1.
        EXPECT_EQ(result.dropped, 2 - row.taken.size());
        EXPECT_EQ(readFile(database()), original);
    }
}

TEST_F(DatabaseLoading, NoFileAndOtherEditionsLoadNothing)
{
    vstidb::DatabaseLoad result;
    // The file exists and parses but has no "Solvang 5" edition, so it counts as readable, with
    // nothing taken and nothing dropped.
    EXPECT_TRUE(loadedNames(&result, "Solvang 5").isEmpty());
    EXPECT_TRUE(result.readable);
    EXPECT_EQ(result.taken + result.dropped, 0);

    // Without a file, the load reports it as neither found nor readable, and there is nothing to
    // move aside.
    ASSERT_TRUE(QFile::remove(database()));
    EXPECT_TRUE(loadedNames(&result).isEmpty());
    EXPECT_FALSE(result.found);
    EXPECT_FALSE(result.readable);
    EXPECT_TRUE(result.movedAsideTo.isEmpty());
}

// A hand-made file with an untouched second edition and one `vsti` entry
// (%ENTRY%) under test; %DIR% is the folder with the plug-ins.
QByteArray handMade(const QByteArray& entry, const QString& dir)
{
    QByteArray text = "<!DOCTYPE VSTiDatabase>\n"
                      "<dawlist>\n"
                      "    <daw name=\"Cantor Pro 7\">\n"
                      "        <vsti name=\"Plain\" path=\"%DIR%/Plain.so\" size=\"100\" time=\"2024-01-15T10:20:30\" "
                      "version=\"2\">\n"
                      "            <parameter id=\"00000000001\" name=\"Level\"/>\n"
                      "        </vsti>\n"
                      "%ENTRY%"
                      "    </daw>\n"
                      "    <daw name=\"Solvang 5\">\n"
                      "        <vsti name=\"Kept\" path=\"/nowhere/Kept.so\" size=\"1\" time=\"2020-01-01T00:00:00\" "
                      "version=\"2\">\n"
                      "            <note kind=\"other program\">not ours &amp; kept</note>\n"
                      "            <x:extra xmlns:x=\"urn:elsewhere\" x:kind=\"1\"/>\n"
                      "            <parameter id=\"00000000001\" name=\"Level\"/>\n"
                      "        </vsti>\n"
                      "    </daw>\n"
                      "</dawlist>\n";
    // The entry is inserted before %DIR% is replaced because the entries carry %DIR% themselves,
    // so their paths get the folder too.
    text.replace("%ENTRY%", entry);
    // encodeName turns the folder into the local file-name bytes that are pasted into the text.
    text.replace("%DIR%", QFile::encodeName(dir));
    return text;
}

TEST_F(DatabaseLoading, OddEntriesAreDroppedAndTheRestIsKept)
{
    // These attributes match the bundle on disk, so a drop in the rows below comes only from the
    // part each row changes.
    const QByteArray bundle = "path=\"%DIR%/Bundle.vst3\" size=\"320\" time=\"2024-01-15T10:20:30\"";
    struct Row {
        const char* what;
        QByteArray entry;
        QList<VSTiParameter> bundleParameters; // when Bundle is taken over
        // How many entries the load must drop: 0 or 1 in these rows.
        int dropped;
    };
    // The file stores ids as 11 decimal digits and the tables as 9 hex digits, so "00000000002"
    // loads as "000000002". In the duplicate row, id "2" is the same number, so only "First" is
    // kept. In the passed-over row, content under a group without a name attribute or under an
    // unknown element is skipped. So is a parameter without an id, without a name or with an empty
    // id. An empty name attribute, on a parameter or a group, is kept as an empty string.
    const std::vector<Row> rows{
        {"a good entry", "<vsti name=\"Bundle\" " + bundle + " version=\"3\"><parameter id=\"00000000002\" name=\"W\"/></vsti>\n",
         {param("000000002", {"W"})}, 0},
        {"version 4", "<vsti name=\"Bundle\" " + bundle + " version=\"4\"/>\n", {}, 1},
        {"no version", "<vsti name=\"Bundle\" " + bundle + "/>\n", {}, 1},
        {"empty time",
         "<vsti name=\"Bundle\" path=\"%DIR%/Bundle.vst3\" size=\"320\" time=\"\" version=\"3\"/>\n", {}, 1},
        {"size not a number",
         "<vsti name=\"Bundle\" path=\"%DIR%/Bundle.vst3\" size=\"320x\" time=\"2024-01-15T10:20:30\" version=\"3\"/>\n",
         {}, 1},
        {"empty name", "<vsti name=\"\" " + bundle + " version=\"3\"/>\n", {}, 1},
        {"newline in the name", "<vsti name=\"Bun&#10;dle\" " + bundle + " version=\"3\"/>\n", {}, 1},
        {"tab in a parameter name",
         "<vsti name=\"Bundle\" " + bundle + " version=\"3\"><parameter id=\"00000000002\" name=\"W&#9;x\"/></vsti>\n",
         {}, 1},
        {"the root folder as path", "<vsti name=\"Bundle\" path=\"/\" size=\"0\" time=\"2024-01-15T10:20:30\" version=\"3\"/>\n",
         {}, 1},
        {"a folder that is no bundle",
         "<vsti name=\"Bundle\" path=\"%DIR%/Bundle.vst3/Contents\" size=\"320\" time=\"2024-01-15T10:20:30\" "
         "version=\"3\"/>\n",
         {}, 1},
        {"a relative path",
         "<vsti name=\"Bundle\" path=\"Bundle.vst3\" size=\"320\" time=\"2024-01-15T10:20:30\" version=\"3\"/>\n", {}, 1},
        {"a second entry for the same instrument",
         "<vsti name=\"Plain\" " + bundle + " version=\"3\"><parameter id=\"00000000002\" name=\"W\"/></vsti>\n", {}, 1},
        {"elements without what they need are passed over",
         "<vsti name=\"Bundle\" " + bundle
             + " version=\"3\"><group><parameter id=\"00000000005\" name=\"InNamelessGroup\"/></group>"
               "<other><parameter id=\"00000000006\" name=\"InOther\"/></other>"
               "<parameter name=\"NoId\"/><parameter id=\"00000000007\"/><parameter id=\"\" name=\"EmptyId\"/>"
               "<parameter id=\"00000000008\" name=\"\"/>"
               "<group name=\"G\"><group name=\"\"><parameter id=\"00000000009\" name=\"P\"/></group></group></vsti>\n",
         {param("000000008", {""}), param("000000009", {"G", "", "P"})}, 0},
        {"duplicate ids: the first is kept",
         "<vsti name=\"Bundle\" " + bundle
             + " version=\"3\"><parameter id=\"00000000002\" name=\"First\"/>"
               "<group name=\"G\"><parameter id=\"2\" name=\"Second\"/></group>"
               "<parameter id=\"00000000003\" name=\"Third\"/></vsti>\n",
         {param("000000002", {"First"}), param("000000003", {"Third"})}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QByteArray text = handMade(row.entry, dir.path());
        ASSERT_TRUE(writeFile(database(), text));
        VSTiTables tables;
        const vstidb::DatabaseLoad load = vstidb::createParameterListFromDatabase(database(), "Cantor Pro 7", &tables);
        EXPECT_TRUE(load.readable);
        EXPECT_EQ(load.dropped, row.dropped);
        // Plain, the untouched entry, must come back whole in every row, whatever happens to the
        // Bundle entry beside it.
        EXPECT_EQ(tables.parameterLists.value("Plain"), (QList<VSTiParameter>{param("000000001", {"Level"})}));
        EXPECT_EQ(tables.fileRecords.value("Plain"), (VSTiFileInfo{at("Plain.so"), 2}));
        // A dropped Bundle entry leaves neither a file record nor parameters behind.
        EXPECT_EQ(tables.fileRecords.contains("Bundle"), row.dropped == 0);
        EXPECT_EQ(tables.parameterLists.value("Bundle"), row.bundleParameters);
        EXPECT_TRUE(load.movedAsideTo.isEmpty());
        // Loading odd entries neither rewrites nor moves the file.
        EXPECT_EQ(readFile(database()), text);

        // Writing this edition keeps the other one as it stood.
        ASSERT_TRUE(vstidb::writeParameterListDatabase(database(), "Cantor Pro 7", tables));
        // The Solvang 5 block must come out byte for byte, including the foreign note with its
        // escaped ampersand and the namespaced element.
        EXPECT_TRUE(readFile(database()).contains(
            "    <daw name=\"Solvang 5\">\n"
            "        <vsti name=\"Kept\" path=\"/nowhere/Kept.so\" size=\"1\" time=\"2020-01-01T00:00:00\" version=\"2\">\n"
            "            <note kind=\"other program\">not ours &amp; kept</note>\n"
            "            <x:extra xmlns:x=\"urn:elsewhere\" x:kind=\"1\"/>\n"
            "            <parameter id=\"00000000001\" name=\"Level\"/>\n"
            "        </vsti>\n"
            "    </daw>\n"));
    }
}

// Two elements carry the same edition name; each lists a different instrument for the same
// matching plug-in file.
TEST_F(DatabaseLoading, OnlyTheFirstElementOfTheEditionCounts)
{
    const QByteArray plain = "path=\"%DIR%/Plain.so\" size=\"100\" time=\"2024-01-15T10:20:30\" version=\"2\"";
    QByteArray text = "<!DOCTYPE VSTiDatabase>\n"
                      "<dawlist>\n"
                      "    <daw name=\"Cantor Pro 7\">\n"
                      "        <vsti name=\"First\" " + plain + "/>\n"
                      "    </daw>\n"
                      "    <daw name=\"Cantor Pro 7\">\n"
                      "        <vsti name=\"Second\" " + plain + "/>\n"
                      "    </daw>\n"
                      "</dawlist>\n";
    text.replace("%DIR%", QFile::encodeName(dir.path()));
    ASSERT_TRUE(writeFile(database(), text));
    // Only the first "Cantor Pro 7" element is read, so Second is not loaded even though its
    // plug-in matches too.
    EXPECT_EQ(loadedNames(), QStringList{"First"});

    // The write replaces the first and leaves the second where it was.
    VSTiTables tables;
    addInstrument(&tables, "Third", at("Plain.so"), 2, {});
    ASSERT_TRUE(vstidb::writeParameterListDatabase(database(), "Cantor Pro 7", tables));
    const QByteArray after = readFile(database());
    EXPECT_FALSE(after.contains("First"));
    // Third takes the first element's place, before the untouched second element.
    EXPECT_LT(after.indexOf("Third"), after.indexOf("Second"));
    // The second element, still holding Second, is still not read after the write.
    EXPECT_EQ(loadedNames(), QStringList{"Third"});
}

QStringList asideFiles(const QString& folder)
{
    // Matches the names that moved-aside files get. Dirs and System are included because what is
    // moved aside need not be a regular file; the pipe test below relies on this.
    return QDir(folder).entryList({QString(vstidb::DatabaseFileName) + ".unreadable-*"}, QDir::Files | QDir::Dirs | QDir::System);
}

TEST_F(DatabaseLoading, AnUnreadableFileIsMovedAsideAndKept)
{
    const QByteArray good = readFile(database());
    // A valid start followed by 5000 nested group elements that are never closed.
    QByteArray deep = "<!DOCTYPE VSTiDatabase>\n<dawlist><daw name=\"Cantor Pro 7\"><vsti name=\"X\">";
    for (int i = 0; i < 5000; ++i)
        deep += "<group name=\"g\">";
    // Each row damages the file in another way. Every one must be classed as unreadable as a
    // whole, with nothing loaded from it.
    const std::vector<std::pair<const char*, QByteArray>> rows{
        {"cut short", good.left(good.size() / 2)},
        {"another document type", QByteArray(good).replace("VSTiDatabase", "Something")},
        {"no document type", good.mid(good.indexOf('\n') + 1)},
        {"another document element", QByteArray(good).replace("dawlist", "banklist")},
        {"a control byte", QByteArray(good).replace("Level", "Le\x01vel")},
        {"groups nested very deeply", deep},
        {"a second document element after the first", good + "<dawlist/>\n"},
        {"empty", QByteArray()},
        {"not XML at all", QByteArray("\x7f" "ELF\x02\x01\x01", 7)},
    };
    for (const auto& [what, bytes] : rows) {
        SCOPED_TRACE(what);
        // The folder is emptied for each row, so the one aside file counted below belongs to this
        // row.
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        ASSERT_TRUE(writeFile(database(), bytes));

        VSTiTables tables;
        const vstidb::DatabaseLoad load = vstidb::createParameterListFromDatabase(database(), "Cantor Pro 7", &tables);
        EXPECT_TRUE(load.found);
        EXPECT_FALSE(load.readable);
        EXPECT_EQ(load.taken, 0);
        EXPECT_TRUE(tables.fileRecords.isEmpty());
        EXPECT_TRUE(tables.parameterLists.isEmpty());
        // ASSERT, so that first() below never runs on an empty list.
        ASSERT_EQ(asideFiles(dir.path()).size(), 1);
        EXPECT_EQ(load.movedAsideTo, dir.filePath(asideFiles(dir.path()).first()));
        EXPECT_EQ(readFile(load.movedAsideTo), bytes);
        // The damaged file is moved, not copied: its old name is free afterwards.
        EXPECT_FALSE(QFileInfo::exists(database()));

        // The next write starts a new file and leaves the kept one alone.
        VSTiTables fresh;
        addInstrument(&fresh, "New", plainPlugin("New.so", 4), 2, {});
        ASSERT_TRUE(vstidb::writeParameterListDatabase(database(), "Cantor Pro 7", fresh));
        EXPECT_EQ(loadedNames(), QStringList{"New"});
        // The write after the move leaves the aside copy byte for byte as it was.
        EXPECT_EQ(readFile(load.movedAsideTo), bytes);
    }
}

TEST_F(DatabaseLoading, APipeInPlaceOfTheFileDoesNotBlock)
{
    ASSERT_TRUE(QFile::remove(database()));
    // A named pipe with no writer: under POSIX, a plain blocking open for reading waits until a
    // writer appears, so returning here shows the load did not wait.
    ASSERT_EQ(::mkfifo(QFile::encodeName(database()).constData(), 0600), 0);
    VSTiTables tables;
    const vstidb::DatabaseLoad load = vstidb::createParameterListFromDatabase(database(), "Cantor Pro 7", &tables);
    EXPECT_TRUE(load.found);
    EXPECT_FALSE(load.readable);
    // The pipe is treated like a damaged file: it is counted as unreadable and moved aside.
    EXPECT_FALSE(load.movedAsideTo.isEmpty());
    EXPECT_EQ(asideFiles(dir.path()).size(), 1);
}

TEST_F(DatabaseLoading, WritingOverAForeignFileKeepsItAside)
{
    // Well-formed XML, but without the database's document type.
    const QByteArray foreign = "<?xml version=\"1.0\"?>\n<notes>keep me</notes>\n";
    ASSERT_TRUE(writeFile(database(), foreign));
    VSTiTables tables;
    addInstrument(&tables, "New", plainPlugin("New.so", 4), 2, {});
    // The write succeeds, and the foreign file goes aside rather than being overwritten.
    ASSERT_TRUE(vstidb::writeParameterListDatabase(database(), "Cantor Pro 7", tables));
    const QStringList aside = asideFiles(dir.path());
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(dir.filePath(aside.first())), foreign);
    EXPECT_EQ(loadedNames(), QStringList{"New"});

    // A second one in the same second gets a name of its own.
    ASSERT_TRUE(writeFile(database(), foreign + "2"));
    VSTiTables ignored;
    // This time a load, not a write, moves the file aside; the tables are not checked.
    const vstidb::DatabaseLoad load = vstidb::createParameterListFromDatabase(database(), "Cantor Pro 7", &ignored);
    // Two aside files mean the second did not take the first one's name, and the first still holds
    // its own bytes.
    EXPECT_EQ(asideFiles(dir.path()).size(), 2);
    EXPECT_EQ(readFile(load.movedAsideTo), foreign + "2");
    EXPECT_EQ(readFile(dir.filePath(aside.first())), foreign);
}

} // namespace
