#pragma once
// State shared by the module's classes (one set per loaded module).

#include "extension/host/Host.h"

#include <atomic>

namespace zeno::ext {

// The host's class and service provider, held (one counted reference) from the
// extension service's initialize to its terminate; null otherwise. Read on the
// host's MIDI thread too (the Pivot Knob reads the host clock), hence atomic.
extern std::atomic<cantor::IHostClasses*> gpHostClasses;
// Detection has found the keyboard and the remote device exists.
extern std::atomic<bool> g_isRemoteInstalled;
// A remote device has been initialised.
extern std::atomic<bool> gbRemoteDeviceAdded;

} // namespace zeno::ext
