// The work folder's pair (Parameter.xml and the album) after the program is
// killed on a book road. The test program runs itself as the program: a
// child copy opens the main window against its own stand-in service, makes a
// book and goes down one road over and over (a new book with a book open, a
// change of book, a model album of the gallery, an open of saved work of
// another book type), until the test kills it (SIGKILL, by its pid) at a
// random moment of the road or right as it writes. Then the test looks at
// what was left in the work folder and the folder set aside beside it (the
// parameters and the album of one book, no file cut short, no parameters
// alone) and starts the program as main() does: it must open the work as one
// book (recovery), whose album fits the book.
//
// A few kills a road run by default; ALBUMCRAFT_PAIRKILL_KILLS=<n> runs n a
// road, ALBUMCRAFT_PAIRKILL_SEED=<seed> repeats a run (the seed is printed),
// ALBUMCRAFT_PAIRKILL_ROADS=new-book,change-book,... runs only those roads.
#include "editor/Autosave.h"
#include "platform/AtomicFile.h"
#include "platform/Constants.h"
#include "editor/EditCommandIds.h"
#include "editor/EditorState.h"
#include "keepsake/StartDlg.h"
#include "panels/MainControlCore.h"
#include "panels/MainControlView.h"
#include "services/files/StagedFiles.h"
#include "services/files/WorkAside.h"
#include "services/files/FileOps.h"
#include "tests/editor/KillLoop.h"
#include "tests/keepsake/JourneyDriver.h"
#include "tests/keepsake/MainWindowFixture.h"
#include "tests/keepsake/ProgramRun.h"
#include "tests/support/SessionSetUp.h"
#include "ui/skin/SkinButton.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>

