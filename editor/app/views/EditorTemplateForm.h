#pragma once
// The template editor's form: every widget by object name at its place.
// Written by hand in the shape of a generated form so the view reads like
// its siblings.

#include <array>

class CFrame;
class CLineEdit;
class COnOffButton;
class CRadioButton;
class CSpinButton;
class CText;
class CTextSlider;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;

struct Ui_EditorTemplate {
    // Header line.
    CText* txtFileName = nullptr;
    QLabel* lblBankEditFlag = nullptr;
    QLabel* lblFileEditFlag = nullptr;
    QLabel* lblStoreFlash = nullptr;
    COnOffButton* btnStore = nullptr;
    COnOffButton* btnLibrary = nullptr;

    // Template line.
    CText* txtTemplateNumber = nullptr;
    CLineEdit* editTemplateName = nullptr;
    CSpinButton* btnTemplateNumber = nullptr;
    COnOffButton* btnTemplate = nullptr;
    CLineEdit* editVSTiName = nullptr;
    COnOffButton* btnVSTiName = nullptr;

    // Knob panel.
    CFrame* frameControllerPanel = nullptr;
    CFrame* frameLCD = nullptr;
    CFrame* frameRemoteCC = nullptr;
    CRadioButton* btnRemote = nullptr;
    CRadioButton* btnCC = nullptr;
    // Per knob, in knob order A1, B1, C1, D1, A2, ..., D3.
    std::array<QLabel*, 12> lblKnob{};
    std::array<CText*, 12> txtKnob{};
    std::array<QRadioButton*, 12> btnKnob{};

    // Knob setting area.
    CFrame* frameControllerSetting = nullptr;
    QLabel* lblRemote = nullptr;
    QPushButton* btnRemotePanel = nullptr;
    CLineEdit* txtRemoteControlParameter = nullptr;
    COnOffButton* btnRemoteControlParameter = nullptr;
    QLabel* lblCC = nullptr;
    QPushButton* btnCCPanel = nullptr;
    CTextSlider* txtCCNumber = nullptr;
    CSpinButton* spinCCNumber = nullptr;
    COnOffButton* btnCCNumberAndDisplayName = nullptr;
    CLineEdit* editDisplayName = nullptr;
    CFrame* frameDisplayFormat = nullptr;
    CRadioButton* btn0to127 = nullptr;
    CRadioButton* btnMinus64to63 = nullptr;

    void setupUi(CFrame* view);
    void retranslateUi(CFrame* view);
};

// Knob names in knob order ("A1", "B1", ...).
extern const char* const TemplateKnobNames[12];
