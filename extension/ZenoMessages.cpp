/*
 * Builds and parses the fixed-length System Exclusive messages exchanged with the keyboard. Every
 * message is a header, a two-byte type code at offsets 6 and 7, a body from offset 8 and the end
 * byte last; knob messages carry k_knobTypeBase + knob in byte 6 and a sub-code in byte 7.
 * Builders start from a zeroed frame and write text fields padded with spaces. Parsers require the
 * exact length, header, type and end byte, and refuse bytes of 0x80 or more in the body fields
 * they read. Two filters accept complete messages by direction, ClassifyForCore picks the parser
 * for an incoming one, and ExtractSysEx cuts the first message out of a raw buffer.
 */
#include "extension/ZenoMessages.h"

#include <algorithm>
#include <cstring>

namespace zeno::ext {

namespace {

// A header, a type code, `width`-wide body of zeros and F7: the builders fill
// the body in place.
Message frame(const Header& header, std::uint8_t high, std::uint8_t low, std::size_t length)
{
    // Zero-filled, so body bytes that a builder leaves alone are sent as 0.
    Message m(length, 0);
    std::copy(header.begin(), header.end(), m.begin());
    m[6] = high;
    m[7] = low;
    m[length - 1] = k_sysExEnd;
    return m;
}

// Knob numbers run from 0 to k_knobCount - 1.
bool validKnob(int knob) { return knob >= 0 && knob < k_knobCount; }

// The checks every reader makes before touching the body.
bool isExactly(Bytes m, const Header& header, std::size_t length)
{
    // The message must be exactly `length` bytes, begin with the header and end with the end byte.
    return m.size() == length && StartsWith(m, header) && m[length - 1] == k_sysExEnd;
}

bool isExactly(Bytes m, const Header& header, TypeCode type, std::size_t length)
{
    return isExactly(m, header, length) && m[6] == type.high && m[7] == type.low;
}

// Byte 6 names a knob (0x30...0x3C) and byte 7 is `sub`.
std::optional<int> knobOf(Bytes m, const Header& header, std::uint8_t sub, std::size_t length)
{
    // The knob is byte 6 minus k_knobTypeBase; k_knobTypeBase + 3 gives knob 3.
    if (!isExactly(m, header, length) || m[7] != sub)
        return std::nullopt;
    if (m[6] < k_knobTypeBase || m[6] > k_knobTypeLast)
        return std::nullopt;
    return m[6] - k_knobTypeBase;
}

bool allBelow0x80(Bytes bytes)
{
    // True for an empty span.
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < 0x80; });
}

std::optional<std::string> textAt(Bytes m, std::size_t offset, std::size_t width)
{
    // Relies on the caller's exact-length check for offset + width to fit. The text keeps its
    // padding: "Piano" sent in an 8-wide field comes back as "Piano   ".
    const Bytes field = m.subspan(offset, width);
    if (!allBelow0x80(field))
        return std::nullopt;
    return std::string(field.begin(), field.end());
}

int hexDigit(char c)
{
    // Accepts lowercase and uppercase hex digits; anything else gives -1.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A complete message as both filters want it.
bool isComplete(const std::uint8_t* data, std::size_t size)
{
    // Both size limits are checked before any byte is read, so a short or oversized buffer is
    // refused without indexing.
    if (data == nullptr || size < k_minMessageLength || size > k_maxSysExLength)
        return false;
    if (data[0] != k_sysExStart || data[size - 1] != k_sysExEnd)
        return false;
    // The search stops before the last byte, so it finds that position only when no earlier byte
    // is the end byte.
    return std::find(data, data + size - 1, k_sysExEnd) == data + size - 1;
}

bool inKnobRange(std::uint8_t b) { return b >= k_knobTypeBase && b <= k_knobTypeLast; }

} // namespace

