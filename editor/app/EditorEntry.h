#pragma once
// Starting the editor: the application object, the command line, the one
// editor per user that owns the keyboard's ports, the snapshot mode, and the
// order in which everything is torn down.

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "editor/app/InstanceChannel.h"

class EditorMainWindow;

// Discards every message of the toolkit: the editor writes nothing to a
// console.
void doNotOutputMessage(QtMsgType type, const QMessageLogContext& context, const QString& message);

class CApplication : public QApplication {
    Q_OBJECT
public:
    CApplication(int& argc, char** argv);
    // The window file-open events go to; null before it exists.
    void setMainWindow(EditorMainWindow* window);
    // Brings the window back and gives it the file (a desktop or a second
    // start asked for it). False when there is no window yet.
    bool openFile(const QString& path);

protected:
    bool event(QEvent* event) override;

private:
    QPointer<EditorMainWindow> m_window;
};

// Brings the window back if minimised, activates it and gives it the file
// (empty: only shows it).
void bringWindowWithFile(EditorMainWindow* window, const QString& path);

struct EditorCommandLine {
    QString file;      // the bank file to open, empty when none
    QString snapshot;  // --snapshot FILE
    bool noFileGiven = true;
};
EditorCommandLine parseEditorCommandLine(const QStringList& arguments);

// The whole program: returns the exit code.
int runEditor(int argc, char** argv);
