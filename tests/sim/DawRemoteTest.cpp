// The keyboard's DAW-remote side on Port2: its messages byte for byte, the
// display the extension paints, the answer to an instrument name and the
// reports when the musician or the editor changes the template.
#include "sim/KeyboardSim.h"

#include <gtest/gtest.h>

#include <string>

using namespace sim;

namespace {

// The keyboard's DAW-remote port, Port2.
constexpr int kDaw = 2;

// Concatenates head bytes, the bytes of `text` and tail bytes, narrowing each int to a byte.
Bytes bytesOf(std::initializer_list<int> head, const std::string& text = {}, std::initializer_list<int> tail = {})
{
    Bytes out;
    for (int b : head) out.push_back(static_cast<std::uint8_t>(b));
    for (char c : text) out.push_back(static_cast<std::uint8_t>(c));
    for (int b : tail) out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

// Messages from the extension, written out from the byte tables.
Bytes toKeyboard(int b6, int b7, const std::string& body, std::initializer_list<int> tail = {0xF7})
{
    // Index 4 holds 0x17 in the extension's messages; the keyboard's own messages in these tests
    // carry 0x19 there, and `recognise` refuses that header.
    return bytesOf({0xF0, 0x43, 0x10, 0x7F, 0x17, 0x01, b6, b7}, body, tail);
}

// Returns bytes [from, from + count) as a string, for reading names and identifiers at known
// offsets.
std::string text(const Bytes& b, std::size_t from, std::size_t count)
{
    return std::string(b.begin() + std::ptrdiff_t(from), b.begin() + std::ptrdiff_t(from + count));
}

// Builds a template of control type 0 whose VSTi name is `vsti`. Knob 0 gets `firstId` and the
// other eleven get "0000004d2", so the second identifier in an answer (offset 17) shows this
// filler.
SimTemplate remoteTemplate(const std::string& vsti, const std::string& firstId)
{
    SimTemplate t;
    t.setTemplateName(vsti + " tpl");
    t.setVstiName(vsti);
    t.setControlType(0);
    for (int k = 0; k < 12; ++k) t.setRemoteNumber(k, k == 0 ? firstId : "0000004d2");
    return t;
}

// Keeps only the outputs for one port, in their original order.
std::vector<SimOutput> onPort(const std::vector<SimOutput>& all, int port)
{
    std::vector<SimOutput> out;
    for (const auto& o : all) {
        if (o.port == port) out.push_back(o);
    }
    return out;
}

} // namespace

TEST(DawRemoteCodec, MessagesFromTheKeyboardByteForByte)
{
    std::array<std::string, 12> ids;
    // Knobs 0 to 10 get "10000040" plus k % 10 (knob 9 gives "100000409"); knob 11 gets the
    // 7-character "1000010" to show padding to 9.
    for (int k = 0; k < 12; ++k) ids[std::size_t(k)] = k == 11 ? "1000010" : "10000040" + std::to_string(k % 10);
    const Bytes all = daw::buildAllIdentifiers(ids);
    struct Case {
        const char* what;
        Bytes built;
        Bytes expected;
    };
    // Template names are padded or cut to 12 bytes, and a byte at or above 0x80 becomes '?'.
    // Identifier messages use type byte 0x30 plus the knob (5 gives 0x35, 11 gives 0x3B) and pad
    // the text to 9 characters. Knob 12 is out of range and builds nothing.
    const Case cases[] = {
        {"template name, padded", daw::buildTemplateName("KestrelOne"),
         bytesOf({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x50, 0x00}, "KestrelOne  ", {0xF7})},
        {"template name, cut at 12", daw::buildTemplateName("ABCDEFGHIJKLMNOP"),
         bytesOf({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x50, 0x00}, "ABCDEFGHIJKL", {0xF7})},
        {"template name, a byte that cannot travel", daw::buildTemplateName("Caf\xE9"),
         bytesOf({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x50, 0x00}, "Caf?        ", {0xF7})},
        {"one identifier, knob 5", daw::buildOneIdentifier(5, "100000401"),
         bytesOf({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x35, 0x00}, "100000401", {0xF7})},
        {"one identifier, knob 11, short text padded", daw::buildOneIdentifier(11, "2"),
         bytesOf({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x3B, 0x00}, "2        ", {0xF7})},
        {"one identifier, knob 12", daw::buildOneIdentifier(12, "100000401"), {}},
        {"remote mode on", daw::buildRemoteModeOn(), {0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x56, 0x00, 0x01, 0xF7}},
        {"catch reset", daw::buildCatchReset(2, {0, 64, 127, 5}),
         {0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x64, 0x00, 0x02, 0x00, 0x40, 0x7F, 0x05, 0xF7}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.built, c.expected) << c.what;

    // 117 = 8 header bytes + 12 identifiers of 9 bytes + F7; identifier k starts at 8 + 9k, so
    // knob 11's starts at 107.
    ASSERT_EQ(all.size(), 117u);
    EXPECT_EQ(text(all, 0, 8), std::string("\xF0\x43\x10\x7F\x19\x01\x51\x00", 8));
    EXPECT_EQ(text(all, 8, 9), "100000400");
    EXPECT_EQ(text(all, 8 + 9 * 9, 9), "100000409");
    EXPECT_EQ(text(all, 8 + 9 * 11, 9), "1000010  ");
    EXPECT_EQ(all[116], 0xF7);
}

TEST(DawRemoteCodec, KnobsDialAndButtonsAsChannelMessages)
{
    struct Case {
        Bytes built;
        Bytes expected;
    } cases[] = {
        {daw::buildKnobMove(0, 0), {0xE0, 0x00, 0x00}},
        {daw::buildKnobMove(0, 1), {0xE0, 0x00, 0x01}},
        {daw::buildKnobMove(11, 64), {0xEB, 0x00, 0x40}},
        {daw::buildKnobMove(3, 126), {0xE3, 0x00, 0x7E}},
        {daw::buildKnobMove(5, 127), {0xE5, 0x70, 0x7F}}, // 16368, the control's full scale
        {daw::buildKnobMove(12, 0), {}},
        {daw::buildKnobMove(-1, 0), {}},
        {daw::buildKnobMove(0, 128), {}},
        {daw::buildKnobMove(0, -1), {}},
        {daw::buildDialTurn(1), {0xB0, 60, 1}},
        {daw::buildDialTurn(63), {0xB0, 60, 63}},
        {daw::buildDialTurn(-1), {0xB0, 60, 65}},
        {daw::buildDialTurn(-63), {0xB0, 60, 127}},
        {daw::buildDialTurn(0), {}},
        {daw::buildDialTurn(64), {}},
        {daw::buildDialTurn(-64), {}},
        {daw::buildButton(94, true), {0x90, 94, 127}},
        {daw::buildButton(94, false), {0x90, 94, 0}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].built, cases[i].expected) << "case " << i;

    // Button names match without regard to case but must be exact: "SF" and "Play " (trailing
    // space) find no note. F1 to F6 are notes 54 to 59 and SF1 to SF6 are 60 to 65.
    const std::pair<const char*, int> names[] = {
        {"Stop", 93}, {"play", 94}, {"INC", 49}, {"Dec", 48}, {"F1", 54}, {"F6", 59}, {"SF1", 60},
        {"sf6", 65},  {"Jog", 118}, {"Lock", 119}, {"F7", -1}, {"SF", -1}, {"", -1}, {"Play ", -1},
    };
    for (const auto& [name, note] : names) {
        const auto found = daw::buttonNote(name);
        EXPECT_EQ(found ? int(*found) : -1, note) << name;
    }
}

TEST(DawRemoteCodec, RecognisesExactlyTheExtensionsMessages)
{
    // 21 bytes: 8 header bytes, the 12-byte name and F7. The padding is trimmed from the
    // recognised text.
    const auto name = daw::recognise(toKeyboard(0x50, 0x00, "Volumax     ").data(), 21);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->kind, daw::Kind::InstrumentName);
    EXPECT_EQ(name->text, "Volumax");

    // A parameter name carries a 24-byte text; type byte 0x3B addresses knob 11.
    const Bytes paramName = toKeyboard(0x3B, 0x09, "Cutoff" + std::string(18, ' '));
    const auto n = daw::recognise(paramName.data(), paramName.size());
    ASSERT_TRUE(n);
    EXPECT_EQ(n->kind, daw::Kind::ParamName);
    EXPECT_EQ(n->knob, 11);
    EXPECT_EQ(n->text, "Cutoff");

    // A value carries an 8-byte text, then the catch flag and the catch position.
    const Bytes value = toKeyboard(0x30, 0x21, "-0.5 dB ", {0x01, 100, 0xF7});
    const auto v = daw::recognise(value.data(), value.size());
    ASSERT_TRUE(v);
    EXPECT_EQ(v->kind, daw::Kind::ParamValue);
    EXPECT_EQ(v->knob, 0);
    EXPECT_EQ(v->text, "-0.5 dB");
    EXPECT_EQ(v->catchFlag, 1);
    EXPECT_EQ(v->catchPosition, 100);

    const Bytes mode = toKeyboard(0x63, 0x00, "", {0x01, 0xF7});
    const auto m = daw::recognise(mode.data(), mode.size());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->kind, daw::Kind::ProgramChangeMode);
    EXPECT_EQ(m->mode, 1);

