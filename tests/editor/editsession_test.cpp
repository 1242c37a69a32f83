// The editing session driven without any widget: this program links the
// editor library only, and the session's canvas, mouse window and order host
// are the test's own. An album is opened into the session, a photo placed,
// undone and redone through the edit commands, and the work saved; the
// session tells its canvas what to show and the panels read it through
// their queries.
#include "editor/AlbumLoad.h"
#include "editor/EditCommandIds.h"
#include "editor/EditSession.h"
#include "model/page/ImageObj.h"
#include "platform/Prompter.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "services/core/WorkerPool.h"
#include "tests/editor/EditorProbe.h"
#include "tests/editor/SessionFakes.h"
#include "tests/support/AlbumFakes.h"
#include "tests/support/TestSupport.h"
#include "tests/support/SessionSetUp.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using ac::test::FixturePath;
using ac::test::TempFolder;

class OfflineLoad : public ac::IAlbumLoadHost {
public:
  std::unique_ptr<ac::IDownloadQueue> CreateDownloader() override { return nullptr; }
  bool IsOnline() const override { return false; }
  bool IsKnownFont(const QString&) const override { return false; }
};

int Photos(const CCartItem& page) {
  int n = 0;
  for (const auto& obj : page.m_ImageObjList) n += obj->m_strPath.isEmpty() ? 0 : 1;
  return n;
}

int Photos(const ac::EditorState& editor) {
  int n = 0;
  for (const auto& page : editor.Pages()) n += Photos(*page);
  return n;
}

class EditSessionTest : public ::testing::Test {
protected:
  void SetUp() override {
    ac::SetPrompter(&m_prompter);
    QDir(GetDataPath(2)).removeRecursively();
    m_folders = ac::AlbumFolders::FromDataPath();
    for (const QString& f : {m_folders.Images(), m_folders.RtfTexts(), m_folders.fgimage, m_folders.bgimage})
      QDir().mkpath(f);
    m_param.m_dwBookType = 3;
    m_param.m_dwPageMin = 4;
    m_param.m_dwPageMax = 40;
    m_param.m_strCoverName = QStringLiteral("skin1");
    m_param.m_chCoverCode = u'C';
    // a book of the fixture's parameters stands; tests change its own as they go
    ac::test::SetUpRun(m_session, m_param, ac::BookSize{3000, 2250, 3000, 2250}, &m_guide, 1);
    m_session.Placer().imagesFolder = m_folders.Images();
  }
  void TearDown() override { ac::SetPrompter(nullptr); }

  ac::ScriptedPrompter m_prompter;
  ac::test::ScopedLargeDisk m_disk;
  ST_DEFAULT_PARAM m_param;
  CGuideTables m_guide;
  ac::AlbumFolders m_folders;
  OfflineLoad m_load;
  ac::test::RecordingCanvas m_canvas;
  ac::NoWindowMouseHost m_mouse;
  ac::test::IdleOrderHost m_order;
  ac::EditSession m_session{m_canvas, m_mouse, m_order};
};

