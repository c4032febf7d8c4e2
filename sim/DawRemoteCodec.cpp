/*
 * Builds the keyboard's outgoing DAW-remote messages, reads the extension's messages to the
 * keyboard, and describes either kind for the log. Every System Exclusive builder starts from
 * withHeader, adds fixed-width text through appendText or raw data bytes, and ends with F7. Knob,
 * dial and button events are three-byte channel messages. recognise checks framing, header, data
 * bytes, type and exact length before it reads any field. describe uses recognise for the
 * extension's messages and falls back to header checks for the keyboard's own.
 */
#include "sim/DawRemoteCodec.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace sim::daw {

namespace {

// Puts the six from-keyboard header bytes first, then the two type bytes, so bytes 6 and 7 of
// every built message name its type.
Bytes withHeader(std::uint8_t b6, std::uint8_t b7)
{
    Bytes out(std::begin(kHeadFromKeyboard), std::end(kHeadFromKeyboard));
    out.push_back(b6);
    out.push_back(b7);
    return out;
}

void appendText(Bytes& out, std::string_view text, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i) {
        // A text shorter than width is padded with blanks and a longer one is cut: "Piano" at
        // width 12 gives five letters and seven blanks.
        const auto c = i < text.size() ? static_cast<std::uint8_t>(text[i]) : std::uint8_t(' ');
        // System Exclusive data bytes must stay below 0x80, so any byte from 0x80 up is replaced
        // by '?'.
        out.push_back(c < 0x80 ? c : std::uint8_t('?'));
    }
}

bool startsWith(const std::uint8_t* bytes, std::size_t length, const std::uint8_t (&head)[6])
{
    // The length test comes first so that std::equal never reads past a buffer shorter than six
    // bytes.
    return length >= 6 && std::equal(std::begin(head), std::end(head), bytes);
}

std::string readText(const std::uint8_t* from, std::size_t width)
{
    // Copies exactly width bytes and then drops only trailing blanks, so leading blanks stay and
    // an all-blank field becomes empty; the caller has already checked that the bytes exist.
    std::string text(reinterpret_cast<const char*>(from), width);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

} // namespace

Bytes buildTemplateName(std::string_view vstiName)
{
    Bytes out = withHeader(0x50, 0x00);
    appendText(out, vstiName, kInstrumentNameWidth);
    out.push_back(kSysExEnd);
    return out;
}

Bytes buildAllIdentifiers(const std::array<std::string, kKnobs>& identifiers)
{
    Bytes out = withHeader(0x51, 0x00);
    // Twelve identifiers of width 9 follow the eight header and type bytes, so with F7 the message
    // is 8 + 108 + 1 = 117 bytes, kAllIdentifiersLength.
    for (const auto& id : identifiers) appendText(out, id, kIdentifierWidth);
    out.push_back(kSysExEnd);
    return out;
}

Bytes buildOneIdentifier(int knob, std::string_view identifier)
{
    // An out-of-range knob yields an empty vector instead of a message.
    if (knob < 0 || knob >= kKnobs) return {};
    // The knob index goes into byte 6: knob 3 gives 0x33.
    Bytes out = withHeader(static_cast<std::uint8_t>(kKnobBase + knob), 0x00);
    appendText(out, identifier, kIdentifierWidth);
    out.push_back(kSysExEnd);
    return out;
}

Bytes buildRemoteModeOn()
{
    Bytes out = withHeader(0x56, 0x00);
    out.push_back(0x01);
    out.push_back(kSysExEnd);
    return out;
}

Bytes buildCatchReset(std::uint8_t group, const std::array<std::uint8_t, 4>& positions)
{
    Bytes out = withHeader(0x64, 0x00);
    // Masking to seven bits keeps the group and the positions valid data bytes, so a group of 0x80
    // goes out as 0.
    out.push_back(group & 0x7F);
    for (const std::uint8_t p : positions) out.push_back(p & 0x7F);
    out.push_back(kSysExEnd);
    return out;
}

int knobBendValue(int position)
{
    // Position 64 gives 8192 and position 126 gives 16128, but position 127 gives 16368 instead of
    // 16256.
    return position >= 127 ? 16368 : position * 128;
}

