#include "editor/protocol/sync/KeyboardSync.h"

#include "editor/memory/ParamAddress.h"
#include "editor/memory/RemoteMemAPI.h"
#include "editor/protocol/ComuRouteProvider.h"
#include "editor/protocol/ConnectionWatcher.h"
#include "editor/protocol/MessageDecoder.h"

#include <QSignalBlocker>

#include <algorithm>
#include <mutex>

namespace {

constexpr int kStoredBank = 2;     // the keyboard's stored templates as received
constexpr int kEditBufferBank = 3; // its edit buffers as received
constexpr int kTemplatesPerBank = 50;

const ParamAddress kCurrentTemplateOfBank0(0, 52, -1, -1);
const ParamAddress kFileEditFlag(-3, -1, -1, -1);
const ParamAddress kFileName(-4, -1, -1, -1);

} // namespace

KeyboardSync::KeyboardSync(RemoteMemAPI* api, QObject* parent) : KeyboardSync(api, zeno::Clock::steady(), parent) {}

KeyboardSync::KeyboardSync(RemoteMemAPI* api, zeno::Clock& clock, QObject* parent)
    : QObject(parent), m_api(api), m_clock(clock), m_timeout(clock), m_progressTimer(clock), m_silenceCheck(clock),
      m_quietCheck(clock)
{
    connect(&m_quietCheck, &zeno::ClockTimer::timeout, this, &KeyboardSync::checkQuiet);
    connect(&m_timeout, &zeno::ClockTimer::timeout, this, &KeyboardSync::timedOut);
    connect(&m_silenceCheck, &zeno::ClockTimer::timeout, this, &KeyboardSync::checkKeyboardActivity);
    connect(&m_progressTimer, &zeno::ClockTimer::timeout, this, &KeyboardSync::updateProgress);
}

KeyboardSync::~KeyboardSync()
{
    if (isRunning()) {
        const QSignalBlocker quiet(this);
        bulkError(Failure::Cancelled);
    }
}

void KeyboardSync::setTimeouts(int receiveMs, int sendMs)
{
    m_receiveTimeoutMs = receiveMs > 0 ? receiveMs : kReceiveTimeoutMs;
    m_sendTimeoutMs = sendMs > 0 ? sendMs : kSendTimeoutMs;
}

QString KeyboardSync::failureText(Failure failure)
{
    switch (failure) {
    case Failure::None:
        return QString();
    case Failure::NoRoute:
        return QStringLiteral("The keyboard's MIDI ports are not open.");
    case Failure::RequestNotSent:
        return QStringLiteral("The keyboard could not be reached: the request was not sent.");
    case Failure::ReceiveTimedOut:
        return QStringLiteral("The keyboard did not send its templates in time.");
    case Failure::SendTimedOut:
        return QStringLiteral("The keyboard did not take the editor's templates in time.");
    case Failure::Cancelled:
        return QStringLiteral("Synchronisation cancelled.");
    case Failure::KeyboardLost:
        return QStringLiteral("The keyboard stopped answering.");
    case Failure::DamagedTemplate:
        return QStringLiteral("The keyboard sent a damaged template; nothing was adopted.");
    }
    return QString();
}

bool KeyboardSync::start(bool sendEditorData, bool editBuffersOnly)
{
    if (isRunning() || m_api == nullptr) return false;
    m_sendEditorData = sendEditorData;
    m_editBuffersOnly = editBuffersOnly;
    m_failure = Failure::None;
    // Whatever was heard before, a run that has just started gets a whole
    // period to hear the keyboard.
    m_watchPeriodMs = watchPeriodMs();
    m_startedMs = m_clock.nowMs();
    m_silenceCheck.start(m_watchPeriodMs, true);
    startRun();
    // Once the keyboard's data has been received in this run of the editor,
    // banks 2 and 3 keep it and later runs only send.
    if (!m_api->getBankAvailableFlag(kStoredBank) && !m_api->getBankAvailableFlag(kEditBufferBank)) {
        bulkReceive();
    } else {
        bulkSend(m_editBuffersOnly);
    }
    return true;
}

void KeyboardSync::cancel()
{
    if (isRunning()) bulkError(Failure::Cancelled);
}

void KeyboardSync::setPhase(Phase phase, const QString& message)
{
    m_phase = phase;
    m_message = message;
    emit phaseChanged(phase);
}

void KeyboardSync::bulkReceive()
{
    m_api->denyToRaiseFileEditFlag();
    m_receiving = true;
    m_api->setBulkReceivePending(true);
    m_total = m_sendEditorData ? kTemplatesPerBank : 2 * kTemplatesPerBank;
    m_done = 0;
    setPhase(Phase::Receiving, QStringLiteral("Receiving"));
    connect(m_api, &RemoteMemAPI::completeBulkReceive, this, &KeyboardSync::bulkReceived, Qt::UniqueConnection);
    connect(m_api, &RemoteMemAPI::damagedBulkReceive, this, &KeyboardSync::damagedTemplateReceived,
            Qt::UniqueConnection);
    m_timeout.start(m_receiveTimeoutMs, true);
    m_progressTimer.start(kProgressPeriodMs, false);
    emit progress(m_done, m_total);
    if (!m_api->sendHardWareDataReq(!m_sendEditorData)) {
        bulkError(m_api->hasEncoder() ? Failure::RequestNotSent : Failure::NoRoute);
    }
}

