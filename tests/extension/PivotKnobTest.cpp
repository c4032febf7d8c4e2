// The data dial as Pivot Knob and as jog wheel with momentum, on a clock the
// test drives: every tick's value and time is checked, and "nothing more"
// is shown by idle calls well past the next due time.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <thread>

#include "extension/PivotKnobManager.h"
#include "tests/extension/LogicHostDouble.h"

using zeno::ext::CPivotKnobManager;
using Entry = std::pair<int, int>;         // control, value
using Tick = std::pair<std::int64_t, int>; // ms since the start, dial value

namespace {
// Control numbers the manager is given; 12, 29 and 30 reappear in the expected RegisterInfo calls
// below.
constexpr int kDial = 12, kJog = 29, kLock = 30, kPlay = 14, kStop = 13;

CPivotKnobManager::SControlInfo controls()
{
    // Names and control numbers in the order SControlInfo takes them.
    return {"DataDial", "Jog", "Lock", kDial, kJog, kLock, kPlay, -1, kStop};
}
} // namespace

class PivotKnob : public ::testing::Test {
protected:
    // Every test starts from a manager created in Pivot Knob Mode.
    void SetUp() override { make(true); }
    void TearDown() override
    {
        // The manager is destroyed before the balance check so that the releases in its destructor
        // are counted.
        knob.reset();
        EXPECT_TRUE(host.balanced()) << "a service obtained was not released";
    }

    void make(bool pivot)
    {
        // Replaces any previous manager; registering with a null bank still hands over the control
        // numbers the tests press.
        knob = std::make_unique<CPivotKnobManager>(&host, pivot);
        knob->RegisterInfo(nullptr, controls());
    }
    // Jog or Restless Mode with the momentum the remote device asks for.
    void coastingIn(std::string_view layer)
    {
        ASSERT_TRUE(knob->ActiveLayerChanged(layer));
        // Passing false turns on coasting; without it the dial gives a single tick, as
        // JogStopSettingStopsAfterOneTick shows.
        knob->ChangeJogStopSetting(false);
        // Discards the layer-change entry so later drains return only ticks and held-back buttons.
        drain();
    }

    std::vector<Entry> drain()
    {
        std::vector<Entry> out;
        CPivotKnobManager::SValueChangeData e;
        while (knob->GetDataFromQueue(e))
            out.emplace_back(e.control, e.value);
        return out;
    }

    // The dial as the remote device hands it on: true when taken.
    bool dial(int raw)
    {
        int value = raw;
        // Convert is true as the remote device passes it; a true result means the manager kept the
        // value from the host.
        return knob->ValueChanged(kDial, value, true);
    }
    bool press(int control, int value)
    {
        int v = value;
        return knob->ValueChanged(control, v, false);
    }

    // Idle calls every 10 ms for `ms` (the first one at once); the dial
    // ticks queued, with their times. `onTick` plays the host moving the
    // cursor.
    std::vector<Tick> idleFor(std::int64_t ms, const std::function<void(int)>& onTick = {})
    {
        std::vector<Tick> ticks;
        // Runs from 0 to ms inclusive in 10 ms steps: idleFor(1000) makes 101 idle calls,
        // idleFor(0) one call without advancing the clock.
        for (std::int64_t t = 0; t <= ms; t += 10) {
            if (t > 0)
                clock.advanceMs(10);
            knob->OnIdleCalled();
            for (const auto& [control, value] : drain()) {
                EXPECT_EQ(control, kDial);
                ticks.emplace_back(t, value);
                if (onTick)
                    onTick(static_cast<int>(ticks.size()));
            }
        }
        return ticks;
    }

    static std::vector<int> values(const std::vector<Tick>& ticks)
    {
        std::vector<int> out;
        for (const auto& t : ticks)
            out.push_back(t.second);
        return out;
    }

    // The clock starts at 10 s rather than 0; the host double reads it, so the manager sees only
    // time the test advances.
    zeno::ManualClock clock{std::chrono::seconds(10)};
    logictest::Host host{clock};
    std::unique_ptr<CPivotKnobManager> knob;
};