    const Bytes running = toKeyboard(0x56, 0x01, "");
    const auto r = daw::recognise(running.data(), running.size());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, daw::Kind::ExtensionRunning);

    // Each malformed message must be refused and must leave a non-empty reason. Names must be
    // exactly 12 bytes and values exactly 8, the catch flag only 0 or 1, and knob 12 (0x3C) is out
    // of range.
    struct Bad {
        const char* what;
        Bytes bytes;
    } bad[] = {
        {"short", bytesOf({0xF0, 0x43, 0x10, 0x7F, 0x17, 0x01, 0x56, 0xF7})},
        {"no F7", toKeyboard(0x50, 0x00, "Volumax      ", {})},
        {"from-keyboard header", bytesOf({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x56, 0x01, 0xF7})},
        {"request header", bytesOf({0xF0, 0x43, 0x30, 0x7F, 0x17, 0x01, 0x56, 0x01, 0xF7})},
        {"other maker", bytesOf({0xF0, 0x44, 0x10, 0x7F, 0x17, 0x01, 0x56, 0x01, 0xF7})},
        {"name one short", toKeyboard(0x50, 0x00, "Volumax    ")},
        {"name one long", toKeyboard(0x50, 0x00, "Volumax      ")},
        {"value one short", toKeyboard(0x30, 0x21, "-0.5 dB", {0x00, 0x00, 0xF7})},
        {"byte 0x80 or more in a text", toKeyboard(0x31, 0x09, "Caf\xE9" + std::string(20, ' '))},
        {"knob 12", toKeyboard(0x3C, 0x09, std::string(24, ' '))},
        {"unknown sub-code", toKeyboard(0x30, 0x41, "", {0x10, 0xF7})},
        {"unknown type", toKeyboard(0x52, 0x00, "")},
        {"catch flag 2", toKeyboard(0x30, 0x21, "1.0     ", {0x02, 0x00, 0xF7})},
        {"program-change mode 5", toKeyboard(0x63, 0x00, "", {0x05, 0xF7})},
        {"running with a body", toKeyboard(0x56, 0x01, "", {0x00, 0xF7})},
    };
    for (const Bad& b : bad) {
        std::string problem;
        EXPECT_FALSE(daw::recognise(b.bytes.data(), b.bytes.size(), &problem)) << b.what;
        EXPECT_FALSE(problem.empty()) << b.what;
    }
}

