// Opening saved work the way the program opens it: a cover and 40 spreads
// holding 328 camera photos of 12 MP (8 a page), saved as an archive. Ours:
// the archive unpacked into an empty work folder (LoadLocalWorkData), the
// album read into page units (OpenAlbum, with the page strip's thumbnailer
// wired as the editor window wires it), the first page drawn on screen at the
// fitted zoom, and then every page thumbnail finished.
// The reference, measured in the same run in alternating rounds, is the
// decoding that cannot be avoided: the first page's photos at screen size
// plus every photo at 1/8 (libjpeg-turbo DCT scaling), both on all cores.
// The first round of each side is reported apart (it meets a colder
// machine); the medians of the later rounds count. Prints the ratio last.
//   editor_open_bench [rounds]     default 5 rounds after the first
#include "bench/SavedAlbum.h"
#include "editor/AlbumLoad.h"
#include "editor/OpenWork.h"
#include "editor/PageThumbnails.h"
#include "model/render/PageDraw.h"
#include "platform/Prompter.h"
#include "services/core/DataPath.h"
#include "services/core/WorkerPool.h"
#include "services/image/JpegCodec.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>


#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using ac::bench::kAlbumBookHeight;
using ac::bench::kAlbumBookWidth;
using ac::bench::kAlbumPerPage;
using ac::bench::kAlbumSpreads;

const QSize kClient(1200, 800);
const QSize kThumb(160, 80);

class NoDownloads : public ac::IAlbumLoadHost {
public:
  std::unique_ptr<ac::IDownloadQueue> CreateDownloader() override { return nullptr; }
  bool IsOnline() const override { return false; }
  bool IsKnownFont(const QString&) const override { return false; }
};

// The editor window's side of the page strip, as the window does it: items
// put in at once, pictures asked for when the load's hold ends.
class StripHost : public ac::NoWindowEditorHost {
public:
  StripHost() : thumbnailer([] {}) {}
  ac::EditorState* editor = nullptr;
  ac::PageThumbnailer thumbnailer;
  std::vector<const CCartItem*> wanted;
  int hold = 0;
  int items = 0;
  void SetThumbImage(CCartItem* page, int, bool insert) override {
    if (insert) ++items;
    thumbnailer.Forget(page);
    wanted.push_back(page);
    if (hold == 0) Ask();
  }
  void RemoveThumbItem(int) override { --items; }
  void HoldThumbnails(bool on) override {
    hold += on ? 1 : -1;
    if (hold == 0) Ask();
  }
  QSize ClientSize() const override { return kClient; }
  void Ask() {
    thumbnailer.Request(*editor, wanted, kThumb);
    wanted.clear();
  }
};

