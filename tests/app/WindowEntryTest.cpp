// The entry: the command line, a second start handing its file to the
// running editor, and the program itself run as a child process.
#include "tests/app/PrivateHome.h"
#include "tests/app/WindowStandIns.h"

#include "editor/app/EditorEntry.h"

#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// The first argument is the program name. The file may stand before or after the --snapshot pair.
// noFileGiven is true exactly when no file argument is present.
TEST(EntryCommandLine, FileAndSnapshotOptions)
{
    struct Case {
        QStringList args;
        QString file, snapshot;
        bool noFile;
    } cases[] = {
        {{"ed"}, "", "", true},
        {{"ed", "bank.X5R"}, "bank.X5R", "", false},
        {{"ed", "--snapshot", "out.png"}, "", "out.png", true},
        {{"ed", "--snapshot", "out.png", "bank.X5R"}, "bank.X5R", "out.png", false},
        {{"ed", "bank.X5R", "--snapshot", "out.png"}, "bank.X5R", "out.png", false},
    };
    for (const Case& c : cases) {
        const EditorCommandLine line = parseEditorCommandLine(c.args);
        EXPECT_EQ(line.file, c.file) << c.args.join(' ').toStdString();
        EXPECT_EQ(line.snapshot, c.snapshot) << c.args.join(' ').toStdString();
        EXPECT_EQ(line.noFileGiven, c.noFile) << c.args.join(' ').toStdString();
    }
}

TEST(EntrySingleInstance, ASecondStartHandsItsFileToTheRunningEditor)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("editor.socket"));
    // The test path lives inside a temporary folder, so it cannot meet a real running editor's
    // socket.
    InstanceChannel running(name);
    ASSERT_TRUE(running.listen());
    QSignalSpy arrived(&running, &InstanceChannel::fileArrived);

    // -1 means the hand-over has not returned yet. 1 and 0 are its result.
    std::atomic<int> handed{-1};
    // The hand-over runs on a second thread so the main thread stays free to process events in
    // qWaitFor, where the listening channel receives the file.
    std::thread second([&] {
        InstanceChannel other(name);
        handed = other.handOver(dir.filePath(QStringLiteral("bank.X5R"))) ? 1 : 0;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return handed != -1; }, 5000));
    // The thread is joined only after the wait. A wait that times out still joins, so the thread
    // never outlives the test's locals.
    second.join();
    EXPECT_EQ(handed, 1);
    ASSERT_EQ(arrived.count(), 1);
    // The signal's first argument carries the handed-over path unchanged.
    EXPECT_EQ(arrived.at(0).at(0).toString(), dir.filePath(QStringLiteral("bank.X5R")));
}

TEST(EntrySingleInstance, WithNobodyRunningTheStartBecomesTheRunningEditor)
{
    QTemporaryDir dir;
    InstanceChannel first(dir.filePath(QStringLiteral("editor.socket")));
    // With nobody listening, the hand-over fails within its 500 ms limit, and this start can then
    // listen itself.
    EXPECT_FALSE(first.handOver(QStringLiteral("x.X5R"), 500));
    EXPECT_TRUE(first.listen());
}

// What is left of an editor that crashed (its socket file, nobody behind
// it) is no running editor: the next start takes the name over.
TEST(EntrySingleInstance, ALeftOverSocketOfACrashedEditorIsTakenOver)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("editor.socket"));
    {
        // This scope stands for the crashed editor. On leaving it, the channel removes its socket
        // file.
        InstanceChannel crashed(name);
        ASSERT_TRUE(crashed.listen());
        // A crash leaves the socket file behind: keep a second name for it
        // and put it back after the channel's own clean-up removed it.
        ASSERT_EQ(::link(QFile::encodeName(name).constData(), QFile::encodeName(name + ".kept").constData()), 0);
    }
    // The hard link keeps the socket file's contents after the channel's own removal. Renaming it
    // back leaves a socket file with nobody behind it.
    ASSERT_FALSE(QFileInfo::exists(name));
    ASSERT_TRUE(QFile::rename(name + QStringLiteral(".kept"), name));
    InstanceChannel next(name);
    // A hand-over to the left-over file must fail within 500 ms, and listen must take the name
    // over.
    EXPECT_FALSE(next.handOver(QStringLiteral("x.X5R"), 500));
    EXPECT_TRUE(next.listen());
}

