// The template view's form, its bindings as the template and the knob
// change, the knob display texts, the halves, the marks and the Store glow.
#include "TemplateStandInWindow.h"

#include "editor/app/EditorConstants.h"
#include "editor/widgets/CLineEdit.h"
#include "editor/widgets/COnOffButton.h"
#include "editor/widgets/CRadioButton.h"
#include "editor/widgets/CSpinButton.h"
#include "editor/widgets/CText.h"
#include "editor/widgets/CTextSlider.h"
#include "shared/clock/Clock.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using templatetest::StandInWindow;

namespace {

// The view is not shown, so visibility checks use isVisibleTo(view) rather than isVisible.
class TemplateView : public ::testing::Test {
protected:
    TemplateView() { view = window.makeView(); }

    RemoteMemAPI& api() { return *window.api; }
    void setText(int templ, int controller, int parameter, const char* text)
    {
        ASSERT_TRUE(api().setParam(ParamAddress(0, templ, controller, parameter), QString::fromLatin1(text)));
    }
    // An unchanged value is refused by the memory, so the result is checked
    // by reading back.
    void setValue(int templ, int controller, int parameter, long value)
    {
        api().setParam(ParamAddress(0, templ, controller, parameter), value);
        ASSERT_EQ(this->value(templ, controller, parameter), value);
    }
    int value(int templ, int controller, int parameter)
    {
        return api().getParam(ParamAddress(0, templ, controller, parameter)).getCurrentValue();
    }
    // Looks a widget up by object name; null when no child has that name.
    QWidget* child(const char* name) { return view->findChild<QWidget*>(QString::fromLatin1(name)); }

