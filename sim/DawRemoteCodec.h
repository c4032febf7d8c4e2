#pragma once
// The keyboard's half of the DAW-remote link on its Port2 pair, written from
// the message tables alone. Like SimCodec it shares no code with the host
// extension: the two readings of the tables meet only on the wire, so a
// misreading on either side shows up as a failed exchange.
//
// System Exclusive messages carry names, values and the template's parameter
// identifiers; the knobs, the data dial and the buttons travel as ordinary
// channel messages that the host maps to its controls.

#include "sim/SimCodec.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sim::daw {

constexpr int kDawRemotePort = 2;

// Six-byte headers: parameter change from the extension (to the keyboard),
// from the keyboard, and the extension's request form (never sent to us).
constexpr std::uint8_t kHeadToKeyboard[6] = {0xF0, 0x43, 0x10, 0x7F, 0x17, 0x01};
constexpr std::uint8_t kHeadFromKeyboard[6] = {0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01};
constexpr std::uint8_t kRequestHeadToKeyboard[6] = {0xF0, 0x43, 0x30, 0x7F, 0x17, 0x01};

constexpr int kInstrumentNameWidth = 12;
constexpr int kParamNameWidth = 24;
constexpr int kValueTextWidth = 8;
constexpr int kIdentifierWidth = 9;
constexpr int kKnobs = 12;
// Per-knob messages put 0x30 + knob index in byte 6.
constexpr std::uint8_t kKnobBase = 0x30;

// A knob slot that holds nothing: kind "2" (not assigned) and eight zeros.
inline constexpr const char* kNotAssignedIdentifier = "200000000";

// Total lengths, F0 to F7.
constexpr std::size_t kInstrumentNameLength = 21;
constexpr std::size_t kAllIdentifiersLength = 117;
constexpr std::size_t kOneIdentifierLength = 18;
constexpr std::size_t kRemoteModeLength = 10;
constexpr std::size_t kCatchResetLength = 14;
constexpr std::size_t kParamNameLength = 33;
constexpr std::size_t kParamValueLength = 19;
constexpr std::size_t kProgramChangeModeLength = 10;
constexpr std::size_t kExtensionRunningLength = 9;

// --- from the keyboard -------------------------------------------------------
// Texts are cut or blank-padded to their width; a byte that cannot travel in
// a System Exclusive message (0x80 and up) goes out as '?'.
Bytes buildTemplateName(std::string_view vstiName);
Bytes buildAllIdentifiers(const std::array<std::string, kKnobs>& identifiers);
// Empty for a knob outside 0..11.
Bytes buildOneIdentifier(int knob, std::string_view identifier);
Bytes buildRemoteModeOn();
// Group 0..127 (only 0..2 name knobs); positions 0..127.
Bytes buildCatchReset(std::uint8_t group, const std::array<std::uint8_t, 4>& positions);

// Knob k (0..11) at position 0..127: pitch bend on MIDI channel k. The knob's
// top position is the control's full scale, 16368, not 127 x 128.
int knobBendValue(int position);
// Empty for a knob or position out of range.
Bytes buildKnobMove(int knob, int position);
// The data dial, control change 60 on channel 1: n steps up is n, n steps
// down is 64 + n; 1..63 steps either way, anything else is empty.
constexpr std::uint8_t kDataDialController = 60;
Bytes buildDialTurn(int steps);

struct ButtonInfo {
    const char* name;
    std::uint8_t note;
};
inline constexpr ButtonInfo kButtons[] = {
    {"Stop", 93}, {"Play", 94}, {"Inc", 49}, {"Dec", 48},   {"F1", 54},   {"F2", 55},   {"F3", 56},
    {"F4", 57},   {"F5", 58},   {"F6", 59},  {"SF1", 60},   {"SF2", 61},  {"SF3", 62},  {"SF4", 63},
    {"SF5", 64},  {"SF6", 65},  {"Jog", 118}, {"Lock", 119},
};
// The button's note, by name without regard to case; none for another name.
std::optional<std::uint8_t> buttonNote(std::string_view name);
// The button's name for its note, empty when no button has it.
std::string buttonName(std::uint8_t note);
// Press (velocity 127) or release (0) as a note-on on channel 1.
Bytes buildButton(std::uint8_t note, bool pressed);

// --- to the keyboard ---------------------------------------------------------
enum class Kind {
    InstrumentName,     // 50 00
    ParamName,          // 30+k 09
    ParamValue,         // 30+k 21
    ProgramChangeMode,  // 63 00
    ExtensionRunning,   // 56 01
};

struct Message {
    Kind kind = Kind::ExtensionRunning;
    int knob = -1;          // per-knob messages
    std::string text;       // instrument name, parameter name or value text, padding blanks removed
    int catchFlag = 0;      // parameter value: 1 while not caught
    int catchPosition = 0;  // parameter value: where the knob catches, 0..127
    int mode = 0;           // program-change mode 0 or 1
};

// One whole message (F0 .. F7) as the keyboard reads it. A message that is not
// exactly one of the set — wrong header, unknown type, wrong length, a data
// byte of 0x80 or more, a knob index above 11, a flag that is neither 0 nor 1
// — gives none, and `problem` says why.
std::optional<Message> recognise(const std::uint8_t* bytes, std::size_t length, std::string* problem = nullptr);

// A one-line description of a message on the DAW-remote pair, either way,
// for the simulator's log.
std::string describe(const std::uint8_t* bytes, std::size_t length);

} // namespace sim::daw
