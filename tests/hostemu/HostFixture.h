#pragma once
// The emulated host on the virtual MIDI backend with a keyboard plugged in,
// a driven clock, and the module's trace file.

#include "hostemu/EmuHost.h"

#include "editor/midi/MIDIBackend.h"
#include "editor/midi/virtual/Service.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace hostemu {

inline QByteArray bytes(std::initializer_list<int> list) {
  QByteArray out;
  for (int b : list) out.append(char(b));
  return out;
}

class HostFixture : public ::testing::Test {
protected:
  // `traceVariable`: the environment variable that names the module's trace file.
  explicit HostFixture(const char* traceVariable) : m_traceVariable(traceVariable) {}
  void SetUp() override {
    ASSERT_TRUE(ZenoMIDI::selectBackend(ZenoMIDI::Backend::Virtual));
    VirtualMIDIService::instance().unplugAll();
    ASSERT_TRUE(m_dir.isValid());
    m_trace = m_dir.filePath("trace.txt").toStdString();
    setenv(m_traceVariable, m_trace.c_str(), 1);
  }
  void TearDown() override {
    if (m_host) m_host->stop();
    m_host.reset();
    VirtualMIDIService::instance().unplugAll();
    unsetenv(m_traceVariable);
  }

  int plugKeyboard(const char* name = "Velmor Zeno Series") {
    return VirtualMIDIService::instance().plugDevice(name, 5, 5);
  }
  void start(const std::string& module) {
    m_host = std::make_unique<EmuHost>(m_clock, m_log);
    HostOptions options;
    options.extensionPath = module;
    std::string reason;
    ASSERT_TRUE(m_host->start(options, reason)) << reason;
  }
  std::vector<std::string> trace() const {
    std::ifstream in(m_trace);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  bool traced(const std::string& line) const {
    const auto t = trace();
    return std::find(t.begin(), t.end(), line) != t.end();
  }
  int traceIndex(const std::string& line) const {
    const auto t = trace();
    return int(std::find(t.begin(), t.end(), line) - t.begin());
  }
  // Injects a controller nobody declared and waits until the host reports
  // it unhandled: everything injected before it has been handled by then.
  void drain(int keyboard, int marker) {
    const int from = m_log.size();
    VirtualMIDIService::instance().inject(keyboard, 1, bytes({0xBF, 0x7F, marker}));
    char line[64];
    std::snprintf(line, sizeof line, "device 1 midi unhandled BF 7F %02X", marker);
    ASSERT_GE(m_log.waitForLine(line, from), 0) << "the marker never came through";
  }
  RemoteDevice* onlyRemote() const {
    const auto remotes = m_host->remoteDevices();
    return remotes.size() == 1 ? remotes.front() : nullptr;
  }
  // Idle passes without moving the clock until the module's trace holds
  // `line`: the module's own threads carry messages meanwhile, so this waits
  // on the wall clock too (at most 10 s).
  bool idleUntilTraced(const std::string& line) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      m_host->idle();
      if (traced(line)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  void idle(int times = 1, int stepMs = 10) {
    for (int i = 0; i < times; ++i) {
      m_clock.advanceMs(stepMs);
      m_host->idle();
    }
  }

  const char* m_traceVariable;
  QTemporaryDir m_dir;
  std::string m_trace;
  zeno::ManualClock m_clock;
  HostLog m_log;
  std::unique_ptr<EmuHost> m_host;
};

}  // namespace hostemu
