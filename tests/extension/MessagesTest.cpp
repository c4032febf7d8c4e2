// The message set byte for byte: every expected message is written out here
// from the message tables, never produced by the builders under test.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "extension/ZenoMessages.h"

using namespace zeno::ext;

namespace {

// "F0 43 …" as bytes.
Message hex(std::string_view text)
{
    Message out;
    // Reads each pair of characters as one hex byte and skips spaces, so each byte's two digits
    // must stay together.
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
        i += 2;
    }
    return out;
}

// Header and type bytes in hex, a body written as text, then F7.
Message withText(std::string_view head, std::string_view body, std::string_view tail = "F7")
{
    // The tail is hex too, so a value message can end with its catch flag and position before F7.
    Message out = hex(head);
    out.insert(out.end(), body.begin(), body.end());
    const Message end = hex(tail);
    out.insert(out.end(), end.begin(), end.end());
    return out;
}

std::string show(const Message& m)
{
    std::string out;
    // Room for two hex digits, a space and the terminating zero.
    char buf[4];
    for (auto b : m) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        out += buf;
    }
    return out;
}

} // namespace

// An expected value of nullopt means the builder must refuse its input.
struct BuildCase {
    const char* what;
    std::function<std::optional<Message>()> build;
    std::optional<Message> expected;
};

