/*
 * Declares CommonBase_Nexa, an abstract core that a subclass for one host completes by supplying
 * the host check, message reception, action setup and every send to the keyboard through its pure
 * virtual hooks. The class is at once a plugin base, idle handler, project listener and dependent
 * of host objects. It takes checked keyboard messages through the CoreMessageHandlers calls. Its
 * state centres on m_slots, one KnobSlot per knob, together with the selected channel, its
 * instrument and the host values watched around them. Incoming messages wait in m_received under
 * m_lock, and m_newHost switches how the instrument of a channel is found.
 */
#pragma once
// The extension core: follows the channel the user selects in the host and
// the instrument on it, tells the keyboard the instrument's name, binds the
// twelve knobs to the host parameters the keyboard's template names, shows
// their names and values and applies knob movements with the pick-up rule.
// Everything runs in the host's idle callback on its main thread; one thread
// only moves incoming messages into the locked queue.

#include "extension/ElapsedTimeChecker.h"
#include "extension/ExtensionChannel.h"
#include "extension/KnobBindingReport.h"
#include "extension/NexaDispatch.h"
#include "extension/ParameterController.h"
#include "extension/SelectedNotification.h"
#include "extension/ZenoHostUseful.h"
#include "extension/host/Host.h"

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace zeno::ext {

// Names GetVSTiName returns in place of an instrument's. It picks one by track type when the
// channel has no instrument, and returns Other Track when a known instrument's name text cannot be
// used.
inline constexpr const char* kTrackName_Audio = "Audio Track";
inline constexpr const char* kTrackName_MIDI = "MIDI Track";
inline constexpr const char* kTrackName_Other = "Other Track";
inline constexpr const char* kGenericTemplate = "Generic";
inline constexpr const char* kParamName_NotFound = "*Not Found";
inline constexpr const char* kParamName_NoAssign = "*No Assign";
inline constexpr const char* kParamName_Volume = "Volume";
inline constexpr const char* kParamName_Pan = "Pan Left-Right";
// How long the core waits for the keyboard's template name before it asks
// once more, and after that before it gives up on the answer.
inline constexpr std::int64_t kTemplateAnswerTimeoutMs = 2000;
inline constexpr std::int64_t kAssignmentDelayMs = 100;
inline constexpr std::int64_t kUntouchDelayMs = 2000;
// Bits 0 to 11 are set, one per knob, so this mask covers all twelve knobs.
inline constexpr unsigned kAllKnobs = 0xFFF;

// A default slot is unbound: kind NotAssigned, id 0, an empty name and lastPosition -1.
struct KnobSlot {
    ParamKind kind = ParamKind::NotAssigned;
    std::uint32_t id = 0;
    ParameterController2 controller;
    cantor::HostRef<cantor::IValue> destination; // a quick control's target
    std::string name;
    int lastPosition = -1;
    int owner = 0;
};

// Abstract: the pure virtual hooks below must come from a subclass for one host, and only such
// subclasses can construct it.
class CommonBase_Nexa : public plugabi::IPluginBase,
                        public cantor::IIdleHandler,
                        public cantor::IProjectNotification,
                        public cantor::IActionHandler,
                        public cantor::IDependent,
                        public IKnobBindingReport,
                        public IReceiver,
                        public VSelectedNotification,
                        public CoreMessageHandlers {
public:
    // The reference count in m_refs starts at one, so a new object already holds one reference.
    plugabi::tresult queryInterface(const plugabi::TUID iid, void** obj) override;
    plugabi::uint32 addRef() override;
    plugabi::uint32 release() override;

    plugabi::tresult initialize(plugabi::FUnknown* context) override;
    plugabi::tresult terminate() override;
    void onIdle() override;
    void update(cantor::FUnknown* object, cantor::int32 message) override;
    void projectActivated(cantor::IProject* project) override;
    void projectDeactivated(cantor::IProject* project) override;
    void projectAdded(cantor::IProject*) override {}
    void projectRemoved(cantor::IProject* project) override;
    cantor::tresult canProjectClose(cantor::IProject*) override { return cantor::kResultOk; }
    void storeExtensionMessage(ExtMessagePtr message) override;

    // IKnobBindingReport
    cantor::int32 countKnobs() override { return k_knobCount; }
    cantor::tresult getKnobBinding(cantor::int32 knob, KnobBinding* binding) override;
    cantor::ITrack2* getSelectedTrack() override { return m_selectedTrack; }
    cantor::IDevice* getSelectedChannel() override { return m_selectedChannel; }
    cantor::tresult getInstrumentName(cantor::char8* text, cantor::int32 capacity) override;
    cantor::tresult getTemplateName(cantor::char8* text, cantor::int32 capacity) override;

    // Message handlers (the dispatch has checked each message whole).
    void ReceiveTemplateVSTiName(const std::string& name) override;
    void ReceiveAllParamIDs(const std::array<ParamID, k_knobCount>& ids) override;
    void ReceiveOneParamID(int knob, const ParamID& id) override;
    void ReceiveCatchReset(const CatchReset& reset) override;
    void ReceiveSliderParamChange(int knob, int position) override;

    // True exactly while m_receiveThread owns a thread object.
    bool isReceiving() const { return m_receiveThread != nullptr; }
    // No bounds check here: knob must lie in 0..k_knobCount-1. The dispatch rejects other indices
    // before they reach a handler.
    const KnobSlot& slot(int knob) const { return m_slots[std::size_t(knob)]; }
    // m_templateNameKnown starts true, so the name counts as known until code clears it.
    bool templateNameKnown() const { return m_templateNameKnown; }

protected:
    CommonBase_Nexa();
    virtual ~CommonBase_Nexa();

    virtual bool IsTargetDAW(plugabi::FUnknown* context) = 0;
    virtual void ReceiveExtensionMessage(const ExtMessage& message) = 0;
    virtual void AddActions() = 0;
    virtual void RemoveActions() = 0;
    virtual void SendAllParamNames() = 0;
    virtual void SendAllParamValues() = 0;
    virtual void SendOneParamName(int knob) = 0;
    virtual void SendOneParamValue(int knob) = 0;
    virtual void SendVSTiName(const std::string& name) = 0;
    virtual void SendProgramChangeMode() = 0;

    // Idle steps.
    void BeginReceiveThread();
    void EndReceiveThread();
    bool StartProjectMonitoring();
    void RespondToTrackSelectionChange();
    void RespondToVSTiChange();
    bool CheckTemplateAnswerTimeout();

    // Instrument of the selected channel.
    cantor::IDevice* GetVSTi();
    cantor::IDevice* GetVSTiFromMIDIOutput();
    cantor::IDevice* findProjectInstrumentEntry(cantor::IDevice* channel, cantor::IDevice* instrument);
    std::string GetVSTiName();
    // Call order matters. GetVSTiFromMIDIOutput reads the value SetMIDIOutput stores, and
    // SetVSTiSlot on a new host needs m_instrument already set. GetVSTiName reads the slot that
    // SetVSTiSlot finds.
    void SetMIDIOutput();
    void SetVSTiSlot();
    void SetBayProg();
    void SetAutomationWriteOfVSTi();
    bool IsTargetTemplateSelected();

    // Knobs.
    void UpdateParameterAssignment();
    bool IsParameterAssignmentUpdatable();
    void SearchAndAssignParameter(int knob, bool free);
    void SearchAndAssignTrackParameter(int knob, int type, int mode);
    void AddParameterToUpdateHandler(int knob);
    std::string GetQuickControlAssignedParamName(int index, cantor::IValue* destination);
    std::string AddParamValueToMessage(int knob);
    std::string GetValueStringFromFloatValue(int knob);
    void SendBlankMessage();
    void ChangeParameters();
    void UpdateParameterInfo(cantor::FUnknown* object, cantor::int32 message);
    void UpdateSliderParameterInfo(int knob, cantor::FUnknown* object);
    void SendQuickControlParamName(int knob);
    bool UpdateKestrelOneParamNames();
    void InitializeParameterInfo(int knob, bool untouch);
    void InitializeInfo(int level, bool untouch);
    void afterAssignment(unsigned mask);
    bool StoreOneParamDataFromSysEx(int knob, const ParamID& id);

    // VSelectedNotification
    void notifySelectedDeviceDeactivated(cantor::IDevice* device) override;
    void notifySelectedTrackDeactivated(cantor::ITrack2* track) override;
    void notifySelectedTrackActivated(cantor::ITrack2* track) override;
    void notifySelectedDeviceActivated(cantor::IDevice* device) override;

    void AddSendMessage(int index, ExtMessagePtr message);
    void sendToAll(const ExtMessage& message);
    // Used in pairs: a watched value is unwatched before it is dropped, as SetMIDIOutput does with
    // the old output value.
    void watch(cantor::FUnknown* object);
    void unwatch(cantor::FUnknown* object);
    cantor::IHostClasses* host() const;
    const TimeSource* clock() const { return m_clock.get(); }

    // Indexed by knob number 0..k_knobCount-1, the same range the dispatch enforces.
    std::array<KnobSlot, k_knobCount> m_slots;
    cantor::IDevice* m_selectedChannel = nullptr;
    cantor::ITrack2* m_selectedTrack = nullptr;
    cantor::IDevice* m_previousChannel = nullptr;
    cantor::IDevice* m_instrument = nullptr;
    // Set only by SetVSTiSlot. On a new host it is the project-instruments entry; otherwise it is
    // the instrument-track slot device.
    cantor::IDevice* m_instrumentSlot = nullptr;
    // Each of these host values is adopted from the host and watched while held.
    // m_bankProgramValue exists only for KestrelOne on an old host. m_writeEnableValue is taken
    // once, since SetAutomationWriteOfVSTi returns while it is set.
    cantor::HostRef<cantor::IValue> m_bankProgramValue;
    cantor::HostRef<cantor::IValue> m_midiOutputValue;
    cantor::HostRef<cantor::IValue> m_writeEnableValue;
    std::string m_templateVSTiName;
    std::string m_announcedName;
    bool m_templateNameKnown = true;
    bool m_blankSent = false;
    bool m_remoteModeOn = false;
    bool m_assignmentPending = false;
    CElapsedTimeChecker m_assignmentTimer;
    // The wait for the keyboard's template name.
    CElapsedTimeChecker m_templateTimer;
    bool m_templateTimerRunning = false;
    bool m_templateAsked = false;
    unsigned m_sendValueMask = 0;
    bool m_paramChangePending = false;
    bool m_vstiChanged = false;
    bool m_selectionChanged = false;
    bool m_monitoringPending = false;
    bool m_startPending = true;
    // Chooses the instrument search for MIDI tracks. True finds the instrument through the VST
    // Mixer's project-instruments rack entry connected to the channel, and false parses the MIDI
    // output text. Instrument tracks use their own path either way.
    bool m_newHost = false;
    DAWInfo m_hostInfo;
    MixerMonitor m_monitor;

    // clock() hands out a borrowed pointer; m_clock keeps ownership.
    std::unique_ptr<TimeSource> m_clock;
    std::unique_ptr<ExtensionThread> m_receiveThread;
    bool m_idleRegistered = false;
    bool m_projectRegistered = false;

    // "CommonBase_Nexa": the received-message queue.
    std::mutex m_lock;
    std::deque<ExtMessagePtr> m_received;
    bool m_messagesPending = false;

private:
    std::atomic<plugabi::uint32> m_refs{1};
};

} // namespace zeno::ext
