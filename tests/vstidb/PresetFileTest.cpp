// The preset file: which instruments it fills, the pseudo-instruments, and
// the file the editor ships.

#include "editor/vstidb/Lookups.h"
#include "editor/vstidb/PresetFile.h"

#include "PresetTestSupport.h"

#include "shared/filesearch/VSTiPathFinder.h"
#include "vif/VSTiInfoFinder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSet>
#include <QTemporaryDir>

using vstidb::test::putInstrument;
using vstidb::test::writeFile;

namespace {

// A parameter as a scan would leave it, whose id is the preset file's decimal 4201 written as nine
// hex digits; an instrument that already holds it must come out of the preset load unchanged.
const VSTiParameter ScannedKnob{QStringLiteral("000001069"), {QStringLiteral("Scanned Knob")}};

// Each entry tests one rule of the load: "Scanned" already has parameters and is skipped; "Bare"
// is filled, with its repeated id 4201 kept only the first time; the second "Bare" entry is never
// read; the entries with an empty or missing name and the non-vsti element add nothing.
const QByteArray TwoInstruments = R"(<!DOCTYPE VSTiPreset>
<vstilist>
    <vsti name="Scanned"><parameter id="00000004202" name="From preset"/></vsti>
    <vsti name="Bare">
        <parameter id="00010004202" name="Bypass"/>
        <group name="Filter">
            <parameter id="00000004201" name="Cutoff"/>
            <parameter id="00000004201" name="Same id"/>
            <parameter id="00000004202" name="Resonance"/>
        </group>
    </vsti>
    <vsti name="Bare"><parameter id="00000004203" name="Second entry"/></vsti>
    <vsti name=""><parameter id="00000004201" name="No name"/></vsti>
    <vsti><parameter id="00000004201" name="No name at all"/></vsti>
    <other name="Elsewhere"><parameter id="00000004201" name="X"/></other>
</vstilist>
)";

TEST(PresetFile, FillsOnlyInstrumentsWithoutParametersAndNeverListsThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("VSTiPreset.xml")), TwoInstruments);
    VSTiTables tables;
    putInstrument(&tables, QStringLiteral("Scanned"), {ScannedKnob});
    tables.parameterLists.insert(QStringLiteral("Bare"), {});
    tables.fileRecords.insert(QStringLiteral("Bare"), {QStringLiteral("/p/Bare.vst3"), 3});

    QFile file(dir.filePath(QStringLiteral("VSTiPreset.xml")));
    // The file is passed unopened, and the check below shows the function leaves it closed again.
    vstidb::createParameterListFromPreset(&tables, file);

    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(tables.parameterLists.value(QStringLiteral("Scanned")), QList<VSTiParameter>{ScannedKnob});
    // Decimal ids become nine hex digits: 10004202 gives "00098a6ea", 4201 gives "000001069" and
    // 4202 gives "00000106a". Group names come before the parameter name in the path.
    const QList<VSTiParameter> bare{
        {QStringLiteral("00098a6ea"), {QStringLiteral("Bypass")}},
        {QStringLiteral("000001069"), {QStringLiteral("Filter"), QStringLiteral("Cutoff")}},
        {QStringLiteral("00000106a"), {QStringLiteral("Filter"), QStringLiteral("Resonance")}},
    };
    EXPECT_EQ(tables.parameterLists.value(QStringLiteral("Bare")), bare);
    // The load also fills the id-to-path map, so look-ups by id agree with the list.
    EXPECT_EQ(tables.parameterMaps.value(QStringLiteral("Bare")).value(QStringLiteral("00000106a")),
              (QStringList{QStringLiteral("Filter"), QStringLiteral("Resonance")}));
    // Only "Scanned" and "Bare" exist, so the nameless entries and the "other" element created
    // nothing. The preset adds no file records and no names to the instrument list.
    EXPECT_EQ(tables.parameterLists.size(), 2);
    EXPECT_EQ(tables.fileRecords.size(), 1);
    EXPECT_TRUE(tables.instrumentList.isEmpty());
}

QByteArray nestedTooDeep()
{
    // The document element, the vsti and fifteen groups: one level more than
    // any file of the editor needs.
    QByteArray xml = "<!DOCTYPE VSTiPreset><vstilist><vsti name=\"Bare\">";
    for (int i = 0; i < 15; ++i)
        xml += "<group name=\"g\">";
    xml += "<parameter id=\"00000004201\" name=\"A\"/>";
    for (int i = 0; i < 15; ++i)
        xml += "</group>";
    return xml + "</vsti></vstilist>";
}

// One way a preset file can be unusable. The label names the test case, and when exists is false
// no file is written at all.
struct UnusableFile {
    const char* label;
    bool exists;
    QByteArray contents;
};

void PrintTo(const UnusableFile& c, std::ostream* os)
{
    *os << c.label;
}

