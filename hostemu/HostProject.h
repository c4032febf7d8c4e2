#pragma once

// The emulated host's open project: its tracks in the project tree (with
// their automation lanes), their mixer channels under "Mixer", the
// instruments in the channels' slots and in the "VST Mixer" racks, quick
// controls and channel EQ. Built from a ProjectDescription; lives on the
// host's main thread.
//
// Device layout, as the host publishes it:
//   Mixer (value "selected": index of the selected channel)
//     channel, identifier "Synth" | "AudioChannel" | "MidiChannel"
//       values "volume", "name", "selected"; MIDI: "pan", "output"
//       "Panner" (value "panX")                     not on MIDI channels
//       "Slot" (value "effectType") > "" the instrument  instrument channels
//       "Quick Controls" (values "QuickControl1..8", "QDestination1..8")
//       "EQ", shown as "Channel EQ" (values "band1:on" ... "band4:q")
//   VST Mixer
//     "VST Instruments" > "Rack Slot" (one per instrument) > "" the instrument
//     "VST Project Instruments" > "Entry" (value "effectType") > the instrument
//   instrument, identifier "": value "writeEnable"; sub-device "0" with the
//     parameters, groups nested below it; connected to the channels it plays on.

#include "hostemu/HostModel.h"
#include "hostemu/ProjectFile.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hostemu {

class ProjectTrack;
class ProjectModel;

// A device that is wired to channels (IConnector): an instrument.
class InstrumentDevice final : public EmuDevice, public IConnector {
public:
  InstrumentDevice(std::u16string displayName, UpdateHandler* updates);
  tresult queryInterface(const TUID iid, void** obj) override;
  uint32 addRef() override { return EmuDevice::addRef(); }
  uint32 release() override { return EmuDevice::release(); }
  tresult connect(IPort*) override { return kResultFalse; }
  TBool isConnectedTo(IDevice* device) override;
  void connectChannel(IDevice* channel) { m_channels.push_back(channel); }

private:
  std::vector<IDevice*> m_channels;  // borrowed: channels live as long as the mixer
};

// One automation lane of a track.
class AutomationLane final : public RefCounted<IProjectObject, IAutomationTrack> {
public:
  explicit AutomationLane(std::string name) : m_name(std::move(name)) {}
  int32 countChildren() override { return 0; }
  IProjectObject* getChild(int32) override { return nullptr; }
  FIDString getKind() override { return "automation"; }
  TBool isSelected() override { return m_selected; }
  TBool isActive() override { return m_selected; }
  const std::string& name() const { return m_name; }
  void setSelected(bool selected) { m_selected = selected; }

private:
  std::string m_name;
  bool m_selected = false;
};

class TrackAutomation final : public RefCounted<IAutomation> {
public:
  TBool isVisible() override { return m_visible; }
  int32 countEntries() override { return int32(m_lanes.size()); }
  IProjectObject* getEntry(int32 index) override;
  void setVisible(bool visible) { m_visible = visible; }
  AutomationLane* addLane(std::string name);
  const std::vector<Owned<AutomationLane>>& lanes() const { return m_lanes; }

private:
  bool m_visible = false;
  std::vector<Owned<AutomationLane>> m_lanes;
};

// A track in the project tree (kind "track"), with its mixer channel.
class ProjectTrack final : public RefCounted<IProjectObject, ITrack2> {
public:
  ProjectTrack(EmuDevice* channel);
  int32 countChildren() override { return 0; }
  IProjectObject* getChild(int32) override { return nullptr; }
  FIDString getKind() override { return "track"; }
  TBool isSelected() override { return m_selected; }
  IDevice* getChannelDevice() override { return m_channel.get(); }
  IAutomation* getAutomation() override { return m_automation.get(); }

  EmuDevice* channel() const { return m_channel.get(); }
  TrackAutomation* automation() const { return m_automation.get(); }
  void setSelected(bool selected) { m_selected = selected; }

private:
  Owned<EmuDevice> m_channel;  // one reference of its own: the mixer holds another
  Owned<TrackAutomation> m_automation;
  bool m_selected = false;
};

class HostProject final : public RefCounted<IProject, IProjectObject> {
public:
  TBool isMixerSelected() override { return m_mixerSelected; }
  int32 countChildren() override { return int32(m_tracks.size()); }
  IProjectObject* getChild(int32 index) override;
  FIDString getKind() override { return "project"; }
  TBool isSelected() override { return false; }

  void setMixerSelected(bool selected) { m_mixerSelected = selected; }
  void addTrack(ProjectTrack* track) { m_tracks.emplace_back(track); }
  const std::vector<Owned<ProjectTrack>>& tracks() const { return m_tracks; }

private:
  bool m_mixerSelected = true;
  std::vector<Owned<ProjectTrack>> m_tracks;
};

// The project and the host's devices made for it. The mixer and the VST
// mixer are handed to the host's device list (which then owns them); the
// model keeps references of its own.
class ProjectModel {
public:
  // Builds everything; `written` hears every write the extension makes to a
  // track's value (track number 1-based, the value).
  using WriteListener = std::function<void(int track, EmuValue& value)>;
  ProjectModel(const ProjectDescription& description, UpdateHandler* updates, WriteListener written = {});
  ~ProjectModel();
  ProjectModel(const ProjectModel&) = delete;
  ProjectModel& operator=(const ProjectModel&) = delete;

  // New references for the device list.
  EmuDevice* takeMixer();
  EmuDevice* takeVstMixer();

  HostProject* project() const { return m_project.get(); }
  int trackCount() const { return int(m_project->tracks().size()); }
  ProjectTrack* track(int number) const;  // 1-based; null outside
  // The user's selection in the mixer: channel `number` (0: none).
  bool selectChannel(int number);
  // The user selects automation lane `lane` (1-based) of track `number` in
  // the track list.
  bool selectLane(int number, int lane);
  // The selected channel's track number as the host sees it (0: none).
  int selectedTrack() const;
  // A track's value by parameter tag ("0x.." or decimal) or by value name
  // ("volume", "pan", "QuickControl1", "band2:gain"...); null when none.
  EmuValue* findValue(int number, const std::string& tagOrName) const;

private:
  struct Built;
  void build(const ProjectDescription& description);
  std::unique_ptr<Built> m_built;
  UpdateHandler* m_updates;
  WriteListener m_written;
  Owned<HostProject> m_project;
};

}  // namespace hostemu
