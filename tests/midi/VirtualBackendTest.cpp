// The in-process virtual service: the backend suite with its echo device,
// packet shapes, the output pieces of outputData on a driven clock, and the
// choice of backend.
#include "BackendConformance.h"
#include "MidiTestSupport.h"

#include "editor/midi/MIDIBackend.h"
#include "editor/midi/MIDIPortAccessor.h"
#include "editor/midi/virtual/PortAccessor.h"
#include "editor/midi/virtual/Service.h"
#include "shared/clock/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Fixture for the virtual-backend tests. The service is a process-wide singleton, so each test
// starts and ends with no devices plugged and no packet shaping, and the automatic backend choice
// is put back afterwards.
class VirtualBackend : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without this reset, a device or shaping left by an earlier test would change the port
        // numbers and packets this test sees.
        service().unplugAll();
        service().setPacketizing({});
        ASSERT_TRUE(ZenoMIDI::selectBackend(ZenoMIDI::Backend::Virtual));
    }
    void TearDown() override
    {
        service().unplugAll();
        service().setPacketizing({});
        // Later tests, including the BackendChoice ones that use no fixture, then get the backend
        // the environment picks rather than Virtual.
        ZenoMIDI::selectAutomaticBackend();
    }
    static VirtualMIDIService& service() { return VirtualMIDIService::instance(); }
};

// One way of cutting injected bytes into packets, handed straight to setPacketizing; the name only
// labels the instantiated test and what PrintTo prints.
struct Shaping {
    const char* name;
    std::vector<int> sizes;
    bool merge;
};
void PrintTo(const Shaping& s, std::ostream* os) { *os << s.name; }

class VirtualDelivery : public VirtualBackend, public ::testing::WithParamInterface<Shaping> {};

TEST_P(VirtualDelivery, MessagesArriveIntactAndInOrderWhateverThePackets)
{
    service().setPacketizing({GetParam().sizes, GetParam().merge});
    // Five sources and five destinations; the input opens on source index 4, the last one.
    const int dev = service().plugDevice("Velmor ZenoA/ZenoB", 5, 5);
    std::unique_ptr<TUniMIDIPortAccessor> accessor(MIDIPortAccessor());
    RecordingReader reader;
    std::unique_ptr<TMIDITransport> input(MIDITransportInstance());
    ASSERT_TRUE(input->openInput(service().sourcePortNumber(dev, 4), &reader, 6));

    std::vector<RecordedEvent> expected;
    // Twenty rounds of three messages each, so sixty events are expected. The SysEx body grows by
    // 37 bytes a round: round 0 has 3 data bytes, round 19 has 3 + 19*37 = 706 plus the closing
    // F7, so later messages span many packets under every shaping.
    for (int round = 0; round < 20; ++round) {
        std::vector<unsigned char> sysex{0xF0};
        std::vector<unsigned char> body;
        // Masking with 0x7F keeps every body byte a data byte, so nothing inside the body can be
        // read as a status byte.
        for (int i = 0; i < 3 + round * 37; ++i)
            body.push_back(static_cast<unsigned char>((round + i) & 0x7F));
        body.push_back(0xF7);
        sysex.insert(sysex.end(), body.begin(), body.end());
        ASSERT_TRUE(service().inject(dev, 4, qbytes(sysex)));
        // The expected SysEx event holds the body without the leading F0 but with the closing F7.
        expected.push_back(sysexEvent(body));
        ASSERT_TRUE(service().inject(dev, 4, qbytes(bytesOf({0xB3, round, 0x40}))));
        // 0xB3 is a control change on channel 3 (the low nibble), with the round number as
        // controller and 0x40 as value.
        expected.push_back(shortEvent(MPEV_CONTROLCHANGE, 3, static_cast<unsigned char>(round), 0x40));
        ASSERT_TRUE(service().inject(dev, 4, qbytes(bytesOf({0xFE}))));
        expected.push_back(shortEvent(MPEV_ACTIVESENSING, 0, 0x00, 0xFE));
    }
    // Waiting on the service first means every injected packet has been handed over before the
    // reader is asked for the full count.
    ASSERT_TRUE(service().waitUntilDelivered());
    ASSERT_TRUE(reader.waitFor(expected.size()));
    EXPECT_EQ(reader.events(), expected);
}

