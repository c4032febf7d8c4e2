// What every MIDI backend promises: echo of whole messages, refusal of bad
// port numbers, clean failures without a service or after the device went,
// port numbers that stay with their ports, and lasting identities.
#include "BackendConformance.h"
#include "MidiTestSupport.h"

#include "editor/midi/MIDIPortAccessor.h"
#include "tests/support/Environment.h"

#include <QCoreApplication>

#include <climits>
#include <memory>

namespace {

using Accessor = std::unique_ptr<TUniMIDIPortAccessor>;
using Transport = std::unique_ptr<TMIDITransport>;

// Names of their own: other programs may share the service.
QString deviceName(const char* role)
{
    // The process id keeps concurrent runs on the same service from matching each other's devices.
    return QString("zeno-conf-%1-%2").arg(QCoreApplication::applicationPid()).arg(role);
}

// Port number of the one entry with exactly this identifier; 0 if none, -1
// if several.
int numberOf(const QStringList& encodedNames, const QString& identifier)
{
    int found = 0;
    for (const QString& encoded : encodedNames) {
        if (encoded.section(';', 1) == identifier)
            found = found ? -1 : encoded.section(';', 0, 0).toInt();
    }
    return found;
}

// Used to build a port number one above every listed one.
int highestNumber(const QStringList& encodedNames)
{
    int highest = 0;
    for (const QString& encoded : encodedNames)
        highest = std::max(highest, encoded.section(';', 0, 0).toInt());
    return highest;
}

// Data bytes are (size+i)&0x7F, so they stay below 0x80 and differ between sizes. For size 3 the
// bytes are 3, 4, 5, then F7.
std::vector<unsigned char> sysexBody(int size)
{
    std::vector<unsigned char> body;
    for (int i = 0; i < size; ++i)
        body.push_back(static_cast<unsigned char>((size + i) & 0x7F));
    body.push_back(0xF7); // as the routes send it: the bytes after F0, F7 last
    return body;
}

// Ports 5 of an echo device, opened as the editor's data route opens them.
struct Route {
    int source = 0;
    int destination = 0;
    RecordingReader reader;
    Transport input{MIDITransportInstance()};
    Transport output{MIDITransportInstance()};

