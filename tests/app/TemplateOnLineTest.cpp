// The view on line: the memory API with its real routes over the virtual
// MIDI service, talking to the simulator's keyboard.
#include "TemplateStandInWindow.h"

#include "editor/midi/MIDIBackend.h"
#include "editor/protocol/ComuRouteProvider.h"
#include "editor/widgets/CLineEdit.h"
#include "editor/widgets/CRadioButton.h"
#include "editor/widgets/CSpinButton.h"
#include "editor/widgets/CText.h"
#include "shared/clock/Clock.h"
#include "tests/protocol/KeyboardEmulator.h"
#include "tests/protocol/ProtocolTestSupport.h"

#include <QRadioButton>
#include <QTest>

#include <cstdio>
#include <gtest/gtest.h>

using prototest::hex;
using prototest::waitUntil;
using templatetest::StandInWindow;

namespace {

std::unique_ptr<RemoteMemAPI> routedMemory(zeno::Clock* clock)
{
    auto api = std::make_unique<RemoteMemAPI>();
    api->setRouteProvider(std::make_unique<ComuRouteProvider>(300, clock));
    return api;
}

class TemplateOnLine : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ZenoMIDI::selectBackend(ZenoMIDI::Backend::Virtual); }

    TemplateOnLine()
    {
        VirtualMIDIService::instance().unplugAll();
        keyboard = std::make_unique<KeyboardEmulator>();
        window = std::make_unique<StandInWindow>(routedMemory(&clock));
    }
    ~TemplateOnLine() override
    {
        window.reset();
        keyboard.reset();
    }
    void SetUp() override
    {
        ASSERT_TRUE(window->api->createMIDIComunicationRoute(keyboard->watchInput(), keyboard->dataInput(),
                                                             keyboard->output()));
        view = window->makeView();
        view->show();
        window->api->setONLINEstate(1);
        sentSoFar = receivedUpToMarker().size() + 1; // with the marker
    }

    // What the keyboard heard since the last look, up to a bank-0 edit sent
    // last as a marker: whatever was on its way before has arrived by then.
    std::vector<std::string> receivedUpToMarker()
    {
        const int marker = 0x70 + (++markers % 16);
        // The template selected last: a change message acts on it, and a
        // value of any other template would go as a dump.
        const int shown = int(window->api->getParam(ParamAddress(0, ParamAddress::TemplateCurrentTemplateNumber, -1, -1)).getCurrentValue());
        window->api->setParam(ParamAddress(0, shown, 11, 1), static_cast<long>(marker));
        const KeyboardEmulator::Bytes expected{0xF0, 0x43, 0x10, 0x7F, 0x17, 0x01, 0x1B, 0x18,
                                               static_cast<unsigned char>(marker), 0xF7};
        EXPECT_TRUE(waitUntil([&] {
            const auto got = keyboard->received();
            return !got.empty() && got.back() == expected;
        }));
        std::vector<std::string> out;
        for (const auto& m : keyboard->received())
            out.push_back(hex(m));
        if (!out.empty())
            out.pop_back();
        return out;
    }
    std::vector<std::string> freshUpToMarker()
    {
        const auto all = receivedUpToMarker();
        std::vector<std::string> fresh;
        if (all.size() > sentSoFar)
            fresh.assign(all.begin() + std::ptrdiff_t(sentSoFar), all.end());
        sentSoFar = all.size() + 1;
        return fresh;
    }

    zeno::ManualClock clock; // the watcher's period never passes here
    std::unique_ptr<KeyboardEmulator> keyboard;
    std::unique_ptr<StandInWindow> window;
    EditorTemplate* view = nullptr;
    int markers = 0;
    std::size_t sentSoFar = 0;
};

TEST_F(TemplateOnLine, EditsInTheViewReachTheKeyboardByteExact)
{
    window->api->setParam(ParamAddress(0, 0, 14, -1), 1L);
    window->api->setParam(ParamAddress(0, 0, 5, 1), 0x20L);
    freshUpToMarker();

    const Ui_EditorTemplate& ui = view->form();
    ui.btnKnob[5]->click(); // B2
    ui.spinCCNumber->upButton()->click();
    ui.editDisplayName->setText(QStringLiteral("Bright"));
    // A name goes one character per message, padded with blanks to 15.
    std::vector<std::string> expected{"F0 43 10 7F 17 01 15 18 21 F7"};
    const char* const name = "Bright         ";
    for (int i = 0; i < 15; ++i) {
        char message[40];
        std::snprintf(message, sizeof message, "F0 43 10 7F 17 01 15 %02X %02X F7", 0x09 + i, name[i]);
        expected.emplace_back(message);
    }
    EXPECT_EQ(freshUpToMarker(), expected);
}

