#pragma once
// The extension's own report of what its twelve knobs are bound to, for a
// host (or a test) that wants to show it. The extension service answers
// IKnobBindingReport from its queryInterface; the report is read on the
// host's main thread, like every other call into the service.

#include "extension/host/Host.h"

namespace zeno::ext {

// One knob as the extension has bound it. Texts are 8-bit, zero-terminated.
struct KnobBinding {
    // The identifier the keyboard sent for the knob: the kind digit and eight
    // hexadecimal digits ("100000401"); "200000000" before any was received.
    char id[10];
    // The name shown on the keyboard (at most 24 characters).
    char name[25];
    // The value text shown on the keyboard (at most 8 characters).
    char value[9];
    // The knob has reached the parameter's value (or needs no pick-up).
    cantor::TBool caught;
    // A host value is bound to the knob.
    cantor::TBool bound;
    // The knob's last position 0…127, -1 before the first.
    cantor::int32 position;
    // The bound value's normalized value (0…1), -1 when nothing is bound.
    double normalized;
};

class IKnobBindingReport : public plugabi::FUnknown {
public:
    static constexpr plugabi::FUID iid = plugabi::FUID::Make(0x2C6B0E91, 0x7A4F4D18, 0x9E35B1C2, 0x4D7A60F3);

    // Always 12.
    virtual cantor::int32 countKnobs() = 0;
    // kResultOk and the knob's binding; kInvalidArgument for a knob outside
    // 0..countKnobs()-1 or a null record.
    virtual cantor::tresult getKnobBinding(cantor::int32 knob, KnobBinding* binding) = 0;
    // The selected track and mixer channel as the extension follows them
    // (borrowed; null when nothing is selected or the extension is still
    // waiting for the keyboard's answer to an earlier selection).
    virtual cantor::ITrack2* getSelectedTrack() = 0;
    virtual cantor::IDevice* getSelectedChannel() = 0;
    // The instrument name last announced to the keyboard (at most 12
    // characters, empty when none) and the template name the keyboard
    // answered with (trailing blanks removed).
    virtual cantor::tresult getInstrumentName(cantor::char8* text, cantor::int32 capacity) = 0;
    virtual cantor::tresult getTemplateName(cantor::char8* text, cantor::int32 capacity) = 0;
};

} // namespace zeno::ext