TEST_F(EditSessionTest, OpenPlaceUndoAndSaveWithoutAWindow) {
  ac::EditorState& editor = ac::test::EditorOf(m_session);
  ASSERT_EQ(ac::test::OpenAlbumFile(editor, ac::test::CopyOfOpenBook(editor), FixturePath("album/full.xml"), m_folders, m_load), 1);
  m_prompter.Clear();
  // The session heard of the other album: a thumbnail slot per page item of
  // the strip (the inside cover has none), the strip refreshed.
  ASSERT_EQ(editor.Pages().size(), 3u);
  ASSERT_EQ(editor.ThumbCount(), 2);
  EXPECT_EQ(m_session.Thumbnails().size(), 2u);
  EXPECT_GT(m_canvas.stripRefreshes, 0);
  // What the panels read comes through the session's queries (here as the selection panel sees them).
  const ac::IPhotoSelectCommands& panels = m_session;
  EXPECT_TRUE(panels.IsEditor());
  EXPECT_EQ(panels.BookPageSize(), QSize(3000, 2250));
  EXPECT_EQ(panels.ThumbCount(), 2);
  EXPECT_NE(panels.CopyLimits(), nullptr);

  // A photo dropped on the spread becomes a picture of the album, one undo
  // step. The spread's one frame keeps its photo, missing here (海.jpg is not
  // in the work): the photo goes where the placer puts it then.
  CCartItem* spread = editor.Pages()[2].get();
  ASSERT_EQ(editor.OnUserSelectPage(spread), 0);
  EXPECT_EQ(m_session.EditCartItem(), spread);
  const int before = Photos(editor);
  const int repaints = m_canvas.repaints;
  m_session.Placer().DropFiles({FixturePath(QStringLiteral("drops/rgb.jpg"))}, std::nullopt);
  ASSERT_EQ(Photos(editor), before + 1) << ac::test::ShownTexts(m_prompter).join(u'|').toStdString();
  ASSERT_TRUE(editor.CanUndo());
  EXPECT_EQ(editor.ModifyFlag(), 1);
  // The photo, placed as a work copy in the work folder, is counted for the selection panel by its source.
  const CImageObj* placed = nullptr;
  for (const auto& page : editor.Pages())
    for (const auto& obj : page->m_ImageObjList)
      if (obj->m_strPath.startsWith(m_folders.Images()) && !ac::ShownAsMissing(obj->State())) placed = obj.get();
  ASSERT_NE(placed, nullptr);
  ASSERT_FALSE(placed->m_strFilePath.isEmpty());
  EXPECT_EQ(panels.PhotoUseCount(true, placed->m_strFilePath), 1);
  EXPECT_EQ(panels.PhotoUseCount(true, QStringLiteral("/nowhere/else.jpg")), 0);

  EXPECT_TRUE(m_session.OnEditCommand(ac::kCmdUndo));
  EXPECT_EQ(Photos(editor), before);
  EXPECT_TRUE(m_session.OnEditCommand(ac::kCmdRedo));
  EXPECT_EQ(Photos(editor), before + 1);
  EXPECT_GT(m_canvas.repaints, repaints);

  // The save road writes the archive and tells the canvas where the work now lives.
  TempFolder dest;
  m_prompter.QueueFiles({dest.File(QStringLiteral("Book.wqk"))});
  ASSERT_EQ(m_session.SaveUserData(), 1) << ac::test::ShownTexts(m_prompter).join(u'|').toStdString();
  EXPECT_TRUE(QFileInfo::exists(dest.File(QStringLiteral("Book.wqk"))));
  EXPECT_EQ(QDir::cleanPath(m_canvas.work.folder), QDir::cleanPath(dest.Path()));
  EXPECT_EQ(m_canvas.work.name, QStringLiteral("Book"));
  EXPECT_EQ(editor.ModifyFlag(), 0);
  // Every page thumbnail was drawn for the save.
  for (const QImage& thumb : m_session.Thumbnails()) EXPECT_FALSE(thumb.isNull());
}

// The strip scrolled to its last cells when every picture is drawn again
// (another thumbnail size), with one drawing worker: the cells in view get
// their pictures before any cell out of view.
TEST_F(EditSessionTest, TheStripsCellsInViewAreDrawnFirst) {
  ac::EditorState& editor = ac::test::EditorOf(m_session);
  ASSERT_EQ(ac::test::OpenAlbumFile(editor, ac::test::CopyOfOpenBook(editor), FixturePath("album/full.xml"), m_folders, m_load), 1);
  while (editor.ThumbCount() < 10) ASSERT_TRUE(m_session.OnEditCommand(ac::kCmdPageAdd));
  m_session.FinishThumbnails();
  const int count = editor.ThumbCount();
  m_canvas.thumbsInView = {count - 3, count - 2, count - 1};
  ac::SetWorkerLimit(1);
  struct Unlimit {
    ~Unlimit() { ac::SetWorkerLimit(0); }
  } unlimit;
  const QSize size(1600, 800);  // large: each picture takes a while
  m_session.SetThumbnailSize(size);
  // the turn of the event loop each picture came in
  std::vector<int> came(size_t(count), -1);
  QElapsedTimer waited;
  waited.start();
  for (int turn = 0; waited.elapsed() < 30000 && std::count(came.begin(), came.end(), -1) > 0; ++turn) {
    QCoreApplication::processEvents();
    for (int i = 0; i < count; ++i)
      if (came[size_t(i)] < 0 && m_session.Thumbnails()[size_t(i)].size() == size) came[size_t(i)] = turn;
  }
  ASSERT_EQ(std::count(came.begin(), came.end(), -1), 0) << "not every picture came";
  const int lastInView = *std::max_element(came.end() - 3, came.end());
  const int firstOutOfView = *std::min_element(came.begin(), came.end() - 3);
  EXPECT_LE(lastInView, firstOutOfView) << "a cell out of view was drawn before the cells in view";
}