// Pads with spaces up to width and cuts longer text. From the first byte of 0x80 or more onward
// every text byte becomes '-': UTF-8 "Café X" in width 8 becomes "Caf---- ".
void WriteTextField(std::uint8_t* out, std::size_t width, std::string_view text)
{
    bool dashes = false;
    for (std::size_t i = 0; i < width; ++i) {
        if (i >= text.size()) {
            out[i] = ' ';
            continue;
        }
        const auto b = static_cast<std::uint8_t>(text[i]);
        dashes = dashes || b >= 0x80;
        out[i] = dashes ? '-' : b;
    }
}

std::string TextField(std::string_view text, std::size_t width)
{
    std::string field(width, ' ');
    // The field string already has width bytes, so writing in place stays within it.
    WriteTextField(reinterpret_cast<std::uint8_t*>(field.data()), width, text);
    return field;
}

ParamID ParseParamID(std::string_view text)
{
    // Anything of the wrong length, with a first digit other than 0 or 1, or with a non-hex
    // character gives a value-initialised ParamID.
    if (text.size() != k_paramIDLength)
        return {};
    const int kind = hexDigit(text[0]);
    if (kind != 0 && kind != 1)
        return {};
    std::uint32_t id = 0;
    for (std::size_t i = 1; i < k_paramIDLength; ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0)
            return {};
        id = (id << 4) | static_cast<std::uint32_t>(digit);
    }
    // First digit 0 means Instrument and 1 means Track; a '1' followed by zeros ending in "FF"
    // gives Track with id 255.
    return {kind == 0 ? ParamKind::Instrument : ParamKind::Track, id};
}

std::string FormatParamID(const ParamID& id)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text(k_paramIDLength, '0');
    // The kind's underlying value indexes the digit table.
    text[0] = digits[static_cast<int>(id.kind)];
    // A NotAssigned ID is written with id 0 whatever its id field holds.
    const std::uint32_t value = id.kind == ParamKind::NotAssigned ? 0 : id.id;
    // Eight uppercase hex digits, most significant at text[1] and least at text[8]; id 0x1A ends
    // "0001A".
    for (std::size_t i = 0; i < 8; ++i)
        text[8 - i] = digits[(value >> (4 * i)) & 0xF];
    return text;
}

std::optional<int> KnobPositionFromValue(int value)
{
    if (value < 0 || value > k_knobValueMax)
        return std::nullopt;
    // Other values are divided by 128, e.g. 300 gives 2; the maximum itself is pinned to 127.
    return value == k_knobValueMax ? 127 : value / 128;
}

Message BuildVstiNameMessage(std::string_view instrumentName)
{
    Message m = frame(k_prmChgHead_Snd, k_sysExSnd_vstiName.high, k_sysExSnd_vstiName.low, k_vstiNameLength);
    WriteTextField(m.data() + 8, k_vstiNameWidth, instrumentName);
    return m;
}

std::optional<Message> BuildParamNameMessage(int knob, std::string_view name)
{
    // An out-of-range knob gives no message at all.
    if (!validKnob(knob))
        return std::nullopt;
    Message m = frame(k_prmChgHead_Snd, static_cast<std::uint8_t>(k_knobTypeBase + knob), k_knobSub_paramName,
                      k_paramNameLength);
    WriteTextField(m.data() + 8, k_paramNameWidth, name);
    return m;
}

std::optional<Message> BuildParamValueMessage(int knob, std::string_view valueText, std::uint8_t catchFlag,
                                              std::uint8_t catchPosition)
{
    if (!validKnob(knob))
        return std::nullopt;
    Message m = frame(k_prmChgHead_Snd, static_cast<std::uint8_t>(k_knobTypeBase + knob), k_knobSub_paramValue,
                      k_paramValueLength);
    // The value text starts at offset 8, with the catch flag and catch position at offsets 16 and
    // 17.
    WriteTextField(m.data() + 8, k_paramValueWidth, valueText);
    // Data bytes of a System Exclusive message stay below 0x80.
    m[16] = catchFlag & 0x7F;
    m[17] = catchPosition & 0x7F;
    return m;
}

Message BuildPcModeMessage(bool midiTrackWithoutInstrument)
{
    Message m = frame(k_prmChgHead_Snd, k_sysExSnd_pcMode.high, k_sysExSnd_pcMode.low, k_pcModeLength);
    // 1 when the MIDI track has no instrument, else 0.
    m[8] = midiTrackWithoutInstrument ? 1 : 0;
    return m;
}

