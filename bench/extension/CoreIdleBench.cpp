// The extension core's idle call with twelve knobs bound to an instrument's
// parameters: applying a burst of twelve knob positions (one per knob) that
// arrived since the last call, and dispatching twelve knob-position messages
// waiting in the receive queue. The host is the emulated host's project
// model and services, in process, with its notifications told at once.
#include <benchmark/benchmark.h>

#include "extension/ModuleGlobals.h"
#include "extension/NexaCore.h"
#include "extension/Zeno_Nexa.h"
#include "hostemu/HostProject.h"
#include "hostemu/HostServices.h"
#include "hostemu/HostText.h"

#include <algorithm>
#include <memory>

using namespace hostemu;
namespace ext = zeno::ext;

namespace {

// Stands in for the host's application object; the core gets the emulated host's services through
// it.
class BenchContext final : public RefCounted<IHostClasses, IHostApplicationW> {
public:
    explicit BenchContext(std::vector<FUnknown*> services) : m_services(std::move(services)) {}
    // Clears the out-pointer first, so an interface nobody offers comes back null with
    // kNoInterface; the first service in the list that answers wins.
    tresult getService(const TUID iid, void** obj) override
    {
        *obj = nullptr;
        for (FUnknown* service : m_services)
            if (service->queryInterface(iid, obj) == kResultOk)
                return kResultOk;
        return kNoInterface;
    }
    tresult getName(char16* text, int32 capacity) override { return copyText(u"Cantor", text, capacity); }
    tresult getVersion(char16* text, int32 capacity) override { return copyText(u"12.0.0", text, capacity); }
    tresult getBuild(char16* text, int32 capacity) override { return copyText(u"120", text, capacity); }

private:
    std::vector<FUnknown*> m_services;
};

// One instrument track with twelve parameters, tagged 0x4200 to 0x420B, each at 0.5; even indexes
// go to "Oscillator" and odd ones to "Filter/Envelope". The identifiers sent to the core in Bench
// use the same tags, so the two must change together.
ProjectDescription twelveParameters()
{
    ProjectDescription project;
    TrackDescription track;
    track.name = "Lead";
    track.type = TrackType::Instrument;
    track.instrument = "Kestrel Aria";
    for (int i = 0; i < 12; ++i) {
        ParameterDescription p;
        p.tag = 0x4200 + i;
        p.name = "Param " + std::to_string(i);
        p.value = 0.5;
        p.group = i % 2 ? "Filter/Envelope" : "Oscillator";
        track.parameters.push_back(p);
    }
    project.tracks.push_back(track);
    return project;
}

// The host, the core bound to the twelve parameters, knobs caught.
struct Bench {
    // The clock starts at 100 s; step moves it on by 10 ms a tick.
    zeno::ManualClock clock{std::chrono::seconds(100)};
    // Members are built in this order and destroyed in reverse, so the clock and the update
    // handler outlive the objects given them.
    Owned<UpdateHandler> updates{new UpdateHandler};
    Owned<Platform> platform{new Platform(clock)};
    Owned<Translator> translator{new Translator};
    Owned<DeviceList> devices{new DeviceList};
    Owned<ProjectInformation> projects{new ProjectInformation(updates.get())};
    std::unique_ptr<ProjectModel> model;
    Owned<BenchContext> context;
    IPluginBase* service = nullptr;
    ext::CommonBase_Nexa* core = nullptr;
    cantor::IIdleHandler* idle = nullptr;
    int channel = -1;