Bytes buildKnobMove(int knob, int position)
{
    if (knob < 0 || knob >= kKnobs || position < 0 || position > 127) return {};
    const int value = knobBendValue(position);
    // The status byte is pitch bend on channel knob + 1, followed by the low seven bits and then
    // the high seven bits: 16368 goes out as 0x70, 0x7F.
    return {static_cast<std::uint8_t>(0xE0 | knob), static_cast<std::uint8_t>(value & 0x7F),
            static_cast<std::uint8_t>(value >> 7)};
}

Bytes buildDialTurn(int steps)
{
    if (steps == 0 || steps > 63 || steps < -63) return {};
    // Five steps up sends 5 and five steps down sends 64 + 5 = 69; zero steps or more than 63
    // either way gives an empty vector.
    const int value = steps > 0 ? steps : 64 - steps;
    return {0xB0, kDataDialController, static_cast<std::uint8_t>(value)};
}

std::optional<std::uint8_t> buttonNote(std::string_view name)
{
    for (const ButtonInfo& b : kButtons) {
        const std::string_view known(b.name);
        // The sizes are compared first because the three-iterator std::equal would otherwise read
        // past a shorter name. "play" matches "Play" and returns 94.
        if (known.size() == name.size() &&
            std::equal(known.begin(), known.end(), name.begin(), [](char a, char c) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(c));
            })) {
            return b.note;
        }
    }
    return std::nullopt;
}

std::string buttonName(std::uint8_t note)
{
    for (const ButtonInfo& b : kButtons) {
        // The first entry with the note wins; no two entries in kButtons share a note.
        if (b.note == note) return b.name;
    }
    return {};
}

Bytes buildButton(std::uint8_t note, bool pressed)
{
    // A release goes out as note-on with velocity 0, not as note-off.
    return {0x90, static_cast<std::uint8_t>(note & 0x7F), static_cast<std::uint8_t>(pressed ? 127 : 0)};
}

std::optional<Message> recognise(const std::uint8_t* bytes, std::size_t length, std::string* problem)
{
    // The reason is written only when the caller passed a string to receive it.
    auto fail = [&](const char* why) -> std::optional<Message> {
        if (problem) *problem = why;
        return std::nullopt;
    };
    // Nine bytes is the shortest type, so this test also makes bytes 6 to 8 safe to read below.
    if (bytes == nullptr || length < kExtensionRunningLength) return fail("too short for an extension message");
    if (bytes[0] != kSysExStart || bytes[length - 1] != kSysExEnd) return fail("not one whole System Exclusive message");
    if (!startsWith(bytes, length, kHeadToKeyboard)) return fail("not an extension message to the keyboard");
    // Header bytes 0 to 5 were checked by startsWith, so only the type and data bytes before F7
    // are checked here.
    for (std::size_t i = 6; i + 1 < length; ++i) {
        if (bytes[i] >= 0x80) return fail("a data byte of 0x80 or more");
    }
    const std::uint8_t b6 = bytes[6];
    const std::uint8_t b7 = bytes[7];
    Message m;
    std::size_t expected = 0;
    if (b6 == 0x50 && b7 == 0x00) {
        m.kind = Kind::InstrumentName;
        expected = kInstrumentNameLength;
    } else if (b6 == 0x63 && b7 == 0x00) {
        m.kind = Kind::ProgramChangeMode;
        expected = kProgramChangeModeLength;
    } else if (b6 == 0x56 && b7 == 0x01) {
        m.kind = Kind::ExtensionRunning;
        expected = kExtensionRunningLength;
    } else if (b6 >= kKnobBase && b6 < kKnobBase + 0x10 && (b7 == 0x09 || b7 == 0x21)) {
        // The first test takes byte 6 from 0x30 to 0x3F, so indices 12 to 15 get this reason
        // instead of "unknown type".
        if (b6 >= kKnobBase + kKnobs) return fail("no such knob");
        m.knob = b6 - kKnobBase;
        m.kind = b7 == 0x09 ? Kind::ParamName : Kind::ParamValue;
        expected = b7 == 0x09 ? kParamNameLength : kParamValueLength;
    } else {
        return fail("unknown extension message type");
    }
    // The exact-length test comes before any field is read, so bytes[16] and bytes[17] lie inside
    // a 19-byte parameter value message.
    if (length != expected) return fail("wrong length for its type");
    switch (m.kind) {
    case Kind::InstrumentName:
        // Text starts at byte 8, after the header and the two type bytes.
        m.text = readText(bytes + 8, kInstrumentNameWidth);
        break;
    case Kind::ParamName:
        m.text = readText(bytes + 8, kParamNameWidth);
        break;
    case Kind::ParamValue:
        // The layout is text in bytes 8 to 15, flag at 16, position at 17 and F7 at 18.
        if (bytes[16] > 1) return fail("catch flag neither 0 nor 1");
        m.text = readText(bytes + 8, kValueTextWidth);
        m.catchFlag = bytes[16];
        m.catchPosition = bytes[17];
        break;
    case Kind::ProgramChangeMode:
        if (bytes[8] > 1) return fail("program-change mode neither 0 nor 1");
        m.mode = bytes[8];
        break;
    case Kind::ExtensionRunning:
        break;
    }
    return m;
}

} // namespace sim::daw

