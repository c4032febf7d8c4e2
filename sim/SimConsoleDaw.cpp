/*
 * Turns the console's DAW-side command lines, already split into words, into keyboard actions
 * whose outputs are queued on the runner, or into raw bytes sent as they are. Each command checks
 * its word count and ranges before touching the keyboard, then answers with a confirmation or its
 * usage line in the reply. A false return means the first word is not one of these commands, and
 * the reply is left for the caller to fill. Only the display command marks its reply as data.
 */
#include "sim/SimConsoleDaw.h"

#include <charconv>

namespace sim {

namespace {

// Accepts only a whole word that is a decimal integer in low..high, with an optional leading plus
// that from_chars alone would refuse: "+3" gives 3, while "", "+", "3x" or "128" for 0..127 fail
// and leave value unchanged.
bool integer(const std::string& text, int low, int high, int& value)
{
    int n = 0;
    const char* begin = text.data();
    if (!text.empty() && text[0] == '+') ++begin; // "dial +3" reads as it is meant
    const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), n);
    if (begin == text.data() + text.size() || ec != std::errc() || end != text.data() + text.size() || n < low ||
        n > high) {
        return false;
    }
    value = n;
    return true;
}

// -1 marks a character that is not a hex digit in either case.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

// Bytes are collected in a local buffer so that `bytes` is assigned only once every word has
// parsed: "F0 43" and "F043" both give F0 43, while "F0 4" fails on its odd-length word.
bool parseHexBytes(const std::vector<std::string>& words, std::size_t first, Bytes& bytes)
{
    Bytes out;
    for (std::size_t i = first; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w.size() % 2 != 0) return false;
        for (std::size_t j = 0; j < w.size(); j += 2) {
            const int high = hexDigit(w[j]);
            const int low = hexDigit(w[j + 1]);
            if (high < 0 || low < 0) return false;
            out.push_back(static_cast<std::uint8_t>(high * 16 + low));
        }
    }
    // Words with no digits at all, or a `first` past the end, are refused rather than sent as
    // nothing.
    if (out.empty()) return false;
    bytes = std::move(out);
    return true;
}

std::string dawConsoleHelp()
{
    return "  knob K POS      move knob K (A1..D3 or 1..12) to POS (0..127) on Port2\n"
           "  dial N          turn the data dial N steps (-63..63, not 0)\n"
           "  button NAME     press and release Stop, Play, Inc, Dec, F1..F6, SF1..SF6,\n"
           "                  Jog or Lock\n"
           "  remote on       switch remote mode on (reports the template shown)\n"
           "  catchreset G P0 P1 P2 P3\n"
           "                  pick-up reset for knobs 4G..4G+3 at positions P0..P3\n"
           "  raw PORT HEX... send bytes as they are on output port PORT (1..5)\n"
           "  display         what the host extension shows, as one JSON object";
}

// Expects `w` to hold at least one word, since w[0] is read unchecked.
bool runDawConsoleCommand(const std::vector<std::string>& w, KeyboardSim& keyboard, SimRunner& runner,
                          ConsoleReply& reply)
{
    const std::string& command = w[0];
    // An action that produced no outputs shows the usage text, or the text the caller gives
    // instead, and posts nothing.
    auto post = [&](std::vector<SimOutput> out, const std::string& done, const std::string& usage) {
        if (out.empty()) {
            reply.text = usage;
        } else {
            runner.post(std::move(out));
            reply.text = done;
        }
    };
    if (command == "knob") {
        // On the wrong word count the knob is -1, so the check below stops before w[2] is read; a
        // negative index from knobIndex is refused the same way.
        const int knob = w.size() == 3 ? daw::knobIndex(w[1]) : -1;
        int position = -1;
        const std::string usage = "usage: knob K POS (K A1..D3 or 1..12, POS 0..127)";
        if (knob < 0 || !integer(w[2], 0, 127, position)) {
            reply.text = usage;
        } else {
            post(keyboard.userMoveKnob(knob, position),
                 "knob " + daw::knobLabel(knob) + " at " + std::to_string(position) + " (pitch bend " +
                     std::to_string(daw::knobBendValue(position)) + ")",
                 usage);
        }
    } else if (command == "dial") {
        int steps = 0;
        const std::string usage = "usage: dial N (-63..63, not 0)";
        if (w.size() != 2 || !integer(w[1], -63, 63, steps)) {
            reply.text = usage;
        } else {
            post(keyboard.userTurnDial(steps), "data dial turned " + std::to_string(steps), usage);
        }
    } else if (command == "button") {
        const auto note = w.size() == 2 ? daw::buttonNote(w[1]) : std::nullopt;
        const std::string usage = "usage: button NAME (Stop, Play, Inc, Dec, F1..F6, SF1..SF6, Jog, Lock)";
        if (!note) {
            reply.text = usage;
        } else {
            post(keyboard.userPressButton(*note), daw::buttonName(*note) + " pressed and released", usage);
        }
    } else if (command == "remote") {
        if (w.size() != 2 || w[1] != "on") {
            reply.text = "usage: remote on";
        } else {
            post(keyboard.userRemoteOn(), "remote mode on", "remote mode on (nothing sent)");
        }
    } else if (command == "catchreset") {
        const std::string usage = "usage: catchreset G P0 P1 P2 P3 (G 0..127, positions 0..127)";
        int group = 0;
        std::array<std::uint8_t, 4> positions{};
        // Each position is range-checked before it is narrowed to uint8_t, and the loop stops at
        // the first bad word.
        bool ok = w.size() == 6 && integer(w[1], 0, 127, group);
        for (std::size_t i = 0; ok && i < 4; ++i) {
            int p = 0;
            ok = integer(w[2 + i], 0, 127, p);
            positions[i] = static_cast<std::uint8_t>(p);
        }
        if (!ok) {
            reply.text = usage;
        } else {
            post(keyboard.userCatchReset(static_cast<std::uint8_t>(group), positions),
                 "catch reset for group " + std::to_string(group), usage);
        }
    } else if (command == "raw") {
        int port = 0;
        Bytes bytes;
        // These bytes bypass the keyboard and go straight to the runner on the chosen port.
        if (w.size() < 3 || !integer(w[1], 1, kPortCount, port) || !parseHexBytes(w, 2, bytes)) {
            reply.text = "usage: raw PORT HEX... (PORT 1..5, bytes as hex pairs, e.g. raw 2 F0 43 10 F7)";
        } else {
            // The count is taken before the bytes are moved into the output.
            const std::size_t count = bytes.size();
            runner.post({SimOutput{port, std::move(bytes)}});
            reply.text = std::to_string(count) + " bytes sent on port " + std::to_string(port);
        }
    } else if (command == "display") {
        // Extra words after "display" turn it into a usage reply, printed as a message rather than
        // as data.
        reply.data = w.size() == 1;
        reply.text = reply.data ? daw::displayJson(keyboard.dawDisplay()) : "usage: display";
    } else {
        // The reply is left as it was so the caller can try its own commands.
        return false;
    }
    return true;
}

} // namespace sim
