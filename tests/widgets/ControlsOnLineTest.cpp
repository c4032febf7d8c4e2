// A bound control on line: the memory API with its real routes over the
// virtual MIDI service, talking to the simulator's keyboard.
#include "editor/widgets/CTextSlider.h"

#include "editor/memory/MemBinding.h"
#include "editor/memory/MemControllerFactory.h"
#include "editor/memory/RemoteMemAPI.h"
#include "editor/midi/MIDIBackend.h"
#include "editor/protocol/ComuRouteProvider.h"
#include "shared/clock/Clock.h"
#include "tests/protocol/KeyboardEmulator.h"
#include "tests/protocol/KeyboardMarker.h"
#include "tests/protocol/ProtocolTestSupport.h"

#include "ControlsTestSupport.h"

#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

using prototest::hex;
using prototest::waitUntil;

namespace {

class ControlsOnLine : public ::testing::Test {
protected:
    // Runs once before any test of the suite is built, so the virtual backend is already chosen
    // when the first fixture constructor makes its emulator and API.
    static void SetUpTestSuite() { ZenoMIDI::selectBackend(ZenoMIDI::Backend::Virtual); }

    ControlsOnLine()
    {
        // Each test starts with no virtual ports plugged in, before the new emulator plugs in its
        // own.
        VirtualMIDIService::instance().unplugAll();
        keyboard = std::make_unique<KeyboardEmulator>();
        api = std::make_unique<RemoteMemAPI>();
        api->setRouteProvider(std::make_unique<ComuRouteProvider>(300, &clock));
        factory = std::make_unique<MemControllerFactory>(api.get());
    }
    ~ControlsOnLine() override
    {
        // The same order the members' own destruction would take, made explicit: the factory holds
        // a raw pointer to the API, and the API's route was built on the keyboard's ports, so each
        // goes before what it uses.
        factory.reset();
        api.reset();
        keyboard.reset();
    }
    void SetUp() override
    {
        // Made here rather than in the constructor so a failed route ends the test before any
        // traffic is counted.
        ASSERT_TRUE(api->createMIDIComunicationRoute(keyboard->watchInput(), keyboard->dataInput(),
                                                     keyboard->output()));
    }

    // What the keyboard heard up to a marker (see KeyboardMarker).
    std::vector<std::string> receivedUpToMarker() { return marker.receivedUpToMarker(*api, *keyboard); }

    zeno::ManualClock clock; // the watcher's period never passes here
    std::unique_ptr<KeyboardEmulator> keyboard;
    std::unique_ptr<RemoteMemAPI> api;
    std::unique_ptr<MemControllerFactory> factory;
    prototest::KeyboardMarker marker;
};

TEST_F(ControlsOnLine, DraggedSliderReachesTheKeyboardAndFollowsIt)
{
    // Controller 5, parameter 1 of the keyboard's template is set to 0x20 before going online, so
    // the slider bound below starts at 0x20.
    const int templ = api->keyboardTemplateNumber();
    ASSERT_TRUE(api->setParam(ParamAddress(0, templ, 5, 1), 0x20L));
    api->setONLINEstate(1);
    // Skips what was heard so far plus this marker's own kMessages messages, so in a later reading
    // the index `before` is the first message that comes after this point.
    const std::size_t before = receivedUpToMarker().size() + prototest::KeyboardMarker::kMessages;

    CTextSlider slider;
    slider.resize(60, 20);
    slider.setNamedAddress(QStringLiteral("knobB2/ccNumber"));
    createMemProxyController(factory.get(), &slider);
    assignBank(&slider, 0);
    assignTemplate(&slider, templ);
    ASSERT_EQ(slider.value(), 0x20);
    // Refreshes must run on the user interface thread only; a refresh on a
    // MIDI thread would be counted here (direct connection, so nothing of
    // Qt's queues is involved in counting).
    QThread* const uiThread = QThread::currentThread();
    // Atomic because the lambda may run on a MIDI thread while the test thread reads the count.
    std::atomic<int> changesElsewhere{0};
    QObject::connect(
        &slider, &QAbstractSlider::valueChanged, &slider,
        [&] {
            if (QThread::currentThread() != uiThread)
                ++changesElsewhere;
        },
        Qt::DirectConnection);
    // The drag below needs a shown widget with its real geometry.
    ASSERT_TRUE(controlstest::showAndWait(slider));

    // Four pixels up over 0..127: four more.
    const QPoint centre = slider.rect().center();
    QTest::mousePress(&slider, Qt::LeftButton, {}, centre);
    QTest::mouseMove(&slider, centre + QPoint(0, -4));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, centre + QPoint(0, -4));
    ASSERT_EQ(slider.value(), 0x24);

