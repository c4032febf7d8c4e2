/*
 * Builds the keyboard's SysEx messages from memory values, sorts them into groups in a transmit
 * queue, and sends those groups through the route. bufferingMsg decides each message's group:
 * parameter changes, parameter requests and store-to-flash stand alone and need no answer, while a
 * bulk request or a whole template dump (header, blocks, footer) forms a group that ends a sending
 * pass. sendMessage drains the queue up to and including the next waiting group. While recovery is
 * armed, noteSent records each answered-for group in the AnswerLedger, and the take and resend
 * methods consult it and send messages again directly. Any queueing failure empties both the queue
 * and the ledger.
 */
#include "editor/protocol/MessageEncoder.h"

#include <type_traits>

#include "editor/memory/RemoteMemAPI.h"
#include "editor/protocol/ComuController.h"
#include "editor/protocol/SysExParamChangeAddressTransTable.h"

using namespace SysExMsg;

namespace {
// Widths, in bytes, that text values are padded to: in dump blocks, in per-character name changes
// and in the single remote number change.
constexpr int kTemplateNameWidth = 13;
constexpr int kVSTiNameWidth = 12;
constexpr int kDisplayNameWidth = 15;
constexpr int kRemoteNumberWidth = 9;

bool validTemplate(int templ)
{
    return templ >= 0 && templ < kTemplateCount;
}

bool validKnob(int knob)
{
    return knob >= 0 && knob < kKnobCount;
}
} // namespace

// Holds the memory lock (only when there is an API) and then the encoder's recursive mutex.
// Because the mutex is recursive, an enqueue method holding a Locker can call other enqueue
// methods and sendMessage, which lock again.
class MessageEncoder::Locker {
    using MemoryLock = std::remove_reference_t<decltype(std::declval<RemoteMemAPI&>().memoryLock())>;

public:
    explicit Locker(MessageEncoder& encoder)
        : m_memory(encoder.m_api ? &encoder.m_api->memoryLock() : nullptr), m_encoder(encoder.m_lock)
    {
        if (m_memory)
            m_memory->lock();
        m_encoder.lock();
    }
    // Releases in the reverse order of taking, encoder first, so the lock order stated in the
    // header holds on the way out too.
    ~Locker()
    {
        m_encoder.unlock();
        if (m_memory)
            m_memory->unlock();
    }
    Locker(const Locker&) = delete;
    Locker& operator=(const Locker&) = delete;

private:
    MemoryLock* m_memory;
    std::recursive_mutex& m_encoder;
};

MessageEncoder::MessageEncoder(const unsigned char* modelId, SysExParamChangeAddressTransTable& table,
                               ComuController& route, long port, RemoteMemAPI* api, zeno::Clock& clock)
    : m_table(table), m_route(route), m_port(port), m_api(api), m_clock(clock)
{
    // A null modelId falls back to fixed bytes, so every built message still carries a two-byte
    // model identity.
    m_modelId[0] = modelId ? modelId[0] : 0x7F;
    m_modelId[1] = modelId ? modelId[1] : 0x17;
    if (m_api)
        m_addressTable = m_api->getAddressTransTable();
}

MessageEncoder::~MessageEncoder()
{
    // Empties the queue and the ledger under the lock, so nothing queued or awaiting an answer
    // outlives the encoder.
    clearTransmitQueue(true);
}

// ---------------------------------------------------------------- building

bool MessageEncoder::createParamChange(Event* event, const unsigned char* midLow,
                                       const unsigned char* values, int count)
{
    // Fails only on a null event or address; the count bytes at values follow the mid and low
    // address bytes in the message.
    if (!event || !midLow)
        return false;
    event->portId = m_port;
    event->bytes = paramChange(m_modelId, midLow[0], midLow[1], values, count);
    return true;
}

bool MessageEncoder::createParamReq(const unsigned char* midLow, long port, Event* event)
{
    if (!event || !midLow)
        return false;
    event->portId = port;
    event->bytes = paramRequest(m_modelId, midLow[0], midLow[1]);
    return true;
}

bool MessageEncoder::createBulkReqHeaderFooter(BulkType type, BulkType2 type2, int templ, Event* event)
{
    // The keyboard has no request for a footer.
    if (!event || type2 != BulkHeader || (type != BulkNormal && type != BulkEditBuffer)
        || !validTemplate(templ))
        return false;
    event->portId = m_port;
    event->bytes = bulkRequest(m_modelId, type == BulkNormal ? kMidNormalBulk : kMidEditBufferBulk, templ);
    return true;
}

