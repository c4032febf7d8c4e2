// zeno-remote's commands run in-process against the simulated keyboard on
// the in-process MIDI service. Their waits run on a clock the test drives:
// it stands still unless a test moves it, so a run that should succeed can
// never be cut short by a time-out, and one that should fail does so the
// moment the test lets its time pass.
#include "tests/remote/RemoteFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace sim;
using namespace remote_test;

TEST_F(RemoteCommands, BackupSavesWhatTheKeyboardHolds)
{
    plugKeyboard();
    const Result r = remote({"backup", path("backup.X5R")});
    ASSERT_EQ(r.code, remote::ExitOk) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("1 edit buffer differ")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("template 12 is shown")) << r.out.toStdString();

    KeyboardSim fromFile;
    std::string error;
    ASSERT_TRUE(loadBankFile(fromFile, path("backup.X5R").toStdString(), error)) << error;
    for (int t = 0; t < kTemplateCount; ++t) {
        EXPECT_EQ(fromFile.stored(t), keyboard.stored(t)) << t;
        EXPECT_EQ(fromFile.editBuffer(t), keyboard.editBuffer(t)) << t;
    }
    EXPECT_EQ(fromFile.currentTemplate(), 11);
}

TEST_F(RemoteCommands, RestoreSendsTheFileAndStoresItToFlash)
{
    KeyboardSim source;
    fillAsTheFile(source);
    source.setCurrentTemplate(30);
    std::string error;
    ASSERT_TRUE(saveBankFile(source, path("in.X5R").toStdString(), error)) << error;
    plugKeyboard();
    const Result r = remote({"restore", path("in.X5R")});
    ASSERT_EQ(r.code, remote::ExitOk) << r.err.toStdString();
    ASSERT_TRUE(runner->waitUntilIdle());
    for (int t = 0; t < kTemplateCount; ++t) {
        EXPECT_EQ(keyboard.stored(t), source.stored(t)) << t;
        EXPECT_EQ(keyboard.editBuffer(t), source.editBuffer(t)) << t;
    }
    EXPECT_EQ(keyboard.currentTemplate(), 30);
    EXPECT_EQ(keyboard.flashCount(), 1);
}

