// The main window's keyboard side: the port list and choice, the route, the
// on-line state, synchronisation and the panels the window raises itself.
#include "editor/app/EditorMainWindow.h"

#include "editor/app/EditorConstants.h"
#include "editor/app/EditorMainWindowRules.h"
#include "editor/app/KeyboardPortWatch.h"
#include "editor/app/panels/AnalyzeVSTi.h"
#include "editor/app/panels/Confirmations.h"
#include "editor/app/panels/About.h"
#include "editor/app/panels/Setup.h"
#include "editor/memory/RemoteMemAPI.h"
#include "editor/vstidb/VSTiInfo.h"
#include "editor/widgets/CSimpleNotifier.h"
#include "editor/widgets/OverlayHost.h"

#include <QAction>
#include <QByteArray>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include <algorithm>

void EditorMainWindow::chooseStartupHost()
{
    m_dawList = QStringList{QString::fromLatin1(OtherDAW)} + m_info->getDAWList();
    m_dawName = m_settings.getDAWName(m_dawList);
    const bool other = m_dawName.isEmpty() || m_dawName == QLatin1String(OtherDAW);
    if (other) {
        if (m_templateView)
            m_templateView->updateDAW();
        if (m_libraryView)
            m_libraryView->updateDAW();
    } else {
        analyzeVSTi();
    }
    updatesMenuEnabled();
}

void EditorMainWindow::chooseStartupPort()
{
    updatePortInfoList();
    const QString storedName = m_settings.getPortName();
    const int stored = storedPortPosition(m_portNames, storedName);
    if (stored == 0) {
        m_portIndex = 0;
        return;
    }
    if (stored < 0) {
        m_portIndex = m_ports.isEmpty() ? 0 : 1;
        if (m_ports.isEmpty()) {
            // The keyboard last used is looked for until it shows up.
            if (!storedName.isEmpty())
                m_wantedPort = storedName;
            showPortNotFound();
            return;
        }
    } else {
        m_portIndex = stored;
    }
    openRouteFor(m_portIndex);
}

bool EditorMainWindow::openRouteFor(int index, bool reportFailure)
{
    if (index < 1 || index > m_ports.size())
        return false;
    const PortInfo& port = m_ports.at(index - 1);
    m_routeOpen = m_api->createMIDIComunicationRoute(port.watchInput, port.dataInput, port.output);
    m_routePort = port;
    m_wantedPort = port.name;
    if (!m_routeOpen && reportFailure)
        showPortOpenError(port.name);
    return m_routeOpen;
}

void EditorMainWindow::updatePortInfoList()
{
    const QString chosen = m_portIndex >= 1 ? m_portNames.value(m_portIndex) : QString();
    const KeyboardPortSets sets = findKeyboardPortSets(m_api->getInputPortList(), m_api->getOutputPortList());
    m_ports = sets.ports;
    m_portNames = sets.names;
    // The list has no order: the choice follows its keyboard, and is "Not
    // Assigned" while that keyboard is away.
    if (!chosen.isEmpty())
        m_portIndex = std::max(0, int(m_portNames.indexOf(chosen)));
    // A rescan made for a panel may be the first to miss the keyboard; the
    // panel must not take "Not Assigned" for a choice.
    if (m_portWatch && m_routeOpen && !m_keyboardLost && !m_wantedPort.isEmpty()
        && m_portNames.indexOf(m_wantedPort) < 1)
        keyboardGone();
}

void EditorMainWindow::checkKeyboardPorts()
{
    if (m_closing)
        return;
    updatePortInfoList();
    if (!m_wantedPort.isEmpty()) {
        const int at = int(m_portNames.indexOf(m_wantedPort));
        if (at < 1) {
            if (!m_keyboardLost)
                keyboardGone();
        } else if (m_keyboardLost || !m_routeOpen || !(m_ports.at(at - 1) == m_routePort)) {
            // Back, or back under other numbers before its absence was seen
            // (a simulator started again under another client name).
            keyboardBack(at);
        }
    }
    m_portWatch->setWaiting(!m_wantedPort.isEmpty() && (m_keyboardLost || !m_routeOpen || !m_api->isONLINE()));
}

