/*
 * Keeps log lines in memory under one mutex and copies each to an optional file, flushing after
 * every line. waitForLine sleeps on a condition variable that add signals. Line numbers count
 * every line ever added, and m_dropped converts them to indices of the lines still kept.
 */
#include "hostemu/HostLog.h"

#include <cerrno>
#include <cstring>

namespace hostemu {

HostLog::~HostLog() {
  if (m_file) std::fclose(m_file);
}

// The file is opened before the lock is taken, and the kept lines are replayed into it so it
// starts with them.
bool HostLog::openFile(const std::string& path, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) {
    error = "cannot write the log file \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  std::lock_guard guard(m_lock);
  if (m_file) std::fclose(m_file);
  m_file = file;
  for (const auto& line : m_lines) std::fprintf(m_file, "%s\n", line.c_str());
  std::fflush(m_file);
  return true;
}

void HostLog::add(const std::string& line) {
  {
    std::lock_guard guard(m_lock);
    m_lines.push_back(line);
    if (m_limit && m_lines.size() > 2 * m_limit) {
      const auto drop = m_lines.size() - m_limit;
      m_lines.erase(m_lines.begin(), m_lines.begin() + std::ptrdiff_t(drop));
      m_dropped += int(drop);
    }
    if (m_file) {
      std::fprintf(m_file, "%s\n", line.c_str());
      std::fflush(m_file);
    }
  }
  // Waiters are woken after the lock is released.
  m_added.notify_all();
}

void HostLog::setMemoryLimit(std::size_t lines) {
  std::lock_guard guard(m_lock);
  m_limit = lines;
}

std::vector<std::string> HostLog::lines() const {
  std::lock_guard guard(m_lock);
  return m_lines;
}

std::vector<std::string> HostLog::linesStartingWith(const std::string& prefix) const {
  std::lock_guard guard(m_lock);
  std::vector<std::string> out;
  for (const auto& line : m_lines)
    if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
  return out;
}

int HostLog::waitForLine(const std::string& prefix, int from,
                         std::chrono::milliseconds timeout) const {
  std::unique_lock lock(m_lock);
  int found = -1;
  m_added.wait_for(lock, timeout, [&] {
    // from is an absolute number: with 3 lines dropped, from 5 starts at kept index 2, and a from
    // that was already dropped starts at 0.
    for (int i = std::max(from - m_dropped, 0); i < int(m_lines.size()); ++i)
      if (m_lines[std::size_t(i)].compare(0, prefix.size(), prefix) == 0) {
        found = i + m_dropped;
        return true;
      }
    return false;
  });
  return found;
}

int HostLog::size() const {
  std::lock_guard guard(m_lock);
  return int(m_lines.size()) + m_dropped;
}

}  // namespace hostemu
