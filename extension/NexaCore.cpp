/*
 * Implements the extension service. It takes the host's class provider on initialize, follows the
 * selected track and instrument through host notifications, and talks to the keyboard through the
 * message channels. Host notifications and received messages mostly just set flags or queue data.
 * onIdle then works through them in a fixed priority order, stopping after the first stage that
 * had work. Host values are registered through watch, and InitializeInfo unwatches them before
 * they are dropped.
 */
#include "extension/NexaCore.h"

#include "extension/ModuleGlobals.h"
#include "extension/ParameterFinder.h"
#include "extension/ZenoUseful.h"

#include <cstring>

namespace zeno::ext {

using cantor::HostRef;
using cantor::IDevice;
using cantor::int32;

namespace {

// The host's clock, read through whichever host the module holds now.
class ModuleClock final : public TimeSource {
public:
    bool currentTimeMs(std::int64_t& out) const override
    {
        // The host is loaded on every read rather than stored, because this clock is built in the
        // constructor, before initialize sets the host.
        return HostTimeSource(gpHostClasses.load()).currentTimeMs(out);
    }
};

cantor::tresult copyOut(const std::string& text, cantor::char8* out, int32 capacity)
{
    if (!out || capacity <= 0)
        return cantor::kInvalidArgument;
    // Copies at most capacity - 1 bytes and always terminates the text, so a 12-character name in
    // capacity 8 gives 7 characters and a zero.
    const std::size_t n = std::min(text.size(), std::size_t(capacity - 1));
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    return cantor::kResultOk;
}

} // namespace

CommonBase_Nexa::CommonBase_Nexa() : m_clock(std::make_unique<ModuleClock>())
{
    for (int k = 0; k < k_knobCount; ++k)
        m_slots[std::size_t(k)].owner = k;
}

CommonBase_Nexa::~CommonBase_Nexa()
{
    // The receive thread calls storeExtensionMessage on this object, so it is joined before any
    // member is destroyed.
    EndReceiveThread();
}

cantor::IHostClasses* CommonBase_Nexa::host() const
{
    return gpHostClasses.load();
}

plugabi::tresult CommonBase_Nexa::queryInterface(const plugabi::TUID iid, void** obj)
{
    if (obj == nullptr)
        return plugabi::kInvalidArgument;
    void* face = nullptr;
    if (plugabi::kFUnknownIID.Equals(iid) || plugabi::kIPluginBaseIID.Equals(iid))
        face = static_cast<plugabi::IPluginBase*>(this);
    else if (cantor::IIdleHandler::iid.Equals(iid))
        face = static_cast<cantor::IIdleHandler*>(this);
    else if (cantor::IProjectNotification::iid.Equals(iid))
        face = static_cast<cantor::IProjectNotification*>(this);
    else if (cantor::IActionHandler::iid.Equals(iid))
        face = static_cast<cantor::IActionHandler*>(this);
    else if (cantor::IDependent::iid.Equals(iid))
        face = static_cast<cantor::IDependent*>(this);
    else if (IKnobBindingReport::iid.Equals(iid))
        face = static_cast<IKnobBindingReport*>(this);
    *obj = face;
    if (!face)
        return plugabi::kNoInterface;
    addRef();
    return plugabi::kResultOk;
}

plugabi::uint32 CommonBase_Nexa::addRef()
{
    return ++m_refs;
}

plugabi::uint32 CommonBase_Nexa::release()
{
    const plugabi::uint32 left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

// ---- Life cycle --------------------------------------------------------------

plugabi::tresult CommonBase_Nexa::initialize(plugabi::FUnknown* context)
{
    if (gpHostClasses.load() != nullptr)
        return plugabi::kResultFalse; // one extension service per module
    // Any host other than the target DAW is refused before anything is acquired.
    if (!IsTargetDAW(context))
        return plugabi::kResultFalse;
    auto hostClasses = HostRef<cantor::IHostClasses>::query(context);
    if (!hostClasses)
        return plugabi::kResultFalse;
    // detach leaves the queried reference in the global, and terminate releases it.
    gpHostClasses = hostClasses.detach();
    if (auto app = HostRef<cantor::IHostApplicationW>::query(context)) {
        m_hostInfo.analyzeDAWInfo(app.get());
        // For name index 6 the host must be at least 6.5, for any other index except 1 at least
        // 7.5. m_newHost keeps its initial value when the information is incomplete or the index
        // is 1.
        if (m_hostInfo.isAllInfoAnalyzed() && m_hostInfo.nameIndex() != 1)
            m_newHost = m_hostInfo.nameIndex() == 6 ? m_hostInfo.compareVersion(6, 5, -1) >= 0
                                                    : m_hostInfo.compareVersion(7, 5, -1) >= 0;
    }
    setHost(host());
    // Each registration's success is remembered, so terminate unregisters only what succeeded.
    if (auto projects = HostRef<cantor::IProjectInformation>::service(host()))
        m_projectRegistered = projects->registerNotification(this) == cantor::kResultOk;
    if (auto platform = HostRef<cantor::IPlatform>::service(host()))
        m_idleRegistered = platform->registerIdleHandler(this) == cantor::kResultOk;
    return plugabi::kResultOk;
}

plugabi::tresult CommonBase_Nexa::terminate()
{
    cantor::IHostClasses* hostClasses = host();
    // The host may refuse termination. Nothing is then torn down, and the host stays held.
    if (auto platform2 = HostRef<cantor::IPlatform2>::service(hostClasses))
        if (!platform2->isTerminationAllowed())
            return plugabi::kResultFalse;
    // The receive thread is stopped first, so no message is stored while the state below is
    // cleared.
    EndReceiveThread();
    InitializeInfo(0, false);
    if (m_projectRegistered)
        if (auto projects = HostRef<cantor::IProjectInformation>::service(hostClasses))
            projects->unregisterNotification(this);
    m_projectRegistered = false;
    RemoveActions();
    if (m_idleRegistered)
        if (auto platform = HostRef<cantor::IPlatform>::service(hostClasses))
            platform->unregisterIdleHandler(this);
    m_idleRegistered = false;
    setHost(nullptr);
    // The compare-exchange releases the host only while the global still holds the pointer read
    // above, so it is released once.
    if (hostClasses != nullptr && gpHostClasses.compare_exchange_strong(hostClasses, nullptr))
        hostClasses->release();
    return plugabi::kResultOk;
}

void CommonBase_Nexa::BeginReceiveThread()
{
    if (m_receiveThread)
        return;
    // Quit is sticky on the channel, so a restart after EndReceiveThread must clear it first, or
    // the new thread would stop at once.
    gSysExReceiving.setQuit(false);
    // This object is the receiver with no sender, so every message is stored for onIdle.
    m_receiveThread = std::make_unique<ExtensionThread>(this, nullptr, gSysExReceiving);
    m_receiveThread->start();
}

void CommonBase_Nexa::EndReceiveThread()
{
    if (!m_receiveThread)
        return;
    m_receiveThread->stop();
    m_receiveThread.reset();
}

void CommonBase_Nexa::storeExtensionMessage(ExtMessagePtr message)
{
    if (!message)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_received.push_back(std::move(message));
    m_messagesPending = true;
}

// ---- Idle loop ---------------------------------------------------------------

void CommonBase_Nexa::onIdle()
{
    // Start-up waits until a remote device exists, so until then every idle call returns here.
    if (m_startPending) {
        if (gbRemoteDeviceAdded) {
            BeginReceiveThread();
            AddActions();
            m_startPending = false;
        }
        return;
    }
    if (m_monitoringPending) {
        if (StartProjectMonitoring())
            m_monitoringPending = false;
        return;
    }
    ChangeParameters();
    // When this flag is set, it is cleared and the rest of this idle call is skipped.
    if (m_paramChangePending) {
        m_paramChangePending = false;
        return;
    }
    {
        std::deque<ExtMessagePtr> messages;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_messagesPending) {
                // Messages are taken under the lock but handled after it is released, so the
                // receive thread can go on storing meanwhile.
                messages.swap(m_received);
                m_messagesPending = false;
            }
        }
        if (!messages.empty()) {
            for (const auto& message : messages)
                ReceiveExtensionMessage(*message);
            return;
        }
    }
    if (CheckTemplateAnswerTimeout())
        return;
    checkSelectChangeOnIdle();
    if (m_selectionChanged) {
        // A selection change waits, with its flag kept, until the template answer is known or has
        // been given up on.
        if (m_templateNameKnown) {
            m_selectedTrack = selectedTrackObject();
            m_selectedChannel = selectedChannelObject();
            RespondToTrackSelectionChange();
            m_selectionChanged = false;
        }
        return;
    }
    if (m_vstiChanged) {
        RespondToVSTiChange();
        m_vstiChanged = false;
        return;
    }
    // With a clock, the time argument 0 is not used. The base was set when the matching template
    // answer arrived, so assignment runs kAssignmentDelayMs after it, and the timer is not moved.
    if (m_assignmentPending && m_assignmentTimer.IsPassed(clock(), 0, kAssignmentDelayMs, false)) {
        UpdateParameterAssignment();
        SendAllParamNames();
        afterAssignment(kAllKnobs);
        m_assignmentPending = false;
        return;
    }
    if (m_sendValueMask != 0) {
        // A mask equal to kAllKnobs sends every value at once. Otherwise each set bit k sends knob
        // k, so mask 5 sends knobs 0 and 2.
        if (m_sendValueMask == kAllKnobs) {
            SendAllParamValues();
        } else {
            for (int k = 0; k < k_knobCount; ++k)
                if (m_sendValueMask & (1u << k))
                    SendOneParamValue(k);
        }
        m_sendValueMask = 0;
    }
}

