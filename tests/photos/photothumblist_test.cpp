// The picker list's contents without widgets: ticks, Shift runs and the
// marquee, sorts keeping ticks, cell geometry and scrolling, tips and
// titles, server items whose names come from outside; the chosen-photo
// strip and the apply road (limits, order, offline, download failures).
#include "photos/ChosenStrip.h"
#include "photos/PhotoList.h"
#include "photos/ThumbList.h"
#include "photos/ThumbnailEngine.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "services/net/DownloadQueue.h"
#include "tests/photos/FakeDownloads.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

using namespace ac;
using namespace ac::test;

namespace {

// Builds a local item straight from a name, with no file behind the path, so a list test needs
// nothing on disk. Title and file name are the same text; the date matters to sorting and tips.
CPhotoItem photo(const QString& name, int64_t date = 0) {
  CPhotoItem item;
  item.Init("/photos/" + name, name, CPhotoItem::kLocal);
  item.m_szTitle = name;
  item.m_tDate = date;
  return item;
}

// The dates start at 1000 and rise with the index, so below ten items index order, name order and
// date order all agree.
std::vector<CPhotoItem> photos(int n) {
  std::vector<CPhotoItem> items;
  for (int i = 0; i < n; ++i) items.push_back(photo(QStringLiteral("p%1.jpg").arg(i), 1000 + i));
  return items;
}

std::vector<int> ticked(const CThumbList& list) { return list.TickedIndices(); }

}  // namespace

