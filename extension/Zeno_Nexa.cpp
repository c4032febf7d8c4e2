/*
 * Implements the ZenoA/ZenoB extension service on top of CommonBase_Nexa. It decides whether the
 * host application qualifies and registers an "Open Browser" action. Incoming extension messages
 * are dispatched through a wrapper that traces each one before the core handles it. Name, value,
 * VSTi-name and program-change-mode messages are built here and sent to every keyboard. A
 * program-change-mode request is only flagged on arrival and answered on the next onIdle.
 */
#include "extension/Zeno_Nexa.h"

#include "extension/ModuleGlobals.h"
#include "extension/NexaDispatch.h"
#include "extension/ZenoMessages.h"
#include "extension/ZenoUseful.h"

#include <string_view>

namespace zeno::ext {

using cantor::HostRef;

namespace {

constexpr const char* kActionCategory = "ZenoA/ZenoB";
constexpr const char* kActionName = "Open Browser";

// Traces each message, then hands it to the core.
class TracedHandlers final : public CoreMessageHandlers {
public:
    // Holds references only: it lives on the stack for a single dispatch in
    // ReceiveExtensionMessage.
    TracedHandlers(TracingHandlers& trace, CoreMessageHandlers& core) : m_trace(trace), m_core(core) {}
    void ReceiveTemplateVSTiName(const std::string& name) override
    {
        m_trace.ReceiveTemplateVSTiName(name);
        m_core.ReceiveTemplateVSTiName(name);
    }
    void ReceiveAllParamIDs(const std::array<ParamID, k_knobCount>& ids) override
    {
        m_trace.ReceiveAllParamIDs(ids);
        m_core.ReceiveAllParamIDs(ids);
    }
    void ReceiveOneParamID(int knob, const ParamID& id) override
    {
        m_trace.ReceiveOneParamID(knob, id);
        m_core.ReceiveOneParamID(knob, id);
    }
    void ReceiveRemoteModeOn() override
    {
        m_trace.ReceiveRemoteModeOn();
        m_core.ReceiveRemoteModeOn();
    }
    void ReceiveCatchReset(const CatchReset& reset) override
    {
        m_trace.ReceiveCatchReset(reset);
        m_core.ReceiveCatchReset(reset);
    }
    void ReceiveSliderParamChange(int knob, int position) override
    {
        m_trace.ReceiveSliderParamChange(knob, position);
        m_core.ReceiveSliderParamChange(knob, position);
    }
    void ReceiveProgramChangeModeRequest() override
    {
        m_trace.ReceiveProgramChangeModeRequest();
        m_core.ReceiveProgramChangeModeRequest();
    }

private:
    TracingHandlers& m_trace;
    CoreMessageHandlers& m_core;
};

} // namespace

plugabi::FUnknown* Zeno_Nexa::newInstance(void*)
{
    return static_cast<plugabi::IPluginBase*>(new Zeno_Nexa());
}

// m_trace is declared before m_tracing, so it exists before the lambda can write lines to it.
Zeno_Nexa::Zeno_Nexa() : m_tracing([this](const std::string& line) { m_trace.line(line); }) {}

Zeno_Nexa::~Zeno_Nexa() = default;

bool Zeno_Nexa::IsTargetDAW(plugabi::FUnknown* context)
{
    auto app = HostRef<cantor::IHostApplicationW>::query(context);
    if (!app)
        return false;
    DAWInfo info;
    info.analyzeDAWInfo(app.get());
    // Name index 1 is always rejected. Index 6 needs compareVersion to be at least zero against
    // 5.5. Any other index needs a major version above 5, so 5.9 fails and 6.0 passes.
    if (!info.isAllInfoAnalyzed() || info.nameIndex() == 1)
        return false;
    if (info.nameIndex() == 6)
        return info.compareVersion(5, 5, -1) >= 0;
    return info.major() > 5;
}

void Zeno_Nexa::onIdle()
{
    CommonBase_Nexa::onIdle();
    if (m_programChangeModeRequest) {
        // The flag is cleared before the message is sent, so each request produces one reply.
        m_programChangeModeRequest = false;
        SendProgramChangeMode();
    }
}

void Zeno_Nexa::ReceiveExtensionMessage(const ExtMessage& message)
{
    TracedHandlers handlers(m_tracing, *this);
    DispatchCoreMessage(message, handlers);
}

void Zeno_Nexa::ReceiveRemoteModeOn()
{
    // The current mode is sent before m_remoteModeOn is set.
    SendProgramChangeMode();
    m_remoteModeOn = true;
}

void Zeno_Nexa::ReceiveProgramChangeModeRequest()
{
    m_programChangeModeRequest = true;
}

void Zeno_Nexa::AddActions()
{
    auto actions = HostRef<cantor::IActionManager>::service(host());
    // Does nothing without an action manager or when already added, so repeated calls register
    // only once.
    if (!actions || m_actionsAdded)
        return;
    actions->registerHandler(this);
    actions->declareAction(kActionCategory, kActionName);
    m_actionsAdded = true;
}

void Zeno_Nexa::RemoveActions()
{
    if (!m_actionsAdded)
        return;
    if (auto actions = HostRef<cantor::IActionManager>::service(host())) {
        actions->removeAction(kActionCategory, kActionName);
        actions->unregisterHandler(this);
    }
    // The flag is cleared even when the manager is gone, so a later AddActions can register again.
    m_actionsAdded = false;
}

cantor::tresult Zeno_Nexa::handleAction(cantor::FIDString category, cantor::FIDString name, cantor::TBool checkOnly)
{
    // Names are compared by content, and null strings are rejected.
    if (!category || std::string_view(category) != kActionCategory || !name || std::string_view(name) != kActionName)
        return cantor::kResultFalse;
    if (checkOnly)
        return cantor::kResultOk;
    auto actions = HostRef<cantor::IActionManager>::service(host());
    if (!actions)
        return cantor::kResultOk;
    // An instrument or MIDI track with an instrument opens the preset browser; every other case
    // opens the track preset browser.
    const bool instrumentTrack =
        m_instrument && (Useful::isInstrumentTrack(m_selectedChannel) || Useful::isMIDITrack(m_selectedChannel));
    if (instrumentTrack)
        actions->performAction("Preset", "Open Browser");
    else
        actions->performAction("Project", "Track Preset: Open Browser");
    return cantor::kResultOk;
}

ParameterController::CatchInfo Zeno_Nexa::GetCatchPosition(int knob) const
{
    // Expects knob within 0…k_knobCount-1; SendOneParamValue checks the range before calling.
    const KnobSlot& slot = m_slots[std::size_t(knob)];
    return slot.controller.GetCatchInfo(slot.lastPosition);
}

void Zeno_Nexa::SendOneParamName(int knob)
{
    if (knob < 0 || knob >= k_knobCount)
        return;
    // The name comes from the knob's owner slot. Knob 4 owned by slot 2 sends slot 2's name under
    // knob number 4.
    const KnobSlot& owner = m_slots[std::size_t(m_slots[std::size_t(knob)].owner)];
    if (auto message = BuildParamNameMessage(knob, owner.name))
        sendToAll(*message);
}

void Zeno_Nexa::SendOneParamValue(int knob)
{
    if (knob < 0 || knob >= k_knobCount)
        return;
    const auto catchInfo = GetCatchPosition(knob);
    if (auto message = BuildParamValueMessage(knob, AddParamValueToMessage(knob), catchInfo.flag, catchInfo.position))
        sendToAll(*message);
}

void Zeno_Nexa::SendAllParamNames()
{
    for (int k = 0; k < k_knobCount; ++k)
        SendOneParamName(k);
}

void Zeno_Nexa::SendAllParamValues()
{
    for (int k = 0; k < k_knobCount; ++k)
        SendOneParamValue(k);
}

void Zeno_Nexa::SendVSTiName(const std::string& name)
{
    // An empty name sends nothing.
    if (name.empty())
        return;
    sendToAll(BuildVstiNameMessage(name));
}

void Zeno_Nexa::SendProgramChangeMode()
{
    // The mode flag is true only on a MIDI track with no instrument.
    sendToAll(BuildPcModeMessage(Useful::isMIDITrack(m_selectedChannel) && m_instrument == nullptr));
}

} // namespace zeno::ext
