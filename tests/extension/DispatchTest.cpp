// What the extension core is handed for each message that reaches it, and
// what it ignores. Messages are written out byte by byte here, not built by
// the code under test.

#include "extension/ExtensionTrace.h"
#include "extension/NexaDispatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace zeno::ext;

namespace {

using Bytes8 = std::vector<std::uint8_t>;

// The three headers differ only in their third or fifth byte. In the cases below, only messages
// starting with kRcv are dispatched.
const Bytes8 kRcv{0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01};
const Bytes8 kReq{0xF0, 0x43, 0x30, 0x7F, 0x19, 0x01};
const Bytes8 kSnd{0xF0, 0x43, 0x10, 0x7F, 0x17, 0x01};

// Appends the type bytes, the text's bytes and the tail to a copy of header, then F7 unless f7 is
// false. For example, msg(kRcv, {0x56, 0x00}, "", {0x01}) is the 6 header bytes followed by 56 00
// 01 F7, 10 bytes in all.
Bytes8 msg(const Bytes8& header, std::initializer_list<int> type, const std::string& text,
           std::initializer_list<int> tail, bool f7 = true)
{
    Bytes8 m = header;
    for (int b : type)
        m.push_back(static_cast<std::uint8_t>(b));
    m.insert(m.end(), text.begin(), text.end());
    for (int b : tail)
        m.push_back(static_cast<std::uint8_t>(b));
    if (f7)
        m.push_back(0xF7);
    return m;
}

std::string repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

struct DispatchCase {
    const char* what;
    Bytes8 message;
    // When line is null, the message must be rejected and no handler may run.
    const char* line; // nullptr: ignored
};

std::vector<DispatchCase> cases()
{
    // Twelve nine-character identifiers make 108 bytes. After 6 header bytes and 2 type bytes, F7
    // lands at index 116. The expected line shows the sixth identifier, "300000000", coming out as
    // 200000000.
    const std::string ids = "100000401" "100001069" "100000001" "0000004D2" "200000000" "300000000" +
                            repeat("100000401", 6);
    return {
        {"template name, blanks dropped", msg(kRcv, {0x50, 0x00}, "Piano       ", {}), "templateName Piano"},
        {"template name one byte short", msg(kRcv, {0x50, 0x00}, "Piano      ", {}), nullptr},
        {"template name with byte >= 0x80", msg(kRcv, {0x50, 0x00}, "Pian\xC3\xA9      ", {}), nullptr},
        {"all identifiers", msg(kRcv, {0x51, 0x00}, ids, {}),
         "allParamIDs 100000401 100001069 100000001 0000004D2 200000000 200000000 100000401 100000401 "
         "100000401 100000401 100000401 100000401"},
        {"all identifiers, byte 116 not F7", msg(kRcv, {0x51, 0x00}, ids, {0x00}, false), nullptr},
        {"one identifier, knob 3", msg(kRcv, {0x33, 0x00}, "100000401", {}), "paramID 3 100000401"},
        {"one identifier, knob 12 passes the filter but is dropped", msg(kRcv, {0x3C, 0x00}, "100000401", {}),
         nullptr},
        {"one identifier, sign in the digits", msg(kRcv, {0x30, 0x00}, "1-0000401", {}), "paramID 0 200000000"},
        {"remote mode on", msg(kRcv, {0x56, 0x00}, "", {0x01}), "remoteMode on"},
        {"remote mode other value", msg(kRcv, {0x56, 0x00}, "", {0x00}), nullptr},
        {"catch reset, one knob skipped", msg(kRcv, {0x64, 0x00}, "", {2, 10, 20, 0x80, 127}),
         "catchReset 2 10 20 -1 127"},
        {"knob position", msg(kRcv, {0x35, 0x41}, "", {127}), "knobPosition 5 127"},
        {"knob position for index 12", msg(kRcv, {0x3C, 0x41}, "", {1}), nullptr},
        {"knob position without F7", msg(kRcv, {0x35, 0x41}, "", {127}, false), nullptr},
        {"extension running (internal)", msg(kRcv, {0x56, 0x01}, "", {}), "extensionRunning"},
        {"request header", msg(kReq, {0x50, 0x00}, "Piano       ", {}), nullptr},
        {"to-keyboard header", msg(kSnd, {0x50, 0x00}, "Piano       ", {}), nullptr},
        {"unknown type", msg(kRcv, {0x57, 0x00}, "", {0x01}), nullptr},
        {"header only", Bytes8{0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01}, nullptr},
        {"empty", Bytes8{}, nullptr},
    };
}

} // namespace

TEST(CoreDispatch, HandsEachWellFormedMessageToItsHandlerAndIgnoresTheRest)
{
    for (const auto& c : cases()) {
        std::vector<std::string> lines;
        TracingHandlers handlers([&](const std::string& line) { lines.push_back(line); });
        // Each case gets its own line list and handlers. A case counts as dispatched exactly when
        // it produces one trace line.
        const bool dispatched = DispatchCoreMessage(c.message, handlers);
        if (c.line != nullptr) {
            EXPECT_TRUE(dispatched) << c.what;
            EXPECT_EQ(lines, std::vector<std::string>{c.line}) << c.what;
        } else {
            EXPECT_FALSE(dispatched) << c.what;
            EXPECT_TRUE(lines.empty()) << c.what;
        }
    }
}

TEST(ExtensionTraceFile, WritesOneFlushedLinePerCallAndNothingWithoutAPath)
{
    const std::string path = testing::TempDir() + "extension-trace.txt";
    // Removed first so that lines from an earlier run cannot satisfy the checks.
    std::remove(path.c_str());
    {
        ExtensionTrace trace(path);
        ASSERT_TRUE(trace.isOpen());
        trace.line("knobPosition 5 127");
        // Flushed already: a reader sees it while the trace stays open.
        std::ifstream in(path);
        std::string first;
        std::getline(in, first);
        EXPECT_EQ(first, "knobPosition 5 127");
        trace.line("remoteMode on");
    }
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    EXPECT_EQ(lines, (std::vector<std::string>{"knobPosition 5 127", "remoteMode on"}));

    // An empty path opens no file, and line() on it must simply do nothing.
    ExtensionTrace none{std::string()};
    EXPECT_FALSE(none.isOpen());
    none.line("ignored");
}