TEST_F(PivotKnob, RegisterInfoDeclaresLayersCommandsAndGroups)
{
    // A recording bank captures each registration call in order as text.
    logictest::RecordingBank bank;
    knob->RegisterInfo(&bank, controls());
    const std::vector<std::string> expected{
        "addLayer Pivot Knob Mode",
        "addLayer Jog Mode",
        "addLayer Restless Mode",
        "assignCommand Jog Mode|30|Remote|Restless Mode|769",
        "assignCommand Restless Mode|30|Remote|Jog Mode|769",
        "assignCommand Jog Mode|29|Remote|Pivot Knob Mode|769",
        "assignCommand Restless Mode|29|Remote|Pivot Knob Mode|769",
        "createGroup Wheel|Jog|0|-1|0",
        "assignGroupControl 3|Jog Mode|12|wheel",
        "assignGroupControl 3|Restless Mode|12|wheel",
        "createGroup Encoder|PivotKnob|1|-1|0",
        "assignGroupControl 4|Pivot Knob Mode|12|1:dial",
        "assignGroupControl 4|Pivot Knob Mode|30|1:switch",
        "setGroupAttribute 4|Default:Assignable",
    };
    EXPECT_EQ(bank.calls, expected);

    logictest::RecordingBank refusing;
    refusing.groupsFail = true;
    knob->RegisterInfo(&refusing, controls());
    // Nine calls are 3 layers, 4 commands and both createGroup attempts: after each refused group
    // its control assignments are skipped, yet the second group is still tried.
    EXPECT_EQ(refusing.calls.size(), 9u) << "no assignment to a group that was not created";
    EXPECT_EQ(refusing.calls.back(), "createGroup Encoder|PivotKnob|1|-1|0");
}

TEST_F(PivotKnob, FirstIdleSetsTheStartingLayer)
{
    // Control -1 carries the starting layer index: 0 when created as Pivot Knob, 1 (Jog Mode)
    // otherwise.
    EXPECT_EQ(drain(), (std::vector<Entry>{{-1, 0}}));
    make(false);
    EXPECT_EQ(drain(), (std::vector<Entry>{{-1, 1}}));
    EXPECT_EQ(knob->GetLayerName(1), "Jog Mode");
}

TEST_F(PivotKnob, LayersNamesAndLamps)
{
    struct Row {
        const char* layer;
        bool accepted;
        int mode;  // GetLayerName(-1) afterwards
        int jog, lock;
    };
    // Names match exactly, so wrong case, a trailing space or an empty name are refused and the
    // previous layer stays; the lock lamp reads -1 in Pivot Knob Mode.
    const Row rows[] = {
        {"Jog Mode", true, 1, 127, 0},       {"Restless Mode", true, 2, 127, 127},
        {"jog mode", false, 2, 127, 127},    {"Pivot Knob Mode", true, 0, 0, -1},
        {"Pivot Knob Mode ", false, 0, 0, -1}, {"", false, 0, 0, -1},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(knob->ActiveLayerChanged(r.layer), r.accepted) << r.layer;
        EXPECT_EQ(knob->GetLayerName(-1), CPivotKnobManager::k_layers[static_cast<std::size_t>(r.mode)]) << r.layer;
        int jog = -5, lock = -5;
        EXPECT_TRUE(knob->GetButtonState(jog, lock));
        EXPECT_EQ(jog, r.jog) << r.layer;
        EXPECT_EQ(lock, r.lock) << r.layer;
        EXPECT_EQ(knob->IsPivotKnobMode(), r.mode == 0);
    }
    EXPECT_EQ(knob->GetLayerName(0), "Pivot Knob Mode");
    EXPECT_EQ(knob->GetLayerName(2), "Restless Mode");
    EXPECT_EQ(knob->GetLayerName(3), "");
}

