// The knob pick-up rule: a knob moves its parameter only once it has reached
// the parameter's value, continuous and stepped, with several positions
// arriving within one idle call, default snapping, untouch on the driven
// clock and the host changing the value behind the knob's back.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "extension/ElapsedTimeChecker.h"
#include "extension/ParameterController.h"
#include "shared/clock/Clock.h"
#include "tests/extension/LogicHostDouble.h"

namespace {

using namespace cantor;
using zeno::ext::ClockTimeSource;
using zeno::ext::ParameterController;
using zeno::ext::ParameterController2;

// A host value: plain range and default; a stepped value's integer form is
// its plain value, a continuous one's runs 0…1000 over the range.
class Value final : public logictest::Counted<IValue2> {
public:
    Value(double min, double max, double def, double present, bool stepped = false)
        : min(min), max(max), def(def), present(present), stepped(stepped)
    {
    }
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (IValue::iid.Equals(iid)) {
            addRef();
            *obj = static_cast<IValue*>(this);
            return kResultOk;
        }
        return Counted<IValue2>::queryInterface(iid, obj);
    }
    int32 getTag() override { return 7; }
    tresult getInt(int32* v) override
    {
        *v = int32(std::lround(stepped ? present : (present - min) / (max - min) * 1000));
        return kResultOk;
    }
    tresult getIntMin(int32* v) override
    {
        *v = stepped ? int32(std::lround(min)) : 0;
        return kResultOk;
    }
    tresult getIntMax(int32* v) override
    {
        *v = stepped ? int32(std::lround(max)) : 1000;
        return kResultOk;
    }
    tresult getDisplayText(char16* text, int32) override { text[0] = 0; return kResultOk; }
    tresult getFloat(double* v) override { *v = present; return kResultOk; }
    tresult setFloat(double v, int32) override
    {
        present = v;
        writes.push_back(v);
        return kResultOk;
    }
    tresult getFloatMin(double* v) override { *v = min; return kResultOk; }
    tresult getFloatMax(double* v) override { *v = max; return kResultOk; }
    tresult getFloatDefault(double* v) override { *v = def; return kResultOk; }
    tresult getNormalized(double* v) override { *v = max > min ? (present - min) / (max - min) : 0; return kResultOk; }
    tresult setNormalized(double v, int32) override
    {
        normalizedWrites.push_back(v);
        present = min + v * (max - min);
        return kResultOk;
    }
    tresult touch(TBool on) override
    {
        touches.push_back(on != 0);
        return kResultOk;
    }
    FUnknown* getOwner() override { return nullptr; }

    double min, max, def, present;
    bool stepped;
    std::vector<double> writes;
    std::vector<double> normalizedWrites;
    std::vector<bool> touches;
};

struct PickupCase {
    const char* name;
    double min, max, def, present;
    int decideAt;             // the knob's position when the binding is made
    std::vector<int> queued;  // positions arriving within one idle call
    std::optional<double> written;
    std::uint8_t stateAfter;
    bool stepped = false;
};

constexpr std::uint8_t kBelow = ParameterController::kBelow;
constexpr std::uint8_t kAbove = ParameterController::kAbove;
constexpr std::uint8_t kCaught = ParameterController::kCaught;

class Pickup : public ::testing::TestWithParam<PickupCase> {};

