/*
 * Builds the template view's widgets at fixed pixel places over skin pictures.
 * Ui_EditorTemplate::setupUi makes the header line, the template line, the knob panel with twelve
 * knob places in a four-by-three grid, and the setting area for the selected knob. Small helpers
 * create each kind of widget with its object name and geometry. Controls that edit memory get a
 * named address instead of code. Later siblings stack above earlier ones, so each knob's selection
 * button, made last, lies over its frame picture and text.
 */
#include "editor/app/views/EditorTemplateForm.h"
#include "editor/app/views/FormText.h"

#include "editor/app/EditorConstants.h"
#include "editor/widgets/CFrame.h"
#include "editor/widgets/CLineEdit.h"
#include "editor/widgets/COnOffButton.h"
#include "editor/widgets/CRadioButton.h"
#include "editor/widgets/CSpinButton.h"
#include "editor/widgets/CText.h"
#include "editor/widgets/CTextSlider.h"
#include "editor/widgets/skin/Skin.h"

#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionFocusRect>

// Ordered row by row: index k names column letter k % 4 and row k / 4 + 1, so index 6 is "C2". The
// panel builds twelve knobs from this table and the knob arrays.
const char* const TemplateKnobNames[12] = {"A1", "B1", "C1", "D1", "A2", "B2",
                                           "C2", "D2", "A3", "B3", "C3", "D3"};

namespace {

// The knob display draws the knobs; the selection button over each only
// takes the clicks, drops and focus, so it shows nothing but its focus.
class KnobSelectButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    // The whole rectangle counts as a hit, not just the radio indicator, so a click anywhere on a
    // knob's place selects it.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent*) override
    {
        // Without focus nothing is drawn, leaving the display picture and knob text beneath
        // visible.
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setPen(QPen(QColor(18, 38, 142), 1, Qt::DotLine));
        // A dotted outline inset one pixel, with the right and bottom edges pulled in by two so
        // the one-pixel pen stays inside the widget.
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
};

// A click area over a tab picture.
class TransparentButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // Draws nothing, so the tab picture beneath shows through while this button still takes the
    // clicks.
    void paintEvent(QPaintEvent*) override {}
};

QLabel* picture(QWidget* parent, const char* objectName, const char* skinName, const QRect& place)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setGeometry(place);
    label->setPixmap(Skin::pixmap(QString::fromLatin1(skinName)));
    // A picture never takes the mouse, so clicks reach whatever lies under it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Button must provide setCombinedImage; it is used for the spin, on/off and radio buttons here.
