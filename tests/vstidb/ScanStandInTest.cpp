// Whole scans with a shell script standing in for the info finder: each
// plug-in file is the script's behaviour for that plug-in (a bundle keeps it
// in behaviour.sh), so exit codes, output files, crashes and hangs can be
// laid out case by case.

#include "ScanSupport.h"

#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using namespace scantest;

// Writes `text` as the output file and ends with `code`.
QByteArray writes(const QByteArray& text, int code)
{
    return "cat > \"$2\" <<'END'\n" + text + "END\nexit " + QByteArray::number(code) + "\n";
}

QByteArray exits(int code)
{
    return "exit " + QByteArray::number(code) + "\n";
}

struct StandIn : ScanWorld {
    StandIn()
    {
        input.env.toolPath = path("tool.sh");
        writeFile(input.env.toolPath, "#!/bin/sh\nprintf '%s\\n' \"$2\" >> '" + QFile::encodeName(path("runs.log"))
                                          + "'\nif [ -d \"$1\" ]; then . \"$1/behaviour.sh\"; else . \"$1\"; fi\n");
        QFile::setPermissions(input.env.toolPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // A plug-in: a file, or a bundle folder when the name ends in ".vst3".
    QString plugin(const QString& path, const QByteArray& behaviour) const
    {
        writeFile(path.endsWith(".vst3") ? path + "/behaviour.sh" : path, behaviour);
        return path;
    }
    QStringList outputFilesUsed() const { return readLines(path("runs.log")); }
};

struct CodeCase {
    const char* plugin; // in the VST 2 root
    QByteArray behaviour;
    QStringList records; // names, each followed by its parameter lines
    bool listedNotInstrument;
    bool failed; // left nothing usable
};

void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.plugin; }

class ExitCodes : public ::testing::TestWithParam<CodeCase> {};

// Every outcome leaves the plug-in recorded, listed as not an instrument or
// remembered as unusable, so that a second scan starts no tool at all.
TEST_P(ExitCodes, WhatIsRecordedAndThatNothingIsExaminedTwice)
{
    const CodeCase& c = GetParam();
    StandIn world;
    const QString path = world.plugin(world.vst2(c.plugin), c.behaviour);
    const ScanRun first = scan(world.input);
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    QStringList records;
    for (const auto& record : first.results.records) {
        EXPECT_EQ(record.path, path);
        EXPECT_TRUE(record.isVST2);
        records += QStringList{record.name} + parameterLines(record);
    }
    EXPECT_EQ(records, c.records);
    EXPECT_EQ(world.notSynthList(), c.listedNotInstrument ? QStringList{c.plugin} : QStringList{});
    EXPECT_EQ(first.stats.failed, c.failed ? 1 : 0);
    EXPECT_EQ(first.stats.childProcesses, 1);
    EXPECT_EQ(world.leftInDataFolder(), QStringList{});

    world.input.knownRecords = knownFrom(first.results);
    const ScanRun second = scan(world.input);
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.stats.childProcesses, 0);
    EXPECT_EQ(second.stats.unchanged, 1);
    EXPECT_TRUE(second.results.records.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    StandInTool, ExitCodes,
    ::testing::Values(
        CodeCase{"Read.so", writes("1\nSynth A\n2\n10004202\nBypass\n0\n-1\nTop\n1\nGroup\n", 0),
                 {"Synth A", "00098a6ea Bypass", "0ffffffff Group/Top"}, false, false},
        CodeCase{"NoFile.so", exits(0), {}, true, false},
        CodeCase{"Drumwick.so", exits(0), {"Drumwick"}, false, false},
        CodeCase{"CutShort.so", writes("2\nFirst\n0\nSecond\n3\n4201\n", 0), {"First"}, true, false},
        CodeCase{"OnlyGeneric.so", writes("1\nGeneric\n0\n", 0), {}, false, true},
        CodeCase{"NoInstruments.so", writes("0\n", 0), {}, false, true},
        CodeCase{"Kestrel Aria.so", exits(1), {"Kestrel Aria"}, false, false},
        CodeCase{"NotInTable.so", exits(1), {}, false, true},
        CodeCase{"Ignored.so", exits(3), {}, true, false},
        CodeCase{"BadArguments.so", exits(4), {}, true, false},
        CodeCase{"Groovemill.so", exits(5), {"Groovemill"}, false, false},
        CodeCase{"Trilogy VST OSX.so", exits(6), {"Trilogy"}, false, false},
        CodeCase{"NoPlugin.so", exits(7), {}, true, false},
        CodeCase{"Effect.so", exits(8), {}, true, false},
        CodeCase{"Unknown.so", exits(42), {}, false, true},
        CodeCase{"Crash.so", "kill -SEGV $$\n", {}, true, false},
        CodeCase{"Drumwick Kit.so", "kill -ABRT $$\n", {"Drumwick Kit"}, false, false}),
    [](const auto& info) {
        std::string name;
        for (const char* p = info.param.plugin; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

TEST(ScanWithStandIn, AToolThatCannotBeStartedStopsTheScanAndRecordsNothing)
{
    for (const bool missing : {true, false}) {
        StandIn world;
        world.plugin(world.vst2("Effect.so"), exits(8));
        world.plugin(world.vst3("Synth.vst3"), writes("1\nSynth\n0\n", 0));
        if (missing)
            QFile::remove(world.input.env.toolPath);
        else
            QFile::setPermissions(world.input.env.toolPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const ScanRun run = scan(world.input);
        EXPECT_FALSE(run.ok);
        EXPECT_TRUE(run.error.contains(world.input.env.toolPath)) << run.error.toStdString();
        EXPECT_TRUE(run.results.records.isEmpty());
        EXPECT_EQ(run.stats.childProcesses, 0);
        // Nothing was put on any list: the next scan with a working tool
        // examines everything.
        EXPECT_EQ(QDir(world.input.appDataDir).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }
}

TEST(ScanWithStandIn, AToolThatVanishesHalfWayStopsTheScanThere)
{
    StandIn world;
    // VST 3 plug-ins come first; the first takes the tool away.
    world.plugin(world.vst3("First.vst3"), "rm -f \"$0\"\n" + writes("1\nFirst\n0\n", 0));
    world.plugin(world.vst2("Effect.so"), exits(8));
    const ScanRun run = scan(world.input);
    EXPECT_FALSE(run.ok);
    EXPECT_FALSE(run.error.isEmpty());
    ASSERT_EQ(run.results.records.size(), 1);
    EXPECT_EQ(run.results.records[0].name, "First");
    EXPECT_EQ(world.notSynthList(), QStringList{});
    EXPECT_EQ(run.stats.failed, 0);
}

TEST(ScanWithStandIn, EachRunWritesAFileOfItsOwnThatIsRemovedAfterwards)
{
    StandIn world;
    // A file of the old fixed name, left by some earlier program, is not
    // taken for this plug-in's output.
    writeFile(QDir(world.input.appDataDir).filePath("VSTiInfoFinder.txt"), "1\nStale\n0\n");
    world.plugin(world.vst2("Silent.so"), exits(0));
    world.plugin(world.vst2("Effect.so"), exits(8));
    world.plugin(world.vst3("Synth.vst3"), writes("1\nSynth\n0\n", 0));
    const ScanRun run = scan(world.input);
    ASSERT_TRUE(run.ok);
    ASSERT_EQ(run.results.records.size(), 1);
    EXPECT_EQ(run.results.records[0].name, "Synth");
    const QStringList used = world.outputFilesUsed();
    ASSERT_EQ(used.size(), 3);
    EXPECT_EQ(QSet<QString>(used.begin(), used.end()).size(), 3);
    for (const QString& file : used) {
        EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(world.input.appDataDir).absolutePath());
        EXPECT_NE(QFileInfo(file).fileName(), "VSTiInfoFinder.txt");
    }
    EXPECT_EQ(world.leftInDataFolder(), QStringList{"VSTiInfoFinder.txt"});
}

TEST(ScanWithStandIn, AHangingToolAndWhatItStartedAreKilledAndTheScanGoesOn)
{
    StandIn world;
    world.input.env.toolTimeoutMs = 500;
    const QString group = world.path("group.txt");
    world.plugin(world.vst2("Hang.so"),
                 "echo $$ > '" + QFile::encodeName(group) + "'\nsleep 600 &\nsleep 600\n");
    world.plugin(world.vst2("Effect.so"), exits(8));
    const ScanRun run = scan(world.input);
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(sorted(world.notSynthList()), (QStringList{"Effect.so", "Hang.so"}));
    EXPECT_EQ(run.stats.childProcesses, 2);
    const qint64 pgid = readFile(group).trimmed().toLongLong();
    ASSERT_GT(pgid, 0);
    EXPECT_EQ(liveProcessesInGroup(pgid), QList<qint64>{});
}

TEST(ScanWithStandIn, AnUnusablePlugInIsExaminedAgainOnlyOnceItChanges)
{
    StandIn world;
    const QString file = world.plugin(world.vst2("Odd.so"), exits(42));
    const QString bundle = world.plugin(world.vst3("Odd3.vst3"), exits(1));
    world.plugin(world.vst2("Effect.so"), exits(8));
    ASSERT_EQ(scan(world.input).stats.failed, 2);
    EXPECT_EQ(scan(world.input).stats.childProcesses, 0);

    // A file touched, and a file deep inside a bundle touched: those two
    // and nothing else.
    const QDateTime later = QDateTime::currentDateTime().addSecs(120);
    QFile touched(file);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    ASSERT_TRUE(touched.setFileTime(later, QFileDevice::FileModificationTime));
    touched.close();
    QFile inside(bundle + "/behaviour.sh");
    ASSERT_TRUE(inside.open(QIODevice::ReadWrite));
    ASSERT_TRUE(inside.setFileTime(later, QFileDevice::FileModificationTime));
    inside.close();
    const ScanRun again = scan(world.input);
    EXPECT_EQ(again.stats.childProcesses, 2);
    EXPECT_EQ(again.progress, (QStringList{"Odd3.vst3", "Odd.so", ""}));
    EXPECT_EQ(scan(world.input).stats.childProcesses, 0);
}

TEST(ScanWithStandIn, PlugInsWithControlCharactersInTheirNamesArePassedOver)
{
    StandIn world;
    world.plugin(world.vst2("Evil.so\nVictim.so"), exits(8));
    world.plugin(world.vst2("Tab\tName.so"), exits(8));
    world.plugin(world.vst3("Bell\a.vst3"), writes("1\nBell\n0\n", 0));
    world.plugin(world.vst2("Good.so"), exits(8));
    const ScanRun run = scan(world.input);
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.stats.childProcesses, 1);
    EXPECT_TRUE(run.results.records.isEmpty());
    EXPECT_EQ(world.notSynthList(), QStringList{"Good.so"});
}

TEST(ScanWithStandIn, AnInstrumentReadAsVST3IsNotReadAgainAsVST2)
{
    StandIn world;
    world.plugin(world.vst3("Dual.vst3"), writes("1\nDual\n0\n", 0));
    world.plugin(world.vst2("Dual.so"), writes("1\nDual 2\n0\n", 0));
    world.plugin(world.vst2("Known.so"), writes("1\nKnown 2\n0\n", 0));
    world.plugin(world.vst2("Other.so"), writes("1\nOther\n0\n", 0));
    // Known as VST 3 from the database; its bundle is not there any more,
    // which the database load would have noticed, not the scan.
    world.input.knownRecords.insert("Known", VSTiFileInfo{world.path("elsewhere/Known.vst3"), 3});
    const ScanRun run = scan(world.input);
    ASSERT_TRUE(run.ok);
    QStringList names;
    for (const auto& record : run.results.records) names.append(record.name);
    EXPECT_EQ(names, (QStringList{"Dual", "Other"}));
    EXPECT_EQ(sorted(world.notSynthList()), (QStringList{"Dual.so", "Known.so"}));
    EXPECT_EQ(run.stats.childProcesses, 2);
    EXPECT_EQ(run.progress, (QStringList{"Dual.vst3", "Other.so", ""}));
}

TEST(ScanWithStandIn, TheComponentInstrumentsAreExaminedWhenInstalledAndNotKnown)
{
    StandIn world;
    const QString aria = world.plugin(QDir(world.input.env.componentsFolder).filePath("Kestrel Aria SE.vst3"), exits(1));
    const ScanRun run = scan(world.input);
    ASSERT_TRUE(run.ok);
    ASSERT_EQ(run.results.records.size(), 1);
    EXPECT_EQ(run.results.records[0].name, "Kestrel Aria SE");
    EXPECT_EQ(run.results.records[0].path, aria);
    EXPECT_FALSE(run.results.records[0].isVST2);

    world.input.knownRecords = knownFrom(run.results);
    EXPECT_EQ(scan(world.input).stats.childProcesses, 0);
}

TEST(ScanWithStandIn, DescriptionFilesInTheBundleAndBesideThePlugIn)
{
    StandIn world;
    const QString bundle = world.plugin(world.vst3("Desc.vst3"), writes("2\nLead\n0\nBass\n0\n", 0));
    writeFile(bundle + "/Contents/Resources/Lead.vstxml", "<VSTParametersStructure/>");
    // Bypass-only instruments: one with its description beside it, one
    // without (then known by its bundle name, without parameters).
    const QByteArray bypass = "1\n10004202\nBypass\n0\n";
    world.plugin(world.vst2("Loopmill.so"), writes("1\nLoopmill\n" + bypass, 2));
    writeFile(world.vst2("Loopmill.vstxml"), "<VSTParametersStructure/>");
    world.plugin(world.vst2("Beatwick.so"), writes("1\nBeatwick\n" + bypass, 2));
    const ScanRun run = scan(world.input);
    ASSERT_TRUE(run.ok);
    // The order of plug-ins within one folder is the file system's.
    QList<vstidb::SVSTiInfo> byName = run.results.records;
    std::sort(byName.begin(), byName.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    QStringList records;
    for (const auto& record : byName) records += QStringList{record.name} + parameterLines(record);
    EXPECT_EQ(records, (QStringList{"Bass", "Beatwick", "Lead", "Loopmill", "00098a6ea Bypass"}));
    EXPECT_EQ(run.results.descriptionFiles,
              (QHash<QString, QString>{{"Lead", bundle + "/Contents/Resources/Lead.vstxml"},
                                       {"Loopmill", world.vst2("Loopmill.vstxml")}}));
    EXPECT_EQ(run.results.besideThePlugin, QStringList{"Loopmill"});
}

TEST(ScanWithStandIn, ProgressAndTheStopFlag)
{
    StandIn world;
    world.plugin(world.vst3("A.vst3"), writes("1\nA\n0\n", 0));
    world.plugin(world.vst2("B.so"), "sleep 600\n");
    // In a root of its own, so that it certainly comes after B.
    world.input.vst2Folders.append(world.path("vst-late"));
    world.plugin(world.path("vst-late/C.so"), writes("1\nC\n0\n", 0));
    std::atomic<bool> stop{false};
    // Set as the second plug-in is announced: its run is ended, the third
    // is never started.
    int announced = 0;
    const ScanRun run = scan(world.input, &stop, [&] {
        if (++announced == 2) stop = true;
    });
    EXPECT_FALSE(run.ok);
    EXPECT_FALSE(run.error.isEmpty());
    EXPECT_EQ(run.progress, (QStringList{"A.vst3", "B.so", ""}));
    ASSERT_EQ(run.results.records.size(), 1);
    EXPECT_EQ(run.results.records[0].name, "A");
    // The stopped plug-in is on no list: the next scan examines it.
    EXPECT_EQ(world.notSynthList(), QStringList{});
    EXPECT_EQ(run.stats.failed, 0);
    EXPECT_EQ(world.leftInDataFolder(), QStringList{});
}

} // namespace
