/*
 * Builds the emulated project from a ProjectDescription: a Mixer device with one channel per
 * track, a VST Mixer with rack slots and project-instrument entries, and a HostProject tree of
 * tracks with automation lanes. ProjectModel::build creates each instrument once per name and
 * shares it, through reference counts, among its rack slot, its entry and the instrument track's
 * slot, and it is connected to each channel naming it. Per track, Built records instrument
 * parameters by tag and channel values by name; selection and findValue use these later. Writes
 * through the interface reach the WriteListener with a track number, and selection sets channel
 * flags before the mixer's value.
 */
#include "hostemu/HostProject.h"

#include "hostemu/HostText.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace hostemu {

namespace {

// The host's own tags for channel values, apart from any instrument's.
enum ChannelTag : int32 {
  kVolumeTag = 0x10001,
  // The following tags count up one by one from kVolumeTag, so kPanTag is 0x10002.
  kPanTag,
  kNameTag,
  kSelectedTag,
  kOutputTag,
  kEffectTypeTag,
  kWriteEnableTag,
  kQuickControlTag = 0x10100,  // + 0...7
  kQDestinationTag = 0x10110,  // + 0...7
  // Each EQ band takes 8 tags, of which five are used: band 2's gain is 0x10200 + 8 + 2 = 0x1020A.
  kEqTag = 0x10200,            // + band * 8 + field
};

const char* channelClass(TrackType type) {
  switch (type) {
  case TrackType::Instrument: return "Synth";
  case TrackType::Midi: return "MidiChannel";
  case TrackType::Audio: break;
  }
  // Audio tracks, and any value no case returns for, get the audio channel class.
  return "AudioChannel";
}

EmuValue::Shape plain(std::string name, int32 tag, double value, double minimum, double maximum,
                     double defaultValue, int32 steps) {
  EmuValue::Shape shape;
  shape.name = std::move(name);
  shape.tag = tag;
  shape.value = value;
  shape.minimum = minimum;
  shape.maximum = maximum;
  shape.defaultValue = defaultValue;
  shape.steps = steps;
  return shape;
}

EmuValue::Shape textValue(std::string name, int32 tag, const std::string& text) {
  // The numeric side is a dummy 0...1 value; textOnly makes the text show even when it is empty.
  EmuValue::Shape shape = plain(std::move(name), tag, 0, 0, 1, 0, EmuValue::kRoundedPlain);
  shape.fixedText = toUtf16(text);
  shape.textOnly = true;
  return shape;
}

}  // namespace

// ---- InstrumentDevice -----------------------------------------------------

InstrumentDevice::InstrumentDevice(std::u16string displayName, UpdateHandler* updates)
    : EmuDevice("", std::move(displayName), updates) {}

tresult InstrumentDevice::queryInterface(const TUID iid, void** obj) {
  // IConnector is answered here because it is not among the faces RefCounted was given; the
  // reference is added just as RefCounted does for its own faces.
  if (obj && iid && IConnector::iid.Equals(iid)) {
    *obj = static_cast<IConnector*>(this);
    addRef();
    return kResultOk;
  }
  return EmuDevice::queryInterface(iid, obj);
}

TBool InstrumentDevice::isConnectedTo(IDevice* device) {
  // Only channels passed to connectChannel count; a null device is never connected.
  return device && std::find(m_channels.begin(), m_channels.end(), device) != m_channels.end();
}

// ---- Project tree -------------------------------------------------------

IProjectObject* TrackAutomation::getEntry(int32 index) {
  if (index < 0 || index >= int32(m_lanes.size())) return nullptr;
  return m_lanes[std::size_t(index)].get();
}

AutomationLane* TrackAutomation::addLane(std::string name) {
  m_lanes.emplace_back(new AutomationLane(std::move(name)));
  return m_lanes.back().get();
}

ProjectTrack::ProjectTrack(EmuDevice* channel) : m_channel(channel), m_automation(new TrackAutomation) {
  // The track keeps its own reference to the channel beside the mixer's.
  if (channel) channel->addRef();
}

IProjectObject* HostProject::getChild(int32 index) {
  if (index < 0 || index >= int32(m_tracks.size())) return nullptr;
  return m_tracks[std::size_t(index)].get();
}

// ---- ProjectModel -------------------------------------------------------

struct ProjectModel::Built {
  Owned<EmuDevice> mixer;
  Owned<EmuDevice> vstMixer;
  // Per track (index = number - 1): parameters by tag, and the track's
  // values by name.
  std::vector<std::map<int, EmuValue*>> parameters;
  std::vector<std::map<std::string, EmuValue*>> named;
};

ProjectModel::ProjectModel(const ProjectDescription& description, UpdateHandler* updates, WriteListener written)
    : m_built(std::make_unique<Built>()), m_updates(updates), m_written(std::move(written)),
      m_project(new HostProject) {
  build(description);
}

