// The emulated host's project: read from JSON, built into the host's device
// and project trees, selected in the mixer or by an automation lane, changed
// by the host, and told to dependents at once or at the next idle pass.

#include "hostemu/HostProject.h"
#include "hostemu/HostServices.h"
#include "hostemu/HostText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace hostemu;

namespace {

// Reads the demonstration project; a failed read is reported through EXPECT_TRUE, and the
// description is still returned as readProjectFile left it.
ProjectDescription demoProject() {
  ProjectDescription project;
  std::string error;
  EXPECT_TRUE(readProjectFile(HOSTEMU_PROJECTS_DIR "/demo-project.json", project, error)) << error;
  return project;
}

// Returns the nth sub-device whose class name equals identifier. nth is decremented only for a
// match, because && evaluates it only then, so nth = 1 skips the first match. An empty identifier
// finds the instrument, whose class name is empty in this model. A null device gives null.
IDevice* sub(IDevice* device, const std::string& identifier, int nth = 0) {
  if (!device) return nullptr;
  for (int32 i = 0; i < device->countSubDevices(); ++i)
    if (identifier == device->getSubDevice(i)->getClassName() && nth-- == 0) return device->getSubDevice(i);
  return nullptr;
}

// The device's display name, or "?" when there is no device or the call fails.
std::string shown(IDevice* device) {
  char16 text[128] = {};
  if (!device || device->getDisplayName(text, 128) != kResultOk) return "?";
  return toUtf8(text);
}

// A value's display text, read into a buffer one longer than kMaxTextLength, or "?" when there is
// no value or the call fails.
std::string text(IValue* value) {
  char16 buffer[kMaxTextLength + 1] = {};
  if (!value || value->getDisplayText(buffer, kMaxTextLength + 1) != kResultOk) return "?";
  return toUtf8(buffer);
}

// getValue hands back a reference that the caller owns, so it is adopted and then queried for
// IValue2. The result is empty for a null device, and it tests false when the device has no value
// of that name.
HostRef<IValue2> valueOf(IDevice* device, const char* name) {
  return device ? HostRef<IValue2>::query(HostRef<IValue>::adopt(device->getValue(name)).get()) : HostRef<IValue2>{};
}

// Records value notifications and project events as words; onUpdate runs inside a value
// notification, so a test can read the model's state at that moment.
struct Recorder final : RefCounted<IDependent, IProjectNotification> {
  std::vector<std::string> heard;
  std::function<void()> onUpdate;
  void update(FUnknown*, int32 message) override {
    heard.push_back(message == kChanged ? "changed" : "destroyed");
    if (onUpdate) onUpdate();
  }
  void projectActivated(IProject*) override { heard.push_back("activated"); }
  void projectDeactivated(IProject*) override { heard.push_back("deactivated"); }
  void projectAdded(IProject*) override { heard.push_back("added"); }
  void projectRemoved(IProject*) override { heard.push_back("removed"); }
  // Never objects to a project closing.
  tresult canProjectClose(IProject*) override { return kResultOk; }
};

class ProjectModelTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The write callback records "track name" for each value the model reports as written, which
    // lets a test tell extension writes from the host's own.
    m_model = std::make_unique<ProjectModel>(demoProject(), m_updates.get(), [this](int track, EmuValue& v) {
      m_written.push_back(std::to_string(track) + " " + v.name());
    });
    // takeMixer and takeVstMixer hand the two device trees to the fixture's Owned holders.
    m_mixer = Owned<EmuDevice>(m_model->takeMixer());
    m_vstMixer = Owned<EmuDevice>(m_model->takeVstMixer());
  }
  // Channels are numbered from 1, like tracks, so sub-device n − 1 is track n.
  IDevice* channel(int n) { return m_mixer->getSubDevice(n - 1); }

  Owned<UpdateHandler> m_updates{new UpdateHandler};
  std::unique_ptr<ProjectModel> m_model;
  Owned<EmuDevice> m_mixer, m_vstMixer;
  std::vector<std::string> m_written;
};