    void find(const TUniMIDIPortAccessor& accessor, MidiBackendHarness& harness, const QString& name)
    {
        source = numberOf(accessor.getInputPortList(), harness.sourceIdentifier(name, 4));
        destination = numberOf(accessor.getOutputPortList(), harness.destinationIdentifier(name, 4));
    }
    // The output is opened only if the input opened.
    bool open() { return input->openInput(source, &reader, 0) && output->openOutput(destination); }
};

// Sends a note-on whose key tells it apart and waits for its echo.
::testing::AssertionResult echoes(Route& route, int key)
{
    // Only the event after those already recorded counts, so earlier traffic cannot satisfy the
    // wait.
    const size_t before = route.reader.events().size();
    unsigned char note[2] = {static_cast<unsigned char>(key), 0x40};
    if (!route.output->outputData(2, note, 0x90))
        return ::testing::AssertionFailure() << "the send of key " << key << " failed";
    if (!route.reader.waitFor(before + 1, 10000))
        return ::testing::AssertionFailure() << "key " << key << " did not come back";
    const RecordedEvent last = route.reader.events().back();
    if (!(last == shortEvent(MPEV_NOTEON, 0, note[0], 0x40)))
        return ::testing::AssertionFailure() << "key " << key << " came back as " << ::testing::PrintToString(last);
    return ::testing::AssertionSuccess();
}

// A CC whose value is the size follows each sysex, so a lost, split or reordered message shows in
// the one ordered comparison. The sizes around 4095 and 4096 sit on the piece boundary.
TEST_P(MidiBackendConformance, EchoesWholeMessagesOfEverySizeInOrder)
{
    ZENO_REQUIRE_MIDI_SERVICE();
    const QString name = deviceName("echo");
    ASSERT_GT(harness().plugEcho(name), 0);
    Accessor accessor(MIDIPortAccessor());
    Route route;
    route.find(*accessor, harness(), name);
    ASSERT_GT(route.source, 0) << accessor->getInputPortList().join(", ").toStdString();
    ASSERT_GT(route.destination, 0) << accessor->getOutputPortList().join(", ").toStdString();
    ASSERT_TRUE(route.open());

    std::vector<RecordedEvent> expected;
    // Up to 4095 data bytes go out in one piece with the F0; beyond, in
    // pieces of at most 4096 bytes that the receiver joins again.
    for (int size : {1, 10, 300, 4094, 4095, 4096, 5000, 9000}) {
        std::vector<unsigned char> body = sysexBody(size);
        ASSERT_TRUE(route.output->outputData(int(body.size()), body.data(), 0xF0)) << size;
        expected.push_back(sysexEvent(body));
        unsigned char cc[2] = {7, static_cast<unsigned char>(size & 0x7F)};
        ASSERT_TRUE(route.output->outputData(2, cc, 0xB1));
        expected.push_back(shortEvent(MPEV_CONTROLCHANGE, 1, 7, cc[1]));
    }
    unsigned char program = 12;
    ASSERT_TRUE(route.output->outputData(1, &program, 0xC2));
    // The status byte's low nibble is the channel, so 0xC2 is channel 2 and 0xEF is channel 15.
    expected.push_back(shortEvent(MPEV_PROGRAMCHANGE, 2, 12, 0));
    ASSERT_TRUE(route.output->outputData(0, nullptr, 0xFE));
    expected.push_back(shortEvent(MPEV_ACTIVESENSING, 0, 0x00, 0xFE));
    unsigned char bend[2] = {0x00, 0x40};
    ASSERT_TRUE(route.output->outputData(2, bend, 0xEF));
    expected.push_back(shortEvent(MPEV_PITCHBEND, 15, 0x00, 0x40));

    ASSERT_TRUE(route.reader.waitFor(expected.size(), 20000)) << route.reader.events().size() << " of " << expected.size();
    EXPECT_EQ(route.reader.events(), expected);
}

// The gone device's numbers were valid when the list was made. pastEnd is one above the highest
// number on either list.
TEST_P(MidiBackendConformance, RefusesBadPortNumbersAndLeavesNothingHalfOpen)
{
    ZENO_REQUIRE_MIDI_SERVICE();
    const QString name = deviceName("bad");
    const QString goneName = deviceName("gone");
    ASSERT_GT(harness().plugEcho(name), 0);
    const int gone = harness().plugEcho(goneName);
    ASSERT_GT(gone, 0);
    Accessor accessor(MIDIPortAccessor());
    Route good;
    good.find(*accessor, harness(), name);
    Route goneRoute;
    goneRoute.find(*accessor, harness(), goneName);
    ASSERT_GT(goneRoute.source, 0);
    ASSERT_GT(goneRoute.destination, 0);
    const int pastEnd = std::max(highestNumber(accessor->getInputPortList()), highestNumber(accessor->getOutputPortList())) + 1;
    // Gone after the list was made, as when a keyboard is unplugged between
    // the list shown and the user's choice.
    harness().unplug(gone);

    struct Case {
        const char* what;
        int source;
        int destination;
    };
    const Case cases[] = {
        {"lowest int", INT_MIN, INT_MIN},
        {"negative", -1, -1},
        {"zero", 0, 0},
        {"past the end", pastEnd, pastEnd},
        {"highest int", INT_MAX, INT_MAX},
        {"gone", goneRoute.source, goneRoute.destination},
    };
    RecordingReader reader;
    Transport input(MIDITransportInstance());
    Transport output(MIDITransportInstance());
    // After each refused open, no input pusher may be left running, and a send on the unopened
    // output must fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(input->openInput(c.source, &reader, 0));
        EXPECT_FALSE(input->pusherRunning());
        EXPECT_FALSE(output->openOutput(c.destination));
        unsigned char cc[2] = {7, 1};
        EXPECT_FALSE(output->outputData(2, cc, 0xB0));
    }
    // The same transports still open a good number.
    EXPECT_TRUE(input->openInput(good.source, &reader, 0));
    EXPECT_TRUE(output->openOutput(good.destination));
    EXPECT_TRUE(reader.events().empty());
}