TEST_F(PivotKnob, PivotKnobModePassesDialValuesWithTheDownwardConversion)
{
    drain();
    // With convert, values above 64 become 192 minus raw: 65 gives 127, 100 gives 92, 127 gives
    // 65; values up to 64, or any value without convert, pass unchanged.
    const std::tuple<int, bool, int> cases[] = {
        {1, true, 1}, {63, true, 63}, {64, true, 64}, {65, true, 127}, {100, true, 92}, {127, true, 65},
        {65, false, 65},
    };
    for (const auto& [raw, convert, expected] : cases) {
        int value = raw;
        EXPECT_FALSE(knob->ValueChanged(kDial, value, convert)) << raw;
        EXPECT_EQ(value, expected) << raw;
    }
    EXPECT_TRUE(idleFor(500).empty()) << "no momentum in Pivot Knob Mode";
}

TEST_F(PivotKnob, JogInPivotKnobModeReturnsToTheLastJogLayer)
{
    drain();
    // The Jog press is kept from the host and switches to the last jog layer, Jog Mode when none
    // was visited yet.
    EXPECT_TRUE(press(kJog, 127));
    EXPECT_FALSE(press(kJog, 0)) << "the release goes on to the host";
    EXPECT_EQ(drain(), (std::vector<Entry>{{-1, 1}}));

    knob->ActiveLayerChanged("Restless Mode");
    EXPECT_FALSE(press(kJog, 127)) << "outside Pivot Knob Mode the host's own Jog command acts";
    knob->ActiveLayerChanged("Pivot Knob Mode");
    // Having visited Restless Mode, Jog now returns to layer 2.
    EXPECT_TRUE(press(kJog, 127));
    EXPECT_EQ(drain(), (std::vector<Entry>{{-1, 2}}));
}

TEST_F(PivotKnob, JogModeSlowsDownEveryFiftyMilliseconds)
{
    coastingIn("Jog Mode");
    EXPECT_FALSE(dial(20)) << "the spin itself goes on to the host";
    // Ticks come every 50 ms: the speed drops by 2 from 20 down to 8, then by 1 down to 1, and
    // nothing follows up to 1500 ms.
    const std::vector<Tick> expected{{0, 20},  {50, 18}, {100, 16}, {150, 14}, {200, 12}, {250, 10}, {300, 8},
                                     {350, 7}, {400, 6}, {450, 5},  {500, 4},  {550, 3},  {600, 2},  {650, 1}};
    EXPECT_EQ(idleFor(1500), expected);

    // The same spin downwards (64 + 20) ticks as 128 - speed.
    EXPECT_FALSE(dial(84));
    // 84 is 64 + 20, a downward spin of 20 steps, so the same speeds arrive as 128 - 20 = 108,
    // then 110 and so on, one every 50 ms.
    EXPECT_EQ(values(idleFor(200)), (std::vector<int>{108, 110, 112, 114, 116}));
}

TEST_F(PivotKnob, FastSpinSlowsBySixFromThirty)
{
    coastingIn("Jog Mode");
    dial(40);
    // From 40 the speed drops by 6 while above 30 (40, 34, 28), then by 2.
    EXPECT_EQ(values(idleFor(300)), (std::vector<int>{40, 34, 28, 26, 24, 22, 20}));
}

TEST_F(PivotKnob, JogStopSettingStopsAfterOneTick)
{
    ASSERT_TRUE(knob->ActiveLayerChanged("Jog Mode"));
    drain();
    dial(20);
    // Without ChangeJogStopSetting(false) the spin gives one tick and no momentum.
    EXPECT_EQ(idleFor(1000), (std::vector<Tick>{{0, 20}}));
}

TEST_F(PivotKnob, RestlessModeKeepsTheSpeedUntilStopped)
{
    coastingIn("Restless Mode");
    dial(20);
    auto moving = [this](int) { host.transport.cursor += 1; };
    // With the cursor moving each tick, Restless Mode keeps 20 steps every 50 ms: 21 ticks from 0
    // to 1000 ms.
    const auto ticks = idleFor(1000, moving);
    EXPECT_EQ(ticks.size(), 21u);
    EXPECT_EQ(values(ticks), std::vector<int>(21, 20));
    EXPECT_EQ(ticks.back().first, 1000);

    EXPECT_FALSE(press(kStop, 127)) << "Stop still reaches the host";
    EXPECT_TRUE(idleFor(500, moving).empty());
}