void KeyboardSync::bulkReceived()
{
    if (!m_receiving) return;
    m_receiving = false;
    disconnect(m_api, &RemoteMemAPI::completeBulkReceive, this, &KeyboardSync::bulkReceived);
    disconnect(m_api, &RemoteMemAPI::damagedBulkReceive, this, &KeyboardSync::damagedTemplateReceived);
    m_timeout.stop();
    m_api->allowToRaiseFileEditFlag();
    m_done = m_total;
    emit progress(m_done, m_total);

    // The stored templates are always asked for, the edit buffers only when
    // the keyboard's data is to be adopted. A bank marked available is taken
    // as the keyboard's own data (restoring it may store it back to the
    // keyboard), so mark only what arrived.
    m_api->setBankAvailableFlag(1, kStoredBank);
    if (!m_sendEditorData) m_api->setBankAvailableFlag(1, kEditBufferBank);
    if (m_sendEditorData) {
        bulkSend(m_editBuffersOnly);
        return;
    }
    // Adopt the keyboard's data: its stored templates become the editor
    // backup, its edit buffers the current bank, and the template it shows
    // stays the current one.
    m_api->denyToRaiseFileEditFlag();
    const int shown = m_api->getParam(kCurrentTemplateOfBank0).getCurrentValue();
    m_api->copyBank(kStoredBank, 1);
    m_api->copyBank(kEditBufferBank, 0);
    m_api->setParam(kCurrentTemplateOfBank0, long(shown));
    m_api->allowToRaiseFileEditFlag();
    // The steps taken so far belong to the bank just discarded.
    m_api->clearUndoHistory();
    m_api->setONLINEstate(1);
    if (m_api->isFileOpenRequestExist()) {
        m_api->setFileOpenRequestFlag(false);
    } else {
        // The bank no longer matches the file that is open. With none open
        // it is what the keyboard holds: nothing is unsaved.
        const bool fileOpen = !m_api->getParamQString(kFileName).isEmpty();
        m_api->setParam(kFileEditFlag, fileOpen ? 1L : 0L);
    }
    syncSucceeded();
}

void KeyboardSync::bulkSend(bool editBuffersOnly)
{
    m_api->denyToRaiseFileEditFlag();
    m_sending = true;
    m_api->setBulkTransmitPending(true);
    m_total = editBuffersOnly ? kTemplatesPerBank : 2 * kTemplatesPerBank;
    m_done = 0;
    setPhase(Phase::Sending, QStringLiteral("Sending"));
    connect(m_api, &RemoteMemAPI::completeBulkTransmit, this, &KeyboardSync::bulkSended, Qt::UniqueConnection);
    m_timeout.start(m_sendTimeoutMs, true);
    m_progressTimer.start(kProgressPeriodMs, false);
    emit progress(m_done, m_total);
    if (!m_api->sendEditorAllData(editBuffersOnly)) {
        bulkError(m_api->hasEncoder() ? Failure::RequestNotSent : Failure::NoRoute);
    }
}

void KeyboardSync::bulkSended()
{
    if (!m_sending) return;
    m_api->allowToRaiseFileEditFlag();
    m_sending = false;
    disconnect(m_api, &RemoteMemAPI::completeBulkTransmit, this, &KeyboardSync::bulkSended);
    m_done = m_total;
    emit progress(m_done, m_total);
    m_api->setONLINEstate(1);
    syncSucceeded();
}

void KeyboardSync::damagedTemplateReceived()
{
    // The dump can no longer complete the receive: waiting out the time-out
    // would only delay the same failure.
    if (m_receiving) bulkError(Failure::DamagedTemplate);
}

void KeyboardSync::syncSucceeded()
{
    m_timeout.stop();
    m_progressTimer.stop();
    m_silenceCheck.stop();
    endRun();
    m_api->setNeedToWaitAutoSyncDoneFlag(false);
    setPhase(Phase::Succeeded, QString());
    emit finished(true);
}