TEST(DawRemoteDisplay, FollowsTheExtensionAndIgnoresWhatIsMalformed)
{
    KeyboardSim kb;
    const Bytes stream[] = {
        toKeyboard(0x56, 0x01, ""),
        toKeyboard(0x63, 0x00, "", {0x01, 0xF7}),
        toKeyboard(0x34, 0x09, "Pan Left-Right" + std::string(10, ' ')),
        toKeyboard(0x34, 0x21, "C       ", {0x01, 0x40, 0xF7}),
        toKeyboard(0x3B, 0x09, "Q2:" + std::string(21, ' ')),
    };
    // None of these extension messages gets an answer, so each `receive` returns nothing.
    for (const Bytes& m : stream) EXPECT_TRUE(kb.receive(kDaw, m).empty());
    auto d = kb.dawDisplay();
    EXPECT_TRUE(d.running);
    EXPECT_EQ(d.programChangeMode, 1);
    EXPECT_EQ(d.knobs[4].name, "Pan Left-Right");
    EXPECT_EQ(d.knobs[4].value, "C");
    EXPECT_EQ(d.knobs[4].catchFlag, 1);
    EXPECT_EQ(d.knobs[4].catchPosition, 64);
    EXPECT_EQ(d.knobs[11].name, "Q2:");
    EXPECT_EQ(d.knobs[0].name, "");
    // Every well-formed message counts as accepted, including the running notice and the mode.
    EXPECT_EQ(d.accepted, 5);
    EXPECT_EQ(d.rejected, 0);

    // Damaged versions of the same messages change nothing shown.
    const Bytes damaged[] = {
        toKeyboard(0x34, 0x09, "Garbage\x81" + std::string(16, ' ')),
        toKeyboard(0x34, 0x21, "XX      ", {0x00, 0xF7}),
        toKeyboard(0x63, 0x00, "", {0x00}),                               // no F7 at all
        bytesOf({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x34, 0x09, 0xF7}), // the keyboard's own header
        bytesOf({0xF0, 0x43, 0x10, 0xF7}),
        bytesOf({0xF0, 0x43, 0x20, 0x7F, 0x17, 0x0E, 0x60, 0x00, 0xF7}), // an editor request on the wrong port
    };
    // Each of the six damaged messages is refused without an answer and adds one to `rejected`,
    // leaving everything shown as it was.
    for (const Bytes& m : damaged) EXPECT_TRUE(kb.receive(kDaw, m).empty());
    d = kb.dawDisplay();
    EXPECT_EQ(d.knobs[4].name, "Pan Left-Right");
    EXPECT_EQ(d.knobs[4].value, "C");
    EXPECT_EQ(d.programChangeMode, 1);
    EXPECT_EQ(d.accepted, 5);
    EXPECT_EQ(d.rejected, 6);
}