TEST_F(PivotKnob, RestlessModeStopsAfterTenTicksWithoutCursorMovement)
{
    coastingIn("Restless Mode");
    dial(20);
    // The host moves the cursor for the first five ticks only. Tick 1 reads
    // the start position, ticks 2 to 6 see a new one, ticks 7 to 16 none.
    const auto ticks = idleFor(2000, [this](int n) {
        if (n <= 5)
            host.transport.cursor += 0.25;
    });
    // Tick 16 at 750 ms = 15 × 50 ms is the tenth tick without cursor movement, after which
    // coasting stops.
    EXPECT_EQ(ticks.size(), 16u);
    EXPECT_EQ(ticks.back().first, 750);
}

TEST_F(PivotKnob, PlayWhileCoastingIsPerformedTwoHundredMillisecondsLater)
{
    coastingIn("Restless Mode");
    dial(20);
    auto moving = [this](int) { host.transport.cursor += 1; };
    // Ticks at 0, 50 and 100 ms confirm the manager is coasting when Play arrives.
    ASSERT_EQ(idleFor(100, moving).size(), 3u);

    EXPECT_TRUE(press(kPlay, 127)) << "held back";
    EXPECT_TRUE(press(kPlay, 0)) << "its release too";
    clock.advanceMs(199);
    knob->OnIdleCalled();
    // Play stopped the coasting, so no dial tick arrives either while Play waits out its 200 ms.
    EXPECT_TRUE(drain().empty()) << "199 ms: the cursor stopped, Play not yet sent";
    clock.advanceMs(1);
    knob->OnIdleCalled();
    // Press and release are queued together once 200 ms have passed since Play was pressed.
    EXPECT_EQ(drain(), (std::vector<Entry>{{kPlay, 127}, {kPlay, 0}}));
    EXPECT_TRUE(idleFor(500, moving).empty());

    EXPECT_FALSE(press(kPlay, 127)) << "not coasting: Play goes to the host at once";
    EXPECT_FALSE(press(kPlay, 0));
}

TEST_F(PivotKnob, SingleOppositeStepStopsAndIsSwallowed)
{
    coastingIn("Jog Mode");
    dial(20);
    ASSERT_EQ(idleFor(60).size(), 2u);

    // 65 is 64 + 1, one step against the upward spin.
    EXPECT_TRUE(dial(65)) << "one step back stops the coasting and is not forwarded";
    EXPECT_TRUE(idleFor(100).empty());
    EXPECT_TRUE(dial(65)) << "another single step within 200 ms is ignored";
    EXPECT_TRUE(dial(1)) << "in either direction";
    EXPECT_TRUE(idleFor(100).empty());
    // 200 ms after the reversal the pause is over.
    EXPECT_FALSE(dial(65));
    EXPECT_TRUE(idleFor(600).empty()) << "a single step gives no momentum in Jog Mode";
}

TEST_F(PivotKnob, LargerStepEndsThePauseAndReverses)
{
    coastingIn("Jog Mode");
    dial(20);
    idleFor(60);
    EXPECT_TRUE(dial(65));
    clock.advanceMs(20);
    // 70 is 64 + 6; ticks show that speed as 128 - 6 = 122, then 123 and 124 as it slows by one
    // every 50 ms.
    EXPECT_FALSE(dial(64 + 6)) << "six steps back are a real reversal";
    EXPECT_EQ(values(idleFor(120)), (std::vector<int>{122, 123, 124}));
}

