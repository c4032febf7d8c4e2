#pragma once
// The editor's questions, each an overlay panel over the main window: the
// save question before quitting, a new file or opening one; the exit
// question of the library view; storing to the keyboard; and the three
// reset questions of the Edit menu.

#include "editor/app/EditorWindowServices.h"
#include "editor/widgets/EditorOverlap.h"

class COnOffButton;
class CSimpleNotifier;
class CText;

// Yes / No / Close question with shortcuts Escape (Close), Return, Enter and
// Y (Yes), N (No).
class YesNoPanel : public EditorOverlap {
    Q_OBJECT
public:
    COnOffButton* yesButton() const { return m_yes; }
    COnOffButton* noButton() const { return m_no; }
    COnOffButton* cancelButton() const { return m_cancel; }
    COnOffButton* closeButton() const { return m_close; }
    QString questionText() const;

protected:
    YesNoPanel(EditorWindowServices* window, const QString& question, bool withCancel, bool confirmation);
    virtual void yes() = 0;
    virtual void no() = 0;
    // Releases a held close lock and closes.
    void finish();

    EditorWindowServices* m_window;
    CText* m_text = nullptr;

private:
    COnOffButton* m_yes = nullptr;
    COnOffButton* m_no = nullptr;
    COnOffButton* m_cancel = nullptr;
    COnOffButton* m_close = nullptr;
};

class CloseConfirm : public YesNoPanel {
    Q_OBJECT
public:
    // action: 0 quit, 1 new file, 2 open file.
    CloseConfirm(EditorWindowServices* window, int action);
    int action() const { return m_action; }

protected:
    void yes() override;
    void no() override;

private:
    void carryOn();
    int m_action;
    CSimpleNotifier* m_fileEdit;
};

class ExitAnywayConfirm : public YesNoPanel {
    Q_OBJECT
public:
    explicit ExitAnywayConfirm(EditorWindowServices* window);

protected:
    void yes() override;
    void no() override;

private:
    CSimpleNotifier* m_fileEdit;
    CSimpleNotifier* m_libraryEdit;
};

class StoreConfirm : public YesNoPanel {
    Q_OBJECT
public:
    explicit StoreConfirm(EditorWindowServices* window);

protected:
    void yes() override;
    void no() override;
};

// OK / Cancel over a skin picture of the question; Escape presses Cancel,
// Return and Enter press OK.
class ResetPanel : public EditorOverlap {
    Q_OBJECT
public:
    COnOffButton* okButton() const { return m_ok; }
    COnOffButton* cancelButton() const { return m_cancel; }
    QString pictureName() const { return m_picture; }

protected:
    ResetPanel(EditorWindowServices* window, const char* picture, void (EditorWindowServices::*confirmed)());

private:
    QString m_picture;
    COnOffButton* m_ok;
    COnOffButton* m_cancel;
};

class ResetStoredConfirm : public ResetPanel {
    Q_OBJECT
public:
    explicit ResetStoredConfirm(EditorWindowServices* window);
};

class RestoreHWConfirm : public ResetPanel {
    Q_OBJECT
public:
    explicit RestoreHWConfirm(EditorWindowServices* window);
};

class FactorysetConfirm : public ResetPanel {
    Q_OBJECT
public:
    explicit FactorysetConfirm(EditorWindowServices* window);
};