// The test is skipped when the harness cannot take the service away. The early transport is tried
// before any accessor exists; if creating an accessor brings the service back, nothing after that
// can be checked.
TEST_P(MidiBackendConformance, WithoutTheServiceOpensAndSendsFailAndNothingIsListed)
{
    std::string why;
    const std::shared_ptr<void> away = harness().takeServiceAway(&why);
    if (!away)
        GTEST_SKIP() << why;
    RecordingReader reader;
    unsigned char cc[2] = {7, 1};
    {
        Transport early(MIDITransportInstance());
        EXPECT_FALSE(early->openInput(1, &reader, 0));
        EXPECT_FALSE(early->pusherRunning());
        EXPECT_FALSE(early->openOutput(1));
        EXPECT_FALSE(early->outputData(2, cc, 0xB0));
    }
    if (harness().accessorBringsService())
        return;
    Accessor accessor(MIDIPortAccessor());
    EXPECT_EQ(accessor->getInputPortList(), QStringList());
    EXPECT_EQ(accessor->getOutputPortList(), QStringList());
    Transport late(MIDITransportInstance());
    EXPECT_FALSE(late->openInput(1, &reader, 0));
    EXPECT_FALSE(late->pusherRunning());
    EXPECT_FALSE(late->openOutput(1));
    EXPECT_FALSE(late->outputData(2, cc, 0xB0));
    accessor->updatePortInfo(); // a rescan without a service is harmless too
    EXPECT_EQ(accessor->getInputPortList(), QStringList());
    EXPECT_TRUE(reader.events().empty());
}

// Our device's numbers must not change when another device is added or removed, and the route
// opened before must keep working.
TEST_P(MidiBackendConformance, AnotherDeviceComingAndGoingDoesNotMoveOurPorts)
{
    ZENO_REQUIRE_MIDI_SERVICE();
    const QString name = deviceName("ours");
    ASSERT_GT(harness().plugEcho(name), 0);
    Accessor accessor(MIDIPortAccessor());
    Route first;
    first.find(*accessor, harness(), name);
    ASSERT_GT(first.source, 0);
    ASSERT_GT(first.destination, 0);

    const int other = harness().plugEcho(deviceName("other"));
    ASSERT_GT(other, 0);
    accessor->updatePortInfo();
    Route during;
    during.find(*accessor, harness(), name);
    EXPECT_EQ(during.source, first.source);
    EXPECT_EQ(during.destination, first.destination);
    ASSERT_TRUE(first.open());
    EXPECT_TRUE(echoes(first, 1));

    harness().unplug(other);
    accessor->updatePortInfo();
    Route after;
    after.find(*accessor, harness(), name);
    EXPECT_EQ(after.source, first.source);
    EXPECT_EQ(after.destination, first.destination);
    EXPECT_TRUE(echoes(first, 2)); // the open route was not disturbed
    ASSERT_TRUE(after.open());
    EXPECT_TRUE(echoes(after, 3));
}

// After the unplug, both a short message and a sysex sent in pieces fail. Once the device is back,
// the first reader holds only key 10, because the new route has a reader of its own.
TEST_P(MidiBackendConformance, LossOfTheDeviceFailsCleanlyAndARescanRecovers)
{
    ZENO_REQUIRE_MIDI_SERVICE();
    const QString name = deviceName("lost");
    const int device = harness().plugEcho(name);
    ASSERT_GT(device, 0);
    Accessor accessor(MIDIPortAccessor());
    Route route;
    route.find(*accessor, harness(), name);
    ASSERT_TRUE(route.open());
    ASSERT_TRUE(echoes(route, 10));

    harness().unplug(device);
    unsigned char cc[2] = {7, 1};
    EXPECT_FALSE(route.output->outputData(2, cc, 0xB0));
    std::vector<unsigned char> body = sysexBody(5000);
    EXPECT_FALSE(route.output->outputData(int(body.size()), body.data(), 0xF0));
    route.input->closeInput();
    route.output->closeOutput();
    // The numbers from before the loss open nothing, not some other port.
    EXPECT_FALSE(route.input->openInput(route.source, &route.reader, 0));
    EXPECT_FALSE(route.output->openOutput(route.destination));

    // Back again: a rescan finds it and new opens work.
    ASSERT_GT(harness().plugEcho(name), 0);
    accessor->updatePortInfo();
    Route again;
    again.find(*accessor, harness(), name);
    ASSERT_GT(again.source, 0);
    ASSERT_GT(again.destination, 0);
    ASSERT_TRUE(again.open());
    EXPECT_TRUE(echoes(again, 11));
    EXPECT_EQ(route.reader.events().size(), 1u);
}

