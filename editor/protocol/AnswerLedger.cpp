/*
 * Keeps the messages sent to the device that still await an answer, oldest first, matches incoming
 * acknowledgements, dumps and parameter answers against them, and plans resends. Nothing is
 * tracked unless armed. sent() stamps each entry with a rising sequence number and a send count of
 * 1; answers remove entries through answered(), which also feeds a round-trip estimate that
 * resendOldest and resendDueMs use to decide when to send again, up to kMaxSends copies. A fence
 * entry orders acknowledgements: dumps older than an answered fence are taken as lost and resent.
 */
#include "editor/protocol/AnswerLedger.h"

#include <algorithm>

// Arming or disarming drops all pending entries and the resend count; sequence numbers and timing
// estimates carry on.
void AnswerLedger::arm(bool armed)
{
    clear();
    m_armed = armed;
}

void AnswerLedger::clear()
{
    m_entries.clear();
    m_resends = 0;
}

void AnswerLedger::sent(Entry entry, std::int64_t nowMs)
{
    if (!m_armed)
        return;
    entry.sends = 1;
    entry.sequence = m_nextSequence++;
    entry.sentMs = nowMs;
    m_entries.push_back(std::move(entry));
    m_lastExchangeMs = nowMs;
}

bool AnswerLedger::holdsNextWaitingGroup() const
{
    if (!m_armed)
        return false;
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [](const Entry& e) { return e.kind != Kind::ParamRequest; });
}

bool AnswerLedger::fenceOutstanding(std::uint64_t* sequence) const
{
    for (const Entry& e : m_entries) {
        if (e.fence) {
            *sequence = e.sequence;
            return true;
        }
    }
    return false;
}

void AnswerLedger::answered(std::deque<Entry>::iterator it, std::int64_t nowMs)
{
    // Only a message sent once times the link: the answer to a resend may be
    // the late answer to its first copy.
    if (it->sends == 1) {
        std::int64_t& fastest = m_fastestMs[static_cast<int>(it->kind)];
        const std::int64_t tookMs = nowMs - it->sentMs;
        if (fastest < 0 || tookMs < fastest)
            fastest = tookMs;
        // Smoothed round trip in microseconds, with gain 1/8 for the mean and 1/4 for the
        // deviation. Example: a first sample of 40 ms gives 40000 and 20000; a second of 60 ms
        // leaves the deviation at 20000 and moves the mean to 42500.
        const std::int64_t sampleUs = std::max<std::int64_t>(0, nowMs - it->sentMs) * 1000;
        if (m_smoothedUs < 0) {
            m_smoothedUs = sampleUs;
            m_deviationUs = sampleUs / 2;
        } else {
            const std::int64_t error = sampleUs > m_smoothedUs ? sampleUs - m_smoothedUs : m_smoothedUs - sampleUs;
            m_deviationUs += (error - m_deviationUs) / 4;
            m_smoothedUs += (sampleUs - m_smoothedUs) / 8;
        }
    }
    m_entries.erase(it);
    m_lastExchangeMs = nowMs;
}

bool AnswerLedger::tooSoon(const Entry& entry, std::int64_t nowMs) const
{
    const std::int64_t fastest = m_fastestMs[static_cast<int>(entry.kind)];
    // An answer arriving in under three quarters of the fastest time seen for its kind counts as a
    // copy of an earlier answer; with a fastest time of 40 ms, anything under 30 ms is refused.
    // Without a positive fastest time nothing is too soon.
    return fastest > 0 && 4 * (nowMs - entry.sentMs) < 3 * fastest;
}

bool AnswerLedger::takeAcknowledge(std::int64_t nowMs)
{
    // Untracked acknowledgements are accepted. Otherwise the oldest outstanding dump takes the
    // acknowledgement, and the exchange time is refreshed even when it is refused.
    if (!m_armed)
        return true;
    m_lastExchangeMs = nowMs;
    const auto dump = std::find_if(m_entries.begin(), m_entries.end(),
                                   [](const Entry& e) { return e.kind == Kind::Dump; });
    if (dump == m_entries.end())
        return false;
    std::uint64_t fence = 0;
    if (fenceOutstanding(&fence) && dump->sequence > fence)
        return false; // still the echo of a dump sent twice
    if (tooSoon(*dump, nowMs))
        return false; // a copy of an earlier acknowledgement
    answered(dump, nowMs);
    return true;
}

