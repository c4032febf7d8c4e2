// The synchronisation panel on line: a stand-in window over the memory API,
// whose routes reach the simulator's keyboard on the virtual MIDI service.
// The run's time-outs, the panel's animation and its emulated key presses
// run on a clock the test advances; the keyboard answers in real time.
#include "editor/app/panels/AutoSync.h"

#include "editor/memory/ParamAddress.h"
#include "editor/memory/RemoteMemAPI.h"
#include "editor/midi/MIDIBackend.h"
#include "editor/protocol/ComuRouteProvider.h"
#include "editor/protocol/sync/KeyboardSync.h"
#include "editor/widgets/CText.h"
#include "shared/clock/Clock.h"
#include "tests/protocol/KeyboardEmulator.h"

#include "SyncStandInWindow.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using synctest::SyncStandInWindow;

namespace {

// Longer than any run's time-out: neither the watcher nor the run's silence
// check ends a period while the test moves the clock by a time-out.
constexpr int kWatchPeriodMs = 200000;
constexpr int kReceiveTimeoutMs = 60000;

class AutoSyncOnLine : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ZenoMIDI::selectBackend(ZenoMIDI::Backend::Virtual); }

    AutoSyncOnLine()
    {
        VirtualMIDIService::instance().unplugAll();
        keyboard = std::make_unique<KeyboardEmulator>();
        api = std::make_unique<RemoteMemAPI>();
        api->setRouteProvider(std::make_unique<ComuRouteProvider>(kWatchPeriodMs, &clock));
        window = std::make_unique<SyncStandInWindow>(api.get());
    }
    ~AutoSyncOnLine() override
    {
        window.reset();
        api.reset();
        keyboard.reset();
    }
    void SetUp() override { ASSERT_TRUE(window->showActive()); }

    // Opens the panel as the window does, on the test's clock.
    AutoSync* open(bool sendEditorData, bool editBuffersOnly)
    {
        OverlayHost* host = window->overlayHost();
        EXPECT_EQ(host->request(OverlayPanel::AutoSync,
                                [&](QWidget*) {
                                    return new AutoSync(window.get(), sendEditorData, editBuffersOnly, clock);
                                }),
                  OverlayHost::Outcome::Shown);
        return qobject_cast<AutoSync*>(host->panel(OverlayPanel::AutoSync));
    }

    template <typename T = QWidget>
    static T* part(AutoSync* panel, const char* name)
    {
        T* w = panel->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static bool shown(AutoSync* panel, const char* name) { return part(panel, name)->isVisible(); }
    static QString text(AutoSync* panel, const char* name) { return part<CText>(panel, name)->text(); }

    // Waits for the run to end with the panel closed (and deleted).
    static bool closes(QPointer<AutoSync>& panel)
    {
        return QTest::qWaitFor([&] { return panel.isNull(); }, 30000);
    }

    QString templateName(int bank, int t) { return api->getParamQString(ParamAddress(bank, t, 13, -1)); }

    zeno::ManualClock clock;
    std::unique_ptr<KeyboardEmulator> keyboard;
    std::unique_ptr<RemoteMemAPI> api;
    std::unique_ptr<SyncStandInWindow> window;
};