TEST(DawRemoteDisplay, NotesFromTheHostLightTheLamps)
{
    KeyboardSim kb;
    kb.receive(kDaw, bytesOf({0x90, 94, 127}));              // Play on
    // Running status: 119, 100 reuses the 0x90 status of the note before it, so Lock lights too.
    kb.receive(kDaw, bytesOf({0x90, 118, 127, 119, 100}));   // Jog and Lock, running status
    // Notes on another channel and controllers light nothing, so Stop stays off.
    kb.receive(kDaw, bytesOf({0x91, 93, 127, 0xB0, 93, 127})); // another channel, a controller
    auto lamps = kb.dawDisplay().lamps;
    EXPECT_TRUE(lamps["Play"]);
    EXPECT_TRUE(lamps["Jog"]);
    EXPECT_TRUE(lamps["Lock"]);
    EXPECT_FALSE(lamps["Stop"]);
    // The active-sensing byte between the two messages is skipped. Velocity 0 on Play and a
    // note-off (0x80) on Jog both put their lamps out.
    kb.receive(kDaw, bytesOf({0x90, 94, 0, 0xFE, 0x80, 118, 64}));
    lamps = kb.dawDisplay().lamps;
    EXPECT_FALSE(lamps["Play"]) << "velocity 0 is a release";
    EXPECT_FALSE(lamps["Jog"]) << "note-off puts it out";
    EXPECT_TRUE(lamps["Lock"]);
    // The lamp map has an entry for every one of the 18 buttons, lit or not.
    EXPECT_EQ(lamps.size(), 18u) << "every button has a lamp entry";
}

