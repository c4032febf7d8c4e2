/*
 * Parses the user's JSON project description into a ProjectDescription, checking each field's type
 * and range and producing one message that says where the check failed. parseProject reads the
 * optional host object, the language and then each track in order. readTrack reads the track's
 * fields, its parameters, its quick controls and its equaliser bands through the Fields helper,
 * which leaves the current value in place for an absent key. Parsing stops at the first error, and
 * the output is assigned only after every track succeeds, so on failure the caller's
 * ProjectDescription is left as it was.
 */
#include "hostemu/ProjectFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace hostemu {

namespace {

// Reads one object's fields, remembering where it is for the messages.
class Fields {
public:
  // Holds references to the object and to the caller's error string, so both must outlive the
  // Fields; each failure writes its message into that string.
  Fields(const QJsonObject& object, std::string where, std::string& error)
      : m_object(object), m_where(std::move(where)), m_error(error) {}

  // An absent key leaves out unchanged and succeeds, so callers load the default first; null,
  // text, or a value that is not finite fails with "must be a number".
  bool number(const char* key, double& out, double minimum, double maximum) {
    const QJsonValue v = m_object.value(key);
    if (v.isUndefined()) return true;
    if (!v.isDouble() || !std::isfinite(v.toDouble())) return fail(key, "must be a number");
    const double d = v.toDouble();
    if (d < minimum || d > maximum)
      return fail(key, "must lie in " + text(minimum) + "..." + text(maximum));
    out = d;
    return true;
  }
  bool integer(const char* key, int& out, int minimum, int maximum) {
    // Starts from the current value so an absent key keeps it; the range check runs before the
    // whole-number check, so in 0...7 the value 2.5 reports "must be a whole number" and 9 reports
    // the range.
    double d = out;
    if (!number(key, d, minimum, maximum)) return false;
    if (d != std::floor(d)) return fail(key, "must be a whole number");
    out = int(d);
    return true;
  }
  bool string(const char* key, std::string& out, bool required) {
    const QJsonValue v = m_object.value(key);
    // Here null counts as absent, unlike in number and flag; a required key that is absent or null
    // fails with "is missing".
    if (v.isUndefined() || v.isNull()) return !required || fail(key, "is missing");
    if (!v.isString()) return fail(key, "must be a text");
    out = v.toString().toStdString();
    return true;
  }
  bool flag(const char* key, bool& out) {
    const QJsonValue v = m_object.value(key);
    if (v.isUndefined()) return true;
    if (v.isBool()) {
      out = v.toBool();
    } else if (v.isDouble() && (v.toDouble() == 0 || v.toDouble() == 1)) {
      out = v.toDouble() == 1;
    } else {
      return fail(key, "must be true or false");
    }
    return true;
  }
  // The message is the place, the quoted key and the complaint, e.g. track 2 "pan" must lie in
  // -1...1.
  bool fail(const std::string& key, const std::string& what) {
    m_error = m_where + " \"" + key + "\" " + what;
    return false;
  }
  const std::string& where() const { return m_where; }

private:
  static std::string text(double d) {
    // Whole bounds print without decimals, so 24 gives "24" and -1 gives "-1"; other values go
    // through std::to_string, so 0.5 gives "0.500000".
    if (d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
    return std::to_string(d);
  }
  const QJsonObject& m_object;
  std::string m_where;
  std::string& m_error;
};

// A tag: a whole number 0...0x7FFFFFFF or a text "0x..." of one.
bool readTag(const QJsonValue& v, int& out) {
  if (v.isDouble()) {
    const double d = v.toDouble();
    // Rejects fractions, negative values and values above the largest int.
    if (d != std::floor(d) || d < 0 || d > std::numeric_limits<int>::max()) return false;
    out = int(d);
    return true;
  }
  if (!v.isString()) return false;
  const QString s = v.toString();
  bool ok = false;
  // A "0x" prefix in either case selects base 16, so "0x10" gives 16; any other text is read in
  // base 10, and text that does not parse fails.
  const qlonglong n = s.startsWith("0x", Qt::CaseInsensitive) ? s.mid(2).toLongLong(&ok, 16) : s.toLongLong(&ok, 10);
  if (!ok || n < 0 || n > std::numeric_limits<int>::max()) return false;
  out = int(n);
  return true;
}

bool readParameter(const QJsonValue& v, const std::string& where, ParameterDescription& p, std::string& error) {
  if (!v.isObject()) {
    error = where + " must be an object";
    return false;
  }
  const QJsonObject o = v.toObject();
  Fields f(o, where, error);
  // A missing tag fails here too, because readTag accepts only numbers and texts.
  if (!readTag(o.value("tag"), p.tag)) return f.fail("tag", "must be a whole number 0...2147483647 or \"0x...\"");
  if (!f.string("name", p.name, true) || !f.string("group", p.group, false)) return false;
  constexpr double kLarge = 1e9;
  if (!f.number("min", p.minimum, -kLarge, kLarge) || !f.number("max", p.maximum, -kLarge, kLarge)) return false;
  // The test is negated, so equal bounds fail as well, e.g. min 0 with max 0.
  if (!(p.minimum < p.maximum)) return f.fail("max", "must be above \"min\"");
  // When absent, default falls back to min and value falls back to default; both must lie within
  // the bounds just read.
  p.defaultValue = p.minimum;
  if (!f.number("default", p.defaultValue, p.minimum, p.maximum)) return false;
  p.value = p.defaultValue;
  if (!f.number("value", p.value, p.minimum, p.maximum)) return false;
  if (!f.integer("steps", p.steps, 0, 1 << 20)) return false;
  // steps must first lie in 0...1048576, and 1 is then refused on its own.
  if (p.steps == 1) return f.fail("steps", "must be 0 (continuous) or at least 2");
  return true;
}

bool readEq(const QJsonValue& v, const std::string& where, EqBandDescription (&bands)[4], std::string& error) {
  if (v.isUndefined() || v.isNull()) return true;
  if (!v.isObject()) {
    error = where + " \"eq\" must be an object";
    return false;
  }
  const QJsonObject eq = v.toObject();
  for (auto it = eq.begin(); it != eq.end(); ++it) {
    const QString key = it.key();
    // Only five-character keys "band1"..."band4" pass; "band0" and "band5" fall outside 1...4, and
    // "bandX" converts to 0 and fails.
    const int band = key.startsWith("band") && key.size() == 5 ? key.mid(4).toInt() : 0;
    if (band < 1 || band > 4 || !it.value().isObject()) {
      error = where + " \"eq\" takes \"band1\"...\"band4\", each an object";
      return false;
    }
    const QJsonObject o = it.value().toObject();
    Fields f(o, where + " eq " + key.toStdString(), error);
    // Bands and fields that the object does not name keep their defaults in eq.
    EqBandDescription& b = bands[band - 1];
    if (!f.flag("on", b.on) || !f.integer("type", b.type, 0, 7) || !f.number("gain", b.gain, -24, 24) ||
        !f.number("freq", b.freq, 20, 20000) || !f.number("q", b.q, 0.5, 10))
      return false;
  }
  return true;
}

bool readTrack(const QJsonValue& v, int number, TrackDescription& t, std::string& error) {
  const std::string where = "track " + std::to_string(number);
  if (!v.isObject()) {
    error = where + " must be an object";
    return false;
  }
  const QJsonObject o = v.toObject();
  Fields f(o, where, error);
  if (!f.string("name", t.name, true)) return false;
  std::string type;
  if (!f.string("type", type, true)) return false;
  if (type == "instrument") {
    t.type = TrackType::Instrument;
  } else if (type == "audio") {
    t.type = TrackType::Audio;
  } else if (type == "midi") {
    t.type = TrackType::Midi;
  } else {
    return f.fail("type", "must be \"instrument\", \"audio\" or \"midi\"");
  }
  if (!f.string("instrument", t.instrument, false)) return false;
  // An audio track must not name an instrument; the check runs after the optional field has been
  // read.
  if (t.type == TrackType::Audio && !t.instrument.empty()) return f.fail("instrument", "is not for an audio track");
  if (!f.number("volume", t.volume, -60, 6) || !f.number("pan", t.pan, -1, 1)) return false;

  const QJsonValue params = o.value("parameters");
  if (!params.isUndefined() && !params.isArray()) return f.fail("parameters", "must be an array");
  // Parameters are numbered from 1 in messages, e.g. track 2 parameter 3 "min" must be a number.
  int index = 0;
  for (const QJsonValue& p : params.toArray()) {
    ParameterDescription d;
    if (!readParameter(p, where + " parameter " + std::to_string(++index), d, error)) return false;
    // Each new tag is compared with every earlier parameter of the track, and a repeated tag stops
    // parsing.
    for (const ParameterDescription& other : t.parameters)
      if (other.tag == d.tag) return f.fail("parameters", "repeat the tag " + std::to_string(d.tag));
    t.parameters.push_back(d);
  }
  // A track that has parameters must name an instrument.
  if (!t.parameters.empty() && t.instrument.empty()) return f.fail("parameters", "need an \"instrument\"");

  // There are always eight slots, empty where no tag is set; slots past the end of a shorter array
  // stay empty.
  t.quickControls.assign(8, std::nullopt);
  const QJsonValue qc = o.value("quickControls");
  if (!qc.isUndefined() && !qc.isNull()) {
    if (!qc.isArray() || qc.toArray().size() > 8) return f.fail("quickControls", "must be an array of at most 8");
    const QJsonArray list = qc.toArray();
    for (int i = 0; i < list.size(); ++i) {
      if (list[i].isNull()) continue;
      int tag = 0;
      if (!readTag(list[i], tag)) return f.fail("quickControls", "hold tags or null");
      bool known = false;
      // A quick control must name a tag read from this track's parameters, so the parameters have
      // to be read before it.
      for (const ParameterDescription& p : t.parameters) known = known || p.tag == tag;
      if (!known) return f.fail("quickControls", "name the tag " + std::to_string(tag) + ", not a parameter of the track");
      t.quickControls[std::size_t(i)] = tag;
    }
  }
  return readEq(o.value("eq"), where, t.eq, error);
}

}  // namespace

bool parseProject(const std::string& json, ProjectDescription& out, std::string& error) {
  QJsonParseError parse{};
  // When the parse fails, the message gives Qt's error text and the byte offset.
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &parse);
  if (parse.error != QJsonParseError::NoError) {
    error = "not JSON: " + parse.errorString().toStdString() + " at offset " + std::to_string(parse.offset);
    return false;
  }
  if (!doc.isObject()) {
    error = "must hold one JSON object";
    return false;
  }
  const QJsonObject root = doc.object();
  ProjectDescription project;
  Fields top(root, "the project", error);
  const QJsonValue host = root.value("host");
  if (!host.isUndefined()) {
    if (!host.isObject()) return top.fail("host", "must be an object");
    const QJsonObject h = host.toObject();
    Fields f(h, "the host", error);
    // Both host fields are optional and keep the defaults of ProjectDescription when absent.
    if (!f.string("name", project.hostName, false) || !f.string("version", project.hostVersion, false)) return false;
  }
  if (!top.string("language", project.language, false)) return false;
  const QJsonValue tracks = root.value("tracks");
  // Without a "tracks" key the project has no tracks, because toArray on an undefined value gives
  // an empty array.
  if (!tracks.isUndefined() && !tracks.isArray()) return top.fail("tracks", "must be an array");
  int number = 0;
  for (const QJsonValue& t : tracks.toArray()) {
    TrackDescription track;
    if (!readTrack(t, ++number, track, error)) return false;
    project.tracks.push_back(std::move(track));
  }
  out = std::move(project);
  return true;
}

bool readProjectFile(const std::string& path, ProjectDescription& out, std::string& error) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    error = "cannot read the project file \"" + path + "\"";
    return false;
  }
  std::string why;
  if (!parseProject(file.readAll().toStdString(), out, why)) {
    // Messages that begin with "not JSON" get "is" added, giving the project file "p" is not JSON:
    // ...; others follow the path directly, e.g. the project file "p" track 1 "name" is missing.
    error = "the project file \"" + path + "\" " + (why.rfind("not JSON", 0) == 0 ? "is " : "") + why;
    return false;
  }
  return true;
}

}  // namespace hostemu
