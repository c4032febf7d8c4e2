/*
 * Builds the keyboard's DAW-remote display from decoded extension messages and from host channel
 * bytes, and renders it as JSON. Helpers convert between knob indexes and "A1".."D3" labels, read
 * each knob's reported identifier from a template image, and pick the template for an instrument
 * name.
 */
#include "sim/DawRemote.h"

#include <cstdio>

namespace sim::daw {

namespace {

void appendJsonString(std::string& out, const std::string& text)
{
    out += '"';
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c >= 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        } else {
            out += ch;
        }
    }
    out += '"';
}

} // namespace

Display::Display()
{
    // Every button starts as an unlit entry, so the JSON lists all lamps before the host has sent
    // any.
    for (const ButtonInfo& b : kButtons) lamps[b.name] = false;
}

void Display::apply(const Message& m)
{
    ++accepted;
    switch (m.kind) {
    case Kind::InstrumentName:
        instrument = m.text;
        break;
    case Kind::ParamName:
        knobs[std::size_t(m.knob)].name = m.text;
        break;
    case Kind::ParamValue: {
        KnobDisplay& k = knobs[std::size_t(m.knob)];
        k.value = m.text;
        k.catchFlag = m.catchFlag;
        k.catchPosition = m.catchPosition;
        break;
    }
    case Kind::ProgramChangeMode:
        programChangeMode = m.mode;
        break;
    case Kind::ExtensionRunning:
        running = true;
        break;
    }
}

void Display::applyChannelBytes(const std::uint8_t* bytes, std::size_t length)
{
    std::uint8_t status = 0;
    std::uint8_t data[2] = {0, 0};
    int have = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t b = bytes[i];
        if (b >= 0xF8) continue; // real-time bytes may fall anywhere
        if (b >= 0x80) {
            status = b < 0xF0 ? b : 0; // system common cancels running status
            have = 0;
            continue;
        }
        if (status == 0) continue;
        data[have++] = b;
        // Program change and channel pressure carry one data byte, the others two; status survives
        // a complete message, so with running status 90 24 7F 24 00 lights the lamp of note 0x24
        // and then puts it out.
        const int needed = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
        if (have < needed) continue;
        have = 0;
        const std::uint8_t type = status & 0xF0;
        // Only channel 1 (low nibble 0) changes lamps; a note-on with velocity 0 counts as off,
        // and notes without a button name are ignored.
        if ((status & 0x0F) == 0 && (type == 0x90 || type == 0x80)) {
            const std::string name = buttonName(data[0]);
            if (!name.empty()) lamps[name] = type == 0x90 && data[1] > 0;
        }
    }
}

std::string knobLabel(int knob)
{
    if (knob < 0 || knob >= kKnobs) return {};
    std::string label;
    // Knob 6 gives column 6 % 4 = 2, 'C', and row 6 / 4 + 1 = 2, so "C2".
    label += static_cast<char>('A' + knob % 4);
    label += static_cast<char>('1' + knob / 4);
    return label;
}

int knobIndex(const std::string& text)
{
    if (text.size() == 2) {
        // Clearing bit 0x20 upper-cases a letter, so "c2" maps like "C2": 2 + 4 * 1 = 6.
        const char column = static_cast<char>(text[0] & ~0x20);
        if (column >= 'A' && column <= 'D' && text[1] >= '1' && text[1] <= '3') {
            return (column - 'A') + 4 * (text[1] - '1');
        }
    }
    // Otherwise one or two digits are read as a one-based number: "12" gives 11, while "0" and
    // "13" give -1.
    if (text.empty() || text.size() > 2) return -1;
    int n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= kKnobs ? n - 1 : -1;
}

std::array<std::string, kKnobs> identifiersOf(const SimTemplate& t)
{
    std::array<std::string, kKnobs> ids;
    const bool ccTemplate = t.controlType() == 1;
    for (int k = 0; k < kKnobs; ++k) {
        if (ccTemplate) {
            ids[std::size_t(k)] = kNotAssignedIdentifier;
        } else {
            // The stored nine bytes as they are, padding included.
            const std::uint8_t* from = t.image().data() + SimTemplate::blockOffset(k + 1);
            // Each identifier is the first kIdentifierWidth bytes of block k + 1 of the image.
            ids[std::size_t(k)].assign(reinterpret_cast<const char*>(from), kIdentifierWidth);
        }
    }
    return ids;
}

int chooseTemplate(const std::string& instrument, const SimTemplate* templates, int count)
{
    std::string name = instrument;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (!name.empty()) {
        for (int t = 0; t < count; ++t) {
            if (templates[t].vstiName() == name) return t;
        }
    }
    for (int t = 0; t < count; ++t) {
        if (templates[t].vstiName() == kGenericTemplate) return t;
    }
    return -1;
}

std::string displayJson(const Display& d)
{
    std::string out = "{\"instrument\":";
    appendJsonString(out, d.instrument);
    out += ",\"programChangeMode\":";
    out += d.programChangeMode < 0 ? "null" : std::to_string(d.programChangeMode);
    out += ",\"running\":";
    out += d.running ? "true" : "false";
    out += ",\"remoteMode\":";
    out += d.remoteMode ? "true" : "false";
    out += ",\"knobs\":[";
    for (int k = 0; k < kKnobs; ++k) {
        const KnobDisplay& knob = d.knobs[std::size_t(k)];
        if (k) out += ',';
        out += "{\"knob\":";
        appendJsonString(out, knobLabel(k));
        out += ",\"name\":";
        appendJsonString(out, knob.name);
        out += ",\"value\":";
        appendJsonString(out, knob.value);
        out += ",\"catchFlag\":" + std::to_string(knob.catchFlag);
        out += ",\"catchPosition\":" + std::to_string(knob.catchPosition) + "}";
    }
    out += "],\"lamps\":{";
    bool first = true;
    // Lamps come out in the map's key order, sorted by button name, not in button-table order.
    for (const auto& [name, lit] : d.lamps) {
        if (!first) out += ',';
        first = false;
        appendJsonString(out, name);
        out += lit ? ":true" : ":false";
    }
    out += "},\"accepted\":" + std::to_string(d.accepted);
    out += ",\"rejected\":" + std::to_string(d.rejected) + "}";
    return out;
}

} // namespace sim::daw
