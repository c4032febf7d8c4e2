// The demonstration on a JACK server: zeno-host-emu with the demonstration
// project and the extension module the build makes, zeno-keyboard-sim with
// the bank whose templates serve that project. Selecting tracks drives the
// keyboard's display; its knobs move the host's parameters with pick-up.
// Skips when no JACK server answers (the jack_server test fixture starts
// one); under CI=true that is a failure.

#include "Environment.h"

#include "editor/midi/jack/Service.h"

#include "JackPrograms.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

// Readable failures for JSON values.
inline void PrintTo(const QJsonValue& v, std::ostream* os) {
  *os << QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).toStdString();
}
inline void PrintTo(const QJsonValueRef& v, std::ostream* os) { PrintTo(QJsonValue(v), os); }

namespace {

using namespace jacktest;

const QString kProjects = QStringLiteral(HOSTEMU_PROJECTS_DIR);

class DemoOnJack : public ::testing::Test {
protected:
  void SetUp() override {
    ZENO_REQUIRE_ENVIRONMENT(JackMIDIService::serverAnswers(), "a JACK server (the jack_server test fixture starts one)");
    ASSERT_TRUE(m_dir.isValid());
    m_hostLog = m_dir.filePath("host.log");
    m_simLog = m_dir.filePath("keyboard.log");
    // A name of its own, still holding the keyboard's port name, so nothing
    // else on the shared server is taken for it.
    const QString name = QStringLiteral("demo%1 Velmor Zeno Series").arg(QCoreApplication::applicationPid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZENO_EXTENSION_TRACE", m_dir.filePath("extension.trace"));
    ASSERT_TRUE(m_keyboard.start(HOSTEMU_KEYBOARD_SIM,
                                 {"--backend", "jack", "--name", name, "--load", kProjects + "/demo-bank.X5R", "--log",
                                  m_simLog},
                                 env));
    ASSERT_TRUE(m_host.start(HOSTEMU_PROGRAM,
                             {"--backend", "jack", "--extension", HOSTEMU_REAL_MODULE, "--project",
                              kProjects + "/demo-project.json", "--log", m_hostLog},
                             env));
    // Detection installs the remote device on the keyboard's Port2 pair and
    // the extension tells the keyboard it runs.
    ASSERT_TRUE(waitUntil([&] { return display().value("running").toBool(); }))
        << fileLines(m_hostLog).join('\n').toStdString() << m_host.errors().toStdString();
  }
  void TearDown() override {
    if (m_host.running()) {
      m_host.type("quit");
      m_host.finish();
    }
    if (m_keyboard.running()) {
      m_keyboard.type("quit");
      m_keyboard.finish();
    }
  }

  // The first line the host prints after `command` that starts with `prefix`.
  QString ask(const QString& command, const QString& prefix) {
    const qsizetype from = m_host.output().size();
    m_host.type(command);
    QString found;
    waitUntil([&] {
      for (const QString& line : m_host.output().mid(from).split('\n', Qt::SkipEmptyParts))
        if (line.startsWith(prefix)) {
          found = line;
          return true;
        }
      return false;
    }, 5000);
    return found;
  }
  QJsonObject show() { return QJsonDocument::fromJson(ask("show", "{").toUtf8()).object(); }
  QJsonObject display() {
    const qsizetype from = m_keyboard.output().size();
    m_keyboard.type("display");
    QJsonObject last;
    waitUntil([&] {
      for (const QString& line : m_keyboard.output().mid(from).split('\n', Qt::SkipEmptyParts))
        if (line.startsWith('{')) {
          last = QJsonDocument::fromJson(line.toUtf8()).object();
          return true;
        }
      return false;
    }, 5000);
    return last;
  }
  // Waits until the keyboard's display satisfies `holds`; the last display.
  QJsonObject displayWhen(const std::function<bool(const QJsonObject&)>& holds) {
    QJsonObject last;
    waitUntil([&] { return holds(last = display()); });
    return last;
  }
  static QJsonObject knob(const QJsonObject& display, int k) { return display["knobs"].toArray()[k].toObject(); }
  // System Exclusive messages the keyboard received from line `from` on.
  QStringList received(int from = 0) {
    QStringList out;
    const QStringList lines = fileLines(m_simLog);
    for (int i = from; i < lines.size(); ++i)
      if (lines[i].startsWith("in F0 43 10 7F 17 01 ")) out.append(lines[i].mid(21));
    return out;
  }

  QTemporaryDir m_dir;
  QString m_hostLog, m_simLog;
  Program m_keyboard, m_host;
};

// "KestrelAria" and blanks as the keyboard receives them.
const QString kKestrelAria = "4B 65 73 74 72 65 6C 41 72 69 61 20";
const QString kBlankName = "20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20";

TEST_F(DemoOnJack, AnInstrumentTrackBindsTheKnobsWhichMoveItsParametersOnlyOnceCaught) {
  const int before = fileLines(m_simLog).size();
  EXPECT_EQ(ask("select 1", "selected"), "selected track 1");
  // The template's names and values arrive, each value with its catch bytes.
  const QJsonObject shown = displayWhen([](const QJsonObject& d) { return knob(d, 11)["value"] == "-6.00"; });
  EXPECT_EQ(shown["instrument"], "KestrelAria");
  EXPECT_EQ(shown["programChangeMode"], 0);
  const struct {
    int knob;
    const char* name;
    const char* value;
    int catchPosition;  // the knob position of the present value
  } expected[] = {
      {0, "Cutoff", "2000.00", 12},     // (2000 - 20) / 19980 * 127
      {1, "Resonance", "0.30", 38},     // 0.3 * 127
      {9, "Osc1 Octave", "0.00", 52},   // step 0 of -2...2: the third of five ranges, 2 * 25 + 2
      {10, "Q1:Noise Level", "0.10", 12},
      {11, "Volume", "-6.00", 103},     // (-6 + 60) / 66 * 127
  };
  for (const auto& e : expected) {
    const QJsonObject k = knob(shown, e.knob);
    EXPECT_EQ(k["name"], e.name) << e.knob;
    EXPECT_EQ(k["value"], e.value) << e.knob;
    EXPECT_EQ(k["catchFlag"], 1) << e.knob;
    EXPECT_EQ(k["catchPosition"], e.catchPosition) << e.knob;
  }
  // On the way: the program-change mode, a blank display, then the
  // instrument's name.
  const QStringList in = received(before);
  const int mode = in.indexOf("63 00 00 F7");
  const int blank = in.indexOf("30 09 " + kBlankName + " F7");
  const int name = in.indexOf("50 00 " + kKestrelAria + " F7");
  EXPECT_GE(mode, 0) << in.join('\n').toStdString();
  EXPECT_GT(blank, mode);
  EXPECT_GT(name, blank);

  const QJsonObject bound = show();
  EXPECT_EQ(bound["selectedTrack"], 1);
  EXPECT_EQ(bound["knobs"].toArray()[0].toObject()["id"], "000004211");
  EXPECT_EQ(bound["knobs"].toArray()[0].toObject()["caught"], false);

  // Below the value the knob moves nothing. The volume knob, caught where it
  // stands and then moved, writes after it: the mark that the moves before
  // were handled.
  m_keyboard.type("knob 1 0");
  m_keyboard.type("knob 1 5");
  m_keyboard.type("knob 12 103");
  m_keyboard.type("knob 12 104");
  ASSERT_TRUE(waitUntil([&] { return fileLines(m_hostLog).filter(" value volume ").size() == 1; }));
  EXPECT_TRUE(fileLines(m_hostLog).filter(" value Cutoff ").isEmpty());
  EXPECT_EQ(ask("get 1 0x4211", "track"), "track 1 Cutoff 2000 \"2000.00\"");

  // Crossing the value catches it, and the host value follows the knob.
  m_keyboard.type("knob 1 20");
  ASSERT_TRUE(waitUntil([&] { return !fileLines(m_hostLog).filter(" value Cutoff ").isEmpty(); }));
  EXPECT_EQ(ask("get 1 0x4211", "track"), "track 1 Cutoff 3166.46 \"3166.46\"");  // 20 + 20 / 127 * 19980
  const QJsonObject caught = displayWhen([](const QJsonObject& d) { return knob(d, 0)["value"] == "3166.46"; });
  EXPECT_EQ(knob(caught, 0)["catchFlag"], 0);

  // A change made in the host drops the catch: the display asks for the
  // knob position of the new value.
  EXPECT_EQ(ask("set 1 0x4211 500", "track"), "track 1 Cutoff 500 \"500.00\"");
  const QJsonObject dropped = displayWhen([](const QJsonObject& d) { return knob(d, 0)["value"] == "500.00"; });
  EXPECT_EQ(knob(dropped, 0)["catchFlag"], 1);
  EXPECT_EQ(knob(dropped, 0)["catchPosition"], 3);  // (500 - 20) / 19980 * 127
  EXPECT_EQ(show()["knobs"].toArray()[0].toObject()["caught"], false);
}

TEST_F(DemoOnJack, AudioAndMidiTracksUseTheGenericTemplateAndDeactivationBlanksTheDisplay) {
  EXPECT_EQ(ask("select 2", "selected"), "selected track 2");
  QJsonObject d = displayWhen([](const QJsonObject& d) { return d["instrument"] == "Audio Track" && knob(d, 1)["value"] == "-0.20"; });
  EXPECT_EQ(d["programChangeMode"], 0);
  EXPECT_EQ(knob(d, 0)["name"], "Volume");
  EXPECT_EQ(knob(d, 0)["value"], "-3.00");
  EXPECT_EQ(knob(d, 1)["name"], "Pan Left-Right");
  EXPECT_EQ(knob(d, 2)["name"], "*No Assign");
  EXPECT_EQ(show()["template"], "Generic");

  EXPECT_EQ(ask("select 3", "selected"), "selected track 3");
  d = displayWhen([](const QJsonObject& d) { return d["instrument"] == "MIDI Track" && knob(d, 1)["value"] == "0.50"; });
  EXPECT_EQ(d["programChangeMode"], 1);
  EXPECT_EQ(knob(d, 0)["value"], "0.00");

  EXPECT_EQ(ask("deactivate", "project"), "project deactivated");
  auto blank = [](const QJsonObject& d) {
    for (int k = 0; k < 12; ++k)
      if (!knob(d, k)["name"].toString().isEmpty() || !knob(d, k)["value"].toString().isEmpty()) return false;
    return true;
  };
  d = displayWhen(blank);
  EXPECT_TRUE(blank(d)) << QJsonDocument(d).toJson().toStdString();

  // Quitting ends the extension's threads and unloads the module in order.
  m_host.type("quit");
  EXPECT_EQ(m_host.finish(), 0) << m_host.errors().toStdString();
  const QStringList lines = fileLines(m_hostLog);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_GE(indexOf(lines, "service terminated 0"), 0);
  EXPECT_EQ(lines.last(), "module unloaded");
}

}  // namespace
