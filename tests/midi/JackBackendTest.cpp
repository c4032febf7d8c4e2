// The JACK backend end to end against a server with the dummy driver (the
// ctest fixture jack_server starts one when none runs): the backend suite
// with JACK echo clients, and what only JACK has (metadata pretty names,
// numbers kept for the whole process, the loss of the server). Without a
// server the tests skip on a developer's machine and fail under CI.
#include "BackendConformance.h"
#include "JackEchoDevice.h"
#include "MidiTestSupport.h"

#include "editor/midi/KeyboardPortSets.h"
#include "editor/midi/MIDIBackend.h"
#include "editor/midi/MIDIPortAccessor.h"
#include "editor/midi/jack/PortAccessor.h"
#include "editor/midi/jack/Service.h"

#include "tests/support/Environment.h"

#include <QTest>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

namespace {

const char kServerMissing[] = "a JACK server (the ctest fixture jack_server starts jackd -d dummy through scripts/jack-dummy.sh)";
const char kMetadataMissing[] = "a JACK server that keeps metadata (jackd 2)";

class JackBackend : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZENO_REQUIRE_ENVIRONMENT(JackMIDIService::serverAnswers(), kServerMissing);
        ASSERT_TRUE(ZenoMIDI::selectBackend(ZenoMIDI::Backend::Jack));
    }
    void TearDown() override { ZenoMIDI::selectAutomaticBackend(); }
};

class JackKeyboard : public JackBackend, public ::testing::WithParamInterface<bool> {};

TEST_P(JackKeyboard, IsFoundByItsPrettyNamesAndItsPortsAreTheOnesFound)
{
    // Other programs (other test runs, a keyboard simulator) may share the
    // server: this device gets names of its own.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString name = "Velmor ZenoA/ZenoB echo " + pid;
    JackEchoDevice device;
    ASSERT_TRUE(device.open(("zeno-echo-" + pid).toUtf8().constData(), name, GetParam()));
    ZENO_REQUIRE_ENVIRONMENT(device.prettyNamesSet(), kMetadataMissing);

    std::unique_ptr<TUniMIDIPortAccessor> accessor(MIDIPortAccessor());
    const KeyboardPortSets sets = findKeyboardPortSets(accessor->getInputPortList(), accessor->getOutputPortList());
    PortInfo keyboard;
    for (const PortInfo& info : sets.ports)
        if (info.name == name)
            keyboard = info;
    ASSERT_EQ(keyboard.name, name) << accessor->getInputPortList().join(", ").toStdString();
    EXPECT_GT(keyboard.watchInput, 0);
    EXPECT_NE(keyboard.watchInput, keyboard.dataInput);

    RecordingReader reader;
    std::unique_ptr<TMIDITransport> output(MIDITransportInstance());
    std::unique_ptr<TMIDITransport> input(MIDITransportInstance());
    ASSERT_TRUE(input->openInput(keyboard.dataInput, &reader, 6));
    ASSERT_TRUE(output->openOutput(keyboard.output));

    // The keyboard's port 5 each way: what goes out comes back (the echo
    // of every message size is the backend suite's).
    unsigned char request[5] = {0x43, 0x20, 0x7F, 0x05, 0xF7};
    ASSERT_TRUE(output->outputData(5, request, 0xF0));
    ASSERT_TRUE(reader.waitFor(1));
    EXPECT_EQ(reader.events(), (std::vector<RecordedEvent>{sysexEvent({request, request + 5})}));
}

INSTANTIATE_TEST_SUITE_P(NamedAfterOrBeforeActivation, JackKeyboard, ::testing::Bool());

// Port number of the entry whose identifier is exactly identifier; 0 if none.
int numberOf(const QStringList& encodedNames, const QString& identifier)
{
    for (const QString& encoded : encodedNames)
        if (encoded.section(';', 1) == identifier)
            return encoded.section(';', 0, 0).toInt();
    return 0;
}