// Direction 0 lists inputs and 1 outputs. If several ports share the identifier, the last one
// wins. An identity must survive a rescan, a new accessor and a replug, and be absent while the
// device is unplugged.
TEST_P(MidiBackendConformance, IdentitiesLastAcrossRescansAndReplugsAndEncodedNamesShowTheNumber)
{
    ZENO_REQUIRE_MIDI_SERVICE();
    const QString name = deviceName("ids");
    int device = harness().plugEcho(name);
    ASSERT_GT(device, 0);
    Accessor accessor(MIDIPortAccessor());

    // identity of the port with this identifier in direction io (null if none)
    auto identityOf = [](const TMIDIPortAccessor& a, int io, const QString& identifier) {
        QList<QUuid> ids;
        a.qUuids(io, ids);
        QUuid found;
        for (const QUuid& id : ids)
            if (a.friendlyName(id) == identifier)
                found = id;
        return found;
    };
    const QString inName = harness().sourceIdentifier(name, 2);
    const QString outName = harness().destinationIdentifier(name, 2);
    const QUuid in = identityOf(*accessor, 0, inName);
    const QUuid out = identityOf(*accessor, 1, outName);
    ASSERT_FALSE(in.isNull()) << accessor->getInputPortList().join(", ").toStdString();
    ASSERT_FALSE(out.isNull());
    EXPECT_NE(in, out);
    const int inNumber = numberOf(accessor->getInputPortList(), inName);
    ASSERT_GT(inNumber, 0);
    EXPECT_EQ(accessor->encodedName(in), QString("%1;%2").arg(inNumber).arg(inName));
    EXPECT_EQ(accessor->portID(in), inNumber);
    EXPECT_EQ(accessor->friendlyName(in), inName);
    EXPECT_EQ(accessor->portID(out), numberOf(accessor->getOutputPortList(), outName));

    accessor->updatePortInfo();
    EXPECT_EQ(identityOf(*accessor, 0, inName), in);
    EXPECT_EQ(identityOf(*accessor, 1, outName), out);
    Accessor second(MIDIPortAccessor()); // as after a restart: from the settings
    EXPECT_EQ(identityOf(*second, 0, inName), in);
    EXPECT_EQ(identityOf(*second, 1, outName), out);

    harness().unplug(device);
    accessor->updatePortInfo();
    EXPECT_TRUE(identityOf(*accessor, 0, inName).isNull());
    device = harness().plugEcho(name);
    ASSERT_GT(device, 0);
    accessor->updatePortInfo();
    EXPECT_EQ(identityOf(*accessor, 0, inName), in);
    EXPECT_EQ(identityOf(*accessor, 1, outName), out);
}

// Key 21 reaches the watcher but not the closed input. The reopened input then gets 22, so its
// events are exactly 20 and 22.
TEST_P(MidiBackendConformance, AClosedInputReceivesNothingMoreAndReopens)
{
    ZENO_REQUIRE_MIDI_SERVICE();
    const QString name = deviceName("closed");
    ASSERT_GT(harness().plugEcho(name), 0);
    Accessor accessor(MIDIPortAccessor());
    Route route;
    route.find(*accessor, harness(), name);
    ASSERT_TRUE(route.open());
    // A second input on the same source sees everything that comes back.
    RecordingReader watcher;
    Transport watch(MIDITransportInstance());
    ASSERT_TRUE(watch->openInput(route.source, &watcher, 0));
    ASSERT_TRUE(echoes(route, 20));

    route.input->closeInput();
    route.input->closeInput(); // twice is harmless
    unsigned char note[2] = {21, 0x40};
    ASSERT_TRUE(route.output->outputData(2, note, 0x90));
    ASSERT_TRUE(watcher.waitFor(2)); // it came back while the input was closed

    ASSERT_TRUE(route.input->openInput(route.source, &route.reader, 0));
    ASSERT_TRUE(echoes(route, 22)); // the marker
    EXPECT_EQ(route.reader.events(), (std::vector<RecordedEvent>{shortEvent(MPEV_NOTEON, 0, 20, 0x40), shortEvent(MPEV_NOTEON, 0, 22, 0x40)}));
}

} // namespace