ProjectModel::~ProjectModel() = default;

EmuDevice* ProjectModel::takeMixer() {
  // The caller receives a new reference; Built keeps its own.
  m_built->mixer->addRef();
  return m_built->mixer.get();
}

EmuDevice* ProjectModel::takeVstMixer() {
  m_built->vstMixer->addRef();
  return m_built->vstMixer.get();
}

void ProjectModel::build(const ProjectDescription& description) {
  Built& b = *m_built;
  b.mixer = Owned<EmuDevice>(new EmuDevice("Mixer", u"Mixer", m_updates));
  // A rounded plain value where -1 means no channel selected and 0 upwards is the selected track's
  // index.
  b.mixer->addValue(plain("selected", kSelectedTag, -1, -1, 1024, -1, EmuValue::kRoundedPlain));
  b.vstMixer = Owned<EmuDevice>(new EmuDevice("VST Mixer", u"VST Mixer", m_updates));
  // Rack and entry list are owned by the VST Mixer through addSubDevice.
  EmuDevice* rack = b.vstMixer->addSubDevice(new EmuDevice("VST Instruments", u"VST Instruments", m_updates));
  EmuDevice* entries =
      b.vstMixer->addSubDevice(new EmuDevice("VST Project Instruments", u"VST Project Instruments", m_updates));

  // Instruments by name, with their rack slot number (1-based).
  struct Placed {
    InstrumentDevice* device;
    int slot;
  };
  std::map<std::string, Placed> instruments;
  auto place = [&](const std::string& name, const std::vector<ParameterDescription>& parameters,
                   std::map<int, EmuValue*>& byTag, int number) -> Placed {
    auto found = instruments.find(name);
    // A name already placed returns the earlier device; the parameters and byTag map given this
    // time are left unused.
    if (found != instruments.end()) return found->second;
    auto* instrument = new InstrumentDevice(toUtf16(name), m_updates);
    // Two steps, so the integer form is 0 or 1.
    instrument->addValue(plain("writeEnable", kWriteEnableTag, 1, 0, 1, 1, 2));
    EmuDevice* params = instrument->addSubDevice(new EmuDevice("0", toUtf16(name), m_updates));
    for (const ParameterDescription& p : parameters) {
      // Groups nest as sub-devices; the same group path is one device.
      EmuDevice* home = params;
      std::string rest = p.group;
      // A group path such as "Filter/Env" nests Env under Filter; empty pieces, as in "a//b", are
      // skipped, and an existing sub-device with that class name is reused.
      while (!rest.empty()) {
        const auto cut = rest.find('/');
        const std::string group = rest.substr(0, cut);
        rest = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
        if (group.empty()) continue;
        EmuDevice* next = nullptr;
        for (int32 i = 0; i < home->countSubDevices() && !next; ++i) {
          auto* sub = static_cast<EmuDevice*>(home->getSubDevice(i));
          if (sub->className() == group) next = sub;
        }
        home = next ? next : home->addSubDevice(new EmuDevice(group, toUtf16(group), m_updates));
      }
      EmuValue* value = home->addValue(plain(p.name, p.tag, p.value, p.minimum, p.maximum, p.defaultValue,
                                             p.steps == 0 ? EmuValue::kContinuous : p.steps));
      // Writes report the number of the track that placed the instrument, whichever track later
      // shares it.
      if (m_written) value->setWriteObserver([this, number](EmuValue& v) { m_written(number, v); });
      byTag[p.tag] = value;
    }
    // One-based: the first instrument placed takes slot 1.
    const int slot = rack->countSubDevices() + 1;
    EmuDevice* rackSlot = rack->addSubDevice(new EmuDevice("Rack Slot", toUtf16("Slot " + std::to_string(slot)), m_updates));
    rackSlot->addSubDevice(instrument);  // the rack slot holds the instrument's first reference
    EmuDevice* entry = entries->addSubDevice(new EmuDevice("Entry", toUtf16(name), m_updates));
    entry->addValue(textValue("effectType", kEffectTypeTag, name));
    // The entry needs a reference of its own, since addSubDevice takes over one reference per
    // holder.
    instrument->addRef();
    entry->addSubDevice(instrument);
    const Placed placed{instrument, slot};
    instruments.emplace(name, placed);
    return placed;
  };

  // Instrument tracks first: a MIDI track naming the same instrument plays
  // that track's instrument.
  const auto& tracks = description.tracks;
  b.parameters.resize(tracks.size());
  b.named.resize(tracks.size());
  // Instrument tracks are placed first so the instrument takes their parameters and byTag map,
  // whatever order the tracks are in.
  for (std::size_t i = 0; i < tracks.size(); ++i)
    if (tracks[i].type == TrackType::Instrument && !tracks[i].instrument.empty())
      place(tracks[i].instrument, tracks[i].parameters, b.parameters[i], int(i) + 1);

  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const TrackDescription& t = tracks[i];
    auto& named = b.named[i];
    auto& byTag = b.parameters[i];
    const int number = int(i) + 1;
    auto* channel = new EmuDevice(channelClass(t.type), toUtf16(t.name), m_updates);
    // Volume spans -60...6 with 0 as default, in the continuous integer form.
    named["volume"] = channel->addValue(plain("volume", kVolumeTag, t.volume, -60, 6, 0, EmuValue::kContinuous));
    named["name"] = channel->addValue(textValue("name", kNameTag, t.name));
    named["selected"] = channel->addValue(plain("selected", kSelectedTag, 0, 0, 1, 0, 2));
    // A MIDI channel carries pan directly; other channels hold it as panX inside a Panner
    // sub-device.
    if (t.type == TrackType::Midi) {
      named["pan"] = channel->addValue(plain("pan", kPanTag, t.pan, -1, 1, 0, EmuValue::kContinuous));
    } else {
      EmuDevice* panner = channel->addSubDevice(new EmuDevice("Panner", u"Panner", m_updates));
      named["pan"] = panner->addValue(plain("panX", kPanTag, t.pan, -1, 1, 0, EmuValue::kContinuous));
    }

    InstrumentDevice* instrument = nullptr;
    if (!t.instrument.empty()) {
      const Placed placed = place(t.instrument, t.parameters, byTag, number);
      instrument = placed.device;
      if (t.type == TrackType::Midi) {
        // A MIDI track naming an instrument track's instrument reaches its parameters too.
        if (byTag.empty())
          for (std::size_t j = 0; j < tracks.size(); ++j)
            if (tracks[j].type == TrackType::Instrument && tracks[j].instrument == t.instrument)
              byTag = b.parameters[j];
        // Names the rack slot and instrument, e.g. "1 - Piano".
        named["output"] = channel->addValue(
            textValue("output", kOutputTag, std::to_string(placed.slot) + " - " + t.instrument));
      }
      // Connected whichever track type names the instrument.
      instrument->connectChannel(channel);
    } else if (t.type == TrackType::Midi) {
      named["output"] = channel->addValue(textValue("output", kOutputTag, "Not Connected"));
    }
    if (t.type == TrackType::Instrument) {
      EmuDevice* slot = channel->addSubDevice(new EmuDevice("Slot", u"Slot", m_updates));
      slot->addValue(textValue("effectType", kEffectTypeTag, t.instrument));
      if (instrument) {
        // The instrument track's slot holds yet another reference to the shared instrument.
        instrument->addRef();
        slot->addSubDevice(instrument);
      }
    }

    EmuDevice* quick = channel->addSubDevice(new EmuDevice("Quick Controls", u"Quick Controls", m_updates));
    for (int q = 0; q < 8; ++q) {
      const std::string n = std::to_string(q + 1);
      EmuValue* target = nullptr;
      // A quick control is mapped only when its entry is set and names a tag in this track's
      // parameters; otherwise it stays an unmapped 0...1 control.
      if (t.quickControls.size() > std::size_t(q) && t.quickControls[std::size_t(q)]) {
        auto it = byTag.find(*t.quickControls[std::size_t(q)]);
        if (it != byTag.end()) target = it->second;
      }
      // A mapped control copies its target's value, range, default and steps, so both sit at the
      // same normalized position from the start.
      EmuValue* control = quick->addValue(plain("QuickControl" + n, kQuickControlTag + q,
                                                target ? target->value() : 0, target ? target->shape().minimum : 0,
                                                target ? target->shape().maximum : 1,
                                                target ? target->shape().defaultValue : 0,
                                                target ? target->shape().steps : EmuValue::kContinuous));
      EmuValue* destination =
          quick->addValue(textValue("QDestination" + n, kQDestinationTag + q, target ? target->name() : ""));
      // Linked both ways: moving the control moves the parameter and back.
      if (target) control->link(target);
      named["QuickControl" + n] = control;
      named["QDestination" + n] = destination;
    }

    // The display name lets getSubDeviceByName find it as "Channel EQ" as well as "EQ".
    EmuDevice* eq = channel->addSubDevice(new EmuDevice("EQ", u"Channel EQ", m_updates));
    for (int band = 0; band < 4; ++band) {
      const EqBandDescription& d = t.eq[band];
      const std::string prefix = "band" + std::to_string(band + 1) + ":";
      const int32 tag = kEqTag + band * 8;
      named[prefix + "on"] = eq->addValue(plain(prefix + "on", tag, d.on ? 1 : 0, 0, 1, 0, 2));
      // Eight steps on 0...7, so each filter type is one integer.
      named[prefix + "type"] = eq->addValue(plain(prefix + "type", tag + 1, d.type, 0, 7, 0, 8));
      named[prefix + "gain"] = eq->addValue(plain(prefix + "gain", tag + 2, d.gain, -24, 24, 0, EmuValue::kContinuous));
      named[prefix + "freq"] = eq->addValue(plain(prefix + "freq", tag + 3, d.freq, 20, 20000, 1000, EmuValue::kContinuous));
      named[prefix + "q"] = eq->addValue(plain(prefix + "q", tag + 4, d.q, 0.5, 10, 1, EmuValue::kContinuous));
    }

    // The mixer takes the channel's first reference; ProjectTrack adds its own.
    b.mixer->addSubDevice(channel);
    auto* track = new ProjectTrack(channel);
    // Lane order fixes selectLane's numbering: 1 is Volume, 2 Pan, then one lane per parameter.
    track->automation()->addLane("Volume");
    track->automation()->addLane("Pan");
    for (const ParameterDescription& p : t.parameters) track->automation()->addLane(p.name);
    m_project->addTrack(track);

    if (m_written) {
      auto observe = [this, number](EmuValue& v) { m_written(number, v); };
      // Covers every named channel value, EQ and quick controls included; a parameter moved
      // through a linked quick control hears only set(), so its own observer is not told.
      for (auto& [name, value] : named) value->setWriteObserver(observe);
    }
  }
}

