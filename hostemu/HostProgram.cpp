/*
 * Runs the command-line host. It parses options, opens the log, reads an optional project, picks a
 * MIDI backend and starts EmuHost with an extension module. Then it loops, calling host.idle()
 * every 10 ms while reading console commands from standard input without blocking. Each command
 * goes to runHostCommand with an idleFor callback that either advances a manual clock in 10 ms
 * steps or waits in real time. The loop ends at quit, at the end of input or on requestHostStop(),
 * and the host is then stopped.
 */
#include "hostemu/HostProgram.h"

#include "hostemu/EmuHost.h"
#include "hostemu/HostConsole.h"

#include "editor/midi/MIDIBackend.h"


#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#ifndef ZENO_HOSTEMU_BUILD_EXTENSION
// An empty default makes runHostProgram fail with HostExitModule when no module sits beside the
// program.
#define ZENO_HOSTEMU_BUILD_EXTENSION ""
#endif

namespace hostemu {

namespace {

constexpr int kIdleIntervalMs = 10;
// Atomic because requestHostStop() may be called from any thread, and the run loop reads it on its
// own.
std::atomic<bool> g_stopRequested{false};

bool chooseBackend(const std::string& name, std::string& error) {
  // An empty name leaves the choice to the MIDI layer.
  if (name.empty()) return true;
  ZenoMIDI::Backend backend{};
  // A name mapping to None is reported as unknown.
  if (!ZenoMIDI::backendFromName(QString::fromStdString(name), &backend) || backend == ZenoMIDI::Backend::None) {
    error = "unknown MIDI backend \"" + name + "\" (jack, alsa or virtual)";
    return false;
  }
  // The name is known but that backend cannot be selected in this program.
  if (!ZenoMIDI::selectBackend(backend)) {
    error = "the MIDI backend \"" + name + "\" is not built into this program";
    return false;
  }
  return true;
}

// Lines typed at standard input, read without blocking the idle loop.
class StdinLines {
public:
  // Waits at most `timeoutMs` (-1: until input) for a complete line.
  bool next(std::string& line, int timeoutMs) {
    for (;;) {
      // A buffered line is answered before any waiting: with "a\nb" buffered, "a" is returned and
      // "b" stays.
      const auto end = m_buffer.find('\n');
      if (end != std::string::npos) {
        line = m_buffer.substr(0, end);
        m_buffer.erase(0, end + 1);
        return true;
      }
      // Once input has ended, a last line without a newline is still handed out whole.
      if (m_closed) {
        if (m_buffer.empty()) return false;
        line.swap(m_buffer);
        m_buffer.clear();
        return true;
      }
      pollfd fd{STDIN_FILENO, POLLIN, 0};
      const int ready = ::poll(&fd, 1, timeoutMs);
      // A timeout or a poll error answers false; a timeout of -1 waits until input arrives.
      if (ready <= 0) return false;
      char chunk[4096];
      const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
      if (n <= 0) {
        // End of file and read errors both mark the input closed.
        m_closed = true;
      } else {
        m_buffer.append(chunk, std::size_t(n));
      }
      // Later rounds only check without waiting, so one call blocks at most once; a partial line
      // stays buffered for the next call.
      timeoutMs = 0;
    }
  }
  // Closed only when nothing is left to hand out.
  bool closed() const { return m_closed && m_buffer.empty(); }

private:
  std::string m_buffer;
  bool m_closed = false;
};

}  // namespace

void requestHostStop() { g_stopRequested = true; }

std::string hostUsage() {
  return "usage: zeno-host-emu [options]\n"
         "  --extension PATH   the extension module (default: ZenoExtension.so next to this\n"
         "                     program, else the one the build made)\n"
         "  --backend NAME     MIDI backend: jack, alsa or virtual (default: the MIDI\n"
         "                     layer's own choice)\n"
         "  --project FILE     the project to open (JSON; see hostemu/README.md)\n"
         "  --defer-notifications\n"
         "                     value changes and project notifications wait for the\n"
         "                     next idle pass instead of being told at once\n"
         "  --log FILE         host-side events, one a line\n"
         "  --manual-clock     the host's clock moves only with the console's idle command\n"
         "  --help             this text\n"
         "Commands are read from standard input; type help.\n";
}

bool parseHostArguments(const std::vector<std::string>& args, HostProgramOptions& options, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      // A missing or empty next argument is an error; otherwise the argument is consumed by
      // advancing i.
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    if (a == "--help" || a == "-h") {
      // Help does not stop parsing, so an unknown option after it still fails.
      options.help = true;
    } else if (a == "--manual-clock") {
      options.manualClock = true;
    } else if (a == "--defer-notifications") {
      options.deferNotifications = true;
    } else if (a == "--extension") {
      if (!value(options.extension)) return false;
    } else if (a == "--backend") {
      if (!value(options.backend)) return false;
    } else if (a == "--project") {
      if (!value(options.project)) return false;
    } else if (a == "--log") {
      if (!value(options.log)) return false;
    } else {
      error = "unknown option \"" + a + "\"";
      return false;
    }
  }
  return true;
}

