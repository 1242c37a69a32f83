// The book change writes the work folder's parameters and album together.
// A process that changes its book back and forth, as the tool bar's book
// flow does (the new product into the parameters, the work files written at
// once, then the parameters fetched for the new book written again), is
// killed (SIGKILL) at random moments. After every kill the work folder holds
// parameters and album of one book, recovery takes them back and the album
// opens; the book is the last one the process finished or the one it was
// changing to. Work folders of older versions, whose parameters name another
// book than the album, open with the album's own book.
#include "editor/AlbumLoad.h"
#include "editor/Autosave.h"
#include "editor/OpenWork.h"
#include "platform/Prompter.h"
#include "services/files/StagedFiles.h"
#include "services/xml/ParamFile.h"
#include "services/xml/XML.h"
#include "tests/editor/KillLoop.h"
#include "tests/editor/WorkFixture.h"
#include "tests/support/SessionSetUp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using ac::test::ReadFile;
using ac::test::TempFolder;

constexpr uint32_t kBooks[] = {1, 5};  // A5 and SQ21: the album changes size between them

class NoDownloads : public ac::IAlbumLoadHost {
public:
  std::unique_ptr<ac::IDownloadQueue> CreateDownloader() override { return nullptr; }
  bool IsOnline() const override { return false; }
  bool IsKnownFont(const QString&) const override { return false; }
};

// The book type a file of the work folder names (the parameters' or the album's).
uint32_t BookTypeIn(const QString& path, const char* root) {
  CXML xml(path, 1);
  if (!xml.m_bLoadStatus) return 0;
  const CXML::Node node = xml.SelectRoot(root, "test");
  return node ? node.child("BookType").text().as_uint() : 0;
}

// An album of a cover and some spreads with a photo object each.
void BuildEditor(ac::EditorState& editor, const QString& work, int spreads) {
  for (int i = 0; i <= spreads; ++i) {
    auto page = editor.NewPage();
    page->m_PageType = i == 0 ? 1 : 0;
    auto obj = std::make_unique<CImageObj>();
    obj->m_dwImageType = IMAGETYPE_PHOTO;
    obj->m_strPath = work + QStringLiteral("/images/photo%1.jpg").arg(i);
    obj->m_rtLayout = obj->m_rtImage = RECT{10 * i, 0, 10 * i + 50, 50};
    page->AddObject(std::move(obj));
    editor.PutPage(editor.Pages().size(), std::move(page));
  }
  editor.SetEditCartItem(editor.Pages()[1].get());
}

// The last book change the children finished (its number), -1 when none.
int FinishedChanges(const QString& mark) { return ac::test::LargestMark(mark, -1); }

uint32_t BookOfChange(int n) { return kBooks[(n + 1) % 2]; }  // change 0 goes to the second book

// The child: changes the book over and over until killed, counting on from
// the changes finished before. False when a step fails.
bool RunChild(const QString& work, const QString& mark, int done) {
  ac::ScriptedPrompter prompter;
  ac::SetPrompter(&prompter);
  ac::EditorState editor;
  // the open book's parameters, which the change below writes
  ST_DEFAULT_PARAM& param = ac::test::SetUpBook(editor);
  param.m_dwBookType = done < 0 ? kBooks[0] : BookOfChange(done);
  param.m_dwPageMax = 40;
  param.m_dwPageMin = 4;
  BuildEditor(editor, work, 30);
  ac::Autosave autosave(editor, work);
  if (!ac::test::Mark(mark, "ready")) return false;
  for (int n = done + 1; n < done + 2000; ++n) {
    // the chooser's product goes into the parameters and the book is converted
    param.m_dwBookType = BookOfChange(n);
    param.m_chCoverCode = param.m_dwBookType == kBooks[1] ? u'H' : u'P';
    param.m_dwCoverType = param.m_dwBookType == kBooks[1] ? 2 : 0;
    for (const auto& page : editor.Pages())
      for (const auto& obj : page->m_ImageObjList) obj->m_rtLayout.right += 1;
    // the work folder takes the new book at once
    autosave.OnEdited();
    if (autosave.Flush() != 1) return false;
    // the service's parameters for the new book are written again
    CXML refreshed(ac::ParameterXmlPath(work), 0);
    if (!SaveDefaultParam(refreshed, &param)) return false;
    if (!ac::test::Mark(mark, QByteArray::number(n))) return false;
    prompter.Clear();
  }
  return true;
}

class BookChangeCrash : public ac::test::WorkFixture {
protected:
  // Recovery as the next start runs it (plain start or a start from the
  // service), then the album opened as the editor opens it: 1 when it opens.
  int RecoverAndOpen(uint32_t runType, ST_DEFAULT_PARAM* running, size_t* pages = nullptr) {
    ac::OpenWorkHooks hooks;
    hooks.runType = runType;
    hooks.param = running;
    QString albumPath;
    if (ac::LoadTempData(m_work, hooks, &albumPath) != 1) return 0;
    ac::EditorState reopened;
    CGuideTables guide;
    reopened.SetGuide(&guide);
    NoDownloads host;
    ac::AlbumFolders folders;
    folders.work = m_work;
    const int opened = ac::test::OpenAlbumFile(reopened, ac::test::BookOf(*running, {3000, 2250, 3000, 2250}),
                                               albumPath, folders, host);
    if (pages) *pages = reopened.Pages().size();
    return opened;
  }
};

