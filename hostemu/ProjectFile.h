#pragma once

// A project for the emulated host as the user describes it (JSON), before the
// host builds its devices and project tree from it (HostProject.h).
//
// {"host": {"name", "version"}, "language",
//  "tracks": [{"name", "type": "instrument"|"audio"|"midi",
//              "instrument": NAME (absent: none),
//              "parameters": [{"tag", "name", "min", "max", "default", "value",
//                              "steps", "group"}],
//              "volume", "pan", "quickControls": [tag or null, x8],
//              "eq": {"band1": {"on", "type", "gain", "freq", "q"}, ... "band4"}}]}
//
// Tags are integers or texts "0x..."; "steps" 0 is continuous; "group"
// ("Filter" or "Filter/Envelope") nests the parameter in the instrument's
// sub-devices. A MIDI track's "instrument" is the instrument its output
// plays: an instrument track's, or else one of the rack of its own, with the
// MIDI track's parameters.

#include <optional>
#include <string>
#include <vector>

namespace hostemu {

struct ParameterDescription {
  int tag = 0;
  std::string name;
  double minimum = 0, maximum = 1, defaultValue = 0, value = 0;
  int steps = 0;
  std::string group;  // "" or "A/B"
};

struct EqBandDescription {
  bool on = false;
  int type = 0;        // 0...7
  double gain = 0;     // dB, -24...24
  double freq = 1000;  // Hz, 20...20000
  double q = 1;        // 0.5...10
};

enum class TrackType { Instrument, Audio, Midi };

struct TrackDescription {
  std::string name;
  TrackType type = TrackType::Audio;
  std::string instrument;  // empty: none
  std::vector<ParameterDescription> parameters;
  double volume = 0;  // dB, -60...6
  double pan = 0;     // -1 (left)...1 (right)
  std::vector<std::optional<int>> quickControls;  // eight, tag of a parameter or none
  EqBandDescription eq[4];
};

struct ProjectDescription {
  std::string hostName = "Cantor";
  std::string hostVersion = "12.0.0";
  std::string language = "us";
  std::vector<TrackDescription> tracks;
};

// False with the reason (naming the track and field) for a file that is not
// such a project.
bool readProjectFile(const std::string& path, ProjectDescription& out, std::string& error);
bool parseProject(const std::string& json, ProjectDescription& out, std::string& error);

}  // namespace hostemu
