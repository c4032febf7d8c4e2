// The text helpers for both widths, and the millisecond timer on a clock the
// test moves.
#include <gtest/gtest.h>

#include "extension/ElapsedTimeChecker.h"
#include "extension/ZenoUseful.h"
#include "shared/clock/Clock.h"

using namespace zeno::ext;
using namespace zeno::ext::Useful;

// Both the narrow and wide overloads replace only the first match, and both accept empty
// replacement text.
TEST(Useful, ReplaceStringChangesOnlyTheFirstOccurrence)
{
    std::string narrow = "a-b-c";
    EXPECT_TRUE(replaceString(narrow, "-", "+"));
    EXPECT_EQ(narrow, "a+b-c");
    std::u16string wide = u"a-b-c";
    EXPECT_TRUE(replaceString(wide, u"-", u""));
    EXPECT_EQ(wide, u"ab-c");

    struct Refused {
        const char* what;
        std::string text;
        const char* from;
        const char* to;
    };
    // Each refused case must return false and leave the text unchanged, including an empty search
    // text and one that is absent.
    const Refused refused[] = {
        {"empty text", "", "a", "b"}, {"null from", "abc", nullptr, "b"}, {"null to", "abc", "a", nullptr},
        {"empty from", "abc", "", "b"}, {"absent", "abc", "x", "b"},
    };
    for (const auto& r : refused) {
        std::string text = r.text;
        EXPECT_FALSE(replaceString(text, r.from, r.to)) << r.what;
        EXPECT_EQ(text, r.text) << r.what;
    }
}

TEST(Useful, RemoveSpaces)
{
    // Each tuple is input, leadingOnly and expected. With false every space goes, and with true
    // only the leading ones, so " a b " gives "ab" or "a b ". Each case also runs on the wide
    // overload through getTString.
    const std::tuple<const char*, bool, const char*> cases[] = {
        {" a b ", false, "ab"}, {" a b ", true, "a b "}, {"   ", false, ""}, {"   ", true, ""},
        {"  a", false, "a"},    {"ab", false, "ab"},     {"", false, ""},
    };
    for (const auto& [in, leadingOnly, out] : cases) {
        std::string narrow = in;
        removeSpaceFromString(narrow, leadingOnly);
        EXPECT_EQ(narrow, out) << '"' << in << '"' << leadingOnly;
        std::u16string wide = getTString(in);
        removeSpaceFromString(wide, leadingOnly);
        EXPECT_EQ(wide, getTString(out)) << '"' << in << '"' << leadingOnly;
    }
}

TEST(Useful, ComparisonsAndCase)
{
    // A null pointer lowers to the empty string.
    EXPECT_EQ(getLowerCaseString("AbC \xC3\x84Z"), "abc \xC3\x84z") << "only A to Z are lowered";
    EXPECT_EQ(getLowerCaseString(u"\u00C4BC"), u"\u00C4bc");
    EXPECT_EQ(getLowerCaseString(static_cast<const char*>(nullptr)), "");

    // The third argument turns on case-insensitive comparison. A null string never equals anything
    // here, not even the empty string.
    EXPECT_TRUE(isSameString("Mixer", "mixer", true));
    EXPECT_FALSE(isSameString("Mixer", "mixer", false));
    EXPECT_FALSE(isSameString(static_cast<const char*>(nullptr), "", true));
    EXPECT_TRUE(isSameString(u"Synth", u"SYNTH", true));

    // Containment is a substring test with the same case switch. A null text is not a match even
    // for an empty search text.
    EXPECT_TRUE(isContainedInString("Velmor Zeno Series Port2", "zeno series port2", true));
    EXPECT_FALSE(isContainedInString("Velmor Zeno Series Port2", "zeno series port2", false));
    EXPECT_FALSE(isContainedInString(static_cast<const char16_t*>(nullptr), u"", false));
    EXPECT_TRUE(isContainedInString(u"EQ - EQ1", u"EQ1", false));
}

TEST(Useful, NumbersFromText)
{
    // The flag selects hexadecimal: "1A" reads as 0x1A = 26 in hex, but as 1 in decimal, where
    // reading stops at the letter. Null input gives 0.
    EXPECT_EQ(strToL("1A", true), 26);
    EXPECT_EQ(strToL("1A", false), 1);
    EXPECT_EQ(strToL(u"1A", true), 26);
    EXPECT_EQ(strToL(u"-12", false), -12);
    EXPECT_EQ(strToL(static_cast<const char*>(nullptr), true), 0);
    EXPECT_EQ(strToL(static_cast<const char16_t*>(nullptr), false), 0);
}

