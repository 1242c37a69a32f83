// Opening saved work the way the program opens it, without its windows: a
// cover and 40 spreads holding 328 camera photos of 12 MP (8 a page), saved
// as an archive. Ours is the editing session's open command (LoadXML): the
// archive unpacked into the work folder, the album read into page units as
// the editor window loads it, the first page drawn at the fitted zoom, and
// then every page thumbnail of the session's page strip: drawn by the
// session's thumbnailer on the worker pool and put into the strip by the
// event loop, each one counted.
// The reference, measured in the same run in alternating rounds, is the
// decoding that cannot be avoided: the first page's photos at screen size
// plus every photo at 1/8 (libjpeg-turbo DCT scaling), both on all cores.
// The first round of each side is reported apart (it meets a colder
// machine); the medians of the later rounds count.
// Then the swaps of the open book: a change of book (every page converted,
// the strip drawn anew) and its ↶ and ↷, each timed from the swap until the
// strip's cells in view (its first five) hold their pictures. The reference
// of the change is the decoding of those pages' photos at 1/8 on all cores;
// ↶ and ↷ show the pictures drawn before and are timed against 0.5 s.
// Prints both ratios last.
//   editor_open_bench [rounds]     default 5 rounds after the first
#include "bench/SavedAlbum.h"
#include "editor/AlbumLoad.h"
#include "editor/BookResize.h"
#include "editor/EditSession.h"
#include "model/render/PageDraw.h"
#include "services/core/DataPath.h"
#include "services/core/WorkerPool.h"
#include "services/xml/AlbumData.h"
#include "tests/editor/SessionFakes.h"
#include "platform/System.h"
#include "tests/support/SessionSetUp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace {

using ac::bench::kAlbumBookHeight;
using ac::bench::kAlbumBookWidth;
using ac::bench::kAlbumPerPage;
using ac::bench::kAlbumSpreads;

const QSize kClient(1200, 800);
constexpr int kTimeoutMs = 300000;

// The editor window's part of the open command without its widgets: the
// open road's answers (the parameters, the open dialog) and the book size of
// the album; nothing is downloaded. Nothing is shown; the page is drawn by the benchmark itself. The
// rest is the editor tests' recording canvas.
class OpenCanvas : public ac::test::RecordingCanvas {
public:
  OpenCanvas(ST_DEFAULT_PARAM& param, QString archive) : m_param(param), m_archive(std::move(archive)) {}

  QSize ClientSize() const override { return kClient; }
  std::optional<QPoint> ClientPoint(QPoint) const override { return std::nullopt; }
  std::optional<ac::OpenWorkHooks> OpenHooks(const ac::OpenWorkHooks& base) override {
    ac::OpenWorkHooks h = base;
    if (!h.param) h.param = &m_param;
    h.replaceParams = [](const ST_DEFAULT_PARAM& read, ST_DEFAULT_PARAM& into) { into = read; };
    h.afterParams = [](ST_DEFAULT_PARAM&) {};
    h.chooseFile = [this](const QString&) { return m_archive; };
    return h;
  }
  // every book is the album's size; the parameters are the opened work's
  ac::BookSize BookSizeOf(int, QChar) override { return AlbumBookSize(); }
  static ac::BookSize AlbumBookSize() { return {kAlbumBookWidth, kAlbumBookHeight, kAlbumBookWidth, kAlbumBookHeight}; }
  ac::ParamFetch FetchParams(ST_DEFAULT_PARAM&) override { return ac::ParamFetch::Offline; }
  QString FullDiskFolder() const override { return {}; }

private:
  ST_DEFAULT_PARAM& m_param;
  QString m_archive;
};


struct Times {
  double firstPage = -1;
  double all = -1;
};

// A change to the book of the same size and kind: every page converted
// (read, not downloaded), the texts as they are.
class SameBookHost : public ac::IReplaceBookHost {
public:
  ac::BookSize SetBookSize(int, QChar) override { return OpenCanvas::AlbumBookSize(); }
  void Download(const std::map<QString, QString>&) override {}
  void FitText(CCartItem&, CTextObj&, int, int, const BookSettings&) override {}
};