void EditorMainWindow::keyboardGone()
{
    m_keyboardLost = true;
    showKeyboardState(QStringLiteral("The keyboard is not connected."));
    // A run under way cannot end well: it ends now, while its route is still
    // there to be cleaned up, and its panel says what the keyboard holds.
    tellSyncPanel("keyboardLost");
    if (m_routeOpen) {
        m_api->deleteMIDIComunicationRoute();
        m_routeOpen = false;
        m_routePort = PortInfo{};
    }
    m_api->setONLINEstate(0);
}

void EditorMainWindow::keyboardBack(int index)
{
    // Ports that moved while a run used the old ones: the run ends first.
    if (!m_keyboardLost)
        tellSyncPanel("keyboardLost");
    m_portIndex = index;
    // Its message would come back every few seconds: the line says it.
    if (!openRouteFor(index, false)) {
        showKeyboardState(QStringLiteral("The keyboard's ports would not open."));
        m_keyboardLost = true;
        return;
    }
    m_keyboardLost = false;
    showKeyboardState(QString());
    m_api->setONLINEstate(0);
    tellSyncPanel("keyboardReturned");
    // Its active sensing starts the synchronisation, as for a keyboard
    // switched on while the editor waits.
    m_api->setWatchPortActivate(true);
}

void EditorMainWindow::showKeyboardState(const QString& text)
{
    m_keyboardState->setText(text);
    m_keyboardState->setVisible(!text.isEmpty());
}

bool EditorMainWindow::tellSyncPanel(const char* slot)
{
    QWidget* panel = m_host->panel(OverlayPanel::AutoSync);
    if (!panel || panel->metaObject()->indexOfMethod((QByteArray(slot) + "()").constData()) < 0)
        return false;
    return QMetaObject::invokeMethod(panel, slot);
}

void EditorMainWindow::setPortIndex(int index)
{
    // An entry of a list made before the keyboards changed (a panel left
    // open while its keyboard went away) chooses nothing.
    if (index > m_ports.size())
        return;
    const bool toPort = index >= 1 && index <= m_ports.size();
    const bool wasPort = m_portIndex >= 1;
    // A route may still be open to a keyboard whose ports a rescan no
    // longer lists.
    bool changes = toPort != wasPort || (!toPort && m_routeOpen);
    // Between two keyboards the route is rebuilt when any of its ports
    // differs, and always when none is open (a retry after an open error).
    if (!changes && toPort)
        changes = !m_routeOpen || !(m_ports.at(index - 1) == m_routePort);
    m_portIndex = toPort ? index : 0;
    if (changes) {
        if (!toPort) {
            m_api->deleteMIDIComunicationRoute();
            m_routeOpen = false;
            m_routePort = PortInfo{};
        } else if (openRouteFor(index)) {
            m_keyboardLost = false;
            showKeyboardState(QString());
        }
        m_api->setONLINEstate(0);
    }
    if (!toPort) {
        // No keyboard: none is looked for any more.
        m_wantedPort.clear();
        m_keyboardLost = false;
        showKeyboardState(QString());
    }
    m_settings.setPortName(m_portNames.value(m_portIndex));
    if (!m_api->isONLINE())
        m_api->setWatchPortActivate(true);
}

QString EditorMainWindow::getPortName() const
{
    return m_settings.getPortName();
}

void EditorMainWindow::setPortName(const QString& name)
{
    m_settings.setPortName(name);
}

void EditorMainWindow::setDAWName(const QString& name)
{
    const QString previous = m_dawName;
    m_dawName = m_dawList.contains(name) ? name : QString();
    m_settings.setDAWName(m_dawName);
    updatesMenuEnabled();
    if (m_dawName == QLatin1String(OtherDAW)) {
        if (m_templateView)
            m_templateView->updateDAW();
        if (m_libraryView)
            m_libraryView->updateDAW();
    } else if (!m_dawName.isEmpty() && m_dawName != previous) {
        analyzeVSTi();
    }
}

