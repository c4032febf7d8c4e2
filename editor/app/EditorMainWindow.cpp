/*
 * Builds the editor's main window in a fixed start-up order and lays out its skinned parts. While
 * the widgets and menus are built, a worker reads the preset bank file. The window is then bound
 * to memory through the factory, at least nine banks are made, and the preset goes into bank 8.
 * After that the templates are set up, the window state is restored, and a host and port are
 * chosen, with a possible first synchronisation. Every menu command goes through addAction, which
 * checks the enabled rules again and ends an open field edit before it runs. An application-wide
 * filter swallows Tab in this window, and teardown deletes the child widgets before the factory
 * member is destroyed.
 */
#include "editor/app/EditorMainWindow.h"

#include <future>
#include <mutex>

#include "editor/app/EditorConstants.h"
#include "editor/app/EditorFolders.h"
#include "editor/app/EditorText.h"
#include "editor/app/KeyboardPortWatch.h"
#include "editor/file/EditorFile.h"
#include "editor/memory/MemBinding.h"
#include "editor/memory/MemControllerFactory.h"
#include "editor/memory/RemoteMemAPI.h"
#include "editor/vstidb/VSTiInfo.h"
#include "editor/widgets/CLineEdit.h"
#include "editor/widgets/COnOffButton.h"
#include "editor/widgets/CSimpleNotifier.h"
#include "editor/widgets/OverlayHost.h"
#include "editor/widgets/skin/Skin.h"
#include "editor/widgets/skin/SkinTable.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>

namespace {

// The large window's fixed size. updateWindowSize uses 470×324 when small, and the keyboard-state
// line's top is taken from the height: 465 − 14 = 451 here.
constexpr QSize kLargeSize{470, 465};
constexpr QPoint kMenuPos{79, 6};
constexpr QSize kMenuSize{97, 15};
constexpr QPoint kLampPos{62, 9};
// Along the window's bottom edge, left of the size key (its top follows
// the window's height).
constexpr int kKeyboardStateLeft = 16;
constexpr QSize kKeyboardStateSize{405, 13};
constexpr int kKeyboardStateFromBottom = 14;

// Makes one title key sized by its picture's skin cell, with a down image and no focus policy, so
// clicking it never takes the focus from a field.
COnOffButton* titleKey(QWidget* parent, const char* picture, QPoint at)
{
    auto* key = new COnOffButton(parent);
    key->setCombinedImage(Skin::pixmap(QString::fromLatin1(picture)));
    key->setHasDownImage(true);
    key->setFocusPolicy(Qt::NoFocus);
    key->setGeometry(QRect(at, Skin::cellSize(QString::fromLatin1(picture))));
    return key;
}

} // namespace

// Delegates with a default-built EditorWindowSeams, which completeSeams fills in the same way as
// seams given by tests.
EditorMainWindow::EditorMainWindow(RemoteMemAPI* api, bool noFileGiven, EditorParts parts, QWidget* parent)
    : EditorMainWindow(api, noFileGiven, std::move(parts), EditorWindowSeams{}, parent)
{
}