namespace sim::daw {

std::string describe(const std::uint8_t* bytes, std::size_t length)
{
    if (bytes == nullptr || length == 0) return "nothing";
    // Four columns and three rows: knob 5 gives column 5 % 4 = 1 and row 5 / 4 = 1, so "B2".
    auto knobText = [](int knob) {
        std::string label = "knob ";
        label += static_cast<char>('A' + knob % 4);
        label += static_cast<char>('1' + knob / 4);
        return label;
    };
    if (bytes[0] != kSysExStart) {
        // A channel message is described in detail only when it is exactly three bytes long.
        if (length != 3) return "channel message";
        const int channel = bytes[0] & 0x0F;
        switch (bytes[0] & 0xF0) {
        // The 14-bit value is rebuilt from both data bytes; channels from 12 up are not knobs and
        // read as plain pitch bend.
        case 0xE0:
            return (channel < kKnobs ? knobText(channel) : "pitch bend") + " at " +
                   std::to_string(bytes[1] | (bytes[2] << 7));
        case 0xB0:
            // Values below 64 are steps up and values from 64 are steps down less 64, so 69 reads
            // "5 down".
            if (bytes[1] == kDataDialController) {
                return bytes[2] < 64 ? "data dial " + std::to_string(bytes[2]) + " up"
                                     : "data dial " + std::to_string(bytes[2] - 64) + " down";
            }
            return "control change " + std::to_string(bytes[1]);
        case 0x90:
        case 0x80: {
            const std::string name = buttonName(bytes[1]);
            // Note-off and note-on with velocity 0 both read as "off".
            const bool on = (bytes[0] & 0xF0) == 0x90 && bytes[2] > 0;
            return (name.empty() ? "note " + std::to_string(bytes[1]) : name) + (on ? " on" : " off");
        }
        default:
            return "channel message";
        }
    }
    std::string problem;
    // Messages from the keyboard fail here because their header differs; problem keeps the reason
    // for the last fallback line.
    if (const auto m = recognise(bytes, length, &problem)) {
        switch (m->kind) {
        case Kind::InstrumentName:
            return "extension: instrument name \"" + m->text + "\"";
        case Kind::ParamName:
            return "extension: " + knobText(m->knob) + " name \"" + m->text + "\"";
        case Kind::ParamValue:
            return "extension: " + knobText(m->knob) + " value \"" + m->text + "\" catch " +
                   std::to_string(m->catchFlag) + "/" + std::to_string(m->catchPosition);
        case Kind::ProgramChangeMode:
            return "extension: program-change mode " + std::to_string(m->mode);
        case Kind::ExtensionRunning:
            return "extension: running";
        }
    }
    // The length test makes bytes[8] safe to read for the catch-reset group.
    if (startsWith(bytes, length, kHeadFromKeyboard) && length > 8) {
        if (bytes[6] == 0x50) return "template name";
        if (bytes[6] == 0x51) return "all parameter identifiers";
        if (bytes[6] == 0x56) return "remote mode on";
        if (bytes[6] == 0x64) return "catch reset, group " + std::to_string(bytes[8]);
        if (bytes[6] >= kKnobBase && bytes[6] < kKnobBase + kKnobs) return "identifier of " + knobText(bytes[6] - kKnobBase);
    }
    return "ignored: " + problem;
}

} // namespace sim::daw
