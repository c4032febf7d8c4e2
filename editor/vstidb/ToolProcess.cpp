#include "editor/vstidb/ToolProcess.h"

#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace vstidb {

namespace {

// How often a wait looks at the stop flag.
constexpr int kWaitSliceMs = 50;
// A group killed with SIGKILL is gone at once; this only bounds a process
// stuck in the kernel.
constexpr int kReapMs = 5000;

void killGroup(qint64 group)
{
    if (group > 0) ::kill(-static_cast<pid_t>(group), SIGKILL);
}

} // namespace

ToolRunResult runTool(const QString& program, const QStringList& arguments, int timeoutMs,
                      const std::atomic<bool>* stop)
{
    ToolRunResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const pid_t editor = ::getpid();
    process.setChildProcessModifier([editor] {
        // Only async-signal-safe calls here: this runs between fork and exec.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The editor may have died before the death signal was asked for.
        if (::getppid() != editor) ::_exit(127);
    });
    process.start();
    if (!process.waitForStarted(-1)) {
        result.errorText = process.errorString();
        return result;
    }
    result.processGroup = process.processId();

    QElapsedTimer clock;
    clock.start();
    bool finished = false;
    while (!finished) {
        if (stop != nullptr && stop->load()) {
            result.end = ToolRunResult::End::Stopped;
            break;
        }
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) {
            result.end = ToolRunResult::End::TimedOut;
            break;
        }
        finished = process.waitForFinished(int(std::min<qint64>(left, kWaitSliceMs)))
                   || process.state() == QProcess::NotRunning;
    }
    // Whatever the plug-in started is in the tool's group; none of it may
    // outlive the run.
    killGroup(result.processGroup);
    if (!finished) {
        process.waitForFinished(kReapMs);
        return result;
    }
    if (process.exitStatus() == QProcess::CrashExit) {
        result.end = ToolRunResult::End::Crashed;
    } else {
        result.end = ToolRunResult::End::Exited;
        result.exitCode = process.exitCode();
    }
    return result;
}

} // namespace vstidb
