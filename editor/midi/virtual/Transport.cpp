/*
 * Adapts the in-process virtual service to the transport interface. Port numbers from 1 map to
 * global endpoint index port minus 1; an input connects this object as a receiver of a source, and
 * an output keeps a destination handle that outputData sends through.
 */
#include "editor/midi/virtual/Transport.h"

#include "editor/midi/virtual/PortAccessor.h"

#include <utility>

TVirtualMIDI::TVirtualMIDI(std::shared_ptr<VirtualMIDIClient> client)
    : m_client(std::move(client))
{
}

TVirtualMIDI::~TVirtualMIDI()
{
    closeInput();
    closeOutput();
}

bool TVirtualMIDI::openInput(int port, TMIDIReaderRefConInterface* reader, int /*filterType*/)
{
    if (!m_client)
        return false;
    closeInput();
    if (port < 1)
        return false; // port - 1 must not wrap for the lowest int
    VirtualMIDIService& service = VirtualMIDIService::instance();
    const uint64_t source = service.endpointHandle(0, port - 1);
    if (!source)
        return false;
    setReader(reader);
    // The reader and pusher thread are set up before connecting, so a packet delivered at once has
    // somewhere to go; a failed connect undoes both.
    startPusherThread();
    m_connection = service.connect(source, this);
    if (!m_connection) {
        closeInput();
        return false;
    }
    return true;
}

void TVirtualMIDI::closeInput()
{
    // Disconnecting first waits for any receive in progress, so none runs once the pusher thread
    // stops.
    if (m_connection) {
        VirtualMIDIService::instance().disconnect(m_connection);
        m_connection = 0;
    }
    stopPusherThread();
}

bool TVirtualMIDI::openOutput(int port)
{
    if (!m_client)
        return false;
    closeOutput();
    if (port < 1)
        return false;
    // The handle stays with that endpoint; if it is unplugged later, sends fail instead of
    // reaching another port.
    m_destination = VirtualMIDIService::instance().endpointHandle(1, port - 1);
    return m_destination != 0;
}

void TVirtualMIDI::closeOutput()
{
    m_destination = 0;
}

bool TVirtualMIDI::outputData(int length, unsigned char* data, unsigned long status)
{
    const uint64_t destination = m_destination;
    if (!destination)
        return false;
    return sendInPieces(length, data, status, [destination](const unsigned char* bytes, int count) {
        return VirtualMIDIService::instance().send(destination, bytes, count);
    });
}

void TVirtualMIDI::receive(const unsigned char* bytes, int length, uint64_t ns)
{
    setPacketTime(ns);
    read(length, bytes);
}