// A lost answer must not stop the selection following for good: ask once
// more, then give up on it, blank the display and follow the next selection.
bool CommonBase_Nexa::CheckTemplateAnswerTimeout()
{
    if (m_templateNameKnown || !m_templateTimerRunning)
        return false;
    // update is true, so each expiry restarts the timer, and the repeated question gets a full
    // kTemplateAnswerTimeoutMs of its own.
    if (!m_templateTimer.IsPassed(clock(), 0, kTemplateAnswerTimeoutMs, true))
        return false;
    if (!m_templateAsked) {
        m_templateAsked = true;
        SendVSTiName(m_announcedName);
        return true;
    }
    // Giving up marks the name as known, which lets onIdle follow selections again. m_blankSent is
    // cleared before the blank is sent, as the project handlers also do.
    m_templateTimerRunning = false;
    m_templateAsked = false;
    m_templateNameKnown = true;
    m_blankSent = false;
    SendBlankMessage();
    return true;
}

// ---- Selection and instrument ------------------------------------------------

bool CommonBase_Nexa::IsTargetTemplateSelected()
{
    // The keyboard matches templates on the whole (cut) name, so must we: a
    // shorter instrument name that only begins the template's is another one.
    return !m_announcedName.empty() && !m_templateVSTiName.empty() && m_announcedName == m_templateVSTiName;
}

