// The window at work: choosing ports again, file opens that wait, closing,
// its size with panels, staying on top, its place, keys and commands.
#include "WindowStandIns.h"

#include "editor/app/EditorConstants.h"
#include "editor/app/panels/Confirmations.h"
#include "editor/app/panels/ManualReader.h"
#include "editor/widgets/COnOffButton.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The port is configured but its open fails, so the window starts without a route. Choosing index
// 1 after the error panel is gone must try the open again, exactly one more time, even though the
// same keyboard is already the stored choice.
TEST(WindowPorts, ChoosingTheSameKeyboardAfterAnOpenErrorTriesAgain)
{
    WindowRig rig;
    rig.plugKeyboard(QStringLiteral("Velmor Zeno Series A"));
    EditorSettings().setPortName(QStringLiteral("Velmor Zeno Series A"));
    rig.routes->failOpen = true;
    EditorMainWindow& w = rig.start(true);
    ASSERT_FALSE(w.isRouteOpen());
    // The error panel is closed and events settle before the baseline is taken, so any opens made
    // during start-up are already counted in it.
    rig.panel(OverlayPanel::PortOpenError)->close();
    WindowRig::settle();
    const int opens = rig.routes->opens;

    rig.routes->failOpen = false;
    // Index 1 selects the one plugged keyboard and index 0 the "Not Assigned" entry, as the next
    // test's switch to index 0 shows.
    w.setPortIndex(1);
    EXPECT_EQ(rig.routes->opens, opens + 1);
    EXPECT_TRUE(w.isRouteOpen());
    // A successful reopen must also give the API its input pair back, not just mark the route
    // open.
    EXPECT_TRUE(rig.api->hasInputPair());
}

TEST(WindowPorts, TheSameOpenKeyboardKeepsItsRouteAndNotAssignedClosesIt)
{
    WindowRig rig;
    rig.plugKeyboard(QStringLiteral("Velmor Zeno Series A"));
    EditorSettings().setPortName(QStringLiteral("Velmor Zeno Series A"));
    EditorMainWindow& w = rig.start(false);
    ASSERT_TRUE(w.isRouteOpen());
    const int opens = rig.routes->opens;
    // The route is already open to this keyboard, so choosing it again leaves the open count
    // unchanged and keeps the stored name.
    w.setPortIndex(1);
    EXPECT_EQ(rig.routes->opens, opens);
    EXPECT_EQ(EditorSettings().getPortName(), QStringLiteral("Velmor Zeno Series A"));

    // The API is put online first, so the check below proves that choosing Not Assigned takes it
    // offline rather than finding it already off.
    rig.api->setONLINEstate(1);
    // Choosing Not Assigned closes the route, drops the input pair, turns port watching on and
    // stores the name "Not Assigned".
    w.setPortIndex(0);
    EXPECT_FALSE(w.isRouteOpen());
    EXPECT_FALSE(rig.api->hasInputPair());
    EXPECT_FALSE(rig.api->isONLINE());
    EXPECT_TRUE(rig.api->isWatchPortActivate());
    EXPECT_EQ(EditorSettings().getPortName(), QStringLiteral("Not Assigned"));
}

TEST(WindowFileOpen, ARequestDuringSynchronisationWaitsWithoutRepeatingItselfAndRunsWhenItEnds)
{
    WindowRig rig;
    rig.plugKeyboard(QStringLiteral("Velmor Zeno Series A"));
    EditorSettings().setPortName(QStringLiteral("Velmor Zeno Series A"));
    EditorMainWindow& w = rig.start(true);
    WindowRig::settle();
    ASSERT_NE(rig.panel(OverlayPanel::AutoSync), nullptr);
    // While this flag is set the window treats synchronisation as unfinished, so the open request
    // below has to wait.
    rig.api->setNeedToWaitAutoSyncDoneFlag(true);
    const QString file = rig.bankFile(QStringLiteral("wanted.X5R"));
    CSimpleNotifier* fileName = rig.notifier("fileName");

    // The spy counts every emission of fileOpenRequest, including any the window itself might make
    // to retry. One emission after several event rounds shows the request is parked, not re-sent
    // in a loop.
    QSignalSpy requests(&w, &EditorMainWindow::fileOpenRequest);
    emit w.fileOpenRequest(file);
    // Five rounds of event processing give any queued re-emission the chance to appear before the
    // count is checked.
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    EXPECT_EQ(requests.count(), 1) << "the waiting request is not sent again and again";
    // While the request waits, no file name is set and the API reports a pending request.
    EXPECT_TRUE(fileName->getMemAPIString().isEmpty());
    EXPECT_TRUE(rig.api->isFileOpenRequestExist());

    // The synchronisation panel ends as the real one does.
    rig.api->setNeedToWaitAutoSyncDoneFlag(false);
    // The flag is already cleared when the panel closes. The parked open then runs, sets fileName
    // to the path and clears the pending request.
    rig.panel(OverlayPanel::AutoSync)->close();
    WindowRig::settle();
    EXPECT_EQ(fileName->getMemAPIString(), file);
    EXPECT_FALSE(rig.api->isFileOpenRequestExist());
}

