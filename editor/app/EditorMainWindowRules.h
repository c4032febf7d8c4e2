#pragma once
// The main window's rules that need no window: which commands are enabled,
// where a restored or dragged window may stay, and which keyboard a stored
// port name selects.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

// What the enabled state of the commands depends on.
struct MenuInputs {
    int view = 0; // 0 template editor, 1 library, other: no editing commands
    bool libraryAvailable = false;
    bool canSaveBank = false;
    bool canSaveBankAs = false;
    bool canCopy = false;
    bool canPaste = false;
    bool canInitialize = false;
    bool otherHostChosen = false;
    bool online = false;
    bool bankEdited = false;
    bool banks2And3Available = false;
    bool presetBankAvailable = false;
    // The user's steps of the current bank, and whether a panel or a
    // transfer holds the window.
    bool canUndo = false;
    bool canRedo = false;
    bool locked = false;
    // A panel is open: the menu bar is out of reach, and so is every
    // command its shortcut would carry out.
    bool panelOpen = false;
};

struct MenuState {
    bool fileNew = false, fileOpen = false, fileSave = false, fileSaveAs = false;
    bool importTemplate = false, setup = false, vstiDatabase = false;
    bool copy = false, paste = false, initialize = false;
    bool resetStored = false, restoreHW = false, resetFactory = false;
    bool undo = false, redo = false;
    bool operator==(const MenuState&) const = default;
};

MenuState menuState(const MenuInputs& in);

// The stored position of the window, moved so that some of it stays on the
// primary screen's available area (inclusive edges as QRect gives them).
QPoint restoredWindowPosition(QPoint stored, QSize window, const QRect& primaryAvailable);
// True when a screen's available area holds the window's top edge and the
// title strip below it and enough of the window horizontally.
bool windowPlacementAcceptable(const QRect& window, const QList<QRect>& availableAreas);
// Where a dropped window goes when its place is not acceptable: into the
// available area of the screen under the cursor.
QPoint clampedWindowPosition(const QRect& window, const QRect& available);

// Position in names of the stored port name; -1 when it is not there.
int storedPortPosition(const QStringList& names, const QString& stored);
