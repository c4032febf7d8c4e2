#include "editor/protocol/MessageDecoder.h"

#include <QLoggingCategory>

#include <mutex>

#include "editor/memory/RemoteMemAPI.h"
#include "editor/protocol/SysExMessages.h"
#include "editor/protocol/SysExParamChangeAddressTransTable.h"

using namespace SysExMsg;

// Off unless asked for (QT_LOGGING_RULES="zeno.protocol.decoder.debug=true").
Q_LOGGING_CATEGORY(lcDecoder, "zeno.protocol.decoder", QtInfoMsg)

namespace {

// One bit for the common block and one for each knob block.
constexpr unsigned kAllBlocks = (1u << (1 + kKnobCount)) - 1;

// Bulk blocks: the data starts after AL; the checksum and F7 follow it.
constexpr std::size_t kBulkTrailer = 2;

QString trimTrailingSpaces(QString text)
{
    int end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    text.truncate(end);
    return text;
}

// Number of value bytes a parameter change carries (the final F7 excluded).
std::size_t paramChangeDataCount(const unsigned char* m, std::size_t n)
{
    if (n <= kOffParamData)
        return 0;
    const std::size_t end = m[n - 1] == kEnd ? n - 1 : n;
    return end > kOffParamData ? end - kOffParamData : 0;
}

} // namespace

MessageDecoder::MessageDecoder(SysExParamChangeAddressTransTable* table, const unsigned char* modelId,
                               long port, RemoteMemAPI* api, int filterType, zeno::Clock& clock)
    : MessageProcessor(port, api, filterType), m_table(table), m_clock(clock)
{
    m_modelId[0] = modelId ? modelId[0] : 0x7F;
    m_modelId[1] = modelId ? modelId[1] : 0x19;
}

bool MessageDecoder::Process(tagMPEVENT& event)
{
    // Whatever it is, the keyboard is still there.
    if (m_api)
        m_api->noteKeyboardActivity(m_clock.nowMs());
    if (!isSysEx(event) || event.length <= 0)
        return false;
    const unsigned char* m = event.data;
    const std::size_t n = static_cast<std::size_t>(event.length);
    if (!isVelmorSysEx(m, n))
        return false;
    if (isDesiredModelSysEx(m, n)) {
        if (isBulkDump(m, n))
            return DecodeBulk(m, n);
        if (isParameterChange(m, n))
            return DecodeParameterChange(m, n);
        return false;
    }
    if (isBulkDump(m, n)) {
        // Most likely a block of the open dump whose model bytes were damaged.
        dropBlockOfOpenDump();
        return false;
    }
    if (!isBulkAcknowledge(m, n) || !m_api)
        return false;
    // The second acknowledgement of a dump sent twice answers nothing:
    // taking it would let the next dump go before its own answer.
    if (!m_api->takeBulkAcknowledge())
        return false;
    decrementTransmitedBulkCounter();
    bool wasEmpty = true;
    const bool ok = m_api->sendMessage(&wasEmpty);
    if (wasEmpty && m_api->isBulkTransmitPending() && transmitedBulkCounter() == 0) {
        m_api->setBulkTransmitPending(false);
        m_api->emitCompleteBulkTransmitSignal();
        m_api->revokeReceivedBulk();
    }
    return ok;
}

bool MessageDecoder::DecodeBulk(const unsigned char* m, std::size_t n)
{
    if (!m_api || !m_api->getBulkRecieveEnableFlag())
        return false;
    if (n < kMinBulkLength || !isBulkChecksumCorrect(m, n)) {
        dropBlockOfOpenDump();
        return false;
    }
    if (isBulkContents(m, n)) {
        const bool taken = decodeBulkContents(m, n);
        if (!taken)
            dropBlockOfOpenDump();
        return taken;
    }
    if (isBulkFooter(m, n))
        return decodeBulkFooter(m, n);
    if (isBulkHeader(m, n)) {
        qCDebug(lcDecoder, "*** Receiving Bulk...");
        return decodeBulkHeader(m, n);
    }
    return false;
}

bool MessageDecoder::decodeBulkHeader(const unsigned char* m, std::size_t n)
{
    if (!isBulkHeader(m, n))
        return false;
    // A header while receiving starts a new dump: the one left open has lost
    // its footer and never counts.
    if (m_receiving)
        reportDamagedDump(m_targetBank, m_targetTemplate);
    m_receiving = true;
    m_dumpDamaged = false;
    m_damageReported = false;
    m_blocksTaken = 0;
    m_targetBank = isNormalBulkHeader(m, n) ? 2 : 3;
    m_targetTemplate = getTemplateNumberFromBulk(m, n);
    return true;
}

