// The extension core under the emulated host: selecting tracks announces
// their instruments, the keyboard's answer binds the knobs, the knobs move
// host values with the pick-up rule, and the display follows host changes.
#include "tests/extension/CoreFixture.h"

namespace coretest {
namespace {

// selectChannel counts the tracks from 1 in the order listed here: 1 is Lead and 5 is Pad. Lead's
// quick-control slot 1 is bound to tag 0x4212.
const char* const kProject = R"({
  "host": {"name": "Cantor", "version": "12.0.0"},
  "language": "us",
  "tracks": [
    {"name": "Lead", "type": "instrument", "instrument": "Kestrel Aria", "volume": -6, "pan": 0,
     "parameters": [
       {"tag": "0x4212", "name": "Resonance", "group": "Filter", "min": 0, "max": 1, "default": 0, "value": 0.3},
       {"tag": "0x4202", "name": "Osc1 Octave", "min": -2, "max": 2, "default": 0, "value": 0, "steps": 5},
       {"tag": "0x4213", "name": "Env Amount", "group": "Filter/Envelope", "min": -1, "max": 1, "default": 0,
        "value": 0.25}],
     "quickControls": ["0x4212", null, null, null, null, null, null, null]},
    {"name": "Vocals", "type": "audio", "volume": -3, "pan": -0.2},
    {"name": "Sequence", "type": "midi"},
    {"name": "Keys", "type": "instrument", "instrument": "Pia",
     "parameters": [{"tag": 7, "name": "Hammer", "min": 0, "max": 1, "default": 0, "value": 0.5}]},
    {"name": "Pad", "type": "instrument", "instrument": "Harmonia Strings Deluxe",
     "parameters": [{"tag": 9, "name": "Bow Pressure", "min": 0, "max": 1, "default": 0, "value": 0.5}]}
  ]})";

// There is one identifier per knob, 0 to 11. The names these bind to are listed in the first test:
// knobs 0 and 9 both show Resonance, 7 and 10 are not found, and 8 and 11 have no assignment.
const std::vector<std::string> kLeadTemplate{"000004212", "000004202", "000004213", "100000401",
                                             "100001069", "100000001", "100000002", "000009999",
                                             "200000000", "000004212", "10000101F", "200000000"};

class Core : public CoreFixture {
protected:
    // Track 1 selected, the keyboard answering with its template.
    void bindLead()
    {
        m_host->projectModel()->selectChannel(1);
        idleSteps();
        ASSERT_EQ(takeSent().instrumentNames(), std::vector<std::string>{"KestrelAria"});
        // The answer must carry exactly the announced name before the identifiers apply.
        keyboardSends(templateName("KestrelAria"));
        keyboardSends(allIDs(kLeadTemplate));
        syncCore();
        idleSteps();
    }
};

TEST_F(Core, SelectingAnInstrumentTrackAnnouncesItsInstrumentAndTheAnswerBindsTheKnobs)
{
    startWith(kProject);
    m_host->projectModel()->selectChannel(1);
    idleSteps();
    const Sent announced = takeSent();
    EXPECT_EQ(announced.pcModes(), std::vector<bool>{false});
    EXPECT_TRUE(announced.blankDisplay());
    // The announced name has its space removed.
    EXPECT_EQ(announced.instrumentNames(), std::vector<std::string>{"KestrelAria"});

    keyboardSends(templateName("KestrelAria"));
    keyboardSends(allIDs(kLeadTemplate));
    syncCore();
    idleSteps();
    const Sent shown = takeSent();
    const char* const names[] = {"Resonance",    "Osc1 Octave", "Env Amount", "Volume",
                                 "Pan Left-Right", "Q1:Resonance", "Q2:",       "*Not Found",
                                 "*No Assign",   "Resonance",   "*Not Found", "*No Assign"};
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(shown.name(k), std::optional<std::string>(names[k])) << "knob " << k;
    ASSERT_TRUE(shown.value(0));
    EXPECT_EQ(shown.value(0)->text, "0.30");
    // Not caught yet: the knob has not been seen; 0.3 of the way is 38.
    EXPECT_EQ(shown.value(0)->catchFlag, 1);
    EXPECT_EQ(shown.value(0)->catchPosition, 38);
    EXPECT_EQ(shown.value(8)->catchFlag, 0) << "nothing bound, nothing to catch";

    const auto knob0 = binding(0);
    EXPECT_STREQ(knob0.id, "000004212");
    EXPECT_STREQ(knob0.name, "Resonance");
    EXPECT_TRUE(knob0.bound);
    EXPECT_FALSE(knob0.caught);
    EXPECT_STREQ(binding(8).id, "200000000");
    EXPECT_FALSE(binding(8).bound);
    EXPECT_EQ(report()->getSelectedChannel(), static_cast<cantor::IDevice*>(m_host->projectModel()->track(1)->channel()));
}