    zeno::ManualClock clock; // outlives the view, whose glow may run on it
    StandInWindow window;
    EditorTemplate* view = nullptr;
};

// Each geometry is relative to the named parent, which is also checked by object name.
TEST_F(TemplateView, WidgetsSitAtTheirPlacesByName)
{
    struct Place {
        const char* name;
        const char* parent;
        QRect geometry;
    };
    const Place places[] = {
        {"txtFileName", "EditorTemplate", {63, 2, 234, 13}},
        {"btnStore", "EditorTemplate", {339, 2, 46, 14}},
        {"btnTemplateNumber", "EditorTemplate", {258, 24, 19, 19}},
        {"editVSTiName", "EditorTemplate", {340, 27, 73, 14}},
        {"frameControllerPanel", "EditorTemplate", {0, 54, 442, 207}},
        {"frameLCD", "frameControllerPanel", {81, 0, 341, 161}},
        {"btnCC", "frameRemoteCC", {36, 0, 19, 18}},
        {"btnKnobC2", "frameLCD", {169, 71, 71, 23}},
        {"txtKnobD3", "frameLCD", {253, 121, 71, 21}},
        {"btnRemotePanel", "frameControllerSetting", {8, 22, 38, 111}},
        {"spinCCNumber", "frameControllerSetting", {325, 38, 19, 18}},
        {"btnMinus64to63", "frameDisplayFormat", {88, 0, 19, 18}},
    };
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Template"));
    EXPECT_EQ(view->size(), QSize(442, 402));
    for (const Place& p : places) {
        QWidget* w = child(p.name);
        ASSERT_NE(w, nullptr) << p.name;
        EXPECT_EQ(w->geometry(), p.geometry) << p.name;
        EXPECT_EQ(w->parentWidget()->objectName(), QString::fromLatin1(p.parent)) << p.name;
    }
    EXPECT_EQ(view->form().editVSTiName->maxLength(), 12);
    EXPECT_EQ(view->form().editTemplateName->font().family(), QStringLiteral("Velmor EBM 10"));
    EXPECT_EQ(view->form().txtKnob[0]->font().family(), QStringLiteral("Velmor EBM 8"));
}

// Template 6 is filled, then index 52 is set to 6. Events are processed so that every control
// rebinds to that template.
TEST_F(TemplateView, SwitchingTheTemplateShowsItsValuesEverywhere)
{
    setText(6, 13, -1, "Seventh");
    setText(6, 15, -1, "AnSyLd");
    setValue(6, 14, -1, 1);
    for (int k = 0; k < 12; ++k) {
        setValue(6, k, 1, 20 + k);
        setText(6, k, 0, "Name");
    }
    // Knob A1's parameter 2 set to 1 selects the -64 to 63 display format.
    setValue(6, 0, 2, 1);

    // The keyboard (or anyone) selects template index 6.
    ASSERT_TRUE(api().setParam(ParamAddress(0, 52, -1, -1), 6L));
    QCoreApplication::processEvents();

    const Ui_EditorTemplate& ui = view->form();
    EXPECT_EQ(ui.txtTemplateNumber->text(), QStringLiteral("Template No:07"));
    EXPECT_EQ(view->getCurrentTemplateNumber(), 6);
    EXPECT_EQ(ui.editTemplateName->text(), QStringLiteral("Seventh"));
    EXPECT_EQ(ui.editVSTiName->text(), QStringLiteral("AnSyLd"));
    EXPECT_TRUE(ui.btnCC->isChecked());
    EXPECT_EQ(ui.txtCCNumber->value(), 20);
    EXPECT_TRUE(ui.btnMinus64to63->isChecked());
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(view->knobText(k), QStringLiteral("CC%1\nName").arg(20 + k, 3, 10, QLatin1Char('0'))) << k;

    // Edits now land in template 6, not 0.
    ui.editTemplateName->setText(QStringLiteral("Renamed"));
    EXPECT_EQ(api().getParamQString(ParamAddress(0, 6, 13, -1)), QStringLiteral("Renamed"));
    EXPECT_EQ(api().getParamQString(ParamAddress(0, 0, 13, -1)), QString());
}

// Knob C2 is controller 6. Clicking the spin's up button writes 34 to that knob only and switches
// the template to CC.
TEST_F(TemplateView, SelectingAKnobMovesTheSettingArea)
{
    setValue(0, 6, 1, 33);
    const Ui_EditorTemplate& ui = view->form();
    ui.btnKnob[6]->click(); // C2
    EXPECT_EQ(view->currentKnob(), 6);
    EXPECT_EQ(ui.txtCCNumber->value(), 33);

    ui.spinCCNumber->upButton()->click();
    EXPECT_EQ(value(0, 6, 1), 34);
    EXPECT_NE(value(0, 0, 1), 34);
    EXPECT_EQ(value(0, 14, -1), 1) << "a use of the CC half chooses CC";

    // Only the selected knob's label is visible and only its text is enabled.
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(ui.lblKnob[size_t(k)]->isVisibleTo(view), k == 6) << k;
        EXPECT_EQ(ui.txtKnob[size_t(k)]->isEnabled(), k == 6) << k;
    }
    EXPECT_EQ(ui.txtKnob[6]->palette().color(QPalette::Active, QPalette::WindowText), QColor(18, 38, 142));
    EXPECT_EQ(ui.txtKnob[6]->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(167, 185, 225));
}

