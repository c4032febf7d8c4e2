#include "editor/widgets/OverlayHost.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QWidget>

namespace {
int indexOf(OverlayPanel kind)
{
    return static_cast<int>(kind);
}

// The order in which kept requests are shown once the window is free.
constexpr OverlayPanel kPendingOrder[] = {
    OverlayPanel::AnalyzeVSTi,
    OverlayPanel::AutoSync,
    OverlayPanel::PortOpenError,
    OverlayPanel::PortNotFound,
};
} // namespace

OverlayHost::OverlayHost(QWidget* window) : QObject(window), m_window(window) {}

OverlayHost::~OverlayHost()
{
    // Panels still open are children of the window and go with it; they must
    // not call back into a host that is gone (they hold a guarded pointer).
}

bool OverlayHost::waitsWhileLocked(OverlayPanel kind)
{
    for (OverlayPanel k : kPendingOrder)
        if (k == kind)
            return true;
    return false;
}

OverlayHost::Outcome OverlayHost::request(OverlayPanel kind, PanelFactory factory)
{
    const int i = indexOf(kind);
    if (QWidget* open = m_panels[i]) {
        open->raise();
        open->setFocus();
        return Outcome::Existing;
    }
    if (m_lockCount > 0) {
        if (!waitsWhileLocked(kind))
            return Outcome::Refused;
        m_pending[i] = std::move(factory);
        return Outcome::Pending;
    }
    return makePanel(kind, factory) ? Outcome::Shown : Outcome::Refused;
}

QWidget* OverlayHost::makePanel(OverlayPanel kind, const PanelFactory& factory)
{
    QWidget* panel = factory ? factory(m_window) : nullptr;
    if (!panel)
        return nullptr;
    m_panels[indexOf(kind)] = panel;
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->move(EditorViewPos);
    panel->raise();
    panel->show();
    panel->setFocus();
    return panel;
}

QWidget* OverlayHost::panel(OverlayPanel kind) const
{
    return m_panels[indexOf(kind)];
}

bool OverlayHost::isPending(OverlayPanel kind) const
{
    return static_cast<bool>(m_pending[indexOf(kind)]);
}

void OverlayHost::closePanels(std::initializer_list<OverlayPanel> keep)
{
    for (int i = 0; i < OverlayPanelCount; ++i) {
        bool kept = false;
        for (OverlayPanel k : keep)
            kept = kept || indexOf(k) == i;
        if (!kept && m_panels[i])
            m_panels[i]->close();
    }
}

void OverlayHost::windowLock()
{
    if (++m_lockCount == 1 && m_menuBar)
        m_menuBar->setEnabled(false);
    emit lockCountChanged(m_lockCount);
}

void OverlayHost::windowUnlock()
{
    if (m_lockCount == 0)
        return;
    if (--m_lockCount == 0) {
        if (m_menuBar)
            m_menuBar->setEnabled(true);
        // A panel that was busy (a scan, a transfer) may have left its busy
        // cursor behind when it closed early.
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    emit lockCountChanged(m_lockCount);
    if (m_lockCount == 0)
        showPendingPanels();
}

void OverlayHost::showPendingPanels()
{
    // A pending panel shown here locks the window again, so the rest stay
    // pending until it closes in its turn.
    if (m_showingPending)
        return;
    m_showingPending = true;
    for (OverlayPanel kind : kPendingOrder) {
        if (m_lockCount > 0)
            break;
        const int i = indexOf(kind);
        if (!m_pending[i])
            continue;
        PanelFactory factory = std::move(m_pending[i]);
        m_pending[i] = nullptr;
        makePanel(kind, factory);
    }
    m_showingPending = false;
}

void OverlayHost::closeLock()
{
    if (++m_closeLocks == 1) {
        if (m_closeButton)
            m_closeButton->hide();
        if (m_quitAction)
            m_quitAction->setEnabled(false);
        emit closeLockChanged(true);
    }
}

void OverlayHost::closeUnlock()
{
    if (m_closeLocks == 0)
        return;
    if (--m_closeLocks == 0) {
        if (m_closeButton)
            m_closeButton->show();
        if (m_quitAction)
            m_quitAction->setEnabled(true);
        emit closeLockChanged(false);
    }
}

void OverlayHost::modalDialogOpened()
{
    if (++m_modalDialogs == 1)
        emit viewShortcutsEnabled(false);
}

void OverlayHost::modalDialogClosed()
{
    if (m_modalDialogs == 0)
        return;
    if (--m_modalDialogs == 0)
        emit viewShortcutsEnabled(true);
}