TEST(Useful, ConversionsBetweenWidths)
{
    // G r u-umlaut s s e, blank, euro sign, G clef (outside the BMP).
    const std::u16string wide = u"Gr\u00FC\u00DFe \u20AC\U0001D11E";
    // The narrow text is the UTF-8 form of the wide one. The last character takes a surrogate pair
    // in UTF-16 and four bytes in UTF-8.
    const std::string narrow = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\xF0\x9D\x84\x9E";
    EXPECT_EQ(getCString(wide), narrow);
    EXPECT_EQ(getTString(narrow), wide);

    // An unpaired high surrogate turns into "?" when narrowed. Invalid, overlong or cut-off UTF-8
    // turns into U+FFFD when widened, one for each byte in these cases.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    EXPECT_EQ(getCString(lone), "a?b");
    EXPECT_EQ(getTString("a\xFF" "b"), u"a\uFFFDb");
    EXPECT_EQ(getTString("\xC0\x80"), u"\uFFFD\uFFFD") << "overlong form";
    EXPECT_EQ(getTString("\xE2\x82"), u"\uFFFD\uFFFD") << "cut sequence";
    EXPECT_EQ(getCString(static_cast<const char16_t*>(nullptr)), "");
    EXPECT_EQ(getTString(static_cast<const char*>(nullptr)), u"");

    // Null input does not count as ASCII.
    EXPECT_TRUE(isASCIIString("Volume"));
    EXPECT_FALSE(isASCIIString("Gr\xC3\xBC"));
    EXPECT_FALSE(isASCIIString(u"\u00FC"));
    EXPECT_FALSE(isASCIIString(static_cast<const char*>(nullptr)));
}

// A match needs a non-null message and prefix, a prefix length above 0, and a message at least as
// long as the prefix. The shifted message has enough bytes but fails on content.
TEST(Useful, SysExPrefixNeverReadsPastTheMessage)
{
    const std::uint8_t prefix[] = {0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01};
    const std::uint8_t message[] = {0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x50, 0x00, 0xF7};
    EXPECT_TRUE(isSysExMessage(message, sizeof message, prefix, 6));
    EXPECT_FALSE(isSysExMessage(message, 5, prefix, 6)) << "message shorter than the prefix";
    EXPECT_FALSE(isSysExMessage(message + 1, 8, prefix, 6));
    EXPECT_FALSE(isSysExMessage(message, sizeof message, prefix, 0));
    EXPECT_FALSE(isSysExMessage(nullptr, 9, prefix, 6));
    EXPECT_FALSE(isSysExMessage(message, 9, nullptr, 6));
}

namespace {
// A time source whose every read fails, used for the timer's error paths.
class FailingClock final : public TimeSource {
public:
    bool currentTimeMs(std::int64_t&) const override { return false; }
};
} // namespace

TEST(ElapsedTimeChecker, PassesAtTheIntervalOnTheDrivenClock)
{
    // The clock starts at 10 s and moves only when advanceMs is called, so the first base reads
    // 10000 ms and the 50 ms boundary is exact.
    zeno::ManualClock clock(std::chrono::seconds(10));
    const ClockTimeSource time(clock);
    CElapsedTimeChecker timer;
    EXPECT_TRUE(timer.IsBaseTimeReset());
    ASSERT_TRUE(timer.UpdateBaseTime(&time));
    EXPECT_EQ(timer.BaseTime(), 10000);

    clock.advanceMs(49);
    // 49 ms is short of 50, so this answers false, and although an update is asked for, the base
    // stays at 10000.
    EXPECT_FALSE(timer.IsPassed(&time, 0, 50, true));
    clock.advanceMs(1);
    // Exactly 50 ms counts as passed.
    EXPECT_TRUE(timer.IsPassed(&time, 0, 50, false));
    EXPECT_EQ(timer.BaseTime(), 10000) << "no update asked";
    // With an update asked for, the base moves to the current 10050, so right afterwards a 1 ms
    // interval has not passed while a 0 ms interval already has.
    EXPECT_TRUE(timer.IsPassed(&time, 0, 50, true));
    EXPECT_EQ(timer.BaseTime(), 10050);
    EXPECT_FALSE(timer.IsPassed(&time, 0, 1, false));
    EXPECT_TRUE(timer.IsPassed(&time, 0, 0, false));
}

TEST(ElapsedTimeChecker, BackwardsClockNegativeIntervalAndMissingClock)
{
    CElapsedTimeChecker timer;
    // SetBaseTime sets a base without any clock. With a null source, IsPassed takes its second
    // argument as the current time.
    timer.SetBaseTime(5000);
    // A time of 4000, before the 5000 base, counts as passed even against a 100000 ms interval,
    // and the update drops the base to 4000.
    EXPECT_TRUE(timer.IsPassed(nullptr, 4000, 100000, true)) << "time went backwards";
    EXPECT_EQ(timer.BaseTime(), 4000);
    // 99 ms after the 4000 base is short of 100, while 100 ms passes.
    EXPECT_FALSE(timer.IsPassed(nullptr, 4099, 100, false)) << "the given time stands in for the clock";
    EXPECT_TRUE(timer.IsPassed(nullptr, 4100, 100, false));
    // With a negative interval the answer is false here, even 5999 ms after the base.
    EXPECT_FALSE(timer.IsPassed(nullptr, 9999, -1, true)) << "negative interval";

    const FailingClock failing;
    // A source that fails to read makes IsPassed answer false and keep the base at 4000. The given
    // time is used only when the source is null.
    EXPECT_FALSE(timer.IsPassed(&failing, 9999, 0, true));
    EXPECT_EQ(timer.BaseTime(), 4000);
    EXPECT_FALSE(timer.UpdateBaseTime(&failing));
    EXPECT_FALSE(timer.UpdateBaseTime(nullptr));
    std::int64_t now = -1;
    // With no source, GetCurrentTime reports failure.
    EXPECT_FALSE(CElapsedTimeChecker::GetCurrentTime(nullptr, now));
    // After ResetBaseTime the timer reports a reset base again, as a new one does.
    timer.ResetBaseTime();
    EXPECT_TRUE(timer.IsBaseTimeReset());
}
