// The clip-art picker's list without widgets: groups that keep their first
// item and size as items come and go, bookmarks with their duplicates, ticks
// with Shift ranges, names kept below the ClipArts folder, the records handed
// on; and the thumbnail workers against the stand-in: every item reported
// once, on the receiver's thread, and a stop while they run.
#include "panels/ClipListModel.h"
#include "panels/ClipThumbWorkers.h"
#include "platform/Prompter.h"
#include "services/net/Connectivity.h"
#include "services/net/ServiceAddress.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/StandInService.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTest>

#include <map>

namespace {

using ac::ClipListItem;
using ac::ClipListModel;

// Names go through fromLatin1, so they must stay within Latin-1. Type 1 is what Folder's entries
// get, and tests that care about the type pass their own.
ST_XML_FILE File(const char* name, std::uint32_t type = 1) {
  ST_XML_FILE f;
  f.strName = QString::fromLatin1(name);
  f.dwType = type;
  return f;
}

// Returned as a unique_ptr because the catalogue list takes ownership by push_back. An empty file
// list is allowed and gives a category without items.
std::unique_ptr<ST_XML_CLIPART_FOLDER> Folder(const QString& name, std::vector<const char*> files) {
  auto f = std::make_unique<ST_XML_CLIPART_FOLDER>();
  f->strCategory = name;
  for (const char* n : files) f->files.push_back(File(n));
  return f;
}

// After SetUp the model holds 0 lily (the bookmark), 1 rose, 2 lily, 3 tulip, 4 cat, 5 rose. The
// tests address items by these numbers, so a change to the catalogue shifts their expectations.
// lily.png and rose.png each stand twice on purpose, to exercise duplicates.
class ClipList : public ::testing::Test {
protected:
  void SetUp() override {
    m_model.m_strClipFolder = m_folder.Path();
    m_model.m_strBaseUrl = QStringLiteral("http://127.0.0.1:1/clip");
    ClipArtFolderList catalogue;
    catalogue.push_back(Folder(QStringLiteral("お気に入り"), {}));
    catalogue.push_back(Folder(QStringLiteral("花"), {"rose.png", "lily.png", "tulip.png"}));
    catalogue.push_back(Folder(QStringLiteral("空"), {}));
    catalogue.push_back(Folder(QStringLiteral("動物"), {"cat.png", "rose.png"}));
    // The bookmark group is filled from this list, not from the catalogue, whose folder of the
    // same name is empty.
    m_model.SetBookmarkClipArtList({File("lily.png")});
    m_model.SetClipArtFileInfo(catalogue);
  }
  QStringList Names() const {
    QStringList n;
    for (const ClipListItem& i : m_model.Items()) n << i.name;
    return n;
  }
  // first item and count of each group, in group order
  std::vector<std::pair<int, int>> Layout() const {
    std::vector<std::pair<int, int>> l;
    for (const ac::ClipListGroup& g : m_model.Groups()) l.emplace_back(g.first, g.count);
    return l;
  }

  ac::test::TempFolder m_folder;
  ClipListModel m_model;
};

TEST_F(ClipList, GroupsKnowTheirFirstItemAndSize) {
  EXPECT_EQ(Names(), (QStringList{"lily.png", "rose.png", "lily.png", "tulip.png", "cat.png", "rose.png"}));
  ASSERT_EQ(m_model.Groups().size(), 4u);
  EXPECT_EQ(m_model.Groups()[0].header, QStringLiteral("お気に入り(1)"));
  EXPECT_EQ(m_model.Groups()[1].header, QStringLiteral("花(3)"));
  EXPECT_EQ(m_model.Groups()[2].header, QStringLiteral("空(0)"));
  // An empty group has -1 as its first item and takes up no place in the numbering: the last group
  // starts at 1 + 3 = 4, as if the empty one were not there.
  EXPECT_EQ(Layout(), (std::vector<std::pair<int, int>>{{0, 1}, {1, 3}, {-1, 0}, {4, 2}}));
  // Items of a bookmarked name are starred wherever they stand.
  EXPECT_TRUE(m_model.IsBookmarked(2));
  EXPECT_FALSE(m_model.IsBookmarked(1));
  // Deleting moves the later groups' first items.
  ASSERT_TRUE(m_model.RemoveItem(1));
  // Taking out rose.png at 1 shrinks its own group from 3 to 2, whose first item stays 1, while
  // the last group moves from 4 to 3. The empty group keeps -1 and is not shifted down to -2.
  EXPECT_EQ(Layout(), (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {-1, 0}, {3, 2}}));
  ASSERT_TRUE(m_model.RemoveItem(0));
  // Removing the only bookmark turns its group into an empty one with -1, and the two filled
  // groups behind it each move down by one.
  EXPECT_EQ(Layout(), (std::vector<std::pair<int, int>>{{-1, 0}, {0, 2}, {-1, 0}, {2, 2}}));
  EXPECT_FALSE(m_model.RemoveItem(99));
  // Compared by address: the lookup hands back a pointer to the group inside the model's own list,
  // not to a copy.
  EXPECT_EQ(m_model.GroupByCategory(QStringLiteral("動物")), &m_model.Groups()[3]);
  EXPECT_EQ(m_model.GroupByCategory(QStringLiteral("海")), nullptr);
  // Only the last bracket, the count, is cut from a header, so a category name may hold brackets
  // itself. A text without a count gives an empty string.
  EXPECT_EQ(ClipListModel::CategoryOf(QStringLiteral("a(b)(3)")), QStringLiteral("a(b)"));
  EXPECT_EQ(ClipListModel::CategoryOf(QStringLiteral("plain")), QString());
}

