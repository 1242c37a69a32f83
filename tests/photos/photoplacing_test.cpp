// The selection panel's placing road without widgets: drop points in page
// coordinates, the editor's limits and their texts, the used-photo question,
// service photos offline or failing to download (shown, never placed), the
// slot target's copies, hover texts and hostile material names.
#include "photos/PhotoPlacing.h"
#include "photos/ThumbList.h"

#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "services/net/DownloadQueue.h"
#include "tests/photos/FakeDownloads.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>

using namespace ac;
using namespace ac::test;

namespace {

// An editor with settable answers that records what it is given. PlaceSelectedPhotos reaches it by
// one of two roads: PhotoSelect gets all records at once when the drop hits an empty slot,
// otherwise AddPhoto is called photo by photo.
class FakeEditor : public IPhotoPlacer {
public:
  // With this frame and a zoom of 0.5, a drop at (x, y) is the page point ((x - 100) / 0.5, (y -
  // 50) / 0.5). The drops in the tests are chosen from that.
  QRect PageFrame() const override { return QRect(100, 50, 400, 300); }
  float Zoom() const override { return 0.5f; }
  bool HasEmptySlotAt(QPoint pagePoint) const override { return slot.contains(pagePoint); }
  // A slot target reports no empty slots, so pageEmptySlots matters just for photos that go to the
  // page.
  int EnableImageCount(bool slotTarget, QPoint, int* emptySlots) const override {
    *emptySlots = slotTarget ? 0 : pageEmptySlots;
    return allowance;
  }
  void AddPhoto(QPoint dropPoint, const CPhotoItem& item, bool several, bool firstPhoto, bool noPoint) override {
    added.push_back({dropPoint, item.m_szFileName, several, firstPhoto, noPoint});
  }
  void PhotoSelect(QPoint pagePoint, const std::vector<CIMAGE_INFO>& records) override {
    selectPoint = pagePoint;
    selected = records;
  }
  bool PageRefusesPhotos() override {
    ++refusalsAsked;
    return lockedPage;
  }
  struct Added {
    QPoint drop;
    QString name;
    bool several, first, noPoint;
  };
  // In page coordinates, covering 0 to 49 both ways. A drop meant for the page has to land outside
  // it.
  QRect slot{0, 0, 50, 50};
  int allowance = 32;
  int pageEmptySlots = 0;
  std::vector<Added> added;
  // A point that no drop on the page gives, so it tells that PhotoSelect was not called.
  QPoint selectPoint{-1, -1};
  std::vector<CIMAGE_INFO> selected;
  bool lockedPage = false;
  int refusalsAsked = 0;
};

class Placing : public ::testing::Test {
protected:
  void SetUp() override { SetPrompter(&prompter); }
  void TearDown() override { SetPrompter(nullptr); }
  CPhotoItem local(const QString& name, int used = 0) {
    const QString path = dir.File("src/" + name);
    QDir().mkpath(dir.File("src"));
    QImage img(16, 12, QImage::Format_RGB32);
    img.fill(Qt::green);
    EXPECT_TRUE(img.save(path, "JPEG"));
    CPhotoItem item;
    item.Init(path, name, CPhotoItem::kLocal);
    item.m_szTitle = name;
    item.m_nUseCount = used;
    return item;
  }
  // Goes through PanelMaterialItems, so the item has the flags, paths and addresses of a real
  // panel entry. EXPECT does not end the function, hence the guard before items[0].
  CPhotoItem material(const QString& name) {
    DownloadDataList records;
    auto r = std::make_unique<ST_XML_DOWNLOADDATA>();
    r->strFileName = name;
    records.push_back(std::move(r));
    std::vector<CPhotoItem> items = PanelMaterialItems(records, "http://127.0.0.1:1/img", dir.File("thumbs"));
    EXPECT_EQ(items.size(), 1u);
    return items.empty() ? CPhotoItem() : items[0];
  }
  // Without a drop point the request means placing without a position. The folder is made here
  // because the copies go into it, and the request merely points to the fixture's downloads, which
  // must outlive the call.
  PlaceRequest request(std::vector<CPhotoItem> items, std::optional<QPoint> drop = std::nullopt) {
    PlaceRequest r;
    r.selected = std::move(items);
    r.drop = drop;
    r.destFolder = dir.File("dest");
    r.downloads = &downloads;
    QDir().mkpath(r.destFolder);
    return r;
  }
  QStringList shown() const {
    QStringList out;
    for (const auto& m : prompter.Messages()) out << m.text;
    return out;
  }

