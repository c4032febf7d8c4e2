/*
 * Wraps the editor's route manager so the tally sees the traffic. A ComuController subclass
 * reports each SysEx message the output accepted, and a MessageProcessor placed in front of the
 * decoder reports the acknowledgements the decoder accepted. openInput builds the decoder, its
 * tallied input and the connection watcher; openOutput builds the encoder. Each refuses while its
 * own parts still exist. The translation table and the controller are created once per object and
 * serve every route opened through it.
 */
#include "remote/WatchedRoutes.h"

#include "remote/TransferTally.h"

#include "editor/memory/RemoteMemAPI.h"
#include "editor/protocol/ComuController.h"
#include "editor/protocol/ConnectionWatcher.h"
#include "editor/protocol/MessageDecoder.h"
#include "editor/protocol/MessageEncoder.h"
#include "editor/protocol/MessageProcessor.h"
#include "editor/protocol/SysExParamChangeAddressTransTable.h"

namespace remote {

namespace {

class TalliedController : public ComuController {
public:
    // The table stays owned by WatchedRoutes; the controller only receives its pointer.
    TalliedController(SysExParamChangeAddressTransTable* table, TransferTally& tally)
        : ComuController(table), m_tally(tally)
    {
    }
    HRESULT midiOutDispatch(MPEVENT event, int mode) override
    {
        // The message is dispatched first, so the tally can go by the result the MIDI service
        // returned.
        const HRESULT result = ComuController::midiOutDispatch(event, mode);
        // Only what the MIDI service took can have reached the keyboard.
        if (result == kSuccess && event.kind == MPEV_SYSEX && event.data && event.length > 0) {
            m_tally.noteSent(event.data, std::size_t(event.length));
        }
        return result;
    }

private:
    TransferTally& m_tally;
};

// Sees each event the decoder handles. An acknowledgement counts only when
// the decoder took it as the answer to a dump in flight (its count of
// unacknowledged dumps went down): the second acknowledgement of a dump sent
// twice confirms nothing.
class TalliedInput : public MessageProcessor {
public:
    TalliedInput(MessageDecoder& decoder, TransferTally& tally)
        : MessageProcessor(decoder.getPortID(), decoder.memAPI(), decoder.getMidiFilterType()), m_decoder(decoder),
          m_tally(tally)
    {
    }
    bool Process(tagMPEVENT& event) override
    {
        // The counter is read before and after the decoder handles the event: 3 before and 2 after
        // means the event acknowledged a dump, so it is passed to the tally.
        const int unacknowledged = m_decoder.transmitedBulkCounter();
        const bool handled = m_decoder.Process(event);
        if (event.kind == MPEV_SYSEX && event.data && event.length > 0
            && m_decoder.transmitedBulkCounter() < unacknowledged) {
            m_tally.noteReceived(event.data, std::size_t(event.length));
        }
        return handled;
    }

private:
    MessageDecoder& m_decoder;
    TransferTally& m_tally;
};

} // namespace

WatchedRoutes::WatchedRoutes(TransferTally& tally, int watchPeriodMs, zeno::Clock& clock)
    : m_tally(tally), m_table(std::make_unique<SysExParamChangeAddressTransTable>()),
      m_controller(std::make_unique<TalliedController>(m_table.get(), tally)), m_watchPeriodMs(watchPeriodMs),
      m_clock(clock)
{
}

WatchedRoutes::~WatchedRoutes()
{
    // closeRoute uses m_controller, so it must run before the controller is destroyed.
    closeRoute();
    m_controller.reset();
}

DecoderLink* WatchedRoutes::openInput(RemoteMemAPI& api, int watchInput, int dataInput)
{
    // Only one input route can be open at a time; a second call returns null until closeRoute.
    if (m_decoder || m_watcher) return nullptr;
    auto decoder =
        std::make_unique<MessageDecoder>(m_table.get(), api.rxModelId(), dataInput, &api, MessageDecoder::kFilterType,
                                         m_clock); // its activity notes are read on the run's clock
    auto input = std::make_unique<TalliedInput>(*decoder, m_tally);
    auto watcher = std::make_unique<ConnectionWatcher>(watchInput, &api, ConnectionWatcher::kFilterType,
                                                       m_watchPeriodMs, m_clock);
    const auto dataPort = static_cast<ComuController::DWORD>(dataInput);
    // The data port's state is recorded so that a failure below releases the port only if this
    // call opened it.
    const bool dataWasOpen = m_controller->isPortActive(0, dataPort);
    if (!m_controller->setMessageProcessorAndOpenPort(input.get())) return nullptr;
    if (!m_controller->setMessageProcessorAndOpenPort(watcher.get())) {
        if (!dataWasOpen) m_controller->releasePort(0, dataPort);
        return nullptr;
    }
    // The parts become members only once both ports are open; otherwise the locals are discarded
    // on return.
    m_decoder = std::move(decoder);
    m_dataInput = std::move(input);
    m_watcher = std::move(watcher);
    return m_decoder.get();
}

EncoderLink* WatchedRoutes::openOutput(RemoteMemAPI& api, int output)
{
    if (m_encoder) return nullptr;
    // The encoder is built before the port is requested; if the request fails it is discarded and
    // m_encoder stays null, so a later call can try again.
    auto encoder = std::make_unique<MessageEncoder>(api.txModelId(), *m_table, *m_controller, output, &api, m_clock);
    if (!m_controller->requestPort(1, static_cast<ComuController::DWORD>(output), 0, nullptr)) return nullptr;
    m_encoder = std::move(encoder);
    return m_encoder.get();
}

void WatchedRoutes::closeRoute()
{
    // The encoder goes first, before the ports it sends through are closed.
    m_encoder.reset();
    // Closing the inputs stops their pumps, so no Process call is running
    // when the consumers go.
    m_controller->CloseAllOpendPortAndDeleteAllTransporters();
    m_dataInput.reset();
    m_decoder.reset();
    m_watcher.reset();
}

QStringList WatchedRoutes::getInputPortList()
{
    return m_controller->getInputPortList();
}

QStringList WatchedRoutes::getOutputPortList()
{
    return m_controller->getOutputPortList();
}

} // namespace remote
