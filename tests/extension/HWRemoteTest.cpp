// The remote device against a recording host standard: what it declares,
// where knob values and keyboard messages go, and how it paces and flushes
// what it sends to the keyboard.

#include "RemoteDoubles.h"
#include "extension/ModuleGlobals.h"
#include "extension/Zeno_HWRemote.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace zeno::ext;
using namespace zeno::ext::test;

namespace {

using Bytes8 = std::vector<std::uint8_t>;

// The running announcement in both checked forms: the copy sent to the keyboard and the copy
// handed to the core. They differ only in the fifth byte, 0x17 against 0x19.
const Bytes8 kRunningToKeyboard{0xF0, 0x43, 0x10, 0x7F, 0x17, 0x01, 0x56, 0x01, 0xF7};
const Bytes8 kRunningInternal{0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x56, 0x01, 0xF7};
// kPcMode is the one message in these tests that passes the sending filter and reaches the
// keyboard queue.
const Bytes8 kPcMode{0xF0, 0x43, 0x10, 0x7F, 0x17, 0x01, 0x63, 0x00, 0x00, 0xF7};

// Builds the 10-byte message the core receives for a knob. Byte 6 is 0x30 plus the knob index (0
// to 11), byte 7 is 0x41 and byte 8 is the position, so knobPosition(11, 64) has 0x3B at byte 6.
Bytes8 knobPosition(int knob, int position)
{
    return {0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, static_cast<std::uint8_t>(0x30 + knob), 0x41,
            static_cast<std::uint8_t>(position), 0xF7};
}

// Builds a 33-byte message for the keyboard: an 8-byte head with 0x30 plus the knob index at byte
// 6, then 24 copies of fill, then 0xF7. Distinct fills let the pacing test check the order of
// delivery.
Bytes8 paramName(int knob, char fill)
{
    Bytes8 m{0xF0, 0x43, 0x10, 0x7F, 0x17, 0x01, static_cast<std::uint8_t>(0x30 + knob), 0x09};
    m.insert(m.end(), 24, static_cast<std::uint8_t>(fill));
    m.push_back(0xF7);
    return m;
}

// Drains every message posted to the core's receiving channel and copies each one out, so a later
// call sees only what arrived since.
std::vector<Bytes8> received()
{
    std::vector<Bytes8> out;
    for (auto& m : gSysExReceiving.takeAll())
        out.push_back(*m);
    return out;
}

class Remote : public ::testing::Test {
protected:
    // Each test starts from fresh globals: the host classes point at this fixture's host and its
    // platform, no remote device is marked as added, and nothing waits for the core.
    void SetUp() override
    {
        host.platform = &platform;
        gpHostClasses = &host;
        gbRemoteDeviceAdded = false;
        gSysExReceiving.clear();
    }
    // Every device made is terminated and released here, whether or not its init succeeded. The
    // sending channels are reset so one test's channel numbering does not carry into the next.
    void TearDown() override
    {
        for (auto* d : made) {
            d->term();
            d->release();
        }
        gpHostClasses = nullptr;
        gSysExReceiving.clear();
        gSysExSending.reset();
    }
    // Creates a device through its class factory and gives it a pivot knob that records into the
    // fixture's shared pivot state. The device is kept for TearDown; pass init=false to call init
    // by hand.
    Zeno_HWRemote* make(FakeStandard& standard, bool init = true)
    {
        auto* object = static_cast<cantor::IHWRemote*>(Zeno_HWRemote::createInstance(nullptr));
        auto* device = static_cast<Zeno_HWRemote*>(object);
        device->setPivotKnob(std::make_unique<FakePivotKnob>(pivot));
        made.push_back(device);
        if (init) {
            EXPECT_TRUE(device->init(&standard));
        }
        return device;
    }
    // The device's sending thread hands messages on asynchronously.
    static bool waitForQueued(Zeno_HWRemote* device, std::size_t n)
    {
        // The 20-second limit keeps a lost message from hanging the run. The result is false if
        // the count never reaches n or goes past it.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (device->queuedCount() < n && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        return device->queuedCount() == n;
    }

    FakeHost host;
    FakePlatform platform;
    FakeStandard standard;
    FakePivotKnob::Shared pivot;
    std::vector<Zeno_HWRemote*> made;
};

} // namespace