LinkRecovery::DumpAnswer AnswerLedger::takeDump(int bank, int templateIndex, bool whole, std::int64_t nowMs,
                                                 std::vector<SysExMsg::Bytes>* again)
{
    if (!m_armed)
        return LinkRecovery::DumpAnswer::NotTracked;
    m_lastExchangeMs = nowMs;
    const auto request = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        return e.kind == Kind::DumpRequest && e.bank == bank && e.templateIndex == templateIndex;
    });
    if (request == m_entries.end())
        return LinkRecovery::DumpAnswer::NotTracked;
    // A whole dump answers the request; a partial one asks again with the same messages until the
    // request has been sent kMaxSends times.
    if (whole) {
        answered(request, nowMs);
        return LinkRecovery::DumpAnswer::Answered;
    }
    if (request->sends >= kMaxSends)
        return LinkRecovery::DumpAnswer::GaveUp;
    ++request->sends;
    ++m_resends;
    request->sentMs = nowMs;
    if (again)
        *again = request->messages;
    return LinkRecovery::DumpAnswer::AskedAgain;
}

bool AnswerLedger::takeParamAnswer(unsigned char mid, unsigned char low, std::int64_t nowMs, Resend* again)
{
    if (!m_armed)
        return false;
    const auto request = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        return e.kind == Kind::ParamRequest && e.mid == mid && e.low == low;
    });
    if (request == m_entries.end() || tooSoon(*request, nowMs))
        return false;
    const bool fence = request->fence;
    const std::uint64_t fenceSequence = request->sequence;
    answered(request, nowMs);
    // When the answered request was a fence, the oldest dump sent before it still lacks its
    // acknowledgement, so it is taken as lost and resent, marked as needing a new fence.
    if (!fence || !again)
        return true;
    const auto lost = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        return e.kind == Kind::Dump && e.sequence < fenceSequence;
    });
    if (lost != m_entries.end() && lost->sends < kMaxSends)
        *again = sendAgain(*lost, nowMs);
    return true;
}

// The new sentMs and a send count above 1 keep a late answer to an earlier copy from timing the
// link.
AnswerLedger::Resend AnswerLedger::sendAgain(Entry& entry, std::int64_t nowMs)
{
    Resend plan;
    ++entry.sends;
    ++m_resends;
    entry.sentMs = nowMs;
    m_lastExchangeMs = nowMs;
    plan.outcome = LinkRecovery::Resend::Resent;
    plan.messages = entry.messages;
    plan.needsFence = entry.kind == Kind::Dump;
    return plan;
}

AnswerLedger::Resend AnswerLedger::resendOldest(std::int64_t nowMs)
{
    Resend plan;
    if (!m_armed || m_entries.empty())
        return plan;
    Entry& oldest = m_entries.front();
    // The entry is left in place, so later calls keep giving up until it is answered or cleared.
    if (oldest.sends >= kMaxSends) {
        plan.outcome = LinkRecovery::Resend::GaveUp;
        return plan;
    }
    return sendAgain(oldest, nowMs);
}

std::int64_t AnswerLedger::resendDueMs() const
{
    const int quiet = quietMs();
    std::int64_t due = m_lastExchangeMs + quiet;
    if (!m_entries.empty()) {
        const Entry& oldest = m_entries.front();
        const int doublings = std::clamp(oldest.sends - 1, 0, kMaxDoublings);
        // Each resend doubles the wait for the oldest entry, up to kMaxDoublings; with quiet at
        // 100 ms and two sends, it is due no sooner than sentMs + 200.
        due = std::max(due, oldest.sentMs + (std::int64_t(quiet) << doublings));
    }
    return due;
}

int AnswerLedger::quietMs() const
{
    if (m_smoothedUs < 0)
        return kFirstQuietMs;
    // Mean plus four deviations, in milliseconds; 42500 and 20000 microseconds give 122 ms before
    // clamping.
    const std::int64_t quietMs = (m_smoothedUs + 4 * m_deviationUs) / 1000;
    return static_cast<int>(std::clamp<std::int64_t>(quietMs, kMinQuietMs, kMaxQuietMs));
}