bool MessageEncoder::createBulkHeaderFooter(BulkType type, BulkType2 type2, int templ, Event* event)
{
    if (!event || (type2 != BulkHeader && type2 != BulkFooter)
        || (type != BulkNormal && type != BulkEditBuffer) || !validTemplate(templ))
        return false;
    event->portId = m_port;
    // Header and footer carry no data, only the address byte that tells them apart, the kind and
    // the template.
    event->bytes = bulkDump(m_modelId, type2 == BulkHeader ? kAddrBulkHeader : kAddrBulkFooter,
                            type == BulkNormal ? kMidNormalBulk : kMidEditBufferBulk,
                            static_cast<unsigned char>(templ), nullptr, 0);
    return true;
}

bool MessageEncoder::createBulkContent(int block, int bank, int templ, Event* event)
{
    // Block 0 is the common block; blocks 1 to kKnobCount are knob blocks, so a template has
    // kKnobCount + 1 blocks. Example: block 3 builds the block of knob 2 with kind kMidKnobBase +
    // 2.
    if (!event || block < 0 || block > kKnobCount)
        return false;
    Bytes m;
    if (block == 0) {
        // The common block's appended fields come to 13 + 12 + 1 + 1 = 27 bytes; bulkDumpBegin is
        // told the data size up front.
        m = bulkDumpBegin(m_modelId, kAddrParam, kMidCommon, 0x00, kCommonBlockDataBytes);
        appendPaddedText(m, textAt(bank, templ, ParamAddress::ControllerTemplateName, -1), kTemplateNameWidth);
        appendPaddedText(m, textAt(bank, templ, ParamAddress::ControllerVSTiName, -1), kVSTiNameWidth);
        m.push_back(static_cast<unsigned char>(numberAt(bank, templ, ParamAddress::ControllerControlType, -1)));
        m.push_back(0); // reserved
    } else {
        const int knob = block - 1;
        // A knob block's appended fields come to 9 + 15 + 1 + 1 = 26 bytes.
        m = bulkDumpBegin(m_modelId, kAddrParam, static_cast<unsigned char>(kMidKnobBase + knob), 0x00,
                          kKnobBlockDataBytes);
        appendPaddedText(m, textAt(bank, templ, knob, ParamAddress::ParamRemoteTagID), kRemoteNumberWidth);
        appendPaddedText(m, textAt(bank, templ, knob, ParamAddress::ParamDisplayName), kDisplayNameWidth);
        m.push_back(static_cast<unsigned char>(numberAt(bank, templ, knob, ParamAddress::ParamCCNumber)));
        m.push_back(static_cast<unsigned char>(numberAt(bank, templ, knob, ParamAddress::ParamDisplayFormat)));
    }
    // Completes the message after the data bytes, once all fields have been appended.
    bulkDumpFinish(m);
    event->portId = m_port;
    event->bytes = std::move(m);
    return true;
}

void MessageEncoder::CreateByteCount(std::vector<unsigned char>& message, unsigned char* high,
                                     unsigned char* low)
{
    byteCount(message, high, low);
}

void MessageEncoder::CreateBulkChecksum(std::vector<unsigned char>& message)
{
    message.push_back(checksum(message));
}

int MessageEncoder::numberAt(int bank, int templ, int controller, int parameter)
{
    // Without an API every number reads as 0; the mask keeps the value within 7 bits, so 200 is
    // sent as 72.
    if (!m_api)
        return 0;
    return m_api->getParam(ParamAddress(bank, templ, controller, parameter)).getCurrentValue() & 0x7F;
}

QString MessageEncoder::textAt(int bank, int templ, int controller, int parameter)
{
    // Without an API every text reads as an empty QString, which padding then fills to its width.
    if (!m_api)
        return {};
    return m_api->getParamQString(ParamAddress(bank, templ, controller, parameter));
}

// ---------------------------------------------------------------- queueing

