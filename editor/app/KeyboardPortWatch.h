#pragma once
// Tells the main window when to look at the MIDI ports again for the keyboard
// it works with: soon after a MIDI service of this process announced that
// ports came, went or were renamed, and every few seconds while the window
// waits for a keyboard that is not there (services that announce nothing
// are seen that way). Looking costs one atomic read; only a due look makes
// the window rescan the ports.

#include "shared/clock/Clock.h"
#include "shared/clock/ClockTimer.h"

#include <QObject>

#include <cstdint>

class KeyboardPortWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kLookMs = 250;
    static constexpr int kWaitingRescanMs = 2000;

    explicit KeyboardPortWatch(zeno::Clock& clock, QObject* parent = nullptr);

    // While waiting, a rescan is due every kWaitingRescanMs as well.
    void setWaiting(bool waiting) { m_waiting = waiting; }
    bool isWaiting() const { return m_waiting; }

signals:
    void rescanDue();

private:
    void look();

    zeno::Clock& m_clock;
    zeno::ClockTimer m_timer;
    std::uint64_t m_seen;
    std::int64_t m_lastRescanMs;
    bool m_waiting = false;
};
