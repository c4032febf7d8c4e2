#pragma once
// What the editor window offers the views and panels it hosts. The views
// and panels are written against this face, not against the window class,
// so that each can be built and tested on its own (tests give them a
// stand-in window).

#include <QFileDialog>
#include <QFont>
#include <QMessageBox>
#include <QString>
#include <QStringList>

class MemControllerFactory;
class OverlayHost;
class RemoteMemAPI;
class VSTiInfo;
class QWidget;

class EditorWindowServices {
public:
    // What a save question interrupted.
    enum NextActionType { NextActionClose = 0, NextActionNew = 1, NextActionOpen = 2 };

    virtual ~EditorWindowServices() = default;

    // The window itself (parent of panels and message boxes).
    virtual QWidget* windowWidget() = 0;
    virtual RemoteMemAPI* memAPI() = 0;
    virtual MemControllerFactory* memFactory() = 0;
    virtual VSTiInfo* vstiInfo() = 0;
    virtual OverlayHost* overlayHost() = 0;
    // The font the pop-ups and menus use.
    virtual QFont windowFont() const = 0;

    // Number of overlay panels open.
    virtual int lockCount() const = 0;
    virtual void windowLock() = 0;
    virtual void windowUnlock() = 0;
    virtual void updateWindowSize() = 0;
    virtual void updatesMenuEnabled() = 0;

    // Views.
    virtual void viewTemplate() = 0;
    virtual void viewLibrary() = 0;
    virtual void viewStore() = 0;
    virtual void editCopy() = 0;
    virtual void editPaste() = 0;

    // The keyboard.
    virtual void autoSync(bool sendEditorData, bool editBuffersOnly) = 0;
    virtual void storeBank(bool toFlash) = 0;
    virtual void updatePortInfoList() = 0;
    // "Not Assigned" first, then one name per keyboard.
    virtual QStringList portNames() const = 0;
    virtual int portIndex() const = 0;
    virtual void setPortIndex(int index) = 0;
    virtual QString getPortName() const = 0;
    virtual void setPortName(const QString& name) = 0;

    // The host and its plug-ins.
    // OtherDAW first, then the hosts found.
    virtual QStringList dawList() const = 0;
    virtual QString dawName() const = 0;
    virtual void setDAWName(const QString& name) = 0;
    // True when a host other than OtherDAW is chosen.
    virtual bool isOsterbyDAW() const = 0;
    virtual void analyzeVSTi() = 0;

    // Files.
    virtual QString getWorkingFolder() const = 0;
    virtual void setWorkingFolder(const QString& folder) = 0;
    // The platform's open dialog; an empty answer is a cancel.
    virtual QString openFileName(const QString& title, const QString& folder, const QString& filter)
    {
        return QFileDialog::getOpenFileName(windowWidget(), title, folder, filter);
    }
    // True when the bank was saved.
    virtual bool fileSaveBank() = 0;
    virtual void executefileNew() = 0;
    // True when a file was opened.
    virtual bool selectFileOpen() = 0;
    virtual void closeConfirm(NextActionType action) = 0;
    // Closes the window as the user's answer to a question (no second ask).
    virtual void closeWindowConfirmed() = 0;

    // The reset commands, carried out by the library view.
    virtual void resetStoredData() = 0;
    virtual void restoreHWBackup() = 0;
    virtual void resetFactorySet() = 0;

    // Message boxes: stays-on-top is off while one is shown.
    virtual QMessageBox::StandardButton critical(const QString& title, const QString& text) = 0;
    virtual QMessageBox::StandardButton warning(const QString& title, const QString& text) = 0;
    virtual QMessageBox::StandardButton question(const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons) = 0;
};