bool MessageEncoder::bufferingMsg(Event& event)
{
    const Bytes& m = event.bytes;
    // Too short, or not from the expected manufacturer: refused before the lock is taken, and
    // enqueueChecked then empties the queue.
    if (m.size() < 2 || m[0] != kManufacturer)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const unsigned char command = m[kOffCommand];
    // The command's high nibble selects the family; a command byte of 0x0F or lower marks a bulk
    // dump block further down.
    const unsigned char kind = command & 0xF0;

    // Moves the event into a new one-event group at the back of the queue. std::list keeps that
    // element's address stable, so m_openGroup may point at it until sendMessage pops it.
    auto appendGroup = [this, &event](bool wait) -> Group& {
        Group group;
        group.wait = wait;
        group.events.push_back(std::move(event));
        m_queue.push_back(std::move(group));
        return m_queue.back();
    };

    // A parameter change or request stands alone and needs no answer. Resetting m_openGroup means
    // any blocks that follow are refused until a new header arrives.
    if (kind == kCmdParamChange || kind == kCmdParamRequest) {
        appendGroup(false);
        m_openGroup = nullptr;
        return true;
    }
    // A request is refused while a dump group is open; otherwise it becomes a waiting group of its
    // own.
    if (kind == kCmdBulkRequest) {
        if (m_openGroup)
            return false;
        // The request ends in kind, template, F7 (read before the event
        // moves into the queue).
        const bool identified = m.size() >= 4;
        // Example: for a request of size n ending [kind, template, F7], the kind is at n - 3 and
        // the template at n - 2.
        const unsigned char requestKind = identified ? m[m.size() - 3] : 0;
        const int requestTemplate = identified ? m[m.size() - 2] : 0;
        appendGroup(true);
        // An identified request is announced with its kind and template. One too short to carry
        // them only raises the request counter.
        if (m_api && identified)
            m_api->expectBulkAnswer(requestKind, requestTemplate);
        else if (m_api)
            m_api->incrementTransmitedBulkReqCounter();
        return true;
    }
    // Whatever is left must be a bulk dump message of at least kMinBulkLength bytes; its AH byte
    // decides what it is.
    if (command > 0x0F || m.size() < kMinBulkLength)
        return false;
    const unsigned char ah = m[kOffBulkAH];
    if (ah == kAddrBulkHeader) {
        if (m_openGroup)
            return false;
        // A header opens a waiting group that the template's blocks and its footer then join. The
        // reserve is header + (kKnobCount + 1) blocks + footer.
        m_openGroup = &appendGroup(true);
        m_openGroup->events.reserve(2 + kKnobCount + 1); // header, blocks, footer
        // Counts the dump as unacknowledged with the API, from the moment it is queued.
        if (m_api)
            m_api->incrementTransmitedBulkCounter();
        return true;
    }
    // The footer closes the open group; a footer with no open header is refused.
    if (ah == kAddrBulkFooter) {
        if (!m_openGroup)
            return false;
        m_openGroup->events.push_back(std::move(event));
        m_openGroup = nullptr;
        return true;
    }
    // A store-to-flash with zero AM and AL goes as its own group that needs no answer, and it
    // leaves any open dump group open.
    if (ah == kAddrStoreToFlash && m[kOffBulkAM] == 0 && m[kOffBulkAL] == 0) {
        appendGroup(false);
        return true;
    }
    // Any other bulk block must belong to an open dump.
    if (!m_openGroup)
        return false;
    m_openGroup->events.push_back(std::move(event));
    return true;
}

bool MessageEncoder::enqueueChecked(Event& event)
{
    // A refused message empties the whole queue and the ledger, so no partial dump or request
    // chain is ever sent.
    if (bufferingMsg(event))
        return true;
    clearTransmitQueue(true);
    return false;
}

bool MessageEncoder::enqueueParamChange(const unsigned char* midLow, const unsigned char* values, int count)
{
    Event event;
    if (!createParamChange(&event, midLow, values, count)) {
        clearTransmitQueue(true);
        return false;
    }
    return enqueueChecked(event);
}

bool MessageEncoder::enqueueParamReq(const unsigned char* midLow)
{
    Event event;
    if (!createParamReq(midLow, m_port, &event)) {
        clearTransmitQueue(true);
        return false;
    }
    return enqueueChecked(event);
}

bool MessageEncoder::enqueueParamChange(const ParamAddress& address, int value)
{
    unsigned char wire[4];
    // The table fills four address bytes: mid, low and, for text, the width in wire[3]. An address
    // it cannot map fails without touching the queue.
    if (!m_table.getSysExParamAddress(address, wire))
        return false;
    // Only the low byte of the value is sent.
    const unsigned char byte = static_cast<unsigned char>(value & 0xFF);
    return enqueueParamChange(wire, &byte, 1);
}

