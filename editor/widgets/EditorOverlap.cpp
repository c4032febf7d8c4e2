/*
 * Gives each overlay panel its share of the host's locks and its keyboard handling. The
 * constructor takes one window lock, plus one modal count for confirmation panels, and the
 * destructor gives back exactly what this panel took. Shortcuts are kept in a list so they can be
 * switched on or off together. An emulated press holds a button down, then lets the timer's
 * timeout release and click it. The close lock is a per-panel flag mirrored into the host's
 * counter, so the host is counted at most once per panel.
 */
#include "editor/widgets/EditorOverlap.h"

#include "shared/clock/ClockTimer.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeySequence>
#include <QShortcut>

EditorOverlap::EditorOverlap(OverlayHost* host, QWidget* window, bool confirmation)
    : CFrame(window), m_host(host), m_confirmation(confirmation),
      m_pressTimer(std::make_unique<zeno::ClockTimer>(zeno::Clock::steady()))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    // The timer's timeout is what ends an emulated press, so it must be connected before any press
    // starts.
    connect(m_pressTimer.get(), &zeno::ClockTimer::timeout, this, &EditorOverlap::finishEmulatedPress);
    if (m_host) {
        m_host->windowLock();
        if (m_confirmation)
            m_host->modalDialogOpened();
    }
}

EditorOverlap::~EditorOverlap()
{
    if (!m_host)
        return;
    // The host counts close locks across panels, so only a lock this panel still holds is given
    // back.
    if (m_closeLocked)
        m_host->closeUnlock();
    if (m_confirmation)
        m_host->modalDialogClosed();
    // windowUnlock comes last: at zero it shows pending panels, and those then find this panel's
    // close lock and modal count already released.
    m_host->windowUnlock();
}

void EditorOverlap::setClock(zeno::Clock& clock)
{
    m_pressTimer->stop();
    // Replacing the timer destroys the old one together with its connection, so the new timer has
    // to be connected again.
    m_pressTimer = std::make_unique<zeno::ClockTimer>(clock);
    connect(m_pressTimer.get(), &zeno::ClockTimer::timeout, this, &EditorOverlap::finishEmulatedPress);
}

QShortcut* EditorOverlap::installShortcut(const QString& keyName, std::function<void()> slot)
{
    auto* shortcut = new QShortcut(QKeySequence(keyName), this);
    // The panel owns the keyboard while it is open, whichever of its
    // controls has the focus.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    // Without auto-repeat, a held key fires its slot once, not once per repeat.
    shortcut->setAutoRepeat(false);
    connect(shortcut, &QShortcut::activated, this, std::move(slot));
    m_shortcuts.push_back(shortcut);
    return shortcut;
}

void EditorOverlap::setShortcutsEnabled(bool enabled)
{
    for (QShortcut* shortcut : m_shortcuts)
        shortcut->setEnabled(enabled);
}

void EditorOverlap::emulateButtonPressing(QAbstractButton* button)
{
    // The active timer marks a press in progress, so repeated key events cannot stack presses.
    if (!button || !button->isEnabled() || !button->isVisible() || isEmulatingPress())
        return;
    m_pressed = button;
    button->setDown(true);
    // repaint() draws the down state at once instead of waiting for the event loop.
    button->repaint();
    m_pressTimer->start(kEmulatedPressMs, true);
}

bool EditorOverlap::isEmulatingPress() const
{
    return m_pressTimer->isActive();
}

void EditorOverlap::finishEmulatedPress()
{
    // The QPointer is null if the button was deleted while it was held down, and then nothing is
    // clicked.
    QPointer<QAbstractButton> button = m_pressed;
    m_pressed = nullptr;
    if (!button)
        return;
    button->setDown(false);
    // click() runs the button's whole press-release cycle, so checkable
    // buttons toggle and the panel's slot runs as for a real click.
    button->click();
}

void EditorOverlap::closeLock()
{
    if (m_closeLocked)
        return;
    // The flag makes repeated calls count once with the host.
    m_closeLocked = true;
    if (m_host)
        m_host->closeLock();
}

void EditorOverlap::closeUnlock()
{
    if (!m_closeLocked)
        return;
    m_closeLocked = false;
    if (m_host)
        m_host->closeUnlock();
}

void EditorOverlap::closeEvent(QCloseEvent* event)
{
    // A panel holding the close lock waits for its answer; the window's close
    // request does not take it away.
    if (m_closeLocked) {
        // An ignored close event leaves the panel open, so WA_DeleteOnClose does not delete it
        // either.
        event->ignore();
        return;
    }
    CFrame::closeEvent(event);
}

void EditorOverlap::showEvent(QShowEvent* event)
{
    CFrame::showEvent(event);
    // Shortcuts use the WidgetWithChildrenShortcut context, so they fire only once focus is inside
    // the panel.
    setFocus(Qt::OtherFocusReason);
}
