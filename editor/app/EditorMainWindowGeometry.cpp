// The main window's place on the screens: restoring and saving it, moving
// the frameless window by hand, its two sizes and staying on top.
#include "editor/app/EditorMainWindow.h"

#include "editor/app/EditorMainWindowRules.h"
#include "editor/widgets/COnOffButton.h"

#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {

// Collects each screen's available geometry, the part the desktop leaves free for windows.
QList<QRect> availableAreas()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

} // namespace

void EditorMainWindow::restoreWindowState()
{
    m_small = m_settings.getWindowShrink();
    m_staysOnTop = m_settings.getWindowOnTop();
    {
        // The blocker keeps the button's toggle signal from firing while it is set to the stored
        // state.
        const QSignalBlocker quiet(m_onTopButton);
        m_onTopButton->setChecked(m_staysOnTop);
    }
    setWindowFlag(Qt::WindowStaysOnTopHint, m_staysOnTop);
    // The size is set before the position, because the placement checks below use size().
    updateWindowSize();
    const std::optional<QPoint> stored = m_settings.getWindowPosition();
    if (!stored)
        return;
    // A place on a screen that still exists is kept; anything else is pulled
    // onto the primary screen.
    const QRect placed(*stored, size());
    if (windowPlacementAcceptable(placed, availableAreas())) {
        move(*stored);
        return;
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    // A stored position outside every screen is brought onto the primary screen's free area. With
    // no primary screen, the window stays where it is.
    move(restoredWindowPosition(*stored, size(), primary->availableGeometry()));
}

void EditorMainWindow::saveWindowState()
{
    m_settings.setWindowPosition(pos());
    m_settings.setWindowShrink(m_small);
    m_settings.setWindowOnTop(m_staysOnTop);
    // Writes the settings out now rather than whenever the settings object decides to.
    m_settings.sync();
}

void EditorMainWindow::staysOnTop(bool on)
{
    // An unchanged value returns early, so the native window is not rebuilt needlessly.
    if (on == m_staysOnTop)
        return;
    m_staysOnTop = on;
    // The button is updated silently, and is left alone while its own signals are already blocked.
    if (m_onTopButton->isChecked() != on && !m_onTopButton->signalsBlocked()) {
        const QSignalBlocker quiet(m_onTopButton);
        m_onTopButton->setChecked(on);
    }
    updateWindowStaysOnTop();
    activateWindow();
    setFocus();
}

void EditorMainWindow::updateWindowStaysOnTop()
{
    const bool has = windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (has == m_staysOnTop)
        return;
    // Changing the hint re-creates the native window: keep it where it was.
    const bool shown = isVisible();
    const QPoint at = pos();
    setWindowFlag(Qt::WindowStaysOnTopHint, m_staysOnTop);
    // Changing a window flag hides a visible widget, so the window is moved back and shown again.
    if (shown) {
        move(at);
        show();
    }
}

void EditorMainWindow::controlWindowSize()
{
    m_small = !m_small;
    updateWindowSize();
}

void EditorMainWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_background);
}

void EditorMainWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        // The offset from the frame's corner to the cursor keeps the window's grab point under the
        // cursor while dragging.
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void EditorMainWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void EditorMainWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    const QRect placed = frameGeometry();
    // After a drag, a window no screen accepts is clamped into a screen's free area. That is the
    // screen under the cursor, else the window's own screen, else the primary screen.
    if (!windowPlacementAcceptable(placed, availableAreas())) {
        const QPoint cursor = event->globalPosition().toPoint();
        const QScreen* screen = QGuiApplication::screenAt(cursor);
        if (!screen)
            screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        if (screen)
            move(clampedWindowPosition(placed, screen->availableGeometry()));
    }
    event->accept();
}

void EditorMainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Drags are accepted only with IgnoreAction, and moves are ignored, so nothing can be dropped
    // on the window.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

void EditorMainWindow::dragMoveEvent(QDragMoveEvent* event)
{
    event->ignore();
}