TEST_F(TemplateOnLine, NumberSpinSwitchesTheKeyboardsTemplate)
{
    view->form().btnTemplateNumber->upButton()->click();
    EXPECT_EQ(view->form().txtTemplateNumber->text(), QStringLiteral("Template No:02"));
    EXPECT_EQ(freshUpToMarker(), std::vector<std::string>{"F0 43 10 7F 17 01 20 00 01 F7"});
    EXPECT_EQ(keyboard->keyboard().currentTemplate(), 1);
}

} // namespace

// A musician types a name, then the template changes under the field (the
// number spin's wheel, or the keyboard) before the field is left.
class TemplateOnLineFields : public TemplateOnLine {
protected:
    void SetUp() override
    {
        TemplateOnLine::SetUp();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view));
    }
    QString name(int templ) { return window->api->getParamQString(ParamAddress(0, templ, 13, -1)); }
    void typeInto(CLineEdit* field, const char* text)
    {
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(text));
    }
};

TEST_F(TemplateOnLineFields, ANameTypedBeforeTheTemplateChangesStaysInItsTemplate)
{
    struct Case {
        const char* typed; // empty: the field is only visited
        const char* first;
        bool keyboardSelects; // the keyboard changes the template, not the spin
    } const cases[] = {
        {"Bass", "Bass", false},
        {"Bass", "Bass", true},
        {"", "Piano", false},
    };
    const Ui_EditorTemplate& ui = view->form();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "typed '" << c.typed << "' keyboard " << c.keyboardSelects);
        window->api->setParam(ParamAddress(0, 52, -1, -1), 0L);
        window->api->setParam(ParamAddress(0, 0, 13, -1), QStringLiteral("Piano"));
        window->api->setParam(ParamAddress(0, 1, 13, -1), QStringLiteral("Organ"));
        freshUpToMarker();
        ASSERT_EQ(ui.editTemplateName->text(), QStringLiteral("Piano"));

        typeInto(ui.editTemplateName, c.typed);
        if (c.keyboardSelects)
            keyboard->selectTemplate(1);
        else
            ui.btnTemplateNumber->upButton()->click();
        ASSERT_TRUE(waitUntil([&] { return ui.txtTemplateNumber->text() == QStringLiteral("Template No:02"); }));
        EXPECT_EQ(ui.editTemplateName->text(), QStringLiteral("Organ"));
        ui.btnKnob[0]->setFocus(Qt::MouseFocusReason);
        ui.btnKnob[0]->click();

        EXPECT_EQ(name(0), QString::fromLatin1(c.first));
        EXPECT_EQ(name(1), QStringLiteral("Organ")) << "nothing typed for template 1 reached template 2";
        for (const std::string& sent : freshUpToMarker()) {
            // The name of the template shown (template 2) was never sent.
            EXPECT_NE(sent.substr(0, 20), "F0 43 10 7F 17 01 00") << sent;
        }
    }
}

TEST_F(TemplateOnLineFields, OnlyAChangedDisplayNameSelectsCC)
{
    const Ui_EditorTemplate& ui = view->form();
    window->api->setParam(ParamAddress(0, 0, 14, -1), 0L);
    window->api->setParam(ParamAddress(0, 0, 0, 0), QStringLiteral("Cutoff"));
    freshUpToMarker();
    ASSERT_TRUE(ui.btnRemote->isChecked());

    // A visit: in and out without typing.
    ui.editDisplayName->setFocus(Qt::MouseFocusReason);
    ui.btnKnob[0]->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(window->api->getParam(ParamAddress(0, 0, 14, -1)).getCurrentValue(), 0);
    EXPECT_TRUE(ui.btnRemote->isChecked());
    EXPECT_EQ(freshUpToMarker(), std::vector<std::string>{}) << "a visit sends nothing";

    // A change: the knob turns to CC with its new name.
    typeInto(ui.editDisplayName, "Bright");
    QTest::keyClick(ui.editDisplayName, Qt::Key_Return);
    EXPECT_EQ(window->api->getParam(ParamAddress(0, 0, 14, -1)).getCurrentValue(), 1);
    EXPECT_TRUE(ui.btnCC->isChecked());
    EXPECT_EQ(window->api->getParamQString(ParamAddress(0, 0, 0, 0)), QStringLiteral("Bright"));
}
