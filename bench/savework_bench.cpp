// Saving and reopening the work through the program's own roads against GNU
// tar on the same folder in the same run.
//
//   savework_bench [MiB] [folder]
//
// Builds a work folder of about MiB mebibytes (default 1024): 300 photos in
// its images folder placed on 40 spreads, the album XML and the parameters.
// Ours: the save road (space check, parameters, album XML, size, backup of
// the previous archive, write, read-back verification, flush, rename) and
// the open road's unpacking into an empty work folder (checked first, then
// written into a new folder that takes the work folder's place). Reference:
// `tar -b 2048 -cf` with `sync` of the archive (our save flushes too) and
// `tar -b 2048 -xf` into an empty folder. Each side removes what it
// unpacked after its round, outside its timing, so that neither starts with
// the other's unpacked gigabyte in the page cache: the writes then reuse
// memory just freed on both sides (fresh memory costs about as much as the
// writing itself on a virtual machine). Five alternating rounds, the median
// of each side counts. Prints the flushes to disk of one save and
// open, and last the ratio (ours / tar; at most 1.2 is the goal).
#include "bench/BenchSupport.h"
#include "editor/OpenWork.h"
#include "editor/SaveWork.h"
#include "model/page/ImageObj.h"
#include "platform/AtomicFile.h"
#include "platform/Prompter.h"
#include "platform/System.h"
#include "services/core/DataPath.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr int kPhotos = 300;
constexpr int kSpreads = 40;

double timed(const std::function<bool()>& run, bool* ok) {
  QProcess::execute(QStringLiteral("sync"), {});
  const auto start = std::chrono::steady_clock::now();
  *ok = run() && *ok;
  return ac::bench::Seconds(start);
}

bool tar(const QStringList& args) { return QProcess::execute(QStringLiteral("tar"), args) == 0; }

