#pragma once
// The pieces the main window is assembled from: its template view and the
// panels it raises by itself about the keyboard. The window makes them
// through these factories, so that it can be tested with stand-ins and each
// piece on its own; defaultEditorParts() gives the editor's real ones.

#include <QString>
#include <QWidget>

#include <QDir>

#include <functional>
#include <memory>

#include "editor/app/LibraryViewFace.h"
#include "editor/app/TemplateViewFace.h"

class EditorWindowServices;
class VSTiInfo;

struct EditorParts {
    std::function<TemplateViewFace*(EditorWindowServices* window, QWidget* parent)> templateView;
    // The library page; without it the library and the resets are not
    // offered.
    std::function<LibraryViewFace*(EditorWindowServices* window, QWidget* parent)> libraryView;
    // Panels (EditorOverlap) made on the window; the synchronisation panel
    // has the slot activePort(), called when the keyboard shows up while
    // the panel is open.
    std::function<QWidget*(EditorWindowServices* window, bool sendEditorData, bool editBuffersOnly)> autoSync;
    std::function<QWidget*(EditorWindowServices* window)> portNotFound;
    std::function<QWidget*(EditorWindowServices* window, const QString& portName)> portOpenError;
    // The plug-in scan panel for a host edition; it has the signal
    // finished(), after which the views refresh their host lists.
    std::function<QWidget*(EditorWindowServices* window, const QString& dawName)> analyzeVSTi;
    // The plug-in database, given the resources, initial and application
    // data folders.
    std::function<std::unique_ptr<VSTiInfo>(const QDir& resources, const QDir& initial, const QDir& appData)>
        vstiInfo;
};

// The editor's own view and panels.
EditorParts defaultEditorParts();