TEST_F(RemoteCommands, BadFileIsRefusedBeforeTheKeyboardIsTouched)
{
    plugKeyboard();
    QFile bad(path("bad.X5R"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("<?xml version=\"1.0\"?><nothing/>");
    bad.close();
    for (const char* file : {"bad.X5R", "missing.X5R"}) {
        const Result r = remote({"restore", path(file)});
        EXPECT_EQ(r.code, remote::ExitFile) << file;
        EXPECT_TRUE(r.err.contains(QLatin1String(file))) << r.err.toStdString();
    }
    const Result nowhere = remote({"backup", path("no-such-folder/backup.X5R")});
    EXPECT_EQ(nowhere.code, remote::ExitFile) << nowhere.err.toStdString();
    EXPECT_TRUE(nowhere.err.contains(QLatin1String("cannot write"))) << nowhere.err.toStdString();
    EXPECT_EQ(keyboard.stats().messagesIn, 0);
    EXPECT_EQ(keyboard.stored(0), sample(0, "S"));
}

TEST_F(RemoteCommands, ShowPrintsTheBankAndOneTemplate)
{
    std::string error;
    ASSERT_TRUE(saveBankFile(keyboard, path("show.X5R").toStdString(), error)) << error;
    const Result all = remote({"show", path("show.X5R")});
    ASSERT_EQ(all.code, remote::ExitOk) << all.err.toStdString();
    EXPECT_TRUE(all.out.contains("template 12 is shown"));
    EXPECT_TRUE(all.out.contains("  5*  S5")) << all.out.toStdString();
    EXPECT_TRUE(all.out.contains(" 50   S50")) << all.out.toStdString();
    // Title, heading, 50 rows and a three-line legend.
    EXPECT_EQ(all.out.count('\n'), 55);

    const Result one = remote({"show", path("show.X5R"), "5"});
    ASSERT_EQ(one.code, remote::ExitOk);
    EXPECT_TRUE(one.out.contains("Edit buffer template 5: \"Edited5\"")) << one.out.toStdString();
    EXPECT_TRUE(one.out.contains("D1    P3                10  0       100001069")) << one.out.toStdString();
    EXPECT_EQ(remote({"show", path("show.X5R"), "51"}).code, remote::ExitUsage);
}

TEST_F(RemoteCommands, RestoreOfEditBuffersOnlyLeavesTheStoredTemplates)
{
    KeyboardSim source;
    fillAsTheFile(source);
    std::string error;
    ASSERT_TRUE(saveBankFile(source, path("in.X5R").toStdString(), error)) << error;
    plugKeyboard();
    const Result r = remote({"restore", "--edit-buffers-only", path("in.X5R")});
    ASSERT_EQ(r.code, remote::ExitOk) << r.err.toStdString();
    ASSERT_TRUE(runner->waitUntilIdle());
    EXPECT_EQ(keyboard.stats().dumpsAccepted, 50);
    EXPECT_EQ(keyboard.editBuffer(9), source.editBuffer(9));
}

TEST_F(RemoteCommands, CheckSaysOkOrTheLoadersMessage)
{
    std::string error;
    ASSERT_TRUE(saveBankFile(keyboard, path("good.X5R").toStdString(), error)) << error;
    QFile bad(path("bad.X5R"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("<?xml version=\"1.0\"?><nothing/>");
    bad.close();
    // The answer on standard output; a file that cannot be read is an error
    // that names the file, then the loader's own message (and its cause).
    const struct {
        const char* file;
        int code;
        const char* out;
        const char* err;
    } cases[] = {
        {"good.X5R", remote::ExitOk, "ok\n", ""},
        {"bad.X5R", remote::ExitFile, "", "File is not an editor file."},
        {"missing.X5R", remote::ExitFile, "", "File was not found."},
    };
    for (const auto& c : cases) {
        const Result r = remote({"check", path(c.file)});
        EXPECT_EQ(r.code, c.code) << c.file;
        EXPECT_EQ(r.out.toStdString(), c.out) << c.file;
        if (*c.err == 0) {
            EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
            continue;
        }
        const QString start = QStringLiteral("zeno-remote: ") + path(c.file) + QStringLiteral(": ") + c.err;
        EXPECT_TRUE(r.err.startsWith(start)) << r.err.toStdString();
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
    }
}

TEST_F(RemoteCommands, ShowJsonHoldsBothBanksInKnobOrder)
{
    keyboard.setCurrentTemplate(11);
    std::string error;
    ASSERT_TRUE(saveBankFile(keyboard, path("show.X5R").toStdString(), error)) << error;
    const Result r = remote({"show", "--json", path("show.X5R")});
    ASSERT_EQ(r.code, remote::ExitOk) << r.err.toStdString();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(r.out.toUtf8(), &parseError);
    ASSERT_TRUE(document.isObject()) << parseError.errorString().toStdString();
    const QJsonObject root = document.object();
    EXPECT_EQ(root.keys(), (QStringList{"currentTemplate", "editBuffers", "templates"}));
    EXPECT_EQ(root["currentTemplate"].toInt(-1), 11);
    for (const char* bank : {"templates", "editBuffers"}) {
        const QJsonArray templates = root[bank].toArray();
        ASSERT_EQ(templates.size(), kTemplateCount) << bank;
        for (int t = 0; t < kTemplateCount; ++t) {
            const SimTemplate expected = QLatin1String(bank) == QLatin1String("templates") ? keyboard.stored(t)
                                                                                          : keyboard.editBuffer(t);
            const QJsonObject o = templates[t].toObject();
            SCOPED_TRACE(std::string(bank) + " " + std::to_string(t));
            EXPECT_EQ(o["name"].toString().toStdString(), expected.templateName());
            EXPECT_EQ(o["vstiName"].toString().toStdString(), expected.vstiName());
            EXPECT_EQ(o["controlType"].toInt(-1), expected.controlType());
            const QJsonArray knobs = o["knobs"].toArray();
            ASSERT_EQ(knobs.size(), kKnobCount);
            for (int k = 0; k < kKnobCount; ++k) {
                const QJsonObject knob = knobs[k].toObject();
                EXPECT_EQ(knob["displayName"].toString().toStdString(), expected.displayName(k));
                EXPECT_EQ(knob["ccNumber"].toInt(-1), expected.ccNumber(k));
                EXPECT_EQ(knob["displayFormat"].toInt(-1), expected.displayFormat(k));
                EXPECT_EQ(knob["remoteNumber"].toString().toStdString(), expected.remoteNumber(k));
            }
        }
    }
    // Knob order A1, B1, C1, D1, A2 ...: the fourth knob is D1.
    EXPECT_EQ(root["templates"][0]["knobs"][3]["remoteNumber"].toString(), QStringLiteral("100001069"));
    EXPECT_EQ(remote({"show", "--json", path("show.X5R"), "3"}).code, remote::ExitUsage);
}

TEST_F(RemoteCommands, SelectIsConfirmedByTheKeyboard)
{
    plugKeyboard();
    const Result r = remote({"select", "42"});
    ASSERT_EQ(r.code, remote::ExitOk) << r.err.toStdString();
    EXPECT_EQ(keyboard.currentTemplate(), 41);
    EXPECT_EQ(remote({"select", "0"}).code, remote::ExitUsage);
}

TEST_F(RemoteCommands, PortsListsEveryKeyboardWithItsPortNumbers)
{
    EXPECT_EQ(remote({"ports"}).code, remote::ExitNoKeyboard);
    plugKeyboard();
    const Result r = remote({"ports"});
    ASSERT_EQ(r.code, remote::ExitOk) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << r.out.toStdString();
    const QStringList fields = lines[0].split(QLatin1Char('\t'));
    ASSERT_EQ(fields.size(), 3) << r.out.toStdString();
    EXPECT_EQ(fields[0], QStringLiteral("1"));
    EXPECT_EQ(fields[1], QLatin1String(kDefaultKeyboardName));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^watch=\\d+ data=\\d+ out=\\d+$")).match(fields[2]).hasMatch())
        << fields[2].toStdString();
}

TEST_F(RemoteCommands, PortChoosesAKeyboardByItsBaseName)
{
    plugKeyboard();
    KeyboardSim second;
    std::string error;
    auto secondPorts = makeKeyboardPorts("virtual", error);
    ASSERT_TRUE(secondPorts) << error;
    SimRunner secondRunner(second, *secondPorts, 100);
    secondRunner.start();
    ASSERT_TRUE(secondPorts->open("Velmor Zeno Series 2", secondRunner, error)) << error;
    const Result list = remote({"ports"});
    ASSERT_EQ(list.out.count(QLatin1Char('\n')), 2) << list.out.toStdString() << list.err.toStdString();
    const Result r = remote({"select", "--port", "Velmor Zeno Series 2", "7"});
    EXPECT_EQ(r.code, remote::ExitOk) << r.err.toStdString();
    EXPECT_EQ(second.currentTemplate(), 6);
    EXPECT_EQ(keyboard.currentTemplate(), 11);
    const Result missing = remote({"select", "--port", "Velmor Zeno Series 3", "7"});
    EXPECT_EQ(missing.code, remote::ExitNoKeyboard);
    EXPECT_TRUE(missing.err.contains(QLatin1String("\"Velmor Zeno Series 2\""))) << "the names found are listed";
    secondPorts->close();
    secondRunner.stop();
}

TEST_F(RemoteCommands, KeyboardFailuresAreReported)
{
    // No keyboard at all.
    Result r = remote({"backup", path("none.X5R")});
    EXPECT_EQ(r.code, remote::ExitNoKeyboard);
    EXPECT_TRUE(r.err.contains("no keyboard found"));

    // A keyboard that never answers (but keeps sensing): its first request
    // goes eight times, after waits of at least 0.5, 1, 2 and then 4 s, and
    // the run gives up at the last look, no sooner than 23.5 s and well
    // inside its time-out of one minute; a --timeout shorter than that ends
    // it exactly then. No file is left.
    SimFaults faults;
    faults.silent = true;
    keyboard.setFaults(faults);
    plugKeyboard();
    const struct {
        QStringList args;
        qint64 endsAtMs;
        qint64 endsBeforeMs; // 0: exactly at endsAtMs
    } cases[] = {
        {{"backup", path("silent.X5R")}, 23500, 60000},
        {{"--timeout", "7", "backup", path("silent.X5R")}, 7000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endsAtMs);
        const qint64 started = clock.nowMs();
        driveClock(1000);
        r = remote(c.args);
        EXPECT_EQ(r.code, remote::ExitKeyboardFailed);
        if (c.endsBeforeMs == 0) {
            EXPECT_EQ(clock.nowMs() - started, c.endsAtMs) << "gave up when its time was up, not before or after";
        } else {
            EXPECT_GE(clock.nowMs() - started, c.endsAtMs) << "gave up before its tries were spent";
            EXPECT_LT(clock.nowMs() - started, c.endsBeforeMs) << "only the whole-run time-out ended it";
        }
        EXPECT_TRUE(r.err.contains("did not send its templates")) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(path("silent.X5R")));
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << "one line: " << r.err.toStdString();
    }
}

// A restore that the keyboard lets down leaves its memory as it was: nothing
// stored to flash, and the exit status and line say which half failed.
TEST_F(RemoteCommands, RestoreToAKeyboardThatFailsIsReportedAndStoresNothing)
{
    KeyboardSim source;
    fillAsTheFile(source);
    std::string error;
    ASSERT_TRUE(saveBankFile(source, path("in.X5R").toStdString(), error)) << error;
    auto fault = [](bool SimFaults::*member) {
        SimFaults f;
        f.*member = true;
        return f;
    };
    const struct {
        const char* name;
        SimFaults faults;
        const char* says;
        const char* state; // what the keyboard is said to hold afterwards
        int dumpsTaken;
        qint64 waitedMs; // on the command's clock: the whole-run limit it ends before
    } cases[] = {
        // The first request goes eight times; the last look comes no sooner
        // than 23.5 s, and before the receive's minute is up.
        {"silent", fault(&SimFaults::silent), "did not send its templates", "nothing was sent: Velmor Zeno Series is unchanged",
         0, 60000},
        // The first dump goes eight times (each time the keyboard answers
        // the fence behind it without acknowledging the dump), then the run
        // gives up, before the send's whole-run limit of 100 seconds.
        {"no acknowledgement", fault(&SimFaults::noAck), "did not take the editor's templates",
         "now holds: edit buffer 1 changed (1 sent but not confirmed); the selected template unchanged; "
         "stored templates unchanged; not stored to flash",
         8, 100000},
    };
    plugKeyboard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keyboard.setFaults(c.faults);
        const SimStats before = keyboard.stats();
        const qint64 started = clock.nowMs();
        // Steps well inside a watch period: the keyboard keeps sensing.
        driveClock(2000);
        const Result r = remote({"restore", path("in.X5R")});
        EXPECT_EQ(r.code, remote::ExitKeyboardFailed) << r.err.toStdString();
        const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 2) << r.err.toStdString();
        EXPECT_TRUE(lines[0].contains(QLatin1String(c.says))) << r.err.toStdString();
        EXPECT_TRUE(lines[1].contains(QLatin1String(c.state))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        if (c.dumpsTaken == 0) {
            EXPECT_GE(clock.nowMs() - started, 23500) << "gave up before its tries were spent";
        }
        EXPECT_LT(clock.nowMs() - started, c.waitedMs) << "only the whole-run time-out ended it";
        keyboard.setFaults(SimFaults{});
        ASSERT_TRUE(runner->waitUntilIdle(10000));
        EXPECT_EQ(keyboard.stats().dumpsAccepted - before.dumpsAccepted, c.dumpsTaken);
        EXPECT_EQ(keyboard.flashCount(), 0);
        EXPECT_EQ(keyboard.stored(7), sample(7, "S")) << "the stored templates are untouched";
    }
}

// The keyboard takes the selection but never reports it: the command says
// so after ten seconds, or after --timeout, instead of claiming success.
TEST_F(RemoteCommands, UnconfirmedSelectIsAFailure)
{
    SimFaults faults;
    faults.silent = true;
    keyboard.setFaults(faults);
    plugKeyboard();
    const struct {
        QStringList args;
        qint64 waitedMs;
    } cases[] = {
        {{"select", "42"}, 10000},
        {{"--timeout", "3", "select", "42"}, 3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.waitedMs);
        const qint64 started = clock.nowMs();
        driveClock(1000);
        const Result r = remote(c.args);
        EXPECT_EQ(r.code, remote::ExitKeyboardFailed);
        EXPECT_EQ(r.err.toStdString(), "zeno-remote: Velmor Zeno Series did not confirm template 42\n");
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_EQ(clock.nowMs() - started, c.waitedMs);
    }
    EXPECT_EQ(keyboard.currentTemplate(), 41) << "the selection itself did arrive";
}

// Every fault the simulator offers ends a backup cleanly: no file, the time-out
// exit status, and the same command succeeds once the fault is gone.
TEST_F(RemoteCommands, BackupUnderEachFaultLeavesNoFileAndARetrySucceeds)
{
    auto fault = [](auto member, int value) {
        SimFaults f;
        f.*member = value;
        return f;
    };
    const struct {
        const char* name;
        SimFaults faults;
    } cases[] = {
        {"drop-every", fault(&SimFaults::ignoreEvery, 5)},
        {"corrupt-every", fault(&SimFaults::corruptChecksumEvery, 100)},
        {"delay-ms", fault(&SimFaults::replyDelayMs, 300)},
        {"silent-after", fault(&SimFaults::silentAfter, 20)},
    };
    plugKeyboard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keyboard.setFaults(c.faults);
        driveClock(1000);
        const Result r = remote({"backup", "--timeout", "1", path("fault.X5R")});
        EXPECT_EQ(r.code, remote::ExitKeyboardFailed) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(path("fault.X5R")));
        keyboard.setFaults(SimFaults{});
        ASSERT_TRUE(runner->waitUntilIdle(10000));
    }
    const Result r = remote({"backup", path("fault.X5R")});
    ASSERT_EQ(r.code, remote::ExitOk) << r.err.toStdString();
    KeyboardSim fromFile;
    std::string error;
    ASSERT_TRUE(loadBankFile(fromFile, path("fault.X5R").toStdString(), error)) << error;
    for (int t = 0; t < kTemplateCount; ++t) EXPECT_EQ(fromFile.editBuffer(t), keyboard.editBuffer(t)) << t;
}

