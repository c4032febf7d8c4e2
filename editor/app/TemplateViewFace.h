#pragma once
// The window's side of its template view: the view implements it, the window
// calls it.

#include <QWidget>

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
    // The selected knob, whose settings are shown (-1 when the view has
    // none), and choosing it.
    virtual int shownKnob() const { return -1; }
    virtual void showKnob(int /*knob*/) {}
    virtual void focusKnob() = 0;
    // The host choice or the plug-in database changed.
    virtual void updateDAW() = 0;
};
