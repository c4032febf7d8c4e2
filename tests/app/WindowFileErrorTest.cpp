// Opening a bank file that will not load: the editor's own panel names the
// file and says what is wrong in plain words, and nothing the musician had
// changes. And the save question's Cancel, which forgets the file it was
// asked for.
#include "WindowStandIns.h"

#include "editor/app/panels/Confirmations.h"
#include "editor/app/panels/PortMessages.h"
#include "editor/widgets/COnOffButton.h"

#include <QFile>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed ASSERT here returns only from this helper, and the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Bank 0 and the editor's backup as a saved file would hold them.
QByteArray banksOf(RemoteMemAPI* api, const QString& scratch)
{
    // The saved bytes act as a snapshot of the API's data, compared before and after the failed
    // open.
    EditorFile::save(api, 1, scratch);
    return readAll(scratch);
}

struct DamagedCase {
    const char* what;
    const char* file;
    // The whole file, or empty: the first half of a good one.
    QByteArray bytes;
    // The loader's message (its start, when the parser's line varies), then
    // the words for the musician.
    QString firstLineStart;
    // The second line of the panel, as the musician sees it.
    QString plainLine;
    // When true, the file is picked through File > Open after answering No to the save question.
    bool throughTheSaveQuestion;
};

// Each case opens a good file first and makes edits, then tries the damaged file. The panel must
// name the file in two lines without a message box, and the data, file name and edited flag must
// be left as they were. OK then closes the panel and re-enables the menu bar.
TEST(WindowFileError, ADamagedFileIsNamedInAPanelAndChangesNothing)
{
    const DamagedCase cases[] = {
        {"cut short", "half.X5R", {}, QStringLiteral("Parse error at line "),
         QStringLiteral("\u201Chalf.X5R\u201D is damaged: it is cut short or its text is garbled. Nothing was "
                        "changed."),
         false},
        {"not XML at all", "notes.X5R", "these are my notes, not a bank\n",
         QStringLiteral("Parse error at line 1. ("),
         QStringLiteral("\u201Cnotes.X5R\u201D is damaged: it is cut short or its text is garbled. Nothing was "
                        "changed."),
         false},
        {"another root element", "root.X5R",
         "<!DOCTYPE ZenoA_ZenoBRemoteEditorFile>\n<library version=\"1.0\"/>\n",
         QStringLiteral("Root tag ID name is different."),
         QStringLiteral("\u201Croot.X5R\u201D is not a bank file of this editor, or it is damaged. Nothing was "
                        "changed."),
         false},
        {"answering No to the save question", "half-after-question.X5R", {}, QStringLiteral("Parse error at line "),
         QStringLiteral("\u201Chalf-after-question.X5R\u201D is damaged: it is cut short or its text is garbled. "
                        "Nothing was changed."),
         true},
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.what);
        WindowRig rig;
        EditorMainWindow& w = rig.start(false);
        w.show();
        const QString previous = rig.bankFile(QStringLiteral("previous.X5R"));
        w.fileOpen(previous);
        WindowRig::settle();
        CSimpleNotifier* fileName = rig.notifier("fileName");
        CSimpleNotifier* edited = rig.notifier("fileEditFlag");
        ASSERT_EQ(fileName->getMemAPIString(), previous);
        // These two edits change what banksOf saves, so an open that had loaded anything would
        // show up in the comparison.
        rig.api->setParam(ParamAddress(0, 3, 13, -1), QStringLiteral("Kept Lead"));
        rig.api->setParam(ParamAddress(0, 3, 5, 1), 42L);
        // Edits stay flagged only for the question case, so that fileOpen() asks first. The other
        // cases clear the flag so the open goes straight ahead.
        if (!c.throughTheSaveQuestion)
            edited->setMemAPICurrentValue(0);
        const int editedBefore = edited->getMemAPICurrentValue();
        const QString scratch = rig.files.filePath(QStringLiteral("scratch.X5R"));
        const QByteArray before = banksOf(rig.api.get(), scratch);

        const QString damaged = rig.files.filePath(QString::fromLatin1(c.file));
        if (c.bytes.isEmpty()) {
            const QByteArray good = readAll(rig.bankFile(QStringLiteral("good.X5R")));
            // Half of a good file ends in the middle of its XML, which gives a parse error whose
            // line number varies.
            writeFile(damaged, good.left(good.size() / 2));
        } else {
            writeFile(damaged, c.bytes);
        }
        if (c.throughTheSaveQuestion) {
            // The file dialog returns this path once the question is answered No.
            rig.dialogAnswer = damaged;
            w.fileOpen();
            auto* question = qobject_cast<CloseConfirm*>(rig.panel(OverlayPanel::CloseConfirm));
            ASSERT_NE(question, nullptr);
            question->noButton()->click();
        } else {
            w.fileOpen(damaged);
        }
        WindowRig::settle();

        QPointer<FileOpenError> panel = w.findChild<FileOpenError*>();
        ASSERT_TRUE(panel);
        EXPECT_TRUE(panel->isVisible());
        // The panel's text is the loader's line, then the plain words, joined by one line break.
        const QStringList lines = panel->messageText().split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 2) << panel->messageText().toStdString();
        EXPECT_TRUE(lines[0].startsWith(c.firstLineStart)) << lines[0].toStdString();
        EXPECT_EQ(lines[1], c.plainLine);
        EXPECT_TRUE(rig.messages.empty()) << "no plain box";
        EXPECT_FALSE(w.menuBar()->isEnabled()) << "the window waits until it is read";

        EXPECT_EQ(banksOf(rig.api.get(), scratch), before);
        EXPECT_EQ(fileName->getMemAPIString(), previous);
        EXPECT_EQ(edited->getMemAPICurrentValue(), editedBefore);

        // The OK button is found by its object name, btnOK.
        QTest::mouseClick(panel->findChild<COnOffButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        WindowRig::settle();
        EXPECT_TRUE(panel.isNull());
        EXPECT_TRUE(w.menuBar()->isEnabled());
    }
}

