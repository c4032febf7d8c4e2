// The fast tokenizer of the database: on every input it either gives exactly
// what the general XML reader gives or declines, and the load a user sees is
// the same either way.
#include "editor/vstidb/DatabaseReader.h"
#include "tests/vstidb/DatabaseTestSupport.h"

#include <optional>
#include <random>

using namespace dbtest;
using vstidb::database::Entry;
using vstidb::database::readDatabase;
using vstidb::database::Tokens;

namespace {

// Matches the template's second daw element, so the reader has to pass the first one to reach its
// instrument.
const QString Edition = "Cantor Pro 7";

// A small database holding one instrument, "@PATH@" standing for its plug-in.
const QByteArray Template = R"(<!DOCTYPE VSTiDatabase>
<dawlist>
    <daw name="Solvang 5">
        <vsti name="Other" path="/nowhere/Other.so" size="1" time="2024-01-01T00:00:00" version="2"/>
    </daw>
    <daw name="Cantor Pro 7">
        <vsti name="Plain" path="@PATH@" size="100" time="2024-01-15T10:20:30" version="2">
            <group name="Osc">
                <parameter id="00000000001" name="Wave"/>
            </group>
            <parameter id="00000000002" name="Level"/>
        </vsti>
    </daw>
</dawlist>
)";

// Fails the test when the text to replace is absent, so a change to the template cannot quietly
// turn a variant into a copy of it.
QByteArray replaced(QByteArray data, const QByteArray& what, const QByteArray& with)
{
    EXPECT_TRUE(data.contains(what)) << what.constData();
    return data.replace(what, with);
}

// Wraps the Osc group in groups-1 further groups and repeats the template's single closing tag to
// match. Twelve gives twelve nested groups; thirteen gives one level more, which the fast
// tokenizer must decline.
QByteArray deeplyNested(int groups)
{
    return replaced(Template, "<group name=\"Osc\">",
                    QByteArray("<group name=\"g\">").repeated(groups - 1) + "<group name=\"Osc\">")
        .replace("</group>", QByteArray("</group>").repeated(groups));
}

