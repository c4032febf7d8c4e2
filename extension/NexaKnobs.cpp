// The core's knobs: binding each to the host parameter its identifier names,
// their name and value texts, knob movements and host value changes.
#include "extension/NexaCore.h"

#include "extension/ParameterFinder.h"
#include "extension/ZenoUseful.h"

#include <cstdio>
#include <cstring>

namespace zeno::ext {

using cantor::HostRef;
using cantor::IDevice;
using cantor::int32;

namespace {

bool isQuickControl(std::uint32_t id)
{
    return id >= k_trackParam_quickControlFirst && id <= k_trackParam_quickControlLast;
}

} // namespace

// ---- Identifiers ---------------------------------------------------------------

bool CommonBase_Nexa::StoreOneParamDataFromSysEx(int knob, const ParamID& id)
{
    if (knob < 0 || knob >= k_knobCount)
        return false;
    KnobSlot& slot = m_slots[std::size_t(knob)];
    slot.kind = id.kind;
    slot.id = id.kind == ParamKind::NotAssigned ? 0 : id.id;
    return true;
}

void CommonBase_Nexa::afterAssignment(unsigned mask)
{
    m_sendValueMask |= mask;
    for (const auto& slot : m_slots)
        if (slot.controller.IsValid() || !slot.name.empty()) {
            m_blankSent = false;
            break;
        }
}

// The dispatch hands over only a message it has read whole, F7 included, so
// a damaged one never reaches the identifiers the next assignment reuses.
void CommonBase_Nexa::ReceiveAllParamIDs(const std::array<ParamID, k_knobCount>& ids)
{
    for (int k = 0; k < k_knobCount; ++k)
        StoreOneParamDataFromSysEx(k, ids[std::size_t(k)]);
    UpdateParameterAssignment();
    SendAllParamNames();
    afterAssignment(kAllKnobs);
}

void CommonBase_Nexa::ReceiveOneParamID(int knob, const ParamID& id)
{
    if (!StoreOneParamDataFromSysEx(knob, id))
        return;
    UpdateParameterAssignment();
    SendOneParamName(knob);
    afterAssignment(1u << knob);
}

// ---- Assignment ------------------------------------------------------------------

bool CommonBase_Nexa::IsParameterAssignmentUpdatable()
{
    const bool channelFollowed = (m_selectedChannel && m_selectedChannel == selectedChannelObject()) ||
                                 m_previousChannel != nullptr;
    return channelFollowed && m_instrument == GetVSTi() &&
           (IsTargetTemplateSelected() || m_templateVSTiName == kGenericTemplate);
}

void CommonBase_Nexa::UpdateParameterAssignment()
{
    InitializeInfo(4, true);
    m_assignmentPending = false;
    if (!IsParameterAssignmentUpdatable()) {
        SendBlankMessage();
        return;
    }
    for (int i = 0; i < k_knobCount; ++i) {
        KnobSlot& slot = m_slots[std::size_t(i)];
        for (int j = i + 1; j < k_knobCount; ++j) {
            KnobSlot& later = m_slots[std::size_t(j)];
            if (later.kind == slot.kind && later.id == slot.id)
                later.owner = i;
        }
        SearchAndAssignParameter(i, false);
        AddParameterToUpdateHandler(i);
        slot.controller.DecideDirectionToBeCaught(slot.lastPosition);
    }
}

void CommonBase_Nexa::SearchAndAssignParameter(int knob, bool free)
{
    KnobSlot& slot = m_slots[std::size_t(knob)];
    const int mode = free ? ParameterController::kFree : ParameterController::kUndecided;
    switch (slot.kind) {
    case ParamKind::Instrument: {
        std::u16string name;
        auto value = ParameterFinder::getParameter(m_instrument, int32(slot.id), &name);
        if (value) {
            slot.controller.SetValueObject(value.detach(), ParameterController::kTypeAbsolute, std::uint8_t(mode));
            slot.name = Useful::getCString(name);
        }
        break;
    }
    case ParamKind::Track:
        SearchAndAssignTrackParameter(knob, ParameterController::kTypeAbsolute, mode);
        break;
    case ParamKind::NotAssigned:
        slot.name = kParamName_NoAssign;
        break;
    }
    if (slot.name != kParamName_NoAssign && !slot.controller.IsValid()) {
        const bool eqOnMidi = slot.kind == ParamKind::Track && slot.id >= k_trackParam_eqFirst &&
                              slot.id <= k_trackParam_eqLast && Useful::isMIDITrack(m_selectedChannel);
        slot.name = eqOnMidi ? std::string{} : std::string(kParamName_NotFound);
    }
}

void CommonBase_Nexa::SearchAndAssignTrackParameter(int knob, int type, int mode)
{
    if (type < 0 || type > 4 || mode < 0 || mode > 4)
        return;
    KnobSlot& slot = m_slots[std::size_t(knob)];
    HostRef<cantor::IValue> value;
    if (slot.id == k_trackParam_pan) {
        slot.name = kParamName_Pan;
        value = ParameterFinder::getTrackParameter(m_selectedChannel, ParameterFinder::kPan);
    } else if (slot.id == k_trackParam_volume) {
        slot.name = kParamName_Volume;
        value = ParameterFinder::getTrackParameter(m_selectedChannel, ParameterFinder::kVolume);
    } else if (isQuickControl(slot.id) && m_selectedChannel) {
        const int n = int(slot.id);
        value = ParameterFinder::getTrackParameter(m_selectedChannel, n + 3);
        slot.destination = ParameterFinder::getTrackParameter(m_selectedChannel, n + 11);
        slot.name = GetQuickControlAssignedParamName(n - 1, slot.destination.get());
    }
    if (value)
        slot.controller.SetValueObject(value.detach(), std::uint8_t(type), std::uint8_t(mode));
}

std::string CommonBase_Nexa::GetQuickControlAssignedParamName(int index, cantor::IValue* destination)
{
    if (!destination)
        return {};
    std::u16string target = Useful::getValueString(destination);
    StrConv::ConvertQCParamNameToEnglish(host(), target);
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "Q%d:", index + 1);
    return prefix + Useful::getCString(target);
}

