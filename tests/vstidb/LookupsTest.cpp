// The views' look-ups: track controls, parameter names and short names.

#include "editor/vstidb/Lookups.h"

#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using vstidb::test::putInstrument;

namespace {

// Three fixed controls, Volume, pan and "No Assign", then the eight quick controls with IDs
// 100000001 to 100000008.
TEST(TrackControls, ElevenInTheHostsOrder)
{
    // Quick controls have a two-level name path: the group "QuickCtrl", then the numbered name.
    const auto qc = [](const char* id, const char* name) {
        return VSTiParameter{QString::fromLatin1(id), {QStringLiteral("QuickCtrl"), QString::fromLatin1(name)}};
    };
    const QList<VSTiParameter> expected{
        {QStringLiteral("100000401"), {QStringLiteral("Volume")}},
        {QStringLiteral("100001069"), {QStringLiteral("Pan Left-Right")}},
        {QStringLiteral("204143dff"), {QStringLiteral("No Assign")}},
        qc("100000001", "QuickCtrl1"), qc("100000002", "QuickCtrl2"), qc("100000003", "QuickCtrl3"),
        qc("100000004", "QuickCtrl4"), qc("100000005", "QuickCtrl5"), qc("100000006", "QuickCtrl6"),
        qc("100000007", "QuickCtrl7"), qc("100000008", "QuickCtrl8"),
    };
    // The whole list is compared, order included.
    EXPECT_EQ(vstidb::getTrackControlParameterList(), expected);
}

struct NameCase {
    const char* instrument;
    const char* id;
    QStringList expected;
};

// gtest finds this overload by argument-dependent lookup and uses it to print a failing case.
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << vstidb::test::plainLabel(c.instrument) << '_' << c.id;
}

class ParameterName : public testing::TestWithParam<NameCase> {};

TEST_P(ParameterName, ResolvesTrackControlsAndTheInstrumentsMap)
{
    VSTiTables tables;
    // Synth's map holds IDs right beside the quick controls (100000000, 100000009) and a
    // lower-case hex ID, "00098a6ea".
    putInstrument(&tables, QStringLiteral("Synth"),
                  {{QStringLiteral("00098a6ea"), {QStringLiteral("Bypass")}},
                   {QStringLiteral("000001069"), {QStringLiteral("Filter"), QStringLiteral("Cutoff")}},
                   {QStringLiteral("100000009"), {QStringLiteral("Kind one nine")}},
                   {QStringLiteral("100000000"), {QStringLiteral("Kind one zero")}}});
    EXPECT_EQ(vstidb::getParameterName(tables, QString::fromLatin1(GetParam().instrument),
                                       QString::fromLatin1(GetParam().id)),
              GetParam().expected)
        << GetParam().instrument << " " << GetParam().id;
}

// Track-control IDs resolve for any instrument, even an empty or unknown name; only 100000001 to
// 100000008 are quick controls, so 100000000 and 100000009 fall through to the instrument's map.
// "00098A6EA" finds "00098a6ea", so the ID's letter case is ignored. An ID found nowhere gives an
// empty list.
INSTANTIATE_TEST_SUITE_P(
    Table, ParameterName,
    testing::Values(NameCase{"Unknown", "100000401", {QStringLiteral("Volume")}},
                    NameCase{"Synth", "100001069", {QStringLiteral("Pan Left-Right")}},
                    NameCase{"", "204143dff", {QStringLiteral("No Assign")}},
                    NameCase{"Unknown", "100000001", {QStringLiteral("QuickCtrl"), QStringLiteral("QuickCtrl1")}},
                    NameCase{"Synth", "100000008", {QStringLiteral("QuickCtrl"), QStringLiteral("QuickCtrl8")}},
                    // Values beside the quick controls fall through to the instrument.
                    NameCase{"Synth", "100000009", {QStringLiteral("Kind one nine")}},
                    NameCase{"Synth", "100000000", {QStringLiteral("Kind one zero")}},
                    NameCase{"Unknown", "100000009", {}},
                    NameCase{"Synth", "000001069", {QStringLiteral("Filter"), QStringLiteral("Cutoff")}},
                    NameCase{"Synth", "00098A6EA", {QStringLiteral("Bypass")}},
                    NameCase{"Synth", "00000106a", {}}, NameCase{"Unknown", "000001069", {}}));

