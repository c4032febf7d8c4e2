// The demonstration in one process, on the virtual MIDI service: the
// emulated host with the demonstration project and the extension module the
// build makes, and the keyboard simulator with the bank that serves the
// project. The host's clock is driven; the module's and the simulator's
// threads carry the messages, so waits for them run on the wall clock. Being
// one process, it also runs under ThreadSanitizer.

#include "hostemu/EmuHost.h"

#include "editor/midi/MIDIBackend.h"
#include "editor/midi/virtual/Service.h"
#include "sim/SimBankFile.h"
#include "sim/SimConsole.h"
#include "sim/SimRunner.h"
#include "sim/virtual/Ports.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using namespace hostemu;

class DemoInProcess : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(ZenoMIDI::selectBackend(ZenoMIDI::Backend::Virtual));
    VirtualMIDIService::instance().unplugAll();
    ASSERT_TRUE(m_dir.isValid());
    setenv("ZENO_EXTENSION_TRACE", m_dir.filePath("trace.txt").toStdString().c_str(), 1);
    std::string error;
    ASSERT_TRUE(sim::loadBankFile(m_keyboard, HOSTEMU_PROJECTS_DIR "/demo-bank.X5R", error)) << error;
    m_runner.start();
    ASSERT_TRUE(m_ports.open("Velmor Zeno Series", m_runner, error)) << error;

    HostOptions options;
    options.extensionPath = HOSTEMU_REAL_MODULE;
    ASSERT_TRUE(readProjectFile(HOSTEMU_PROJECTS_DIR "/demo-project.json", options.project.emplace(), error)) << error;
    m_host = std::make_unique<EmuHost>(m_clock, m_log);
    ASSERT_TRUE(m_host->start(options, error)) << error;
    ASSERT_TRUE(idleUntil([&] { return m_keyboard.dawDisplay().running; }));
  }
  void TearDown() override {
    if (m_host) m_host->stop();
    m_host.reset();
    m_ports.close();
    m_runner.stop();
    VirtualMIDIService::instance().unplugAll();
    unsetenv("ZENO_EXTENSION_TRACE");
  }

  // Idle passes, 10 ms of the host's clock each, until `holds` (at most 10 s
  // of wall clock: the messages travel on other threads).
  bool idleUntil(const std::function<bool()>& holds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      m_clock.advanceMs(10);
      m_host->idle();
      if (holds()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  sim::daw::KnobDisplay knob(int k) const { return m_keyboard.dawDisplay().knobs[std::size_t(k)]; }
  void turn(int knob, int position) {
    const auto reply = sim::runConsoleCommand("knob " + std::to_string(knob + 1) + " " + std::to_string(position),
                                              m_keyboard, m_runner);
    EXPECT_EQ(reply.text.find("usage"), std::string::npos) << reply.text;
  }
  double value(int track, const char* tag) const { return m_host->projectModel()->findValue(track, tag)->value(); }
  int writes(const std::string& name) const {
    return int(m_log.linesStartingWith("track 1 value " + name + " ").size());
  }

  QTemporaryDir m_dir;
  sim::KeyboardSim m_keyboard;
  sim::VirtualKeyboardPorts m_ports;
  sim::SimRunner m_runner{m_keyboard, m_ports, 100000};
  zeno::ManualClock m_clock;
  HostLog m_log;
  std::unique_ptr<EmuHost> m_host;
};

TEST_F(DemoInProcess, TheKnobsFollowTheSelectedTrackAndMoveItsParametersWithPickUp) {
  ProjectModel& project = *m_host->projectModel();
  project.selectChannel(1);
  ASSERT_TRUE(idleUntil([&] { return knob(11).value == "-6.00"; }));
  EXPECT_EQ(m_keyboard.dawDisplay().instrument, "KestrelAria");
  EXPECT_EQ(knob(0).name, "Cutoff");
  EXPECT_EQ(knob(10).name, "Q1:Noise Level");

  // Below the value nothing moves; the volume knob's write after it marks
  // that those moves were handled.
  turn(0, 0);
  turn(0, 5);
  turn(11, 103);
  turn(11, 104);
  ASSERT_TRUE(idleUntil([&] { return writes("volume") == 1; }));
  EXPECT_EQ(writes("Cutoff"), 0);
  EXPECT_DOUBLE_EQ(value(1, "0x4211"), 2000);

  turn(0, 20);
  ASSERT_TRUE(idleUntil([&] { return writes("Cutoff") == 1; }));
  EXPECT_NEAR(value(1, "0x4211"), 20 + 20.0 / 127 * 19980, 1e-9);

  // The quick control moves its target.
  turn(10, 12);
  turn(10, 64);
  ASSERT_TRUE(idleUntil([&] { return writes("QuickControl1") == 1; }));
  EXPECT_NEAR(value(1, "0x4209"), 64.0 / 127, 1e-9);

  // A change in the host asks the knob to catch it again.
  project.findValue(1, "0x4211")->set(500);
  ASSERT_TRUE(idleUntil([&] { return knob(0).value == "500.00"; }));
  EXPECT_EQ(knob(0).catchFlag, 1);
  EXPECT_EQ(knob(0).catchPosition, 3);

  // The MIDI track without instrument, then the project deactivated.
  project.selectChannel(3);
  ASSERT_TRUE(idleUntil([&] { return m_keyboard.dawDisplay().instrument == "MIDI Track" && knob(1).value == "0.50"; }));
  EXPECT_EQ(m_keyboard.dawDisplay().programChangeMode, 1);
  m_host->projects()->deactivate();
  ASSERT_TRUE(idleUntil([&] {
    for (int k = 0; k < 12; ++k)
      if (!knob(k).name.empty() || !knob(k).value.empty()) return false;
    return true;
  }));
}

TEST_F(DemoInProcess, AnAutomationLaneSelectsItsTrackAndDeferredNotificationsStillArrive) {
  m_host->updates()->setDeferred(true);
  m_host->projectModel()->selectLane(4, 1);  // Strings: no template of its own
  ASSERT_TRUE(idleUntil([&] { return knob(1).value == "0.00"; }));
  EXPECT_EQ(m_keyboard.dawDisplay().instrument, "HarmoniaStri");
  EXPECT_EQ(knob(0).name, "Volume");
  EXPECT_EQ(knob(1).name, "Pan Left-Right");
}

}  // namespace