// No synchronisation panel is shown here, so the waiting open can only be resumed by the
// bulk-transmit completion signal.
TEST(WindowFileOpen, ARequestWaitingForATransferWithoutPanelRunsWhenTheTransferEnds)
{
    WindowRig rig;
    EditorMainWindow& w = rig.start(false);
    const QString file = rig.bankFile(QStringLiteral("later.X5R"));
    CSimpleNotifier* fileName = rig.notifier("fileName");
    rig.api->setNeedToWaitAutoSyncDoneFlag(true);
    w.fileOpen(file);
    WindowRig::settle();
    EXPECT_TRUE(fileName->getMemAPIString().isEmpty());
    // The flag is cleared before the completion signal, so the transfer counts as finished when
    // the open resumes.
    rig.api->setNeedToWaitAutoSyncDoneFlag(false);
    rig.api->emitCompleteBulkTransmitSignal();
    WindowRig::settle();
    EXPECT_EQ(fileName->getMemAPIString(), file);
}

TEST(WindowClose, IsRefusedWhileTheSaveQuestionHoldsTheCloseLock)
{
    WindowRig rig;
    EditorMainWindow& w = rig.start(false);
    w.show();
    // A value of 1 marks unsaved edits, which turns close() into a save question instead of a
    // close.
    rig.notifier("fileEditFlag")->setMemAPICurrentValue(1);
    EXPECT_FALSE(w.close());
    auto* question = qobject_cast<CloseConfirm*>(rig.panel(OverlayPanel::CloseConfirm));
    ASSERT_NE(question, nullptr);
    // Action 0 is the question's close action. The New command's question uses 1, as
    // NewStartsAfreshOrAsksFirst checks.
    EXPECT_EQ(question->action(), 0);
    EXPECT_FALSE(w.closeButton()->isVisible());

    // The window manager's close (Alt+F4) while the question is up.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isClosing());
    // The same pointer shows that the second close attempt did not make a second question.
    EXPECT_EQ(rig.panel(OverlayPanel::CloseConfirm), question);
}

TEST(WindowClose, WithNothingUnsavedTheWindowClosesAndOtherPanelsGo)
{
    WindowRig rig;
    EditorMainWindow& w = rig.start(false);
    w.show();
    // The Setup panel is open when the close happens, so the test can see that closing the window
    // also disposes of it.
    w.fileSetup();
    // QPointer turns null when the panel is deleted, which lets the check after settle tell
    // "deleted" apart from "still alive".
    QPointer<QWidget> setup = rig.panel(OverlayPanel::Setup);
    ASSERT_TRUE(setup);
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(w.isClosing());
    WindowRig::settle();
    EXPECT_TRUE(setup.isNull());
}

TEST(WindowSize, APanelMakesTheWindowLargeAndHidesTheSizeKeyUntilItCloses)
{
    WindowRig rig;
    // Window shrink is stored before start, so the window opens in its small size of 470x324.
    EditorSettings().setWindowShrink(true);
    EditorMainWindow& w = rig.start(false);
    w.show();
    EXPECT_EQ(w.size(), QSize(470, 324));
    EXPECT_TRUE(w.sizeButton()->isVisible());
    // Any panel, About here, forces the large size of 470x465 and hides the size key for as long
    // as it is open.
    w.helpAbout();
    EXPECT_EQ(w.size(), QSize(470, 465));
    EXPECT_FALSE(w.sizeButton()->isVisible());
    rig.panel(OverlayPanel::About)->close();
    WindowRig::settle();
    // Closing the panel returns the window to the small size it had before, and the size key comes
    // back.
    EXPECT_EQ(w.size(), QSize(470, 324));
    EXPECT_TRUE(w.sizeButton()->isVisible());
    // A click on the size key then switches the window to the large size, and isSmallWindow
    // reports the change.
    w.sizeButton()->click();
    EXPECT_EQ(w.size(), QSize(470, 465));
    EXPECT_FALSE(w.isSmallWindow());
}