struct Times {
  double firstPage = -1;
  double all = -1;
};

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir root(QStringLiteral(ALBUMCRAFT_BINARY_DIR "/editor-open-bench-XXXXXX"));
  if (!root.isValid()) return 1;
  const QString base = root.path();
  // the program's per-user folders live in the temporary folder
  setenv("XDG_DATA_HOME", QFile::encodeName(base + QStringLiteral("/data")).constData(), 1);
  setenv("HOME", QFile::encodeName(base).constData(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  ac::ScriptedPrompter prompter;
  ac::SetPrompter(&prompter);

  ST_DEFAULT_PARAM param;
  ac::bench::SetAlbumParams(param);
  CGuideTables guide;
  const QString work = GetDataPath(2);
  std::printf("the album: %d photos of 12 MP (made once in the build folder), saved...\n",
              (kAlbumSpreads + 1) * kAlbumPerPage);
  std::fflush(stdout);
  const std::optional<ac::bench::SavedAlbum> album = ac::bench::MakeSavedAlbum(
      work, base + QStringLiteral("/source"), base + QStringLiteral("/saved"));
  if (!album) {
    std::fprintf(stderr, "the album could not be made\n");
    return 1;
  }
  const QString& archive = album->archive;
  const QStringList& all = album->photos;
  std::printf("photo size: %.1f MB, archive %.0f MB\n", double(QFileInfo(all[0]).size()) / 1e6,
              double(QFileInfo(archive).size()) / 1e6);
  const float fitZoom = float(kClient.width() - 120) / kAlbumBookWidth;
  const QSize onScreen(int(ac::bench::kAlbumFrameWidth * fitZoom), int(ac::bench::kAlbumFrameHeight * fitZoom));

  bool ok = true;
  const auto ours = [&](Times* times) {
    QDir(work).removeRecursively();
    ac::OpenWorkHooks open;
    open.param = &param;
    StripHost host;
    NoDownloads loads;
    const auto start = std::chrono::steady_clock::now();
    QString xml, folder, name;
    if (ac::LoadLocalWorkData(archive, open, &xml, &folder, &name) != 1) {
      ok = false;
      return;
    }
    ac::EditorState state(&host);
    host.editor = &state;
    state.m_pDefaultParam = &param;
    state.m_pGuide = &guide;
    state.m_BookSize = {kAlbumBookWidth, kAlbumBookHeight, kAlbumBookWidth, kAlbumBookHeight};
    if (ac::OpenAlbum(state, xml, 0, ac::AlbumFolders::FromDataPath(), loads) != 1 || !state.m_pEditCartItem) {
      ok = false;
      return;
    }
    QImage screen(kClient, QImage::Format_ARGB32_Premultiplied);
    {
      QPainter p(&screen);
      p.fillRect(screen.rect(), Qt::gray);
      const RECT& f = state.m_rtFrame;
      p.translate(f.left, f.top);
      p.scale(state.m_fZoom, state.m_fZoom);
      DrawFrame(&state, state.m_pEditCartItem, &p, f.Width(), f.Height(), 1, DRAW_EDIT, nullptr);
    }
    times->firstPage = ac::bench::Seconds(start);
    host.thumbnailer.WaitIdle();
    const size_t made = host.thumbnailer.TakeFinished().size();
    times->all = ac::bench::Seconds(start);
    if (made != size_t(kAlbumSpreads + 1) || host.items != kAlbumSpreads + 1) {
      std::fprintf(stderr, "thumbnails: %d of %d\n", int(made), kAlbumSpreads + 1);
      ok = false;
    }
  };
  const auto reference = [&] { return ac::bench::DecodeOpenReference(all, onScreen, &ok); };

  Times first;
  ours(&first);
  const double firstReference = reference();
  if (!ok) {
    std::fprintf(stderr, "the open failed\n");
    for (const auto& m : prompter.Messages()) std::fprintf(stderr, "  shown: %s\n", qPrintable(m.text));
    return 1;
  }
  std::printf("first round: first page %.3f s, all thumbnails %.3f s; reference %.3f s\n", first.firstPage, first.all,
              firstReference);
  std::fflush(stdout);
  std::vector<double> firstPages;
  const std::vector<double> medians = ac::bench::AlternatingMedians(rounds, {
      [&] {
        Times t;
        ours(&t);
        firstPages.push_back(t.firstPage);
        return ok ? t.all : -1.0;
      },
      [&] { return reference(); },
  });
  QDir(work).removeRecursively();
  ac::SetPrompter(nullptr);
  if (!ok || medians[0] <= 0 || medians[1] <= 0) {
    std::fprintf(stderr, "a round failed\n");
    return 1;
  }
  const double firstPage = ac::bench::Median(firstPages);
  std::printf("%d pages, %d photos of 12 MP, %u threads; medians of %d rounds:\n", kAlbumSpreads + 1,
              int(all.size()), ac::WorkerCount(), rounds);
  std::printf("ours: unpack + open + first page on screen %.3f s (goal at most 2 s), all page thumbnails %.3f s\n",
              firstPage, medians[0]);
  std::printf("reference (first page's photos at screen size + every photo at 1/8, all cores): %.3f s\n",
              medians[1]);
  std::printf("ratio all thumbnails / reference: %.2f (goal at most 2.0)\n", medians[0] / medians[1]);
  return 0;
}
