// Placing photos in the editor: the reading order of empty frames, how many
// photos fit, filling frames with spreads added at the end of the book (one
// undo group), files dropped onto the editor (CMYK, upper-case extensions,
// GIF), the failure and left-over texts, new frames and free pictures; a
// leather book's front cover takes none of them.
#include "editor/EditorState.h"
#include "editor/PageThumbnails.h"
#include "editor/PictureTeller.h"
#include "editor/Recording.h"
#include "editor/PhotoSlots.h"
#include "platform/Prompter.h"
#include "services/core/Settings.h"
#include "services/core/StringTable.h"
#include "services/image/ImageFile.h"
#include "model/emf/CSCEMFdcRenderer.h"
#include "model/emf/DrawEMF.h"
#include "tests/support/EmfBuilder.h"
#include "tests/support/HostilePictures.h"
#include "tests/editor/EditorProbe.h"
#include "tests/support/TestSupport.h"
#include "tests/support/SessionSetUp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace {

using ac::EditorState;
using ac::PhotoPlacer;
using ac::test::FixturePath;

class Host : public ac::NoWindowEditorHost {
public:
  QSize ClientSize() const override { return {2400, 1400}; }
  void SetThumbImage(CCartItem*, int index, bool insert) override {
    thumbs.push_back(insert ? -1000 - index : index);
  }
  std::vector<int> thumbs;
};

class PhotoSlots : public ::testing::Test {
protected:
  void SetUp() override {
    ac::SetPrompter(&m_prompter);
    m_param.m_dwPageMax = 20;
    m_param.m_dwPageMin = 4;
    m_param.m_dwCoverType = 0;
    ac::SessionSetUp::BookSizes(m_editor) = {2000, 1000, 2000, 1000};
    m_editor.SetFrame(RECT{0, 0, 2000, 1000});
    m_placer.imagesFolder = m_tmp.File("images");
  }
  void TearDown() override { ac::SetPrompter(nullptr); }

  // A book of page kinds; spreads get `frames` empty frames each.
  void Build(const std::vector<int>& kinds, int frames = 2) {
    for (int kind : kinds) {
      auto page = m_editor.NewPage();
      page->m_PageType = kind;
      for (int k = 0; k < frames && kind == PAGETYPE_SPREAD; ++k) AddFrame(page.get(), 100 + 900 * k, 100);
      m_editor.PutPage(m_editor.Pages().size(), std::move(page));
    }
  }
  static CImageObj* AddFrame(CCartItem* page, int x, int y, int w = 300, int h = 300) {
    auto obj = std::make_unique<CImageObj>();
    obj->m_dwImageType = IMAGETYPE_PHOTO;
    obj->m_rtLayout = obj->m_rtImage = RECT{x, y, x + w, y + h};
    return static_cast<CImageObj*>(page->AddObject(std::move(obj)));
  }
  CCartItem* At(int i) const { return m_editor.Pages().at(std::size_t(i)).get(); }
  // A photo file (a copy of the RGB fixture) in the work folder.
  QString Photo(const QString& name) {
    const QString path = m_tmp.File(name);
    QFile::copy(FixturePath(QStringLiteral("drops/rgb.jpg")), path);
    return path;
  }
  std::vector<CIMAGE_INFO> Infos(int n) {
    std::vector<CIMAGE_INFO> list;
    for (int i = 0; i < n; ++i) {
      CIMAGE_INFO info;
      info.m_strSrcPath = QStringLiteral("/home/user/Pictures/p%1.jpg").arg(i);
      info.m_strDstPath = Photo(QStringLiteral("p%1.jpg").arg(i));
      info.m_dwFlags = IMAGETYPE_PHOTO;
      list.push_back(info);
    }
    return list;
  }
  int FilledSlots() const {
    int n = 0;
    for (const auto& p : m_editor.Pages())
      for (const auto& o : p->m_ImageObjList) n += o->m_strPath.isEmpty() ? 0 : 1;
    return n;
  }
  std::vector<ac::CommandId> Kinds() const { return ac::test::ActionKinds(m_editor); }
  int GroupHeads() const { return ac::test::GroupHeads(m_editor); }
  QStringList Shown() const { return ac::test::ShownTexts(m_prompter); }