bool MessageDecoder::decodeBulkContents(const unsigned char* m, std::size_t n)
{
    int knob = -1;
    if (isBulkContentsCommon(m, n)) {
        // A block shorter than its layout is ignored whole.
        if (n < kOffBulkData + kCommonBlockDataBytes + kBulkTrailer)
            return false;
        bool ok = setParamToMemoryFromBulk(
            ParamAddress(m_targetBank, m_targetTemplate, ParamAddress::ControllerTemplateName, -1), m, n);
        ok = setParamToMemoryFromBulk(
                 ParamAddress(m_targetBank, m_targetTemplate, ParamAddress::ControllerControlType, -1), m, n)
            && ok;
        ok = setParamToMemoryFromBulk(
                 ParamAddress(m_targetBank, m_targetTemplate, ParamAddress::ControllerVSTiName, -1), m, n)
            && ok;
        if (ok)
            m_blocksTaken |= 1u;
        return ok;
    }
    if (isBulkContentsController(m, n, &knob)) {
        if (knob >= kKnobCount)
            return false;
        if (n < kOffBulkData + kKnobBlockDataBytes + kBulkTrailer)
            return false;
        bool ok = true;
        for (int p = ParamAddress::ParamDisplayName; p <= ParamAddress::ParamRemoteTagID; ++p)
            ok = setParamToMemoryFromBulk(ParamAddress(m_targetBank, m_targetTemplate, knob, p), m, n) && ok;
        if (ok)
            m_blocksTaken |= 1u << (1 + knob);
        return ok;
    }
    return true;
}

void MessageDecoder::dropBlockOfOpenDump()
{
    if (m_receiving && !m_dumpDamaged) {
        m_dumpDamaged = true;
        qCDebug(lcDecoder, "dump of template %d (bank %d) lost a block: it will not count as received",
                m_targetTemplate, m_targetBank);
        reportDamagedDump(m_targetBank, m_targetTemplate);
    }
}

bool MessageDecoder::isOpenDumpWhole() const
{
    return m_receiving && !m_dumpDamaged && m_blocksTaken == kAllBlocks;
}

bool MessageDecoder::setParamToMemoryFromBulk(const ParamAddress& address, const unsigned char* m,
                                              std::size_t n)
{
    if (!m_receiving || !m_table)
        return false;
    unsigned char wire[4];
    if (!m_table->getSysExParamAddress(address, wire))
        return false;
    const std::size_t start = kOffBulkData + wire[1];
    const std::size_t count = wire[3];
    if (n < kBulkTrailer || start + count > n - kBulkTrailer)
        return false;
    if (address.isNumericParamAdr())
        return WriteNumericParamToMemory(address, m[start]);
    if (address.isStringParamAdr()) {
        const QString text = QString::fromLatin1(reinterpret_cast<const char*>(m + start),
                                                 static_cast<qsizetype>(count));
        WriteStringParamToMemory(address, trimTrailingSpaces(text));
        return true;
    }
    return false;
}

bool MessageDecoder::decodeBulkFooter(const unsigned char* m, std::size_t n)
{
    // The footer names its own dump; a header for another template means
    // the blocks in between belong to neither.
    const int bank = n > kOffBulkAM && m[kOffBulkAM] == kMidEditBufferBulk ? 3 : 2;
    const int templ = getTemplateNumberFromBulk(m, n);
    const bool whole = isOpenDumpWhole() && bank == m_targetBank && templ == m_targetTemplate;
    const LinkRecovery::DumpAnswer answer =
        m_api ? m_api->takeDumpAnswer(bank, templ, whole) : LinkRecovery::DumpAnswer::NotTracked;
    const bool askedAgain = answer == LinkRecovery::DumpAnswer::AskedAgain;
    if (!whole && !askedAgain) {
        qCDebug(lcDecoder, "footer of an incomplete or damaged dump: its request stays outstanding");
        reportDamagedDump(bank, templ, answer == LinkRecovery::DumpAnswer::GaveUp);
    }
    m_receiving = false;
    m_dumpDamaged = false;
    m_damageReported = false;
    m_blocksTaken = 0;
    if (askedAgain) {
        // Its request went out again; the queue waits for that answer.
        qCDebug(lcDecoder, "template %d (bank %d) asked for again", templ, bank);
        return false;
    }
    if (!claimRequest(bank, templ, whole)) {
        // A dump nobody asked for (the musician sent it from the keyboard):
        // it neither answers a request nor releases the next one.
        qCDebug(lcDecoder, "dump of template %d (bank %d) answers no request", templ, bank);
        return false;
    }
    // The queue resumes either way; only a whole dump answers its request.
    bool wasEmpty = true;
    const bool ok = m_api && m_api->sendMessage(&wasEmpty);
    if (whole)
        completeReceiveIfDone();
    return whole && ok;
}

