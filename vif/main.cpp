// vif_zenoa_zenob <plug-in path> <output file>
// Examines one plug-in and reports by exit code and output file only.

#include "vif/VSTiInfoFinder.h"

#include <fcntl.h>
#include <unistd.h>

// In sanitizer builds every allocation is recorded with its whole call
// stack: plug-ins are mostly built without frame pointers, and a short stack
// would lose the plug-in frames that tell a plug-in's leak from ours.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
  return "fast_unwind_on_malloc=0";
}

int main(int argc, char** argv) {
  // Plug-ins like to talk while loading; nothing of that reaches the caller.
  const int devNull = ::open("/dev/null", O_WRONLY);
  if (devNull >= 0) {
    ::dup2(devNull, STDOUT_FILENO);
    ::dup2(devNull, STDERR_FILENO);
    ::close(devNull);
  }
  if (argc < 3) return 0;
  CVSTiInfoFinder finder(argv[2]);
  return finder.GetVSTiInfo(argv[1]);
}