namespace {

using ac::test::ReadFile;
using ac::test::WaitFor;

constexpr int kPrintCover = 14;
constexpr int kHardCover = 15;
constexpr int kA5 = 1;
constexpr int kSQ21 = 5;

// The roads a child goes down, by the name the test hands it.
enum class Road { NewBook, ChangeBook, ModelAlbum, OpenOtherBook };
struct RoadName {
  Road road;
  const char* name;
};
constexpr RoadName kRoads[] = {{Road::NewBook, "new-book"},
                               {Road::ChangeBook, "change-book"},
                               {Road::ModelAlbum, "model-album"},
                               {Road::OpenOtherBook, "open-other-book"}};

// What the parent tells its child through the environment.
constexpr char kChildRoad[] = "ALBUMCRAFT_PAIRKILL_ROAD";
constexpr char kChildHome[] = "ALBUMCRAFT_PAIRKILL_HOME";
constexpr char kChildProgramData[] = "ALBUMCRAFT_PAIRKILL_PROGRAM_DATA";
constexpr char kChildTemp[] = "ALBUMCRAFT_PAIRKILL_TMP";
constexpr char kChildMark[] = "ALBUMCRAFT_PAIRKILL_MARK";
constexpr char kChildWorks[] = "ALBUMCRAFT_PAIRKILL_WORKS";

// The book type a file names in its <BookType>; -1 without one.
int BookTypeIn(const QByteArray& text) {
  static const QRegularExpression tag(QStringLiteral("<BookType>\\s*(\\d+)\\s*</BookType>"));
  const QRegularExpressionMatch m = tag.match(QString::fromUtf8(text));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// True when the text is an XML document read to its end.
bool WholeXml(const QByteArray& text) {
  QXmlStreamReader reader(text);
  bool root = false;
  while (!reader.atEnd()) {
    if (reader.readNext() == QXmlStreamReader::StartElement) root = true;
  }
  return root && !reader.hasError();
}

// ---------------------------------------------------------------------------
// The child: the program's main window going down one road until killed.

// Answers as a customer who goes on: no to every save question before
// another book, OK to the question before the pages are laid out again; the
// file dialogs choose the files queued.
class GoingOnPrompter : public ac::ScriptedPrompter {
public:
  int MessageBox(const QString& text, const QString& caption, unsigned style) override {
    ScriptedPrompter::MessageBox(text, caption, style);
    switch (style & 0xf) {
      case ac::MB_YESNO: case ac::MB_YESNOCANCEL: return ac::IDNO;
      default: return ac::IDOK;
    }
  }
};

class PairKillChild : public ac::test::MainWindowTest {
protected:
  void SetUp() override {
    m_road = qEnvironmentVariable(kChildRoad);
    if (m_road.isEmpty()) GTEST_SKIP() << "started by PairKill.EveryKilledRoadLeavesOneBook only";
    // the folders of the test that kills this copy: the work folder is theirs
    for (const auto& [from, to] : {std::pair{kChildHome, "HOME"}, std::pair{kChildProgramData, "ALBUMCRAFT_PROGRAM_DATA"},
                                   std::pair{kChildTemp, "TMPDIR"}})
      qputenv(to, qgetenv(from));
    m_mark = qEnvironmentVariable(kChildMark);
    m_works = qEnvironmentVariable(kChildWorks);
    ASSERT_NO_FATAL_FAILURE(OpenDemoWindow());
    ac::SetPrompter(&m_going);
    // its temporaries are noted as a started program notes them, for the next start
    ac::SetLeftoverNotesFolder(GetProgramDataFolder() + u'/' + QString::fromUtf16(ac::names::kLeftoverNotesFolder));
  }
  CMainControlView* Bar() const { return m_frame->MainControlView(); }
  unsigned BookType() {
    const ST_DEFAULT_PARAM* p = ac::test::EditorOf(m_view->Session()).DefaultParam();
    return p ? p->m_dwBookType : ~0u;
  }
  // The Book button's flow (newBook: 新規作成, else ブック変更) with this product chosen.
  int ChooseBook(int newBook, int kind, int bookType) {
    WhenChooserShows([kind, bookType](CBookDlg* dlg) {
      EXPECT_TRUE(dlg->Choose(kind, bookType));
      dlg->OnBnClickedOk();
    });
    return Bar()->OnBnClickedButtonBook(newBook);
  }
  // Saved work of a book (made once for all the children of a run).
  bool SavedWork(const QString& file, int kind, int bookType) {
    if (QFileInfo(file).size() > 0) return true;
    if (ChooseBook(1, kind, bookType) != 1) return false;
    // saved beside, so that a child killed while saving leaves no half file
    const QString beside = QFileInfo(file).absolutePath() + QStringLiteral("/saving/") + QFileInfo(file).fileName();
    QDir().mkpath(QFileInfo(beside).absolutePath());
    QFile::remove(beside);
    m_going.QueueFiles({beside});
    if (m_view->Session().SaveUserData() != 1) return false;
    return QFile::rename(beside, file);
  }
  bool Mark(const QByteArray& line) { return ac::test::Mark(m_mark, line); }

  QString m_road, m_mark, m_works;
  GoingOnPrompter m_going;
};

// Started by the parent only (the environment names the road).
TEST_F(PairKillChild, GoesDownTheRoadUntilKilled) {
  ac::Autosave& autosave = m_view->Session().AutosaveOf();
  const QString a5Work = m_works + QStringLiteral("/A5.wqk");
  const QString sq21Work = m_works + QStringLiteral("/SQ21.wqk");
  if (m_road == QLatin1String("open-other-book")) {
    ASSERT_TRUE(SavedWork(sq21Work, kPrintCover, kSQ21));
    ASSERT_TRUE(SavedWork(a5Work, kPrintCover, kA5));
  }
  // the book open when the road starts: A5, its pair in the work folder, edited
  ASSERT_EQ(ChooseBook(1, kPrintCover, kA5), 1);
  ASSERT_EQ(BookType(), unsigned(kA5));
  ASSERT_TRUE(m_view->Session().OnEditCommand(ac::kCmdPageAdd));
  autosave.Flush();
  ASSERT_TRUE(Mark("ready"));
  for (int n = 0; n < 1000; ++n) {
    const bool toSQ21 = n % 2 == 0;  // A5 -> SQ21 -> A5 ...
    const int type = toSQ21 ? kSQ21 : kA5;
    ASSERT_TRUE(Mark("road " + QByteArray::number(n)));
    if (m_road == QLatin1String("new-book")) {
      ASSERT_EQ(ChooseBook(1, toSQ21 ? kHardCover : kPrintCover, type), 1);
      ASSERT_EQ(BookType(), unsigned(type));
    } else if (m_road == QLatin1String("change-book")) {
      ASSERT_EQ(ChooseBook(0, toSQ21 ? kHardCover : kPrintCover, type), 1);
      ASSERT_EQ(BookType(), unsigned(type));
    } else if (m_road == QLatin1String("model-album")) {
      bool chosen = false;
      PickModelAlbumLater(&chosen);
      Bar()->Button(ac::IDC_BUTTON_TEMPLATE)->click();
      ASSERT_TRUE(WaitFor([&] { return chosen && !QApplication::activeModalWidget(); }, 60000));
    } else if (m_road == QLatin1String("open-other-book")) {
      m_going.QueueFiles({toSQ21 ? sq21Work : a5Work});
      Bar()->OnBnClickedButtonLoad();
      ASSERT_EQ(BookType(), unsigned(type));
    } else {
      FAIL() << "no road " << m_road.toStdString();
    }
    ASSERT_TRUE(Mark("stood " + QByteArray::number(n)));
    // an edit of the book that stands, written as the program writes it
    ASSERT_TRUE(m_view->Session().OnEditCommand(ac::kCmdPageAdd));
    QApplication::processEvents();
    autosave.Flush();
    ASSERT_TRUE(Mark("done " + QByteArray::number(n)));
  }
}

// ---------------------------------------------------------------------------
// The parent: kills the children and starts the program after each kill.

// The work folder's files as a start finds them.
struct WorkState {
  int params = -1;            // Parameter.xml's book type (-1: none)
  std::map<QString, int> albums;  // album files and their book types
  QStringList broken;         // files of the pair that are not whole
  QString left;               // what the kill left, in words
};

// The files of the pair in the work folder.
WorkState ReadPair(const QString& work) {
  WorkState s;
  const QString params = ac::ParameterXmlPath(work);
  if (QFileInfo::exists(params)) {
    const QByteArray text = ReadFile(params);
    s.params = BookTypeIn(text);
    if (!WholeXml(text)) s.broken << QFileInfo(params).fileName();
  }
  for (const QString& album : {ac::AutosaveXmlPath(work), ac::SavedXmlPath(work)}) {
    if (!QFileInfo::exists(album)) continue;
    const QByteArray text = ReadFile(album);
    s.albums[QFileInfo(album).fileName()] = BookTypeIn(text);
    if (!WholeXml(text)) s.broken << QFileInfo(album).fileName();
  }
  return s;
}

bool CopyTree(const QString& from, const QString& to) {
  if (!QFileInfo(from).isDir()) return true;
  QDir().mkpath(to);
  QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    const QString target = to + f.mid(from.size());
    if (QFileInfo(f).isDir() ? !QDir().mkpath(target) : !QFile::copy(f, target)) return false;
  }
  return true;
}

// What the kill left: the raw state in words, and the pair a start takes
// (a copy of both folders settled as the start settles them).
WorkState WhatWasLeft(const QString& work, const QString& backup, const QString& scratch) {
  QStringList words;
  const QStringList staged = QDir(work).entryList({"*.next"}, QDir::Files | QDir::Hidden);
  const bool note = QFileInfo::exists(ac::StagedCommitNote(work));
  const bool aside = QFileInfo::exists(ac::OpeningMarkPath(backup));
  const bool markInWork = QFileInfo::exists(ac::OpeningMarkPath(work));
  if (!QFileInfo(work).isDir()) words << "no work folder";
  if (note) words << "commit note";
  else if (!staged.isEmpty()) words << "staged files without note";
  if (aside) words << "open set aside";
  if (markInWork) words << "opening mark in work";
  if (words.isEmpty()) words << "clean pair";

  QDir(scratch).removeRecursively();
  const QString w = scratch + QStringLiteral("/Temp"), b = scratch + QStringLiteral("/Temp_Backup");
  EXPECT_TRUE(CopyTree(work, w) && CopyTree(backup, b));
  ac::RestoreInterruptedOpen(w, b);
  EXPECT_TRUE(ac::SettleStagedFiles(w));
  WorkState s = ReadPair(w);
  s.left = words.join(QStringLiteral(", "));
  QDir(scratch).removeRecursively();
  return s;
}

class PairKill : public ac::test::StandInWindowTest {
protected:
  void SetUp() override {
    if (!qEnvironmentVariable(kChildRoad).isEmpty()) GTEST_SKIP() << "a child copy";
    ASSERT_NO_FATAL_FAILURE(StartService(20000, true));
    qputenv("ALBUMCRAFT_NO_WEBENGINE", "1");
    ac::SetPrompter(&m_prompter);
    qApp->installEventFilter(&m_watch);
  }
  void TearDown() override {
    StopProgram();
    qApp->removeEventFilter(&m_watch);
    StandInWindowTest::TearDown();
  }
  void StopProgram() { ac::test::StopProgramAsUserDoes(true, m_instance, m_state, m_frame); }