void KeyboardSync::bulkError(Failure failure)
{
    m_timeout.stop();
    m_progressTimer.stop();
    m_silenceCheck.stop();
    endRun();
    if (m_receiving) {
        m_receiving = false;
        m_api->revokeReceivedBulk();
        disconnect(m_api, &RemoteMemAPI::completeBulkReceive, this, &KeyboardSync::bulkReceived);
        disconnect(m_api, &RemoteMemAPI::damagedBulkReceive, this, &KeyboardSync::damagedTemplateReceived);
        m_api->clearTransmitedBulkReqCounter();
        // A footer that straggles in after the failure must not announce a
        // completed receive to whoever starts the next run.
        m_api->setBulkReceivePending(false);
    }
    if (m_sending) {
        m_sending = false;
        disconnect(m_api, &RemoteMemAPI::completeBulkTransmit, this, &KeyboardSync::bulkSended);
        m_api->clearTransmitedBulkCounter();
        m_api->setBulkTransmitPending(false);
    }
    m_api->clearTransmitQueue();
    m_api->allowToRaiseFileEditFlag();
    m_failure = failure;
    setPhase(Phase::Failed, failureText(failure));
    emit finished(false);
}

int KeyboardSync::outstanding() const
{
    auto* decoder = dynamic_cast<MessageDecoder*>(m_api->getDecoder());
    if (decoder == nullptr) return -1;
    return m_receiving ? decoder->transmitedBulkReqCounter() : decoder->transmitedBulkCounter();
}

void KeyboardSync::updateProgress()
{
    const int left = outstanding();
    if (left < 0) return;
    // The counters hold only dumps and dump requests, one per template.
    const int done = qBound(0, m_total - left, m_total);
    if (done != m_done) {
        m_done = done;
        emit progress(m_done, m_total);
    }
}

void KeyboardSync::timedOut()
{
    if (isRunning()) bulkError(m_receiving ? Failure::ReceiveTimedOut : Failure::SendTimedOut);
}

int KeyboardSync::watchPeriodMs() const
{
    std::lock_guard lock(m_api->memoryLock());
    if (auto* provider = dynamic_cast<ComuRouteProvider*>(m_api->getRouteProvider())) {
        if (const ConnectionWatcher* watcher = provider->watcher()) return watcher->periodMs();
    }
    return ConnectionWatcher::kDefaultPeriodMs;
}

void KeyboardSync::checkKeyboardActivity()
{
    if (!isRunning()) return;
    // The watcher and the decoder note the time of the keyboard's last event
    // on the same clock; a keyboard that keeps sensing but does not answer
    // is left to the time-out, which says it is slow.
    const std::int64_t last = std::max(m_api->lastKeyboardActivityMs(), m_startedMs);
    const std::int64_t silentMs = m_clock.nowMs() - last;
    if (silentMs >= m_watchPeriodMs) {
        bulkError(Failure::KeyboardLost);
        return;
    }
    m_silenceCheck.start(static_cast<int>(m_watchPeriodMs - silentMs), true);
}

void KeyboardSync::startRun()
{
    m_resends = 0;
    m_lastResendMs = m_clock.nowMs();
    m_api->armTransferRecovery(true);
    armQuietCheck(m_api->linkQuietMs());
}

void KeyboardSync::endRun()
{
    m_quietCheck.stop();
    m_resends = m_api->linkResends();
    m_api->armTransferRecovery(false);
}

void KeyboardSync::checkQuiet()
{
    if (!isRunning()) return;
    const std::int64_t dueInMs = m_api->linkResendDueMs() - m_clock.nowMs();
    if (dueInMs > 0) {
        armQuietCheck(static_cast<int>(std::min<std::int64_t>(dueInMs, kReceiveTimeoutMs)));
        return;
    }
    // Nothing at all heard from the keyboard since something last went
    // again (a stalled MIDI server, or a keyboard gone): another try would
    // be spent on nobody listening. Wait to hear it, or for the silence
    // check.
    if (m_lastResendMs > m_startedMs && m_api->lastKeyboardActivityMs() < m_lastResendMs) {
        armQuietCheck(m_api->linkQuietMs());
        return;
    }
    switch (m_api->resendUnanswered()) {
    case LinkRecovery::Resend::GaveUp:
        // Asked as often as it may. A keyboard heard since the last time
        // something went again is too slow for the link, or the link too
        // lossy for it; one not heard since may have gone, which the silence
        // check tells within its period.
        if (m_api->lastKeyboardActivityMs() >= m_lastResendMs) {
            bulkError(m_receiving ? Failure::ReceiveTimedOut : Failure::SendTimedOut);
            return;
        }
        break;
    case LinkRecovery::Resend::Resent:
        m_lastResendMs = m_clock.nowMs();
        break;
    case LinkRecovery::Resend::Nothing:
        break;
    }
    m_resends = m_api->linkResends();
    const std::int64_t nextInMs = m_api->linkResendDueMs() - m_clock.nowMs();
    // After giving up on a keyboard not heard lately, look again a quiet
    // time later: heard by then, it is slow; never heard, it is lost.
    armQuietCheck(static_cast<int>(std::clamp<std::int64_t>(nextInMs, m_api->linkQuietMs(), kReceiveTimeoutMs)));
}

void KeyboardSync::armQuietCheck(int inMs)
{
    m_quietCheckDueMs = m_clock.nowMs() + inMs;
    m_quietCheck.start(inMs, true);
}