// describe keeps the loader's message as the first line. Its second line uses only the file name,
// so "/some/folder/b.X5R" appears as “b.X5R”, followed by " Nothing was changed.".
TEST(WindowFileError, EachLoaderMessageGetsItsOwnPlainWords)
{
    const std::pair<const char*, const char*> table[] = {
        {"File was not found.", "\u201Cb.X5R\u201D is not there any more: it was moved, renamed or deleted."},
        {"File could not be opened.", "\u201Cb.X5R\u201D could not be read: you may not have the right to read it."},
        {"File is not an editor file.", "\u201Cb.X5R\u201D is not a bank file of this editor, or it is damaged."},
        {"It doesn't correspond to this version.",
         "\u201Cb.X5R\u201D was saved by a newer version of the editor, or it is damaged."},
        {"Parameter is not found.", "\u201Cb.X5R\u201D is damaged: part of the bank is missing from it."},
        {"Parse error at line 7. (Premature end of document.)",
         "\u201Cb.X5R\u201D is damaged: it is cut short or its text is garbled."},
    };
    for (const auto& [loader, plain] : table) {
        EXPECT_EQ(FileOpenError::describe(QStringLiteral("/some/folder/b.X5R"), QString::fromUtf8(loader)),
                  QString::fromUtf8(loader) + QLatin1Char('\n') + QString::fromUtf8(plain)
                      + QStringLiteral(" Nothing was changed."));
    }
}

// Cancel and Close end the question, and a failed save ends it too: the
// file it was asked for is not opened by the next Open.
TEST(WindowFileOpen, AQuestionLeftUnansweredForgetsTheFileItWasAskedFor)
{
    // Pointers to member functions choose which of the question's buttons to click, and each one
    // runs on a fresh rig.
    const std::pair<const char*, COnOffButton* (CloseConfirm::*)() const> answers[] = {
        {"Cancel", &CloseConfirm::cancelButton},
        {"Close", &CloseConfirm::closeButton},
        {"Yes with a failing save", &CloseConfirm::yesButton},
    };
    for (const auto& [what, key] : answers) {
        SCOPED_TRACE(what);
        WindowRig rig;
        EditorMainWindow& w = rig.start(false);
        w.show();
        // With saves failing, the Yes answer also ends the question without opening the file.
        rig.view->saveSucceeds = false;
        CSimpleNotifier* fileName = rig.notifier("fileName");
        rig.notifier("fileEditFlag")->setMemAPICurrentValue(1);
        const QString fromDesktop = rig.bankFile(QStringLiteral("desktop.X5R"));
        const QString chosen = rig.bankFile(QStringLiteral("chosen.X5R"));
        rig.dialogAnswer = chosen;

        // With edits flagged, opening the desktop file asks first.
        w.fileOpen(fromDesktop);
        auto* question = qobject_cast<CloseConfirm*>(rig.panel(OverlayPanel::CloseConfirm));
        ASSERT_NE(question, nullptr);
        (question->*key)()->click();
        WindowRig::settle();
        ASSERT_EQ(rig.panel(OverlayPanel::CloseConfirm), nullptr);
        // An empty file name shows that the desktop file was not opened.
        EXPECT_TRUE(fileName->getMemAPIString().isEmpty());

        // File > Open, answered No: the dialog asks which file.
        w.fileOpen();
        // The next File > Open, answered No, must show the Open dialog exactly once and open the
        // chosen file, not the forgotten one.
        question = qobject_cast<CloseConfirm*>(rig.panel(OverlayPanel::CloseConfirm));
        ASSERT_NE(question, nullptr);
        question->noButton()->click();
        WindowRig::settle();
        EXPECT_EQ(rig.dialogTitles, std::vector<QString>{QStringLiteral("Open")});
        EXPECT_EQ(fileName->getMemAPIString(), chosen);
    }
}

} // namespace
