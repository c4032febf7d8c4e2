// Reading the info finder's output file.

#include "ScanSupport.h"
#include "editor/vstidb/ToolOutput.h"

#include <gtest/gtest.h>

namespace {

using scantest::parameterLines;
using scantest::writeFile;

// Each case is a file the tool might leave, whether reading it should report the counts as unmet
// (cutShort), and the instruments expected to survive.
struct OutputCase {
    const char* what;
    QByteArray file;
    bool cutShort;
    // Each kept instrument: its name, then its parameters as "id groups/name".
    QList<QStringList> instruments;
};

// gtest prints a parameter through PrintTo, so a failure names the case by its label instead of
// dumping its bytes.
void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.what; }

class ReadToolOutput : public ::testing::TestWithParam<OutputCase> {};

// The file holds a count of instruments, then for each a name and a count of parameters, and for
// each parameter an id, a name and a count of groups followed by the group names; the first case
// reads as Lead, with Bypass and Filter/Main/Cutoff, then Pad with none.
TEST_P(ReadToolOutput, KeepsCompleteRecordsOnly)
{
    const OutputCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    writeFile(path, c.file);
    const vstidb::ToolOutput output = vstidb::readToolOutput(path);
    EXPECT_TRUE(output.readable);
    EXPECT_EQ(output.cutShort, c.cutShort);
    QList<QStringList> got;
    // Each instrument is flattened to its name followed by its parameter lines, so whole records
    // compare in one expectation.
    for (const auto& instrument : output.instruments) got.append(QStringList{instrument.name} + parameterLines(instrument));
    EXPECT_EQ(got, c.instruments);
}

// An id is written as a leading 0 and eight hex digits of the number read, taken as unsigned: 4201
// gives 000001069 and -1 gives 0ffffffff. A record that stops early is dropped, and the records
// before it stay.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadToolOutput,
    ::testing::Values(
        OutputCase{"two instruments with groups",
                   "2\nLead\n2\n10004202\nBypass\n0\n4201\nCutoff\n2\nFilter\nMain\nPad\n0\n",
                   false,
                   {{"Lead", "00098a6ea Bypass", "000001069 Filter/Main/Cutoff"}, {"Pad"}}},
        OutputCase{"numbers as unsigned 32-bit, lines trimmed",
                   "1\n  Wide  \n3\n-1\nAll Ones\n0\n-2147483648\n Low \n0\n2147483647\nHigh\n0",
                   false,
                   {{"Wide", "0ffffffff All Ones", "080000000 Low", "07fffffff High"}}},
        OutputCase{"Generic and empty names are read and dropped",
                   "3\nGeneric\n1\n4201\nA\n0\n   \n0\nKept\n0\n", false, {{"Kept"}}},
        OutputCase{"the second record cut short", "2\nFirst\n1\n4201\nA\n0\nSecond\n2\n4201\nB\n0\n", true,
                   {{"First", "000001069 A"}}},
        OutputCase{"a number that does not parse", "1\nBroken\n1\nforty\nA\n0\n", true, {}},
        OutputCase{"a count that cannot be read", "many\n", true, {}},
        OutputCase{"no instruments", "0\n", false, {}},
        OutputCase{"a negative instrument count", "-5\nIgnored\n", false, {}},
        OutputCase{"negative parameter and group counts read as none",
                   "1\nNeg\n-3\n", false, {{"Neg"}}},
        // Counts far beyond what the file holds end with the file: nothing
        // is sized or looped over by them.
        OutputCase{"a huge instrument count", "2147483647\nOnly\n0\n", true, {{"Only"}}},
        OutputCase{"a huge parameter count", "1\nBig\n2147483647\n4201\nA\n0\n", true, {}},
        OutputCase{"a huge group count", "1\nBig\n1\n4201\nA\n2147483647\nG\n", true, {}},
        // Control characters would make the database unreadable: they become
        // blanks, as the tool writes them.
        OutputCase{"control characters and bytes outside ASCII",
                   QByteArray("1\nBell\aTab\tName\x7f\n1\n4201\n\x1b[31mRed\xc3\xa9\n1\nG\x01roup\n"), false,
                   {{"Bell Tab Name", "000001069 G roup/[31mRed"}}},
        OutputCase{"a line longer than the tool writes", "1\n" + QByteArray(5000, 'x') + "\n0\n", true, {}}),
    [](const auto& info) {
        // gtest accepts only letters, digits and underscores in parameter names, so every other
        // character of the label becomes an underscore.
        std::string name;
        for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// A file holding just 0 reads as no instruments; a missing or empty file is not readable at all.
TEST(ReadToolOutputFile, MissingOrEmptyIsNotReadable)
{
    QTemporaryDir dir;
    EXPECT_FALSE(vstidb::readToolOutput(dir.filePath("missing.txt")).readable);
    writeFile(dir.filePath("empty.txt"), "");
    EXPECT_FALSE(vstidb::readToolOutput(dir.filePath("empty.txt")).readable);
}

} // namespace
