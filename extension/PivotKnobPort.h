#pragma once
// What the remote device asks of the Pivot Knob logic (data dial, Jog and
// Lock buttons). One small seam, so the device can be tested with a recording
// stand-in and the logic itself lives on its own.

#include "extension/host/Host.h"

#include <memory>
#include <string>

namespace zeno::ext {

struct PivotKnobControls {
    std::string dialName;
    std::string jogName;
    std::string lockName;
    int dialIndex = -1;
    int jogIndex = -1;
    int lockIndex = -1;
    int playIndex = -1;
    int secondPlayIndex = -1;
    int stopIndex = -1;
};

class PivotKnobPort {
public:
    virtual ~PivotKnobPort() = default;

    virtual void RegisterInfo(cantor::IHWRemoteBank* bank, const PivotKnobControls& controls) = 0;
    virtual void ChangeJogStopSetting(bool stopAfterOneTick) = 0;
    // True when `layer` is one of the Pivot Knob's layers (the mode follows it).
    virtual bool ActiveLayerChanged(const std::string& layer) = 0;
    // The layer for a queued layer change (negative: the current mode's).
    virtual std::string GetLayerName(int index) = 0;
    // Jog and Lock lamp values; a negative Lock value leaves that lamp alone.
    virtual bool GetButtonState(int& jog, int& lock) = 0;
    // True when the Pivot Knob has taken the value; it may rewrite `value`.
    virtual bool ValueChanged(int control, int& value, bool convert) = 0;
    virtual void OnIdleCalled() = 0;
    // The oldest queued entry: a negative control is a layer change to the
    // layer numbered `value`. False when the queue is empty.
    virtual bool GetDataFromQueue(int& control, int& value) = 0;
};

// The Pivot Knob logic on the host's clock and transport, starting in Pivot
// Knob mode.
std::unique_ptr<PivotKnobPort> MakePivotKnob(cantor::IHostClasses* host);

} // namespace zeno::ext