  ac::test::TempFolder m_tmp;
  ac::ScriptedPrompter m_prompter;
  Host m_host;
  EditorState m_editor{&m_host};
  // the open book's parameters: what a test writes, the editor reads
  ST_DEFAULT_PARAM& m_param = ac::test::SetUpBook(m_editor);
  PhotoPlacer m_placer{m_editor};
};

TEST_F(PhotoSlots, ReadingOrderTable) {
  // Frames named by where they lie on a 2000-wide spread (centre line 1000).
  struct Frame {
    const char* name;
    int x, y;
  };
  const std::vector<Frame> frames = {{"R-top", 1200, 100}, {"L-bottom", 100, 600}, {"L-top-right", 500, 100},
                                     {"R-bottom", 1100, 600}, {"L-top-left", 100, 100}, {"on-line", 850, 300}};
  auto page = m_editor.NewPage();
  std::map<const CImageObj*, std::string> names;
  for (const Frame& f : frames) names[AddFrame(page.get(), f.x, f.y)] = f.name;
  std::vector<std::string> order;
  for (CImageObj* s : ac::SlotsInReadingOrder(*page, 1000)) order.push_back(names[s]);
  // "on-line" has its centre at x 1000: the left half, centre y 450.
  EXPECT_EQ(order, (std::vector<std::string>{"L-top-left", "L-top-right", "on-line", "L-bottom", "R-top", "R-bottom"}));

  // From a drop frame on: the frames before it are left out, the drop frame stays.
  const CImageObj* drop = nullptr;
  for (auto& [obj, name] : names)
    if (name == "on-line") drop = obj;
  order.clear();
  for (CImageObj* s : ac::SlotsInReadingOrder(*page, 1000, drop)) order.push_back(names[s]);
  EXPECT_EQ(order, (std::vector<std::string>{"on-line", "L-bottom", "R-top", "R-bottom"}));

  // A frame holding a photo is no slot.
  page->m_ImageObjList.front()->m_strPath = QStringLiteral("x.jpg");
  EXPECT_EQ(ac::SlotsInReadingOrder(*page, 1000).size(), frames.size() - 1);
}