// Click answers with the indexes whose tick changed, in the order the run visits them, which is
// why the expected vectors are not sorted. TickedIndices, in contrast, gives the whole state in
// ascending order.
TEST(ThumbList, ClickShiftRunsAndMarquee) {
  CThumbList list;
  list.SetItems(photos(8));
  // A plain click ticks and remembers; Shift ticks the run after it, either way.
  EXPECT_EQ(list.Click(2, false), std::vector<int>{2});
  EXPECT_EQ(list.LastClicked(), 2);
  list.Click(4, false);  // ticked already before the run
  EXPECT_EQ(list.LastClicked(), 4);
  // The run starts beside the remembered click: from 4 to 6 it ticks 5 and 6. The remembered index
  // stays 4, so the next Shift click on 1 runs backwards from 4 over 3, 2 and 1, and 2 goes
  // unreported because it was ticked before.
  EXPECT_EQ(list.Click(6, true), (std::vector<int>{5, 6}));
  EXPECT_EQ(list.LastClicked(), 4);
  EXPECT_EQ(list.Click(1, true), (std::vector<int>{3, 1}));  // 2 and 4 stay ticked, not reported
  EXPECT_EQ(ticked(list), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  // Unticking forgets the last click: Shift then toggles like a plain click.
  EXPECT_EQ(list.Click(4, false), std::vector<int>{4});
  // -1 means no click is remembered. Without a starting point the Shift click on 7 changes 7
  // alone, although 5 and 6 lie in between.
  EXPECT_EQ(list.LastClicked(), -1);
  EXPECT_EQ(list.Click(7, true), std::vector<int>{7});
  EXPECT_TRUE(list.IsTicked(7));
  // The marquee toggles every photo inside.
  EXPECT_EQ(list.ToggleMany({6, 7, 0}), (std::vector<int>{6, 7, 0}));
  // Before the marquee 1, 2, 3, 5, 6 and 7 were ticked. Toggling 6, 7 and 0 takes the first two
  // away and adds 0.
  EXPECT_EQ(ticked(list), (std::vector<int>{0, 1, 2, 3, 5}));
  list.DeselectAll();
  EXPECT_TRUE(ticked(list).empty());
}

// Flags and state are set on the items before SetItems hands them to the list. Item 1 is a folder,
// item 2 an unusable photo, and 0 and 3 remain as ordinary photos on either side of them.
TEST(ThumbList, FoldersAndUnusablePhotosAreNeverTicked) {
  CThumbList list;
  std::vector<CPhotoItem> items = photos(4);
  items[1].m_dwFlags = CPhotoItem::kFolder;
  items[2].m_nState = CPhotoItem::kStateUnusable;
  list.SetItems(items);
  // An empty answer means no tick changed, so a click on a folder or an unusable photo leaves
  // nothing to report.
  EXPECT_TRUE(list.Click(1, false).empty());
  EXPECT_TRUE(list.Click(2, false).empty());
  list.Click(0, false);
  EXPECT_EQ(list.Click(3, true), std::vector<int>{3});  // the run skips folder and broken photo
  // SelectAll reports every item but ticks only photos.
  EXPECT_EQ(list.SelectAll().size(), 4u);
  // Four indexes were reported but two ticks exist: a caller of SelectAll must ask the list what
  // is ticked and not count the answer.
  EXPECT_EQ(ticked(list), (std::vector<int>{0, 3}));
  // A photo found unreadable after it was ticked loses its tick.
  list.ThumbnailFailed(3);
  // A failed thumbnail changes both the tick and the state, so the photo cannot stay chosen once
  // it is known to be unusable.
  EXPECT_FALSE(list.IsTicked(3));
  EXPECT_EQ(list.Item(3).m_nState, CPhotoItem::kStateUnusable);
  // A folder has no thumbnail of its own: "failed" makes it ready.
  list.ThumbnailFailed(1);
  EXPECT_EQ(list.Item(1).m_nState, CPhotoItem::kStateReady);
}

// Ticks belong to photos, not to positions, so a sort has to carry both the ticks and the
// remembered click to the new indexes. Here b.jpg moves from 0 to 2 by name and back to 0 by date.
TEST(ThumbList, SortKeepsTicksWithTheirPhotos) {
  CThumbList list;
  list.SetItems({photo("b.jpg", 30), photo("a10.jpg", 10), photo("a9.jpg", 20)});
  list.Click(0, false);  // b.jpg
  // Natural order compares digit runs as numbers, so a9 comes before a10; a plain text comparison
  // would put a10 first.
  list.Sort(kSortNameAscending);
  ASSERT_EQ(list.Item(0).m_szFileName, "a9.jpg");  // natural order
  EXPECT_EQ(list.Item(1).m_szFileName, "a10.jpg");
  EXPECT_EQ(ticked(list), std::vector<int>{2});
  // The remembered click moved along with b.jpg. Had it stayed 0, the next Shift run would start
  // at a9.jpg.
  EXPECT_EQ(list.LastClicked(), 2);
  // Newest first: b.jpg has date 30, a9.jpg 20 and a10.jpg 10.
  list.Sort(kSortDateDescending);
  EXPECT_EQ(list.Item(0).m_szFileName, "b.jpg");
  EXPECT_EQ(ticked(list), std::vector<int>{0});
  // A single item is left alone.
  CThumbList one;
  one.SetItems({photo("x.jpg")});
  one.Sort(kSortNameDescending);
  EXPECT_EQ(one.Count(), 1);
}

// Spacing is the step from one cell to the next, gaps included. A local cell is 112 x 120 inside a
// step of 122 x 140 and begins 10 pixels right of and below the step's corner.
TEST(ThumbList, CellsHitTestsAndScrolling) {
  const QSize local = ThumbSpacing(ThumbListKind::Local);
  EXPECT_EQ(local, QSize(122, 140));
  EXPECT_EQ(ThumbSpacing(ThumbListKind::FreeMaterial), QSize(132, 140));
  // 500 / 122 gives 4 whole columns. A width of 50 would give 0, so the result is raised to 1,
  // without which a row could not be computed from an index.
  EXPECT_EQ(CThumbList::Columns(500, local), 4);
  EXPECT_EQ(CThumbList::Columns(50, local), 1);
  // Index 5 in 4 columns is column 1, row 1, so its corner is at 122 + 10 and 140 + 10.
  EXPECT_EQ(CThumbList::CellRect(5, 4, local), QRect(122 + 10, 140 + 10, 112, 120));
  // The cell found starts at (132, 150), so (135, 155) is inside it while (125, 145) falls in the
  // gap. With 5 items the last index is 4, and the same point then hits nothing.
  EXPECT_EQ(CThumbList::HitTest(QPoint(135, 155), 10, 4, local), 5);
  EXPECT_EQ(CThumbList::HitTest(QPoint(125, 145), 10, 4, local), -1);  // the gap before the cell
  EXPECT_EQ(CThumbList::HitTest(QPoint(135, 155), 5, 4, local), -1);   // past the last item
  // A marquee dragged up and to the left has its corners swapped; it must still cover 10 to 100
  // both ways and find cell 0.
  EXPECT_EQ(CThumbList::ItemsIn(QRect(QPoint(100, 100), QPoint(10, 10)), 10, 4, local), std::vector<int>{0});
  // Touching a cell is enough. Columns begin at x = 10, 132 and 254, so a marquee 260 wide takes
  // in a sliver of the third; rows begin at y = 10 and 150, so a height of 200 reaches two.
  EXPECT_EQ(CThumbList::ItemsIn(QRect(0, 0, 260, 200), 10, 4, local), (std::vector<int>{0, 1, 2, 4, 5, 6}));

  // 4 columns of 140 pixel rows; a row below the client comes to its top.
  struct Case {
    // The list has 40 items in a client 500 wide. Index 8 is in row 2, whose top is 2 * 140 = 280;
    // a client 300 high shows just 20 pixels of it, so it counts as not visible. The delta is
    // relative to the current scroll and becomes 0 once that is 280.
    int index, height, scroll, delta;
  } cases[] = {
      {0, 300, 0, 0},           // visible
      {8, 300, 0, 280},         // row 2
      {8, 300, 280, 0},         // row 2 at the top already
      {30, 0, 0, 0},            // empty client area
      {99, 300, 0, 0},          // outside the list
      {-1, 300, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CThumbList::ScrollDelta(c.index, 40, 500, c.height, c.scroll, local), c.delta) << c.index << " " << c.scroll;
}

TEST(ThumbList, TipsAndTitles) {
  CThumbList local;
  CPhotoItem p = photo("beach.jpg", QDateTime(QDate(2024, 7, 1), QTime(12, 0)).toSecsSinceEpoch());
  p.m_nWidth = 4000;
  p.m_nHeight = 3000;
  // The warning needs both a use count and a tick: the same item does not warn until it is clicked
  // below.
  p.m_nUseCount = 1;
  local.SetItems({p});
  EXPECT_EQ(local.TipText(0), "beach.jpg\n2024-07-01\n4000 x 3000");
  EXPECT_FALSE(local.TitleWarns(0));  // used, but not ticked
  local.Click(0, false);
  EXPECT_TRUE(local.TitleWarns(0));

  DownloadDataList records;
  for (const char* title : {"", "花", ""}) {
    auto r = std::make_unique<ST_XML_DOWNLOADDATA>();
    // The size is read before the record is added, so the files are named m0, m1 and m2.
    r->strFileName = QStringLiteral("m%1.jpg").arg(records.size());
    r->strLabel = QString::fromUtf8(title);
    records.push_back(std::move(r));
  }
  CThumbList materials(ThumbListKind::FreeMaterial);
  materials.SetItems(FreeMaterialItems(records, "http://127.0.0.1:1/img", "/cache/fgimage"));
  ASSERT_EQ(materials.Count(), 3);
  EXPECT_EQ(materials.DisplayTitle(0), LoadFormatString(122, 0));
  // The number in the substitute title is the item's index: the last one reads lumo_002 although
  // it is the second without a label.
  EXPECT_EQ(materials.DisplayTitle(0), "lumo_000");
  EXPECT_EQ(materials.DisplayTitle(1), QString::fromUtf8("花"));
  EXPECT_EQ(materials.DisplayTitle(2), "lumo_002");
  EXPECT_EQ(materials.TipText(1), QString::fromUtf8("花"));
  // The tip does not borrow the substitute title; an item without a label has no tip.
  EXPECT_TRUE(materials.TipText(0).isEmpty());
  // The thumbnail's name is the record's name with "thum_" in front, both in the cache and on the
  // server. The server path gains "/fgimage/", while the cache folder is taken as passed.
  EXPECT_EQ(materials.Item(0).m_szFilePath, "/cache/fgimage/thum_m0.jpg");
  EXPECT_EQ(materials.Item(0).m_szServerURL, "http://127.0.0.1:1/img/fgimage/thum_m0.jpg");
  // Jobs keep the items' order, so an index reported for a job is the index of its item.
  const std::vector<ThumbJob> jobs = materials.Jobs();
  EXPECT_EQ(jobs[0].url, materials.Item(0).m_szServerURL);
}

TEST(ThumbList, HostileServerNamesStayInTheirFolders) {
  TempFolder dir;
  DownloadDataList records;
  // One of six names survives. A separator is enough for refusal, with or without "..", and so are
  // a backslash and a control character. Refused records are left out, not renamed.
  for (const char* name : {"ok.jpg", "../../etc/passwd", "a/../../x.jpg", "..\\evil.jpg", "sub/x.jpg", "\x01.jpg"}) {
    auto r = std::make_unique<ST_XML_DOWNLOADDATA>();
    r->strFileName = QString::fromUtf8(name);
    records.push_back(std::move(r));
  }
  const std::vector<CPhotoItem> materials = FreeMaterialItems(records, "http://127.0.0.1:1", dir.File("fg"));
  ASSERT_EQ(materials.size(), 1u);
  EXPECT_EQ(materials[0].m_szFileName, "thum_ok.jpg");

  AlbumDataList albums;
  auto album = std::make_unique<ST_XML_ALBUMDATA>();
  album->bMyAlbum = 1;
  album->strFolderName = QString::fromUtf8("旅行");
  album->nSharedChk = 1;
  // The tail of each address could become a local file name: a bare "..", its percent-encoded
  // form, backslashes, and dots inside a query. The checks below hold for every entry that gets
  // listed, whichever those are.
  for (const char* url : {"http://127.0.0.1:1/a/b.jpg", "http://127.0.0.1:1/a/..", "http://127.0.0.1:1/a/%2e%2e",
                          "http://127.0.0.1:1/a/x\\..\\..\\y.jpg", "http://127.0.0.1:1/a/c.jpg?x=../../z"}) {
    auto image = std::make_unique<ST_XML_ALBUMIMAGE>();
    image->strSrc = QString::fromUtf8(url);
    album->images.push_back(std::move(image));
  }
  albums.push_back(std::move(album));
  auto other = std::make_unique<ST_XML_ALBUMDATA>();
  other->bMyAlbum = 0;  // not the member's own kind: not listed
  other->strFolderName = "other";
  albums.push_back(std::move(other));

  const std::vector<CPhotoItem> folders = SharedAlbumFolderItems(albums, dir.Path());
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(folders[0].m_dwFlags, CPhotoItem::kFolder | CPhotoItem::kSharedFolder);
  // The folder on disk is numbered, so the album's name, which comes from the server, is not part
  // of the path. Listing the albums also creates the folder.
  EXPECT_EQ(folders[0].m_szFilePath, dir.File("MyAlbum/0000"));
  EXPECT_TRUE(QFileInfo(folders[0].m_szFilePath).isDir());

  const auto opened = SharedAlbumPhotoItems(albums, QString::fromUtf8("旅行"), dir.Path(), kSortNameAscending);
  ASSERT_TRUE(opened.has_value());
  // Entry 0 leads back up and stands ahead of the sorted photos. Requiring a second entry keeps
  // the loop below from passing over an empty range.
  ASSERT_GE(opened->size(), 2u);
  EXPECT_EQ((*opened)[0].m_dwFlags, CPhotoItem::kFolder | CPhotoItem::kUpEntry);
  EXPECT_EQ((*opened)[0].m_szTitle, LoadFormatString(385));
  for (size_t i = 1; i < opened->size(); ++i) {
    const QString path = (*opened)[i].m_szFilePath;
    EXPECT_TRUE(path.startsWith(dir.File("MyAlbum/0000/"))) << qPrintable(path);
    EXPECT_FALSE(path.contains("..")) << qPrintable(path);
  }
  // The album exists in the data but is of the kind that is not listed, so opening it by name
  // gives no value, which differs from an album without photos.
  EXPECT_FALSE(SharedAlbumPhotoItems(albums, "other", dir.Path(), 0).has_value());
}

TEST(ThumbList, AlbumCoverTakesTheFirstTwoCachedPhotos) {
  TempFolder dir;
  AlbumDataList albums;
  auto album = std::make_unique<ST_XML_ALBUMDATA>();
  album->bMyAlbum = 1;
  album->strFolderName = "A";
  for (const char* name : {"c.jpg", "a.jpg", "b.jpg"}) {
    auto image = std::make_unique<ST_XML_ALBUMIMAGE>();
    image->strSrc = QStringLiteral("http://127.0.0.1:1/x/") + name;
    album->images.push_back(std::move(image));
  }
  albums.push_back(std::move(album));
  // Called for its side effect: it creates MyAlbum/0000, and QImage::save does not create folders.
  SharedAlbumFolderItems(albums, dir.Path());
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(Qt::red);
  for (const char* name : {"c.jpg", "b.jpg"}) ASSERT_TRUE(img.save(dir.File(QStringLiteral("MyAlbum/0000/") + name), "JPEG"));
  // By name the order is a, b, c. The first has no file on disk, so the cover passes over it and
  // takes the next two.
  const std::vector<QString> files = SharedAlbumCoverFiles(albums, "A", dir.Path(), kSortNameAscending);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_TRUE(files[0].endsWith("b.jpg"));  // a.jpg is not cached
  EXPECT_TRUE(files[1].endsWith("c.jpg"));
}

// ---- the chosen strip and the apply road ----------------------------------------------------

namespace {

// The prompter is installed globally while a test runs and withdrawn in TearDown, which GoogleTest
// calls before the fixture's members are destroyed, so no pointer to a dead prompter remains.
class PickerApply : public ::testing::Test {
protected:
  void SetUp() override { SetPrompter(&prompter); }
  void TearDown() override { SetPrompter(nullptr); }

  // Writes a real JPEG, because applying the choice copies the source file and the tests check the
  // size of the result.
  CPhotoItem local(const QString& name, int64_t date, int used = 0) {
    QDir().mkpath(dir.File("src"));
    const QString path = dir.File("src/" + name);
    QImage img(16, 12, QImage::Format_RGB32);
    img.fill(Qt::green);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns an item.
    EXPECT_TRUE(img.save(path, "JPEG"));
    CPhotoItem item;
    item.Init(path, name, CPhotoItem::kLocal);
    item.m_szTitle = name;
    item.m_tDate = date;
    item.m_nUseCount = used;
    return item;
  }
  // No file is written here: the photo has a cache path and a server address, and its bytes have
  // to come from the fake downloads.
  CPhotoItem shared(const QString& name) {
    CPhotoItem item;
    item.Init(dir.File("cache/" + name), name, CPhotoItem::kSharedAlbumPhoto);
    item.m_szTitle = name;
    item.m_szServerURL = "http://127.0.0.1:1/album/" + name;
    return item;
  }
  // The context points at the fixture's downloads, so it must not outlive the test. The online
  // flag keeps its default, and the offline cases clear it themselves. Tests that do not deal with
  // the page limit pass -1.
  ApplyContext context(const CChosenStrip& strip, int sortMode, int limit) {
    ApplyContext c;
    c.request.strip = strip.Items();
    c.request.sortMode = sortMode;
    c.request.limit = limit;
    c.request.imagesFolder = dir.File("work/images");
    c.request.materialBaseUrl = "http://127.0.0.1:1/m";
    c.downloads = &downloads;
    return c;
  }
  // Collects questions as well as plain notices, in the order they were shown; the counts in the
  // tests include both.
  QStringList shown() const {
    QStringList out;
    for (const auto& m : prompter.Messages()) out << m.text;
    return out;
  }

  TempFolder dir;
  ScriptedPrompter prompter;
  FakeDownloads downloads;
};

}  // namespace

TEST_F(PickerApply, StripFollowsTicksInArrivalOrder) {
  CChosenStrip strip;
  const CPhotoItem a = local("a.jpg", 3), b = local("b.jpg", 1, 2);  // b: the list's item counted two uses
  // Report answers whether the strip changed, so a repeated tick gives false and the removal of a
  // present photo gives true.
  EXPECT_TRUE(strip.Report(b, true));
  EXPECT_TRUE(strip.Report(a, true));
  EXPECT_FALSE(strip.Report(a, true));  // already there
  ASSERT_EQ(strip.Count(), 2);
  EXPECT_EQ(strip.Items()[0].m_szFileName, "b.jpg");
  EXPECT_EQ(strip.Items()[0].m_nUseCount, 2);
  EXPECT_TRUE(strip.Report(b, false));
  EXPECT_EQ(strip.Count(), 1);
  // Same photo, new state: although it is reported as ticked, the unusable state wins and the
  // entry added earlier is removed.
  CPhotoItem broken = a;
  broken.m_nState = CPhotoItem::kStateUnusable;
  EXPECT_TRUE(strip.Report(broken, true));  // found unreadable: leaves the strip
  EXPECT_EQ(strip.Count(), 0);
  // True while the first number is below the second; at equality it turns false.
  EXPECT_TRUE(CChosenStrip::AllPagesEnabled(0, 1));
  EXPECT_TRUE(CChosenStrip::AllPagesEnabled(2, 3));
  EXPECT_FALSE(CChosenStrip::AllPagesEnabled(3, 3));
}

TEST_F(PickerApply, LimitsAndSortOrderOfTheResult) {
  CChosenStrip strip;
  // The photos arrive as c, a, b, an order that none of the sorts below produces, so a result left
  // in arrival order would fail each case. Names and dates run in opposite directions.
  for (const auto& [name, date] : std::vector<std::pair<QString, int>>{{"c.jpg", 1}, {"a.jpg", 3}, {"b.jpg", 2}})
    strip.Report(local(name, date), true);

  // Over the page limit: text 360 with the limit, nothing copied.
  EXPECT_FALSE(ApplyPickerChoice(context(strip, kSortNameAscending, 2)).has_value());
  EXPECT_EQ(shown(), QStringList{LoadFormatString(360, 2)});
  // The folder may have been created already, but it must then be empty.
  EXPECT_FALSE(QDir(dir.File("work/images")).exists() && !QDir(dir.File("work/images")).isEmpty());

  // The sort chosen in the list is the order the editor receives.
  for (const auto& [mode, expected] :
       std::vector<std::pair<int, QStringList>>{{kSortNameAscending, {"a.jpg", "b.jpg", "c.jpg"}},
                                                {kSortDateDescending, {"a.jpg", "b.jpg", "c.jpg"}},
                                                {kSortDateAscending, {"c.jpg", "b.jpg", "a.jpg"}}}) {
    // Three photos pass a limit of 3: the limit itself is still allowed.
    const auto records = ApplyPickerChoice(context(strip, mode, 3));
    ASSERT_TRUE(records.has_value());
    QStringList order;
    for (const CIMAGE_INFO& r : *records) {
      order << QFileInfo(r.m_strSrcPath).fileName();
      EXPECT_TRUE(QFileInfo(r.m_strDstPath).size() > 0) << qPrintable(r.m_strDstPath);
    }
    EXPECT_EQ(order, expected) << mode;
  }
}

TEST_F(PickerApply, UsedPhotosQuestion) {
  CChosenStrip strip;
  // The last argument is the use count: a.jpg was used once, b.jpg not at all. One used photo in
  // the choice is enough for the question, and its answer has to be queued before the apply runs.
  strip.Report(local("a.jpg", 1, 1), true);
  strip.Report(local("b.jpg", 2), true);
  // No: the used photo is left out.
  prompter.QueueAnswer(IDNO);
  auto records = ApplyPickerChoice(context(strip, kSortNameAscending, -1));
  ASSERT_TRUE(records.has_value());
  ASSERT_EQ(records->size(), 1u);
  EXPECT_TRUE((*records)[0].m_strSrcPath.endsWith("b.jpg"));
  // Every chosen photo used and No: text 182, nothing.
  CChosenStrip used;
  used.Report(local("c.jpg", 1, 1), true);
  // Drops the messages of the first run, so that text 182 can only come from this one.
  prompter.Clear();
  prompter.QueueAnswer(IDNO);
  EXPECT_FALSE(ApplyPickerChoice(context(used, kSortNameAscending, -1)).has_value());
  EXPECT_TRUE(shown().contains(LoadFormatString(182)));
  // Cancel stops quietly.
  prompter.Clear();
  prompter.QueueAnswer(IDCANCEL);
  EXPECT_FALSE(ApplyPickerChoice(context(strip, kSortNameAscending, -1)).has_value());
  // The one message is the question itself; nothing follows a Cancel.
  EXPECT_EQ(shown().size(), 1);
}

TEST_F(PickerApply, ServicePhotosOfflineAndDownloadFailures) {
  CChosenStrip strip;
  strip.Report(shared("s1.jpg"), true);
  // Offline with only service photos: 371; mixed with local ones: 372.
  ApplyContext offline = context(strip, kSortNameAscending, -1);
  offline.online = false;
  EXPECT_FALSE(ApplyPickerChoice(offline).has_value());
  EXPECT_EQ(shown().last(), LoadFormatString(371));
  // The local photo stays in the strip for the rest of the test, so the later runs are mixed ones
  // too.
  strip.Report(local("l.jpg", 1), true);
  offline = context(strip, kSortNameAscending, -1);
  offline.online = false;
  EXPECT_FALSE(ApplyPickerChoice(offline).has_value());
  EXPECT_EQ(shown().last(), LoadFormatString(372));
  // Both refusals came before any download was started.
  EXPECT_EQ(downloads.runs, 0);

  // A failed download run stops the apply.
  downloads.queue.clear();
  downloads.succeed = false;
  EXPECT_FALSE(ApplyPickerChoice(context(strip, kSortNameAscending, -1)).has_value());
  // The run was started once and failed; the local photo does not rescue a partial result, the
  // whole apply gives no value.
  EXPECT_EQ(downloads.runs, 1);

  // Downloaded: the record is marked and its file is in place.
  downloads.queue.clear();
  downloads.succeed = true;
  const auto records = ApplyPickerChoice(context(strip, kSortNameAscending, -1));
  ASSERT_TRUE(records.has_value());
  ASSERT_EQ(records->size(), 2u);
  for (const CIMAGE_INFO& r : *records) {
    EXPECT_GT(QFileInfo(r.m_strDstPath).size(), 0) << qPrintable(r.m_strDstPath);
    // The address tells the service photo from the local one. The flag is tested as a bit because
    // others may be set beside it.
    if (!r.m_strURL.isEmpty()) {
      EXPECT_TRUE(r.m_dwFlags & CIMAGE_INFO::kDownloaded);
      EXPECT_TRUE(r.m_strDstPath.startsWith(dir.File("work/images/")));
    }
  }
}

TEST(MaterialList, LocalCopyOfflineAndAServiceThatIsDown) {
  ScriptedPrompter prompter;
  SetPrompter(&prompter);
  TempFolder dir;
  DownloadDataList list;
  // Offline, the stored file in the folder is the one source, and it does not exist yet.
  EXPECT_FALSE(LoadMaterialList("http://127.0.0.1:9", false, dir.Path(), 1, &list));  // no local copy yet
  ASSERT_TRUE(WriteFile(dir.File("FgDownLoadList.xml"),
                        "<x><Cover><FileName Label='Sky'>a.jpg</FileName><FileName>b.jpg</FileName></Cover></x>"));
  ASSERT_TRUE(LoadMaterialList("http://127.0.0.1:9", false, dir.Path(), 1, &list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->strLabel, "Sky");
  // The list already holds two records, so the call answers false though the file is there. A new
  // attempt needs an empty list, hence the second one below.
  EXPECT_FALSE(LoadMaterialList("http://127.0.0.1:9", false, dir.Path(), 1, &list));  // read once per list
  DownloadDataList fresh;
  // The stored copy is in the folder, yet with an address given and the service not answering it
  // is not used as a fallback. The list stays empty, so it can be passed again below.
  EXPECT_FALSE(LoadMaterialList("http://127.0.0.1:9", true, dir.Path(), 1, &fresh));  // online: the service only
  EXPECT_TRUE(fresh.empty());
  // Online but without the service's address yet (its parameters were not
  // received): the stored copy, and no box about a file of ours.
  prompter.Clear();
  ASSERT_TRUE(LoadMaterialList(QString(), true, dir.Path(), 1, &fresh));
  EXPECT_EQ(fresh.size(), 2u);
  EXPECT_TRUE(prompter.Messages().empty());
  SetPrompter(nullptr);
}
