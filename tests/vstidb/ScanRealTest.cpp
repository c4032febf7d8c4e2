// Whole scans with the real info finder: on its hostile fixture plug-ins,
// and on a copy of Debian's plug-ins with the instrument built from
// dpf-source (copies, so that one of them can be touched).

#include "Environment.h"
#include "ScanSupport.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

using namespace scantest;

QString fixture(const char* relative)
{
    return QDir(QStringLiteral(VIF_FIXTURE_DIR)).filePath(QString::fromUtf8(relative));
}

// Copies a file, or a bundle folder with everything in it.
bool copyPlugin(const QString& from, const QString& to)
{
    const QFileInfo source(from);
    if (source.isFile()) return QDir().mkpath(QFileInfo(to).absolutePath()) && QFile::copy(from, to);
    if (!source.isDir()) return false;
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        if (!copyPlugin(entry.absoluteFilePath(), QDir(to).filePath(entry.fileName()))) return false;
    return true;
}

struct RealWorld : ScanWorld {
    RealWorld() { input.env.toolPath = QStringLiteral(VIF_TOOL_PATH); }
};

// The hostile fixtures: a crash while loading, a plug-in that never returns
// from its entry, an effect, a library without entry point, and one
// instrument among them. The scan completes; the hanging tool is gone.
TEST(ScanWithTheTool, HostileFixturePlugIns)
{
    ChildSanitizerOptions sanitizers;
    RealWorld world;
    // Enough for a sanitizer build of the tool to read a plug-in on a busy
    // machine; the hang takes exactly this long.
    world.input.env.toolTimeoutMs = 15000;
    for (const char* name : {"FixtureCrash.so", "FixtureHang.so", "FixtureEffect.so", "FixtureNoEntry.so", "FixtureSynth.so"})
        ASSERT_TRUE(copyPlugin(fixture(name), world.vst2(name))) << name;
    const ScanRun run = scan(world.input);
    ASSERT_TRUE(run.ok) << run.error.toStdString();
    EXPECT_EQ(run.stats.childProcesses, 5);
    ASSERT_EQ(run.results.records.size(), 1);
    EXPECT_EQ(run.results.records[0].name, "FixtureSynth");
    EXPECT_EQ(run.results.records[0].path, world.vst2("FixtureSynth.so"));
    EXPECT_EQ(sorted(world.notSynthList()),
              (QStringList{"FixtureCrash.so", "FixtureEffect.so", "FixtureHang.so", "FixtureNoEntry.so"}));
    // No process of the tool is left that still has the hanging plug-in.
    const QByteArray hang = QFile::encodeName(world.vst2("FixtureHang.so"));
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        const QByteArray commandLine = readFile("/proc/" + entry + "/cmdline");
        if (commandLine.contains(hang)) {
            const QByteArray stat = readFile("/proc/" + entry + "/stat");
            EXPECT_TRUE(stat.contains(") Z ")) << "still running: " << entry.toStdString();
        }
    }
    EXPECT_EQ(world.leftInDataFolder(), QStringList{});
}

struct Installed {
    const char* from; // absolute, or in the fixture folder
    const char* to;   // "vst/..." or "vst3/..."
    const char* package;
};

