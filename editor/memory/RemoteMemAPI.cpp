/*
 * Holds the template memory behind a recursive memory lock and handles everything done with it.
 * This covers the MIDI route objects a RouteProvider makes, parameter reads and writes, observer
 * notification, undo recording, edit flags, and bank and template copies. A write in setParam
 * changes the memory, records it for undo, notifies the matching observers and raises the file
 * edit flag. When online, with an encoder and sending allowed, it also queues the change or a
 * whole template dump and sets the bank edit flag. Route creation and teardown call the provider
 * without the memory lock, and the decoder is also guarded by the leaf m_linkMutex for calls from
 * the encoder side. Template selects sent to the keyboard wait in a pending list until the
 * keyboard echoes them.
 */
#include "editor/memory/RemoteMemAPI.h"

#include "editor/memory/MemChangeObserver.h"

#include <algorithm>
#include <mutex>

namespace {
using Locker = std::lock_guard<std::recursive_mutex>;
using PlainLocker = std::lock_guard<std::mutex>;

// Flag addresses with every other component at -1; an Exact notification for them reaches only
// observers watching the flag itself.
const ParamAddress kOnlineAddress(ParamAddress::BankOnline, -1, -1, -1);
const ParamAddress kFileEditFlagAddress(ParamAddress::BankFileEditFlag, -1, -1, -1);
const ParamAddress kLibraryEditFlagAddress(ParamAddress::BankLibraryEditFlag, -1, -1, -1);
const ParamAddress kBankEditFlagAddress(ParamAddress::BankBankEditFlag, -1, -1, -1);
} // namespace

RemoteMemAPI::RemoteMemAPI(QObject* parent)
    : QObject(parent)
{
}

RemoteMemAPI::~RemoteMemAPI()
{
    // The route goes first: its input threads write into the memory.
    deleteMIDIComunicationRoute();
    // The provider owns the route objects, so it goes only after closeRoute has run through it.
    m_routeProvider.reset();

    // Observers still pointing at this API lose that pointer, so none calls into it after
    // destruction; observers attached to another API are left as they are.
    Locker lock(m_memoryLock);
    for (const PairAdrObs& pair : m_observers) {
        MemChangeObserver* observer = pair.getObserver();
        if (observer && observer->getMemAPI() == this)
            observer->setMemAPI(nullptr);
    }
    m_observers.clear();
}

// ---- Routes -------------------------------------------------------------

void RemoteMemAPI::setRouteProvider(std::unique_ptr<RouteProvider> provider)
{
    // The old route is closed through the old provider before that provider is replaced.
    deleteMIDIComunicationRoute();
    m_routeProvider = std::move(provider);
}

bool RemoteMemAPI::createMIDIComunicationRoute(int watchInput, int dataInput, int output)
{
    // Creating again replaces any open route instead of adding to it.
    deleteMIDIComunicationRoute();
    if (!createMIDIInput(watchInput, dataInput))
        return false;
    if (!createMIDIOutput(output)) {
        // An input without an output would let the keyboard look reachable
        // while nothing can be sent to it.
        deleteMIDIComunicationRoute();
        return false;
    }
    return true;
}

bool RemoteMemAPI::createMIDIInput(int watchInput, int dataInput)
{
    {
        Locker lock(m_memoryLock);
        // Refuses a second input, or any input without a provider; the check's lock is released
        // before openInput.
        if (m_decoder || !m_routeProvider)
            return false;
    }
    // Opening ports starts the input threads, which call back into the API:
    // the memory lock must not be held here.
    DecoderLink* decoder = m_routeProvider->openInput(*this, watchInput, dataInput);
    if (!decoder)
        return false;
    Locker lock(m_memoryLock);
    // The decoder is stored under both locks, in memory-then-link order, so readers holding either
    // lock see a consistent pointer.
    PlainLocker linkLock(m_linkMutex);
    m_decoder = decoder;
    return true;
}

bool RemoteMemAPI::createMIDIOutput(int output)
{
    {
        Locker lock(m_memoryLock);
        if (m_encoder || !m_routeProvider)
            return false;
    }
    EncoderLink* encoder = m_routeProvider->openOutput(*this, output);
    if (!encoder)
        return false;
    Locker lock(m_memoryLock);
    PlainLocker linkLock(m_linkMutex);
    m_encoder = encoder;
    return true;
}