TEST(ProjectFile, AFaultyProjectIsRefusedNamingTheTrackAndField) {
  // The fields of a valid instrument track, spliced into the parameter, quick-control and EQ cases
  // so that each case fails only on the part under test.
  const std::string good = R"("name": "T", "type": "instrument", "instrument": "I")";
  const struct {
    std::string json;
    std::string reason;
  } cases[] = {
      {"[1]", "must hold one JSON object"},
      {"{\"tracks\": [", "not JSON"},
      {R"({"tracks": [{"type": "audio"}]})", "track 1 \"name\" is missing"},
      {R"({"tracks": [{"name": "T", "type": "video"}]})", "track 1 \"type\" must be"},
      {R"({"tracks": [{"name": "A", "type": "audio", "instrument": "I"}]})", "\"instrument\" is not for an audio track"},
      {"{\"tracks\": [{" + good + R"(, "parameters": [{"tag": 1, "name": "P", "min": 1, "max": 1}]}]})",
       "parameter 1 \"max\" must be above \"min\""},
      {"{\"tracks\": [{" + good + R"(, "parameters": [{"tag": 1, "name": "P", "value": 2}]}]})",
       "parameter 1 \"value\" must lie in 0...1"},
      {"{\"tracks\": [{" + good + R"(, "parameters": [{"tag": 1, "name": "P", "steps": 1}]}]})",
       "\"steps\" must be 0 (continuous) or at least 2"},
      {"{\"tracks\": [{" + good + R"(, "parameters": [{"tag": -4, "name": "P"}]}]})", "\"tag\" must be a whole number"},
      {"{\"tracks\": [{" + good +
           R"(, "parameters": [{"tag": 1, "name": "P"}, {"tag": "0x1", "name": "Q"}]}]})",
       "repeat the tag 1"},
      {"{\"tracks\": [{" + good + R"(, "quickControls": [7]}]})", "name the tag 7, not a parameter"},
      {"{\"tracks\": [{" + good + R"(, "eq": {"band5": {}}}]})", "\"band1\"...\"band4\""},
      {"{\"tracks\": [{" + good + R"(, "eq": {"band2": {"gain": 40}}}]})", "eq band2 \"gain\" must lie in -24...24"},
      {R"({"tracks": [{"name": "M", "type": "midi", "parameters": [{"tag": 1, "name": "P"}]}]})",
       "\"parameters\" need an \"instrument\""},
  };
  // Every case must be refused with a message that contains the expected reason, which names the
  // track, parameter or field at fault. "0x1" is read as tag 1, so it repeats the first
  // parameter's tag.
  for (const auto& c : cases) {
    ProjectDescription project;
    std::string error;
    EXPECT_FALSE(parseProject(c.json, project, error)) << c.json;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " -> " << error;
  }
}

TEST(ProjectFile, TheDemonstrationProjectReadsAsWritten) {
  const ProjectDescription p = demoProject();
  EXPECT_EQ(p.hostName, "Cantor");
  EXPECT_EQ(p.hostVersion, "12.0.0");
  ASSERT_EQ(p.tracks.size(), 4u);
  EXPECT_EQ(p.tracks[0].instrument, "Kestrel Aria");
  EXPECT_EQ(p.tracks[0].parameters.size(), 11u);
  EXPECT_EQ(p.tracks[0].parameters[0].tag, 0x4201);
  EXPECT_EQ(p.tracks[0].parameters[1].steps, 5);
  EXPECT_EQ(p.tracks[0].quickControls[0], 0x4209);
  // The second quick control is unassigned, so its optional is empty.
  EXPECT_FALSE(p.tracks[0].quickControls[1].has_value());
  EXPECT_TRUE(p.tracks[0].eq[0].on);
  EXPECT_DOUBLE_EQ(p.tracks[0].eq[0].freq, 120);
  EXPECT_EQ(p.tracks[1].type, TrackType::Audio);
  EXPECT_EQ(p.tracks[2].type, TrackType::Midi);
  // The MIDI track names no instrument of its own.
  EXPECT_TRUE(p.tracks[2].instrument.empty());
}