  TempFolder dir;
  ScriptedPrompter prompter;
  FakeEditor editor;
  FakeDownloads downloads;
};

}  // namespace

TEST(PlacingText, UnscaleAndTips) {
  // The frame's corner stays fixed and the distance from it is divided by the zoom: 100 + 50 / 0.5
  // = 200 and 50 + 25 / 0.5 = 100. The result still includes the corner, unlike the page points
  // given to the editor.
  EXPECT_EQ(UnscalePoint(QPoint(150, 75), QRect(100, 50, 400, 300), 0.5f), QPoint(200, 100));
  // 100 + 1 / 2 = 100.5 and 50 + 1 / 2 = 50.5 lose their fractions.
  EXPECT_EQ(UnscalePoint(QPoint(101, 51), QRect(100, 50, 400, 300), 2.f), QPoint(100, 50));  // truncated

  // A title wins over the file name. The name of 33 characters is cut to its first 15, three dots
  // and the ending, while the one of exactly 20 stays whole.
  struct Case {
    const char* name;
    const char* title;
    bool server;
    const char* expected;
  } cases[] = {
      {"short.jpg", "", true, "short.jpg"},
      {"short.jpg", "Sky", true, "Sky"},
      {"a_very_long_file_name_indeed.jpeg", "", true, "a_very_long_fil....jpeg"},
      {"twenty_chars_ok.jpeg", "", true, "twenty_chars_ok.jpeg"},
  };
  for (const Case& c : cases) {
    CPhotoItem item;
    item.m_szFileName = c.name;
    item.m_szTitle = c.title;
    EXPECT_EQ(BuildTipText(item, c.server), QString(c.expected)) << c.name;
  }
  CPhotoItem p;
  p.m_szFileName = "x.jpg";
  p.m_tDate = QDateTime(QDate(2023, 2, 3), QTime(10, 0)).toSecsSinceEpoch();
  p.m_nWidth = 640;
  p.m_nHeight = 480;
  // Without the server flag the tip gets a second line with the date and the size in pixels.
  EXPECT_EQ(BuildTipText(p, false), "x.jpg\n2023-02-03 (640x480)");
}

TEST_F(Placing, DropOutsideThePageAddsNothing) {
  // x = 90 lies left of the frame, which begins at 100, although y = 60 is within it. The drop is
  // refused without a text.
  const PlaceOutcome out = PlaceSelectedPhotos(editor, request({local("a.jpg")}, QPoint(90, 60)));
  EXPECT_TRUE(out.refused);
  EXPECT_TRUE(editor.added.empty());
  EXPECT_TRUE(shown().isEmpty());
}

// A page that takes no photo (a leather cover) refuses the drop as a whole:
// asked once, nothing copied, placed or asked of the customer here (the
// editor says why).
TEST_F(Placing, APageThatTakesNoPhotoRefusesTheWholeDrop) {
  editor.lockedPage = true;
  const PlaceOutcome out =
      PlaceSelectedPhotos(editor, request({local("used.jpg", 2), local("a.jpg"), local("b.jpg")}, QPoint(200, 100)));
  EXPECT_TRUE(out.refused);
  EXPECT_EQ(editor.refusalsAsked, 1);
  EXPECT_TRUE(editor.added.empty());
  EXPECT_TRUE(editor.selected.empty());
  // used.jpg has a use count of 2 and would bring up the used-photo question, so this also proves
  // that the page is asked first.
  EXPECT_TRUE(shown().isEmpty()) << shown().join(u'\n').toStdString();
  EXPECT_TRUE(QDir(dir.File("dest")).entryList(QDir::Files).isEmpty());
}

