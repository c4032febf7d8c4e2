#pragma once
// The library view's form: every widget by object name at its place.
// Written by hand in the shape of a generated form so the view reads like
// its siblings.

#include <array>

class CFrame;
class CListView;
class COnOffButton;
class CText;
class QScrollBar;

struct Ui_EditorLibrary {
    COnOffButton* btnOK = nullptr;
    COnOffButton* btnCancel = nullptr;

    // The library bank (bank 5) and the import bank (bank 4).
    CListView* listTemplate = nullptr;
    QScrollBar* scrollTemplate = nullptr;
    CListView* listImport = nullptr;
    QScrollBar* scrollImport = nullptr;
    CText* txtFileName = nullptr;
    COnOffButton* btnFileOpen = nullptr;
    COnOffButton* btnImport = nullptr;

    // The selected template's instrument and knobs.
    CFrame* framePreview = nullptr;
    CText* txtVSTi = nullptr;
    CText* lblRemote = nullptr;
    // In knob order A1, B1, C1, D1, A2, ..., D3.
    std::array<CText*, 12> txtKnob{};

    void setupUi(CFrame* view);
};
