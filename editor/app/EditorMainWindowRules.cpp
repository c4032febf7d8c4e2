#include "editor/app/EditorMainWindowRules.h"

#include <algorithm>

namespace {
// The title strip that must stay reachable, and how much of the window
// must stay inside horizontally.
constexpr int kTitleStrip = 22;
constexpr int kHorizontalGrip = 11;
constexpr int kRestoreGrip = 19;
} // namespace

MenuState menuState(const MenuInputs& in)
{
    MenuState s;
    if (in.panelOpen)
        return s;
    const bool templ = in.view == 0;
    const bool library = in.view == 1 && in.libraryAvailable;
    s.fileNew = s.fileOpen = s.setup = templ;
    s.fileSave = templ && in.canSaveBank;
    s.fileSaveAs = templ && in.canSaveBankAs;
    s.vstiDatabase = templ && in.otherHostChosen;
    s.importTemplate = library;
    const bool editing = templ || library;
    s.copy = editing && in.canCopy;
    s.paste = editing && in.canPaste;
    s.initialize = editing && in.canInitialize;
    // The reset commands are carried out by the library view: without it
    // there is nothing to carry them out.
    s.resetStored = in.libraryAvailable && (!in.online || in.bankEdited);
    s.restoreHW = in.libraryAvailable && in.banks2And3Available;
    // Without the preset bank there are no factory settings to go back to.
    s.resetFactory = in.libraryAvailable && in.presetBankAvailable;
    // The steps are the current bank's, which only the template editor
    // shows; while a panel or a transfer holds the window, writing old
    // values would mix with what it does.
    s.undo = templ && !in.locked && in.canUndo;
    s.redo = templ && !in.locked && in.canRedo;
    return s;
}

QPoint restoredWindowPosition(QPoint stored, QSize window, const QRect& a)
{
    const int x = std::min(a.right() - kRestoreGrip, std::max(stored.x(), a.left() - (window.width() - 1) + kRestoreGrip));
    const int y = std::min(a.bottom() - kRestoreGrip, std::max(stored.y(), a.top() - (window.height() - 1) + kRestoreGrip));
    return {x, y};
}

bool windowPlacementAcceptable(const QRect& w, const QList<QRect>& areas)
{
    return std::any_of(areas.begin(), areas.end(), [&](const QRect& a) {
        return w.top() >= a.top() && w.top() + kTitleStrip < a.bottom() && w.left() + kHorizontalGrip < a.right()
               && w.right() - kHorizontalGrip > a.left();
    });
}

QPoint clampedWindowPosition(const QRect& w, const QRect& a)
{
    int y = w.top();
    if (y < a.top())
        y = a.top();
    else if (y > a.bottom() - kTitleStrip)
        y = a.bottom() - kTitleStrip;
    int x = w.left();
    if (x < a.left() + kHorizontalGrip - w.width())
        x = a.left() + kHorizontalGrip - w.width();
    else if (x > a.right() - kHorizontalGrip)
        x = a.right() - kHorizontalGrip;
    return {x, y};
}

int storedPortPosition(const QStringList& names, const QString& stored)
{
    return names.indexOf(stored);
}