void CommonBase_Nexa::RespondToTrackSelectionChange()
{
    if (!m_selectedChannel && !m_selectedTrack) {
        SendBlankMessage();
        return;
    }
    m_previousChannel = nullptr;
    SetMIDIOutput();
    RespondToVSTiChange();
    if (m_selectedChannel || m_selectedTrack)
        SetAutomationWriteOfVSTi();
}

void CommonBase_Nexa::RespondToVSTiChange()
{
    // Level 3 resets the knobs and drops the instrument watches but keeps the selection, so the
    // write-enable value is released separately below.
    InitializeInfo(3, true);
    if (m_writeEnableValue)
        unwatch(m_writeEnableValue.get());
    m_writeEnableValue.reset();
    std::string name;
    if (m_selectedChannel || m_selectedTrack) {
        m_instrument = GetVSTi();
        SetVSTiSlot();
        SetBayProg();
        SetAutomationWriteOfVSTi();
        name = GetVSTiName();
    }
    if (name.empty()) {
        m_announcedName.clear();
        SendBlankMessage();
        return;
    }
    // The name is cut to k_vstiNameWidth before the comparison, just as the template name is cut
    // on receipt.
    name = name.substr(0, k_vstiNameWidth);
    m_announcedName = name;
    // A name that differs from the template, unless it is kTrackName_Other answered by the generic
    // template, starts a template question. The display is blanked, the answer timer started and
    // the name sent, and assignment waits for the answer.
    if (name != m_templateVSTiName && !(name == kTrackName_Other && m_templateVSTiName == kGenericTemplate)) {
        SendProgramChangeMode();
        SendBlankMessage();
        m_templateNameKnown = false;
        m_templateAsked = false;
        // The timer runs only when the clock could be read; otherwise no timeout is ever checked
        // for this question.
        m_templateTimerRunning = m_templateTimer.UpdateBaseTime(clock());
        SendVSTiName(name);
        return;
    }
    UpdateParameterAssignment();
    SendProgramChangeMode();
    SendAllParamNames();
    afterAssignment(kAllKnobs);
}

