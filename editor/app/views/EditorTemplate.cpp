/*
 * Shows and edits one template of bank 0: its number, name and instrument, a panel of twelve knob
 * texts, and a setting area for one knob with a remote half and a CC half. The constructor's order
 * matters: the form comes first, then the watchers that take its frames as parents, then the knob
 * arrays and connections, and the glow pictures before the timer that shows them. Watchers named
 * by memory address call the update methods when their values change. A change of template or knob
 * points the frames, and the watchers under them, at the new one. Knob texts are rebuilt from the
 * shown template's parameters, unless a hold defers them.
 */
#include "editor/app/views/EditorTemplate.h"

#include "editor/app/EditorConstants.h"
#include "editor/app/EditorText.h"
#include "editor/app/EditorWindowServices.h"
#include "editor/memory/MemBinding.h"
#include "editor/memory/RemoteMemAPI.h"
#include "editor/vstidb/VSTiInfo.h"
#include "editor/widgets/CLineEdit.h"
#include "editor/widgets/COnOffButton.h"
#include "editor/widgets/CRadioButton.h"
#include "editor/widgets/CSimpleNotifier.h"
#include "editor/widgets/CSpinButton.h"
#include "editor/widgets/CText.h"
#include "editor/widgets/CTextSlider.h"
#include "editor/widgets/skin/Skin.h"
#include "shared/clock/ClockTimer.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

EditorTemplate::EditorTemplate(EditorWindowServices* window, QWidget* parent)
    : CFrame(parent), m_window(window), m_api(window ? window->memAPI() : nullptr)
{
    // 1. The form, with the skin's bitmap fonts at their pixel sizes.
    m_ui.setupUi(this);
    adjustFont(this);

    // 2. Start-up visibility.
    m_ui.btnVSTiName->hide();
    // Knob 0 starts with the selected look: its text is enabled, and its frame is the only one
    // left visible.
    m_ui.txtKnob[0]->setEnabled(true);
    for (int k = 1; k < KnobCount; ++k)
        m_ui.lblKnob[size_t(k)]->hide();
    m_ui.lblCC->hide();

    // 3.-4.
    createNotifiers();
    // Copied from the form so that the later loops work by knob index alone.
    for (int k = 0; k < KnobCount; ++k) {
        m_knobFrame[size_t(k)] = m_ui.lblKnob[size_t(k)];
        m_knobText[size_t(k)] = m_ui.txtKnob[size_t(k)];
        m_knobButton[size_t(k)] = m_ui.btnKnob[size_t(k)];
    }

    // 5.
    connectControls();
    for (QAbstractButton* button : m_knobButton)
        button->installEventFilter(this);
    setAcceptDrops(true);

    // 6.-7.
    prepareStoreGlow();
    // A null clock means the steady clock; this creates the glow timer and starts it.
    setClock(nullptr);
}

EditorTemplate::~EditorTemplate() = default;

void EditorTemplate::createNotifiers()
{
    auto notifier = [this](const char* address) { return new CSimpleNotifier(QString::fromLatin1(address), this); };
    m_fileEditFlag = notifier("fileEditFlag");
    // A file edit changes which menu entries apply, as well as the mark.
    connect(m_fileEditFlag, &CSimpleNotifier::update, this, [this] {
        if (m_window)
            m_window->updatesMenuEnabled();
        updateFileEditFlag();
    });
    m_bankEditFlag = notifier("bankEditFlag");
    connect(m_bankEditFlag, &CSimpleNotifier::update, this, &EditorTemplate::updateBankEditFlag);
    // Both flags feed one method, because whether the bank mark and the store key show depends on
    // being online as well as on the edit.
    m_isOnline = notifier("isOnline");
    connect(m_isOnline, &CSimpleNotifier::update, this, &EditorTemplate::updateBankEditFlag);
    m_fileName = notifier("fileName");
    connect(m_fileName, &CSimpleNotifier::update, this, &EditorTemplate::updateFileName);

    // A reader the template pop-up walks through the templates; it is not
    // below the view's panels, so template moves leave it alone.
    m_templateName = notifier("templateName");

    // The knob panel's watchers follow the shown template with it.
    m_controlType = new CSimpleNotifier(QStringLiteral("controlType"), m_ui.frameControllerPanel);
    connect(m_controlType, &CSimpleNotifier::update, this, &EditorTemplate::updateLCDDisplay);
    // Named without a knob, so that it follows the setting area's knob.
    m_remoteNumber = new CSimpleNotifier(QStringLiteral("remoteNumber"), m_ui.frameControllerSetting);
    connect(m_remoteNumber, &CSimpleNotifier::update, this, &EditorTemplate::updateRemoteControlParameter);
    // Three watchers per knob, on the remote number, the CC number and the display name, each
    // redrawing the whole panel when it changes.
    for (const char* knob : TemplateKnobNames) {
        for (const char* what : {"/remoteNumber", "/ccNumber", "/displayName"}) {
            auto* n = new CSimpleNotifier(QStringLiteral("knob") + QLatin1String(knob) + QLatin1String(what),
                                          m_ui.frameControllerPanel);
            connect(n, &CSimpleNotifier::update, this, &EditorTemplate::updateLCDDisplay);
        }
    }

    // Bound with the rest of the view by the window, always in bank 0.
    assignBank(m_templateName, 0);
}

