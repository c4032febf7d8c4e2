#pragma once
// The System Exclusive messages the extension and the keyboard exchange over
// the keyboard's DAW-remote port pair, built and read byte by byte.
//
// Every reader here checks the length, the header and the closing F7 before
// it looks at a single body byte: what arrives on the port is whatever the
// keyboard (or anything else plugged in) sent, so a short, cut or damaged
// message is answered with "nothing" and never read past its end.
//
// All functions are pure and keep no state; they are safe on any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zeno::ext {

using Message = std::vector<std::uint8_t>;
using Bytes = std::span<const std::uint8_t>;
using Header = std::array<std::uint8_t, 6>;

// --- Headers -----------------------------------------------------------------
inline constexpr Header k_prmChgHead_Snd{0xF0, 0x43, 0x10, 0x7F, 0x17, 0x01};
inline constexpr Header k_prmChgHead_Rcv{0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01};
inline constexpr Header k_prmReqHead_Snd{0xF0, 0x43, 0x30, 0x7F, 0x17, 0x01};
inline constexpr Header k_prmReqHead_Rcv{0xF0, 0x43, 0x30, 0x7F, 0x19, 0x01};

inline constexpr std::uint8_t k_sysExStart = 0xF0;
inline constexpr std::uint8_t k_sysExEnd = 0xF7;
inline constexpr std::size_t k_headerLength = 6;
// Header, two type bytes and F7: nothing shorter is a message of the set.
inline constexpr std::size_t k_minMessageLength = 9;
// The longest message the remote device copies out of a MIDI event.
inline constexpr std::size_t k_maxSysExLength = 512;

// --- Type codes (bytes 6 and 7) ------------------------------------------------
struct TypeCode {
    std::uint8_t high;
    std::uint8_t low;
    friend constexpr bool operator==(TypeCode, TypeCode) = default;
};

inline constexpr TypeCode k_sysExSnd_vstiName{0x50, 0x00};
inline constexpr TypeCode k_sysExSnd_allNames{0x52, 0x00};   // accepted, never built
inline constexpr TypeCode k_sysExSnd_allValues{0x53, 0x00};  // accepted, never built
inline constexpr TypeCode k_sysExSnd_extState{0x56, 0x01};
inline constexpr TypeCode k_sysExSnd_pcMode{0x63, 0x00};
inline constexpr TypeCode k_sysExRcv_vstiName{0x50, 0x00};
inline constexpr TypeCode k_sysExRcv_allParamIDs{0x51, 0x00};
inline constexpr TypeCode k_sysExRcv_remoteMode{0x56, 0x00};
inline constexpr TypeCode k_sysExRcv_catchReset{0x64, 0x00};

// Per-knob messages: byte 6 = k_knobTypeBase + knob, byte 7 = one of these.
inline constexpr int k_knobCount = 12;
inline constexpr std::uint8_t k_knobTypeBase = 0x30;
// The filters accept one index past the last knob (0x3C); the handlers drop it.
inline constexpr std::uint8_t k_knobTypeLast = 0x3C;
inline constexpr std::uint8_t k_knobSub_paramID = 0x00;      // from keyboard
inline constexpr std::uint8_t k_knobSub_paramName = 0x09;    // to keyboard
inline constexpr std::uint8_t k_knobSub_paramValue = 0x21;   // to keyboard
inline constexpr std::uint8_t k_knobSub_knobPosition = 0x41; // internal

// --- Lengths and field widths ------------------------------------------------
inline constexpr std::size_t k_vstiNameLength = 21;
inline constexpr std::size_t k_vstiNameWidth = 12;
inline constexpr std::size_t k_paramNameLength = 33;
inline constexpr std::size_t k_paramNameWidth = 24;
inline constexpr std::size_t k_paramValueLength = 19;
inline constexpr std::size_t k_paramValueWidth = 8;
inline constexpr std::size_t k_pcModeLength = 10;
inline constexpr std::size_t k_extStateLength = 9;
inline constexpr std::size_t k_allParamIDsLength = 117;
inline constexpr std::size_t k_paramIDMessageLength = 18;
inline constexpr std::size_t k_remoteModeLength = 10;
inline constexpr std::size_t k_catchResetLength = 14;
inline constexpr std::size_t k_knobPositionLength = 10;
inline constexpr std::size_t k_paramIDLength = 9;

