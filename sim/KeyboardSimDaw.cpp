// The keyboard's DAW-remote side: what it does with the host extension's
// messages on Port2 and what it sends there when the musician plays.
#include "sim/KeyboardSim.h"

#include <algorithm>
#include <iterator>

namespace sim {

bool KeyboardSim::isExtensionMessage(const std::uint8_t* bytes, std::size_t length)
{
    // The extension's own addresses: nothing of the editor's parameter map
    // lives there, so these are recognised on any port.
    if (length < 8 || !std::equal(std::begin(daw::kHeadToKeyboard), std::end(daw::kHeadToKeyboard), bytes)) return false;
    const std::uint8_t b6 = bytes[6];
    return b6 == 0x50 || b6 == 0x56 || b6 == 0x63 || (b6 >= daw::kKnobBase && b6 < daw::kKnobBase + 0x10);
}

void KeyboardSim::handleDawMessage(int port, const std::uint8_t* bytes, std::size_t length, std::vector<SimOutput>& out)
{
    std::string problem;
    const auto message = daw::recognise(bytes, length, &problem);
    if (!message) {
        ++m_stats.ignored;
        ++m_daw.rejected;
        note("ignored: " + problem);
        return;
    }
    m_dawActive = true;
    m_daw.apply(*message);
    if (message->kind == daw::Kind::InstrumentName) answerInstrumentName(port, message->text, out);
}

void KeyboardSim::answerInstrumentName(int port, const std::string& name, std::vector<SimOutput>& out)
{
    // The keyboard shows the template made for the instrument, else its
    // Generic template, and reports that template's instrument name and
    // identifiers. With neither it reports a blank name and no assignments,
    // and keeps showing what it showed.
    const int found = daw::chooseTemplate(name, m_editBuffers.data(), kTemplateCount);
    SimTemplate chosen;
    if (found >= 0) {
        m_current = found;
        chosen = m_editBuffers[std::size_t(found)];
        note("instrument \"" + name + "\": template " + std::to_string(found + 1) + " for \"" + chosen.vstiName() + "\"");
    } else {
        note("no template for instrument \"" + name + "\" and no Generic template");
    }
    send(port, daw::buildTemplateName(chosen.vstiName()), false, out);
    send(port, daw::buildAllIdentifiers(daw::identifiersOf(chosen)), false, out);
}

KeyboardSim::Reported KeyboardSim::reported() const
{
    const SimTemplate& t = m_editBuffers[std::size_t(m_current)];
    return Reported{m_current, t.vstiName(), daw::identifiersOf(t)};
}

void KeyboardSim::reportTemplate(bool remoteMode, std::vector<SimOutput>& out)
{
    const SimTemplate& t = m_editBuffers[std::size_t(m_current)];
    if (remoteMode) send(daw::kDawRemotePort, daw::buildRemoteModeOn(), false, out);
    send(daw::kDawRemotePort, daw::buildTemplateName(t.vstiName()), false, out);
    send(daw::kDawRemotePort, daw::buildAllIdentifiers(daw::identifiersOf(t)), false, out);
}

void KeyboardSim::reportChanges(const Reported& before, std::vector<SimOutput>& out)
{
    if (!m_dawActive) return;
    const Reported now = reported();
    if (now.templateIndex != before.templateIndex || now.vstiName != before.vstiName) {
        // Another template: announced as when remote mode comes on, so the
        // extension compares its name with the selected instrument again.
        reportTemplate(true, out);
        return;
    }
    int changed = 0;
    int last = -1;
    for (int k = 0; k < kKnobCount; ++k) {
        if (now.identifiers[std::size_t(k)] != before.identifiers[std::size_t(k)]) {
            ++changed;
            last = k;
        }
    }
    if (changed == 1) {
        send(daw::kDawRemotePort, daw::buildOneIdentifier(last, now.identifiers[std::size_t(last)]), false, out);
    } else if (changed > 1) {
        send(daw::kDawRemotePort, daw::buildAllIdentifiers(now.identifiers), false, out);
    }
}

std::vector<SimOutput> KeyboardSim::userMoveKnob(int knob, int position)
{
    std::lock_guard guard(m_lock);
    std::vector<SimOutput> out;
    Bytes bytes = daw::buildKnobMove(knob, position);
    if (!bytes.empty()) send(daw::kDawRemotePort, std::move(bytes), false, out);
    return out;
}

std::vector<SimOutput> KeyboardSim::userTurnDial(int steps)
{
    std::lock_guard guard(m_lock);
    std::vector<SimOutput> out;
    Bytes bytes = daw::buildDialTurn(steps);
    if (!bytes.empty()) send(daw::kDawRemotePort, std::move(bytes), false, out);
    return out;
}

std::vector<SimOutput> KeyboardSim::userPressButton(std::uint8_t note)
{
    std::lock_guard guard(m_lock);
    std::vector<SimOutput> out;
    if (daw::buttonName(note).empty()) return out;
    send(daw::kDawRemotePort, daw::buildButton(note, true), false, out);
    send(daw::kDawRemotePort, daw::buildButton(note, false), false, out);
    return out;
}

std::vector<SimOutput> KeyboardSim::userRemoteOn()
{
    std::lock_guard guard(m_lock);
    std::vector<SimOutput> out;
    m_dawActive = true;
    m_daw.remoteMode = true;
    this->note("remote mode switched on at the keyboard");
    reportTemplate(true, out);
    return out;
}

std::vector<SimOutput> KeyboardSim::userCatchReset(std::uint8_t group, const std::array<std::uint8_t, 4>& positions)
{
    std::lock_guard guard(m_lock);
    std::vector<SimOutput> out;
    if (group > 0x7F) return out;
    for (const std::uint8_t p : positions) {
        if (p > 0x7F) return out;
    }
    send(daw::kDawRemotePort, daw::buildCatchReset(group, positions), false, out);
    return out;
}

daw::Display KeyboardSim::dawDisplay() const
{
    std::lock_guard guard(m_lock);
    return m_daw;
}

} // namespace sim
