#include "platform/System.h"

#include <malloc.h>
#include <netdb.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

namespace ac {
namespace {
// strerror_r has two forms; overloads pick the right reading of its result.
[[maybe_unused]] const char* pick(const char* gnu, const char*) { return gnu; }
[[maybe_unused]] const char* pick(int posix, const char* buf) { return posix == 0 ? buf : nullptr; }
}  // namespace

QString ErrorText(int code) {
  if (code < 0) return QString::fromUtf8(gai_strerror(code));
  char buf[256] = {};
  const char* s = pick(strerror_r(code, buf, sizeof buf), buf);
  return s ? QString::fromLocal8Bit(s) : QStringLiteral("Unknown error %1").arg(code);
}

int64_t WorkingSetBytes() {
  std::ifstream in("/proc/self/statm");
  if (!in) return -1;
  long pages = 0, resident = 0;
  if (!(in >> pages >> resident)) return 0;
  return int64_t(resident) * sysconf(_SC_PAGESIZE);
}

void KeepFreedPictureMemory() {
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);  // the largest the allocator accepts
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
  // One arena for every thread: a photo decoded on one worker and freed on
  // another is the next photo of any thread. With an arena per thread each
  // kept its own freed pictures, and an order's peak memory grew with the
  // number of threads that ever decoded a photo.
  mallopt(M_ARENA_MAX, 1);
}

}  // namespace ac
