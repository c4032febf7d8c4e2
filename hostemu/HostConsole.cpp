#include "hostemu/HostConsole.h"

#include <charconv>
#include <sstream>
#include <vector>

namespace hostemu {

namespace {

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

}  // namespace

std::string hostConsoleHelp() {
  return "commands:\n"
         "  ports           the port registry (MIDI ports of the chosen backend)\n"
         "  devices         the device list, remote devices with their ports and layer\n"
         "  transport       playing or stopped, and the cursor position\n"
         "  idle MS         run the idle loop for MS milliseconds of the host's clock\n"
         "  rescan          read the port list again and run detection\n"
         "  quit            close the devices, end the extension and unload it";
}

HostReply runHostCommand(const std::string& line, EmuHost& host, const std::function<int(int)>& idleFor) {
  HostReply reply;
  const auto w = words(line);
  if (w.empty()) return reply;
  const std::string& command = w[0];
  if (command == "help" || command == "?") {
    reply.text = hostConsoleHelp();
  } else if (command == "quit" || command == "exit") {
    reply.quit = true;
  } else if (command == "ports" && w.size() == 1) {
    reply.text = host.describePorts();
  } else if (command == "devices" && w.size() == 1) {
    reply.text = host.describeDevices();
  } else if (command == "transport" && w.size() == 1) {
    reply.text = host.describeTransport();
  } else if (command == "rescan" && w.size() == 1) {
    host.rescanPorts(true);
    reply.text = host.describeDevices();
  } else if (command == "idle") {
    int ms = -1;
    const bool ok = w.size() == 2 &&
                    std::from_chars(w[1].data(), w[1].data() + w[1].size(), ms).ptr == w[1].data() + w[1].size() &&
                    ms >= 0 && ms <= 3600000;
    if (!ok) {
      reply.text = "usage: idle MS (0..3600000)";
    } else {
      reply.text = "idle " + std::to_string(idleFor(ms)) + " calls";
    }
  } else {
    reply.text = "unknown command \"" + line + "\"; type help";
  }
  return reply;
}

}  // namespace hostemu