Message BuildExtStateMessage(Direction direction)
{
    // The same type code is used in both directions; only the header changes.
    const Header& header = direction == Direction::ToKeyboard ? k_prmChgHead_Snd : k_prmChgHead_Rcv;
    return frame(header, k_sysExSnd_extState.high, k_sysExSnd_extState.low, k_extStateLength);
}

std::optional<Message> BuildKnobPositionMessage(int knob, int value14)
{
    // The position is computed first; a bad knob or a value outside range both give nullopt.
    const auto position = KnobPositionFromValue(value14);
    if (!validKnob(knob) || !position)
        return std::nullopt;
    Message m = frame(k_prmChgHead_Rcv, static_cast<std::uint8_t>(k_knobTypeBase + knob), k_knobSub_knobPosition,
                      k_knobPositionLength);
    m[8] = static_cast<std::uint8_t>(*position);
    return m;
}

Message BuildTemplateNameMessage(std::string_view templateName)
{
    // Uses the receiving type code but the same length and field width as the instrument-name
    // message.
    Message m = frame(k_prmChgHead_Rcv, k_sysExRcv_vstiName.high, k_sysExRcv_vstiName.low, k_vstiNameLength);
    WriteTextField(m.data() + 8, k_vstiNameWidth, templateName);
    return m;
}

Message BuildAllParamIDsMessage(const std::array<ParamID, k_knobCount>& ids)
{
    Message m = frame(k_prmChgHead_Rcv, k_sysExRcv_allParamIDs.high, k_sysExRcv_allParamIDs.low,
                      k_allParamIDsLength);
    // Knob k's ID starts at offset 8 + k * k_paramIDLength, so the IDs sit back to back in knob
    // order.
    for (int k = 0; k < k_knobCount; ++k) {
        const std::string text = FormatParamID(ids[static_cast<std::size_t>(k)]);
        std::memcpy(m.data() + 8 + k * k_paramIDLength, text.data(), k_paramIDLength);
    }
    return m;
}

std::optional<Message> BuildParamIDMessage(int knob, const ParamID& id)
{
    if (!validKnob(knob))
        return std::nullopt;
    Message m = frame(k_prmChgHead_Rcv, static_cast<std::uint8_t>(k_knobTypeBase + knob), k_knobSub_paramID,
                      k_paramIDMessageLength);
    const std::string text = FormatParamID(id);
    std::memcpy(m.data() + 8, text.data(), k_paramIDLength);
    return m;
}

Message BuildRemoteModeMessage(std::uint8_t mode)
{
    Message m = frame(k_prmChgHead_Rcv, k_sysExRcv_remoteMode.high, k_sysExRcv_remoteMode.low, k_remoteModeLength);
    // The mode is cut to seven bits so it stays a data byte.
    m[8] = mode & 0x7F;
    return m;
}

Message BuildCatchResetMessage(std::uint8_t group, const std::array<std::uint8_t, 4>& positions)
{
    Message m = frame(k_prmChgHead_Rcv, k_sysExRcv_catchReset.high, k_sysExRcv_catchReset.low, k_catchResetLength);
    m[8] = group & 0x7F;
    // 0xF7 would end the message early: a skipped knob is sent as 0x80.
    for (std::size_t i = 0; i < positions.size(); ++i)
        m[9 + i] = positions[i] >= 0x80 ? 0x80 : positions[i];
    return m;
}

bool StartsWith(Bytes message, const Header& header)
{
    // False for a message shorter than the header.
    return message.size() >= header.size() && std::equal(header.begin(), header.end(), message.begin());
}