void RemoteMemAPI::deleteMIDIComunicationRoute()
{
    {
        // Once these are cleared no write flow reaches the route objects.
        Locker lock(m_memoryLock);
        // The same lock order as in creation, memory lock first and then the link mutex, so the
        // two cannot deadlock against each other.
        PlainLocker linkLock(m_linkMutex);
        m_encoder = nullptr;
        m_decoder = nullptr;
    }
    // Closing joins the input threads, which may be waiting for the memory
    // lock: it must be called without it.
    if (m_routeProvider)
        m_routeProvider->closeRoute();
}

// Only the read is locked; closeRoute deletes the encoder, so the returned pointer must not be
// kept across route teardown.
EncoderLink* RemoteMemAPI::getEncoder()
{
    Locker lock(m_memoryLock);
    return m_encoder;
}

DecoderLink* RemoteMemAPI::getDecoder()
{
    Locker lock(m_memoryLock);
    return m_decoder;
}

bool RemoteMemAPI::hasEncoder()
{
    Locker lock(m_memoryLock);
    return m_encoder != nullptr;
}

bool RemoteMemAPI::hasInputPair()
{
    Locker lock(m_memoryLock);
    return m_decoder != nullptr;
}

QStringList RemoteMemAPI::getInputPortList()
{
    // No lock is taken; without a provider the list is empty.
    return m_routeProvider ? m_routeProvider->getInputPortList() : QStringList();
}

QStringList RemoteMemAPI::getOutputPortList()
{
    return m_routeProvider ? m_routeProvider->getOutputPortList() : QStringList();
}

// ---- Values -------------------------------------------------------------

bool RemoteMemAPI::setParam(const ParamAddress& address, long value)
{
    Locker lock(m_memoryLock);
    // Read before the write: this is the template the memory showed before a template select, or
    // -1 for any other address or an invalid bank.
    const int previousTemplate = address.isCurrentTemplateNumAdr() && m_memory.isValidBankIndex(address.bank())
        ? int(m_memory.getParam(address).getCurrentValue())
        : -1;
    // The before value is read only when this bank's user edits are being recorded for undo;
    // otherwise it is not needed.
    const bool recording = isRecordingUserEdit(address.bank());
    const int before = recording ? m_memory.getParam(address).getCurrentValue() : 0;
    bool changed = m_memory.setParam(address, value);
    if (changed && recording)
        m_undo.record(address, before, m_memory.getParam(address).getCurrentValue());
    // Any write of the template number clears a held select. For example, showing 5 with a held
    // select and writing 5 leaves memory unchanged, but 5 == 5 makes it count as changed, so it is
    // notified and sent again. A refused 200 leaves 5 stored, so it stays false.
    if (address.isCurrentTemplateNumAdr() && m_templateSelectHeld.exchange(false) && !changed) {
        // A held select repeats the present number; a number the memory
        // refused stays refused and is never sent.
        changed = m_memory.isValidBankIndex(address.bank())
            && long(m_memory.getParam(address).getCurrentValue()) == value;
    }
    if (!changed)
        return false;

    notify(NotifyScope::Exact, address);

    // Writes of the file edit flag and the bank available flag stop after notifying: they raise no
    // flag and never go to the keyboard.
    if (address.isFileEditFlagAdr() || address.isBankAvailFlagAdr())
        return true;

    // raiseFileEditFlagIfAllowed writes the file edit flag through this same method, which stops
    // at the check above, so the recursion ends there.
    if (!address.isBankEditFlagAdr())
        raiseFileEditFlagIfAllowed(address.bank());

    if (m_encoder && m_memory.isONLINE() && m_memory.isAllowedToSendSysEx()
        && address.isStoredBankParamAdr() && !address.isBankEditFlagAdr() && !isHeldBackFromKeyboard(address)) {
        if (address.isCurrentTemplateNumAdr()) {
            PlainLocker pending(m_pendingMutex);
            // Until the keyboard confirms, it stays on the template it showed.
            if (m_pendingTemplateSelects.isEmpty())
                m_keyboardTemplate = previousTemplate;
            m_pendingTemplateSelects.append(int(value));
        }
        if (isForAnotherTemplate(address)) {
            // The whole template goes as a dump into the current bank, because a single change
            // message would land on whatever template the keyboard shows.
            m_encoder->sendBulk(RemoteMemory::CurrentBank, address.templ());
        } else {
            m_encoder->enqueueParamChange(address, int(value));
            // A null argument: the caller does not ask whether the queue emptied.
            m_encoder->sendMessage(nullptr);
        }
        // The keyboard marks its templates edited on any change it takes but
        // a template select; it does not say so unasked.
        if (!address.isCurrentTemplateNumAdr())
            setParam(kBankEditFlagAddress, 1L);
    }
    // The nested flag writes re-enter the recursive memory lock. A bank edit flag write raises no
    // file flag and is excluded from sending, so it returns after one level.
    return true;
}