    const auto sent = receivedUpToMarker();
    ASSERT_GE(sent.size(), before);
    // Only the messages after `before`; the value byte 24 in the expected frame is the slider's
    // new 0x24.
    const std::vector<std::string> fresh(sent.begin() + std::ptrdiff_t(before), sent.end());
    EXPECT_EQ(fresh, std::vector<std::string>{"F0 43 10 7F 17 01 15 18 24 F7"}) << "one change, nothing else";

    // The keyboard turns the knob's CC number itself.
    QCoreApplication::processEvents();
    const int rebuilds = slider.doubleBuffer().rebuildCount();
    // The value byte 41 is 65 decimal, the text checked below.
    keyboard->sendToEditor({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x15, 0x18, 0x41, 0xF7});
    // The message arrives through the MIDI service, so the test waits until both the value has
    // changed and the slider has rebuilt its picture.
    ASSERT_TRUE(waitUntil([&] { return slider.value() == 0x41 && slider.doubleBuffer().rebuildCount() > rebuilds; }));
    EXPECT_EQ(slider.displayText(), QStringLiteral("65"));
    // Zero shows that the value change caused by the keyboard ran on the user interface thread.
    EXPECT_EQ(changesElsewhere.load(), 0);
    // One message beyond `before` (the drag's change) plus the second marker's messages; an echo
    // of 0x41 would make it one more.
    EXPECT_EQ(receivedUpToMarker().size(), before + 1 + prototest::KeyboardMarker::kMessages)
        << "the keyboard's value is not sent back";
}

} // namespace

namespace {

TEST_F(ControlsOnLine, ATypedNumberReachesTheKeyboardAsOneChange)
{
    const int templ = api->keyboardTemplateNumber();
    ASSERT_TRUE(api->setParam(ParamAddress(0, templ, 5, 1), 0x20L));
    api->setONLINEstate(1);
    const std::size_t before = receivedUpToMarker().size() + prototest::KeyboardMarker::kMessages;
    CTextSlider slider;
    slider.resize(60, 20);
    // Direct edit lets the double-click below open a text editor on the slider.
    slider.setDirectEdit(true);
    slider.setNamedAddress(QStringLiteral("knobB2/ccNumber"));
    createMemProxyController(factory.get(), &slider);
    assignBank(&slider, 0);
    assignTemplate(&slider, templ);
    ASSERT_TRUE(controlstest::showAndWait(slider));

    QTest::mouseDClick(&slider, Qt::LeftButton, {}, slider.rect().center());
    ASSERT_NE(slider.editor(), nullptr);
    // The typed 20 is decimal; the two keystrokes send nothing of their own, and only Return
    // writes.
    QTest::keyClicks(slider.editor(), QStringLiteral("20"));
    QTest::keyClick(slider.editor(), Qt::Key_Return);
    EXPECT_EQ(api->getParam(ParamAddress(0, templ, 5, 1)).getCurrentValue(), 20);
    const auto sent = receivedUpToMarker();
    ASSERT_GE(sent.size(), before);
    const std::vector<std::string> fresh(sent.begin() + std::ptrdiff_t(before), sent.end());
    // Exactly one message; its value byte 14 is the typed 20 in hex.
    EXPECT_EQ(fresh, std::vector<std::string>{"F0 43 10 7F 17 01 15 18 14 F7"});
}

} // namespace
