// The info finder's decisions that need no plug-in: name lists, text
// clean-up, the bypass-only output and the unit-name walk.

#include "ToolRun.h"
#include "vif/PluginLoader.h"
#include "vif/VST3ParamFinder.h"
#include "vif/VSTiInfoFinder.h"

#include <gtest/gtest.h>

namespace {

// Each byte outside printable ASCII becomes one space, so the length never changes. That covers
// tab, newline, 0x7F, 0x1F and any byte of 0x80 and above. The two bytes after "Caf" therefore
// give two spaces, and an empty string stays empty.
TEST(VSTiInfoFinder, ReplaceUnusableLetters) {
  const CVSTiInfoFinder finder("/tmp/unused");
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"Cutoff 1", "Cutoff 1"},
      {"a\tb\nc", "a b c"},
      {std::string("x\x7Fy"), "x y"},
      {"Caf\xC3\xA9", "Caf  "},
      {std::string("\x1F~ !"), " ~ !"},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string s = c.in;
    finder.ReplaceUnusableLetters(&s);
    EXPECT_EQ(s, c.out) << c.in;
  }
  // A null pointer must be accepted and do nothing; there is no string to check, only that the
  // call returns.
  finder.ReplaceUnusableLetters(nullptr);
}

// Only ASCII capitals are lowered. Bytes of 0x80 and above are left alone, so a multi-byte
// character keeps every one of its bytes.
TEST(VSTiInfoFinder, MakeStringAllLower) {
  const CVSTiInfoFinder finder("/tmp/unused");
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {".VST3", ".vst3"},
      {"Mixed Case 12", "mixed case 12"},
      {"\xC3\x89TUDE ABC", "\xC3\x89TUDE ABC"},  // any non-ASCII byte: left as it was
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string s = c.in;
    finder.MakeStringAllLower(&s);
    EXPECT_EQ(s, c.out);
  }
}

// The name lists, letter by letter.
const std::vector<std::string> kIgnored = {
    "osterbyverb",          "glassdelay",
    "tapeecho",             "bandsplitter",
    "tonewarp",             "levelguard",
    "Cantor Plugin Set",    "Cantor Artist Plugin Set",
    "Cantor Elements Plugin Set", "Cantor AI Plugin Set",
    "Cantor LE Plugin Set", "Cantor Core Plugins",
    "Corvel Tunesmith",     "Corvel Tunesmith Evo"};
// Names for which GetVSTiInfo writes a single bypass parameter without loading anything, as the
// bypass test below pins down.
const std::vector<std::string> kBypassOnly = {"Loopmill", "Beatwick"};
const std::vector<std::string> kPresetHandled = {
    "Kestrel Aria", "Kestrel Aria SE", "Kestrel Aria LE", "Drumwick",       "Drumwick SE",
    "Drumwick Kit", "Groovemill",      "Groovemill SE",   "Kestrel Sonora"};

// The lists are compared as whole vectors, so order counts as well as spelling. Adding, dropping
// or moving a name must be mirrored in the lists above.
TEST(VSTiInfoFinder, NameListsHoldExactlyTheseNames) {
  EXPECT_EQ(CVSTiInfoFinder::IgnoreList(), kIgnored);
  EXPECT_EQ(CVSTiInfoFinder::BypassOnlyList(), kBypassOnly);
  EXPECT_EQ(CVSTiInfoFinder::PresetHandledList(), kPresetHandled);
}

