// The zeno-keyboard-sim program on a JACK server, seen from a host that opens
// its Port2 pair through the editor's MIDI layer: the extension's messages are
// answered, the console's knob, button and raw commands reach the host, and
// `display` prints what the host put on the keyboard. Skips when no JACK
// server answers (the jack_server test fixture starts one); under CI=true
// that is a failure.
#include "sim/SimBankFile.h"

#include "DawHostEnd.h"
#include "Environment.h"
#include "editor/midi/MIDIBackend.h"
#include "editor/midi/MIDIPortAccessor.h"
#include "editor/midi/jack/Service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

using namespace sim;
using sim::test::HostEnd;

namespace {

Bytes toKeyboard(int b6, int b7, const std::string& body)
{
    Bytes out{0xF0, 0x43, 0x10, 0x7F, 0x17, 0x01, std::uint8_t(b6), std::uint8_t(b7)};
    out.insert(out.end(), body.begin(), body.end());
    out.push_back(0xF7);
    return out;
}

// Port number of "<keyboard> Port2" in an encoded port list, 0 when absent.
// Where the service cannot show the pretty names the port's own name follows
// ("Port2 out").
int port2(const QStringList& encoded, const QString& keyboard)
{
    const QString wanted = keyboard + QStringLiteral(" Port2");
    for (const QString& entry : encoded) {
        const QString identifier = entry.section(QLatin1Char(';'), 1);
        if (identifier == wanted || identifier.startsWith(wanted + QLatin1Char(' '))) {
            return entry.section(QLatin1Char(';'), 0, 0).toInt();
        }
    }
    return 0;
}

} // namespace

TEST(SimDawRemoteOnJack, HostOnPortTwoOfTheRunningProgram)
{
    ZENO_REQUIRE_ENVIRONMENT(JackMIDIService::serverAnswers(), "a JACK server (the jack_server test fixture starts one)");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    KeyboardSim bank;
    SimTemplate t;
    t.setVstiName("KestrelOne");
    t.setRemoteNumber(0, "100000401");
    bank.setEditBuffer(3, t);
    std::string error;
    const std::string bankPath = dir.filePath(QStringLiteral("bank.X5R")).toStdString();
    ASSERT_TRUE(saveBankFile(bank, bankPath, error)) << error;

    // Its own name, so that nothing else on the shared server is taken for it.
    const QString name =
        QStringLiteral("Velmor Zeno Series daw-%1").arg(QCoreApplication::applicationPid());
    QProcess simulator;
    struct Reaper {
        QProcess& p;
        ~Reaper()
        {
            if (p.state() == QProcess::NotRunning) return;
            p.kill();
            p.waitForFinished(5000);
        }
    } reaper{simulator};
    simulator.setProgram(QStringLiteral(ZENO_KEYBOARD_SIM));
    simulator.setArguments({"--backend", "jack", "--name", name, "--load", QString::fromStdString(bankPath)});
    simulator.start();
    ASSERT_TRUE(simulator.waitForStarted(5000));

    ASSERT_TRUE(ZenoMIDI::selectBackend(ZenoMIDI::Backend::Jack));
    std::unique_ptr<TUniMIDIPortAccessor> accessor(MIDIPortAccessor());
    ASSERT_TRUE(accessor);
    accessor->setSettingsFile(dir.filePath(QStringLiteral("ports.ini")));
    int input = 0, output = 0;
    QElapsedTimer waited;
    waited.start();
    // The ports reach other clients a little after the program made them.
    while ((input == 0 || output == 0) && waited.elapsed() < 20000 && simulator.state() == QProcess::Running) {
        accessor->updatePortInfo();
        input = port2(accessor->getInputPortList(), name);
        output = port2(accessor->getOutputPortList(), name);
        if (input == 0 || output == 0) QThread::msleep(100);
    }
    ASSERT_GT(input, 0) << accessor->getInputPortList().join(QLatin1Char('|')).toStdString() << "\n"
                        << simulator.readAllStandardError().toStdString();
    ASSERT_GT(output, 0);

    HostEnd host;
    std::unique_ptr<TMIDITransport> in(MIDITransportInstance());
    std::unique_ptr<TMIDITransport> out(MIDITransportInstance());
    ASSERT_TRUE(in->openInput(input, &host, 0));
    ASSERT_TRUE(out->openOutput(output));
    auto send = [&](Bytes m) { return out->outputData(int(m.size() - 1), m.data() + 1, m[0]); };
    auto type = [&](const char* line) {
        simulator.write(line);
        simulator.write("\n");
        return simulator.waitForBytesWritten(5000);
    };

    ASSERT_TRUE(send(toKeyboard(0x56, 0x01, "")));
    ASSERT_TRUE(send(toKeyboard(0x50, 0x00, "KestrelOne  ")));
    ASSERT_TRUE(host.waitFor(2, 10000)) << simulator.readAllStandardError().toStdString();
    auto got = host.received();
    ASSERT_EQ(got[0].size(), 21u);
    EXPECT_EQ(std::string(got[0].begin() + 8, got[0].begin() + 20), "KestrelOne  ");
    ASSERT_EQ(got[1].size(), 117u);
    EXPECT_EQ(std::string(got[1].begin() + 8, got[1].begin() + 17), "100000401");

    ASSERT_TRUE(type("knob C3 127"));
    ASSERT_TRUE(type("button Play"));
    ASSERT_TRUE(type("raw 2 F0 43 10 7F 19 01 56 00 01 F7"));
    ASSERT_TRUE(host.waitFor(6, 10000));
    got = host.received();
    EXPECT_EQ(got[2], (Bytes{0xEA, 0x70, 0x7F}));
    EXPECT_EQ(got[3], (Bytes{0x90, 94, 127}));
    // A note-on of velocity 0 is how the release travels; the MIDI layer may
    // hand it on as either.
    EXPECT_TRUE(got[4] == (Bytes{0x90, 94, 0}) || got[4] == (Bytes{0x80, 94, 0})) << int(got[4][0]);
    EXPECT_EQ(got[5], (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x56, 0x00, 0x01, 0xF7}));

    // The host lights Play; the answer to a later message shows the note was
    // taken before `display` looks.
    ASSERT_TRUE(send(Bytes{0x90, 94, 127}));
    ASSERT_TRUE(send(toKeyboard(0x50, 0x00, "KestrelOne  ")));
    ASSERT_TRUE(host.waitFor(8, 10000));
    ASSERT_TRUE(type("display"));
    QByteArray line;
    waited.restart();
    while (!line.endsWith('\n') && waited.elapsed() < 10000) {
        if (simulator.canReadLine() || simulator.waitForReadyRead(1000)) line += simulator.readLine();
    }
    const QJsonObject display = QJsonDocument::fromJson(line).object();
    EXPECT_TRUE(display["running"].toBool()) << line.toStdString();
    EXPECT_EQ(display["instrument"].toString(), "KestrelOne");
    EXPECT_TRUE(display["lamps"].toObject()["Play"].toBool());
    EXPECT_EQ(display["rejected"].toInt(-1), 0);

    in->closeInput();
    out->closeOutput();
    ASSERT_TRUE(type("quit"));
    ASSERT_TRUE(simulator.waitForFinished(10000));
    EXPECT_EQ(simulator.exitCode(), 0) << simulator.readAllStandardError().toStdString();
}