bool EditorMainWindow::isOsterbyDAW() const
{
    return !m_dawName.isEmpty() && m_dawName != QLatin1String(OtherDAW);
}

void EditorMainWindow::analyzeVSTi()
{
    if (m_closing || !m_parts.analyzeVSTi || !isOsterbyDAW())
        return;
    // A scan asked for while the window is locked runs once it is unlocked,
    // for the host chosen by then.
    m_host->request(OverlayPanel::AnalyzeVSTi, [this](QWidget*) -> QWidget* {
        if (!isOsterbyDAW())
            return nullptr;
        QWidget* panel = m_parts.analyzeVSTi(this, m_dawName);
        if (panel)
            connect(panel, SIGNAL(finished()), this, SLOT(vstiScanFinished()));
        return panel;
    });
}

void EditorMainWindow::vstiScanFinished()
{
    if (m_templateView)
        m_templateView->updateDAW();
    if (m_libraryView)
        m_libraryView->updateDAW();
}

void EditorMainWindow::updateOnline()
{
    const bool online = m_notifyOnline->getMemAPICurrentValue() == 1;
    m_lamp->setVisible(online);
    m_api->setWatchPortActivate(!online);
    updatesMenuEnabled();
    // Off line, the ports are looked at every few seconds too: a service
    // that announces nothing loses a keyboard only in a rescan.
    if (m_portWatch)
        m_portWatch->setWaiting(!m_wantedPort.isEmpty() && (m_keyboardLost || !m_routeOpen || !online));
}

void EditorMainWindow::activePort()
{
    // Heard through a route that is gone by now (the report is queued): the
    // keyboard it came from is not there, and a panel opened for it would
    // offer "Not Assigned".
    if (m_closing || !m_routeOpen || m_keyboardLost)
        return;
    m_api->setWatchPortActivate(false);
    m_api->setNeedToWaitAutoSyncDoneFlag(true);
    if (QWidget* panel = m_host->panel(OverlayPanel::AutoSync)) {
        QMetaObject::invokeMethod(panel, "activePort");
        return;
    }
    const bool hasData = !m_notifyFileName->getMemAPIString().isEmpty() || fileEditFlag() == 1;
    // The keyboard that showed up starts the run by itself, whether its
    // panel comes up now or once the open panels have closed.
    m_activePortPending = true;
    autoSync(hasData, !hasData);
    if (!m_host->isPending(OverlayPanel::AutoSync))
        m_activePortPending = false;
}

void EditorMainWindow::autoSync(bool sendEditorData, bool editBuffersOnly)
{
    if (m_closing)
        return;
    if (!m_parts.autoSync) {
        // No panel to run it: nothing waits for a synchronisation.
        m_api->setNeedToWaitAutoSyncDoneFlag(false);
        return;
    }
    m_host->request(OverlayPanel::AutoSync, [this, sendEditorData, editBuffersOnly](QWidget*) -> QWidget* {
        QWidget* panel = m_parts.autoSync(this, sendEditorData, editBuffersOnly);
        if (panel && m_activePortPending) {
            m_activePortPending = false;
            // Unless the keyboard went while the panel was being made: it
            // then waits for the keyboard's return.
            if (!m_keyboardLost)
                QMetaObject::invokeMethod(panel, "activePort", Qt::QueuedConnection);
        }
        if (!panel)
            m_api->setNeedToWaitAutoSyncDoneFlag(false);
        return panel;
    });
}

void EditorMainWindow::showPortOpenError(const QString& portName)
{
    if (!m_parts.portOpenError)
        return;
    m_host->request(OverlayPanel::PortOpenError,
                    [this, portName](QWidget*) { return m_parts.portOpenError(this, portName); });
}

void EditorMainWindow::showPortNotFound()
{
    if (!m_parts.portNotFound)
        return;
    m_host->request(OverlayPanel::PortNotFound, [this](QWidget*) { return m_parts.portNotFound(this); });
}

void EditorMainWindow::storeBank(bool toFlash)
{
    m_api->storeBank(toFlash);
}