template <typename Button>
Button* skinnedButton(QWidget* parent, const char* objectName, const char* skinName, const QRect& place)
{
    auto* button = new Button(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setGeometry(place);
    button->setCombinedImage(Skin::pixmap(QString::fromLatin1(skinName)));
    // Tab focus only: clicking these buttons does not move keyboard focus away from the knob or
    // text being edited.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// Store, Library and the pop-up openers are commands: they light while
// held and do not stay on.
COnOffButton* commandButton(QWidget* parent, const char* objectName, const char* skinName, const QRect& place)
{
    auto* button = skinnedButton<COnOffButton>(parent, objectName, skinName, place);
    // Not checkable, so a click never leaves the button in an on state.
    button->setCheckable(false);
    return button;
}

CText* text(QWidget* parent, const char* objectName, const QRect& place, Qt::Alignment alignment)
{
    auto* label = new CText(parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setGeometry(place);
    label->setAlignment(alignment);
    return label;
}

CLineEdit* lineEdit(QWidget* parent, const char* objectName, const QRect& place)
{
    auto* edit = new CLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setGeometry(place);
    return edit;
}

CFrame* frame(QWidget* parent, const char* objectName, const QRect& place)
{
    auto* f = new CFrame(parent);
    f->setObjectName(QString::fromLatin1(objectName));
    f->setGeometry(place);
    return f;
}

// The knob setting area's values name no knob: they take the knob the area
// is moved to (assignController), while a name such as "knobA1/ccNumber"
// would keep knob A1 whatever knob is selected.
constexpr char SelectedKnobCcNumber[] = "ccNumber";
constexpr char SelectedKnobDisplayName[] = "displayName";
constexpr char SelectedKnobDisplayFormat[] = "displayFormat";

// Knob k sits at column KnobColumnX[k % 4] and row KnobRowY[k / 4]. Columns are 84 pixels apart
// and rows 49, inside frameLCD.
constexpr int KnobColumnX[4] = {1, 85, 169, 253};
constexpr int KnobRowY[3] = {22, 71, 120};
constexpr QSize KnobSize(71, 23);

} // namespace

void Ui_EditorTemplate::setupUi(CFrame* view)
{
    // A name the caller already set is kept; only an unnamed view gets the default.
    if (view->objectName().isEmpty())
        view->setObjectName(QStringLiteral("EditorTemplate"));
    view->resize(442, 402);
    // The skin pictures are laid out in fixed pixels, so the view cannot be resized.
    view->setFixedSize(442, 402);
    view->setBackgroundPixmap(Skin::pixmap(QStringLiteral("view.template.background")));
    view->setFont(skinFont(FontEBM8, 8));

    const QColor lit(220, 220, 220);

    // Header line.
    txtFileName = text(view, "txtFileName", {63, 2, 234, 13}, Qt::AlignLeft | Qt::AlignVCenter);
    setTextColours(txtFileName, lit, lit);
    // The two edit marks and the Store glow are plain pictures. The glow sits one pixel outside
    // the Store button so that its edge shows around it.
    lblBankEditFlag = picture(view, "lblBankEditFlag", "mark.bankEdit", {312, 4, 9, 9});
    lblFileEditFlag = picture(view, "lblFileEditFlag", "mark.fileEdit", {325, 4, 9, 9});
    lblStoreFlash = picture(view, "lblStoreFlash", "glow.store", {338, 1, 48, 16});
    btnStore = commandButton(view, "btnStore", "button.store", {339, 2, 46, 14});
    btnLibrary = commandButton(view, "btnLibrary", "button.library", {390, 2, 46, 14});

    // Template line.
    txtTemplateNumber = text(view, "txtTemplateNumber", {9, 27, 106, 14}, Qt::AlignLeft | Qt::AlignVCenter);
    txtTemplateNumber->setFont(skinFont(FontEBM10, 10));
    setTextColours(txtTemplateNumber, lit, lit);
    editTemplateName = lineEdit(view, "editTemplateName", {118, 27, 135, 14});
    editTemplateName->setFont(skinFont(FontEBM10, 10));
    editTemplateName->setNamedAddress(QStringLiteral("templateName"));
    editTemplateName->setMaxLength(13);
    // Only characters from code 0x20 to 0x7D are accepted, at most 13 of them. The instrument name
    // below starts at 0x21, so it refuses spaces.
    editTemplateName->setValidatorRegExp(QStringLiteral("^[\\x{20}-\\x{7D}]*$"));
    btnTemplateNumber = skinnedButton<CSpinButton>(view, "btnTemplateNumber", "spin.templateNumber",
                                                   {258, 24, 19, 19});
    // The spin button is bound to the current template number, so stepping it changes which
    // template the view shows.
    btnTemplateNumber->setNamedAddress(QStringLiteral("currentTemplateNumber"));
    btnTemplate = commandButton(view, "btnTemplate", "button.popup", {278, 24, 19, 19});
    editVSTiName = lineEdit(view, "editVSTiName", {340, 27, 73, 14});
    editVSTiName->setNamedAddress(QStringLiteral("vstiName"));
    editVSTiName->setMaxLength(12);
    editVSTiName->setValidatorRegExp(QStringLiteral("^[\\x{21}-\\x{7D}]*$"));
    btnVSTiName = commandButton(view, "btnVSTiName", "button.popup", {417, 24, 19, 19});

    // Knob panel.
    frameControllerPanel = frame(view, "frameControllerPanel", {0, 54, 442, 207});
    frameLCD = frame(frameControllerPanel, "frameLCD", {81, 0, 341, 161});
    frameLCD->setBackgroundPixmap(Skin::pixmap(QStringLiteral("template.display")));
    const QPixmap knobFrame = Skin::pixmap(QStringLiteral("knob.frame"));
    for (int k = 0; k < 12; ++k) {
        const QString name = QString::fromLatin1(TemplateKnobNames[k]);
        // For k = 6: 6 % 4 = 2 gives x 169 and 6 / 4 = 1 gives y 71, so knob C2 is at (169, 71)
        // with size 71 by 23.
        const QRect place(QPoint(KnobColumnX[k % 4], KnobRowY[k / 4]), KnobSize);
        auto* lbl = new QLabel(frameLCD);
        lbl->setObjectName(QStringLiteral("lblKnob") + name);
        lbl->setGeometry(place);
        lbl->setPixmap(knobFrame);
        lbl->setAttribute(Qt::WA_TransparentForMouseEvents);
        lblKnob[size_t(k)] = lbl;
        // The text is one pixel lower and two pixels shorter than the knob place. For A1, (1, 22,
        // 71, 23) becomes (1, 23, 71, 21). Its object name is set on the next line.
        auto* txt = text(frameLCD, "", place.translated(0, 1).adjusted(0, 0, 0, -2), Qt::AlignCenter);
        txt->setObjectName(QStringLiteral("txtKnob") + name);
        txt->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The text is disabled and ignores the mouse, so it only shows a value. Clicks, drops and
        // focus all go to the selection button on top of it.
        txt->setEnabled(false);
        setTextColours(txt, QColor(18, 38, 142), QColor(167, 185, 225));
        txtKnob[size_t(k)] = txt;
        auto* btn = new KnobSelectButton(frameLCD);
        btn->setObjectName(QStringLiteral("btnKnob") + name);
        btn->setGeometry(place);
        // All twelve buttons share frameLCD as parent, so checking one unchecks the others.
        btn->setAutoExclusive(true);
        btn->setFocusPolicy(Qt::StrongFocus);
        btn->setAcceptDrops(true);
        btnKnob[size_t(k)] = btn;
    }
    // Knob A1, index 0, is selected at the start.
    btnKnob[0]->setChecked(true);

    frameRemoteCC = frame(frameControllerPanel, "frameRemoteCC", {13, 162, 55, 18});
    btnRemote = skinnedButton<CRadioButton>(frameRemoteCC, "btnRemote", "button.remote", {0, 0, 19, 18});
    // Both buttons write the same control type address. Remote writes 0 and CC writes 1, and
    // Remote starts checked.
    btnRemote->setNamedAddress(QStringLiteral("controlType"));
    btnRemote->setOnValue(0);
    btnRemote->setChecked(true);
    btnCC = skinnedButton<CRadioButton>(frameRemoteCC, "btnCC", "button.cc", {36, 0, 19, 18});
    btnCC->setNamedAddress(QStringLiteral("controlType"));
    btnCC->setOnValue(1);

    // Knob setting area.
    frameControllerSetting = frame(view, "frameControllerSetting", {0, 266, 442, 136});
    lblRemote = picture(frameControllerSetting, "lblRemote", "tab.remote", {8, 22, 38, 106});
    btnRemotePanel = new TransparentButton(frameControllerSetting);
    btnRemotePanel->setObjectName(QStringLiteral("btnRemotePanel"));
    // The click area over the Remote tab, kept out of the focus chain like the CC one below.
    btnRemotePanel->setGeometry(8, 22, 38, 111);
    btnRemotePanel->setFocusPolicy(Qt::NoFocus);
    txtRemoteControlParameter = lineEdit(frameControllerSetting, "txtRemoteControlParameter", {54, 40, 146, 15});
    // Read-only with no context menu, so the remote parameter changes only through the pop-up
    // button beside it.
    txtRemoteControlParameter->setReadOnly(true);
    txtRemoteControlParameter->setContextMenuPolicy(Qt::NoContextMenu);
    btnRemoteControlParameter = commandButton(frameControllerSetting, "btnRemoteControlParameter",
                                                            "button.popup.small", {202, 38, 19, 18});
    lblCC = picture(frameControllerSetting, "lblCC", "tab.cc", {230, 22, 38, 106});
    btnCCPanel = new TransparentButton(frameControllerSetting);
    btnCCPanel->setObjectName(QStringLiteral("btnCCPanel"));
    btnCCPanel->setGeometry(230, 22, 38, 106);
    btnCCPanel->setFocusPolicy(Qt::NoFocus);
    txtCCNumber = new CTextSlider(frameControllerSetting);
    txtCCNumber->setObjectName(QStringLiteral("txtCCNumber"));
    txtCCNumber->setGeometry(278, 40, 44, 15);
    txtCCNumber->setNamedAddress(QString::fromLatin1(SelectedKnobCcNumber));
    // The CC number can be typed directly, up to three characters.
    txtCCNumber->setDirectEdit(true);
    txtCCNumber->setEditMaxLength(3);
    setTextColours(txtCCNumber, lit, lit);
    spinCCNumber = skinnedButton<CSpinButton>(frameControllerSetting, "spinCCNumber", "spin.ccNumber",
                                              {325, 38, 19, 18});
    // The spin and the text slider share one address, so both always show the same CC number.
    spinCCNumber->setNamedAddress(QString::fromLatin1(SelectedKnobCcNumber));
    // A key step or a typed number is a use of the CC half: it chooses CC.
    // The controls hold their undo step around the trigger, so the choice
    // and the number are undone together.
    const std::initializer_list<QAbstractSlider*> numbers{txtCCNumber, spinCCNumber};
    for (QAbstractSlider* number : numbers) {
        // btnCC is the connection's context object, so the connection ends when that button is
        // destroyed.
        QObject::connect(number, &QAbstractSlider::actionTriggered, btnCC, [cc = btnCC] {
            // Clicking only when CC is not already chosen avoids a redundant click on each step.
            if (!cc->isChecked())
                cc->click();
        });
    }
    btnCCNumberAndDisplayName = commandButton(frameControllerSetting, "btnCCNumberAndDisplayName",
                                                            "button.popup.small", {413, 38, 19, 18});
    editDisplayName = lineEdit(frameControllerSetting, "editDisplayName", {277, 74, 123, 15});
    editDisplayName->setNamedAddress(QString::fromLatin1(SelectedKnobDisplayName));
    editDisplayName->setMaxLength(15);
    editDisplayName->setValidatorRegExp(QStringLiteral("^[\\x{20}-\\x{7D}]*$"));
    frameDisplayFormat = frame(frameControllerSetting, "frameDisplayFormat", {325, 110, 107, 18});
    // Display format follows the same pattern: 0-to-127 writes 0 and is checked first,
    // minus-64-to-63 writes 1.
    btn0to127 = skinnedButton<CRadioButton>(frameDisplayFormat, "btn0to127", "button.format0to127", {0, 0, 19, 18});
    btn0to127->setNamedAddress(QString::fromLatin1(SelectedKnobDisplayFormat));
    btn0to127->setOnValue(0);
    btn0to127->setChecked(true);
    btnMinus64to63 = skinnedButton<CRadioButton>(frameDisplayFormat, "btnMinus64to63", "button.formatMinus64to63",
                                                 {88, 0, 19, 18});
    btnMinus64to63->setNamedAddress(QString::fromLatin1(SelectedKnobDisplayFormat));
    btnMinus64to63->setOnValue(1);

    // The halves stack under their tabs' click areas.
    btnRemotePanel->raise();
    btnCCPanel->raise();

    // Only the window title is set here; every other text comes from memory or the skin.
    retranslateUi(view);
}

void Ui_EditorTemplate::retranslateUi(CFrame* view)
{
    view->setWindowTitle(QStringLiteral("Template"));
}