// The return code here comes from the path's file name alone. An empty name, a relative path or an
// ignored name give 3, and a preset-handled name gives 1. Matching is case-sensitive, which the
// case-changed rows prove by getting neither code.
TEST(VSTiInfoFinder, NameListsDecideBeforeAnythingIsLoaded) {
  QTemporaryDir dir;
  const QString out = dir.filePath("VSTiInfoFinder.txt");
  // None of these paths exists: the name alone decides.
  std::vector<std::pair<std::string, int>> cases = {
      {"/plugins/", 3},      // no usable file name
      {"/plugins/.vst", 7},  // a hidden name without extension
      {"relative/Foo.vst", 3},
      // The same names in another case are examined like any other plug-in.
      {"/plugins/CANTOR PLUGIN SET.vst3", 7},
      {"/plugins/OSTERBYVERB.vst", 5},
      {"/plugins/kestrel aria se.vst", 5},
      {"/plugins/loopmill.vst", 5},
  };
  // Every ignored name, with the .vst extension, must give 3.
  for (const auto& name : kIgnored) cases.emplace_back("/plugins/" + name + ".vst", 3);
  for (const auto& name : kPresetHandled) cases.emplace_back("/plugins/" + name + ".vst3", 1);
  for (const auto& [path, code] : cases) {
    // A new finder for each path, each one pointed at the same output file.
    CVSTiInfoFinder finder(out.toStdString());
    EXPECT_EQ(finder.GetVSTiInfo(path), code) << path;
    // None of these outcomes writes the output file, not even an empty one.
    EXPECT_FALSE(QFile::exists(out)) << path;
  }
}

// The text is: record count 1, the plug-in name, parameter count 1, then that parameter's id
// 10004202, its title Bypass and its group count 0. The return code is 2 although no plug-in file
// exists.
TEST(VSTiInfoFinder, BypassOnlyInstrumentWritesOneBypassParameter) {
  for (const auto& name : kBypassOnly) {
    QTemporaryDir dir;
    const QString out = dir.filePath("VSTiInfoFinder.txt");
    CVSTiInfoFinder finder(out.toStdString());
    EXPECT_EQ(finder.GetVSTiInfo("/plugins/" + name + ".vst"), 2) << name;
    EXPECT_EQ(ReadText(out), "1\n" + name + "\n1\n10004202\nBypass\n0\n");
  }
}

// A failing write leaves the return code at 2, the same as a successful bypass-only run.
TEST(VSTiInfoFinder, UnwritableOutputIsNotAnError) {
  CVSTiInfoFinder finder("/nonexistent-folder/VSTiInfoFinder.txt");
  EXPECT_EQ(finder.GetVSTiInfo("/plugins/Beatwick.vst"), 2);
}

// The editor reads lines of at most 255 bytes: every text is cut there.
TEST(VSTiInfoFinder, OutputCutsEveryTextAt255Bytes) {
  QTemporaryDir dir;
  const QString out = dir.filePath("VSTiInfoFinder.txt");
  CVSTiInfoFinder finder(out.toStdString());
  const std::string exact(255, 'e');
  const std::string oneMore(256, 'o');
  const std::string far(5000, 'f');
  // A byte that becomes a space, then cut: the cut counts the replaced text.
  const std::string unusableAtTheEnd = std::string(254, 'u') + "\t\t";
  // Records() gives the finder's own record list, so OutputVSTiInfo writes what is pushed here.
  // Each record is a name plus parameters of id, title and group names.
  finder.Records().push_back(
      {oneMore, {{4201, exact, {far, ""}}, {4202, far, {oneMore}}, {4203, unusableAtTheEnd, {}}}});
  finder.Records().push_back({far, {}});
  // Per record the output holds the name and the parameter count. Each parameter then gives its
  // id, title, group count and one line per group, and an empty group name still takes its own
  // line.
  finder.OutputVSTiInfo();
  // Worked cut: 254 'u' plus two tabs is 256 bytes. The tabs become spaces first, and the cut at
  // 255 then leaves 254 'u' and one space.
  EXPECT_EQ(ReadText(out), "2\n" + std::string(255, 'o') + "\n3\n" +
                               "4201\n" + exact + "\n2\n" + std::string(255, 'f') + "\n\n" +
                               "4202\n" + std::string(255, 'f') + "\n1\n" + std::string(255, 'o') + "\n" +
                               "4203\n" + std::string(254, 'u') + " \n0\n" +
                               std::string(255, 'f') + "\n0\n");
}

