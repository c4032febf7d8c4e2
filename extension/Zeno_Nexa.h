#pragma once
// The extension service the host creates once. This part keeps the host's
// classes for the module, runs in the host's idle callback, receives what the
// remote devices post on the receiving channel and dispatches it; the handlers
// record what they were handed (ExtensionTrace) and answer the two requests
// for the program-change mode.

#include "extension/ExtensionChannel.h"
#include "extension/ExtensionTrace.h"
#include "extension/host/Host.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

namespace zeno::ext {

class Zeno_Nexa final : public plugabi::IPluginBase,
                        public cantor::IIdleHandler,
                        public IReceiver,
                        public TracingHandlers {
public:
    static plugabi::FUnknown* newInstance(void* context);

    plugabi::tresult queryInterface(const plugabi::TUID iid, void** obj) override;
    plugabi::uint32 addRef() override;
    plugabi::uint32 release() override;

    // 1 without the host's classes; else keeps them (gpHostClasses) and
    // registers for idle calls.
    plugabi::tresult initialize(plugabi::FUnknown* context) override;
    // 1 when the host does not allow it yet; else stops the receiving
    // thread, unregisters and gives the host's classes back.
    plugabi::tresult terminate() override;

    // One step per call: start receiving once a remote device exists, then
    // dispatch every queued message, then a requested program-change mode.
    void onIdle() override;

    void storeExtensionMessage(ExtMessagePtr message) override;

    void ReceiveRemoteModeOn() override;
    void ReceiveProgramChangeModeRequest() override;

    bool isReceiving() const { return m_receiveThread != nullptr; }

private:
    Zeno_Nexa();
    ~Zeno_Nexa();

    void BeginReceiveThread();
    void EndReceiveThread();
    void SendProgramChangeMode();

    std::atomic<plugabi::uint32> m_refs{1};
    ExtensionTrace m_trace;
    std::unique_ptr<ExtensionThread> m_receiveThread;
    bool m_startPending = true;
    bool m_idleRegistered = false;
    bool m_programChangeModeRequest = false;

    // "CommonBase_Nexa": the received-message queue.
    std::mutex m_lock;
    std::deque<ExtMessagePtr> m_received;
    bool m_messagesPending = false;
};

} // namespace zeno::ext