// A change message acts on the template the keyboard shows when it arrives,
// whatever template it was meant for: that is the last one selected, since
// messages keep their order. A value of any other template goes as that
// template's dump into its edit buffer (a field finished after the view
// moved on, for one).
bool RemoteMemAPI::isForAnotherTemplate(const ParamAddress& address)
{
    // Reads m_memory without locking; both callers already hold the memory lock. For example, a
    // field of template 1 finished while the view shows template 3 gives 1 != 3, so a dump is
    // sent; addresses that are not bank parameters always give false.
    return address.isBankParamAdr()
        && address.templ() != m_memory.getParam(ParamAddress(0, ParamAddress::TemplateCurrentTemplateNumber, -1, -1)).getCurrentValue();
}

bool RemoteMemAPI::setParam(const ParamAddress& address, const QString& text)
{
    Locker lock(m_memoryLock);
    const bool recording = isRecordingUserEdit(address.bank());
    const QString before = recording ? m_memory.getParamQString(address) : QString();
    // A refused or unchanged text records nothing, notifies no one and sends nothing.
    if (!m_memory.setParam(address, text))
        return false;
    if (recording)
        m_undo.record(address, before, m_memory.getParamQString(address));

    notify(NotifyScope::Exact, address);

    // File name writes, like the two flags, leave the file edit flag alone.
    if (!address.isBankEditFlagAdr() && !address.isFileEditFlagAdr() && !address.isFileNameAdr())
        raiseFileEditFlagIfAllowed(address.bank());

    // Text parameters used only in the editor are never sent. Unlike numeric writes, every sent
    // text raises the bank edit flag below.
    if (m_encoder && m_memory.isONLINE() && m_memory.isAllowedToSendSysEx()
        && address.isStoredBankParamAdr() && !address.isParamUsedInOnlyEditor() && !isHeldBackFromKeyboard(address)) {
        if (isForAnotherTemplate(address)) {
            m_encoder->sendBulk(RemoteMemory::CurrentBank, address.templ());
        } else {
            m_encoder->enqueueParamChange(address, text);
            m_encoder->sendMessage(nullptr);
        }
        setParam(kBankEditFlagAddress, 1L);
    }
    return true;
}

NumericParameter RemoteMemAPI::getParam(const ParamAddress& address)
{
    Locker lock(m_memoryLock);
    return m_memory.getParam(address);
}

QString RemoteMemAPI::getParamQString(const ParamAddress& address)
{
    Locker lock(m_memoryLock);
    return m_memory.getParamQString(address);
}

// Only the lookup is locked; the returned pointer is used after the lock is released.
BankData* RemoteMemAPI::getBank(int bank)
{
    Locker lock(m_memoryLock);
    return m_memory.getBank(bank);
}

int RemoteMemAPI::getQuantityOfBank()
{
    Locker lock(m_memoryLock);
    return m_memory.getQuantityOfBank();
}

int RemoteMemAPI::createBank()
{
    Locker lock(m_memoryLock);
    return m_memory.createBank();
}

bool RemoteMemAPI::setBankAvailableFlag(int flag, int bank)
{
    Locker lock(m_memoryLock);
    return m_memory.setBankAvailableFlag(flag, bank);
}

int RemoteMemAPI::getBankAvailableFlag(int bank)
{
    Locker lock(m_memoryLock);
    return m_memory.getBankAvailableFlag(bank);
}

ControlTemplateData RemoteMemAPI::getTemplateData(int bank, int templ)
{
    Locker lock(m_memoryLock);
    return m_memory.getTemplateData(bank, templ);
}

ControlTemplateData RemoteMemAPI::getInitialTemplate()
{
    Locker lock(m_memoryLock);
    return m_memory.getInitialTemplate();
}

void RemoteMemAPI::noteKeyboardActivity(std::int64_t atMs)
{
    // Two pump threads note: the later time wins whatever the order.
    std::int64_t last = m_lastKeyboardActivityMs.load();
    // On failure compare_exchange_weak reloads last, so the loop retries until it stores atMs or
    // finds a time no earlier. For example, with 100 stored and threads noting 120 and 110 in
    // either order, 120 remains.
    while (last < atMs && !m_lastKeyboardActivityMs.compare_exchange_weak(last, atMs)) {
    }
}

