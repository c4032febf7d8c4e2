// The whole chain on a JACK server, as the musician would have it: the
// emulated host program loads the extension module, the keyboard simulator
// program publishes its ports, the detector installs one remote device on the
// simulator's Port2 pair, and the simulator's console plays the keyboard.
// Skips when no JACK server answers (the jack_server test fixture starts one);
// under CI=true that is a failure.

#include "Environment.h"
#include "editor/midi/jack/Service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> readLines(const QString& path)
{
    QFile file(path);
    std::vector<std::string> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty())
            lines.push_back(line.toStdString());
    return lines;
}

bool contains(const std::vector<std::string>& lines, const std::string& wanted)
{
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

std::vector<std::string> startingWith(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.rfind(prefix, 0) == 0)
            out.push_back(l);
    return out;
}

// Both programs run on their own clocks: the test waits for what they write,
// with a generous limit, and looks again every few milliseconds.
bool waitFor(const std::function<bool()>& done, int limitMs = 20000)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > limitMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

class Program {
public:
    ~Program()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.kill();
        process.waitForFinished(5000);
    }
    bool type(const std::string& line)
    {
        process.write(QByteArray::fromStdString(line + "\n"));
        return process.waitForBytesWritten(5000);
    }
    QProcess process;
};

// The simulator's display model, asked for afresh.
QJsonObject display(Program& simulator)
{
    simulator.process.readAllStandardOutput();
    if (!simulator.type("display"))
        return {};
    QByteArray line;
    QElapsedTimer waited;
    waited.start();
    while (!line.endsWith('\n') && waited.elapsed() < 10000)
        if (simulator.process.canReadLine() || simulator.process.waitForReadyRead(1000))
            line += simulator.process.readLine();
    return QJsonDocument::fromJson(line).object();
}

std::vector<int> cursorSteps(const std::vector<std::string>& log)
{
    std::vector<int> steps;
    int last = 0;
    for (const auto& line : startingWith(log, "transport cursor ")) {
        const int now = std::stoi(line.substr(17));
        steps.push_back(now - last);
        last = now;
    }
    return steps;
}

} // namespace

