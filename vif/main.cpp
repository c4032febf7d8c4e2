// vif_zenoa_zenob <plug-in path> <output file>
// Examines one plug-in and reports by exit code and output file only.

#include "vif/VSTiInfoFinder.h"

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

// In sanitizer builds every allocation is recorded with its whole call
// stack: plug-ins are mostly built without frame pointers, and a short stack
// would lose the plug-in frames that tell a plug-in's leak from ours.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
  return "fast_unwind_on_malloc=0";
}

namespace {

// The editor passes absolute paths; a person types them relative to where
// they stand, and a bundle completed by the shell ends in "/". The finder
// takes a path's file name from its last "/", so both are made into the form
// the editor passes. An empty path stays empty.
std::string AsAbsolute(const char* argument) {
  std::string path(argument);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty() || path.front() == '/') return path;
  char* here = ::getcwd(nullptr, 0);
  if (here == nullptr) return path;
  std::string absolute(here);
  std::free(here);
  if (absolute.back() != '/') absolute += '/';
  return absolute + path;
}

}  // namespace

int main(int argc, char** argv) {
  // Plug-ins like to talk while loading; nothing of that reaches the caller.
  const int devNull = ::open("/dev/null", O_WRONLY);
  if (devNull >= 0) {
    ::dup2(devNull, STDOUT_FILENO);
    ::dup2(devNull, STDERR_FILENO);
    ::close(devNull);
  }
  if (argc < 3) return 0;
  const std::string plugin = AsAbsolute(argv[1]);
  CVSTiInfoFinder finder(AsAbsolute(argv[2]));
  return finder.GetVSTiInfo(plugin);
}