TEST_F(JackBackend, NumbersKeepMeaningTheListedPortsWhenAnotherClientAddsPortsAndFailWhenTheyAreGone)
{
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString keyboard = "zeno-numbers-" + pid + "-m";
    auto device = std::make_unique<JackEchoDevice>();
    ASSERT_TRUE(device->open(keyboard.toUtf8().constData(), QString()));
    std::unique_ptr<TUniMIDIPortAccessor> accessor(MIDIPortAccessor());
    const int source = numberOf(accessor->getInputPortList(), keyboard + " capture_3");
    const int destination = numberOf(accessor->getOutputPortList(), keyboard + " playback_3");
    ASSERT_GT(source, 0);
    ASSERT_GT(destination, 0);

    // A third client whose ports sort before the keyboard's comes between
    // listing and opening, and the list is even scanned again meanwhile.
    JackEchoDevice intruder;
    ASSERT_TRUE(intruder.open(("zeno-numbers-" + pid + "-a").toUtf8().constData(), QString()));
    accessor->updatePortInfo();
    EXPECT_EQ(numberOf(accessor->getInputPortList(), keyboard + " capture_3"), source);

    RecordingReader reader;
    std::unique_ptr<TMIDITransport> input(MIDITransportInstance());
    std::unique_ptr<TMIDITransport> output(MIDITransportInstance());
    ASSERT_TRUE(input->openInput(source, &reader, 0));
    ASSERT_TRUE(output->openOutput(destination));
    unsigned char note[2] = {60, 100};
    ASSERT_TRUE(output->outputData(2, note, 0x92));
    ASSERT_TRUE(reader.waitFor(1));
    EXPECT_EQ(reader.events().front(), shortEvent(MPEV_NOTEON, 2, 60, 100));
    input->closeInput();
    output->closeOutput();

    // The keyboard goes: its numbers open nothing, not some other port, and
    // a rescan lists its numbers no more.
    device.reset();
    EXPECT_FALSE(input->openInput(source, &reader, 0));
    EXPECT_FALSE(output->openOutput(destination));
    accessor->updatePortInfo();
    EXPECT_EQ(numberOf(accessor->getInputPortList(), keyboard + " capture_3"), 0);
    for (const QString& encoded : accessor->getInputPortList())
        EXPECT_NE(encoded.section(';', 0, 0).toInt(), source) << encoded.toStdString();

    // Back under the same name, it is the same port with the same number.
    device = std::make_unique<JackEchoDevice>();
    ASSERT_TRUE(device->open(keyboard.toUtf8().constData(), QString()));
    accessor->updatePortInfo();
    EXPECT_EQ(numberOf(accessor->getInputPortList(), keyboard + " capture_3"), source);
    EXPECT_TRUE(input->openInput(source, &reader, 0));
}

