#include "vif/PluginLibrary.h"

#include <dlfcn.h>

// Defined only by the leak checker's run-time library.
extern "C" void __lsan_do_leak_check() __attribute__((weak));

namespace vif {

void* OpenPluginLibrary(const char* path) {
  const bool leakChecked = &__lsan_do_leak_check != nullptr;
  return ::dlopen(path, RTLD_NOW | RTLD_LOCAL | (leakChecked ? RTLD_NODELETE : 0));
}

}  // namespace vif
