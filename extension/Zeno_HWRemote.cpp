/*
 * Declares the keyboard's controls and runs the remote device's life cycle. init registers
 * controls, user functions, a bank with its assignments and the Pivot Knob, then starts a sending
 * thread bound to a slot in gSysExSending; term or the destructor stops that thread. Keyboard
 * SysEx from doMidiEvent and knob moves from changeValue are posted to gSysExReceiving for the
 * core. Messages from the core arrive through SendExtensionMessage, wait in m_outgoing and go out
 * a few per idle. open and close bracket sending through m_closed, and close flushes the queue
 * first.
 */
#include "extension/Zeno_HWRemote.h"

#include "extension/ModuleGlobals.h"
#include "extension/ZenoMessages.h"

#include <string>

namespace zeno::ext {

using plugabi::kResultOk;
using plugabi::tresult;

namespace {

constexpr int kKnobFlags = 35;
constexpr int kAssignFlags = 0x201;
constexpr int kPresetFlags = 0x301;
constexpr const char* kBankName = "Mixer";
constexpr const char* kLayerName = "Default";

} // namespace

// An entry's position is its control number: knobs 0…11 use the pitch-bend status 0xE0 on MIDI
// channels 0…11, then DataDial 12, Stop 13, Play 14, Inc 15, Dec 16, F1…F6 17…22, SF1…SF6 23…28,
// Jog 29, Lock 30. The kControl constants and the command table depend on this order.
const RemoteControlInfo g_ctrlMap[kRemoteControlCount] = {
    {"AsgnKnob1", 0xE0, 0, 0, 16368, kKnobFlags},   {"AsgnKnob2", 0xE0, 1, 0, 16368, kKnobFlags},
    {"AsgnKnob3", 0xE0, 2, 0, 16368, kKnobFlags},   {"AsgnKnob4", 0xE0, 3, 0, 16368, kKnobFlags},
    {"AsgnKnob5", 0xE0, 4, 0, 16368, kKnobFlags},   {"AsgnKnob6", 0xE0, 5, 0, 16368, kKnobFlags},
    {"AsgnKnob7", 0xE0, 6, 0, 16368, kKnobFlags},   {"AsgnKnob8", 0xE0, 7, 0, 16368, kKnobFlags},
    {"AsgnKnob9", 0xE0, 8, 0, 16368, kKnobFlags},   {"AsgnKnob10", 0xE0, 9, 0, 16368, kKnobFlags},
    {"AsgnKnob11", 0xE0, 10, 0, 16368, kKnobFlags}, {"AsgnKnob12", 0xE0, 11, 0, 16368, kKnobFlags},
    {"DataDial", 0xB0, 0, 60, 127, 5},
    {"Stop", 0x90, 0, 93, 127, 1},
    {"Play", 0x90, 0, 94, 127, 35},
    {"Inc", 0x90, 0, 49, 127, 1},
    {"Dec", 0x90, 0, 48, 127, 1},
    {"F1", 0x90, 0, 54, 127, 1},
    {"F2", 0x90, 0, 55, 127, 1},
    {"F3", 0x90, 0, 56, 127, 1},
    {"F4", 0x90, 0, 57, 127, 1},
    {"F5", 0x90, 0, 58, 127, 1},
    {"F6", 0x90, 0, 59, 127, 1},
    {"SF1", 0x90, 0, 60, 127, 1},
    {"SF2", 0x90, 0, 61, 127, 1},
    {"SF3", 0x90, 0, 62, 127, 1},
    {"SF4", 0x90, 0, 63, 127, 1},
    {"SF5", 0x90, 0, 64, 127, 1},
    {"SF6", 0x90, 0, 65, 127, 1},
    {"Jog", 0x90, 0, 118, 127, 35},
    {"Lock", 0x90, 0, 119, 127, 35},
};

plugabi::FUnknown* Zeno_HWRemote::createInstance(void*)
{
    return static_cast<cantor::IHWRemote*>(new Zeno_HWRemote());
}

Zeno_HWRemote::Zeno_HWRemote() = default;

Zeno_HWRemote::~Zeno_HWRemote()
{
    // A host that releases a device without term must not leave its thread
    // running on a deleted device.
    EndSendingThread();
}

void Zeno_HWRemote::setPivotKnob(std::unique_ptr<PivotKnobPort> pivot)
{
    std::lock_guard<std::mutex> guard(m_pivotLock);
    m_pivot = std::move(pivot);
}

plugabi::TBool Zeno_HWRemote::init(cantor::IHWRemoteStandard* standard)
{
    cantor::IHostClasses* host = gpHostClasses.load();
    // Without an extension service holding the host's classes there is no core to feed, so init
    // refuses.
    if (host == nullptr || standard == nullptr)
        return 0;
    HWRemoteBase::init(standard);

    setRemoteProperty(cantor::kRemotePropertyMidi, 1);
    setRemoteProperty(cantor::kRemotePropertyFetch, 1);
    setRemoteProperty(cantor::kRemotePropertyWrng, 24);
    setRemoteProperty(cantor::kRemotePropertyMiex, 1);
    setRemoteProperty(cantor::kRemotePropertyHbs, 0);

    // Static so that the names handed to the host stay valid after init returns; the same array
    // feeds the group assignment below.
    static const cantor::RemoteUserFunction userFunctions[] = {
        {"SF1", "", ""}, {"SF2", "", ""}, {"SF3", "", ""}, {"SF4", "", ""}, {"SF5", "", ""}, {"SF6", "", ""},
    };
    addUserFunctions(6, userFunctions);

    for (const auto& c : g_ctrlMap)
        addRemoteControl(c.name, c.status, c.channel, c.data1, c.maxValue, c.flags);

    {
        // A Pivot Knob installed through setPivotKnob before init is kept; the real one is made
        // only when none is set.
        std::lock_guard<std::mutex> guard(m_pivotLock);
        if (!m_pivot)
            m_pivot = MakePivotKnob(host);
    }

    if (cantor::IHWRemoteBank* bank = createBank(kBankName)) {
        bank->addLayer(kLayerName);
        AssignControls(bank);
        // A negative group index means creation failed, and then the SF buttons are left out of
        // the group.
        const plugabi::int32 group = bank->createGroup("Function", "User Function", 0, -1, 0);
        if (group >= 0)
            for (const auto& f : userFunctions)
                bank->assignGroupControl(group, kLayerName, -1, f.name);
        std::lock_guard<std::mutex> guard(m_pivotLock);
        if (m_pivot) {
            // Gives the Pivot Knob the names and numbers of the dial, Jog, Lock, Play and Stop so
            // it can drive them in this bank.
            m_pivot->RegisterInfo(bank, {"DataDial", "Jog", "Lock", kControlDataDial, kControlJog, kControlLock,
                                         kControlPlay, -1, kControlStop});
            m_pivot->ChangeJogStopSetting(false);
        }
    }

    // The thread starts only after every control is registered. The global flag is set only on a
    // successful init.
    BeginSendingThread();
    gbRemoteDeviceAdded = true;
    return 1;
}

void Zeno_HWRemote::AssignControls(cantor::IHWRemoteBank* bank)
{
    bank->assignValue(kLayerName, kControlPlay, "Transport", "start", kAssignFlags);
    bank->assignValue(kLayerName, kControlStop, "Transport", "stop", kAssignFlags);
    struct Command {
        int control;
        const char* category;
        const char* name;
        int flags;
    };
    // Numbers follow g_ctrlMap. For example, F1 (17) adds an instrument track, F6 (22) deletes,
    // and Inc (15) and Dec (16) step presets with kPresetFlags instead of kAssignFlags.
    static const Command commands[] = {
        {17, "AddTrack", "Instrument", kAssignFlags},
        {18, "Edit", "Edit VST Instrument", kAssignFlags},
        {19, "Edit", "Edit Channel Settings", kAssignFlags},
        {20, "Automation", "Toggle Read Enable Selected Tracks", kAssignFlags},
        {21, "Automation", "Toggle Write Enable Selected Tracks", kAssignFlags},
        {22, "Edit", "Delete", kAssignFlags},
        {15, "Preset", "Next", kPresetFlags},
        {16, "Preset", "Previous", kPresetFlags},
    };
    for (const auto& c : commands)
        bank->assignCommand(kLayerName, c.control, c.category, c.name, c.flags);
}

plugabi::TBool Zeno_HWRemote::term()
{
    EndSendingThread();
    return 1;
}

tresult Zeno_HWRemote::open()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_closed = false;
    }
    // Marks "running" for the next idle, which announces it now that m_closed is false.
    m_runningPending = true;
    return HWRemoteBase::open();
}