TEST_F(PhotoSlots, EnableCountTable) {
  struct Case {
    const char* what;
    std::vector<int> kinds;
    int current;
    int coverType;
    std::uint32_t runType;
    std::uint32_t pageMax;
    int expected;
  };
  const std::vector<Case> cases = {
      // 2 frames here + 2 on the next spread + (20 - 4) for the spreads still to come
      {"room to grow", {1, 2, 0, 0, 3}, 2, 0, 0, 20, 2 + 2 + 16},
      {"book full", {1, 2, 0, 0, 3}, 2, 0, 0, 4, 4},
      {"fixed page count", {1, 2, 0, 0, 3}, 2, 0, 8, 20, 4},
      {"inside back cover counts only itself", {1, 2, 0, 0, 3}, 4, 0, 0, 20, 0},
      {"last spread", {0, 0, 0}, 2, 0, 0, 6, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_editor.DeleteCartItem();
    m_param.m_dwCoverType = std::uint32_t(c.coverType);
    m_param.m_dwPageMax = c.pageMax;
    m_param.m_dwPageCnt = 2;
    m_editor.SetRunType(c.runType);
    Build(c.kinds);
    m_editor.SetEditCartItem(At(c.current));
    EXPECT_EQ(m_placer.GetEnableImageCnt(nullptr, nullptr, nullptr), c.expected);
  }
  // A page's own count: its limit less its photos; slots go to the out count.
  m_editor.DeleteCartItem();
  m_editor.SetRunType(0);
  Build({0, 2});
  At(0)->m_ImageObjList[0]->m_strPath = QStringLiteral("a.jpg");
  int slotCount = 0;
  EXPECT_EQ(m_placer.GetEnableImageCnt(At(0), nullptr, &slotCount), 31);
  EXPECT_EQ(slotCount, 1);
  EXPECT_EQ(m_placer.GetEnableImageCnt(At(1), nullptr, nullptr), 16);
}

TEST_F(PhotoSlots, FillAddsSpreadsInOneGroup) {
  struct Case {
    const char* what;
    int photos;
    int framesHere;
    bool startAtSecond;
    std::uint32_t pageMax;
    std::uint32_t runType;
    int spreadsAdded;
  };
  const std::vector<Case> cases = {
      {"three photos from the second of two frames", 3, 2, true, 20, 0, 1},
      {"five photos and no frame", 5, 0, false, 20, 0, 3},
      {"page maximum leaves room for one", 6, 0, false, 4, 0, 1},
      {"fixed page count adds none", 3, 0, false, 20, 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_editor.DeleteCartItem();
    m_editor.RemoveAllActions();
    m_param.m_dwPageMax = c.pageMax;
    m_param.m_dwPageCnt = 1;
    m_editor.SetRunType(c.runType);
    Build({0}, c.framesHere);
    m_editor.SetEditCartItem(At(0));
    CImageObj* start = c.startAtSecond ? At(0)->m_ImageObjList[1].get() : nullptr;
    const std::size_t before = m_editor.Pages().size();
    m_placer.FillFreeFrames(Infos(c.photos), start);
    EXPECT_EQ(int(m_editor.Pages().size() - before), c.spreadsAdded);
    const std::vector<ac::CommandId> kinds = Kinds();
    for (int k = 0; k < c.spreadsAdded; ++k) EXPECT_EQ(kinds.at(std::size_t(k)), ac::CommandId::InsertPage);
    if (!kinds.empty()) {
      EXPECT_EQ(GroupHeads(), 1) << "one user step";
      EXPECT_TRUE(m_editor.UndoLists().UndoActions().back()->GroupFirst());
    }
    EXPECT_EQ(m_editor.ModifyFlag(), 1);
  }
}

// A leather book starts on its front cover, whose two frames (kept in the
// album's data) take no photo: they are counted nowhere, the fill goes to
// the spreads (a spread added for what they lack), and every road that would
// place something there says text 435 once and changes nothing.
TEST_F(PhotoSlots, ALeatherCoverTakesNoPhoto) {
  m_param.m_dwCoverType = ac::kCoverLeather;
  Build({PAGETYPE_FRONT_COVER, PAGETYPE_INSIDE_FRONT, PAGETYPE_SPREAD, PAGETYPE_SPREAD, PAGETYPE_INSIDE_BACK});
  CCartItem* cover = At(0);
  AddFrame(cover, 100, 100);
  AddFrame(cover, 1100, 100);
  m_editor.SetEditCartItem(cover);
  int frames = 0;
  m_placer.GetEnableImageCnt(cover, nullptr, &frames);
  EXPECT_EQ(frames, 0) << "the picker is offered none of the cover's frames";
  EXPECT_EQ(m_placer.GetEnableImageCnt(nullptr, nullptr, nullptr), 4 + (20 - 4)) << "the spreads' frames and those to come";
  EXPECT_FALSE(m_placer.HasEmptySlotAt(QPoint(250, 250)));

  m_placer.FillFreeFrames(Infos(6), cover->m_ImageObjList.front().get());
  EXPECT_EQ(FilledSlots(), 6);
  ASSERT_EQ(cover->m_ImageObjList.size(), 2u) << "the cover keeps its frames";
  for (const auto& frame : cover->m_ImageObjList) EXPECT_TRUE(frame->m_strPath.isEmpty());
  EXPECT_EQ(m_editor.GetPageCount(), 6) << "one spread for the two photos the spreads lack";
  EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();

  struct Road {
    const char* name;
    std::function<void()> place;
  };
  const std::vector<Road> roads = {
      {"a new frame", [&] { m_placer.AddFrame(); }},
      {"the picker's page road", [&] { m_placer.AddImagePath(Infos(2)); }},
      {"files dropped", [&] { m_placer.DropFiles({Photo(QStringLiteral("a.jpg")), Photo(QStringLiteral("b.jpg"))}, std::nullopt); }},
      {"the photo list's drop", [&] { EXPECT_TRUE(m_placer.PageRefusesPhotos()); }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    m_editor.SetEditCartItem(cover);
    m_prompter.Clear();
    const std::size_t steps = m_editor.UndoLists().UndoActions().size();
    const QStringList copies = QDir(m_placer.imagesFolder).entryList(QDir::Files);
    road.place();
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_EQ(Shown().front(), LoadFormatString(435));
    EXPECT_TRUE(m_prompter.Messages().front().style & ac::MB_TOPMOST);
    EXPECT_EQ(cover->m_ImageObjList.size(), 2u);
    EXPECT_EQ(FilledSlots(), 6);
    EXPECT_EQ(m_editor.UndoLists().UndoActions().size(), steps);
    EXPECT_EQ(QDir(m_placer.imagesFolder).entryList(QDir::Files), copies) << "no work copy is left";
  }
  // Another page takes photos as ever.
  m_editor.SetEditCartItem(At(2));
  m_prompter.Clear();
  EXPECT_FALSE(m_placer.PageRefusesPhotos());
  EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(PhotoSlots, PlacesInReadingOrderAndReportsLeftOvers) {
  Build({0}, 2);
  m_editor.SetEditCartItem(At(0));
  m_editor.SetRunType(8);  // nothing may be added: 7 photos, 2 frames
  m_placer.FillFreeFrames(Infos(7), nullptr);
  EXPECT_EQ(FilledSlots(), 2);
  EXPECT_EQ(Kinds(), (std::vector<ac::CommandId>{ac::CommandId::SetPhoto, ac::CommandId::SetPhoto}));
  EXPECT_EQ(At(0)->m_ImageObjList[0]->m_strFilePath, QStringLiteral("/home/user/Pictures/p0.jpg"));
  ASSERT_FALSE(Shown().isEmpty());
  const QString text = Shown().back();
  // Five names listed, the dots, then the count left over.
  for (int i = 2; i < 7; ++i) EXPECT_TRUE(text.contains(QStringLiteral("p%1.jpg").arg(i))) << i;
  EXPECT_TRUE(text.contains(QStringLiteral("\t\t.\n\t\t.\n\t\t.\n")));
  EXPECT_TRUE(text.endsWith(LoadFormatString(207, 5)));
}

TEST_F(PhotoSlots, LoadFailuresNameFourThenDots) {
  Build({0}, 6);
  m_editor.SetEditCartItem(At(0));
  std::vector<CIMAGE_INFO> list = Infos(6);
  for (auto& info : list) info.m_strDstPath = m_tmp.File(QStringLiteral("missing/") + QFileInfo(info.m_strDstPath).fileName());
  m_editor.SetRunType(8);
  m_placer.FillFreeFrames(list, nullptr);
  EXPECT_EQ(FilledSlots(), 0);
  EXPECT_TRUE(m_editor.UndoLists().UndoActions().empty());
  // Told once, by the placing road: no load error box of each photo before it.
  ASSERT_EQ(Shown().size(), 1) << Shown().join(u'|').toStdString();
  const QString text = Shown().back();
  EXPECT_TRUE(text.startsWith(LoadFormatString(203, 6, QString()).left(20)));
  EXPECT_TRUE(text.contains(QStringLiteral("p3.jpg")));
  EXPECT_FALSE(text.contains(QStringLiteral("p4.jpg")));
  EXPECT_TRUE(text.endsWith(QStringLiteral("\t\t.\n\t\t.\n\t\t.\n")));
}

TEST_F(PhotoSlots, DroppedFiles) {
  // Five photos on a page with three frames and room for one more spread:
  // the frames from the drop frame on, one spread added, two of its frames.
  Build({0}, 3);
  m_param.m_dwPageMax = 4;
  m_editor.SetEditCartItem(At(0));
  QStringList files;
  for (int i = 0; i < 5; ++i) files << Photo(QStringLiteral("drop%1.JPG").arg(i));
  m_placer.DropFiles(files, std::nullopt);
  EXPECT_EQ(m_editor.Pages().size(), 2u);
  EXPECT_EQ(FilledSlots(), 5);
  EXPECT_EQ(GroupHeads(), 1);
  EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
  // The work copies are new files in the images folder.
  EXPECT_EQ(QDir(m_placer.imagesFolder).entryList(QDir::Files).size(), 5);
  EXPECT_TRUE(At(0)->m_ImageObjList[0]->m_strPath.startsWith(m_placer.imagesFolder));
}

TEST_F(PhotoSlots, DropRefusesCmykAndGif) {
  Build({0}, 3);
  m_editor.SetEditCartItem(At(0));
  const QStringList files = {FixturePath(QStringLiteral("drops/cmyk.jpg")), FixturePath(QStringLiteral("drops/upper.PNG")),
                             FixturePath(QStringLiteral("drops/anim.gif"))};
  m_placer.DropFiles(files, std::nullopt);
  EXPECT_EQ(FilledSlots(), 1) << "only the PNG";
  ASSERT_EQ(Shown().size(), 1);
  EXPECT_EQ(Shown().front(), LoadFormatString(434));
}

TEST_F(PhotoSlots, DropOverCapacity) {
  Build({0}, 3);
  m_param.m_dwPageMax = 6;  // 3 frames + 4 more from the spreads still to come = 7
  m_editor.SetEditCartItem(At(0));
  QStringList files;
  for (int i = 0; i < 9; ++i) files << FixturePath(QStringLiteral("drops/rgb.jpg"));
  m_placer.DropFiles(files, std::nullopt);
  EXPECT_EQ(Shown(), QStringList{LoadFormatString(360, 7)});
  EXPECT_FALSE(QDir(m_placer.imagesFolder).exists()) << "nothing copied";
  // No room at all.
  m_param.m_dwPageMax = 2;
  for (auto& o : At(0)->m_ImageObjList) o->m_strPath = QStringLiteral("x.jpg");
  m_placer.DropFiles({FixturePath(QStringLiteral("drops/rgb.jpg"))}, std::nullopt);
  EXPECT_EQ(Shown().back(), LoadFormatString(524));
}

TEST_F(PhotoSlots, NewFramesCascadeAndStopAtTheLimit) {
  Build({0, 3}, 0);
  m_editor.SetEditCartItem(At(0));
  m_placer.AddFrame();
  m_placer.AddFrame();
  ASSERT_EQ(At(0)->m_ImageObjList.size(), 2u);
  const RECT a = At(0)->m_ImageObjList[0]->m_rtLayout, b = At(0)->m_ImageObjList[1]->m_rtLayout;
  EXPECT_EQ(b.left - a.left, 20);
  EXPECT_EQ(b.top - a.top, 20);
  EXPECT_EQ(a.Width(), 200);
  EXPECT_EQ(a.Height(), 200);
  EXPECT_EQ(Kinds(), (std::vector<ac::CommandId>{ac::CommandId::AddImage, ac::CommandId::AddImage}));
  // An inside back cover: only its left half, and the corner again on another page.
  m_editor.SetEditCartItem(At(1));
  m_placer.AddFrame();
  EXPECT_EQ(At(1)->m_ImageObjList[0]->m_rtLayout.left, a.left);
  EXPECT_LE(At(1)->m_ImageObjList[0]->m_rtLayout.right, 1000);
  // The page full: text 360 with the limit.
  m_editor.SetEditCartItem(At(0));
  while (At(0)->m_ImageObjList.size() < 32) m_placer.AddFrame();
  m_placer.AddFrame();
  EXPECT_EQ(At(0)->m_ImageObjList.size(), 32u);
  EXPECT_EQ(Shown().back(), LoadFormatString(360, 32));
}

TEST_F(PhotoSlots, PickerRoads) {
  Build({0}, 2);
  m_editor.SetEditCartItem(At(0));
  std::vector<ac::PickerRequest> asked;
  std::vector<int> timers;
  ac::PickerResult answer;
  m_placer.hooks.runPicker = [&](const ac::PickerRequest& r) {
    asked.push_back(r);
    return answer;
  };
  m_placer.hooks.showPhotoPanel = [&](int id) { timers.push_back(id); };
  // Cancelled on the service's materials without them allowed: kept as local folders.
  answer.source = 1;
  answer.materialsAllowed = false;
  m_placer.PhotoSelect(nullptr, nullptr);
  EXPECT_EQ(m_placer.LastSource(), 0);
  EXPECT_EQ(timers, std::vector<int>{2});
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].pageCapacity, 32);
  EXPECT_EQ(asked[0].pageSlots, 2);
  EXPECT_EQ(asked[0].bookCapacity, 2 + 18);
  // Chosen from the shared folder, for the book.
  answer = ac::PickerResult{};
  answer.ok = true;
  answer.source = 2;
  answer.sharedFolder = QStringLiteral("family");
  answer.photos = Infos(2);
  m_placer.PhotoSelect(nullptr, nullptr);
  EXPECT_EQ(FilledSlots(), 2);
  EXPECT_EQ(timers.back(), 3);
  m_placer.PhotoSelect(nullptr, nullptr);
  EXPECT_EQ(asked.back().lastSharedFolder, QStringLiteral("family"));
  EXPECT_EQ(GetINIString(QStringLiteral("PhotoSelect"), QStringLiteral("SelectedFileName")), QStringLiteral("p1.jpg"));
}

TEST_F(PhotoSlots, PickerPhotosOnTheCurrentPageOnly) {
  Build({0, 0}, 1);
  m_editor.SetEditCartItem(At(0));
  m_placer.AddImagePath(Infos(3));
  // The empty frame first, then two new free pictures; the next spread is untouched.
  ASSERT_EQ(At(0)->m_ImageObjList.size(), 3u);
  for (const auto& obj : At(0)->m_ImageObjList) {
    EXPECT_FALSE(obj->m_strPath.isEmpty());
    EXPECT_EQ(obj->m_dwImageType, IMAGETYPE_PHOTO) << "the placing bit is gone";
  }
  EXPECT_TRUE(At(1)->m_ImageObjList[0]->m_strPath.isEmpty());
  EXPECT_EQ(Kinds(), (std::vector<ac::CommandId>{ac::CommandId::SetPhoto, ac::CommandId::AddImage, ac::CommandId::SetPhoto,
                                       ac::CommandId::AddImage, ac::CommandId::SetPhoto}));
  EXPECT_EQ(GroupHeads(), 1);
}

TEST(DropPoint, PackedHalvesAreSigned) {
  EXPECT_EQ(ac::UnpackDropPoint(0), std::nullopt);
  EXPECT_EQ(ac::UnpackDropPoint((200u << 16) | 100u), (POINT{100, 200}));
  EXPECT_EQ(ac::UnpackDropPoint((0xFFFEu << 16) | 0xFFFFu), (POINT{-1, -2}));
}

TEST_F(PhotoSlots, FreePictureAtTheDropPoint) {
  Build({0}, 0);
  m_editor.SetEditCartItem(At(0));
  CPhotoItem item;
  item.Init(Photo(QStringLiteral("free.jpg")), QStringLiteral("free.jpg"), CPhotoItem::kLocal);
  const POINT at{1000, 500};
  EXPECT_EQ(m_placer.AddPhoto(&at, item, 0, true, 0), 1);
  ASSERT_EQ(At(0)->m_ImageObjList.size(), 1u);
  const CImageObj& obj = *At(0)->m_ImageObjList[0];
  EXPECT_EQ(obj.m_dwImageType, IMAGETYPE_PHOTO);
  EXPECT_NEAR((obj.m_rtLayout.left + obj.m_rtLayout.right) / 2, 1000, 2) << "centred on the point";
  EXPECT_EQ(Kinds(), (std::vector<ac::CommandId>{ac::CommandId::AddImage, ac::CommandId::SetPhoto}));
  EXPECT_EQ(GroupHeads(), 1);
  // A point outside the page is refused silently.
  const POINT outside{5000, 5000};
  EXPECT_EQ(m_placer.AddPhoto(&outside, item, 0, true, 0), 0);
  // Without a point (WM_USER_ADD_PHOTO with 0) the kept drop point is used,
  // moved on by the last placement so that the pictures cascade.
  EXPECT_EQ(m_placer.LastDropPoint(), (POINT{1020, 520}));
  EXPECT_EQ(m_placer.AddPhoto(nullptr, item, 0, true, 0), 1);
  ASSERT_EQ(At(0)->m_ImageObjList.size(), 2u);
  const RECT second = At(0)->m_ImageObjList[1]->m_rtLayout;
  EXPECT_NEAR((second.left + second.right) / 2, 1020, 2);
  // A full page: text 204 with the path, then 207 with 1.
  for (int i = 0; i < 32; ++i) AddFrame(At(0), 10, 10)->m_strPath = QStringLiteral("x.jpg");
  EXPECT_EQ(m_placer.AddPhoto(&at, item, 0, true, 0), 0);
  EXPECT_EQ(Shown().back(), LoadFormatString(204, item.m_szFilePath) + LoadFormatString(207, 1));
}

// ---- photos told by the customer's own names ------------------------------

// A photo from the customer's folder, damaged in a way of its own, placed
// through the editor's roads (a drop, the photo list's frames) and drawn:
// what the customer reads names the customer's own file, never the work
// copy's number, and a photo that is not placed leaves no work copy.
struct NamedCase {
  const char* name;
  const char* file;  // the customer's file
  enum Road { Drop, Frames } road;
  unsigned text;  // the words the customer reads it in (their start)
  bool placed;
};

const NamedCase kNamedCases[] = {
    {"a metafile photo too slow to draw at placement", "遅い.emf", NamedCase::Frames, 64102, true},
    {"a metafile photo cut after placing", "切れた.emf", NamedCase::Frames, 64110, true},
    {"a PNG whose chunks are whole and whose data do not decode", "壊れた.png", NamedCase::Drop, 203, false},
    {"a photo rewritten while it is placed", "書換.jpg", NamedCase::Drop, 126, false},
};

class NamedPhotos : public PhotoSlots, public testing::WithParamInterface<int> {
protected:
  void TearDown() override {
    ac::SetBeforeUnchangedCopyForTesting({});
    SetMetafilePlayTimeForTesting(0);
    SetRecordDecodeHookForTesting({});
    ClearDibCache();
    PhotoSlots::TearDown();
  }
};

TEST_P(NamedPhotos, AreToldByTheCustomersNameAndLeaveNoCopy) {
  const NamedCase& c = kNamedCases[GetParam()];
  SCOPED_TRACE(c.name);
  ac::InstallPictureTeller();
  Build({0}, 1);
  m_editor.SetEditCartItem(At(0));
  const QString customer = QString::fromUtf8(c.file);
  QDir().mkpath(m_tmp.File(QStringLiteral("Pictures")));
  const QString source = m_tmp.File(QStringLiteral("Pictures/") + customer);
  // a metafile of one picture record (whole, or cut at half)
  const auto metafile = [](bool cut) {
    QImage picture(2000, 2000, QImage::Format_RGB32);
    for (int y = 0; y < 2000; ++y)
      for (int x = 0; x < 2000; ++x) picture.setPixel(x, y, qRgb(40, 160 + (x * 7 + y * 13) % 40, 60));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    ac::test::EmfBuilder b(100, 100);
    b.stretchPictureFile(0, 0, 100, 100, 2000, 2000, 5, cut ? png.left(png.size() / 2) : png);
    return b.done();
  };
  // the work copy the photo list made, named by the program's number
  const QString copy = m_tmp.File(QStringLiteral("3415536") + customer.mid(customer.lastIndexOf(u'.')));
  switch (GetParam()) {
    case 0: {
      ac::test::EmfBuilder b(100, 100);
      b.nullPen().solidBrush(1, 255, 0, 0).rect(0, 0, 50, 100);
      b.stretchPictureFile(50, 0, 50, 100, 2000, 2000, 5, ac::test::FlatPng(2000, 2000, Qt::green));
      ASSERT_TRUE(ac::test::WriteFile(copy, b.done()));
      ClearDibCache();
      SetMetafilePlayTimeForTesting(200);
      SetRecordDecodeHookForTesting([] { std::this_thread::sleep_for(std::chrono::milliseconds(800)); });
      break;
    }
    case 1: ASSERT_TRUE(ac::test::WriteFile(copy, metafile(false))); break;
    case 2: {
      const QByteArray ihdr = ac::test::Be32(400) + ac::test::Be32(300) + QByteArray("\x08\x02\x00\x00\x00", 5);
      QByteArray noise(4096, '\0');
      for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + (i >> 3) * 31) & 0xFF);
      ASSERT_TRUE(ac::test::WriteFile(source, QByteArray("\x89PNG\r\n\x1a\n", 8) + ac::test::PngChunk("IHDR", ihdr) +
                                                  ac::test::PngChunk("IDAT", noise) + ac::test::PngChunk("IEND", {})));
      break;
    }
    case 3: {
      ASSERT_TRUE(QFile::copy(FixturePath(QStringLiteral("drops/rgb.jpg")), source));
      // another program writes the file anew while it is copied: it is shorter for a moment
      ac::SetBeforeUnchangedCopyForTesting([](const QString& src) {
        QFile f(src);
        if (f.open(QIODevice::ReadWrite)) f.resize(f.size() / 2);
      });
      break;
    }
  }
  m_prompter.Clear();
  if (c.road == NamedCase::Frames) {
    CIMAGE_INFO info;
    info.m_strSrcPath = source;
    info.m_strDstPath = copy;
    info.m_dwFlags = IMAGETYPE_PHOTO;
    m_placer.FillFreeFrames({info}, nullptr);
  } else {
    CPhotoItem item;
    item.Init(source, customer, CPhotoItem::kLocal);
    const POINT at{1000, 500};
    m_placer.AddPhoto(&at, item, 0, true, 0);
  }
  if (GetParam() == 1) {
    // the work copy cut after the photo was placed; the page strip draws the page
    ASSERT_EQ(FilledSlots(), 1);
    ASSERT_TRUE(ac::test::WriteFile(copy, metafile(true)));
    ClearDibCache();
    ac::PageThumbLayout layout;
    layout.pageWidth = 2000, layout.pageHeight = 1000, layout.width = 200, layout.height = 100;
    ac::DrawPageThumbnail(*At(0), layout, QSize(204, 104));
  }
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  const QStringList shown = Shown();
  ASSERT_FALSE(shown.isEmpty());
  const QString head = c.text == 203   ? LoadFormatString(203, 1, QString()).left(12)
                       : c.text == 126 ? LoadFormatString(126).left(12)
                                       : LoadFormatString(c.text, customer).left(12);
  bool told = false;
  for (const QString& text : shown) {
    EXPECT_FALSE(text.contains(QStringLiteral("3415536"))) << "no work copy's number: " << text.toStdString();
    EXPECT_FALSE(text.startsWith(LoadFormatString(125).left(7))) << text.toStdString();
    told |= text.startsWith(head) && text.contains(customer);
  }
  EXPECT_TRUE(told) << shown.join(QStringLiteral("\n---\n")).toStdString();
  EXPECT_EQ(FilledSlots() > 0, c.placed);
  if (!c.placed) EXPECT_TRUE(QDir(m_placer.imagesFolder).entryList(QDir::Files).isEmpty()) << "no work copy is left";
}

INSTANTIATE_TEST_SUITE_P(Roads, NamedPhotos, testing::Range(0, int(std::size(kNamedCases))));

}  // namespace