TEST_F(Remote, InitDeclaresPropertiesUserFunctionsControlsAndTheMixerBank)
{
    Zeno_HWRemote* device = make(standard);
    EXPECT_EQ(standard.callsStartingWith("property"),
              (std::vector<std::string>{"property 0x6D696469 1", "property 0x66746368 1", "property 0x77726E67 24",
                                        "property 0x6D696578 1", "property 0x3F686273 0"}));
    EXPECT_EQ(standard.callsStartingWith("userFunctions"),
              std::vector<std::string>{"userFunctions SF1[|] SF2[|] SF3[|] SF4[|] SF5[|] SF6[|]"});
    // The control list is indexed from 0: AsgnKnob1 to AsgnKnob12 are 0 to 11, DataDial is 12,
    // Stop 13, Play 14, Inc 15, Dec 16, and Jog and Lock are 29 and 30. Every later test uses
    // these numbers.
    const std::vector<std::string> controls = {
        "AsgnKnob1 0xE0 0 0 16368 35",  "AsgnKnob2 0xE0 1 0 16368 35",   "AsgnKnob3 0xE0 2 0 16368 35",
        "AsgnKnob4 0xE0 3 0 16368 35",  "AsgnKnob5 0xE0 4 0 16368 35",   "AsgnKnob6 0xE0 5 0 16368 35",
        "AsgnKnob7 0xE0 6 0 16368 35",  "AsgnKnob8 0xE0 7 0 16368 35",   "AsgnKnob9 0xE0 8 0 16368 35",
        "AsgnKnob10 0xE0 9 0 16368 35", "AsgnKnob11 0xE0 10 0 16368 35", "AsgnKnob12 0xE0 11 0 16368 35",
        "DataDial 0xB0 0 60 127 5",     "Stop 0x90 0 93 127 1",          "Play 0x90 0 94 127 35",
        "Inc 0x90 0 49 127 1",          "Dec 0x90 0 48 127 1",           "F1 0x90 0 54 127 1",
        "F2 0x90 0 55 127 1",           "F3 0x90 0 56 127 1",            "F4 0x90 0 57 127 1",
        "F5 0x90 0 58 127 1",           "F6 0x90 0 59 127 1",            "SF1 0x90 0 60 127 1",
        "SF2 0x90 0 61 127 1",          "SF3 0x90 0 62 127 1",           "SF4 0x90 0 63 127 1",
        "SF5 0x90 0 64 127 1",          "SF6 0x90 0 65 127 1",           "Jog 0x90 0 118 127 35",
        "Lock 0x90 0 119 127 35",
    };
    EXPECT_EQ(standard.controls, controls);
    EXPECT_EQ(standard.callsStartingWith("bank"), std::vector<std::string>{"bank Mixer"});
    const std::vector<std::string> bank = {
        "layer Default",
        "value Default 14 Transport/start 0x201",
        "value Default 13 Transport/stop 0x201",
        "command Default 17 AddTrack/Instrument 0x201",
        "command Default 18 Edit/Edit VST Instrument 0x201",
        "command Default 19 Edit/Edit Channel Settings 0x201",
        "command Default 20 Automation/Toggle Read Enable Selected Tracks 0x201",
        "command Default 21 Automation/Toggle Write Enable Selected Tracks 0x201",
        "command Default 22 Edit/Delete 0x201",
        "command Default 15 Preset/Next 0x301",
        "command Default 16 Preset/Previous 0x301",
        "group Function User Function",
        "groupControl 0 Default -1 SF1",
        "groupControl 0 Default -1 SF2",
        "groupControl 0 Default -1 SF3",
        "groupControl 0 Default -1 SF4",
        "groupControl 0 Default -1 SF5",
        "groupControl 0 Default -1 SF6",
    };
    // The bank's first createGroup returns 0, which is why each SF control is assigned to group 0.
    EXPECT_EQ(standard.bank.calls, bank);
    // The pivot knob is registered with the DataDial, Jog and Lock names and the control numbers
    // 12, 29, 30, 14, -1 and 13, then told to turn jog off.
    EXPECT_EQ(pivot.calls, (std::vector<std::string>{"register DataDial Jog Lock 12 29 30 14 -1 13", "jogStop off"}));
    EXPECT_EQ(device->channelIndex(), 0);
    // A successful init opens sending channel 0 and marks the remote device as added.
    EXPECT_NE(gSysExSending.at(0), nullptr);
    EXPECT_TRUE(gbRemoteDeviceAdded.load());
}

