// Applying a description to an instrument: filter and merge, and the files
// that must leave the instrument as it was.

#include "editor/vstidb/VSTXML.h"

#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using vstidb::test::parsed;
using vstidb::test::putInstrument;
using vstidb::test::writeFile;

namespace {

// Tags here are a leading 0 and eight hex digits of a description id plus 4201: A is id 0 (4201,
// hex 1069), B is id 1, and Bypass is id 10000001 (10004202, hex 98a6ea).
const QString Synth = QStringLiteral("Synth");
const VSTiParameter Bypass{QStringLiteral("00098a6ea"), {QStringLiteral("Bypass")}};
const VSTiParameter ReportedA{QStringLiteral("000001069"), {QStringLiteral("A")}};
const VSTiParameter ReportedB{QStringLiteral("00000106a"), {QStringLiteral("B")}};

// Lists B (id 1) renamed and grouped, and C (id 2), which nothing reported.
const QString RenameBAddC = QStringLiteral(R"(<VSTParametersStructure>
    <Group name="Tone"><Param name="Brightness" id="1"/></Group>
    <Param name="C" id="2"/>
</VSTParametersStructure>)");

const VSTiParameter DescribedB{QStringLiteral("00000106a"), {QStringLiteral("Tone"), QStringLiteral("Brightness")}};
const VSTiParameter DescribedC{QStringLiteral("00000106b"), {QStringLiteral("C")}};

// Builds the tag-to-name-path map that the tables keep alongside each list, so expectInstrument
// can check that both tables agree.
VSTiParameterMap mapOf(const QList<VSTiParameter>& list)
{
    VSTiParameterMap map;
    for (const VSTiParameter& p : list)
        map.insert(p.remoteTagID, p.namePath);
    return map;
}

void expectInstrument(const VSTiTables& tables, const QList<VSTiParameter>& expected)
{
    EXPECT_EQ(tables.parameterLists.value(Synth), expected);
    EXPECT_EQ(tables.parameterMaps.value(Synth), mapOf(expected));
}

// In filter mode (false) Bypass moves to the front even though it was reported second. A is
// dropped because the description lists no id 0, and C because the plug-in never reported it. B
// takes its described name and group.
TEST(FilterByDescription, KeepsBypassThenDescribedParametersThePluginReported)
{
    VSTiTables tables;
    putInstrument(&tables, Synth, {ReportedA, Bypass, ReportedB});
    vstidb::updateParameterListFromVSTXMLDomDocument(&tables, parsed(RenameBAddC), Synth, false);
    expectInstrument(tables, {Bypass, DescribedB});
}

TEST(FilterByDescription, WithoutReportedBypassNoneIsAdded)
{
    VSTiTables tables;
    putInstrument(&tables, Synth, {ReportedA, ReportedB});
    vstidb::updateParameterListFromVSTXMLDomDocument(&tables, parsed(RenameBAddC), Synth, false);
    expectInstrument(tables, {DescribedB});
}

// The description lists Bypass's number under the name Power, yet the result holds Bypass once,
// with its reported name.
TEST(FilterByDescription, BypassListedByTheDescriptionTooIsKeptOnce)
{
    VSTiTables tables;
    putInstrument(&tables, Synth, {Bypass, ReportedB});
    const QString description = QStringLiteral(R"(<VSTParametersStructure>
        <Param name="B" id="1"/><Param name="Power" id="10000001"/></VSTParametersStructure>)");
    vstidb::updateParameterListFromVSTXMLDomDocument(&tables, parsed(description), Synth, false);
    expectInstrument(tables, {Bypass, ReportedB});
}

// Filtering an instrument the tables lack still creates an empty list and an empty map for it.
TEST(FilterByDescription, UnknownInstrumentGetsEmptyTables)
{
    VSTiTables tables;
    vstidb::updateParameterListFromVSTXMLDomDocument(&tables, parsed(RenameBAddC), Synth, false);
    ASSERT_TRUE(tables.parameterLists.contains(Synth));
    ASSERT_TRUE(tables.parameterMaps.contains(Synth));
    expectInstrument(tables, {});
}

// Merge mode (true) keeps what was reported and appends the described parameters that were not, in
// description order.
TEST(MergeDescription, AddsToABypassOnlyInstrument)
{
    VSTiTables tables;
    putInstrument(&tables, Synth, {Bypass});
    vstidb::updateParameterListFromVSTXMLDomDocument(&tables, parsed(RenameBAddC), Synth, true);
    expectInstrument(tables, {Bypass, DescribedB, DescribedC});
}

// B is renamed in place, between A and Bypass. A stays even though it is undescribed, and only the
// new C goes to the end.
TEST(MergeDescription, RenamesInPlaceAndKeepsUndescribedParameters)
{
    VSTiTables tables;
    putInstrument(&tables, Synth, {ReportedA, ReportedB, Bypass});
    vstidb::updateParameterListFromVSTXMLDomDocument(&tables, parsed(RenameBAddC), Synth, true);
    expectInstrument(tables, {ReportedA, DescribedB, Bypass, DescribedC});
}

TEST(MergeDescription, CreatesAnUnknownInstrument)
{
    VSTiTables tables;
    vstidb::updateParameterListFromVSTXMLDomDocument(&tables, parsed(RenameBAddC), Synth, true);
    expectInstrument(tables, {DescribedB, DescribedC});
}

class NothingChanges : public testing::TestWithParam<bool> {};

// A root other than VSTParametersStructure changes nothing in either mode; unlike an unknown
// instrument in filter mode, Other gets no tables.
TEST_P(NothingChanges, ForAForeignDocumentElement)
{
    VSTiTables tables;
    putInstrument(&tables, Synth, {Bypass, ReportedA});
    const VSTiTables before = tables;
    const QString foreign = QStringLiteral(R"(<Parameters><Param name="X" id="0"/></Parameters>)");
    vstidb::updateParameterListFromVSTXMLDomDocument(&tables, parsed(foreign), Synth, GetParam());
    vstidb::updateParameterListFromVSTXMLDomDocument(&tables, parsed(foreign), QStringLiteral("Other"), GetParam());
    EXPECT_EQ(tables.parameterLists, before.parameterLists);
    EXPECT_EQ(tables.parameterMaps, before.parameterMaps);
}

TEST_P(NothingChanges, ForAFileThatCannotBeUsed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Forty nested groups, a depth at which the whole file is expected to be refused.
    QByteArray tooDeep = "<VSTParametersStructure>";
    for (int i = 0; i < 40; ++i)
        tooDeep += "<Group name=\"g\">";
    tooDeep += "<Param name=\"Deep\" id=\"1\"/>";
    for (int i = 0; i < 40; ++i)
        tooDeep += "</Group>";
    tooDeep += "</VSTParametersStructure>";
    // The root element is never closed, so this file does not parse.
    writeFile(dir.filePath(QStringLiteral("broken.vstxml")), "<VSTParametersStructure><Param name=\"X\" id=\"1\"/>");
    writeFile(dir.filePath(QStringLiteral("deep.vstxml")), tooDeep);

    VSTiTables tables;
    putInstrument(&tables, Synth, {Bypass, ReportedA});
    const VSTiTables before = tables;
    // A file that is missing, does not parse or nests too deep leaves the tables untouched, and
    // none of these files is left open.
    for (const char* name : {"missing.vstxml", "broken.vstxml", "deep.vstxml"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        vstidb::updateParameterListFromVSTXMLFile(&tables, file, Synth, GetParam());
        EXPECT_FALSE(file.isOpen()) << name;
        EXPECT_EQ(tables.parameterLists, before.parameterLists) << name;
        EXPECT_EQ(tables.parameterMaps, before.parameterMaps) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(BothModes, NothingChanges, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Merge" : "Filter"; });

TEST(DescriptionFile, IsReadAndClosed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Synth.vstxml"));
    writeFile(path, RenameBAddC.toUtf8());
    VSTiTables tables;
    putInstrument(&tables, Synth, {ReportedA, Bypass, ReportedB});
    QFile file(path);
    vstidb::updateParameterListFromVSTXMLFile(&tables, file, Synth, false);
    // The file is closed again once read, and the result equals filtering the same text given as a
    // parsed document.
    EXPECT_FALSE(file.isOpen());
    expectInstrument(tables, {Bypass, DescribedB});
}

} // namespace
