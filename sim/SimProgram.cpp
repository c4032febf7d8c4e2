/*
 * Provides the simulator program: argument parsing into options, the usage text, a pipe-based stop
 * and wake request, and the run itself. runSimulator first checks the save and log files, then
 * builds the keyboard, its runner thread and the MIDI ports, and sleeps in poll until a console
 * line, a store to flash or a stop arrives. Console lines run on this thread, while their answers
 * go out through the runner. A store to flash only sets a flag, which the loop turns into a save.
 * On leaving the loop the ports close, the runner stops, statistics are reported, and a final save
 * decides the exit code.
 */
#include "sim/SimProgram.h"

#include "editor/file/WritableCheck.h"

#include "sim/KeyboardPorts.h"
#include "sim/SimBankFile.h"
#include "sim/SimConsole.h"

#include "editor/midi/KeyboardPortSets.h"

#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

namespace sim {

namespace {

// Checked only after the ALSA backend has failed to open, to replace its error with a clearer
// cause.
const char* const kSequencerDevice = "/dev/snd/seq";
const char* const kNoSequencer =
    "no ALSA sequencer on this machine (/dev/snd/seq is missing — load the snd-seq module)";

// The whole text must be a number in minimum..maximum, with no leading plus; otherwise `out` is
// left unchanged.
bool readInt(const std::string& text, int minimum, int maximum, int& out)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < minimum || value > maximum) return false;
    out = value;
    return true;
}

// Gives local wall-clock time as "HH:MM:SS.mmm " with a trailing space, for trace lines; the
// milliseconds are the epoch count modulo 1000, so 1234567 ms gives 567.
std::string timeStamp()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    char buffer[32];
    const int ms = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%03d ", local.tm_hour, local.tm_min, local.tm_sec, ms);
    return buffer;
}

// Prefixes every line, including a last line without a newline: "a\nb" with four spaces becomes "
// a\n    b", and empty text stays empty.
std::string indented(const std::string& text, const std::string& by)
{
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto eol = text.find('\n', start);
        const auto end = eol == std::string::npos ? text.size() : eol + 1;
        out += by + text.substr(start, end - start);
        start = end;
    }
    return out;
}

} // namespace

// If the pipe cannot be made, both ends stay -1, so wake and drain do nothing and the run loop
// falls back to polling every 50 ms.
SimStopRequest::SimStopRequest()
{
    // Non-blocking both ways: a signal handler must never wait on a full
    // pipe, and draining stops at its end.
    if (::pipe2(m_pipe, O_NONBLOCK | O_CLOEXEC) != 0) m_pipe[0] = m_pipe[1] = -1;
}

SimStopRequest::~SimStopRequest()
{
    for (int fd : m_pipe) {
        if (fd >= 0) ::close(fd);
    }
}

void SimStopRequest::request() noexcept
{
    // The flag is set before the wake so that the loop, once woken, sees it when it checks
    // requested().
    m_stop = true;
    wake();
}

void SimStopRequest::wake() noexcept
{
    if (m_pipe[1] < 0) return;
    const char byte = 1;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(m_pipe[1], &byte, 1);
}

void SimStopRequest::drain() noexcept
{
    if (m_pipe[0] < 0) return;
    char buffer[64];
    // Reads until the non-blocking pipe is empty, so several wakes collapse into one pass of the
    // run loop.
    while (::read(m_pipe[0], buffer, sizeof buffer) > 0) {
    }
}

std::string whyNotWritable(const std::string& path)
{
    return ::whyNotWritable(QString::fromStdString(path)).toStdString();
}

