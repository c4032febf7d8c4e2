/*
 * Provides the command-line front end: a table of commands supplies both the usage text and the
 * number of arguments each command accepts. parseArguments turns the argument list into Options
 * and checks the options against the command. run then dispatches to one handler per command and
 * returns its exit code. The keyboard commands open a Session and connect, report results on out,
 * and write errors to err with a "zeno-remote:" prefix. run clears any earlier interrupt first and
 * flushes both streams before it returns.
 */
#include "remote/RemoteCommands.h"

#include "remote/RemoteFiles.h"
#include "remote/RemoteSession.h"

#include "editor/file/EditorFile.h"
#include "editor/memory/ParamAddress.h"
#include "editor/midi/MIDIBackend.h"

#include <QEventLoop>
#include <QTextStream>

namespace remote {

namespace {

// One row per command: its name, the argument synopsis, the bounds on positional arguments after
// the command, and help text whose embedded newlines usage indents.
struct Command {
    const char* name;
    const char* arguments;
    int minArgs;
    int maxArgs;
    const char* help;
};

// The table order is the order of the usage text; parseArguments checks each command's minArgs and
// maxArgs against this table.
const Command kCommands[] = {
    {"ports", "", 0, 0, "list the keyboards found: number, base name, port numbers"},
    {"backup", "FILE.X5R", 1, 1,
     "receive the keyboard's stored templates, edit buffers and current template\n"
     "and save them as a bank file; nothing is written unless all arrived"},
    {"restore", "FILE.X5R", 1, 1,
     "save what the keyboard holds in a safety copy, then open a bank file as the\n"
     "editor does, send it and have the keyboard store it to its flash memory"},
    {"check", "FILE.X5R", 1, 1, "read a bank file as the editor does: prints \"ok\", or the file and the\n"
     "reason it cannot be read"},
    {"show", "FILE.X5R [N]", 1, 2,
     "print a bank file's templates, or the knobs of template N;\n"
     "with --json: currentTemplate, templates and editBuffers as JSON"},
    {"select", "N", 1, 1, "make the keyboard show template N (1..50)"},
    {"plugins", "", 0, 0,
     "scan the instrument plug-ins into the editor's database as the editor does and\n"
     "print each instrument with its short name, file, VST version and parameters;\n"
     "with --json: an array of instruments"},
};

// Exact, case-sensitive match against the table; null for any other name.
const Command* findCommand(const QString& name)
{
    for (const auto& c : kCommands) {
        if (name == QLatin1String(c.name)) return &c;
    }
    return nullptr;
}

int runPorts(const Options& options, QTextStream& out, QTextStream& err, zeno::Clock& clock)
{
    Session session(options, err, clock);
    // When no backend can be chosen, the run ends with ExitUsage.
    if (!session.chooseBackend()) return ExitUsage;
    const KeyboardPortSets sets = session.keyboards();
    if (sets.ports.isEmpty()) {
        const QString cause = missingServiceCause(ZenoMIDI::activeBackend());
        // A named missing MIDI service is reported when there is one; an empty cause means the
        // service is running but no keyboard was found.
        if (!cause.isEmpty()) {
            err << "zeno-remote: " << cause << "\n";
        } else {
            err << "zeno-remote: no keyboard found on the MIDI service \""
                << ZenoMIDI::backendName(ZenoMIDI::activeBackend()) << "\"\n";
        }
        return ExitNoKeyboard;
    }
    // Keyboards are numbered from 1, each listed with its watch input, data input and output
    // ports.
    for (int i = 0; i < sets.ports.size(); ++i) {
        const PortInfo& p = sets.ports[i];
        out << i + 1 << '\t' << p.name << '\t' << "watch=" << p.watchInput << " data=" << p.dataInput
            << " out=" << p.output << '\n';
    }
    return ExitOk;
}

int runBackup(const Options& options, QTextStream& out, QTextStream& err, zeno::Clock& clock)
{
    // The path is the single argument that parseArguments requires for backup.
    const QString path = options.args.value(0);
    // A receive takes a while on a real cable: find out first whether its
    // result could be kept at all.
    const QString why = whyNotWritable(path);
    if (!why.isEmpty()) {
        err << "zeno-remote: " << path << ": cannot write a bank file there: " << why << "\n";
        return ExitFile;
    }
    Session session(options, err, clock);
    // A nonzero code from connect becomes the exit status.
    if (int code = session.connect()) return code;
    // A failed synchronise ends with failedRun's code, and no file is written.
    if (!session.synchronise(false, false)) return failedRun();
    QString error;
    if (!EditorFile::save(&session.api(), kStoredBank, path, &error)) {
        err << "zeno-remote: " << path << ": " << error << "\n";
        return ExitFile;
    }
    int edited = 0;
    // Counts the templates whose edit buffer differs from the stored template, for the summary
    // line.
    for (int t = 0; t < kTemplates; ++t) edited += templatesEqual(session.api(), t) ? 0 : 1;
    // Template numbers are held from 0 and shown from 1, hence the +1.
    out << "Saved the 50 templates and 50 edit buffers of " << session.port().name << " to " << path << " ("
        << edited << " edit buffer" << (edited == 1 ? "" : "s") << " differ from the stored template"
        << (edited == 1 ? "" : "s") << "; template " << number(session.api(), kEditBank, kCurrentTemplate, -1, -1) + 1
        << " is shown).\n";
    return ExitOk;
}

int runSelect(const Options& options, QTextStream& out, QTextStream& err, zeno::Clock& clock)
{
    int index = 0;
    QString error;
    // The index is held from 0, as the index + 1 in the messages shows.
    if (!readTemplateNumber(options.args.value(0), index, error)) {
        err << "zeno-remote: " << error << "\n";
        return ExitUsage;
    }
    Session session(options, err, clock);
    if (int code = session.connect()) return code;
    RemoteMemAPI& api = session.api();
    // The keyboard confirms a selection by reporting the template it shows.
    QEventLoop loop;
    bool confirmed = false;
    // Connected before sending, so a report arriving during the send is not missed; reports of any
    // other template are ignored.
    QObject::connect(&api, &RemoteMemAPI::notifiedCurrentTemplateNumber, &loop, [&] {
        if (number(api, kEditBank, kCurrentTemplate, -1, -1) == index) {
            confirmed = true;
            loop.quit();
        }
    });
    EncoderLink* encoder = api.getEncoder();
    // The run fails when there is no encoder, the change cannot be queued or the message cannot be
    // sent.
    if (!encoder || !encoder->enqueueParamChange(ParamAddress(kEditBank, kCurrentTemplate, -1, -1), index) ||
        !encoder->sendMessage(nullptr)) {
        err << "zeno-remote: the selection could not be sent to " << session.port().name << "\n";
        return ExitKeyboardFailed;
    }
    // The confirmation may already have arrived during sendMessage; the loop is waited on only
    // when it has not.
    if (!confirmed) session.wait(loop);
    // With no confirmation, an interrupt gives ExitInterrupted and any other outcome, such as a
    // time-out, gives ExitKeyboardFailed.
    if (!confirmed && interrupted()) return ExitInterrupted;
    if (!confirmed) {
        err << "zeno-remote: " << session.port().name << " did not confirm template " << index + 1 << "\n";
        return ExitKeyboardFailed;
    }
    out << session.port().name << " shows template " << index + 1 << ".\n";
    return ExitOk;
}

} // namespace

QString usage()
{
    QString text = QStringLiteral(
        "Usage: zeno-remote COMMAND [options] [ARGUMENTS]\n"
        "Backs up, restores and inspects the templates of a ZenoA/ZenoB keyboard over MIDI.\n\nCommands:\n");
    for (const auto& c : kCommands) {
        const QString head = QStringLiteral("%1 %2").arg(QLatin1String(c.name), QLatin1String(c.arguments));
        QString help = QLatin1String(c.help);
        // Continuation lines get 24 spaces, the 2-space indent plus the 22-column head, so they
        // line up under the first help line.
        help.replace(QLatin1Char('\n'), QStringLiteral("\n") + QString(24, QLatin1Char(' ')));
        // The head is padded left-aligned to 22 columns; a longer head pushes its first help line
        // to the right.
        text += QStringLiteral("  %1%2\n").arg(head, -22).arg(help);
    }
    QStringList built;
    // Only backends compiled into this build are listed.
    for (auto b : ZenoMIDI::compiledBackends()) built << ZenoMIDI::backendName(b);
    text += QStringLiteral(
                "\nOptions (before or after the command):\n"
                "  --backend NAME        MIDI service: %1 (default: automatic)\n"
                "  --port NAME           the keyboard, by the base name \"ports\" prints\n"
                "                        (default: the first keyboard found)\n"
                "  --timeout SECONDS     give up when a receive or a send has not finished after\n"
                "                        SECONDS (default: 60 to receive, 100 to send)\n"
                "  --edit-buffers-only   restore: send the edit buffers (and the template shown) only\n"
                "  --json                show: the bank as a JSON document; plugins: the instruments\n"
                "  --daw NAME            plugins: the host edition whose plug-ins are scanned\n"
                "                        (default: \"Linux Plug-in Folders\")\n"
                "  --update              plugins: look again at plug-ins once found not to be\n"
                "                        instruments\n"
                "  --full-scan           plugins: forget the database and examine every plug-in\n"
                "  --quiet               no progress line (progress appears only on a terminal)\n"
                "  --help                this text\n"
                "\nA restore first saves what the keyboard holds in a safety copy and, when it\n"
                "does not run to its end, says what the keyboard now holds and how to put the\n"
                "safety copy back. The newest ten safety copies are kept in\n"
                "  %2\n"
                "\nExit status (the same values as zeno-keyboard-sim's):\n"
                "  0    success\n"
                "  1    wrong arguments, an unknown option or MIDI backend; plugins: the data folder\n"
                "       is in use by another scan or cannot be written\n"
                "  2    no keyboard: none found, none of that name, its ports would not open, or\n"
                "       no MIDI service (no JACK server, no ALSA sequencer)\n"
                "  3    the keyboard failed: it did not answer in time, or the link failed\n"
                "  4    a file problem: a bank file that cannot be read, or an output that cannot be\n"
                "       written\n"
                "  130  stopped with Ctrl+C or SIGTERM (the transfer is cancelled, no backup file is\n"
                "       left behind; a restore says what the keyboard now holds)\n")
                .arg(built.join(QStringLiteral(", ")), restoreBackupFolder());
    return text;
}

bool parseArguments(const QStringList& args, Options& options, QString& error)
{
    // Parsed into a local copy, so options is written only on success.
    Options out;
    bool optionsEnded = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Takes the next argument as the option's value and skips it; a missing or empty next
        // argument is an error.
        auto value = [&](QString& into) {
            if (i + 1 >= args.size() || args[i + 1].isEmpty()) {
                error = QStringLiteral("the option %1 needs a value").arg(arg);
                return false;
            }
            into = args[++i];
            return true;
        };
        // A lone "-" and every argument after "--" count as positional. The first positional is
        // the command and the rest are its arguments, so options may come before or after the
        // command.
        if (optionsEnded || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            if (out.command.isEmpty()) out.command = arg;
            else out.args << arg;
        } else if (arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            out.help = true;
        } else if (arg == QLatin1String("--quiet")) {
            out.quiet = true;
        } else if (arg == QLatin1String("--json")) {
            out.json = true;
        } else if (arg == QLatin1String("--edit-buffers-only")) {
            out.editBuffersOnly = true;
        } else if (arg == QLatin1String("--update")) {
            out.update = true;
        } else if (arg == QLatin1String("--full-scan")) {
            out.fullScan = true;
        } else if (arg == QLatin1String("--daw")) {
            if (!value(out.daw)) return false;
        } else if (arg == QLatin1String("--backend")) {
            if (!value(out.backend)) return false;
            ZenoMIDI::Backend backend;
            // The backend must be known by name and compiled into this build.
            if (!ZenoMIDI::backendFromName(out.backend, &backend) || !ZenoMIDI::isCompiled(backend)) {
                QStringList built;
                for (auto b : ZenoMIDI::compiledBackends()) built << ZenoMIDI::backendName(b);
                error = QStringLiteral("the MIDI backend \"%1\" is not available (this build has: %2)")
                            .arg(out.backend, built.join(QStringLiteral(", ")));
                return false;
            }
        } else if (arg == QLatin1String("--port")) {
            if (!value(out.port)) return false;
        } else if (arg == QLatin1String("--timeout")) {
            QString text;
            if (!value(text)) return false;
            bool ok = false;
            out.timeoutSeconds = text.toInt(&ok);
            // Accepts whole seconds from 1 to 3600, so "0", "1.5" and "abc" are refused.
            if (!ok || out.timeoutSeconds < 1 || out.timeoutSeconds > 3600) {
                error = QStringLiteral("the time-out must be 1..3600 seconds, not \"%1\"").arg(text);
                return false;
            }
        } else {
            error = QStringLiteral("unknown option \"%1\" (see --help)").arg(arg);
            return false;
        }
    }
    // After parsing, --help overrides everything else: no command or argument checks are made.
    if (out.help) {
        options = out;
        return true;
    }
    if (out.command.isEmpty()) {
        error = QStringLiteral("no command given (see --help)");
        return false;
    }
    const Command* command = findCommand(out.command);
    if (!command) {
        error = QStringLiteral("unknown command \"%1\" (see --help)").arg(out.command);
        return false;
    }
    // show takes 1..2 arguments, for example, so "show a.x5r 3" passes while "show" alone fails
    // with its usage line.
    if (out.args.size() < command->minArgs || out.args.size() > command->maxArgs) {
        error = QStringLiteral("usage: zeno-remote %1 %2").arg(QLatin1String(command->name),
                                                               QLatin1String(command->arguments));
        return false;
    }
    // An option that does nothing for the command is more likely a mistake
    // than a wish.
    const bool plugins = out.command == QLatin1String("plugins");
    // Checked after the argument count, so "--json backup f" fails on --json.
    if (out.json && out.command != QLatin1String("show") && !plugins) {
        error = QStringLiteral("--json belongs to the show and plugins commands");
        return false;
    }
    if ((out.update || out.fullScan || !out.daw.isEmpty()) && !plugins) {
        error = QStringLiteral("--daw, --update and --full-scan belong to the plugins command");
        return false;
    }
    // The two plugins options exclude each other.
    if (out.update && out.fullScan) {
        error = QStringLiteral("give --update or --full-scan, not both");
        return false;
    }
    if (out.editBuffersOnly && out.command != QLatin1String("restore")) {
        error = QStringLiteral("--edit-buffers-only belongs to the restore command");
        return false;
    }
    options = out;
    return true;
}

int run(const Options& options, QTextStream& out, QTextStream& err, zeno::Clock& clock)
{
    clearInterrupt();
    if (options.help) {
        out << usage();
        return ExitOk;
    }
    // An unrecognised command keeps ExitUsage, although parseArguments already refuses such
    // commands.
    int code = ExitUsage;
    if (options.command == QLatin1String("ports")) code = runPorts(options, out, err, clock);
    else if (options.command == QLatin1String("check")) code = runCheck(options, out, err);
    else if (options.command == QLatin1String("backup")) code = runBackup(options, out, err, clock);
    else if (options.command == QLatin1String("restore")) code = runRestore(options, out, err, clock);
    else if (options.command == QLatin1String("show")) code = runShow(options, out, err);
    else if (options.command == QLatin1String("select")) code = runSelect(options, out, err, clock);
    else if (options.command == QLatin1String("plugins")) code = runPlugins(options, out, err);
    // Flushed here so all output reaches the streams before the exit code is returned.
    out.flush();
    err.flush();
    return code;
}

} // namespace remote