void EditorTemplate::connectControls()
{
    connect(m_ui.btnLibrary, &QAbstractButton::clicked, this, [this] {
        if (m_window)
            m_window->viewLibrary();
    });
    connect(m_ui.btnStore, &QAbstractButton::clicked, this, [this] {
        if (m_window)
            m_window->viewStore();
    });
    connect(m_ui.btnTemplateNumber, &QAbstractSlider::valueChanged, this,
            qOverload<int>(&EditorTemplate::updateTemplateNumber));
    // Called once by hand, because valueChanged reports only later changes and the fields and
    // frames must follow the starting template too.
    updateTemplateNumber(m_ui.btnTemplateNumber->value());
    connect(m_ui.editVSTiName, &QLineEdit::textChanged, this, &EditorTemplate::updateVSTiName);
    connect(m_ui.btnRemote, &QAbstractButton::toggled, this, &EditorTemplate::selectRemoteCC);
    connect(m_ui.btnCC, &QAbstractButton::toggled, this, &EditorTemplate::selectRemoteCC);
    for (QRadioButton* button : m_ui.btnKnob)
        connect(button, &QAbstractButton::toggled, this, &EditorTemplate::selectKnob);
    connect(m_ui.btnTemplate, &QAbstractButton::clicked, this, &EditorTemplate::popupTemplate);
    connect(m_ui.btnVSTiName, &QAbstractButton::clicked, this, &EditorTemplate::popupVSTiName);
    connect(m_ui.btnRemoteControlParameter, &QAbstractButton::clicked, this,
            [this] { popupRemoteControlParameter(); });
    connect(m_ui.btnCCNumberAndDisplayName, &QAbstractButton::clicked, this,
            [this] { popupCCNumberAndDisplayName(); });

    // The tabs stand for their halves' radio buttons.
    connect(m_ui.btnRemotePanel, &QAbstractButton::clicked, m_ui.btnRemote, &QAbstractButton::click);
    connect(m_ui.btnCCPanel, &QAbstractButton::clicked, m_ui.btnCC, &QAbstractButton::click);

    // Any use of the CC half chooses CC for the template. The number
    // controls change their value from memory as well, so their use is
    // taken from the user's own input: a press on a spin half, a press or
    // the wheel on the slider.
    connect(m_ui.spinCCNumber->upButton(), &QAbstractButton::pressed, this, &EditorTemplate::clickCC);
    connect(m_ui.spinCCNumber->downButton(), &QAbstractButton::pressed, this, &EditorTemplate::clickCC);
    m_ui.spinCCNumber->installEventFilter(this);
    m_ui.txtCCNumber->installEventFilter(this);
    connect(m_ui.editDisplayName, &CLineEdit::edited, this, &EditorTemplate::clickCC);
    connect(m_ui.btn0to127, &QAbstractButton::clicked, this, &EditorTemplate::clickCC);
    connect(m_ui.btnMinus64to63, &QAbstractButton::clicked, this, &EditorTemplate::clickCC);
}