// Picks entry `index` of the keyboard pull-down the way the user does: the
// menu opens on the pull-down's click, and arrow keys and Return choose.
void chooseFromPullDown(AutoSync* panel, int index)
{
    bool seen = false;
    QTimer::singleShot(0, panel, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "the keyboard menu is open";
        seen = true;
        EXPECT_EQ(menu->width(), AutoSync::PopupMidiPortWidth);
        for (int i = 0; i <= index; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    panel->findChild<QAbstractButton*>(QStringLiteral("btnMidiPort"))->click();
    EXPECT_TRUE(seen);
}

TEST_F(AutoSyncOnLine, ChosenKeyboardsDataIsAdoptedAndThePanelCloses)
{
    window->currentPort = 0; // no keyboard chosen yet
    QPointer<AutoSync> panel = open(false, true);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("AutoSync"));
    ASSERT_EQ(panel->portNames().size(), 2);
    EXPECT_EQ(panel->portNames().first(), QStringLiteral("Not Assigned"));
    EXPECT_EQ(text(panel, "txtMidiPort"), QStringLiteral("Not Assigned"));
    EXPECT_FALSE(shown(panel, "btnStart"));
    for (const char* hidden : {"lblAnimation", "txtMessage", "lblError", "btnRetry"})
        EXPECT_FALSE(shown(panel, hidden)) << hidden;

    chooseFromPullDown(panel, 1);
    EXPECT_EQ(text(panel, "txtMidiPort"), panel->portNames().at(1));
    EXPECT_TRUE(shown(panel, "btnStart"));
    EXPECT_TRUE(window->portIndexCalls.empty()) << "nothing is opened before the run starts";

    part<QAbstractButton>(panel, "btnStart")->click();
    EXPECT_EQ(window->portIndexCalls, std::vector<int>{1});
    ASSERT_TRUE(window->lastRouteOpened);
    ASSERT_TRUE(closes(panel)) << "the run ends and the panel closes";

    for (int t : {0, 12, 49}) {
        EXPECT_EQ(templateName(0, t).toStdString(), KeyboardEmulator::templateName(KeyboardEmulator::kEditBuffer, t));
        EXPECT_EQ(templateName(1, t).toStdString(), KeyboardEmulator::templateName(KeyboardEmulator::kStored, t));
    }
    EXPECT_EQ(api->getParam(ParamAddress(0, 52, -1, -1)).getCurrentValue(), 12) << "the keyboard's template";
    EXPECT_EQ(api->getParam(ParamAddress(-2, -1, -1, -1)).getCurrentValue(), 1) << "on line";
    EXPECT_TRUE(api->isONLINE());
    EXPECT_FALSE(api->needToWaitAutoSyncDone());
    EXPECT_EQ(window->lockCount(), 0);
    EXPECT_FALSE(window->overlayHost()->isCloseLocked());
}

TEST_F(AutoSyncOnLine, EditorsBankIsSentWhenItsDataWins)
{
    window->currentPort = 1;
    api->denyToRaiseFileEditFlag();
    for (int t = 0; t < 50; ++t)
        api->setParam(ParamAddress(0, t, 13, -1), QStringLiteral("Mine %1").arg(t));
    api->allowToRaiseFileEditFlag();
    QPointer<AutoSync> panel = open(true, false);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(shown(panel, "btnStart"));
    part<QAbstractButton>(panel, "btnStart")->click();
    ASSERT_TRUE(closes(panel));
    EXPECT_TRUE(api->isONLINE());
    for (int t : {0, 31, 49})
        EXPECT_EQ(keyboard->keyboard().editBuffer(t).templateName(), "Mine " + std::to_string(t));
    EXPECT_EQ(templateName(0, 31), QStringLiteral("Mine 31")) << "the editor's bank stays";
}

// A keyboard that takes the request in and never answers: the run waits
// exactly its minute, then the panel shows why and offers the way out; Return
// then presses retry, and with the keyboard answering again the run succeeds.
TEST_F(AutoSyncOnLine, TimeOutShowsTheErrorAndReturnRetries)
{
    window->currentPort = 1;
    keyboard->setAnswering(false);
    QPointer<AutoSync> panel = open(false, true);
    ASSERT_TRUE(panel);
    part<QAbstractButton>(panel, "btnStart")->click();
    ASSERT_TRUE(panel->isRunning());
    EXPECT_EQ(text(panel, "txtMessage"), QStringLiteral("Receiving"));
    for (const char* visible : {"lblAnimation", "txtMessage"})
        EXPECT_TRUE(shown(panel, visible)) << visible;
    for (const char* hidden : {"btnClose", "btnMidiPort", "btnStart", "btnRetry", "lblError"})
        EXPECT_FALSE(shown(panel, hidden)) << hidden;
    EXPECT_TRUE(shown(panel, "btnCancel")) << "the way out of a run";
    EXPECT_TRUE(window->overlayHost()->isCloseLocked());
    panel->close();
    EXPECT_TRUE(panel->isVisible()) << "a running panel refuses to close";

    // The progress strip slides on the animation's ticks.
    const QImage before = part<QLabel>(panel, "lblAnimation")->pixmap().toImage();
    clock.advanceMs(AutoSync::AnimationPeriodMs);
    EXPECT_NE(part<QLabel>(panel, "lblAnimation")->pixmap().toImage(), before);

    clock.advanceMs(kReceiveTimeoutMs - AutoSync::AnimationPeriodMs - 1);
    ASSERT_TRUE(panel->isRunning()) << "the minute is not over";
    clock.advanceMs(1);
    ASSERT_FALSE(panel->isRunning());
    EXPECT_TRUE(panel->isErrorShown());
    EXPECT_EQ(part<QLabel>(panel, "txtError")->text(),
              QStringLiteral("The keyboard did not send its templates in time."));
    for (const char* visible : {"lblError", "txtError", "btnClose", "btnMidiPort", "btnRetry", "btnCancel"})
        EXPECT_TRUE(shown(panel, visible)) << visible;
    for (const char* hidden : {"lblAnimation", "txtMessage", "btnStart"})
        EXPECT_FALSE(shown(panel, hidden)) << hidden;
    EXPECT_FALSE(window->overlayHost()->isCloseLocked());
    EXPECT_FALSE(api->isONLINE());
    EXPECT_FALSE(api->isBulkReceivePending());

    keyboard->setAnswering(true);
    QTest::keyClick(panel, Qt::Key_Return);
    EXPECT_FALSE(panel->isRunning()) << "the press shows for a moment first";
    clock.advanceMs(100);
    ASSERT_TRUE(closes(panel));
    EXPECT_EQ(window->portIndexCalls, (std::vector<int>{1, 1}));
    EXPECT_TRUE(api->isONLINE());
    EXPECT_EQ(templateName(0, 7).toStdString(), KeyboardEmulator::templateName(KeyboardEmulator::kEditBuffer, 7));
}

// The window calls activePort by name when the keyboard shows up while the
// panel is open: a waiting panel starts its run; one showing a failure waits
// for the user.
TEST_F(AutoSyncOnLine, ActivePortStartsAWaitingRunButNotAfterAFailure)
{
    window->currentPort = 0;
    QPointer<AutoSync> failed = open(false, true);
    ASSERT_TRUE(failed);
    // Return with no keyboard chosen: the hidden start key still starts a run,
    // which cannot send its request and fails at once.
    QTest::keyClick(failed, Qt::Key_Return);
    ASSERT_TRUE(failed->isErrorShown());
    EXPECT_EQ(part<QLabel>(failed, "txtError")->text(), QStringLiteral("The keyboard's MIDI ports are not open."));
    EXPECT_EQ(window->portIndexCalls, std::vector<int>{0});
    ASSERT_TRUE(QMetaObject::invokeMethod(failed, "activePort"));
    EXPECT_EQ(window->portIndexCalls, std::vector<int>{0}) << "a failure waits for the user";
    EXPECT_FALSE(failed->isRunning());
    // Escape presses the close key.
    QTest::keyClick(failed, Qt::Key_Escape);
    clock.advanceMs(100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.isNull(); }));
    EXPECT_FALSE(api->needToWaitAutoSyncDone());

    window->currentPort = 1;
    QPointer<AutoSync> waiting = open(false, true);
    ASSERT_TRUE(waiting);
    ASSERT_TRUE(QMetaObject::invokeMethod(waiting, "activePort"));
    EXPECT_EQ(window->portIndexCalls, (std::vector<int>{0, 1}));
    ASSERT_TRUE(closes(waiting));
    EXPECT_TRUE(api->isONLINE());
}