TEST(DawRemoteAnswers, InstrumentNamePicksTemplateThenGenericThenBlank)
{
    KeyboardSim kb;
    kb.setEditBuffer(4, remoteTemplate("KestrelOne", "100000401"));
    kb.setEditBuffer(8, remoteTemplate("Generic", "100000001"));
    SimTemplate cc = remoteTemplate("Padder", "100001069");
    cc.setControlType(1);
    kb.setEditBuffer(11, cc);
    // The current template starts at 20, outside all the templates set here, so each case shows
    // the selection the answer made.
    kb.setCurrentTemplate(20);

    struct Case {
        const char* sent;
        int current;
        const char* answeredName;
        const char* firstId;
        const char* secondId;
    } cases[] = {
        {"KestrelOne  ", 4, "KestrelOne  ", "100000401", "0000004d2"},
        {"Padder      ", 11, "Padder      ", "200000000", "200000000"}, // a CC template assigns nothing
        {"Kestrel     ", 8, "Generic     ", "100000001", "0000004d2"}, // a prefix is no match
        {"Unknown     ", 8, "Generic     ", "100000001", "0000004d2"},
        {"            ", 8, "Generic     ", "100000001", "0000004d2"},
    };
    for (const Case& c : cases) {
        const auto out = kb.receive(kDaw, toKeyboard(0x50, 0x00, c.sent));
        ASSERT_EQ(out.size(), 2u) << c.sent;
        EXPECT_EQ(out[0].port, kDaw);
        EXPECT_EQ(out[0].bytes, bytesOf({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x50, 0x00}, c.answeredName, {0xF7})) << c.sent;
        ASSERT_EQ(out[1].bytes.size(), 117u);
        EXPECT_EQ(text(out[1].bytes, 8, 9), c.firstId) << c.sent;
        EXPECT_EQ(text(out[1].bytes, 17, 9), c.secondId) << c.sent;
        EXPECT_EQ(kb.currentTemplate(), c.current) << c.sent;
        // The display shows the sent name with trailing spaces trimmed; a blank name shows as "".
        EXPECT_EQ(kb.dawDisplay().instrument, std::string(c.sent).substr(0, std::string(c.sent).find_last_not_of(' ') + 1));
    }

    // Without a Generic template an unknown instrument gets a blank answer and
    // the keyboard keeps showing what it showed.
    kb.setEditBuffer(8, SimTemplate{});
    const auto out = kb.receive(kDaw, toKeyboard(0x50, 0x00, "Unknown     "));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(text(out[0].bytes, 8, 12), std::string(12, ' '));
    for (int k = 0; k < 12; ++k) EXPECT_EQ(text(out[1].bytes, 8 + 9 * std::size_t(k), 1), "2") << k;
    EXPECT_EQ(kb.currentTemplate(), 8);
}

