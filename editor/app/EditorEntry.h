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
    int zoom = 0;      // --zoom PERCENT as the nearest zoom step; 0 when not given
    bool noFileGiven = true;
};
EditorCommandLine parseEditorCommandLine(const QStringList& arguments);

// The editor started again once the application is gone (a new zoom, or the
// first start on a screen that wants another zoom): the same program with
// the same arguments (the toolkit's own included), `file` instead of the
// `startFile` it was started with, and no --zoom (the new zoom is in the
// settings).
struct EditorRestart {
    bool wanted = false;
    QByteArray program;
    QList<QByteArray> arguments; // the program's name first
};
EditorRestart editorRestart(const QString& program, const QStringList& arguments, const QString& startFile,
                            const QString& file);
// Replaces the process with the restart; returns only when that failed.
void execEditorRestart(const EditorRestart& restart);

// The device-pixel scale the toolkit is to start with for a zoom, as its
// environment variable takes it ("1.25").
QByteArray zoomScaleFactor(int percent);

// The whole program: returns the exit code; `restart` (may be null) says
// whether the caller starts the editor again once everything is torn down.
int runEditor(int argc, char** argv, EditorRestart* restart = nullptr);