// Queues one change per character at consecutive low addresses. Example: width 13 at low L uses L
// to L + 12. The Locker keeps the characters together, and a failure has already emptied the
// queue.
bool MessageEncoder::enqueueTextChanges(unsigned char mid, unsigned char low, int width, const QString& text)
{
    const Bytes bytes = paddedText(text, width);
    Locker lock(*this);
    for (int j = 0; j < width; ++j) {
        const unsigned char midLow[2] = {mid, static_cast<unsigned char>(low + j)};
        if (!enqueueParamChange(midLow, &bytes[static_cast<std::size_t>(j)], 1))
            return false;
    }
    return true;
}

bool MessageEncoder::enqueueRemoteNumber(unsigned char mid, unsigned char low, const QString& text)
{
    // Unlike names, the remote number goes as a single change carrying all nine padded bytes at
    // one address.
    const Bytes bytes = paddedText(text, kRemoteNumberWidth);
    const unsigned char midLow[2] = {mid, low};
    return enqueueParamChange(midLow, bytes.data(), kRemoteNumberWidth);
}

bool MessageEncoder::enqueueParamChange(const ParamAddress& address, const QString& text)
{
    unsigned char wire[4];
    if (!m_table.getSysExParamAddress(address, wire))
        return false;
    // Only template name, VSTi name and knob display name go per character, with the width taken
    // from the table; text at any other address fails.
    if (address.isTemplateNameAdr() || address.isVSTiNameAdr()
        || (address.isControllerAdr() && address.isDisplayNameAdr()))
        return enqueueTextChanges(wire[0], wire[1], wire[3], text);
    if (address.isControllerAdr() && address.isRemoteTagIDAdr())
        return enqueueRemoteNumber(wire[0], wire[1], text);
    return false;
}

bool MessageEncoder::enququeTemplateNumberReq()
{
    const unsigned char midLow[2] = {kMidCurrentTemplate, 0x00};
    return enqueueParamReq(midLow);
}

bool MessageEncoder::enququeBankEditFlagReq()
{
    const unsigned char midLow[2] = {kMidBankEditFlag, 0x00};
    return enqueueParamReq(midLow);
}

bool MessageEncoder::enququeTemplateNumberSelect()
{
    Locker lock(*this);
    // Sends the current template number that memory holds, or 0 without an API, back to the
    // keyboard as a change.
    const int current = m_api
        ? m_api->getParam(ParamAddress(0, ParamAddress::TemplateCurrentTemplateNumber, -1, -1)).getCurrentValue()
        : 0;
    return enqueueParamChange(ParamAddress(0, ParamAddress::TemplateCurrentTemplateNumber, -1, -1), current);
}

bool MessageEncoder::enqueueBulkReqHeaderFooter(BulkType type, BulkType2 type2, int templ)
{
    Event event;
    if (!createBulkReqHeaderFooter(type, type2, templ, &event)) {
        clearTransmitQueue(true);
        return false;
    }
    return enqueueChecked(event);
}

bool MessageEncoder::enqueue1TemplateBulk(int bank, int templ)
{
    // Only bank 0 (current) and bank 1 (backup) can be dumped.
    if ((bank != 0 && bank != 1) || !validTemplate(templ)) {
        clearTransmitQueue(true);
        return false;
    }
    // The current bank goes to the keyboard's edit buffers, the editor
    // backup to its stored templates.
    const BulkType type = bank == 0 ? BulkEditBuffer : BulkNormal;
    Locker lock(*this);
    Event event;
    // Header, all blocks and footer pass through bufferingMsg in turn and so land in one waiting
    // group.
    if (!createBulkHeaderFooter(type, BulkHeader, templ, &event) || !enqueueChecked(event))
        return false;
    for (int block = 0; block <= kKnobCount; ++block) {
        Event content;
        if (!createBulkContent(block, bank, templ, &content) || !enqueueChecked(content)) {
            clearTransmitQueue(true);
            return false;
        }
    }
    Event footer;
    if (!createBulkHeaderFooter(type, BulkFooter, templ, &footer) || !enqueueChecked(footer)) {
        clearTransmitQueue(true);
        return false;
    }
    return true;
}

bool MessageEncoder::enqueueStoreToFlash()
{
    Event event;
    event.portId = m_port;
    event.bytes = storeToFlash(m_modelId);
    return enqueueChecked(event);
}