TEST_F(ProjectModelTest, ChannelsCarryTheirValuesAndSubDevicesByKind) {
  ASSERT_EQ(m_mixer->countSubDevices(), 4);
  // Instrument tracks have a Panner and a Slot, the audio track has a Panner only, and the MIDI
  // track has its own pan and output values instead. Every channel has volume, Quick Controls, and
  // a name value that matches its shown name.
  const struct {
    int track;
    const char* identifier;
    const char* name;
    bool panner, slot, pan, output;
  } cases[] = {
      {1, "Synth", "Lead", true, true, false, false},
      {2, "AudioChannel", "Vocals", true, false, false, false},
      {3, "MidiChannel", "Sequence", false, false, true, true},
      {4, "Synth", "Strings", true, true, false, false},
  };
  for (const auto& c : cases) {
    IDevice* ch = channel(c.track);
    ASSERT_NE(ch, nullptr);
    EXPECT_STREQ(ch->getClassName(), c.identifier);
    EXPECT_EQ(shown(ch), c.name);
    EXPECT_EQ(text(valueOf(ch, "name").get()), c.name);
    EXPECT_TRUE(valueOf(ch, "volume")) << c.track;
    EXPECT_EQ(bool(valueOf(sub(ch, "Panner"), "panX")), c.panner) << c.track;
    EXPECT_EQ(sub(ch, "Slot") != nullptr, c.slot) << c.track;
    EXPECT_EQ(bool(valueOf(ch, "pan")), c.pan) << c.track;
    EXPECT_EQ(bool(valueOf(ch, "output")), c.output) << c.track;
    EXPECT_NE(sub(ch, "Quick Controls"), nullptr);
  }
  // An output that reaches no instrument reads "Not Connected", and the MIDI track's pan sits at
  // 0.5.
  EXPECT_EQ(text(valueOf(channel(3), "output").get()), "Not Connected");
  double pan = 0;
  valueOf(channel(3), "pan")->getFloat(&pan);
  EXPECT_DOUBLE_EQ(pan, 0.5);
}

TEST_F(ProjectModelTest, TheInstrumentSitsInItsTrackSlotAndInBothRacksAsOneDevice) {
  IDevice* slot = sub(channel(1), "Slot");
  // The instrument is the slot's sub-device with an empty class name.
  IDevice* instrument = sub(slot, "");
  ASSERT_NE(instrument, nullptr);
  EXPECT_EQ(shown(instrument), "Kestrel Aria");
  EXPECT_EQ(text(valueOf(slot, "effectType").get()), "Kestrel Aria");
  EXPECT_TRUE(valueOf(instrument, "writeEnable"));

  IDevice* rackSlot = sub(sub(m_vstMixer.get(), "VST Instruments"), "Rack Slot", 0);
  // Both racks hold the very same device as the track slot: the pointers are compared, not the
  // names.
  EXPECT_EQ(sub(rackSlot, ""), instrument);
  IDevice* entry = sub(sub(m_vstMixer.get(), "VST Project Instruments"), "Entry", 0);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->getSubDevice(0), instrument);
  EXPECT_EQ(text(valueOf(entry, "effectType").get()), "Kestrel Aria");

  // The instrument's connector reports the channel it is wired to, and neither another channel nor
  // null.
  HostRef<IConnector> connector = HostRef<IConnector>::query(instrument);
  ASSERT_TRUE(connector);
  EXPECT_TRUE(connector->isConnectedTo(channel(1)));
  EXPECT_FALSE(connector->isConnectedTo(channel(4)));
  EXPECT_FALSE(connector->isConnectedTo(nullptr));
}

