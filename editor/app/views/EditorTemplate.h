#pragma once
// The template editor: one template of the working bank (bank 0) at a time,
// its name, instrument and control type, and its twelve knobs on a picture
// of the keyboard's display, with the selected knob's settings below.
//
// The controls are bound to memory by name, so editing needs no code here;
// this class moves the bindings when the template or the knob changes, fills
// the pop-up choosers, writes the knob display texts and handles the knob
// clipboard, drag and drop, saving and the Store button's glow.

#include "editor/app/TemplateViewFace.h"
#include "editor/app/views/EditorTemplateForm.h"
#include "editor/widgets/CFrame.h"

#include <QPixmap>
#include <QPoint>
#include <QString>

#include <array>
#include <functional>

class CSimpleNotifier;
class CText;
class QAbstractButton;
class QContextMenuEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QKeyEvent;
class QMouseEvent;
class EditorWindowServices;
class QMimeData;
class RemoteMemAPI;
class VSTiInfo;

namespace zeno {
class Clock;
class ClockTimer;
} // namespace zeno

class EditorTemplate : public CFrame, public TemplateViewFace {
    Q_OBJECT
public:
    static constexpr int KnobCount = 12;
    static constexpr int GlowSteps = 20;
    static constexpr int GlowIntervalMs = 100;

    // Asks for the path to save to: (parent, caption, starting path, filter);
    // an empty answer cancels.
    using SaveFileDialog =
        std::function<QString(QWidget* parent, const QString& caption, const QString& start, const QString& filter)>;

    EditorTemplate(EditorWindowServices* window, QWidget* parent = nullptr);
    ~EditorTemplate() override;

    // TemplateViewFace
    QWidget* widget() override { return this; }
    void initializeEditBuffer() override;
    void initializeInitialTemplate() override;
    bool saveBank() override;
    bool saveBankAs() override;
    bool canSaveBank() const override { return true; }
    bool canSaveBankAs() const override;
    bool canCopy() const override { return true; }
    bool canPaste() const override;
    bool canInitialize() const override { return true; }
    void copyKnob() override;
    void pasteKnob() override;
    void initializeTemplate() override;
    int getCurrentTemplateNumber() const override;
    int shownKnob() const override { return m_currentKnob; }
    void showKnob(int knob) override;
    void focusKnob() override;
    void updateDAW() override;

    // The knob clipboard document of bank 0 at the shown template; the caller
    // owns the result.
    QMimeData* createKnobMimeData(int knob) const;
    void setKnobMimeData(const QMimeData* data, int knob);
    static int getKnobNumberFromKnobMimeData(const QMimeData* data);
    int getKnobNumberFromKnobButton(QWidget* button) const;
    static int getKnobAddressFromNumber(int knob);
    static bool isSameString(const QString* a, const QString* b, bool ignoreCase);
    void enableRemoteGUI();
    void disableRemoteGUI();

    const Ui_EditorTemplate& form() const { return m_ui; }
    int currentKnob() const { return m_currentKnob; }
    int shownTemplate() const;
    int storeGlowStep() const { return m_glowStep; }
    // The picture the Store glow shows at a step (null at step 10).
    QPixmap storeGlowPicture(int step) const;
    // The knob's display text as shown on the display.
    QString knobText(int knob) const;

    // Seams for tests: the save dialog and the clock the glow steps on
    // (null puts the steady clock back).
    void setSaveFileDialog(SaveFileDialog dialog);
    void setClock(zeno::Clock* clock);

public slots:
    void updateTemplateNumber();
    void updateTemplateNumber(int templ);
    void selectRemoteCC();
    void selectKnob();
    void popupTemplate();
    void popupVSTiName();
    void popupRemoteControlParameter(QWidget* anchor = nullptr, const QPoint& offset = QPoint());
    void popupCCNumberAndDisplayName(QWidget* anchor = nullptr, const QPoint& offset = QPoint());
    void updateFileName();
    void updateVSTiName();
    void updateLCDDisplay();
    void updateRemoteControlParameter();
    void updateFileEditFlag();
    void updateBankEditFlag();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;

private:
    // While held, knob display refreshes asked for are done once, when the
    // last hold ends (a bulk change would otherwise redraw the twelve
    // displays for every value it touches).
    void holdLCDDisplay() { ++m_lcdHold; }
    void releaseLCDDisplay();
    void createNotifiers();
    void connectControls();
    void prepareStoreGlow();
    void stepStoreGlow();
    bool isOtherDAW() const;
    QString currentInstrument() const;
    void flashKnob(int knob);
    void clickCC();
    bool writeBankFile(const QString& path);

    // Knob events, by kind.
    bool knobMouseMove(int knob, QMouseEvent* event);
    bool knobDoubleClick(int knob);
    bool knobKeyPress(int knob, QKeyEvent* event);
    bool knobDragEnterOrMove(int knob, QDropEvent* event);
    bool knobDrop(int knob, QDropEvent* event);
    bool knobContextMenu(int knob, QContextMenuEvent* event);
    void startKnobDrag(int knob, Qt::KeyboardModifiers modifiers);
    // The knob a drag of this view's own carries; -1 for any other drag.
    int localDragKnob(const QDropEvent* event) const;

    EditorWindowServices* m_window;
    RemoteMemAPI* m_api;
    Ui_EditorTemplate m_ui;
    int m_currentKnob = 0;
    QPoint m_pressPosition;
    std::array<CText*, KnobCount> m_knobText{};
    std::array<QWidget*, KnobCount> m_knobFrame{};
    std::array<QAbstractButton*, KnobCount> m_knobButton{};

    CSimpleNotifier* m_fileEditFlag = nullptr;
    CSimpleNotifier* m_bankEditFlag = nullptr;
    CSimpleNotifier* m_isOnline = nullptr;
    CSimpleNotifier* m_fileName = nullptr;
    CSimpleNotifier* m_templateName = nullptr;
    CSimpleNotifier* m_controlType = nullptr;
    CSimpleNotifier* m_remoteNumber = nullptr;

    QPixmap m_glow;
    std::array<QPixmap, 9> m_glowFaded;
    int m_glowStep = 0;
    int m_lcdHold = 0;
    bool m_lcdPending = false;
    zeno::ClockTimer* m_glowTimer = nullptr;
    SaveFileDialog m_saveFileDialog;
};