// Clicks only when CC is not already chosen, so toggled fires just on a real change.
void EditorTemplate::clickCC()
{
    if (!m_ui.btnCC->isChecked())
        m_ui.btnCC->click();
}

// The template the knob panel's watcher is bound to, which updateTemplateNumber sets through the
// panel; the LCD texts read this one.
int EditorTemplate::shownTemplate() const
{
    return m_controlType->getTemplateNumber();
}

int EditorTemplate::getCurrentTemplateNumber() const
{
    return m_ui.btnTemplateNumber->value();
}

bool EditorTemplate::isOtherDAW() const
{
    // With no window, the view also behaves as Other DAW.
    return !m_window || m_window->dawName() == QLatin1String(OtherDAW);
}

QString EditorTemplate::currentInstrument() const
{
    VSTiInfo* info = m_window ? m_window->vstiInfo() : nullptr;
    // Turns the extension name in the VSTi field into the instrument name the parameter lookups
    // use; it is empty without a window or VSTi database.
    return info ? info->getVSTiNameFromVSTiExtensionName(m_ui.editVSTiName->text()) : QString();
}

// ---- Template and knob -------------------------------------------------------

void EditorTemplate::updateTemplateNumber()
{
    updateTemplateNumber(m_ui.btnTemplateNumber->value());
}

void EditorTemplate::updateTemplateNumber(int templ)
{
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    // The caption counts from one: template 6 reads Template No:07. The name fields and both
    // frames then follow the new template.
    m_ui.txtTemplateNumber->setText(QString::asprintf("Template No:%02d", templ + 1));
    assignTemplate(m_ui.editTemplateName, templ);
    assignTemplate(m_ui.editVSTiName, templ);
    assignTemplate(m_ui.frameControllerPanel, templ);
    assignTemplate(m_ui.frameControllerSetting, templ);
}

// The first checked button gives the knob; if none is checked, the previous knob stays. Only the
// selected knob shows its frame and has its text enabled. Each frame is put under its text and its
// button is raised above both, so the buttons keep taking clicks. Last, the setting area is bound
// to the knob.
void EditorTemplate::selectKnob()
{
    for (int k = 0; k < KnobCount; ++k) {
        if (m_knobButton[size_t(k)]->isChecked()) {
            m_currentKnob = k;
            break;
        }
    }
    for (int k = 0; k < KnobCount; ++k) {
        const bool selected = k == m_currentKnob;
        m_knobFrame[size_t(k)]->setVisible(selected);
        m_knobText[size_t(k)]->setEnabled(selected);
        m_knobFrame[size_t(k)]->stackUnder(m_knobText[size_t(k)]);
        m_knobButton[size_t(k)]->raise();
    }
    assignController(m_ui.frameControllerSetting, m_currentKnob);
}

void EditorTemplate::showKnob(int knob)
{
    // The buttons are exclusive: checking one selects its knob.
    if (knob >= 0 && knob < KnobCount)
        m_knobButton[size_t(knob)]->setChecked(true);
}

void EditorTemplate::focusKnob()
{
    if (m_currentKnob >= 0 && m_currentKnob < KnobCount)
        m_knobButton[size_t(m_currentKnob)]->setFocus(Qt::OtherFocusReason);
}

// ---- Remote and CC halves ----------------------------------------------------

void EditorTemplate::selectRemoteCC()
{
    // With Other DAW, the remote choice disappears and only the CC label shows; otherwise each
    // label follows its radio button. The tabs are repainted in both cases.
    if (isOtherDAW()) {
        m_ui.btnRemote->hide();
        m_ui.btnCC->hide();
        m_ui.lblRemote->hide();
        m_ui.btnRemotePanel->hide();
        m_ui.btnCCPanel->hide();
        m_ui.lblCC->show();
    } else {
        m_ui.lblRemote->setVisible(m_ui.btnRemote->isChecked());
        m_ui.lblCC->setVisible(m_ui.btnCC->isChecked());
    }
    m_ui.btnRemotePanel->update();
    m_ui.btnCCPanel->update();
}

void EditorTemplate::disableRemoteGUI()
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui.btnRemote, m_ui.btnCC, m_ui.lblRemote, m_ui.btnRemotePanel,
                                                      m_ui.btnCCPanel, m_ui.txtRemoteControlParameter,
                                                      m_ui.btnRemoteControlParameter, m_ui.editVSTiName})
        w->hide();
    m_ui.lblCC->show();
}