TEST_F(Remote, WithoutHostClassesInitSetsNothingUp)
{
    // Without host classes, init fails before touching the standard: no calls, no controls,
    // channel index -1 and no sending channel.
    gpHostClasses = nullptr;
    Zeno_HWRemote* device = make(standard, false);
    EXPECT_FALSE(device->init(&standard));
    EXPECT_TRUE(standard.calls.empty());
    EXPECT_TRUE(standard.controls.empty());
    EXPECT_EQ(device->channelIndex(), -1);
    EXPECT_EQ(gSysExSending.size(), 0);
    EXPECT_FALSE(gbRemoteDeviceAdded.load());
}

TEST_F(Remote, KnobValuesBecomeKnobPositionsAndEverythingElseGoesOn)
{
    make(standard);
    struct Case {
        int control, value;
        Bytes8 toCore;           // empty: nothing for the core
        const char* toStandard; // nullptr: the host's handling not used
    };
    // Knob controls 0 to 11 with values 0 to 16368 go to the core only. Their positions match the
    // value divided by 128 and rounded down: 16368 and 16367 give 127, 8192 gives 64, 127 gives 0.
    // Any other value or control goes to the host instead, after the pivot knob has seen it with
    // the convert marker.
    const Case cases[] = {
        {5, 16368, knobPosition(5, 127), nullptr},
        {5, 16367, knobPosition(5, 127), nullptr},
        {0, 0, knobPosition(0, 0), nullptr},
        {11, 8192, knobPosition(11, 64), nullptr},
        {3, 127, knobPosition(3, 0), nullptr},
        {5, 16369, {}, "changeValue 5 16369"},
        {5, -1, {}, "changeValue 5 -1"},
        {13, 127, {}, "changeValue 13 127"},
    };
    for (const auto& c : cases) {
        standard.calls.clear();
        pivot.calls.clear();
        static_cast<cantor::IHWRemote*>(made[0])->changeValue(c.control, c.value);
        const auto core = received();
        if (c.toCore.empty()) {
            EXPECT_TRUE(core.empty()) << c.control << " " << c.value;
        } else {
            EXPECT_EQ(core, std::vector<Bytes8>{c.toCore}) << c.control << " " << c.value;
        }
        if (c.toStandard == nullptr) {
            EXPECT_TRUE(standard.calls.empty()) << c.control << " " << c.value;
            EXPECT_TRUE(pivot.calls.empty()) << c.control << " " << c.value;
        } else {
            EXPECT_EQ(standard.calls, std::vector<std::string>{c.toStandard}) << c.control << " " << c.value;
            EXPECT_EQ(pivot.calls, std::vector<std::string>{"value " + std::to_string(c.control) + " " +
                                                            std::to_string(c.value) + " convert"});
        }
    }
}

TEST_F(Remote, ThePivotKnobMayTakeOrRewriteAValue)
{
    Zeno_HWRemote* device = make(standard);
    // When the pivot knob takes a value, the host never hears of it. When it rewrites one, the
    // host gets the rewritten value (67 becomes 125) under control 12.
    pivot.takes = {kControlDataDial};
    standard.calls.clear();
    device->changeValue(kControlDataDial, 3);
    EXPECT_TRUE(standard.calls.empty());

    pivot.takes.clear();
    pivot.rewriteTo = 125;
    device->changeValue(kControlDataDial, 67);
    EXPECT_EQ(standard.calls, std::vector<std::string>{"changeValue 12 125"});
}