bool writePhotos(const QString& images, qint64 totalBytes, QStringList* names) {
  if (!QDir().mkpath(images)) return false;
  const qint64 perFile = std::max<qint64>(1, totalBytes / kPhotos);
  QByteArray block(int(std::min<qint64>(perFile, 1 << 20)), '\0');
  QRandomGenerator rng(4321);
  for (int i = 0; i < kPhotos; ++i) {
    const QString name = QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
    QFile f(images + u'/' + name);
    if (!f.open(QIODevice::WriteOnly)) return false;
    for (qint64 left = perFile; left > 0;) {
      rng.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
      const qint64 n = std::min<qint64>(left, block.size());
      if (f.write(block.constData(), n) != n) return false;
      left -= n;
    }
    *names << name;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  ac::KeepFreedPictureMemory();  // as the program does at start
  QTemporaryDir dir((argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath()) +
                    QStringLiteral("/savework-bench-XXXXXX"));
  if (!dir.isValid()) {
    std::fprintf(stderr, "no temporary folder\n");
    return 1;
  }
  const QString base = dir.path();
  // the program's per-user folders live in the temporary folder too
  setenv("XDG_DATA_HOME", QFile::encodeName(base + QStringLiteral("/data")).constData(), 1);
  setenv("HOME", QFile::encodeName(base).constData(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  const qint64 mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024;
  if (mib <= 0) {
    std::fprintf(stderr, "usage: savework_bench [MiB] [folder]\n");
    return 2;
  }
  ac::ScriptedPrompter prompter;
  ac::SetPrompter(&prompter);

  const QString work = GetDataPath(2);
  const QString aside = base + QStringLiteral("/aside");
  const QString dest = base + QStringLiteral("/saved");
  QDir().mkpath(dest);
  std::printf("building a work folder of %lld MiB in %s\n", mib, qPrintable(work));
  std::fflush(stdout);
  QStringList names;
  if (!writePhotos(work + QStringLiteral("/images"), mib * 1024 * 1024, &names)) {
    std::fprintf(stderr, "could not build the work folder\n");
    return 1;
  }
  ST_DEFAULT_PARAM param;
  param.m_dwBookType = 0;
  param.m_dwPageMax = 80;
  ac::EditorState editor;
  ac::HandInBook(editor, param, {});
  for (int i = 0; i <= kSpreads; ++i) {
    auto page = editor.NewPage();
    page->m_PageType = i == 0 ? 1 : 0;
    editor.PutPage(editor.Pages().size(), std::move(page));
  }
  for (int i = 0; i < names.size(); ++i) {
    auto obj = std::make_unique<CImageObj>();
    obj->m_dwImageType = IMAGETYPE_PHOTO;
    obj->m_strPath = work + QStringLiteral("/images/") + names[i];
    obj->m_rtLayout = obj->m_rtImage = RECT{100 * (i % 8), 100, 100 * (i % 8) + 90, 190};
    editor.Pages()[std::size_t(1 + i % kSpreads)]->AddObject(std::move(obj));
  }
  editor.SetEditCartItem(editor.Pages()[1].get());
  ac::SaveWorkHooks save;
  save.chooseFile = [dest](const QString&, const QString&, const ac::WorkLocation&) {
    return std::optional<ac::SaveChoice>(ac::SaveChoice{dest, QStringLiteral("Album")});
  };
  ac::OpenWorkHooks open;
  open.param = &param;
  const QString archive = dest + QStringLiteral("/Album.wqk");
  const QString tarFile = base + QStringLiteral("/album.tar");
  const QString tarOut = base + QStringLiteral("/tar-out");

  bool ok = true;
  std::vector<double> saves, opens;
  uint64_t syncs = 0;
  const auto tarSide = [&]() -> double {
    double t = timed([&] { return tar({"-b", "2048", "-cf", tarFile, "-C", GetDataPath(0), "Temp"}) &&
                                  QProcess::execute(QStringLiteral("sync"), {tarFile}) == 0; }, &ok);
    QDir().mkpath(tarOut);
    t += timed([&] { return tar({"-b", "2048", "-xf", tarFile, "-C", tarOut}); }, &ok);
    // left as found, as ours removes what it unpacked
    QDir(tarOut).removeRecursively();
    std::printf("tar %.3f s\n", t);
    std::fflush(stdout);
    return ok ? t : -1;
  };
  const auto oursSide = [&]() -> double {
    const uint64_t before = ac::DiskSyncCount();
    ac::WorkLocation location;
    const double s = timed([&] { return ac::SaveUserData(editor, work, location, save) == 1; }, &ok);
    // the open road unpacks into an empty work folder: the saved one waits aside
    QDir(aside).removeRecursively();
    if (!QDir().rename(work, aside)) ok = false;
    QString xml, folder, name;
    const double o = timed([&] { return ac::LoadLocalWorkData(archive, open, &xml, &folder, &name) == 1; }, &ok);
    syncs = ac::DiskSyncCount() - before;
    QDir(work).removeRecursively();
    if (!QDir().rename(aside, work)) ok = false;
    saves.push_back(s);
    opens.push_back(o);
    std::printf("save %.3f s + open %.3f s\n", s, o);
    std::fflush(stdout);
    return ok ? s + o : -1;
  };
  const std::vector<double> m = ac::bench::AlternatingMedians(5, {tarSide, oursSide});
  const double theirs = m[0], ours = m[1];
  ac::SetPrompter(nullptr);
  if (!ok) {
    std::fprintf(stderr, "a run failed\n");
    for (const auto& m : prompter.Messages()) std::fprintf(stderr, "  shown: %s\n", qPrintable(m.text));
    return 1;
  }
  std::printf("medians: save %.3f s, open %.3f s, ours %.3f s, tar cf+sync+xf %.3f s\n", ac::bench::Median(saves),
              ac::bench::Median(opens), ours, theirs);
  std::printf("flushes to disk in one save + open: %llu (tar: one)\n", static_cast<unsigned long long>(syncs));
  std::printf("ratio %.3f (ours / tar; goal <= 1.2)\n", ours / theirs);
  return 0;
}