void EditorTemplate::enableRemoteGUI()
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui.btnRemote, m_ui.btnCC, m_ui.btnRemotePanel,
                                                      m_ui.btnCCPanel, m_ui.txtRemoteControlParameter,
                                                      m_ui.btnRemoteControlParameter, m_ui.editVSTiName})
        w->show();
    m_ui.lblRemote->setVisible(m_ui.btnRemote->isChecked());
    m_ui.lblCC->setVisible(m_ui.btnCC->isChecked());
}

void EditorTemplate::updateDAW()
{
    VSTiInfo* info = m_window ? m_window->vstiInfo() : nullptr;
    const bool other = isOtherDAW();
    // The VSTi pop-up key shows only with a non-empty VSTi list and a DAW other than Other. The
    // texts are refreshed before the remote controls are shown or hidden.
    m_ui.btnVSTiName->setVisible(info && !info->getVSTiList().isEmpty() && !other);
    updateLCDDisplay();
    updateRemoteControlParameter();
    if (other)
        disableRemoteGUI();
    else
        enableRemoteGUI();
}

void EditorTemplate::updateVSTiName()
{
    updateLCDDisplay();
    updateRemoteControlParameter();
}

// ---- Display texts -----------------------------------------------------------

QString EditorTemplate::knobText(int knob) const
{
    return knob >= 0 && knob < KnobCount ? m_knobText[size_t(knob)]->text() : QString();
}

void EditorTemplate::releaseLCDDisplay()
{
    // Undoes one hold; only the last release redraws, and only if an update arrived in the
    // meantime. With two holds open and three updates between them, the panel is drawn once, at
    // the second release.
    if (--m_lcdHold > 0 || !m_lcdPending)
        return;
    m_lcdPending = false;
    updateLCDDisplay();
}

// While a hold is open, an update only marks the panel as pending. Otherwise the template's
// control type (field 14, no knob) picks each knob's text. With Other DAW it is a CC line and the
// display name. With type 0 it is the last part of the remote parameter's name path, found from
// the knob's field 3 and trimmed to the text's width. With type 1 it is a CC line and the trimmed
// display name. Other types leave the texts as they were.
void EditorTemplate::updateLCDDisplay()
{
    if (!m_api)
        return;
    if (m_lcdHold > 0) {
        m_lcdPending = true;
        return;
    }
    const int templ = shownTemplate();
    const int type = m_api->getParam(ParamAddress(0, templ, 14, -1)).getCurrentValue();
    const bool other = isOtherDAW();
    VSTiInfo* info = m_window ? m_window->vstiInfo() : nullptr;
    const QString instrument = currentInstrument();
    for (int k = 0; k < KnobCount; ++k) {
        CText* text = m_knobText[size_t(k)];
        QAbstractButton* button = m_knobButton[size_t(k)];
        const int cc = m_api->getParam(ParamAddress(0, templ, k, 1)).getCurrentValue();
        const QString displayName = m_api->getParamQString(ParamAddress(0, templ, k, 0));
        // Three digits and a line break: CC number 7 gives CC007 above the name.
        const QString ccLine = QString::asprintf("CC%03d\n", cc);
        if (other) {
            text->setText(ccLine + displayName);
            button->setToolTip(QString());
        } else if (type == 0) {
            const QStringList path =
                info ? info->getParameterName(instrument, m_api->getParamQString(ParamAddress(0, templ, k, 3)))
                     : QStringList();
            const QString shown = path.isEmpty() ? QString() : trimText(text, path.last(), text->width());
            const QString joined = path.join(QStringLiteral(" - "));
            text->setText(shown);
            // The tooltip carries the full path, its parts joined by a dash, only when the text
            // shows less than that.
            button->setToolTip(joined == shown ? QString() : joined);
        } else if (type == 1) {
            const QString shown = trimText(text, displayName, text->width());
            text->setText(ccLine + shown);
            button->setToolTip(shown == displayName ? QString() : displayName);
        }
    }
}