TEST_F(Remote, KeyboardMessagesAreCopiedWholeOrDropped)
{
    Zeno_HWRemote* device = make(standard);
    const Bytes8 oneID{0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x33, 0x00, '1', '0', '0', '0', '0', '0', '4', '0', '1', 0xF7};
    Bytes8 padded{0x00, 0x12};
    padded.insert(padded.end(), oneID.begin(), oneID.end());
    padded.insert(padded.end(), {0x99, 0xF7});
    // The 8-byte head plus 520 filler bytes plus 0xF7 makes 529 bytes, over the 512-byte limit.
    Bytes8 tooLong{0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x50, 0x00};
    tooLong.insert(tooLong.end(), 520, 'a');
    tooLong.push_back(0xF7);
    Bytes8 noF7(oneID.begin(), oneID.end() - 1);
    Bytes8 wrongHeader = oneID;
    wrongHeader[4] = 0x17;

    struct Case {
        const char* what;
        Bytes8 sysex;
        std::vector<Bytes8> toCore;
    };
    // Only a message running from the first 0xF0 to the next 0xF7, at most 512 bytes long, with
    // the expected head and of a type the core takes, reaches the core, byte for byte. Padding
    // around it is trimmed.
    const std::vector<Case> cases = {
        {"a whole identifier message", oneID, {oneID}},
        {"bytes around F0…F7 are left out", padded, {oneID}},
        {"short", {0xF0, 0x43, 0x10, 0xF7}, {}},
        {"without F7", noF7, {}},
        {"longer than 512 bytes", tooLong, {}},
        {"wrong header", wrongHeader, {}},
        {"a type the core does not take", {0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x35, 0x41, 0x10, 0xF7}, {}},
    };
    for (const auto& c : cases) {
        // The event carries only status 0xF0 and the length. The device reads the bytes back
        // through the standard, which looks them up by the event's address, so the map entry must
        // be keyed on this exact event.
        cantor::RemoteMidiEvent event{0xF0, 0, 0, 0, static_cast<int32>(c.sysex.size())};
        standard.sysex[&event] = c.sysex;
        standard.calls.clear();
        EXPECT_EQ(device->doMidiEvent(&event), plugabi::kResultOk) << c.what;
        EXPECT_EQ(received(), c.toCore) << c.what;
        EXPECT_TRUE(standard.calls.empty()) << c.what; // never forwarded
        standard.sysex.clear();
    }

    // A short MIDI message is the host's.
    cantor::RemoteMidiEvent note{0x90, 60, 100, 0, 0};
    device->doMidiEvent(&note);
    EXPECT_EQ(standard.calls, std::vector<std::string>{"forwardMidi"});
    EXPECT_TRUE(received().empty());
}

TEST_F(Remote, RemoteModeOnLightsPlayJogAndLockAsTheStateIs)
{
    Zeno_HWRemote* device = make(standard);
    // The Play lamp follows the last value sent for Play, while the Jog and Lock lamps come from
    // the pivot knob's state. The remote-on message itself still goes on to the core.
    device->sendController(nullptr, kControlPlay, 127);
    pivot.jog = 127;
    pivot.lockLamp = 127;
    standard.calls.clear();
    const Bytes8 remoteOn{0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x56, 0x00, 0x01, 0xF7};
    cantor::RemoteMidiEvent event{0xF0, 0, 0, 0, 10};
    standard.sysex[&event] = remoteOn;
    device->doMidiEvent(&event);
    EXPECT_EQ(standard.calls, (std::vector<std::string>{"lamp 14 127", "lamp 29 127", "lamp 30 127"}));
    EXPECT_EQ(received(), std::vector<Bytes8>{remoteOn});

    // Pivot Knob mode leaves the Lock lamp alone; Play went off meanwhile.
    device->sendController(nullptr, kControlPlay, 0);
    pivot.jog = 0;
    pivot.lockLamp = -1;
    standard.calls.clear();
    device->doMidiEvent(&event);
    EXPECT_EQ(standard.calls, (std::vector<std::string>{"lamp 14 0", "lamp 29 0"}));
}

TEST_F(Remote, ALayerChangeTheManagerAcceptsUpdatesJogAndLockOnly)
{
    Zeno_HWRemote* device = make(standard);
    pivot.jog = 127;
    pivot.lockLamp = 0;
    standard.calls.clear();
    // A layer change lights Jog (29) and Lock (30) from the pivot state. Switching back to Default
    // changes no lamps.
    device->activateLayer("Jog Mode");
    EXPECT_EQ(standard.calls, (std::vector<std::string>{"lamp 29 127", "lamp 30 0"}));
    standard.calls.clear();
    device->activateLayer("Default");
    EXPECT_TRUE(standard.calls.empty());
}

TEST_F(Remote, RunningIsAnnouncedOnTheFirstIdleAfterOpen)
{
    Zeno_HWRemote* device = make(standard);
    device->onIdle(); // before open: kept for later, not lost
    EXPECT_TRUE(standard.takeSent().empty());
    EXPECT_TRUE(received().empty());

    // After open, the first idle sends the running message once to the keyboard and once to the
    // core. A later idle sends neither.
    device->open();
    device->onIdle();
    EXPECT_EQ(standard.takeSent(), std::vector<Bytes8>{kRunningToKeyboard});
    EXPECT_EQ(received(), std::vector<Bytes8>{kRunningInternal});

    device->onIdle();
    EXPECT_TRUE(standard.takeSent().empty());
    EXPECT_TRUE(received().empty());
}