// --- Fixed-width text fields -------------------------------------------------
// Writes `text` into exactly `width` bytes at `out`: bytes are copied one by
// one; from the first byte with bit 7 set on, every position the text still
// covers becomes "-"; positions beyond the text become blanks. Never
// terminated; a longer text is cut.
void WriteTextField(std::uint8_t* out, std::size_t width, std::string_view text);
std::string TextField(std::string_view text, std::size_t width);

// --- Parameter identifiers ---------------------------------------------------
enum class ParamKind : std::uint8_t {
    Instrument = 0,  // identifier = the instrument parameter's tag
    Track = 1,       // identifier = one of the track parameter codes below
    NotAssigned = 2,
};

struct ParamID {
    ParamKind kind = ParamKind::NotAssigned;
    std::uint32_t id = 0;  // 0 whenever kind is NotAssigned
    friend bool operator==(const ParamID&, const ParamID&) = default;
};

// Track parameter codes (kind Track).
inline constexpr std::uint32_t k_trackParam_volume = 0x0401;
inline constexpr std::uint32_t k_trackParam_pan = 0x1069;
inline constexpr std::uint32_t k_trackParam_quickControlFirst = 0x0001;
inline constexpr std::uint32_t k_trackParam_quickControlLast = 0x0008;
inline constexpr std::uint32_t k_trackParam_eqFirst = 0x101F;
inline constexpr std::uint32_t k_trackParam_eqLast = 0x102A;

// Reads a 9-character identifier: one hexadecimal kind digit, then exactly 8
// hexadecimal digits (either case). Anything else - wrong length, a kind that
// is no hexadecimal digit, a kind of 2 or more, a sign, "0x", blanks or any
// other character among the eight digits - is NotAssigned, so a damaged
// identifier never binds a knob to some parameter by accident.
ParamID ParseParamID(std::string_view text);
// The 9-character form (upper-case digits); NotAssigned gives "200000000".
std::string FormatParamID(const ParamID& id);

// --- Knob positions ----------------------------------------------------------
// The host reports a knob as 0...16368; the position is value / 128 with the
// remainder dropped, except that the top value gives 127. Nothing outside.
inline constexpr int k_knobValueMax = 16368;
std::optional<int> KnobPositionFromValue(int value);

// --- Builders: to the keyboard (header k_prmChgHead_Snd) -----------------------
Message BuildVstiNameMessage(std::string_view instrumentName);
// Knob 0...11; nothing for another index.
std::optional<Message> BuildParamNameMessage(int knob, std::string_view name);
std::optional<Message> BuildParamValueMessage(int knob, std::string_view valueText,
                                              std::uint8_t catchFlag, std::uint8_t catchPosition);
Message BuildPcModeMessage(bool midiTrackWithoutInstrument);

// "Extension running": to the keyboard with k_prmChgHead_Snd, internal (to
// the core, which answers with the program-change mode) with k_prmChgHead_Rcv.
enum class Direction { ToKeyboard, Internal };
Message BuildExtStateMessage(Direction direction);

// --- Builders: internal (header k_prmChgHead_Rcv) ------------------------------
// Knob 0...11 and a 14-bit value 0...16368; nothing otherwise.
std::optional<Message> BuildKnobPositionMessage(int knob, int value14);

// --- Builders: the keyboard's side (header k_prmChgHead_Rcv) -------------------
// The extension never sends these; they let the emulated host and the tests
// speak as the keyboard does.
Message BuildTemplateNameMessage(std::string_view templateName);
Message BuildAllParamIDsMessage(const std::array<ParamID, k_knobCount>& ids);
std::optional<Message> BuildParamIDMessage(int knob, const ParamID& id);
Message BuildRemoteModeMessage(std::uint8_t mode);
// Group 0...3 (no check: a group the core does not know is its to ignore);
// positions 0...127, or with bit 7 set for a knob to skip.
Message BuildCatchResetMessage(std::uint8_t group, const std::array<std::uint8_t, 4>& positions);