tresult Zeno_HWRemote::close()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The queue is flushed under the same lock before m_closed is set. Messages accepted before
    // close still go out, and SendExtensionMessage accepts none afterwards.
    while (!m_outgoing.empty()) {
        sendMessage(*m_outgoing.front());
        m_outgoing.pop_front();
    }
    m_closed = true;
    return HWRemoteBase::close();
}

bool Zeno_HWRemote::isClosed() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_closed;
}

std::size_t Zeno_HWRemote::queuedCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_outgoing.size();
}

tresult Zeno_HWRemote::activateLayer(plugabi::FIDString layer)
{
    if (layer == nullptr)
        return kResultOk;
    bool accepted = false;
    {
        std::lock_guard<std::mutex> guard(m_pivotLock);
        // LEDs are refreshed only when the Pivot Knob accepts the layer; the Play LED is left as
        // it is.
        accepted = m_pivot && m_pivot->ActiveLayerChanged(layer);
    }
    if (accepted)
        UpdateLEDs(true);
    return kResultOk;
}

bool Zeno_HWRemote::SendKnobChangeToNexa(int control, int value)
{
    // Only knobs 0…11 become core messages. When the message cannot be built the method also
    // returns false, so changeValue falls through to the next handler.
    if (control < 0 || control > kControlLastKnob)
        return false;
    auto message = BuildKnobPositionMessage(control, value);
    if (!message)
        return false;
    gSysExReceiving.post(std::make_unique<ExtMessage>(std::move(*message)));
    return true;
}