// The speed is the largest step among the last five within 500 ms of each
// other; each row gives raw dial values with the ms before each, and the
// first momentum tick that follows.
TEST_F(PivotKnob, SpeedFromTheDialHistory)
{
    // Each row gets a fresh manager and the clock moves 1000 ms after it, so no history carries
    // from one row into the next.
    struct Row {
        const char* what;
        const char* layer;
        std::vector<std::pair<int, int>> spins;  // ms before, raw value
        std::optional<int> firstTick;
    };
    // Downward raw values count as raw - 64: 66, 73, 68 are steps 2, 9, 4, so the largest gives
    // 128 - 9; a raw value below 0 marks a Stop press.
    const Row rows[] = {
        {"largest of a burst", "Jog Mode", {{0, 3}, {10, 8}, {10, 5}}, 8},
        {"largest downwards", "Jog Mode", {{0, 66}, {10, 73}, {10, 68}}, 128 - 9},
        {"history forgotten after 500 ms", "Jog Mode", {{0, 9}, {600, 4}}, 4},
        {"kept within 500 ms", "Jog Mode", {{0, 9}, {490, 4}}, 9},
        {"single step, Jog Mode", "Jog Mode", {{0, 1}}, std::nullopt},
        {"single step, Restless Mode", "Restless Mode", {{0, 1}}, 1},
        {"big reversal", "Jog Mode", {{0, 8}, {10, 72}}, 128 - 8},
        {"Stop clears", "Jog Mode", {{0, 8}, {0, -1}}, std::nullopt},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        make(true);
        coastingIn(r.layer);
        for (const auto& [before, raw] : r.spins) {
            clock.advanceMs(before);
            if (raw < 0)
                press(kStop, 127);
            else
                dial(raw);
        }
        const auto ticks = idleFor(0);
        if (r.firstTick) {
            ASSERT_EQ(ticks.size(), 1u);
            EXPECT_EQ(ticks[0].second, *r.firstTick);
        } else {
            EXPECT_TRUE(ticks.empty());
        }
        clock.advanceMs(1000);
    }
}

TEST_F(PivotKnob, DialValuesOutsideItsRangeAreNoSteps)
{
    coastingIn("Jog Mode");
    // Out-of-range values are neither converted nor kept, and give no ticks afterwards.
    for (const int raw : {-1, 128, 300, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        int value = raw;
        EXPECT_FALSE(knob->ValueChanged(kDial, value, false)) << raw;
        EXPECT_EQ(value, raw);
    }
    EXPECT_TRUE(idleFor(200).empty());
}

TEST_F(PivotKnob, LayerChangeClearsTheMomentum)
{
    coastingIn("Jog Mode");
    dial(20);
    ASSERT_EQ(idleFor(0).size(), 1u);
    // The tick at 0 ms proves coasting had begun before the layer change cleared it.
    knob->ActiveLayerChanged("Restless Mode");
    EXPECT_TRUE(idleFor(500).empty());
}

TEST_F(PivotKnob, WithoutAHostClockTheDialGoesToTheHostUnchanged)
{
    // Without a host clock the manager cannot time momentum, so it forwards the spin unchanged and
    // never ticks.
    host.hasClock = false;
    coastingIn("Restless Mode");
    EXPECT_FALSE(dial(20));
    EXPECT_TRUE(idleFor(200).empty());
}

// The remote device calls ValueChanged on the host's MIDI thread while idle
// calls, layer changes and the queue run on the main thread.
TEST_F(PivotKnob, MidiThreadAndIdleThreadShareTheManager)
{
    coastingIn("Restless Mode");
    std::atomic<bool> done{false};
    std::thread midi([&] {
        for (int i = 0; i < 3000; ++i) {
            // Every seventh value is a six-step downward spin (70) and every fiftieth call is
            // Play, covering reversal and held-back Play under contention.
            int value = (i % 7 == 0) ? 70 : 20;
            knob->ValueChanged(i % 50 == 0 ? kPlay : kDial, value, true);
        }
        done = true;
    });
    int layers = 0;
    while (!done) {
        knob->OnIdleCalled();
        drain();
        int jog = 0, lock = 0;
        knob->GetButtonState(jog, lock);
        // Layers alternate on each pass, so momentum is cleared while the other thread keeps
        // feeding values.
        knob->ActiveLayerChanged(++layers % 2 ? "Jog Mode" : "Restless Mode");
        clock.advanceMs(1);
    }
    midi.join();
    knob->OnIdleCalled();
    // Values are not checked; the test passes when the shared use completes without crashing or
    // hanging.
    SUCCEED();
}