TEST_F(Remote, AtMostFourMessagesGoToTheKeyboardPerIdle)
{
    Zeno_HWRemote* device = make(standard);
    device->open();
    device->onIdle();
    standard.takeSent();
    // Ten messages queued at once leave at four per idle, 4 + 4 + 2, in the order they were
    // queued. The fourth idle finds the queue empty.
    for (int k = 0; k < 10; ++k)
        device->SendExtensionMessage(std::make_unique<ExtMessage>(paramName(k, static_cast<char>('a' + k))));
    std::vector<std::size_t> perIdle;
    std::vector<Bytes8> all;
    for (int i = 0; i < 4; ++i) {
        device->onIdle();
        auto sent = standard.takeSent();
        perIdle.push_back(sent.size());
        all.insert(all.end(), sent.begin(), sent.end());
    }
    EXPECT_EQ(perIdle, (std::vector<std::size_t>{4, 4, 2, 0}));
    ASSERT_EQ(all.size(), 10u);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(all[static_cast<std::size_t>(k)], paramName(k, static_cast<char>('a' + k)));
}

TEST_F(Remote, OnlyOpenDevicesQueueMessagesThatPassTheSendingFilter)
{
    Zeno_HWRemote* device = make(standard);
    // Only the second kPcMode is queued. The message sent while closed, the knob position with the
    // 0x19 head, the three-byte message, the one missing its 0xF7 and the null pointer are all
    // dropped.
    device->SendExtensionMessage(std::make_unique<ExtMessage>(kPcMode)); // closed
    EXPECT_EQ(device->queuedCount(), 0u);
    device->open();
    device->SendExtensionMessage(std::make_unique<ExtMessage>(kPcMode));
    device->SendExtensionMessage(std::make_unique<ExtMessage>(knobPosition(1, 2)));      // internal only
    device->SendExtensionMessage(std::make_unique<ExtMessage>(Bytes8{0xF0, 0x43, 0xF7})); // short
    Bytes8 cut = kPcMode;
    cut.pop_back();
    device->SendExtensionMessage(std::make_unique<ExtMessage>(cut));
    device->SendExtensionMessage(nullptr);
    EXPECT_EQ(device->queuedCount(), 1u);
}

TEST_F(Remote, CloseSendsEverythingQueuedBeforeItReportsClosed)
{
    Zeno_HWRemote* device = make(standard);
    device->open();
    device->onIdle();
    standard.takeSent();
    for (int k = 0; k < 7; ++k)
        device->SendExtensionMessage(std::make_unique<ExtMessage>(paramName(k, 'x')));
    // close drains the whole queue regardless of the four-per-idle pace. closeSawSent shows the
    // standard already had all seven messages when it was told the device closed.
    device->close();
    EXPECT_EQ(standard.closeSawSent, 7u);
    EXPECT_EQ(standard.takeSent().size(), 7u);
    EXPECT_TRUE(device->isClosed());
    EXPECT_EQ(device->queuedCount(), 0u);
}

TEST_F(Remote, ASecondKeyboardGetsChannelTwoAndKeepsItWhenTheFirstGoes)
{
    FakeStandard second;
    Zeno_HWRemote* first = make(standard);
    Zeno_HWRemote* other = make(second);
    EXPECT_EQ(first->channelIndex(), 0);
    EXPECT_EQ(other->channelIndex(), 1);
    // Channels are named after their index plus one, so index 1 is the second keyboard's channel.
    EXPECT_EQ(gSysExSending.at(1)->name(), "SysExSending_Zeno_2");
    first->open();
    other->open();

    // term clears this device's slot, so forEach below visits only the second device's channel.
    first->term();
    EXPECT_EQ(gSysExSending.at(0), nullptr);
    // What the core sends to every device now reaches the second one only.
    int posted = 0;
    gSysExSending.forEach([&](int, CNfunction& channel) {
        channel.post(std::make_unique<ExtMessage>(kPcMode));
        ++posted;
    });
    EXPECT_EQ(posted, 1);
    // Posting goes through the channel's thread, so the test waits for the message to land in the
    // second device's queue.
    EXPECT_TRUE(waitForQueued(other, 1));
    EXPECT_EQ(first->queuedCount(), 0u);

    // A third device is numbered on: indexes are never reused.
    FakeStandard third;
    Zeno_HWRemote* later = make(third);
    EXPECT_EQ(later->channelIndex(), 2);
}