// Every message starts with F0 43 10 7F. Then comes 17 for messages to the keyboard or 19
// otherwise, then 01, a type byte and a sub-code. For per-knob messages the type byte is 0x30 plus
// the knob, so knob 3 gives 33 and knob 11 gives 3B; knobs 12 and -1 are refused. Text fields have
// fixed widths and are padded with spaces or cut: 12 for instrument and template names, 24 for
// parameter names, 8 for values.
TEST(Messages, EveryBuilderIsByteExact)
{
    // Text bytes of 0x80 or more become dashes, and so does everything after the first such byte.
    // "ab", the three-byte sign and "cd" give "ab", five dashes and one space to fill 8. A knob
    // position is 41 and the position byte, with 16368 giving 7F. In a catch reset, 0xFF marks a
    // skipped knob and is sent as 80.
    const BuildCase cases[] = {
        {"instrument name padded", [] { return BuildVstiNameMessage("Grand Piano"); },
         withText("F0 43 10 7F 17 01 50 00", "Grand Piano ")},
        {"instrument name cut to 12", [] { return BuildVstiNameMessage("Electric Grand Piano"); },
         withText("F0 43 10 7F 17 01 50 00", "Electric Gra")},
        {"parameter name", [] { return BuildParamNameMessage(3, "Cutoff"); },
         withText("F0 43 10 7F 17 01 33 09", "Cutoff                  ")},
        {"parameter name, two-byte letter after seven", [] { return BuildParamNameMessage(0, "Cafe au\xC3\xA9"); },
         withText("F0 43 10 7F 17 01 30 09", "Cafe au--               ")},
        {"parameter name of 30 characters", [] { return BuildParamNameMessage(11, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"); },
         withText("F0 43 10 7F 17 01 3B 09", "ABCDEFGHIJKLMNOPQRSTUVWX")},
        {"parameter name knob 12", [] { return BuildParamNameMessage(12, "X"); }, std::nullopt},
        {"parameter name knob -1", [] { return BuildParamNameMessage(-1, "X"); }, std::nullopt},
        {"parameter value with catch", [] { return BuildParamValueMessage(11, "-6.0 dB", 1, 100); },
         withText("F0 43 10 7F 17 01 3B 21", "-6.0 dB ", "01 64 F7")},
        {"parameter value caught", [] { return BuildParamValueMessage(4, "On", 0, 0); },
         withText("F0 43 10 7F 17 01 34 21", "On      ", "00 00 F7")},
        {"value with a sign past 0x80 covers the rest with dashes",
         [] { return BuildParamValueMessage(2, "ab\xE2\x88\x9E" "cd", 0, 127); },
         withText("F0 43 10 7F 17 01 32 21", "ab----- ", "00 7F F7")},
        {"value text cut to 8", [] { return BuildParamValueMessage(1, "123456789", 1, 5); },
         withText("F0 43 10 7F 17 01 31 21", "12345678", "01 05 F7")},
        {"value knob 12", [] { return BuildParamValueMessage(12, "1", 0, 0); }, std::nullopt},
        {"program-change mode on", [] { return BuildPcModeMessage(true); }, hex("F0 43 10 7F 17 01 63 00 01 F7")},
        {"program-change mode off", [] { return BuildPcModeMessage(false); }, hex("F0 43 10 7F 17 01 63 00 00 F7")},
        {"running, to the keyboard", [] { return BuildExtStateMessage(Direction::ToKeyboard); },
         hex("F0 43 10 7F 17 01 56 01 F7")},
        {"running, internal", [] { return BuildExtStateMessage(Direction::Internal); },
         hex("F0 43 10 7F 19 01 56 01 F7")},
        {"knob position top", [] { return BuildKnobPositionMessage(5, 16368); }, hex("F0 43 10 7F 19 01 35 41 7F F7")},
        {"knob position middle", [] { return BuildKnobPositionMessage(0, 8192); }, hex("F0 43 10 7F 19 01 30 41 40 F7")},
        {"knob position out of range", [] { return BuildKnobPositionMessage(0, 16369); }, std::nullopt},
        {"knob position knob 12", [] { return BuildKnobPositionMessage(12, 0); }, std::nullopt},
        {"template name", [] { return BuildTemplateNameMessage("Generic"); },
         withText("F0 43 10 7F 19 01 50 00", "Generic     ")},
        {"one identifier", [] { return BuildParamIDMessage(7, {ParamKind::Track, 0x0401}); },
         withText("F0 43 10 7F 19 01 37 00", "100000401")},
        {"one identifier, not assigned", [] { return BuildParamIDMessage(0, {}); },
         withText("F0 43 10 7F 19 01 30 00", "200000000")},
        {"remote mode", [] { return BuildRemoteModeMessage(1); }, hex("F0 43 10 7F 19 01 56 00 01 F7")},
        {"catch reset with a skipped knob", [] { return BuildCatchResetMessage(2, {0, 64, 0xFF, 127}); },
         hex("F0 43 10 7F 19 01 64 00 02 00 40 80 7F F7")},
    };
    // The presence check is an ASSERT, so a mismatch stops the test before the expected value is
    // dereferenced.
    for (const auto& c : cases) {
        const auto built = c.build();
        ASSERT_EQ(built.has_value(), c.expected.has_value()) << c.what;
        if (built) {
            EXPECT_EQ(*built, *c.expected) << c.what << "\n built " << show(*built) << "\n wanted " << show(*c.expected);
        }
    }
}

// The 117 bytes are the 8 header bytes, 12 identifiers of 9 characters each (108 bytes) and F7. An
// unset entry is written as "200000000", and 1234 appears as 4D2. Parsing the result gives back
// the same array.
TEST(Messages, AllIdentifiersMessageLaysOutTwelveIdentifiersKnobZeroFirst)
{
    std::array<ParamID, k_knobCount> ids{};
    ids[0] = {ParamKind::Instrument, 1234};
    ids[1] = {ParamKind::Track, 0x1069};
    ids[11] = {ParamKind::Track, 0x0008};
    const Message expected = withText("F0 43 10 7F 19 01 51 00",
                                      "0000004D2" "100001069" "200000000" "200000000" "200000000" "200000000"
                                      "200000000" "200000000" "200000000" "200000000" "200000000" "100000008");
    const Message built = BuildAllParamIDsMessage(ids);
    ASSERT_EQ(built.size(), 117u);
    EXPECT_EQ(built, expected);
    EXPECT_EQ(ParseAllParamIDs(built), ids);
}

// Every expected position equals the value divided by 128 with the remainder dropped: 8192 gives
// 64, 128 gives 1 and 127 gives 0. Values from 0 to 16368 are accepted; 16369, negatives and
// larger values give nothing.
TEST(Messages, KnobValueToPosition)
{
    const std::pair<int, std::optional<int>> cases[] = {
        {16368, 127}, {16367, 127}, {8192, 64}, {128, 1}, {127, 0}, {0, 0},
        {16369, std::nullopt}, {-1, std::nullopt}, {1 << 20, std::nullopt},
    };
    for (const auto& [value, position] : cases)
        EXPECT_EQ(KnobPositionFromValue(value), position) << value;
}

// An identifier is one kind digit, 0 for an instrument tag or 1 for a track parameter, followed by
// exactly eight hexadecimal digits in either case. Any other kind parses as the empty identifier.
// That includes 2, the kind an unset identifier is written with.
TEST(Messages, IdentifierParsing)
{
    const std::pair<const char*, ParamID> cases[] = {
        {"100000401", {ParamKind::Track, 0x0401}},
        {"100001069", {ParamKind::Track, 0x1069}},
        {"100000001", {ParamKind::Track, 0x0001}},
        {"0000004D2", {ParamKind::Instrument, 1234}},
        {"0000004d2", {ParamKind::Instrument, 1234}},
        {"0FFFFFFFF", {ParamKind::Instrument, 0xFFFFFFFF}},
        {"200000401", {}},
        {"300000401", {}},
        {"F00000401", {}},
        {"a00000401", {}},
        // A kind that is no hexadecimal digit does not bind instrument tag 0.
        {"X00000000", {}},
        {" 00000401", {}},
        // Exactly eight digits: no sign, no "0x", no blanks, no short form.
        {"1+0000401", {}},
        {"1-0000401", {}},
        {"10x000401", {}},
        {"1 0000401", {}},
        {"100000 01", {}},
        {"10000040G", {}},
        {"10000040", {}},
        {"1000004010", {}},
        {"", {}},
    };
    for (const auto& [text, id] : cases)
        EXPECT_EQ(ParseParamID(text), id) << '"' << text << '"';
}

struct FilterCase {
    const char* what;
    Message message;
    bool receiving;
    bool sending;
};

// The receiving filter takes only messages from the keyboard (19 in byte 4), and the sending
// filter only messages to the keyboard (17). Each also accepts the request form with 30 in byte 2.
// Both take per-knob type bytes 30 through 3C, with 3D the first refused. Each accepts only the
// sub-codes listed for its own direction, so a knob position and the internal running form are
// refused on entry.
TEST(Messages, Filters)
{
    const FilterCase cases[] = {
        // From the keyboard.
        {"template name", hex("F0 43 10 7F 19 01 50 00 41 F7"), true, false},
        {"all identifiers", hex("F0 43 10 7F 19 01 51 00 F7"), true, false},
        {"identifier knob 0", hex("F0 43 10 7F 19 01 30 00 F7"), true, false},
        {"identifier knob 12", hex("F0 43 10 7F 19 01 3C 00 F7"), true, false},
        {"identifier knob 13", hex("F0 43 10 7F 19 01 3D 00 F7"), false, false},
        {"identifier below the knobs", hex("F0 43 10 7F 19 01 2F 00 F7"), false, false},
        {"remote mode", hex("F0 43 10 7F 19 01 56 00 01 F7"), true, false},
        {"catch reset", hex("F0 43 10 7F 19 01 64 00 00 00 00 00 00 F7"), true, false},
        {"request from the keyboard", hex("F0 43 30 7F 19 01 50 00 F7"), true, false},
        {"knob position never enters as SysEx", hex("F0 43 10 7F 19 01 30 41 40 F7"), false, false},
        {"running, internal form", hex("F0 43 10 7F 19 01 56 01 F7"), false, false},
        {"unknown type from the keyboard", hex("F0 43 10 7F 19 01 63 00 00 F7"), false, false},
        // To the keyboard.
        {"instrument name", hex("F0 43 10 7F 17 01 50 00 41 F7"), false, true},
        {"parameter name", hex("F0 43 10 7F 17 01 30 09 F7"), false, true},
        {"parameter value knob 12", hex("F0 43 10 7F 17 01 3C 21 F7"), false, true},
        {"parameter name knob 13", hex("F0 43 10 7F 17 01 3D 09 F7"), false, false},
        {"identifier sub-code to the keyboard", hex("F0 43 10 7F 17 01 30 00 F7"), false, false},
        {"all names", hex("F0 43 10 7F 17 01 52 00 F7"), false, true},
        {"all values", hex("F0 43 10 7F 17 01 53 00 F7"), false, true},
        {"running", hex("F0 43 10 7F 17 01 56 01 F7"), false, true},
        {"program-change mode", hex("F0 43 10 7F 17 01 63 00 01 F7"), false, true},
        {"remote-mode code to the keyboard", hex("F0 43 10 7F 17 01 56 00 01 F7"), false, false},
        {"request to the keyboard", hex("F0 43 30 7F 17 01 63 00 F7"), false, true},
        // Damaged.
        {"no F7", hex("F0 43 10 7F 19 01 50 00 41 42"), false, false},
        {"no F7, to the keyboard", hex("F0 43 10 7F 17 01 50 00 41 42"), false, false},
        {"F7 inside", hex("F0 43 10 7F 19 01 50 00 F7 F7"), false, false},
        {"too short", hex("F0 43 10 7F 19 01 50 F7"), false, false},
        {"other maker", hex("F0 41 10 7F 19 01 50 00 F7"), false, false},
        {"other device", hex("F0 43 11 7F 17 01 50 00 F7"), false, false},
        {"no F0", hex("00 43 10 7F 19 01 50 00 F7"), false, false},
        {"empty", Message{}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsReceivingSysExForZeno(c.message), c.receiving) << c.what;
        EXPECT_EQ(IsSendingSysExForZeno(c.message), c.sending) << c.what;
    }
    // A null buffer is refused even with a nonzero length.
    EXPECT_FALSE(IsReceivingSysExForZeno(nullptr, 9));
    EXPECT_FALSE(IsSendingSysExForZeno(nullptr, 9));

    // Eight header bytes, padding up to 511 bytes and F7 make 512, the longest accepted; one more
    // byte inserted inside makes 513, which is refused.
    Message longest = hex("F0 43 10 7F 19 01 50 00");
    longest.resize(511, 0x20);
    longest.push_back(0xF7);
    EXPECT_TRUE(IsReceivingSysExForZeno(longest));
    longest.insert(longest.begin() + 8, 0x20);
    EXPECT_FALSE(IsReceivingSysExForZeno(longest)) << "513 bytes";
}

TEST(Messages, ExtractTakesFirstF0ToFirstF7WithinTheLimit)
{
    // Bytes before the first F0 are skipped and the scan stops at the first F7, so the second
    // message is ignored; with no F0 or no F7 there is nothing to extract.
    EXPECT_EQ(ExtractSysEx(hex("90 40 F0 01 02 F7 F0 03 F7").data(), 9), hex("F0 01 02 F7"));
    EXPECT_EQ(ExtractSysEx(hex("F0 01 02 03").data(), 4), std::nullopt);
    EXPECT_EQ(ExtractSysEx(hex("01 02 F7").data(), 3), std::nullopt);
    EXPECT_EQ(ExtractSysEx(nullptr, 0), std::nullopt);

    // The 512-byte limit counts F0 and F7. With F7 at index 511 the result is 512 bytes; with F7
    // at index 512 there is nothing, even though the buffer is longer.
    Message limit(600, 0x20);
    limit[0] = 0xF0;
    limit[511] = 0xF7;
    EXPECT_EQ(ExtractSysEx(limit.data(), limit.size())->size(), 512u);
    limit[511] = 0x20;
    limit[512] = 0xF7;
    EXPECT_EQ(ExtractSysEx(limit.data(), limit.size()), std::nullopt);
}

TEST(Messages, CoreDispatchByHeaderAndType)
{
    // Only headers from the keyboard with 10 in byte 2 are classified. Type 56 is told apart by
    // its sub-code: 00 for remote mode, 01 for the running request. 3B with 41 is a knob position
    // and 3C with 00 an identifier. Type 3D, the parameter-name sub-code 09 and a header one byte
    // short all fall through to None.
    const std::pair<const char*, CoreMessage> cases[] = {
        {"F0 43 10 7F 19 01 50 00", CoreMessage::TemplateName},
        {"F0 43 10 7F 19 01 51 00", CoreMessage::AllParamIDs},
        {"F0 43 10 7F 19 01 56 00", CoreMessage::RemoteMode},
        {"F0 43 10 7F 19 01 64 00", CoreMessage::CatchReset},
        {"F0 43 10 7F 19 01 56 01", CoreMessage::ProgramChangeModeRequest},
        {"F0 43 10 7F 19 01 3B 41", CoreMessage::KnobPosition},
        {"F0 43 10 7F 19 01 3C 00", CoreMessage::ParamID},
        {"F0 43 10 7F 19 01 3D 00", CoreMessage::None},
        {"F0 43 10 7F 19 01 30 09", CoreMessage::None},
        {"F0 43 30 7F 19 01 50 00", CoreMessage::None},
        {"F0 43 10 7F 17 01 50 00", CoreMessage::None},
        {"F0 43 10 7F 19 01 50", CoreMessage::None},
    };
    // With empty text, withText keeps only the head and F7, so the head alone decides.
    for (const auto& [head, kind] : cases)
        EXPECT_EQ(ClassifyForCore(withText(head, "")), kind) << head;
}

TEST(Messages, ReadersGiveTheFields)
{
    // The one-identifier reader takes the knob from the type byte, with 3C giving 12.
    const auto ids = ParseParamIDMessage(withText("F0 43 10 7F 19 01 3C 00", "0000004D2"));
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->knob, 12);
    EXPECT_EQ(ids->id, (ParamID{ParamKind::Instrument, 1234}));

    // Catch-reset bytes 00 40 80 7F read as positions 0, 64, -1 and 127, with 80 marking a skipped
    // knob.
    const auto reset = ParseCatchReset(hex("F0 43 10 7F 19 01 64 00 02 00 40 80 7F F7"));
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->group, 2);
    EXPECT_EQ(reset->positions, (std::array<int, 4>{0, 64, -1, 127}));

    EXPECT_EQ(ParseRemoteMode(hex("F0 43 10 7F 19 01 56 00 01 F7")), true);
    EXPECT_EQ(ParseRemoteMode(hex("F0 43 10 7F 19 01 56 00 02 F7")), false);
    // Template names keep their padding spaces.
    EXPECT_EQ(ParseTemplateName(withText("F0 43 10 7F 19 01 50 00", "Generic     ")), "Generic     ");

    const auto position = ParseKnobPosition(hex("F0 43 10 7F 19 01 35 41 7F F7"));
    ASSERT_TRUE(position);
    EXPECT_EQ(position->knob, 5);
    EXPECT_EQ(position->position, 127);

    // The value reader separates the 8 text bytes from the catch flag and position that follow
    // them.
    const auto value = ParseParamValueMessage(withText("F0 43 10 7F 17 01 3B 21", "-6.0 dB ", "01 64 F7"));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->knob, 11);
    EXPECT_EQ(value->text, "-6.0 dB ");
    EXPECT_EQ(value->catchFlag, 1);
    EXPECT_EQ(value->catchPosition, 100);
    EXPECT_EQ(ParsePcModeMessage(hex("F0 43 10 7F 17 01 63 00 01 F7")), true);
}

