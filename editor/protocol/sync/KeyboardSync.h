#pragma once
// One synchronisation run with the keyboard, without any widget: receive the
// keyboard's templates, then either adopt them (the keyboard's data wins) or
// send the editor's current bank back (the editor's data wins). Only a
// successful run sets the on-line state. The AutoSync dialog drives one of
// these and shows its phase, progress and outcome; the command-line companion
// drives one directly.
//
// Lives on the thread that runs the event loop (the user interface thread);
// the memory API's completion signals reach it queued from the MIDI side.
// Its time-outs and progress ticks run on the clock it is given: under a
// ManualClock they fire when the test advances it, on the advancing thread.
//
// A message lost on the way costs a moment, not the run: while a run is
// under way the link keeps the books of what is unanswered (the API's
// transfer recovery). A damaged dump is asked for again at once; when the
// link has been quiet for its quiet time (a few times the slowest answer
// heard, so longer on a keyboard that answers at the wire rate) the oldest
// unanswered request or dump goes again, each time after twice the wait of
// the time before. Each may go a few times; then the run ends as slow (or,
// for a dump that kept arriving damaged, as damaged), unless the keyboard
// has not been heard at all lately, which the silence check reports as lost.
// The whole-run time-outs stay the last resort.
//
// Two failures end a run before its time-out. A keyboard that went away
// (unplugged, switched off) stops its active sensing at once: when nothing at
// all has been heard from it for one connection-watch period, the run ends
// as lost, not as slow. The activity times are noted by the route's watcher
// and decoder on the route's clock, so the run must be given the same clock
// as the route provider. And a dump that answers one of the run's requests
// but arrives damaged can never complete the receive: the run ends at once.

#include <QObject>
#include <QString>

#include <cstdint>

#include "shared/clock/Clock.h"
#include "shared/clock/ClockTimer.h"

class RemoteMemAPI;

class KeyboardSync : public QObject {
    Q_OBJECT
public:
    enum class Phase { Idle, Receiving, Sending, Succeeded, Failed };
    enum class Failure {
        None,
        NoRoute,
        RequestNotSent,
        ReceiveTimedOut,
        SendTimedOut,
        Cancelled,
        KeyboardLost,
        DamagedTemplate,
    };

    static constexpr int kReceiveTimeoutMs = 60000;
    static constexpr int kSendTimeoutMs = 100000;
    static constexpr int kProgressPeriodMs = 100;

    explicit KeyboardSync(RemoteMemAPI* api, QObject* parent = nullptr);
    KeyboardSync(RemoteMemAPI* api, zeno::Clock& clock, QObject* parent = nullptr);
    ~KeyboardSync() override;

    void setTimeouts(int receiveMs, int sendMs);

    // Starts a run on the route the API has open. False (and nothing started)
    // while a run is under way. A run whose request cannot even be sent ends
    // at once, with finished() emitted before start() returns.
    bool start(bool sendEditorData, bool editBuffersOnly);
    // Ends a run under way as failed (Failure::Cancelled); the queue and the
    // counters are cleared as for a time-out.
    void cancel();

    bool isRunning() const { return m_phase == Phase::Receiving || m_phase == Phase::Sending; }
    Phase phase() const { return m_phase; }
    Failure failure() const { return m_failure; }
    // What the user is told: "Receiving", "Sending", or why the run failed.
    QString message() const { return m_message; }
    static QString failureText(Failure failure);

    // Templates done and expected in the present phase (0 and 0 when the
    // route's decoder cannot tell).
    int done() const { return m_done; }
    int total() const { return m_total; }
    // Requests and dumps sent again in this run.
    int resends() const { return m_resends; }
    // When (on the run's clock) the run next looks whether something is to
    // go again.
    std::int64_t nextRecoveryCheckMs() const { return m_quietCheckDueMs; }

signals:
    void phaseChanged(KeyboardSync::Phase phase);
    void progress(int done, int total);
    void finished(bool succeeded);

private slots:
    void bulkReceived();
    void bulkSended();
    void damagedTemplateReceived();

private:
    void bulkReceive();
    void bulkSend(bool editBuffersOnly);
    void bulkError(Failure failure);
    void syncSucceeded();
    void setPhase(Phase phase, const QString& message);
    void updateProgress();
    void timedOut();
    void checkKeyboardActivity();
    void checkQuiet();
    void armQuietCheck(int inMs);
    void startRun();
    void endRun();
    int watchPeriodMs() const;
    int outstanding() const;

    RemoteMemAPI* m_api;
    bool m_sendEditorData = false;
    bool m_editBuffersOnly = false;
    bool m_receiving = false;
    bool m_sending = false;
    Phase m_phase = Phase::Idle;
    Failure m_failure = Failure::None;
    QString m_message;
    int m_receiveTimeoutMs = kReceiveTimeoutMs;
    int m_sendTimeoutMs = kSendTimeoutMs;
    zeno::Clock& m_clock;
    zeno::ClockTimer m_timeout;
    zeno::ClockTimer m_progressTimer;
    // Fires when the keyboard may have been silent for a whole watch period.
    zeno::ClockTimer m_silenceCheck;
    // Fires when the link may have been quiet for its quiet time.
    zeno::ClockTimer m_quietCheck;
    int m_watchPeriodMs = 0;
    std::int64_t m_startedMs = 0;
    int m_done = 0;
    int m_total = 0;
    int m_resends = 0;
    std::int64_t m_lastResendMs = 0;
    std::int64_t m_quietCheckDueMs = 0;
};