TEST(ProjectModel, AMidiTrackPlaysAnInstrumentTracksInstrumentOrOneOfTheRackOfItsOwn) {
  // tag and parameter are used only when parameter is non-null, so Seq gets no parameters of its
  // own.
  auto track = [](const char* name, TrackType type, const char* instrument, int tag, const char* parameter) {
    TrackDescription t;
    t.name = name;
    t.type = type;
    t.instrument = instrument;
    if (parameter) {
      ParameterDescription p;
      p.tag = tag;
      p.name = parameter;
      t.parameters.push_back(p);
    }
    return t;
  };
  ProjectDescription d;
  d.tracks = {track("Keys", TrackType::Instrument, "Piano", 7, "Tone"), track("Seq", TrackType::Midi, "Piano", 0, nullptr),
              track("Lead", TrackType::Midi, "Solo", 9, "Glide")};
  Owned<UpdateHandler> updates(new UpdateHandler);
  ProjectModel model(d, updates.get());
  Owned<EmuDevice> mixer(model.takeMixer()), vstMixer(model.takeVstMixer());
  IDevice* keys = mixer->getSubDevice(0);
  IDevice* seq = mixer->getSubDevice(1);
  IDevice* lead = mixer->getSubDevice(2);
  // Seq plays Keys' instrument, Piano, and Lead plays its own, Solo. The output value names the
  // rack entry, 1 for Piano and 2 for Solo, and Seq adds no entry, so the rack holds two.
  EXPECT_EQ(text(valueOf(seq, "output").get()), "1 - Piano");
  EXPECT_EQ(text(valueOf(lead, "output").get()), "2 - Solo");

  IDevice* entries = sub(vstMixer.get(), "VST Project Instruments");
  ASSERT_EQ(entries->countSubDevices(), 2);
  IDevice* piano = entries->getSubDevice(0)->getSubDevice(0);
  IDevice* solo = entries->getSubDevice(1)->getSubDevice(0);
  EXPECT_EQ(piano, sub(sub(keys, "Slot"), ""));
  HostRef<IConnector> pianoWires = HostRef<IConnector>::query(piano), soloWires = HostRef<IConnector>::query(solo);
  EXPECT_TRUE(pianoWires->isConnectedTo(keys));
  EXPECT_TRUE(pianoWires->isConnectedTo(seq));
  EXPECT_FALSE(pianoWires->isConnectedTo(lead));
  EXPECT_TRUE(soloWires->isConnectedTo(lead));
  // The MIDI track reaches the parameters of the instrument it plays.
  EXPECT_EQ(model.findValue(2, "7"), model.findValue(1, "7"));
  // Lead's own instrument supplies tag 9, Glide.
  EXPECT_EQ(model.findValue(3, "9")->name(), "Glide");
}

TEST_F(ProjectModelTest, ParametersNestInGroupsBelowTheInstrumentsParameterDevice) {
  // The instrument's parameter device has the class name "0".
  IDevice* params = sub(sub(sub(channel(1), "Slot"), ""), "0");
  ASSERT_NE(params, nullptr);
  // It holds no values itself; its parameters sit in groups such as Filter.
  EXPECT_EQ(params->countValues(), 0);
  IDevice* filter = sub(params, "Filter");
  ASSERT_NE(filter, nullptr);
  // getValueByTag returns a reference the caller owns, hence adopt.
  HostRef<IValue> cutoff = HostRef<IValue>::adopt(filter->getValueByTag(0x4211));
  ASSERT_TRUE(cutoff);
  char16 name[64] = {};
  EXPECT_EQ(filter->getValueDisplayName(0x4211, name, 64), kResultOk);
  EXPECT_EQ(toUtf8(name), "Cutoff");
  HostRef<IValue2> cutoff2 = HostRef<IValue2>::query(cutoff.get());
  double v = 0, d = 0;
  cutoff2->getFloat(&v);
  cutoff2->getFloatDefault(&d);
  // Cutoff reads a plain value of 2000 and a default of 1000.
  EXPECT_DOUBLE_EQ(v, 2000);
  EXPECT_DOUBLE_EQ(d, 1000);
  // Below its owner the value finds the device that names it.
  HostRef<IDevice> owner = HostRef<IDevice>::query(cutoff2->getOwner());
  EXPECT_EQ(owner.get(), filter);
}

