// The overlay panels' common mechanics on a stand-in window: which requests
// make a panel, which wait and which are refused, the locks the window's
// menus and close button follow, shortcuts and the visible button press.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <vector>

#include "editor/widgets/EditorOverlap.h"
#include "editor/widgets/OverlayHost.h"
#include "shared/clock/Clock.h"

namespace {

// Builds a shown, active window and hands its menu bar, close button and Quit action to an
// OverlayHost. The tests expect the host to disable the menus while a panel is open, and to hide
// the close button and disable Quit under a close lock.
struct Window {
    Window()
    {
        widget.resize(470, 465);
        menuBar = new QMenuBar(&widget);
        menuBar->addMenu("File");
        closeButton = new QPushButton("x", &widget);
        quit = new QAction("Quit", &widget);
        host = new OverlayHost(&widget);
        host->setMenuBar(menuBar);
        host->setCloseButton(closeButton);
        host->setQuitAction(quit);
        widget.show();
        // Shortcuts only reach the active window.
        widget.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&widget));
    }
    // Runs the deletions that closed panels asked for.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    OverlayHost::PanelFactory factory(std::vector<OverlayPanel>* made, OverlayPanel kind)
    {
        // Each call the host makes to this factory records its kind in made, so tests count what
        // was really built. The lambda holds this and made, which must outlive the host's use of
        // it.
        return [this, made, kind](QWidget* window) {
            made->push_back(kind);
            auto* panel = new EditorOverlap(host, window);
            panel->resize(442, 402);
            return panel;
        };
    }

    QWidget widget;
    QMenuBar* menuBar;
    QPushButton* closeButton;
    QAction* quit;
    OverlayHost* host;
};

TEST(OverlayPanels, APanelSitsAtTheViewPositionAndLocksTheMenusUntilItCloses)
{
    Window w;
    std::vector<OverlayPanel> made;
    ASSERT_EQ(w.host->request(OverlayPanel::Setup, w.factory(&made, OverlayPanel::Setup)),
              OverlayHost::Outcome::Shown);
    QWidget* panel = w.host->panel(OverlayPanel::Setup);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->pos(), QPoint(14, 31));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(w.menuBar->isEnabled());
    EXPECT_EQ(w.host->lockCount(), 1);

    // QPointer turns null when the panel is deleted, which shows that the close led to deletion.
    QPointer<QWidget> guard(panel);
    panel->close();
    Window::settle();
    EXPECT_TRUE(guard.isNull()) << "a closed panel deletes itself";
    EXPECT_EQ(w.host->panel(OverlayPanel::Setup), nullptr);
    EXPECT_TRUE(w.menuBar->isEnabled());
    EXPECT_EQ(w.host->lockCount(), 0);
}

TEST(OverlayPanels, OnePanelOfEachKind)
{
    Window w;
    std::vector<OverlayPanel> made;
    w.host->request(OverlayPanel::About, w.factory(&made, OverlayPanel::About));
    // A second request for an open kind does not call its factory, so made keeps one entry and the
    // lock count stays 1.
    EXPECT_EQ(w.host->request(OverlayPanel::About, w.factory(&made, OverlayPanel::About)),
              OverlayHost::Outcome::Existing);
    EXPECT_EQ(made.size(), 1u);
    EXPECT_EQ(w.host->lockCount(), 1);
}

// While a panel is open, what the editor raises by itself waits; what the
// user asked for from a menu is refused.
TEST(OverlayPanels, RequestsWhileAPanelIsOpenWaitOrAreRefusedByKind)
{
    const struct {
        OverlayPanel kind;
        OverlayHost::Outcome outcome;
    } cases[] = {
        {OverlayPanel::AnalyzeVSTi, OverlayHost::Outcome::Pending},
        {OverlayPanel::AutoSync, OverlayHost::Outcome::Pending},
        {OverlayPanel::PortOpenError, OverlayHost::Outcome::Pending},
        {OverlayPanel::PortNotFound, OverlayHost::Outcome::Pending},
        {OverlayPanel::Setup, OverlayHost::Outcome::Refused},
        {OverlayPanel::CloseConfirm, OverlayHost::Outcome::Refused},
        {OverlayPanel::ResetStoredConfirm, OverlayHost::Outcome::Refused},
        {OverlayPanel::StoreConfirm, OverlayHost::Outcome::Refused},
    };
    // Each case builds a fresh window, so it starts with only About open and nothing waiting.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        Window w;
        std::vector<OverlayPanel> made;
        w.host->request(OverlayPanel::About, w.factory(&made, OverlayPanel::About));
        EXPECT_EQ(w.host->request(c.kind, w.factory(&made, c.kind)), c.outcome);
        EXPECT_EQ(made.size(), 1u) << "nothing is made while the window is locked";
        EXPECT_EQ(w.host->panel(c.kind), nullptr);
        EXPECT_EQ(w.host->isPending(c.kind), c.outcome == OverlayHost::Outcome::Pending);
    }
}

