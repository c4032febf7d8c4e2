// zeno-host-emu: the emulated Cantor host, which loads the extension module
// as the host does and connects its remote devices to MIDI ports.
#include "hostemu/HostProgram.h"
#include "shared/process/StopSignals.h"

#include <QCoreApplication>

#include <cstdio>

namespace {
// The libraries' debug lines are for developers, not for the console.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}
}  // namespace

int main(int argc, char** argv) {
  // Interrupted, the host still closes the devices and unloads the module.
  zeno::StopSignals stopSignals([] { hostemu::requestHostStop(); });
  qInstallMessageHandler(quietMessages);
  QCoreApplication app(argc, argv);  // the MIDI layer's port identities use Qt
  std::vector<std::string> args(argv + 1, argv + argc);
  hostemu::HostProgramOptions options;
  std::string error;
  if (!hostemu::parseHostArguments(args, options, error)) {
    std::fprintf(stderr, "zeno-host-emu: %s\n%s", error.c_str(), hostemu::hostUsage().c_str());
    return hostemu::HostExitUsage;
  }
  if (options.help) {
    std::fputs(hostemu::hostUsage().c_str(), stdout);
    return hostemu::HostExitOk;
  }
  return hostemu::runHostProgram(options);
}
