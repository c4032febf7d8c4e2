#pragma once
// A whole synchronisation run between the editor's memory, protocol and MIDI
// layers and the simulated keyboard on the in-process MIDI service: two
// independent readings of the message formats have to agree for any of these
// to pass. The run's time-outs and the connection watcher run on a clock the
// test advances; the keyboard itself answers in real time.
#include "editor/protocol/sync/KeyboardSync.h"

#include "editor/memory/ParamAddress.h"
#include "editor/memory/RemoteMemAPI.h"
#include "editor/midi/KeyboardPortSets.h"
#include "editor/midi/MIDIBackend.h"
#include "editor/midi/virtual/Service.h"
#include "editor/protocol/ComuRouteProvider.h"
#include "editor/protocol/ConnectionWatcher.h"
#include "editor/protocol/MessageDecoder.h"
#include "editor/protocol/MessageEncoder.h"
#include "shared/clock/Clock.h"
#include "sim/KeyboardPorts.h"
#include "sim/virtual/Ports.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace synctest {

using namespace sim;

// The run's own limits, as the keyboard's user is promised them.
constexpr int kReceiveTimeoutMs = 60000;
constexpr int kSendTimeoutMs = 100000;
constexpr int kWatchPeriodMs = 5000;
// The keyboard's data port, counted from 0 among the device's endpoints.
constexpr int kDataEndpoint = 4;

inline SimTemplate keyboardTemplate(int t, const std::string& prefix)
{
    SimTemplate out;
    out.setTemplateName(prefix + " " + std::to_string(t + 1));
    out.setVstiName("Synth" + std::to_string(t % 7));
    out.setControlType(t % 2);
    for (int k = 0; k < kKnobCount; ++k) {
        out.setDisplayName(k, prefix.substr(0, 1) + "knob" + std::to_string(k));
        out.setCcNumber(k, (t * 3 + k) % 128);
        out.setDisplayFormat(k, (t + k) % 2);
        out.setRemoteNumber(k, k % 3 == 0 ? "100000401" : "0000004d2");
    }
    return out;
}

class KeyboardSyncRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZenoMIDI::selectBackend(ZenoMIDI::Backend::Virtual));
        VirtualMIDIService::instance().unplugAll();
        for (int t = 0; t < kTemplateCount; ++t) {
            keyboard.setStored(t, keyboardTemplate(t, "Stored"));
            keyboard.setEditBuffer(t, keyboardTemplate(t, "Edit"));
        }
        keyboard.setCurrentTemplate(23);
        std::string error;
        ports = makeKeyboardPorts("virtual", error);
        ASSERT_TRUE(ports) << error;
        runner = std::make_unique<SimRunner>(keyboard, *ports, 100);
        runner->start();
        ASSERT_TRUE(ports->open(kDefaultKeyboardName, *runner, error)) << error;

        api = std::make_unique<RemoteMemAPI>();
        auto owned = std::make_unique<ComuRouteProvider>(kWatchPeriodMs, &clock);
        provider = owned.get();
        api->setRouteProvider(std::move(owned));
        // The settle marker's echo, counted where it is raised (on the MIDI
        // thread): a queued count would travel through Qt's posted-event
        // list, whose lock the thread sanitizer cannot see.
        QObject::connect(api.get(), &RemoteMemAPI::notifiedCurrentTemplateNumber, &context, [this] { ++reports; },
                         Qt::DirectConnection);
    }
    void TearDown() override
    {
        sync.reset();
        api.reset();
        if (ports) ports->close();
        if (runner) runner->stop();
        VirtualMIDIService::instance().unplugAll();
    }

    void openRoute()
    {
        const auto sets = findKeyboardPortSets(api->getInputPortList(), api->getOutputPortList());
        ASSERT_EQ(sets.ports.size(), 1u);
        const PortInfo& p = sets.ports.front();
        ASSERT_TRUE(api->createMIDIComunicationRoute(p.watchInput, p.dataInput, p.output));
    }

    int deviceId() const { return static_cast<VirtualKeyboardPorts&>(*ports).deviceId(); }
    // Makes the editor's sends to the keyboard's data port fail, as a broken
    // cable or a refusing MIDI service would.
    void refuseSends(bool refuse)
    {
        VirtualMIDIService::instance().setDestinationFails(deviceId(), kDataEndpoint, refuse);
    }

    std::unique_ptr<KeyboardSync> makeSync() { return std::make_unique<KeyboardSync>(api.get(), clock); }

    // A run to its end on real replies; the driven clock stands still, so
    // no time-out can cut it short.
    bool run(bool sendEditorData, bool editBuffersOnly)
    {
        sync = makeSync();
        QSignalSpy finished(sync.get(), &KeyboardSync::finished);
        EXPECT_TRUE(sync->start(sendEditorData, editBuffersOnly));
        if (finished.isEmpty() && !finished.wait(30000)) return false;
        return finished.first().first().toBool();
    }

    // Returns once keyboard and editor have nothing more to say to each
    // other: the keyboard sends a marker (the template number bank 0
    // already shows, so nothing changes) behind everything it has sent; when
    // its echo is in, the editor has handled all before it, and if the
    // keyboard heard nothing new meanwhile, nobody is waiting for anybody.
    // A run that asks for the template number may take the marker for its
    // answer: give such a run the number the keyboard really shows
    // (`shownByKeyboard`), so that the marker tells it the truth.
    void settle(int shownByKeyboard = -1)
    {
        for (int round = 0; round < 50; ++round) {
            ASSERT_TRUE(runner->waitUntilIdle(20000));
            const int heardBefore = keyboard.stats().messagesIn;
            const int seen = reports;
            const auto shown =
                static_cast<std::uint8_t>(shownByKeyboard >= 0 ? shownByKeyboard : number(0, 52, -1, -1));
            const Bytes marker{0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x20, 0x00, shown, 0xF7};
            runner->post({SimOutput{kCommunicationPort, marker}});
            ASSERT_TRUE(QTest::qWaitFor([&] { return reports > seen; }, 20000)) << "the marker never came back";
            // Every completion the decoder raised before the echo is posted
            // to this thread by now: deliver them.
            QCoreApplication::sendPostedEvents();
            if (keyboard.stats().messagesIn == heardBefore) return;
        }
        FAIL() << "keyboard and editor never fell quiet";
    }

    // Moves the clock by `ms` as a keyboard that keeps sensing lives it: in
    // steps shorter than a watch period, each taken only once the watcher
    // has heard the keyboard again. (The clock stands still while the test
    // waits, so the keyboard's real-time sensing would otherwise look like
    // silence on it.)
    void advanceWhileSensing(int ms)
    {
        const ConnectionWatcher* watcher = provider->watcher();
        ASSERT_NE(watcher, nullptr);
        while (ms > 0) {
            const auto heard = watcher->eventsHeard();
            ASSERT_TRUE(QTest::qWaitFor([&] { return watcher->eventsHeard() > heard; }, 10000))
                << "the keyboard stopped sensing";
            const int step = std::min(ms, kWatchPeriodMs - 1);
            clock.advanceMs(step);
            ms -= step;
        }
    }

    QString text(int bank, int t, int controller, int parameter)
    {
        return api->getParamQString(ParamAddress(bank, t, controller, parameter));
    }
    int number(int bank, int t, int controller, int parameter)
    {
        return api->getParam(ParamAddress(bank, t, controller, parameter)).getCurrentValue();
    }

    std::vector<ControlTemplateData> bankData(int bank)
    {
        std::vector<ControlTemplateData> out;
        for (int t = 0; t < kTemplateCount; ++t) out.push_back(api->getTemplateData(bank, t));
        return out;
    }

    // Nothing of a failed or abandoned run is left waiting in the link.
    void expectLinkCleared()
    {
        EXPECT_FALSE(api->isBulkReceivePending());
        EXPECT_FALSE(api->isBulkTransmitPending());
        EXPECT_TRUE(api->isAllowToRaiseFileEditFlag());
        EXPECT_EQ(provider->encoder()->queuedGroupCount(), 0);
        EXPECT_EQ(provider->decoder()->transmitedBulkReqCounter(), 0);
        EXPECT_EQ(provider->decoder()->transmitedBulkCounter(), 0);
    }

    // Whether editor bank `bank` holds exactly what the keyboard template holds.
    void expectBankMatches(int bank, bool stored)
    {
        for (int t = 0; t < kTemplateCount; ++t) {
            const SimTemplate k = stored ? keyboard.stored(t) : keyboard.editBuffer(t);
            SCOPED_TRACE(t);
            ASSERT_EQ(text(bank, t, 13, -1).toStdString(), k.templateName());
            ASSERT_EQ(text(bank, t, 15, -1).toStdString(), k.vstiName());
            ASSERT_EQ(number(bank, t, 14, -1), k.controlType());
            for (int knob = 0; knob < kKnobCount; ++knob) {
                ASSERT_EQ(text(bank, t, knob, 0).toStdString(), k.displayName(knob));
                ASSERT_EQ(number(bank, t, knob, 1), k.ccNumber(knob));
                ASSERT_EQ(number(bank, t, knob, 2), k.displayFormat(knob));
                ASSERT_EQ(text(bank, t, knob, 3).toStdString(), k.remoteNumber(knob));
            }
        }
    }

    zeno::ManualClock clock;
    KeyboardSim keyboard;
    std::unique_ptr<KeyboardPorts> ports;
    std::unique_ptr<SimRunner> runner;
    std::unique_ptr<RemoteMemAPI> api;
    ComuRouteProvider* provider = nullptr;
    std::unique_ptr<KeyboardSync> sync;
    QObject context;
    std::atomic<int> reports{0};
};

} // namespace synctest