void CommonBase_Nexa::ReceiveTemplateVSTiName(const std::string& name)
{
    m_templateVSTiName = name.substr(0, k_vstiNameWidth);
    // Trailing blanks are removed after the cut, so "Piano   " becomes "Piano". An all-blank name
    // gives npos and becomes empty.
    const auto end = m_templateVSTiName.find_last_not_of(' ');
    m_templateVSTiName.erase(end == std::string::npos ? 0 : end + 1);
    m_templateNameKnown = true;
    m_templateTimerRunning = false;
    m_templateAsked = false;
    const bool target = IsTargetTemplateSelected();
    // An answer that arrives with remote mode on is handled once. A mismatch blanks the display
    // and announces the current instrument again, and the flag is then cleared.
    if (m_remoteModeOn) {
        if (!target) {
            SendBlankMessage();
            m_announcedName = GetVSTiName().substr(0, k_vstiNameWidth);
            SendVSTiName(m_announcedName);
        }
        m_remoteModeOn = false;
    } else if (target && m_blankSent) {
        m_assignmentPending = true;
        m_assignmentTimer.UpdateBaseTime(clock());
    } else if (!target && m_templateVSTiName != kGenericTemplate) {
        SendBlankMessage();
    }
}

// ---- Host notifications ------------------------------------------------------

void CommonBase_Nexa::update(cantor::FUnknown* object, int32 message)
{
    VSelectedNotification::update(object, message);
    if (!object)
        return;
    // The object is matched by identity against each watched value in turn; anything else is
    // handed on as a possible bound parameter.
    if ((m_instrumentSlot && object == static_cast<cantor::FUnknown*>(m_instrumentSlot)) ||
        (m_midiOutputValue && object == static_cast<cantor::FUnknown*>(m_midiOutputValue.get()))) {
        // Destruction clears everything down to the monitor's selected track (level 1). A change
        // only flags onIdle to respond.
        if (message == kDestroyed)
            InitializeInfo(1, false);
        else if (message == kChanged)
            m_vstiChanged = true;
    } else if (m_bankProgramValue && object == static_cast<cantor::FUnknown*>(m_bankProgramValue.get())) {
        if (message == kChanged && UpdateKestrelOneParamNames())
            SendAllParamNames();
    } else if (m_writeEnableValue && object == static_cast<cantor::FUnknown*>(m_writeEnableValue.get())) {
        if (message == kDestroyed) {
            m_writeEnableValue.reset(); // the host forgets its dependents with it
        }
    } else {
        UpdateParameterInfo(object, message);
    }
}

void CommonBase_Nexa::projectActivated(cantor::IProject*)
{
    // Monitoring starts from onIdle, which retries on every idle call until setData succeeds.
    m_monitoringPending = true;
}