tresult Zeno_HWRemote::changeValue(plugabi::int32 control, plugabi::int32 value)
{
    if (SendKnobChangeToNexa(control, value))
        return kResultOk;
    // The Pivot Knob may rewrite the value through this reference, and the rewritten value is what
    // the standard handling receives.
    int changed = value;
    {
        std::lock_guard<std::mutex> guard(m_pivotLock);
        if (m_pivot && m_pivot->ValueChanged(control, changed, true))
            return kResultOk;
    }
    return changeValueStandard(control, changed);
}

tresult Zeno_HWRemote::doMidiEvent(const cantor::RemoteMidiEvent* event)
{
    cantor::IHWRemoteStandard* host = standard();
    const plugabi::uint8* data = nullptr;
    plugabi::int32 length = 0;
    // Events that carry no readable SysEx data go to the base class unchanged.
    if (host == nullptr || event == nullptr || host->getMIDISysexData(event, &data, &length) != kResultOk ||
        data == nullptr || length <= 0)
        return HWRemoteBase::doMidiEvent(event);

    auto copy = ExtractSysEx(data, static_cast<std::size_t>(length));
    // Messages that are not for this keyboard, or are cut or damaged, still report OK, so the base
    // class never sees them.
    if (!copy || !IsReceivingSysExForZeno(*copy))
        return kResultOk; // not ours, cut or damaged: dropped
    // A message that turns remote mode on resends every LED, Play included; a mode that cannot be
    // parsed counts as off.
    if (ParseRemoteMode(*copy).value_or(false))
        UpdateLEDs(false);
    gSysExReceiving.post(std::make_unique<ExtMessage>(std::move(*copy)));
    return kResultOk;
}

tresult Zeno_HWRemote::sendController(void* control, plugabi::int32 index, plugabi::int32 value)
{
    // Remembers the Play state so UpdateLEDs can restore the Play LED later.
    if (index == kControlPlay)
        m_playing = value != 0;
    return HWRemoteBase::sendController(control, index, value);
}