bool RemoteMemAPI::isONLINE()
{
    Locker lock(m_memoryLock);
    return m_memory.isONLINE();
}

bool RemoteMemAPI::setONLINEstate(long state)
{
    Locker lock(m_memoryLock);
    if (!m_memory.setONLINEstate(state))
        return false;
    // Observers hear of the online state only when it actually changed.
    notify(NotifyScope::Exact, kOnlineAddress);
    return true;
}

void RemoteMemAPI::setAllowToSendSysExFlag(bool allowed)
{
    Locker lock(m_memoryLock);
    m_memory.setFlagOfIsAllowedToSendSysEx(allowed);
}

bool RemoteMemAPI::isAllowToSendSysEx()
{
    Locker lock(m_memoryLock);
    return m_memory.isAllowedToSendSysEx();
}

// ---- Observers ----------------------------------------------------------

void RemoteMemAPI::registObserver(ParamAddress* address, MemChangeObserver* observer)
{
    if (!address || !observer)
        return;
    Locker lock(m_memoryLock);
    // Duplicates are not checked, so the same pair registered twice is notified twice. Entries
    // added during a walk are reached, because notify loops by index.
    m_observers.emplace_back(address, observer);
    // An observer already attached to an API keeps that API.
    if (!observer->getMemAPI())
        observer->setMemAPI(this);
}

void RemoteMemAPI::unregistObserver(MemChangeObserver* observer)
{
    if (!observer)
        return;
    Locker lock(m_memoryLock);
    for (PairAdrObs& pair : m_observers) {
        // Every pair of this observer is only emptied here; removal from the list waits for
        // compactObservers.
        if (pair.getObserver() == observer)
            pair.setObserver(nullptr);
    }
    m_observersDirty = true;
    compactObservers();
}

void RemoteMemAPI::unregistObserver(MemChangeObserver* observer, const ParamAddress* address)
{
    if (!observer)
        return;
    Locker lock(m_memoryLock);
    for (PairAdrObs& pair : m_observers) {
        // Matches the address object by pointer, not by the address it holds, so only the
        // registration made with that object goes.
        if (pair.getObserver() == observer && pair.addressObject() == address)
            pair.setObserver(nullptr);
    }
    m_observersDirty = true;
    compactObservers();
}

void RemoteMemAPI::compactObservers()
{
    // While a walk is under way (an observer may unregister from inside its
    // own paramUpdate), removed entries stay as empty slots so that no index
    // moves under the walk; they are dropped once the walk ends.
    if (m_notifyDepth > 0 || !m_observersDirty)
        return;
    m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(),
                          [](const PairAdrObs& pair) { return pair.getObserver() == nullptr; }),
        m_observers.end());
    m_observersDirty = false;
}

int RemoteMemAPI::observerCount()
{
    Locker lock(m_memoryLock);
    // Counts filled slots only, so entries emptied during a walk are not counted while they wait.
    return int(std::count_if(m_observers.begin(), m_observers.end(),
        [](const PairAdrObs& pair) { return pair.getObserver() != nullptr; }));
}

void RemoteMemAPI::holdNotificationsOfBank(int bank)
{
    Locker lock(m_memoryLock);
    // While a bank is held, notifications for it only set m_heldBankChanged.
    m_heldBank = bank;
    m_heldBankChanged = false;
}

void RemoteMemAPI::releaseNotificationsOfBank()
{
    Locker lock(m_memoryLock);
    const int bank = m_heldBank;
    const bool changed = m_heldBankChanged;
    // The hold is cleared before notifying, so the closing notification is not swallowed by the
    // hold itself; a hold with no changes sends none.
    m_heldBank = ParamAddress::None;
    m_heldBankChanged = false;
    if (changed)
        notifyObserverOfBankAllParam(bank);
}