  // Closes the photo picker an opened book offers and the start dialog, as a user would.
  class Watch : public QObject {
  public:
    bool startDialog = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() != QEvent::Show) return false;
      if (auto* picker = qobject_cast<CAddImageDlg*>(watched)) {
        QTimer::singleShot(0, picker, [picker] { picker->reject(); });
      } else if (auto* start = dynamic_cast<CStartDlg*>(watched)) {
        startDialog = true;
        QTimer::singleShot(0, start, [start] { start->reject(); });
      }
      return false;
    }
  };

  // The next start after a kill: what it opened, in words; empty when it
  // opened the work as one book whose album fits it.
  std::string StartAfterKill(int* openedType) {
    *openedType = -1;
    m_prompter.Clear();
    m_watch.startDialog = false;
    const ac::StartupResult start =
        ac::test::StartProgramAsMainDoes({}, [](const QString&) {}, m_instance, m_state, m_frame);
    if (!start.run()) return "the program did not start: " + std::string(ac::StartupEndName(start.end));
    CKeepsakeView* outer = m_frame->KeepsakeView();
    auto built = [&] {
      return outer->BookOpen() && !ac::test::EditorOf(outer->EditView()->Session()).Pages().empty() &&
             !QApplication::activeModalWidget();
    };
    if (!WaitFor([&] { return m_watch.startDialog || built(); }, 120000)) return "the start never settled";
    QApplication::processEvents();
    if (!built()) return "no book opened (start dialog)\n" + m_prompter.Transcript();
    const ac::EditorState& editor = ac::test::EditorOf(outer->EditView()->Session());
    const ST_DEFAULT_PARAM& p = *editor.DefaultParam();
    *openedType = int(p.m_dwBookType);
    std::string fault;
    const int pages = editor.GetPageCount();
    if (pages < int(p.m_dwPageMin) || (p.m_dwPageMax && pages > int(p.m_dwPageMax)))
      fault += "pages " + std::to_string(pages) + " outside " + std::to_string(p.m_dwPageMin) + ".." +
               std::to_string(p.m_dwPageMax) + "\n";
    // the work folder the started program keeps: its pair is the open book's
    const WorkState now = ReadPair(GetDataPath(2));
    if (now.params != *openedType) fault += "the work folder's parameters name book " + std::to_string(now.params) + "\n";
    for (const auto& [name, type] : now.albums)
      if (type != *openedType) fault += name.toStdString() + " names book " + std::to_string(type) + "\n";
    // what the killed run left beside its work was dealt with
    const QString work = GetDataPath(2);
    const QStringList leftovers = QDir(work).entryList({"*.next", "*.tmp", ".~ac*", QFileInfo(ac::StagedCommitNote(work)).fileName()},
                                                       QDir::Files | QDir::Hidden);
    if (!leftovers.isEmpty()) fault += "left in the work folder: " + leftovers.join(u',').toStdString() + "\n";
    if (QFileInfo::exists(ac::OpeningMarkPath(GetDataPath(3))) || QFileInfo::exists(ac::OpeningMarkPath(work)))
      fault += "an opening mark stayed\n";
    return fault;
  }

  ac::test::JourneyPrompter m_prompter;  // yes to the recovery question
  Watch m_watch;
  std::unique_ptr<ac::CSingleInstance> m_instance;
  std::unique_ptr<ac::StartupState> m_state;
  std::unique_ptr<CMainFrame> m_frame;
};

