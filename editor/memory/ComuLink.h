#pragma once
// The seams between the template memory and the keyboard link.
//
// The memory API owns the routes to the keyboard, but the objects that make
// up a route (encoder, decoder, connection watcher, route manager) live in the
// protocol library, which itself builds on the memory API. These small
// interfaces keep the libraries in one direction: the memory library only
// knows what it asks of a route, and the protocol library supplies the real
// objects through a RouteProvider. Tests supply recording fakes.

#include <QString>
#include <QStringList>

#include <cstdint>

class ParamAddress;
class RemoteMemAPI;

// How a transfer recovers from a message lost on the way (the protocol
// library's AnswerLedger keeps the books).
namespace LinkRecovery {
// What a template dump that arrived did to the request it answers.
enum class DumpAnswer {
    Answered,   // whole: its request is answered
    AskedAgain, // damaged: the request went out again
    GaveUp,     // damaged, and the request has been sent as often as it may
    NotTracked, // no transfer is recovering, or nothing of ours asked for it
};
// What became of the oldest unanswered message after a quiet time.
enum class Resend { Resent, Nothing, GaveUp };
} // namespace LinkRecovery

// What the memory API asks of the transmit side of an open route
// (implemented by the protocol library's MessageEncoder).
class EncoderLink {
public:
    virtual ~EncoderLink() = default;
    virtual bool enqueueParamChange(const ParamAddress& address, int value) = 0;
    virtual bool enqueueParamChange(const ParamAddress& address, const QString& text) = 0;
    virtual bool sendMessage(bool* wasEmpty) = 0;
    virtual bool sendBulk(int bank, int templateIndex) = 0;
    virtual bool sendParamChangeOfController(int bank, int templateIndex, int knob) = 0;
    virtual bool sendHardWareDataReq(bool withEditBuffers) = 0;
    virtual bool sendEditorAllData(bool editBuffersOnly) = 0;
    virtual bool send1TemplateDataParamChange(int bank, int templateIndex) = 0;
    virtual bool sendStoreMessage() = 0;
    virtual bool enqueueStoreToFlash() = 0;
    virtual void clearTransmitQueue(bool lock) = 0;

    // Recovery of a transfer (defaults: a link that neither recovers nor
    // holds anything back). While armed, the messages that want an answer
    // are remembered until it comes, and the next dump or dump request waits
    // for the answer to the one before.
    virtual void armRecovery(bool armed) { (void)armed; }
    virtual bool recovering() { return false; }
    // False for an acknowledgement that answers no dump of ours in flight.
    virtual bool takeAcknowledge() { return true; }
    virtual LinkRecovery::DumpAnswer takeDump(int bank, int templateIndex, bool whole)
    {
        (void)bank;
        (void)templateIndex;
        (void)whole;
        return LinkRecovery::DumpAnswer::NotTracked;
    }
    // True when the parameter change answered a request of the transfer.
    virtual bool takeParamAnswer(unsigned char mid, unsigned char low)
    {
        (void)mid;
        (void)low;
        return false;
    }
    virtual bool hasUnanswered() { return false; }
    virtual LinkRecovery::Resend resendUnanswered() { return LinkRecovery::Resend::Nothing; }
    // How long the link may stay quiet before the oldest unanswered message
    // goes again, and when (on the route's clock) it is next due to go.
    static constexpr int kDefaultQuietMs = 500;
    virtual int quietMs() { return kDefaultQuietMs; }
    virtual std::int64_t resendDueMs() { return 0; }
    virtual int resends() { return 0; }
};

// What the memory API asks of the receive side: the transfer counters live in
// the decoder (implemented by the protocol library's MessageDecoder).
class DecoderLink {
public:
    virtual ~DecoderLink() = default;
    virtual void incrementTransmitedBulkCounter() = 0;
    virtual void incrementTransmitedBulkReqCounter() = 0;
    virtual void clearTransmitedBulkCounter() = 0;
    virtual void clearTransmitedBulkReqCounter() = 0;
    // A dump request went into the queue (counted like any), and later went
    // out: `kindMid` 0x60 asks for a stored template, 0x6F for an edit
    // buffer. Only that template's own dump answers a request on its way, so
    // a dump the musician sends from the keyboard meanwhile cannot stand in
    // for it. A receive side that cannot tell dumps apart only counts.
    virtual void expectBulkAnswer(unsigned char kindMid, int templateIndex)
    {
        (void)kindMid;
        (void)templateIndex;
        incrementTransmitedBulkReqCounter();
    }
    virtual void bulkRequestSent(unsigned char kindMid, int templateIndex)
    {
        (void)kindMid;
        (void)templateIndex;
    }
    // Template dumps sent and not yet acknowledged.
    virtual int unacknowledgedBulkDumps() { return 0; }
};

// The route manager together with the makers of route objects. The memory API
// owns exactly one for its lifetime; it owns the route objects it makes.
class RouteProvider {
public:
    virtual ~RouteProvider() = default;
    // Makes the decoder for dataInput and the connection watcher for
    // watchInput and opens both ports. On failure nothing is left open or
    // allocated and the result is null.
    virtual DecoderLink* openInput(RemoteMemAPI& api, int watchInput, int dataInput) = 0;
    // Makes the encoder for the output port and opens the port; null when the
    // port cannot be had (the encoder is then already gone).
    virtual EncoderLink* openOutput(RemoteMemAPI& api, int output) = 0;
    // Deletes the encoder, closes every port, then deletes decoder and watcher.
    virtual void closeRoute() = 0;
    virtual QStringList getInputPortList() = 0;
    virtual QStringList getOutputPortList() = 0;
};