// Builds count attributes a0="1", a1="1" and so on, each with its own name, so only their number
// matters.
QByteArray manyAttributes(int count)
{
    QByteArray attributes;
    for (int i = 0; i < count; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"1\"";
    return attributes;
}

// One altered form of the template and what each reader is expected to do with it.
struct Variant {
    const char* what;
    QByteArray data;
    bool fastReads;               // the fast tokenizer takes it
    std::optional<bool> whole;    // the general reader takes it; nothing when either is fine
};

// The fast tokenizer declines many forms that the general reader still takes. They include a
// standalone or Latin-1 declaration, CDATA, a processing instruction, a system identifier, a tab
// in a value, text between elements, a prefixed element and twenty attributes. An empty whole
// accepts either outcome from the general reader.
std::vector<Variant> variants()
{
    const QByteArray t = Template;
    return {
        {"as written", t, true, true},
        {"single quotes", replaced(t, "name=\"Wave\"", "name='Wave \"1\"'"), true, true},
        {"comments everywhere",
         "<!-- before -->" + replaced(replaced(t, "<group", "<!-- a - b --><group"), "</dawlist>\n", "</dawlist><!---->\n"),
         true, true},
        {"an XML declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + t, true, true},
        {"an XML declaration without encoding", "<?xml version='1.0' ?>" + t, true, true},
        {"a declaration saying standalone", "<?xml version=\"1.0\" standalone=\"yes\"?>\n" + t, false, true},
        {"a Latin-1 declaration",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + replaced(t, "Wave", "W\xE9ve"), false, true},
        {"a byte order mark", "\xEF\xBB\xBF" + t, true, true},
        {"CDATA", replaced(t, "<parameter id=\"00000000002\"", "<![CDATA[ <x> ]]><parameter id=\"00000000002\""),
         false, true},
        {"a processing instruction", replaced(t, "<group", "<?tool run?><group"), false, true},
        {"an internal subset",
         replaced(replaced(t, "<!DOCTYPE VSTiDatabase>", "<!DOCTYPE VSTiDatabase [<!ENTITY w \"Wave\">]>"),
                  "name=\"Wave\"", "name=\"&w;\""),
         false, std::nullopt},
        {"a system identifier", replaced(t, "<!DOCTYPE VSTiDatabase>", "<!DOCTYPE VSTiDatabase SYSTEM \"x.dtd\">"),
         false, true},
        {"cut short", t.left(t.size() / 2), false, false},
        {"cut inside the last tag", t.left(t.size() - 5), false, false},
        {"an unknown entity", replaced(t, "name=\"Wave\"", "name=\"&bogus;\""), false, false},
        {"a character reference to nothing", replaced(t, "name=\"Wave\"", "name=\"&#0;\""), false, false},
        {"a reference without its semicolon", replaced(t, "name=\"Wave\"", "name=\"&amp\""), false, false},
        {"groups nested to the limit", deeplyNested(12), true, true},
        {"groups nested over the limit", deeplyNested(13), false, false},
        {"'>' in a value", replaced(t, "name=\"Wave\"", "name=\"a>b\""), true, true},
        {"'<' in a value", replaced(t, "name=\"Wave\"", "name=\"a<b\""), false, false},
        {"references", replaced(t, "name=\"Wave\"", "name=\"&#x41;&#66;&lt;&amp;&quot;&apos;&gt;&#x1F3B9;\""), true,
         true},
        {"non-ASCII text", replaced(t, "name=\"Wave\"", "name=\"Wellenform \xC3\xBC \xF0\x9F\x8E\xB9\""), true, true},
        {"broken UTF-8", replaced(t, "name=\"Wave\"", "name=\"W\xC3ve\""), false, std::nullopt},
        {"a control character", replaced(t, "name=\"Wave\"", "name=\"W\x01ve\""), false, false},
        {"a tab in a value", replaced(t, "name=\"Wave\"", "name=\"W\tve\""), false, true},
        {"text between elements", replaced(t, "<group", "hello <group"), false, true},
        {"mismatched end tag", replaced(t, "</group>", "</grop>"), false, false},
        {"a doubled attribute", replaced(t, "name=\"Wave\"", "name=\"Wave\" name=\"Wave\""), false, false},
        {"attributes without space", replaced(t, "id=\"00000000001\" name", "id=\"00000000001\"name"), false, false},
        {"spaces around '=' and in end tags",
         replaced(replaced(t, "name=\"Osc\"", "name =  \"Osc\""), "</group>", "</group  >"), true, true},
        {"a prefixed element", replaced(t, "<parameter id=\"00000000002\" name=\"Level\"/>",
                                        "<x:parameter id=\"00000000002\" name=\"Level\"/>"),
         false, true},
        {"a foreign document type", replaced(t, "VSTiDatabase", "Other"), false, false},
        {"no document type", replaced(t, "<!DOCTYPE VSTiDatabase>", ""), false, false},
        {"a second document element", t + "<dawlist/>\n", false, false},
        {"text after the document element", t + "x", false, false},
        {"a doubled comment dash", replaced(t, "<group", "<!-- a -- b --><group"), false, std::nullopt},
        {"an xmlns attribute", replaced(t, "<vsti name=\"Plain\"", "<vsti xmlns=\"urn:x\" name=\"Plain\""), true,
         true},
        {"a name starting with xml", replaced(t, "<group", "<xmlthing a=\"1\"/><group"), true, true},
        {"many attributes",
         replaced(t, "<group", "<x" + manyAttributes(20) + "/><group"), false, true},
        {"the edition twice", replaced(t, "<daw name=\"Solvang 5\">", "<daw name=\"Cantor Pro 7\">"), true, true},
    };
}

// The fast tokenizer agrees with the general reader or declines.
void expectSameOrDeclined(const QByteArray& data, std::optional<bool> fastReads = std::nullopt,
                          std::optional<bool> whole = std::nullopt)
{
    // Both readers parse the same bytes for the same edition. A result from the fast one must be
    // matched exactly by the general one, while a decline from the fast one is never compared.
    const std::optional<std::vector<Entry>> general = readDatabase(data, Edition, Tokens::General);
    const std::optional<std::vector<Entry>> fast = readDatabase(data, Edition, Tokens::Fast);
    // An expectation is checked only when it is given, so the random-damage test can call this
    // with none.
    if (whole) {
        EXPECT_EQ(general.has_value(), *whole);
    }
    if (fastReads) {
        EXPECT_EQ(fast.has_value(), *fastReads);
    }
    if (fast) {
        ASSERT_TRUE(general.has_value());
        EXPECT_TRUE(*fast == *general);
    }
}

TEST(DatabaseFastReader, AgreesWithTheGeneralReaderOrDeclines)
{
    for (const Variant& variant : variants()) {
        SCOPED_TRACE(variant.what);
        expectSameOrDeclined(replaced(variant.data, "@PATH@", "/opt/Plain.so"), variant.fastReads, variant.whole);
    }
}

// The fast tokenizer resolves numeric and named references and takes a raw '>' in a value. The
// name path is the enclosing group followed by the resolved name.
TEST(DatabaseFastReader, ResolvesValuesAsTheFileMeansThem)
{
    const struct {
        QByteArray value;
        QString name;
    } rows[] = {
        {"a>b", "a>b"},
        {"&#x41;&#66;", "AB"},
        {"&lt;&amp;&quot;&apos;&gt;&#60;", "<&\"'><"},
        {"\xC3\xBC&#x1F3B9;", QString::fromUtf8("\xC3\xBC\xF0\x9F\x8E\xB9")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value.constData());
        const QByteArray data = replaced(Template, "name=\"Wave\"", "name=\"" + row.value + "\"");
        const auto entries = readDatabase(data, Edition, Tokens::Fast);
        ASSERT_TRUE(entries.has_value());
        ASSERT_EQ(entries->size(), 1u);
        EXPECT_EQ(entries->front().parameters.value(0).namePath, QStringList({"Osc", row.name}));
    }
}

// An eleven-digit id keeps its first digit and writes the other ten as one number in eight hex
// digits. 10000000255 thus gives 1 and 000000ff, that is 1000000ff. 34294967296, whose last ten
// digits are one past the 32-bit maximum, gives 300000000. The short and malformed ids pin their
// outcomes too, and both readers must agree on every row.
TEST(DatabaseFastReader, TurnsIdentifiersIntoTheHostsForm)
{
    const struct {
        QByteArray pell;
        QString id;
    } rows[] = {
        {"00000000001", "000000001"}, {"10000000255", "1000000ff"}, {"34294967295", "3ffffffff"},
        {"34294967296", "300000000"}, {"5", "000000005"},           {"2000000001x", "200000000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pell.constData());
        const QByteArray data = replaced(Template, "00000000001", row.pell);
        for (const Tokens tokens : {Tokens::Fast, Tokens::General}) {
            const auto entries = readDatabase(data, Edition, tokens);
            ASSERT_TRUE(entries.has_value());
            EXPECT_EQ(entries->front().parameters.value(0).remoteTagID, row.id);
        }
    }
}

// Random damage to a small file: whatever the fast tokenizer takes, the
// general reader reads the same.
TEST(DatabaseFastReader, RandomDamageNeverChangesTheResult)
{
    const QByteArray base = replaced(Template, "@PATH@", "/opt/Plain.so");
    const QList<QByteArray> pieces{"<",  ">",        "/>",       "&",          "&amp;",     "&#x41;", "\"",
                                   "'",  "=",        " ",        "\n",         "\t",        "\x01",   "\xC3\xA9",
                                   "\xFF", "<!--c-->", "<![CDATA[", "<?pi x?>", "</group>", "<group name=\"g\">",
                                   "-",  ":",        "]]>",      "<!DOCTYPE x>"};
    // A fixed seed makes every run damage the files the same way, so a failure can be reproduced.
    std::mt19937 random(20261212);
    // Gives a number from 0 to n-1; n must be positive.
    const auto below = [&](qsizetype n) { return qsizetype(random() % quint32(n)); };
    int taken = 0;
    constexpr int Rounds = 600;
    for (int round = 0; round < Rounds; ++round) {
        QByteArray data = base;
        // One to three changes per round. Each change removes 1 to 4 bytes, inserts a piece,
        // overwrites one byte with a piece's first byte, or copies 1 to 12 bytes from elsewhere in
        // the file.
        for (int change = 1 + int(below(3)); change > 0; --change) {
            const qsizetype at = below(data.size());
            switch (below(4)) {
            case 0:
                data.remove(at, 1 + below(4));
                break;
            case 1:
                data.insert(at, pieces.at(below(pieces.size())));
                break;
            case 2:
                data[at] = pieces.at(below(pieces.size())).at(0);
                break;
            default:
                data.insert(at, data.mid(below(data.size()), 1 + below(12)));
                break;
            }
        }
        // The damaged bytes go into any failure message so the round can be studied.
        SCOPED_TRACE(data.constData());
        expectSameOrDeclined(data);
        if (readDatabase(data, Edition, Tokens::Fast))
            ++taken;
        // Stops at the first failing round instead of reporting the same kind of failure up to 600
        // times.
        if (::testing::Test::HasFailure())
            return;
    }
    // The damage must leave some files readable, or the loop shows nothing.
    EXPECT_GT(taken, Rounds / 20);
    // Over 600 rounds the fast tokenizer must take more than 30 files and decline at least one, so
    // the damage neither always nor never breaks the file.
    EXPECT_LT(taken, Rounds);
}

// Compares the general reader alone with the editor's usual load, both reading the database file
// that the fixture provides.
class DatabaseFastLoad : public DatabaseFixture {
protected:
    struct Outcome {
        vstidb::DatabaseLoad load;
        VSTiTables tables;
    };

    // Loads the bytes once with the general reader alone and once as the
    // editor does.
    std::pair<Outcome, Outcome> loadBothWays(const QByteArray& data)
    {
        Outcome general;
        Outcome usual;
        // The file is written again before each load, so both loads start from the same bytes even
        // if a load moves or rewrites it.
        EXPECT_TRUE(writeFile(database(), data));
        general.load = vstidb::database::loadDatabase(database(), Edition, &general.tables, Tokens::General);
        EXPECT_TRUE(writeFile(database(), data));
        usual.load = vstidb::createParameterListFromDatabase(database(), Edition, &usual.tables);
        return {general, usual};
    }

    void expectSame(const std::pair<Outcome, Outcome>& both)
    {
        const auto& [general, usual] = both;
        EXPECT_EQ(usual.load.found, general.load.found);
        EXPECT_EQ(usual.load.readable, general.load.readable);
        // Only whether the file was moved aside is compared, not where it went.
        EXPECT_EQ(usual.load.movedAsideTo.isEmpty(), general.load.movedAsideTo.isEmpty());
        EXPECT_EQ(usual.load.taken, general.load.taken);
        EXPECT_EQ(usual.load.dropped, general.load.dropped);
        EXPECT_EQ(usual.tables.parameterLists, general.tables.parameterLists);
        EXPECT_EQ(usual.tables.parameterMaps, general.tables.parameterMaps);
        EXPECT_EQ(usual.tables.fileRecords, general.tables.fileRecords);
    }
};

TEST_F(DatabaseFastLoad, LoadsEveryVariantAsTheGeneralReaderDoes)
{
    // The plug-in is 100 bytes, the size the template records. The unaltered template must then
    // yield exactly one taken instrument.
    const QByteArray path = plainPlugin("Plain.so", 100).toUtf8();
    for (const Variant& variant : variants()) {
        SCOPED_TRACE(variant.what);
        const auto both = loadBothWays(replaced(variant.data, "@PATH@", path));
        expectSame(both);
        if (QByteArray(variant.what) == "as written") {
            EXPECT_EQ(both.second.load.taken, 1);
        }
    }
}

// Files as the editor writes them, with names that need references,
// cleaning or more than one byte per character.
TEST_F(DatabaseFastLoad, LoadsWrittenFilesAsTheGeneralReaderDoes)
{
    const QString plain = plainPlugin("Plain.so", 100);
    const QString bundle = bundlePlugin("Bundle \xC3\xA9 & <x>.vst3");
    QList<VSTiParameter> many;
    for (int i = 0; i < 40; ++i)
        many.append(param(QString("0%1").arg(i, 8, 16, QChar('0')), {QString("Group %1").arg(i % 3), "P"}));
    QStringList deepPath;
    for (int i = 0; i < 20; ++i)
        deepPath.append(QString("level %1").arg(i));
    const struct {
        const char* what;
        QList<VSTiParameter> parameters;
    } rows[] = {
        {"references", {param("000000001", {"<Bass & \"Lead\">", "it's > all"})}},
        {"non-ASCII", {param("000000001", {QString::fromUtf8("Синт \xF0\x9F\x8E\xB9"), QString::fromUtf8("Ü")})}},
        {"control characters", {param("000000001", {"Tab\tName", "New\nLine\x01"})}},
        {"no parameters", {}},
        {"many parameters", many},
        {"groups deeper than the file holds", {param("000000003", deepPath)}},
        {"a doubled identifier", {param("000000001", {"A"}), param("000000001", {"B"})}},
    };
    // Each row writes a fresh database holding the same instruments under two editions. The fast
    // tokenizer must accept the editor's own output, and both loads must agree.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        VSTiTables tables;
        addInstrument(&tables, QString::fromUtf8("Plain \xC3\xA9 \"1\""), plain, 2, row.parameters);
        addInstrument(&tables, "Bundle", bundle, 3, {param("000000009", {"Only"})});
        // Either the old file is removed or there was none, so no row inherits the previous row's
        // database.
        ASSERT_TRUE(QFile::remove(database()) || !QFile::exists(database()));
        ASSERT_TRUE(vstidb::writeParameterListDatabase(database(), "Solvang 5", tables));
        ASSERT_TRUE(vstidb::writeParameterListDatabase(database(), Edition, tables));
        const QByteArray data = readFile(database());
        EXPECT_TRUE(readDatabase(data, Edition, Tokens::Fast).has_value());
        expectSameOrDeclined(data);
        const auto both = loadBothWays(data);
        expectSame(both);
        // Both instruments are taken in every row, including the one without parameters.
        EXPECT_EQ(both.second.load.taken, 2);
    }
}

} // namespace
