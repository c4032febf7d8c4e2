#pragma once
// The extension service the host creates once, for the ZenoA/ZenoB keyboard:
// the host check, the preset-browser action, the message dispatch and the
// messages this keyboard understands. The logic is CommonBase_Nexa's. Every
// message handed to the core is also described in the diagnostic trace
// (ExtensionTrace, ZENO_EXTENSION_TRACE=FILE).

#include "extension/ExtensionTrace.h"
#include "extension/NexaCore.h"

namespace zeno::ext {

class Zeno_Nexa final : public CommonBase_Nexa {
public:
    static plugabi::FUnknown* newInstance(void* context);

    void onIdle() override;
    cantor::tresult handleAction(cantor::FIDString category, cantor::FIDString name, cantor::TBool checkOnly) override;

    void ReceiveRemoteModeOn() override;
    void ReceiveProgramChangeModeRequest() override;

    // The catch bytes of a knob's value message.
    ParameterController::CatchInfo GetCatchPosition(int knob) const;

protected:
    bool IsTargetDAW(plugabi::FUnknown* context) override;
    void ReceiveExtensionMessage(const ExtMessage& message) override;
    void AddActions() override;
    void RemoveActions() override;
    void SendAllParamNames() override;
    void SendAllParamValues() override;
    void SendOneParamName(int knob) override;
    void SendOneParamValue(int knob) override;
    void SendVSTiName(const std::string& name) override;
    void SendProgramChangeMode() override;

private:
    Zeno_Nexa();
    ~Zeno_Nexa() override;

    ExtensionTrace m_trace;
    TracingHandlers m_tracing;
    bool m_programChangeModeRequest = false;
    bool m_actionsAdded = false;
};

} // namespace zeno::ext