void EditorMainWindow::lockCountChanged(int count)
{
    updateWindowSize();
    updatesMenuEnabled();
    // The host shows its pending panels right after this signal: look again
    // once that is done.
    if (count == 0 && !m_deferredOpenPath.isEmpty() && !m_deferredOpenQueued) {
        m_deferredOpenQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_deferredOpenQueued = false;
            runDeferredFileOpen();
        });
    }
}

void EditorMainWindow::runDeferredFileOpen()
{
    if (m_deferredOpenPath.isEmpty() || m_host->lockCount() > 0 || m_api->needToWaitAutoSyncDone())
        return;
    const QString path = std::exchange(m_deferredOpenPath, QString());
    m_api->setFileOpenRequestFlag(false);
    fileOpen(path);
}

bool EditorMainWindow::hasSettled() const
{
    // A plug-in scan is part of the start-up until it ends; one that could
    // not run waits for the musician with its reason.
    const auto* scan = qobject_cast<const AnalyzeVSTi*>(m_host->panel(OverlayPanel::AnalyzeVSTi));
    const bool scanning = (scan && !scan->isErrorShown()) || m_host->isPending(OverlayPanel::AnalyzeVSTi);
    return !m_host->panel(OverlayPanel::AutoSync) && !m_host->isPending(OverlayPanel::AutoSync)
           && !m_api->needToWaitAutoSyncDone() && m_deferredOpenPath.isEmpty() && !scanning;
}

void EditorMainWindow::modalDialogClosed()
{
    if (m_libraryView)
        m_libraryView->enableKeyboardShortcuts(true);
}

// ---- Panels the user asks for ------------------------------------------------

void EditorMainWindow::fileSetup()
{
    m_host->request(OverlayPanel::Setup, [this](QWidget*) { return new Setup(this); });
}

void EditorMainWindow::helpAbout()
{
    m_host->request(OverlayPanel::About, [this](QWidget*) { return new About(this); });
}

void EditorMainWindow::viewStore()
{
    m_host->request(OverlayPanel::StoreConfirm, [this](QWidget*) { return new StoreConfirm(this); });
}

void EditorMainWindow::closeConfirm(NextActionType action)
{
    if (m_view == 1) {
        m_host->request(OverlayPanel::ExitAnywayConfirm, [this](QWidget*) { return new ExitAnywayConfirm(this); });
        return;
    }
    m_host->request(OverlayPanel::CloseConfirm, [this, action](QWidget*) {
        auto* panel = new CloseConfirm(this, action);
        // An answer that opens the file has taken the path by then; Cancel,
        // Close or a failed save leave nothing for the next Open to find.
        connect(panel, &QObject::destroyed, this, [this] { m_pendingOpenPath.clear(); });
        return panel;
    });
}

void EditorMainWindow::editResetStored()
{
    if (!action(QString::fromUtf8(MenuEditResetStored))->isEnabled() || m_host->lockCount() > 0)
        return;
    m_host->request(OverlayPanel::ResetStoredConfirm, [this](QWidget*) { return new ResetStoredConfirm(this); });
}

void EditorMainWindow::editRestoreHW()
{
    if (!action(QString::fromUtf8(MenuEditRestoreHW))->isEnabled() || m_host->lockCount() > 0)
        return;
    m_host->request(OverlayPanel::RestoreHWConfirm, [this](QWidget*) { return new RestoreHWConfirm(this); });
}

void EditorMainWindow::editResetFactory()
{
    if (!action(QString::fromUtf8(MenuEditResetFactory))->isEnabled() || m_host->lockCount() > 0)
        return;
    m_host->request(OverlayPanel::FactorysetConfirm, [this](QWidget*) { return new FactorysetConfirm(this); });
}

void EditorMainWindow::fileVSTiDatabaseFullScan()
{
    if (!isOsterbyDAW() || m_host->panel(OverlayPanel::AnalyzeVSTi))
        return;
    m_info->initializeDatabase();
    analyzeVSTi();
}

void EditorMainWindow::fileVSTiDatabaseUpdate()
{
    if (!isOsterbyDAW() || m_host->panel(OverlayPanel::AnalyzeVSTi))
        return;
    m_info->clearNotSynthList();
    analyzeVSTi();
}