    Bench()
    {
        model = std::make_unique<ProjectModel>(twelveParameters(), updates.get());
        devices->add(model->takeMixer());
        devices->add(model->takeVstMixer());
        context = Owned<BenchContext>(new BenchContext(
            {platform.get(), translator.get(), devices.get(), projects.get(), updates.get()}));
        // The sending channel and the device flag are global, so they are set before the service
        // is made and initialized, and reset in the destructor.
        channel = ext::gSysExSending.add();
        ext::gbRemoteDeviceAdded = true;
        service = static_cast<IPluginBase*>(ext::Zeno_Nexa::newInstance(nullptr));
        core = dynamic_cast<ext::CommonBase_Nexa*>(service);
        service->initialize(static_cast<IHostClasses*>(context.get()));
        idle = core;
        projects->open(model->project());
        model->selectChannel(1);
        // Twenty ticks, 200 ms on the clock, let the core settle on the selected channel before it
        // hears the template name.
        step(20);
        // Feeds a message to the core as if it came from the keyboard.
        auto answer = [&](const ext::Message& m) { core->storeExtensionMessage(std::make_unique<ext::ExtMessage>(m)); };
        answer(ext::BuildTemplateNameMessage("KestrelAria"));
        std::array<ext::ParamID, ext::k_knobCount> ids{};
        for (int k = 0; k < 12; ++k)
            ids[std::size_t(k)] = ext::ParamID{ext::ParamKind::Instrument, std::uint32_t(0x4200 + k)};
        answer(ext::BuildAllParamIDsMessage(ids));
        step(20);
        for (int k = 0; k < 12; ++k) { // reach each value: 64 is within one step of 0.5
            core->ReceiveSliderParamChange(k, 64);
        }
        step(5);
    }
    ~Bench()
    {
        service->terminate();
        service->release();
        projects->close();
        updates->flush();
        devices->clear();
        ext::gSysExSending.reset();
        ext::gbRemoteDeviceAdded = false;
    }
    // Each tick advances the clock, tells pending notifications and then calls idle, so the core
    // sees the host's changes before it runs. Whatever the core queued to send is then thrown
    // away.
    void step(int n)
    {
        for (int i = 0; i < n; ++i) {
            clock.advanceMs(10);
            updates->flush();
            idle->onIdle();
        }
        drain();
    }
    // Discards everything queued on the core's sending channel, so the queue does not grow from
    // round to round.
    void drain() { ext::gSysExSending.at(channel)->takeAll(); }
};

} // namespace

static void BM_CoreIdleAppliesTwelveKnobPositions(benchmark::State& state)
{
    Bench bench;
    int round = 0;
    for (auto _ : state) {
        // Only the idle call is timed; the knob positions and the drain happen while timing is
        // paused.
        state.PauseTiming();
        // For example, round 9 gives base 61, so knobs 0, 1 and 2 get 61, 62 and 63, and the
        // values then repeat in threes.
        const int base = 60 + (round++ % 8); // stays caught, moves every value
        for (int k = 0; k < 12; ++k)
            bench.core->ReceiveSliderParamChange(k, base + (k % 3));
        bench.drain();
        state.ResumeTiming();
        bench.idle->onIdle();
    }
    // Counts the knobs that are still controllable after the runs; 12 means none lost its catch.
    int bound = 0;
    for (int k = 0; k < 12; ++k)
        bound += bench.core->slot(k).controller.IsControllable() ? 1 : 0;
    state.counters["caught"] = bound;
}
BENCHMARK(BM_CoreIdleAppliesTwelveKnobPositions);

// Only the first idle call, which dispatches the twelve queued messages, is timed. The second one
// applies them and is left out of the measurement.
static void BM_CoreIdleDispatchesTwelveKnobMessages(benchmark::State& state)
{
    Bench bench;
    std::vector<ext::Message> messages;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int base = 60 + (round++ % 8);
        for (int k = 0; k < 12; ++k)
            bench.core->storeExtensionMessage(
                std::make_unique<ext::ExtMessage>(*ext::BuildKnobPositionMessage(k, (base + k % 3) * 128)));
        state.ResumeTiming();
        bench.idle->onIdle();
        state.PauseTiming();
        bench.idle->onIdle(); // applies them, untimed
        bench.drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CoreIdleDispatchesTwelveKnobMessages);