TEST_F(Remote, EachIdleCarriesOutOneQueuedPivotKnobEntry)
{
    Zeno_HWRemote* device = make(standard);
    // Each queued entry runs on a separate idle. {-1, 1} makes the host switch to Jog Mode, {12,
    // 20} becomes a host value change for the dial, and an empty queue does nothing.
    pivot.queue = {{-1, 1}, {kControlDataDial, 20}};
    standard.calls.clear();
    device->onIdle();
    EXPECT_EQ(standard.calls, std::vector<std::string>{"setLayer Jog Mode"});
    standard.calls.clear();
    device->onIdle();
    EXPECT_EQ(standard.calls, std::vector<std::string>{"changeValue 12 20"});
    standard.calls.clear();
    device->onIdle();
    EXPECT_TRUE(standard.calls.empty());
}

TEST_F(Remote, ValuesFromTheMidiThreadWhileTheMainThreadIdles)
{
    Zeno_HWRemote* device = make(standard);
    device->open();
    std::atomic<bool> done{false};
    std::thread midi([&] {
        for (int i = 0; i < 500; ++i) {
            // Knob values i * 37 % 16369 never exceed 16368, so all 500 knob calls produce a core
            // message. The dial calls and the 9-byte running message are not counted, because the
            // count takes only 10-byte messages with 0x41 at byte 7.
            device->changeValue(i % 12, (i * 37) % 16369);
            device->changeValue(kControlDataDial, 1 + i % 3);
        }
        done = true;
    });
    while (!done) {
        device->onIdle();
        device->activateLayer("Jog Mode");
        device->SendExtensionMessage(std::make_unique<ExtMessage>(kPcMode));
    }
    midi.join();
    std::size_t knobs = 0;
    for (const auto& m : received())
        knobs += m.size() == 10 && m[7] == 0x41 ? 1 : 0;
    EXPECT_EQ(knobs, 500u);
}

TEST_F(Remote, WithItsOwnPivotKnobTheDialStartsAsPivotKnobAndJogSwitchesToJogMode)
{
    // The device is created without setPivotKnob, so it uses its own pivot knob, whose three
    // layers init adds to the same bank.
    auto* device = static_cast<Zeno_HWRemote*>(
        static_cast<cantor::IHWRemote*>(Zeno_HWRemote::createInstance(nullptr)));
    made.push_back(device);
    ASSERT_TRUE(device->init(&standard));
    // The Pivot Knob's layers are declared in the same bank.
    const auto& bank = standard.bank.calls;
    EXPECT_NE(std::find(bank.begin(), bank.end(), "layer Pivot Knob Mode"), bank.end());
    EXPECT_NE(std::find(bank.begin(), bank.end(), "layer Jog Mode"), bank.end());
    EXPECT_NE(std::find(bank.begin(), bank.end(), "layer Restless Mode"), bank.end());

    standard.calls.clear();
    device->onIdle();
    // The first idle puts the host in Pivot Knob Mode. The test then confirms that layer as the
    // host would.
    EXPECT_EQ(standard.calls, std::vector<std::string>{"setLayer Pivot Knob Mode"});
    device->activateLayer("Pivot Knob Mode");

    // Pivot Knob mode: the dial goes to the host, 64 + n steps down as 128 - n.
    standard.calls.clear();
    device->changeValue(kControlDataDial, 67);
    EXPECT_EQ(standard.calls, std::vector<std::string>{"changeValue 12 125"});

    // Jog pressed: the next idle switches the host to Jog Mode.
    standard.calls.clear();
    // Pressing Jog does not change the host at once: the switch waits for the next idle. The lamps
    // follow only when the host confirms the layer.
    device->changeValue(kControlJog, 127);
    EXPECT_TRUE(standard.calls.empty());
    device->onIdle();
    EXPECT_EQ(standard.calls, std::vector<std::string>{"setLayer Jog Mode"});
    standard.calls.clear();
    device->activateLayer("Jog Mode");
    EXPECT_EQ(standard.calls, (std::vector<std::string>{"lamp 29 127", "lamp 30 0"}));
}