TEST(ParameterList, KnownInstrumentOrEmpty)
{
    VSTiTables tables;
    const QList<VSTiParameter> list{{QStringLiteral("000001069"), {QStringLiteral("A")}},
                                    {QStringLiteral("00000106a"), {QStringLiteral("B")}}};
    putInstrument(&tables, QStringLiteral("Synth"), list);
    EXPECT_EQ(vstidb::getVSTiParameterList(tables, QStringLiteral("Synth")), list);
    // The instrument name is matched with its case, so "synth" is unknown.
    EXPECT_TRUE(vstidb::getVSTiParameterList(tables, QStringLiteral("synth")).isEmpty());
}

struct ShortNameCase {
    const char* instrument;
    const char* shortName;
};

void PrintTo(const ShortNameCase& c, std::ostream* os)
{
    *os << vstidb::test::plainLabel(c.shortName);
}

class ShortName : public testing::TestWithParam<ShortNameCase> {};

// Only spaces are removed (a tab stays), then the first twelve characters are kept. Traced: "My
// Great Synth 2" becomes "MyGreatSynth2", thirteen characters, cut to "MyGreatSynth". The three
// pseudo-instrument names are returned as they stand, but "audio track" in lower case is not one
// of them.
TEST_P(ShortName, LosesBlanksAndKeepsTwelveCharacters)
{
    EXPECT_EQ(vstidb::getVSTiExtensionNameFromVSTiName(QString::fromUtf8(GetParam().instrument)),
              QString::fromUtf8(GetParam().shortName));
}

INSTANTIATE_TEST_SUITE_P(Table, ShortName,
                         testing::Values(ShortNameCase{"My Great Synth 2", "MyGreatSynth"},
                                         ShortNameCase{"Audio Track", "Audio Track"},
                                         ShortNameCase{"MIDI Track", "MIDI Track"}, ShortNameCase{"Generic", "Generic"},
                                         ShortNameCase{"audio track", "audiotrack"},
                                         ShortNameCase{"Kestrel Aria", "KestrelAria"},
                                         ShortNameCase{"  Lead  Synth Deluxe", "LeadSynthDel"},
                                         ShortNameCase{"Tab\tKept", "Tab\tKept"},
                                         ShortNameCase{"Größenwahn Überall", "GrößenwahnÜb"},
                                         ShortNameCase{"", ""}));

// Only names in parameterLists are searched: a parameter map alone finds nothing, and the short
// name must match with its case. The pseudo-instrument names come back as given with no instrument
// present.
TEST(InstrumentFromShortName, NeedsAParameterList)
{
    VSTiTables tables;
    EXPECT_EQ(vstidb::getVSTiNameFromVSTiExtensionName(tables, QStringLiteral("MyGreatSynth")), QString());
    tables.parameterMaps.insert(QStringLiteral("My Great Synth 2"), {});
    EXPECT_EQ(vstidb::getVSTiNameFromVSTiExtensionName(tables, QStringLiteral("MyGreatSynth")), QString());
    tables.parameterLists.insert(QStringLiteral("My Great Synth 2"), {});
    EXPECT_EQ(vstidb::getVSTiNameFromVSTiExtensionName(tables, QStringLiteral("MyGreatSynth")),
              QStringLiteral("My Great Synth 2"));
    EXPECT_EQ(vstidb::getVSTiNameFromVSTiExtensionName(tables, QStringLiteral("mygreatsynth")), QString());
    for (const char* pseudo : {"Audio Track", "MIDI Track", "Generic"})
        EXPECT_EQ(vstidb::getVSTiNameFromVSTiExtensionName(tables, QString::fromLatin1(pseudo)),
                  QString::fromLatin1(pseudo));
}

TEST(InstrumentFromShortName, AmbiguousNameGivesTheFirstInSortedOrder)
{
    // All of these share the short name "AlphaSynth12"; " " sorts before "S".
    QStringList names;
    // 20 names "AlphaSynth12 a" to "AlphaSynth12 t"; each loses its space and is cut to
    // "AlphaSynth12", like the two names added after them.
    for (char c = 'a'; c <= 't'; ++c)
        names << QStringLiteral("AlphaSynth12 ") + QLatin1Char(c);
    names << QStringLiteral("Alpha Synth12 z") << QStringLiteral("AlphaSynth123");
    // A fixed seed gives five insertion orders that are the same on every run, showing the answer
    // does not depend on the order of insertion.
    std::mt19937 shuffle(12345);
    for (int round = 0; round < 5; ++round) {
        std::shuffle(names.begin(), names.end(), shuffle);
        VSTiTables tables;
        for (const QString& name : std::as_const(names))
            tables.parameterLists.insert(name, {});
        EXPECT_EQ(vstidb::getVSTiNameFromVSTiExtensionName(tables, QStringLiteral("AlphaSynth12")),
                  QStringLiteral("Alpha Synth12 z"));
    }
}

} // namespace
