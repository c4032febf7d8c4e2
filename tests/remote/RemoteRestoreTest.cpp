// A restore keeps a safety copy of what the keyboard held, and whenever it
// does not run to its end it says exactly what the keyboard now holds. The
// keyboard is stopped at chosen moments by making it deaf after a given
// number of messages; the test then interrupts the command, as Ctrl+C would,
// and moves the command's clock so that its interrupt watch looks.
#include "tests/remote/RemoteFixture.h"

#include "remote/RemoteFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace sim;
using namespace remote_test;

namespace {

// A snapshot of a keyboard's stored templates, edit buffers and current template, compared field
// by field. The -1 default marks a snapshot that has not been filled.
struct Contents {
    std::vector<SimTemplate> stored, edit;
    int current = -1;
};

Contents contentsOf(const KeyboardSim& k)
{
    Contents c;
    for (int t = 0; t < kTemplateCount; ++t) {
        c.stored.push_back(k.stored(t));
        c.edit.push_back(k.editBuffer(t));
    }
    c.current = k.currentTemplate();
    return c;
}

// The requests of the receive that comes first: 50 stored templates, the
// bank edit flag, the template shown, 50 edit buffers.
constexpr int kReceiveRequests = 102;
// The n-th dump of the restore is therefore complete once kReceiveRequests + n * 15 messages have
// been heard, so the first edit buffer ends at message 117.
constexpr int kDumpMessages = 15; // header, common block, 12 knobs, footer

// Each test restores in.X5R, a bank shaped like the shared sample file with template 30 current,
// to the keyboard plugged in by the base fixture. fromFile keeps what that bank holds, so a test
// can check what the keyboard took.
class RemoteRestore : public RemoteCommands {
protected:
    void SetUp() override
    {
        RemoteCommands::SetUp();
        // Safety copies left by earlier tests would change the count of ten kept and the paths the
        // tests look for.
        QDir(remote::restoreBackupFolder()).removeRecursively();
        KeyboardSim source;
        fillAsTheFile(source);
        // Zero-based here; the command's messages count from one and say "template 31 selected".
        source.setCurrentTemplate(30);
        fromFile = contentsOf(source);
        std::string error;
        ASSERT_TRUE(saveBankFile(source, path("in.X5R").toStdString(), error)) << error;
    }

    // Runs the command with the keyboard deaf after `deafAfter` messages;
    // once it has heard `heard` messages in all (those it ignored included)
    // the command is interrupted.
    Result restoreStoppedAt(QStringList args, int deafAfter, int heard)
    {
        SimFaults faults;
        faults.silentAfter = deafAfter;
        keyboard.setFaults(faults);
        // messagesIn keeps growing across every command run on the same keyboard, so the count for
        // this call starts from here.
        const int base = keyboard.stats().messagesIn;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            // Until `heard` messages have arrived, counting the ones ignored after deafAfter,
            // nothing is interrupted. With deafAfter 10 and heard 11, the interrupt comes once the
            // first ignored request has arrived.
            if (keyboard.stats().messagesIn - base < heard) return;
            remote::requestInterrupt();
            // The clock moves on each tick after the interrupt, because the command's interrupt
            // watch only looks when its clock advances.
            clock.advanceMs(100);
        });
        driver.start(5);
        const Result r = remote(args);
        driver.stop();
        // Cleared so that the next command, or the next case, meets a keyboard that answers.
        keyboard.setFaults(SimFaults{});
        return r;
    }

    static QString safetyFileIn(const QString& text)
    {
        // The path between the quotes after "saved in"; empty when the text names no safety copy.
        return QRegularExpression(QStringLiteral("saved in '([^']+)'")).match(text).captured(1);
    }
    static QString putBackIn(const QString& text)
    {
        // With the multiline option, $ ends the "to put it back" line, so only that command is
        // captured and not the text after it.
        return QRegularExpression(QStringLiteral("to put it back: zeno-remote (.+)$"),
                                  QRegularExpression::MultilineOption)
            .match(text)
            .captured(1);
    }

    void expectSafetyFileHolds(const QString& file, const Contents& expected)
    {
        ASSERT_FALSE(file.isEmpty());
        // A safety copy must sit directly under the restore backup folder and hold exactly the
        // expected contents.
        EXPECT_TRUE(file.startsWith(remote::restoreBackupFolder() + QLatin1Char('/'))) << file.toStdString();
        KeyboardSim copy;
        std::string error;
        ASSERT_TRUE(loadBankFile(copy, file.toStdString(), error)) << error;
        const Contents held = contentsOf(copy);
        EXPECT_TRUE(held.stored == expected.stored);
        EXPECT_TRUE(held.edit == expected.edit);
        EXPECT_EQ(held.current, expected.current);
    }

    Contents fromFile;
};

} // namespace

