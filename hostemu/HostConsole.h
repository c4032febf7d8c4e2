#pragma once

// What the user types at the emulated host, one command a line.

#include "hostemu/EmuHost.h"

#include <functional>
#include <string>

namespace hostemu {

struct HostReply {
  std::string text;  // what to print (may be several lines, no final newline)
  bool quit = false;
};

// `idleFor(ms)` runs the idle loop for that many milliseconds of the host's
// clock and answers the number of idle calls.
HostReply runHostCommand(const std::string& line, EmuHost& host, const std::function<int(int)>& idleFor);
std::string hostConsoleHelp();

}  // namespace hostemu