void RemoteMemAPI::notify(NotifyScope scope, const ParamAddress& address)
{
    Locker lock(m_memoryLock);
    // The hold applies to every scope, and to bank-wide notifications as well.
    if (m_heldBank != ParamAddress::None && address.bank() == m_heldBank) {
        m_heldBankChanged = true;
        return;
    }
    // Non-zero depth keeps compactObservers from moving entries; with nested notify calls,
    // compaction waits for the outermost call to end.
    ++m_notifyDepth;
    // Indexes, not iterators: an observer may register others while called.
    for (std::size_t i = 0; i < m_observers.size(); ++i) {
        MemChangeObserver* observer = m_observers[i].getObserver();
        const ParamAddress* watched = m_observers[i].addressObject();
        if (!observer || !watched)
            continue;
        bool match = false;
        switch (scope) {
        case NotifyScope::Exact:
            match = *watched == address;
            break;
        // Matches every parameter of one controller. For example, scope Controller for (1, 3, knob
        // 5) reaches a watcher of (1, 3, 5, any parameter) but not one of (1, 3, 6, ...).
        case NotifyScope::Controller:
            match = watched->controller() == address.controller() && watched->templ() == address.templ()
                && watched->bank() == address.bank();
            break;
        // Template scope ignores the controller and the parameter; Bank scope compares the bank
        // alone.
        case NotifyScope::Template:
            match = watched->templ() == address.templ() && watched->bank() == address.bank();
            break;
        case NotifyScope::Bank:
            match = watched->bank() == address.bank();
            break;
        }
        if (match)
            observer->paramUpdate();
    }
    --m_notifyDepth;
    compactObservers();
}

void RemoteMemAPI::notifyObserver(const ParamAddress& address)
{
    notify(NotifyScope::Exact, address);
}

void RemoteMemAPI::notifyObserverOfBankAllParam(int bank)
{
    ParamAddress address;
    // Only the bank matters in Bank scope, so the -1 components are never compared.
    address.setParamAddress(bank, -1, -1, -1);
    notify(NotifyScope::Bank, address);
}

void RemoteMemAPI::notifyObserverOfTemplateAllParam(int bank, int templ)
{
    ParamAddress address;
    address.setParamAddress(bank, templ, -1, -1);
    notify(NotifyScope::Template, address);
}

void RemoteMemAPI::notifyObserverOfControllerAllParam(int bank, int templ, int controller)
{
    ParamAddress address;
    address.setParamAddress(bank, templ, controller, -1);
    notify(NotifyScope::Controller, address);
}

// ---- Edit flags ---------------------------------------------------------

void RemoteMemAPI::raiseFileEditFlagIfAllowed(int bank)
{
    // Only edit buffer or stored bank parameters raise the file edit flag, and only while no
    // denial is counted.
    if (ParamAddress::isEditBufferOrStoredBankParam(bank) && isAllowToRaiseFileEditFlag())
        setParam(kFileEditFlagAddress, 1L);
}

void RemoteMemAPI::raiseLibraryEditFlag()
{
    setParam(kLibraryEditFlagAddress, 1L);
}

void RemoteMemAPI::denyToRaiseFileEditFlag()
{
    // The denial count has its own mutex, so it can be asked about without the memory lock.
    PlainLocker lock(m_denyMutex);
    // Denials nest: two denyToRaiseFileEditFlag calls need two allowToRaiseFileEditFlag calls, and
    // the count never goes below zero.
    ++m_denyRaiseCount;
}

void RemoteMemAPI::allowToRaiseFileEditFlag()
{
    PlainLocker lock(m_denyMutex);
    if (m_denyRaiseCount > 0)
        --m_denyRaiseCount;
}

bool RemoteMemAPI::isAllowToRaiseFileEditFlag()
{
    PlainLocker lock(m_denyMutex);
    return m_denyRaiseCount == 0;
}

// ---- Bank and template operations --------------------------------------

bool RemoteMemAPI::copyBank(int src, int dst)
{
    Locker lock(m_memoryLock);
    std::vector<TemplateBefore> kept;
    // Every destination template is taken before the copy, so recordTemplatesChanged can compare
    // them after it.
    for (int t = 0; t < ParamAddress::TemplateCount; ++t)
        keepTemplateBefore(kept, dst, t);
    if (!m_memory.copyBank(src, dst))
        return false;
    // Reached only when the copy succeeded; after a failed copy the kept templates are dropped
    // unused.
    recordTemplatesChanged(kept);
    // A whole bank is always announced: its flags may have changed even when
    // no template did.
    notifyObserverOfBankAllParam(dst);
    raiseFileEditFlagIfAllowed(dst);
    // A copy into the library bank also marks the library as edited.
    if (dst == RemoteMemory::LibraryBank)
        raiseLibraryEditFlag();
    return true;
}

