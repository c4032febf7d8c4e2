#pragma once
// The zeno-keyboard-sim program: its options and its run, kept in the library
// so that the argument handling is tested and main() stays a few lines.

#include "sim/SimFaults.h"

#include "shared/clock/Clock.h"

#include <atomic>
#include <string>
#include <vector>

namespace sim {

// The exit statuses, the same values as zeno-remote's for the same
// situations. Ctrl+C and SIGTERM are how the simulator is stopped: a clean
// stop, 0.
enum SimExit {
    SimExitOk = 0,
    SimExitUsage = 1,     // wrong arguments, an unknown option or backend
    SimExitNoService = 2, // no MIDI service, or its ports would not open
    SimExitFile = 4,      // bank file not loaded, log or save file not writable, save failed
};

struct SimProgramOptions {
    std::string backend;      // empty: the first one built (JACK when there is one)
    std::string name;         // port set name
    std::string loadPath;     // bank file to start with
    std::string savePath;     // bank file written on exit and on each store to flash
    std::string logPath;      // message log, one message a line ("-" = standard output); "" = none
    bool trace = false;       // every message explained, on standard error
    bool quiet = false;       // no status lines either, only errors
    int wireRate = 0;         // baud rate of the simulated cable; 0 = as fast as the service goes
    int deviceNumber = 0;
    int activeSensingMs = 300;
    SimFaults faults;
    bool help = false;
};

// Fills `options` from the arguments (without the program name). False with
// a message for the user when an argument is wrong.
bool parseSimArguments(const std::vector<std::string>& args, SimProgramOptions& options, std::string& error);
std::string simUsage();

// Empty when a file can be created beside `path` (a temporary file is really
// made and removed); otherwise the cause ("the folder … does not exist",
// "permission denied", "read-only file system", "it is a folder", "no space
// left on the device").
std::string whyNotWritable(const std::string& path);

// What ends the program's run, raised from a signal handler or another
// thread. It also wakes the run, which otherwise sleeps until the musician
// types a line or the keyboard asks for its bank to be saved.
class SimStopRequest {
public:
    SimStopRequest();
    ~SimStopRequest();
    SimStopRequest(const SimStopRequest&) = delete;
    SimStopRequest& operator=(const SimStopRequest&) = delete;

    // Safe to call from a signal handler.
    void request() noexcept;
    bool requested() const noexcept { return m_stop.load(); }
    // Wakes the run without stopping it; also safe in a signal handler.
    void wake() noexcept;
    // Readable whenever a wake or a request is pending; drain() empties it.
    int fd() const noexcept { return m_pipe[0]; }
    void drain() noexcept;

private:
    std::atomic<bool> m_stop{false};
    int m_pipe[2] = {-1, -1};
};

// Runs until `stop` is requested. Returns the exit code (SimExit): 0 after a
// clean run, SimExitNoService when the MIDI service is missing or the ports
// could not be opened, SimExitFile when the bank file could not be loaded,
// the log or the save file cannot be written (checked before any port is
// opened) or the save on exit failed. The keyboard's times (active
// sensing, reply delay, cable pace) run on `clock`.
int runSimulator(const SimProgramOptions& options, SimStopRequest& stop, zeno::Clock& clock = zeno::Clock::steady());

} // namespace sim
