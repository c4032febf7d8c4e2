#pragma once
// How the extension core sorts the messages that reach it: only parameter
// changes from the keyboard (or the internal ones the remote devices make),
// each checked whole before a handler sees it.

#include "extension/ZenoMessages.h"

#include <array>
#include <string>

namespace zeno::ext {

class CoreMessageHandlers {
public:
    // The template's instrument name, trailing blanks removed.
    virtual void ReceiveTemplateVSTiName(const std::string& name) = 0;
    virtual void ReceiveAllParamIDs(const std::array<ParamID, k_knobCount>& ids) = 0;
    virtual void ReceiveOneParamID(int knob, const ParamID& id) = 0;
    virtual void ReceiveRemoteModeOn() = 0;
    virtual void ReceiveCatchReset(const CatchReset& reset) = 0;
    virtual void ReceiveSliderParamChange(int knob, int position) = 0;
    virtual void ReceiveProgramChangeModeRequest() = 0;

protected:
    ~CoreMessageHandlers() = default;
};

// Hands a well-formed message to its handler and answers true; anything else
// (a request, an unknown type, a knob index above 11, a remote-mode byte
// other than 1, a message of the wrong length or without its F7) is ignored
// and answers false.
bool DispatchCoreMessage(Bytes message, CoreMessageHandlers& handlers);

} // namespace zeno::ext
