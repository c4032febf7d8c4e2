#pragma once
// The library: the fifty templates of the library bank (bank 5, a working
// copy of the current bank) and, once a bank file is opened for import, the
// fifty of the import bank (bank 4). The user rearranges, copies, imports
// and previews templates here, then accepts the library (it replaces the
// current bank and goes to the keyboard) or revokes it. The Edit menu's
// three resets are carried out here too.
//
// The implementation is split by topic: construction, lists and preview
// (EditorLibrary.cpp), accepting, resets and import (EditorLibraryDecide.cpp),
// clipboard, drag and drop and the context menu (EditorLibraryDrag.cpp).

#include "editor/app/LibraryViewFace.h"
#include "editor/app/views/EditorLibraryForm.h"
#include "editor/widgets/CFrame.h"

#include <QPoint>

#include <array>

class CListView;
class CSimpleNotifier;
class EditorWindowServices;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QMouseEvent;
class QShortcut;
class QShowEvent;
class RemoteMemAPI;

namespace zeno {
class Clock;
class ClockTimer;
} // namespace zeno

class EditorLibrary : public CFrame, public LibraryViewFace {
    Q_OBJECT
public:
    static constexpr int TemplateCount = 50;
    static constexpr int LibraryBank = 5;
    static constexpr int ImportBank = 4;
    static constexpr int AutoScrollMs = 100;
    static constexpr int EmulatedPressMs = 100;
    static constexpr int MaxBanks = 128;

    enum EResetMenuItems { ResetNone = 0, ResetStored = 1, ResetHWBackup = 2, ResetFactory = 3 };

    explicit EditorLibrary(EditorWindowServices* window, QWidget* parent = nullptr);
    ~EditorLibrary() override;

    // LibraryViewFace
    QWidget* widget() override { return this; }
    void initializeList() override;
    void updateLibrary() override;
    void setCurrentTemplateNumber(int templ) override;
    void focusList() override;
    bool canCopy() const override { return m_librarySelected; }
    bool canPaste() const override;
    bool canInitialize() const override { return m_librarySelected; }
    void copyTemplate() override;
    void pasteTemplate() override;
    void initializeTemplate() override;
    void importBank() override;
    void resetStoredData(int templ) override;
    void restoreHWBackup(int templ) override;
    void resetFactorySet(int templ) override;
    void enableKeyboardShortcuts(bool enabled) override;
    void updateDAW() override { updatePreview(); }

    int getBankNumber() const { return m_librarySelected ? LibraryBank : ImportBank; }
    bool canEditTemplate() const { return m_librarySelected; }
    bool canNewBank() const;
    bool canImport() const { return canNewBank(); }
    bool canDeleteBank() const { return false; }
    bool isImportFileLoaded() const { return m_importFileLoaded; }

    // The template clipboard document of a template of bank 4 or 5; the
    // caller owns the result.
    QMimeData* createTemplateMimeData(int bank, int templ) const;
    // Writes the document's template (its content, whatever numbers it
    // carries) into the bank at templ. False when it holds no template.
    bool setTemplateMimeData(const QMimeData* data, int bank, int templ);

    const Ui_EditorLibrary& form() const { return m_ui; }
    // The row text of a template: "07  Piano" for template 6 named Piano.
    static QString rowText(int templ, const QString& name);
    // Direction of the drag's auto-scroll: -1 up, 1 down, 0 stopped.
    int autoScrollDirection() const;
    // The clock auto-scroll runs on (null puts the steady clock back).
    void setClock(zeno::Clock* clock);

public slots:
    void updateTemplateList();
    void updateImportTemplateList();
    void updateBankNumber();
    void updatePreview();
    void setSelectedBank(CListView* list);
    void importTemplate();
    void editTemplate(int templ);
    void decide();
    void decide(int templ);
    void decide(EResetMenuItems item);
    void decide(int templ, EResetMenuItems item);
    void revoke();
    void emulateOKPressing();
    void emulateCancelPressing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The preview's watchers fire once per changed value; copying a whole
    // bank into the library while the page is hidden would redraw the preview
    // for each of them, so a hidden page refreshes once when it is shown.
    void previewValueChanged();
    void createNotifiers();
    void connectControls();
    CListView* selectedList() const;
    int selectedRow() const;
    void flashRow(CListView* list, int row);
    void emulatePressing(COnOffButton* key);
    void raiseLibraryEditFlag();
    void resetFrom(int sourceBank, int templ, EResetMenuItems item);
    void previewKnob(int knob, int templ, int bank, bool other, int type, const QString& instrument);

    // Drag and drop (EditorLibraryDrag.cpp).
    struct LocalDrag {
        int bank = -1; // -1: not a drag of this view's
        int row = -1;
    };
    LocalDrag localDrag(const QDropEvent* event) const;
    bool listMouseMove(CListView* list, QMouseEvent* event);
    void startRowDrag(CListView* list, int row, Qt::KeyboardModifiers modifiers);
    bool listDragMove(CListView* list, QDragMoveEvent* event);
    bool listDrop(CListView* list, QDropEvent* event);
    bool listContextMenu(CListView* list, QEvent* event);
    void stepAutoScroll();
    void stopAutoScroll();

    EditorWindowServices* m_window;
    RemoteMemAPI* m_api;
    Ui_EditorLibrary m_ui;

    bool m_librarySelected = true;
    bool m_importFileLoaded = false;
    bool m_templateListReady = true;
    bool m_pasteAllowed = false;
    bool m_previewStale = false; // values changed while the page was hidden

    // Where a drag may start, and the drag this view started.
    QPoint m_pressPosition;
    CListView* m_pressList = nullptr;
    zeno::ClockTimer* m_scrollTimer = nullptr;
    // A key's visible press before its click (Return, Enter, Escape).
    zeno::ClockTimer* m_pressTimer = nullptr;
    COnOffButton* m_pressedKey = nullptr;
    int m_scrollDirection = 0;

    CSimpleNotifier* m_isOnline = nullptr;
    CSimpleNotifier* m_libraryEditFlag = nullptr;
    CSimpleNotifier* m_fileEditFlag = nullptr;
    CSimpleNotifier* m_fileName = nullptr;
    CSimpleNotifier* m_currentTemplateNumber = nullptr;
    std::array<CSimpleNotifier*, TemplateCount> m_templateNames{};
    std::array<CSimpleNotifier*, TemplateCount> m_importNames{};
    QList<QShortcut*> m_shortcuts;
};
