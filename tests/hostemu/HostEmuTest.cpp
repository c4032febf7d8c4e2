// The emulated host with the test module on the virtual MIDI backend: the
// module's entry points and classes, detection on the keyboard's Port2 pair,
// MIDI both ways, the host's own handling of control values, idle on a
// driven clock, and load/unload.

#include "HostFixture.h"

#include "hostemu/HostConsole.h"

#include <atomic>
#include <thread>

using namespace hostemu;

namespace {

// Fixture bound to the environment variable that names the test module's trace file; HostFixture
// points it at a temporary file before each test, so trace() reads what the module wrote.
class HostEmuTest : public HostFixture {
protected:
  HostEmuTest() : HostFixture("ZENO_TEST_MODULE_TRACE") {}
};

TEST_F(HostEmuTest, LoadsTheModuleThroughItsEntryPointsAndUnloadsInOrder) {
  start(HOSTEMU_TEST_MODULE);
  ASSERT_EQ(m_host->module().classes().size(), 3u);
  EXPECT_EQ(m_host->module().classes()[0].category, "Service");
  EXPECT_EQ(m_host->module().classes()[1].category, "Remote Devices");
  EXPECT_EQ(m_host->module().classes()[1].cardinality, 0x7FFFFFFF);
  EXPECT_EQ(m_host->module().classes()[2].category, "Device Detection");
  EXPECT_EQ(m_host->module().classes()[0].version, "1.0.0");
  EXPECT_EQ(m_host->module().vendor(), "Test Vendor");
  EXPECT_EQ(m_host->serviceCount(), 1);
  m_host->stop();

  // Only these lines are checked, and in this order; the filter below drops any other trace lines
  // between them, so an extra traced call passes but a dropped or reordered one fails.
  const std::vector<std::string> expected = {
      "ModuleEntry handle", "GetPluginFactory", "service initialize Cantor 12.0.0",
      "service terminate",  "factory release 0", "ModuleExit"};
  const auto t = trace();
  std::vector<std::string> seen;
  for (const auto& line : t)
    if (std::find(expected.begin(), expected.end(), line) != expected.end()) seen.push_back(line);
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(m_host->module().loaded());
  // A zero timeout makes waitForLine look only at lines already logged, so the unload must be
  // logged by the time stop() returns; the call gives -1 for an absent line.
  EXPECT_GE(m_log.waitForLine("module unloaded", 0, std::chrono::milliseconds(0)), 0);
}

TEST_F(HostEmuTest, ModuleErrorsAreReportedWithTheirKind) {
  struct Case {
    std::string path;
    PluginModule::Error error;
    std::string says;
  } cases[] = {
      {"/nonexistent/ZenoExtension.so", PluginModule::Error::NotLoadable, "cannot load"},
      {HOSTEMU_NOENTRY_MODULE, PluginModule::Error::MissingEntryPoint,
       "lacks ModuleEntry, ModuleExit, GetPluginFactory"},
  };
  // Each case builds its own EmuHost on the fixture's clock and log instead of calling start(),
  // because start() asserts that loading succeeds.
  for (const auto& c : cases) {
    EmuHost host(m_clock, m_log);
    HostOptions options;
    options.extensionPath = c.path;
    std::string reason;
    EXPECT_FALSE(host.start(options, reason)) << c.path;
    EXPECT_EQ(host.moduleError(), c.error) << c.path;
    EXPECT_NE(reason.find(c.says), std::string::npos) << reason;
    EXPECT_FALSE(host.running());
  }
}

TEST_F(HostEmuTest, DetectionInstallsOneRemoteOnThePort2PairAndOpensItAfterAnIdleCall) {
  plugKeyboard();
  // A second device with two ports each way is plugged in as well, yet detection must install
  // exactly one remote; onlyRemote() returns null for any other count.
  VirtualMIDIService::instance().plugDevice("Other Synth", 2, 2);
  start(HOSTEMU_TEST_MODULE);
  RemoteDevice* remote = onlyRemote();
  ASSERT_NE(remote, nullptr);
  ASSERT_NE(remote->inputPort(), nullptr);
  ASSERT_NE(remote->outputPort(), nullptr);
  EXPECT_EQ(remote->inputPort()->name(), u"Velmor Zeno Series Port2");
  EXPECT_TRUE(remote->inputPort()->input());
  EXPECT_EQ(remote->outputPort()->name(), u"Velmor Zeno Series Port2");
  EXPECT_FALSE(remote->outputPort()->input());
  EXPECT_EQ(remote->controls().size(), 14u);
  // Detection installs the remote during start, but it stays closed until the host's idle pass
  // opens it.
  EXPECT_FALSE(remote->isOpen());

  idle(2);
  EXPECT_TRUE(remote->isOpen());
  // traceIndex gives the trace's length for an absent line, so each check fails when its later
  // line never appears: the first idle pass sees the remote closed, then it is opened, then the
  // second pass sees it open.
  EXPECT_LT(traceIndex("remote idle closed"), traceIndex("remote open"));
  EXPECT_LT(traceIndex("remote open"), traceIndex("remote idle open"));
  // The device's greeting on its first idle call once open.
  ASSERT_TRUE(VirtualMIDIService::instance().waitForWritten(1, 1, 4));
  EXPECT_EQ(VirtualMIDIService::instance().written(1, 1), bytes({0xF0, 0x7D, 0x01, 0xF7}));
}

TEST_F(HostEmuTest, PortNamesLeaveOutADirectionWordSoAPairSharesOneName) {
  VirtualMIDIService::instance().plugDevice("Velmor Zeno Series", QStringList{"Port1 out", "Port2 out", "Port3 in"},
                                            QStringList{"Port1 in", "Port2 in", "Port3 out"});
  start(HOSTEMU_TEST_MODULE);
  // Direction and name for each present port, in the order present() lists them: inputs first, as
  // the expectation shows.
  std::vector<std::pair<bool, std::u16string>> names;
  for (EmuPort* port : m_host->ports()->present()) names.emplace_back(port->input(), port->name());
  // Port1 and Port2 lose their direction word on both sides, while the Port3 ports keep theirs;
  // detection then finds the Port2 pair by its one shared name.
  const std::vector<std::pair<bool, std::u16string>> expected = {
      {true, u"Velmor Zeno Series Port1"},      {true, u"Velmor Zeno Series Port2"},
      {true, u"Velmor Zeno Series Port3 in"},   {false, u"Velmor Zeno Series Port1"},
      {false, u"Velmor Zeno Series Port2"},     {false, u"Velmor Zeno Series Port3 out"}};
  EXPECT_EQ(names, expected);
  RemoteDevice* remote = onlyRemote();
  ASSERT_NE(remote, nullptr);
  EXPECT_EQ(remote->inputPort()->name(), u"Velmor Zeno Series Port2");
  EXPECT_EQ(remote->outputPort()->name(), u"Velmor Zeno Series Port2");
}

TEST_F(HostEmuTest, APortListChangeRunsDetectionAgain) {
  start(HOSTEMU_TEST_MODULE);
  EXPECT_TRUE(m_host->remoteDevices().empty());
  plugKeyboard();
  // idle(1, 999) moves the clock 999 ms and runs one pass; the next 1 ms brings it to 1000 ms,
  // when the host reads the port list again and detection adds the remote.
  idle(1, 999);
  EXPECT_TRUE(m_host->remoteDevices().empty()) << "ports are read again once a second";
  idle(1, 1);
  EXPECT_EQ(m_host->remoteDevices().size(), 1u);
}

TEST_F(HostEmuTest, ControlMessagesReachChangeValueAndSysExIsFetchedAndAnswered) {
  const int kb = plugKeyboard();
  start(HOSTEMU_TEST_MODULE);
  idle(2);
  // Discards the greeting written on opening, so written() below holds only the answer to the
  // injected messages.
  VirtualMIDIService::instance().takeWritten(kb, 1);
  struct Case {
    QByteArray in;
    std::string traced;
  } cases[] = {
      {bytes({0xE5, 0x70, 0x7F}), "remote changeValue 5 16368"},  // knob 6, fully clockwise
      {bytes({0xE0, 0x00, 0x00}), "remote changeValue 0 0"},
      {bytes({0x90, 0x5E, 0x7F}), "remote changeValue 12 127"},  // Play pressed
      {bytes({0x80, 0x5E, 0x40}), "remote changeValue 12 0"},    // and let go (note off)
      {bytes({0xB0, 0x3C, 0x41}), "remote changeValue 13 65"},
      {bytes({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x56, 0x00, 0xF7}),
       "remote sysex F0 43 10 7F 19 01 56 00 F7"},
  };
  // All messages go in before a single drain, and the drain's marker comes out after them, so
  // every case has been handled once drain returns. Worked example: 0xE5 is a pitch bend, and its
  // data bytes, low seven bits first, give 0x70 + 0x7F × 128 = 112 + 16256 = 16368.
  for (const auto& c : cases) VirtualMIDIService::instance().inject(kb, 1, c.in);
  drain(kb, 1);
  for (const auto& c : cases) EXPECT_TRUE(traced(c.traced)) << c.traced;
  // The test module answers a System Exclusive message with its own bytes.
  ASSERT_TRUE(VirtualMIDIService::instance().waitForWritten(kb, 1, 9));
  // The answer must equal the injected System Exclusive message, cases[5].in, byte for byte.
  EXPECT_EQ(VirtualMIDIService::instance().written(kb, 1), cases[5].in);
}

TEST_F(HostEmuTest, PlayStartsTheTransportAndLightsItsLamp) {
  const int kb = plugKeyboard();
  start(HOSTEMU_TEST_MODULE);
  idle(2);
  VirtualMIDIService::instance().takeWritten(kb, 1);
  VirtualMIDIService::instance().inject(kb, 1, bytes({0x90, 0x5E, 0x7F}));
  drain(kb, 2);
  // The MIDI is handled and logged on another thread, but the transport changes only when the test
  // calls idle() on the host.
  EXPECT_FALSE(m_host->transport()->playing()) << "the host acts on its main thread";
  idle();
  EXPECT_TRUE(m_host->transport()->playing());
  // The lamp: the module sends control 12 back at 127, and the keyboard receives it as the same
  // note-on bytes that were injected.
  EXPECT_TRUE(traced("remote sendController 12 127"));
  ASSERT_TRUE(VirtualMIDIService::instance().waitForWritten(kb, 1, 3));
  EXPECT_EQ(VirtualMIDIService::instance().written(kb, 1), bytes({0x90, 0x5E, 0x7F}));
  EXPECT_EQ(m_host->describeTransport(), "playing cursor 0");
}

TEST_F(HostEmuTest, InAJogLayerTheDialMovesTheCursor) {
  const int kb = plugKeyboard();
  start(HOSTEMU_TEST_MODULE);
  idle(2);
  RemoteDevice* remote = onlyRemote();
  ASSERT_NE(remote, nullptr);
  // setLayerStandard answers at once, but activateLayer is traced only after the idle pass below.
  EXPECT_EQ(remote->setLayerStandard("Jog Mode"), kResultOk);
  EXPECT_EQ(remote->setLayerStandard("No Such Layer"), kResultFalse);
  idle();
  EXPECT_TRUE(traced("remote activateLayer Jog Mode"));
  // Three steps up, then two down (the dial sends 128 - n).
  VirtualMIDIService::instance().inject(kb, 1, bytes({0xB0, 0x3C, 0x03}));
  VirtualMIDIService::instance().inject(kb, 1, bytes({0xB0, 0x3C, 0x7E}));
  drain(kb, 3);
  idle();
  // 0x03 moves three steps up and 0x7E, which is 128 − 2, moves two down, so the cursor ends at 3
  // − 2 = 1.
  EXPECT_EQ(m_host->transport()->cursor(), 1.0);
}

TEST_F(HostEmuTest, IdleHandlersReadTheDrivenClock) {
  start(HOSTEMU_TEST_MODULE);
  // From a clock at 0, idle(1, 10) shows 10 and idle(1, 25) shows 35. The bare m_host->idle()
  // leaves the clock where it is and shows 35 again, so the service reads the clock's current
  // time, not the time since the last pass.
  idle(1, 10);
  idle(1, 25);
  m_host->idle();
  const auto t = trace();
  std::vector<std::string> idles;
  for (const auto& line : t)
    if (line.rfind("service idle ", 0) == 0) idles.push_back(line);
  EXPECT_EQ(idles, (std::vector<std::string>{"service idle 10", "service idle 35", "service idle 35"}));
}

TEST_F(HostEmuTest, ConsoleCommands) {
  plugKeyboard();
  start(HOSTEMU_TEST_MODULE);
  int idled = 0;
  // The console asks for idle time in milliseconds; this callback runs one 10 ms pass per 10 ms,
  // adds the passes to idled, and returns their number, which the reply reports as "idle 5 calls".
  auto idleFor = [&](int ms) {
    idle(ms / 10);
    idled += ms / 10;
    return ms / 10;
  };
  struct Case {
    std::string line;
    std::string contains;
    bool quit;
  } cases[] = {
      {"ports", "in  \"Velmor Zeno Series Port2\"", false},
      {"ports", "out \"Velmor Zeno Series Port2\"", false},
      {"devices", "1 \"Test Remote\" remote in \"Velmor Zeno Series Port2\" out \"Velmor Zeno Series Port2\" closed",
       false},
      {"transport", "stopped cursor 0", false},
      {"idle 50", "idle 5 calls", false},
      {"devices", "open bank \"Mixer\"", false},
      {"idle x", "usage: idle MS", false},
      {"dance", "unknown command", false},
      {"quit", "", true},
  };
  // The cases run in order against one host: the first "devices" reply shows the remote closed,
  // and only after "idle 50" does the second show it open on bank "Mixer". The "quit" case is
  // checked by its flag alone, because every reply contains the empty string.
  for (const auto& c : cases) {
    const HostReply reply = runHostCommand(c.line, *m_host, idleFor);
    EXPECT_NE(reply.text.find(c.contains), std::string::npos) << c.line << " -> " << reply.text;
    EXPECT_EQ(reply.quit, c.quit) << c.line;
  }
  // Only "idle 50" ran passes through idleFor, five of them; "idle x" gets its usage line and runs
  // none.
  EXPECT_EQ(idled, 5);
}

TEST_F(HostEmuTest, RemovedDevicesAreEndedWhileKnobMessagesKeepComing) {
  const int kb = plugKeyboard();
  start(HOSTEMU_TEST_MODULE);
  idle(2);
  std::atomic<bool> stop{false};
  // The sender floods pitch bends as fast as it can while the main thread removes and re-detects
  // the remote, so every removal happens with MIDI arriving; v wraps at 128 to stay a seven-bit
  // data byte.
  std::thread sender([&] {
    for (int v = 0; !stop; v = (v + 1) & 0x7F)
      VirtualMIDIService::instance().inject(kb, 1, bytes({0xE3, v, v}));
  });
  for (int round = 0; round < 5; ++round) {
    RemoteDevice* remote = onlyRemote();
    ASSERT_NE(remote, nullptr) << "round " << round;
    const int id = remote->id();
    EXPECT_EQ(m_host->devices()->removeDevice(remote), kResultOk);
    // With a zero timeout, the end must already be logged when removeDevice returns.
    EXPECT_GE(m_log.waitForLine("device " + std::to_string(id) + " ended", 0, std::chrono::milliseconds(0)), 0);
    EXPECT_TRUE(m_host->remoteDevices().empty());
    // Reading the ports again lets detection install a fresh remote, and the two idle passes then
    // open it before the next round.
    m_host->rescanPorts(true);
    idle(2);
  }
  stop = true;
  sender.join();
  // Waits until every injected message has been delivered before the host is stopped.
  VirtualMIDIService::instance().waitUntilDelivered();
  m_host->stop();
  // The first device and one per round from detection, each ended.
  const auto t = trace();
  // Each count is six: the first remote plus one per round, with five ended by removal and the
  // last ended at stop.
  EXPECT_EQ(std::count(t.begin(), t.end(), "remote init"), 6);
  EXPECT_EQ(std::count(t.begin(), t.end(), "remote term"), 6);
  EXPECT_EQ(std::count(t.begin(), t.end(), "remote terminate"), 6);
}

TEST_F(HostEmuTest, LoadsAndUnloadsRepeatedly) {
  const int kb = plugKeyboard();
  for (int round = 0; round < 4; ++round) {
    start(HOSTEMU_TEST_MODULE);
    idle(3);
    // The message is injected just before stop, so the unload runs while input is still pending.
    VirtualMIDIService::instance().inject(kb, 1, bytes({0xE1, 0x10, 0x20}));
    m_host->stop();
    EXPECT_TRUE(m_host->remoteDevices().empty());
  }
  const auto t = trace();
  // Each round loads and unloads the module once and closes the remote once, so every count equals
  // the four rounds.
  EXPECT_EQ(std::count(t.begin(), t.end(), "ModuleEntry handle"), 4);
  EXPECT_EQ(std::count(t.begin(), t.end(), "ModuleExit"), 4);
  EXPECT_EQ(std::count(t.begin(), t.end(), "remote close"), 4);
  EXPECT_EQ(std::count(t.begin(), t.end(), "factory release 0"), 4);
}

}  // namespace
