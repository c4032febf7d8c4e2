// One idle call with no traffic: the extension module the build makes under
// the emulated host, its remote device open on a virtual keyboard's Port2
// pair. The whole pass (the extension's idle handler and the device's idle
// call, plus the host's own bookkeeping) is measured, and the device's idle
// call alone.
#include <benchmark/benchmark.h>

#include "hostemu/EmuHost.h"

#include "editor/midi/MIDIBackend.h"
#include "editor/midi/virtual/Service.h"

using namespace hostemu;

namespace {

struct OpenHost {
  zeno::ManualClock clock;
  HostLog log;
  EmuHost host{clock, log};
  bool ok = false;

  OpenHost() {
    ZenoMIDI::selectBackend(ZenoMIDI::Backend::Virtual);
    VirtualMIDIService::instance().unplugAll();
    VirtualMIDIService::instance().plugDevice("Velmor Zeno Series", 5, 5);
    HostOptions options;
    options.extensionPath = HOSTEMU_REAL_MODULE;
    options.portScanIntervalMs = 0;  // no port scans inside the measurement
    std::string reason;
    if (!host.start(options, reason)) return;
    // Past the start-up messages and the Pivot Knob's first layer change.
    for (int i = 0; i < 50; ++i) {
      clock.advanceMs(10);
      host.idle();
    }
    ok = host.remoteDevices().size() == 1 && host.remoteDevices().front()->isOpen();
  }
  ~OpenHost() {
    host.stop();
    VirtualMIDIService::instance().unplugAll();
  }
};

void BM_HostIdlePassNoTraffic(benchmark::State& state) {
  OpenHost h;
  if (!h.ok) {
    state.SkipWithError("the module did not come up");
    return;
  }
  for (auto _ : state) h.host.idle();
}
BENCHMARK(BM_HostIdlePassNoTraffic);

void BM_RemoteDeviceIdleNoTraffic(benchmark::State& state) {
  OpenHost h;
  if (!h.ok) {
    state.SkipWithError("the module did not come up");
    return;
  }
  IHWRemote* remote = h.host.remoteDevices().front()->remote();
  for (auto _ : state) remote->onIdle();
}
BENCHMARK(BM_RemoteDeviceIdleNoTraffic);

}  // namespace