TEST_P(Pickup, WritesOnlyOnceTheKnobHasReachedTheValue)
{
    const PickupCase& c = GetParam();
    zeno::ManualClock clock(std::chrono::seconds(50));
    ClockTimeSource time(clock);
    Value value(c.min, c.max, c.def, c.present, c.stepped);
    {
        ParameterController2 controller;
        value.addRef(); // the reference a lookup hands over
        controller.SetValueObject(&value, ParameterController::kTypeAbsolute, ParameterController::kUndecided);
        controller.DecideDirectionToBeCaught(c.decideAt);
        for (int k : c.queued)
            controller.AddControllerVariation(k);
        controller.ChangeParameterOnIdle(&time, true);
        if (c.written) {
            ASSERT_EQ(value.writes.size(), 1u) << "one write per idle call";
            EXPECT_NEAR(value.writes.front(), *c.written, 1e-9);
            EXPECT_EQ(value.touches, std::vector<bool>{true});
        } else {
            EXPECT_TRUE(value.writes.empty()) << value.writes.front();
            EXPECT_TRUE(value.touches.empty());
        }
        EXPECT_EQ(controller.GetControlState(), c.stateAfter);
    }
    EXPECT_EQ(value.refs.load(), 1u) << "the controller gave its reference back";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Pickup,
    ::testing::Values(
        // 0…1 at 0.5: position 64 is 0.5039, within one step (0.00787).
        PickupCase{"ContinuousCaughtAtOnce", 0, 1, 0, 0.5, 64, {70}, 70 / 127.0, kCaught},
        PickupCase{"ContinuousWithinOneStepBelow", 0, 1, 0, 0.5, 63, {66}, 66 / 127.0, kCaught},
        PickupCase{"ContinuousBelowStaysBelow", 0, 1, 0, 0.5, 0, {30}, std::nullopt, kBelow},
        PickupCase{"ContinuousBelowCrossesUpward", 0, 1, 0, 0.5, 0, {30, 64}, 64 / 127.0, kCaught},
        PickupCase{"ContinuousAboveStaysAbove", 0, 1, 0, 0.5, 120, {70}, std::nullopt, kAbove},
        PickupCase{"ContinuousAboveCrossesDownward", 0, 1, 0, 0.5, 120, {60}, 60 / 127.0, kCaught},
        // A sweep up through the value and back down within one idle call:
        // the crossing on the way counts, and the knob's newest position is
        // written once.
        PickupCase{"SweepCrossesBetweenQueuedPositions", 0, 1, 0, 0.5, 10, {40, 100, 20}, 20 / 127.0, kCaught},
        PickupCase{"SweepAboveCrossesBetweenQueuedPositions", 0, 1, 0, 0.5, 120, {90, 30, 110}, 110 / 127.0,
                   kCaught},
        // A sweep that never reaches the value writes nothing.
        PickupCase{"SweepStayingBelowWritesNothing", 0, 1, 0, 0.5, 0, {10, 40, 62, 20}, std::nullopt, kBelow},
        // Position 38 is 0.2992, within half a step (0.0039) of the default 0.3.
        PickupCase{"SnapsToDefault", 0, 1, 0.3, 0.3, 38, {38}, 0.3, kCaught},
        PickupCase{"NoSnapOutsideHalfAStep", 0, 1, 0.3, 0.3, 38, {39}, 39 / 127.0, kCaught},
        // Three steps 0…2: ranges [0,43) [43,85) [85,127), 127 selects step 2.
        PickupCase{"SteppedOutsideThePresentStepDoesNotCatch", 0, 2, 0, 0, 100, {100}, std::nullopt, 0, true},
        PickupCase{"SteppedCatchesInThePresentStep", 0, 2, 0, 0, 20, {127}, 2.0, kCaught, true},
        PickupCase{"SteppedSweepCatchesOnTheWay", 0, 2, 0, 0, 100, {60, 30, 50}, 1.0, kCaught, true},
        // Steps 1…3 at 2 are step index 1: the knob range [43,85).
        PickupCase{"SteppedMinimumAboveZeroCatchesOnItsStep", 1, 3, 1, 2, 50, {100}, 3.0, kCaught, true},
        PickupCase{"SteppedMinimumAboveZeroWritesValuesNotIndexes", 1, 3, 1, 2, 50, {10}, 1.0, kCaught, true},
        // A maximum below the minimum is no range: nothing is written (and
        // nothing divides by a step count of zero).
        PickupCase{"IntegerMaximumBelowMinimum", 3, 2, 0, 2, 64, {10, 80}, std::nullopt, 0, true}),
    [](const ::testing::TestParamInfo<PickupCase>& info) { return std::string(info.param.name); });