// ---------------------------------------------------------------- sending

bool MessageEncoder::dispatch(const Bytes& bytes)
{
    // A synchronous send; anything other than kSuccess counts as failure.
    tagMPEVENT out;
    out.kind = MPEV_SYSEX;
    out.portId = static_cast<int32_t>(m_port);
    out.channel = 0;
    out.length = static_cast<int32_t>(bytes.size());
    // The route copies what it sends; the bytes stay the caller's.
    out.data = const_cast<unsigned char*>(bytes.data());
    return m_route.midiOutDispatch(out, ComuController::MPASYNC_SYNC) == ComuController::kSuccess;
}

bool MessageEncoder::dispatchAll(const std::vector<Bytes>& messages)
{
    // Stops at the first message the route does not take.
    for (const Bytes& m : messages) {
        if (!dispatch(m))
            return false;
    }
    return true;
}

bool MessageEncoder::sendMessage(bool* wasEmpty)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Reports whether the queue was empty before this pass.
    if (wasEmpty)
        *wasEmpty = m_queue.empty();
    bool ok = true;
    while (!m_queue.empty()) {
        Group& group = m_queue.front();
        // While a transfer keeps its books, the answer to the last dump or
        // request comes before the next goes, whoever asks to send.
        if (group.wait && m_ledger.holdsNextWaitingGroup())
            break;
        for (Event& event : group.events) {
            if (!ok)
                break; // the rest of a failed group is dropped unsent
            ok = dispatch(event.bytes);
            const Bytes& m = event.bytes;
            // Each request that actually went out is reported with its kind and template, so the
            // API knows it is out.
            if (ok && m_api && m.size() >= 4 && m.size() > kOffCommand
                && (m[kOffCommand] & 0xF0) == kCmdBulkRequest)
                m_api->bulkRequestSent(m[m.size() - 3], m[m.size() - 2]); // kind, template, F7
        }
        // Only a group that went out whole is entered in the books.
        if (ok)
            noteSent(group);
        const bool wait = group.wait;
        // The pointer is cleared before the pop so that it never points into a freed list element.
        if (m_openGroup == &group)
            m_openGroup = nullptr;
        m_queue.pop_front();
        if (!ok) {
            // The lock is already held, so the queue and ledger are cleared without taking it
            // again.
            clearTransmitQueue(false);
            break;
        }
        // A waiting group ends the pass; sending resumes only when the decoder sees its answer.
        if (wait)
            break;
        // Dumps released early (each extra send after a store request lets
        // one more go) may still be unacknowledged: then the last
        // acknowledgement completes the transfer, not the empty queue.
        if (m_queue.empty() && m_api
            && !(m_api->isBulkTransmitPending() && m_api->unacknowledgedBulkDumps() > 0)) {
            m_api->setBulkTransmitPending(false);
            m_api->emitCompleteBulkTransmitSignal();
            m_api->revokeReceivedBulk();
        }
    }
    return ok;
}

void MessageEncoder::noteSent(const Group& group)
{
    // Books are kept only while recovery is armed, and the first event decides the entry's kind.
    if (!m_ledger.armed() || group.events.empty())
        return;
    const Bytes& first = group.events.front().bytes;
    if (first.size() <= kOffCommand)
        return;
    const unsigned char kind = first[kOffCommand] & 0xF0;
    AnswerLedger::Entry entry;
    if (kind == kCmdBulkRequest && first.size() >= 4) {
        entry.kind = AnswerLedger::Kind::DumpRequest;
        // Example: a request ending [kMidEditBufferBulk, 5, F7] is noted as bank 3, template 5;
        // any other kind is noted as bank 2.
        entry.bank = first[first.size() - 3] == kMidEditBufferBulk ? 3 : 2;
        entry.templateIndex = first[first.size() - 2];
    } else if (kind == kCmdParamRequest && first.size() > kOffParamLow) {
        entry.kind = AnswerLedger::Kind::ParamRequest;
        entry.mid = first[kOffParamMid];
        entry.low = first[kOffParamLow];
    } else if (group.wait && first[kOffCommand] <= 0x0F && first.size() > kOffBulkAH
               && first[kOffBulkAH] == kAddrBulkHeader) {
        entry.kind = AnswerLedger::Kind::Dump;
    } else {
        // Parameter changes and store-to-flash expect no answer and are not noted.
        return; // answered by nothing
    }
    // The whole group is copied so the ledger can send it all again.
    for (const Event& event : group.events)
        entry.messages.push_back(event.bytes);
    m_ledger.sent(std::move(entry), m_clock.nowMs());
}

