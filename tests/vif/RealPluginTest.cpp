// The program on third-party plug-ins installed from Debian packages, and on
// an instrument built with an independent implementation of the plug-in
// interfaces, so that a mistake shared by our layer and our own fixtures
// cannot pass unnoticed. The set-up installs all of them: under CI a missing
// one fails the test.

#include "ToolRun.h"
#include "Environment.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Parameter lines of a VST 2 instrument whose parameters are all listed,
// numbered by index from 4201, after the "Bypass" pseudo-parameter.
std::string Vst2Parameters(std::initializer_list<const char*> names) {
  std::string lines = std::to_string(names.size() + 1) + "\n10004202\nBypass\n0\n";
  int id = 4201;
  for (const char* name : names) lines += std::to_string(id++) + "\n" + name + "\n0\n";
  return lines;
}

struct RealCase {
  const char* plugin;   // an absolute path, or one inside our fixture folder
  const char* package;  // the Debian package that brings it
  int exitCode;
  std::optional<std::string> output;
};

void PrintTo(const RealCase& c, std::ostream* os) { *os << c.plugin; }

class ToolOnRealPlugin : public ::testing::TestWithParam<RealCase> {};

TEST_P(ToolOnRealPlugin, ExitCodeAndExactOutput) {
  const RealCase& c = GetParam();
  const bool ours = c.plugin[0] != '/';
  const QString path = ours ? FixturePath(c.plugin) : QString::fromUtf8(c.plugin);
  const bool available = ours ? bool(VIF_HAVE_DPF) && QFileInfo::exists(path) : QFileInfo::exists(path);
  ZENO_REQUIRE_ENVIRONMENT(available, path.toStdString() + " (Debian package " + c.package + ")");
  QTemporaryDir dir;
  const ToolRun run = RunOn(path, dir);
  ASSERT_TRUE(run.started);
  ASSERT_FALSE(run.crashed);
  EXPECT_EQ(run.exitCode, c.exitCode) << run.sanitizer;
  EXPECT_EQ(run.output, c.output);
  EXPECT_TRUE(run.printed.isEmpty()) << run.printed.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Debian, ToolOnRealPlugin,
    ::testing::Values(
        // VST 2 instruments. amsynth answers that no parameter can be
        // automated, so every one is listed: the names and order of its own
        // preset banks.
        RealCase{"/usr/lib/vst/amsynth_vst.so", "amsynth", 0,
                 "1\namsynth_vst\n" +
                     Vst2Parameters({"amp_attack",        "amp_decay",         "amp_sustain",
                                     "amp_release",       "osc1_waveform",     "filter_attack",
                                     "filter_decay",      "filter_sustain",    "filter_release",
                                     "filter_resonance",  "filter_env_amount", "filter_cutoff",
                                     "osc2_detune",       "osc2_waveform",     "master_vol",
                                     "lfo_freq",          "lfo_waveform",      "osc2_range",
                                     "osc_mix",           "freq_mod_amount",   "filter_mod_amount",
                                     "amp_mod_amount",    "osc_mix_mode",      "osc1_pulsewidth",
                                     "osc2_pulsewidth",   "reverb_roomsize",   "reverb_damp",
                                     "reverb_wet",        "reverb_width",      "distortion_crunch",
                                     "osc2_sync",         "portamento_time",   "keyboard_mode",
                                     "osc2_pitch",        "filter_type",       "filter_slope",
                                     "freq_mod_osc",      "filter_kbd_track",  "filter_vel_sens",
                                     "amp_vel_sens",      "portamento_mode"})},
        RealCase{"/usr/lib/vst/Kars-vst.so", "dpf-plugins-vst", 0,
                 "1\nKars-vst\n4\n10004202\nBypass\n0\n4201\nSustain\n0\n4202\nRelease\n0\n"
                 "4203\nVolume\n0\n"},
        RealCase{"/usr/lib/vst/Nekobi-vst.so", "dpf-plugins-vst", 0,
                 "1\nNekobi-vst\n9\n10004202\nBypass\n0\n4201\nWaveform\n0\n4202\nTuning\n0\n"
                 "4203\nCutoff\n0\n4204\nVCF Resonance\n0\n4205\nEnv Mod\n0\n4206\nDecay\n0\n"
                 "4207\nAccent\n0\n4208\nVolume\n0\n"},
        // VST 2 effects, one of them in a ".vst" folder.
        RealCase{"/usr/lib/vst/MVerb-vst.so", "dpf-plugins-vst", 8, std::nullopt},
        RealCase{"/usr/lib/vst/ProM.vst", "dpf-plugins-vst", 8, std::nullopt},
        RealCase{"/usr/lib/vst/ZamComp-vst.so", "zam-plugins", 8, std::nullopt},
        // VST 3 effects.
        RealCase{"/usr/lib/vst3/ZamComp.vst3", "zam-plugins", 8, std::nullopt},
        RealCase{"/usr/lib/vst3/ZamVerb.vst3", "zam-plugins", 8, std::nullopt},
        // A shared library without entry point.
        RealCase{"/usr/lib/vst/lsp-plugins/lsp-plugins-vst2-1.2.5.so", "lsp-plugins-vst", 6,
                 std::nullopt}),
    [](const auto& info) { return NameOf(info.param.plugin); });

// A real plug-in named relative to the working directory, as a person types
// it: once from its own folder, once from a folder elsewhere.
TEST(ToolOnRealPluginByHand, RelativePathsFromTheWorkingDirectory) {
  const QString plugin = "/usr/lib/vst/Kars-vst.so";
  ZENO_REQUIRE_ENVIRONMENT(QFileInfo::exists(plugin), plugin.toStdString() + " (Debian package dpf-plugins-vst)");
  QTemporaryDir dir;
  const QString folder = QFileInfo(plugin).absolutePath();
  const std::string expected =
      "1\nKars-vst\n4\n10004202\nBypass\n0\n4201\nSustain\n0\n4202\nRelease\n0\n"
      "4203\nVolume\n0\n";
  const struct {
    QString workingDirectory;
    QStringList arguments;
    const char* written;
  } cases[] = {
      {folder, {"Kars-vst.so", QDir(folder).relativeFilePath(dir.filePath("beside.txt"))}, "beside.txt"},
      {dir.path(), {QDir(dir.path()).relativeFilePath(plugin), "elsewhere.txt"}, "elsewhere.txt"},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool(c.arguments, {}, 60000, c.workingDirectory);
    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.crashed) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(run.exitCode, 0) << c.arguments.join(' ').toStdString() << run.sanitizer;
    EXPECT_EQ(ReadText(dir.filePath(c.written)), expected) << c.arguments.join(' ').toStdString();
  }
}

// Built from Debian's dpf-source by the fixtures' CMake file.
INSTANTIATE_TEST_SUITE_P(
    IndependentImplementation, ToolOnRealPlugin,
    ::testing::Values(
        // "Glide" is not automatable and "Peak" is an output.
        RealCase{"indie/IndieSynth.so", "dpf-source", 0,
                 "1\nIndieSynth\n2\n10004202\nBypass\n0\n4201\nCutoff\n0\n"},
        // The framework puts 16 x 130 hidden MIDI-controller parameters (IDs
        // 0 to 2079) before the plug-in's own ones; those, the
        // non-automatable "Glide" and the read-only "Peak" are left out.
        RealCase{"IndieSynth.vst3", "dpf-source", 0, "1\nIndie Synth\n1\n6281\nCutoff\n0\n"}),
    [](const auto& info) { return NameOf(info.param.plugin); });

}  // namespace
