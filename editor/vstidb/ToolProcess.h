#pragma once
// One run of the info finder tool on one plug-in. The tool gets a process
// group of its own and dies with the editor, so whatever a plug-in starts
// while it is loaded can be killed with it.

#include <QString>
#include <QStringList>

#include <atomic>

namespace vstidb {

struct ToolRunResult {
    enum class End {
        FailedToStart, // nothing ran; `errorText` says why
        Exited,        // ended by itself with `exitCode`
        Crashed,       // ended by a signal it did not ask for
        TimedOut,      // killed, with its whole group, after the time allowed
        Stopped,       // killed, with its whole group, because the stop flag was set
    };
    End end = End::FailedToStart;
    int exitCode = -1;
    qint64 processGroup = 0; // the tool's process group (its process id), 0 if it never ran
    QString errorText;
};

// Runs `program` with `arguments`, waits at most `timeoutMs`, and kills the
// tool's process group at the end of every run (a plug-in's left-over
// processes included). `stop` is looked at while waiting.
ToolRunResult runTool(const QString& program, const QStringList& arguments, int timeoutMs,
                      const std::atomic<bool>* stop = nullptr);

} // namespace vstidb