TEST_F(ProjectModelTest, IntegerFormsFollowTheSteps) {
  const struct {
    const char* tag;
    double set;
    int intMin, intMax, intValue;
    double plain;
  } cases[] = {
      {"0x4202", 1.4, -2, 2, 1, 1},        // Osc1 Octave: five steps from -2
      {"0x4202", -9, -2, 2, -2, -2},       // clamped to the range
      {"0x4201", 2.6, 0, 3, 3, 3},         // Osc1 Wave: four steps
      {"0x4212", 0.25, 0, 1000, 250, 0.25},  // Resonance: continuous
      {"0x4211", 20000, 0, 1000, 1000, 20000},
  };
  // A stepped value has one whole number per step and rounds to the nearest one: Octave at 1.4
  // reads 1, Wave at 2.6 reads 3, and a set outside the range is clamped, so −9 gives −2. A
  // continuous value reports 0...1000: Resonance at 0.25 reads 250, and Cutoff at 20000 reads the
  // top, 1000.
  for (const auto& c : cases) {
    EmuValue* value = m_model->findValue(1, c.tag);
    ASSERT_NE(value, nullptr) << c.tag;
    value->set(c.set);
    int32 lo = 0, hi = 0, now = 0;
    value->getIntMin(&lo);
    value->getIntMax(&hi);
    value->getInt(&now);
    EXPECT_EQ(lo, c.intMin) << c.tag;
    EXPECT_EQ(hi, c.intMax) << c.tag;
    EXPECT_EQ(now, c.intValue) << c.tag << " set " << c.set;
    // value() returns the plain value after that rounding or clamping.
    EXPECT_DOUBLE_EQ(value->value(), c.plain) << c.tag;
  }
}

TEST_F(ProjectModelTest, AQuickControlAndItsTargetMoveTogetherAndOnlyExtensionWritesAreHeard) {
  IDevice* quick = sub(channel(1), "Quick Controls");
  // QDestination1 shows its target's name, and the unassigned second control shows empty text.
  EXPECT_EQ(text(valueOf(quick, "QDestination1").get()), "Noise Level");
  EXPECT_EQ(text(valueOf(quick, "QDestination2").get()), "");
  HostRef<IValue2> control = valueOf(quick, "QuickControl1");
  ASSERT_TRUE(control);
  // A normalized write to the quick control moves its target, tag 0x4209, to 0.75.
  EXPECT_EQ(control->setNormalized(0.75, 0), kResultOk);
  EXPECT_DOUBLE_EQ(m_model->findValue(1, "0x4209")->value(), 0.75);
  m_model->findValue(1, "0x4209")->set(0.5);  // the host's own change
  double n = 0;
  // The control follows its target back and reads 0.5.
  control->getNormalized(&n);
  EXPECT_DOUBLE_EQ(n, 0.5);
  // Only the control's own write reached the callback; the host's set on the target did not.
  EXPECT_EQ(m_written, (std::vector<std::string>{"1 QuickControl1"}));
}

TEST_F(ProjectModelTest, TheChannelEqIsFoundByItsShownNameAndByItsPath) {
  HostRef<IDeviceGetter> getter = HostRef<IDeviceGetter>::query(channel(1));
  ASSERT_TRUE(getter);
  // The EQ is found by its shown name through IDeviceGetter and by its class name "EQ", and both
  // searches must give the same device.
  IDevice* eq = getter->getSubDeviceByName("Channel EQ");
  ASSERT_NE(eq, nullptr);
  EXPECT_EQ(eq, sub(channel(1), "EQ"));
  double freq = 0, on = 0;
  // EQ values are named "bandN:field"; band 1 is on at 120, as in the project, and band 2 is off.
  valueOf(eq, "band1:freq")->getFloat(&freq);
  valueOf(eq, "band1:on")->getFloat(&on);
  EXPECT_DOUBLE_EQ(freq, 120);
  EXPECT_DOUBLE_EQ(on, 1);
  valueOf(eq, "band2:on")->getFloat(&on);
  EXPECT_DOUBLE_EQ(on, 0);
}