// Messages lost, cut short, ignored or damaged on the way cost a backup or a
// restore a moment, not its result: the backup file is the fault-free
// backup's byte for byte, and the restored keyboard holds the file exactly.
// The clock moves only while nothing is on its way, by half a second: each
// step lets what is due go again, once the keyboard was heard.
TEST_F(RemoteCommands, BackupAndRestoreUnderLinkFaultsAreExact)
{
    plugKeyboard();
    const Result clean = remote({"backup", path("clean.X5R")});
    ASSERT_EQ(clean.code, remote::ExitOk) << clean.err.toStdString();
    QFile cleanFile(path("clean.X5R"));
    ASSERT_TRUE(cleanFile.open(QIODevice::ReadOnly));
    const QByteArray expected = cleanFile.readAll();

    KeyboardSim source;
    fillAsTheFile(source);
    source.setCurrentTemplate(30);
    std::string error;
    ASSERT_TRUE(saveBankFile(source, path("in.X5R").toStdString(), error)) << error;

    // One message in 23 lost or damaged on its way from the keyboard (the
    // faults of the keyboard's own sending; the table of every fault against
    // every kind of run, the editor's messages ignored included, is
    // KeyboardSyncRecoveryTest's).
    for (const char* text : {"drop=23", "truncate=23", "corrupt-checksum=23"}) {
        SCOPED_TRACE(text);
        SimFaults faults;
        ASSERT_TRUE(applyFault(text, faults, error)) << error;
        keyboard.setFaults(faults);
        driveClock(500);
        const Result backup = remote({"backup", path("faulty.X5R")});
        ASSERT_EQ(backup.code, remote::ExitOk) << backup.err.toStdString();
        QFile faulty(path("faulty.X5R"));
        ASSERT_TRUE(faulty.open(QIODevice::ReadOnly));
        EXPECT_TRUE(faulty.readAll() == expected) << "the backup differs from the fault-free one";
        faulty.close();
        QFile::remove(path("faulty.X5R"));

        const int flashes = keyboard.flashCount();
        driveClock(500);
        const Result restore = remote({"restore", path("in.X5R")});
        ASSERT_EQ(restore.code, remote::ExitOk) << restore.err.toStdString();
        keyboard.setFaults(SimFaults{});
        ASSERT_TRUE(runner->waitUntilIdle(10000));
        for (int t = 0; t < kTemplateCount; ++t) {
            ASSERT_EQ(keyboard.stored(t), source.stored(t)) << t;
            ASSERT_EQ(keyboard.editBuffer(t), source.editBuffer(t)) << t;
        }
        EXPECT_EQ(keyboard.currentTemplate(), 30);
        EXPECT_EQ(keyboard.flashCount(), flashes + 1);
        // Back to the keyboard the clean backup was made of.
        ASSERT_TRUE(loadBankFile(keyboard, path("clean.X5R").toStdString(), error)) << error;
    }
}

