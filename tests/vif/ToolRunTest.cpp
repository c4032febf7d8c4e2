// The program on fixture plug-ins built with our own interface layer: exit
// codes, the exact output file, and what it does to the plug-ins.

#include "ToolRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// What the fixture VST 2 instrument reports: "Hold" cannot be automated, the
// third parameter has an empty name and the fourth holds a tab, 0x7F and a
// UTF-8 letter, each of whose bytes becomes a space.
const std::string kFixtureSynthParameters =
    "4\n"
    "10004202\nBypass\n0\n"
    "4201\nCutoff\n0\n"
    "4203\n\n0\n"
    "4204\nTab Name   \n0\n";

// One instrument class of the VST 3 fixture: hidden, read-only, not
// automatable and untitled parameters are left out; U+00E9 becomes a space
// and U+0141 an "A"; identifier 0xFFFFFFFF wraps to 4200; "Cutoff" sits in a
// unit nested below another unit.
const std::string kFixtureClassParameters =
    "4\n"
    "4201\nVolume\n0\n"
    "4206\nCaf  Aow\n0\n"
    "4207\nCutoff\n2\nSynth\nFilter\n"
    "4200\nWrap\n1\nSynth\n";

struct Case {
  const char* plugin;
  int exitCode;
  std::optional<std::string> output;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.plugin; }

class ToolOnFixture : public ::testing::TestWithParam<Case> {};

TEST_P(ToolOnFixture, ExitCodeAndExactOutput) {
  const Case& c = GetParam();
  QTemporaryDir dir;
  const ToolRun run = RunOn(FixturePath(c.plugin), dir);
  ASSERT_TRUE(run.started);
  EXPECT_FALSE(run.crashed);
  EXPECT_EQ(run.exitCode, c.exitCode) << run.sanitizer;
  EXPECT_EQ(run.output, c.output);
  EXPECT_TRUE(run.printed.isEmpty()) << run.printed.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Vst2, ToolOnFixture,
    ::testing::Values(
        Case{"FixtureSynth.so", 0, "1\nFixtureSynth\n" + kFixtureSynthParameters},
        Case{"FixtureMainEntry.so", 0, "1\nFixtureMainEntry\n" + kFixtureSynthParameters},
        // A plug-in that answers 0 for every can-be-automated query lists all.
        Case{"FixtureNoAutomation.so", 0,
             "1\nFixtureNoAutomation\n5\n10004202\nBypass\n0\n4201\nCutoff\n0\n4202\nHold\n0\n"
             "4203\n\n0\n4204\nTab Name   \n0\n"},
        Case{"NamedSynth.vst", 0, "1\nFixture Grand & Strings\n" + kFixtureSynthParameters},
        Case{"PlainSynth.vst", 0, "1\nPlainSynth\n" + kFixtureSynthParameters},
        Case{"AccentSynth.vst", 0, "1\nAccentSynth\n" + kFixtureSynthParameters},
        // Only the pseudo-parameter is left.
        Case{"FixtureNoParameters.so", 0, "1\nFixtureNoParameters\n1\n10004202\nBypass\n0\n"},
        // Names of 255, 256 and 1023 characters, written by the plug-in far
        // past the documented size of the name buffer: each ends at 255.
        Case{"FixtureLongNames.so", 0,
             "1\nFixtureLongNames\n4\n10004202\nBypass\n0\n"
             "4201\n" + std::string(255, 'a') + "\n0\n"
             "4202\n" + std::string(255, 'b') + "\n0\n"
             "4203\n" + std::string(255, 'c') + "\n0\n"},
        Case{"FixtureEffect.so", 8, std::nullopt},
        Case{"FixtureNullEntry.so", 7, std::nullopt},
        Case{"FixtureNoEntry.so", 6, std::nullopt},
        Case{"NoSuchPlugin.so", 5, std::nullopt}),
    [](const auto& info) { return NameOf(info.param.plugin); });

INSTANTIATE_TEST_SUITE_P(
    Vst3, ToolOnFixture,
    ::testing::Values(
        Case{"FixtureMulti.vst3", 0,
             "2\nFixture Keys\n" + kFixtureClassParameters + "Fixture Pads\n" +
                 kFixtureClassParameters},
        // Every instrument class is listed, also without parameters.
        Case{"FixtureNoParameters.vst3", 0, "2\nFixture Keys\n0\nFixture Pads\n0\n"},
        Case{"FixtureNoFactory2.vst3", 8, std::nullopt},
        Case{"FixtureInitFail.vst3", 0, std::nullopt},
        Case{"FixtureEntryFalse.vst3", 7, std::nullopt},
        Case{"FixtureNullFactory.vst3", 7, std::nullopt},
        Case{"NoSuchModule.vst3", 7, std::nullopt}),
    [](const auto& info) { return NameOf(info.param.plugin); });

