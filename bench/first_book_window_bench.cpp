// The first book of a run with the service's fonts on disk, as a customer's
// machine has them from earlier runs: 0, 20 and 200 font files in the
// program's fonts folder, listed in the stored font catalogue (made from
// Debian's DejaVu faces, bench/ServiceFonts.h). Each round is a fresh
// process (the font database is the process's own): the program's main
// window on a display (Xvfb, by scripts/bench.sh), a stand-alone start
// without a service; timed from the book's start (このサイズで決定) until the
// photo panel shows and the editor has painted the new book. The text
// panel's font box is filled then, which registers every listed font on disk.
// The reference, in the same run, is the same first book without service
// fonts, with the same font files added to the font database with nothing
// else (QFontDatabase::addApplicationFont): the least that registering them
// can cost. Apart: the first book of a run that remembers no font's face
// (the first run after the fonts came, before the face memory was written),
// its memory removed before each such run.
//   first_book_window_bench [rounds] [--against OTHER]
// With --against, OTHER (this bench built from another tree) runs the same
// first books in alternating rounds and the ratios to it are printed too.
// Each build runs in a home of its own (its own fonts folder, catalogue,
// face memory and settings): what one build remembered never serves the
// other's run. The settings name a photo folder (empty) as an earlier run's
// choice, so the photo panel lists it rather than opening the photo picker;
// a run that is held all the same (the picker opened by the photo panel's
// timer before the editor's paint is seen, any modal dialog waiting for an
// answer) ends the bench with an error, never a wait for ever.
#include "bench/BenchSupport.h"
#include "bench/MainWindowBench.h"
#include "bench/ServiceFonts.h"
#include "editor/FontCatalogue.h"
#include "panels/GroupComboBox.h"
#include "panels/TextPanel.h"
#include "platform/Fonts.h"
#include "services/core/DataPath.h"
#include "services/core/Settings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The first book with 200 fonts against the reference: the catalogue's rows
// in the font box and the registrations' own work come on top of the bare
// additions; the registration that told no file's face (before each face
// was drawn as its own file) stood at about 1.5.
constexpr double kGoal = 1.5;
constexpr int kTimeoutMs = 60000;
// A child's whole run (start, first book, end) before the parent ends it.
constexpr int kChildLimitSeconds = 180;
const int kCounts[] = {0, 20, 200};

// A child: the first book with the catalogue as the parent wrote it; with
// bare > 0, no catalogue and that many font files added bare first.
int RunChild(int argc, char** argv, int bare) {
  ac::KeepFreedPictureMemory();  // as the program does at start
  ac::ScriptedPrompter prompter;
  ac::SetPrompter(&prompter);
  QApplication app(argc, argv);
  // A run held past any first book (a dialog's loop, a wait that never ends)
  // ends with an error; a modal dialog ends it sooner (MainWindowBench).
  QTimer bound;
  bound.setSingleShot(true);
  QObject::connect(&bound, &QTimer::timeout, [] {
    std::fprintf(stderr, "the first book did not come within %d s\n", kTimeoutMs / 1000);
    std::fflush(stderr);
    std::_Exit(4);
  });
  bound.start(kTimeoutMs);
  ac::InstallFontSubstitutions();
  QDir(GetDataPath(2)).removeRecursively();
  QDir(GetDataPath(3)).removeRecursively();
  QStringList files;
  if (bare > 0) {
    const QDir fonts(GetDataPath(5));
    for (const QString& f : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name).mid(0, bare))
      files << fonts.filePath(f);
  }

  ac::bench::MainWindowBench window;
  CMainFrame& frame = window.Frame();
  CKeepsakeView* outer = window.Outer();
  CKeepsakeEditView* view = window.View();
  // a 4x6 landscape book of 4 to 20 pages
  window.StandBook(
      [](ST_DEFAULT_PARAM& p) {
        p.m_dwBookType = 0;
        p.m_dwPageMin = 4;
        p.m_dwPageMax = 20;
      },
      ac::BookSize{3600, 1200, 3600, 1200});
  ac::bench::PaintWatch watch;
  view->installEventFilter(&watch);
  QApplication::processEvents();

  const auto start = std::chrono::steady_clock::now();
  for (const QString& f : files)
    if (QFontDatabase::addApplicationFont(f) < 0) return 2;
  if (outer->InitData(false) != 1) return 3;
  frame.SwitchView(ac::kPanelPhotoSelect);
  const int before = watch.paints;
  QElapsedTimer waited;
  waited.start();
  while (watch.paints == before && waited.elapsed() < kTimeoutMs) QApplication::processEvents(QEventLoop::AllEvents, 5);
  const double seconds = ac::bench::Seconds(start);
  if (watch.paints == before) return 4;
  auto* panel = dynamic_cast<CSubViewTextEdit*>(frame.ExistingSubView(CMainFrame::TextEdit));
  const int registered = panel ? int(panel->FontCombo()->Resources().m_Registered.size()) : -1;
  QApplication::processEvents();  // what the fill left for the event loop (the face memory)
  ac::SetPrompter(nullptr);
  std::printf("time %.6f\nregistered %d\npeak %ld\n", seconds, registered,
              long(ac::bench::ResidentMb("VmHWM:") * 1024));
  std::fflush(stdout);
  return 0;
}

