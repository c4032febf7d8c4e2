#pragma once
// One knob's hold on one host value: applies knob positions (0…127) to it
// with the pick-up rule. After a binding, or after the host changed the value
// elsewhere, the knob moves nothing until it has reached the value, so the
// parameter never jumps. While the knob moves the value is touched (the host
// records automation), and untouched again once the knob rests.

#include "extension/ElapsedTimeChecker.h"
#include "extension/host/Host.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace zeno::ext {

class ParameterController {
public:
    enum Type : std::uint8_t { kTypeAbsolute = 3, kTypeUnbound = 4 };
    enum CatchState : std::uint8_t { kUndecided = 0, kBelow = 1, kAbove = 2, kCaught = 3, kFree = 4 };
    static constexpr float kNothingWritten = std::numeric_limits<float>::max();
    static constexpr double kNoValue = std::numeric_limits<double>::max();

    ParameterController() = default;
    virtual ~ParameterController();
    ParameterController(const ParameterController&) = delete;
    ParameterController& operator=(const ParameterController&) = delete;

    // Releases the value and forgets everything about it.
    virtual void Initialize();
    // Takes over the caller's reference to `value`. Type kTypeUnbound keeps
    // the value's own type when below 3; the core passes kTypeAbsolute.
    void SetValueObject(cantor::IValue* value, std::uint8_t type, std::uint8_t state);
    cantor::IValue2* GetValueObject() const { return m_value; }
    bool IsValid() const { return m_value != nullptr; }
    std::uint8_t GetParameterType() const { return m_type; }
    void SetControlState(std::uint8_t state) { m_state = state; }
    std::uint8_t GetControlState() const { return m_state; }
    bool IsControllable() const { return m_state == kCaught || m_state == kFree; }
    bool IsReadyToChangeValue() const { return m_ready; }
    float GetLastFloatValue() const { return m_lastWritten; }

    void AddDependent(cantor::IHostClasses* host, cantor::IDependent* dependent);
    void RemoveDependent(cantor::IHostClasses* host, cantor::IDependent* dependent);

    void AddControllerVariation(int position);
    bool GetFloatValue(double& out, bool normalized) const;
    bool SetFloatValue(double value, bool normalized);
    bool CompareLastValueWithPresentValue() const;

    // Decides from knob position k whether the knob has caught the value or
    // lies below or above it. True when a continuous value was examined.
    bool DecideDirectionToBeCaught(int k);
    // The host changed the value: unless it is what this controller wrote
    // last, the knob must catch it again.
    void ResetCatchAfterOutsideChange();

    // Applies the queued positions (one write at most); answers whether a
    // value was written.
    bool ChangeParameterOnIdle(const TimeSource* clock, bool touch);
    void Touch(const TimeSource* clock);
    bool IsTouched() const { return m_touched; }
    void UntouchOnIdle(const TimeSource* clock, std::int64_t ms);
    virtual void Untouch();

    // Stepped values (at most 11 steps) catch on knob ranges, not on values.
    bool IsRangeCatchParameter() const;
    double GetParamValueFromSliderValue(int k) const;
    double GetParamValueForSliderOneStep() const;
    struct SliderRange {
        int lower = 0;
        int upper = 0; // the range is lower <= position < upper
    };
    // Knob range of the step index v (0 = the integer minimum).
    std::optional<SliderRange> GetSliderRangeForParamValue(int v) const;
    std::optional<SliderRange> GetSliderRangeForPresentValue() const;

    // What the keyboard shows to lead the knob to the value: 1 while not
    // caught, and the position to reach (0…127).
    struct CatchInfo {
        std::uint8_t flag = 0;
        std::uint8_t position = 0;
    };
    CatchInfo GetCatchInfo(int lastKnobPosition) const;

private:
    struct IntRange {
        int min = 0;
        int max = 0;
    };
    std::optional<IntRange> intRange() const;
    bool plainRange(double& min, double& max) const;
    std::optional<int> stepForPosition(int k) const;
    bool crossedAt(int k);
    std::optional<double> newSteppedValue(int last);

    cantor::IValue2* m_value = nullptr;
    std::uint8_t m_type = kTypeUnbound;
    std::uint8_t m_state = kUndecided;
    CElapsedTimeChecker m_touchTimer;
    bool m_timerRunning = false;
    std::vector<int> m_queued;
    float m_lastWritten = kNothingWritten;
    bool m_ready = false;
    bool m_touched = false;
};

// The knob slots' controller. Its additions serve relative encoders, which
// this keyboard does not have.
class ParameterController2 final : public ParameterController {
};

} // namespace zeno::ext
