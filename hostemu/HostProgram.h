#pragma once

// zeno-host-emu's options and run loop, apart from main so tests reach them.

#include <string>
#include <vector>

namespace hostemu {

enum HostExit {
  HostExitOk = 0,
  HostExitUsage = 2,
  HostExitModule = 3,       // the module cannot be loaded, or its entry failed
  HostExitEntryPoints = 4,  // an entry point or the factory is missing
  HostExitBackend = 5,      // unknown or unavailable MIDI backend
  HostExitProject = 6,      // the project file is not a project (JSON, fields)
  HostExitLog = 7,          // the log file cannot be written
};

struct HostProgramOptions {
  std::string extension;  // empty: defaultExtensionPath()
  std::string backend;    // empty: the MIDI layer's own choice
  std::string project;
  std::string log;
  bool manualClock = false;  // the clock moves only with "idle MS"
  bool deferNotifications = false;
  bool help = false;
};

bool parseHostArguments(const std::vector<std::string>& args, HostProgramOptions& options, std::string& error);
std::string hostUsage();
// The module next to the program, else the one the build made.
std::string defaultExtensionPath();
// Runs the host with commands from standard input until quit, its end, or
// requestHostStop().
int runHostProgram(const HostProgramOptions& options);
// Ends the run loop in order; any thread may call it.
void requestHostStop();

}  // namespace hostemu
