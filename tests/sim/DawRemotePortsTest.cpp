// The keyboard's DAW-remote side from outside: the console commands that play
// it, the display printed as JSON, and a host on the virtual MIDI service
// talking to it over the Port2 pair.
#include "RecordingWire.h"
#include "sim/KeyboardPorts.h"
#include "sim/SimConsole.h"
#include "sim/virtual/Ports.h"

#include "DawHostEnd.h"

#include "editor/midi/MIDIBackend.h"
#include "editor/midi/MIDIPortAccessor.h"
#include "editor/midi/MIDITransport.h"
#include "editor/midi/virtual/Service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>

using namespace sim;
using sim::test::HostEnd;

namespace {

using simtest::RecordingWire;

// Builds a message as the host extension sends it: the fixed header, the two bytes that pick the
// message, the body, then `tail`. Bytes after the text, such as a catch flag and position, go in
// `tail` before the closing F7; for example `toKeyboard(0x63, 0x00, "", {0x00, 0xF7})` is 10
// bytes.
Bytes toKeyboard(int b6, int b7, const std::string& body, Bytes tail = {0xF7})
{
    Bytes out{0xF0, 0x43, 0x10, 0x7F, 0x17, 0x01, std::uint8_t(b6), std::uint8_t(b7)};
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// Runs the `display` console command and returns its reply as a JSON object. The checks ask for
// valid JSON on a single line, printed as data. A parse failure gives an empty object, so the
// caller's field checks fail as well.
QJsonObject displayOf(KeyboardSim& keyboard, SimRunner& runner)
{
    const ConsoleReply reply = runConsoleCommand("display", keyboard, runner);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(reply.text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << reply.text;
    EXPECT_EQ(reply.text.find('\n'), std::string::npos) << "one line";
    EXPECT_TRUE(reply.data) << "printed as data, on standard output";
    return doc.object();
}

} // namespace

TEST(SimConsole, DawRemoteCommandsPlayPortTwo)
{
    KeyboardSim keyboard;
    RecordingWire wire;
    SimRunner runner(keyboard, wire, 1000);
    runner.start();
    // Knob moves go out with status 0xE0 plus the knob's index, counted column by column (A1 is 0,
    // B2 is 5, D3 is 11). Value 127 becomes 0x70 0x7F, i.e. 0x7F * 128 + 0x70 = 16368. A negative
    // dial turn is sent as 64 plus its size (-5 gives 69). Turns of 0 or 64 and more are refused,
    // as are knob values above 127.
    struct Case {
        const char* line;
        const char* replyContains;
        Bytes sent; // on port 2 unless `port` says otherwise; empty: nothing sent
        // Port 2 is the keyboard's DAW-remote pair; only the `raw` case that names port 5 sets
        // this.
        int port = 2;
    } cases[] = {
        {"knob A1 0", "knob A1 at 0", {0xE0, 0x00, 0x00}},
        {"knob b2 64", "knob B2 at 64", {0xE5, 0x00, 0x40}},
        {"knob 12 127", "pitch bend 16368", {0xEB, 0x70, 0x7F}},
        {"knob E1 3", "usage: knob", {}},
        {"knob 13 3", "usage: knob", {}},
        {"knob A1 128", "usage: knob", {}},
        {"knob A1", "usage: knob", {}},
        {"dial 3", "turned 3", {0xB0, 60, 3}},
        {"dial +2", "turned 2", {0xB0, 60, 2}},
        {"dial -5", "turned -5", {0xB0, 60, 69}},
        {"dial 0", "usage: dial", {}},
        {"dial 64", "usage: dial", {}},
        {"dial 2x", "usage: dial", {}},
        {"button play", "Play pressed", {0x90, 94, 0}}, // the release is the last message
        {"button SF3", "SF3 pressed", {0x90, 62, 0}},
        {"button Record", "usage: button", {}},
        {"remote off", "usage: remote on", {}},
        {"catchreset 2 0 64 127 200", "usage: catchreset", {}},
        {"catchreset 2 0 64 127 5", "group 2", {0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x64, 0x00, 2, 0, 64, 127, 5, 0xF7}},
        {"raw 2 F0 43 10 7f 17", "5 bytes sent on port 2", {0xF0, 0x43, 0x10, 0x7F, 0x17}},
        {"raw 5 F04310 F7", "4 bytes sent on port 5", {0xF0, 0x43, 0x10, 0xF7}, 5},
        {"raw 6 F0 F7", "usage: raw", {}},
        {"raw 2 F0 4", "usage: raw", {}},
        {"raw 2 G0", "usage: raw", {}},
        {"raw 2", "usage: raw", {}},
        {"display extra", "usage: display", {}},
    };
    // For each line, notes how many messages the wire held, runs the command and waits for the
    // runner to drain its queue before looking. A refused command must leave the count unchanged;
    // an accepted one is judged by the last message only.
    for (const Case& c : cases) {
        std::size_t before = 0;
        {
            std::lock_guard guard(wire.lock);
            before = wire.sent.size();
        }
        const ConsoleReply reply = runConsoleCommand(c.line, keyboard, runner);
        EXPECT_NE(reply.text.find(c.replyContains), std::string::npos) << c.line << " -> " << reply.text;
        ASSERT_TRUE(runner.waitUntilIdle());
        std::lock_guard guard(wire.lock);
        if (c.sent.empty()) {
            EXPECT_EQ(wire.sent.size(), before) << c.line;
        } else {
            ASSERT_GT(wire.sent.size(), before) << c.line;
            // Only the last message is compared, so for `button` that is the release (velocity 0)
            // that follows the press.
            EXPECT_EQ(wire.sent.back().bytes, c.sent) << c.line;
            EXPECT_EQ(wire.sent.back().port, c.port) << c.line;
        }
    }

    // Remote mode reports the template shown: remote mode on, its
    // instrument name, its identifiers.
    SimTemplate t;
    t.setVstiName("KestrelOne");
    keyboard.setEditBuffer(0, t);
    // `remote on` sends three messages: the 10-byte mode-on message, the 21-byte template name (8
    // header bytes, 12 name bytes, F7) and the 117-byte identifier list (8 + 12 * 9 + 1).
    EXPECT_NE(runConsoleCommand("remote on", keyboard, runner).text.find("remote mode on"), std::string::npos);
    ASSERT_TRUE(runner.waitUntilIdle());
    // The lock is held until the end of the test, so nothing can be added to `sent` while the last
    // three messages are read.
    std::lock_guard guard(wire.lock);
    ASSERT_GE(wire.sent.size(), 3u);
    const auto n = wire.sent.size();
    EXPECT_EQ(wire.sent[n - 3].bytes, (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x56, 0x00, 0x01, 0xF7}));
    EXPECT_EQ(wire.sent[n - 2].bytes.size(), 21u);
    EXPECT_EQ(wire.sent[n - 1].bytes.size(), 117u);
    // The help text must list the `catchreset` syntax with its group and four positions.
    EXPECT_NE(consoleHelp().find("catchreset G P0 P1 P2 P3"), std::string::npos);
}

// Checks the display of a fresh keyboard, then the display after a set of extension messages,
// including one that must be refused.
TEST(SimConsole, DisplayIsOneJsonObject)
{
    KeyboardSim keyboard;
    RecordingWire wire;
    SimRunner runner(keyboard, wire, 1000);

    QJsonObject d = displayOf(keyboard, runner);
    EXPECT_EQ(d["instrument"].toString(), "");
    // The program-change mode stays null until the extension has sent one.
    EXPECT_TRUE(d["programChangeMode"].isNull()) << "nothing sent yet";
    // A default of true makes a missing key fail the check instead of passing as false.
    EXPECT_FALSE(d["running"].toBool(true));
    ASSERT_EQ(d["knobs"].toArray().size(), 12);
    // Knobs are listed column by column: letters A to D, then numbers 1 to 3, so index = (number -
    // 1) * 4 + letter, giving B2 at 5 and D3 at 11.
    EXPECT_EQ(d["knobs"].toArray()[0].toObject()["knob"].toString(), "A1");
    EXPECT_EQ(d["knobs"].toArray()[5].toObject()["knob"].toString(), "B2");
    EXPECT_EQ(d["knobs"].toArray()[11].toObject()["knob"].toString(), "D3");

    // Extension running, program-change mode 0, then the instrument name padded to 12 bytes.
    keyboard.receive(2, toKeyboard(0x56, 0x01, ""));
    keyboard.receive(2, toKeyboard(0x63, 0x00, "", {0x00, 0xF7}));
    keyboard.receive(2, toKeyboard(0x50, 0x00, "Volumax     "));
    // Quotes, a backslash and a control character must survive as text.
    keyboard.receive(2, toKeyboard(0x35, 0x09, "Say \"hi\" \\ \x01" + std::string(12, ' ')));
    // Type byte 0x35 addresses knob 5 (B2). The value text is 8 bytes, followed by catch flag 0
    // and catch position 0x21.
    keyboard.receive(2, toKeyboard(0x35, 0x21, "12.5 dB ", {0x00, 0x21, 0xF7}));
    // The byte at or above 0x80 in the text gets the message refused, which is the single
    // rejection counted below.
    keyboard.receive(2, toKeyboard(0x35, 0x21, "garbage\xC3", {0x01, 0x22, 0xF7})); // dropped
    keyboard.receive(2, Bytes{0x90, 94, 127});

    d = displayOf(keyboard, runner);
    // The trailing spaces of the 12-byte name are trimmed.
    EXPECT_EQ(d["instrument"].toString(), "Volumax");
    EXPECT_EQ(d["programChangeMode"].toInt(-1), 0);
    EXPECT_TRUE(d["running"].toBool());
    const QJsonObject b2 = d["knobs"].toArray()[5].toObject();
    EXPECT_EQ(b2["name"].toString(), QString::fromUtf8("Say \"hi\" \\ \x01"));
    EXPECT_EQ(b2["value"].toString(), "12.5 dB");
    EXPECT_EQ(b2["catchFlag"].toInt(-1), 0);
    EXPECT_EQ(b2["catchPosition"].toInt(-1), 0x21);
    EXPECT_TRUE(d["lamps"].toObject()["Play"].toBool());
    EXPECT_FALSE(d["lamps"].toObject()["Stop"].toBool(true));
    EXPECT_EQ(d["rejected"].toInt(), 1);
}

// Plays the host over the virtual MIDI service: it opens the keyboard's second port both ways, has
// its messages answered and sees a console knob move arrive.
TEST(SimDawRemoteOnVirtualService, HostOnPortTwoGetsTheTemplateAndTheKnobs)
{
    ASSERT_TRUE(ZenoMIDI::selectBackend(ZenoMIDI::Backend::Virtual));
    auto& service = VirtualMIDIService::instance();
    // Clears devices left by earlier tests so that the port numbers looked up below belong to this
    // keyboard; the test clears them again at its end.
    service.unplugAll();
    KeyboardSim keyboard;
    SimTemplate t;
    t.setVstiName("KestrelOne");
    t.setRemoteNumber(0, "100000401");
    keyboard.setEditBuffer(3, t);
    VirtualKeyboardPorts ports;
    SimRunner runner(keyboard, ports, 50);
    runner.start();
    std::string error;
    // Opening the ports plugs the keyboard's device into the virtual service under the default
    // keyboard name.
    ASSERT_TRUE(ports.open(kDefaultKeyboardName, runner, error)) << error;

    // The host opens "<name> Port2" both ways: the device's second source and
    // second destination.
    // Transports of the service work while a port accessor exists.
    std::unique_ptr<TUniMIDIPortAccessor> accessor(MIDIPortAccessor());
    ASSERT_TRUE(accessor);
    HostEnd host;
    std::unique_ptr<TMIDITransport> in(MIDITransportInstance());
    std::unique_ptr<TMIDITransport> out(MIDITransportInstance());
    ASSERT_TRUE(in->openInput(service.sourcePortNumber(ports.deviceId(), 1), &host, 0));
    ASSERT_TRUE(out->openOutput(service.destinationPortNumber(ports.deviceId(), 1)));
    // The transport takes the status byte apart from the rest, so a message goes out as (size - 1,
    // pointer past the first byte, first byte).
    auto send = [&](Bytes m) { return out->outputData(int(m.size() - 1), m.data() + 1, m[0]); };

    // The extension announces itself, then names its instrument. The keyboard answers with the
    // template name and the 117-byte identifier list, and selects template 3 because that edit
    // buffer's VSTi name matches.
    ASSERT_TRUE(send(toKeyboard(0x56, 0x01, "")));
    ASSERT_TRUE(send(toKeyboard(0x50, 0x00, "KestrelOne  ")));
    ASSERT_TRUE(host.waitFor(2));
    auto got = host.received();
    ASSERT_EQ(got.size(), 2u);
    Bytes name{0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x50, 0x00};
    for (char c : std::string("KestrelOne  ")) name.push_back(std::uint8_t(c));
    name.push_back(0xF7);
    EXPECT_EQ(got[0], name);
    ASSERT_EQ(got[1].size(), 117u);
    EXPECT_EQ(std::string(got[1].begin() + 8, got[1].begin() + 17), "100000401");
    EXPECT_EQ(keyboard.currentTemplate(), 3);

    // Knob B2 is index 5, so the host gets status 0xE5 with the value 100 in the last byte.
    EXPECT_NE(runConsoleCommand("knob B2 100", keyboard, runner).text.find("knob B2"), std::string::npos);
    ASSERT_TRUE(host.waitFor(3));
    EXPECT_EQ(host.received()[2], (Bytes{0xE5, 0x00, 100}));

    // The host lights Play; the answer to a later message shows that the
    // note has been taken.
    ASSERT_TRUE(send(Bytes{0x90, 94, 127}));
    // This message's answer comes after the Play note has been handled, so waiting for five
    // messages shows the lamp state is settled.
    ASSERT_TRUE(send(toKeyboard(0x50, 0x00, "KestrelOne  ")));
    ASSERT_TRUE(host.waitFor(5));
    const auto display = keyboard.dawDisplay();
    EXPECT_TRUE(display.running);
    EXPECT_EQ(display.instrument, "KestrelOne");
    EXPECT_TRUE(display.lamps.at("Play"));

    // Teardown closes the transports and the ports, stops the runner, and releases the transports
    // before the accessor, since they work only while an accessor exists.
    in->closeInput();
    out->closeOutput();
    ports.close();
    runner.stop();
    in.reset();
    out.reset();
    accessor.reset();
    service.unplugAll();
}