TEST_F(Placing, LimitsOfTheTarget) {
  // Row by row: nothing allowed gives text 524; 3 photos against an allowance of 2 give text 360
  // with the 2 in it; 2 photos are within an allowance of 3 but leave one of 3 slots empty, text
  // 523; 2 photos for 2 slots are placed.
  struct Case {
    int allowance, emptySlots, selected;
    QString text;  // empty: placed
  } cases[] = {
      {0, 0, 1, LoadFormatString(524)},
      {2, 0, 3, LoadFormatString(360, 2)},
      {3, 3, 2, LoadFormatString(523)},
      {4, 2, 2, QString()},
  };
  for (const Case& c : cases) {
    editor.allowance = c.allowance;
    editor.pageEmptySlots = c.emptySlots;
    // The cases share one fixture, so what the last one recorded has to go before the next call.
    editor.added.clear();
    prompter.Clear();
    std::vector<CPhotoItem> items;
    for (int i = 0; i < c.selected; ++i) items.push_back(local(QStringLiteral("p%1.jpg").arg(i)));
    const PlaceOutcome out = PlaceSelectedPhotos(editor, request(items));
    if (c.text.isEmpty()) {
      EXPECT_FALSE(out.refused);
      ASSERT_EQ(editor.added.size(), size_t(c.selected));
      // Two photos without a drop: both the several and the no-point flag are set, and the
      // first-photo flag belongs to the first one alone.
      EXPECT_TRUE(editor.added[0].first && editor.added[0].noPoint && editor.added[0].several);
      EXPECT_FALSE(editor.added[1].first);
    } else {
      EXPECT_TRUE(out.refused) << c.allowance;
      EXPECT_EQ(shown(), QStringList{c.text}) << c.allowance;
      EXPECT_TRUE(editor.added.empty());
    }
  }
}

TEST_F(Placing, UsedPhotosQuestionAndDropPointOnlyForTheFirst) {
  // The answer has to be waiting before the call, which asks its question while it runs.
  prompter.QueueAnswer(IDNO);
  const PlaceOutcome out =
      PlaceSelectedPhotos(editor, request({local("used.jpg", 2), local("a.jpg"), local("b.jpg")}, QPoint(200, 100)));
  EXPECT_EQ(out.added, 2);
  ASSERT_EQ(editor.added.size(), 2u);
  // The no removes used.jpg, so a.jpg moves up to be the first photo and takes the drop point;
  // b.jpg gets a default point.
  EXPECT_EQ(editor.added[0].name, "a.jpg");
  // This drop is its own page point, (200 - 100) / 0.5 = 200 and (100 - 50) / 0.5 = 100. It lies
  // outside the slot, so the photos come through AddPhoto.
  EXPECT_EQ(editor.added[0].drop, QPoint(200, 100));
  EXPECT_EQ(editor.added[1].drop, QPoint());
  EXPECT_TRUE(shown()[0].contains("used.jpg\n"));
}

TEST_F(Placing, ServicePhotosOfflineOrFailingAreShownAndNotPlaced) {
  PlaceRequest offline = request({material("m1.jpg"), local("a.jpg")});
  offline.serverMode = true;
  offline.online = false;
  PlaceOutcome out = PlaceSelectedPhotos(editor, offline);
  EXPECT_EQ(shown(), QStringList{LoadFormatString(371)});
  ASSERT_EQ(editor.added.size(), 1u);  // the local photo only
  EXPECT_EQ(editor.added[0].name, "a.jpg");
  // Being offline costs the service photo alone: it is reported as failed, the local one is
  // placed, and no download is started.
  EXPECT_EQ(out.failed, QStringList{"m1.jpg"});
  EXPECT_EQ(downloads.runs, 0);

  prompter.Clear();
  editor.added.clear();
  downloads.queue.clear();
  // The run now ends with IDCANCEL and writes no file, so there is nothing to place.
  downloads.succeed = false;
  PlaceRequest failing = request({material("m2.jpg")});
  failing.serverMode = true;
  out = PlaceSelectedPhotos(editor, failing);
  EXPECT_EQ(shown(), QStringList{LoadFormatString(297)});
  EXPECT_TRUE(editor.added.empty());
  EXPECT_EQ(out.failed, QStringList{"m2.jpg"});

  prompter.Clear();
  // The fake keeps its entries after a run; clearing them lets the size check below count this
  // call's entry alone.
  downloads.queue.clear();
  downloads.succeed = true;
  out = PlaceSelectedPhotos(editor, failing);
  ASSERT_EQ(editor.added.size(), 1u);
  ASSERT_EQ(downloads.queue.size(), 1u);
  // m2.jpg is fetched as m_m2.jpg from the fgimage folder and saved under that name in the
  // destination folder.
  EXPECT_EQ(downloads.queue[0].first, "http://127.0.0.1:1/img/fgimage/m_m2.jpg");
  EXPECT_EQ(downloads.queue[0].second, dir.File("dest/m_m2.jpg"));
}