TEST_F(ClipList, BookmarksCopyToTheTopAndStarEveryDuplicate) {
  // rose.png stands twice; bookmark the second one.
  ASSERT_TRUE(m_model.AddBookmarkItem(5));
  EXPECT_EQ(Names().first(), QStringLiteral("rose.png"));
  EXPECT_EQ(m_model.GetBookmarkCount(), 2);
  EXPECT_EQ(m_model.Groups()[0].header, QStringLiteral("お気に入り(2)"));
  // The copy is inserted at 0 and the original stays, so the bookmark group grows to 2 and the
  // later filled groups move up by one: 1 to 2 and 4 to 5. The rose.png that was item 5 is now
  // item 6.
  EXPECT_EQ(Layout(), (std::vector<std::pair<int, int>>{{0, 2}, {2, 3}, {-1, 0}, {5, 2}}));
  for (int i = 0; i < int(m_model.Items().size()); ++i)
    if (m_model.Items()[size_t(i)].name == QStringLiteral("rose.png")) {
      // The star follows the name, so it shows on all three: the copy at 0 and the catalogue's
      // items at 2 and 6.
      EXPECT_TRUE(m_model.IsBookmarked(i)) << i;
    }
  const ClipDataList marks = m_model.BookmarkRecords();
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(FixedToString(marks[0]->szFileName), QStringLiteral("rose.png"));
  // The newest bookmark comes first, so the older lily.png follows rose.png.
  EXPECT_EQ(FixedToString(marks[1]->szFileName), QStringLiteral("lily.png"));
  // Released from the catalogue's copy: the bookmark copy goes, every star too.
  ASSERT_TRUE(m_model.ReleaseBookmarkItem(6));
  EXPECT_EQ(m_model.GetBookmarkCount(), 1);
  EXPECT_EQ(Names().first(), QStringLiteral("lily.png"));
  for (int i = 0; i < int(m_model.Items().size()); ++i)
    if (m_model.Items()[size_t(i)].name == QStringLiteral("rose.png")) {
      EXPECT_FALSE(m_model.IsBookmarked(i)) << i;
    }
  EXPECT_FALSE(m_model.AddBookmarkItem(-1));
}

// Each expectation builds on the ticks and the anchor left by the clicks before it, so the order
// of the clicks matters.
TEST_F(ClipList, TicksAndShiftRanges) {
  m_model.Click(4, true);  // Shift without an anchor: a plain tick
  EXPECT_EQ(m_model.TickCount(), 1);
  EXPECT_EQ(m_model.ShiftAnchor(), 4);
  m_model.Click(1, false);
  EXPECT_EQ(m_model.ShiftAnchor(), 1);
  m_model.Click(4, true);  // 1..4, 4 already ticked: counted once
  EXPECT_EQ(m_model.TickCount(), 4);
  EXPECT_EQ(m_model.ShiftAnchor(), 1);
  std::vector<int> ticked;
  std::uint32_t type = 0;
  QString path;
  // The walk starts at -1 and passes back the last index found. It ends when the call returns -1.
  for (int i = m_model.GetNextCheckedItem(-1, &type, &path); i >= 0; i = m_model.GetNextCheckedItem(i, &type, &path))
    ticked.push_back(i);
  EXPECT_EQ(ticked, (std::vector<int>{1, 2, 3, 4}));
  // The final call, which finds nothing, must leave the path as it was: it still names item 4, the
  // last one ticked.
  EXPECT_EQ(path, m_folder.File("cat.png"));
  m_model.Click(2, false);  // untick: the anchor goes
  EXPECT_EQ(m_model.TickCount(), 3);
  EXPECT_EQ(m_model.ShiftAnchor(), -1);
  // A bookmark copy inserted at the top moves the anchor with its item.
  m_model.Click(3, false);
  // Item 3 was still ticked from the range, so the first click unticked it and this one ticks it
  // again.
  m_model.Click(3, false);
  m_model.Click(5, false);
  ASSERT_TRUE(m_model.AddBookmarkItem(5));
  // The anchor was item 5, and the copy inserted at 0 pushes that item to 6.
  EXPECT_EQ(m_model.ShiftAnchor(), 6);
  // Compared with the model's own count rather than a number, so it holds whether or not the new
  // copy is ticked.
  EXPECT_EQ(m_model.CheckedRecords().size(), size_t(m_model.TickCount()));
  m_model.ClearCheckedItems();
  EXPECT_EQ(m_model.TickCount(), 0);
  EXPECT_EQ(m_model.GetNextCheckedItem(-1, nullptr, nullptr), -1);
}