TEST(ToolRun, UnitCycleEndsAtTheFirstRepeatedUnit) {
  QTemporaryDir dir;
  const ToolRun run = RunOn(FixturePath("FixtureUnitCycle.vst3"), dir);
  ASSERT_FALSE(run.crashed);
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_TRUE(run.output.has_value());
  // Unit 1 ("Loop A") and unit 2 ("Loop B") are each other's parent.
  EXPECT_NE(run.output->find("4207\nCutoff\n2\nLoop A\nLoop B\n"), std::string::npos) << *run.output;
  EXPECT_NE(run.output->find("4200\nWrap\n2\nLoop B\nLoop A\n"), std::string::npos) << *run.output;
}

// What the tool does to a plug-in, as the fixture logs it.
struct CallCase {
  const char* plugin;
  int exitCode;
  const char* calls;
};

void PrintTo(const CallCase& c, std::ostream* os) { *os << c.plugin; }

class ToolCallsOnFixture : public ::testing::TestWithParam<CallCase> {};

TEST_P(ToolCallsOnFixture, ExitCodeAndCallLog) {
  const CallCase& c = GetParam();
  QTemporaryDir dir;
  const QString log = dir.filePath("calls.log");
  const ToolRun run = RunOn(FixturePath(c.plugin), dir, log);
  ASSERT_FALSE(run.crashed);
  EXPECT_EQ(run.exitCode, c.exitCode) << run.sanitizer;
  EXPECT_EQ(ReadText(log), c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ToolCallsOnFixture,
    ::testing::Values(
        // An instrument is closed after its parameters were read.
        CallCase{"FixtureSynth.so", 0, "open\ncategory\nclose\n"},
        // An effect is closed before the tool gives up on it.
        CallCase{"FixtureEffect.so", 8, "open\ncategory\nclose\n"},
        // The effect class is never instantiated, every plug-in gets a
        // context that offers no host interface, components are terminated
        // before controllers, and the factory goes before the module's exit.
        CallCase{"FixtureMulti.vst3", 0,
                 "entry\n"
                 "keys initialize context-ok\n"
                 "keys terminate\n"
                 "keys destroyed\n"
                 "pads component initialize context-ok\n"
                 "pads controller initialize context-ok\n"
                 "pads component terminate\n"
                 "pads controller terminate\n"
                 "pads controller destroyed\n"
                 "pads component destroyed\n"
                 "factory released\n"
                 "exit\n"},
        // A class that fails to initialise is created once and released.
        CallCase{"FixtureInitFail.vst3", 0,
                 "entry\n"
                 "keys initialize context-ok\nkeys destroyed\n"
                 "pads component initialize context-ok\npads component destroyed\n"
                 "factory released\nexit\n"},
        // A module whose entry fails is given up at once.
        CallCase{"FixtureEntryFalse.vst3", 7, "entry\n"}),
    [](const auto& info) { return NameOf(info.param.plugin); });

TEST(ToolRun, CrashWhileLoadingIsACrashExitWithoutOutput) {
  QTemporaryDir dir;
  const ToolRun run = RunOn(FixturePath("FixtureCrash.so"), dir);
  ASSERT_TRUE(run.started);
  EXPECT_TRUE(run.crashed);
  EXPECT_FALSE(run.output.has_value());
}

TEST(ToolRun, HangingPluginCanBeKilledByTheCaller) {
  QTemporaryDir dir;
  const QString log = dir.filePath("calls.log");
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VIF_FIXTURE_LOG", log);
  process.setProcessEnvironment(env);
  process.start(QString::fromUtf8(VIF_TOOL_PATH),
                {FixturePath("FixtureHang.so"), dir.filePath("VSTiInfoFinder.txt")});
  ASSERT_TRUE(process.waitForStarted());
  // The plug-in says when it is stuck in its entry function.
  QElapsedTimer waited;
  waited.start();
  while (ReadText(log) != "hanging\n" && process.state() == QProcess::Running &&
         waited.elapsed() < 30000)
    process.waitForFinished(20);
  ASSERT_EQ(ReadText(log), "hanging\n");
  ASSERT_EQ(process.state(), QProcess::Running);
  process.kill();
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
  EXPECT_FALSE(QFile::exists(dir.filePath("VSTiInfoFinder.txt")));
}

// A bundle's display name is taken when it fits the reader's 256-byte buffer
// with its terminating zero; a longer one leaves the file name.
TEST(ToolRun, BundleDisplayNameOfAtMost255Characters) {
  const struct {
    int length;
    std::string instrument;
  } cases[] = {
      {255, std::string(255, 'N')},
      {256, "Named256"},
      {4000, "Named4000"},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    const QString name = QString("Named%1").arg(c.length);
    const QString bundle = dir.filePath(name + ".vst");
    ASSERT_TRUE(QDir().mkpath(bundle));
    ASSERT_TRUE(QFile::copy(FixturePath("PlainSynth.vst/PlainSynth.so"), bundle + "/" + name + ".so"));
    QFile plist(bundle + "/Info.plist");
    ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
    plist.write("<plist><dict><key>CFBundleName</key><string>" + QByteArray(c.length, 'N') +
                "</string></dict></plist>\n");
    plist.close();
    const ToolRun run = RunOn(bundle, dir);
    EXPECT_EQ(run.exitCode, 0) << c.length;
    EXPECT_EQ(run.output, "1\n" + c.instrument + "\n" + kFixtureSynthParameters) << c.length;
  }
}

TEST(ToolRun, ArgumentHandling) {
  QTemporaryDir dir;
  const QString out = dir.filePath("VSTiInfoFinder.txt");
  const QString synth = FixturePath("FixtureSynth.so");

  ToolRun run = RunTool({});
  EXPECT_EQ(run.exitCode, 0);
  run = RunTool({synth});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(QFile::exists(out));
  run = RunTool({synth, ""});
  EXPECT_EQ(run.exitCode, 4);
  run = RunTool({"", out});
  EXPECT_EQ(run.exitCode, 4);
  EXPECT_FALSE(QFile::exists(out));
  // A third argument changes nothing.
  run = RunTool({synth, out, "extra"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "1\nFixtureSynth\n" + kFixtureSynthParameters);
}

// A person runs the tool by hand, from some folder, with paths relative to
// it: each is taken from the working directory, never as "no usable name".
TEST(ToolRun, RelativePathsAreTakenFromTheWorkingDirectory) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir().mkpath(dir.filePath("out")));
  const QString fixtures = QFileInfo(FixturePath("FixtureSynth.so")).absolutePath();
  const QString fromDir = QDir(dir.path()).relativeFilePath(fixtures);
  const QString fromFixtures = QDir(fixtures).relativeFilePath(dir.path());
  ASSERT_TRUE(fromDir.startsWith("..")) << fromDir.toStdString();
  const std::string synth = "1\nFixtureSynth\n" + kFixtureSynthParameters;
  const struct {
    const char* what;
    QString workingDirectory;
    QStringList arguments;
    const char* written;  // the output file, inside dir
    std::string output;
  } cases[] = {
      {"up and down from elsewhere", dir.path(),
       {fromDir + "/FixtureSynth.so", "out/VSTiInfoFinder.txt"}, "out/VSTiInfoFinder.txt", synth},
      {"a bare name beside it", fixtures,
       {"FixtureSynth.so", fromFixtures + "/bare.txt"}, "bare.txt", synth},
      {"a bundle as the shell completes it", fixtures,
       {"./NamedSynth.vst/", fromFixtures + "/bundle.txt"}, "bundle.txt",
       "1\nFixture Grand & Strings\n" + kFixtureSynthParameters},
      {"a VST 3 module", dir.path(), {fromDir + "/FixtureNoParameters.vst3", "vst3.txt"}, "vst3.txt",
       "2\nFixture Keys\n0\nFixture Pads\n0\n"},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool(c.arguments, {}, 60000, c.workingDirectory);
    ASSERT_TRUE(run.started) << c.what;
    EXPECT_FALSE(run.crashed) << c.what;
    EXPECT_EQ(run.exitCode, 0) << c.what << run.sanitizer;
    EXPECT_EQ(ReadText(dir.filePath(c.written)), c.output) << c.what;
  }
  // The fixtures' folder got no output file.
  EXPECT_EQ(QDir(fixtures).entryList({"*.txt"}, QDir::Files), QStringList{});
}

TEST(ToolRun, FileWithoutExtensionIsNotLoaded) {
  QTemporaryDir dir;
  const QString copy = dir.filePath("FixtureSynth");
  ASSERT_TRUE(QFile::copy(FixturePath("FixtureSynth.so"), copy));
  const ToolRun run = RunOn(copy, dir);
  EXPECT_EQ(run.exitCode, 7);
  EXPECT_FALSE(run.output.has_value());
}

TEST(ToolRun, ExistingOutputFileIsReplaced) {
  QTemporaryDir dir;
  QFile stale(dir.filePath("VSTiInfoFinder.txt"));
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.write(QByteArray(4096, 'x'));
  stale.close();
  const ToolRun run = RunOn(FixturePath("FixtureSynth.so"), dir);
  EXPECT_EQ(run.output, "1\nFixtureSynth\n" + kFixtureSynthParameters);
}

}  // namespace