void Zeno_HWRemote::onIdle()
{
    if (m_runningPending)
        SendExtensionRunning();

    {
        std::lock_guard<std::mutex> guard(m_lock);
        // At most kMessagesPerIdle messages go out per idle; 10 queued messages take three idles
        // (4, 4, 2).
        for (int sent = 0; sent < kMessagesPerIdle && !m_outgoing.empty(); ++sent) {
            sendMessage(*m_outgoing.front());
            m_outgoing.pop_front();
        }
    }

    bool have = false;
    int control = 0;
    int value = 0;
    std::string layer;
    {
        std::lock_guard<std::mutex> guard(m_pivotLock);
        if (m_pivot) {
            m_pivot->OnIdleCalled();
            have = m_pivot->GetDataFromQueue(control, value);
            // A negative control means a layer switch with the layer's index in value. The name is
            // fetched under the lock, and the host is called only after the lock is released.
            if (have && control < 0)
                layer = m_pivot->GetLayerName(value);
        }
    }
    if (!have)
        return;
    if (control < 0) {
        if (!layer.empty())
            setLayerStandard(layer.c_str());
    } else {
        changeValueStandard(control, value);
    }
}

void Zeno_HWRemote::SendExtensionRunning()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // While closed nothing is sent and m_runningPending stays set, so the announcement is
        // retried on the first idle after open.
        if (m_closed)
            return;
        sendMessage(BuildExtStateMessage(Direction::ToKeyboard));
    }
    m_runningPending = false;
    // A second state message, built with Direction::Internal, goes to the core through
    // gSysExReceiving.
    gSysExReceiving.post(std::make_unique<ExtMessage>(BuildExtStateMessage(Direction::Internal)));
}

void Zeno_HWRemote::SendExtensionMessage(ExtMessagePtr message)
{
    if (!message)
        return;
    // Only parameter-change or parameter-request messages meant for this keyboard are queued.
    // Anything else, and anything arriving after close, is dropped silently.
    const bool header = StartsWith(*message, k_prmChgHead_Snd) || StartsWith(*message, k_prmReqHead_Snd);
    if (!header || !IsSendingSysExForZeno(*message))
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_closed)
        m_outgoing.push_back(std::move(message));
}

void Zeno_HWRemote::UpdateLEDs(bool skipPlay)
{
    cantor::IHWRemoteStandard* host = standard();
    if (host == nullptr)
        return;
    if (!skipPlay)
        host->sendController(nullptr, kControlPlay, m_playing ? 127 : 0);
    int jog = 0;
    int lock = 0;
    bool have = false;
    {
        std::lock_guard<std::mutex> guard(m_pivotLock);
        have = m_pivot && m_pivot->GetButtonState(jog, lock);
    }
    if (!have)
        return;
    host->sendController(nullptr, kControlJog, jog);
    // A negative Lock state leaves the Lock LED as it is.
    if (lock >= 0)
        host->sendController(nullptr, kControlLock, lock);
}

void Zeno_HWRemote::BeginSendingThread()
{
    // A repeated init does not start a second thread.
    if (m_sendingThread)
        return;
    // The slot index is kept so EndSendingThread removes the same slot from gSysExSending.
    m_channelIndex = gSysExSending.add();
    CNfunction* channel = gSysExSending.at(m_channelIndex);
    channel->setQuit(false);
    m_sendingThread = std::make_unique<ExtensionThread>(nullptr, this, *channel);
    m_sendingThread->start();
}

void Zeno_HWRemote::EndSendingThread()
{
    // After a stop the thread pointer is empty, so a second call (term followed by the destructor)
    // returns here.
    if (!m_sendingThread || m_channelIndex < 0)
        return;
    m_sendingThread->stop();
    m_sendingThread.reset();
    gSysExSending.remove(m_channelIndex);
}

void Zeno_HWRemote::sendMessage(const ExtMessage& message)
{
    sendStandard(message.data(), static_cast<plugabi::int32>(message.size()));
}

} // namespace zeno::ext