// A client that sends no line end and a stranger's garbage do not make the
// running editor open anything, and later hand-overs still work.
TEST(EntrySingleInstance, ABrokenRequestOpensNothingAndTheChannelStaysUsable)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("editor.socket"));
    InstanceChannel running(name);
    ASSERT_TRUE(running.listen());
    QSignalSpy arrived(&running, &InstanceChannel::fileArrived);
    {
        // A raw client speaks to the channel directly, sending bytes that are not a valid request.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Zero-initialising the address leaves sun_path terminated after the copied path bytes.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(name);
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // 20000 bytes with no line end. MSG_NOSIGNAL keeps a peer that closes early from raising
        // SIGPIPE in the test, and the send's result is deliberately ignored.
        const QByteArray junk(20000, 'x');
        (void)::send(fd, junk.constData(), size_t(junk.size()), MSG_NOSIGNAL);
        ::close(fd);
    }
    std::atomic<int> handed{-1};
    // A genuine hand-over after the junk must still succeed and be the only file that arrives.
    std::thread second([&] { handed = InstanceChannel(name).handOver(dir.filePath(QStringLiteral("b.X5R"))) ? 1 : 0; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return handed != -1; }, 5000));
    second.join();
    EXPECT_EQ(handed, 1);
    ASSERT_EQ(arrived.count(), 1) << "only the real hand-over arrived";
    EXPECT_EQ(arrived.at(0).at(0).toString(), dir.filePath(QStringLiteral("b.X5R")));
}

TEST(EntryFileOpen, AMinimisedWindowComesBackBeforeTheFileOpens)
{
    WindowRig rig;
    EditorMainWindow& w = rig.start(false);
    w.show();
    // The window is shown first, so minimising acts on a real window.
    w.showMinimized();
    const QString file = rig.bankFile(QStringLiteral("desktop.X5R"));
    // The file arrives while the window is minimised. The window must be restored and the file
    // opened.
    bringWindowWithFile(&w, file);
    EXPECT_FALSE(w.isMinimized());
    EXPECT_EQ(rig.notifier("fileName")->getMemAPIString(), file);
}

// The program on the virtual MIDI service with a private home.
class EditorProcess : public ::testing::Test {
protected:
    // Each run gets an environment built on its own temporary home, and the socket path checked
    // below lies under that home.
    QProcessEnvironment environment() const
    {
        return privateHomeEnvironment(home);
    }
    void start(QProcess& p, const QStringList& args)
    {
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral(ZENO_EDITOR_PROGRAM), args);
    }
    QTemporaryDir home;
};

TEST_F(EditorProcess, SnapshotWritesThePictureOfTheWindowAndPrintsNothing)
{
    const QString picture = home.filePath(QStringLiteral("window.png"));
    QProcess editor;
    start(editor, {QStringLiteral("--snapshot"), picture});
    // Up to a minute is allowed for start-up and drawing. A run that does not finish fails the
    // test here.
    ASSERT_TRUE(editor.waitForFinished(60000));
    EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(editor.exitCode(), 0);
    EXPECT_TRUE(editor.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(editor.readAllStandardError().isEmpty());
    const QImage image(picture);
    ASSERT_FALSE(image.isNull());
    // Dividing by the pixel ratio compares the logical size, which must be the large window size
    // on screens of any density.
    EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(470, 465));
}

TEST_F(EditorProcess, AMissingFileOnTheCommandLineStillGivesThePictureAndPrintsNothing)
{
    const QString picture = home.filePath(QStringLiteral("window.png"));
    QProcess editor;
    // A missing bank file still gives exit code 0, a picture and no output.
    start(editor, {QStringLiteral("--snapshot"), picture, home.filePath(QStringLiteral("not-there.X5R"))});
    ASSERT_TRUE(editor.waitForFinished(60000));
    EXPECT_EQ(editor.exitCode(), 0);
    EXPECT_TRUE(editor.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(editor.readAllStandardError().isEmpty());
    EXPECT_FALSE(QImage(picture).isNull());
}

TEST_F(EditorProcess, ASecondStartLeavesTheRunningEditorAloneAndEndsAtOnce)
{
    QProcess first;
    start(first, {});
    const QString socket = home.filePath(QStringLiteral("runtime/ZenoRemoteEditor.socket"));
    // The socket file appearing shows that the first editor is listening, so the second start
    // below finds it running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, 30000));

    QProcess second;
    start(second, {home.filePath(QStringLiteral("bank.X5R"))});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(second.readAllStandardError().isEmpty());
    // The second start hands its file over and exits at once, while the first keeps running.
    EXPECT_EQ(first.state(), QProcess::Running);

    // The first editor is stopped at the end, so it does not outlive the test.
    first.terminate();
    first.waitForFinished(10000);
}

} // namespace
