#pragma once
// What went to the keyboard during a transfer and still waits for its
// answer, kept so that a message lost on a busy MIDI server costs a moment
// instead of the whole transfer.
//
// Three kinds of message are answered: a template dump (by an anonymous
// acknowledgement), a dump request (by that template's dump, which names
// it) and a parameter request (by a parameter change of the same address).
// The ledger records each as it goes out, takes the answers as they come and,
// when the link has been quiet too long, names the oldest unanswered message
// to send again, a few times at most.
//
// Acknowledgements name no dump, so two things keep them unambiguous. Only
// one answered-before-the-next message (dump or dump request) is out at a
// time while the ledger is armed: the encoder holds the next one back until
// the answer is in. And a dump sent again may be acknowledged twice (its
// first copy was only late, not lost): the resend is followed by a fence, a
// parameter request the keyboard answers after everything before it, and
// until the fence's answer is in, no acknowledgement can be taken for a dump
// sent after the fence.
//
// A busy JACK server may also hand a client an earlier cycle's events again:
// an acknowledgement or parameter answer can come twice without anything of
// ours having gone twice. Such a copy follows its original within a cycle or
// so, sooner than any real answer can: an answer that comes in less than
// three quarters of the fastest answer of its kind seen on this route is not
// taken (the message goes again after the quiet time if it really was lost).
//
// Not thread-safe: the encoder calls it under its lock.

#include "editor/memory/ComuLink.h"
#include "editor/protocol/SysExMessages.h"

#include <cstdint>
#include <deque>
#include <vector>

class AnswerLedger {
public:
    enum class Kind { Dump, DumpRequest, ParamRequest };

    // Sends per message, the first included: enough for a dump of 15
    // messages to get through a link that loses one message in twenty.
    static constexpr int kMaxSends = 8;
    // The wait before a message goes again doubles up to this many times.
    static constexpr int kMaxDoublings = 3;
    // The quiet time after which the oldest unanswered message goes again:
    // the smoothed time an answer takes on this route plus four times its
    // smoothed deviation (as a network transport times its retransmissions),
    // within bounds. A busy audio server's odd stall raises it for a while
    // and is then forgotten, where the slowest answer ever seen would slow
    // every recovery for the rest of the run. Until an answer has been timed
    // the first guess stands. A message that goes again waits twice as long
    // each time, so that a link that only stalls for a while is not given up
    // on.
    static constexpr int kMinQuietMs = 40;
    static constexpr int kFirstQuietMs = 500;
    static constexpr int kMaxQuietMs = 5000;

    struct Entry {
        Kind kind = Kind::Dump;
        int bank = -1;          // dump request: 2 stored templates, 3 edit buffers
        int templateIndex = -1; // dump request
        unsigned char mid = 0;  // parameter request
        unsigned char low = 0;
        bool fence = false;
        std::vector<SysExMsg::Bytes> messages;
        int sends = 0;
        std::uint64_t sequence = 0;
        std::int64_t sentMs = 0;
    };

    // Disarmed, the ledger records and holds back nothing.
    void arm(bool armed);
    bool armed() const { return m_armed; }
    void clear();

    void sent(Entry entry, std::int64_t nowMs);
    // A dump or dump request is out without its answer: the next one waits.
    bool holdsNextWaitingGroup() const;
    bool hasUnanswered() const { return !m_entries.empty(); }
    int unansweredCount() const { return static_cast<int>(m_entries.size()); }

    // An acknowledgement: true when it answers a dump of ours, false for a
    // stray (the second acknowledgement of a dump sent twice, or none out).
    bool takeAcknowledge(std::int64_t nowMs);

    // A dump's footer: whole, it answers its request; damaged, the request
    // is to go again (`again` receives its bytes) until its sends are spent.
    LinkRecovery::DumpAnswer takeDump(int bank, int templateIndex, bool whole, std::int64_t nowMs,
                         std::vector<SysExMsg::Bytes>* again);
    struct Resend;
    // A parameter change heard: answers the oldest request of its address
    // (true), if one is out. When it answers a fence while a dump sent
    // before the fence is still unacknowledged, that dump never got through
    // (its acknowledgement would have come first): it goes again at once
    // (`again`, counted as a send), unless its sends are spent.
    bool takeParamAnswer(unsigned char mid, unsigned char low, std::int64_t nowMs, Resend* again = nullptr);

    struct Resend {
        LinkRecovery::Resend outcome = LinkRecovery::Resend::Nothing;
        std::vector<SysExMsg::Bytes> messages;
        bool needsFence = false; // a dump went again: follow it by a fence
    };
    // The oldest unanswered message, counted as sent again at `nowMs`.
    Resend resendOldest(std::int64_t nowMs);

    int quietMs() const;
    // When the oldest unanswered message is due to go again: the link has
    // been quiet for the quiet time, and the message has waited its turn
    // (the quiet time, doubled for each time it went again).
    std::int64_t resendDueMs() const;
    int resends() const { return m_resends; }

private:
    void answered(std::deque<Entry>::iterator it, std::int64_t nowMs);
    // Sooner than any real answer to `entry` can come.
    bool tooSoon(const Entry& entry, std::int64_t nowMs) const;
    Resend sendAgain(Entry& entry, std::int64_t nowMs);
    bool fenceOutstanding(std::uint64_t* sequence) const;

    bool m_armed = false;
    std::deque<Entry> m_entries;
    std::uint64_t m_nextSequence = 1;
    std::int64_t m_lastExchangeMs = 0;
    // Smoothed answer time and deviation, in microseconds; none yet below 0.
    std::int64_t m_smoothedUs = -1;
    std::int64_t m_deviationUs = 0;
    int m_resends = 0;
    // The fastest answer to a message sent once, per kind; none yet below 0.
    std::int64_t m_fastestMs[3] = {-1, -1, -1};
};
