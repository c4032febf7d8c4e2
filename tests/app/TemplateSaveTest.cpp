// Saving the working bank: Save, Save As with its dialog and overwrite
// question, a failed write that must leave the old file alone, and the
// saved file read back.
#include "TemplateStandInWindow.h"

#include "editor/app/EditorConstants.h"
#include "editor/file/EditorFile.h"
#include "editor/widgets/CText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using templatetest::StandInWindow;

namespace {

// A file that cannot be opened reads as empty.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the whole array was written.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Files grow no larger than `bytes` while it lives: a write past it fails as
// on a full disk.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored so that a write past the limit fails with an error rather than ending the
    // process. Only the soft limit is lowered. ok() is false when setrlimit refuses the new value.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // The limit is lifted before the old handler returns, so no write can exceed it while the
    // default action is back in place.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool ok() const { return m_ok; }

private:
    // The limits in force before construction, restored on destruction.
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

// dir is declared before window, so the window and view are destroyed before the folder is
// removed. The save dialog is replaced by a lambda that records "caption|start|filter" and returns
// the next queued answer. An empty queue gives an empty string, which acts as a cancelled dialog.
class TemplateSave : public ::testing::Test {
protected:
    TemplateSave()
    {
        view = window.makeView();
        window.workingFolder = dir.path();
        view->setSaveFileDialog([this](QWidget*, const QString& caption, const QString& start, const QString& filter) {
            asked << caption + QLatin1Char('|') + start + QLatin1Char('|') + filter;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
    }

    RemoteMemAPI& api() { return *window.api; }
    // ParamAddress(-4, ...) is read as the open file's path and (-3, ...) as its edited flag.
    QString fileName() { return api().getParamQString(ParamAddress(-4, -1, -1, -1)); }
    int fileEdited() { return api().getParam(ParamAddress(-3, -1, -1, -1)).getCurrentValue(); }
    // Changes template 4's name and knob 7's CC to 77 and raises the edited flag, so there is
    // something unsaved.
    void edit()
    {
        api().setParam(ParamAddress(0, 4, 13, -1), QStringLiteral("Edited"));
        api().setParam(ParamAddress(0, 4, 7, 1), 77L);
        api().setParam(ParamAddress(-3, -1, -1, -1), 1L);
    }
    QString path(const char* name) { return QDir(dir.path()).filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    StandInWindow window;
    EditorTemplate* view = nullptr;
    QStringList answers;
    QStringList asked;
};

// Answering "bank" gives "bank.X5R" in the dialog's folder. After the save, the path is
// remembered, the edited flag is cleared and the working folder is set to the saved file's full
// path. The label shows only the base name.
TEST_F(TemplateSave, SaveAsAddsTheExtensionAndRemembersTheFile)
{
    edit();
    answers << path("bank");
    ASSERT_TRUE(view->saveBankAs());
    const QString saved = path("bank.X5R");
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Save As|%1|X5R Files (*.X5R)").arg(dir.path())});
    EXPECT_EQ(fileName(), saved);
    EXPECT_EQ(fileEdited(), 0);
    EXPECT_EQ(window.workingFolder, saved);
    EXPECT_EQ(view->form().txtFileName->text(), QStringLiteral("bank.X5R"));
    EXPECT_TRUE(window.criticals.isEmpty());

    // Lower case is kept as given.
    answers << path("other.x5r");
    ASSERT_TRUE(view->saveBankAs());
    EXPECT_TRUE(QFile::exists(path("other.x5r")));
    EXPECT_FALSE(QFile::exists(path("other.x5r.X5R")));
    EXPECT_EQ(asked.last().section(QLatin1Char('|'), 1, 1), saved) << "starts at the open file";
}

// With a file name set, Save writes it directly and never opens the dialog.
TEST_F(TemplateSave, SaveWritesTheOpenFileDirectlyOrAsksForOne)
{
    const QString existing = path("live.x5r");
    api().setParam(ParamAddress(-4, -1, -1, -1), existing);
    edit();
    ASSERT_TRUE(view->saveBank());
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(QFile::exists(existing));
    EXPECT_EQ(fileEdited(), 0);

    // Without a file name it is Save As; an empty answer saves nothing.
    api().setParam(ParamAddress(-4, -1, -1, -1), QString());
    edit();
    // With no file name, Save goes through Save As. The queue is empty, so the dialog returns
    // empty and nothing is saved; the flag stays at 1.
    EXPECT_FALSE(view->saveBank());
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(fileEdited(), 1);
    EXPECT_EQ(fileName(), QString());
}

// The answer "bank" hits the existing bank.X5R, which raises the overwrite question. No reopens
// the dialog, starting at that file, and the second "bank" with Yes replaces it. The third queued
// answer is never used.
TEST_F(TemplateSave, OverwriteQuestionNoAsksAgainYesReplaces)
{
    const QString target = path("bank.X5R");
    ASSERT_TRUE(writeFile(target, "old"));
    answers << path("bank") << path("bank") << path("bank");
    window.answers = {QMessageBox::No, QMessageBox::Yes};
    ASSERT_TRUE(view->saveBankAs());
    EXPECT_EQ(asked.size(), 2) << "No opens the dialog again";
    EXPECT_EQ(asked[1].section(QLatin1Char('|'), 1, 1), target) << "starting at the answer";
    ASSERT_EQ(window.questions.size(), 2);
    EXPECT_EQ(window.questions[0],
              QStringLiteral("ZenoA/ZenoB Remote Editor|A file called %1 already exists.\r\nDo you want to overwrite it?")
                  .arg(target));
    EXPECT_NE(contents(target), QByteArray("old"));
}

// The old file must survive a save that fails half way: a write cut short
// must not cost the user the bank they had.
TEST_F(TemplateSave, FailedOverwriteKeepsTheOldFile)
{
    // The target holds a short marker text. A 4096-byte limit makes the bank write fail part way,
    // and the save must then report one critical, keep the marker, leave name and flag as they
    // were, and leave no other file in the folder.
    const QString target = path("bank.X5R");
    const QByteArray old = "previous bank";
    ASSERT_TRUE(writeFile(target, old));
    api().setParam(ParamAddress(-4, -1, -1, -1), path("elsewhere.X5R"));
    edit();
    answers << target;
    window.answers = {QMessageBox::Yes};
    bool saved = true;
    {
        FileSizeLimit limit(4096); // a bank file is some hundred kilobytes
        ASSERT_TRUE(limit.ok());
        saved = view->saveBankAs();
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(contents(target), old);
    ASSERT_EQ(window.criticals.size(), 1);
    EXPECT_TRUE(window.criticals[0].startsWith(QStringLiteral("ZenoA/ZenoB Remote Editor|Failed in the file writing.")))
        << window.criticals[0].toStdString();
    EXPECT_EQ(fileName(), path("elsewhere.X5R")) << "memory stays as it was";
    EXPECT_EQ(fileEdited(), 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("bank.X5R")}) << "no leftovers";
}

TEST_F(TemplateSave, SavedBankReadsBackEqual)
{
    // Every 7th template (0, 7, ..., 49) is filled, eight in all. For example t = 14, k = 3 gives
    // CC 171 % 128 = 43, and 1403 as eight hex digits after a leading 0 gives "00000057b".
    for (int t = 0; t < 50; t += 7) {
        api().setParam(ParamAddress(0, t, 13, -1), QStringLiteral("Tmpl %1").arg(t));
        api().setParam(ParamAddress(0, t, 14, -1), long(t & 1));
        api().setParam(ParamAddress(0, t, 15, -1), QStringLiteral("Inst%1").arg(t));
        for (int k = 0; k < 12; ++k) {
            api().setParam(ParamAddress(0, t, k, 0), QStringLiteral("K%1 T%2").arg(k).arg(t));
            api().setParam(ParamAddress(0, t, k, 1), long((t * 12 + k) % 128));
            api().setParam(ParamAddress(0, t, k, 2), long(k & 1));
            api().setParam(ParamAddress(0, t, k, 3), QStringLiteral("0%1").arg(t * 100 + k, 8, 16, QLatin1Char('0')));
        }
    }
    api().setParam(ParamAddress(0, 52, -1, -1), 21L);
    answers << path("roundtrip");
    ASSERT_TRUE(view->saveBankAs());

    RemoteMemAPI reopened;
    QString error;
    // The reopened memory is separate, so equal template data means everything came through the
    // file.
    ASSERT_TRUE(EditorFile::load(&reopened, 1, path("roundtrip.X5R"), true, &error)) << error.toStdString();
    for (int t = 0; t < 50; ++t)
        EXPECT_TRUE(reopened.getTemplateData(0, t) == api().getTemplateData(0, t)) << t;
    EXPECT_EQ(reopened.getParam(ParamAddress(0, 52, -1, -1)).getCurrentValue(), 21);
    EXPECT_EQ(reopened.getParamQString(ParamAddress(0, 14, 3, 0)), QStringLiteral("K3 T14"));
}

// initializeTemplate clears only the current template (index 9) and counts as an edit.
TEST_F(TemplateSave, InitialisingTemplatesAndTheEditBuffer)
{
    api().setParam(ParamAddress(0, 52, -1, -1), 9L);
    api().setParam(ParamAddress(0, 9, 13, -1), QStringLiteral("Dirty"));
    api().setParam(ParamAddress(0, 10, 13, -1), QStringLiteral("Other"));
    api().setParam(ParamAddress(-3, -1, -1, -1), 0L);
    view->initializeTemplate();
    EXPECT_EQ(api().getParamQString(ParamAddress(0, 9, 13, -1)), QString());
    EXPECT_EQ(api().getParamQString(ParamAddress(0, 10, 13, -1)), QStringLiteral("Other"));
    EXPECT_EQ(fileEdited(), 1);

    api().setParam(ParamAddress(0, 9, 4, 0), QStringLiteral("Wah"));
    ASSERT_TRUE(view->knobText(4).contains(QLatin1String("Wah")));
    api().setParam(ParamAddress(-4, -1, -1, -1), path("x.X5R"));
    api().setParam(ParamAddress(-3, -1, -1, -1), 0L);
    // initializeEditBuffer clears every template and forgets the file name. It leaves the edited
    // flag at 0, redraws the knob texts and still allows Save As.
    view->initializeEditBuffer();
    EXPECT_EQ(api().getParamQString(ParamAddress(0, 10, 13, -1)), QString());
    EXPECT_FALSE(view->knobText(4).contains(QLatin1String("Wah"))) << "the knob displays show the fresh buffer";
    EXPECT_EQ(fileName(), QString());
    EXPECT_EQ(fileEdited(), 0) << "a fresh edit buffer is not an edit";
    EXPECT_TRUE(view->canSaveBankAs());
}

} // namespace