TEST(OverlayPanels, WaitingPanelsAppearOneAtATimeInTheirOrder)
{
    Window w;
    std::vector<OverlayPanel> made;
    w.host->request(OverlayPanel::Setup, w.factory(&made, OverlayPanel::Setup));
    // Asked for in the reverse of the order they are shown in.
    for (OverlayPanel kind : {OverlayPanel::PortNotFound, OverlayPanel::PortOpenError, OverlayPanel::AutoSync,
                              OverlayPanel::AnalyzeVSTi})
        w.host->request(kind, w.factory(&made, kind));

    const OverlayPanel expected[] = {OverlayPanel::AnalyzeVSTi, OverlayPanel::AutoSync, OverlayPanel::PortOpenError,
                                     OverlayPanel::PortNotFound};
    OverlayPanel open = OverlayPanel::Setup;
    // Closing the open panel brings up the next waiting one in a fixed order by kind, the reverse
    // of the order they were asked for in, and the lock count stays 1 throughout.
    for (OverlayPanel next : expected) {
        w.host->panel(open)->close();
        Window::settle();
        ASSERT_EQ(made.back(), next);
        EXPECT_NE(w.host->panel(next), nullptr);
        EXPECT_EQ(w.host->lockCount(), 1) << "only one waiting panel comes up at a time";
        EXPECT_FALSE(w.menuBar->isEnabled());
        open = next;
    }
    w.host->panel(open)->close();
    Window::settle();
    // Setup plus the four waiting kinds, each built once.
    EXPECT_EQ(made.size(), 5u);
    EXPECT_TRUE(w.menuBar->isEnabled());
}

TEST(OverlayPanels, ALaterRequestOfAWaitingKindBringsItsNewerArguments)
{
    Window w;
    std::vector<OverlayPanel> made;
    w.host->request(OverlayPanel::Setup, w.factory(&made, OverlayPanel::Setup));
    int madeWith = 0;
    for (int argument : {1, 2})
        w.host->request(OverlayPanel::AutoSync, [&, argument](QWidget* window) {
            madeWith = argument;
            return new EditorOverlap(w.host, window);
        });
    w.host->panel(OverlayPanel::Setup)->close();
    Window::settle();
    EXPECT_EQ(madeWith, 2);
}

TEST(OverlayPanels, ThePanelHoldingTheCloseLockRefusesToCloseAndHidesTheWindowsClose)
{
    Window w;
    std::vector<OverlayPanel> made;
    w.host->request(OverlayPanel::CloseConfirm, w.factory(&made, OverlayPanel::CloseConfirm));
    auto* panel = qobject_cast<EditorOverlap*>(w.host->panel(OverlayPanel::CloseConfirm));
    ASSERT_NE(panel, nullptr);
    // While this panel holds the close lock, the window's close button is hidden and Quit is
    // disabled.
    panel->closeLock();
    EXPECT_FALSE(w.closeButton->isVisible());
    EXPECT_FALSE(w.quit->isEnabled());

    // closePanels leaves a close-locked panel open.
    w.host->closePanels();
    Window::settle();
    EXPECT_EQ(w.host->panel(OverlayPanel::CloseConfirm), panel) << "the question is still waiting for its answer";

    panel->closeUnlock();
    EXPECT_TRUE(w.closeButton->isVisible());
    EXPECT_TRUE(w.quit->isEnabled());
    panel->closeLock();
    // Deleting a locked panel releases its lock, so the close button and Quit come back and the
    // host counts no lock.
    delete panel; // gone without unlocking: the lock goes with it
    EXPECT_TRUE(w.closeButton->isVisible());
    EXPECT_TRUE(w.quit->isEnabled());
    EXPECT_EQ(w.host->lockCount(), 0);
}

TEST(OverlayPanels, ClosingAllButSomeKinds)
{
    Window w;
    std::vector<OverlayPanel> made;
    w.host->request(OverlayPanel::AutoSync, w.factory(&made, OverlayPanel::AutoSync));
    // Kinds in the list are spared, so AutoSync survives the first call. The second spares only
    // AnalyzeVSTi, which is not open, so AutoSync closes and the lock count drops to 0.
    w.host->closePanels({OverlayPanel::AutoSync, OverlayPanel::AnalyzeVSTi});
    Window::settle();
    EXPECT_NE(w.host->panel(OverlayPanel::AutoSync), nullptr);
    w.host->closePanels({OverlayPanel::AnalyzeVSTi});
    Window::settle();
    EXPECT_EQ(w.host->panel(OverlayPanel::AutoSync), nullptr);
    EXPECT_EQ(w.host->lockCount(), 0);
}

TEST(OverlayPanels, ConfirmationsSwitchTheViewsShortcutsOffWhileOpen)
{
    Window w;
    QSignalSpy spy(w.host, &OverlayHost::viewShortcutsEnabled);
    w.host->request(OverlayPanel::About, [&](QWidget* window) { return new EditorOverlap(w.host, window, true); });
    // With its third argument true, the panel is expected to emit viewShortcutsEnabled(false) once
    // as it opens, and true once after it is closed and deleted.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy.at(0).at(0).toBool());
    w.host->panel(OverlayPanel::About)->close();
    Window::settle();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.at(1).at(0).toBool());
}