bool RemoteMemAPI::copyTemplate(int srcBank, int srcTemplate, int dstBank, int dstTemplate)
{
    Locker lock(m_memoryLock);
    // Invalid indexes return before anything is kept or changed.
    if (!m_memory.isValidBankIndex(srcBank) || !m_memory.isValidBankIndex(dstBank)
        || !RemoteMemory::isValidTemplateIndex(srcTemplate) || !RemoteMemory::isValidTemplateIndex(dstTemplate))
        return false;
    std::vector<TemplateBefore> kept;
    keepTemplateBefore(kept, dstBank, dstTemplate);
    const bool changed = m_memory.copyTemplate(srcBank, srcTemplate, dstBank, dstTemplate);
    recordTemplatesChanged(kept);
    if (changed)
        notifyObserverOfTemplateAllParam(dstBank, dstTemplate);
    raiseFileEditFlagIfAllowed(dstBank);
    if (dstBank == RemoteMemory::LibraryBank)
        raiseLibraryEditFlag();
    return changed;
}

bool RemoteMemAPI::exchangeTemplate(int bankA, int templateA, int bankB, int templateB)
{
    Locker lock(m_memoryLock);
    if (!m_memory.isValidBankIndex(bankA) || !m_memory.isValidBankIndex(bankB)
        || !RemoteMemory::isValidTemplateIndex(templateA) || !RemoteMemory::isValidTemplateIndex(templateB))
        return false;
    std::vector<TemplateBefore> kept;
    keepTemplateBefore(kept, bankA, templateA);
    keepTemplateBefore(kept, bankB, templateB);
    const bool changed = m_memory.exchangeTemplate(bankA, templateA, bankB, templateB);
    recordTemplatesChanged(kept);
    if (changed) {
        notifyObserverOfTemplateAllParam(bankB, templateB);
        notifyObserverOfTemplateAllParam(bankA, templateA);
        if (ParamAddress::isEditBufferOrStoredBankParam(bankA))
            raiseFileEditFlagIfAllowed(bankB);
        if (bankA == RemoteMemory::LibraryBank || bankB == RemoteMemory::LibraryBank)
            raiseLibraryEditFlag();
    }
    // Each side that lies in the current bank goes to the keyboard as a whole template dump.
    if (m_encoder && m_memory.isONLINE()) {
        if (bankB == RemoteMemory::CurrentBank)
            m_encoder->sendBulk(RemoteMemory::CurrentBank, templateB);
        if (bankA == RemoteMemory::CurrentBank)
            m_encoder->sendBulk(RemoteMemory::CurrentBank, templateA);
    }
    return changed;
}

bool RemoteMemAPI::exchangeController(int bankA, int templateA, int knobA, int bankB, int templateB, int knobB)
{
    Locker lock(m_memoryLock);
    if (!m_memory.isValidBankIndex(bankA) || !m_memory.isValidBankIndex(bankB)
        || !RemoteMemory::isValidTemplateIndex(templateA) || !RemoteMemory::isValidTemplateIndex(templateB)
        || !RemoteMemory::isValidControllerIndex(knobA) || !RemoteMemory::isValidControllerIndex(knobB))
        return false;
    std::vector<TemplateBefore> kept;
    keepTemplateBefore(kept, bankA, templateA);
    keepTemplateBefore(kept, bankB, templateB);
    const bool changed = m_memory.exchangeController(bankA, templateA, knobA, bankB, templateB, knobB);
    recordTemplatesChanged(kept);
    if (changed) {
        notifyObserverOfControllerAllParam(bankB, templateB, knobB);
        notifyObserverOfControllerAllParam(bankA, templateA, knobA);
        if (ParamAddress::isEditBufferOrStoredBankParam(bankA))
            raiseFileEditFlagIfAllowed(bankB);
    }
    // A swapped knob goes as parameter changes of that one controller, not as a template dump.
    if (m_encoder && m_memory.isONLINE()) {
        if (bankA == RemoteMemory::CurrentBank)
            m_encoder->sendParamChangeOfController(RemoteMemory::CurrentBank, templateA, knobA);
        if (bankB == RemoteMemory::CurrentBank)
            m_encoder->sendParamChangeOfController(RemoteMemory::CurrentBank, templateB, knobB);
    }
    return changed;
}

bool RemoteMemAPI::initializeTemplate(int bank, int templ)
{
    Locker lock(m_memoryLock);
    if (!m_memory.isValidBankIndex(bank) || !RemoteMemory::isValidTemplateIndex(templ))
        return false;
    std::vector<TemplateBefore> kept;
    keepTemplateBefore(kept, bank, templ);
    const bool changed = m_memory.initializeTemplate(bank, templ);
    recordTemplatesChanged(kept);
    // Observers of the template are told whether or not initialising changed it.
    notifyObserverOfTemplateAllParam(bank, templ);
    return changed;
}

