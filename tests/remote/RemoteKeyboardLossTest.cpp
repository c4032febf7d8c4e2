// A keyboard whose simulator is killed in the middle of a backup or a restore:
// zeno-remote notices within a watch period of silence on its own clock,
// says so, ends with the keyboard-failure status and writes nothing.
#include "RemoteFixture.h"

#include "editor/midi/virtual/Service.h"
#include "shared/clock/Clock.h"
#include "sim/KeyboardPorts.h"
#include "sim/SimBankFile.h"
#include "sim/SimCodec.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace sim;
using remote_test::fillAsTheFile;
using remote_test::sample;

namespace {

constexpr qint64 kWatchPeriodMs = 5000;
constexpr qint64 kStepMs = 1000;

// What the simulator has heard so far.
struct Heard {
    int messages = 0;
    int dumps = 0; // whole template dumps: their footers
};

// The simulator's cable to the computer, cut the moment it hears the message
// that meets the condition: from then on nothing it sends (answers, active
// sensing) arrives, as if it had died right there. Cutting in the simulator's
// own path stops the transfer at that exact point however the threads are
// scheduled.
class CuttableWire : public SimWire {
public:
    explicit CuttableWire(SimWire& wire) : m_wire(wire) {}
    bool send(int port, const Bytes& bytes) override
    {
        if (m_cut.load()) return true; // gone into a dead cable
        return m_wire.send(port, bytes);
    }
    void cutWhen(std::function<bool(const Heard&)> condition)
    {
        m_condition = std::move(condition);
        m_heard = {};
        m_cut = false;
    }
    // Called by the simulator for every message it hears, before it handles
    // it ("in" and hex pairs).
    void heard(const std::string& line)
    {
        if (m_cut.load() || !m_condition) return;
        ++m_heard.messages;
        std::vector<std::uint8_t> bytes;
        std::istringstream hex(line.substr(line.find(' ') + 1));
        for (unsigned value; hex >> std::hex >> value;) bytes.push_back(static_cast<std::uint8_t>(value));
        const Parsed parsed = parseMessage(bytes.data(), bytes.size());
        if (parsed.valid && parsed.command == Command::BulkDump && parsed.ah == 0x0F) ++m_heard.dumps;
        if (m_condition(m_heard)) m_cut = true;
    }
    bool isCut() const { return m_cut.load(); }

private:
    SimWire& m_wire;
    std::function<bool(const Heard&)> m_condition;
    Heard m_heard;
    std::atomic<bool> m_cut{false};
};

class RemoteKeyboardLoss : public ::testing::Test {
protected:
    void SetUp() override
    {
        VirtualMIDIService::instance().unplugAll();
        for (int t = 0; t < kTemplateCount; ++t) {
            keyboard.setStored(t, sample(t, "S"));
            keyboard.setEditBuffer(t, sample(t, "E"));
        }
        std::string error;
        ports = makeKeyboardPorts("virtual", error);
        ASSERT_TRUE(ports) << error;
        wire = std::make_unique<CuttableWire>(*ports);
        keyboard.setWireLog([this](const std::string& line) { wire->heard(line); });
        runner = std::make_unique<SimRunner>(keyboard, *wire, 100);
        runner->start();
        ASSERT_TRUE(ports->open(kDefaultKeyboardName, *runner, error)) << error;
    }
    void TearDown() override
    {
        if (ports) ports->close();
        if (runner) runner->stop();
        VirtualMIDIService::instance().unplugAll();
    }

    // Runs the command; once the simulator has heard what `killWhen` waits
    // for, it falls silent where it stands and from then on the clock moves a
    // second per look (looks are 5 ms apart). Until then the clock stands
    // still.
    int remote(QStringList args, std::function<bool(const Heard&)> killWhen, QString& err)
    {
        wire->cutWhen(std::move(killWhen));
        args.prepend(QStringLiteral("virtual"));
        args.prepend(QStringLiteral("--backend"));
        args.prepend(QStringLiteral("--quiet"));
        remote::Options options;
        QString error;
        EXPECT_TRUE(remote::parseArguments(args, options, error)) << error.toStdString();
        QString out;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (killedAtMs < 0) {
                if (!wire->isCut()) return;
                runner->stop();
                killedAtMs = clock.nowMs();
                return;
            }
            clock.advanceMs(kStepMs);
        });
        driver.start(5);
        const int code = remote::run(options, outStream, errStream, clock);
        errStream.flush();
        EXPECT_TRUE(out.isEmpty()) << out.toStdString();
        return code;
    }

    QString path(const char* name) { return dir.filePath(QLatin1String(name)); }

    QTemporaryDir dir;
    zeno::ManualClock clock;
    qint64 killedAtMs = -1;
    KeyboardSim keyboard;
    std::unique_ptr<KeyboardPorts> ports;
    std::unique_ptr<CuttableWire> wire;
    std::unique_ptr<SimRunner> runner;
};

TEST_F(RemoteKeyboardLoss, SimulatorKilledMidTransferIsReportedWithinAWatchPeriod)
{
    KeyboardSim source;
    fillAsTheFile(source);
    std::string error;
    ASSERT_TRUE(saveBankFile(source, path("in.X5R").toStdString(), error)) << error;

    struct Case {
        const char* name;
        QStringList args;
        std::function<bool(const Heard&)> killWhen;
    };
    const Case cases[] = {
        // Twenty of the hundred templates requested.
        {"backup", {"backup", path("out.X5R")}, [](const Heard& h) { return h.messages >= 20; }},
        // Ten of the hundred dumps taken.
        {"restore", {"restore", path("in.X5R")}, [](const Heard& h) { return h.dumps >= 10; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        killedAtMs = -1;
        QString err;
        const int code = remote(c.args, c.killWhen, err);
        EXPECT_EQ(code, remote::ExitKeyboardFailed);
        const QStringList lines = err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.first().toStdString(), "zeno-remote: The keyboard stopped answering.");
        if (c.args.first() == QLatin1String("restore")) {
            // What the keyboard was left holding, and how to undo it.
            ASSERT_EQ(lines.size(), 3) << err.toStdString();
            EXPECT_TRUE(lines[1].contains(QLatin1String("now holds: edit buffers 1-"))) << err.toStdString();
            EXPECT_TRUE(lines[2].contains(QLatin1String("to put it back: zeno-remote restore"))) << err.toStdString();
        } else {
            EXPECT_EQ(lines.size(), 1) << err.toStdString();
        }
        ASSERT_GE(killedAtMs, 0) << "the command ended before the simulator was killed";
        // Answers already on their way when it died may still be heard a
        // step later; the minute of the time-out is far off either way.
        EXPECT_GE(clock.nowMs() - killedAtMs, kWatchPeriodMs);
        EXPECT_LE(clock.nowMs() - killedAtMs, kWatchPeriodMs + 2 * kStepMs);
        EXPECT_FALSE(QFile::exists(path("out.X5R"))) << "no backup file";
        EXPECT_EQ(keyboard.flashCount(), 0) << "nothing stored on the keyboard";
    }
}

} // namespace
