// zeno-host-emu as a program: exit codes for what the user gets wrong, and a
// console session with the test module.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// exitCode stays -1 when the program never started, ran past the time limit, or did not exit
// normally.
struct ProgramRun {
  int exitCode = -1;
  QString out;
  QString err;
};

ProgramRun runProgram(const QStringList& args, const QByteArray& input = {}) {
  QProcess process;
  process.start(QStringLiteral(HOSTEMU_PROGRAM), args);
  ProgramRun run;
  // The program gets ten seconds to start and sixty to finish; a run that hangs is killed and
  // reported as -1 with no output read.
  if (!process.waitForStarted(10000)) return run;
  process.write(input);
  // Closing standard input after writing the commands gives the program end of input.
  process.closeWriteChannel();
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  // A crash counts as -1, whatever exit code it left.
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

TEST(HostProgram, WrongUseEndsWithItsOwnExitCodeAndAReason) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Three broken projects follow: text cut off inside an array, a JSON array where an object
  // belongs, and a second track whose type is not accepted.
  const QString badJson = dir.filePath("bad.json");
  {
    QFile f(badJson);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\"tracks\": [");
  }
  const QString array = dir.filePath("array.json");
  {
    QFile f(array);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[1, 2]");
  }
  const QString badTrack = dir.filePath("track.json");
  {
    QFile f(badTrack);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"tracks": [{"name": "A", "type": "audio"}, {"name": "B", "type": "bus"}]})");
  }
  const QString module = QStringLiteral(HOSTEMU_TEST_MODULE);
  // Each kind of mistake has its own exit code: 2 for the command line, 3 when the module cannot
  // be loaded, 4 when it lacks its entry points, 5 for an unknown backend, 6 for a faulty project
  // and 7 for a log that cannot be written. The message on standard error must name the cause.
  struct Case {
    QStringList args;
    int exitCode;
    QString says;
  } cases[] = {
      {{"--frobnicate"}, 2, "unknown option"},
      {{"--extension"}, 2, "needs a value"},
      {{"--backend", "carrier-pigeon", "--extension", module}, 5, "unknown MIDI backend"},
      {{"--extension", "/nonexistent/ZenoExtension.so", "--backend", "virtual"}, 3, "cannot load"},
      {{"--extension", HOSTEMU_NOENTRY_MODULE, "--backend", "virtual"}, 4, "lacks ModuleEntry"},
      {{"--extension", module, "--project", badJson}, 6, "is not JSON"},
      {{"--extension", module, "--project", array}, 6, "must hold one JSON object"},
      {{"--extension", module, "--project", badTrack}, 6, "track 2 \"type\" must be"},
      {{"--extension", module, "--log", dir.filePath("no/such/folder/log.txt")}, 7, "cannot write the log"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = runProgram(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString();
    EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
  }
}

TEST(HostProgram, ConsoleSessionOnTheVirtualBackendWithALog) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString log = dir.filePath("host.log");
  // The macro and the literal join into one path to the demonstration project.
  const QString project = QStringLiteral(HOSTEMU_PROJECTS_DIR "/demo-project.json");
  // The commands produce the expected replies in order. select 9 and set 1 0x4211 loud draw usage
  // lines, set 2 volume 99 is clamped to 6, and the second deactivate finds no active project.
  const ProgramRun run = runProgram({"--extension", HOSTEMU_TEST_MODULE, "--backend", "virtual", "--manual-clock",
                              "--project", project, "--log", log},
                             "ports\ndevices\ntransport\nidle 30\n"
                             "select 2\nselect 9\nget 2 volume\nset 2 volume 3.5\nset 2 volume 99\nget 1 0x4202\n"
                             "set 1 0x4202 0.6\nget 1 nosuch\nset 1 0x4211 loud\nlane 1 3\nshow\n"
                             "deactivate\ndeactivate\nactivate\nquit\n");
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  // "no ports" answers the first command, since nothing is plugged into this process's virtual
  // backend.
  const QStringList expected = {"no ports",
                                "- \"Mixer\"",
                                "- \"Transport\"",
                                "stopped cursor 0",
                                "idle 3 calls",
                                "selected track 2",
                                "usage: select N (track 1..4, 0 for none)",
                                "track 2 volume -3 \"-3.00\"",
                                "track 2 volume 3.5 \"3.50\"",
                                "track 2 volume 6 \"6.00\"",
                                "track 1 Osc1 Octave 0 \"0.00\"",
                                "track 1 Osc1 Octave 1 \"1.00\"",
                                "track 1 has no value \"nosuch\"",
                                "usage: set N TAG VALUE",
                                "selected lane 3 of track 1",
                                "no knob report: the extension offers none",
                                "project deactivated",
                                "no active project",
                                "project activated",
                                "zeno-host-emu: stopped"};
  // Each expected reply only has to appear somewhere in standard output; their order is not
  // checked.
  for (const auto& e : expected) EXPECT_TRUE(run.out.contains(e)) << e.toStdString() << "\n" << run.out.toStdString();
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_FALSE(lines.isEmpty());
  // The log must open with the load and end with the unload, with the entry, the service start and
  // the four-track project logged in between.
  EXPECT_TRUE(lines.first().startsWith("module loaded "));
  EXPECT_TRUE(lines.contains("module entry"));
  EXPECT_TRUE(lines.contains("service initialised \"Test Service\""));
  EXPECT_TRUE(lines.contains("project opened, 4 tracks"));
  EXPECT_EQ(lines.last(), "module unloaded");
}

TEST(HostProgram, TerminatedItStillUnloadsTheModuleInOrder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString log = dir.filePath("host.log");
  QProcess process;
  process.start(QStringLiteral(HOSTEMU_PROGRAM),
                {"--extension", HOSTEMU_TEST_MODULE, "--backend", "virtual", "--log", log});
  ASSERT_TRUE(process.waitForStarted(10000));
  QByteArray out;
  while (!out.contains("loaded") && process.waitForReadyRead(10000)) out += process.readAllStandardOutput();
  ASSERT_TRUE(out.contains("loaded")) << out.toStdString();
  // terminate() sends SIGTERM on Unix; the program must still exit normally with code 0, terminate
  // the service, and unload the module as its last log line.
  process.terminate();
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0);
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines.contains("service terminated 0"));
  EXPECT_EQ(lines.last(), "module unloaded");
}

}  // namespace
