#pragma once
// A Qt timer that runs on a zeno::Clock: on the steady clock it is a plain
// QTimer; on a ManualClock it fires when the test advances the clock past its
// deadline, on the advancing thread. Use it where a QBasicTimer or QTimer
// would otherwise hide a time-out from the tests.

#include <QObject>
#include <QTimer>

#include "shared/clock/Clock.h"

namespace zeno {

class ClockTimer : public QObject {
    Q_OBJECT
public:
    explicit ClockTimer(Clock& clock, QObject* parent = nullptr);
    ~ClockTimer() override;

    // (Re)starts the timer: once after `intervalMs`, or every `intervalMs`.
    void start(int intervalMs, bool singleShot = true);
    void stop();
    bool isActive() const { return m_active; }
    int interval() const { return m_intervalMs; }
    Clock& clock() const { return m_clock; }

signals:
    void timeout();

private:
    void arm();
    void fire();

    Clock& m_clock;
    QTimer m_timer; // steady clock only
    int m_intervalMs = 0;
    bool m_singleShot = true;
    bool m_active = false;
    int m_scheduled = 0; // manual clock: id of the pending deadline
    Clock::Time m_deadline{};
};

} // namespace zeno
