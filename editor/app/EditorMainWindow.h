#pragma once
// The editor's only top-level window: frameless and skinned, with its own
// title keys, the menu bar inside it, the template view (and later the
// library view), the on-line lamp and the overlay panels. It chooses the
// keyboard's port, opens the route, starts synchronisation and carries out
// the menu commands.
//
// The implementation is split by topic: construction and layout
// (EditorMainWindow.cpp), commands (EditorMainWindowCommands.cpp), panels,
// ports and on-line state (EditorMainWindowPanels.cpp), moving and geometry
// (EditorMainWindowGeometry.cpp).

#include "editor/app/EditorParts.h"
#include "editor/app/EditorSettings.h"
#include "editor/app/EditorWindowServices.h"
#include "editor/app/EditorMainWindowSeams.h"
#include "editor/midi/KeyboardPortSets.h"

#include <QDomDocument>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <future>
#include <memory>

class CSimpleNotifier;
class COnOffButton;
class KeyboardPortWatch;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QStackedWidget;

class EditorMainWindow : public QWidget, public EditorWindowServices {
    Q_OBJECT
public:
    EditorMainWindow(RemoteMemAPI* api, bool noFileGiven, EditorParts parts, QWidget* parent = nullptr);
    // The same with the window's outside seams replaced (tests).
    EditorMainWindow(RemoteMemAPI* api, bool noFileGiven, EditorParts parts, EditorWindowSeams seams,
                     QWidget* parent = nullptr);
    ~EditorMainWindow() override;

    // ---- EditorWindowServices ----------------------------------------------
    QWidget* windowWidget() override { return this; }
    RemoteMemAPI* memAPI() override { return m_api; }
    MemControllerFactory* memFactory() override { return m_factory.get(); }
    VSTiInfo* vstiInfo() override { return m_info.get(); }
    OverlayHost* overlayHost() override { return m_host; }
    QFont windowFont() const override { return font(); }
    int lockCount() const override;
    void windowLock() override;
    void windowUnlock() override;
    void updateWindowSize() override;
    void updatesMenuEnabled() override;
    void viewTemplate() override;
    void viewLibrary() override;
    void viewStore() override;
    void editCopy() override;
    void editPaste() override;
    void autoSync(bool sendEditorData, bool editBuffersOnly) override;
    void storeBank(bool toFlash) override;
    void updatePortInfoList() override;
    QStringList portNames() const override { return m_portNames; }
    int portIndex() const override { return m_portIndex; }
    void setPortIndex(int index) override;
    QString getPortName() const override;
    void setPortName(const QString& name) override;
    QStringList dawList() const override { return m_dawList; }
    QString dawName() const override { return m_dawName; }
    void setDAWName(const QString& name) override;
    bool isOsterbyDAW() const override;
    void analyzeVSTi() override;
    QString getWorkingFolder() const override;
    void setWorkingFolder(const QString& folder) override;
    QString openFileName(const QString& title, const QString& folder, const QString& filter) override;
    bool fileSaveBank() override;
    void executefileNew() override;
    bool selectFileOpen() override;
    void closeConfirm(NextActionType action) override;
    void closeWindowConfirmed() override;
    void resetStoredData() override;
    void restoreHWBackup() override;
    void resetFactorySet() override;
    QMessageBox::StandardButton critical(const QString& title, const QString& text) override;
    QMessageBox::StandardButton warning(const QString& title, const QString& text) override;
    QMessageBox::StandardButton question(const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons) override;

    // ---- Entry ---------------------------------------------------------------
    // A file named on the command line, by the desktop or by a second start.
    void applicationFileOpen(const QString& path);
    // Applies the stays-on-top setting to the shown window.
    void updateWindowStaysOnTop();
    // True while nothing started at start-up is still running: no
    // synchronisation panel open or waiting, no file open waiting.
    bool hasSettled() const;

    // ---- State the tests and the entry read -----------------------------------
    bool isStaysOnTop() const { return m_staysOnTop; }
    bool isSmallWindow() const { return m_small; }
    bool isRouteOpen() const { return m_routeOpen; }
    bool isClosing() const { return m_closing; }
    int currentView() const { return m_view; }
    TemplateViewFace* templateView() const { return m_templateView; }
    // The library page is made the first time it is needed (its button, a
    // reset, a test): the window a musician waits for at start-up does not
    // include a page they may never open.
    LibraryViewFace* libraryView();
    QMenuBar* menuBar() const { return m_menuBar; }
    QAction* action(const QString& text) const;
    COnOffButton* closeButton() const { return m_closeButton; }
    COnOffButton* staysOnTopButton() const { return m_onTopButton; }
    COnOffButton* sizeButton() const { return m_sizeButton; }
    QLabel* onlineLamp() const { return m_lamp; }
    // The line along the bottom edge that says in words what became of the
    // keyboard (empty while there is nothing to say).
    QLabel* keyboardStateLine() const { return m_keyboardState; }
    // The keyboard the window works with, kept while its ports are away.
    QString wantedKeyboard() const { return m_wantedPort; }
    bool isKeyboardMissing() const { return m_keyboardLost; }
    bool presetBankLoaded() const { return m_presetLoaded; }

