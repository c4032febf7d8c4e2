#pragma once
// The pieces the main window is assembled from: its template view and the
// panels it raises by itself about the keyboard. The window makes them
// through these factories, so that it can be tested with stand-ins and each
// piece on its own; defaultEditorParts() gives the editor's real ones.

#include <QString>
#include <QWidget>

#include <functional>

#include "editor/app/TemplateViewFace.h"

class EditorWindowServices;

struct EditorParts {
    std::function<TemplateViewFace*(EditorWindowServices* window, QWidget* parent)> templateView;
    // Panels (EditorOverlap) made on the window; the synchronisation panel
    // has the slot activePort(), called when the keyboard shows up while
    // the panel is open.
    std::function<QWidget*(EditorWindowServices* window, bool sendEditorData, bool editBuffersOnly)> autoSync;
    std::function<QWidget*(EditorWindowServices* window)> portNotFound;
    std::function<QWidget*(EditorWindowServices* window, const QString& portName)> portOpenError;
};

// The editor's own view and panels.
EditorParts defaultEditorParts();
