#pragma once
// The synchronisation panel: the user picks the keyboard, starts the run
// and watches it; the run itself (requests, completions, time-outs, what is
// adopted or sent) is a KeyboardSync, which this panel only drives and
// shows. While a run is under way the panel cannot be closed and the
// application cannot quit, but the run can be cancelled (the cancel key or
// Escape): the panel then says what the keyboard now holds. A failed or
// cancelled run leaves retry, cancel, close and the choice of another
// keyboard.
//
// The time-outs and the progress animation run on the clock the panel is
// given; it must be the clock of the memory API's route provider, since the
// run judges the keyboard's silence by the times the route notes.

#include "editor/app/panels/PanelKit.h"
#include "editor/widgets/EditorOverlap.h"
#include "shared/clock/Clock.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <memory>

class CText;
class COnOffButton;
class EditorWindowServices;
class KeyboardSync;
class QLabel;
class RemoteMemAPI;
namespace zeno {
class ClockTimer;
}

class AutoSync : public EditorOverlap {
    Q_OBJECT
public:
    // Where the keyboard pop-up opens, in the panel's coordinates.
    static constexpr QPoint PopupMidiPortPosition{89, 167};
    static constexpr int PopupMidiPortWidth = 265;
    static constexpr int PopupMidiPortTextWidth = 229;
    static constexpr int AnimationPeriodMs = 50;
    static constexpr int AnimationStep = 7;

    AutoSync(EditorWindowServices* window, bool sendEditorData, bool editBuffersOnly);
    AutoSync(EditorWindowServices* window, bool sendEditorData, bool editBuffersOnly, zeno::Clock& clock);
    ~AutoSync() override;

    bool sendEditorData() const { return m_sendEditorData; }
    bool editBuffersOnly() const { return m_editBuffersOnly; }
    bool isErrorShown() const { return m_errorShown; }
    bool isRunning() const;
    int portIndex() const { return m_portIndex; }
    QStringList portNames() const { return m_portNames; }
    const KeyboardSync* sync() const { return m_sync.get(); }

    // Takes entry `index` of the keyboard list as the pull-down does; nothing
    // is opened until the run starts.
    void choosePort(int index);

    // Where the keyboard pop-up of the given size goes for the wanted global
    // point on a screen whose usable area is `screen`: there when it fits,
    // else left so that it starts 269 pixels before the screen's right edge
    // and up so that it ends at the screen's bottom.
    static QPoint popupMidiPortPlacement(const QPoint& wanted, const QSize& size, const QRect& screen);

    // What the user is told after a run was cut short: while receiving, only
    // requests went out and the keyboard is unchanged; while sending, the
    // dumps go one at a time (the 50 edit buffers, the template selection,
    // then the 50 stored templates unless only edit buffers are sent), so
    // the acknowledged ones reached the keyboard and the one after them may
    // have. `selectedTemplate` is 0-based.
    static QString cutShortText(bool sending, int acknowledged, bool editBuffersOnly, int selectedTemplate);

public slots:
    void start();
    // The keyboard's port became active while the panel is open: a keyboard
    // that is switched on starts the run by itself, unless a failure waits
    // for the user.
    void activePort();
    void popupMidiPort();
    void emulateStartPressing();
    // Escape: the cancel key while a run is under way, else the close key.
    void emulateClosePressing();
    // Ends the run under way and shows what the keyboard now holds.
    void cancelRun();
    // The window lost the keyboard's ports: a run under way is ended.
    void keyboardLost();
    // The keyboard's ports are there again (and the route to them open):
    // the list is read again and a failure shown gives way, so that the
    // keyboard's activity starts the run by itself.
    void keyboardReturned();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildForm();
    void runFinished(bool succeeded);
    void syncSucceeded();
    void bulkError();
    void animate();
    void updatePortButtons();
    void readPortList();
    // The text shown for the run that is about to be cut short.
    QString cutShortOutcome() const;

    EditorWindowServices* m_window;
    RemoteMemAPI* m_api;
    bool m_sendEditorData;
    bool m_editBuffersOnly;
    QStringList m_portNames;
    int m_portIndex = 0;
    bool m_errorShown = false;
    // Set while a run is cut short: what the error line says instead of the
    // run's own reason.
    QString m_cutShortText;
    PanelKit::WaitCursor m_waitCursor;
    int m_frameCounter = 0;
    std::unique_ptr<KeyboardSync> m_sync;
    std::unique_ptr<zeno::ClockTimer> m_animationTimer;

    COnOffButton* btnClose = nullptr;
    CText* txtMidiPort = nullptr;
    COnOffButton* btnStart = nullptr;
    COnOffButton* btnRetry = nullptr;
    COnOffButton* btnCancel = nullptr;
    QLabel* lblAnimation = nullptr;
    CText* txtMessage = nullptr;
    QLabel* lblError = nullptr;
    QLabel* txtError = nullptr;
    COnOffButton* btnMidiPort = nullptr;
};
