#pragma once
// The extension module the build makes, under the emulated host with a
// project, on the virtual MIDI backend: the test plays the keyboard on its
// DAW-remote port pair and reads what the extension sends it, on a clock the
// test drives.

#include "tests/hostemu/HostFixture.h"

#include "extension/KnobBindingReport.h"
#include "extension/ZenoMessages.h"

#include <optional>
#include <string>
#include <vector>

namespace coretest {

using namespace hostemu;
namespace ext = zeno::ext;

// What the keyboard was sent, message by message, read as it would.
struct Sent {
    std::vector<ext::Message> messages;

    std::vector<std::string> instrumentNames() const;
    std::vector<bool> pcModes() const;
    // The newest name and value text per knob (trailing blanks removed).
    std::optional<std::string> name(int knob) const;
    std::optional<ext::KnobValue> value(int knob) const;
    int nameCount() const;
    int valueCount() const;
    // Twelve empty names and twelve empty values.
    bool blankDisplay() const;
};

class CoreFixture : public HostFixture {
protected:
    CoreFixture() : HostFixture("ZENO_EXTENSION_TRACE") {}

    // Starts the host with the project, the keyboard plugged in and the
    // extension's first messages taken.
    void startWith(const std::string& projectJson, const std::string& version = "12.0.0");
    // Idle passes on the driven clock (10 ms each).
    void idleSteps(int steps = 12) { idle(steps, 10); }
    // What was sent since the last call.
    Sent takeSent();
    void keyboardSends(const ext::Message& message);
    // The keyboard's knob at a position: the host's control path carries it
    // to the core; returns once the core has handled it.
    void turnKnob(int knob, int position);
    // Waits until the core has handled everything the keyboard sent so far.
    void syncCore();
    ext::KnobBinding binding(int knob);
    ext::IKnobBindingReport* report();
    double hostValue(int track, const std::string& tagOrName);

    int m_keyboard = 0;
    int m_marker = 0;
};

ext::Message templateName(const std::string& name);
ext::Message allIDs(const std::vector<std::string>& ids);

} // namespace coretest