void MessageDecoder::completeReceiveIfDone()
{
    // Every dump asked for is in, and every parameter the run asked for.
    if (m_api && transmitedBulkReqCounter() == 0 && m_api->isBulkReceivePending()
        && !m_api->hasUnansweredMessages()) {
        m_api->setBulkReceivePending(false);
        m_api->emitCompleteBulkReceiveSignal();
    }
}

int MessageDecoder::textWidth(const ParamAddress& address)
{
    if (address.isTemplateNameAdr())
        return 13;
    if (address.isVSTiNameAdr())
        return 12;
    if (address.isControllerAdr() && address.isDisplayNameAdr())
        return 15;
    if (address.isControllerAdr() && address.isRemoteTagIDAdr())
        return 9;
    return 0;
}

bool MessageDecoder::DecodeParameterChange(const unsigned char* m, std::size_t n)
{
    if (!m_api || !m_table || n < kMinParamChangeLength)
        return false;
    const unsigned char midLow[2] = {m[kOffParamMid], m[kOffParamLow]};
    ParamAddress address = m_table->getMemoryParamAddress(midLow);
    if (midLow[1] == 0x00 && midLow[0] == kMidCurrentTemplate) {
        address = ParamAddress(0, ParamAddress::TemplateCurrentTemplateNumber, -1, -1);
    } else if (midLow[1] == 0x00 && midLow[0] == kMidStore) {
        m_api->storeBank(false);
        return true;
    } else if (midLow[1] == 0x00 && midLow[0] == kMidBankEditFlag) {
        address = ParamAddress(ParamAddress::BankBankEditFlag, -1, -1, -1);
    } else {
        if (address.controller() == -1)
            return false; // names no value of the keyboard
        // The keyboard edits the template it shows, which is not yet the one
        // the editor shows while a selection of ours is unconfirmed.
        const int current = m_api->keyboardTemplateNumber();
        address = ParamAddress(0, current, address.controller(), address.parameter());
    }

    const std::size_t available = paramChangeDataCount(m, n);
    const unsigned char* values = m + kOffParamData;
    if (address.isStringParamAdr()) {
        unsigned char info[2] = {0, 0};
        m_table->getSysExAddressParamInfo(midLow, info);
        const int count = address.isRemoteTagIDAdr() ? 9 : 1;
        if (available < static_cast<std::size_t>(count))
            return false; // shorter than the value it addresses
        return WriteStringParamToMemory(reinterpret_cast<const char*>(values), info[0], address, count);
    }
    if (!address.isNumericParamAdr() || available < 1)
        return false;
    const bool ok = WriteNumericParamToMemory(address, values[0]);
    if (address.isCurrentTemplateNumAdr())
        m_api->emitNotifiedCurrentTemplateNumberSignal();
    // Either may answer a request of a transfer, and be the last answer
    // its receive waited for.
    if ((address.isCurrentTemplateNumAdr() || address.isBankEditFlagAdr())
        && m_api->takeParamAnswer(midLow[0], midLow[1]))
        completeReceiveIfDone();
    return ok;
}

bool MessageDecoder::WriteNumericParamToMemory(const ParamAddress& address, int value)
{
    if (!m_api)
        return false;
    if (address.isCurrentTemplateNumAdr() && m_api->takeEchoOfTemplateSelect(value))
        return true; // the keyboard confirmed our own selection
    std::lock_guard lock(m_api->memoryLock());
    const bool allowed = m_api->isAllowToSendSysEx();
    m_api->setAllowToSendSysExFlag(false);
    m_api->setParam(address, static_cast<long>(value));
    m_api->setAllowToSendSysExFlag(allowed);
    return true;
}

bool MessageDecoder::WriteStringParamToMemory(const ParamAddress& address, const QString& text)
{
    if (!m_api)
        return false;
    // Under the memory lock, so that an edit on another thread is not
    // caught by the cleared flag and silently left unsent.
    std::lock_guard lock(m_api->memoryLock());
    const bool allowed = m_api->isAllowToSendSysEx();
    m_api->setAllowToSendSysExFlag(false);
    m_api->setParam(address, text);
    m_api->setAllowToSendSysExFlag(allowed);
    return true;
}

