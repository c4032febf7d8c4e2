// The view on line: the memory API with its real routes over the virtual
// MIDI service, talking to the simulator's keyboard.
#include "TemplateStandInWindow.h"

#include "editor/midi/MIDIBackend.h"
#include "editor/protocol/ComuRouteProvider.h"
#include "editor/widgets/CLineEdit.h"
#include "editor/widgets/CSpinButton.h"
#include "editor/widgets/CText.h"
#include "shared/clock/Clock.h"
#include "tests/protocol/KeyboardEmulator.h"
#include "tests/protocol/ProtocolTestSupport.h"

#include <QRadioButton>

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
        window->api->setParam(ParamAddress(0, 49, 11, 1), static_cast<long>(marker));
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