class UnusablePresetFile : public testing::TestWithParam<UnusableFile> {};

// Tables start empty, so a usable file would add "Bare"; its absence shows nothing was read. The
// pseudo-instruments are still appended, in this order, and add no parameter maps.
TEST_P(UnusablePresetFile, LoadsNothingButThePseudoInstrumentsStillCome)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    if (GetParam().exists)
        writeFile(dir.filePath(QStringLiteral("VSTiPreset.xml")), GetParam().contents);
    VSTiTables tables;
    vstidb::appendPreset(&tables, dir.path());
    EXPECT_EQ(tables.instrumentList,
              (QStringList{QStringLiteral("Audio Track"), QStringLiteral("MIDI Track"), QStringLiteral("Generic")}));
    EXPECT_FALSE(tables.parameterLists.contains(QStringLiteral("Bare")));
    EXPECT_TRUE(tables.parameterMaps.isEmpty());
}

// A valid entry, so the only fault in each case below is in what wraps it.
const QByteArray BareEntry = R"(<vsti name="Bare"><parameter id="00000004201" name="A"/></vsti>)";

// Cases: no file, a wrong or missing doctype, a wrong root element, an unclosed root, and nesting
// deeper than the reader accepts.
INSTANTIATE_TEST_SUITE_P(
    Table, UnusablePresetFile,
    testing::Values(UnusableFile{"Missing", false, {}},
                    UnusableFile{"OtherDocType", true, "<!DOCTYPE VSTiDatabase><vstilist>" + BareEntry + "</vstilist>"},
                    UnusableFile{"NoDocType", true, "<vstilist>" + BareEntry + "</vstilist>"},
                    UnusableFile{"OtherRoot", true, "<!DOCTYPE VSTiPreset><dawlist>" + BareEntry + "</dawlist>"},
                    UnusableFile{"Malformed", true, "<!DOCTYPE VSTiPreset><vstilist>" + BareEntry},
                    UnusableFile{"TooDeep", true, nestedTooDeep()}),
    [](const testing::TestParamInfo<UnusableFile>& info) { return std::string(info.param.label); });

// An empty resources folder must not turn into a relative path that finds the preset file in the
// working folder.
TEST(AppendPreset, NoResourcesFolderReadsNoFileOfTheWorkingFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("VSTiPreset.xml")), TwoInstruments);
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    VSTiTables tables;
    vstidb::appendPreset(&tables, QString());
    // The old folder is restored before any check, so the tests that follow run where they did.
    QDir::setCurrent(previous);
    EXPECT_FALSE(tables.parameterLists.contains(QStringLiteral("Bare")));
    EXPECT_EQ(tables.instrumentList.size(), 3);
}

// The names go after those already listed, in their given order and unsorted, and a second call
// adds no copies.
TEST(AppendPreset, PseudoInstrumentsComeOnceInOrderWithoutAFile)
{
    VSTiTables tables;
    tables.instrumentList = {QStringLiteral("alpha"), QStringLiteral("Zeta")};
    vstidb::appendPreset(&tables, QStringLiteral("/nonexistent"));
    vstidb::appendPreset(&tables, QStringLiteral("/nonexistent"));
    const QStringList expected{QStringLiteral("alpha"), QStringLiteral("Zeta"), QStringLiteral("Audio Track"),
                               QStringLiteral("MIDI Track"), QStringLiteral("Generic")};
    EXPECT_EQ(tables.instrumentList, expected);
    for (const char* pseudo : {"Audio Track", "MIDI Track", "Generic"}) {
        const QString name = QString::fromLatin1(pseudo);
        ASSERT_TRUE(tables.parameterLists.contains(name)) << pseudo;
        EXPECT_TRUE(tables.parameterLists.value(name).isEmpty()) << pseudo;
        ASSERT_TRUE(tables.fileRecords.contains(name)) << pseudo;
        // Each pseudo-instrument has an empty parameter list and a file record with an empty path
        // and 0.
        EXPECT_EQ(tables.fileRecords.value(name), (VSTiFileInfo{QString(), 0})) << pseudo;
    }

    // Choosing another host empties the tables but not the list; the names
    // must still appear once.
    tables.clearTables();
    vstidb::appendPreset(&tables, QStringLiteral("/nonexistent"));
    EXPECT_EQ(tables.instrumentList, expected);
}

// A pseudo-instrument that already has parameters is skipped entirely. It gets no file record and
// is not added to the instrument list, which ends up with only the other two names.
TEST(AppendPreset, APseudoInstrumentWithParametersIsLeftAlone)
{
    VSTiTables tables;
    putInstrument(&tables, QStringLiteral("Generic"), {ScannedKnob});
    vstidb::appendPreset(&tables, QStringLiteral("/nonexistent"));
    EXPECT_EQ(tables.parameterLists.value(QStringLiteral("Generic")), QList<VSTiParameter>{ScannedKnob});
    EXPECT_FALSE(tables.fileRecords.contains(QStringLiteral("Generic")));
    EXPECT_EQ(tables.instrumentList, (QStringList{QStringLiteral("Audio Track"), QStringLiteral("MIDI Track")}));
}