// How many kills a road: a few in every run, the full run on request.
int KillsARoad() {
  bool ok = false;
  const int n = qEnvironmentVariableIntValue("ALBUMCRAFT_PAIRKILL_KILLS", &ok);
  return ok && n > 0 ? n : 3;
}

TEST_F(PairKill, EveryKilledRoadLeavesOneBook) {
  const int kills = KillsARoad();
  bool seeded = false;
  unsigned seed = unsigned(qEnvironmentVariableIntValue("ALBUMCRAFT_PAIRKILL_SEED", &seeded));
  if (!seeded) seed = unsigned(std::chrono::steady_clock::now().time_since_epoch().count());
  std::printf("pair kill: seed %u, %d kills a road\n", seed, kills);
  RecordProperty("seed", std::to_string(seed));
  std::mt19937 random(seed);

  const QString home = qEnvironmentVariable("HOME");
  const QString mark = m_dir.File("mark.txt");
  const QString works = m_dir.File("works");
  ASSERT_TRUE(QDir().mkpath(works));
  qputenv(kChildHome, home.toLocal8Bit());
  qputenv(kChildProgramData, qgetenv("ALBUMCRAFT_PROGRAM_DATA"));
  qputenv(kChildTemp, qgetenv("TMPDIR"));
  qputenv(kChildMark, mark.toLocal8Bit());
  qputenv(kChildWorks, works.toLocal8Bit());
  const QString work = GetDataPath(2), backup = GetDataPath(3);

  struct Tally {
    int kills = 0, afterRoads = 0;
    std::map<std::string, int> left;
    int agreeing = 0, opened = 0;
  };
  std::map<std::string, Tally> table;
  const QStringList only = qEnvironmentVariable("ALBUMCRAFT_PAIRKILL_ROADS").split(u',', Qt::SkipEmptyParts);
  for (const RoadName& road : kRoads) {
    if (!only.isEmpty() && !only.contains(QLatin1String(road.name))) continue;
    SCOPED_TRACE(road.name);
    qputenv(kChildRoad, road.name);
    Tally& tally = table[road.name];
    double roadMs = 0;  // how long the road takes, from the first child
    for (int kill = 0; kill < kills; ++kill) {
      SCOPED_TRACE("kill " + std::to_string(kill));
      StopProgram();
      ClearWork();
      QFile::remove(mark);
      ac::test::ChildProgram child;
      ASSERT_TRUE(child.Start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                              {QStringLiteral("--gtest_filter=PairKillChild.*")}));
      QElapsedTimer clock;
      clock.start();
      ASSERT_TRUE(WaitFor([&] { return ReadFile(mark).contains("ready") || !child.Running(); }, 300000));
      ASSERT_TRUE(child.Running()) << "the child ended before its road";
      const qint64 ready = clock.elapsed();
      std::string plan;
      if (roadMs == 0) {
        // the first child finishes a road: its length spreads the kills of the others
        ASSERT_TRUE(WaitFor([&] { return ReadFile(mark).contains("done 0") || !child.Running(); }, 300000));
        roadMs = double(clock.elapsed() - ready);
        const unsigned us = std::uniform_int_distribution<unsigned>(0, unsigned(roadMs * 1000))(random);
        QThread::usleep(us);
        plan = "after a road, then " + std::to_string(us / 1000) + " ms";
      } else {
        plan = ac::test::WaitForKillMoment(random, kill, roadMs, {work, backup});
      }
      ASSERT_TRUE(child.Running()) << "the child ended on its road:\n" << ReadFile(mark).toStdString();
      child.Signal(SIGKILL);
      EXPECT_EQ(child.Wait(10000), -2);
      const QByteArray marks = ReadFile(mark);
      const int roadsDone = int(marks.count("done "));
      // the book before the road the kill fell on, and the road's book
      const int stood = int(marks.count("stood "));
      const int bookBefore = road.road == Road::ModelAlbum || stood % 2 == 0 ? kA5 : kSQ21;
      const int bookAfter = road.road == Road::ModelAlbum || stood % 2 == 1 ? kA5 : kSQ21;
      ++tally.kills;
      tally.afterRoads += roadsDone;

      const WorkState left = WhatWasLeft(work, backup, m_dir.File("scratch"));
      ++tally.left[left.left.toStdString()];
      std::string fault;
      if (!left.broken.isEmpty()) fault += "files not whole: " + left.broken.join(u',').toStdString() + "\n";
      if (left.params < 0) fault += "no parameters\n";
      if (left.albums.empty()) fault += "parameters without an album\n";
      for (const auto& [name, type] : left.albums)
        if (type != left.params)
          fault += name.toStdString() + " names book " + std::to_string(type) + ", the parameters " +
                   std::to_string(left.params) + "\n";
      int opened = -1;
      const std::string started = StartAfterKill(&opened);
      fault += started;
      if (opened >= 0 && opened != bookBefore && opened != bookAfter)
        fault += "opened book " + std::to_string(opened) + ", neither the book before the road nor its own\n";
      if (fault.empty()) ++tally.agreeing;
      if (opened >= 0) ++tally.opened;
      std::printf("pair kill %-15s #%-2d %-55s roads done %d (stood %d), left: %s; opened book %d%s\n", road.name,
                  kill, plan.c_str(), roadsDone, stood, left.left.toStdString().c_str(), opened, fault.empty() ? "" : " FAULT");
      std::fflush(stdout);
      EXPECT_TRUE(fault.empty()) << plan << "\nleft: " << left.left.toStdString() << "\n" << fault;
    }
  }
  StopProgram();
  std::printf("\n| road | kills | roads done before the kills | left | agreeing and opened |\n|---|---|---|---|---|\n");
  for (const RoadName& road : kRoads) {
    const Tally& t = table[road.name];
    std::string left;
    for (const auto& [what, n] : t.left) left += (left.empty() ? "" : "; ") + what + " " + std::to_string(n);
    std::printf("| %s | %d | %d | %s | %d of %d |\n", road.name, t.kills, t.afterRoads, left.c_str(), t.agreeing,
                t.kills);
  }
  std::fflush(stdout);
}

}  // namespace