void RemoteMemAPI::initializeInitialTemplate()
{
    Locker lock(m_memoryLock);
    m_memory.initializeInitialTemplate();
}

void RemoteMemAPI::setupLibraryBank()
{
    Locker lock(m_memoryLock);
    if (m_memory.copyBank(RemoteMemory::CurrentBank, RemoteMemory::LibraryBank))
        notifyObserverOfBankAllParam(RemoteMemory::LibraryBank);
}

void RemoteMemAPI::activateLibraryEdit()
{
    Locker lock(m_memoryLock);
    // The denial keeps copying the library into the current bank from marking the file edited;
    // copyBank raises the library flag only when the library bank is the target, so that flag is
    // not raised here either.
    denyToRaiseFileEditFlag();
    copyBank(RemoteMemory::LibraryBank, RemoteMemory::CurrentBank);
    allowToRaiseFileEditFlag();
}

void RemoteMemAPI::evacuateSpecificBankAndEditBuff(int bank)
{
    Locker lock(m_memoryLock);
    // Restore below copies the same pairs back in the opposite direction.
    copyBank(bank, RemoteMemory::SaveAreaBank);
    copyBank(RemoteMemory::CurrentBank, RemoteMemory::SaveAreaEditBank);
}

void RemoteMemAPI::restoreSpecificBankAndEditBuff(int bank)
{
    Locker lock(m_memoryLock);
    copyBank(RemoteMemory::SaveAreaBank, bank);
    copyBank(RemoteMemory::SaveAreaEditBank, RemoteMemory::CurrentBank);
}

// ---- Synchronisation and storing ---------------------------------------

bool RemoteMemAPI::sendHardWareDataReq(bool withEditBuffers)
{
    Locker lock(m_memoryLock);
    // Dumps are accepted from this point, even when no encoder exists to send the request.
    m_bulkReceiveEnable = true;
    return m_encoder ? m_encoder->sendHardWareDataReq(withEditBuffers) : false;
}

bool RemoteMemAPI::sendEditorAllData(bool editBuffersOnly)
{
    Locker lock(m_memoryLock);
    if (!m_encoder)
        return false;
    bool ok = m_encoder->sendEditorAllData(editBuffersOnly);
    // A pending store, and then a pending store to flash, go out only after all data was sent
    // successfully. Each flag clears once tried; after a failed send both stay set for the next
    // call.
    if (ok && m_storeFlag) {
        ok = storeBank(true);
        m_storeFlag = false;
    }
    if (ok && m_storeToFlashSendingFlag) {
        ok = sendStoreToFlash();
        m_storeToFlashSendingFlag = false;
    }
    return ok;
}

bool RemoteMemAPI::storeBank(bool send)
{
    Locker lock(m_memoryLock);
    denyToRaiseFileEditFlag();
    // The backup copy is made under a denial, so it never raises the file edit flag.
    copyBank(RemoteMemory::CurrentBank, RemoteMemory::EditorBackupBank);
    allowToRaiseFileEditFlag();

    const ControlTemplateData initial = m_memory.makeInitialTemplate();
    const BankData* current = m_memory.getBank(RemoteMemory::CurrentBank);
    // A current bank holding only initial templates leaves the file edit flag as it is; a single
    // differing template raises it.
    for (int t = 0; t < ParamAddress::TemplateCount; ++t) {
        if (*current->getTemplate(t) != initial) {
            setParam(kFileEditFlagAddress, 1L);
            break;
        }
    }
    // The keyboard clears its edited flag when it stores: reported by it, or
    // asked of it here and sent.
    if (!send) {
        setParam(kBankEditFlagAddress, 0L);
        return true;
    }
    const bool sent = m_encoder ? m_encoder->sendStoreMessage() : false;
    if (sent)
        setParam(kBankEditFlagAddress, 0L);
    return sent;
}

bool RemoteMemAPI::sendStoreToFlash()
{
    Locker lock(m_memoryLock);
    // The store command is queued and then flushed at once.
    if (!m_encoder || !m_encoder->enqueueStoreToFlash())
        return false;
    return m_encoder->sendMessage(nullptr);
}

bool RemoteMemAPI::send1TemplateDataParamChange(int bank, int templ)
{
    Locker lock(m_memoryLock);
    return m_encoder ? m_encoder->send1TemplateDataParamChange(bank, templ) : false;
}

