// Why a bank file could not be read or written: the loader's and saver's own
// message comes first, exactly, and the cause follows in brackets.
#include "FileTestSupport.h"

#include "editor/file/EditorFile.h"
#include "editor/file/FileErrorCause.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/Unprivileged.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace filetest;

namespace {

// One table row: a label printed with any failure, the path handed to the loader or saver, and the
// exact error text expected back, with the message and the bracketed cause together.
struct Case {
    const char* what;
    QString path;
    const char* error; // the whole text
};

// A pipe in place of a bank: opening it for reading would wait for a writer.
QString makePipe(const QTemporaryDir& dir, const char* name)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that returns
    // a value. A failed mkfifo is recorded, the path is still returned, and the row using it then
    // fails on its own text as well.
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    return path;
}

// Each row loads into a bank whose content is known beforehand. The failure must give the full
// text, message and cause together, and must leave bank 1 exactly as it was.
TEST(FileErrorCause, LoadNamesTheCauseAfterTheMessage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RemoteMemAPI source;
    fillBank(source, 1, 2);
    const QString valid = dir.filePath("valid.X5R");
    ASSERT_TRUE(EditorFile::save(&source, 1, valid));
    // A folder that carries a bank file name, so only its kind can make the load fail.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("folder.X5R")));
    const QString huge = dir.filePath("huge.X5R");
    // The file begins with a complete valid bank and then gets MaxFileSize spaces of padding. Its
    // content would parse, so the refusal in its row must come from the size alone.
    ASSERT_TRUE(writeFile(huge, readFile(valid) + QByteArray(int(EditorFile::MaxFileSize), ' ')));
    const QString dangling = dir.filePath("dangling.X5R");
    // The link points at gone.X5R, which is never created. Its row expects the same cause as a
    // plain missing file.
    ASSERT_TRUE(QFile::link(dir.filePath("gone.X5R"), dangling));

    // makePipe runs while this array is built, so the pipe already exists when its row is loaded.
    // The row "a file used as a folder" puts a regular file where a folder is expected in the
    // path.
    const Case cases[] = {
        {"empty name", QString(), "File was not found. (No file name was given.)"},
        {"no such file", dir.filePath("missing.X5R"), "File was not found. (No such file.)"},
        {"no such folder", dir.filePath("nowhere/Bank.X5R"), "File was not found. (The folder does not exist.)"},
        {"a file used as a folder", valid + "/Bank.X5R", "File was not found. (A part of the path is not a folder.)"},
        {"link to nothing", dangling, "File was not found. (No such file.)"},
        {"a folder", dir.filePath("folder.X5R"), "File could not be opened. (It is a folder.)"},
        {"a pipe", makePipe(dir, "pipe.X5R"), "File could not be opened. (It is not a regular file.)"},
        {"a device", "/dev/null", "File could not be opened. (It is not a regular file.)"},
        {"too large", huge, "File could not be opened. (It is too large to be a bank file.)"},
    };
    for (const auto& c : cases) {
        // A fresh memory and a fresh snapshot for each row, so one row's outcome cannot hide or
        // cause a change in the next.
        RemoteMemAPI api;
        fillBank(api, 1, 5);
        const BankSnapshot before = snapshot(api, 1);
        QString error;
        // The fourth argument is true here.
        // FileLoad.ImportWithoutEditBuffersIgnoresThemAndBankInfo passes false to skip the edit
        // buffers and bankInfo.
        EXPECT_FALSE(EditorFile::load(&api, 1, c.path, true, &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_TRUE(snapshot(api, 1) == before) << c.what;
    }
}

// Each failed save must report the write failure with its cause. The targets that already exist
// (folder, plain file and pipe) must still be there, unchanged, afterwards.
TEST(FileErrorCause, SaveNamesTheCauseAfterTheMessage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath("folder.X5R");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString plain = dir.filePath("plain.txt");
    ASSERT_TRUE(writeFile(plain, "not a folder"));
    // Under POSIX, opening a FIFO for writing with no reader blocks. The save must refuse this
    // target by its kind, or the test would hang on this row.
    const QString pipe = makePipe(dir, "pipe.X5R");

    const Case cases[] = {
        {"empty name", QString(), "Failed in the file writing. (No file name was given.)"},
        {"no such folder", dir.filePath("nowhere/Bank.X5R"), "Failed in the file writing. (The folder does not exist.)"},
        {"a file used as a folder", plain + "/Bank.X5R", "Failed in the file writing. (A part of the path is not a folder.)"},
        {"a folder", folder, "Failed in the file writing. (It is a folder.)"},
        {"a pipe", pipe, "Failed in the file writing. (It is not a regular file.)"},
    };
    // One memory serves all rows, since a save is not expected to change memory (see
    // FileSave.SavingTouchesNeitherMemoryNorFlags).
    RemoteMemAPI api;
    fillBank(api, 1, 5);
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(EditorFile::save(&api, 1, c.path, &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
    // The target checks run after all rows, so a row that replaced or removed a target is caught
    // even if its message matched.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(readFile(plain), "not a folder");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(pipe).constData(), &st), 0);
    // Still a FIFO, so the failed save did not put a regular file in the pipe's place.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // Nothing was left behind beside the targets.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{"pipe.X5R", "plain.txt"}));
}

// The permission rows run again in this child, as an ordinary user.
constexpr const char* PermissionTest = "FileErrorCause.PermissionDeniedIsNamed";

TEST(FileErrorCause, PermissionDeniedIsNamed)
{
    // Mode bits do not stop a privileged user, so the refusals below only hold when this body runs
    // as an ordinary user.
    ZENO_RUN_WITHOUT_PRIVILEGES(PermissionTest)

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RemoteMemAPI api;
    fillBank(api, 1, 5);
    const QString unreadable = dir.filePath("unreadable.X5R");
    // The files are saved before any chmod, while the folder still allows writing into it.
    ASSERT_TRUE(EditorFile::save(&api, 1, unreadable));
    const QString readOnly = dir.filePath("readonly.X5R");
    ASSERT_TRUE(EditorFile::save(&api, 1, readOnly));
    const QString closed = dir.filePath("closed");
    ASSERT_TRUE(QDir().mkpath(closed));
    // A real bank is placed in closed before its search permission is removed. The load row then
    // fails only because it cannot reach the file, not because the file is missing.
    ASSERT_TRUE(EditorFile::save(&api, 1, closed + "/Bank.X5R"));
    const QString lockedFolder = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(lockedFolder));
    // 0200 lets the owner write but not read, so the load has to be refused with a permission
    // cause.
    ASSERT_EQ(::chmod(QFile::encodeName(unreadable).constData(), 0200), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0400), 0);
    // Mode 0 removes search permission, so nothing inside closed can be opened or created by path.
    ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0), 0);
    // 0500 still allows listing and search but not creating entries, so a new Bank.X5R cannot be
    // made inside.
    ASSERT_EQ(::chmod(QFile::encodeName(lockedFolder).constData(), 0500), 0);
    // Kept so the test can show later that the refused save left the read-only file's bytes as
    // they were.
    const QByteArray readOnlyBefore = readFile(readOnly);

    const Case loads[] = {
        {"no read permission", unreadable, "File could not be opened. (Permission denied.)"},
        {"in a folder without search permission", closed + "/Bank.X5R", "File could not be opened. (Permission denied.)"},
    };
    for (const auto& c : loads) {
        QString error;
        EXPECT_FALSE(EditorFile::load(&api, 1, c.path, true, &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
    const Case saves[] = {
        {"read-only file", readOnly, "Failed in the file writing. (Permission denied.)"},
        {"read-only folder", lockedFolder + "/Bank.X5R", "Failed in the file writing. (Permission denied.)"},
        {"in a folder without search permission", closed + "/Bank.X5R", "Failed in the file writing. (Permission denied.)"},
    };
    for (const auto& c : saves) {
        QString error;
        EXPECT_FALSE(EditorFile::save(&api, 1, c.path, &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
    EXPECT_EQ(readFile(readOnly), readOnlyBefore);
    // The refused save into the locked folder must leave no file there, temporary or final.
    EXPECT_TRUE(QDir(lockedFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    // Let the temporary folder be removed.
    ::chmod(QFile::encodeName(closed).constData(), 0700);
    ::chmod(QFile::encodeName(lockedFolder).constData(), 0700);
}

// A full disk or a read-only file system cannot be arranged here; their
// causes come from the system's error code, which is mapped here.
TEST(FileErrorCause, ErrorCodesNameTheirCause)
{
    // Maps each errno value to the cause text that ofErrorCode must return. The label printed on
    // failure is the numeric code.
    const struct {
        int code;
        const char* cause;
    } cases[] = {
        {ENOSPC, "No space left on the device."},
        {EROFS, "Read-only file system."},
        {EDQUOT, "Disk quota exceeded."},
        {EACCES, "Permission denied."},
        {EPERM, "Operation not permitted."},
        {EISDIR, "It is a folder."},
        {ENOENT, "No such file or folder."},
        {ENOTDIR, "A part of the path is not a folder."},
        {EFBIG, "File too large."},
        {EIO, "Input/output error."},
        {EMFILE, "Too many open files."},
        {ENAMETOOLONG, "File name too long."},
        // Codes without a text of ours keep the system's text.
        {ETXTBSY, "Text file busy."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileErrorCause::ofErrorCode(c.code), c.cause) << c.code;
    // withCause joins a message and a cause as "message (cause)", with one space before the
    // bracket. MsgWriteFailed plus the ENOSPC cause gives the string below.
    EXPECT_EQ(FileErrorCause::withCause(EditorFile::MsgWriteFailed, FileErrorCause::ofErrorCode(ENOSPC)),
              "Failed in the file writing. (No space left on the device.)");
}

} // namespace
