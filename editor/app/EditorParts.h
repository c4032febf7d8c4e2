#pragma once
// The pieces the main window is assembled from: its template view and the
// panels it raises by itself about the keyboard. The window makes them
// through these factories, so that it can be tested with stand-ins and each
// piece on its own; defaultEditorParts() gives the editor's real ones.

#include <QString>
#include <QWidget>

#include <functional>

class EditorWindowServices;

// What the window asks of its template view.
class TemplateViewFace {
public:
    virtual ~TemplateViewFace() = default;
    virtual QWidget* widget() = 0;

    virtual void initializeEditBuffer() = 0;
    virtual void initializeInitialTemplate() = 0;
    // Both true when the bank was written.
    virtual bool saveBank() = 0;
    virtual bool saveBankAs() = 0;
    virtual bool canSaveBank() const = 0;
    virtual bool canSaveBankAs() const = 0;
    virtual bool canCopy() const = 0;
    virtual bool canPaste() const = 0;
    virtual bool canInitialize() const = 0;
    virtual void copyKnob() = 0;
    virtual void pasteKnob() = 0;
    virtual void initializeTemplate() = 0;
    virtual int getCurrentTemplateNumber() const = 0;
    virtual void focusKnob() = 0;
    // The host choice or the plug-in database changed.
    virtual void updateDAW() = 0;
};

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