EditorMainWindow::EditorMainWindow(RemoteMemAPI* api, bool noFileGiven, EditorParts parts, EditorWindowSeams seams,
                                   QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_api(api),
      m_noFileGiven(noFileGiven),
      m_parts(std::move(parts)),
      m_seams(completeSeams(std::move(seams)))
{
    // The preset bank is read and parsed while the window is built, and
    // put into bank 8 at its place in the start-up (step 6): reading touches
    // no memory.
    std::future<PresetRead> presetRead = std::async(std::launch::async, [path = presetBankPath()] {
        PresetRead read;
        // On failure read.ok is false and read.error carries the reason, which loadPresetBank
        // reports.
        read.ok = EditorFile::readDocument(path, &read.doc, &read.error);
        return read;
    });

    // 1. Factory, settings, folders, plug-in database.
    m_factory = std::make_unique<MemControllerFactory>(m_api);
    // A vstiInfo factory in m_parts takes precedence over the default; both are given the same
    // three folders.
    m_info = m_parts.vstiInfo ? m_parts.vstiInfo(getExecuteDirectory(), getInitialDirectory(), getAppDataDirectory())
                              : std::make_unique<VSTiInfo>(getExecuteDirectory(), getInitialDirectory(),
                                                           getAppDataDirectory());
    setWindowTitle(QString::fromLatin1(EditorName));
    setAttribute(Qt::WA_QuitOnClose);

    // 2.-4. Widgets, menus, views, connections.
    QFont font(QString::fromLatin1(FontEBM8));
    font.setPointSize(8);
    font.setStyleStrategy(QFont::NoAntialias);
    setFont(font);
    buildWidgets();
    buildMenus();
    adjustFont(this);
    installTabCanceller();
    const QPixmap arrow = Skin::pixmap(QStringLiteral("cursor.arrow"));
    if (!arrow.isNull())
        setCursor(QCursor(arrow, 1, 1));

    // 5. Bind the whole window.
    createMemProxyController(m_factory.get(), this);

    // 6. Nine banks; the preset bank into bank 8.
    while (m_api->getQuantityOfBank() < 9)
        if (m_api->createBank() < 0)
            break;
    // The banks must exist before this point, and createBank failing (negative) ends the loop
    // early instead of spinning. get() waits for the worker if it is still reading.
    PresetRead preset = presetRead.get();
    loadPresetBank(preset);
    // Freeing the tree node by node is as long as applying it; the window
    // keeps no node, so a worker does it (joined when the window goes).
    auto tree = std::make_unique<QDomDocument>(preset.doc);
    // QDomDocument copies share one tree, so clearing this copy leaves the worker's copy as the
    // last reference and the freeing happens there.
    preset.doc.clear();
    // Kept in a member because a std::async future blocks in its destructor; a temporary would
    // make this line wait for the whole free.
    m_presetTreeFreed = std::async(std::launch::async, [tree = std::move(tree)]() mutable { tree.reset(); });

    // 7. The initial template and the edit buffer.
    m_api->initializeInitialTemplate();
    // The template view exists only when m_parts supplied a factory for it; otherwise page 0 is a
    // blank widget.
    if (m_templateView)
        m_templateView->initializeEditBuffer();

    // 8. The application data folder; banks 0 and 1 are there.
    QDir().mkpath(getAppDataDirectory().absolutePath());
    // The first argument is the flag value and the second the bank, as in loadPresetBank: banks 0
    // and 1 are marked available.
    m_api->setBankAvailableFlag(1, 0);
    m_api->setBankAvailableFlag(1, 1);

    // 9. Menus, clipboard, file-open requests (the library page is made when
    // first needed).
    updatesMenuEnabled();
    // Any clipboard change recomputes the menus' enabled states.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &EditorMainWindow::updatesMenuEnabled);
    // Queued, so a request raised while another event is being handled opens its file only after
    // that event returns; qOverload picks the path overload.
    connect(this, &EditorMainWindow::fileOpenRequest, this, qOverload<const QString&>(&EditorMainWindow::fileOpen),
            Qt::QueuedConnection);

    // 10. Position, size, stays on top.
    restoreWindowState();

    // 11. The host.
    chooseStartupHost();

    // 12.-14. The port, the route and the first synchronisation.
    chooseStartupPort();
    // Only a start without a file whose route opened synchronises at once: no editor data is sent,
    // and only the edit buffers are synchronised.
    if (m_noFileGiven && m_routeOpen)
        autoSync(false, true);
    // From now on a keyboard that goes away is said so, and found again when
    // it comes back.
    m_portWatch = std::make_unique<KeyboardPortWatch>(m_seams.clock ? *m_seams.clock : zeno::Clock::steady());
    connect(m_portWatch.get(), &KeyboardPortWatch::rescanDue, this, &EditorMainWindow::checkKeyboardPorts);
    // The watch waits for a comeback only when a keyboard was chosen by name but its route did not
    // open.
    m_portWatch->setWaiting(!m_wantedPort.isEmpty() && !m_routeOpen);

    // 15. The window takes no drop itself.
    setAcceptDrops(true);
}

EditorMainWindow::~EditorMainWindow()
{
    // The application-wide filter goes first, so no key event reaches eventFilter on a window
    // being destroyed.
    qApp->removeEventFilter(this);
    // Dropping the watch first means no rescanDue can call checkKeyboardPorts during teardown.
    m_portWatch.reset();
    // Saved while the window's widgets and settings are still intact.
    saveWindowState();
    // Panels closing now must not resize or update a window half gone.
    disconnect(m_host, nullptr, this, nullptr);
    disconnect(m_api, nullptr, this, nullptr);
    for (CSimpleNotifier* n : {m_notifyOnline, m_notifyBankEdit, m_notifyLibraryEdit, m_notifyFileEdit, m_notifyFileName})
        disconnect(n, nullptr, this, nullptr);
    // Panels and views are children; they go before the factory they were
    // bound with.
    const auto children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Deleted here, in the destructor body, because members such as m_factory are destroyed only
    // after it returns.
    for (QWidget* child : children)
        delete child;
    // The notifiers are QObject children but not widgets, so the loop above missed them.
    qDeleteAll(findChildren<CSimpleNotifier*>(Qt::FindDirectChildrenOnly));
}

void EditorMainWindow::buildWidgets()
{
    m_host = new OverlayHost(this);
    connect(m_host, &OverlayHost::lockCountChanged, this, &EditorMainWindow::lockCountChanged);
    // Returning shortcuts goes through modalDialogClosed; taking them away is passed only to a
    // library view that already exists.
    connect(m_host, &OverlayHost::viewShortcutsEnabled, this, [this](bool enabled) {
        if (enabled)
            modalDialogClosed();
        else if (m_libraryView)
            m_libraryView->enableKeyboardShortcuts(false);
    });

    m_stack = new QStackedWidget(this);
    m_stack->move(EditorViewPos);
    if (m_parts.templateView)
        m_templateView = m_parts.templateView(this, m_stack);
    // Page 0 always exists, so the library page or its placeholder is always at index 1.
    m_stack->addWidget(m_templateView ? m_templateView->widget() : new QWidget(m_stack));
    // Stands in at index 1 until libraryView() builds the real page.
    m_libraryPlaceholder = new QWidget(m_stack);
    m_stack->addWidget(m_libraryPlaceholder);
    m_stack->setCurrentIndex(0);

    // The three title keys sit 16 px apart from the right: 441, 425, 409.
    m_closeButton = titleKey(this, "button.close", QPoint(441, 8));
    m_minimizeButton = titleKey(this, "button.minimize", QPoint(425, 8));
    m_onTopButton = titleKey(this, "button.staysOnTop", QPoint(409, 8));
    m_onTopButton->setCheckable(true);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(m_minimizeButton, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(m_onTopButton, &QPushButton::toggled, this, &EditorMainWindow::staysOnTop);
    m_host->setCloseButton(m_closeButton);

    m_sizeButton = new COnOffButton(this);
    m_sizeButton->setCombinedImage(Skin::pixmap(QStringLiteral("button.windowSize")));
    // Category 0 draws the small-window picture and category 1 the large one, as chosen in
    // updateWindowSize.
    m_sizeButton->setImageCategories(2);
    m_sizeButton->setHasDownImage(true);
    m_sizeButton->setFocusPolicy(Qt::NoFocus);
    connect(m_sizeButton, &QPushButton::clicked, this, &EditorMainWindow::controlWindowSize);

    m_lamp = new QLabel(this);
    m_lamp->setPixmap(Skin::pixmap(QStringLiteral("lamp.online")));
    m_lamp->setGeometry(QRect(kLampPos, Skin::cellSize(QStringLiteral("lamp.online"))));
    m_lamp->hide();

    m_keyboardState = new QLabel(this);
    m_keyboardState->setObjectName(QStringLiteral("txtKeyboardState"));
    m_keyboardState->setGeometry(
        QRect(QPoint(kKeyboardStateLeft, kLargeSize.height() - kKeyboardStateFromBottom), kKeyboardStateSize));
    m_keyboardState->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette statePalette = m_keyboardState->palette();
    // The same amber is set in every colour group, so the text does not change colour when the
    // window is inactive or disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        statePalette.setColor(group, QPalette::WindowText, QColor(skin::colors::amber));
    m_keyboardState->setPalette(statePalette);
    m_keyboardState->hide();

    m_notifyOnline = new CSimpleNotifier(QStringLiteral("isOnline"), this);
    m_notifyBankEdit = new CSimpleNotifier(QStringLiteral("bankEditFlag"), this);
    m_notifyLibraryEdit = new CSimpleNotifier(QStringLiteral("libraryEditFlag"), this);
    m_notifyFileEdit = new CSimpleNotifier(QStringLiteral("fileEditFlag"), this);
    m_notifyFileName = new CSimpleNotifier(QStringLiteral("fileName"), this);
    m_notifyTemplateNumber = new CSimpleNotifier(QStringLiteral("currentTemplateNumber"), this);
    connect(m_notifyOnline, &CSimpleNotifier::update, this, &EditorMainWindow::updateOnline);
    connect(m_notifyBankEdit, &CSimpleNotifier::update, this, &EditorMainWindow::updatesMenuEnabled);
    connect(m_notifyFileEdit, &CSimpleNotifier::update, this, &EditorMainWindow::updatesMenuEnabled);
    connect(m_api, &RemoteMemAPI::undoHistoryChanged, this, &EditorMainWindow::updatesMenuEnabled);
    // Queued, so activePort runs from the event loop rather than inside the memory layer's emit.
    connect(m_api, &RemoteMemAPI::portActivated, this, &EditorMainWindow::activePort, Qt::QueuedConnection);
    // A transfer that ended may free a file open that waited for it.
    connect(m_api, &RemoteMemAPI::completeBulkTransmit, this, &EditorMainWindow::runDeferredFileOpen,
            Qt::QueuedConnection);
    connect(m_api, &RemoteMemAPI::completeBulkReceive, this, &EditorMainWindow::runDeferredFileOpen,
            Qt::QueuedConnection);

    resize(kLargeSize);
    // Fixed at the large size until updateWindowSize picks a size from the settings and the state.
    setFixedSize(kLargeSize);
}

// Each action is held by both the menu and the window, and it is listed in m_actions for lookups
// by text.
QAction* EditorMainWindow::addAction(QMenu* menu, const char* text, const char* shortcut,
                                     std::function<void()> slot)
{
    QAction* a = menu->addAction(QString::fromUtf8(text));
    // A null or empty shortcut leaves the action without one.
    if (shortcut && *shortcut)
        a->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
    // The shortcut fires only while this window is active.
    a->setShortcutContext(Qt::WindowShortcut);
    connect(a, &QAction::triggered, this, [this, a, slot = std::move(slot)] {
        // A shortcut may come before the enabled states caught up with a
        // panel or a transfer: the rules are asked again at the moment.
        updatesMenuEnabled();
        // A shortcut for a command that is disabled at this moment does nothing, just like the
        // greyed item.
        if (!a->isEnabled())
            return;
        // The open field is committed before the command, so the command sees its text and is not
        // overwritten later.
        endOpenEdit();
        slot();
    });
    // Shortcuts work while the menu is closed only when the window holds
    // the action too.
    QWidget::addAction(a);
    m_actions.append(a);
    return a;
}

void EditorMainWindow::buildMenus()
{
    m_menuFrame = new QFrame(this);
    m_menuFrame->setGeometry(QRect(kMenuPos, kMenuSize));
    m_menuBar = new QMenuBar(m_menuFrame);
    // A non-native bar stays inside m_menuFrame on every platform, instead of moving to a system
    // menu bar.
    m_menuBar->setNativeMenuBar(false);
    m_menuBar->setGeometry(QRect(QPoint(0, 0), kMenuSize));
    m_host->setMenuBar(m_menuBar);

    QMenu* file = m_menuBar->addMenu(QString::fromUtf8(MenuFileMenu));
    addAction(file, MenuFileNew, ShortcutFileNew, [this] { fileNew(); });
    addAction(file, MenuFileOpen, ShortcutFileOpen, [this] { fileOpen(); });
    addAction(file, MenuFileSave, ShortcutFileSave, [this] { fileSaveBank(); });
    addAction(file, MenuFileSaveAs, ShortcutFileSaveAs, [this] { fileSaveBankAs(); });
    addAction(file, MenuFileImportTemplate, ShortcutFileImportTemplate, [this] { fileImportTemplate(); });
    file->addSeparator();
    addAction(file, MenuFileSetup, ShortcutFileSetup, [this] { fileSetup(); });
    m_vstiMenu = file->addMenu(QString::fromUtf8(MenuFileVSTiDatabase));
    addAction(m_vstiMenu, MenuFileVSTiDatabaseFullScan, ShortcutFileVSTiDatabaseFullScan, [this] { fileVSTiDatabaseFullScan(); });
    addAction(m_vstiMenu, MenuFileVSTiDatabaseUpdate, ShortcutFileVSTiDatabaseUpdate, [this] { fileVSTiDatabaseUpdate(); });

    QMenu* edit = m_menuBar->addMenu(QString::fromUtf8(MenuEditMenu));
    addAction(edit, MenuEditUndo, ShortcutEditUndo, [this] { editUndo(); });
    addAction(edit, MenuEditRedo, ShortcutEditRedo, [this] { editRedo(); });
    edit->addSeparator();
    addAction(edit, MenuEditCopy, ShortcutEditCopy, [this] { editCopy(); });
    addAction(edit, MenuEditPaste, ShortcutEditPaste, [this] { editPaste(); });
    edit->addSeparator();
    addAction(edit, MenuEditInitialize, ShortcutEditInitialize, [this] { editInitialize(); });
    addAction(edit, MenuEditResetStored, ShortcutEditResetStored, [this] { editResetStored(); });
    addAction(edit, MenuEditRestoreHW, ShortcutEditRestoreHW, [this] { editRestoreHW(); });
    addAction(edit, MenuEditResetFactory, ShortcutEditResetFactory, [this] { editResetFactory(); });

    // The View menu, with its zoom entries, is built separately and sits between Edit and Help.
    buildViewMenu();

    QMenu* help = m_menuBar->addMenu(QString::fromUtf8(MenuHelpMenu));
    addAction(help, MenuHelpManual, ShortcutHelpManual, [this] { helpManual(); });
    addAction(help, MenuHelpAbout, ShortcutHelpAbout, [this] { helpAbout(); });
}

void EditorMainWindow::endOpenEdit()
{
    // A field still open would write its old text over what the command
    // does at its next focus-out; it ends first, as if the user left it.
    QWidget* focus = QApplication::focusWidget();
    // Every CLineEdit anywhere under the window is committed, not only the focused one.
    for (CLineEdit* field : findChildren<CLineEdit*>()) {
        if (field->isEditing())
            field->accept();
    }
    // The focus is cleared only if a line edit inside this window still holds it after the
    // commits.
    if (focus && isAncestorOf(focus) && qobject_cast<QLineEdit*>(focus) && focus->hasFocus())
        focus->clearFocus();
}

// Matches the exact item text as created (from the menu constants); returns null when no action
// has it.
QAction* EditorMainWindow::action(const QString& text) const
{
    for (QAction* a : m_actions)
        if (a->text() == text)
            return a;
    return nullptr;
}

QString EditorMainWindow::presetBankPath() const
{
    // A seam path overrides the default, which is PresetBankFile with %1 replaced by 1, plus the
    // editor's extension, in the initial directory.
    return !m_seams.presetBankPath.isEmpty()
               ? m_seams.presetBankPath
               : getInitialDirectory().filePath(QString::fromLatin1(PresetBankFile).arg(1)
                                                + QLatin1String(EditorFileExtension));
}

void EditorMainWindow::loadPresetBank(const PresetRead& read)
{
    QString error = read.error;
    {
        // Nothing shows bank 8 value by value: its observers hear once.
        std::lock_guard lock(m_api->memoryLock());
        m_api->holdNotificationsOfBank(8);
        // A failed read skips loading entirely and keeps the read's error; a failed load
        // overwrites error with its own.
        m_presetLoaded = read.ok && EditorFile::loadDocument(m_api, 8, read.doc, false, &error);
        m_api->releaseNotificationsOfBank();
    }
    // Bank 8 is marked available (1) only when the preset actually loaded.
    m_api->setBankAvailableFlag(m_presetLoaded ? 1 : 0, 8);
    if (!m_presetLoaded)
        critical(QString::fromLatin1(EditorName), QStringLiteral("Bank Preset : ") + error);
}

LibraryViewFace* EditorMainWindow::libraryView()
{
    // Returns the page already made, or null when no factory was supplied; the factory is called
    // at most once per success.
    if (m_libraryView || !m_parts.libraryView)
        return m_libraryView;
    m_libraryView = m_parts.libraryView(this, m_stack);
    // A factory that returns null leaves the placeholder in place, and the next call tries again.
    if (!m_libraryView)
        return nullptr;
    QWidget* page = m_libraryView->widget();
    adjustFont(page);
    createMemProxyController(m_factory.get(), page);
    // Inserting at 1 first pushes the placeholder to index 2, so removing it leaves the library at
    // index 1 without a gap.
    m_stack->insertWidget(1, page);
    m_stack->removeWidget(m_libraryPlaceholder);
    delete m_libraryPlaceholder;
    m_libraryPlaceholder = nullptr;
    m_libraryView->initializeList();
    // Made while a panel holds the views' shortcuts, it waits like the rest.
    if (m_host->areViewShortcutsBlocked())
        m_libraryView->enableKeyboardShortcuts(false);
    return m_libraryView;
}

void EditorMainWindow::installTabCanceller()
{
    // Watched at the application, so that the views' and panels' widgets
    // made later are covered as well as those there now.
    qApp->installEventFilter(this);
}

bool EditorMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only key events for widgets in this same top-level window are taken, so separate dialog
    // windows still get Tab.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true consumes both the press and the release, so Tab never moves the focus.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

int EditorMainWindow::lockCount() const
{
    return m_host->lockCount();
}

void EditorMainWindow::windowLock()
{
    m_host->windowLock();
}

void EditorMainWindow::windowUnlock()
{
    m_host->windowUnlock();
}

void EditorMainWindow::updateWindowSize()
{
    // Any lock or any view but the template forces the large size. For example, small with one
    // panel open gives 470×465 with the size key hidden.
    const bool small = m_small && m_host->lockCount() == 0 && m_view == 0;
    const bool showSizeKey = m_host->lockCount() == 0 && m_view == 0;
    const QString picture = small ? QStringLiteral("window.background.small") : QStringLiteral("window.background.large");
    const QSize size = small ? QSize(470, 324) : kLargeSize;
    setFixedSize(size);
    // Only the height of the view area changes: 261 when small, 402 when large.
    m_stack->resize(small ? QSize(442, 261) : QSize(442, 402));
    m_background = Skin::pixmap(picture);
    m_sizeButton->setCategory(small ? 0 : 1);
    // The size key's bottom lies on the window edge: 314 + 10 = 324 and 455 + 10 = 465.
    m_sizeButton->setGeometry(small ? QRect(437, 314, 19, 10) : QRect(437, 455, 19, 10));
    m_sizeButton->setVisible(showSizeKey);
    // The line's top follows the height: 324 − 14 = 310 when small, 451 when large.
    m_keyboardState->move(kKeyboardStateLeft, size.height() - kKeyboardStateFromBottom);
    update();
}