TEST(PickupCatchPosition, LeadsTheKnobIntoTheRangeThatCatches)
{
    struct Case {
        double min, max, present;
        int decideAt, lastPosition;
        std::uint8_t flag, position;
    };
    // 0…2 at 0: range [0,43) - the upper end 43 would already select step 1.
    // 0…1 at 0.5: 63.5 rounded up below, down above.
    const Case cases[] = {
        {0, 2, 0, 100, 100, 1, 42},
        {0, 2, 1, 10, 10, 1, 43},
        {0, 2, 1, 100, 100, 1, 84},
        {1, 3, 3, 10, 10, 1, 85},
        {0, 1, 0.5, 0, 0, 1, 64},
        {0, 1, 0.5, 127, 127, 1, 63},
        {0, 1, 0.5, 64, 64, 0, 63},
    };
    for (const Case& c : cases) {
        Value value(c.min, c.max, 0, c.present, c.max - c.min > 1);
        ParameterController2 controller;
        value.addRef();
        controller.SetValueObject(&value, ParameterController::kTypeAbsolute, ParameterController::kUndecided);
        controller.DecideDirectionToBeCaught(c.decideAt);
        const auto info = controller.GetCatchInfo(c.lastPosition);
        EXPECT_EQ(info.flag, c.flag) << c.min << ".." << c.max << " at " << c.present;
        EXPECT_EQ(info.position, c.position) << c.min << ".." << c.max << " at " << c.present;
    }
    ParameterController2 unbound;
    EXPECT_EQ(unbound.GetCatchInfo(10).flag, 0);
    EXPECT_EQ(unbound.GetCatchInfo(10).position, 0);
}

// A continuous value at 0.5 that the knob, coming from 64, caught at 70.
class CaughtKnob : public ::testing::Test {
protected:
    void SetUp() override
    {
        value.addRef();
        controller.SetValueObject(&value, ParameterController::kTypeAbsolute, ParameterController::kUndecided);
        controller.DecideDirectionToBeCaught(64);
        controller.AddControllerVariation(70);
        controller.ChangeParameterOnIdle(&time, true);
    }
    zeno::ManualClock clock{std::chrono::seconds(50)};
    ClockTimeSource time{clock};
    Value value{0, 1, 0, 0.5};
    ParameterController2 controller;
};

TEST_F(CaughtKnob, UntouchesTwoSecondsAfterTheLastMoveOnTheDrivenClock)
{
    clock.advanceMs(1500);
    controller.AddControllerVariation(72); // moving again restarts the wait
    controller.ChangeParameterOnIdle(&time, true);
    clock.advanceMs(1999);
    controller.UntouchOnIdle(&time, 2000);
    EXPECT_TRUE(controller.IsTouched());
    EXPECT_EQ(value.touches, std::vector<bool>{true});
    clock.advanceMs(1);
    controller.UntouchOnIdle(&time, 2000);
    EXPECT_FALSE(controller.IsTouched());
    EXPECT_EQ(value.touches, (std::vector<bool>{true, false}));
    ASSERT_EQ(value.normalizedWrites.size(), 1u);
    EXPECT_NEAR(value.normalizedWrites.front(), 72 / 127.0, 1e-9);
    clock.advanceMs(5000);
    controller.UntouchOnIdle(&time, 2000);
    EXPECT_EQ(value.normalizedWrites.size(), 1u) << "rewritten once";
}

TEST_F(CaughtKnob, AnOutsideChangeMustBeCaughtAgain)
{
    ASSERT_EQ(controller.GetControlState(), kCaught);

    controller.ResetCatchAfterOutsideChange(); // hearing of its own write
    EXPECT_EQ(controller.GetControlState(), kCaught);

    value.present = 0.9; // automation moved it
    controller.ResetCatchAfterOutsideChange();
    EXPECT_EQ(controller.GetControlState(), 0);
    controller.DecideDirectionToBeCaught(70);
    EXPECT_EQ(controller.GetControlState(), kBelow);
    controller.AddControllerVariation(80);
    controller.ChangeParameterOnIdle(&time, true);
    EXPECT_EQ(value.writes.size(), 1u) << "the knob at 80 is still below 0.9";
    EXPECT_DOUBLE_EQ(value.present, 0.9);
}

} // namespace
