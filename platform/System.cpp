#include "platform/System.h"

#include <malloc.h>
#include <netdb.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>

namespace ac {
namespace {
// strerror_r has two forms; overloads pick the right reading of its result.
[[maybe_unused]] const char* pick(const char* gnu, const char*) { return gnu; }
[[maybe_unused]] const char* pick(int posix, const char* buf) { return posix == 0 ? buf : nullptr; }

constexpr size_t kHugePage = size_t(2) << 20;

struct Mapping {
  void* start;
  size_t length;
};

void unmap(void* info) {
  auto* m = static_cast<Mapping*>(info);
  munmap(m->start, m->length);
  delete m;
}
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

QImage NewLargeImage(QSize size, QImage::Format format) {
  if (size.isEmpty() || format == QImage::Format_Invalid) return {};
  const int depth = QImage::toPixelFormat(format).bitsPerPixel();
  if (depth <= 0 || depth % 8 != 0) return QImage(size, format);  // bit-packed formats as Qt lays them out
  // Rows padded to 4 bytes as QImage's own, so that both lay pixels out alike.
  const qsizetype bytesPerLine = (qsizetype(size.width()) * (depth / 8) + 3) & ~qsizetype(3);
  if (bytesPerLine <= 0 || qsizetype(size.height()) > std::numeric_limits<qsizetype>::max() / bytesPerLine)
    return {};
  const size_t bytes = size_t(bytesPerLine) * size_t(size.height());
  // A whole number of huge pages, starting on one.
  const size_t length = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return {};
  const uintptr_t at = (reinterpret_cast<uintptr_t>(raw) + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
  const size_t head = at - reinterpret_cast<uintptr_t>(raw);
  if (head > 0) munmap(raw, head);
  if (kHugePage - head > 0) munmap(reinterpret_cast<char*>(at) + length, kHugePage - head);
  void* start = reinterpret_cast<void*>(at);
  (void)madvise(start, length, MADV_HUGEPAGE);  // a hint: without huge pages the memory is as good
  auto* mapping = new Mapping{start, length};
  QImage image(static_cast<uchar*>(start), size.width(), size.height(), bytesPerLine, format, unmap, mapping);
  if (image.isNull()) unmap(mapping);
  return image;
}

}  // namespace ac