TEST_F(JackBackend, ASecondRouteAfterTheFirstClosedDeliversAndClosingRightAfterASendLosesNothing)
{
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString keyboard = "zeno-routes-" + pid;
    JackEchoDevice device;
    ASSERT_TRUE(device.open(keyboard.toUtf8().constData(), QString()));
    for (int route = 0; route < 2; ++route) {
        // As the editor's route does it: an accessor, two inputs, one output,
        // and a request the moment the output is open. The server tells of
        // the device's ports on its own thread, a loaded one late: the
        // accessor is made again until it lists them (as the editor's
        // window rescans).
        std::unique_ptr<TUniMIDIPortAccessor> accessor;
        int data = 0, watch = 0, out = 0;
        const auto listed = [&] {
            accessor.reset(MIDIPortAccessor());
            data = numberOf(accessor->getInputPortList(), keyboard + " capture_5");
            watch = numberOf(accessor->getInputPortList(), keyboard + " capture_1");
            out = numberOf(accessor->getOutputPortList(), keyboard + " playback_5");
            return data * watch * out > 0;
        };
        ASSERT_TRUE(QTest::qWaitFor(listed, 5000)) << data << " " << watch << " " << out;
        RecordingReader reader;
        RecordingReader watcher;
        std::unique_ptr<TMIDITransport> dataIn(MIDITransportInstance());
        std::unique_ptr<TMIDITransport> watchIn(MIDITransportInstance());
        ASSERT_TRUE(dataIn->openInput(data, &reader, 0));
        ASSERT_TRUE(watchIn->openInput(watch, &watcher, 0));
        std::vector<RecordedEvent> expected;
        for (int message = 0; message < 3; ++message) {
            std::unique_ptr<TMIDITransport> output(MIDITransportInstance());
            ASSERT_TRUE(output->openOutput(out));
            unsigned char request[5] = {0x43, 0x20, 0x7F, static_cast<unsigned char>(route * 10 + message), 0xF7};
            ASSERT_TRUE(output->outputData(5, request, 0xF0));
            expected.push_back(sysexEvent({request, request + 5}));
            output.reset(); // closed the moment the send returned
        }
        ASSERT_TRUE(reader.waitFor(expected.size())) << "route " << route << ": " << reader.events().size();
        EXPECT_EQ(reader.events(), expected) << "route " << route;
        accessor.reset(); // before the transports, as a route manager may
    }
}

