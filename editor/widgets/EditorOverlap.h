#pragma once
// The base of every overlay panel: it holds the window's lock for as long as
// it lives, takes the keyboard focus, offers key shortcuts that run a slot
// and a visible press of its own buttons; its ground is the skin picture
// the panel sets as background, can hold the window's close lock
// while a question is pending, and deletes itself when closed.

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

#include "editor/widgets/CFrame.h"
#include "editor/widgets/OverlayHost.h"
#include "shared/clock/Clock.h"

class QAbstractButton;
class QShortcut;
namespace zeno {
class ClockTimer;
}

class EditorOverlap : public CFrame {
    Q_OBJECT
public:
    // How long an emulated press keeps the button down before it clicks.
    static constexpr int kEmulatedPressMs = 100;

    // Locks the host's window at once; `confirmation` panels also switch the
    // views' shortcuts off while they live.
    EditorOverlap(OverlayHost* host, QWidget* window, bool confirmation = false);
    ~EditorOverlap() override;

    // Runs the slot when the key is pressed anywhere in the panel. Key names
    // as QKeySequence reads them: "Return", "Enter", "Escape", "Y", "N".
    QShortcut* installShortcut(const QString& keyName, std::function<void()> slot);
    void setShortcutsEnabled(bool enabled);
    // Shows the button pressed for a moment, then clicks it. A second call
    // while one is running is ignored (a held key repeats).
    void emulateButtonPressing(QAbstractButton* button);
    bool isEmulatingPress() const;

    void closeLock();
    void closeUnlock();
    bool isCloseLocked() const { return m_closeLocked; }

    OverlayHost* host() const { return m_host; }
    // The clock the emulated press runs on (tests drive their own).
    void setClock(zeno::Clock& clock);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void finishEmulatedPress();

    QPointer<OverlayHost> m_host;
    bool m_confirmation;
    bool m_closeLocked = false;
    std::vector<QShortcut*> m_shortcuts;
    std::unique_ptr<zeno::ClockTimer> m_pressTimer;
    QPointer<QAbstractButton> m_pressed;
};