// The knob sits at 38 for the value 0.3. Positions 10 and 20 stay below it, so nothing moves.
// Position 50 passes it, so the value becomes 50/127 ≈ 0.394. Automation then sets 0.9, and 0.9 ×
// 127 = 114.3 gives a catch position of 115. Position 60 is below that, so the value stays at 0.9.
TEST_F(Core, AKnobMovesItsParameterOnlyAfterReachingItAndAHostChangeMustBeCaughtAgain)
{
    startWith(kProject);
    bindLead();
    takeSent();
    turnKnob(0, 10);
    turnKnob(0, 20);
    syncCore();
    idleSteps(3);
    EXPECT_DOUBLE_EQ(hostValue(1, "0x4212"), 0.3) << "below the value: nothing moves";

    turnKnob(0, 50);
    syncCore();
    idleSteps(3);
    EXPECT_NEAR(hostValue(1, "0x4212"), 50 / 127.0, 1e-6);
    const Sent caught = takeSent();
    ASSERT_TRUE(caught.value(0));
    EXPECT_EQ(caught.value(0)->catchFlag, 0);
    EXPECT_TRUE(binding(0).caught);

    m_host->projectModel()->findValue(1, "0x4212")->set(0.9); // automation
    idleSteps(2);
    const Sent changed = takeSent();
    ASSERT_TRUE(changed.value(0));
    EXPECT_EQ(changed.value(0)->text, "0.90");
    EXPECT_EQ(changed.value(0)->catchFlag, 1);
    EXPECT_EQ(changed.value(0)->catchPosition, 115) << "0.9 of 127, rounded up from below";
    ASSERT_TRUE(changed.value(9)) << "the duplicate shows the same value";
    turnKnob(0, 60);
    syncCore();
    idleSteps(3);
    EXPECT_DOUBLE_EQ(hostValue(1, "0x4212"), 0.9);
}

// An audio track announces "Audio Track" and accepts the template "Generic". A MIDI track with no
// instrument announces "MIDI Track" with program-change mode on.
TEST_F(Core, AnAudioTrackUsesTheGenericTemplateAndAMidiTrackWithoutInstrumentAsksForProgramChanges)
{
    startWith(kProject);
    m_host->projectModel()->selectChannel(2);
    idleSteps();
    Sent sent = takeSent();
    EXPECT_EQ(sent.instrumentNames(), std::vector<std::string>{"Audio Track"});
    EXPECT_EQ(sent.pcModes(), std::vector<bool>{false});
    keyboardSends(templateName("Generic"));
    keyboardSends(allIDs({"100000401", "100001069"}));
    syncCore();
    idleSteps();
    sent = takeSent();
    EXPECT_EQ(sent.name(0), std::optional<std::string>("Volume"));
    EXPECT_EQ(sent.name(1), std::optional<std::string>("Pan Left-Right"));
    EXPECT_TRUE(binding(0).bound);

    m_host->projectModel()->selectChannel(3);
    idleSteps();
    sent = takeSent();
    EXPECT_EQ(sent.instrumentNames(), std::vector<std::string>{"MIDI Track"});
    EXPECT_EQ(sent.pcModes(), std::vector<bool>{true});
}