bool IsReceivingSysExForZeno(const std::uint8_t* data, std::size_t size)
{
    // Takes the change or request receive header, then either a knob's parameter-ID code or one of
    // four whole-message types.
    if (!isComplete(data, size))
        return false;
    const Bytes m(data, size);
    if (!StartsWith(m, k_prmChgHead_Rcv) && !StartsWith(m, k_prmReqHead_Rcv))
        return false;
    const TypeCode type{m[6], m[7]};
    if (inKnobRange(type.high) && type.low == k_knobSub_paramID)
        return true;
    return type == k_sysExRcv_vstiName || type == k_sysExRcv_allParamIDs || type == k_sysExRcv_remoteMode ||
           type == k_sysExRcv_catchReset;
}

bool IsSendingSysExForZeno(const std::uint8_t* data, std::size_t size)
{
    // Takes the change or request send header, then a knob's name or value code or one of five
    // whole-message types.
    if (!isComplete(data, size))
        return false;
    const Bytes m(data, size);
    if (!StartsWith(m, k_prmChgHead_Snd) && !StartsWith(m, k_prmReqHead_Snd))
        return false;
    const TypeCode type{m[6], m[7]};
    if (inKnobRange(type.high) && (type.low == k_knobSub_paramName || type.low == k_knobSub_paramValue))
        return true;
    return type == k_sysExSnd_vstiName || type == k_sysExSnd_allNames || type == k_sysExSnd_allValues ||
           type == k_sysExSnd_extState || type == k_sysExSnd_pcMode;
}

std::optional<Message> ExtractSysEx(const std::uint8_t* data, std::size_t size)
{
    if (data == nullptr)
        return std::nullopt;
    const std::uint8_t* end = data + size;
    // Bytes before the first start byte are skipped.
    const std::uint8_t* start = std::find(data, end, k_sysExStart);
    if (start == end)
        return std::nullopt;
    // The end byte must appear within k_maxSysExLength bytes counted from the start byte, clamped
    // to the buffer's end.
    const std::uint8_t* limit = start + std::min<std::size_t>(k_maxSysExLength, static_cast<std::size_t>(end - start));
    const std::uint8_t* stop = std::find(start, limit, k_sysExEnd);
    if (stop == limit)
        return std::nullopt;
    // Start through end inclusive. A junk byte, the start byte, one data byte, the end byte and
    // more junk give the three bytes from start to end; the bytes in between are not checked.
    return Message(start, stop + 1);
}

CoreMessage ClassifyForCore(Bytes m)
{
    // Only the change receive header is accepted, and messages that also begin with the request
    // receive header are refused. Only bytes 6 and 7 are looked at here; length and body are left
    // to the parsers.
    if (m.size() < 8 || !StartsWith(m, k_prmChgHead_Rcv) || StartsWith(m, k_prmReqHead_Rcv))
        return CoreMessage::None;
    const TypeCode type{m[6], m[7]};
    if (type == k_sysExRcv_vstiName)
        return CoreMessage::TemplateName;
    if (type == k_sysExRcv_allParamIDs)
        return CoreMessage::AllParamIDs;
    if (type == k_sysExRcv_remoteMode)
        return CoreMessage::RemoteMode;
    if (type == k_sysExRcv_catchReset)
        return CoreMessage::CatchReset;
    // The extension-state code taken from the send table means a program-change-mode request when
    // it arrives under the receive header; IsProgramChangeModeRequest checks the same pairing.
    if (type == k_sysExSnd_extState)
        return CoreMessage::ProgramChangeModeRequest;
    if (inKnobRange(type.high) && type.low == k_knobSub_knobPosition)
        return CoreMessage::KnobPosition;
    if (inKnobRange(type.high) && type.low == k_knobSub_paramID)
        return CoreMessage::ParamID;
    return CoreMessage::None;
}

std::optional<std::string> ParseTemplateName(Bytes m)
{
    if (!isExactly(m, k_prmChgHead_Rcv, k_sysExRcv_vstiName, k_vstiNameLength))
        return std::nullopt;
    return textAt(m, 8, k_vstiNameWidth);
}

