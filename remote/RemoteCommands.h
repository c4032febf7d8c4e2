#pragma once
// zeno-remote: the keyboard from the command line. List the keyboards, back
// up their templates to a bank file, restore a bank file to them, check and
// show a bank file, pick the template a keyboard shows, scan the instrument
// plug-ins as the editor does. The commands run the editor's own memory,
// protocol and synchronisation code, so a backup is exactly what the editor
// would have received.

#include <QString>
#include <QStringList>

#include "shared/clock/Clock.h"

class QTextStream;

namespace remote {

// The exit statuses, the same values as zeno-keyboard-sim's for the same
// situations.
enum Exit {
    ExitOk = 0,
    ExitUsage = 1,          // wrong arguments or an unknown option
    ExitNoKeyboard = 2,     // no keyboard, not the one asked for, or no MIDI service
    ExitPortOpen = 2,       // its ports would not open
    ExitKeyboardFailed = 3, // time-out or link failure
    ExitFile = 4,           // a bank file that cannot be read, an output that cannot be written
    ExitInterrupted = 130,  // stopped by the user (Ctrl+C, SIGTERM)
};

struct Options {
    QString backend;        // empty: the MIDI layer's automatic choice
    QString port;           // a base name as "ports" prints it; empty: the first keyboard found
    int timeoutSeconds = 0; // 0: the synchronisation's own time-outs
    bool quiet = false;     // no progress line even on a terminal
    bool progress = false;  // progress on the error stream (set when it is a terminal)
    bool json = false;      // show: a JSON document
    bool editBuffersOnly = false; // restore: send the edit buffers only
    QString daw;            // plugins: the host edition (default: the Linux plug-in folders)
    bool update = false;    // plugins: look again at plug-ins once found not to be instruments
    bool fullScan = false;  // plugins: forget the database and examine every plug-in
    bool help = false;
    QString command;
    QStringList args;
};

bool parseArguments(const QStringList& args, Options& options, QString& error);
QString usage();

// Runs one command; results go to `out`, progress and errors to `err`.
// Needs a QCoreApplication; runs its event loop while it waits. Every wait
// (time-outs, the interrupt watch) runs on `clock`.
int run(const Options& options, QTextStream& out, QTextStream& err, zeno::Clock& clock = zeno::Clock::steady());

// The plugins command: the editor's plug-in scan and database.
int runPlugins(const Options& options, QTextStream& out, QTextStream& err);

// Asks a command under way to stop as soon as it can (safe to call from a
// signal handler): a transfer is cancelled, the keyboard's queue emptied and
// the ports closed; a backup then leaves no file.
void requestInterrupt();

} // namespace remote