TEST_F(JackBackend, StaleNamesInTheMetadataStoreNeitherNameNewPortsNorStickToOurs)
{
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString plain = "zeno-stale-" + pid;
    std::unique_ptr<TUniMIDIPortAccessor> accessor(MIDIPortAccessor());
    jack_status_t status {};
    jack_client_t* helper = jack_client_open(("zeno-stale-helper-" + pid).toUtf8().constData(), JackNoStartServer, &status);
    ASSERT_NE(helper, nullptr);
    // Every active client runs its part of the (synchronous) cycle.
    jack_set_process_callback(helper, [](jack_nframes_t, void*) { return 0; }, nullptr);
    ASSERT_EQ(jack_activate(helper), 0);
    // The identity the next port will get, with a name left behind on it
    // (as a killed program or a client of another server leaves them).
    // The server hands a freed port slot, and with it the identity, to the
    // next port registered; another program on the server may take it first,
    // so the set-up is tried again until the name sits on the new port's
    // identity (without that the test would show nothing).
    auto staleIdentity = [&]() -> std::optional<jack_uuid_t> {
        jack_port_t* probe = jack_port_register(helper, "probe", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        if (!probe)
            return std::nullopt;
        const jack_uuid_t uuid = jack_port_uuid(probe);
        jack_port_unregister(helper, probe);
        if (jack_set_property(helper, uuid, JACK_METADATA_PRETTY_NAME, "Port5", "text/plain") != 0)
            return std::nullopt;
        return uuid;
    };
    const int kAttempts = 20;
    // A plain client's port takes that identity: it keeps its own name.
    jack_client_t* device = jack_client_open(plain.toUtf8().constData(), JackNoStartServer, &status);
    ASSERT_NE(device, nullptr);
    jack_port_t* port = nullptr;
    for (int attempt = 0; attempt < kAttempts && !port; ++attempt) {
        const std::optional<jack_uuid_t> reused = staleIdentity();
        if (!reused) {
            jack_client_close(device);
            jack_deactivate(helper);
            jack_client_close(helper);
            ZENO_REQUIRE_ENVIRONMENT(false, kMetadataMissing);
        }
        port = jack_port_register(device, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        ASSERT_NE(port, nullptr);
        if (jack_port_uuid(port) != *reused) {
            jack_remove_property(helper, *reused, JACK_METADATA_PRETTY_NAME);
            jack_port_unregister(device, port);
            port = nullptr;
        }
    }
    ASSERT_NE(port, nullptr) << "no new port took a freed identity in " << kAttempts << " attempts";
    jack_set_process_callback(device, [](jack_nframes_t, void*) { return 0; }, nullptr);
    ASSERT_EQ(jack_activate(device), 0);
    accessor->updatePortInfo();
    EXPECT_GT(numberOf(accessor->getInputPortList(), plain + " out"), 0)
        << accessor->getInputPortList().join(", ").toStdString();
    jack_deactivate(device);
    jack_client_close(device);

    // Our own port takes such an identity next: the stale name is cleared,
    // so no program sees this editor's ports as a keyboard's.
    ASSERT_NE(jack_port_register(helper, "source", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0), nullptr);
    std::unique_ptr<TMIDITransport> input(MIDITransportInstance());
    RecordingReader reader;
    accessor->updatePortInfo();
    const int source = numberOf(accessor->getInputPortList(), "zeno-stale-helper-" + pid + " source");
    ASSERT_GT(source, 0);
    const QString own = TJackMIDIPortAccessor::client()->clientName();
    // Our ports' identities, each with the pretty name it carries (empty: none).
    auto ownPorts = [&] {
        std::vector<std::pair<jack_uuid_t, std::string>> found;
        const char** names = jack_get_ports(helper, (own + ":").toUtf8().constData(), nullptr, 0);
        for (const char** p = names; p && *p; ++p) {
            const jack_uuid_t uuid = jack_port_uuid(jack_port_by_name(helper, *p));
            char* value = nullptr;
            char* type = nullptr;
            const bool named = jack_get_property(uuid, JACK_METADATA_PRETTY_NAME, &value, &type) == 0;
            found.emplace_back(uuid, named ? std::string(*p) + " is called " + (value ? value : "") : std::string());
            jack_free(value);
            jack_free(type);
        }
        jack_free(names);
        return found;
    };
    bool tookTheStaleIdentity = false;
    for (int attempt = 0; attempt < kAttempts && !tookTheStaleIdentity; ++attempt) {
        const std::optional<jack_uuid_t> next = staleIdentity();
        ASSERT_TRUE(next.has_value());
        ASSERT_TRUE(input->openInput(source, &reader, 0));
        for (const auto& [uuid, named] : ownPorts())
            tookTheStaleIdentity = tookTheStaleIdentity || uuid == *next;
        if (!tookTheStaleIdentity) {
            input->closeInput();
            jack_remove_property(helper, *next, JACK_METADATA_PRETTY_NAME);
        }
    }
    ASSERT_TRUE(tookTheStaleIdentity) << "our port took no freed identity in " << kAttempts << " attempts";
    const auto ours = ownPorts();
    EXPECT_FALSE(ours.empty());
    for (const auto& [uuid, named] : ours)
        EXPECT_EQ(named, "");
    input.reset();
    jack_deactivate(helper);
    jack_client_close(helper);
}

TEST_F(JackBackend, PlainNamesWithoutMetadataAndOwnPortsLeftOut)
{
    const QString client = "zeno-plain-" + QString::number(QCoreApplication::applicationPid());
    JackEchoDevice device;
    ASSERT_TRUE(device.open(client.toUtf8().constData(), QString()));
    std::unique_ptr<TUniMIDIPortAccessor> accessor(MIDIPortAccessor());
    RecordingReader reader;
    std::unique_ptr<TMIDITransport> input(MIDITransportInstance());
    const QStringList inputs = accessor->getInputPortList();
    int capture1 = 0;
    for (const QString& encoded : inputs)
        if (encoded.endsWith(";" + client + " capture_1"))
            capture1 = encoded.section(';', 0, 0).toInt();
    ASSERT_GT(capture1, 0) << inputs.join(", ").toStdString();
    ASSERT_TRUE(input->openInput(capture1, &reader, 0));
    accessor->updatePortInfo();
    // Our own ports are not offered (other processes' clients may be).
    const QString own = TJackMIDIPortAccessor::client()->clientName() + " ";
    for (const QString& encoded : accessor->getOutputPortList())
        EXPECT_FALSE(encoded.section(';', 1).startsWith(own)) << encoded.toStdString();
}

// A server of our own that we can take away while ports are open. The
// guard stops it and restores the environment however the test ends.
class PrivateJackServer {
public:
    explicit PrivateJackServer(QString jackd)
        : m_jackd(std::move(jackd))
        // One fixed name: the server registry has room for only a few
        // servers and frees a dead server's entry only for a server of the
        // same name, so per-run names would use it up after a few crashes.
        , m_name("zeno-midi-loss-test")
    {
        const char* previous = std::getenv("JACK_DEFAULT_SERVER");
        m_hadPrevious = previous != nullptr;
        m_previous = previous ? previous : "";
        ::setenv("JACK_DEFAULT_SERVER", m_name.constData(), 1);
        m_server.setProcessChannelMode(QProcess::MergedChannels);
    }
    ~PrivateJackServer()
    {
        stop();
        if (m_hadPrevious)
            ::setenv("JACK_DEFAULT_SERVER", m_previous.c_str(), 1);
        else
            ::unsetenv("JACK_DEFAULT_SERVER");
    }
    // Starts it and waits until it answers.
    bool start()
    {
        m_server.start(m_jackd, {"-n", QString::fromUtf8(m_name), "--no-realtime", "-S", "-t", "2000",
                                 "-d", "dummy", "-r", "48000", "-p", "1024"});
        if (!m_server.waitForStarted(5000))
            return false;
        for (int i = 0; i < 100; ++i) {
            if (JackMIDIService::serverAnswers())
                return true;
            if (m_server.state() == QProcess::NotRunning)
                break;
            QThread::msleep(100);
        }
        return false;
    }
    void stop()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(10000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
    QByteArray output() { return m_server.readAll(); }

private:
    QString m_jackd;
    QByteArray m_name;
    QProcess m_server;
    bool m_hadPrevious = false;
    std::string m_previous;
};

TEST(JackServerLoss, OpenPortsFailCleanlyWhenTheServerGoesAndARestartIsPickedUp)
{
#if defined(__SANITIZE_THREAD__)
    // libjack ends its client thread abruptly when the server goes, which
    // leaves ThreadSanitizer with false reports on every lock it held.
    GTEST_SKIP() << "not meaningful under ThreadSanitizer";
#endif
    const QString jackd = QStandardPaths::findExecutable("jackd");
    ZENO_REQUIRE_ENVIRONMENT(!jackd.isEmpty(), "jackd (Debian package jackd2)");
    PrivateJackServer server(jackd);
    if (JackMIDIService::serverAnswers())
        GTEST_SKIP() << "another run of this test is using its private server";
    ASSERT_TRUE(server.start()) << server.output().toStdString();
    ASSERT_TRUE(ZenoMIDI::selectBackend(ZenoMIDI::Backend::Jack));

    RecordingReader reader;
    std::unique_ptr<TUniMIDIPortAccessor> accessor;
    {
        auto echo = std::make_unique<JackEchoDevice>();
        ASSERT_TRUE(echo->open("zeno-loss-echo", QString()));
        accessor.reset(MIDIPortAccessor());
        std::unique_ptr<TMIDITransport> input(MIDITransportInstance());
        std::unique_ptr<TMIDITransport> output(MIDITransportInstance());
        ASSERT_TRUE(input->openInput(numberOf(accessor->getInputPortList(), "zeno-loss-echo capture_1"), &reader, 0));
        ASSERT_TRUE(output->openOutput(numberOf(accessor->getOutputPortList(), "zeno-loss-echo playback_1")));
        unsigned char cc[2] = {7, 1};
        ASSERT_TRUE(output->outputData(2, cc, 0xB0));
        ASSERT_TRUE(reader.waitFor(1));

        server.stop();
        // libjack cannot close a dead connection once another was tried: the
        // test's own device goes first (the layer takes care of its own).
        echo.reset();
        bool failed = false;
        for (int i = 0; i < 50 && !failed; ++i) {
            failed = !output->outputData(2, cc, 0xB0);
            if (!failed)
                QThread::msleep(100);
        }
        EXPECT_TRUE(failed);
        input->closeInput();
        output->closeOutput();
        EXPECT_FALSE(input->openInput(numberOf(accessor->getInputPortList(), "zeno-loss-echo capture_1"), &reader, 0));
        accessor->updatePortInfo();
        EXPECT_TRUE(accessor->getInputPortList().isEmpty());
    }

    // The server comes back: the next rescan of the same accessor finds it,
    // and new transports work again.
    ASSERT_TRUE(server.start()) << server.output().toStdString();
    JackEchoDevice echo;
    ASSERT_TRUE(echo.open("zeno-loss-echo", QString()));
    accessor->updatePortInfo();
    EXPECT_EQ(accessor->getInputPortList().size(), 5);
    std::unique_ptr<TMIDITransport> input(MIDITransportInstance());
    std::unique_ptr<TMIDITransport> output(MIDITransportInstance());
    RecordingReader again;
    ASSERT_TRUE(input->openInput(numberOf(accessor->getInputPortList(), "zeno-loss-echo capture_1"), &again, 0));
    ASSERT_TRUE(output->openOutput(numberOf(accessor->getOutputPortList(), "zeno-loss-echo playback_1")));
    unsigned char cc[2] = {7, 2};
    ASSERT_TRUE(output->outputData(2, cc, 0xB0));
    EXPECT_TRUE(again.waitFor(1));
    input->closeInput();
    input.reset();
    output.reset();
    accessor.reset();
    ZenoMIDI::selectAutomaticBackend();
}

// JACK echo clients for the backend suite: capture_n echoes playback_n.
class JackHarness final : public MidiBackendHarness {
public:
    ZenoMIDI::Backend backend() const override { return ZenoMIDI::Backend::Jack; }
    std::string missing() const override { return JackMIDIService::serverAnswers() ? std::string() : kServerMissing; }
    bool promised() const override { return true; }
    int plugEcho(const QString& name) override
    {
        auto echo = std::make_unique<JackEchoDevice>();
        if (!echo->open(name.toUtf8().constData(), QString()))
            return 0;
        m_devices[m_next] = std::move(echo);
        return m_next++;
    }
    void unplug(int device) override { m_devices.erase(device); }
    QString sourceIdentifier(const QString& name, int k) const override { return QString("%1 capture_%2").arg(name).arg(k + 1); }
    QString destinationIdentifier(const QString& name, int k) const override { return QString("%1 playback_%2").arg(name).arg(k + 1); }
    // Points the client at a server that does not exist.
    std::shared_ptr<void> takeServiceAway(std::string* why) override
    {
        if (TJackMIDIPortAccessor::client()) {
            *why = "an accessor is alive";
            return nullptr;
        }
        const char* previous = std::getenv("JACK_DEFAULT_SERVER");
        auto saved = std::make_shared<std::optional<std::string>>();
        if (previous)
            *saved = std::string(previous);
        ::setenv("JACK_DEFAULT_SERVER", "zeno-no-such-server", 1);
        return std::shared_ptr<void>(new int(0), [saved](void* token) {
            delete static_cast<int*>(token);
            if (saved->has_value())
                ::setenv("JACK_DEFAULT_SERVER", (*saved)->c_str(), 1);
            else
                ::unsetenv("JACK_DEFAULT_SERVER");
        });
    }

private:
    std::map<int, std::unique_ptr<JackEchoDevice>> m_devices;
    int m_next = 1;
};

} // namespace

ZENO_INSTANTIATE_MIDI_CONFORMANCE(Jack, (HarnessMaker{"jack", [] { return std::unique_ptr<MidiBackendHarness>(new JackHarness); }}));
