#include "platform/System.h"

#include <malloc.h>
#include <netdb.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <vector>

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

// Freed mappings kept for the next picture of about their size: a fresh
// mapping is faulted in and zeroed by the kernel, and unmapping it stops
// every core that ran one of our threads, which on a virtual machine costs
// more than decoding into memory already there. At most kKeptBytes are kept;
// a picture that finds no kept mapping large enough first lets go of one
// too small, so the memory kept and in use together grows no more than it
// would without keeping.
class KeptMappings {
public:
  static constexpr size_t kKeptBytes = size_t(32) << 20;

  // A kept mapping of at least `length` bytes and not much more, or null;
  // without one, a kept mapping too small is unmapped.
  Mapping* Take(size_t length) {
    Mapping* smaller = nullptr;
    {
      std::lock_guard lock(m_mutex);
      size_t best = m_kept.size(), tooSmall = m_kept.size();
      for (size_t i = 0; i < m_kept.size(); ++i) {
        const size_t len = m_kept[i]->length;
        if (len >= length && len <= length + length / 2) {
          if (best == m_kept.size() || len < m_kept[best]->length) best = i;
        } else if (len < length && (tooSmall == m_kept.size() || len > m_kept[tooSmall]->length)) {
          tooSmall = i;
        }
      }
      const size_t pick = best < m_kept.size() ? best : tooSmall;
      if (pick < m_kept.size()) {
        Mapping* m = m_kept[pick];
        m_kept.erase(m_kept.begin() + std::ptrdiff_t(pick));
        m_bytes -= m->length;
        if (best < m_kept.size()) return m;
        smaller = m;
      }
    }
    release(smaller);
    return nullptr;
  }

  void Put(Mapping* m) {
    {
      std::lock_guard lock(m_mutex);
      if (m_bytes + m->length <= kKeptBytes) {
        m_kept.push_back(m);
        m_bytes += m->length;
        return;
      }
    }
    release(m);
  }

  static void release(Mapping* m) {
    if (!m) return;
    munmap(m->start, m->length);
    delete m;
  }

private:
  std::mutex m_mutex;
  std::vector<Mapping*> m_kept;
  size_t m_bytes = 0;
};

KeptMappings& keptMappings() {
  static auto* kept = new KeptMappings;  // never destroyed: pictures may outlive static destruction
  return *kept;
}

void unmap(void* info) { keptMappings().Put(static_cast<Mapping*>(info)); }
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
  if (Mapping* kept = keptMappings().Take(length)) {
    QImage image(static_cast<uchar*>(kept->start), size.width(), size.height(), bytesPerLine, format, unmap, kept);
    if (image.isNull()) unmap(kept);
    return image;
  }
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

QImage LeadingPicture(QImage whole, QSize size, QImage::Format format) {
  const qsizetype bytesPerLine = qsizetype(std::max(0, size.width())) * 4;
  const qsizetype bytes = bytesPerLine * std::max(0, size.height());
  if (size.isEmpty() || whole.isNull() || QImage::toPixelFormat(format).bitsPerPixel() != 32 ||
      bytes > whole.sizeInBytes())
    return {};
  uchar* start = whole.bits();  // the caller's only reference: not copied
  const qsizetype total = whole.sizeInBytes();
  // The whole pages past the picture's bytes (those of a large picture's
  // own mapping, or a large block of the heap, which is ours alone).
  const auto page = qsizetype(sysconf(_SC_PAGESIZE));
  const auto from = (reinterpret_cast<uintptr_t>(start) + uintptr_t(bytes) + uintptr_t(page) - 1) & ~uintptr_t(page - 1);
  const auto to = (reinterpret_cast<uintptr_t>(start) + uintptr_t(total)) & ~uintptr_t(page - 1);
  if (to > from) (void)madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
  auto* holder = new QImage(std::move(whole));
  QImage picture(start, size.width(), size.height(), bytesPerLine, format,
                 [](void* info) { delete static_cast<QImage*>(info); }, holder);
  if (picture.isNull()) delete holder;
  return picture;
}

void PreferHugePages(void* data, size_t bytes) {
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~uintptr_t(kHugePage - 1);
  if (end > begin) (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace ac
