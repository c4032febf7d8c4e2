// The simulated keyboard on the in-process MIDI service, seen through the
// editor's own MIDI layer: its ports are recognised as a keyboard, it answers
// on port 5 and keeps up active sensing on port 1. Also its bank files and
// the program's arguments.
#include "RecordingWire.h"
#include "sim/KeyboardPorts.h"
#include "sim/SimBankFile.h"
#include "sim/SimConsole.h"
#include "sim/SimProgram.h"
#include "sim/virtual/Ports.h"

#include "editor/midi/KeyboardPortSets.h"
#include "editor/midi/MIDIBackend.h"
#include "editor/midi/MIDIPortAccessor.h"
#include "editor/midi/MIDITransport.h"
#include "editor/midi/virtual/Service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace sim;

namespace {

// Collects what the editor side receives on one port.
class Collector : public TMIDIReaderRefConInterface {
public:
    // Runs on the transport's thread, so every change is made under m_lock and then announced to
    // the waiters. A SysEx event's data starts after the 0xF0, so the byte is put back in front,
    // letting tests compare with whole messages such as those they build. Active sensing is only
    // counted; any other kind is dropped but still wakes the waiters.
    void midiIn(tagMPEVENT* event) override
    {
        std::lock_guard guard(m_lock);
        if (isSysExKind(event->kind)) {
            Bytes message{0xF0};
            message.insert(message.end(), event->data, event->data + event->length);
            m_sysex.push_back(message);
        } else if (event->kind == MPEV_ACTIVESENSING) {
            ++m_activeSensing;
        }
        m_changed.notify_all();
    }
    // Counts every SysEx collected since the Collector was created, not only new ones; returns
    // false if fewer than count have arrived when the timeout runs out.
    bool waitForSysEx(std::size_t count, int timeoutMs = 5000)
    {
        std::unique_lock guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return m_sysex.size() >= count; });
    }
    bool waitForActiveSensing(int count, int timeoutMs = 5000)
    {
        std::unique_lock guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                  [&] { return m_activeSensing >= count; });
    }
    // Returns a copy taken under the lock, so the caller can read it while midiIn keeps appending.
    std::vector<Bytes> sysex()
    {
        std::lock_guard guard(m_lock);
        return m_sysex;
    }
    int activeSensing()
    {
        std::lock_guard guard(m_lock);
        return m_activeSensing;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Bytes> m_sysex;
    int m_activeSensing = 0;
};

