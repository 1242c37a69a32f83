#pragma once
// Pieces shared by the benchmarks: photo-like pictures, timing, the best-run
// rule, the reference work of bare libjpeg-turbo (decode a photo, encode a
// page), and the temporary home of a benchmark that runs the program's roads.
#include "platform/Prompter.h"
#include "services/image/JpegCodec.h"

#include <QImage>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <jpeglib.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ac::bench {

inline double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A camera-like photo: smooth gradients with fine detail, so JPEG has work to do.
inline QImage MakePhoto(int width, int height, int seed) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const int n = (x * 7 + y * 13 + seed * 31) ^ (x * y >> 6);
      line[x] = qRgb((x / 16 + seed * 40 + (n & 15)) & 255, (y / 12 + (n >> 3 & 31)) & 255, ((x + y) / 28 + seed * 17) & 255);
    }
  }
  return image;
}

// Writes `count` camera-like photos (quality 92) into folder; their paths.
inline QStringList WritePhotos(const QString& folder, int count, int width, int height) {
  QStringList paths;
  for (int i = 0; i < count; ++i) {
    paths << QDir(folder).filePath(QStringLiteral("photo%1.jpg").arg(i));
    MakePhoto(width, height, i).save(paths.back(), "JPEG", 92);
  }
  return paths;
}

// A photo-like picture whose gradients span the whole picture, different per seed.
inline QImage photoLike(int w, int h, int seed) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int t = ((x * 7 + y * 13 + seed * 31) ^ (x * y >> 6)) & 31;
      row[x] = qRgb((x * 255 / w + t) & 255, (y * 255 / h + seed * 40) & 255, ((x + y) * 255 / (w + h) + t * 2) & 255);
    }
  }
  return img;
}

// Keeps the shortest run; a failed run (-1) poisons the result.
inline void keepBest(qint64& best, qint64 t) {
  if (t < 0 || best == -2) {
    best = -2;
    return;
  }
  if (best < 0 || t < best) best = t;
}

// Decodes a JPEG file into memory of its own, as the drawing holds a photo;
// with a minimum size, at the least DCT scale n/8 that still covers it (the
// scale the program's own decoder picks, so that both decode the same pixels).
inline void DecodeJpegFile(const QString& path, std::unique_ptr<unsigned char[]>* pixels, int minWidth = 0,
                           int minHeight = 0) {
  std::FILE* file = std::fopen(path.toLocal8Bit().constData(), "rb");
  if (!file) return;
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_EXT_BGRA;
  if (minWidth > 0 && minHeight > 0) {
    cinfo.scale_num = ac::JpegScaleCovering(QSize(int(cinfo.image_width), int(cinfo.image_height)),
                                            QSize(minWidth, minHeight));
    cinfo.scale_denom = 8;
  }
  jpeg_start_decompress(&cinfo);
  pixels->reset(new unsigned char[size_t(cinfo.output_width) * cinfo.output_height * 4]);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = pixels->get() + size_t(cinfo.output_scanline) * cinfo.output_width * 4;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(file);
}