TEST_F(AutoSyncOnLine, ChoosingNotAssignedHidesStartAndRetry)
{
    window->currentPort = 1;
    keyboard->setAnswering(false);
    QPointer<AutoSync> panel = open(false, true);
    ASSERT_TRUE(panel);
    part<QAbstractButton>(panel, "btnStart")->click();
    // A second start while the run is under way does nothing.
    panel->start();
    EXPECT_EQ(window->portIndexCalls, std::vector<int>{1});
    clock.advanceMs(kReceiveTimeoutMs);
    ASSERT_TRUE(panel->isErrorShown());
    ASSERT_TRUE(shown(panel, "btnRetry"));

    chooseFromPullDown(panel, 0);
    EXPECT_EQ(text(panel, "txtMidiPort"), QStringLiteral("Not Assigned"));
    EXPECT_FALSE(shown(panel, "btnRetry"));
    EXPECT_FALSE(shown(panel, "btnStart"));
    chooseFromPullDown(panel, 1);
    EXPECT_TRUE(shown(panel, "btnRetry")) << "after a failure the run is retried";
    EXPECT_FALSE(shown(panel, "btnStart"));
    EXPECT_EQ(window->portIndexCalls, std::vector<int>{1}) << "choosing opens nothing";
}

// Escape while the keyboard keeps the editor waiting for its templates: the
// run ends, the panel says that nothing was sent, and the keyboard's answer
// arriving late changes nothing.
TEST_F(AutoSyncOnLine, EscapeCancelsAWaitingReceiveAndALateAnswerChangesNothing)
{
    window->currentPort = 1;
    keyboard->setAnswering(false);
    const QString before0 = templateName(0, 7);
    const QString before1 = templateName(1, 7);
    QPointer<AutoSync> panel = open(false, true);
    ASSERT_TRUE(panel);
    part<QAbstractButton>(panel, "btnStart")->click();
    ASSERT_TRUE(panel->isRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !keyboard->received().empty(); })) << "the request went out";

    QTest::keyClick(panel, Qt::Key_Escape);
    clock.advanceMs(100);
    ASSERT_TRUE(panel) << "cancelling does not close the panel";
    EXPECT_FALSE(panel->isRunning());
    EXPECT_TRUE(panel->isErrorShown());
    EXPECT_EQ(part<QLabel>(panel, "txtError")->text(),
              QStringLiteral("Synchronisation cancelled. Nothing was sent: the keyboard is unchanged."));
    EXPECT_FALSE(window->overlayHost()->isCloseLocked());
    EXPECT_TRUE(shown(panel, "btnRetry"));

    // The keyboard answers the request after all; a marker from it (the
    // template it shows) comes after its dumps.
    keyboard->setAnswering(true);
    auto& service = VirtualMIDIService::instance();
    const auto send = [&](const std::vector<sim::SimOutput>& outs) {
        for (const sim::SimOutput& out : outs)
            service.inject(keyboard->device(), out.port - 1,
                           QByteArray(reinterpret_cast<const char*>(out.bytes.data()), qsizetype(out.bytes.size())));
    };
    for (const KeyboardEmulator::Bytes& request : keyboard->received())
        send(keyboard->keyboard().receive(sim::kCommunicationPort, request));
    send(keyboard->keyboard().userSelectTemplate(33));
    ASSERT_TRUE(QTest::qWaitFor([&] { return api->getParam(ParamAddress(0, 52, -1, -1)).getCurrentValue() == 33; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(templateName(0, 7), before0);
    EXPECT_EQ(templateName(1, 7), before1);
    EXPECT_FALSE(api->getBankAvailableFlag(2));
    EXPECT_FALSE(api->getBankAvailableFlag(3));
    EXPECT_FALSE(api->isONLINE());
    EXPECT_TRUE(panel && panel->isErrorShown()) << "no late completion closes the panel";

    // Now that the run is over, Escape closes.
    QTest::keyClick(panel, Qt::Key_Escape);
    clock.advanceMs(100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.isNull(); }));
}

