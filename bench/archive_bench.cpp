// Saved-work archive speed against GNU tar on the same folder in the same run.
//
//   archive_bench [MiB] [folder]
//
// Builds a work folder of about MiB mebibytes (default 1024) in about 300
// JPEG-sized files spread over nested folders, then times writing the archive
// (size computation, write, read-back verification, flush to disk) against
// `tar -b 2048 -cf` followed by `sync` of the archive, and extracting it
// against `tar -b 2048 -xf` (GNU tar with 1 MiB records, its fastest usual
// setting). Each is run five times, alternating, and the best time counts.
// Everything made is removed at the end. Prints the peak memory of this
// process, and last the two ratios (ours / tar; at most 1.0 is the goal).
#include "services/files/FolderSize.h"
#include "services/files/TarMemoryMapped.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {

// An interrupted run stops after its current step and still removes its folder.
std::atomic<bool> g_stop{false};
void onSignal(int) { g_stop = true; }

// Times one run, after writing back what earlier runs left in memory so that
// no run pays for another's data.
double seconds(const std::function<bool()>& run, bool* ok) {
  QProcess::execute(QStringLiteral("sync"), {});
  const auto start = std::chrono::steady_clock::now();
  *ok = run() && *ok;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool tar(const QStringList& args) { return QProcess::execute(QStringLiteral("tar"), args) == 0; }

bool makeWorkFolder(const QString& root, qint64 totalBytes) {
  constexpr int kFiles = 300;
  const qint64 perFile = std::max<qint64>(1, totalBytes / kFiles);
  QByteArray block(int(std::min<qint64>(perFile, 1 << 20)), '\0');
  QRandomGenerator rng(1234);
  for (int i = 0; i < kFiles && !g_stop; ++i) {
    // images/, images/album_N/, ThumbImages/ like a real work folder
    const QString folder = i % 10 == 0 ? QStringLiteral("/ThumbImages")
                                       : QStringLiteral("/images/album_%1/set_%2").arg(i % 7).arg(i % 3);
    if (!QDir().mkpath(root + folder)) return false;
    QFile f(root + folder + QStringLiteral("/photo_%1.jpg").arg(i));
    if (!f.open(QIODevice::WriteOnly)) return false;
    for (qint64 left = perFile; left > 0;) {
      rng.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
      const qint64 n = std::min<qint64>(left, block.size());
      if (f.write(block.constData(), n) != n) return false;
      left -= n;
    }
  }
  QFile xml(root + QStringLiteral("/albumcraft.xml"));
  return xml.open(QIODevice::WriteOnly) && xml.write("<album/>") > 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  std::signal(SIGPIPE, SIG_IGN);
  const QStringList args = app.arguments();
  const qint64 mib = args.size() > 1 ? args[1].toLongLong() : 1024;
  if (mib <= 0) {
    std::fprintf(stderr, "usage: archive_bench [MiB] [folder]\n");
    return 2;
  }
  QTemporaryDir dir((args.size() > 2 ? args[2] : QDir::tempPath()) + QStringLiteral("/archive-bench-XXXXXX"));
  if (!dir.isValid()) {
    std::fprintf(stderr, "no temporary folder\n");
    return 1;
  }
  const QString base = dir.path();
  const QString work = base + QStringLiteral("/Temp");
  std::printf("building a work folder of %lld MiB in %s\n", mib, qPrintable(base));
  std::fflush(stdout);
  if (!makeWorkFolder(work, mib * 1024 * 1024)) {
    std::fprintf(stderr, "could not build the work folder\n");
    return 1;
  }

  const QString ours = base + QStringLiteral("/album.wqk");
  const QString theirs = base + QStringLiteral("/album.tar");
  double writeOurs = 1e9, writeTar = 1e9, readOurs = 1e9, readTar = 1e9;
  bool ok = true;
  for (int round = 0; round < 5 && ok && !g_stop; ++round) {
    writeTar = std::min(writeTar, seconds([&] {
      return tar({"-b", "2048", "-cf", theirs, "-C", base, "Temp"}) && QProcess::execute(QStringLiteral("sync"), {theirs}) == 0;
    }, &ok));
    writeOurs = std::min(writeOurs, seconds([&] {
      uint64_t size = 0;
      TarMemoryMapped archive;
      return GetDirectorySize(work, size, true, nullptr) && archive.CreateTarFile(work, ours, nullptr, size, false);
    }, &ok));

    const QString tarOut = base + QStringLiteral("/tar-out");
    const QString oursOut = base + QStringLiteral("/album");  // beside the archive
    QDir(tarOut).removeRecursively();
    QDir(oursOut).removeRecursively();
    QDir().mkpath(tarOut);
    readTar = std::min(readTar, seconds([&] { return tar({"-b", "2048", "-xf", theirs, "-C", tarOut}); }, &ok));
    readOurs = std::min(readOurs, seconds([&] {
      TarMemoryMapped archive;
      return archive.UnTar(ours, nullptr, false, TarMemoryMapped::BesideArchive);
    }, &ok));
    QDir(tarOut).removeRecursively();
    QDir(oursOut).removeRecursively();
    QFile::remove(ours);
    QFile::remove(theirs);
  }
  if (!ok || g_stop) {
    std::fprintf(stderr, g_stop ? "interrupted\n" : "a run failed\n");
    return 1;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("write: ours %.3f s (with flush to disk), tar -b 2048 -cf + sync %.3f s\n", writeOurs, writeTar);
  std::printf("read:  ours %.3f s, tar -b 2048 -xf %.3f s\n", readOurs, readTar);
  std::printf("peak memory of this process: %.1f MB\n", double(usage.ru_maxrss) / 1024.0);
  std::printf("write ratio (ours / tar -b 2048 -cf + sync): %.3f\n", writeOurs / writeTar);
  std::printf("read ratio (ours / tar -b 2048 -xf): %.3f\n", readOurs / readTar);
  return 0;
}