    // ---- Zoom (EditorMainWindowZoom.cpp) ----------------------------------------
    // The zoom in percent the window is drawn at, checked in View › Zoom.
    int zoom() const { return m_zoom; }
    // Set by the entry when the zoom did not come from the settings.
    void showZoom(int percent);
    // Stores the zoom and closes the window the usual way; once it has closed
    // the entry starts the editor again at the new zoom. A close that is
    // cancelled (the save question) keeps the editor running.
    void chooseZoom(int percent);
    bool isRestartWanted() const { return m_restartWanted; }
    // The bank file the new start opens; empty when there is none.
    QString restartFile() const;
    QMenu* viewMenu() const { return m_viewMenu; }

signals:
    void fileOpenRequest(const QString& path);

public slots:
    // Commands.
    void fileNew();
    void fileOpen();
    void fileOpen(const QString& path);
    void fileSaveBankAs();
    void fileImportTemplate();
    void fileSetup();
    void fileVSTiDatabaseFullScan();
    void fileVSTiDatabaseUpdate();
    void editInitialize();
    void editUndo();
    void editRedo();
    void editResetStored();
    void editRestoreHW();
    void editResetFactory();
    void helpManual();
    void helpAbout();
    void staysOnTop(bool on);
    void controlWindowSize();
    // Keyboard and memory.
    void activePort();
    void updateOnline();
    void modalDialogClosed();
    // The plug-in scan has ended: the views refresh their host lists.
    void vstiScanFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Construction (EditorMainWindow.cpp).
    void buildWidgets();
    void buildMenus();
    // A command of the menu bar: its shortcut obeys the same rules as its
    // item, and it ends an open field's edit before it runs.
    QAction* addAction(QMenu* menu, const char* text, const char* shortcut, std::function<void()> slot);
    void endOpenEdit();
    // The preset bank file as read before it goes into memory.
    struct PresetRead {
        bool ok = false;
        QDomDocument doc;
        QString error;
    };
    QString presetBankPath() const;
    void loadPresetBank(const PresetRead& read);
    void restoreWindowState();
    void chooseStartupHost();
    void chooseStartupPort();
    void installTabCanceller();

    // Panels and ports (EditorMainWindowPanels.cpp).
    bool openRouteFor(int index, bool reportFailure = true);
    // The keyboard's ports: gone, back, or moved to other numbers.
    void checkKeyboardPorts();
    void keyboardGone();
    void keyboardBack(int index);
    void showKeyboardState(const QString& text);
    // Calls a slot of the synchronisation panel, when it is open and has it.
    bool tellSyncPanel(const char* slot);
    void showPortOpenError(const QString& portName);
    void showPortNotFound();
    void runDeferredFileOpen();
    void lockCountChanged(int count);

    // Commands (EditorMainWindowCommands.cpp).
    bool openFile(const QString& path);
    int resetTemplate() const;
    int fileEditFlag() const;
    // Undo and redo wait while a panel or a transfer holds the window.
    bool undoLocked() const;
    void setFileEditFlag(int value);
    QMessageBox::StandardButton messageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                                           QMessageBox::StandardButtons buttons);

    // Geometry (EditorMainWindowGeometry.cpp).
    void saveWindowState();

    RemoteMemAPI* m_api;
    bool m_noFileGiven;
    // A command-line file that turned out missing: start-up synchronises as
    // if none had been given, once.
    bool m_startupFileChecked = false;
    EditorParts m_parts;
    EditorWindowSeams m_seams;
    std::unique_ptr<MemControllerFactory> m_factory;
    EditorSettings m_settings;
    std::unique_ptr<VSTiInfo> m_info;
    OverlayHost* m_host = nullptr;

    // Widgets.
    QFrame* m_menuFrame = nullptr;
    QMenuBar* m_menuBar = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_libraryPlaceholder = nullptr;  // page 1 until the library is made
    TemplateViewFace* m_templateView = nullptr;
    LibraryViewFace* m_libraryView = nullptr;
    COnOffButton* m_closeButton = nullptr;
    COnOffButton* m_minimizeButton = nullptr;
    COnOffButton* m_onTopButton = nullptr;
    COnOffButton* m_sizeButton = nullptr;
    QLabel* m_lamp = nullptr;
    QPixmap m_background;
    QMenu* m_vstiMenu = nullptr;
    QList<QAction*> m_actions;

    CSimpleNotifier* m_notifyOnline = nullptr;
    CSimpleNotifier* m_notifyBankEdit = nullptr;
    CSimpleNotifier* m_notifyLibraryEdit = nullptr;
    CSimpleNotifier* m_notifyFileEdit = nullptr;
    CSimpleNotifier* m_notifyFileName = nullptr;
    // Bank 0's current template number (a new file starts at template 1).
    CSimpleNotifier* m_notifyTemplateNumber = nullptr;

    // Ports and route.
    QList<PortInfo> m_ports;
    QStringList m_portNames;
    int m_portIndex = -1;
    PortInfo m_routePort;
    bool m_routeOpen = false;
    // The keyboard chosen (by name), whether its ports are there or not, and
    // whether they went away; the watch says when to look again.
    QString m_wantedPort;
    bool m_keyboardLost = false;
    std::unique_ptr<KeyboardPortWatch> m_portWatch;
    QLabel* m_keyboardState = nullptr;

    // Host.
    QStringList m_dawList;
    QString m_dawName;

    // A file to open once the user answered the save question.
    QString m_pendingOpenPath;
    // A file-open request that waits for the panels to close or the
    // synchronisation to end.
    QString m_deferredOpenPath;
    bool m_deferredOpenQueued = false;
    bool m_activePortPending = false;

    int m_view = 0;
    bool m_staysOnTop = false;
    bool m_small = false;
    bool m_closing = false;
    bool m_closeAnswered = false;
    bool m_presetLoaded = false;
    // The preset bank's tree, freed on a worker once it is in memory.
    std::future<void> m_presetTreeFreed;
    bool m_dragging = false;
    QPoint m_dragOffset;

    // Zoom.
    void buildViewMenu();
    // A chosen zoom that did not close the window: the running one stays.
    void keepZoom();
    QMenu* m_viewMenu = nullptr;
    QList<QAction*> m_zoomActions;
    int m_zoom = 100;
    bool m_restartWanted = false;
};