bool CommonBase_Nexa::StartProjectMonitoring()
{
    m_monitor.initializeAll();
    if (!m_monitor.setData(this, host()))
        return false;
    m_monitor.addDependencyToMixer();
    m_monitor.addDependencyToTrackSelection();
    InitializeInfo(1, true);
    // A change reported for the mixer makes the base class pick up the current selection.
    VSelectedNotification::update(m_monitor.getMixer(), kChanged);
    return true;
}

void CommonBase_Nexa::projectDeactivated(cantor::IProject* project)
{
    auto projects = HostRef<cantor::IProjectInformation>::service(host());
    // Only the deactivation of the active project clears the state; any other project is ignored.
    if (!project || !projects || projects->getActiveProject() != project)
        return;
    deactivateSelectedObjects();
    InitializeInfo(0, false);
    m_blankSent = false;
    SendBlankMessage();
}

void CommonBase_Nexa::projectRemoved(cantor::IProject* project)
{
    auto projects = HostRef<cantor::IProjectInformation>::service(host());
    if (!project || !projects || projects->getActiveProject() != project)
        return;
    InitializeInfo(0, false);
    m_blankSent = false;
    SendBlankMessage();
}

void CommonBase_Nexa::notifySelectedDeviceDeactivated(IDevice*)
{
    InitializeInfo(1, true);
}

void CommonBase_Nexa::notifySelectedTrackDeactivated(cantor::ITrack2*)
{
    InitializeInfo(1, true);
}

void CommonBase_Nexa::notifySelectedDeviceActivated(IDevice*)
{
    InitializeInfo(1, true);
    m_selectionChanged = true;
}

void CommonBase_Nexa::notifySelectedTrackActivated(cantor::ITrack2* track)
{
    // Tracks that have a channel device are ignored here and do not mark a selection change.
    if (track && track->getChannelDevice() == nullptr) {
        InitializeInfo(1, true);
        m_selectionChanged = true;
    }
}

// Levels nest, and a lower level clears more. Level 4 or above resets only the knobs; below 4 the
// instrument watches go too; below 3 also the selection, write-enable and MIDI output; below 2
// also the monitor's selected track; level 0 also every selected object and the whole monitor.
void CommonBase_Nexa::InitializeInfo(int level, bool untouch)
{
    for (int k = 0; k < k_knobCount; ++k)
        InitializeParameterInfo(k, untouch);
    if (level < 4) {
        if (m_instrumentSlot)
            unwatch(m_instrumentSlot);
        m_instrumentSlot = nullptr;
        if (m_bankProgramValue)
            unwatch(m_bankProgramValue.get());
        m_bankProgramValue.reset();
        m_instrument = nullptr;
    }
    if (level < 3) {
        m_previousChannel = m_selectedChannel;
        m_selectedChannel = nullptr;
        m_selectedTrack = nullptr;
        if (m_writeEnableValue)
            unwatch(m_writeEnableValue.get());
        m_writeEnableValue.reset();
        if (m_midiOutputValue)
            unwatch(m_midiOutputValue.get());
        m_midiOutputValue.reset();
    }
    if (level < 2)
        m_monitor.initializeSelectedTrack();
    if (level < 1) {
        initializeSelectedObjects();
        m_monitor.initializeAll();
        m_previousChannel = nullptr;
    }
}

void CommonBase_Nexa::watch(cantor::FUnknown* object)
{
    // Does nothing without the host's update service or with a null object. Each watch needs a
    // matching unwatch, as InitializeInfo does.
    if (auto updates = HostRef<cantor::IUpdateHandler>::service(host()); updates && object)
        updates->addDependent(object, this);
}

void CommonBase_Nexa::unwatch(cantor::FUnknown* object)
{
    if (auto updates = HostRef<cantor::IUpdateHandler>::service(host()); updates && object)
        updates->removeDependent(object, this);
}

// ---- Report ------------------------------------------------------------------

cantor::tresult CommonBase_Nexa::getInstrumentName(cantor::char8* text, int32 capacity)
{
    return copyOut(m_announcedName, text, capacity);
}

cantor::tresult CommonBase_Nexa::getTemplateName(cantor::char8* text, int32 capacity)
{
    return copyOut(m_templateVSTiName, text, capacity);
}

} // namespace zeno::ext