TEST_F(RemoteCommands, ProgressOnlyForATerminal)
{
    plugKeyboard();
    for (const bool terminal : {false, true}) {
        remote::Options options;
        QString error;
        ASSERT_TRUE(remote::parseArguments({"--backend", "virtual", "backup", path("progress.X5R")}, options, error));
        options.progress = terminal;
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        ASSERT_EQ(remote::run(options, outStream, errStream, clock), remote::ExitOk) << err.toStdString();
        if (!terminal) {
            EXPECT_TRUE(err.isEmpty()) << err.toStdString();
            continue;
        }
        EXPECT_TRUE(err.contains(QLatin1String("\rreceiving from Velmor Zeno Series: 0/100 templates")))
            << err.toStdString();
        EXPECT_TRUE(err.endsWith(QLatin1String("100/100 templates\n"))) << err.toStdString();
    }
}

TEST_F(RemoteCommands, InterruptCancelsATransfer)
{
    SimFaults faults;
    faults.silent = true;
    keyboard.setFaults(faults);
    plugKeyboard();
    // Interrupted once the keyboard has had the first request: the next look
    // of the interrupt watch, 100 ms later, cancels the run.
    driveClock(100, [] { remote::requestInterrupt(); });
    const Result r = remote({"backup", path("interrupted.X5R")});
    EXPECT_EQ(r.code, remote::ExitInterrupted) << r.err.toStdString();
    EXPECT_EQ(clock.nowMs(), 100) << "long before the one-minute time-out";
    EXPECT_TRUE(r.err.contains(QLatin1String("cancelled"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("interrupted.X5R")));
    EXPECT_GE(keyboard.stats().messagesIn, 1);
}

TEST(RemoteArguments, Table)
{
    struct Case {
        QStringList args;
        bool ok;
    };
    const Case cases[] = {
        {{"ports"}, true},
        {{"ports", "--backend", "jack"}, true},
        {{"--help"}, true},
        {{"backup", "x.X5R"}, true},
        {{"backup", "--port", "Velmor Zeno Series", "--timeout", "30", "x.X5R"}, true},
        {{"--timeout", "30", "restore", "--edit-buffers-only", "x.X5R"}, true},
        {{"check", "x.X5R"}, true},
        {{"show", "--json", "x.X5R"}, true},
        {{"show", "x.X5R", "3"}, true},
        {{"backup", "--", "-odd.X5R"}, true},
        {{}, false},
        {{"backup"}, false},
        {{"backup", "a", "b"}, false},
        {{"check"}, false},
        {{"dance"}, false},
        {{"list"}, false},
        {{"--timeout", "0", "ports"}, false},
        {{"ports", "--timeout"}, false},
        {{"--verbose", "ports"}, false},
        {{"backup", "--json", "x.X5R"}, false},
        {{"backup", "--edit-buffers-only", "x.X5R"}, false},
        {{"--keyboard", "K", "ports"}, false},
    };
    for (const Case& c : cases) {
        remote::Options options;
        QString error;
        EXPECT_EQ(remote::parseArguments(c.args, options, error), c.ok) << c.args.join(' ').toStdString();
        EXPECT_EQ(error.isEmpty(), c.ok) << error.toStdString();
    }
}

TEST(RemoteArguments, HelpNamesEveryCommandOptionAndExitStatus)
{
    const QString help = remote::usage();
    for (const char* word : {"ports", "backup", "restore", "check", "show", "--backend", "--port", "--timeout",
                             "--edit-buffers-only", "--json", "--help", "  0 ", "  1 ", "  2 ", "  3 ", "130"}) {
        EXPECT_TRUE(help.contains(QLatin1String(word))) << word;
    }
}