// SetUp order matters: the virtual backend is chosen and old ports unplugged first, the runner is
// started before the ports open because open takes it, and the accessor is built only after the
// ports exist so updatePortInfo lists them. The third runner argument, 50, is the active sensing
// period in ms, short enough for three to arrive within the collectors' 5 s timeout.
class SimOnVirtualService : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZenoMIDI::selectBackend(ZenoMIDI::Backend::Virtual));
        VirtualMIDIService::instance().unplugAll();
        std::string error;
        ports = makeKeyboardPorts("virtual", error);
        ASSERT_TRUE(ports) << error;
        runner = std::make_unique<SimRunner>(keyboard, *ports, 50);
        runner->start();
        ASSERT_TRUE(ports->open(kDefaultKeyboardName, *runner, error)) << error;
        accessor.reset(MIDIPortAccessor());
        ASSERT_TRUE(accessor);
        // Keeps the accessor's settings file inside the temporary directory, which QTemporaryDir
        // removes with the fixture.
        const QString ini = dir.filePath("ports.ini");
        accessor->setSettingsFile(ini);
        accessor->updatePortInfo();
    }
    // Tears down in reverse: the editor's transports close before the keyboard's ports, the runner
    // stops after its ports, and unplugAll leaves the next test an empty service.
    void TearDown() override
    {
        input1.reset();
        input5.reset();
        output5.reset();
        if (ports) ports->close();
        if (runner) runner->stop();
        accessor.reset();
        VirtualMIDIService::instance().unplugAll();
    }

    // Yields the single recognised keyboard port set, or a default PortInfo when there are none or
    // several; tests compare with PortInfo{} to see that the keyboard is gone.
    PortInfo keyboardPorts()
    {
        const auto sets = findKeyboardPortSets(accessor->getInputPortList(), accessor->getOutputPortList());
        return sets.ports.size() == 1 ? sets.ports.front() : PortInfo{};
    }

    // Port 1 (watchInput) feeds the watch collector and the data input feeds data, so each test
    // can check which port a message came in on.
    void openEditorSide()
    {
        const PortInfo info = keyboardPorts();
        ASSERT_GT(info.output, 0);
        input1.reset(MIDITransportInstance());
        input5.reset(MIDITransportInstance());
        output5.reset(MIDITransportInstance());
        ASSERT_TRUE(input1->openInput(info.watchInput, &watch, 0));
        ASSERT_TRUE(input5->openInput(info.dataInput, &data, 6));
        ASSERT_TRUE(output5->openOutput(info.output));
    }

    // outputData takes the body after the leading 0xF0 and the status byte separately: a 9-byte
    // request goes out as 8 data bytes plus 0xF0.
    bool sendToKeyboard(Bytes message)
    {
        return output5->outputData(int(message.size() - 1), message.data() + 1, 0xF0);
    }

    QTemporaryDir dir;
    KeyboardSim keyboard;
    std::unique_ptr<KeyboardPorts> ports;
    std::unique_ptr<SimRunner> runner;
    std::unique_ptr<TUniMIDIPortAccessor> accessor;
    std::unique_ptr<TMIDITransport> input1, input5, output5;
    Collector watch, data;
};

using simtest::RecordingWire;

} // namespace

// The list of names starts with "Not Assigned" ahead of the one keyboard; its watch and data
// inputs must be two different ports.
TEST_F(SimOnVirtualService, EditorRecognisesTheKeyboardsPortSet)
{
    const auto sets = findKeyboardPortSets(accessor->getInputPortList(), accessor->getOutputPortList());
    ASSERT_EQ(sets.ports.size(), 1u);
    EXPECT_EQ(sets.names, (QStringList{"Not Assigned", kDefaultKeyboardName}));
    EXPECT_GT(sets.ports[0].watchInput, 0);
    EXPECT_NE(sets.ports[0].watchInput, sets.ports[0].dataInput);
}

// A stored-template dump is 15 messages: a 12-byte header, a 39-byte common block that holds the
// template name at bytes 10 to 13, twelve knob blocks and a footer. Port 1 must carry no SysEx.
TEST_F(SimOnVirtualService, AnswersABulkRequestOnPortFive)
{
    openEditorSide();
    SimTemplate t;
    t.setTemplateName("Bass");
    keyboard.setStored(3, t);
    ASSERT_TRUE(sendToKeyboard(makeBulkRequest(0, kKindStored, 3)));
    ASSERT_TRUE(data.waitForSysEx(15));
    const auto got = data.sysex();
    ASSERT_EQ(got.size(), 15u);
    EXPECT_EQ(got[0].size(), 12u);
    EXPECT_EQ(got[1].size(), 39u);
    EXPECT_EQ(std::string(got[1].begin() + 10, got[1].begin() + 14), "Bass");
    EXPECT_TRUE(watch.sysex().empty()) << "nothing but active sensing on port 1";
}

// With the 50 ms period from SetUp, three sensing bytes reach port 1 well inside the timeout, and
// none may reach the data port.
TEST_F(SimOnVirtualService, KeepsUpActiveSensingOnPortOneOnly)
{
    openEditorSide();
    ASSERT_TRUE(watch.waitForActiveSensing(3));
    EXPECT_EQ(data.activeSensing(), 0);
}

