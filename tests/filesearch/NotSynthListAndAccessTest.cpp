// The plug-in search on trees it cannot fully read, and on a not-instrument
// list that was not written by us.

#include "TempTree.h"
#include "shared/filesearch/VSTiPathFinder.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Takes every permission from a folder for as long as it lives, so that the
// temporary tree can still be removed afterwards.
class Locked {
public:
  explicit Locked(std::string path) : m_path(std::move(path)) {
    std::filesystem::permissions(m_path, std::filesystem::perms::none);
  }
  ~Locked() { std::filesystem::permissions(m_path, std::filesystem::perms::owner_all); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

private:
  std::string m_path;
};

// The test below runs again in this child, as an ordinary user.
constexpr const char* kUnreadableTest = "CVSTiPathFinder.UnreadableFoldersArePassedOver";

TEST(CVSTiPathFinder, UnreadableFoldersArePassedOver) {
  if (::geteuid() == 0) {
    // Root reads every folder whatever its permission bits say, so the
    // check runs in a child without privileges.
    const QString setpriv = "/usr/bin/setpriv";
    if (!QFileInfo(setpriv).isExecutable())
      GTEST_SKIP() << "running as root, where permission bits do not stop reads, and "
                   << setpriv.toStdString() << " (util-linux) is missing to drop privileges";
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                          QFile::symLinkTarget("/proc/self/exe"),
                          QString("--gtest_filter=") + kUnreadableTest});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray printed = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << printed.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << printed.toStdString();
    // Ran and passed there, rather than being skipped.
    EXPECT_TRUE(printed.contains(QByteArray("[       OK ] ") + kUnreadableTest)) << printed.toStdString();
    return;
  }

  TempTree tree;
  const std::string before = tree.add("A.vst3/");
  tree.add("Closed/Hidden.vst3/");
  const std::string closedBundle = tree.add("Closed.vst3/");
  tree.add("Closed.vst3/Contents/Inner.vst3/");
  const std::string after = tree.add("Synths/Z.vst3/");
  const Locked closed(tree.path("Closed"));
  const Locked closedBundleLock(closedBundle);
  std::error_code denied;
  ASSERT_FALSE(std::filesystem::is_directory(tree.path("Closed/Hidden.vst3"), denied)) << "still readable";

  CVSTiPathFinder finder("");
  std::vector<std::string> found;
  EXPECT_TRUE(finder.SearchAllFiles({tree.root()}, &found, false));
  // What cannot be read is passed over quietly and the rest is still found;
  // a bundle that cannot be opened is still a plug-in by its name.
  EXPECT_EQ(Sorted(found), Sorted({before, closedBundle, after}));
}

TEST(CVSTiPathFinder, NotSynthListWrittenByHand) {
  TempTree data;
  TempTree tree;
  // Blank lines, CR LF line ends, trailing blanks and a last line without
  // its line end. A line names a plug-in only when it is the file name
  // exactly: "Crlf.vst3\r" and "Trailing.vst3 " name other files.
  WriteBytes(data.path("NotSynthList.txt"),
             "\n"
             "Crlf.vst3\r\n"
             "Trailing.vst3 \n"
             "\n"
             "   \n"
             "Plain.vst3\n"
             "Last.vst3");
  const std::string crlf = tree.add("Crlf.vst3/");
  const std::string trailing = tree.add("Trailing.vst3/");
  tree.add("Plain.vst3/");
  tree.add("Last.vst3/");
  const std::string kept = tree.add("Kept.vst3/");

  CVSTiPathFinder finder(data.root());
  std::vector<std::string> found;
  EXPECT_TRUE(finder.SearchAllFiles({tree.root()}, &found, false));
  EXPECT_EQ(Sorted(found), Sorted({crlf, trailing, kept}));

  // An entry appended later starts a line of its own: the last name is not
  // lost by being glued to it.
  EXPECT_TRUE(finder.AddNotSynthList(kept));
  EXPECT_EQ(ReadAll(data.path("NotSynthList.txt")),
            "\nCrlf.vst3\r\nTrailing.vst3 \n\n   \nPlain.vst3\nLast.vst3\nKept.vst3\n");
  found.clear();
  EXPECT_TRUE(finder.SearchAllFiles({tree.root()}, &found, false));
  EXPECT_EQ(Sorted(found), Sorted({crlf, trailing}));
}

TEST(CVSTiPathFinder, EmptyNotSynthListGetsNoLeadingLineEnd) {
  TempTree data;
  WriteBytes(data.path("NotSynthList.txt"), "");
  CVSTiPathFinder finder(data.root());
  EXPECT_TRUE(finder.AddNotSynthList("/p/First.vst"));
  EXPECT_EQ(ReadAll(data.path("NotSynthList.txt")), "First.vst\n");
}

// A file name with a line break would put a name of its choosing on the
// list; one with another control character could never be matched again.
// Both are refused, and the list stays as it was.
TEST(CVSTiPathFinder, NamesWithControlCharactersAreNotListed) {
  TempTree data;
  WriteBytes(data.path("NotSynthList.txt"), "Known.vst\n");
  CVSTiPathFinder finder(data.root());
  for (const char* path : {"/p/Evil.vst\nVictim.vst3", "/p/Tab\tName.vst", "/p/Bell\a.vst", "/p/Del\x7f.vst"})
    EXPECT_FALSE(finder.AddNotSynthList(path)) << path;
  EXPECT_EQ(ReadAll(data.path("NotSynthList.txt")), "Known.vst\n");
  // A name outside ASCII is an ordinary name.
  EXPECT_TRUE(finder.AddNotSynthList("/p/Caf\xc3\xa9.vst"));
  EXPECT_EQ(ReadAll(data.path("NotSynthList.txt")), "Known.vst\nCaf\xc3\xa9.vst\n");
}

// The list is replaced whole: no temporary file is left beside it, and a list
// that exists but cannot be read is not replaced by a shorter one.
TEST(CVSTiPathFinder, NotSynthListIsReplacedWhole) {
  TempTree data;
  CVSTiPathFinder finder(data.root());
  EXPECT_TRUE(finder.AddNotSynthList("/p/One.vst"));
  EXPECT_TRUE(finder.AddNotSynthList("/p/Two.vst3"));
  EXPECT_EQ(ReadAll(data.path("NotSynthList.txt")), "One.vst\nTwo.vst3\n");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(data.root()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"NotSynthList.txt"});

  if (::geteuid() != 0) {
    // (root reads every file, so this half needs an ordinary user)
    std::filesystem::permissions(data.path("NotSynthList.txt"), std::filesystem::perms::none);
    EXPECT_TRUE(finder.AddNotSynthList("/p/Three.vst"));
    std::filesystem::permissions(data.path("NotSynthList.txt"), std::filesystem::perms::owner_read);
    EXPECT_EQ(ReadAll(data.path("NotSynthList.txt")), "One.vst\nTwo.vst3\n");
  }
}

}  // namespace