TEST_F(ClipList, CatalogueNamesStayBelowTheClipArtsFolder) {
  ClipListModel model;
  model.m_strClipFolder = m_folder.Path();
  model.m_strBaseUrl = QStringLiteral("http://127.0.0.1:1/clip");
  ClipArtFolderList catalogue;
  // Any name with a slash is dropped, even a/b.png, which would stay inside the folder, and so is
  // the empty one. One of the five is left.
  catalogue.push_back(Folder(QStringLiteral("x"), {"../escape.png", "/etc/passwd", "a/b.png", "ok name#1.png", ""}));
  model.SetClipArtFileInfo(catalogue);
  ASSERT_EQ(model.Items().size(), 1u);
  EXPECT_EQ(model.Items()[0].localPath, m_folder.File("ok name#1.png"));
  // The local file keeps the name as written, but the address must encode it: a bare # would begin
  // a fragment and cut the name short.
  EXPECT_EQ(model.Items()[0].url, QStringLiteral("http://127.0.0.1:1/clip/Image/ok%20name%231.png"));
}

TEST(ClipListUsedInBook, RecentGroupAndItsRecords) {
  ac::test::TempFolder folder;
  ClipListModel model(true);
  model.m_strClipFolder = folder.Path();
  // The repeated a.png is kept, so the group counts 3 and not 2.
  model.SetRecentlyClipArtList({File("a.png", 2), File("b.png", 3), File("a.png", 2)});
  ASSERT_EQ(model.Items().size(), 3u);
  EXPECT_EQ(model.Groups()[0].header, QStringLiteral("このブックに使ったスタンプ(3)"));
  // The used-in-book flag is added to the file's own type, so code that reads the type has to mask
  // it out.
  EXPECT_EQ(model.Items()[0].type, 2u | ac::kClipUsedInBook);
  EXPECT_TRUE(model.AddBookmarkItem(0));  // no bookmarks here: nothing happens
  EXPECT_EQ(model.Items().size(), 3u);
  EXPECT_EQ(model.GetBookmarkCount(), 1);
  ClipDataList chosen;
  auto c = std::make_unique<ST_CLIP_DATA>();
  CopyToFixed(c->szFileName, QStringLiteral("new.png"));
  chosen.push_back(std::move(c));
  const ClipDataList records = model.RecentRecords(chosen);
  QStringList names;
  for (const auto& r : records) names << FixedToString(r->szFileName);
  // The new choice goes in front of the existing records, and the duplicate a.png stays in its
  // place.
  EXPECT_EQ(names, (QStringList{"new.png", "a.png", "b.png", "a.png"}));
}

// ---- the workers --------------------------------------------------------------------------

QByteArray Png(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  // The thumbnail test looks for this red value of 200 again.
  img.fill(QColor(200, 30, 30));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "PNG");
  return bytes;
}

class ClipWorkers : public ::testing::Test {
protected:
  void SetUp() override {
    ac::SetPrompter(&m_prompter);
    for (int i = 0; i < kItems; ++i)
      ASSERT_TRUE(ac::test::WriteFile(m_service.File(QStringLiteral("clip/Image/c%1.png").arg(i)), Png(40 + i, 60)));
    ASSERT_TRUE(m_standin.Start());
    ac::SetServiceBase(QString::fromStdString(m_standin.BaseUrl()));
    ac::ResetConnectivityState();
    for (int i = 0; i < kItems; ++i) {
      ac::ClipThumbJob job;
      job.index = i;
      job.localPath = m_local.File(QStringLiteral("c%1.png").arg(i));
      job.url = QString::fromStdString(m_standin.BaseUrl()) + QStringLiteral("/clip/Image/c%1.png").arg(i);
      m_jobs.push_back(job);
    }
  }
  // The prompter is a member of the fixture, so the global pointer must be cleared before it is
  // destroyed.
  void TearDown() override { ac::SetPrompter(nullptr); }

