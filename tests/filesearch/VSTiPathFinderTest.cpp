/*
 * Checks CVSTiPathFinder, which walks root folders in order through SearchAllFiles and leaves out
 * names in its ignorable set or on NotSynthList.txt in its data folder. The last argument chooses
 * the .vst and .so search (true) or the .vst3 search (false). The tests also cover the list's
 * location, AddNotSynthList, CheckNotSynthList and IsIgnorable. Further tests cover the
 * first-name-wins rule of AddPath and GetVSTiName's mapping from bundle names to instrument names.
 */
#include "TempTree.h"
#include "shared/filesearch/VSTiPathFinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

// The search returns paths in walk order; sorting makes comparisons independent of it.
std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// With no data folder there is no list path, and a trailing slash on the folder is not doubled.
TEST(CVSTiPathFinder, NotSynthListLocation) {
  const struct {
    std::string folder, path;
  } cases[] = {
      {"", ""},
      {"/data", "/data/NotSynthList.txt"},
      {"/data/", "/data/NotSynthList.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(CVSTiPathFinder(c.folder).NotSynthListPath(), c.path);
}

// Reverb and Dynamics folders are skipped only directly under the root: Synths/Reverb is still
// searched. The Y.vst bundle is filed once, and the Y.so inside it is not.
TEST(CVSTiPathFinder, Vst2SearchLeavesOutEffectFoldersAtTheRootOnly) {
  TempTree tree;
  tree.add("Reverb/X.vst/");
  tree.add("Dynamics/Comp.vst");
  const std::string y = tree.add("Synths/Y.vst/");
  const std::string z = tree.add("Synths/Reverb/Z.vst");
  tree.add("Synths/Y.vst/Contents/Y.so");
  CVSTiPathFinder finder("");
  std::vector<std::string> found;
  EXPECT_TRUE(finder.SearchAllFiles({tree.root()}, &found, true));
  EXPECT_EQ(Sorted(found), Sorted({y, z}));
}

// Bare .so files are found at any depth outside bundles. ProM.so loses to the ProM.vst bundle
// because names are compared without extension. The .so inside a .vst3 bundle and anything under
// the root's Reverb folder are left out.
TEST(CVSTiPathFinder, Vst2SharedObjectsAreFoundOutsideBundles) {
  TempTree tree;
  const std::string bare = tree.add("amsynth_vst.so");
  const std::string nested = tree.add("lsp/sampler-mono.so");
  const std::string bundle = tree.add("ProM.vst/");
  tree.add("ProM.vst/ProM.so");
  tree.add("ProM.so");  // the bundle of the same name wins
  tree.add("Other.vst3/Contents/x86_64-linux/Other.so");
  tree.add("Reverb/Hall.so");
  CVSTiPathFinder finder("");
  std::vector<std::string> found;
  EXPECT_TRUE(finder.SearchAllFiles({tree.root()}, &found, true));
  EXPECT_EQ(Sorted(found), Sorted({bare, nested, bundle}));
}

// Roots are searched in the given order, an empty root is passed over and a trailing slash is
// accepted. The second Foo.vst3 is dropped, so the order is compared unsorted.
TEST(CVSTiPathFinder, EarlierRootWinsForTheSameName) {
  TempTree first;
  TempTree second;
  const std::string kept = first.add("Foo.vst3/");
  second.add("Foo.vst3/");
  const std::string other = second.add("Bar.vst3/");
  CVSTiPathFinder finder("");
  std::vector<std::string> found;
  EXPECT_TRUE(finder.SearchAllFiles({first.root() + "/", "", second.root()}, &found, false));
  EXPECT_EQ(found, (std::vector<std::string>{kept, other}));
}

// A null output or an empty root list fails, but a missing folder is not an error and simply adds
// nothing.
TEST(CVSTiPathFinder, ArgumentsAndMissingFolders) {
  CVSTiPathFinder finder("");
  std::vector<std::string> found;
  EXPECT_FALSE(finder.SearchAllFiles({"/tmp"}, nullptr, true));
  EXPECT_FALSE(finder.SearchAllFiles({}, &found, true));
  EXPECT_TRUE(finder.SearchAllFiles({"/no/such/folder"}, &found, false));
  EXPECT_TRUE(found.empty());
}

// Ignorable names match the whole file name, so "New.vst" does not hide New.vst3. The list stores
// file names only and matches with case, so EFFECT2.vst3 survives the listed Effect2.vst3.
TEST(CVSTiPathFinder, KnownAndNotInstrumentFilesAreLeftOut) {
  TempTree data;
  TempTree tree;
  tree.add("Known.vst3/");
  tree.add("Effect.vst3/");
  const std::string kept = tree.add("New.vst3/");
  const std::string otherCase = tree.add("EFFECT2.vst3/");
  CVSTiPathFinder finder(data.root());
  finder.SetIgnorableVSTis({"Known.vst3", "New.vst"});
  EXPECT_TRUE(finder.AddNotSynthList(tree.path("Effect.vst3")));
  EXPECT_TRUE(finder.AddNotSynthList("/elsewhere/Effect2.vst3"));
  EXPECT_EQ(ReadAll(data.path("NotSynthList.txt")), "Effect.vst3\nEffect2.vst3\n");

  std::vector<std::string> found;
  EXPECT_TRUE(finder.SearchAllFiles({tree.root()}, &found, false));
  EXPECT_EQ(Sorted(found), Sorted({kept, otherCase}));
}

// True means the name is not on the list. A relative path is refused. The match is exact in case
// and extension. AddNotSynthList refuses a folder path, a relative path and a finder without a
// data folder.
TEST(CVSTiPathFinder, NotSynthListChecks) {
  TempTree data;
  CVSTiPathFinder finder(data.root());
  EXPECT_TRUE(finder.CheckNotSynthList("/p/Foo.vst"));  // no list yet
  EXPECT_FALSE(finder.CheckNotSynthList("relative.vst"));
  EXPECT_TRUE(finder.AddNotSynthList("/p/Foo.vst"));
  EXPECT_FALSE(finder.CheckNotSynthList("/q/Foo.vst"));
  EXPECT_TRUE(finder.CheckNotSynthList("/q/foo.vst"));
  EXPECT_TRUE(finder.CheckNotSynthList("/q/Foo.vst3"));
  EXPECT_FALSE(finder.AddNotSynthList("/p/"));
  EXPECT_FALSE(finder.AddNotSynthList("Foo.vst"));
  EXPECT_FALSE(CVSTiPathFinder("").AddNotSynthList("/p/Foo.vst"));
  // A list that cannot be written to still counts as done.
  EXPECT_TRUE(CVSTiPathFinder("/no/such/folder").AddNotSynthList("/p/Foo.vst"));
}

// Only the exact file name matches; an empty path also counts as ignorable.
TEST(CVSTiPathFinder, IsIgnorable) {
  CVSTiPathFinder finder("");
  finder.SetIgnorableVSTis({"Foo.vst"});
  const struct {
    std::string path;
    bool ignorable;
  } cases[] = {
      {"/a/Foo.vst", true}, {"/a/foo.vst", false}, {"/a/Foo.vst3", false},
      {"", true},           {"Foo.vst", true},     {"/a/Bar.vst", false},
  };
  for (const auto& c : cases) EXPECT_EQ(finder.IsIgnorable(c.path), c.ignorable) << c.path;
}

// A path is appended only if no entry already has its name, extension aside. Unsplittable entries
// stay, paths without a name are ignored, and a null list is ignored.
TEST(CVSTiPathFinder, AddPathKeepsTheFirstOfOneName) {
  CVSTiPathFinder finder("");
  std::vector<std::string> found = {"not-splittable"};
  finder.AddPath("/a/Foo.vst", &found);
  finder.AddPath("/b/Foo.vst", &found);
  finder.AddPath("/b/Foo", &found);  // same name without extension
  finder.AddPath("/b/", &found);
  finder.AddPath("", &found);
  finder.AddPath("/b/Bar.vst", nullptr);
  EXPECT_EQ(found, (std::vector<std::string>{"not-splittable", "/a/Foo.vst"}));
}

// Names come from a fixed table and match with case; some bundles map through an alias, and one
// bundle can map to several instruments.
TEST(CVSTiPathFinder, GetVSTiName) {
  CVSTiPathFinder finder("");
  const struct {
    std::string path;
    std::vector<std::string> names;
  } cases[] = {
      {"/p/Unknown Synth.vst", {}},
      {"/p/Kestrel Aria SE.vst3", {"Kestrel Aria SE"}},
      {"/p/Drumwick SE.vst3", {"Drumwick SE"}},
      {"/p/kestrel aria se.vst3", {}},
      {"/p/Trilogy VST OSX.vst", {"Trilogy"}},
      {"/p/Minimonsta_VST2Carbon.vst", {"Minimonsta"}},
      {"/p/Kestrel Suite LE.vst", {"KestrelOne"}},
      {"/p/Kestrel Suite.vst", {"KestrelOne", "Kestrel Lumen", "Kestrel Pulse"}},
      {"/p/", {}},
      {"Kestrel Aria.vst", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(finder.GetVSTiName(c.path), c.names) << c.path;
}

// Every row of the known-bundle table, letter by letter.
TEST(CVSTiPathFinder, GetVSTiNameKnowsEveryBundleOfItsTable) {
  // Each of these bundles maps to its own name, whether it ends in .vst or .vst3.
  const char* const selfNamed[] = {
      "Kestrel Aria",        "Kestrel Aria SE",     "Kestrel Aria LE",
      "Drumwick",            "Drumwick SE",         "Drumwick Kit",
      "Groovemill",          "Groovemill SE",       "Kestrel Sonora",
      "KestrelOne",          "Kestrel Lumen",       "Kestrel Pulse",
      "Loopmill",            "Beatwick",            "Osterby Vantor",
      "Osterby Prism",       "Osterby Quillet",     "Osterby Sorrel",
      "Osterby Ferrow",      "Osterby Lumask",      "Osterby Tamber",
      "Osterby Grand",       "Osterby Tines",       "Osterby Organ",
      "Osterby Brass Section", "Osterby String Ensemble", "Velmor Tonewheel",
      "Velmor Stage Piano",  "Velmor Voxline",      "Corvel Dusk",
      "Corvel Dawn",         "Corvel Meridian",     "Corvel Bassline",
      "Fennick Drift",       "Fennick Solstice",    "Fennick Ember",
      "Harrowgate Sixfold",  "Harrowgate Mono",     "Harrowgate Tideline",
      "Lindqvist Clavier",   "Lindqvist Celesta",   "Lindqvist Harp",
      "Marrow Atmos",        "Marrow Pulsar",       "Marrow Nebula",
      "Quillon Facet",       "Quillon Loom",        "Quillon Lattice",
      "Saltmarsh Heron",     "Saltmarsh Plover",    "Tidewater Bass",
      "Tidewater Keys",      "Tidewater Drums"};
  const struct {
    const char* bundle;
    std::vector<std::string> names;
  } aliases[] = {
      {"Trilogy VST OSX", {"Trilogy"}},
      {"Minimonsta_VST2Carbon", {"Minimonsta"}},
      {"Nimbus VST OSX", {"Nimbus"}},
      {"Corvel Dusk VST2", {"Corvel Dusk 2"}},
      {"Fennick Drift Universal", {"Fennick Drift UB"}},
      {"Marrow Atmos Carbon", {"Marrow Atmos X"}},
      {"Kestrel Suite LE", {"KestrelOne"}},
      {"Kestrel Suite AI", {"KestrelOne"}},
      {"Kestrel Suite", {"KestrelOne", "Kestrel Lumen", "Kestrel Pulse"}},
  };
  // Ties the two lists to the table's 62 rows, so a table row added or removed must be added here
  // too.
  EXPECT_EQ(std::size(selfNamed) + std::size(aliases), 62u);
  CVSTiPathFinder finder("");
  for (const char* bundle : selfNamed)
    EXPECT_EQ(finder.GetVSTiName(std::string("/p/") + bundle + ".vst"),
              std::vector<std::string>{bundle});
  for (const auto& alias : aliases)
    EXPECT_EQ(finder.GetVSTiName(std::string("/p/") + alias.bundle + ".vst3"), alias.names)
        << alias.bundle;
}

}  // namespace
