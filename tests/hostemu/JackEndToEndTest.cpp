// End to end on a JACK server: zeno-host-emu with the extension module the
// build makes, and zeno-keyboard-sim as the keyboard. Skips when no JACK
// server answers (the jack_server test fixture starts one); under CI=true
// that is a failure.

#include "Environment.h"

#include "editor/midi/jack/Service.h"

#include "JackPrograms.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

namespace {

using namespace jacktest;

TEST(HostOnJack, TheSimulatedKeyboardDrivesTheExtensionThroughTheEmulatedHost) {
  ZENO_REQUIRE_ENVIRONMENT(JackMIDIService::serverAnswers(), "a JACK server (the jack_server test fixture starts one)");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString log = dir.filePath("host.log");
  const QString trace = dir.filePath("extension.trace");
  // Its own name, still containing the keyboard's port name, so that nothing
  // else on the shared server is taken for it.
  const QString name = QStringLiteral("e2e%1 Velmor Zeno Series").arg(QCoreApplication::applicationPid());
  const QString port2 = name + " Port2";
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ZENO_EXTENSION_TRACE", trace);

  Program keyboard;
  ASSERT_TRUE(keyboard.start(HOSTEMU_KEYBOARD_SIM, {"--backend", "jack", "--name", name}, env));
  Program host;
  ASSERT_TRUE(host.start(HOSTEMU_PROGRAM,
                         {"--backend", "jack", "--extension", HOSTEMU_REAL_MODULE, "--log", log}, env));

  // Detection installs a remote device on the keyboard's Port2 pair (the
  // host reads the port list again each second) and opens it.
  QString id;
  ASSERT_TRUE(waitUntil([&] {
    for (const QString& line : fileLines(log))
      if (line.endsWith(" connected output \"" + port2 + "\"")) id = line.section(' ', 1, 1);
    return !id.isEmpty() && fileLines(log).contains("device " + id + " opened");
  })) << fileLines(log).join('\n').toStdString() << host.errors().toStdString() << keyboard.errors().toStdString();
  EXPECT_TRUE(fileLines(log).contains("device " + id + " connected input \"" + port2 + "\""));

  auto display = [&]() -> QJsonObject {
    keyboard.type("display");
    QJsonObject last;
    waitUntil([&] {
      const QStringList lines = keyboard.output().split('\n', Qt::SkipEmptyParts);
      for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->startsWith('{')) {
          last = QJsonDocument::fromJson(it->toUtf8()).object();
          return true;
        }
      return false;
    }, 5000);
    return last;
  };
  // The keyboard is told that the extension runs.
  EXPECT_TRUE(waitUntil([&] { return display().value("running").toBool(); }));

  // A knob move reaches the core as a knob position.
  keyboard.type("knob 6 127");
  EXPECT_TRUE(waitUntil([&] { return fileLines(trace).contains("knobPosition 5 127"); }));

  // Play starts the transport and lights its lamp.
  keyboard.type("button Play");
  EXPECT_TRUE(waitUntil([&] { return fileLines(log).contains("transport start"); }));
  EXPECT_TRUE(waitUntil([&] { return fileLines(log).contains("device " + id + " midi out 90 5E 7F"); }));

  // Jog switches the dial to Jog Mode, where a spin coasts to a stop.
  keyboard.type("button Jog");
  EXPECT_TRUE(waitUntil([&] { return fileLines(log).contains("device " + id + " layer Mixer / Jog Mode"); }));
  keyboard.type("dial 20");
  QList<int> steps;
  EXPECT_TRUE(waitUntil([&] {
    steps.clear();
    int last = 0;
    for (const QString& line : fileLines(log))
      if (line.startsWith("transport cursor ")) {
        const int now = line.section(' ', 2).toInt();
        steps.append(now - last);
        last = now;
      }
    return steps.size() >= 15;
  }));
  EXPECT_EQ(steps, (QList<int>{20, 20, 18, 16, 14, 12, 10, 8, 7, 6, 5, 4, 3, 2, 1}));

  // Damaged System Exclusive messages are dropped; the good one after them
  // still arrives, alone.
  const int before = fileLines(trace).size();
  keyboard.type("raw 2 F0 43 10 F7");                                                        // short
  keyboard.type("raw 2 F0 43 10 7F 19 01 50 00 41 42");                                      // no F7
  keyboard.type("raw 2 F0 43 10 7F 18 01 50 00 41 41 41 41 41 41 41 41 41 41 41 41 F7");   // wrong header
  keyboard.type("raw 2 F0 43 10 7F 19 01 50 00 41 C1 41 41 41 41 41 41 41 41 41 41 F7");   // byte >= 0x80
  keyboard.type("raw 2 F0 43 10 7F 19 01 50 00 45 32 45 20 20 20 20 20 20 20 20 20 F7");   // good
  EXPECT_TRUE(waitUntil([&] { return fileLines(trace).contains("templateName E2E"); }));
  const QStringList after = fileLines(trace).mid(before);
  EXPECT_EQ(after.filter("templateName").size(), 1) << after.join('\n').toStdString();

  host.type("quit");
  EXPECT_EQ(host.finish(), 0) << host.errors().toStdString();
  const QStringList lines = fileLines(log);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_GE(indexOf(lines, "device " + id + " closed"), 0);
  EXPECT_EQ(lines.last(), "module unloaded");
  keyboard.type("quit");
  EXPECT_EQ(keyboard.finish(), 0);
}

}  // namespace
