/*
 * Checks one incoming message, parses it by its type and passes the parsed values to the matching
 * CoreMessageHandlers call. It answers whether a handler ran.
 */
#include "extension/NexaDispatch.h"

namespace zeno::ext {

namespace {

// Valid knob indices are 0..k_knobCount-1. Parsed indices are tested here so that no handler
// receives a knob outside that range.
bool isKnob(int knob)
{
    return knob >= 0 && knob < k_knobCount;
}

} // namespace

bool DispatchCoreMessage(Bytes message, CoreMessageHandlers& handlers)
{
    // Only change messages pass. One that also starts with the request head is refused, and both
    // cases answer false.
    if (!StartsWith(message, k_prmChgHead_Rcv) || StartsWith(message, k_prmReqHead_Rcv))
        return false;
    switch (ClassifyForCore(message)) {
    case CoreMessage::TemplateName: {
        auto name = ParseTemplateName(message);
        if (!name)
            return false;
        // Trailing spaces are removed, so "Piano   " becomes "Piano". An all-space name gives
        // npos, erase(0) empties it, and the empty name is still handed on.
        const auto end = name->find_last_not_of(' ');
        name->erase(end == std::string::npos ? 0 : end + 1);
        handlers.ReceiveTemplateVSTiName(*name);
        return true;
    }
    case CoreMessage::AllParamIDs: {
        const auto ids = ParseAllParamIDs(message);
        if (!ids)
            return false;
        handlers.ReceiveAllParamIDs(*ids);
        return true;
    }
    case CoreMessage::ParamID: {
        const auto one = ParseParamIDMessage(message);
        if (!one || !isKnob(one->knob))
            return false;
        handlers.ReceiveOneParamID(one->knob, one->id);
        return true;
    }
    case CoreMessage::RemoteMode: {
        const auto on = ParseRemoteMode(message);
        // Only remote mode on reaches a handler; a parsed off value answers false.
        if (!on || !*on)
            return false;
        handlers.ReceiveRemoteModeOn();
        return true;
    }
    case CoreMessage::CatchReset: {
        const auto reset = ParseCatchReset(message);
        if (!reset)
            return false;
        handlers.ReceiveCatchReset(*reset);
        return true;
    }
    case CoreMessage::KnobPosition: {
        const auto knob = ParseKnobPosition(message);
        if (!knob || !isKnob(knob->knob))
            return false;
        handlers.ReceiveSliderParamChange(knob->knob, knob->position);
        return true;
    }
    // This type has no parse step, so IsProgramChangeModeRequest checks the message whole before
    // its handler runs.
    case CoreMessage::ProgramChangeModeRequest:
        if (!IsProgramChangeModeRequest(message))
            return false;
        handlers.ReceiveProgramChangeModeRequest();
        return true;
    case CoreMessage::None:
        break;
    }
    return false;
}

} // namespace zeno::ext
