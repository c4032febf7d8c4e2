#include "extension/PivotKnobPort.h"

namespace zeno::ext {

// Until the Pivot Knob logic is linked in, the device runs without it: dial,
// Jog and Lock values go to the host's standard handling.
std::unique_ptr<PivotKnobPort> MakePivotKnob(cantor::IHostClasses*)
{
    return nullptr;
}

} // namespace zeno::ext
