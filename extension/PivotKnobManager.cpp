/*
 * Turns data dial steps into a coasting jog. ValueChanged records signed dial steps in a
 * five-entry history and sets a speed from the largest recent step. Each idle call that finds the
 * move interval passed queues one dial message at that speed and, in Jog Mode, lowers the speed.
 * Play presses that arrive while the cursor coasts stop it, and they are queued as press/release
 * pairs once kCommandDelay has passed. All state changes under m_mutex, and GetDataFromQueue
 * drains the queue.
 */
#include "extension/PivotKnobManager.h"

#include <algorithm>
#include <cstdlib>

namespace zeno::ext {

namespace {
constexpr cantor::int32 kRemoteCommandFlags = 0x301;
constexpr const char* kRemoteCategory = "Remote";

std::string layer(int mode) { return std::string(CPivotKnobManager::k_layers[static_cast<std::size_t>(mode)]); }
} // namespace

CPivotKnobManager::CPivotKnobManager(cantor::IHostClasses* host, bool startInPivotKnobMode)
    : m_host(host), m_clock(host), m_mode(startInPivotKnobMode ? kPivotKnobMode : kJogMode)
{
    // Queues a layer change to the starting mode, so the first drain of the queue puts the host's
    // layer in step with m_mode.
    m_queue.push_back({-1, m_mode});
}

void CPivotKnobManager::RegisterInfo(cantor::IHWRemoteBank* bank, const SControlInfo& info)
{
    {
        const Lock lock(m_mutex);
        m_info = info;
    }
    // Without a bank, only the control names and numbers are kept.
    if (!bank)
        return;
    for (const auto name : k_layers)
        bank->addLayer(std::string(name).c_str());

    const std::string pivot = layer(kPivotKnobMode), jog = layer(kJogMode), restless = layer(kRestlessMode);
    // In the Jog and Restless layers, the Lock control is bound to the Remote command named after
    // the other of those two layers. The Jog control, in both layers, is bound to the Pivot Knob
    // layer's command.
    bank->assignCommand(jog.c_str(), info.lockIndex, kRemoteCategory, restless.c_str(), kRemoteCommandFlags);
    bank->assignCommand(restless.c_str(), info.lockIndex, kRemoteCategory, jog.c_str(), kRemoteCommandFlags);
    bank->assignCommand(jog.c_str(), info.jogIndex, kRemoteCategory, pivot.c_str(), kRemoteCommandFlags);
    bank->assignCommand(restless.c_str(), info.jogIndex, kRemoteCategory, pivot.c_str(), kRemoteCommandFlags);

    const cantor::int32 wheel = bank->createGroup("Wheel", "Jog", 0, -1, 0);
    // A negative group number skips that group's assignments.
    if (wheel >= 0) {
        bank->assignGroupControl(wheel, jog.c_str(), info.dialIndex, "wheel");
        bank->assignGroupControl(wheel, restless.c_str(), info.dialIndex, "wheel");
    }
    const cantor::int32 encoder = bank->createGroup("Encoder", "PivotKnob", 1, -1, 0);
    if (encoder >= 0) {
        bank->assignGroupControl(encoder, pivot.c_str(), info.dialIndex, "1:dial");
        bank->assignGroupControl(encoder, pivot.c_str(), info.lockIndex, "1:switch");
        bank->setGroupAttribute(encoder, "Default:Assignable");
    }
}

bool CPivotKnobManager::ActiveLayerChanged(std::string_view name)
{
    const auto found = std::find(k_layers.begin(), k_layers.end(), name);
    if (found == k_layers.end())
        return false;
    const Lock lock(m_mutex);
    // Any layer change drops the step history and stops coasting.
    clearStoredValuesLocked();
    m_mode = static_cast<int>(found - k_layers.begin());
    // m_restless is left as it is on entering Pivot Knob mode, so a later Jog press returns to
    // whichever of Jog or Restless was last active.
    if (m_mode != kPivotKnobMode)
        m_restless = m_mode == kRestlessMode;
    return true;
}

std::string CPivotKnobManager::GetLayerName(int index) const
{
    if (index > kRestlessMode)
        return {};
    if (index >= 0)
        return layer(index);
    const Lock lock(m_mutex);
    return layer(m_mode);
}

bool CPivotKnobManager::GetButtonState(int& jog, int& lock) const
{
    const Lock guard(m_mutex);
    // Pivot Knob mode: Jog lamp off and Lock lamp untouched. Jog Mode: Jog on, Lock off. Restless
    // Mode: both on.
    switch (m_mode) {
    case kPivotKnobMode:
        jog = 0;
        lock = -1;
        break;
    case kJogMode:
        jog = 127;
        lock = 0;
        break;
    default:
        jog = 127;
        lock = 127;
        break;
    }
    return true;
}

bool CPivotKnobManager::IsPivotKnobMode() const
{
    const Lock lock(m_mutex);
    return m_mode == kPivotKnobMode;
}

bool CPivotKnobManager::ValueChanged(int control, int& value, bool convert)
{
    // The host's services are asked before the lock is taken, never under it.
    const std::optional<std::int64_t> now = readClock();
    const Lock lock(m_mutex);
    if (control < 0)
        return false;
    // Stop is never taken. Outside Pivot Knob mode it also halts coasting, while the device still
    // forwards it.
    if (control == m_info.stopIndex) {
        if (m_mode != kPivotKnobMode)
            clearCurrentValueLocked();
        return false;
    }
    if (control == m_info.playIndex || (m_info.secondPlayIndex >= 0 && control == m_info.secondPlayIndex))
        return StoreCommandToPerformLater(control, value, now);
    if (control == m_info.jogIndex) {
        // In Pivot Knob mode a Jog press queues a change to the last used of Jog and Restless. Its
        // release, and any Jog value in the other modes, is forwarded.
        if (m_mode != kPivotKnobMode || value == 0)
            return false;
        m_queue.push_back({-1, m_restless ? kRestlessMode : kJogMode});
        return true;
    }
    if (control == m_info.dialIndex) {
        // Example: a raw 66 (two steps down) converts to 126, which StoreValues reads as -2.
        if (convert)
            value = ConvertKnobValue(value);
        // The dial is declared with 0...127; anything else is not a dial
        // step and must not become a jog speed.
        if (m_mode == kPivotKnobMode || value < 0 || value > 127)
            return false;
        // Recorded steps are still forwarded, because StoreValues returns true for them. Only the
        // steps it drops are reported as taken.
        return !StoreValues(value, now);
    }
    return false;
}

bool CPivotKnobManager::StoreCommandToPerformLater(int control, int value, std::optional<std::int64_t> now)
{
    // Pivot Knob mode forwards Play as it is. When the cursor is not coasting, a press is
    // forwarded too, and only the release of a press still stored is taken.
    if (m_mode == kPivotKnobMode)
        return false;
    const bool pressStored =
        std::find(m_storedCommands.begin(), m_storedCommands.end(), control) != m_storedCommands.end();
    // The release of a press held back here is held back too: the host gets
    // the pair later, together, and never a release before its press.
    if (m_speed == 0)
        return pressStored && value == 0;
    // While coasting, a press stops the cursor, starts the command timer if it is idle, and is
    // stored once however often it repeats.
    if (value > 0) {
        if (m_commandTimer.IsBaseTimeReset() && now)
            m_commandTimer.SetBaseTime(*now);
        clearCurrentValueLocked();
        if (!pressStored)
            m_storedCommands.push_back(control);
    }
    return true;
}

bool CPivotKnobManager::StoreValues(int value, std::optional<std::int64_t> clockNow)
{
    // Maps 64...127 to negative steps: 127 becomes -1 and 120 becomes -8. Values 0...63 stay
    // positive.
    const int m = value >= 64 ? value - 128 : value;
    // During the pause after a reversal, single steps are dropped. A larger step ends the pause
    // and is used.
    if (!m_pauseTimer.IsBaseTimeReset()) {
        if (std::abs(m) == 1)
            return false;
        m_pauseTimer.ResetBaseTime();
    }
    // Without a clock the value is forwarded but not recorded.
    if (!clockNow)
        return true;
    const std::int64_t now = *clockNow;

    const int newest = m_history.back();
    // A step against the direction of the newest one starts the history afresh. A single-step
    // reversal is dropped and opens the pause instead.
    if ((m < 0 && newest > 0) || (m > 0 && newest < 0)) {
        clearStoredValuesLocked();
        m_historyTimer.SetBaseTime(now);
        if (std::abs(m) == 1) {
            m_pauseTimer.SetBaseTime(now);
            return false;
        }
    } else {
        // In the same direction, steps more than kHistoryWindow apart begin a new history. Closer
        // steps shift the oldest entry out, so the newest goes last.
        if (m_historyTimer.IsPassed(nullptr, now, kHistoryWindow, false))
            clearStoredValuesLocked();
        else
            std::rotate(m_history.begin(), m_history.begin() + 1, m_history.end());
        m_historyTimer.SetBaseTime(now);
    }
    m_history.back() = m;

    int largest = 0;
    for (const int entry : m_history) {
        if (std::abs(entry) > std::abs(largest))
            largest = entry;
    }
    // The speed only grows here. Example: history 0,2,5,3,4 with a speed of 3 gives a speed of 5.
    if (std::abs(largest) > std::abs(m_speed))
        m_speed = largest;
    // In Jog Mode a single-step speed does not coast.
    if (std::abs(m_speed) == 1 && !m_restless)
        m_speed = 0;
    return true;
}

void CPivotKnobManager::OnIdleCalled()
{
    // The host's services are asked before the lock is taken, never under it:
    // the cursor only while coasting in Restless Mode, which is when it counts.
    bool coastingRestless = false;
    {
        const Lock lock(m_mutex);
        coastingRestless = m_mode == kRestlessMode && m_speed != 0;
    }
    const std::optional<double> cursor = coastingRestless ? readCursor() : std::nullopt;
    const std::optional<std::int64_t> now = readClock();
    // A clock that cannot be read lets no timer pass.
    auto passed = [&now](CElapsedTimeChecker& timer, std::int64_t interval, bool update) {
        return now && timer.IsPassed(nullptr, *now, interval, update);
    };

    const Lock lock(m_mutex);
    if (m_mode != kPivotKnobMode) {
        if (m_speed != 0 && passed(m_moveTimer, kMoveInterval, true)) {
            // Negative speeds go back into the dial's encoding, e.g. -3 is sent as 125.
            m_queue.push_back({m_info.dialIndex, m_speed < 0 ? m_speed + 128 : m_speed});
            DecreaseValueToSlowDown();
            // In Restless Mode, coasting stops once the cursor has stayed put for
            // kStillTicksToStop moves.
            if (IsNeededToStopProjectCursor(cursor))
                clearCurrentValueLocked();
        }
        // Once stopped, history left over from a spin expires after kHistoryWindow on the move
        // timer.
        if (m_speed == 0 && m_history.back() != 0 && passed(m_moveTimer, kHistoryWindow, false))
            clearStoredValuesLocked();
        if (!m_pauseTimer.IsBaseTimeReset() && passed(m_pauseTimer, kPauseAfterReversal, false))
            m_pauseTimer.ResetBaseTime();
    }
    // Once kCommandDelay has passed since the first stored press, each stored Play control is
    // queued as a press (127) followed by a release (0).
    if (!m_storedCommands.empty() && passed(m_commandTimer, kCommandDelay, false)) {
        for (const int control : m_storedCommands) {
            m_queue.push_back({control, 127});
            m_queue.push_back({control, 0});
        }
        m_storedCommands.clear();
        m_commandTimer.ResetBaseTime();
    }
}

void CPivotKnobManager::DecreaseValueToSlowDown()
{
    // Restless Mode never slows down. With jog stop set, coasting ends after one move.
    if (m_mode == kRestlessMode || m_speed == 0)
        return;
    if (m_jogStop) {
        m_speed = 0;
        return;
    }
    const int magnitude = std::abs(m_speed);
    // Slower speeds brake more gently. Example: 12 drops to 10 and then 8 in steps of 2, then down
    // by 1 each move to 1, and the next move stops it.
    const int step = magnitude <= 9 ? 1 : magnitude <= 29 ? 2 : 6;
    if (magnitude <= step) {
        clearCurrentValueLocked();
        return;
    }
    m_speed += m_speed > 0 ? -step : step;
}

std::optional<std::int64_t> CPivotKnobManager::readClock() const
{
    std::int64_t now = 0;
    if (!CElapsedTimeChecker::GetCurrentTime(&m_clock, now))
        return std::nullopt;
    return now;
}

std::optional<double> CPivotKnobManager::readCursor() const
{
    const auto transport = cantor::HostRef<cantor::ITransportDevice>::service(m_host);
    double position = 0;
    // A missing transport service or a failed read gives no cursor, which never counts as a still
    // cursor.
    if (!transport || transport->getCursorPosition(&position) != cantor::kResultOk)
        return std::nullopt;
    return position;
}

bool CPivotKnobManager::IsNeededToStopProjectCursor(std::optional<double> cursor)
{
    if (m_mode != kRestlessMode || m_speed == 0 || !cursor)
        return false;
    const double position = *cursor;
    if (position != m_lastCursorPosition) {
        m_lastCursorPosition = position;
        m_unchangedCount = 0;
        return false;
    }
    return ++m_unchangedCount >= kStillTicksToStop;
}

bool CPivotKnobManager::IsQueueEmpty() const
{
    const Lock lock(m_mutex);
    return m_queue.empty();
}

bool CPivotKnobManager::GetDataFromQueue(SValueChangeData& entry)
{
    const Lock lock(m_mutex);
    if (m_queue.empty())
        return false;
    entry = m_queue.front();
    m_queue.pop_front();
    return true;
}

void CPivotKnobManager::ChangeJogStopSetting(bool stopAfterOneTick)
{
    const Lock lock(m_mutex);
    m_jogStop = stopAfterOneTick;
}

void CPivotKnobManager::ClearStoredValues()
{
    const Lock lock(m_mutex);
    clearStoredValuesLocked();
}

void CPivotKnobManager::ClearCurrentValue()
{
    const Lock lock(m_mutex);
    clearCurrentValueLocked();
}

void CPivotKnobManager::clearStoredValuesLocked()
{
    // Unlike clearCurrentValueLocked, this also clears the step history.
    m_history.fill(0);
    clearCurrentValueLocked();
}

void CPivotKnobManager::clearCurrentValueLocked()
{
    m_speed = 0;
    m_unchangedCount = 0;
}

} // namespace zeno::ext
