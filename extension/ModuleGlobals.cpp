/*
 * Defines the module-wide atomics, each starting null or false.
 */
#include "extension/ModuleGlobals.h"

namespace zeno::ext {

std::atomic<cantor::IHostClasses*> gpHostClasses{nullptr};
std::atomic<bool> g_isRemoteInstalled{false};
std::atomic<bool> gbRemoteDeviceAdded{false};

} // namespace zeno::ext