struct Run {
  double seconds = -1;
  double cpu = -1;
};

Run ParseRun(const ac::bench::ChildUsage& usage, const QByteArray& said, int registered) {
  Run run;
  const qsizetype t = said.indexOf("time ");
  const qsizetype r = said.indexOf("registered ");
  if (t < 0 || r < 0) return run;
  const int got = said.mid(r + 11, said.indexOf('\n', r) - r - 11).toInt();
  if (registered >= 0 && got != registered) {
    std::fprintf(stderr, "%d service fonts registered of %d\n", got, registered);
    return run;
  }
  run.seconds = said.mid(t + 5, said.indexOf('\n', t) - t - 5).toDouble();
  run.cpu = usage.cpuSeconds;
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "child") == 0) return RunChild(argc, argv, std::atoi(argv[2]));

  QString against;
  std::vector<char*> args{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--against") == 0 && i + 1 < argc)
      against = QString::fromLocal8Bit(argv[++i]);
    else
      args.push_back(argv[i]);
  }
  ac::bench::TempHome home("first-book-bench", int(args.size()), args.data(), 5);
  if (!home.IsValid()) return 1;
  QCoreApplication app(argc, argv);
  const QString self = QCoreApplication::applicationFilePath();
  const int rounds = home.Rounds();

  std::printf("service fonts: made once in the build folder from the DejaVu faces...\n");
  std::fflush(stdout);
  const auto fonts = ac::bench::ServiceFonts(200);
  if (!fonts) {
    std::fprintf(stderr, "the service fonts could not be made (fonts-dejavu-core?)\n");
    return 1;
  }
  // Each build's home: HOME, the data folder (fonts, catalogue, face memory)
  // and the settings of its own, so that neither reads what the other wrote.
  struct Build {
    QString program;
    QString home;
  };
  std::vector<Build> builds{{self, home.Path() + QStringLiteral("/ours")}};
  if (!against.isEmpty()) builds.push_back({against, home.Path() + QStringLiteral("/other")});
  const auto enter = [](const Build& build) {
    setenv("HOME", QFile::encodeName(build.home).constData(), 1);
    setenv("XDG_DATA_HOME", QFile::encodeName(build.home + QStringLiteral("/data")).constData(), 1);
    setenv("ALBUMCRAFT_PROGRAM_DATA", QFile::encodeName(build.home + QStringLiteral("/program")).constData(), 1);
  };
  for (const Build& build : builds) {
    enter(build);
    const QString fontsFolder = GetDataPath(5), xmlFolder = GetDataPath(12);
    if (!QDir().mkpath(fontsFolder) || !QDir().mkpath(xmlFolder)) return 1;
    for (const ac::bench::ServiceFont& f : *fonts)
      if (!QFile::link(f.file, QDir(fontsFolder).filePath(QFileInfo(f.file).fileName()))) return 1;
    // The photo folder an earlier run chose (empty): the photo panel lists it
    // as it shows, where a run without one opens the photo picker (under
    // load before the editor's paint is seen, ending the round).
    const QString photos = build.home + QStringLiteral("/photos");
    if (!QDir().mkpath(photos) || !SetINIString(QStringLiteral("PhotoSelect"), QStringLiteral("LastDIR"), photos))
      return 1;
  }
  // The catalogue of the entered build's home, listing count fonts.
  const auto list = [&](int count) {
    const QString catalogue = QDir(GetDataPath(12)).filePath(QStringLiteral("Fonts.xml"));
    QFile::remove(catalogue);
    if (count == 0) return true;
    QFile out(catalogue);
    const QByteArray xml = ac::bench::FontCatalogueXml({fonts->begin(), fonts->begin() + count});
    return out.open(QIODevice::WriteOnly) && out.write(xml) == xml.size();
  };
  bool ok = true;
  // One first book of a build in its home with count fonts listed (or the
  // reference); cold: its face memory removed first.
  const auto book = [&](const Build& build, int count, bool reference, bool cold = false) {
    enter(build);
    if (!list(reference ? 0 : count) || (cold && QFile::exists(ac::FontFacesMemoryFile()) &&
                                         !QFile::remove(ac::FontFacesMemoryFile()))) {
      ok = false;
      return Run{};
    }
    QByteArray said;
    const ac::bench::ChildUsage usage =
        ac::bench::RunChildProcess(build.program, {QStringLiteral("child"), QString::number(reference ? count : 0)},
                                   -1, &said, kChildLimitSeconds);
    const Run run = ParseRun(usage, said, reference ? 0 : count);
    if (run.seconds < 0) ok = false;
    return run;
  };

  // Each build's first book once, untimed: its face memory written, the
  // files it reads in the page cache.
  for (const Build& build : builds) book(build, 200, false, true);
  if (!ok) {
    std::fprintf(stderr, "a first book failed\n");
    return 1;
  }

  // The sides of a round: each build's first run with nothing remembered,
  // then per count ours, the reference and OTHER's, with their memories.
  struct Side {
    int count;
    int kind;  // 0 ours, 1 reference, 2 other
    bool cold;
    std::vector<double> cpu;
  };
  const int kinds = against.isEmpty() ? 2 : 3;
  std::vector<Side> meta;
  meta.push_back({200, 0, true, {}});
  if (!against.isEmpty()) meta.push_back({200, 2, true, {}});
  const size_t counted = meta.size();
  for (int count : kCounts)
    for (int kind = 0; kind < kinds; ++kind) meta.push_back({count, kind, false, {}});
  std::vector<std::function<double()>> sides;
  for (Side& s : meta)
    sides.push_back([&, side = &s] {
      const Run run = book(builds[side->kind == 2 ? 1 : 0], side->count, side->kind == 1, side->cold);
      side->cpu.push_back(run.cpu);
      return run.seconds;
    });
  const std::vector<double> medians = ac::bench::AlternatingMedians(rounds, sides);
  if (!ok) {
    std::fprintf(stderr, "a first book failed\n");
    home.PrintMessages();
    return 1;
  }
  std::printf("medians of %d rounds, a process each (wall time; CPU of the process):\n", rounds);
  std::printf("  the first run with 200 service fonts, no face remembered: ours %.3f s (CPU %.3f s)", medians[0],
              ac::bench::Median(meta[0].cpu));
  if (!against.isEmpty())
    std::printf(", other %.3f s (CPU %.3f s)", medians[1], ac::bench::Median(meta[1].cpu));
  std::printf("\n");
  double ratio200 = -1, againstRatio200 = -1;
  for (size_t i = counted; i < meta.size(); i += kinds) {
    const int count = meta[i].count;
    std::printf("  %3d service fonts: ours %.3f s (CPU %.3f s), reference %.3f s (CPU %.3f s)", count, medians[i],
                ac::bench::Median(meta[i].cpu), medians[i + 1], ac::bench::Median(meta[i + 1].cpu));
    if (!against.isEmpty())
      std::printf(", other %.3f s (CPU %.3f s)", medians[i + 2], ac::bench::Median(meta[i + 2].cpu));
    std::printf("\n");
    if (count == 200) {
      ratio200 = medians[i] / medians[i + 1];
      if (!against.isEmpty()) againstRatio200 = medians[i] / medians[i + 2];
    }
  }
  for (size_t i = counted; i < meta.size(); i += kinds)
    if (meta[i].count != 200)
      std::printf("ratio first book with %d service fonts / reference: %.2f\n", meta[i].count,
                  medians[i] / medians[i + 1]);
  if (!against.isEmpty()) {
    for (size_t i = counted; i < meta.size(); i += kinds)
      std::printf("ratio first book with %d service fonts / other: %.2f (CPU %.2f)\n", meta[i].count,
                  medians[i] / medians[i + 2], ac::bench::Median(meta[i].cpu) / ac::bench::Median(meta[i + 2].cpu));
    std::printf("ratio first run without remembered faces / other: %.2f (CPU %.2f)\n", medians[0] / medians[1],
                ac::bench::Median(meta[0].cpu) / ac::bench::Median(meta[1].cpu));
    std::printf("ratio first book with 200 service fonts / other: %.2f (goal at most 1.05)\n", againstRatio200);
  }
  std::printf("ratio first book with 200 service fonts / reference: %.2f (goal at most %.2f)\n", ratio200, kGoal);
  return 0;
}