std::string simUsage()
{
    std::string backends;
    for (const auto& b : keyboardPortBackends()) backends += (backends.empty() ? "" : ", ") + b;
    return "Usage: zeno-keyboard-sim [options]\n"
           "Plays a ZenoA/ZenoB keyboard on MIDI: five ports each way, active sensing\n"
           "on port 1, templates exchanged on port 5. Stops on Ctrl+C or SIGTERM.\n"
           "\n"
           "Options:\n"
           "  --backend NAME          MIDI service (" + backends + ")\n"
           "  --name NAME             device name of the ports \"NAME Port1\" .. \"NAME Port5\"\n"
           "                          (default \"" + kDefaultKeyboardName + "\")\n"
           "  --load FILE.X5R         start with this bank file: template1..50 are the stored\n"
           "                          templates, editBuffTemplate1..50 the edit buffers\n"
           "  --save-on-exit FILE.X5R write the keyboard's templates there on exit (normal end,\n"
           "                          Ctrl+C or SIGTERM) and at every store to flash\n"
           "  --log FILE              every System Exclusive message received and sent, one a\n"
           "                          line: \"in\" or \"out\", then its bytes (F0 .. F7) as\n"
           "                          upper-case hex pairs ('-' for standard output)\n"
           "  --trace                 every message explained, on standard error\n"
           "  --wire-rate BAUD        pace everything like a MIDI cable at BAUD, 10 bits a byte\n"
           "                          (31250 is the real rate; default: no pacing)\n"
           "  --device N              device number 0..15 in the keyboard's messages\n"
           "  --active-sensing-ms N   active sensing period (default 300)\n"
           "  --quiet                 no status lines, errors only\n"
           "  --help                  this text\n"
           "\n"
           "Faults, for tests:\n"
           "  --drop-every N          ignore every Nth message received\n"
           "  --corrupt-every N       wrong checksum on every Nth dump block sent\n"
           "  --delay-ms N            answer N milliseconds late\n"
           "  --silent-after N        answer nothing after N messages received\n"
           "  --fault F[,F...]        further faults, may be repeated:\n" +
           indented(faultHelp(), "    ") +
           "\n"
           "Lines typed on standard input play the musician at the keyboard; " +
           consoleHelp() +
           "\n\nExit status (the same values as zeno-remote's):\n"
           "  0    clean stop (end of a run, Ctrl+C or SIGTERM)\n"
           "  1    wrong arguments, an unknown option or MIDI backend\n"
           "  2    no MIDI service (no JACK server, no ALSA sequencer), or the ports would not open\n"
           "  4    a file problem: the bank file not loaded, the log or the save file cannot be\n"
           "       written, or the save failed\n";
}

bool parseSimArguments(const std::vector<std::string>& args, SimProgramOptions& options, std::string& error)
{
    // Works on a copy, so `options` keeps its previous contents when any argument is rejected.
    SimProgramOptions out = options;
    if (out.name.empty()) out.name = kDefaultKeyboardName;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Consumes the next argument; a missing or empty one is an error that names the option.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = "the option " + arg + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        // For example, "--device 16" fails with: the device number must be 0..15, not "16".
        auto count = [&](int minimum, int maximum, int& into, const char* what) {
            std::string text;
            if (!value(text)) return false;
            if (!readInt(text, minimum, maximum, into)) {
                error = std::string(what) + " must be " + std::to_string(minimum) + ".." + std::to_string(maximum) +
                        ", not \"" + text + "\"";
                return false;
            }
            return true;
        };
        std::string text;
        // Repeating an option overwrites its earlier value, except --fault, whose pieces
        // accumulate in out.faults.
        if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (arg == "--quiet") {
            out.quiet = true;
        } else if (arg == "--trace") {
            out.trace = true;
        } else if (arg == "--backend") {
            if (!value(out.backend)) return false;
        } else if (arg == "--name") {
            if (!value(out.name)) return false;
        } else if (arg == "--load") {
            if (!value(out.loadPath)) return false;
        } else if (arg == "--save-on-exit") {
            if (!value(out.savePath)) return false;
        } else if (arg == "--log") {
            if (!value(out.logPath)) return false;
        } else if (arg == "--device") {
            if (!count(0, 15, out.deviceNumber, "the device number")) return false;
        } else if (arg == "--active-sensing-ms") {
            if (!count(10, 10000, out.activeSensingMs, "the active sensing period (ms)")) return false;
        } else if (arg == "--wire-rate") {
            if (!count(300, 10000000, out.wireRate, "the wire rate (baud)")) return false;
        } else if (arg == "--drop-every") {
            if (!count(1, 1000000, out.faults.ignoreEvery, "--drop-every")) return false;
        } else if (arg == "--corrupt-every") {
            if (!count(1, 1000000, out.faults.corruptChecksumEvery, "--corrupt-every")) return false;
        } else if (arg == "--delay-ms") {
            if (!count(0, 600000, out.faults.replyDelayMs, "--delay-ms")) return false;
        } else if (arg == "--silent-after") {
            if (!count(1, 1000000, out.faults.silentAfter, "--silent-after")) return false;
        } else if (arg == "--fault") {
            if (!value(text)) return false;
            std::size_t start = 0;
            // The <= lets a trailing or doubled comma hand an empty piece to applyFault; "a,b"
            // gives "a" and then "b".
            while (start <= text.size()) {
                const auto comma = text.find(',', start);
                const std::string one = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                if (!applyFault(one, out.faults, error)) return false;
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        } else {
            error = "unknown option \"" + arg + "\" (see --help)";
            return false;
        }
    }
    const auto backends = keyboardPortBackends();
    // An empty backend takes the first one built; if none are built, the search below fails and
    // the message lists nothing.
    if (out.backend.empty() && !backends.empty()) out.backend = backends.front();
    if (std::find(backends.begin(), backends.end(), out.backend) == backends.end()) {
        std::string known;
        for (const auto& b : backends) known += (known.empty() ? "" : ", ") + b;
        error = "the MIDI backend \"" + out.backend + "\" is not available (this build has: " + known + ")";
        return false;
    }
    options = out;
    return true;
}

