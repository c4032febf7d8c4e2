// Ports that go and come back. The services announce every change, so that a
// window waiting for its keyboard rescans only when something moved; and on
// JACK a keyboard that starts after the editor, naming its ports before it
// activates them (the server announces them only then), is recognised each
// time it starts, also when its ports take the identities of the ports it
// had before.
#include "JackEchoDevice.h"

#include "editor/midi/KeyboardPortSets.h"
#include "editor/midi/MIDIBackend.h"
#include "editor/midi/MIDIPortAccessor.h"
#include "editor/midi/jack/Service.h"
#include "editor/midi/virtual/Service.h"

#include "tests/support/Environment.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace {

TEST(PortReturnVirtual, PlugAndUnplugAreAnnounced)
{
    auto& service = VirtualMIDIService::instance();
    const auto before = ZenoMIDI::portChangeCount();
    const int device = service.plugDevice(QStringLiteral("Return Test Device"), 2, 2);
    const auto plugged = ZenoMIDI::portChangeCount();
    EXPECT_GT(plugged, before);
    service.unplugDevice(device);
    EXPECT_GT(ZenoMIDI::portChangeCount(), plugged);
}

class PortReturnJack : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ZENO_REQUIRE_ENVIRONMENT(JackMIDIService::serverAnswers(),
                                 "a JACK server (the ctest fixture jack_server starts jackd -d dummy)");
        ASSERT_TRUE(ZenoMIDI::selectBackend(ZenoMIDI::Backend::Jack));
    }
    void TearDown() override { ZenoMIDI::selectAutomaticBackend(); }
};

// The keyboard's entry in the accessor's lists, once the server's
// notifications have come in.
std::optional<PortInfo> findKeyboard(TUniMIDIPortAccessor& accessor, const QString& name)
{
    std::optional<PortInfo> found;
    (void)QTest::qWaitFor(
        [&] {
            accessor.updatePortInfo();
            const KeyboardPortSets sets = findKeyboardPortSets(accessor.getInputPortList(), accessor.getOutputPortList());
            for (const PortInfo& info : sets.ports)
                if (info.name == name)
                    found = info;
            return found.has_value();
        },
        5000);
    return found;
}

TEST_P(PortReturnJack, AKeyboardStartedAfterUsIsRecognisedEachTimeItStarts)
{
    const bool namesFirst = GetParam();
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString name = "Velmor ZenoA/ZenoB return " + pid;
    const QByteArray client = ("zeno-return-" + pid).toUtf8();
    // Connected before the keyboard exists: only the server's notifications
    // tell it the keyboard's names.
    std::unique_ptr<TUniMIDIPortAccessor> accessor(MIDIPortAccessor());
    for (int start = 1; start <= 3; ++start) {
        const auto before = ZenoMIDI::portChangeCount();
        std::uint64_t present = 0;
        {
            JackEchoDevice device;
            ASSERT_TRUE(device.open(client.constData(), name, namesFirst)) << start;
            ZENO_REQUIRE_ENVIRONMENT(device.prettyNamesSet(), "a JACK server that keeps metadata (jackd 2)");
            ASSERT_TRUE(QTest::qWaitFor([&] { return ZenoMIDI::portChangeCount() != before; }, 5000))
                << "the keyboard's arrival is announced";
            const std::optional<PortInfo> keyboard = findKeyboard(*accessor, name);
            ASSERT_TRUE(keyboard.has_value()) << "start " << start << ": "
                                              << accessor->getInputPortList().join(", ").toStdString();
            EXPECT_NE(keyboard->watchInput, keyboard->dataInput);
            present = ZenoMIDI::portChangeCount();
        }
        // Gone: announced, and no longer a keyboard.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ZenoMIDI::portChangeCount() != present; }, 5000));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                accessor->updatePortInfo();
                const KeyboardPortSets sets =
                    findKeyboardPortSets(accessor->getInputPortList(), accessor->getOutputPortList());
                return !sets.names.contains(name);
            },
            5000));
    }
}

INSTANTIATE_TEST_SUITE_P(NamedBeforeOrAfterActivation, PortReturnJack, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "NamedBeforeActivation" : "NamedAfterActivation");
                         });

} // namespace