void CommonBase_Nexa::AddParameterToUpdateHandler(int knob)
{
    KnobSlot& slot = m_slots[std::size_t(knob)];
    if (slot.owner != knob)
        return;
    slot.controller.AddDependent(host(), this);
    if (slot.destination)
        watch(slot.destination.get());
}

void CommonBase_Nexa::InitializeParameterInfo(int knob, bool untouch)
{
    KnobSlot& slot = m_slots[std::size_t(knob)];
    if (untouch)
        slot.controller.Untouch();
    if (slot.owner == knob)
        slot.controller.RemoveDependent(host(), this);
    slot.controller.Initialize();
    if (slot.destination) {
        if (slot.owner == knob)
            unwatch(slot.destination.get());
        slot.destination.reset();
    }
    slot.name.clear();
    slot.owner = knob;
}

// ---- Display -----------------------------------------------------------------------

std::string CommonBase_Nexa::GetValueStringFromFloatValue(int knob)
{
    const KnobSlot& owner = m_slots[std::size_t(m_slots[std::size_t(knob)].owner)];
    // A quick control without a target shows no number.
    if (owner.name.size() == 3 && owner.name[0] == 'Q' && owner.name[2] == ':')
        return {};
    double normalized = 0;
    if (!owner.controller.GetFloatValue(normalized, true))
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "(%.3f)", normalized);
    return text;
}

std::string CommonBase_Nexa::AddParamValueToMessage(int knob)
{
    const KnobSlot& owner = m_slots[std::size_t(m_slots[std::size_t(knob)].owner)];
    std::u16string text = Useful::getValueString(owner.controller.GetValueObject());
    if (text.empty())
        text = Useful::getTString(GetValueStringFromFloatValue(knob));
    StrConv::ConvertValueStringToEnglish(host(), text);
    return Useful::getCString(text);
}

void CommonBase_Nexa::SendBlankMessage()
{
    if (m_blankSent)
        return;
    InitializeInfo(4, true);
    SendAllParamNames();
    SendAllParamValues();
    m_blankSent = true;
}

void CommonBase_Nexa::AddSendMessage(int index, ExtMessagePtr message)
{
    gSysExSending.post(index, std::move(message));
}

void CommonBase_Nexa::sendToAll(const ExtMessage& message)
{
    gSysExSending.forEach([&](int, CNfunction& channel) { channel.post(std::make_unique<ExtMessage>(message)); });
}

// ---- Knob movements and host changes ------------------------------------------------

void CommonBase_Nexa::ReceiveSliderParamChange(int knob, int position)
{
    if (knob < 0 || knob >= k_knobCount || position < 0 || position > 127)
        return;
    KnobSlot& slot = m_slots[std::size_t(knob)];
    const int previous = slot.lastPosition;
    slot.lastPosition = position;
    if ((previous < 0 || previous == position) && !slot.controller.IsControllable()) {
        slot.controller.DecideDirectionToBeCaught(position);
        return;
    }
    if (slot.controller.IsValid()) {
        slot.controller.AddControllerVariation(position);
        m_paramChangePending = true;
    }
}

void CommonBase_Nexa::ChangeParameters()
{
    for (int k = 0; k < k_knobCount; ++k) {
        ParameterController2& controller = m_slots[std::size_t(k)].controller;
        if (controller.IsReadyToChangeValue()) {
            const auto before = controller.GetControlState();
            controller.ChangeParameterOnIdle(clock(), true);
            if (before < ParameterController::kCaught && controller.GetControlState() >= ParameterController::kCaught)
                SendOneParamValue(k);
        } else if (controller.IsTouched()) {
            controller.UntouchOnIdle(clock(), kUntouchDelayMs);
        }
    }
}

void CommonBase_Nexa::UpdateParameterInfo(cantor::FUnknown* object, int32 message)
{
    if (message != kChanged)
        return;
    for (int i = 0; i < k_knobCount; ++i)
        UpdateSliderParameterInfo(i, object);
}