std::optional<std::array<ParamID, k_knobCount>> ParseAllParamIDs(Bytes m)
{
    if (!isExactly(m, k_prmChgHead_Rcv, k_sysExRcv_allParamIDs, k_allParamIDsLength))
        return std::nullopt;
    // The whole ID area is checked for high bytes at once. A malformed single ID becomes a
    // value-initialised ParamID rather than failing the message.
    const auto text = textAt(m, 8, k_knobCount * k_paramIDLength);
    if (!text)
        return std::nullopt;
    std::array<ParamID, k_knobCount> ids;
    for (std::size_t k = 0; k < ids.size(); ++k)
        ids[k] = ParseParamID(std::string_view(*text).substr(k * k_paramIDLength, k_paramIDLength));
    return ids;
}

std::optional<KnobParamID> ParseParamIDMessage(Bytes m)
{
    const auto knob = knobOf(m, k_prmChgHead_Rcv, k_knobSub_paramID, k_paramIDMessageLength);
    if (!knob)
        return std::nullopt;
    const auto text = textAt(m, 8, k_paramIDLength);
    if (!text)
        return std::nullopt;
    return KnobParamID{*knob, ParseParamID(*text)};
}

std::optional<bool> ParseRemoteMode(Bytes m)
{
    if (!isExactly(m, k_prmChgHead_Rcv, k_sysExRcv_remoteMode, k_remoteModeLength))
        return std::nullopt;
    // Only byte value 1 means on; any other value means off.
    return m[8] == 1;
}

std::optional<CatchReset> ParseCatchReset(Bytes m)
{
    if (!isExactly(m, k_prmChgHead_Rcv, k_sysExRcv_catchReset, k_catchResetLength))
        return std::nullopt;
    CatchReset reset;
    reset.group = m[8];
    for (std::size_t i = 0; i < reset.positions.size(); ++i)
        reset.positions[i] = m[9 + i] >= 0x80 ? -1 : m[9 + i];
    return reset;
}

std::optional<KnobPosition> ParseKnobPosition(Bytes m)
{
    const auto knob = knobOf(m, k_prmChgHead_Rcv, k_knobSub_knobPosition, k_knobPositionLength);
    // The position byte must be a data byte.
    if (!knob || m[8] >= 0x80)
        return std::nullopt;
    return KnobPosition{*knob, m[8]};
}

bool IsProgramChangeModeRequest(Bytes m)
{
    return isExactly(m, k_prmChgHead_Rcv, k_sysExSnd_extState, k_extStateLength);
}

std::optional<std::string> ParseVstiNameMessage(Bytes m)
{
    if (!isExactly(m, k_prmChgHead_Snd, k_sysExSnd_vstiName, k_vstiNameLength))
        return std::nullopt;
    return textAt(m, 8, k_vstiNameWidth);
}

std::optional<KnobText> ParseParamNameMessage(Bytes m)
{
    const auto knob = knobOf(m, k_prmChgHead_Snd, k_knobSub_paramName, k_paramNameLength);
    if (!knob)
        return std::nullopt;
    auto text = textAt(m, 8, k_paramNameWidth);
    if (!text)
        return std::nullopt;
    return KnobText{*knob, std::move(*text)};
}

std::optional<KnobValue> ParseParamValueMessage(Bytes m)
{
    const auto knob = knobOf(m, k_prmChgHead_Snd, k_knobSub_paramValue, k_paramValueLength);
    // Both catch bytes must be data bytes before the text is read.
    if (!knob || m[16] >= 0x80 || m[17] >= 0x80)
        return std::nullopt;
    auto text = textAt(m, 8, k_paramValueWidth);
    if (!text)
        return std::nullopt;
    return KnobValue{*knob, std::move(*text), m[16], m[17]};
}

std::optional<bool> ParsePcModeMessage(Bytes m)
{
    if (!isExactly(m, k_prmChgHead_Snd, k_sysExSnd_pcMode, k_pcModeLength))
        return std::nullopt;
    // Only 1 reads as true, the inverse of BuildPcModeMessage.
    return m[8] == 1;
}

bool IsExtStateMessage(Bytes m)
{
    // Matches only the send header, unlike IsProgramChangeModeRequest, which expects the same type
    // under the receive header.
    return isExactly(m, k_prmChgHead_Snd, k_sysExSnd_extState, k_extStateLength);
}

} // namespace zeno::ext
