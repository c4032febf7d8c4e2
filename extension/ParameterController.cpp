/*
 * Binds one knob to one host value, holding its own IValue2 reference, and turns knob positions
 * 0…127 into writes only once the knob has caught the value. AddControllerVariation queues
 * positions. ChangeParameterOnIdle then replays them through crossedAt in order until the knob
 * crosses the value, and writes once from the last position. The catch state starts as undecided,
 * becomes below or above and then caught; kFree counts as controllable from the start.
 * ResetCatchAfterOutsideChange sends it back to undecided when the host value differs from
 * m_lastWritten. Integer values with at most 11 values catch on knob ranges instead of within one
 * knob step.
 */
#include "extension/ParameterController.h"

#include <algorithm>
#include <cmath>

namespace zeno::ext {

using cantor::HostRef;

// The controller owns one reference to its value, given up here.
ParameterController::~ParameterController()
{
    if (m_value)
        m_value->release();
}

void ParameterController::Initialize()
{
    if (m_value)
        m_value->release();
    m_value = nullptr;
    m_type = kTypeUnbound;
    m_timerRunning = false;
    m_touchTimer.ResetBaseTime();
    m_state = kUndecided;
    // kNothingWritten makes CompareLastValueWithPresentValue fail until the next write, so a host
    // change after binding normally resets the catch.
    m_lastWritten = kNothingWritten;
    m_queued.clear();
    m_ready = false;
    m_touched = false;
}

void ParameterController::SetValueObject(cantor::IValue* value, std::uint8_t type, std::uint8_t state)
{
    if (m_value)
        m_value->release();
    m_value = nullptr;
    if (value) {
        void* face = nullptr;
        if (value->queryInterface(cantor::IValue2::iid.data(), &face) == cantor::kResultOk && face) {
            m_value = static_cast<cantor::IValue2*>(face);
            m_value->release(); // the query's own reference; the caller's is ours now
        } else {
            value->release(); // not a value this controller can move
        }
    }
    m_type = type;
    // The state is set as given, so kFree lets the knob write without catching first.
    m_state = state;
}

void ParameterController::AddDependent(cantor::IHostClasses* host, cantor::IDependent* dependent)
{
    // Unbound controllers register nothing; registration goes through the host's update-handler
    // service.
    if (!m_value)
        return;
    if (auto updates = HostRef<cantor::IUpdateHandler>::service(host))
        updates->addDependent(m_value, dependent);
}

void ParameterController::RemoveDependent(cantor::IHostClasses* host, cantor::IDependent* dependent)
{
    if (!m_value)
        return;
    if (auto updates = HostRef<cantor::IUpdateHandler>::service(host))
        updates->removeDependent(m_value, dependent);
}

void ParameterController::AddControllerVariation(int position)
{
    if (!m_value)
        return;
    // Positions accumulate until the idle pass; m_ready is what ChangeParameters checks.
    m_queued.push_back(position);
    m_ready = true;
}

bool ParameterController::GetFloatValue(double& out, bool normalized) const
{
    if (!m_value)
        return false;
    return (normalized ? m_value->getNormalized(&out) : m_value->getFloat(&out)) == cantor::kResultOk;
}

bool ParameterController::SetFloatValue(double value, bool normalized)
{
    if (!m_value)
        return false;
    // Both plain and normalized writes go out with kNoWriteFlags.
    const auto flags = cantor::IValue2::kNoWriteFlags;
    return (normalized ? m_value->setNormalized(value, flags) : m_value->setFloat(value, flags)) ==
           cantor::kResultOk;
}

bool ParameterController::CompareLastValueWithPresentValue() const
{
    double present = 0;
    // The read-back is narrowed to float because m_lastWritten holds a float.
    return GetFloatValue(present, false) && static_cast<float>(present) == m_lastWritten;
}

std::optional<ParameterController::IntRange> ParameterController::intRange() const
{
    IntRange range;
    // Both integer ends must be readable, or the value is not treated as stepped.
    if (!m_value || m_value->getIntMin(&range.min) != cantor::kResultOk ||
        m_value->getIntMax(&range.max) != cantor::kResultOk)
        return std::nullopt;
    return range;
}

bool ParameterController::plainRange(double& min, double& max) const
{
    // A plain range must be finite with min ≤ max; without one, positions map to kNoValue and the
    // step size is -1.
    return m_value && m_value->getFloatMin(&min) == cantor::kResultOk &&
           m_value->getFloatMax(&max) == cantor::kResultOk && std::isfinite(min) && std::isfinite(max) &&
           min <= max;
}

bool ParameterController::IsRangeCatchParameter() const
{
    // A maximum below the minimum is no range at all: it must not count as
    // "few steps" (the knob ranges would divide by a count of zero or less).
    const auto range = intRange();
    // For example min 0 and max 10 give 11 values and count as stepped; max 11 does not.
    return range && range->max >= range->min && std::int64_t(range->max) - range->min < 11;
}

double ParameterController::GetParamValueFromSliderValue(int k) const
{
    double min = 0, max = 0;
    if (k < 0 || k > 127 || !plainRange(min, max))
        return kNoValue;
    // For example min -12, max 12: k = 0 gives -12, k = 127 gives 12, k = 64 gives about 0.094.
    return std::clamp(min + k / 127.0 * (max - min), min, max);
}

double ParameterController::GetParamValueForSliderOneStep() const
{
    double min = 0, max = 0;
    if (!plainRange(min, max))
        return -1;
    // One knob step in plain units; with -12…12 it is 24/127, about 0.189.
    return (max - min) / 127.0;
}

std::optional<ParameterController::SliderRange> ParameterController::GetSliderRangeForParamValue(int v) const
{
    const auto range = intRange();
    if (!range || !IsRangeCatchParameter())
        return std::nullopt;
    // For example n = 3 gives c = 42 and r = 1, so step 0 covers [0, 43), step 1 [43, 85) and step
    // 2 [85, 127). Position 127 lies in none of them and the callers handle it.
    const int n = range->max - range->min + 1;
    if (v < 0 || v >= n)
        return std::nullopt;
    const int c = 127 / n;
    const int r = 127 % c;
    return SliderRange{v * c + std::min(v, r), c * (v + 1) + std::min(v + 1, r)};
}

std::optional<ParameterController::SliderRange> ParameterController::GetSliderRangeForPresentValue() const
{
    const auto range = intRange();
    cantor::int32 present = 0;
    if (!range || m_value->getInt(&present) != cantor::kResultOk)
        return std::nullopt;
    // Ranges are numbered by step from the minimum, not by the value itself.
    return GetSliderRangeForParamValue(present - range->min);
}

bool ParameterController::DecideDirectionToBeCaught(int k)
{
    // An already controllable knob keeps its state here. A negative k gets past this check but
    // finds no range and no plain value below.
    if (k > 127 || !m_value || IsControllable())
        return false;
    if (IsRangeCatchParameter()) {
        const auto range = GetSliderRangeForPresentValue();
        // Position 127 also catches the top step when that step's range ends at 127, as in the n =
        // 3 example.
        if (range && k >= 0 && ((k >= range->lower && k < range->upper) || (k == 127 && range->upper == 127)))
            m_state = kCaught;
        return false;
    }
    double present = 0;
    if (!GetFloatValue(present, false))
        return false;
    const double p = GetParamValueFromSliderValue(k);
    const double s = GetParamValueForSliderOneStep();
    if (p == kNoValue || s < 0)
        return false;
    // The tolerance is one knob step either side. For example with 0…127 and present 64, k = 63
    // gives 63 and catches, while k = 20 is below.
    if (present - s <= p && p <= present + s)
        m_state = kCaught;
    else
        m_state = p < present ? kBelow : kAbove;
    return true;
}

void ParameterController::ResetCatchAfterOutsideChange()
{
    // A free knob never has to catch again.
    if (m_value && m_state != kFree && !CompareLastValueWithPresentValue())
        m_state = kUndecided;
}

// One queued position on the way: has the knob reached the value?
bool ParameterController::crossedAt(int k)
{
    if (IsControllable())
        return true;
    // While undecided, and always for stepped values, the direction is decided afresh at this
    // position. Otherwise a knob above catches once its value falls to the present one or below,
    // and a knob below once it rises to it.
    if (m_state == kUndecided || IsRangeCatchParameter()) {
        DecideDirectionToBeCaught(k);
        return IsControllable();
    }
    double present = 0;
    const double p = GetParamValueFromSliderValue(k);
    if (p == kNoValue || !GetFloatValue(present, false))
        return false;
    if ((m_state == kAbove && p <= present) || (m_state == kBelow && p >= present))
        m_state = kCaught;
    return IsControllable();
}

std::optional<int> ParameterController::stepForPosition(int k) const
{
    const auto range = intRange();
    if (!range || !IsRangeCatchParameter())
        return std::nullopt;
    const int n = range->max - range->min + 1;
    // Each step's range is tested in order. Position 127 lies past every range and is answered as
    // the maximum on the first pass.
    for (int v = 0; v < n; ++v) {
        const auto r = GetSliderRangeForParamValue(v);
        if (r && k >= r->lower && k < r->upper)
            return range->min + v;
        if (v == 0 && k == 127)
            return range->max;
    }
    return std::nullopt;
}

std::optional<double> ParameterController::newSteppedValue(int last)
{
    const auto step = stepForPosition(last);
    if (!step)
        return std::nullopt;
    return double(*step);
}

bool ParameterController::ChangeParameterOnIdle(const TimeSource* clock, bool touch)
{
    // Anything other than an absolute binding, or an empty queue, drops the queue and writes
    // nothing.
    if (m_queued.empty() || m_type != kTypeAbsolute) {
        m_queued.clear();
        m_ready = false;
        return false;
    }
    std::vector<int> positions;
    positions.swap(m_queued);
    m_ready = false;
    // The queue is already taken, so one negative position discards the whole batch.
    if (std::any_of(positions.begin(), positions.end(), [](int k) { return k < 0; }))
        return false;
    // The knob catches where it passes the value, which may be at any of the
    // positions queued since the last idle call, in their order; only a
    // caught knob writes, and then from where it stands now.
    bool caught = IsControllable();
    for (std::size_t i = 0; i < positions.size() && !caught; ++i)
        caught = crossedAt(positions[i]);
    if (!caught)
        return false;
    const int last = positions.back();
    std::optional<double> next;
    if (IsRangeCatchParameter()) {
        next = newSteppedValue(last);
    } else {
        double p = GetParamValueFromSliderValue(last);
        const double s = GetParamValueForSliderOneStep();
        double d = 0;
        // A position within half a step of the default writes the default. For example with 0…100
        // and default 25, k = 32 gives 25.197, which lies within 25 ± 0.394, so 25 is written.
        if (p != kNoValue && m_value->getFloatDefault(&d) == cantor::kResultOk && d - s / 2 <= p && p <= d + s / 2)
            p = d;
        if (p != kNoValue)
            next = p;
    }
    if (!next)
        return false;
    if (touch)
        Touch(clock);
    SetFloatValue(*next, false);
    double back = 0;
    // The stored value is read back, so m_lastWritten matches what the host kept and
    // ResetCatchAfterOutsideChange can tell this write from an outside change.
    if (GetFloatValue(back, false))
        m_lastWritten = static_cast<float>(back);
    return true;
}

void ParameterController::Touch(const TimeSource* clock)
{
    if (!m_value)
        return;
    // touch(1) is sent once per movement, but every write restarts the timer.
    if (!m_touched) {
        m_value->touch(1);
        m_touched = true;
    }
    std::int64_t now = 0;
    if (CElapsedTimeChecker::GetCurrentTime(clock, now)) {
        m_touchTimer.SetBaseTime(now);
        m_timerRunning = true;
    }
}

void ParameterController::UntouchOnIdle(const TimeSource* clock, std::int64_t ms)
{
    if (ms < 0 || !m_value || !m_touched || !m_timerRunning)
        return;
    // The value is untouched once ms have passed since the last Touch restarted the timer.
    if (m_touchTimer.IsPassed(clock, 0, ms, false))
        Untouch();
}

void ParameterController::Untouch()
{
    // Without a running timer from a Touch, this does nothing.
    if (!m_value || !m_timerRunning || !m_touched)
        return;
    m_value->touch(0);
    m_touched = false;
    double normalized = 0;
    // After touch(0) the current normalized value is written back once, without write flags.
    if (m_value->getNormalized(&normalized) == cantor::kResultOk)
        m_value->setNormalized(normalized, cantor::IValue2::kNoWriteFlags);
    m_timerRunning = false;
    m_touchTimer.ResetBaseTime();
}

ParameterController::CatchInfo ParameterController::GetCatchInfo(int lastKnobPosition) const
{
    CatchInfo info;
    if (!m_value)
        return info;
    info.flag = IsControllable() ? 0 : 1;
    if (IsRangeCatchParameter()) {
        const auto range = GetSliderRangeForPresentValue();
        if (!range)
            return {};
        // The range's upper end lies outside it: the last position inside is
        // the one that catches.
        info.position = std::uint8_t(lastKnobPosition < range->lower ? range->lower : range->upper - 1);
        return info;
    }
    double normalized = 0;
    if (!GetFloatValue(normalized, true))
        return {};
    const double scaled = std::clamp(normalized * 127.0, 0.0, 127.0);
    // Rounding goes towards the side the knob must travel from. For example normalized 0.5 scales
    // to 63.5: a knob below shows 64, a knob above 63, an undecided or caught one 63.
    const double position = m_state == kBelow ? std::ceil(scaled) : m_state == kAbove ? std::floor(scaled) : std::trunc(scaled);
    info.position = std::uint8_t(position);
    return info;
}

} // namespace zeno::ext