void EditorTemplate::updateRemoteControlParameter()
{
    VSTiInfo* info = m_window ? m_window->vstiInfo() : nullptr;
    // Read through the setting area's watcher, so it is the selected knob's remote id; an id with
    // no known name leaves the text empty.
    const QString id = m_remoteNumber->getMemAPIString();
    const QStringList path = info ? info->getParameterName(currentInstrument(), id) : QStringList();
    m_ui.txtRemoteControlParameter->setText(path.join(QStringLiteral(" - ")));
}

// ---- Marks and glow ------------------------------------------------------------

void EditorTemplate::updateFileName()
{
    // Only the file's name is shown, without its folder.
    m_ui.txtFileName->setText(QFileInfo(m_fileName->getMemAPIString()).fileName());
}

void EditorTemplate::updateFileEditFlag()
{
    m_ui.lblFileEditFlag->setVisible(m_fileEditFlag->getMemAPICurrentValue() != 0);
}

void EditorTemplate::updateBankEditFlag()
{
    // Online, the bank mark, the store glow and the store key show only while the bank is edited.
    // Offline, the mark is hidden and the glow and the key always show.
    if (m_isOnline->getMemAPICurrentValue() != 0) {
        const bool edited = m_bankEditFlag->getMemAPICurrentValue() != 0;
        m_ui.lblBankEditFlag->setVisible(edited);
        m_ui.lblStoreFlash->setVisible(edited);
        m_ui.btnStore->setVisible(edited);
    } else {
        m_ui.lblBankEditFlag->hide();
        m_ui.lblStoreFlash->show();
        m_ui.btnStore->show();
    }
}

void EditorTemplate::prepareStoreGlow()
{
    m_glow = Skin::pixmap(QStringLiteral("glow.store"));
    // Makes nine faded copies of the glow: every pixel that is not fully clear gets the same
    // alpha, so k = 1 gives 23, k = 5 gives 116 and k = 9 gives 209. Clear pixels stay clear.
    const QImage source = m_glow.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int k = 1; k <= 9; ++k) {
        // Opacity floor(256 k / 11) / 255 wherever the picture shows at all.
        const int grey = 256 * k / 11;
        QImage faded = source;
        for (int y = 0; y < faded.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(faded.scanLine(y));
            for (int x = 0; x < faded.width(); ++x) {
                if (qAlpha(line[x]) != 0)
                    line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), grey);
            }
        }
        QPixmap pixmap = QPixmap::fromImage(faded);
        // Keeps the original's pixel ratio so the copies draw at the same size.
        pixmap.setDevicePixelRatio(m_glow.devicePixelRatio());
        m_glowFaded[size_t(k - 1)] = pixmap;
    }
}

QPixmap EditorTemplate::storeGlowPicture(int step) const
{
    // Step 0 is the full glow. Steps 1 to 9 fade down through indexes 8 to 0, step 10 and any step
    // outside 0 to 19 give no picture, and steps 11 to 19 rise again through indexes 0 to 8.
    if (step == 0)
        return m_glow;
    if (step >= 1 && step <= 9)
        return m_glowFaded[size_t(10 - step - 1)];
    if (step >= 11 && step <= 19)
        return m_glowFaded[size_t(step - 10 - 1)];
    return QPixmap();
}

void EditorTemplate::stepStoreGlow()
{
    m_glowStep = (m_glowStep + 1) % GlowSteps;
    const QPixmap picture = storeGlowPicture(m_glowStep);
    // A null picture clears the label, so the glow is off for that step.
    if (picture.isNull())
        m_ui.lblStoreFlash->clear();
    else
        m_ui.lblStoreFlash->setPixmap(picture);
}

void EditorTemplate::setClock(zeno::Clock* clock)
{
    // Replacing the timer ends the old one's ticks; the new timer starts repeating at once.
    delete m_glowTimer;
    m_glowTimer = new zeno::ClockTimer(clock ? *clock : zeno::Clock::steady(), this);
    connect(m_glowTimer, &zeno::ClockTimer::timeout, this, &EditorTemplate::stepStoreGlow);
    m_glowTimer->start(GlowIntervalMs, false);
}

void EditorTemplate::setSaveFileDialog(SaveFileDialog dialog)
{
    m_saveFileDialog = std::move(dialog);
}