TEST_F(ProjectModelTest, AMixerSelectionIsToldAfterEveryFlagIsInPlace) {
  Owned<Recorder> recorder(new Recorder);
  HostRef<IValue> selected = HostRef<IValue>::adopt(m_mixer->getValue("selected"));
  m_updates->addDependent(selected.get(), recorder.get());
  std::vector<std::string> seen;
  // Runs inside the notification for the mixer's selected value and records what is already in
  // place: the selected index, whether that track reports selected, and whether that channel's
  // selected value is 1.
  recorder->onUpdate = [&] {
    int32 index = -1;
    selected->getInt(&index);
    if (index < 0) return seen.push_back("none");
    HostRef<ITrack2> track = HostRef<ITrack2>::query(m_model->project()->getChild(index));
    double channelFlag = 0;
    valueOf(channel(index + 1), "selected")->getFloat(&channelFlag);
    seen.push_back(std::to_string(index) + (track && track->isSelected() ? " track" : "") +
                   (channelFlag == 1 ? " channel" : ""));
  };
  // selectChannel takes track numbers from 1, while the value holds an index from 0, so selecting
  // 3 reads 2 and selecting 2 reads 1. Track 5 does not exist, so it fails and nothing is told.
  EXPECT_TRUE(m_model->selectChannel(3));
  EXPECT_TRUE(m_model->selectChannel(2));
  EXPECT_FALSE(m_model->selectChannel(5));
  EXPECT_EQ(seen, (std::vector<std::string>{"2 track channel", "1 track channel"}));
  EXPECT_TRUE(m_model->project()->isMixerSelected());
  EXPECT_EQ(m_model->selectedTrack(), 2);
  // Selecting track 2 leaves track 3 unselected.
  EXPECT_FALSE(m_model->track(3)->isSelected());
  // 0 clears the selection; the value then reads below 0 and the recorder logs "none".
  EXPECT_TRUE(m_model->selectChannel(0));
  EXPECT_EQ(m_model->selectedTrack(), 0);
  EXPECT_EQ(seen.back(), "none");
  // The dependent is removed before the recorder is released.
  m_updates->removeDependent(selected.get(), recorder.get());
}

TEST_F(ProjectModelTest, ASelectedAutomationLaneLeavesTheTrackUnselectedButItsAutomationShowsIt) {
  ASSERT_TRUE(m_model->selectLane(1, 4));  // Volume, Pan, then the parameters: Osc1 Octave
  // Selecting a lane takes the selection out of the mixer and leaves the track itself unselected.
  EXPECT_FALSE(m_model->project()->isMixerSelected());
  ProjectTrack* track = m_model->track(1);
  EXPECT_FALSE(track->isSelected());
  IAutomation* automation = track->getAutomation();
  ASSERT_NE(automation, nullptr);
  EXPECT_TRUE(automation->isVisible());
  // Thirteen lanes: volume and pan, then the track's eleven parameters, so lane 4 is entry 3.
  ASSERT_EQ(automation->countEntries(), 13);
  for (int32 i = 0; i < automation->countEntries(); ++i) {
    HostRef<IAutomationTrack> lane = HostRef<IAutomationTrack>::query(automation->getEntry(i));
    ASSERT_TRUE(lane);
    EXPECT_EQ(automation->getEntry(i)->isSelected() != 0, i == 3) << i;
    EXPECT_EQ(lane->isActive() != 0, i == 3) << i;
  }
  // Track 2's automation stays hidden.
  EXPECT_FALSE(m_model->track(2)->getAutomation()->isVisible());
  // Lane 14 lies past the last lane, and track 5 does not exist.
  EXPECT_FALSE(m_model->selectLane(1, 14));
  EXPECT_FALSE(m_model->selectLane(5, 1));
}

TEST_F(ProjectModelTest, ValuesAreFoundByTagOrByName) {
  // A tag may be written in hex or decimal, and 0x4211 is 16913. "pan" on an instrument track
  // finds the Panner's panX, and on the MIDI track its own pan. Names match exactly, so "cutoff"
  // finds nothing. The audio track has no instrument parameters, and both "0x" with no digits and
  // track 5 find nothing.
  const struct {
    int track;
    const char* key;
    const char* name;  // null: none
  } cases[] = {
      {1, "0x4211", "Cutoff"}, {1, "16913", "Cutoff"},    {1, "volume", "volume"},
      {1, "pan", "panX"},      {3, "pan", "pan"},          {1, "QuickControl1", "QuickControl1"},
      {1, "band3:q", "band3:q"}, {2, "0x4211", nullptr},   {1, "0x12ab", nullptr},
      {1, "cutoff", nullptr},  {5, "volume", nullptr},     {1, "0x", nullptr},
  };
  for (const auto& c : cases) {
    EmuValue* v = m_model->findValue(c.track, c.key);
    if (!c.name) {
      EXPECT_EQ(v, nullptr) << c.track << " " << c.key;
    } else {
      ASSERT_NE(v, nullptr) << c.track << " " << c.key;
      EXPECT_EQ(v->name(), c.name);
    }
  }
}