int runSimulator(const SimProgramOptions& options, SimStopRequest& stop, zeno::Clock& clock)
{
    // A save that could only fail at the end would lose the whole session:
    // find out now.
    if (!options.savePath.empty()) {
        // Runs before the log is opened or any port exists, so a bad path is reported before
        // anything is set up.
        const std::string why = whyNotWritable(options.savePath);
        if (!why.empty()) {
            std::fprintf(stderr, "zeno-keyboard-sim: %s: cannot write a bank file there: %s\n",
                         options.savePath.c_str(), why.c_str());
            return SimExitFile;
        }
    }
    std::FILE* logFile = nullptr;
    // "-" shares standard output with data replies, which is why both print under logLock; finish
    // never closes it.
    if (options.logPath == "-") {
        logFile = stdout;
    } else if (!options.logPath.empty()) {
        logFile = std::fopen(options.logPath.c_str(), "w");
        if (!logFile) {
            std::fprintf(stderr, "zeno-keyboard-sim: %s: cannot write the log file: %s\n", options.logPath.c_str(),
                         std::strerror(errno));
            return SimExitFile;
        }
    }
    std::mutex logLock;
    // Status lines are dropped under --quiet, while problem lines never are; both go to standard
    // error.
    auto status = [&](const std::string& text) {
        if (options.quiet) return;
        std::lock_guard guard(logLock);
        std::fprintf(stderr, "zeno-keyboard-sim: %s\n", text.c_str());
        std::fflush(stderr);
    };
    auto problem = [&](const std::string& text) {
        std::lock_guard guard(logLock);
        std::fprintf(stderr, "zeno-keyboard-sim: %s\n", text.c_str());
        std::fflush(stderr);
    };
    auto finish = [&](int code) {
        if (logFile && logFile != stdout) std::fclose(logFile);
        return code;
    };
    // One message a line and nothing else, so the log can be compared and
    // replayed; the lines of both directions share one lock.
    auto wireLog = [&](const std::string& line) {
        std::lock_guard guard(logLock);
        std::fprintf(logFile, "%s\n", line.c_str());
        std::fflush(logFile);
    };

    KeyboardSim keyboard(options.deviceNumber);
    keyboard.setFaults(options.faults);
    if (!options.loadPath.empty()) {
        std::string error;
        if (!loadBankFile(keyboard, options.loadPath, error)) {
            problem(error);
            return finish(SimExitFile);
        }
        status("loaded \"" + options.loadPath + "\"");
    }
    if (options.trace) {
        keyboard.setLogSink([&](const std::string& line) {
            std::lock_guard guard(logLock);
            std::fprintf(stderr, "%s%s\n", timeStamp().c_str(), line.c_str());
            std::fflush(stderr);
        });
    }
    // wireLog writes to logFile without a null check, so it is handed to the keyboard and the
    // runner only when a log is open.
    if (logFile) keyboard.setWireLog(wireLog);
    std::atomic<bool> flashed{false};
    // The handler only sets a flag and wakes the poll; the save itself then runs on this thread
    // once poll returns.
    keyboard.setFlashHandler([&flashed, &stop] {
        flashed = true;
        stop.wake();
    });

    std::string error;
    auto ports = makeKeyboardPorts(options.backend, error);
    if (!ports) {
        problem(error);
        // A backend that cannot even be created exits with SimExitUsage, not SimExitNoService.
        return finish(SimExitUsage);
    }
    SimRunner runner(keyboard, *ports, options.activeSensingMs, clock);
    runner.setWireRate(options.wireRate);
    if (logFile) runner.setWireLog(wireLog);
    // The runner is started before `open` receives it, and is stopped again if `open` fails, so no
    // runner thread is left running on that path.
    runner.start();
    if (!ports->open(options.name, runner, error)) {
        runner.stop();
        // With ALSA and no sequencer device, the fixed message replaces the backend's own error.
        problem(options.backend == "alsa" && ::access(kSequencerDevice, F_OK) != 0 ? kNoSequencer : error);
        return finish(SimExitNoService);
    }
    status("keyboard ready: " + ports->where() + "; faults: " + describeFaults(options.faults));
    // The editor and zeno-remote only take port sets whose name says they
    // are a keyboard of the series; tell the user before they wonder.
    static const QRegularExpression keyboardName{QString::fromLatin1(KeyboardPortSet::PortNameFilter)};
    // A name the filter does not match only produces a note; the simulator still runs.
    if (!keyboardName.match(QString::fromStdString(options.name)).hasMatch()) {
        problem("note: the editor will not recognise \"" + options.name +
                "\" as a keyboard; use a name containing \"Velmor Zeno Series\"");
    }

    auto save = [&](const char* why) {
        // Without a save path there is nothing to write, and that counts as success.
        if (options.savePath.empty()) return true;
        std::string saveError;
        if (!saveBankFile(keyboard, options.savePath, saveError)) {
            problem(saveError);
            return false;
        }
        status(std::string("saved \"") + options.savePath + "\" (" + why + ")");
        return true;
    };

    // The musician's actions come as lines on standard input, when there is
    // one to read; an input that ends leaves the keyboard running. Between
    // lines the program sleeps until a line, a stop or a store to flash
    // wakes it.
    bool console = true;
    bool quit = false;
    std::string pending;
    while (!stop.requested() && !quit) {
        // poll ignores a negative descriptor, so once standard input has ended only the stop pipe
        // is watched.
        pollfd fds[2] = {{stop.fd(), POLLIN, 0}, {console ? STDIN_FILENO : -1, POLLIN, 0}};
        // Without a pipe, poll times out every 50 ms so that requested() is still checked.
        const int ready = ::poll(fds, 2, stop.fd() < 0 ? 50 : -1);
        if (ready > 0 && (fds[0].revents & POLLIN)) stop.drain();
        // Any event counts, including hang-up or error, so the read below sees the end and turns
        // the console off.
        if (ready > 0 && fds[1].revents != 0) {
            char buffer[512];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                console = false;
            } else {
                pending.append(buffer, std::size_t(n));
                // Only whole lines run, and a partial line waits in `pending` for the next read;
                // once a command asks to quit, the remaining lines are not run.
                for (auto eol = pending.find('\n'); eol != std::string::npos && !quit; eol = pending.find('\n')) {
                    const ConsoleReply reply = runConsoleCommand(pending.substr(0, eol), keyboard, runner);
                    pending.erase(0, eol + 1);
                    if (reply.data) {
                        std::lock_guard guard(logLock);
                        // Data replies go bare to standard output under the shared lock, so they
                        // never interleave with a log written there.
                        std::fprintf(stdout, "%s\n", reply.text.c_str());
                        std::fflush(stdout);
                    } else if (!reply.text.empty()) {
                        // Text replies go through `problem`, so they still appear under --quiet.
                        problem(reply.text);
                    }
                    quit = reply.quit;
                }
                // After the loop, `pending` holds only an unfinished line, so more than 4096 bytes
                // without a newline are discarded.
                if (pending.size() > 4096) pending.clear(); // not a command line
            }
        }
        // exchange clears the flag, so several stores between two wakes produce one save.
        if (flashed.exchange(false)) save("store to flash");
    }
    ports->close();
    runner.stop();
    const SimStats stats = keyboard.stats();
    status("stopped: " + std::to_string(stats.messagesIn) + " messages in, " + std::to_string(stats.messagesOut) +
           " out, " + std::to_string(stats.dumpsSent) + " templates sent, " + std::to_string(stats.dumpsAccepted) +
           " taken in, " + std::to_string(stats.dumpsRejected) + " refused, " + std::to_string(keyboard.flashCount()) +
           " stores to flash");
    // A failed final save turns an otherwise successful run into SimExitFile.
    return finish(save("exit") ? SimExitOk : SimExitFile);
}

} // namespace sim