TEST(WindowPanels, ASynchronisationAskedForWhileAPanelIsOpenComesWhenItCloses)
{
    WindowRig rig;
    EditorMainWindow& w = rig.start(false);
    w.show();
    w.fileSetup();
    // A second menu panel is refused while Setup is still open.
    w.helpAbout();
    EXPECT_EQ(rig.panel(OverlayPanel::About), nullptr) << "a menu panel is refused while another is open";
    // A synchronisation asked for while Setup is open is not shown yet, and the menu bar stays
    // disabled meanwhile.
    w.autoSync(true, false);
    EXPECT_EQ(rig.panel(OverlayPanel::AutoSync), nullptr);
    EXPECT_FALSE(w.menuBar()->isEnabled());
    rig.panel(OverlayPanel::Setup)->close();
    WindowRig::settle();
    ASSERT_NE(rig.panel(OverlayPanel::AutoSync), nullptr);
    // The deferred synchronisation ran once, with the same argument pair it was asked with.
    EXPECT_EQ(rig.syncArguments, (std::vector<std::pair<bool, bool>>{{true, false}}));
}

TEST(WindowOnTop, TheButtonSetsTheHintAndAMessageBoxLowersItWhileShown)
{
    WindowRig rig;
    EditorMainWindow& w = rig.start(false);
    w.show();
    // The first click turns staying on top on.
    w.staysOnTopButton()->click();
    EXPECT_TRUE(w.isStaysOnTop());
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Changing window flags hides a visible Qt widget, so the window must be shown again after the
    // hint is set.
    EXPECT_TRUE(w.isVisible());

    // The rig records whether the on-top hint was set while the box was showing. The hint must be
    // off then and set again once the box is gone.
    w.critical(QStringLiteral("t"), QStringLiteral("x"));
    ASSERT_EQ(rig.messages.size(), 1u);
    EXPECT_FALSE(rig.onTopDuringBox) << "a box is never hidden behind the window";
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << "back on top after the box";

    // The second click turns staying on top off again.
    w.staysOnTopButton()->click();
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(WindowPlace, AStoredPlaceFarOffEveryScreenIsPulledOntoThePrimaryScreen)
{
    WindowRig rig;
    // The stored position lies far outside any screen.
    EditorSettings().setWindowPosition(QPoint(60000, -60000));
    EditorMainWindow& w = rig.start(false);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect inside = QRect(w.pos(), w.size()).intersected(area);
    // At least a 20 by 20 pixel part of the window must lie inside the primary screen's available
    // area, so the window can still be reached and dragged.
    EXPECT_GE(inside.width(), 20);
    EXPECT_GE(inside.height(), 20);
}

TEST(WindowPlace, PlaceSizeAndOnTopAreKeptForTheNextStart)
{
    {
        WindowRig rig;
        EditorMainWindow& w = rig.start(false);
        w.move(120, 130);
        // After this call the window is in its small form, which is saved as shrink true.
        w.controlWindowSize();
        w.staysOnTop(true);
        // Destroying the window happens before the settings are read, so place, size form and
        // on-top must be written by then at the latest.
        rig.window.reset();
        EditorSettings settings;
        EXPECT_EQ(settings.getWindowPosition(), QPoint(120, 130));
        EXPECT_TRUE(settings.getWindowShrink());
        EXPECT_TRUE(settings.getWindowOnTop());
    }
}

TEST(WindowKeys, TabAndBacktabNeverMoveTheFocus)
{
    WindowRig rig;
    EditorMainWindow& w = rig.start(false);
    // Both line edits are children of the view, so focus can only stay put if the window itself
    // stops Tab traversal.
    auto* first = new QLineEdit(rig.view);
    auto* second = new QLineEdit(rig.view);
    second->move(0, 40);
    w.show();
    w.activateWindow();
    // The window has to be active before the key clicks, because hasFocus only reports focus in
    // the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(first->hasFocus());
    second->setFocus();
    QTest::keyClick(second, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(second->hasFocus());
}

TEST(WindowMenus, EveryCommandHasItsTextAndShortcut)
{
    WindowRig rig;
    EditorMainWindow& w = rig.start(false);
    // Texts keep their ampersand mnemonics, since the actions are looked up by their full text. An
    // empty key string stands for no shortcut, which is an empty QKeySequence.
    const std::pair<const char*, const char*> table[] = {
        {"&New", "Ctrl+N"},       {"&Open...", "Ctrl+O"}, {"&Save", "Ctrl+S"},
        {"Save &As...", ""},      {"&Import Template...", "Ctrl+I"},
        {"Set&up", ""},           {"&Full Scan", ""},     {"&Update", ""},
        {"&Copy", "Ctrl+C"},      {"&Paste", "Ctrl+V"},   {"Initialize Template", ""},
        {"Reset to Stored Data", ""}, {"Reset to Original Data at Startup", ""},
        {"Reset to Factory Settings", ""}, {"&Manual", "F1"}, {"&About", ""},
    };
    for (const auto& [text, keys] : table) {
        QAction* a = w.action(QString::fromUtf8(text));
        ASSERT_NE(a, nullptr) << text;
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(keys))) << text;
    }
    // The menu bar is not native, so it is drawn inside the window and its parent widget has a
    // fixed place there.
    EXPECT_FALSE(w.menuBar()->isNativeMenuBar());
    EXPECT_EQ(w.menuBar()->parentWidget()->geometry(), QRect(79, 6, 97, 15));
}