// --- Filters -----------------------------------------------------------------
// Both accept only a complete message: F0 first, F7 last and nowhere before,
// at least k_minMessageLength and at most k_maxSysExLength bytes.
// Receiving (remote device, from the keyboard): k_prmChgHead_Rcv or
// k_prmReqHead_Rcv; byte 6 in 0x30...0x3C with byte 7 = 00, or bytes 6,7 one
// of 50 00, 51 00, 56 00, 64 00.
bool IsReceivingSysExForZeno(const std::uint8_t* data, std::size_t size);
inline bool IsReceivingSysExForZeno(Bytes m) { return IsReceivingSysExForZeno(m.data(), m.size()); }
// Sending (to the keyboard): k_prmChgHead_Snd or k_prmReqHead_Snd; byte 6 in
// 0x30...0x3C with byte 7 = 09 or 21, or bytes 6,7 one of 50 00, 52 00, 53 00,
// 56 01, 63 00. (Whether the device is open is the device's to check.)
bool IsSendingSysExForZeno(const std::uint8_t* data, std::size_t size);
inline bool IsSendingSysExForZeno(Bytes m) { return IsSendingSysExForZeno(m.data(), m.size()); }

// The part of a MIDI event's System Exclusive data that the remote device
// passes on: from the first F0 up to and including the first F7, when that
// lies within k_maxSysExLength bytes. Nothing without both.
std::optional<Message> ExtractSysEx(const std::uint8_t* data, std::size_t size);

bool StartsWith(Bytes message, const Header& header);

// --- Recognisers -------------------------------------------------------------
// What the core does with a message (header k_prmChgHead_Rcv, never a request).
enum class CoreMessage {
    None,                      // ignored
    TemplateName,              // 50 00
    AllParamIDs,               // 51 00
    RemoteMode,                // 56 00
    CatchReset,                // 64 00
    KnobPosition,              // 30+k 41
    ParamID,                   // 30+k 00
    ProgramChangeModeRequest,  // 56 01
};
// Classifies by header and type code only; the parsers below then check the
// whole message and answer nothing for a malformed one.
CoreMessage ClassifyForCore(Bytes message);

// Each parser wants exactly its message: the right header (k_prmChgHead_Rcv
// unless said otherwise), type code, total length, F7 last. Text and
// identifier bytes must be below 0x80.
std::optional<std::string> ParseTemplateName(Bytes message);  // the 12 raw characters
std::optional<std::array<ParamID, k_knobCount>> ParseAllParamIDs(Bytes message);

struct KnobParamID {
    int knob = 0;  // 0...12: the filters let 12 through, the handler drops it
    ParamID id;
};
std::optional<KnobParamID> ParseParamIDMessage(Bytes message);

// True when the keyboard reports remote mode switched on; false for any
// other mode byte (which the core ignores).
std::optional<bool> ParseRemoteMode(Bytes message);

struct CatchReset {
    int group = 0;                 // knobs 4 * group ... 4 * group + 3
    std::array<int, 4> positions{}; // 0...127, or -1 for a knob to skip
};
std::optional<CatchReset> ParseCatchReset(Bytes message);

struct KnobPosition {
    int knob = 0;      // 0...12 as for KnobParamID
    int position = 0;  // 0...127
};
std::optional<KnobPosition> ParseKnobPosition(Bytes message);

// The internal "extension running" message (k_prmChgHead_Rcv, 56 01).
bool IsProgramChangeModeRequest(Bytes message);

// --- Recognisers: to-the-keyboard messages (header k_prmChgHead_Snd) -----------
std::optional<std::string> ParseVstiNameMessage(Bytes message);
struct KnobText {
    int knob = 0;
    std::string text;  // the raw field, padding included
};
std::optional<KnobText> ParseParamNameMessage(Bytes message);
struct KnobValue {
    int knob = 0;
    std::string text;  // the raw field, padding included
    std::uint8_t catchFlag = 0;
    std::uint8_t catchPosition = 0;
};
std::optional<KnobValue> ParseParamValueMessage(Bytes message);
std::optional<bool> ParsePcModeMessage(Bytes message);
bool IsExtStateMessage(Bytes message);  // k_prmChgHead_Snd, 56 01

} // namespace zeno::ext