INSTANTIATE_TEST_SUITE_P(Shapes, VirtualDelivery,
                         ::testing::Values(Shaping{"AsInjected", {}, false},
                                           Shaping{"OneBytePackets", {1}, false},
                                           Shaping{"MixedCuts", {3, 1, 7, 64}, false},
                                           Shaping{"Merged", {}, true},
                                           Shaping{"MergedAndCut", {5, 2, 300}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs outputData on a thread of its own: on a driven clock the sender waits
// for the test to move time on.
class Sender {
public:
    // m_thread is declared last, so the clock reference, the data and both flags are constructed
    // before the thread starts and reads them; declaring it earlier would let it run against
    // members not yet built.
    Sender(TMIDITransport& output, zeno::ManualClock& clock, std::vector<unsigned char> data, unsigned long status)
        : m_clock(clock)
        , m_data(std::move(data))
        , m_thread([this, &output, status] {
            // On a manual clock outputData blocks in its pauses between pieces, so it returns only
            // once the test has advanced time far enough.
            m_ok = output.outputData(int(m_data.size()), m_data.data(), status);
            m_done = true;
        })
    {
    }
    // Advancing time in 100 ms steps until outputData returns keeps join from waiting forever on a
    // sender stuck in a clock wait.
    ~Sender()
    {
        while (!m_done)
            m_clock.advanceMs(100); // a test that gave up early must not hang here
        m_thread.join();
    }
    bool done() const { return m_done; }
    bool ok() const { return m_ok; }

private:
    zeno::ManualClock& m_clock;
    std::vector<unsigned char> m_data;
    std::atomic<bool> m_ok{false};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

TEST_F(VirtualBackend, LongOutputGoesOutInPiecesOfAtMost4096BytesAHundredMillisecondsApart)
{
    const int dev = service().plugDevice("Dev", 0, 1);
    std::unique_ptr<TUniMIDIPortAccessor> accessor(MIDIPortAccessor());
    std::unique_ptr<TMIDITransport> output(MIDITransportInstance());
    zeno::ManualClock clock;
    output->setClock(clock);
    ASSERT_TRUE(output->openOutput(1));
    std::mutex lock;
    std::vector<int64_t> sentAtMs;
    // Each hand-over to the service takes 30 ms; the pause counts from its
    // end, so the device gets its 100 ms between pieces.
    service().setWriteHandler(dev, 0, [&](const QByteArray&) {
        clock.advanceMs(30);
        // The handler runs on the sender's thread while the test thread reads sentAtMs at the end,
        // hence the mutex.
        std::lock_guard guard(lock);
        sentAtMs.push_back(clock.nowMs());
    });

    std::vector<unsigned char> data(9000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i & 0x7F);
    {
        Sender sender(*output, clock, data, 0xF0);
        ASSERT_TRUE(service().waitForWritten(dev, 0, 4096));
        // pending() == 1 means the sender sits in its single timed wait between pieces.
        ASSERT_TRUE(eventually([&] { return clock.pending() == 1; })); // waiting for the next piece
        // At 99 ms the second piece must still be held back: one wait still pending and only one
        // piece written.
        clock.advanceMs(99);
        EXPECT_EQ(clock.pending(), 1) << "the second piece may not go 99 ms after the first";
        EXPECT_EQ(service().writtenPieces(dev, 0).size(), 1);
        clock.advanceMs(1);
        ASSERT_TRUE(service().waitForWritten(dev, 0, 8192));
        // After the second piece the sender may either wait again or already be done; either state
        // is accepted before the last 100 ms step.
        ASSERT_TRUE(eventually([&] { return clock.pending() == 1 || sender.done(); }));
        clock.advanceMs(100);
        ASSERT_TRUE(eventually([&] { return sender.done(); }));
        EXPECT_TRUE(sender.ok());
    }

    const QList<QByteArray> pieces = service().writtenPieces(dev, 0);
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[0].size(), 4096); // F0 and 4095 data bytes
    EXPECT_EQ(static_cast<unsigned char>(pieces[0][0]), 0xF0);
    EXPECT_EQ(pieces[1].size(), 4096);
    // The first piece carries F0 plus 4095 data bytes, so 9000 - 4095 - 4096 = 809 bytes are left
    // for the last piece.
    EXPECT_EQ(pieces[2].size(), 809);
    EXPECT_EQ(pieces[0].mid(1) + pieces[1] + pieces[2], qbytes(data));
    std::lock_guard guard(lock);
    // Each handover adds 30 ms and the 100 ms pause starts after it: 0 + 30 = 30, 30 + 100 + 30 =
    // 160, 160 + 100 + 30 = 290.
    EXPECT_EQ(sentAtMs, (std::vector<int64_t>{30, 160, 290}));
}

TEST_F(VirtualBackend, OutputEdgeCases)
{
    const int dev = service().plugDevice("Dev", 0, 1);
    std::unique_ptr<TUniMIDIPortAccessor> accessor(MIDIPortAccessor());
    std::unique_ptr<TMIDITransport> output(MIDITransportInstance());
    unsigned char cc[2] = {7, 100};
    EXPECT_FALSE(output->outputData(2, cc, 0xB0)); // not open
    ASSERT_TRUE(output->openOutput(1));
    // Zero data bytes with no status byte leaves nothing to send; the same empty data with status
    // FE, below, succeeds.
    EXPECT_FALSE(output->outputData(0, cc, 0));     // nothing to send
    EXPECT_FALSE(output->outputData(-5, cc, 0xB0)); // nonsense length
    EXPECT_FALSE(output->outputData(3, nullptr, 0xB0));
    // A null pointer is accepted here only because the length is zero; with length 3, just above,
    // it fails.
    EXPECT_TRUE(output->outputData(0, nullptr, 0xFE)); // status byte alone
    EXPECT_TRUE(output->outputData(2, cc, 0xB0));
    EXPECT_TRUE(output->outputData(2, cc, 0)); // raw bytes, no status
    EXPECT_EQ(service().written(dev, 0), qbytes(bytesOf({0xFE, 0xB0, 7, 100, 7, 100})));
    // Each successful call is written as one piece, three in all.
    EXPECT_EQ(service().writtenPieces(dev, 0).size(), 3);

    ASSERT_TRUE(service().unplugDevice(dev));
    // Once the device is unplugged, output on the still-open transport fails.
    EXPECT_FALSE(output->outputData(2, cc, 0xB0));
}

struct FailingPiece {
    const char* name;
    int failsFrom; // 1-based piece that fails
};
void PrintTo(const FailingPiece& f, std::ostream* os) { *os << f.name; }

class VirtualFailingOutput : public VirtualBackend, public ::testing::WithParamInterface<FailingPiece> {};

// The 9000-byte send splits into three pieces, so failsFrom 1, 2 and 3 cover a failure at the
// first, a middle and the last piece.
TEST_P(VirtualFailingOutput, AFailedPieceEndsTheSendWithoutWaitingForMore)
{
    const int dev = service().plugDevice("Dev", 0, 1);
    std::unique_ptr<TUniMIDIPortAccessor> accessor(MIDIPortAccessor());
    std::unique_ptr<TMIDITransport> output(MIDITransportInstance());
    zeno::ManualClock clock;
    output->setClock(clock);
    ASSERT_TRUE(output->openOutput(1));
    const int failsFrom = GetParam().failsFrom;
    std::atomic<int> delivered{0};
    // For failsFrom 1 the destination fails from the start, so no piece is delivered.
    service().setDestinationFails(dev, 0, failsFrom == 1);
    service().setWriteHandler(dev, 0, [&](const QByteArray&) {
        // For failsFrom 2 the destination starts failing right after the first delivered piece,
        // for 3 after the second, so the piece numbered failsFrom is the first to fail.
        if (++delivered == failsFrom - 1)
            service().setDestinationFails(dev, 0, true);
    });

    Sender sender(*output, clock, std::vector<unsigned char>(9000, 0x11), 0xF0);
    for (int piece = 1; piece < failsFrom; ++piece) {
        ASSERT_TRUE(eventually([&] { return clock.pending() == 1; }));
        clock.advanceMs(100);
    }
    ASSERT_TRUE(eventually([&] { return sender.done() || clock.pending() > 0; }));
    // No pending wait means the sender returned straight after the failed piece instead of pausing
    // for another.
    EXPECT_EQ(clock.pending(), 0) << "waits for a piece after one failed";
    while (!sender.done())
        clock.advanceMs(100); // lets a faulty sender finish
    EXPECT_FALSE(sender.ok());
    // Only the pieces before the failing one reach the device.
    EXPECT_EQ(service().writtenPieces(dev, 0).size(), failsFrom - 1);
}

INSTANTIATE_TEST_SUITE_P(Pieces, VirtualFailingOutput,
                         ::testing::Values(FailingPiece{"First", 1}, FailingPiece{"Second", 2}, FailingPiece{"Last", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The virtual service's echo device: whatever is written to destination n is
// injected into source n. Its client exists only while an accessor lives.
class VirtualHarness final : public MidiBackendHarness {
public:
    // Starts from an empty service with no shaping, as the fixture does, since the conformance
    // suite uses this harness instead of VirtualBackend.
    VirtualHarness()
    {
        service().unplugAll();
        service().setPacketizing({});
    }
    ~VirtualHarness() override { service().unplugAll(); }
    ZenoMIDI::Backend backend() const override { return ZenoMIDI::Backend::Virtual; }
    std::string missing() const override { return {}; }
    bool promised() const override { return true; }
    int plugEcho(const QString& name) override
    {
        // Each port pair k is wired so a piece written to destination k is injected, as written,
        // into source k of the same device.
        const int dev = service().plugDevice(name, kEchoPorts, kEchoPorts);
        for (int k = 0; k < kEchoPorts; ++k)
            service().setWriteHandler(dev, k, [dev, k](const QByteArray& piece) { service().inject(dev, k, piece); });
        return dev;
    }
    void unplug(int device) override { service().unplugDevice(device); }
    // Ports are named after the device with a one-based number: device "Echo" and k = 0 give "Echo
    // Port1". Destinations use the same name.
    QString sourceIdentifier(const QString& name, int k) const override { return QString("%1 Port%2").arg(name).arg(k + 1); }
    QString destinationIdentifier(const QString& name, int k) const override { return sourceIdentifier(name, k); }
    std::shared_ptr<void> takeServiceAway(std::string* why) override
    {
        // The service cannot be taken away while an accessor's client exists; the reason goes back
        // through why, and the null result signals the refusal.
        if (TVirtualMIDIPortAccessor::client()) {
            *why = "an accessor is alive";
            return nullptr;
        }
        // Any non-null pointer signals success; this token holds nothing and changes no service
        // state.
        return std::make_shared<int>(0);
    }
    bool accessorBringsService() const override { return true; }

private:
    static VirtualMIDIService& service() { return VirtualMIDIService::instance(); }
};

// Runs the shared backend conformance suite against the virtual backend, with each harness made by
// this lambda.
ZENO_INSTANTIATE_MIDI_CONFORMANCE(Virtual, (HarnessMaker{"virtual", [] { return std::unique_ptr<MidiBackendHarness>(new VirtualHarness); }}));

TEST(BackendChoice, NamesEnvironmentAndExplicitChoice)
{
    using ZenoMIDI::Backend;
    EXPECT_TRUE(ZenoMIDI::isCompiled(Backend::Virtual));
    Backend b = Backend::None;
    EXPECT_TRUE(ZenoMIDI::backendFromName("jack", &b));
    EXPECT_EQ(b, Backend::Jack);
    EXPECT_FALSE(ZenoMIDI::backendFromName("coremidi", &b));

    ::setenv("ZENO_MIDI_BACKEND", "virtual", 1);
    ZenoMIDI::selectAutomaticBackend();
    EXPECT_EQ(ZenoMIDI::activeBackend(), Backend::Virtual);
    ::setenv("ZENO_MIDI_BACKEND", "bogus", 1);
    ZenoMIDI::selectAutomaticBackend();
    EXPECT_EQ(ZenoMIDI::activeBackend(), Backend::None);
    // selectBackend overrides whatever the environment variable chose.
    EXPECT_TRUE(ZenoMIDI::selectBackend(Backend::Virtual)); // explicit choice wins
    EXPECT_EQ(ZenoMIDI::activeBackend(), Backend::Virtual);
    ::unsetenv("ZENO_MIDI_BACKEND");
    // Clearing the variable and choosing again keeps later tests off Virtual, since this test has
    // no fixture to restore it.
    ZenoMIDI::selectAutomaticBackend();
}

TEST(BackendChoice, NoBackendMeansCleanFailures)
{
    ASSERT_TRUE(ZenoMIDI::selectBackend(ZenoMIDI::Backend::None));
    std::unique_ptr<TUniMIDIPortAccessor> accessor(MIDIPortAccessor());
    EXPECT_TRUE(accessor->getInputPortList().isEmpty());
    EXPECT_TRUE(accessor->getOutputPortList().isEmpty());
    RecordingReader reader;
    std::unique_ptr<TMIDITransport> transport(MIDITransportInstance());
    EXPECT_FALSE(transport->openInput(1, &reader, 0));
    EXPECT_FALSE(transport->openOutput(1));
    unsigned char b = 0;
    EXPECT_FALSE(transport->outputData(1, &b, 0xC0));
    ZenoMIDI::selectAutomaticBackend();
}

} // namespace
