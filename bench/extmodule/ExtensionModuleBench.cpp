// What the module costs the host's main thread on every idle call when
// nothing is happening, and the in-process part of a knob move (host value
// to knob-position message for the core).

#include "RemoteDoubles.h"
#include "extension/ExtensionChannel.h"
#include "extension/ModuleGlobals.h"
#include "extension/PluginFactory.h"
#include "extension/ZenoClassIDs.h"
#include "extension/Zeno_HWRemote.h"

#include <benchmark/benchmark.h>

using namespace zeno::ext;
using namespace zeno::ext::test;

namespace {

struct Host {
    // The module reads the host classes from a global, so the fake host is installed before any
    // device is made. The destructor clears it and both message queues, so the next benchmark
    // starts empty.
    Host()
    {
        host.platform = &platform;
        gpHostClasses = &host;
    }
    ~Host()
    {
        gpHostClasses = nullptr;
        gSysExReceiving.clear();
        gSysExSending.reset();
    }
    FakeHost host;
    FakePlatform platform;
};

cantor::IHWRemote* openDevice(FakeStandard& standard)
{
    auto* device = static_cast<cantor::IHWRemote*>(Zeno_HWRemote::createInstance(nullptr));
    device->init(&standard);
    device->open();
    device->onIdle(); // announces itself and sets its first layer
    // The start-up traffic is dropped so the timed loop begins with nothing queued.
    standard.takeSent();
    return device;
}

void BM_RemoteIdleWithoutTraffic(benchmark::State& state)
{
    Host host;
    FakeStandard standard;
    cantor::IHWRemote* device = openDevice(standard);
    for (auto _ : state)
        device->onIdle();
    device->close();
    device->term();
    device->release();
}
BENCHMARK(BM_RemoteIdleWithoutTraffic);

void BM_ServiceIdleWithoutTraffic(benchmark::State& state)
{
    Host host;
    FakeStandard standard;
    cantor::IHWRemote* device = openDevice(standard);
    plugabi::IPluginFactory* factory = GetZenoPluginFactory();
    void* obj = nullptr;
    factory->createInstance(kZenoNexaClassID.data(), plugabi::IPluginBase::iid.data(), &obj);
    auto* service = static_cast<plugabi::IPluginBase*>(obj);
    gpHostClasses = nullptr; // the service takes them itself
    // Exactly one idle handler registered with the platform shows that the service started.
    if (service->initialize(&host.host) != plugabi::kResultOk || host.platform.handlers.size() != 1) {
        state.SkipWithError("the extension service did not start");
        return;
    }
    host.platform.idle(); // starts receiving
    for (auto _ : state)
        host.platform.idle();
    // Teardown runs in reverse of start-up: the service, then the factory, then the device.
    service->terminate();
    service->release();
    factory->release();
    device->close();
    device->term();
    device->release();
}
BENCHMARK(BM_ServiceIdleWithoutTraffic);

void BM_KnobValueToCoreMessage(benchmark::State& state)
{
    Host host;
    FakeStandard standard;
    cantor::IHWRemote* device = openDevice(standard);
    int value = 0;
    for (auto _ : state) {
        device->changeValue(5, value);
        // Steps of 128 wrap at 16368, so after 16256 the value becomes 16 and climbs again from
        // there.
        value = (value + 128) % 16368;
        // Emptying the receive queue each round keeps it from growing, and DoNotOptimize keeps the
        // taken messages from being optimised away.
        benchmark::DoNotOptimize(gSysExReceiving.takeAll());
    }
    device->close();
    device->term();
    device->release();
}
BENCHMARK(BM_KnobValueToCoreMessage);

} // namespace
