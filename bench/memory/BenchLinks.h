/*
 * Gives the memory benchmarks a route provider whose output link counts parameter changes instead
 * of sending them, and whose input link ignores the bulk counters. BenchProvider owns one
 * CountingEncoder and one NullDecoder and returns pointers to them from openInput and openOutput.
 * Every open therefore hands back the same pair, which lives as long as the provider. Every send
 * call reports success, so the memory side goes on as if each message had left.
 */
#pragma once
// A route for the memory benchmarks: what would go to the keyboard is only
// counted, so the figures are the memory side's own cost.

#include "editor/memory/ComuLink.h"

#include <QStringList>

namespace benchlinks {

struct CountingEncoder : EncoderLink {
    // Counts the change and returns the test on the new count, which is positive from the first
    // call on.
    bool enqueueParamChange(const ParamAddress&, int) override { return ++queued > 0; }
    bool enqueueParamChange(const ParamAddress&, const QString&) override { return ++queued > 0; }
    bool sendMessage(bool*) override { return true; }
    bool sendBulk(int, int) override { return true; }
    bool sendParamChangeOfController(int, int, int) override { return true; }
    bool sendHardWareDataReq(bool) override { return true; }
    bool sendEditorAllData(bool) override { return true; }
    bool send1TemplateDataParamChange(int, int) override { return true; }
    bool sendStoreMessage() override { return true; }
    bool enqueueStoreToFlash() override { return true; }
    void clearTransmitQueue(bool) override {}
    long queued = 0;
};

struct NullDecoder : DecoderLink {
    void incrementTransmitedBulkCounter() override {}
    void incrementTransmitedBulkReqCounter() override {}
    void clearTransmitedBulkCounter() override {}
    void clearTransmitedBulkReqCounter() override {}
};

struct BenchProvider : RouteProvider {
    DecoderLink* openInput(RemoteMemAPI&, int, int) override { return &decoder; }
    EncoderLink* openOutput(RemoteMemAPI&, int) override { return &encoder; }
    void closeRoute() override {}
    QStringList getInputPortList() override { return {}; }
    QStringList getOutputPortList() override { return {}; }
    CountingEncoder encoder;
    NullDecoder decoder;
};

} // namespace benchlinks
