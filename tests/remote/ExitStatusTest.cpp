// zeno-remote and zeno-keyboard-sim share one exit-status scheme: the same
// value for the same situation, whichever program meets it. Each bad input
// is given to the built programs as a user would, and the status and the
// first line of the message are checked.
#include "remote/RemoteCommands.h"
#include "sim/SimProgram.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

// code stays -1 when the program had to be killed or did not exit normally, so such a run never
// matches an expected status; firstLine is the text of standard error before its first newline,
// and err is all of standard error, or "still running" after a kill.
struct Outcome {
    int code = -1;
    QString firstLine;
    QString err;
};

enum class Program { Remote, Simulator };

// A JACK server name no server has: "no server" without stopping the one the
// other tests share.
QString absentJackServer()
{
    // The test process's own pid goes into the name, so two test processes running at once ask for
    // different absent servers.
    return QStringLiteral("zeno-absent-%1").arg(QCoreApplication::applicationPid());
}

QString programPath(Program program)
{
    // The program paths come from the build as the macros ZENO_REMOTE and ZENO_KEYBOARD_SIM, read
    // as UTF-8.
    return QString::fromUtf8(program == Program::Remote ? ZENO_REMOTE : ZENO_KEYBOARD_SIM);
}

// Starts the program as a user would, waits up to 30 s, and gathers its status and standard error;
// standard output is not read here.
Outcome run(Program program, const QStringList& args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child inherits everything else from this environment; only JACK_DEFAULT_SERVER is
    // replaced, so a JACK backend in the child meets no server and the tests sharing the real one
    // are left alone.
    env.insert(QStringLiteral("JACK_DEFAULT_SERVER"), absentJackServer());
    process.setProcessEnvironment(env);
    process.start(programPath(program), args);
    Outcome o;
    // The simulator waits for Ctrl+C once its ports are open: a case that
    // reaches that far is a failure, and the kill ends it.
    if (!process.waitForFinished(30000)) {
        process.kill();
        // Waiting after the kill lets the process end before the QProcess object is destroyed at
        // return.
        process.waitForFinished(5000);
        o.err = QStringLiteral("still running");
        return o;
    }
    o.err = QString::fromUtf8(process.readAllStandardError());
    o.firstLine = o.err.section(QLatin1Char('\n'), 0, 0);
    // A crash counts as -1, not as its exit code, so a crashing program fails every case.
    o.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return o;
}

} // namespace

TEST(ExitStatus, SameSituationSameValueInBothPrograms)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The temporary folder starts empty, so this file is surely absent, and "no-folder" below
    // names a folder that does not exist.
    const QString missing = dir.filePath(QStringLiteral("missing.X5R"));
    const QString noFolder = dir.filePath(QStringLiteral("no-folder/out.X5R"));
    // Ordinary files cannot be created under /proc, which gives an output path that fails for a
    // reason other than a missing folder.
    const QString inProc = QStringLiteral("/proc/zeno-exit-status.X5R");
    const struct {
        const char* situation;
        Program program;
        QStringList args;
        int code;
        // Checked as a prefix of the program's first line; alsoContains is checked anywhere in
        // that line, and an empty alsoContains always matches.
        QString firstLine; // its start
        QString alsoContains;
    } cases[] = {
        {"bad --backend", Program::Remote, {"ports", "--backend", "carrier-pigeon"}, 1,
         "zeno-remote: the MIDI backend \"carrier-pigeon\" is not available (this build has: ", ""},
        {"bad --backend", Program::Simulator, {"--backend", "carrier-pigeon"}, 1,
         "zeno-keyboard-sim: the MIDI backend \"carrier-pigeon\" is not available (this build has: ", ""},
        {"unknown option", Program::Remote, {"--colour", "ports"}, 1,
         "zeno-remote: unknown option \"--colour\" (see --help)", ""},
        {"unknown option", Program::Simulator, {"--colour"}, 1,
         "zeno-keyboard-sim: unknown option \"--colour\" (see --help)", ""},
        {"missing argument", Program::Remote, {"backup"}, 1, "zeno-remote: usage: zeno-remote backup FILE.X5R", ""},
        {"missing value", Program::Remote, {"ports", "--port"}, 1, "zeno-remote: the option --port needs a value", ""},
        {"missing value", Program::Simulator, {"--load"}, 1, "zeno-keyboard-sim: the option --load needs a value", ""},
        {"unreadable file", Program::Remote, {"check", missing}, 4, "zeno-remote: " + missing + ": File was not found.",
         ""},
        {"unreadable file", Program::Remote, {"show", missing}, 4, "zeno-remote: " + missing + ": File was not found.",
         ""},
        {"unreadable file", Program::Remote, {"restore", "--backend", "virtual", missing}, 4,
         "zeno-remote: " + missing + ": File was not found.", ""},
        {"unreadable file", Program::Simulator, {"--backend", "virtual", "--load", missing}, 4, "zeno-keyboard-sim: ",
         missing},
        {"unwritable output", Program::Remote, {"backup", "--backend", "virtual", noFolder}, 4,
         "zeno-remote: " + noFolder + ": cannot write a bank file there: the folder ", "does not exist"},
        {"unwritable output", Program::Remote, {"backup", "--backend", "virtual", inProc}, 4,
         "zeno-remote: " + inProc + ": cannot write a bank file there: ", ""},
        {"unwritable output", Program::Remote, {"backup", "--backend", "virtual", dir.path()}, 4,
         "zeno-remote: " + dir.path() + ": cannot write a bank file there: it is a folder", ""},
        {"unwritable output", Program::Simulator, {"--backend", "virtual", "--save-on-exit", noFolder}, 4,
         "zeno-keyboard-sim: " + noFolder + ": cannot write a bank file there: the folder ", "does not exist"},
        {"unwritable output", Program::Simulator, {"--backend", "virtual", "--save-on-exit", inProc}, 4,
         "zeno-keyboard-sim: " + inProc + ": cannot write a bank file there: ", ""},
        {"no keyboard", Program::Remote, {"ports", "--backend", "virtual"}, 2,
         "zeno-remote: no keyboard found on the MIDI service \"virtual\"", ""},
        {"no keyboard", Program::Remote, {"backup", "--backend", "virtual", dir.filePath("b.X5R")}, 2,
         "zeno-remote: no keyboard found on the MIDI service \"virtual\"", ""},
    };
    // Each case starts its own process, so one case's failure does not carry into the next; the
    // trace names the situation and the arguments.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.situation) + ": " + c.args.join(' ').toStdString());
        const Outcome o = run(c.program, c.args);
        EXPECT_EQ(o.code, c.code) << o.err.toStdString();
        EXPECT_TRUE(o.firstLine.startsWith(c.firstLine)) << o.err.toStdString();
        EXPECT_TRUE(o.firstLine.contains(c.alsoContains)) << o.err.toStdString();
    }
    // The "no keyboard" backup case must fail before it writes anything: no partial bank file is
    // left behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("b.X5R"))));
}