// Every reader checks length, header and F7 before it reads; text bytes of
// 0x80 and more are refused. Each well-formed message is damaged in each way.
struct ReaderCase {
    const char* what;
    Message good;
    std::function<bool(Bytes)> reads;
    int textOffset; // a text byte to spoil, or -1
};

// Each message is first checked as good and then damaged one way at a time, so each refusal comes
// from that one change.
TEST(Messages, ReadersRefuseShortLongUnterminatedAndForeignMessages)
{
    const ReaderCase cases[] = {
        {"template name", withText("F0 43 10 7F 19 01 50 00", "Generic     "),
         [](Bytes m) { return ParseTemplateName(m).has_value(); }, 8},
        {"all identifiers", BuildAllParamIDsMessage({}), [](Bytes m) { return ParseAllParamIDs(m).has_value(); }, 115},
        {"one identifier", withText("F0 43 10 7F 19 01 31 00", "100000401"),
         [](Bytes m) { return ParseParamIDMessage(m).has_value(); }, 12},
        {"remote mode", hex("F0 43 10 7F 19 01 56 00 01 F7"), [](Bytes m) { return ParseRemoteMode(m).has_value(); },
         -1},
        {"catch reset", hex("F0 43 10 7F 19 01 64 00 01 10 20 30 40 F7"),
         [](Bytes m) { return ParseCatchReset(m).has_value(); }, -1},
        {"knob position", hex("F0 43 10 7F 19 01 30 41 10 F7"), [](Bytes m) { return ParseKnobPosition(m).has_value(); },
         8},
        {"running, internal", hex("F0 43 10 7F 19 01 56 01 F7"), [](Bytes m) { return IsProgramChangeModeRequest(m); },
         -1},
        {"instrument name", withText("F0 43 10 7F 17 01 50 00", "Grand Piano "),
         [](Bytes m) { return ParseVstiNameMessage(m).has_value(); }, 19},
        {"parameter name", withText("F0 43 10 7F 17 01 30 09", "Cutoff                  "),
         [](Bytes m) { return ParseParamNameMessage(m).has_value(); }, 9},
        {"parameter value", withText("F0 43 10 7F 17 01 30 21", "On      ", "01 05 F7"),
         [](Bytes m) { return ParseParamValueMessage(m).has_value(); }, 8},
        {"program-change mode", hex("F0 43 10 7F 17 01 63 00 01 F7"),
         [](Bytes m) { return ParsePcModeMessage(m).has_value(); }, -1},
        {"running", hex("F0 43 10 7F 17 01 56 01 F7"), [](Bytes m) { return IsExtStateMessage(m); }, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.reads(c.good));

        Message shorter = c.good;
        // Removing the byte before F7 keeps the message terminated, so only its length is wrong.
        shorter.erase(shorter.end() - 2);
        EXPECT_FALSE(c.reads(shorter)) << "one byte short";
        EXPECT_FALSE(c.reads(Bytes(c.good).first(8))) << "header and type only";
        EXPECT_FALSE(c.reads(Bytes(c.good).first(c.good.size() - 1))) << "no F7";

        Message longer = c.good;
        // The extra zero goes just before F7, again leaving only the length wrong.
        longer.insert(longer.end() - 1, 0x00);
        EXPECT_FALSE(c.reads(longer)) << "one byte long";

        Message unterminated = c.good;
        unterminated.back() = 0x00;
        EXPECT_FALSE(c.reads(unterminated)) << "F7 replaced";

        Message foreign = c.good;
        foreign[1] = 0x41;
        EXPECT_FALSE(c.reads(foreign)) << "other maker";

        Message otherDirection = c.good;
        // Byte 4 is swapped between 19 and 17, so each reader meets the other direction's header.
        otherDirection[4] = otherDirection[4] == 0x19 ? 0x17 : 0x19;
        EXPECT_FALSE(c.reads(otherDirection)) << "other direction's header";

        Message request = c.good;
        // The filters accept this request form, but each reader here refuses it.
        request[2] = 0x30;
        EXPECT_FALSE(c.reads(request)) << "request header";

        // textOffset points inside the message's text, such as 115, the last of the 108 identifier
        // characters; for the knob position it points at the position byte itself.
        if (c.textOffset >= 0) {
            Message spoiled = c.good;
            spoiled[static_cast<std::size_t>(c.textOffset)] = 0xC3;
            EXPECT_FALSE(c.reads(spoiled)) << "byte of 0x80 or more in the text";
        }
    }
}
