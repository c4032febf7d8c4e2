/*
 * Checks CFileSearch in two layers: its static path helpers on fixed strings, and its keyword and
 * ignorable-folder registries driving SearchFiles over real temporary trees built with TempTree. A
 * search needs its keywords registered first; SearchFiles then fills one path list per keyword,
 * read back through GetNumberOfPaths and GetPath. ResetAll empties both the keywords and the
 * ignorable folders. The tree tests pin the limits the search keeps: entries below depth 20, paths
 * shorter than 1024 characters, at most 1024 paths per keyword, and symbolic-link cycles that end.
 */
#include "TempTree.h"
#include "shared/filesearch/FileSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A path splits only when it holds a '/', unless wholeIsName lets a bare name through; the folder
// keeps its trailing slash. An extension needs text on both sides of the last dot, so ".hidden"
// and "Foo." keep the dot in the name and get an empty extension. ":Foo.vst" has no slash and
// fails.
TEST(CFileSearch, SplitPath) {
  const struct {
    std::string path;
    bool wholeIsName;
    bool ok;
    std::string dir, name, ext;
  } cases[] = {
      {"/a/b/Foo.vst", false, true, "/a/b/", "Foo", ".vst"},
      {"/a/b/Foo", false, true, "/a/b/", "Foo", ""},
      {"/a/.hidden", false, true, "/a/", ".hidden", ""},
      {"/a/b/Foo.", false, true, "/a/b/", "Foo.", ""},
      {"/a/b/Foo.bar.vst3", false, true, "/a/b/", "Foo.bar", ".vst3"},
      {"/a/b/", false, true, "/a/b/", "", ""},
      {":Disk/Foo.vst", false, true, ":Disk/", "Foo", ".vst"},
      {":Foo.vst", false, false, "", "", ""},
      {"Foo.vst", false, false, "", "", ""},
      {"Foo.vst", true, true, "", "Foo", ".vst"},
      {"", true, false, "", "", ""},
  };
  for (const auto& c : cases) {
    // The outputs start as "stale" so that each failing case also shows the split clears them to
    // empty instead of leaving old text.
    std::string dir = "stale", name = "stale", ext = "stale";
    EXPECT_EQ(CFileSearch::SplitPath(&c.path, &dir, &name, &ext, c.wholeIsName), c.ok) << c.path;
    EXPECT_EQ(dir, c.dir) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
    EXPECT_EQ(ext, c.ext) << c.path;
  }
  // A null path fails, while null outputs are accepted when the path is valid.
  EXPECT_FALSE(CFileSearch::SplitPath(nullptr, nullptr, nullptr, nullptr, false));
  const std::string path = "/x/Y.vst";
  EXPECT_TRUE(CFileSearch::SplitPath(&path, nullptr, nullptr, nullptr, false));
}

// The result is the name of the last folder above the file; "/Foo.vst" has none, so it fails and
// clears the output.
TEST(CFileSearch, GetDirectoryName) {
  const struct {
    std::string path;
    bool ok;
    std::string out;
  } cases[] = {
      {"/a/b/Foo.vst", true, "b"},
      {"/a/Foo.vst", true, "a"},
      {"/Foo.vst", false, ""},
      {"Foo.vst", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    std::string out = "stale";
    EXPECT_EQ(CFileSearch::GetDirectoryName(&c.path, &out), c.ok) << c.path;
    EXPECT_EQ(out, c.out) << c.path;
  }
  std::string out;
  EXPECT_FALSE(CFileSearch::GetDirectoryName(nullptr, &out));
}

// Only plain ASCII text is lowered: the string with non-ASCII bytes comes back unchanged, even its
// ASCII capitals. A null pointer is accepted.
TEST(CFileSearch, MakeStringAllLower) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"VST", "vst"},
      {"Mixed.Case-1", "mixed.case-1"},
      {"\xC3\x89TUDE VST", "\xC3\x89TUDE VST"},  // unchanged, plain capitals included
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string s = c.in;
    CFileSearch::MakeStringAllLower(&s);
    EXPECT_EQ(s, c.out);
  }
  CFileSearch::MakeStringAllLower(nullptr);
}