  static constexpr int kItems = 24;
  ac::ScriptedPrompter m_prompter;
  ac::test::TempFolder m_service;
  ac::test::TempFolder m_local;
  // Built from m_service's path, so it must be declared after that folder. Members are destroyed
  // in reverse order, so the folder also outlives the service that reads it.
  ac::standin::StandInService m_standin{m_service.Path().toStdString()};
  std::vector<ac::ClipThumbJob> m_jobs;
  QObject m_receiver;
};

TEST_F(ClipWorkers, EveryItemIsReportedOnceOnTheReceiversThread) {
  // One item the service does not have.
  m_jobs[5].url += QStringLiteral("-missing");
  // Counting by index shows both kinds of error: a lost report makes the map smaller, a repeated
  // one raises a count to 2.
  std::map<int, int> reports;
  std::map<int, bool> pictures;
  bool done = false;
  bool offThread = false;
  ac::ClipThumbWorkers workers;
  workers.Start(
      m_jobs, 4, &m_receiver,
      [&](int index, const QImage& thumb) {
        // Accumulated with |= so that one report on a wrong thread is not covered up by later good
        // ones.
        offThread |= QThread::currentThread() != m_receiver.thread();
        ++reports[index];
        pictures[index] = !thumb.isNull();
      },
      [&] { done = true; });
  // The reports arrive through this thread's event loop, so the wait has to process events instead
  // of sleeping. The limit keeps a lost completion from hanging the test.
  QElapsedTimer timer;
  timer.start();
  while (!done && timer.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_TRUE(done);
  EXPECT_FALSE(offThread);
  ASSERT_EQ(reports.size(), size_t(kItems));
  for (const auto& [index, count] : reports) EXPECT_EQ(count, 1) << index;
  for (int i = 0; i < kItems; ++i) EXPECT_EQ(pictures[i], i != 5) << i;
  // One request for each item, the missing one included: a failed fetch is not repeated within a
  // run.
  EXPECT_EQ(m_standin.Requests().size(), size_t(kItems));
  // The thumbnail keeps the picture's shape inside the cell.
  const QImage thumb = ac::MakeClipThumbnail(m_local.File("c0.png"));
  EXPECT_EQ(thumb.size(), ac::kClipThumbSize);
  EXPECT_EQ(thumb.pixelColor(35, 45).red(), 200);
  // c0.png is 40 x 60, higher than it is wide, so the cell's left edge stays transparent while x =
  // 35 falls on the picture.
  EXPECT_EQ(thumb.pixelColor(1, 45).alpha(), 0);
  // A second run finds every file on disk and fetches nothing.
  m_standin.ClearRequests();
  // Must be reset before the second start, or the loop below would end at once. The timer runs on,
  // so both runs share the 60 seconds.
  done = false;
  workers.Start(m_jobs, 4, &m_receiver, [](int, const QImage&) {}, [&] { done = true; });
  while (!done && timer.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_TRUE(done);
  EXPECT_EQ(m_standin.Requests().size(), 1u);  // only the missing one is asked again
}

TEST_F(ClipWorkers, StopWhileRunningEndsAtOnceAndDropsLateReports) {
  ac::standin::Failure slow;
  // Far longer than the 300 ms wait below, so no transfer can have finished when Stop is called.
  slow.delayMs = 3000;
  for (int i = 0; i < kItems; ++i) m_standin.Script("/clip/Image/c" + std::to_string(i) + ".png", slow);
  int reports = 0;
  bool done = false;
  ac::ClipThumbWorkers workers;
  workers.Start(m_jobs, 4, &m_receiver, [&](int, const QImage&) { ++reports; }, [&] { done = true; });
  QTest::qWait(300);
  QElapsedTimer timer;
  timer.start();
  workers.Stop();
  // About 2700 ms of each delay are still left at this point, so a Stop that waited for the
  // answers would go over the limit.
  EXPECT_LT(timer.elapsed(), 2500);  // the transfers were cut, not waited for
  EXPECT_FALSE(workers.IsRunning());
  // Gives any report still queued for the receiver its chance to arrive, so that the zero below
  // means it was dropped and not merely undelivered.
  QCoreApplication::processEvents();
  QTest::qWait(100);
  EXPECT_EQ(reports, 0);
  // A stopped run does not call the completion either, so callers cannot wait for it after Stop.
  EXPECT_FALSE(done);
  // Nothing half-fetched is left in the folder.
  for (int i = 0; i < kItems; ++i) EXPECT_FALSE(QFile::exists(m_local.File(QStringLiteral("c%1.png").arg(i)))) << i;
}

}  // namespace
