// Opening saved work in the program's main window, as a customer does: a
// cover and 40 spreads holding 328 camera photos of 12 MP, saved as an
// archive (bench/SavedAlbum.h), opened through the editor's open command
// (archive unpacked, album read, first page loaded) in the real main window
// on a display (run under Xvfb by scripts/bench.sh; offscreen without one).
// Timed: until the window has painted the first page, and until every page
// thumbnail of the page strip has arrived.
// The reference, measured in the same run in alternating rounds, is the
// decoding that cannot be avoided: the first spread's photos at the size
// the window shows them plus every photo at 1/8 (libjpeg-turbo DCT scaling),
// on all cores. The first round of each side is reported apart; the medians
// of the later rounds count. Prints the ratio and the goals last.
//   editor_window_bench [rounds]     default 5 rounds after the first
#include "bench/MainWindowBench.h"
#include "bench/SavedAlbum.h"
#include "tests/support/AnsweringWorkHost.h"
#include "services/core/DataPath.h"
#include "services/core/WorkerPool.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using ac::bench::kAlbumBookHeight;
using ac::bench::kAlbumBookWidth;
using ac::bench::kAlbumPerPage;
using ac::bench::kAlbumSpreads;

constexpr double kFirstPageGoal = 2.0;  // seconds
constexpr double kAllGoal = 2.0;        // times the reference
constexpr int kTimeoutMs = 300000;

struct Times {
  double firstPage = -1;
  double all = -1;
};

}  // namespace

int main(int argc, char** argv) {
  ac::KeepFreedPictureMemory();  // as the program does at start
  ac::bench::TempHome home("editor-window-bench", argc, argv);
  if (!home.IsValid()) return 1;
  const QString base = home.Path();
  QApplication app(argc, argv);
  const int rounds = home.Rounds();

  const QString work = GetDataPath(2);
  std::printf("platform %s; the album: %d photos of 12 MP (made once in the build folder), saved...\n",
              qPrintable(QGuiApplication::platformName()), (kAlbumSpreads + 1) * kAlbumPerPage);
  std::fflush(stdout);
  const std::optional<ac::bench::SavedAlbum> album = ac::bench::MakeSavedAlbum(
      work, base + QStringLiteral("/source"), base + QStringLiteral("/saved"));
  if (!album) {
    std::fprintf(stderr, "the album could not be made\n");
    return 1;
  }

  ac::bench::MainWindowBench window;
  CKeepsakeEditView* view = window.View();
  window.StandBook(ac::bench::SetAlbumParams,
                   ac::BookSize{kAlbumBookWidth, kAlbumBookHeight, kAlbumBookWidth, kAlbumBookHeight});
  ac::test::AnsweringWorkHost answers(view->WorkHost());
  answers.open.replaceParams = [](const ST_DEFAULT_PARAM& read, ST_DEFAULT_PARAM& into) { into = read; };
  answers.open.afterParams = [](ST_DEFAULT_PARAM&) {};
  answers.open.chooseFile = [&](const QString&) { return album->archive; };
  view->Session().SetWorkHost(&answers);
  ac::bench::PaintWatch watch;
  view->installEventFilter(&watch);

  // The size the window shows a frame of the first spread at.
  const QSize client = view->size();
  const float fitZoom = float(client.width() - 120) / kAlbumBookWidth;
  const QSize onScreen(std::max(1, int(ac::bench::kAlbumFrameWidth * fitZoom)),
                       std::max(1, int(ac::bench::kAlbumFrameHeight * fitZoom)));

  bool ok = true;
  const auto waitFor = [](const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < kTimeoutMs) QApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
  };
  const auto ours = [&](Times* times) {
    view->Session().ClearAlbum();
    ac::test::EditorOf(view->Session()).SetModifyFlag(0);
    QApplication::processEvents();
    QDir(work).removeRecursively();
    const auto start = std::chrono::steady_clock::now();
    watch.paints = 0;
    if (view->Session().LoadXML() != 1 || ac::test::EditorOf(view->Session()).Pages().size() != size_t(kAlbumSpreads + 1)) {
      ok = false;
      return;
    }
    const int before = watch.paints;
    if (!waitFor([&] { return watch.paints > before; })) ok = false;
    times->firstPage = ac::bench::Seconds(start);
    const auto arrived = [&] {
      const auto& thumbs = view->Session().Thumbnails();
      if (thumbs.size() != size_t(kAlbumSpreads + 1)) return false;
      for (const QImage& t : thumbs)
        if (t.isNull()) return false;
      return true;
    };
    if (!waitFor(arrived)) ok = false;
    times->all = ac::bench::Seconds(start);
  };
  const QStringList& all = album->photos;
  const auto reference = [&] { return ac::bench::DecodeOpenReference(all, onScreen, &ok); };

  Times first;
  ours(&first);
  const double firstReference = reference();
  if (!ok) {
    std::fprintf(stderr, "the open failed\n");
    home.PrintMessages();
    return 1;
  }
  std::printf("first round: first page drawn %.3f s, all thumbnails %.3f s; reference %.3f s\n", first.firstPage,
              first.all, firstReference);
  std::fflush(stdout);
  std::vector<double> firstPages;
  const std::vector<double> medians = ac::bench::AlternatingMedians(rounds, {
      [&] {
        Times t;
        ours(&t);
        firstPages.push_back(t.firstPage);
        std::printf("  window: first page %.3f s, all thumbnails %.3f s\n", t.firstPage, t.all);
        std::fflush(stdout);
        return ok ? t.all : -1.0;
      },
      [&] { return reference(); },
  });
  view->Session().ClearAlbum();
  QDir(work).removeRecursively();
  if (!ok || medians[0] <= 0 || medians[1] <= 0) {
    std::fprintf(stderr, "a round failed\n");
    home.PrintMessages();
    return 1;
  }
  const double firstPage = ac::bench::Median(firstPages);
  std::printf("%d pages, %d photos of 12 MP, %u threads, window %dx%d; medians of %d rounds:\n", kAlbumSpreads + 1,
              int(all.size()), ac::WorkerCount(), client.width(), client.height(), rounds);
  std::printf("ours: open until the first page is drawn %.3f s (goal at most %.1f s), all page thumbnails %.3f s\n",
              firstPage, kFirstPageGoal, medians[0]);
  std::printf("reference (first spread's photos at screen size + every photo at 1/8, all cores): %.3f s\n",
              medians[1]);
  std::printf("ratio first page / reference: %.2f\n", firstPage / medians[1]);
  std::printf("ratio all thumbnails / reference: %.2f (goal at most %.1f)\n", medians[0] / medians[1], kAllGoal);
  return 0;
}
