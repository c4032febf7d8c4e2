// One run of a tool: how it ended, and that nothing of its process group
// outlives it.

#include "ScanSupport.h"
#include "editor/vstidb/ToolProcess.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using End = vstidb::ToolRunResult::End;

QString script(const QTemporaryDir& dir, const QByteArray& body)
{
    const QString path = dir.filePath("tool.sh");
    scantest::writeFile(path, "#!/bin/sh\n" + body + "\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

TEST(RunTool, HowTheRunEnded)
{
    const struct {
        const char* body;
        End end;
        int exitCode;
    } cases[] = {
        {"exit 0", End::Exited, 0},
        {"exit 8", End::Exited, 8},
        {"kill -SEGV $$", End::Crashed, -1},
        {"kill -KILL $$", End::Crashed, -1},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const vstidb::ToolRunResult run = vstidb::runTool(script(dir, c.body), {}, 60000);
        EXPECT_EQ(run.end, c.end) << c.body;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.body;
        EXPECT_GT(run.processGroup, 0) << c.body;
    }
}

TEST(RunTool, TheToolGetsBothArgumentsUnchanged)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("args.txt");
    const vstidb::ToolRunResult run = vstidb::runTool(script(dir, "printf '%s|%s|%s' \"$#\" \"$1\" \"$2\" > \"$2\""),
                                                      {"/a b/Plug\nIn.vst", out}, 60000);
    EXPECT_EQ(run.end, End::Exited);
    EXPECT_EQ(scantest::readFile(out), "2|/a b/Plug\nIn.vst|" + out.toUtf8());
}

TEST(RunTool, AProgramThatCannotBeStarted)
{
    QTemporaryDir dir;
    const QString notExecutable = dir.filePath("plain.sh");
    scantest::writeFile(notExecutable, "#!/bin/sh\nexit 0\n");
    for (const QString& program : {dir.filePath("missing"), notExecutable}) {
        const vstidb::ToolRunResult run = vstidb::runTool(program, {}, 60000);
        EXPECT_EQ(run.end, End::FailedToStart) << program.toStdString();
        EXPECT_FALSE(run.errorText.isEmpty());
        EXPECT_EQ(run.processGroup, 0);
    }
}

// A tool that hangs, with a process of its own that hangs too: both are
// gone after the time-out. So is a process a plug-in left behind when the
// tool ended by itself.
TEST(RunTool, NothingOfTheGroupOutlivesTheRun)
{
    const struct {
        const char* body;
        int timeoutMs;
        End end;
    } cases[] = {
        {"sleep 600 &\nsleep 600", 300, End::TimedOut},
        {"sleep 600 &\nexit 0", 60000, End::Exited},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const vstidb::ToolRunResult run = vstidb::runTool(script(dir, c.body), {}, c.timeoutMs);
        EXPECT_EQ(run.end, c.end) << c.body;
        ASSERT_GT(run.processGroup, 0);
        // The tool led a group of its own, not the test's.
        EXPECT_NE(run.processGroup, ::getpgrp());
        EXPECT_EQ(scantest::liveProcessesInGroup(run.processGroup), QList<qint64>{}) << c.body;
    }
}

TEST(RunTool, TheStopFlagEndsARunAtOnce)
{
    QTemporaryDir dir;
    const std::atomic<bool> stop{true};
    const vstidb::ToolRunResult run = vstidb::runTool(script(dir, "sleep 600"), {}, 600000, &stop);
    EXPECT_EQ(run.end, End::Stopped);
    EXPECT_EQ(scantest::liveProcessesInGroup(run.processGroup), QList<qint64>{});
}

// The editor killed in the middle of a run: the tool goes with it.
TEST(RunTool, TheToolDiesWithTheEditor)
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("tool.pid");
    // The pid file appears whole, once the tool runs.
    const QString tool = script(dir, "echo $$ > '" + QFile::encodeName(pidFile) + ".new'\nmv '"
                                          + QFile::encodeName(pidFile) + ".new' '" + QFile::encodeName(pidFile)
                                          + "'\nexec sleep 600");
    QProcess editor;
    editor.start(QStringLiteral(SCAN_HELPER_PATH), {"run", tool});
    ASSERT_TRUE(editor.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(pidFile); }, 60000));
    const qint64 toolPid = scantest::readFile(pidFile).trimmed().toLongLong();
    ASSERT_GT(toolPid, 0);
    editor.kill();
    ASSERT_TRUE(editor.waitForFinished());
    // The death signal is sent as the editor exits; the tool may still have
    // to be reaped by whoever inherits it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return scantest::liveProcessesInGroup(toolPid).isEmpty(); }, 60000));
}

} // namespace
