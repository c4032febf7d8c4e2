#pragma once
// A small window for the synchronisation panels: it offers what the panels
// ask of the editor window, finds the keyboards among the memory API's MIDI
// ports as the window does, opens the route to the chosen one when told to
// use it, and notes what it was asked.

#include "editor/app/EditorWindowServices.h"
#include "editor/memory/RemoteMemAPI.h"
#include "editor/midi/KeyboardPortSets.h"
#include "editor/widgets/OverlayHost.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <vector>

namespace synctest {

class SyncStandInWindow : public EditorWindowServices {
public:
    explicit SyncStandInWindow(RemoteMemAPI* api) : m_api(api)
    {
        m_widget.resize(470, 465);
        m_host = new OverlayHost(&m_widget);
    }

    // Shows the window and makes it the active one (shortcuts reach only it).
    bool showActive()
    {
        m_widget.show();
        m_widget.activateWindow();
        return QTest::qWaitForWindowActive(&m_widget);
    }

    // What the panels asked.
    std::vector<int> portIndexCalls;
    int portListUpdates = 0;
    // The route the last setPortIndex opened, or false when it failed.
    bool lastRouteOpened = false;
    int currentPort = 0;

    QWidget* windowWidget() override { return &m_widget; }
    RemoteMemAPI* memAPI() override { return m_api; }
    MemControllerFactory* memFactory() override { return nullptr; }
    VSTiInfo* vstiInfo() override { return nullptr; }
    OverlayHost* overlayHost() override { return m_host; }
    QFont windowFont() const override { return QApplication::font(); }

    int lockCount() const override { return m_host->lockCount(); }
    void windowLock() override { m_host->windowLock(); }
    void windowUnlock() override { m_host->windowUnlock(); }
    void updateWindowSize() override {}
    void updatesMenuEnabled() override {}

    void viewTemplate() override {}
    void viewLibrary() override {}
    void viewStore() override {}
    void editCopy() override {}
    void editPaste() override {}

    void autoSync(bool, bool) override {}
    void storeBank(bool) override {}
    void updatePortInfoList() override
    {
        ++portListUpdates;
        m_sets = findKeyboardPortSets(m_api->getInputPortList(), m_api->getOutputPortList());
    }
    QStringList portNames() const override { return m_sets.names; }
    int portIndex() const override { return currentPort; }
    void setPortIndex(int index) override
    {
        portIndexCalls.push_back(index);
        currentPort = index;
        m_api->deleteMIDIComunicationRoute();
        lastRouteOpened = false;
        if (index > 0 && index <= m_sets.ports.size()) {
            const PortInfo& p = m_sets.ports.at(index - 1);
            lastRouteOpened = m_api->createMIDIComunicationRoute(p.watchInput, p.dataInput, p.output);
        }
    }
    QString getPortName() const override { return m_sets.names.value(currentPort); }
    void setPortName(const QString&) override {}

    QStringList dawList() const override { return {}; }
    QString dawName() const override { return {}; }
    void setDAWName(const QString&) override {}
    bool isOsterbyDAW() const override { return false; }
    void analyzeVSTi() override {}

    QString getWorkingFolder() const override { return {}; }
    void setWorkingFolder(const QString&) override {}
    bool fileSaveBank() override { return false; }
    void executefileNew() override {}
    bool selectFileOpen() override { return false; }
    void closeConfirm(NextActionType) override {}
    void closeWindowConfirmed() override {}

    void resetStoredData() override {}
    void restoreHWBackup() override {}
    void resetFactorySet() override {}

    QMessageBox::StandardButton critical(const QString&, const QString&) override { return QMessageBox::Ok; }
    QMessageBox::StandardButton warning(const QString&, const QString&) override { return QMessageBox::Ok; }
    QMessageBox::StandardButton question(const QString&, const QString&, QMessageBox::StandardButtons) override
    {
        return QMessageBox::No;
    }

private:
    RemoteMemAPI* m_api;
    QWidget m_widget;
    OverlayHost* m_host;
    KeyboardPortSets m_sets;
};

} // namespace synctest