// Knob A1 names Cutoff and B1 names the long release parameter; B1's CC name is fifteen W
// characters.
TEST_F(TemplateView, KnobDisplayTextsFollowHostAndControlType)
{
    window.setDAWName(QStringLiteral("Cantor"));
    view->updateDAW();
    const QString longName = QStringLiteral("WWWWWWWWWWWWWWW");
    setText(0, 15, -1, "AnSyLd");
    setValue(0, 0, 1, 7);
    setText(0, 0, 0, "Volume");
    setValue(0, 1, 1, 99);
    setText(0, 1, 0, "WWWWWWWWWWWWWWW");
    setText(0, 0, 3, "000001069");
    setText(0, 1, 3, "00000106b");
    const QRadioButton* a1 = view->form().btnKnob[0];
    const QRadioButton* b1 = view->form().btnKnob[1];
    CText* b1Text = view->form().txtKnob[1];

    // Control type 0: the parameter's own name; the path as tooltip.
    setValue(0, 14, -1, 0);
    EXPECT_EQ(view->knobText(0), QStringLiteral("Cutoff"));
    EXPECT_EQ(a1->toolTip(), QStringLiteral("Filter - Cutoff"));
    EXPECT_EQ(view->form().txtRemoteControlParameter->text(), QStringLiteral("Filter - Cutoff"));
    // A name too wide for its display is cut to fit and ends in the TrimLabel character.
    const QString release = view->knobText(1);
    EXPECT_TRUE(release.endsWith(QChar(TrimLabel))) << release.toStdString();
    EXPECT_LE(QFontMetrics(b1Text->font()).horizontalAdvance(release), b1Text->width());
    EXPECT_EQ(b1->toolTip(), QStringLiteral("Amplifier Envelope Release"));

    // Control type 1: CC number and the display name, trimmed to the width.
    setValue(0, 14, -1, 1);
    EXPECT_EQ(view->knobText(0), QStringLiteral("CC007\nVolume"));
    // A name that fits gets no tooltip, while a trimmed one gets the full text as its tooltip.
    EXPECT_EQ(a1->toolTip(), QString());
    const QStringList lines = view->knobText(1).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("CC099"));
    EXPECT_TRUE(lines[1].endsWith(QChar(TrimLabel)));
    EXPECT_LE(QFontMetrics(b1Text->font()).horizontalAdvance(lines[1]), b1Text->width());
    EXPECT_EQ(b1->toolTip(), longName);

    // Host Other: the full name, whatever the control type; no remote half.
    window.setDAWName(QString::fromLatin1(OtherDAW));
    setValue(0, 14, -1, 0);
    view->updateDAW();
    EXPECT_EQ(view->knobText(1), QStringLiteral("CC099\n") + longName);
    EXPECT_FALSE(view->form().btnRemote->isVisibleTo(view));
    EXPECT_FALSE(view->form().editVSTiName->isVisibleTo(view));
    EXPECT_FALSE(view->form().btnVSTiName->isVisibleTo(view));
    EXPECT_TRUE(view->form().lblCC->isVisibleTo(view));
}

TEST_F(TemplateView, UnknownInstrumentGivesEmptyNames)
{
    window.setDAWName(QStringLiteral("Cantor"));
    view->updateDAW();
    // An instrument the database does not know names none of its own parameters.
    setText(0, 15, -1, "Nobody");
    setText(0, 0, 3, "000001069");
    setValue(0, 14, -1, 0);
    EXPECT_EQ(view->knobText(0), QString());
    EXPECT_EQ(view->form().txtRemoteControlParameter->text(), QString());
    // A track control is named whatever the instrument.
    setText(0, 0, 3, "100000401");
    EXPECT_EQ(view->knobText(0), QStringLiteral("Volume"));
}

TEST_F(TemplateView, TabsAndControlTypeButtonsShowTheChosenHalf)
{
    window.setDAWName(QStringLiteral("Cantor"));
    view->updateDAW();
    const Ui_EditorTemplate& ui = view->form();
    // Each panel tab writes the control type: CC gives 1 and Remote gives 0.
    ui.btnCCPanel->click();
    EXPECT_EQ(value(0, 14, -1), 1);
    EXPECT_TRUE(ui.lblCC->isVisibleTo(view));
    EXPECT_FALSE(ui.lblRemote->isVisibleTo(view));
    EXPECT_TRUE(ui.btnVSTiName->isVisibleTo(view));
    ui.btnRemotePanel->click();
    EXPECT_EQ(value(0, 14, -1), 0);
    EXPECT_TRUE(ui.lblRemote->isVisibleTo(view));
    EXPECT_FALSE(ui.lblCC->isVisibleTo(view));
}

