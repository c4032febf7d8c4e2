#pragma once
// The console's commands for the keyboard's DAW-remote side (Port2) and the
// raw sender.

#include "sim/SimConsole.h"

#include <string>
#include <vector>

namespace sim {

// True when `words[0]` is one of these commands; `reply` then holds the answer.
bool runDawConsoleCommand(const std::vector<std::string>& words, KeyboardSim& keyboard, SimRunner& runner,
                          ConsoleReply& reply);
std::string dawConsoleHelp();

// "F0 43 10", "F04310" or a mix: every word an even number of hex digits.
// False (bytes untouched) for anything else or for no bytes at all.
bool parseHexBytes(const std::vector<std::string>& words, std::size_t first, Bytes& bytes);

} // namespace sim