// A dump into edit buffer 9: a header message (0x0E), thirteen blocks cut from the template image
// (block 0 marked 0, then 0x10 up to 0x1B), and a footer (0x0F). The keyboard answers with one
// 5-byte message and its edit buffer must then equal t.
TEST_F(SimOnVirtualService, TakesInADumpAndAcknowledges)
{
    openEditorSide();
    SimTemplate t;
    t.setTemplateName("Lead");
    t.setCcNumber(4, 74);
    ASSERT_TRUE(sendToKeyboard(makeBulk(0, kModelEditor, 0x0E, kKindEditBuffer, 9, nullptr, 0)));
    for (int block = 0; block <= 12; ++block) {
        ASSERT_TRUE(sendToKeyboard(makeBulk(0, kModelEditor, 0x01, block ? std::uint8_t(0x0F + block) : 0, 0,
                                            t.image().data() + SimTemplate::blockOffset(block),
                                            std::size_t(SimTemplate::blockSize(block)))));
    }
    ASSERT_TRUE(sendToKeyboard(makeBulk(0, kModelEditor, 0x0F, kKindEditBuffer, 9, nullptr, 0)));
    ASSERT_TRUE(data.waitForSysEx(1));
    EXPECT_EQ(data.sysex()[0], (Bytes{0xF0, 0x43, 0x60, 0x02, 0xF7}));
    EXPECT_EQ(keyboard.editBuffer(9), t);
}

// updatePortInfo has to run again after the close, or the accessor would still list the old ports.
TEST_F(SimOnVirtualService, ClosedPortsAreGoneForTheEditor)
{
    ports->close();
    accessor->updatePortInfo();
    EXPECT_EQ(keyboardPorts(), PortInfo{});
}

// Each template gets its own stored and edited contents, so a load that mixed up slots or buffers
// would fail a comparison; the selection, 37, must survive the round trip as well.
TEST(SimBankFile, SaveAndLoadKeepEveryTemplateAndTheSelection)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("keyboard.X5R").toStdString();
    KeyboardSim original;
    for (int t = 0; t < kTemplateCount; ++t) {
        SimTemplate stored;
        stored.setTemplateName("Stored " + std::to_string(t + 1));
        stored.setVstiName("Synth" + std::to_string(t));
        stored.setControlType(t % 2);
        SimTemplate edit = stored;
        for (int k = 0; k < kKnobCount; ++k) {
            edit.setDisplayName(k, std::string("K").append(std::to_string(k)));
            edit.setCcNumber(k, (t + k) % 128);
            edit.setDisplayFormat(k, k % 2);
            edit.setRemoteNumber(k, "1000004" + std::to_string(10 + k));
        }
        original.setStored(t, stored);
        original.setEditBuffer(t, edit);
    }
    original.setCurrentTemplate(37);
    std::string error;
    ASSERT_TRUE(saveBankFile(original, path, error)) << error;

    KeyboardSim loaded;
    ASSERT_TRUE(loadBankFile(loaded, path, error)) << error;
    for (int t = 0; t < kTemplateCount; ++t) {
        EXPECT_EQ(loaded.stored(t), original.stored(t)) << t;
        EXPECT_EQ(loaded.editBuffer(t), original.editBuffer(t)) << t;
    }
    EXPECT_EQ(loaded.currentTemplate(), 37);
    EXPECT_EQ(loaded.bankEditFlag(), 1);
}

// Neither a file that fails to parse nor one that does not exist may change the keyboard, and the
// error for the broken file names it.
TEST(SimBankFile, BadFileLeavesTheKeyboardAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("broken.X5R");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<not a bank");
    file.close();
    KeyboardSim keyboard;
    SimTemplate t;
    t.setTemplateName("Keep me");
    keyboard.setStored(0, t);
    std::string error;
    EXPECT_FALSE(loadBankFile(keyboard, path.toStdString(), error));
    EXPECT_NE(error.find("broken.X5R"), std::string::npos);
    EXPECT_FALSE(loadBankFile(keyboard, dir.filePath("missing.X5R").toStdString(), error));
    EXPECT_EQ(keyboard.stored(0), t);
}