TEST(WindowMenus, EnabledStatesFollowTheTemplateView)
{
    WindowRig rig;
    EditorMainWindow& w = rig.start(false);
    // updatesMenuEnabled reads these two view answers: Save follows canSave and Copy follows
    // copyable.
    rig.view->canSave = false;
    rig.view->copyable = true;
    w.updatesMenuEnabled();
    const auto on = [&](const char* text) { return w.action(QString::fromUtf8(text))->isEnabled(); };
    EXPECT_TRUE(on("&New"));
    EXPECT_TRUE(on("&Open..."));
    EXPECT_TRUE(on("Set&up"));
    EXPECT_FALSE(on("&Save"));
    EXPECT_TRUE(on("&Copy"));
    // Paste stays off even though Copy is on.
    EXPECT_FALSE(on("&Paste"));
    EXPECT_FALSE(on("&Full Scan")) << "no host but Other";
    EXPECT_FALSE(on("&Import Template..."));
    EXPECT_FALSE(on("Reset to Factory Settings")) << "carried out by the library view, not there yet";
}

TEST(WindowCommands, NewStartsAfreshOrAsksFirst)
{
    WindowRig rig;
    EditorMainWindow& w = rig.start(false);
    const int inits = rig.view->editBufferInits;
    // With no unsaved edits, New re-initialises the edit buffer straight away, exactly once.
    w.fileNew();
    EXPECT_EQ(rig.view->editBufferInits, inits + 1);
    rig.notifier("fileEditFlag")->setMemAPICurrentValue(1);
    // With edits flagged, New first asks with action 1 and does not touch the buffer yet.
    w.fileNew();
    EXPECT_EQ(rig.view->editBufferInits, inits + 1);
    auto* question = qobject_cast<CloseConfirm*>(rig.panel(OverlayPanel::CloseConfirm));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->action(), 1);
}

// A resources folder laid out as installed, holding what a case ships.
struct ManualCase {
    // The case's label, used in SCOPED_TRACE.
    const char* what;
    const char* language;     // the user's
    QStringList shipped;      // "Folder/file name" under the resources folder
    bool viewer;              // the desktop has a program for PDF documents
    QString opened;           // the file handed to the desktop, or none
    QString read;             // the page the editor's reader shows, or none
    QString message;          // with %1 the resources folder, or none
};