// The name is the string element directly after the CFBundleName key, with whitespace allowed
// between them, and &amp;, &lt; and &gt; are decoded. The name is empty if another element comes
// between, the key is absent, the string is never closed or the input is empty.
TEST(CPluginLoader, BundleNameFromPlist) {
  const struct {
    std::string plist;
    std::string name;
  } cases[] = {
      {"<dict><key>CFBundleName</key><string>Grand</string></dict>", "Grand"},
      {"<key>CFBundleName</key>\n\t <string>Keys &amp; &lt;Pads&gt;</string>", "Keys & <Pads>"},
      {"<key>CFBundleName</key><integer>3</integer><string>Late</string>", ""},
      {"<key>CFBundleExecutable</key><string>x</string>", ""},
      {"<key>CFBundleName</key><string>Unterminated", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CPluginLoader::BundleNameFromPlist(c.plist), c.name) << c.plist;
}

// Copies the name up to its terminator or 127 code units into a value-initialised unit, whose
// remaining name units stay zero.
vstapi::vst3::UnitInfo Unit(int id, int parent, const char16_t* name) {
  vstapi::vst3::UnitInfo unit{};
  unit.id = id;
  unit.parentUnitId = parent;
  for (int i = 0; name[i] != 0 && i < 127; ++i) unit.name[i] = name[i];
  return unit;
}

// The groups are the ancestors' names, outermost first. Unit 2 gives Shape, its parent 1 gives
// Osc, and its parent 0 is the root and adds nothing, so the result is {"Osc", "Shape"}. An
// unknown id gives nothing. The walk stops when a unit comes round again, so the three-unit cycle
// from 1 yields each name once, and so does a unit that is its own parent.
TEST(CParameterInfoFinder, GetUnitRelation) {
  const std::vector<vstapi::vst3::UnitInfo> nested = {
      Unit(0, -1, u"Root"), Unit(1, 0, u"Osc"), Unit(2, 1, u"Shape"), Unit(3, 0, u"Amp")};
  const std::vector<vstapi::vst3::UnitInfo> cycle = {Unit(1, 2, u"A"), Unit(2, 3, u"B"),
                                                     Unit(3, 1, u"C")};
  const std::vector<vstapi::vst3::UnitInfo> selfParent = {Unit(5, 5, u"Self")};
  const struct {
    const std::vector<vstapi::vst3::UnitInfo>* units;
    long unit;
    std::vector<std::string> groups;
  } cases[] = {
      {&nested, 0, {}},  // the root unit has no parent and adds no name
      {&nested, 1, {"Osc"}},
      {&nested, 2, {"Osc", "Shape"}},
      {&nested, 3, {"Amp"}},
      {&nested, 9, {}},
      {&cycle, 1, {"C", "B", "A"}},
      {&selfParent, 5, {"Self"}},
  };
  for (const auto& c : cases) {
    SVSTiParameterInfo parameter;
    CParameterInfoFinder::GetUnitRelation(c.unit, c.units, &parameter);
    EXPECT_EQ(parameter.groups, c.groups) << c.unit;
  }
  SVSTiParameterInfo parameter;
  // A null unit list leaves the groups empty, and a null parameter is accepted with nothing to
  // fill.
  CParameterInfoFinder::GetUnitRelation(1, nullptr, &parameter);
  CParameterInfoFinder::GetUnitRelation(1, &nested, nullptr);
  EXPECT_TRUE(parameter.groups.empty());
}

TEST(CParameterInfoFinder, TitlesKeepTheLowByteOfEachCodeUnit) {
  // Only the low byte of each UTF-16 code unit is kept: U+00E9 gives 0xE9, and U+0141 gives 0x41,
  // the letter A. The count limits the units read, so 3 keeps "abc", and a null text gives an
  // empty string.
  EXPECT_EQ(LowBytesOf(u"Caf\u00e9 \u0141", 128), "Caf\xE9 A");
  EXPECT_EQ(LowBytesOf(u"abcdef", 3), "abc");
  EXPECT_EQ(LowBytesOf(nullptr, 128), "");
}

}  // namespace
