#pragma once
// The in-process set-up of zeno-remote's command tests: a simulated keyboard
// on the in-process MIDI service, and the commands run on a clock the test
// drives.
#include "remote/RemoteCommands.h"

#include "editor/midi/virtual/Service.h"
#include "shared/clock/Clock.h"
#include "sim/KeyboardPorts.h"
#include "sim/SimBankFile.h"

#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace remote_test {

using namespace sim;

inline SimTemplate sample(int t, const std::string& prefix)
{
    SimTemplate out;
    out.setTemplateName(prefix + std::to_string(t + 1));
    out.setVstiName("Inst" + std::to_string(t));
    for (int k = 0; k < kKnobCount; ++k) {
        out.setDisplayName(k, std::string("P").append(std::to_string(k)));
        out.setCcNumber(k, (t + 2 * k) % 128);
        out.setRemoteNumber(k, k == 3 ? "100001069" : "204143dff");
    }
    return out;
}

// The contents of the bank file the restore tests send: stored templates
// "FileS1".., edit buffers "FileE1"..
inline void fillAsTheFile(KeyboardSim& source)
{
    for (int t = 0; t < kTemplateCount; ++t) {
        source.setStored(t, sample(t, "FileS"));
        source.setEditBuffer(t, sample(t, "FileE"));
    }
}

struct Result {
    int code = -1;
    QString out;
    QString err;
};

class RemoteCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        VirtualMIDIService::instance().unplugAll();
        for (int t = 0; t < kTemplateCount; ++t) {
            keyboard.setStored(t, sample(t, "S"));
            keyboard.setEditBuffer(t, sample(t, t == 4 ? "Edited" : "S"));
        }
        keyboard.setCurrentTemplate(11);
    }
    void TearDown() override
    {
        if (ports) ports->close();
        if (runner) runner->stop();
        VirtualMIDIService::instance().unplugAll();
    }

    void plugKeyboard(const std::string& name = kDefaultKeyboardName)
    {
        std::string error;
        ports = makeKeyboardPorts("virtual", error);
        ASSERT_TRUE(ports) << error;
        runner = std::make_unique<SimRunner>(keyboard, *ports, 100);
        runner->start();
        ASSERT_TRUE(ports->open(name, *runner, error)) << error;
    }

    // Moves the command's clock while it waits: by `stepMs` whenever the
    // keyboard, once it has heard from the command, has neither heard nor
    // said anything since the last look (looks are 5 ms apart) and its active
    // sensing has come in since the last step, as it would in that time;
    // before the first step it runs `whenQuiet`. Without a driver the clock
    // stands still.
    void driveClock(int stepMs, std::function<void()> whenQuiet = {})
    {
        m_stepMs = stepMs;
        m_whenQuiet = std::move(whenQuiet);
    }

    Result remote(QStringList args)
    {
        args.prepend(QStringLiteral("virtual"));
        args.prepend(QStringLiteral("--backend"));
        args.prepend(QStringLiteral("--quiet"));
        remote::Options options;
        QString error;
        Result r;
        if (!remote::parseArguments(args, options, error)) {
            r.err = error;
            r.code = remote::ExitUsage;
            return r;
        }
        QTextStream out(&r.out);
        QTextStream err(&r.err);
        QTimer driver;
        const auto activity = [this] {
            const SimStats stats = keyboard.stats();
            return stats.messagesIn + stats.messagesOut;
        };
        const int before = activity();
        int lastActivity = before;
        const auto delivered = [] { return VirtualMIDIService::instance().deliveredPackets(); };
        auto deliveredAtStep = delivered();
        if (m_stepMs > 0) {
            QObject::connect(&driver, &QTimer::timeout, [&] {
                const int now = activity();
                if (now == before || now != lastActivity) {
                    lastActivity = now;
                    return;
                }
                if (delivered() == deliveredAtStep) return;
                deliveredAtStep = delivered();
                if (m_whenQuiet) std::exchange(m_whenQuiet, {})();
                clock.advanceMs(m_stepMs);
            });
            driver.start(5);
        }
        // A guard, not a wait: should a run that ought to finish on its own
        // hang, its time-outs end it instead of the test's.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] { clock.advanceMs(3600 * 1000); });
        guard.start(60000);
        r.code = remote::run(options, out, err, clock);
        m_stepMs = 0;
        return r;
    }

    QString path(const char* name) { return dir.filePath(QLatin1String(name)); }

    QTemporaryDir dir;
    zeno::ManualClock clock;
    int m_stepMs = 0;
    std::function<void()> m_whenQuiet;
    KeyboardSim keyboard;
    std::unique_ptr<KeyboardPorts> ports;
    std::unique_ptr<SimRunner> runner;
};


} // namespace remote_test
