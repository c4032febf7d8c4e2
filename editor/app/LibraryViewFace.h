#pragma once
// The window's side of its library view: the view implements it, the window
// calls it from its menus and when it shows the view.

#include <QWidget>

class LibraryViewFace {
public:
    virtual ~LibraryViewFace() = default;
    virtual QWidget* widget() = 0;

    // Both lists refreshed and scrolled to the top, the selection previewed.
    virtual void initializeList() = 0;
    virtual void updateLibrary() = 0;
    // Selects the template in the template list and scrolls it into view.
    virtual void setCurrentTemplateNumber(int templ) = 0;
    virtual void focusList() = 0;

    virtual bool canCopy() const = 0;
    virtual bool canPaste() const = 0;
    virtual bool canInitialize() const = 0;
    virtual void copyTemplate() = 0;
    virtual void pasteTemplate() = 0;
    virtual void initializeTemplate() = 0;
    // Asks for a bank file and opens it into the import list.
    virtual void importBank() = 0;

    // The reset commands: the source bank replaces the current bank, then
    // the given template (the list's selection for a negative one) is shown.
    virtual void resetStoredData(int templ) = 0;
    virtual void restoreHWBackup(int templ) = 0;
    virtual void resetFactorySet(int templ) = 0;

    // Return, Enter and Escape are the view's own while no overlay is open.
    virtual void enableKeyboardShortcuts(bool enabled) = 0;
    // The host choice or the plug-in database changed.
    virtual void updateDAW() = 0;
};
