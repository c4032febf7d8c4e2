// Latency from a knob move at the keyboard to the extension core's dispatch
// of the knob position, on a JACK server: the keyboard simulator program
// sends the move (its console's `knob` command), the emulated host program
// carries it through its MIDI layer to the module, and the core's trace line
// marks the dispatch. The trace goes through a named pipe, so the time a
// line arrives is the time it was written. Needs a running JACK server
// (scripts/jack-dummy.sh start), else it reports an error.

#include "editor/midi/jack/Service.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

class TraceReader {
public:
    explicit TraceReader(const std::string& path)
    {
        if (::mkfifo(path.c_str(), 0600) == 0)
            m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    }
    ~TraceReader()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isOpen() const { return m_fd >= 0; }

    // Waits until a line equal to `wanted` arrives; its arrival time, or
    // nothing when `limitMs` passes first.
    bool waitForLine(const std::string& wanted, int limitMs, SteadyClock::time_point& arrived)
    {
        const auto limit = SteadyClock::now() + std::chrono::milliseconds(limitMs);
        for (;;) {
            for (std::size_t end; (end = m_pending.find('\n')) != std::string::npos;) {
                const std::string line = m_pending.substr(0, end);
                m_pending.erase(0, end + 1);
                if (line == wanted) {
                    arrived = m_lastRead;
                    return true;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - SteadyClock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(std::min<long>(left.count(), 100))) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            m_lastRead = SteadyClock::now();
            if (n > 0)
                m_pending.append(buffer, static_cast<std::size_t>(n));
        }
    }

private:
    int m_fd = -1;
    std::string m_pending;
    SteadyClock::time_point m_lastRead;
};

struct Process {
    ~Process()
    {
        if (p.state() == QProcess::NotRunning)
            return;
        p.write("quit\n");
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
    QProcess p;
};

double percentile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

void BM_KnobMoveToCoreDispatchOnJack(benchmark::State& state)
{
    if (!JackMIDIService::serverAnswers()) {
        state.SkipWithError("no JACK server (scripts/jack-dummy.sh start)");
        return;
    }
    QTemporaryDir dir;
    const std::string fifo = dir.filePath(QStringLiteral("trace")).toStdString();
    TraceReader trace(fifo);
    if (!trace.isOpen()) {
        state.SkipWithError("cannot make the trace pipe");
        return;
    }
    const QString name = QStringLiteral("lat%1 Velmor Zeno Series").arg(::getpid());
    Process simulator;
    simulator.p.setProgram(QStringLiteral(ZENO_KEYBOARD_SIM));
    simulator.p.setArguments({"--backend", "jack", "--name", name});
    simulator.p.start();
    QByteArray said;
    QElapsedTimer waited;
    waited.start();
    while (!said.contains("keyboard ready") && waited.elapsed() < 20000)
        if (simulator.p.waitForReadyRead(200))
            said += simulator.p.readAllStandardError();

    Process host;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZENO_EXTENSION_TRACE"), QString::fromStdString(fifo));
    host.p.setProcessEnvironment(environment);
    host.p.setProgram(QStringLiteral(ZENO_HOST_EMU));
    host.p.setArguments({"--backend", "jack", "--extension", QStringLiteral(ZENO_EXTENSION_MODULE)});
    host.p.start();
    SteadyClock::time_point arrived;
    if (!trace.waitForLine("extensionRunning", 30000, arrived)) {
        state.SkipWithError("the host did not install the remote device");
        return;
    }

    std::vector<double> micros;
    int position = 0;
    for (auto _ : state) {
        position = (position + 37) % 128;
        const std::string command = "knob 1 " + std::to_string(position) + "\n";
        const auto sent = SteadyClock::now();
        simulator.p.write(command.c_str());
        simulator.p.waitForBytesWritten(1000);
        if (!trace.waitForLine("knobPosition 0 " + std::to_string(position), 5000, arrived)) {
            state.SkipWithError("a knob move did not reach the core");
            return;
        }
        const double us = std::chrono::duration<double, std::micro>(arrived - sent).count();
        micros.push_back(us);
        state.SetIterationTime(us / 1e6);
    }
    if (!micros.empty()) {
        state.counters["median_us"] = percentile(micros, 0.5);
        state.counters["p99_us"] = percentile(micros, 0.99);
    }
}
BENCHMARK(BM_KnobMoveToCoreDispatchOnJack)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

} // namespace