TEST_F(TemplateView, MarksFollowFlagsOnLineAndOffLine)
{
    const Ui_EditorTemplate& ui = view->form();
    struct Case {
        long online;
        long bankEdited;
        bool store;
        bool bankMark;
    };
    // Store and its glow stay visible unless the device is on line with no bank edit. The bank
    // mark shows only when on line and edited.
    const Case cases[] = {{0, 0, true, false}, {0, 1, true, false}, {1, 0, false, false}, {1, 1, true, true}};
    for (const Case& c : cases) {
        // ParamAddress(-6, ...) is the bank-edited flag; it is read back because an unchanged
        // value is refused.
        api().setParam(ParamAddress(-6, -1, -1, -1), c.bankEdited);
        ASSERT_EQ(api().getParam(ParamAddress(-6, -1, -1, -1)).getCurrentValue(), c.bankEdited);
        api().setONLINEstate(c.online);
        view->updateBankEditFlag();
        EXPECT_EQ(ui.btnStore->isVisibleTo(view), c.store) << c.online << c.bankEdited;
        EXPECT_EQ(ui.lblStoreFlash->isVisibleTo(view), c.store) << c.online << c.bankEdited;
        EXPECT_EQ(ui.lblBankEditFlag->isVisibleTo(view), c.bankMark) << c.online << c.bankEdited;
    }

    const int menuUpdates = window.menuUpdates;
    ASSERT_TRUE(api().setParam(ParamAddress(-3, -1, -1, -1), 1L));
    EXPECT_TRUE(ui.lblFileEditFlag->isVisibleTo(view));
    EXPECT_GT(window.menuUpdates, menuUpdates);
    ASSERT_TRUE(api().setParam(ParamAddress(-3, -1, -1, -1), 0L));
    EXPECT_FALSE(ui.lblFileEditFlag->isVisibleTo(view));

    // Only the file's base name is shown.
    ASSERT_TRUE(api().setParam(ParamAddress(-4, -1, -1, -1), QStringLiteral("/some/folder/live set.X5R")));
    EXPECT_EQ(ui.txtFileName->text(), QStringLiteral("live set.X5R"));
}

// The view's glow is driven by the manual clock, one step per 100 ms over a 20-step cycle. The
// loop checks that 99 ms leaves the step unchanged and that 1 ms more moves it on.
TEST_F(TemplateView, StoreGlowStepsOnTheDrivenClock)
{
    view->setClock(&clock);
    QLabel* glow = view->form().lblStoreFlash;
    const QImage full = view->storeGlowPicture(0).toImage();
    // A pixel the glow picture shows, and one it leaves transparent.
    QPoint lit(-1, -1), clear(-1, -1);
    for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x) {
            const int alpha = full.pixelColor(x, y).alpha();
            if (alpha > 0 && lit.x() < 0)
                lit = {x, y};
            if (alpha == 0 && clear.x() < 0)
                clear = {x, y};
        }
    ASSERT_GE(lit.x(), 0);
    ASSERT_GE(clear.x(), 0);

    // Step -> opacity of the picture shown (-1: nothing shown).
    const int expected[20] = {full.pixelColor(lit).alpha(), 209, 186, 162, 139, 116, 93, 69, 46, 23,
                              -1, 23, 46, 69, 93, 116, 139, 162, 186, 209};
    for (int step = 1; step <= 20; ++step) {
        clock.advanceMs(99);
        EXPECT_EQ(view->storeGlowStep(), step - 1) << "before the 100 ms are up";
        clock.advanceMs(1);
        const int shown = step % 20;
        ASSERT_EQ(view->storeGlowStep(), shown);
        const QPixmap picture = glow->pixmap();
        if (expected[shown] < 0) {
            EXPECT_TRUE(picture.isNull()) << shown;
            continue;
        }
        ASSERT_FALSE(picture.isNull()) << shown;
        const QImage image = picture.toImage();
        EXPECT_EQ(image.pixelColor(lit).alpha(), expected[shown]) << shown;
        EXPECT_EQ(image.pixelColor(clear).alpha(), 0) << shown;
    }
}

} // namespace
