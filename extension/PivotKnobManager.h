#pragma once
// The keyboard's data dial in its three uses, chosen by the layer of the
// remote device's "Mixer" bank: the host's Pivot Knob ("Pivot Knob Mode"),
// or a jog wheel for the project cursor that keeps moving at the spin's
// speed after the dial stops ("Jog Mode" slows down, "Restless Mode" does
// not). Also lights the Jog and Lock buttons and holds Play presses made
// while the cursor coasts until the coasting has stopped.
//
// Threads: the remote device calls ValueChanged from the host's MIDI thread
// and OnIdleCalled, the queue and the layer calls from the host's main
// thread. The manager guards its own state with a mutex, so callers need no
// lock of their own. It calls nothing outside itself while holding it: the
// host's clock and transport are read before the lock is taken, so a host
// that holds a lock of its own while it calls the remote device cannot
// deadlock against an idle call.

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "extension/ElapsedTimeChecker.h"
#include "extension/PivotKnobPort.h"
#include "extension/ZenoHostUseful.h"
#include "extension/host/Host.h"

namespace zeno::ext {

class CPivotKnobManager {
public:
    // The controls it watches, as the remote device names them
    // (secondPlayIndex -1: none).
    using SControlInfo = PivotKnobControls;

    struct SValueChangeData {
        int control = 0;  // negative: a layer change to GetLayerName(value)
        int value = 0;
    };

    enum Mode : int { kPivotKnobMode = 0, kJogMode = 1, kRestlessMode = 2 };
    static constexpr std::array<std::string_view, 3> k_layers{"Pivot Knob Mode", "Jog Mode", "Restless Mode"};

    // How often a coasting cursor moves, and the other waits (ms).
    static constexpr std::int64_t kMoveInterval = 50;
    static constexpr std::int64_t kHistoryWindow = 500;
    static constexpr std::int64_t kPauseAfterReversal = 200;
    static constexpr std::int64_t kCommandDelay = 200;
    static constexpr int kStillTicksToStop = 10;

    // The first idle call sets the host's layer to the starting mode.
    CPivotKnobManager(cantor::IHostClasses* host, bool startInPivotKnobMode);
    virtual ~CPivotKnobManager() = default;
    CPivotKnobManager(const CPivotKnobManager&) = delete;
    CPivotKnobManager& operator=(const CPivotKnobManager&) = delete;

    // Declares the three layers, the Jog/Lock commands and the two groups
    // of the dial on `bank`, and keeps the control names and numbers.
    void RegisterInfo(cantor::IHWRemoteBank* bank, const SControlInfo& info);

    // Follows the host's active layer; false for a name that is not ours.
    bool ActiveLayerChanged(std::string_view name);
    // 0...2: that layer; negative: the current one; above 2: empty.
    std::string GetLayerName(int index) const;
    // Lamp values: Jog, and Lock (negative: leave the Lock lamp alone).
    bool GetButtonState(int& jog, int& lock) const;
    bool IsPivotKnobMode() const;

    // True when the manager took the value (the device then does not
    // forward it). May change `value` (the dial's downward steps).
    bool ValueChanged(int control, int& value, bool convert);
    void OnIdleCalled();

    bool IsQueueEmpty() const;
    // Takes the oldest entry; false when there is none.
    bool GetDataFromQueue(SValueChangeData& entry);

    void ChangeJogStopSetting(bool stopAfterOneTick);
    void ClearStoredValues();
    void ClearCurrentValue();

    // The dial's 65...127 (64 + n steps down) as 128 - n.
    static int ConvertKnobValue(int value) { return value >= 65 ? 192 - value : value; }

private:
    using Lock = std::lock_guard<std::mutex>;

    // The host clock and cursor, read without the lock held.
    std::optional<std::int64_t> readClock() const;
    std::optional<double> readCursor() const;

    bool StoreCommandToPerformLater(int control, int value, std::optional<std::int64_t> now);
    bool StoreValues(int value, std::optional<std::int64_t> now);
    void DecreaseValueToSlowDown();
    bool IsNeededToStopProjectCursor(std::optional<double> cursor);
    void clearStoredValuesLocked();
    void clearCurrentValueLocked();

    cantor::IHostClasses* const m_host;
    const HostTimeSource m_clock;

    mutable std::mutex m_mutex;
    SControlInfo m_info;
    int m_mode = kPivotKnobMode;
    bool m_restless = false;
    int m_speed = 0;
    std::array<int, 5> m_history{};  // newest last
    double m_lastCursorPosition = 0;
    int m_unchangedCount = 0;
    std::vector<int> m_storedCommands;
    CElapsedTimeChecker m_moveTimer;
    CElapsedTimeChecker m_pauseTimer;
    CElapsedTimeChecker m_historyTimer;
    CElapsedTimeChecker m_commandTimer;
    std::deque<SValueChangeData> m_queue;
    bool m_jogStop = true;
};

} // namespace zeno::ext
