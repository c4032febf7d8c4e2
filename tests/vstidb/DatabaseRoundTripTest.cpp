// Writing the database and reading it back: the file's form, the tables that
// come back, other editions left alone, and the same bytes for the same
// plug-ins.
#include "tests/vstidb/DatabaseTestSupport.h"

#include <QRegularExpression>

#include <algorithm>

using namespace dbtest;

namespace {

// Holds the tables written by the tests below and a way to cut one edition's text out of the file.
class DatabaseRoundTrip : public DatabaseFixture {
protected:
    // Alpha: a plain VST 2 file without parameters; Beta: a VST 3 bundle.
    VSTiTables sample()
    {
        VSTiTables tables;
        addInstrument(&tables, "Alpha", plainPlugin("Alpha.so", 1000), 2, {});
        // Beta's parameters are deliberately out of id order, and its first two share the leading
        // group "Osc".
        addInstrument(&tables, "Beta", bundlePlugin("Beta.vst3"), 3,
                      {param("00098a6ea", {"Osc", "Wave"}), param("000000002", {"Osc", "Pitch"}),
                       param("000000001", {"Volume"}), param("0ffffffff", {"Filter", "Env", "Depth"})});
        return tables;
    }

    // The text of the first `daw` element named `name`, as it stands in the file.
    static QByteArray dawBlock(const QByteArray& file, const QByteArray& name)
    {
        const qsizetype start = file.indexOf("<daw name=\"" + name + "\"");
        if (start < 0)
            return {};
        const qsizetype end = file.indexOf("</daw>", start);
        // end + 6 takes in the six characters of "</daw>". A block starting at 10 whose closing
        // tag starts at 50 gives bytes 10 to 55.
        return end < 0 ? QByteArray() : file.mid(start, end + 6 - start);
    }
};

TEST_F(DatabaseRoundTrip, WritesTheEditionInTheFilesForm)
{
    const VSTiTables tables = sample();
    QString error;
    ASSERT_TRUE(vstidb::writeParameterListDatabase(database(), "Cantor Pro 7", tables, &error)) << error.toStdString();

    const QByteArray dirPath = QFile::encodeName(dir.path());
    // The expected text shows the form: four spaces per level, and an instrument without
    // parameters written as an empty element. Ids go from 9 hex digits to 11 decimal digits:
    // 0x98a6ea is 10004202 and 0xffffffff is 4294967295. Neighbouring parameters with the same
    // first group share one group element, and parameters stay in table order, not id order.
    const QByteArray expected = "<!DOCTYPE VSTiDatabase>\n"
                                "<dawlist>\n"
                                "    <daw name=\"Cantor Pro 7\">\n"
                                "        <vsti name=\"Alpha\" path=\""
        + dirPath
        + "/Alpha.so\" size=\"1000\" time=\"2024-01-15T10:20:30\" version=\"2\"/>\n"
          "        <vsti name=\"Beta\" path=\""
        + dirPath
        + "/Beta.vst3\" size=\"320\" time=\"2024-01-15T10:20:30\" version=\"3\">\n"
          "            <group name=\"Osc\">\n"
          "                <parameter id=\"00010004202\" name=\"Wave\"/>\n"
          "                <parameter id=\"00000000002\" name=\"Pitch\"/>\n"
          "            </group>\n"
          "            <parameter id=\"00000000001\" name=\"Volume\"/>\n"
          "            <group name=\"Filter\">\n"
          "                <group name=\"Env\">\n"
          "                    <parameter id=\"04294967295\" name=\"Depth\"/>\n"
          "                </group>\n"
          "            </group>\n"
          "        </vsti>\n"
          "    </daw>\n"
          "</dawlist>\n";
    // Compared as std::string so that a mismatch prints readable text.
    EXPECT_EQ(readFile(database()).toStdString(), expected.toStdString());
}

TEST_F(DatabaseRoundTrip, LoadGivesBackTheTables)
{
    const VSTiTables written = sample();
    ASSERT_TRUE(vstidb::writeParameterListDatabase(database(), "Cantor Pro 7", written));

    VSTiTables loaded;
    // Stale entries are put in first, so the load is shown to replace the tables' content rather
    // than merge into it.
    loaded.parameterLists.insert("Stale", {param("000000009", {"Gone"})});
    loaded.fileRecords.insert("Stale", {at("Stale.so"), 2});
    const vstidb::DatabaseLoad load = vstidb::createParameterListFromDatabase(database(), "Cantor Pro 7", &loaded);
    EXPECT_TRUE(load.found);
    EXPECT_TRUE(load.readable);
    EXPECT_TRUE(load.movedAsideTo.isEmpty());
    // Both Alpha, without parameters, and Beta count as taken.
    EXPECT_EQ(load.taken, 2);
    EXPECT_EQ(load.dropped, 0);

    EXPECT_EQ(loaded.parameterLists, written.parameterLists);
    EXPECT_EQ(loaded.fileRecords, written.fileRecords);
    EXPECT_EQ(loaded.parameterMaps.value("Beta"), written.parameterMaps.value("Beta"));
    // Without parameters there is no map, so the preset file may still fill
    // the instrument.
    EXPECT_FALSE(loaded.parameterMaps.contains("Alpha"));
    EXPECT_TRUE(loaded.parameterLists.contains("Alpha"));
    EXPECT_FALSE(loaded.fileRecords.contains("Stale"));
}

TEST_F(DatabaseRoundTrip, OtherEditionsStayByteForByte)
{
    const VSTiTables first = sample();
    ASSERT_TRUE(vstidb::writeParameterListDatabase(database(), "Solvang 5", first));
    const QByteArray solvang = dawBlock(readFile(database()), "Solvang 5");
    ASSERT_FALSE(solvang.isEmpty());

    VSTiTables second;
    addInstrument(&second, "Gamma", plainPlugin("Gamma.so", 77), 2, {param("000000010", {"Cutoff"})});
    ASSERT_TRUE(vstidb::writeParameterListDatabase(database(), "Cantor Artist 6", second));
    const QByteArray both = readFile(database());
    // Adding a second edition leaves the first edition's block unchanged to the byte.
    EXPECT_EQ(dawBlock(both, "Solvang 5"), solvang);
    // The new edition goes after the existing one.
    EXPECT_LT(both.indexOf("Solvang 5"), both.indexOf("Cantor Artist 6"));

    // Writing the first edition again replaces it in place and leaves the
    // second as it was.
    const QByteArray artist = dawBlock(both, "Cantor Artist 6");
    VSTiTables smaller;
    addInstrument(&smaller, "Beta", at("Beta.vst3"), 3, {param("000000001", {"Volume"})});
    ASSERT_TRUE(vstidb::writeParameterListDatabase(database(), "Solvang 5", smaller));
    const QByteArray after = readFile(database());
    EXPECT_EQ(dawBlock(after, "Cantor Artist 6"), artist);
    // The edition is replaced as a whole: Alpha, absent from the smaller tables, is gone.
    EXPECT_FALSE(dawBlock(after, "Solvang 5").contains("Alpha"));
    EXPECT_LT(after.indexOf("Solvang 5"), after.indexOf("Cantor Artist 6"));

    VSTiTables loaded;
    // The untouched edition still loads in full.
    EXPECT_EQ(vstidb::createParameterListFromDatabase(database(), "Cantor Artist 6", &loaded).taken, 1);
    EXPECT_EQ(loaded.parameterLists, second.parameterLists);
    EXPECT_EQ(loaded.fileRecords, second.fileRecords);
}

TEST_F(DatabaseRoundTrip, SamePluginsGiveTheSameBytes)
{
    // Enough instruments that the tables' own order is not the names' order.
    VSTiTables tables;
    QStringList names;
    for (int i = 0; i < 40; ++i) {
        // i = 1 gives 'A' + 7 = 'H', so "Synth H1". i = 4 gives 28 mod 26 = 2, so 'C' and "Synth
        // C4". Insertion order therefore differs from name order.
        const QString name = QString("Synth %1").arg(char('A' + (i * 7) % 26)) + QString::number(i);
        names.append(name);
        // Each instrument gets its own file of 10 + i bytes, a version that alternates between 2
        // and 3, and one parameter whose id is i as eight hex digits after a leading 0.
        addInstrument(&tables, name, plainPlugin(QString("p%1.so").arg(i), 10 + i), 2 + i % 2,
                      {param(QString("0%1").arg(i, 8, 16, QChar('0')), {"Group", name})});
    }
    ASSERT_TRUE(vstidb::writeParameterListDatabase(database(), "Solvang 5", tables));
    // Two editions, so the byte comparison below covers both blocks.
    ASSERT_TRUE(vstidb::writeParameterListDatabase(database(), "Cantor 4", tables));
    const QByteArray first = readFile(database());

    QStringList written;
    const QRegularExpression vsti("<vsti name=\"([^\"]*)\"");
    for (auto it = vsti.globalMatch(QString::fromUtf8(dawBlock(first, "Solvang 5"))); it.hasNext();)
        written.append(it.next().captured(1));
    std::sort(names.begin(), names.end());
    // Instruments are written in sorted name order, whatever order the tables hold them in.
    EXPECT_EQ(written, names);

    // Loaded and written again (new tables, another insertion order): the
    // same file.
    for (const char* daw : {"Cantor 4", "Solvang 5"}) {
        VSTiTables loaded;
        // All 40 plug-ins are unchanged on disk, so every entry must be taken over.
        ASSERT_EQ(vstidb::createParameterListFromDatabase(database(), daw, &loaded).taken, 40);
        ASSERT_TRUE(vstidb::writeParameterListDatabase(database(), daw, loaded));
        // Writing what was loaded reproduces the file exactly, for each edition in turn.
        EXPECT_EQ(readFile(database()), first);
    }
}

TEST_F(DatabaseRoundTrip, ControlCharactersDoNotCorruptTheFile)
{
    VSTiTables tables;
    // A newline in the instrument name, plus a tab and U+0001 in names along the parameter path.
    addInstrument(&tables, "Bad\nName", plainPlugin("Bad.so", 5), 2,
                  {param("000000001", {"G\tx", QString("Cut") + QChar(1) + "off"}), param("000000002", {"Fine"})});
    // A path cannot be cleaned without naming another file: left out.
    addInstrument(&tables, "Odd Path", plainPlugin("odd\nname.so", 6), 2, {param("000000003", {"P"})});
    // Text that cannot be encoded: a lone half of a surrogate pair, beside a
    // whole pair (a keyboard emoji).
    const QString keys = QString::fromUtf8("Keys \xF0\x9F\x8E\xB9");
    addInstrument(&tables, "Good", plainPlugin("Good.so", 7), 3,
                  {param("000000004", {"Level"}), param("000000005", {keys, QString("Lone") + QChar(0xD800)})});
    ASSERT_TRUE(vstidb::writeParameterListDatabase(database(), "Cantor Pro 7", tables));

    VSTiTables loaded;
    const vstidb::DatabaseLoad load = vstidb::createParameterListFromDatabase(database(), "Cantor Pro 7", &loaded);
    ASSERT_TRUE(load.readable);
    // Bad Name and Good are taken; Odd Path was never written, which makes 2.
    EXPECT_EQ(load.taken, 2);
    // Each control character comes back as one space: "Bad\nName" becomes "Bad Name" and "G\tx"
    // becomes "G x".
    EXPECT_EQ(loaded.parameterLists.value("Bad Name"),
              (QList<VSTiParameter>{param("000000001", {"G x", "Cut off"}), param("000000002", {"Fine"})}));
    EXPECT_EQ(loaded.parameterLists.value("Good"),
              (QList<VSTiParameter>{param("000000004", {"Level"}),
                                    param("000000005", {keys, QString("Lone") + QChar(0xFFFD)})}));
    EXPECT_FALSE(loaded.fileRecords.contains("Odd Path"));
}

TEST_F(DatabaseRoundTrip, DeepGroupsAreFoldedSoTheFileStaysReadable)
{
    QStringList groups;
    // Fifteen nested groups, g1 to g15.
    for (int i = 1; i <= 15; ++i)
        groups.append(QString("g%1").arg(i));
    VSTiTables tables;
    addInstrument(&tables, "Deep", plainPlugin("Deep.so", 9), 3,
                  {param("000000001", groups + QStringList{"Knob"}), param("000000002", {"Top"})});
    ASSERT_TRUE(vstidb::writeParameterListDatabase(database(), "Cantor Pro 7", tables));

    VSTiTables loaded;
    const vstidb::DatabaseLoad load = vstidb::createParameterListFromDatabase(database(), "Cantor Pro 7", &loaded);
    ASSERT_TRUE(load.readable);
    ASSERT_EQ(load.taken, 1);
    // Eleven group levels stay separate, and from the twelfth on they are joined with " / " into
    // one name. So 15 groups become 12 levels, plus the parameter name.
    const QStringList folded{"g1", "g2", "g3", "g4", "g5", "g6", "g7", "g8", "g9", "g10", "g11",
                             "g12 / g13 / g14 / g15", "Knob"};
    EXPECT_EQ(loaded.parameterLists.value("Deep"),
              (QList<VSTiParameter>{param("000000001", folded), param("000000002", {"Top"})}));
}

TEST_F(DatabaseRoundTrip, PseudoInstrumentsAndVanishedPluginsAreNotWritten)
{
    VSTiTables tables;
    // Empty path and version 0: the instrument is not written.
    addInstrument(&tables, "Generic", QString(), 0, {param("000000001", {"Knob"})});
    // Gone.so is never created, so the instrument is not written.
    addInstrument(&tables, "Gone", at("Gone.so"), 2, {param("000000001", {"Knob"})});
    // Made as a plain file despite its .vst3 name; with version 3 it is still written.
    addInstrument(&tables, "Here", plainPlugin("Here.vst3", 3), 3, {});
    ASSERT_TRUE(vstidb::writeParameterListDatabase(database(), "Cantor Pro 7", tables));
    const QByteArray file = readFile(database());
    EXPECT_FALSE(file.contains("Generic"));
    EXPECT_FALSE(file.contains("Gone"));
    EXPECT_TRUE(file.contains("name=\"Here\""));

    QString error;
    // An empty edition name makes the write fail with a message and leaves the file as it was.
    EXPECT_FALSE(vstidb::writeParameterListDatabase(database(), QString(), tables, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(database()), file);
}

} // namespace