// helpManual looks in the user's language folder and falls back to English. When a viewer is
// present, the PDF goes to the desktop. With no viewer, or with only the page shipped, the HTML
// page is shown in the editor's reader. When neither works, a message is shown. The "no viewer"
// cases still expect the PDF to have been handed to the desktop first.
TEST(WindowHelp, TheManualOpensInTheViewerElseInTheEditorElseSaysWhatIsMissing)
{
    const QString pdf = QStringLiteral("ZenoA_ZenoB Remote Editor.pdf");
    const QString page = QStringLiteral("ZenoA_ZenoB Remote Editor.html");
    const ManualCase cases[] = {
        {"viewer present", "English", {"English/" + pdf, "English/" + page}, true, "English/" + pdf, {}, {}},
        {"the user's language first", "German", {"English/" + pdf, "German/" + pdf}, true, "German/" + pdf, {}, {}},
        {"an unknown language falls back to English", "Klingon", {"English/" + pdf}, true, "English/" + pdf, {}, {}},
        {"no viewer: the editor shows the page", "English", {"English/" + pdf, "English/" + page}, false,
         "English/" + pdf, "English/" + page, {}},
        {"no viewer and no page", "English", {"English/" + pdf}, false, "English/" + pdf, {},
         "No program to show PDF documents was found. The manual is \"%1/English/" + pdf + "\"."},
        {"only the page is shipped", "English", {"English/" + page}, true, {}, "English/" + page, {}},
        {"manual missing", "English", {}, true, {}, {},
         "Failed to load help document.\r\nPlease try re-installing the package."},
    };
    for (const ManualCase& c : cases) {
        SCOPED_TRACE(c.what);
        WindowRig rig;
        // Each case gets its own temporary resources folder, so files shipped for one case cannot
        // be found in another.
        QTemporaryDir resources;
        for (const QString& file : c.shipped) {
            // The language subfolder is created before the file is written, because QFile does not
            // create folders.
            QDir(resources.path()).mkpath(QFileInfo(file).path());
            QFile out(resources.filePath(file));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            // Every shipped file, the PDF included, holds the same small HTML, so the reader check
            // can look for its heading.
            out.write("<html><body><h1>Getting started</h1></body></html>");
        }
        rig.manualLanguage = QString::fromLatin1(c.language);
        rig.manualFolder = resources.path();
        // urlOpens decides whether handing a file to the desktop reports success, which is how "a
        // viewer is present" is modelled.
        rig.urlOpens = c.viewer;
        EditorMainWindow& w = rig.start(false);
        w.helpManual();

        if (!c.opened.isEmpty()) {
            ASSERT_EQ(rig.openedUrls.size(), 1u);
            // URLs are compared as local file paths inside this case's folder.
            EXPECT_EQ(rig.openedUrls[0].toLocalFile(), resources.filePath(c.opened));
        } else {
            EXPECT_TRUE(rig.openedUrls.empty());
        }
        auto* reader = w.findChild<ManualReader*>();
        if (!c.read.isEmpty()) {
            ASSERT_NE(reader, nullptr);
            EXPECT_EQ(reader->pagePath(), resources.filePath(c.read));
            EXPECT_TRUE(reader->isVisible());
            EXPECT_TRUE(reader->browser()->toPlainText().contains(QStringLiteral("Getting started")));
        } else {
            EXPECT_EQ(reader, nullptr);
        }
        if (!c.message.isEmpty()) {
            ASSERT_EQ(rig.messages.size(), 1u);
            const QString folder = QDir::toNativeSeparators(resources.path());
            // Only messages holding %1 get the folder filled in, written with the platform's
            // native separators.
            EXPECT_EQ(rig.messages[0].text, c.message.contains(QLatin1String("%1")) ? c.message.arg(folder) : c.message);
        } else {
            EXPECT_TRUE(rig.messages.empty());
        }
    }
}

TEST(WindowHelp, AskedAgainTheOpenReaderComesBackAndNoSecondIsMade)
{
    WindowRig rig;
    // The manual as built: its language folder's parent.
    rig.manualFolder = QFileInfo(QFileInfo(QStringLiteral(ZENO_MANUAL_HTML)).absolutePath()).absolutePath();
    rig.manualLanguage = QStringLiteral("English");
    rig.urlOpens = false;
    EditorMainWindow& w = rig.start(false);
    w.helpManual();
    QPointer<ManualReader> reader = w.findChild<ManualReader*>();
    ASSERT_TRUE(reader);
    // The page's ink is for paper; in the reader it is the skin's.
    QTextDocument* page = reader->browser()->document();
    const auto inkOf = [&](const QString& words) {
        const QTextCursor at = page->find(words);
        // A null cursor means the words were not found. It yields an invalid QColor, so the
        // comparison fails instead of reading a bad format.
        return at.isNull() ? QColor() : at.charFormat().foreground().color();
    };
    EXPECT_EQ(inkOf(QStringLiteral("Each keyboard of the Zeno series")), QColor(220, 220, 220));
    EXPECT_EQ(inkOf(QStringLiteral("Marks and the Store key")), QColor(0, 204, 0)) << "a heading";
    // A scroll range above zero shows that the whole long page was loaded, not just its start.
    EXPECT_GT(reader->browser()->verticalScrollBar()->maximum(), 0) << "the whole manual scrolls";
    reader->hide();
    w.helpManual();
    // Asking again while the reader is hidden must show the same reader again, not build a second
    // one.
    EXPECT_EQ(w.findChildren<ManualReader*>().size(), 1);
    EXPECT_TRUE(reader->isVisible());
    // The reader's close button deletes it, so the QPointer turns null after settle.
    reader->closeButton()->click();
    WindowRig::settle();
    EXPECT_TRUE(reader.isNull());
}

} // namespace
