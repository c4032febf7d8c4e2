/*
 * Splits one console line into whitespace-separated words and dispatches on the first word.
 * runHostCommand answers the host-wide commands and hands every other word list to projectCommand,
 * which reports through its handled flag whether it knew the command. Project commands check their
 * arguments with wholeNumber and realNumber, which accept only the whole word and reply with a
 * usage line otherwise. show finds the first extension service offering a knob binding report and
 * renders it as one compact JSON line.
 */
#include "hostemu/HostConsole.h"

#include "hostemu/HostText.h"

#include "extension/KnobBindingReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace hostemu {

namespace {

// Splits on any run of whitespace, so a blank line gives no words.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The whole word must parse and lie in [minimum, maximum]: "12" passes, while "12x", "+3" and " 3"
// fail. out is left untouched on failure.
bool wholeNumber(const std::string& text, int& out, int minimum, int maximum) {
  int n = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || n < minimum || n > maximum) return false;
  out = n;
  return true;
}

// strtod must consume the whole word, so "0.5" passes and "0.5x" fails. Non-finite results such as
// "1e400" or "nan" are rejected.
bool realNumber(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double d = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(d)) return false;
  out = d;
  return true;
}

// Name, the number to six significant digits, then the value's own text in quotes.
std::string describeValue(EmuValue& value) {
  char number[64];
  std::snprintf(number, sizeof number, "%.6g", value.value());
  return value.name() + " " + number + " \"" + toUtf8(value.text()) + "\"";
}

// The track (1-based) whose channel or project track is `channel` or
// `track`; 0 for none.
int trackNumberOf(ProjectModel& model, IDevice* channel, ITrack2* track) {
  // Tracks run from 1 to trackCount, and the first track matching either way wins.
  for (int n = 1; n <= model.trackCount(); ++n) {
    ProjectTrack* t = model.track(n);
    if ((track && static_cast<ITrack2*>(t) == track) || (channel && static_cast<IDevice*>(t->channel()) == channel))
      return n;
  }
  return 0;
}

// "knobs as the extension has bound them", one JSON object on one line.
std::string showBindings(EmuHost& host) {
  // The first service that answers the query is used, and report keeps that reference.
  HostRef<zeno::ext::IKnobBindingReport> report;
  for (IPluginBase* service : host.services())
    if ((report = HostRef<zeno::ext::IKnobBindingReport>::query(service))) break;
  if (!report) return "no knob report: the extension offers none";
  QJsonObject out;
  // selectedTrack becomes JSON null when there is no project or the selection matches no track.
  const int selected = host.projectModel()
                           ? trackNumberOf(*host.projectModel(), report->getSelectedChannel(), report->getSelectedTrack())
                           : 0;
  out["selectedTrack"] = selected > 0 ? QJsonValue(selected) : QJsonValue();
  // Zeroed so the name reads as empty if the report writes nothing; it is reset again before the
  // template name.
  char text[64] = {};
  report->getInstrumentName(text, sizeof text);
  out["instrument"] = QString::fromUtf8(text);
  text[0] = 0;
  report->getTemplateName(text, sizeof text);
  out["template"] = QString::fromUtf8(text);
  QJsonArray knobs;
  for (int32 k = 0; k < report->countKnobs(); ++k) {
    zeno::ext::KnobBinding b{};
    // A knob whose binding cannot be read is left out, so the 1-based knob numbers may skip.
    if (report->getKnobBinding(k, &b) != kResultOk) continue;
    QJsonObject knob;
    knob["knob"] = k + 1;
    // Binding strings are fixed arrays that may be full, so strnlen bounds each one.
    knob["id"] = QString::fromUtf8(b.id, int(strnlen(b.id, sizeof b.id)));
    knob["name"] = QString::fromUtf8(b.name, int(strnlen(b.name, sizeof b.name)));
    knob["value"] = QString::fromUtf8(b.value, int(strnlen(b.value, sizeof b.value)));
    knob["caught"] = b.caught != 0;
    knob["bound"] = b.bound != 0;
    knob["position"] = b.position;
    knobs.append(knob);
  }
  out["knobs"] = knobs;
  return QJsonDocument(out).toJson(QJsonDocument::Compact).toStdString();
}