// No repeat is sent within 1800 ms of the announcement. After 2000 ms in all, the name is asked
// for once more. Another 2000 ms then brings no third ask but a blank display.
TEST_F(Core, ALostTemplateAnswerIsAskedForOnceMoreThenTheDisplayBlanksAndSelectionFollowsAgain)
{
    startWith(kProject);
    m_host->projectModel()->selectChannel(1);
    idleSteps();
    ASSERT_EQ(takeSent().instrumentNames(), std::vector<std::string>{"KestrelAria"});
    idle(1, 1800);
    EXPECT_TRUE(takeSent().instrumentNames().empty());
    idle(1, 200);
    idleSteps(2);
    EXPECT_EQ(takeSent().instrumentNames(), std::vector<std::string>{"KestrelAria"}) << "asked once more";
    idle(1, 2000);
    idleSteps(2);
    const Sent gaveUp = takeSent();
    EXPECT_TRUE(gaveUp.instrumentNames().empty());
    EXPECT_TRUE(gaveUp.blankDisplay());

    m_host->projectModel()->selectChannel(2);
    idleSteps();
    EXPECT_EQ(takeSent().instrumentNames(), std::vector<std::string>{"Audio Track"});
}

// The whole damaged message is ignored, so the identifiers bound earlier stay. The single-knob
// message that follows still binds knob 8.
TEST_F(Core, ADamagedIdentifierMessageLeavesTheIdentifiersTheNextAssignmentReuses)
{
    startWith(kProject);
    bindLead();
    ext::Message damaged = allIDs(std::vector<std::string>(12, "100000401"));
    damaged.back() = 0x30; // no F7 where it belongs…
    damaged.push_back(0xF7); // …but one after it
    keyboardSends(damaged);
    keyboardSends(*ext::BuildParamIDMessage(8, ext::ParseParamID("100000401")));
    syncCore();
    idleSteps();
    EXPECT_STREQ(binding(0).id, "000004212");
    EXPECT_STREQ(binding(0).name, "Resonance");
    EXPECT_STREQ(binding(2).name, "Env Amount");
    EXPECT_STREQ(binding(8).name, "Volume");
}

// "Piano" does not equal "Pia", so the identifiers do not bind and knob 1's name stays empty.
TEST_F(Core, ATemplateWhoseNameOnlyBeginsWithTheInstrumentsIsAnotherInstruments)
{
    startWith(kProject);
    m_host->projectModel()->selectChannel(4);
    idleSteps();
    ASSERT_EQ(takeSent().instrumentNames(), std::vector<std::string>{"Pia"});
    keyboardSends(templateName("Piano"));
    keyboardSends(allIDs({"000000007", "100000401"}));
    syncCore();
    idleSteps();
    EXPECT_FALSE(binding(0).bound);
    EXPECT_FALSE(binding(1).bound);
    EXPECT_STREQ(binding(1).name, "");
}

// "Harmonia Strings Deluxe" without spaces is "HarmoniaStringsDeluxe", and its first twelve
// characters are "HarmoniaStri".
TEST_F(Core, ALongInstrumentNameIsAnnouncedAndMatchedByItsFirstTwelveCharacters)
{
    startWith(kProject);
    m_host->projectModel()->selectChannel(5);
    idleSteps();
    ASSERT_EQ(takeSent().instrumentNames(), std::vector<std::string>{"HarmoniaStri"});
    keyboardSends(templateName("HarmoniaStri"));
    keyboardSends(allIDs({"000000009"}));
    syncCore();
    idleSteps();
    EXPECT_EQ(takeSent().name(0), std::optional<std::string>("Bow Pressure"));
    EXPECT_TRUE(binding(0).bound);
}

TEST_F(Core, AHostNamingItsVersionByMajorAndMinorOnlyIsAccepted)
{
    startWith(kProject, "7.5");
    ASSERT_NE(report(), nullptr);
    m_host->projectModel()->selectChannel(2);
    idleSteps();
    EXPECT_EQ(takeSent().instrumentNames(), std::vector<std::string>{"Audio Track"});
}

// Deactivating the project clears the bindings and the selected channel, and blanks the display.
TEST_F(Core, DeactivatingTheProjectBlanksTheDisplay)
{
    startWith(kProject);
    bindLead();
    takeSent();
    ASSERT_TRUE(m_host->projects()->deactivate());
    idleSteps();
    EXPECT_TRUE(takeSent().blankDisplay());
    EXPECT_FALSE(binding(0).bound);
    EXPECT_EQ(report()->getSelectedChannel(), nullptr);
}

} // namespace
} // namespace coretest