// ---------------------------------------------------------------- recovery

void MessageEncoder::armRecovery(bool armed)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_ledger.arm(armed);
}

bool MessageEncoder::recovering()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_ledger.armed();
}

bool MessageEncoder::takeAcknowledge()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_ledger.takeAcknowledge(m_clock.nowMs());
}

LinkRecovery::DumpAnswer MessageEncoder::takeDump(int bank, int templ, bool whole)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::vector<Bytes> again;
    // The ledger decides how the dump answers; on AskedAgain the messages it returns are sent at
    // once, outside the queue.
    const auto answer = m_ledger.takeDump(bank, templ, whole, m_clock.nowMs(), &again);
    // A port that no longer takes anything leaves the request unanswered:
    // it goes again after the quiet time, or the keyboard is found gone.
    if (answer == LinkRecovery::DumpAnswer::AskedAgain)
        dispatchAll(again);
    return answer;
}

bool MessageEncoder::takeParamAnswer(unsigned char mid, unsigned char low)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    AnswerLedger::Resend again;
    const bool answered = m_ledger.takeParamAnswer(mid, low, m_clock.nowMs(), &again);
    // An answered parameter request can cause the ledger to send an older entry again, together
    // with its fence.
    if (again.outcome == LinkRecovery::Resend::Resent)
        sendAgain(again);
    return answered;
}

void MessageEncoder::sendAgain(const AnswerLedger::Resend& plan)
{
    // A port that takes nothing any more counts as a try like any other:
    // the keyboard may have been unplugged (the silence check says so) or
    // the service be refusing for a moment.
    dispatchAll(plan.messages);
    if (!plan.needsFence)
        return;
    // The keyboard answers this after every acknowledgement of what came
    // before it; its edit flag is read harmlessly.
    AnswerLedger::Entry fence;
    fence.kind = AnswerLedger::Kind::ParamRequest;
    fence.mid = kMidBankEditFlag;
    fence.low = 0x00;
    fence.fence = true;
    // The fence is sent right after the resent messages and is entered in the books with the
    // current time, so its answer is awaited like any other entry's.
    fence.messages.push_back(paramRequest(m_modelId, kMidBankEditFlag, 0x00));
    dispatch(fence.messages.front());
    m_ledger.sent(std::move(fence), m_clock.nowMs());
}

bool MessageEncoder::hasUnanswered()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_ledger.hasUnanswered();
}

LinkRecovery::Resend MessageEncoder::resendUnanswered()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The ledger picks the oldest unanswered entry; its outcome is returned whether or not
    // anything was sent.
    const AnswerLedger::Resend plan = m_ledger.resendOldest(m_clock.nowMs());
    if (plan.outcome == LinkRecovery::Resend::Resent)
        sendAgain(plan);
    return plan.outcome;
}

int MessageEncoder::quietMs()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_ledger.quietMs();
}

std::int64_t MessageEncoder::resendDueMs()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_ledger.resendDueMs();
}

int MessageEncoder::resends()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_ledger.resends();
}

bool MessageEncoder::sendParamChange(const unsigned char* midLow, unsigned char value)
{
    Locker lock(*this);
    // Queues and sends under one Locker, so no other thread's messages slip in between.
    return enqueueParamChange(midLow, &value, 1) && sendMessage(nullptr);
}

bool MessageEncoder::sendBulk(int bank, int templ)
{
    Locker lock(*this);
    return enqueue1TemplateBulk(bank, templ) && sendMessage(nullptr);
}

bool MessageEncoder::sendHardWareDataReq(bool withEditBuffers)
{
    Locker lock(*this);
    // Chain: a request for each normal template, the edit-flag request, then optionally the
    // current template number and each edit buffer. The first failure stops it.
    bool ok = true;
    for (int t = 0; t < kTemplateCount && ok; ++t)
        ok = enqueueBulkReqHeaderFooter(BulkNormal, BulkHeader, t);
    ok = ok && enququeBankEditFlagReq();
    if (withEditBuffers) {
        ok = ok && enququeTemplateNumberReq();
        for (int t = 0; t < kTemplateCount && ok; ++t)
            ok = enqueueBulkReqHeaderFooter(BulkEditBuffer, BulkHeader, t);
    }
    // The first request is a waiting group, so this pass sends only that one; the rest go as the
    // decoder resumes the queue.
    ok = ok && sendMessage(nullptr);
    if (!ok)
        clearTransmitQueue(true);
    return ok;
}