TEST(DeferredNotifications, WaitForTheFlushInOrderButAnEndIsToldAtOnce) {
  Owned<UpdateHandler> updates(new UpdateHandler);
  Owned<ProjectInformation> projects(new ProjectInformation(updates.get()));
  Owned<EmuDevice> device(new EmuDevice("Dev", u"Dev", updates.get()));
  EmuValue* a = device->addValue({"a", 1, 0, 0, 10, 0, {}});
  EmuValue* b = device->addValue({"b", 2, 0, 0, 10, 0, {}});
  Owned<Recorder> recorder(new Recorder);
  updates->addDependent(static_cast<IValue*>(a), recorder.get());
  updates->addDependent(static_cast<IValue*>(b), recorder.get());
  projects->registerNotification(recorder.get());
  Owned<HostProject> project(new HostProject);

  // While deferred, value changes and project events wait for flush, which tells them in the order
  // they happened and returns how many it told.
  updates->setDeferred(true);
  a->set(1);
  projects->open(project.get());
  b->set(2);
  EXPECT_TRUE(recorder->heard.empty());
  // The notifications wait in the queue, but the project is already active.
  EXPECT_EQ(projects->getActiveProject(), project.get());
  EXPECT_EQ(updates->flush(), 4);
  EXPECT_EQ(recorder->heard, (std::vector<std::string>{"changed", "added", "activated", "changed"}));

  // A change still waiting when its value ends is never told.
  recorder->heard.clear();
  a->set(3);
  device->destroy();
  // Destroying the device tells both values' ends at once and drops a's waiting change, so the
  // flush below adds nothing.
  EXPECT_EQ(recorder->heard, (std::vector<std::string>{"destroyed", "destroyed"}));
  updates->flush();
  EXPECT_EQ(recorder->heard.size(), 2u);

  // Deactivated, the project is still the active one while that is told.
  recorder->heard.clear();
  EXPECT_TRUE(projects->deactivate());
  EXPECT_EQ(projects->getActiveProject(), project.get());
  updates->flush();
  EXPECT_EQ(projects->getActiveProject(), nullptr);
  EXPECT_EQ(recorder->heard, (std::vector<std::string>{"deactivated"}));
  // activate likewise takes effect only at the flush.
  EXPECT_TRUE(projects->activate());
  updates->flush();
  EXPECT_EQ(projects->getActiveProject(), project.get());
  // The recorder is unregistered before it is released.
  projects->unregisterNotification(recorder.get());
}

TEST(DeferredNotifications, AtOnceEveryChangeIsToldBeforeSetReturns) {
  Owned<UpdateHandler> updates(new UpdateHandler);
  Owned<ProjectInformation> projects(new ProjectInformation(updates.get()));
  Owned<Recorder> recorder(new Recorder);
  projects->registerNotification(recorder.get());
  Owned<HostProject> project(new HostProject);
  projects->open(project.get());
  // Not deferred, open tells added and then activated before it returns.
  EXPECT_EQ(recorder->heard, (std::vector<std::string>{"added", "activated"}));
  projects->close();
  // close tells deactivated and then removed at once, and nothing is left queued, so flush returns
  // 0.
  EXPECT_EQ(recorder->heard, (std::vector<std::string>{"added", "activated", "deactivated", "removed"}));
  EXPECT_EQ(projects->getActiveProject(), nullptr);
  EXPECT_EQ(updates->flush(), 0);
  projects->unregisterNotification(recorder.get());
}

}  // namespace