// Each case is accepted or refused as a whole, and the error text is empty exactly when it is
// accepted. The table fixes bounds such as device 15 accepted but 16 refused, 0 refused for the
// drop and rate options, and an option with no value or an empty fault item refused.
TEST(SimProgram, Arguments)
{
    struct Case {
        std::vector<std::string> args;
        bool ok;
    };
    const Case cases[] = {
        {{}, true},
        {{"--backend", "virtual", "--name", "Velmor ZenoA/ZenoB", "--device", "15"}, true},
        {{"--fault", "no-ack,drop=3", "--fault", "delay=10"}, true},
        {{"--drop-every", "3", "--corrupt-every", "7", "--delay-ms", "0", "--silent-after", "40"}, true},
        {{"--wire-rate", "31250", "--trace"}, true},
        {{"--drop-every", "0"}, false},
        {{"--silent-after", "x"}, false},
        {{"--wire-rate", "0"}, false},
        {{"--delay-ms"}, false},
        {{"--load", "a.X5R", "--save-on-exit", "b.X5R", "--quiet", "--log", "-"}, true},
        {{"--device", "16"}, false},
        {{"--device"}, false},
        {{"--active-sensing-ms", "5"}, false},
        {{"--fault", "no-ack,,drop=3"}, false},
        {{"--fault", "sometimes"}, false},
        {{"--frobnicate"}, false},
        {{"--backend", "coremidi"}, false},
    };
    for (const Case& c : cases) {
        SimProgramOptions options;
        std::string error;
        // The first argument labels the failing case; an empty argument list is labelled with an
        // empty string.
        EXPECT_EQ(parseSimArguments(c.args, options, error), c.ok) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(error.empty(), c.ok) << error;
    }
    SimProgramOptions options;
    std::string error;
    // The fault list must come back unchanged from describeFaults, and with no --name the default
    // keyboard name applies.
    ASSERT_TRUE(parseSimArguments({"--fault", "no-ack,drop=3"}, options, error));
    EXPECT_EQ(describeFaults(options.faults), "no-ack,drop=3");
    EXPECT_EQ(options.name, kDefaultKeyboardName);
    EXPECT_FALSE(options.backend.empty());
    // Each long option fills its own field of faults: --drop-every sets ignoreEvery and
    // --corrupt-every sets corruptChecksumEvery.
    ASSERT_TRUE(parseSimArguments({"--drop-every", "3", "--corrupt-every", "7", "--delay-ms", "250", "--silent-after",
                                   "40", "--wire-rate", "31250"},
                                  options, error));
    EXPECT_EQ(options.faults.ignoreEvery, 3);
    EXPECT_EQ(options.faults.corruptChecksumEvery, 7);
    EXPECT_EQ(options.faults.replyDelayMs, 250);
    EXPECT_EQ(options.faults.silentAfter, 40);
    EXPECT_EQ(options.wireRate, 31250);
}

// Asking for a backend that is not built fails, and the error must mention "virtual".
TEST(SimProgram, BackendThatIsNotBuiltIsReported)
{
    std::string error;
    EXPECT_FALSE(makeKeyboardPorts("coremidi", error));
    EXPECT_NE(error.find("virtual"), std::string::npos) << error;
}