// A missing MIDI service is named, with what to do, in one line: none of
// libjack's own complaints reach the user.
TEST(ExitStatus, MissingServiceIsNamed)
{
    struct Case {
        Program program;
        QStringList args;
        QString line;
    };
    std::vector<Case> cases = {
        {Program::Remote, {"ports", "--backend", "jack"},
         "zeno-remote: no JACK server is running — start one, e.g. `jackd -d dummy`, or run under PipeWire's JACK"},
        {Program::Remote, {"backup", "--backend", "jack", "/tmp/zeno-exit-status-never.X5R"},
         "zeno-remote: no JACK server is running — start one, e.g. `jackd -d dummy`, or run under PipeWire's JACK"},
        {Program::Simulator, {"--backend", "jack"},
         "zeno-keyboard-sim: no JACK server is running — start one, e.g. `jackd -d dummy`, or run under PipeWire's "
         "JACK"},
    };
    // Where this machine has no sequencer, the ALSA side says so as well.
    if (!QFile::exists(QStringLiteral("/dev/snd/seq"))) {
        // The ALSA cases are added only where the sequencer device is absent, since elsewhere the
        // ALSA backend could open and the simulator would wait for Ctrl+C.
        const QString noAlsa = QStringLiteral(
            "no ALSA sequencer on this machine (/dev/snd/seq is missing — load the snd-seq module)");
        cases.push_back({Program::Remote, {"ports", "--backend", "alsa"}, "zeno-remote: " + noAlsa});
        cases.push_back({Program::Simulator, {"--backend", "alsa"}, "zeno-keyboard-sim: " + noAlsa});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Outcome o = run(c.program, c.args);
        // A build without this backend reports it as unavailable; GTEST_SKIP ends the whole test
        // there, so the cases after it are not run.
        if (o.firstLine.contains(QLatin1String("is not available (this build has"))) {
            GTEST_SKIP() << "this build has no " << c.args.join(' ').toStdString();
        }
        EXPECT_EQ(o.code, 2) << o.err.toStdString();
        // The whole of standard error must equal this one line and its newline: any extra output
        // from libjack makes the comparison fail.
        EXPECT_EQ(o.err, c.line + QLatin1Char('\n')) << "one line, nothing else";
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/zeno-exit-status-never.X5R")));
}

// The values themselves, in code and in each program's --help.
TEST(ExitStatus, ValuesAndHelpAgree)
{
    // The two programs share the values 0, 1, 2 and 4; 3 and 130 exist only for zeno-remote, the
    // simulator having no keyboard run to fail and no separate Ctrl+C status here.
    EXPECT_EQ(remote::ExitOk, 0);
    EXPECT_EQ(remote::ExitUsage, 1);
    EXPECT_EQ(remote::ExitNoKeyboard, 2);
    EXPECT_EQ(remote::ExitKeyboardFailed, 3);
    EXPECT_EQ(remote::ExitFile, 4);
    EXPECT_EQ(remote::ExitInterrupted, 130);
    EXPECT_EQ(sim::SimExitOk, 0);
    EXPECT_EQ(sim::SimExitUsage, 1);
    EXPECT_EQ(sim::SimExitNoService, 2);
    EXPECT_EQ(sim::SimExitFile, 4);
    for (const Program program : {Program::Remote, Program::Simulator}) {
        QProcess process;
        process.start(programPath(program), {"--help"});
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0);
        const QString help = QString::fromUtf8(process.readAllStandardOutput());
        // Each row of the help's status table starts with two spaces, the value and padding; for 0
        // only the value column is checked, and for 2 only the start of "no ...", whose wording
        // differs between the programs.
        for (const char* line : {"  0    ", "  1    wrong arguments", "  2    no ", "  4    a file problem"}) {
            EXPECT_TRUE(help.contains(QLatin1String(line))) << line << "\n" << help.toStdString();
        }
        // Only zeno-remote may list 130: the help of each program must match whether it has that
        // status.
        EXPECT_EQ(help.contains(QLatin1String("  130  stopped with Ctrl+C")), program == Program::Remote);
    }
}