TEST_F(RemoteRestore, StoppedAtEachMomentSaysWhatTheKeyboardHolds)
{
    // 102 + 50 * 15 + 1 = 853 messages: the receive, the 50 edit buffer dumps and the selection of
    // the shown template.
    const int editBuffersDone = kReceiveRequests + 50 * kDumpMessages + 1; // and the selection
    // deafAfter is where the keyboard stops taking messages, and heard is when the interrupt
    // comes. For "after 20 edit buffers", the keyboard goes deaf at 402 = 102 + 20 * 15 and the
    // interrupt comes at 417, once the ignored 21st dump has arrived. So 20 buffers were taken,
    // while the message reports 1-21 as sent but not confirmed.
    const struct {
        const char* moment;
        int deafAfter;
        int heard;
        const char* holds;  // the keyboard's state as the command states it
        int editTaken;      // edit buffers the keyboard really took (1..n)
        int storedTaken;
        bool selected;
        bool putBackEditBuffersOnly; // nothing stored was touched
    } cases[] = {
        {"during the receive", 10, 11, nullptr, 0, 0, false, false},
        {"at the first edit buffer", kReceiveRequests, kReceiveRequests + kDumpMessages,
         "edit buffer 1 changed (1 sent but not confirmed); the selected template unchanged; stored templates "
         "unchanged; not stored to flash",
         0, 0, false, true},
        {"after 20 edit buffers", kReceiveRequests + 20 * kDumpMessages, kReceiveRequests + 21 * kDumpMessages,
         "edit buffers 1-21 changed (21 sent but not confirmed); the selected template unchanged; stored templates "
         "unchanged; not stored to flash",
         20, 0, false, true},
        {"after 10 stored templates", editBuffersDone + 10 * kDumpMessages, editBuffersDone + 11 * kDumpMessages,
         "edit buffers 1-50 changed; template 31 selected; stored templates 1-11 changed (11 sent but not "
         "confirmed); not stored to flash",
         50, 10, true, false},
        // The store to flash and the request after it go unanswered.
        {"at the store to flash", editBuffersDone + 50 * kDumpMessages, editBuffersDone + 50 * kDumpMessages + 2,
         "edit buffers 1-50 changed; template 31 selected; stored templates 1-50 changed; store to flash sent but "
         "not confirmed",
         50, 50, true, false},
    };
    // One keyboard serves all cases in turn, so each case starts from whatever the previous one
    // left.
    plugKeyboard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moment);
        const Contents before = contentsOf(keyboard);
        const Result r = restoreStoppedAt({"restore", path("in.X5R")}, c.deafAfter, c.heard);
        // The keyboard must finish handling everything it received before its state is read.
        ASSERT_TRUE(runner->waitUntilIdle(10000));
        EXPECT_EQ(r.code, remote::ExitInterrupted) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        const Contents after = contentsOf(keyboard);
        for (int t = 0; t < kTemplateCount; ++t) {
            // The first editTaken edit buffers and the first storedTaken stored templates hold the
            // file's versions; every other template keeps what it held before this case.
            EXPECT_EQ(after.edit[t], t < c.editTaken ? fromFile.edit[t] : before.edit[t]) << "edit buffer " << t + 1;
            EXPECT_EQ(after.stored[t], t < c.storedTaken ? fromFile.stored[t] : before.stored[t]) << "stored " << t + 1;
        }
        EXPECT_EQ(after.current, c.selected ? fromFile.current : before.current);
        // Nothing reaches flash in any case: in the last one the keyboard is already deaf when the
        // store arrives.
        EXPECT_EQ(keyboard.flashCount(), 0);
        // A restore stopped during its receive has sent nothing, and it keeps no safety copy
        // because it has no whole copy of the keyboard to keep.
        if (!c.holds) {
            EXPECT_TRUE(r.err.contains("zeno-remote: nothing was sent: Velmor Zeno Series is unchanged"))
                << r.err.toStdString();
            EXPECT_TRUE(safetyFileIn(r.err).isEmpty()) << "nothing to keep: nothing was received whole";
            continue;
        }
        EXPECT_TRUE(r.err.contains(QStringLiteral("zeno-remote: Velmor Zeno Series now holds: ") + c.holds + "\n"))
            << r.err.toStdString();
        // The safety copy is what the keyboard held before this restore, not the bank being
        // restored.
        expectSafetyFileHolds(safetyFileIn(r.err), before);
        const QString putBack = putBackIn(r.err);
        EXPECT_TRUE(putBack.startsWith("restore --backend virtual ")) << putBack.toStdString();
        // The printed undo leaves the stored templates alone only when the stopped restore never
        // touched them.
        EXPECT_EQ(putBack.contains("--edit-buffers-only"), c.putBackEditBuffersOnly) << putBack.toStdString();
    }
}

