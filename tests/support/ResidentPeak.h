#pragma once
// What a piece of work costs this process in memory: its peak resident size
// (VmHWM) started again from the present size (/proc/self/clear_refs), read
// after the work, less the size it started from.
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ac::test {

// A line of /proc/self/status such as "VmRSS:" in MB; -1 when unread.
inline double StatusMb(const char* field) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  double mb = -1;
  const std::size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, status))
    if (std::strncmp(line, field, n) == 0) mb = std::atof(line + n) / 1024.0;
  std::fclose(status);
  return mb;
}

class ResidentPeak {
public:
  ResidentPeak() {
    if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", refs);
      std::fclose(refs);
    }
    m_start = StatusMb("VmRSS:");
  }
  // The peak since the start, above the size the process had then.
  double GrowthMb() const { return StatusMb("VmHWM:") - m_start; }

private:
  double m_start = 0;
};

}  // namespace ac::test