TEST(DawRemoteReports, TemplateAndIdentifierChangesGoToTheExtensionOnceItIsHeard)
{
    KeyboardSim kb;
    kb.setEditBuffer(4, remoteTemplate("KestrelOne", "100000401"));
    kb.setEditBuffer(6, remoteTemplate("Volumax", "0000004d2"));

    // No host extension heard yet: Port2 stays quiet.
    EXPECT_TRUE(onPort(kb.userSelectTemplate(6), kDaw).empty());

    kb.receive(kDaw, toKeyboard(0x56, 0x01, ""));
    const auto selected = kb.userSelectTemplate(4);
    // Port 5 carries the selection report to the editor whether or not the extension is heard.
    EXPECT_EQ(onPort(selected, 5).size(), 1u) << "the editor still hears the selection";
    const auto report = onPort(selected, kDaw);
    ASSERT_EQ(report.size(), 3u);
    EXPECT_EQ(report[0].bytes, daw::buildRemoteModeOn());
    // Bytes 6 and 7 are the name message's type bytes (0x50 0x00), followed by the padded name.
    EXPECT_EQ(text(report[1].bytes, 6, 14), std::string("\x50\x00KestrelOne  ", 14));
    EXPECT_EQ(text(report[2].bytes, 8, 9), "100000401");

    // The editor rewrites knob B1's identifier: one identifier message.
    const Bytes rewrite = makeParamChange(0, kModelEditor, 0x11, 0x00, reinterpret_cast<const std::uint8_t*>("100001069"), 9);
    // Knob B1 is index 1, so its identifier message carries type byte 0x31.
    auto out = onPort(kb.receive(5, rewrite), kDaw);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].bytes, bytesOf({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x31, 0x00}, "100001069", {0xF7}));
    // Writing the same identifier again sends nothing, so only real changes are reported.
    EXPECT_TRUE(onPort(kb.receive(5, rewrite), kDaw).empty()) << "the same identifier again is no change";

    // The same from the console's edit of a knob.
    out = onPort(kb.userEditKnob(11, "remote", "100000002"), kDaw);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(text(out[0].bytes, 6, 11), std::string("\x3B\x00" "100000002", 11));

    // Switching the template to CC changes every identifier at once.
    const std::uint8_t cc = 1;
    // The write changes all twelve identifiers at once, so one full 117-byte list goes out; the
    // first two identifiers now read "200000000".
    out = onPort(kb.receive(5, makeParamChange(0, kModelEditor, 0x00, 0x19, &cc, 1)), kDaw);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].bytes.size(), 117u);
    EXPECT_EQ(text(out[0].bytes, 8, 18), "200000000200000000");

    // The editor selects another template.
    const std::uint8_t six = 6;
    // Selecting template 6 sends the same three-message report as a selection on the keyboard,
    // with Volumax's name second.
    out = onPort(kb.receive(5, makeParamChange(0, kModelEditor, 0x20, 0x00, &six, 1)), kDaw);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(text(out[1].bytes, 8, 12), "Volumax     ");
}

TEST(DawRemoteActions, MusicianOnPortTwo)
{
    KeyboardSim kb;
    kb.setEditBuffer(0, remoteTemplate("KestrelOne", "100000401"));
    // Knob moves go to Port2 even though no extension has been heard; knob 5 at 127 gives 0xE5
    // 0x70 0x7F.
    auto out = kb.userMoveKnob(5, 127);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].port, kDaw);
    EXPECT_EQ(out[0].bytes, (Bytes{0xE5, 0x70, 0x7F}));
    // A button press sends the press and then the release (velocity 0).
    out = kb.userPressButton(94);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].bytes, (Bytes{0x90, 94, 127}));
    EXPECT_EQ(out[1].bytes, (Bytes{0x90, 94, 0}));
    // Unknown notes, knob 12 and a zero dial turn each send nothing.
    EXPECT_TRUE(kb.userPressButton(95).empty()) << "no button has note 95";
    EXPECT_TRUE(kb.userMoveKnob(12, 0).empty());
    EXPECT_TRUE(kb.userTurnDial(0).empty());

    // `userRemoteOn` sends the same three messages as a selection report and turns on the remote
    // mode shown on the display.
    out = kb.userRemoteOn();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].bytes, daw::buildRemoteModeOn());
    EXPECT_EQ(text(out[1].bytes, 8, 12), "KestrelOne  ");
    EXPECT_TRUE(kb.dawDisplay().remoteMode);

    out = kb.userCatchReset(1, {10, 20, 30, 40});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].bytes, (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x64, 0x00, 1, 10, 20, 30, 40, 0xF7}));
    // A position of 200 is above 127, so the catch reset is refused and nothing is sent.
    EXPECT_TRUE(kb.userCatchReset(1, {10, 200, 30, 40}).empty());
}