bool RemoteMemAPI::sendMessage(bool* finished)
{
    Locker lock(m_memoryLock);
    return m_encoder ? m_encoder->sendMessage(finished) : false;
}

void RemoteMemAPI::clearTransmitQueue()
{
    Locker lock(m_memoryLock);
    if (m_encoder)
        m_encoder->clearTransmitQueue(true);
}

void RemoteMemAPI::revokeReceivedBulk()
{
    PlainLocker lock(m_bulkReceiveMutex);
    m_bulkReceiveEnable = false;
}

bool RemoteMemAPI::getBulkRecieveEnableFlag()
{
    return m_bulkReceiveEnable;
}

// The counters are raised by the encoder, which may hold its own lock and not
// the memory lock; a small leaf lock keeps the decoder alive for the call
// without inverting the memory-then-encoder lock order.
void RemoteMemAPI::incrementTransmitedBulkCounter()
{
    // Only the link mutex is taken here: it keeps the decoder alive for the call, as the comment
    // above explains.
    PlainLocker lock(m_linkMutex);
    if (m_decoder)
        m_decoder->incrementTransmitedBulkCounter();
}

void RemoteMemAPI::incrementTransmitedBulkReqCounter()
{
    PlainLocker lock(m_linkMutex);
    if (m_decoder)
        m_decoder->incrementTransmitedBulkReqCounter();
}

void RemoteMemAPI::expectBulkAnswer(unsigned char kindMid, int templ)
{
    PlainLocker lock(m_linkMutex);
    if (m_decoder)
        m_decoder->expectBulkAnswer(kindMid, templ);
}

void RemoteMemAPI::bulkRequestSent(unsigned char kindMid, int templ)
{
    PlainLocker lock(m_linkMutex);
    if (m_decoder)
        m_decoder->bulkRequestSent(kindMid, templ);
}

int RemoteMemAPI::unacknowledgedBulkDumps()
{
    PlainLocker lock(m_linkMutex);
    // Without a decoder there is nothing unacknowledged to report, so the count is 0.
    return m_decoder ? m_decoder->unacknowledgedBulkDumps() : 0;
}

void RemoteMemAPI::clearTransmitedBulkCounter()
{
    PlainLocker lock(m_linkMutex);
    if (m_decoder)
        m_decoder->clearTransmitedBulkCounter();
}

void RemoteMemAPI::clearTransmitedBulkReqCounter()
{
    PlainLocker lock(m_linkMutex);
    if (m_decoder)
        m_decoder->clearTransmitedBulkReqCounter();
}

// ---- Template selections ------------------------------------------------

void RemoteMemAPI::holdTemplateSelect()
{
    // The next write of the template number clears the hold, and so does a matching echo.
    m_templateSelectHeld = true;
}

bool RemoteMemAPI::isTemplateSelectHeld()
{
    return m_templateSelectHeld;
}

bool RemoteMemAPI::takeEchoOfTemplateSelect(int reportedNumber)
{
    PlainLocker lock(m_pendingMutex);
    // Echo or not, the keyboard has just said where it is.
    m_keyboardTemplate = reportedNumber;
    // Only the oldest pending select can be answered. With pending [3, 4], a report of 3 leaves
    // [4] and returns true. A report of 4 first returns false and changes only m_keyboardTemplate.
    if (m_pendingTemplateSelects.isEmpty() || m_pendingTemplateSelects.first() != reportedNumber)
        return false;
    m_pendingTemplateSelects.removeFirst();
    m_templateSelectHeld = false;
    return true;
}

int RemoteMemAPI::keyboardTemplateNumber()
{
    {
        PlainLocker lock(m_pendingMutex);
        // While selects are pending, the answer is the template the keyboard last showed or
        // reported. A -1 kept from a non-template address falls through to the memory.
        if (!m_pendingTemplateSelects.isEmpty() && m_keyboardTemplate >= 0)
            return m_keyboardTemplate;
    }
    // The pending mutex is released before getParam takes the memory lock, while setParam takes
    // them in the opposite order. This keeps the two orders from deadlocking.
    return int(getParam(ParamAddress(0, ParamAddress::TemplateCurrentTemplateNumber, -1, -1)).getCurrentValue());
}

QList<int> RemoteMemAPI::pendingTemplateSelects()
{
    PlainLocker lock(m_pendingMutex);
    // Returns a copy, so the caller reads the list without holding the mutex.
    return m_pendingTemplateSelects;
}