// The safety copy's own command puts the keyboard back as it was.
TEST_F(RemoteRestore, PuttingTheSafetyCopyBackUndoesAStoppedRestore)
{
    plugKeyboard();
    const Contents before = contentsOf(keyboard);
    const int editBuffersDone = kReceiveRequests + 50 * kDumpMessages + 1;
    const Result stopped = restoreStoppedAt({"restore", path("in.X5R")}, editBuffersDone + 5 * kDumpMessages,
                                            editBuffersDone + 6 * kDumpMessages);
    ASSERT_EQ(stopped.code, remote::ExitInterrupted) << stopped.err.toStdString();
    ASSERT_TRUE(runner->waitUntilIdle(10000));
    // The restore must really have changed the keyboard, or putting the safety copy back would
    // prove nothing.
    ASSERT_NE(keyboard.editBuffer(0), before.edit[0]);

    const QString command = putBackIn(stopped.err);
    ASSERT_TRUE(command.startsWith("restore --backend virtual '")) << command.toStdString();
    const QString file = safetyFileIn(stopped.err);
    // The safety file is run directly; the printed command is only checked for its start, up to
    // the quote of its path.
    const Result back = remote({"restore", file});
    ASSERT_EQ(back.code, remote::ExitOk) << back.err.toStdString();
    ASSERT_TRUE(runner->waitUntilIdle(10000));
    const Contents after = contentsOf(keyboard);
    EXPECT_TRUE(after.stored == before.stored);
    EXPECT_TRUE(after.edit == before.edit);
    EXPECT_EQ(after.current, before.current);
}

// The folder starts with 12 old copies, and the new one makes 13. Sorted by name, the three oldest
// (000 to 002) are deleted and 003 is kept. mine.X5R does not match restore-*.X5R, so the pruning
// never removes it.
TEST_F(RemoteRestore, SuccessNamesTheSafetyCopyAndKeepsTheNewestTen)
{
    // Twelve older copies and a file of the user's own in the folder.
    QDir folder(remote::restoreBackupFolder());
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    for (int i = 0; i < 12; ++i) {
        // The counter is padded to three digits, 000 to 011, so name order is also age order.
        QFile old(folder.filePath(QStringLiteral("restore-20200101-000000-%1.X5R").arg(i, 3, 10, QLatin1Char('0'))));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    }
    QFile mine(folder.filePath(QStringLiteral("mine.X5R")));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.close();

    plugKeyboard();
    const Contents before = contentsOf(keyboard);
    const Result r = remote({"restore", path("in.X5R")});
    ASSERT_EQ(r.code, remote::ExitOk) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("Restored " + path("in.X5R") +
                                 " to Velmor Zeno Series: 50 templates and 50 edit buffers sent and stored to flash.\n"))
        << r.out.toStdString();
    // On success the safety copy is named on standard output rather than on the error stream.
    const QString safety = safetyFileIn(r.out);
    expectSafetyFileHolds(safety, before);

    const QStringList copies = folder.entryList({QStringLiteral("restore-*.X5R")}, QDir::Files, QDir::Name);
    EXPECT_EQ(copies.size(), 10) << copies.join(' ').toStdString();
    EXPECT_TRUE(copies.contains(QFileInfo(safety).fileName()));
    EXPECT_FALSE(copies.contains(QStringLiteral("restore-20200101-000000-000.X5R")));
    EXPECT_FALSE(copies.contains(QStringLiteral("restore-20200101-000000-002.X5R")));
    EXPECT_TRUE(copies.contains(QStringLiteral("restore-20200101-000000-003.X5R")));
    EXPECT_TRUE(folder.exists(QStringLiteral("mine.X5R")));
}

TEST_F(RemoteRestore, EditBuffersOnlySaysTheStoredTemplatesAreLeftAlone)
{
    plugKeyboard();
    const Contents before = contentsOf(keyboard);
    // Deaf after five dumps and interrupted once the sixth has arrived, so the message reports
    // buffers 1-6 as sent, with six of them unconfirmed.
    const Result stopped = restoreStoppedAt({"restore", "--edit-buffers-only", path("in.X5R")},
                                            kReceiveRequests + 5 * kDumpMessages, kReceiveRequests + 6 * kDumpMessages);
    EXPECT_EQ(stopped.code, remote::ExitInterrupted);
    EXPECT_TRUE(stopped.err.contains("now holds: edit buffers 1-6 changed (6 sent but not confirmed); the selected "
                                     "template unchanged; stored templates unchanged (--edit-buffers-only); not "
                                     "stored to flash\n"))
        << stopped.err.toStdString();
    EXPECT_TRUE(putBackIn(stopped.err).contains("--edit-buffers-only"));
    ASSERT_TRUE(runner->waitUntilIdle(10000));

    // A full run with the same option then takes every edit buffer and the shown template from the
    // file, while the stored templates stay exactly as before.
    const Result r = remote({"restore", "--edit-buffers-only", path("in.X5R")});
    ASSERT_EQ(r.code, remote::ExitOk) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("50 edit buffers and the template shown sent, the stored templates left as they were "
                               "(--edit-buffers-only)"))
        << r.out.toStdString();
    EXPECT_TRUE(putBackIn(r.out).contains("--edit-buffers-only"));
    ASSERT_TRUE(runner->waitUntilIdle(10000));
    for (int t = 0; t < kTemplateCount; ++t) {
        EXPECT_EQ(keyboard.stored(t), before.stored[t]) << t;
        EXPECT_EQ(keyboard.editBuffer(t), fromFile.edit[t]) << t;
    }
    EXPECT_EQ(keyboard.currentTemplate(), fromFile.current);
}