// The instruments the info finder leaves to the preset file or reports with
// the bypass switch only, by the names the plug-in search gives them.
QStringList instrumentsLeftToThePresetFile()
{
    // The bundle names of both lists are joined, then turned into instrument names as the plug-in
    // search would give them for a VST 3 bundle.
    std::vector<std::string> bundles = CVSTiInfoFinder::PresetHandledList();
    const std::vector<std::string>& bypassOnly = CVSTiInfoFinder::BypassOnlyList();
    bundles.insert(bundles.end(), bypassOnly.begin(), bypassOnly.end());
    const CVSTiPathFinder finder{std::string()};
    QStringList names;
    for (const std::string& bundle : bundles) {
        // GetVSTiName returns a list, so one bundle can add more than one name.
        for (const std::string& name : finder.GetVSTiName("/plugins/" + bundle + ".vst3"))
            names << QString::fromStdString(name);
    }
    return names;
}

TEST(ShippedPresetFile, GivesEveryInstrumentLeftToItAUsableTree)
{
    const QString folder = QString::fromUtf8(ZENO_BUILD_RESOURCE_DIR);
    ASSERT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("VSTiPreset.xml"))));
    const QStringList instruments = instrumentsLeftToThePresetFile();
    // A floor on the count catches a lookup that quietly finds no instruments.
    ASSERT_GE(instruments.size(), 11);

    VSTiTables tables;
    // Empty lists mark these instruments as still needing parameters, so the preset load fills
    // them.
    for (const QString& name : instruments)
        tables.parameterLists.insert(name, {});
    vstidb::appendPreset(&tables, folder);

    // A knob of the template view shows about twelve characters of a name.
    constexpr int KnobNameWidth = 12;
    for (const QString& name : instruments) {
        SCOPED_TRACE(name.toStdString());
        const QList<VSTiParameter> list = tables.parameterLists.value(name);
        // More than one parameter means the tree holds more than the Bypass switch.
        ASSERT_GT(list.size(), 1);
        EXPECT_EQ(list.first(), (VSTiParameter{QStringLiteral("00098a6ea"), {QStringLiteral("Bypass")}}));
        QSet<QString> ids;
        for (const VSTiParameter& p : list) {
            EXPECT_EQ(p.remoteTagID.size(), 9) << p.remoteTagID.toStdString();
            EXPECT_TRUE(p.remoteTagID.startsWith(QLatin1Char('0'))) << p.remoteTagID.toStdString();
            EXPECT_FALSE(p.namePath.last().isEmpty());
            EXPECT_LE(p.namePath.last().size(), KnobNameWidth) << p.namePath.last().toStdString();
            ids.insert(p.remoteTagID);
        }
        // Matching counts show no id appears twice in the loaded list.
        EXPECT_EQ(ids.size(), list.size()) << "an id is used twice";
    }
}

TEST(ShippedPresetFile, EveryEntryIsForAKnownInstrumentAndLoadsWhole)
{
    QFile file(QDir(QString::fromUtf8(ZENO_BUILD_RESOURCE_DIR)).filePath(QStringLiteral("VSTiPreset.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument doc;
    // A separate DOM parse gives the raw entries, so they can be counted apart from what the
    // loader keeps.
    ASSERT_TRUE(EditorData::parseDocument(file.readAll(), &doc));
    // The file is closed again because the loader opens it itself.
    file.close();
    VSTiTables tables;
    // The tables start empty, so every entry of the file is loaded, not just those already
    // present.
    vstidb::createParameterListFromPreset(&tables, file);

    const QStringList known = instrumentsLeftToThePresetFile();
    QStringList seen;
    for (QDomElement vsti = doc.documentElement().firstChildElement(); !vsti.isNull();
         vsti = vsti.nextSiblingElement()) {
        const QString name = vsti.attribute(QStringLiteral("name"));
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(vsti.tagName(), QStringLiteral("vsti"));
        EXPECT_TRUE(known.contains(name));
        EXPECT_FALSE(seen.contains(name)) << "a second entry of one name is never read";
        seen << name;
        // Each parameter of the file is loaded: none was dropped as a
        // repeated id.
        EXPECT_EQ(tables.parameterLists.value(name).size(),
                  vsti.elementsByTagName(QStringLiteral("parameter")).size());
    }
    // Together with the no-repeats check, this shows each known instrument has exactly one entry.
    EXPECT_EQ(seen.size(), known.size());
}

} // namespace