struct SwapTimes {
  double change = -1, undo = -1, redo = -1;
};

}  // namespace

int main(int argc, char** argv) {
  ac::KeepFreedPictureMemory();  // as the program does at start
  ac::bench::TempHome home("editor-open-bench", argc, argv);
  if (!home.IsValid()) return 1;
  const QString base = home.Path();
  QGuiApplication app(argc, argv);
  const int rounds = home.Rounds();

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

  // One session opens the work in every round, as one editor window does.
  OpenCanvas canvas(param, archive);
  ac::NoWindowMouseHost mouse;
  ac::test::IdleOrderHost orders;
  ac::EditSession editing(canvas, mouse, orders);
  const std::uint32_t plainStart = 1;  // the run type of a program started on its own
  ac::test::SetUpRun(editing, param, ac::BookSize{kAlbumBookWidth, kAlbumBookHeight, kAlbumBookWidth, kAlbumBookHeight},
                     &guide, plainStart);
  const int pages = kAlbumSpreads + 1;
  // The thumbnails in the session's page strip.
  const auto arrived = [&editing] {
    int n = 0;
    for (const QImage& t : editing.Thumbnails()) n += t.isNull() ? 0 : 1;
    return n;
  };

  // The book goes as the window empties it before another is opened.
  const auto emptyBook = [&editing] {
    ac::EditorState& editor = ac::test::EditorOf(editing);
    editor.RemoveAllActions();
    ReleaseTemplateData(&editor.Document().Record());
    editor.DeleteCartItem();
    editor.SetModifyFlag(0);
  };

  bool ok = true;
  const auto ours = [&](Times* times) {
    emptyBook();
    ac::EditorState& editor = ac::test::EditorOf(editing);
    QCoreApplication::processEvents();
    QDir(work).removeRecursively();
    const auto start = std::chrono::steady_clock::now();
    if (editing.LoadXML() != 1 || !editor.EditCartItem() || editor.Pages().size() != size_t(pages)) {
      ok = false;
      return;
    }
    QImage screen(kClient, QImage::Format_ARGB32_Premultiplied);
    {
      QPainter p(&screen);
      p.fillRect(screen.rect(), Qt::gray);
      const RECT& f = editor.Frame();
      p.translate(f.left, f.top);
      p.scale(editor.GetZoom(), editor.GetZoom());
      DrawFrame(&editor, editor.EditCartItem(), &p, f.Width(), f.Height(), 1, DRAW_EDIT, nullptr);
    }
    times->firstPage = ac::bench::Seconds(start);
    // The thumbnails come through the event loop, one posted batch after another.
    QTimer wake;  // looks at the clock now and then while none comes
    wake.start(1000);
    QElapsedTimer waited;
    waited.start();
    while (arrived() < pages && waited.elapsed() < kTimeoutMs)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    times->all = ac::bench::Seconds(start);
    const int made = arrived();
    if (made != pages || int(editing.Thumbnails().size()) != pages) {
      std::fprintf(stderr, "thumbnails: %d of %d (strip of %d)\n", made, pages, int(editing.Thumbnails().size()));
      ok = false;
    }
  };
  const auto reference = [&] { return ac::bench::DecodeOpenReference(all, onScreen, &ok); };

  Times first;
  ours(&first);
  const double firstReference = reference();
  if (!ok) {
    std::fprintf(stderr, "the open failed\n");
    home.PrintMessages();
    return 1;
  }
  std::printf("first round: first page %.3f s, all %d thumbnails %.3f s; reference %.3f s\n", first.firstPage, pages,
              first.all, firstReference);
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

  // The swaps, on the book the last round opened: the strip's first cells in view.
  constexpr int kInView = 5;
  canvas.thumbsInView.clear();
  for (int i = 0; i < kInView; ++i) canvas.thumbsInView.push_back(i);
  ac::EditorState& editor = ac::test::EditorOf(editing);
  QStringList inViewPhotos;
  for (int i = 0; ok && i < kInView; ++i)
    for (const auto& photo : editor.PageAtThumb(i)->m_ImageObjList) inViewPhotos << photo->m_strPath;
  const auto inViewStand = [&editing] {
    for (int i = 0; i < kInView; ++i)
      if (std::size_t(i) >= editing.Thumbnails().size() || editing.Thumbnails()[std::size_t(i)].isNull()) return false;
    return true;
  };
  // Seconds from start until the cells in view hold pictures (the event loop runs meanwhile).
  const auto untilInView = [&](std::chrono::steady_clock::time_point start) {
    QTimer wake;
    wake.start(5);
    QElapsedTimer waited;
    waited.start();
    while (!inViewStand() && waited.elapsed() < kTimeoutMs) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = ac::bench::Seconds(start);
    // the next swap meets a quiet strip
    while (arrived() < pages && waited.elapsed() < kTimeoutMs) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!inViewStand() || arrived() < pages) ok = false;
    return seconds;
  };
  SameBookHost sameBook;
  std::vector<double> undos, redos;
  const auto swaps = [&](SwapTimes* t) {
    if (ac::ReplaceBook(editor, std::make_unique<ac::Book>(*editor.OpenBook()), sameBook) != 1) {
      ok = false;
      return;
    }
    t->change = untilInView(std::chrono::steady_clock::now());
    editor.Undo();
    t->undo = untilInView(std::chrono::steady_clock::now());
    editor.Redo();
    t->redo = untilInView(std::chrono::steady_clock::now());
  };
  const auto inViewReference = [&] {
    const auto start = std::chrono::steady_clock::now();
    ac::ParallelFor(int(inViewPhotos.size()), [&](int i) {
      QFile f(inViewPhotos[i]);
      if (!f.open(QIODevice::ReadOnly) || ac::DecodeJpeg(f.readAll(), QSize(500, 375)).isNull()) ok = false;
    });
    return ac::bench::Seconds(start);
  };
  SwapTimes firstSwap;
  swaps(&firstSwap);
  std::printf("first swaps: cells in view %.3f s after a change, %.3f s after ↶, %.3f s after ↷\n", firstSwap.change,
              firstSwap.undo, firstSwap.redo);
  const std::vector<double> swapMedians = ac::bench::AlternatingMedians(rounds, {
      [&] {
        SwapTimes t;
        swaps(&t);
        undos.push_back(t.undo);
        redos.push_back(t.redo);
        return ok ? t.change : -1.0;
      },
      [&] { return inViewReference(); },
  });

  emptyBook();
  QDir(work).removeRecursively();
  if (!ok || medians[0] <= 0 || medians[1] <= 0 || swapMedians[0] < 0 || swapMedians[1] <= 0) {
    std::fprintf(stderr, "a round failed\n");
    home.PrintMessages();
    return 1;
  }
  const double firstPage = ac::bench::Median(firstPages);
  std::printf("%d pages, %d photos of 12 MP, %u threads; later rounds, medians of %d:\n", pages, int(all.size()),
              ac::WorkerCount(), rounds);
  std::printf("ours: unpack + open + first page drawn %.3f s (goal at most 2 s), all %d page thumbnails in the strip %.3f s\n",
              firstPage, pages, medians[0]);
  std::printf("reference (first page's photos at screen size + every photo at 1/8, all cores): %.3f s\n",
              medians[1]);
  std::printf("swaps: the strip's %d cells in view stand %.3f s after a change, %.3f s after ↶, %.3f s after ↷ "
              "(goal at most 0.5 s each)\n",
              kInView, swapMedians[0], ac::bench::Median(undos), ac::bench::Median(redos));
  std::printf("reference (the photos of the pages in view at 1/8, all cores): %.3f s\n", swapMedians[1]);
  std::printf("ratio all thumbnails / reference: %.2f (goal at most 2.0); cells in view after a change / reference: %.2f\n",
              medians[0] / medians[1], swapMedians[0] / swapMedians[1]);
  return 0;
}
