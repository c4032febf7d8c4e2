#include "extension/Zeno_Nexa.h"

#include "extension/ModuleGlobals.h"
#include "extension/NexaDispatch.h"
#include "extension/ZenoMessages.h"

namespace zeno::ext {

using cantor::HostRef;

plugabi::FUnknown* Zeno_Nexa::newInstance(void*)
{
    return static_cast<plugabi::IPluginBase*>(new Zeno_Nexa());
}

Zeno_Nexa::Zeno_Nexa() : TracingHandlers([this](const std::string& line) { m_trace.line(line); }) {}

Zeno_Nexa::~Zeno_Nexa()
{
    EndReceiveThread();
}

plugabi::tresult Zeno_Nexa::queryInterface(const plugabi::TUID iid, void** obj)
{
    if (obj == nullptr)
        return plugabi::kInvalidArgument;
    if (plugabi::kFUnknownIID.Equals(iid) || plugabi::kIPluginBaseIID.Equals(iid)) {
        addRef();
        *obj = static_cast<plugabi::IPluginBase*>(this);
        return plugabi::kResultOk;
    }
    if (cantor::IIdleHandler::iid.Equals(iid)) {
        addRef();
        *obj = static_cast<cantor::IIdleHandler*>(this);
        return plugabi::kResultOk;
    }
    *obj = nullptr;
    return plugabi::kNoInterface;
}

plugabi::uint32 Zeno_Nexa::addRef()
{
    return ++m_refs;
}

plugabi::uint32 Zeno_Nexa::release()
{
    const plugabi::uint32 left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

plugabi::tresult Zeno_Nexa::initialize(plugabi::FUnknown* context)
{
    if (gpHostClasses.load() != nullptr)
        return plugabi::kResultFalse; // one extension service per module
    auto host = HostRef<cantor::IHostClasses>::query(context);
    if (!host)
        return plugabi::kResultFalse;
    gpHostClasses = host.detach();
    if (auto platform = HostRef<cantor::IPlatform>::service(gpHostClasses.load()))
        m_idleRegistered = platform->registerIdleHandler(this) == plugabi::kResultOk;
    return plugabi::kResultOk;
}

plugabi::tresult Zeno_Nexa::terminate()
{
    cantor::IHostClasses* host = gpHostClasses.load();
    if (auto platform2 = HostRef<cantor::IPlatform2>::service(host))
        if (!platform2->isTerminationAllowed())
            return plugabi::kResultFalse;
    EndReceiveThread();
    if (m_idleRegistered)
        if (auto platform = HostRef<cantor::IPlatform>::service(host))
            platform->unregisterIdleHandler(this);
    m_idleRegistered = false;
    if (host != nullptr && gpHostClasses.compare_exchange_strong(host, nullptr))
        host->release();
    return plugabi::kResultOk;
}

void Zeno_Nexa::onIdle()
{
    if (m_startPending) {
        if (gbRemoteDeviceAdded) {
            BeginReceiveThread();
            m_startPending = false;
        }
    } else {
        std::deque<ExtMessagePtr> messages;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_messagesPending) {
                messages.swap(m_received);
                m_messagesPending = false;
            }
        }
        for (const auto& message : messages)
            DispatchCoreMessage(*message, *this);
    }
    if (m_programChangeModeRequest) {
        m_programChangeModeRequest = false;
        SendProgramChangeMode();
    }
}

void Zeno_Nexa::storeExtensionMessage(ExtMessagePtr message)
{
    if (!message)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_received.push_back(std::move(message));
    m_messagesPending = true;
}

void Zeno_Nexa::ReceiveRemoteModeOn()
{
    TracingHandlers::ReceiveRemoteModeOn();
    SendProgramChangeMode();
}

void Zeno_Nexa::ReceiveProgramChangeModeRequest()
{
    TracingHandlers::ReceiveProgramChangeModeRequest();
    m_programChangeModeRequest = true;
}

void Zeno_Nexa::SendProgramChangeMode()
{
    // Nothing is selected yet at this stage, so never "MIDI track without
    // instrument".
    const ExtMessage message = BuildPcModeMessage(false);
    gSysExSending.forEach([&](int, CNfunction& channel) { channel.post(std::make_unique<ExtMessage>(message)); });
}

void Zeno_Nexa::BeginReceiveThread()
{
    if (m_receiveThread)
        return;
    gSysExReceiving.setQuit(false);
    m_receiveThread = std::make_unique<ExtensionThread>(this, nullptr, gSysExReceiving);
    m_receiveThread->start();
}

void Zeno_Nexa::EndReceiveThread()
{
    if (!m_receiveThread)
        return;
    m_receiveThread->stop();
    m_receiveThread.reset();
}

} // namespace zeno::ext
