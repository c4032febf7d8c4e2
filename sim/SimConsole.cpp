/*
 * Runs the simulator's text console: a line is split into words, the first word picks a command
 * that acts on the KeyboardSim, and any messages the keyboard returns go to SimRunner::post for
 * sending. The result is a ConsoleReply with text and a quit flag. Template numbers are typed
 * 1..50 and used as indexes 0..49. Words that no command here knows are offered to
 * runDawConsoleCommand before being reported as unknown.
 */
#include "sim/SimConsole.h"

#include "sim/SimConsoleDaw.h"

#include <charconv>
#include <sstream>

namespace sim {

namespace {

std::vector<std::string> words(const std::string& line)
{
    // Splits on whitespace, so runs of blanks never give empty words.
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool templateNumber(const std::string& text, int& index)
{
    int n = 0;
    // The whole text must be a decimal number from 1 to kTemplateCount: "7" gives index 6, while
    // "7x", "0" and "+3" fail. On failure index is left as it was.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > kTemplateCount) return false;
    index = n - 1;
    return true;
}

std::string describeTemplate(const SimTemplate& t)
{
    std::string out = "\"";
    out += t.templateName();
    out += "\" for \"";
    out += t.vstiName();
    out += '"';
    return out;
}

} // namespace

std::string consoleHelp()
{
    return "commands:\n"
           "  select N        show template N (1..50), as when turned on the keyboard\n"
           "  edit KNOB FIELD VALUE\n"
           "                  turn a knob's value of the template shown: KNOB A1..D3,\n"
           "                  FIELD name, cc, format or remote, e.g. \"edit B2 cc 74\"\n"
           "  store           store the edit buffers, as the keyboard's store button\n"
           "  show [N]        the current template, or template N\n"
           "  fault F[,F...]  misbehave from now on (see --help); 'fault none' to stop\n"
           "  status          template shown, bank edit flag, faults, message counts\n" +
           dawConsoleHelp() + "\n  quit            stop the simulator";
}

ConsoleReply runConsoleCommand(const std::string& line, KeyboardSim& keyboard, SimRunner& runner)
{
    ConsoleReply reply;
    const auto w = words(line);
    // A blank line gives an empty reply: no text and no quit.
    if (w.empty()) return reply;
    const std::string& command = w[0];
    if (command == "help" || command == "?") {
        reply.text = consoleHelp();
    } else if (command == "quit" || command == "exit") {
        reply.quit = true;
    } else if (command == "select") {
        int index = 0;
        if (w.size() != 2 || !templateNumber(w[1], index)) {
            reply.text = "usage: select N (1..50)";
        } else {
            // The keyboard's answers are posted before the edit buffer is read back for the reply.
            runner.post(keyboard.userSelectTemplate(index));
            reply.text = "template " + std::to_string(index + 1) + " shown: " + describeTemplate(keyboard.editBuffer(index));
        }
    } else if (command == "edit") {
        // The value may hold blanks (a display name): everything after the field.
        const auto fieldAt = w.size() >= 3 ? line.find(w[2], line.find(w[1]) + w[1].size()) : std::string::npos;
        // The value starts at the first non-blank after the field word, searched for past the knob
        // word, so "edit B2 name Lead Pad" gives the value "Lead Pad".
        const auto valueAt = fieldAt == std::string::npos ? fieldAt : line.find_first_not_of(" \t", fieldAt + w[2].size());
        int knob = -1;
        if (w.size() >= 2 && w[1].size() == 2 && w[1][0] >= 'A' && w[1][0] <= 'D' && w[1][1] >= '1' && w[1][1] <= '3') {
            // Letter is the column and digit the row, as in the log's knob names: "B2" gives 1 + 4
            // * 1 = 5.
            knob = (w[1][0] - 'A') + 4 * (w[1][1] - '1');
        }
        std::string error;
        std::vector<SimOutput> outputs;
        if (knob < 0 || w.size() < 4 || valueAt == std::string::npos) {
            reply.text = "usage: edit KNOB FIELD VALUE (KNOB A1..D3; FIELD name, cc, format or remote)";
        } else if ((outputs = keyboard.userEditKnob(knob, w[2], line.substr(valueAt), &error)).empty()) {
            reply.text = error;
        } else {
            runner.post(std::move(outputs));
            reply.text = "knob " + w[1] + " " + w[2] + " of template " + std::to_string(keyboard.currentTemplate() + 1) +
                         " edited";
        }
    } else if (command == "store") {
        runner.post(keyboard.userStore());
        reply.text = "edit buffers stored";
    } else if (command == "show") {
        // Defaults to the current template; templateNumber changes index only when the number is
        // good.
        int index = keyboard.currentTemplate();
        if (w.size() > 2 || (w.size() == 2 && !templateNumber(w[1], index))) {
            reply.text = "usage: show [N] (1..50)";
            return reply;
        }
        const SimTemplate t = keyboard.editBuffer(index);
        // Marked as edited whenever the edit buffer differs from the stored copy.
        std::string text = "template " + std::to_string(index + 1) + ": " + describeTemplate(t) +
                           (t == keyboard.stored(index) ? "" : " (edited)");
        for (int k = 0; k < kKnobCount; ++k) {
            text += "\n  ";
            text += static_cast<char>('A' + k % 4);
            text += static_cast<char>('1' + k / 4);
            // Display names are padded to 16 columns so the CC numbers line up.
            text += "  " + t.displayName(k) + std::string(16 - t.displayName(k).size(), ' ') + "CC " +
                    std::to_string(t.ccNumber(k)) + "  " + t.remoteNumber(k);
        }
        reply.text = text;
    } else if (command == "fault") {
        if (w.size() != 2) {
            reply.text = "usage: fault F[,F...] | fault none";
            return reply;
        }
        // "none" clears all faults; anything else adds to the faults already set. Each
        // comma-separated item is applied in turn, and the first bad one ends the command with its
        // error, leaving the keyboard's faults unchanged.
        SimFaults faults = w[1] == "none" ? SimFaults{} : keyboard.faults();
        if (w[1] != "none") {
            std::size_t start = 0;
            while (true) {
                const auto comma = w[1].find(',', start);
                std::string error;
                if (!applyFault(w[1].substr(start, comma == std::string::npos ? comma : comma - start), faults, error)) {
                    reply.text = error;
                    return reply;
                }
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        }
        // Only reached when every item was accepted, so the faults are set all together.
        keyboard.setFaults(faults);
        reply.text = "faults: " + describeFaults(faults);
    } else if (command == "status") {
        const SimStats s = keyboard.stats();
        reply.text = "template " + std::to_string(keyboard.currentTemplate() + 1) + " shown; bank edit flag " +
                     std::to_string(keyboard.bankEditFlag()) + "; faults: " + describeFaults(keyboard.faults()) +
                     "\n" + std::to_string(s.messagesIn) + " messages in, " + std::to_string(s.messagesOut) +
                     " out; " + std::to_string(s.dumpsSent) + " templates sent, " + std::to_string(s.dumpsAccepted) +
                     " taken in, " + std::to_string(s.dumpsRejected) + " refused; " +
                     std::to_string(keyboard.flashCount()) + " stores to flash";
    } else if (runDawConsoleCommand(w, keyboard, runner, reply)) {
    } else {
        // The help text follows, so a mistyped command shows what is available.
        reply.text = "unknown command \"" + command + "\"; " + consoleHelp();
    }
    return reply;
}

} // namespace sim