// Extensions drop their dot and compare without case, so "vst" duplicates ".VST" and is refused.
// Package types keep their case: "APCS" is new next to "aPcs". The same text may exist once as
// each kind, giving four keywords, indexed 0 to 3.
TEST(CFileSearch, Keywords) {
  CFileSearch search;
  EXPECT_FALSE(search.SetSearchExtension(nullptr));
  EXPECT_FALSE(search.SetSearchPackageType(nullptr));
  EXPECT_TRUE(search.SetSearchExtension(".VST"));
  EXPECT_FALSE(search.SetSearchExtension("vst"));
  EXPECT_TRUE(search.SetSearchPackageType("vst"));  // same text, other kind
  EXPECT_TRUE(search.SetSearchPackageType("aPcs"));
  EXPECT_FALSE(search.SetSearchPackageType("aPcs"));
  EXPECT_TRUE(search.SetSearchPackageType("APCS"));
  EXPECT_EQ(search.GetNumberOfSearchKeywords(), 4);

  // The boolean picks the kind, true meaning extension. The extension lookup also strips the dot
  // and ignores case, while the package lookup does not.
  EXPECT_EQ(search.GetKeywordIndex(".Vst", true), 0);
  EXPECT_EQ(search.GetKeywordIndex("vst", false), 1);
  EXPECT_EQ(search.GetKeywordIndex("apcs", false), -1);
  EXPECT_EQ(search.GetKeywordIndex(nullptr, true), -1);

  std::string out;
  EXPECT_TRUE(search.GetSearchExtension(0, &out));
  EXPECT_EQ(out, "vst");
  // Asking for index 1, a package type, as an extension fails and clears the output.
  EXPECT_FALSE(search.GetSearchExtension(1, &out));
  EXPECT_EQ(out, "");
  EXPECT_TRUE(search.GetSearchPackageType(2, &out));
  EXPECT_EQ(out, "aPcs");
  EXPECT_FALSE(search.GetSearchPackageType(0, &out));
  EXPECT_FALSE(search.GetSearchPackageType(4, &out));
  EXPECT_FALSE(search.GetSearchExtension(0, nullptr));
  // A keyword that exists but was never searched has 0 paths; an index past the end gives -1.
  EXPECT_EQ(search.GetNumberOfPaths(0), 0);
  EXPECT_EQ(search.GetNumberOfPaths(4), -1);
  EXPECT_EQ(search.GetPath(0, 0), "");

  // Removing index 0 shifts the rest down, so three keywords remain (0 to 2) and index 3 is gone.
  EXPECT_TRUE(search.RemoveSearchKeywordAndPaths(0));
  EXPECT_FALSE(search.RemoveSearchKeywordAndPaths(3));
  EXPECT_EQ(search.GetKeywordIndex("vst", true), -1);
  search.ResetAll();
  EXPECT_EQ(search.GetNumberOfSearchKeywords(), 0);
}

// A trailing slash is dropped on storing ("/a/Reverb"). Duplicates are kept, so removing index 1
// leaves one entry and a second removal fails.
TEST(CFileSearch, IgnorableFolders) {
  CFileSearch search;
  EXPECT_FALSE(search.SetIgnorableDirPath(nullptr));
  EXPECT_FALSE(search.SetIgnorableDirPath(""));
  EXPECT_TRUE(search.SetIgnorableDirPath("/a/Reverb/"));
  EXPECT_TRUE(search.SetIgnorableDirPath("/a/Reverb"));  // no duplicate check
  EXPECT_EQ(search.GetNumberOfIgnorableDirPaths(), 2);
  std::string out;
  EXPECT_TRUE(search.GetIgnorableDirPath(0, &out));
  EXPECT_EQ(out, "/a/Reverb");
  EXPECT_FALSE(search.GetIgnorableDirPath(2, &out));
  EXPECT_TRUE(search.RemoveIgnorableDirPath(1));
  EXPECT_FALSE(search.RemoveIgnorableDirPath(1));
  search.ResetAll();
  EXPECT_EQ(search.GetNumberOfIgnorableDirPaths(), 0);
}

