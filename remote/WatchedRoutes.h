#pragma once
// The editor's routes to the keyboard (encoder, decoder and connection
// watcher on the route manager), with every message sent on the output and
// every message arriving on the data input shown to a TransferTally first.

#include "editor/memory/ComuLink.h"
#include "shared/clock/Clock.h"

#include <memory>

class ComuController;
class ConnectionWatcher;
class MessageDecoder;
class MessageEncoder;
class MessageProcessor;
class SysExParamChangeAddressTransTable;

namespace remote {

class TransferTally;

class WatchedRoutes : public RouteProvider {
public:
    WatchedRoutes(TransferTally& tally, int watchPeriodMs, zeno::Clock& clock);
    ~WatchedRoutes() override;

    DecoderLink* openInput(RemoteMemAPI& api, int watchInput, int dataInput) override;
    EncoderLink* openOutput(RemoteMemAPI& api, int output) override;
    void closeRoute() override;
    QStringList getInputPortList() override;
    QStringList getOutputPortList() override;

private:
    TransferTally& m_tally;
    std::unique_ptr<SysExParamChangeAddressTransTable> m_table;
    std::unique_ptr<ComuController> m_controller;
    int m_watchPeriodMs;
    zeno::Clock& m_clock;
    std::unique_ptr<MessageEncoder> m_encoder;
    std::unique_ptr<MessageDecoder> m_decoder;
    std::unique_ptr<MessageProcessor> m_dataInput; // the decoder behind the tally
    std::unique_ptr<ConnectionWatcher> m_watcher;
};

} // namespace remote
