/*
 * Records, under one mutex, what a send actually delivered. noteSent appends each bulk header as a
 * dump unless the same dump is still awaiting acknowledgement, and it also notes the store to
 * flash and the template selection. noteReceived confirms dumps one by one in the order they were
 * sent, and noteFlushed confirms the store to flash. start() clears everything and turns recording
 * on, and stop() turns it off. summary() turns the list and the acknowledgement count into sets,
 * which describe() phrases with ranges().
 */
#include "remote/TransferTally.h"

#include "editor/protocol/SysExMessages.h"

#include <QStringList>

namespace remote {

using namespace SysExMsg;

void TransferTally::start()
{
    std::lock_guard guard(m_lock);
    m_on = true;
    // Clearing here makes each run start from an empty list, so a dump from an earlier run is
    // never counted as sent again.
    m_sent.clear();
    m_acknowledged = 0;
    m_selected = -1;
    m_flashSent = false;
    m_flashConfirmed = false;
}

void TransferTally::stop()
{
    std::lock_guard guard(m_lock);
    m_on = false;
}

void TransferTally::noteSent(const unsigned char* m, std::size_t n)
{
    // Messages that fail this first test are dropped before the lock is taken.
    if (!isVelmorSysEx(m, n)) return;
    std::lock_guard guard(m_lock);
    if (!m_on) return;
    // A dump counts from its header on: the keyboard may take it as soon as
    // its footer follows, and nothing tells us whether the footer left.
    if (isEditBuffBulkHeader(m, n) || isNormalBulkHeader(m, n)) {
        const Dump dump{isEditBuffBulkHeader(m, n) ? Kind::EditBuffer : Kind::Stored, getTemplateNumberFromBulk(m, n)};
        // A dump sent again while its first copy waits for confirmation is
        // the same dump: one acknowledgement confirms it.
        for (std::size_t i = std::size_t(m_acknowledged); i < m_sent.size(); ++i) {
            if (m_sent[i].kind == dump.kind && m_sent[i].templateIndex == dump.templateIndex) return;
        }
        m_sent.push_back(dump);
        return;
    }
    // The length test comes before m[kOffBulkAH] is read, so a short bulk message is never indexed
    // past its end.
    if (isBulkDump(m, n) && n >= kMinBulkLength && m[kOffBulkAH] == kAddrStoreToFlash) {
        m_flashSent = true;
        return;
    }
    // The length test guards the read of the data byte; if several selections are sent, only the
    // last one is kept.
    if (isParameterChange(m, n) && n > kOffParamData + 1 && m[kOffParamMid - 1] == kAddrParam &&
        m[kOffParamMid] == kMidCurrentTemplate) {
        m_selected = m[kOffParamData];
    }
}

void TransferTally::noteReceived(const unsigned char* m, std::size_t n)
{
    if (!isBulkAcknowledge(m, n)) return;
    std::lock_guard guard(m_lock);
    // Acknowledgements come in the order of the dumps; one for the store to
    // flash confirms no dump.
    if (m_on && m_acknowledged < int(m_sent.size())) ++m_acknowledged;
}

void TransferTally::noteFlushed()
{
    std::lock_guard guard(m_lock);
    // A flush only confirms the store if one was sent during this run; otherwise it changes
    // nothing.
    if (m_on && m_flashSent) m_flashConfirmed = true;
}

bool TransferTally::Summary::nothingSent() const
{
    return changedEditBuffers.empty() && changedStored.empty() && selectedTemplate < 0 && !flashSent;
}

TransferTally::Summary TransferTally::summary() const
{
    std::lock_guard guard(m_lock);
    Summary s;
    for (std::size_t i = 0; i < m_sent.size(); ++i) {
        const Dump& d = m_sent[i];
        // The first m_acknowledged entries are the confirmed ones, because acknowledgements arrive
        // in sending order.
        const bool confirmed = int(i) < m_acknowledged;
        (d.kind == Kind::EditBuffer ? s.changedEditBuffers : s.changedStored).insert(d.templateIndex);
        if (!confirmed) (d.kind == Kind::EditBuffer ? s.unconfirmedEditBuffers : s.unconfirmedStored).insert(d.templateIndex);
    }
    // A dump sent again and confirmed later is confirmed.
    for (std::size_t i = 0; i < m_sent.size() && int(i) < m_acknowledged; ++i) {
        (m_sent[i].kind == Kind::EditBuffer ? s.unconfirmedEditBuffers : s.unconfirmedStored)
            .erase(m_sent[i].templateIndex);
    }
    s.selectedTemplate = m_selected;
    s.flashSent = m_flashSent;
    s.flashConfirmed = m_flashConfirmed;
    return s;
}

// Walks the ordered set and merges runs of consecutive numbers, printing them 1-based: {0, 1, 2,
// 5} gives "1-3, 6". An empty set gives an empty string.
QString TransferTally::ranges(const std::set<int>& zeroBased)
{
    QStringList parts;
    auto it = zeroBased.begin();
    while (it != zeroBased.end()) {
        const int first = *it;
        int last = first;
        for (++it; it != zeroBased.end() && *it == last + 1; ++it) last = *it;
        parts << (first == last ? QString::number(first + 1) : QStringLiteral("%1-%2").arg(first + 1).arg(last + 1));
    }
    return parts.join(QStringLiteral(", "));
}

namespace {

QString part(const char* one, const char* many, const std::set<int>& changed, const std::set<int>& unconfirmed)
{
    // The singular word is used only when exactly one template changed.
    if (changed.empty()) return QStringLiteral("%1 unchanged").arg(QLatin1String(many));
    QString text = QStringLiteral("%1 %2 changed")
                       .arg(QLatin1String(changed.size() == 1 ? one : many), TransferTally::ranges(changed));
    if (!unconfirmed.empty()) {
        text += QStringLiteral(" (%1 sent but not confirmed)").arg(TransferTally::ranges(unconfirmed));
    }
    return text;
}

} // namespace

QString TransferTally::describe(const Summary& s, bool editBuffersOnly)
{
    QStringList parts;
    parts << part("edit buffer", "edit buffers", s.changedEditBuffers, s.unconfirmedEditBuffers);
    parts << (s.selectedTemplate >= 0 ? QStringLiteral("template %1 selected").arg(s.selectedTemplate + 1)
                                      : QStringLiteral("the selected template unchanged"));
    // The --edit-buffers-only note replaces the stored part only when no stored dump was sent; any
    // stored dumps that did go out are still reported.
    if (editBuffersOnly && s.changedStored.empty()) {
        parts << QStringLiteral("stored templates unchanged (--edit-buffers-only)");
    } else {
        parts << part("stored template", "stored templates", s.changedStored, s.unconfirmedStored);
    }
    if (!s.flashSent) {
        parts << QStringLiteral("not stored to flash");
    } else {
        parts << (s.flashConfirmed ? QStringLiteral("stored to flash")
                                   : QStringLiteral("store to flash sent but not confirmed"));
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace remote