TEST(OverlayPanels, TheLastUnlockRestoresABusyCursorLeftBehind)
{
    Window w;
    std::vector<OverlayPanel> made;
    w.host->request(OverlayPanel::AnalyzeVSTi, w.factory(&made, OverlayPanel::AnalyzeVSTi));
    // One busy cursor is pushed while the panel is open; closing the only panel is expected to
    // leave no override cursor at all.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    w.host->panel(OverlayPanel::AnalyzeVSTi)->close();
    Window::settle();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The panel is built directly on the window, not through request. Its OK and Cancel buttons log
// their clicks, and it has three shortcuts: Return and Enter run emulateButtonPressing on OK,
// while Escape only logs, which later tests use as a marker.
struct PanelWithButtons {
    explicit PanelWithButtons(Window& w) : panel(new EditorOverlap(w.host, &w.widget))
    {
        panel->setClock(clock);
        panel->resize(442, 200);
        ok = new QPushButton("OK", panel);
        ok->move(10, 10);
        cancel = new QPushButton("Cancel", panel);
        cancel->move(100, 10);
        QObject::connect(ok, &QPushButton::clicked, [this] { log.push_back("ok"); });
        QObject::connect(cancel, &QPushButton::clicked, [this] { log.push_back("cancel"); });
        panel->installShortcut("Return", [this] { panel->emulateButtonPressing(ok); });
        panel->installShortcut("Enter", [this] { panel->emulateButtonPressing(ok); });
        panel->installShortcut("Escape", [this] { log.push_back("escape"); });
        panel->show();
        panel->activateWindow();
        panel->setFocus();
    }
    // The panel's press timer runs on this clock: the panel goes first.
    ~PanelWithButtons() { delete guard.data(); }
    zeno::ManualClock clock;
    EditorOverlap* panel;
    // panel is declared before guard, so it is already set when this initializer runs.
    QPointer<EditorOverlap> guard{panel};
    QPushButton* ok;
    QPushButton* cancel;
    std::vector<std::string> log;
};

TEST(OverlayPanels, ReturnAndEnterPressTheButtonVisiblyForATenthOfASecond)
{
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        Window w;
        PanelWithButtons p(w);
        // Key_Enter is sent with KeypadModifier, as it comes from the numeric keypad.
        QTest::keyClick(p.panel, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_TRUE(p.ok->isDown());
        EXPECT_TRUE(p.log.empty()) << "the click comes when the press ends";
        // The press lasts exactly 100 ms on the manual clock: OK is still down at 99 ms and is
        // released and clicked at 100.
        p.clock.advanceMs(99);
        EXPECT_TRUE(p.ok->isDown());
        EXPECT_TRUE(p.log.empty());
        p.clock.advanceMs(1);
        EXPECT_FALSE(p.ok->isDown());
        EXPECT_EQ(p.log, std::vector<std::string>{"ok"});
    }
}

TEST(OverlayPanels, AKeyHeldDuringThePressClicksOnce)
{
    Window w;
    PanelWithButtons p(w);
    QTest::keyClick(p.panel, Qt::Key_Return);
    // The second Return arrives while OK is still down from the first; after both 100 ms steps,
    // only one click is logged.
    QTest::keyClick(p.panel, Qt::Key_Return);
    p.clock.advanceMs(100);
    p.clock.advanceMs(100);
    EXPECT_EQ(p.log, std::vector<std::string>{"ok"});
}

TEST(OverlayPanels, DisabledShortcutsDoNothing)
{
    Window w;
    PanelWithButtons p(w);
    p.panel->setShortcutsEnabled(false);
    // Return does nothing while shortcuts are disabled, and the clock step would have finished any
    // press. Escape after re-enabling shows the shortcuts work again, and the log holds only that
    // marker.
    QTest::keyClick(p.panel, Qt::Key_Return);
    p.clock.advanceMs(100);
    p.panel->setShortcutsEnabled(true);
    QTest::keyClick(p.panel, Qt::Key_Escape); // the marker
    EXPECT_EQ(p.log, std::vector<std::string>{"escape"});
}

TEST(OverlayPanels, ShortcutsReachThePanelFromAFocusedChild)
{
    Window w;
    PanelWithButtons p(w);
    p.cancel->setFocus();
    // The key is sent to the focused Cancel button, not the panel, and still reaches the panel's
    // Escape shortcut.
    QTest::keyClick(p.cancel, Qt::Key_Escape);
    EXPECT_EQ(p.log, std::vector<std::string>{"escape"});
}

TEST(OverlayPanels, APanelClosedDuringAPressDoesNotClickAfterwards)
{
    Window w;
    PanelWithButtons p(w);
    QTest::keyClick(p.panel, Qt::Key_Return);
    QPointer<EditorOverlap> guard(p.panel);
    p.panel->close();
    Window::settle();
    ASSERT_TRUE(guard.isNull());
    // Advancing past the press length after deletion logs no click; the destructor then finds
    // guard null and deletes nothing.
    p.clock.advanceMs(200);
    EXPECT_TRUE(p.log.empty());
}

} // namespace