ProjectTrack* ProjectModel::track(int number) const {
  // Track numbers are 1-based; the project's tracks are in description order.
  if (number < 1 || number > trackCount()) return nullptr;
  return m_project->tracks()[std::size_t(number - 1)].get();
}

bool ProjectModel::selectChannel(int number) {
  // Number 0 is accepted and selects no track, leaving the mixer's value at -1.
  if (number < 0 || number > trackCount()) return false;
  m_project->setMixerSelected(true);
  for (int n = 1; n <= trackCount(); ++n) {
    ProjectTrack* t = track(n);
    t->setSelected(n == number);
    // Choosing a channel clears every automation-lane selection.
    for (const auto& lane : t->automation()->lanes()) lane->setSelected(false);
    m_built->named[std::size_t(n - 1)]["selected"]->set(n == number ? 1 : 0);
  }
  // Told last: whoever hears it finds every flag already in place.
  m_built->mixer->value("selected")->set(number - 1);
  return true;
}

bool ProjectModel::selectLane(int number, int lane) {
  ProjectTrack* chosen = track(number);
  if (!chosen || lane < 1 || lane > int(chosen->automation()->lanes().size())) return false;
  m_project->setMixerSelected(false);
  for (int n = 1; n <= trackCount(); ++n) {
    ProjectTrack* t = track(n);
    t->setSelected(false);
    // Only the chosen track's automation is shown; every track's channel flag is cleared or set
    // like selectChannel does.
    t->automation()->setVisible(t == chosen);
    const auto& lanes = t->automation()->lanes();
    for (std::size_t l = 0; l < lanes.size(); ++l) lanes[l]->setSelected(t == chosen && int(l) + 1 == lane);
    m_built->named[std::size_t(n - 1)]["selected"]->set(t == chosen ? 1 : 0);
  }
  // Set last, as in selectChannel, so listeners find the lane and channel flags already in place.
  m_built->mixer->value("selected")->set(number - 1);
  return true;
}