TEST(ScanWithTheTool, DebianPlugInsFirstScanSecondScanAndATouch)
{
    const Installed installed[] = {
        {"/usr/lib/vst/amsynth_vst.so", "vst/amsynth_vst.so", "amsynth"},
        {"/usr/lib/vst/Kars-vst.so", "vst/Kars-vst.so", "dpf-plugins-vst"},
        {"/usr/lib/vst/MVerb-vst.so", "vst/MVerb-vst.so", "dpf-plugins-vst"},
        {"/usr/lib/vst/ProM.vst", "vst/ProM.vst", "dpf-plugins-vst"},
        {"/usr/lib/vst3/ZamComp.vst3", "vst3/ZamComp.vst3", "zam-plugins"},
        {"/usr/lib/vst/lsp-plugins/lsp-plugins-vst2-1.2.5.so", "vst/lsp-plugins/lsp-plugins-vst2-1.2.5.so",
         "lsp-plugins-vst"},
        {"indie/IndieSynth.so", "vst/IndieSynth.so", "dpf-source"},
        {"IndieSynth.vst3", "vst3/IndieSynth.vst3", "dpf-source"},
    };
    RealWorld world;
    ChildSanitizerOptions sanitizers(world.dir.path());
    for (const Installed& plugin : installed) {
        const bool ours = plugin.from[0] != '/';
        const QString from = ours ? fixture(plugin.from) : QString::fromUtf8(plugin.from);
        ZENO_REQUIRE_ENVIRONMENT(QFileInfo::exists(from) && (!ours || VIF_HAVE_DPF),
                                 from.toStdString() + " (Debian package " + plugin.package + ")");
        ASSERT_TRUE(copyPlugin(from, world.path(QString::fromUtf8(plugin.to)))) << plugin.from;
    }

    const ScanRun first = scan(world.input);
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    // IndieSynth.so is not started: the same instrument was read as VST 3.
    EXPECT_EQ(first.stats.childProcesses, 7);
    QList<vstidb::SVSTiInfo> records = first.results.records;
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    QStringList names;
    for (const auto& record : records) names.append(record.name);
    EXPECT_EQ(names, (QStringList{"Indie Synth", "Kars-vst", "amsynth_vst"}));
    EXPECT_EQ(sorted(world.notSynthList()), (QStringList{"IndieSynth.so", "MVerb-vst.so", "ProM.vst", "ZamComp.vst3",
                                                         "lsp-plugins-vst2-1.2.5.so"}));
    if (const auto* indie = findRecord(first.results, "Indie Synth")) {
        EXPECT_FALSE(indie->isVST2);
        EXPECT_EQ(indie->path, world.vst3("IndieSynth.vst3"));
        // 6281 = 2080 + 4201.
        EXPECT_EQ(parameterLines(*indie), QStringList{"000001889 Cutoff"});
    }
    if (const auto* kars = findRecord(first.results, "Kars-vst")) {
        EXPECT_TRUE(kars->isVST2);
        EXPECT_EQ(parameterLines(*kars),
                  (QStringList{"00098a6ea Bypass", "000001069 Sustain", "00000106a Release", "00000106b Volume"}));
    }
    if (const auto* amsynth = findRecord(first.results, "amsynth_vst")) {
        // "Bypass" and the 41 parameters of its preset banks, numbered from
        // 4201 in their order; the first and the last of them.
        ASSERT_EQ(amsynth->parameters.size(), 42);
        EXPECT_EQ(parameterLines(*amsynth).mid(0, 2), (QStringList{"00098a6ea Bypass", "000001069 amp_attack"}));
        EXPECT_EQ(parameterLines(*amsynth).last(), "000001091 portamento_mode");
    }
    EXPECT_EQ(world.leftInDataFolder(), QStringList{});

    // Unchanged: nothing is started.
    world.input.knownRecords = knownFrom(first.results);
    const ScanRun second = scan(world.input);
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.stats.childProcesses, 0);
    EXPECT_EQ(second.stats.unchanged, 8);
    EXPECT_TRUE(second.results.records.isEmpty());

    // One instrument touched: the database drops its entry (its time no
    // longer matches), and exactly that plug-in is examined again.
    QFile kars(world.vst2("Kars-vst.so"));
    ASSERT_TRUE(kars.open(QIODevice::ReadWrite));
    ASSERT_TRUE(kars.setFileTime(QDateTime::currentDateTime().addSecs(120), QFileDevice::FileModificationTime));
    kars.close();
    world.input.knownRecords.remove("Kars-vst");
    const ScanRun third = scan(world.input);
    ASSERT_TRUE(third.ok);
    EXPECT_EQ(third.stats.childProcesses, 1);
    EXPECT_EQ(third.progress, (QStringList{"Kars-vst.so", ""}));
    ASSERT_EQ(third.results.records.size(), 1);
    EXPECT_EQ(third.results.records[0].name, "Kars-vst");
}

} // namespace