// Encodes a page in memory as the program writes an order's file (baseline,
// the library's default 4:2:0 sampling); returns the size of the file it
// would be. 32-bit and 24-bit pages are read in place, as ours reads them.
inline size_t EncodePage(const QImage& page, int quality) {
  const QImage img = page.format() == QImage::Format_RGB888 || page.format() == QImage::Format_RGB32
                         ? page
                         : page.convertToFormat(QImage::Format_RGB32);
  const bool rgb = img.format() == QImage::Format_RGB888;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(img.width());
  cinfo.image_height = JDIMENSION(img.height());
  cinfo.input_components = rgb ? 3 : 4;
  cinfo.in_color_space = rgb ? JCS_EXT_RGB : JCS_EXT_BGRX;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<uchar*>(img.constScanLine(int(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return size;
}

// The median of a side's round times (-1 when a round failed or none ran).
inline double Median(std::vector<double> times) {
  if (times.empty()) return -1;
  for (double t : times)
    if (t < 0) return -1;
  std::sort(times.begin(), times.end());
  const size_t n = times.size();
  return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

// Runs every side once per round, the sides in turn (the first side goes
// first in odd rounds, last in even ones), so that all meet the same load of
// a shared machine; each side returns its time in seconds (< 0: failed).
// Returns the sides' medians.
inline std::vector<double> AlternatingMedians(int rounds, const std::vector<std::function<double()>>& sides) {
  std::vector<std::vector<double>> times(sides.size());
  for (int round = 0; round < rounds; ++round) {
    for (size_t k = 0; k < sides.size(); ++k) {
      const size_t i = round % 2 ? sides.size() - 1 - k : k;
      times[i].push_back(sides[i]());
    }
  }
  std::vector<double> medians;
  for (auto& t : times) medians.push_back(Median(t));
  return medians;
}

// Camera-like photos of 4000 x 3000 (12 MP) at about 4.5 MB each, as a
// camera writes them (quality 95, 4:2:0): gradients, edges and sensor noise.
// Written once into the build folder (bench-photos/) and reused by later
// runs; the paths of `count` distinct photos, empty on failure.
inline QStringList CameraPhotos(int count) {
  const QString folder = QStringLiteral(ALBUMCRAFT_BINARY_DIR "/bench-photos");
  QDir().mkpath(folder);
  QStringList paths;
  for (int i = 0; i < count; ++i) paths << QDir(folder).filePath(QStringLiteral("camera%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    for (int i = next++; i < count; i = next++) {
      const QString& path = paths[i];
      if (QFileInfo(path).size() > 1000000) continue;
      constexpr int w = 4000, h = 3000;
      QImage photo(w, h, QImage::Format_RGB32);
      uint32_t noise = 2463534242u + uint32_t(i) * 7919u;
      for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < w; ++x) {
          noise ^= noise << 13;
          noise ^= noise >> 17;
          noise ^= noise << 5;
          const int n = int(noise % 13) - 6;
          const int band = ((x / (40 + i % 23)) + (y / (30 + i % 17))) & 1;  // edges
          const int r = (x * 200 / w + i * 37) % 200 + band * 30 + n;
          const int g = (y * 180 / h + i * 53) % 180 + (x * y >> 15 & 31) + n;
          const int b = ((x + y) * 160 / (w + h) + i * 11) % 160 + band * 50 + n;
          line[x] = qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
        }
      }
      const QString temp = path + QStringLiteral(".part");
      if (!photo.save(temp, "JPEG", 95) || !QFile::rename(temp, path)) failed = true;
    }
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) threads.emplace_back(work);
  for (auto& t : threads) t.join();
  return failed ? QStringList() : paths;
}

// A line of /proc/self/status such as "VmRSS:" or "VmHWM:" (the peak), in
// MB; -1 when it cannot be read.
inline double ResidentMb(const char* field) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  double mb = -1;
  const size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, field, n) == 0) {
      mb = std::atof(line + n) / 1024.0;
      break;
    }
  }
  std::fclose(status);
  return mb;
}

// A child's peak resident size and CPU time: the child prints "peak <kB>"
// last (its own VmHWM, as the process reads it: a forked child's ru_maxrss
// would count its parent's size at the fork).
struct ChildUsage {
  double cpuSeconds = 0;
  long peakKb = 0;
};

// How long a child may run before it is ended (RunChildProcess): far past
// any benchmark's child, short of a wait for ever.
inline constexpr int kChildLimitSeconds = 600;