TEST_F(BookChangeCrash, AKilledBookChangeLeavesWorkOfOneBookThatOpens) {
  TempFolder root;
  const QString mark = root.File("mark.txt");
  std::mt19937 random(unsigned(std::chrono::steady_clock::now().time_since_epoch().count()));
  const unsigned seed = random();
  SCOPED_TRACE("seed " + std::to_string(seed));
  random.seed(seed);

  ASSERT_TRUE(ac::test::SingleThreaded());
  constexpr int kKills = 20;
  int inChange = 0;  // kills that left a change between its staged files and its end
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    const int before = FinishedChanges(mark);
    ac::test::KilledChild child;
    ASSERT_NO_FATAL_FAILURE(child.Start(mark, [&] { return RunChild(m_work, mark, before); }));
    // a change flushes its files to disk several times: the kills spread over a few changes
    QThread::usleep(std::uniform_int_distribution<unsigned>(0, 10 * ac::test::kKillWindowUs)(random));
    // the last child works until it has finished a change, so that one is checked at least
    if (kill == kKills - 1)
      ASSERT_NO_FATAL_FAILURE(
          child.WaitUntil([&] { return FinishedChanges(mark) > before; }, "the child finished no change"));
    ASSERT_NO_FATAL_FAILURE(child.Kill());
    const int finished = FinishedChanges(mark);
    if (finished < 0) continue;  // killed before the first change was written

    if (QFileInfo::exists(ac::StagedCommitNote(m_work)) ||
        !QDir(m_work).entryList({"*.next"}, QDir::Files | QDir::Hidden).isEmpty())
      ++inChange;
    // what the next start sees: one book in both files
    ASSERT_TRUE(ac::SettleStagedFiles(m_work));
    const uint32_t params = BookTypeIn(ac::ParameterXmlPath(m_work), "Parameter");
    const uint32_t album = BookTypeIn(ac::AutosaveXmlPath(m_work), "TemplateData");
    EXPECT_EQ(params, album) << "parameters and album of different books";
    EXPECT_TRUE(album == BookOfChange(finished) || album == BookOfChange(finished + 1)) << album;
    EXPECT_TRUE(QDir(m_work).entryList({"*.next", "Staged.commit"}, QDir::Files | QDir::Hidden).isEmpty());

    // recovery takes the work back and the album opens
    ST_DEFAULT_PARAM running;
    size_t pages = 0;
    EXPECT_EQ(RecoverAndOpen(1, &running, &pages), 1);
    EXPECT_EQ(running.m_dwBookType, album);
    EXPECT_EQ(pages, 31u);
  }
  EXPECT_GE(FinishedChanges(mark), 0);
  RecordProperty("kills within a change", inChange);
}

// Work folders written before the two files were one pair: the parameters
// were replaced first, so a kill before the album left parameters of the
// new book beside the album of the old one. The album is the work: it opens
// with its own book, the rest of the parameters as read.
TEST_F(BookChangeCrash, OlderWorkWithParametersOfAnotherBookOpensWithTheAlbumsBook) {
  // the fixture's album of a cover and a spread
  m_param.m_dwBookType = kBooks[0];
  ASSERT_EQ(ac::SaveAlbum(m_editor, ac::AutosaveXmlPath(m_work)), 1);
  m_param.m_dwBookType = kBooks[1];
  m_param.m_strCoverName = QStringLiteral("diy");
  ASSERT_EQ(ac::WriteWorkParameters(m_work, &m_param), 1);

  struct Road {
    const char* name;
    uint32_t runType;
  };
  for (const Road road : {Road{"plain start", 1}, Road{"start from the service", 2}}) {
    SCOPED_TRACE(road.name);
    ST_DEFAULT_PARAM running;
    EXPECT_EQ(RecoverAndOpen(road.runType, &running), 1);
    EXPECT_EQ(running.m_dwBookType, kBooks[0]);
    EXPECT_EQ(running.m_strCoverName, QStringLiteral("diy"));
  }
}

// A failed write of either file leaves the pair as it was and is reported.
TEST_F(BookChangeCrash, AFailedWriteOfEitherFileKeepsTheOldPair) {
  // the fixture's album of a cover and a spread
  m_param.m_dwBookType = kBooks[0];
  ASSERT_EQ(ac::SaveTempData(m_editor, m_work, QString()), 1);
  const QByteArray oldParams = ReadFile(ac::ParameterXmlPath(m_work));
  const QByteArray oldAlbum = ReadFile(ac::AutosaveXmlPath(m_work));
  m_param.m_dwBookType = kBooks[1];
  for (const QString& blocked : {ac::StagedPath(ac::ParameterXmlPath(m_work)), ac::StagedPath(ac::AutosaveXmlPath(m_work))}) {
    SCOPED_TRACE(blocked.toStdString());
    // a folder where the staged file would go makes its write fail
    ASSERT_TRUE(QDir().mkpath(blocked));
    EXPECT_EQ(ac::SaveTempData(m_editor, m_work, QString()), 0);
    EXPECT_EQ(ReadFile(ac::ParameterXmlPath(m_work)), oldParams);
    EXPECT_EQ(ReadFile(ac::AutosaveXmlPath(m_work)), oldAlbum);
    ASSERT_TRUE(QDir(blocked).removeRecursively());
    m_prompter.Clear();
  }
  EXPECT_EQ(ac::SaveTempData(m_editor, m_work, QString()), 1);
  EXPECT_EQ(BookTypeIn(ac::ParameterXmlPath(m_work), "Parameter"), kBooks[1]);
  EXPECT_EQ(BookTypeIn(ac::AutosaveXmlPath(m_work), "TemplateData"), kBooks[1]);
}

}  // namespace
