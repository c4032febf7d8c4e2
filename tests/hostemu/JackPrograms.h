#pragma once
// The programs of the end-to-end tests on JACK, fed line by line, and the
// waits on their files and output (wall clock: two programs are working).

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QThread>

#include <functional>

namespace jacktest {

// A program fed line by line, killed if a test leaves it running.
class Program {
public:
  ~Program() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.kill();
    m_process.waitForFinished(5000);
  }
  bool start(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    m_process.setProcessEnvironment(env);
    m_process.start(program, args);
    return m_process.waitForStarted(10000);
  }
  void type(const QString& line) {
    m_process.write((line + "\n").toUtf8());
    m_process.waitForBytesWritten(5000);
  }
  // Output gathered so far.
  QString output() {
    m_process.waitForReadyRead(0);
    m_out += QString::fromUtf8(m_process.readAllStandardOutput());
    return m_out;
  }
  QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }
  int finish() {
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(30000)) return -1;
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
  }
  bool running() const { return m_process.state() == QProcess::Running; }

private:
  QProcess m_process;
  QString m_out;
};

inline QStringList fileLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Waits (wall clock: two other programs are working) until `found` holds.
inline bool waitUntil(const std::function<bool()>& found, int timeoutMs = 15000) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < timeoutMs) {
    if (found()) return true;
    QThread::msleep(20);
  }
  return found();
}

inline int indexOf(const QStringList& lines, const QString& line, int from = 0) {
  for (int i = from; i < lines.size(); ++i)
    if (lines[i] == line) return i;
  return -1;
}

}  // namespace jacktest
