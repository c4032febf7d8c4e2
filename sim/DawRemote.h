#pragma once
// What the keyboard keeps of its DAW-remote side: the display the host
// extension paints (instrument name, program-change mode, whether the
// extension runs, each knob's name, value text and pick-up state), the lamps
// the host lights, and how the keyboard picks the template it reports for an
// instrument name. KeyboardSim owns one and calls it under its own lock.

#include "sim/DawRemoteCodec.h"
#include "sim/SimTemplate.h"

#include <array>
#include <map>
#include <string>

namespace sim::daw {

struct KnobDisplay {
    std::string name;
    std::string value;
    int catchFlag = 0;
    int catchPosition = 0;
};

struct Display {
    std::string instrument;      // the last instrument name the extension sent
    int programChangeMode = -1;  // -1 until the extension sent one
    bool running = false;        // the extension announced itself
    bool remoteMode = false;     // the musician switched remote mode on
    std::array<KnobDisplay, kKnobs> knobs;
    std::map<std::string, bool> lamps;  // button name -> lit, for every button
    int accepted = 0;            // messages from the extension taken
    int rejected = 0;            // messages on Port2 that were not (malformed, foreign)

    Display();
    // Takes one recognised message into the display.
    void apply(const Message& message);
    // Channel bytes from the host on Port2: note-on / note-off on channel 1
    // light or put out the lamp of the button with that note. Anything else,
    // real-time bytes and running status included, is skipped.
    void applyChannelBytes(const std::uint8_t* bytes, std::size_t length);
};

// The display as one JSON object: {"instrument", "programChangeMode" (null
// until sent), "running", "remoteMode", "knobs": [12 x {"knob": "A1".."D3",
// "name", "value", "catchFlag", "catchPosition"}], "lamps": {name: bool},
// "accepted", "rejected"}.
std::string displayJson(const Display& display);

// "A1".."D3": letter = column (knob % 4), digit = row (knob / 4 + 1).
std::string knobLabel(int knob);
// Knob index for "A1".."D3" (any case) or "1".."12"; -1 otherwise.
int knobIndex(const std::string& text);

// The twelve identifiers the keyboard reports for a template: the knobs'
// remote numbers for a remote template, "not assigned" for every knob of a
// CC template (control type 1), whose knobs send control changes instead.
std::array<std::string, kKnobs> identifiersOf(const SimTemplate& t);

// The template the keyboard picks for an instrument name (padding blanks
// removed): the first whose VSTi name equals it exactly, else the first whose
// VSTi name is "Generic", else none (-1). An empty name matches nothing.
inline constexpr const char* kGenericTemplate = "Generic";
int chooseTemplate(const std::string& instrument, const SimTemplate* templates, int count);

} // namespace sim::daw