TEST(ExtensionOnJack, EmulatedHostAndSimulatedKeyboard)
{
    ZENO_REQUIRE_ENVIRONMENT(JackMIDIService::serverAnswers(), "a JACK server (the jack_server test fixture starts one)");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString logPath = dir.filePath(QStringLiteral("host.log"));
    const QString tracePath = dir.filePath(QStringLiteral("trace.txt"));

    // A name of its own that still contains the series name the detector
    // looks for, so nothing else on the shared server is taken for it.
    const QString name = QStringLiteral("e2e%1 Velmor Zeno Series").arg(QCoreApplication::applicationPid());
    Program simulator;
    simulator.process.setProgram(QStringLiteral(ZENO_KEYBOARD_SIM));
    simulator.process.setArguments({"--backend", "jack", "--name", name});
    simulator.process.start();
    ASSERT_TRUE(simulator.process.waitForStarted(5000));
    // The host reads port names when it lists the ports; the simulator's
    // shown names must be there by then.
    QByteArray said;
    ASSERT_TRUE(waitFor([&] {
        simulator.process.waitForReadyRead(100);
        said += simulator.process.readAllStandardError();
        return said.contains("keyboard ready");
    })) << said.toStdString();

    Program host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZENO_EXTENSION_TRACE"), tracePath);
    host.process.setProcessEnvironment(environment);
    host.process.setProgram(QStringLiteral(ZENO_HOST_EMU));
    host.process.setArguments({"--backend", "jack", "--extension", QStringLiteral(ZENO_EXTENSION_MODULE), "--log",
                               logPath});
    host.process.start();
    ASSERT_TRUE(host.process.waitForStarted(5000));

    // Detection (it runs again whenever the port list changes) installs one
    // remote device; once open it announces the extension to the keyboard and
    // to the core.
    ASSERT_TRUE(waitFor([&] { return contains(readLines(tracePath), "extensionRunning"); }))
        << host.process.readAllStandardError().toStdString() << simulator.process.readAllStandardError().toStdString()
        << "\nhost log:\n"
        << [&] {
               std::string all;
               for (const auto& l : readLines(logPath))
                   all += l + "\n";
               return all;
           }();
    auto log = readLines(logPath);
    std::vector<std::string> created;
    for (const auto& line : startingWith(log, "device "))
        if (line.find(" created \"Velmor ZenoA/ZenoB\"") != std::string::npos)
            created.push_back(line);
    EXPECT_EQ(created.size(), 1u);
    ASSERT_TRUE(waitFor([&] { return display(simulator)["running"].toBool(); }));
    // The core answers the announcement with the program-change mode.
    EXPECT_TRUE(waitFor([&] { return display(simulator)["programChangeMode"].toInt(-1) == 0; }));

    // A knob move reaches the core as a knob position (knob 6 is index 5).
    ASSERT_TRUE(simulator.type("knob 6 127"));
    EXPECT_TRUE(waitFor([&] { return contains(readLines(tracePath), "knobPosition 5 127"); }));

    // Jog switches the dial to Jog Mode; a spin of 20 steps coasts on.
    ASSERT_TRUE(simulator.type("button Jog"));
    ASSERT_TRUE(waitFor([&] {
        const auto l = readLines(logPath);
        return std::any_of(l.begin(), l.end(),
                           [](const std::string& s) { return s.find("layer Mixer / Jog Mode") != std::string::npos; });
    }));
    EXPECT_TRUE(waitFor([&] { return display(simulator)["lamps"].toObject()["Jog"].toBool(); }));
    ASSERT_TRUE(simulator.type("dial 20"));
    const std::vector<int> coasting{20, 20, 18, 16, 14, 12, 10, 8, 7, 6, 5, 4, 3, 2, 1};
    EXPECT_TRUE(waitFor([&] { return cursorSteps(readLines(logPath)).size() >= coasting.size(); }));
    EXPECT_EQ(cursorSteps(readLines(logPath)), coasting);

    // Play starts the host's transport and lights its lamp on the keyboard.
    ASSERT_TRUE(simulator.type("button Play"));
    EXPECT_TRUE(waitFor([&] { return contains(readLines(logPath), "transport start"); }));
    EXPECT_TRUE(waitFor([&] { return display(simulator)["lamps"].toObject()["Play"].toBool(); }));

    // Malformed System Exclusive from the keyboard is dropped; a knob move
    // after it shows that everything before it has been through.
    for (const char* bad : {
             "raw 2 F0 43 10 7F 19 01 50 00 F7",                                     // name without its name
             "raw 2 F0 43 10 7F 19 01 50 00 41 42 43",                               // no F7
             "raw 2 F0 43 10 7F 18 01 50 00 41 41 41 41 41 41 41 41 41 41 41 41 F7", // wrong header
             "raw 2 F0 43 10 7F 19 01 50 00 50 69 61 6E 85 20 20 20 20 20 20 20 F7", // byte >= 0x80 in text
         })
        ASSERT_TRUE(simulator.type(bad));
    ASSERT_TRUE(simulator.type("knob 1 0"));
    ASSERT_TRUE(waitFor([&] { return contains(readLines(tracePath), "knobPosition 0 0"); }));
    const auto trace = readLines(tracePath);
    EXPECT_TRUE(startingWith(trace, "templateName").empty()) << trace.back();
    EXPECT_EQ(host.process.state(), QProcess::Running);
    // No coasting tick came after the last one counted above.
    EXPECT_EQ(cursorSteps(readLines(logPath)).size(), coasting.size());

    ASSERT_TRUE(host.type("quit"));
    ASSERT_TRUE(host.process.waitForFinished(20000));
    EXPECT_EQ(host.process.exitCode(), 0) << host.process.readAllStandardError().toStdString();
    EXPECT_TRUE(contains(readLines(logPath), "module unloaded"));
    ASSERT_TRUE(simulator.type("quit"));
    ASSERT_TRUE(simulator.process.waitForFinished(10000));
    EXPECT_EQ(simulator.process.exitCode(), 0);
}
