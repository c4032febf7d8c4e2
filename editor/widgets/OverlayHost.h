#pragma once
// The editor window's side of its overlay panels. Every dialog of the editor
// is a panel drawn over the window, not a window of its own; this object
// keeps them in order: one panel of each kind at a time, the window's menus
// locked while any is open, requests that arrive meanwhile either kept for
// later (the ones the editor raises by itself: plug-in analysis,
// synchronisation, port errors) or refused (the ones the user asked for from
// a menu that is now locked), and the close lock a pending question holds.

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <array>
#include <functional>

#include <QAction>
#include <QMenuBar>
#include <QWidget>

// Where every panel sits in the window.
inline constexpr QPoint EditorViewPos{14, 31};

enum class OverlayPanel {
    AnalyzeVSTi,
    AutoSync,
    Setup,
    About,
    CloseConfirm,
    PortOpenError,
    PortNotFound,
    ResetStoredConfirm,
    RestoreHWConfirm,
    FactorysetConfirm,
    ExitAnywayConfirm,
    StoreConfirm,
};
inline constexpr int OverlayPanelCount = 12;

class OverlayHost : public QObject {
    Q_OBJECT
public:
    // Makes the panel of a kind (an EditorOverlap); the panel's parent is the
    // given window. The host itself needs no more of a panel than a widget.
    using PanelFactory = std::function<QWidget*(QWidget* window)>;

    enum class Outcome {
        Shown,    // made and shown now
        Existing, // that kind was already open: raised, nothing new made
        Pending,  // another panel is open: it is made when the last one closes
        Refused,  // another panel is open and this kind is not kept for later
    };

    explicit OverlayHost(QWidget* window);
    ~OverlayHost() override;

    // The window pieces the locks act on; each may be null.
    void setMenuBar(QMenuBar* menuBar) { m_menuBar = menuBar; }
    void setCloseButton(QWidget* button) { m_closeButton = button; }
    void setQuitAction(QAction* quit) { m_quitAction = quit; }

    // Shows a panel of the kind, made by the factory. A later request of a
    // pending kind replaces the earlier factory (its arguments are newer).
    Outcome request(OverlayPanel kind, PanelFactory factory);
    QWidget* panel(OverlayPanel kind) const;
    bool isPending(OverlayPanel kind) const;
    // Kinds kept for later while another panel is open.
    static bool waitsWhileLocked(OverlayPanel kind);

    // Closes every open panel except the given kinds (a panel that holds the
    // close lock refuses and stays).
    void closePanels(std::initializer_list<OverlayPanel> keep = {});

    // Counted: the first lock disables the menu bar; the last unlock enables
    // it, restores a busy cursor a panel left and shows the pending panels.
    void windowLock();
    void windowUnlock();
    int lockCount() const { return m_lockCount; }

    // Counted: while held the window's close button is hidden and Quit is
    // disabled.
    void closeLock();
    void closeUnlock();
    bool isCloseLocked() const { return m_closeLocks > 0; }

    // The confirmation panels switch the views' own shortcuts off while open.
    void modalDialogOpened();
    void modalDialogClosed();
    bool areViewShortcutsBlocked() const { return m_modalDialogs > 0; }

    QWidget* window() const { return m_window; }

signals:
    // The number of open panels changed (the window resizes on it).
    void lockCountChanged(int count);
    void closeLockChanged(bool locked);
    void viewShortcutsEnabled(bool enabled);

private:
    void showPendingPanels();
    QWidget* makePanel(OverlayPanel kind, const PanelFactory& factory);

    QWidget* m_window;
    QPointer<QMenuBar> m_menuBar;
    QPointer<QWidget> m_closeButton;
    QPointer<QAction> m_quitAction;
    std::array<QPointer<QWidget>, OverlayPanelCount> m_panels;
    std::array<PanelFactory, OverlayPanelCount> m_pending;
    int m_lockCount = 0;
    int m_closeLocks = 0;
    int m_modalDialogs = 0;
    bool m_showingPending = false;
};
