/*
 * Builds and tears down a route's decoder, watcher and encoder over the controller and address
 * table it owns. openInput opens the data port, then the watch port, and undoes the data port if
 * the second fails. closeRoute closes every port before deleting the processors those ports feed.
 */
#include "editor/protocol/ComuRouteProvider.h"

#include "editor/memory/RemoteMemAPI.h"
#include "editor/protocol/ConnectionWatcher.h"
#include "editor/protocol/MessageDecoder.h"
#include "editor/protocol/MessageEncoder.h"

// m_table is declared before m_controller, so it exists when the controller takes its address.
ComuRouteProvider::ComuRouteProvider(int watchPeriodMs, zeno::Clock* clock)
    : m_controller(std::make_unique<ComuController>(&m_table)), m_watchPeriodMs(watchPeriodMs),
      m_clock(clock ? *clock : zeno::Clock::steady())
{
}

ComuRouteProvider::~ComuRouteProvider()
{
    // Runs before the controller goes, since closeRoute calls into it.
    closeRoute();
    m_controller.reset();
}

DecoderLink* ComuRouteProvider::openInput(RemoteMemAPI& api, int watchInput, int dataInput)
{
    // One input pair per route: a second call returns null until closeRoute.
    if (m_decoder || m_watcher)
        return nullptr;
    auto decoder = std::make_unique<MessageDecoder>(&m_table, api.rxModelId(), dataInput, &api,
                                                    MessageDecoder::kFilterType, m_clock);
    auto watcher = std::make_unique<ConnectionWatcher>(watchInput, &api, ConnectionWatcher::kFilterType,
                                                       m_watchPeriodMs, m_clock);
    const auto dataPort = static_cast<ComuController::DWORD>(dataInput);
    // Noted before opening, so a failure below releases the data port only if this call opened it.
    const bool dataWasOpen = m_controller->isPortActive(0, dataPort);
    if (!m_controller->setMessageProcessorAndOpenPort(decoder.get()))
        return nullptr;
    if (!m_controller->setMessageProcessorAndOpenPort(watcher.get())) {
        // Close what this call opened before its consumer goes away.
        if (!dataWasOpen)
            m_controller->releasePort(0, dataPort);
        return nullptr;
    }
    // Kept only once both ports are open; on any earlier return the unique_ptrs delete them.
    m_decoder = std::move(decoder);
    m_watcher = std::move(watcher);
    return m_decoder.get();
}

EncoderLink* ComuRouteProvider::openOutput(RemoteMemAPI& api, int output)
{
    if (m_encoder)
        return nullptr;
    auto encoder = std::make_unique<MessageEncoder>(api.txModelId(), m_table, *m_controller, output, &api, m_clock);
    // On failure the encoder is deleted here and m_encoder stays empty.
    if (!m_controller->requestPort(1, static_cast<ComuController::DWORD>(output), 0, nullptr))
        return nullptr;
    m_encoder = std::move(encoder);
    return m_encoder.get();
}

void ComuRouteProvider::closeRoute()
{
    m_encoder.reset();
    // Closing the inputs stops their pumps, so no Process call is running
    // when decoder and watcher go.
    m_controller->CloseAllOpendPortAndDeleteAllTransporters();
    m_decoder.reset();
    m_watcher.reset();
}

QStringList ComuRouteProvider::getInputPortList()
{
    return m_controller->getInputPortList();
}

QStringList ComuRouteProvider::getOutputPortList()
{
    return m_controller->getOutputPortList();
}