std::string defaultExtensionPath() {
  std::error_code ec;
  // Linux's /proc/self/exe gives the program's own path; a failure falls back to the build's
  // module.
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const auto beside = self.parent_path() / "ZenoExtension.so";
    if (std::filesystem::exists(beside, ec)) return beside.string();
  }
  return ZENO_HOSTEMU_BUILD_EXTENSION;
}

int runHostProgram(const HostProgramOptions& options) {
  std::string error;
  HostLog log;
  // Caps the events kept in memory at 1000.
  log.setMemoryLimit(1000);
  if (!options.log.empty() && !log.openFile(options.log, error)) {
    std::fprintf(stderr, "zeno-host-emu: %s\n", error.c_str());
    return HostExitLog;
  }
  std::optional<ProjectDescription> project;
  if (!options.project.empty()) {
    project.emplace();
    // A project file that cannot be read ends the run before any module is loaded.
    if (!readProjectFile(options.project, *project, error)) {
      std::fprintf(stderr, "zeno-host-emu: %s\n", error.c_str());
      return HostExitProject;
    }
  }
  if (!chooseBackend(options.backend, error)) {
    std::fprintf(stderr, "zeno-host-emu: %s\n", error.c_str());
    return HostExitBackend;
  }
  HostOptions hostOptions;
  if (project) {
    // The project decides the host name, version and language the extension is shown.
    hostOptions.application.name = project->hostName;
    hostOptions.application.version = project->hostVersion;
    hostOptions.language = project->language;
  }
  hostOptions.project = std::move(project);
  hostOptions.deferNotifications = options.deferNotifications;
  hostOptions.extensionPath = options.extension.empty() ? defaultExtensionPath() : options.extension;
  if (hostOptions.extensionPath.empty()) {
    std::fprintf(stderr, "zeno-host-emu: no extension module found; give --extension PATH\n");
    return HostExitModule;
  }

  zeno::ManualClock manual;
  // The manual clock moves only through idleFor, so the host sees time pass only when commands ask
  // for it.
  zeno::Clock& clock = options.manualClock ? static_cast<zeno::Clock&>(manual) : zeno::Clock::steady();
  EmuHost host(clock, log);
  if (!host.start(hostOptions, error)) {
    std::fprintf(stderr, "zeno-host-emu: %s\n", error.c_str());
    const auto why = host.moduleError();
    // Missing entry points or factory get their own exit code; every other start failure counts as
    // a module failure.
    return why == PluginModule::Error::MissingEntryPoint || why == PluginModule::Error::NoFactory
               ? HostExitEntryPoints
               : HostExitModule;
  }
  std::printf("zeno-host-emu: \"%s\" loaded; type help\n", hostOptions.extensionPath.c_str());
  std::fflush(stdout);

  // The idle schedule is shared by idleFor and the main loop, so neither runs idle passes out of
  // step with the other.
  auto nextIdle = std::chrono::steady_clock::now();
  auto idleFor = [&](int ms) {
    int calls = 0;
    if (options.manualClock) {
      // The time is split into 10 ms steps with one idle each: 25 ms advances 10, 10 and 5 with
      // three calls; 0 ms makes none.
      for (int t = 0; t < ms; t += kIdleIntervalMs) {
        manual.advanceMs(std::min(kIdleIntervalMs, ms - t));
        host.idle();
        ++calls;
      }
      return calls;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      // Sleeps to the next scheduled idle or the end of the wait, whichever is sooner.
      std::this_thread::sleep_until(std::min(until, nextIdle));
      if (std::chrono::steady_clock::now() >= nextIdle) {
        host.idle();
        ++calls;
        nextIdle += std::chrono::milliseconds(kIdleIntervalMs);
      }
    }
    return calls;
  };

  StdinLines input;
  while (!g_stopRequested) {
    int wait = -1;
    if (!options.manualClock) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= nextIdle) {
        host.idle();
        // When the loop is late the next idle is due now instead of replaying each missed pass, so
        // at most one extra idle follows a long command.
        nextIdle = std::max(nextIdle + std::chrono::milliseconds(kIdleIntervalMs), now);
      }
      wait = int(std::chrono::duration_cast<std::chrono::milliseconds>(nextIdle - std::chrono::steady_clock::now())
                     .count());
      // Never negative, since poll reads any negative timeout as waiting without limit.
      wait = std::max(wait, 0);
    } else {
      // The manual clock needs no idle passes here, so the wait only bounds how long a stop
      // request goes unseen.
      wait = 100;  // a stop request is noticed within that
    }
    std::string line;
    if (input.next(line, wait)) {
      const HostReply reply = runHostCommand(line, host, idleFor);
      if (!reply.text.empty()) std::printf("%s\n", reply.text.c_str());
      std::fflush(stdout);
      // Quit leaves the loop at once; end of input leaves it only after every buffered line has
      // run.
      if (reply.quit) break;
    } else if (input.closed()) {
      break;
    }
  }
  // Reached on quit, end of input or a stop request alike.
  host.stop();
  std::printf("zeno-host-emu: stopped\n");
  std::fflush(stdout);
  return HostExitOk;
}

}  // namespace hostemu