void CommonBase_Nexa::UpdateSliderParameterInfo(int knob, cantor::FUnknown* object)
{
    KnobSlot& slot = m_slots[std::size_t(knob)];
    if (slot.owner != knob || !object)
        return;
    cantor::IValue2* value = slot.controller.GetValueObject();
    const bool isValue = value && object == static_cast<cantor::FUnknown*>(value);
    const bool isDestination = slot.destination && object == static_cast<cantor::FUnknown*>(slot.destination.get());
    if (!isValue && !isDestination)
        return;
    for (int j = knob; j < k_knobCount; ++j) {
        KnobSlot& owned = m_slots[std::size_t(j)];
        if (owned.owner != knob)
            continue;
        if (isValue) {
            owned.controller.ResetCatchAfterOutsideChange();
            if (!owned.controller.IsControllable())
                owned.controller.DecideDirectionToBeCaught(owned.lastPosition);
            SendOneParamValue(j);
        } else {
            SendQuickControlParamName(j);
        }
    }
}

void CommonBase_Nexa::SendQuickControlParamName(int knob)
{
    KnobSlot& slot = m_slots[std::size_t(knob)];
    KnobSlot& owner = m_slots[std::size_t(slot.owner)];
    std::u16string target = Useful::getValueString(owner.destination.get());
    StrConv::ConvertQCParamNameToEnglish(host(), target);
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "Q%u:", unsigned(owner.id));
    slot.name = prefix + Useful::getCString(target);
    if (slot.owner != knob)
        owner.name = slot.name;
    SendOneParamName(knob);
}

bool CommonBase_Nexa::UpdateKestrelOneParamNames()
{
    if (m_newHost || !m_instrument)
        return false;
    char16_t buffer[cantor::kMaxTextLength + 1] = {};
    if (m_instrument->getDisplayName(buffer, cantor::kMaxTextLength + 1) != cantor::kResultOk ||
        Useful::getCString(buffer) != "KestrelOne")
        return false;
    IDevice* parameters = ParameterFinder::getDeviceObject(host(), m_instrument, "0");
    bool changed = false;
    for (auto& slot : m_slots) {
        cantor::IValue2* value = slot.controller.GetValueObject();
        if (!value || Useful::getIDeviceFromIValue(value) == nullptr)
            continue;
        auto own = HostRef<cantor::IValue>::adopt(m_instrument->getValueByTag(value->getTag()));
        auto inParameters = parameters ? HostRef<cantor::IValue>::adopt(parameters->getValueByTag(value->getTag()))
                                       : HostRef<cantor::IValue>{};
        if (!own && !inParameters)
            continue;
        const std::string name = Useful::getCString(ParameterFinder::valueDisplayName(parameters, value->getTag()));
        if (name != slot.name) {
            slot.name = name;
            changed = true;
        }
    }
    return changed;
}

void CommonBase_Nexa::ReceiveCatchReset(const CatchReset& reset)
{
    for (int i = 0; i < 4; ++i) {
        const int k = reset.group * 4 + i;
        const int p = reset.positions[std::size_t(i)];
        if (k < 0 || k >= k_knobCount || p < 0 || p >= 128)
            continue;
        KnobSlot& slot = m_slots[std::size_t(k)];
        slot.controller.SetControlState(ParameterController::kUndecided);
        slot.lastPosition = p;
        if (slot.controller.IsValid()) {
            slot.controller.DecideDirectionToBeCaught(p);
            m_paramChangePending = true;
            m_sendValueMask |= 1u << k;
        }
    }
}

// ---- Report ------------------------------------------------------------------------

cantor::tresult CommonBase_Nexa::getKnobBinding(int32 knob, KnobBinding* binding)
{
    if (!binding || knob < 0 || knob >= k_knobCount)
        return cantor::kInvalidArgument;
    *binding = KnobBinding{};
    const KnobSlot& slot = m_slots[std::size_t(knob)];
    const KnobSlot& owner = m_slots[std::size_t(slot.owner)];
    const std::string id = FormatParamID(ParamID{slot.kind, slot.id});
    std::snprintf(binding->id, sizeof binding->id, "%s", id.c_str());
    std::snprintf(binding->name, sizeof binding->name, "%s", owner.name.substr(0, k_paramNameWidth).c_str());
    const std::string value = slot.controller.IsValid() || owner.controller.IsValid() ? AddParamValueToMessage(knob) : "";
    std::snprintf(binding->value, sizeof binding->value, "%s", value.substr(0, k_paramValueWidth).c_str());
    binding->bound = slot.controller.IsValid();
    binding->caught = !slot.controller.IsValid() || slot.controller.IsControllable();
    binding->position = slot.lastPosition;
    double normalized = -1;
    if (!slot.controller.GetFloatValue(normalized, true))
        normalized = -1;
    binding->normalized = normalized;
    return cantor::kResultOk;
}

} // namespace zeno::ext