TEST_F(Placing, SlotTargetGetsCopiesOfSameNamedPhotos) {
  // Drop on the empty slot at the page's corner: two photos of one name from two folders.
  CPhotoItem first = local("same.jpg");
  QDir().mkpath(dir.File("other"));
  QImage img(16, 12, QImage::Format_RGB32);
  img.fill(Qt::red);
  ASSERT_TRUE(img.save(dir.File("other/same.jpg"), "JPEG"));
  CPhotoItem second;
  second.Init(dir.File("other/same.jpg"), "same.jpg", CPhotoItem::kLocal);
  const PlaceOutcome out = PlaceSelectedPhotos(editor, request({first, second}, QPoint(110, 60)));
  // (110 - 100) / 0.5 = 20 and (60 - 50) / 0.5 = 20, inside the slot.
  EXPECT_EQ(editor.selectPoint, QPoint(20, 20));
  ASSERT_EQ(editor.selected.size(), 2u);
  // With one destination for both, the second copy would replace the first and the slot would show
  // one photo twice.
  EXPECT_NE(editor.selected[0].m_strDstPath, editor.selected[1].m_strDstPath);
  for (const CIMAGE_INFO& r : editor.selected) EXPECT_GT(QFileInfo(r.m_strDstPath).size(), 0);
  EXPECT_EQ(out.added, 2);
  // Records given to PhotoSelect count as added, but they must not go through AddPhoto as well.
  EXPECT_TRUE(editor.added.empty());
}

TEST_F(Placing, HostileMaterialNamesAreLeftOut) {
  DownloadDataList records;
  // A slash or backslash anywhere in the name is enough to leave it out, even the harmless-looking
  // sub/c.jpg, and so is an empty name. The name becomes part of a local path and of an address.
  for (const char* name : {"ok.jpg", "../x.jpg", "a\\..\\..\\b.jpg", "", "sub/c.jpg"}) {
    auto r = std::make_unique<ST_XML_DOWNLOADDATA>();
    r->strFileName = name;
    records.push_back(std::move(r));
  }
  const std::vector<CPhotoItem> items = PanelMaterialItems(records, "http://127.0.0.1:1", dir.File("t"));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].m_szFilePath, dir.File("t/thum_ok.jpg"));
  EXPECT_EQ(items[0].m_szThumbURL, "http://127.0.0.1:1/fgimage/thum_ok.jpg");
}

// The images address of the service's parameters ends with "/": the material
// addresses of both lists must not get a second one (the service answers 404).
TEST(MaterialAddresses, OneSlashWhateverTheImagesAddressEndsWith) {
  DownloadDataList records;
  auto r = std::make_unique<ST_XML_DOWNLOADDATA>();
  // The space shows that the name is encoded for the address: it becomes %20.
  r->strFileName = "leaf 1.jpg";
  records.push_back(std::move(r));
  TempFolder dir;
  for (const char* base : {"http://127.0.0.1:1/photobook/images/", "http://127.0.0.1:1/photobook/images"}) {
    const std::vector<CPhotoItem> panel = PanelMaterialItems(records, base, dir.File("t"));
    ASSERT_EQ(panel.size(), 1u) << base;
    EXPECT_EQ(panel[0].m_szThumbURL, "http://127.0.0.1:1/photobook/images/fgimage/thum_leaf%201.jpg") << base;
    EXPECT_EQ(panel[0].m_szServerURL, "http://127.0.0.1:1/photobook/images/fgimage/m_leaf%201.jpg") << base;
    const std::vector<CPhotoItem> picker = FreeMaterialItems(records, base, dir.File("fg"));
    ASSERT_EQ(picker.size(), 1u) << base;
    // The two lists use the field differently: the picker's server address is the thum_ picture,
    // while the panel keeps that one in m_szThumbURL and has the m_ picture here.
    EXPECT_EQ(picker[0].m_szServerURL, "http://127.0.0.1:1/photobook/images/fgimage/thum_leaf%201.jpg") << base;
  }
}
