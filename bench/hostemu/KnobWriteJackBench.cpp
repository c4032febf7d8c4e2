// A knob move at the keyboard, on a JACK server, to (1) the extension
// core's dispatch of the knob position and (2) the host value written: the
// keyboard simulator program (with the demonstration bank) sends the move,
// the emulated host program (with the demonstration project) carries it to
// the module, whose trace marks the dispatch, and the host's log marks the
// write. Both files are named pipes, so a line's arrival is its writing.
// Needs a running JACK server (scripts/jack-dummy.sh start), else it reports
// an error.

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

// Lines from a named pipe with the time each read returned them.
class PipeLines {
public:
  explicit PipeLines(const std::string& path) {
    if (::mkfifo(path.c_str(), 0600) == 0) m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  }
  ~PipeLines() {
    if (m_fd >= 0) ::close(m_fd);
  }
  bool isOpen() const { return m_fd >= 0; }
  // Reads what is there (waiting at most `waitMs` for something).
  void pump(int waitMs) {
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, waitMs) <= 0) return;
    char buffer[4096];
    const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
    const auto now = SteadyClock::now();
    if (n <= 0) return;
    m_pending.append(buffer, std::size_t(n));
    for (std::size_t end; (end = m_pending.find('\n')) != std::string::npos;) {
      m_lines.push_back({m_pending.substr(0, end), now});
      m_pending.erase(0, end + 1);
    }
  }
  // The arrival of the first line, from the unread ones, that starts with
  // `prefix`; the lines up to it are consumed.
  bool take(const std::string& prefix, SteadyClock::time_point& arrived) {
    for (std::size_t i = m_next; i < m_lines.size(); ++i)
      if (m_lines[i].text.rfind(prefix, 0) == 0) {
        arrived = m_lines[i].arrived;
        m_next = i + 1;
        return true;
      }
    return false;
  }

  // The last lines read, for a failure's message.
  std::string tail(std::size_t count) const {
    std::string out;
    for (std::size_t i = m_lines.size() > count ? m_lines.size() - count : 0; i < m_lines.size(); ++i)
      out += m_lines[i].text + " | ";
    return out;
  }

private:
  struct Line {
    std::string text;
    SteadyClock::time_point arrived;
  };
  int m_fd = -1;
  std::string m_pending;
  std::vector<Line> m_lines;
  std::size_t m_next = 0;
};

struct Process {
  ~Process() {
    if (p.state() == QProcess::NotRunning) return;
    p.write("quit\n");
    if (!p.waitForFinished(10000)) {
      p.kill();
      p.waitForFinished(5000);
    }
  }
  QProcess p;
};

double percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  const std::size_t i = std::min(v.size() - 1, std::size_t(q * double(v.size() - 1) + 0.5));
  return v[i];
}

void BM_KnobMoveToHostValueWrittenOnJack(benchmark::State& state) {
  if (!JackMIDIService::serverAnswers()) {
    state.SkipWithError("no JACK server (scripts/jack-dummy.sh start)");
    return;
  }
  QTemporaryDir dir;
  const std::string tracePath = dir.filePath("trace").toStdString();
  const std::string logPath = dir.filePath("host.log").toStdString();
  PipeLines trace(tracePath), log(logPath);
  if (!trace.isOpen() || !log.isOpen()) {
    state.SkipWithError("cannot make the pipes");
    return;
  }
  const QString name = QStringLiteral("write%1 Velmor Zeno Series").arg(::getpid());
  Process keyboard;
  keyboard.p.setProgram(QStringLiteral(ZENO_KEYBOARD_SIM));
  keyboard.p.setArguments({"--backend", "jack", "--name", name, "--load", ZENO_DEMO_DIR "/demo-bank.X5R"});
  keyboard.p.start();
  QByteArray said;
  QElapsedTimer waited;
  waited.start();
  while (!said.contains("keyboard ready") && waited.elapsed() < 20000)
    if (keyboard.p.waitForReadyRead(200)) said += keyboard.p.readAllStandardError();

  Process host;
  auto environment = QProcessEnvironment::systemEnvironment();
  environment.insert("ZENO_EXTENSION_TRACE", QString::fromStdString(tracePath));
  host.p.setProcessEnvironment(environment);
  host.p.setProgram(QStringLiteral(ZENO_HOST_EMU));
  host.p.setArguments({"--backend", "jack", "--extension", ZENO_EXTENSION_MODULE, "--project",
                       ZENO_DEMO_DIR "/demo-project.json", "--log", QString::fromStdString(logPath)});
  host.p.start();
  auto waitFor = [&](PipeLines& pipe, const std::string& prefix, int limitMs, SteadyClock::time_point& at) {
    const auto limit = SteadyClock::now() + std::chrono::milliseconds(limitMs);
    while (!pipe.take(prefix, at)) {
      if (SteadyClock::now() >= limit) return false;
      pipe.pump(20);
      (&pipe == &trace ? log : trace).pump(0);
    }
    return true;
  };
  SteadyClock::time_point at;
  if (!waitFor(trace, "extensionRunning", 30000, at)) {
    state.SkipWithError("the host did not install the remote device");
    return;
  }
  // Track 1's instrument: knob 1 is Cutoff (2000, knob position 12).
  auto type = [](Process& to, const std::string& line) {
    to.p.write((line + "\n").c_str());
    to.p.waitForBytesWritten(1000);
  };
  type(host, "select 1");
  if (!waitFor(trace, "templateName KestrelAria", 10000, at)) {
    state.SkipWithError(("the keyboard did not answer the selection: " + trace.tail(8)).c_str());
    return;
  }
  // The knobs are bound a moment after the answer: move over the value
  // until the knob has caught it and writes.
  bool writes = false;
  for (int tries = 0; tries < 50 && !writes; ++tries) {
    type(keyboard, tries % 2 ? "knob 1 12" : "knob 1 14");  // 12 lies on the value, 2000
    writes = waitFor(log, "track 1 value Cutoff ", 200, at);
  }
  if (!writes) {
    state.SkipWithError(("the knob did not write the parameter: " + log.tail(60) + " TRACE " + trace.tail(30)).c_str());
    return;
  }
  // Everything before the measured moves is read and left behind.
  for (int i = 0; i < 20; ++i) {
    trace.pump(10);
    log.pump(10);
  }
  while (trace.take("", at) || log.take("", at)) {
  }

  std::vector<double> dispatch, written;
  int position = 14;
  for (auto _ : state) {
    position = position == 127 ? 15 : position + 1;
    const auto sent = SteadyClock::now();
    type(keyboard, "knob 1 " + std::to_string(position));
    SteadyClock::time_point dispatched, wrote;
    if (!waitFor(trace, "knobPosition 0 " + std::to_string(position), 5000, dispatched) ||
        !waitFor(log, "track 1 value Cutoff ", 5000, wrote)) {
      state.SkipWithError("a knob move did not reach the host value");
      return;
    }
    dispatch.push_back(std::chrono::duration<double, std::micro>(dispatched - sent).count());
    written.push_back(std::chrono::duration<double, std::micro>(wrote - sent).count());
    state.SetIterationTime(written.back() / 1e6);
  }
  if (!written.empty()) {
    state.counters["dispatch_median_us"] = percentile(dispatch, 0.5);
    state.counters["dispatch_p99_us"] = percentile(dispatch, 0.99);
    state.counters["written_median_us"] = percentile(written, 0.5);
    state.counters["written_p99_us"] = percentile(written, 0.99);
  }
}
BENCHMARK(BM_KnobMoveToHostValueWrittenOnJack)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