// The order button follows the page count against the fewest pages that may be ordered.
TEST_F(EditSessionTest, OrderButtonFollowsThePageCount) {
  ac::EditorState& editor = ac::test::EditorOf(m_session);
  ASSERT_EQ(ac::test::OpenAlbumFile(editor, ac::test::CopyOfOpenBook(editor), FixturePath("album/full.xml"), m_folders, m_load), 1);
  struct Case {
    std::uint32_t pageMin;
    bool enabled;
  };
  const int pages = editor.GetPageCount();
  for (const Case c : {Case{std::uint32_t(pages), true}, Case{std::uint32_t(pages + 1), false}}) {
    ac::SessionSetUp::BookParams(ac::test::EditorOf(m_session)).m_dwPageMin = c.pageMin;
    m_canvas.orderButton.reset();
    m_session.UpdatePageInfo();
    ASSERT_TRUE(m_canvas.orderButton.has_value());
    EXPECT_EQ(*m_canvas.orderButton, c.enabled) << c.pageMin;
  }
}

// What the session asks of the main window around it: the tool bar's
// buttons follow the undo lists and the modified flag, the open command runs
// the window's Load flow, the order command asks the order button first, the
// page column widens on request. Without a main window none of it is asked
// and the order command does nothing.
TEST_F(EditSessionTest, MainWindowHearsTheToolBarAndPaneCalls) {
  ac::EditorState& editor = ac::test::EditorOf(m_session);
  ASSERT_EQ(ac::test::OpenAlbumFile(editor, ac::test::CopyOfOpenBook(editor), FixturePath("album/full.xml"), m_folders, m_load), 1);
  CCartItem* spread = editor.Pages()[2].get();
  ASSERT_EQ(editor.OnUserSelectPage(spread), 0);
  m_prompter.Clear();
  ac::test::RecordingMainWindow window;
  m_session.SetMainWindow(&window);

  m_session.Placer().DropFiles({FixturePath(QStringLiteral("drops/rgb.jpg"))}, std::nullopt);
  ASSERT_TRUE(editor.CanUndo());
  EXPECT_EQ(window.undoRedo, std::pair(true, false));
  EXPECT_EQ(window.save, true);
  EXPECT_TRUE(m_session.OnEditCommand(ac::kCmdUndo));
  EXPECT_EQ(window.undoRedo, std::pair(false, true));

  // Ctrl+O: the window's Load flow, not the session's own open road (which would ask for a file)
  EXPECT_TRUE(m_session.OnEditCommand(ac::kCmdOpen));
  EXPECT_EQ(window.opens, 1);
  EXPECT_TRUE(m_prompter.FileRequests().empty());

  // Ctrl+M while the order button is disabled: the user is told why, nothing is ordered
  window.orderEnabled = false;
  EXPECT_TRUE(m_session.OnEditCommand(ac::kCmdOrder));
  EXPECT_EQ(window.orderAsks, 1);
  ASSERT_EQ(m_prompter.Messages().size(), 1u);
  EXPECT_EQ(m_prompter.Messages()[0].text, LoadFormatString(334));

  m_session.ShowPagePanel(true);
  EXPECT_EQ(window.pagePanel, true);
  m_session.ShowPagePanel(false);
  EXPECT_EQ(window.pagePanel, false);

  // gone: nothing is asked and the order command is not carried out
  m_session.SetMainWindow(nullptr);
  m_prompter.Clear();
  EXPECT_TRUE(m_session.OnEditCommand(ac::kCmdRedo));
  EXPECT_EQ(window.undoRedo, std::pair(false, true));
  EXPECT_TRUE(m_session.OnEditCommand(ac::kCmdOrder));
  EXPECT_EQ(window.orderAsks, 1);
  EXPECT_TRUE(m_prompter.Messages().empty());
  m_session.ShowPagePanel(true);
  EXPECT_EQ(window.pagePanel, false);
}

}  // namespace