bool MessageEncoder::sendEditorAllData(bool editBuffersOnly)
{
    Locker lock(*this);
    bool ok = true;
    // Current bank dumps go to the edit buffers first, then the template select, then the backup
    // bank unless only edit buffers were asked for.
    for (int t = 0; t < kTemplateCount && ok; ++t)
        ok = enqueue1TemplateBulk(0, t);
    ok = ok && enququeTemplateNumberSelect();
    if (!editBuffersOnly) {
        for (int t = 0; t < kTemplateCount && ok; ++t)
            ok = enqueue1TemplateBulk(1, t);
    }
    ok = ok && sendMessage(nullptr);
    if (!ok)
        clearTransmitQueue(true);
    return ok;
}

bool MessageEncoder::enqueueValue(int bank, int templ, int controller, int parameter)
{
    const ParamAddress address(bank, templ, controller, parameter);
    // The address alone decides whether the value goes as text or as a number.
    if (address.isStringParamAdr())
        return enqueueParamChange(address, textAt(bank, templ, controller, parameter));
    return enqueueParamChange(address, numberAt(bank, templ, controller, parameter));
}

bool MessageEncoder::sendParamChangeOfController(int bank, int templ, int knob)
{
    if (!validTemplate(templ) || !validKnob(knob)) {
        clearTransmitQueue(true);
        return false;
    }
    Locker lock(*this);
    // Sends the knob's four values immediately. Called from send1TemplateDataParamChange, knob 0's
    // send also carries the common values queued before it.
    const bool ok = enqueueValue(bank, templ, knob, ParamAddress::ParamDisplayName)
        && enqueueValue(bank, templ, knob, ParamAddress::ParamCCNumber)
        && enqueueValue(bank, templ, knob, ParamAddress::ParamDisplayFormat)
        && enqueueValue(bank, templ, knob, ParamAddress::ParamRemoteTagID) && sendMessage(nullptr);
    if (!ok)
        clearTransmitQueue(true);
    return ok;
}

bool MessageEncoder::send1TemplateDataParamChange(int bank, int templ)
{
    if (!validTemplate(templ)) {
        clearTransmitQueue(true);
        return false;
    }
    Locker lock(*this);
    // A zero is also written at a fixed address of the common block alongside the template's own
    // values.
    const unsigned char reservedAddress[2] = {kMidCommon, 0x1A};
    const unsigned char zero = 0;
    bool ok = enqueueValue(bank, templ, ParamAddress::ControllerTemplateName, -1)
        && enqueueValue(bank, templ, ParamAddress::ControllerVSTiName, -1)
        && enqueueValue(bank, templ, ParamAddress::ControllerControlType, -1)
        && enqueueParamChange(reservedAddress, &zero, 1);
    for (int k = 0; k < kKnobCount && ok; ++k)
        ok = sendParamChangeOfController(bank, templ, k);
    if (!ok)
        clearTransmitQueue(true);
    return ok;
}

bool MessageEncoder::sendStoreMessage()
{
    Locker lock(*this);
    Event event;
    event.portId = m_port;
    event.bytes = storeMessage(m_modelId);
    const bool ok = enqueueChecked(event) && sendMessage(nullptr);
    if (!ok)
        clearTransmitQueue(true);
    return ok;
}

void MessageEncoder::clearTransmitQueue(bool lock)
{
    // Pass false only while already holding m_lock; clearing the ledger too means nothing cleared
    // from the queue is ever resent.
    if (lock)
        m_lock.lock();
    m_queue.clear();
    m_openGroup = nullptr;
    m_ledger.clear();
    if (lock)
        m_lock.unlock();
}

// Counts groups, not messages; a queued dump counts as one.
int MessageEncoder::queuedGroupCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return static_cast<int>(m_queue.size());
}

// Counts every queued message across all groups.
int MessageEncoder::queuedEventCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    int n = 0;
    for (const Group& g : m_queue)
        n += static_cast<int>(g.events.size());
    return n;
}

bool MessageEncoder::hasOpenGroup()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_openGroup != nullptr;
}