int ProjectModel::selectedTrack() const {
  int32 index = -1;
  m_built->mixer->value("selected")->getInt(&index);
  // The stored index is 0-based: 2 means track 3; -1 or an index past the tracks answers 0.
  return index >= 0 && index < trackCount() ? index + 1 : 0;
}

EmuValue* ProjectModel::findValue(int number, const std::string& tagOrName) const {
  if (number < 1 || number > trackCount() || tagOrName.empty()) return nullptr;
  const auto& byTag = m_built->parameters[std::size_t(number - 1)];
  const char* first = tagOrName.data();
  const char* last = first + tagOrName.size();
  // A leading "0x" or "0X" selects hexadecimal: "0x10" is tag 16. "0x" alone is too short and is
  // looked up as a name.
  const bool hex = tagOrName.size() > 2 && tagOrName[0] == '0' && (tagOrName[1] == 'x' || tagOrName[1] == 'X');
  int tag = 0;
  const auto parsed = std::from_chars(hex ? first + 2 : first, last, tag, hex ? 16 : 10);
  // Only a number filling the whole string counts as a tag, and tags are looked up only among
  // instrument parameters; "12a" and "volume" go to the named channel values.
  if (parsed.ec == std::errc() && parsed.ptr == last) {
    auto it = byTag.find(tag);
    return it == byTag.end() ? nullptr : it->second;
  }
  const auto& named = m_built->named[std::size_t(number - 1)];
  auto it = named.find(tagOrName);
  return it == named.end() ? nullptr : it->second;
}

}  // namespace hostemu
