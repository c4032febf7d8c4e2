#pragma once
// Listens on the keyboard's first port, which carries its active sensing:
// drops the on-line state when a whole period passes without any event, and
// reports the port as active when active sensing is heard while off-line.
// Every event is also noted in the API as keyboard activity, with the time of
// the watcher's clock, so that a synchronisation run can tell a keyboard
// that went away from one that is merely slow.
// Process runs on the port's pump thread, the timer on the thread the
// watcher lives in (the user interface thread; under a ManualClock, the
// thread that advances it).

#include <QObject>

#include <atomic>
#include <cstdint>

#include "editor/protocol/MessageProcessor.h"
#include "shared/clock/Clock.h"
#include "shared/clock/ClockTimer.h"

class ConnectionWatcher : public QObject, public MessageProcessor {
    Q_OBJECT
public:
    static constexpr int kFilterType = 0;
    static constexpr int kDefaultPeriodMs = 5000;

    ConnectionWatcher(int port, RemoteMemAPI* api, int filterType = kFilterType,
                      int periodMs = kDefaultPeriodMs, zeno::Clock& clock = zeno::Clock::steady());
    ~ConnectionWatcher() override;

    bool Process(tagMPEVENT& event) override;
    int periodMs() const { return m_periodMs; }
    // Events heard since the watcher was made (any thread): lets a caller
    // tell that the pump has delivered something without sleeping on it.
    std::uint64_t eventsHeard() const { return m_events.load(); }

private:
    void periodEnded();

    std::atomic<bool> m_heard{false};
    std::atomic<std::uint64_t> m_events{0};
    int m_periodMs;
    zeno::Clock& m_clock;
    zeno::ClockTimer m_timer;
};
