#pragma once

// The host-side events, one a line: devices created, connected and opened,
// controls declared, layer changes, MIDI in and out, actions, transport.
// Written to a file when one is given and kept for whoever asks (tests, the
// console). Safe from any thread.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace hostemu {

class HostLog {
public:
  HostLog() = default;
  ~HostLog();
  HostLog(const HostLog&) = delete;
  HostLog& operator=(const HostLog&) = delete;

  // False with a reason when the file cannot be written.
  bool openFile(const std::string& path, std::string& error);
  void add(const std::string& line);
  // Keeps at most `lines` lines in memory (0: all); a long run with MIDI
  // traffic must not grow without end. The file gets every line.
  void setMemoryLimit(std::size_t lines);
  std::vector<std::string> lines() const;
  // Lines beginning with `prefix`.
  std::vector<std::string> linesStartingWith(const std::string& prefix) const;
  // Waits (real time; for events from other threads) until a line beginning
  // with `prefix` is there, counting from line `from` (numbered from the
  // first line ever added); its number or -1.
  int waitForLine(const std::string& prefix, int from = 0,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Lines added so far, kept or not.
  int size() const;

private:
  mutable std::mutex m_lock;
  mutable std::condition_variable m_added;
  std::vector<std::string> m_lines;
  std::size_t m_limit = 0;
  int m_dropped = 0;
  std::FILE* m_file = nullptr;
};

}  // namespace hostemu