// Console template numbers count from 1 and the keyboard's from 0: "select 12" sets
// currentTemplate 11 and sends 11 in its message. Commands answered with a usage or range text
// send nothing, and neither does a fault command.
TEST(SimConsole, CommandsWorkTheKeyboard)
{
    KeyboardSim keyboard;
    RecordingWire wire;
    // RecordingWire leaves out sensing bytes, so only what the commands send is counted.
    SimRunner runner(keyboard, wire, 1000);
    runner.start();
    struct Case {
        const char* line;
        const char* replyContains;
    };
    const Case cases[] = {
        {"select 12", "template 12 shown"},
        {"select 51", "usage: select N"},
        {"select x", "usage: select N"},
        {"edit B2 cc 74", "knob B2 cc of template 12 edited"},
        {"edit A1 name Filter Cut", "knob A1 name"},
        {"edit E1 cc 3", "usage: edit"},
        {"edit A1 cc", "usage: edit"},
        {"edit A1 cc 300", "0..127"},
        {"store", "stored"},
        {"show", "template 12:"},
        {"show 3", "template 3:"},
        {"show 0", "usage: show"},
        {"fault no-ack,drop=3", "faults: no-ack,drop=3"},
        {"fault bogus", "unknown fault"},
        {"status", "template 12 shown"},
        {"fault none", "faults: none"},
        {"dance", "unknown command"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const ConsoleReply reply = runConsoleCommand(c.line, keyboard, runner);
        EXPECT_NE(reply.text.find(c.replyContains), std::string::npos) << c.line << " -> " << reply.text;
        EXPECT_FALSE(reply.quit);
    }
    EXPECT_TRUE(runConsoleCommand("quit", keyboard, runner).quit);
    // Waits until everything posted has gone out before the messages are counted under the wire's
    // lock.
    ASSERT_TRUE(runner.waitUntilIdle());
    EXPECT_EQ(keyboard.currentTemplate(), 11);
    std::lock_guard guard(wire.lock);
    ASSERT_EQ(wire.sent.size(), 18u) << "the selection, the edits (a name a character a message) and the store";
    // The first message carries the selection, the second the cc edit of B2 to 74, and the last
    // the store.
    EXPECT_EQ(wire.sent[0].bytes, (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x20, 0x00, 11, 0xF7}));
    EXPECT_EQ(wire.sent[1].bytes, (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x15, 0x18, 74, 0xF7}));
    EXPECT_EQ(wire.sent[17].bytes, (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x22, 0x00, 0xF7}));
    EXPECT_EQ(keyboard.stored(11).displayName(0), "Filter Cut");
}

// Skipped when ALSA is not built in; the expected outcome depends on whether this machine has a
// sequencer.
TEST(SimAlsaPorts, OpensWhereASequencerExistsAndSaysWhyWhereNot)
{
    const auto backends = keyboardPortBackends();
    if (std::find(backends.begin(), backends.end(), "alsa") == backends.end()) GTEST_SKIP() << "built without ALSA";
    // Whether this machine has a sequencer is decided here, independently of
    // the code under test: the kernel's sequencer device must open.
    const int device = ::open("/dev/snd/seq", O_RDWR | O_NONBLOCK | O_CLOEXEC);
    const bool sequencer = device >= 0;
    if (device >= 0) ::close(device);

    std::string error;
    auto ports = makeKeyboardPorts("alsa", error);
    ASSERT_TRUE(ports) << error;
    KeyboardSim keyboard;
    RecordingWire wire;
    SimRunner runner(keyboard, wire, 1000);
    const bool opened = ports->open(kDefaultKeyboardName, runner, error);
    // With a sequencer, the ports must open, where() must name the keyboard and a sensing byte on
    // port 1 must go out. Without one, open must fail with an error mentioning the ALSA sequencer,
    // and sending on the unopened ports must report false.
    if (sequencer) {
        ASSERT_TRUE(opened) << "a sequencer exists, yet: " << error;
        EXPECT_NE(ports->where().find(kDefaultKeyboardName), std::string::npos);
        EXPECT_TRUE(ports->send(1, Bytes{0xFE}));
    } else {
        ASSERT_FALSE(opened) << "opened although /dev/snd/seq cannot be opened";
        EXPECT_NE(error.find("ALSA sequencer"), std::string::npos) << error;
        EXPECT_FALSE(ports->send(5, makeParamRequest(0, 0x20, 0x00)));
    }
    ports->close();
    ports->close(); // closing twice is harmless
}