HostReply projectCommand(const std::vector<std::string>& w, EmuHost& host, bool& handled) {
  HostReply reply;
  handled = true;
  // w is never empty here, because runHostCommand returns early on an empty line.
  const std::string& command = w[0];
  ProjectModel* model = host.projectModel();
  const int tracks = model ? model->trackCount() : 0;
  int n = 0;
  // Only these four need a project; show, activate and deactivate answer without one.
  const bool needsProject = command == "select" || command == "lane" || command == "set" || command == "get";
  if (needsProject && !model) {
    reply.text = "no project";
  } else if (command == "select") {
    // 0 clears the selection, so the range is 0..tracks, and with no tracks only 0 passes.
    if (w.size() != 2 || !wholeNumber(w[1], n, 0, tracks)) {
      reply.text = "usage: select N (track 1.." + std::to_string(tracks) + ", 0 for none)";
    } else {
      model->selectChannel(n);
      reply.text = n ? "selected track " + std::to_string(n) : "selected nothing";
    }
  } else if (command == "lane") {
    int lane = 0;
    // Lane numbers up to 1<<20 pass parsing. Whether the lane exists is up to selectLane, and its
    // refusal gives the same usage reply.
    if (w.size() != 3 || !wholeNumber(w[1], n, 1, tracks) || !wholeNumber(w[2], lane, 1, 1 << 20) ||
        !model->selectLane(n, lane)) {
      reply.text = "usage: lane N L (automation lane L of track N)";
    } else {
      reply.text = "selected lane " + std::to_string(lane) + " of track " + std::to_string(n);
    }
  } else if (command == "set" || command == "get") {
    const std::size_t expected = command == "set" ? 4 : 3;
    EmuValue* value = nullptr;
    double v = 0;
    // set needs four words and a finite real, get needs three. TAG is handed to findValue as text.
    if (w.size() != expected || !wholeNumber(w[1], n, 1, tracks) || (command == "set" && !realNumber(w[3], v))) {
      reply.text = command == "set" ? "usage: set N TAG VALUE" : "usage: get N TAG";
    } else if (!(value = model->findValue(n, w[2]))) {
      reply.text = "track " + std::to_string(n) + " has no value \"" + w[2] + "\"";
    } else {
      // A change made in the host, as automation would make it.
      if (command == "set") value->set(v);
      reply.text = "track " + std::to_string(n) + " " + describeValue(*value);
    }
  } else if (command == "show" && w.size() == 1) {
    reply.text = showBindings(host);
  } else if (command == "deactivate" && w.size() == 1) {
    reply.text = host.projects() && host.projects()->deactivate() ? "project deactivated" : "no active project";
  } else if (command == "activate" && w.size() == 1) {
    reply.text = host.projects() && host.projects()->activate() ? "project activated" : "no project to activate";
  } else {
    // Unknown here, so runHostCommand builds the reply from the whole line.
    handled = false;
  }
  return reply;
}

}  // namespace

std::string hostConsoleHelp() {
  return "commands:\n"
         "  ports           the port registry (MIDI ports of the chosen backend)\n"
         "  devices         the device list, remote devices with their ports and layer\n"
         "  transport       playing or stopped, and the cursor position\n"
         "  idle MS         run the idle loop for MS milliseconds of the host's clock\n"
         "  rescan          read the port list again and run detection\n"
         "  select N        select track N's mixer channel (0: nothing)\n"
         "  lane N L        select automation lane L of track N in the track list\n"
         "  set N TAG VAL   change a value of track N in the host (TAG: a parameter tag,\n"
         "                  decimal or 0x.., or a value name: volume, pan, QuickControl1,\n"
         "                  band1:gain...)\n"
         "  get N TAG       a value of track N and its text\n"
         "  show            the knobs as the extension has bound them (one JSON line)\n"
         "  deactivate      the project stops being the active one; activate: again\n"
         "  quit            close the devices, end the extension and unload it";
}

HostReply runHostCommand(const std::string& line, EmuHost& host, const std::function<int(int)>& idleFor) {
  HostReply reply;
  const auto w = words(line);
  if (w.empty()) return reply;
  const std::string& command = w[0];
  if (command == "help" || command == "?") {
    reply.text = hostConsoleHelp();
  } else if (command == "quit" || command == "exit") {
    reply.quit = true;
  } else if (command == "ports" && w.size() == 1) {
    reply.text = host.describePorts();
  } else if (command == "devices" && w.size() == 1) {
    reply.text = host.describeDevices();
  } else if (command == "transport" && w.size() == 1) {
    reply.text = host.describeTransport();
  } else if (command == "rescan" && w.size() == 1) {
    // Forced, so detection runs even when no port changed; the device list is then shown.
    host.rescanPorts(true);
    reply.text = host.describeDevices();
  } else if (command == "idle") {
    // ms stays -1 unless parsing succeeds, so bad input also fails the range check. The upper
    // limit is one hour of host clock.
    int ms = -1;
    const bool ok = w.size() == 2 &&
                    std::from_chars(w[1].data(), w[1].data() + w[1].size(), ms).ptr == w[1].data() + w[1].size() &&
                    ms >= 0 && ms <= 3600000;
    if (!ok) {
      reply.text = "usage: idle MS (0..3600000)";
    } else {
      reply.text = "idle " + std::to_string(idleFor(ms)) + " calls";
    }
  } else {
    bool handled = false;
    reply = projectCommand(w, host, handled);
    if (!handled) reply.text = "unknown command \"" + line + "\"; type help";
  }
  return reply;
}

}  // namespace hostemu