// The cancel key, clicked while the editor's bank goes to a keyboard that
// holds back its acknowledgements: the panel says what the keyboard now
// holds, nothing more is sent, and the acknowledgements arriving late neither
// send the rest nor put the editor on line.
TEST_F(AutoSyncOnLine, CancelKeyDuringASendSaysWhatTheKeyboardHoldsAndSendsNoMore)
{
    window->currentPort = 1;
    keyboard->setAutoAck(false);
    QPointer<AutoSync> panel = open(true, true);
    ASSERT_TRUE(panel);
    part<QAbstractButton>(panel, "btnStart")->click();
    const auto dumpsHeard = [&] {
        int n = 0;
        for (const KeyboardEmulator::Bytes& m : keyboard->received())
            n += m.size() >= 12 && m[0] == 0xF0 && m[1] == 0x43 && (m[2] & 0xF0) == 0x00 && m[7] == 0x0E;
        return n;
    };
    for (int acked = 0; acked < 3; ++acked) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return dumpsHeard() == acked + 1; })) << acked;
        ASSERT_TRUE(QTest::qWaitFor([&] { return keyboard->ackHeld(); }));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return dumpsHeard() == 4; }));
    ASSERT_EQ(panel->sync()->phase(), KeyboardSync::Phase::Sending);
    // The third acknowledgement has been taken in once the fourth dump left.
    auto* cancel = part<QAbstractButton>(panel, "btnCancel");
    ASSERT_TRUE(cancel->isVisible());
    cancel->click();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isRunning());
    EXPECT_EQ(part<QLabel>(panel, "txtError")->text(),
              QStringLiteral("Synchronisation cancelled. The keyboard now holds: edit buffers 1-4 changed (4 sent but "
                             "not confirmed); the selected template unchanged; stored templates unchanged; not stored "
                             "to flash."));

    while (keyboard->ackHeld()) {
    }
    const auto send = [&](const std::vector<sim::SimOutput>& outs) {
        for (const sim::SimOutput& out : outs)
            VirtualMIDIService::instance().inject(
                keyboard->device(), out.port - 1,
                QByteArray(reinterpret_cast<const char*>(out.bytes.data()), qsizetype(out.bytes.size())));
    };
    send(keyboard->keyboard().userSelectTemplate(21));
    ASSERT_TRUE(QTest::qWaitFor([&] { return api->getParam(ParamAddress(0, 52, -1, -1)).getCurrentValue() == 21; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(dumpsHeard(), 4) << "the late acknowledgement sent nothing more";
    EXPECT_FALSE(api->isONLINE());
    EXPECT_TRUE(panel && panel->isErrorShown());
}

TEST(AutoSyncCutShort, SaysWhatTheKeyboardHolds)
{
    struct Case {
        bool sending;
        int acknowledged;
        bool editBuffersOnly;
        int selected;
        const char* text;
    };
    const Case cases[] = {
        {false, 0, true, 0, "Nothing was sent: the keyboard is unchanged."},
        {true, 0, true, 4,
         "The keyboard now holds: edit buffer 1 changed (1 sent but not confirmed); the selected template "
         "unchanged; stored templates unchanged; not stored to flash."},
        {true, 49, true, 4,
         "The keyboard now holds: edit buffers 1-50 changed (50 sent but not confirmed); the selected template "
         "unchanged; stored templates unchanged; not stored to flash."},
        {true, 50, false, 4,
         "The keyboard now holds: edit buffers 1-50 changed; template 5 selected; stored template 1 changed (1 "
         "sent but not confirmed); not stored to flash."},
        {true, 72, false, 0,
         "The keyboard now holds: edit buffers 1-50 changed; template 1 selected; stored templates 1-23 changed "
         "(23 sent but not confirmed); not stored to flash."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoSync::cutShortText(c.sending, c.acknowledged, c.editBuffersOnly, c.selected),
                  QString::fromLatin1(c.text))
            << c.acknowledged;
}

TEST(AutoSyncPopup, MenuStaysOnTheScreen)
{
    const QRect screen(0, 0, 1000, 800);
    const QSize menu(265, 100);
    struct Case {
        QPoint wanted;
        QPoint expected;
    };
    const Case cases[] = {
        {{100, 200}, {100, 200}},   // fits
        {{735, 200}, {735, 200}},   // ends exactly at the right edge
        {{736, 200}, {731, 200}},   // 269 before the right edge
        {{100, 750}, {100, 700}},   // bottom at the screen's bottom
        {{900, 790}, {731, 700}},   // both
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoSync::popupMidiPortPlacement(c.wanted, menu, screen), c.expected) << c.wanted.x() << ","
                                                                                         << c.wanted.y();
}

} // namespace