// Depths 0 to 19 are accepted, while 20 and negative depths are not. Paths of up to 1023
// characters pass; 1024 does not.
TEST(CFileSearch, IsOKToKeepSearching) {
  CFileSearch search;
  const std::string longest(1023, 'a');
  const std::string tooLong(1024, 'a');
  const struct {
    const char* path;
    long depth;
    bool ok;
  } cases[] = {
      {"/a", 0, true},   {"/a", 19, true},           {"/a", 20, false},
      {"/a", -1, false}, {nullptr, 0, false},        {longest.c_str(), 0, true},
      {tooLong.c_str(), 0, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(search.IsOKToKeepSearching(c.path, c.depth), c.ok) << c.depth;
}

// Sorts the filed paths so comparisons do not depend on the order the directory listing returned
// them.
std::vector<std::string> PathsOf(const CFileSearch& search, long keyword) {
  std::vector<std::string> paths;
  for (long i = 0; i < search.GetNumberOfPaths(keyword); ++i) paths.push_back(search.GetPath(keyword, i));
  std::sort(paths.begin(), paths.end());
  return paths;
}

// A folder named like a match is filed as a bundle and still entered, so Inner.VST inside it is
// found, the extension compared without case. Bar.vst3 and Readme.txt do not match "vst".
TEST(CFileSearch, FilesAndBundleFoldersAreFiledAndFoldersSearched) {
  TempTree tree;
  const std::string bundle = tree.add("Synths/Foo.vst/");
  const std::string inner = tree.add("Synths/Foo.vst/Contents/Inner.VST");
  const std::string file = tree.add("Bar.vst");
  tree.add("Bar.vst3");
  tree.add("Readme.txt");
  CFileSearch search;
  search.SetSearchExtension("vst");
  EXPECT_TRUE(search.SearchFiles(tree.root().c_str(), 0, false));
  EXPECT_EQ(PathsOf(search, 0), (std::vector<std::string>{file, bundle, inner}));
}

// With skip set, the second Foo.vst is dropped. The "vst3" keyword keeps its own list, so
// b/Foo.vst3 is filed either way. The root is also given with a trailing slash here.
TEST(CFileSearch, SameNameIsFiledOnceWhenAsked) {
  TempTree tree;
  tree.add("a/Foo.vst");
  tree.add("b/Foo.vst");
  tree.add("b/Foo.vst3");
  for (const bool skip : {true, false}) {
    CFileSearch search;
    search.SetSearchExtension("vst");
    search.SetSearchExtension("vst3");
    EXPECT_TRUE(search.SearchFiles((tree.root() + "/").c_str(), 0, skip));
    EXPECT_EQ(search.GetNumberOfPaths(0), skip ? 1 : 2);
    EXPECT_EQ(search.GetNumberOfPaths(1), 1);  // names are compared per keyword
  }
}

// A null, empty or missing path fails, and so does a file given in place of a folder. A start
// already at depth 20 succeeds but files nothing.
TEST(CFileSearch, FolderThatCannotBeSearched) {
  TempTree tree;
  const std::string file = tree.add("File.vst");
  CFileSearch search;
  search.SetSearchExtension("vst");
  EXPECT_FALSE(search.SearchFiles(nullptr, 0, true));
  EXPECT_FALSE(search.SearchFiles("", 0, true));
  EXPECT_FALSE(search.SearchFiles(tree.path("missing").c_str(), 0, true));
  EXPECT_FALSE(search.SearchFiles(file.c_str(), 0, true));
  EXPECT_TRUE(search.SearchFiles(tree.root().c_str(), 20, true));  // beyond the limit: nothing
  EXPECT_EQ(search.GetNumberOfPaths(0), 0);
}

// Each level N holds LN.vst at depth N.
TEST(CFileSearch, DepthLimit) {
  TempTree tree;
  // Levels 1..21 below the root: d1/d2/.../d21, each level with a match.
  std::string relative;
  for (int level = 1; level <= 21; ++level) {
    relative += 'd';
    relative += std::to_string(level) + "/";
    tree.add(relative + "L" + std::to_string(level) + ".vst");
  }
  CFileSearch search;
  search.SetSearchExtension("vst");
  EXPECT_TRUE(search.SearchFiles(tree.root().c_str(), 0, false));
  // Entries at depth 0..19 are examined: L1 (depth 1) .. L19 (depth 19).
  const auto paths = PathsOf(search, 0);
  EXPECT_EQ(paths.size(), 19u);
  const auto filed = [&](int level) {
    return std::any_of(paths.begin(), paths.end(), [&](const std::string& p) {
      return p.ends_with("/L" + std::to_string(level) + ".vst");
    });
  };
  EXPECT_TRUE(filed(19));
  EXPECT_FALSE(filed(20));
  EXPECT_FALSE(filed(21));
}

// 1030 matching files, but the list stops at 1024.
TEST(CFileSearch, CountLimit) {
  TempTree tree;
  for (int i = 0; i < 1030; ++i) tree.add("many/P" + std::to_string(i) + ".vst");
  CFileSearch search;
  search.SetSearchExtension("vst");
  EXPECT_TRUE(search.SearchFiles(tree.root().c_str(), 0, false));
  EXPECT_EQ(search.GetNumberOfPaths(0), 1024);
}

// Links back to the root and to their own folder do not loop the search. The link to a folder
// outside the tree is followed, and its file is filed under the link's path.
TEST(CFileSearch, SymbolicLinkCyclesEnd) {
  TempTree tree;
  const std::string own = tree.add("Synths/Own.vst");
  tree.link("Synths/Loop", tree.root());       // back up to the root
  tree.link("Synths/Self", tree.path("Synths"));
  TempTree outside;
  outside.add("Elsewhere.vst");
  tree.link("Linked", outside.root());         // a linked folder outside the tree
  CFileSearch search;
  search.SetSearchExtension("vst");
  EXPECT_TRUE(search.SearchFiles(tree.root().c_str(), 0, false));
  EXPECT_EQ(PathsOf(search, 0),
            (std::vector<std::string>{tree.path("Linked/Elsewhere.vst"), own}));
}

// The ignorable folder, given with a trailing slash, is neither filed as a bundle nor entered. An
// ignorable path that does not exist changes nothing.
TEST(CFileSearch, IgnorableFolderIsNeitherFiledNorSearched) {
  TempTree tree;
  tree.add("Reverb.vst/Hall.vst");
  const std::string kept = tree.add("Synth.vst");
  CFileSearch search;
  search.SetSearchExtension("vst");
  search.SetIgnorableDirPath((tree.path("Reverb.vst") + "/").c_str());
  search.SetIgnorableDirPath(tree.path("Missing").c_str());
  EXPECT_TRUE(search.SearchFiles(tree.root().c_str(), 0, false));
  EXPECT_EQ(PathsOf(search, 0), std::vector<std::string>{kept});
}

}  // namespace