bool MessageDecoder::WriteStringParamToMemory(const char* bytes, int position, const ParamAddress& address,
                                              int count)
{
    const int width = textWidth(address);
    if (!m_api || !bytes || width == 0 || position < 0 || position >= width)
        return false;
    std::lock_guard lock(m_api->memoryLock());
    QString text = getStringParamFromMemory(address).left(width);
    if (address.isRemoteTagIDAdr())
        text = text.rightJustified(width, QLatin1Char('0'));
    else
        text = text.leftJustified(width, QLatin1Char(' '));
    for (int i = 0; i < count && position + i < width; ++i)
        text[position + i] = QLatin1Char(bytes[i]);
    return WriteStringParamToMemory(address, trimTrailingSpaces(text));
}

QString MessageDecoder::getStringParamFromMemory(const ParamAddress& address)
{
    return m_api ? m_api->getParamQString(address) : QString();
}

void MessageDecoder::incrementTransmitedBulkCounter()
{
    std::lock_guard lock(m_bulkCounterMutex);
    ++m_transmitedBulk;
}

void MessageDecoder::decrementTransmitedBulkCounter()
{
    std::lock_guard lock(m_bulkCounterMutex);
    if (m_transmitedBulk > 0)
        --m_transmitedBulk;
}

void MessageDecoder::clearTransmitedBulkCounter()
{
    std::lock_guard lock(m_bulkCounterMutex);
    m_transmitedBulk = 0;
}

int MessageDecoder::transmitedBulkCounter()
{
    std::lock_guard lock(m_bulkCounterMutex);
    return m_transmitedBulk;
}

void MessageDecoder::incrementTransmitedBulkReqCounter()
{
    std::lock_guard lock(m_bulkReqCounterMutex);
    ++m_transmitedBulkReq;
}

void MessageDecoder::decrementTransmitedBulkReqCounter()
{
    std::lock_guard lock(m_bulkReqCounterMutex);
    if (m_transmitedBulkReq > 0)
        --m_transmitedBulkReq;
}

void MessageDecoder::clearTransmitedBulkReqCounter()
{
    std::lock_guard lock(m_bulkReqCounterMutex);
    m_transmitedBulkReq = 0;
    m_identifiedRequests = 0;
    m_requestsOut.clear();
}

void MessageDecoder::expectBulkAnswer(unsigned char kindMid, int templateIndex)
{
    Q_UNUSED(kindMid);
    Q_UNUSED(templateIndex);
    std::lock_guard lock(m_bulkReqCounterMutex);
    ++m_transmitedBulkReq;
    ++m_identifiedRequests;
}

void MessageDecoder::bulkRequestSent(unsigned char kindMid, int templateIndex)
{
    std::lock_guard lock(m_bulkReqCounterMutex);
    if (m_identifiedRequests > 0)
        m_requestsOut.emplace(kindMid == kMidEditBufferBulk ? 3 : 2, templateIndex);
}

bool MessageDecoder::claimRequest(int bank, int templateIndex, bool whole)
{
    std::lock_guard lock(m_bulkReqCounterMutex);
    if (m_identifiedRequests == 0) {
        // Requests only counted: any dump answers the oldest.
        if (whole && m_transmitedBulkReq > 0)
            --m_transmitedBulkReq;
        return true;
    }
    const auto found = m_requestsOut.find({bank, templateIndex});
    if (found == m_requestsOut.end())
        return false;
    if (whole) {
        m_requestsOut.erase(found);
        --m_identifiedRequests;
        if (m_transmitedBulkReq > 0)
            --m_transmitedBulkReq;
    }
    return true;
}

bool MessageDecoder::answersRequest(int bank, int templateIndex)
{
    std::lock_guard lock(m_bulkReqCounterMutex);
    if (m_identifiedRequests == 0)
        return m_transmitedBulkReq > 0;
    return m_requestsOut.count({bank, templateIndex}) > 0;
}

void MessageDecoder::reportDamagedDump(int bank, int templateIndex, bool gaveUp)
{
    if (!m_api || !answersRequest(bank, templateIndex))
        return;
    // A transfer that recovers asks for a damaged dump again at its footer
    // (or after a quiet time, when the footer is lost): only when it has
    // asked as often as it may is the damage the end of the run.
    if (!gaveUp && m_api->isRecoveringTransfer())
        return;
    if (m_receiving && bank == m_targetBank && templateIndex == m_targetTemplate) {
        if (m_damageReported)
            return;
        m_damageReported = true;
    }
    qCDebug(lcDecoder, "damaged dump of template %d (bank %d) answers a request", templateIndex, bank);
    m_api->emitDamagedBulkReceiveSignal();
}

int MessageDecoder::transmitedBulkReqCounter()
{
    std::lock_guard lock(m_bulkReqCounterMutex);
    return m_transmitedBulkReq;
}
