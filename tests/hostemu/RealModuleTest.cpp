// The extension module the build makes, under the emulated host on the
// virtual MIDI backend: detection on the keyboard's Port2 pair, the
// announcement that the extension runs, knob positions reaching the core,
// the transport and its lamp, the jog wheel's momentum, malformed System
// Exclusive messages dropped.

#include "HostFixture.h"

#include <atomic>
#include <thread>

namespace {

using namespace hostemu;

// Every test here runs the module the build makes under the emulated host, with the keyboard on
// the virtual MIDI backend.
class RealModuleTest : public HostFixture {
protected:
  RealModuleTest() : HostFixture("ZENO_EXTENSION_TRACE") {}
  // Started, remote device installed and opened, its first messages taken.
  void startOpen() {
    // The keyboard is plugged in before the module starts, so detection finds it on the first
    // scan.
    m_keyboard = plugKeyboard();
    start(HOSTEMU_REAL_MODULE);
    ASSERT_NE(onlyRemote(), nullptr);
    idle(3);
    ASSERT_TRUE(onlyRemote()->isOpen());
    // Nine bytes is the length of the running announcement counted in the first test; taking them
    // leaves later checks of written bytes to start on fresh output.
    ASSERT_TRUE(VirtualMIDIService::instance().waitForWritten(m_keyboard, 1, 9));
    m_running = VirtualMIDIService::instance().takeWritten(m_keyboard, 1);
  }
  // Turns the logged absolute cursor positions into the step of each tick, counted from zero:
  // positions 20, 40, 58 give 20, 20, 18.
  std::vector<int> cursorSteps() const {
    std::vector<int> steps;
    int last = 0;
    for (const auto& line : m_log.linesStartingWith("transport cursor ")) {
      // 17 is the length of "transport cursor ", so the rest of the line is the position.
      const int now = std::stoi(line.substr(17));
      steps.push_back(now - last);
      last = now;
    }
    return steps;
  }
  int m_keyboard = 0;
  QByteArray m_running;
};

TEST_F(RealModuleTest, DetectsTheKeyboardAndAnnouncesThatTheExtensionRuns) {
  startOpen();
  const auto& classes = m_host->module().classes();
  ASSERT_EQ(classes.size(), 3u);
  EXPECT_EQ(classes[0].name, "Velmor ZenoA/ZenoB Extension");
  EXPECT_EQ(classes[1].name, "Velmor ZenoA/ZenoB");
  EXPECT_EQ(m_host->serviceCount(), 1);
  RemoteDevice* remote = onlyRemote();
  EXPECT_EQ(remote->inputPort()->name(), u"Velmor Zeno Series Port2");
  EXPECT_EQ(remote->outputPort()->name(), u"Velmor Zeno Series Port2");
  EXPECT_EQ(remote->controls().size(), 31u);
  ASSERT_NE(remote->bank("Mixer"), nullptr);
  EXPECT_EQ(remote->bank("Mixer")->layers(),
            (std::vector<std::string>{"Default", "Pivot Knob Mode", "Jog Mode", "Restless Mode"}));
  // The layer is already Pivot Knob Mode here, not Default, once the device is open.
  EXPECT_EQ(remote->activeLayer(), "Pivot Knob Mode");
  // Sent once the device is open, although idle calls came before.
  EXPECT_EQ(m_running.count(bytes({0xF0, 0x43, 0x10, 0x7F, 0x17, 0x01, 0x56, 0x01, 0xF7})), 1)
      << m_running.toHex(' ').toStdString();
  // The trace line shows that the core, not only the MIDI output, learned that the extension runs.
  EXPECT_TRUE(idleUntilTraced("extensionRunning"));
}

TEST_F(RealModuleTest, AKnobMoveReachesTheCoreAsAKnobPosition) {
  startOpen();
  // Channel and second data byte make the knob and its position: E5 70 7F is knob 5 at 127, and E0
  // 00 08 is knob 0 at 8, whatever the first data byte holds.
  VirtualMIDIService::instance().inject(m_keyboard, 1, bytes({0xE5, 0x70, 0x7F}));
  VirtualMIDIService::instance().inject(m_keyboard, 1, bytes({0xE0, 0x00, 0x08}));
  EXPECT_TRUE(idleUntilTraced("knobPosition 5 127"));
  EXPECT_TRUE(idleUntilTraced("knobPosition 0 8"));
}

TEST_F(RealModuleTest, MalformedSystemExclusiveIsDroppedAndAGoodOneStillArrives) {
  startOpen();
  const QByteArray bad[] = {
      bytes({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x50, 0x00, 0xF7}),  // name message without its name
      bytes({0xF0, 0x43, 0x10, 0x7F, 0x18, 0x01, 0x50, 0x00, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41,
             0x41, 0x41, 0x41, 0x41, 0xF7}),  // wrong header
      bytes({0xF0, 0x43, 0x10, 0xF7}),       // short
  };
  for (const auto& b : bad) VirtualMIDIService::instance().inject(m_keyboard, 1, b);
  QByteArray good = bytes({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x50, 0x00});
  // The name is padded with blanks to twelve characters; the trace shows it without them.
  good.append("Generic     ");
  good.append(char(0xF7));
  VirtualMIDIService::instance().inject(m_keyboard, 1, good);
  ASSERT_TRUE(idleUntilTraced("templateName Generic"));
  const auto t = trace();
  // Exactly one name reaches the core, so none of the damaged messages was taken for one.
  EXPECT_EQ(std::count_if(t.begin(), t.end(), [](const std::string& l) { return l.rfind("templateName", 0) == 0; }),
            1);
}

TEST_F(RealModuleTest, PlayStartsTheTransportAndLightsItsLamp) {
  startOpen();
  VirtualMIDIService::instance().inject(m_keyboard, 1, bytes({0x90, 0x5E, 0x7F}));
  drain(m_keyboard, 1);
  idle();
  EXPECT_TRUE(m_host->transport()->playing());
  ASSERT_TRUE(VirtualMIDIService::instance().waitForWritten(m_keyboard, 1, 3));
  // The lamp message repeats the button's own bytes, note 5E at full velocity.
  EXPECT_EQ(VirtualMIDIService::instance().written(m_keyboard, 1).left(3), bytes({0x90, 0x5E, 0x7F}));
}

TEST_F(RealModuleTest, InJogModeTheDialCoastsWithSlowingTicks) {
  startOpen();
  // A press and its release: the layer changes on the pair, checked after the host has idled.
  VirtualMIDIService::instance().inject(m_keyboard, 1, bytes({0x90, 0x76, 0x7F}));  // Jog pressed
  VirtualMIDIService::instance().inject(m_keyboard, 1, bytes({0x90, 0x76, 0x00}));
  drain(m_keyboard, 2);
  idle(3);
  ASSERT_EQ(onlyRemote()->activeLayer(), "Jog Mode");
  VirtualMIDIService::instance().inject(m_keyboard, 1, bytes({0xB0, 0x3C, 20}));  // 20 steps at once
  drain(m_keyboard, 3);
  // A hundred idle calls give the coasting time to reach its last single step.
  idle(100);
  EXPECT_EQ(cursorSteps(), (std::vector<int>{20, 20, 18, 16, 14, 12, 10, 8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST_F(RealModuleTest, DevicesComeAndGoWhileKnobsTurnAndTheModuleLoadsAgain) {
  m_keyboard = plugKeyboard();
  std::atomic<bool> stop{false};
  std::thread knobs([&] {
    // The knob values wrap from 127 to 0 and go round twelve channels, so every knob keeps moving
    // while devices are added, removed and unloaded.
    for (int v = 0; !stop; v = (v + 1) & 0x7F)
      VirtualMIDIService::instance().inject(m_keyboard, 1, bytes({0xE0 | (v % 12), v, v}));
  });
  for (int load = 0; load < 3; ++load) {
    start(HOSTEMU_REAL_MODULE);
    idle(3);
    // Class 1 is the remote device class, named "Velmor ZenoA/ZenoB" in the first test.
    const TUID& remoteClass = reinterpret_cast<const TUID&>(m_host->module().classes()[1].cid.bytes);
    for (int round = 0; round < 3; ++round) {
      // The user adds a second device on the same ports, then the first goes.
      IDevice* added = m_host->devices()->createDevice(remoteClass, 1, IDeviceList2::kCreateOnly);
      ASSERT_NE(added, nullptr);
      auto connector = HostRef<IConnector>::query(added);
      ASSERT_TRUE(connector);
      for (EmuPort* port : m_host->ports()->present()) {
        if (port->name() == u"Velmor Zeno Series Port2") {
          EXPECT_EQ(connector->connect(port), kResultOk);
        }
      }
      // Dropping the queried interface here leaves the host as the only holder of the new device
      // when it idles.
      connector.reset();
      idle(2);
      ASSERT_EQ(m_host->remoteDevices().size(), 2u);
      // Removing the older device leaves the added one, so each round removes the device added in
      // the round before it.
      EXPECT_EQ(m_host->devices()->removeDevice(m_host->remoteDevices().front()), kResultOk);
      idle(2);
    }
    m_host->stop();
  }
  stop = true;
  knobs.join();
  const auto created = m_log.linesStartingWith("device ");
  const auto count = [&](const std::string& suffix) {
    return std::count_if(created.begin(), created.end(), [&](const std::string& l) {
      return l.size() > suffix.size() && l.compare(l.size() - suffix.size(), suffix.size(), suffix) == 0;
    });
  };
  // Each of the three loads has the detected device and three added ones, 4 devices each, so 12
  // begin and 12 end.
  EXPECT_EQ(count(" initialised"), 3 * 4);
  EXPECT_EQ(count(" ended"), 3 * 4);
}

}  // namespace