// Runs this program (self) again with args as a process of its own, reads
// what it prints and waits for it; a child that fails or does not tell its
// peak ends the benchmark, and so does one still running after limitSeconds
// (it is killed: a bench never waits without a bound). With cpu given (>= 0)
// the child and all its threads run on that core alone; with said, what it
// printed is kept there.
inline ChildUsage RunChildProcess(const QString& self, const QStringList& args, int cpu = -1,
                                  QByteArray* said = nullptr, int limitSeconds = kChildLimitSeconds) {
  int out[2];
  if (::pipe(out) != 0) {
    std::fprintf(stderr, "no pipe for a child\n");
    std::exit(1);
  }
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<QByteArray> held;
    held.push_back(QFile::encodeName(self));
    for (const QString& a : args) held.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : held) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::close(out[0]);
    dup2(out[1], 1);
    if (cpu >= 0) {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(cpu, &one);
      sched_setaffinity(0, sizeof one, &one);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  ::close(out[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
  const auto msLeft = [&deadline] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
  };
  QByteArray printed;
  char buffer[256];
  bool overdue = false;
  for (;;) {
    const long long left = msLeft();
    if (left <= 0) {
      overdue = true;
      break;
    }
    pollfd readable{out[0], POLLIN, 0};
    const int ready = ::poll(&readable, 1, int(std::min(left, 1000LL)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n > 0)
      printed.append(buffer, qsizetype(n));
    else if (n == 0 || errno != EINTR)
      break;
  }
  ::close(out[0]);
  int status = 0;
  rusage ru{};
  pid_t waited = 0;
  while (pid > 0 && !overdue) {
    waited = wait4(pid, &status, WNOHANG, &ru);
    if (waited == pid || (waited < 0 && errno != EINTR)) break;
    if (msLeft() <= 0) overdue = true;
    else ::usleep(2000);
  }
  if (overdue && pid > 0) {
    ::kill(pid, SIGKILL);
    waited = wait4(pid, &status, 0, &ru);
    std::fprintf(stderr, "a child still ran after %d s and was ended: %s\n", limitSeconds, qPrintable(args.join(u' ')));
    std::exit(1);
  }
  const bool ended = pid > 0 && waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  const qsizetype at = printed.lastIndexOf("peak ");
  const long peakKb = at >= 0 ? printed.mid(at + 5).trimmed().toLong() : 0;
  if (said) *said = printed;
  if (!ended || peakKb <= 0) {
    std::fprintf(stderr, "a child failed: %s\n", qPrintable(args.join(u' ')));
    std::exit(1);
  }
  ChildUsage u;
  u.cpuSeconds = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  u.peakKb = peakKb;
  return u;
}

// Starts the peak ("VmHWM:") again from the present size, so that a
// benchmark's own set-up does not count in the peak of the work it measures.
inline void ResetPeakResident() {
  if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  }
}

// A benchmark that runs the program's roads gets a home of its own: the
// program's per-user folders (HOME, XDG_DATA_HOME) in a temporary folder of
// the build folder, removed at the end; a prompter that answers every
// question with OK and keeps what would have been shown; and the rounds
// asked for on the command line ("name [rounds]"). Made before the
// application object, which reads the environment. Without a display the
// program's windows are drawn offscreen (a QT_QPA_PLATFORM given wins).
class TempHome {
public:
  TempHome(const char* name, int argc, char** argv, int defaultRounds = 5)
      : m_root(QStringLiteral(ALBUMCRAFT_BINARY_DIR "/%1-XXXXXX").arg(QLatin1String(name))) {
    m_rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultRounds;
    if (!m_root.isValid()) return;
    setenv("XDG_DATA_HOME", QFile::encodeName(Path() + QStringLiteral("/data")).constData(), 1);
    setenv("HOME", QFile::encodeName(Path()).constData(), 1);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    SetPrompter(&m_prompter);
  }
  ~TempHome() { SetPrompter(nullptr); }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  bool IsValid() const { return m_root.isValid(); }
  QString Path() const { return m_root.path(); }
  int Rounds() const { return m_rounds; }
  // What the program would have shown the user, on stderr (after a failure).
  void PrintMessages() const {
    for (const auto& m : m_prompter.Messages()) std::fprintf(stderr, "  shown: %s\n", qPrintable(m.text));
  }

private:
  QTemporaryDir m_root;
  ScriptedPrompter m_prompter;
  int m_rounds = 5;
};

}  // namespace ac::bench
