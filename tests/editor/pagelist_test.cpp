// The editor's page list without a display: walking the pages per cover type,
// adding and deleting spreads within the book's limits, the current page
// after a deletion, the spine width table and the moving of the cover's
// objects when the spine grows, and the missing photos named when a page is
// switched to.
#include "editor/EditCommandIds.h"
#include "editor/EditorState.h"
#include "editor/PageSnapshot.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "tests/support/TestSupport.h"
#include "tests/support/SessionSetUp.h"

#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ac::EditorState;

// Records what the editor asks of its window.
class RecordingHost : public ac::NoWindowEditorHost {
public:
  std::vector<std::string> calls;
  void SetThumbImage(CCartItem*, int index, bool insert) override {
    calls.push_back("thumb " + std::to_string(index) + (insert ? " insert" : ""));
  }
  void RemoveThumbItem(int index) override { calls.push_back("remove " + std::to_string(index)); }
  QSize ClientSize() const override { return {1200, 800}; }
  std::size_t WorkingSetSize() const override { return workingSet; }
  std::size_t workingSet = 0;
};

class PageList : public ::testing::Test {
protected:
  void SetUp() override {
    ac::SetPrompter(&m_prompter);
    m_param.m_dwPageMax = 8;
    m_param.m_dwPageMin = 4;
    m_param.m_dwBookType = 0;
    ac::SessionSetUp::BookSizes(m_editor) = {3600, 1200, 3800, 1300};
    m_editor.SetGuide(&m_guide);
    ST_GUIDE_COVER& row = m_guide.m_Cover[0];
    row.m_fAvr = 0.1f;
    row.m_fSpace = 2.0f;
    row.m_fAdjustMin = 0.5f;
    row.m_fAdjustMax = 1.5f;
  }
  void TearDown() override { ac::SetPrompter(nullptr); }

  // A book from page kinds, e.g. {1, 2, 0, 0, 3}.
  void Build(const std::vector<int>& kinds, int coverType) {
    m_param.m_dwCoverType = std::uint32_t(coverType);
    for (int kind : kinds) {
      auto page = m_editor.NewPage();
      page->m_PageType = kind;
      m_editor.PutPage(m_editor.Pages().size(), std::move(page));
    }
  }
  CCartItem* At(int i) const { return m_editor.Pages().at(std::size_t(i)).get(); }
  int IndexOf(const CCartItem* p) const { return m_editor.IndexOf(p); }
  QStringList Shown() const {
    QStringList texts;
    for (const auto& m : m_prompter.Messages()) texts << m.text;
    return texts;
  }

  ac::ScriptedPrompter m_prompter;
  RecordingHost m_host;
  CGuideTables m_guide;
  EditorState m_editor{&m_host};
  // the open book's parameters: what a test writes, the editor reads
  ST_DEFAULT_PARAM& m_param = ac::test::SetUpBook(m_editor);
};

// Walking the list: the preview's walkers and the page buttons, per cover type.
TEST_F(PageList, WalkersPerCoverType) {
  struct Case {
    int coverType;
    int from;
    int prev;  // index, -1 null
    int next;
  };
  // Book: 0 cover, 1 inside front, 2 spread, 3 spread, 4 inside back.
  const Case cases[] = {
      {2, 0, -1, 1}, {2, 1, 0, 2}, {2, 2, 1, 3}, {2, 3, 2, 4}, {2, 4, 3, -1},
      {0, 0, -1, 2}, {0, 2, 0, 3}, {0, 3, 2, -1},
      {1, 0, -1, 2}, {1, 2, -1, 3}, {1, 3, 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("cover type " + std::to_string(c.coverType) + " from " + std::to_string(c.from));
    m_editor.DeleteCartItem();
    Build({1, 2, 0, 0, 3}, c.coverType);
    EXPECT_EQ(IndexOf(m_editor.GetPrevPage(At(c.from))), c.prev);
    EXPECT_EQ(IndexOf(m_editor.GetNextPage(At(c.from))), c.next);
  }
  EXPECT_EQ(IndexOf(m_editor.GetFirstPage()), 2);
  EXPECT_EQ(IndexOf(m_editor.GetLastPage()), 3);
  m_editor.DeleteCartItem();
  Build({1, 2, 3}, 0);
  EXPECT_EQ(m_editor.GetFirstPage(), nullptr);
  EXPECT_EQ(m_editor.GetLastPage(), nullptr);
  EXPECT_EQ(m_editor.GetNextPage(nullptr), nullptr);
}

TEST_F(PageList, PageButtonsSkipInsideCoversOfSoftCovers) {
  struct Case {
    int coverType;
    int from;
    int id;
    int to;
  };
  const Case cases[] = {
      {0, 0, ac::kCmdNextPage, 2}, {0, 2, ac::kCmdPreviousPage, 0},
      {0, 3, ac::kCmdNextPage, 3},  // the last spread stays
      {2, 0, ac::kCmdNextPage, 1},  {2, 3, ac::kCmdNextPage, 4},     {2, 2, ac::kCmdPreviousPage, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.coverType) + ":" + std::to_string(c.from) + ":" + std::to_string(c.id));
    m_editor.DeleteCartItem();
    Build({1, 2, 0, 0, 3}, c.coverType);
    m_editor.SetEditCartItem(At(c.from));
    m_editor.OnPageNavigate(c.id);
    EXPECT_EQ(IndexOf(m_editor.EditCartItem()), c.to);
  }
}

TEST_F(PageList, ThumbnailIndexesFollowTheCoverType) {
  Build({1, 2, 0, 0, 3}, 2);
  EXPECT_EQ(m_editor.ThumbIndexOf(At(1)), 1);
  EXPECT_EQ(m_editor.ThumbIndexOf(At(4)), 4);
  m_param.m_dwCoverType = 0;
  EXPECT_EQ(m_editor.ThumbIndexOf(At(1)), -1);
  EXPECT_EQ(m_editor.ThumbIndexOf(At(2)), 1);
  EXPECT_EQ(m_editor.ThumbCount(), 3);
}

TEST_F(PageList, PageCountAndTheCoverOrderMode) {
  Build({1, 2, 0, 0, 3}, 0);
  EXPECT_EQ(m_editor.GetPageCount(), 4);
  m_param.m_dwPageCnt = 12;
  m_editor.SetRunType(ac::kRunTypePcid);
  EXPECT_EQ(m_editor.GetPageCount(), 24);
}

TEST_F(PageList, AddPageGoesAfterTheInsideFrontCoverAndBeforeTheInsideBack) {
  Build({1, 2, 0, 3}, 2);
  m_editor.SetEditCartItem(At(0));
  m_editor.AddPage();
  ASSERT_EQ(m_editor.Pages().size(), 5u);
  EXPECT_EQ(At(2)->m_PageType, PAGETYPE_SPREAD);
  EXPECT_EQ(At(1)->m_PageType, PAGETYPE_INSIDE_FRONT);
  EXPECT_EQ(m_editor.EditCartItem(), At(0)) << "the new spread is not made current";
  EXPECT_EQ(At(2)->m_ImageObjList.size(), 2u) << "default frames";
  EXPECT_EQ(m_host.calls.back(), "thumb 2 insert");
  ASSERT_EQ(m_editor.UndoLists().UndoActions().size(), 1u);
  EXPECT_EQ(m_editor.UndoLists().UndoActions().front()->Id(), ac::CommandId::InsertPage);
  EXPECT_TRUE(m_editor.ModifyFlag());

  m_editor.SetEditCartItem(At(4));  // the inside back cover
  m_editor.AddPage();
  ASSERT_EQ(m_editor.Pages().size(), 6u);
  EXPECT_EQ(At(4)->m_PageType, PAGETYPE_SPREAD);
  EXPECT_EQ(At(5)->m_PageType, PAGETYPE_INSIDE_BACK);
}

TEST_F(PageList, AddPageStopsAtPageMax) {
  Build({1, 0, 0, 0, 0}, 0);  // 8 pages = PageMax
  m_editor.SetEditCartItem(At(1));
  m_editor.AddPage();
  EXPECT_EQ(m_editor.Pages().size(), 5u);
  EXPECT_EQ(Shown(), QStringList{LoadFormatString(208, 8)});
  m_param.m_dwPageMax = 6;  // a smaller book: above the limit
  m_editor.AddPage();
  EXPECT_EQ(m_editor.Pages().size(), 5u);
  EXPECT_EQ(m_editor.AddPageInsertAfter(At(4)), nullptr);
}

TEST_F(PageList, DeletePageRefusalsAndTheNextCurrentPage) {
  Build({1, 0}, 0);
  m_editor.DeletePage();  // no current page
  m_editor.SetEditCartItem(At(0));
  m_editor.DeletePage();  // the cover
  m_editor.SetEditCartItem(At(1));
  m_editor.DeletePage();  // the only spread
  EXPECT_EQ(Shown(), (QStringList{LoadFormatString(244), LoadFormatString(245), LoadFormatString(246)}));
  EXPECT_EQ(m_editor.Pages().size(), 2u);

  m_editor.DeleteCartItem();
  Build({1, 0, 0, 0}, 0);
  CCartItem* middle = At(2);
  CCartItem* last = At(3);
  m_editor.SetEditCartItem(middle);
  m_editor.DeletePage();
  EXPECT_EQ(m_editor.EditCartItem(), last) << "the following page";
  ASSERT_EQ(m_editor.UndoLists().UndoActions().size(), 1u);
  EXPECT_EQ(m_editor.UndoLists().UndoActions().front()->HeldPage(), middle) << "the action owns the page";
  EXPECT_EQ(m_editor.UndoLists().UndoActions().front()->ThumbIndex(), 2);
  m_editor.DeletePage();
  EXPECT_EQ(m_editor.EditCartItem(), At(1)) << "the last spread: the one before it";
}

TEST_F(PageList, RemoveAndInsertAtRestoreThePage) {
  Build({1, 0, 0, 0}, 0);
  CCartItem* second = At(2);
  m_editor.SetEditCartItem(second);
  std::unique_ptr<CCartItem> taken = m_editor.RemovePageAt(second, 2, false);
  ASSERT_EQ(taken.get(), second);
  EXPECT_EQ(m_editor.EditCartItem(), At(2));
  m_editor.InsertPageAt(std::move(taken), 2, false);
  EXPECT_EQ(At(2), second);
}

// A page put back at either end gets the thumbnail slot where it went: after the cover,
// and before a hard cover's inside back, so no other spread's picture shifts onto it.
TEST_F(PageList, InsertAtTheEndsUsesTheSlotThePageTook) {
  struct Case {
    std::vector<int> kinds;
    int coverType, index;
    int slot;  // the page's thumbnail index afterwards
  } cases[] = {{{1, 0, 0, 0}, 0, 0, 1}, {{1, 2, 0, 0, 3}, 2, 99, 4}, {{1, 2, 0, 0, 3}, 2, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    m_editor.DeleteCartItem();
    Build(c.kinds, c.coverType);
    m_host.calls.clear();
    auto page = m_editor.NewPage();
    CCartItem* raw = page.get();
    m_editor.InsertPageAt(std::move(page), c.index, false);
    ASSERT_EQ(m_editor.ThumbIndexOf(raw), c.slot);
    ASSERT_FALSE(m_host.calls.empty());
    EXPECT_EQ(m_host.calls.front(), "thumb " + std::to_string(c.slot) + " insert");
  }
}

// Above 500 MB of working set a page switch frees the pictures of every other page.
TEST_F(PageList, PageSwitchFreesOtherPagesAboveTheMemoryLimit) {
  Build({1, 0, 0}, 0);
  auto withPicture = [](CCartItem* page) {
    auto photo = std::make_unique<CImageObj>();
    photo->m_dwImageType = IMAGETYPE_PHOTO;
    photo->m_strPath = "/nowhere/photo.jpg";
    photo->m_pbmAdjust = std::make_shared<QImage>(8, 8, QImage::Format_ARGB32);
    photo->m_pbmSrc = photo->m_pbmAdjust;
    return static_cast<CImageObj*>(page->AddObject(std::move(photo)));
  };
  CImageObj* first = withPicture(At(1));
  CImageObj* second = withPicture(At(2));
  m_editor.SetEditCartItem(At(1));
  ASSERT_EQ(m_editor.OnUserSelectPage(At(2)), 0);
  EXPECT_TRUE(first->m_pbmAdjust) << "below the limit the page keeps its pictures";
  m_host.workingSet = std::size_t(501) * 1024 * 1024;
  ASSERT_EQ(m_editor.OnUserSelectPage(At(1)), 0);
  EXPECT_TRUE(first->m_pbmAdjust) << "the page shown keeps its pictures";
  EXPECT_FALSE(second->m_pbmAdjust);
  EXPECT_EQ(m_editor.OnUserSelectPage(At(1)), -1) << "already current";
}

// A page switched to names its photos whose files are gone in one message
// and keeps them, shown as missing. The album document says which files are
// there: an empty file counts as missing, and it is left on the disk.
TEST_F(PageList, SwitchingToAPageNamesItsMissingPhotos) {
  ac::test::TempFolder dir;
  Build({1, 0, 0}, 0);
  QImage red(40, 20, QImage::Format_RGB32);
  red.fill(Qt::red);
  const QString present = dir.File("images/present.png"), empty = dir.File("images/empty.tmp");
  ASSERT_TRUE(ac::test::WriteFile(empty, QByteArray()));
  ASSERT_TRUE(red.save(present));
  auto photo = [this](const QString& path) {
    auto p = std::make_unique<CImageObj>();
    p->m_dwImageType = IMAGETYPE_PHOTO;
    p->m_rtLayout = p->m_rtImage = RECT{0, 0, 400, 200};
    p->m_strPath = path;
    return static_cast<CImageObj*>(At(2)->AddObject(std::move(p)));
  };
  CImageObj* gone = photo(dir.File("images/gone.jpg"));
  CImageObj* blank = photo(empty);
  CImageObj* shown = photo(present);
  m_editor.SetEditCartItem(At(1));
  ASSERT_EQ(m_editor.OnUserSelectPage(At(2)), 0);
  ASSERT_EQ(Shown().size(), 1);
  EXPECT_EQ(Shown()[0], LoadFormatString(64138, QStringLiteral("「gone.jpg」\n\t「empty.tmp」")));
  EXPECT_EQ(gone->m_strPath, dir.File("images/gone.jpg"));
  EXPECT_EQ(blank->m_strPath, empty);
  EXPECT_TRUE(ac::ShownAsMissing(gone->State()) && ac::ShownAsMissing(blank->State()));
  EXPECT_TRUE(QFileInfo::exists(empty));
  EXPECT_TRUE(shown->m_pbmAdjust);
  EXPECT_EQ(m_editor.EditCartItem(), At(2));
}

// The spine formula: soft covers from the cover-guide row, hard covers from
// the first row that holds the page count.
TEST_F(PageList, SpineWidthTable) {
  m_guide.m_HardCover[0].m_lstSpine = {{24, 10.0f, 9.0f, {}}, {40, 12.5f, 11.0f, {}}};
  struct Case {
    int coverType;
    int pages;
    std::uint32_t pageMin, pageMax;
    int pixels;
  };
  auto soft = [](double mm) { return int(mm * 1200 / 102 + 0.5); };
  const Case cases[] = {
      {2, 30, 20, 40, 147},                             // 12.5 mm
      {2, 24, 20, 40, 118},                             // 10 mm
      {2, 50, 20, 40, 147},                             // above PageMax: as PageMax
      {2, 60, 20, 60, 0},                               // above every row
      {0, 4, 4, 8, soft(0.5 + 0.1 * 4 + 2.0)},          // PageMin
      {0, 2, 4, 8, soft(0.5 + 0.1 * 4 + 2.0)},          // below PageMin: as PageMin
      {0, 8, 4, 8, soft(1.5 + 0.1 * 8 + 2.0)},          // PageMax: the whole correction
      {0, 6, 4, 8, soft(1.0 + 0.1 * 6 + 2.0)},          // half way
      {0, 10, 10, 10, soft(0.5 + 0.1 * 10 + 2.0)},      // PageMax == PageMin
      {0, 12, 10, 10, soft(0.5 + 0.1 * 12 + 2.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.coverType) + "/" + std::to_string(c.pages));
    m_param.m_dwCoverType = std::uint32_t(c.coverType);
    m_param.m_dwPageMin = c.pageMin;
    m_param.m_dwPageMax = c.pageMax;
    EXPECT_EQ(m_editor.CreateCoverImage(c.pages), c.pixels);
  }
  m_param.m_dwCoverType = 2;
  m_param.m_dwPageMin = 20;
  m_param.m_dwPageMax = 40;
  Build({1, 0, 0}, 2);
  EXPECT_EQ(m_editor.GetPrintedSpineWidth(), int(9.0 * 1200 / 102 + 0.5)) << "20 pages at least";
}

TEST_F(PageList, GrowingSpineMovesTheFrontCoverObjectsOnly) {
  Build({1, 0, 0}, 0);
  CCartItem* cover = At(0);
  auto addClip = [&](RECT rc) {
    auto clip = std::make_unique<CImageObj>();
    clip->m_dwImageType = IMAGETYPE_CLIPART;
    clip->m_rtLayout = clip->m_rtImage = rc;
    return static_cast<CImageObj*>(cover->AddObject(std::move(clip)));
  };
  CImageObj* back = addClip({100, 100, 300, 300});
  CImageObj* front = addClip({2500, 100, 2700, 300});
  auto frame = std::make_unique<CImageObj>();
  frame->m_rtLayout = frame->m_rtImage = RECT{2000, 200, 3000, 1000};
  auto* empty = static_cast<CImageObj*>(cover->AddObject(std::move(frame)));
  auto text = std::make_unique<CTextObj>();
  text->m_rtText = RECT{2200, 50, 2600, 150};
  auto* label = static_cast<CTextObj*>(cover->AddObject(std::move(text)));

  const int first = m_editor.CreateCoverImage(4);
  cover->m_nSpineWidthOrg = cover->m_nSpineWidthEdit = first;
  EXPECT_EQ(m_editor.ResetSpineWidth(4, cover, true), 0) << "unchanged";
  ASSERT_EQ(m_editor.ResetSpineWidth(8, cover, true), 1);
  const int d = cover->m_nSpineWidthOrg - first;
  ASSERT_GT(d, 0);
  EXPECT_EQ(cover->m_nSpineWidthEdit, cover->m_nSpineWidthOrg);
  EXPECT_EQ(back->m_rtLayout, (RECT{100, 100, 300, 300}));
  EXPECT_EQ(front->m_rtLayout, (RECT{2500 + d, 100, 2700 + d, 300}));
  EXPECT_EQ(front->m_rtImage, front->m_rtLayout);
  EXPECT_EQ(empty->m_rtLayout, (RECT{2000, 200, 3000 + d, 1000})) << "an empty frame widens";
  EXPECT_EQ(label->m_rtText, (RECT{2200 + d, 50, 2600 + d, 150}));

  m_param.m_dwCoverType = 1;  // leather: the width follows, nothing moves
  m_editor.ResetSpineWidth(4, cover, true);
  EXPECT_EQ(front->m_rtLayout, (RECT{2500 + d, 100, 2700 + d, 300}));
  EXPECT_EQ(m_editor.ResetSpineWidth(4, At(1), true), 0) << "not the cover";
}

TEST_F(PageList, FrameRectCentresThePageAboveTheButtonBand) {
  Build({1, 0}, 0);
  m_editor.SetZoom(0.25f);
  ASSERT_EQ(m_editor.SetFrameRect(At(1)), 1);
  EXPECT_EQ(m_editor.Frame(), (RECT{150, 229, 150 + 3600, 229 + 1200}));
  EXPECT_EQ(m_editor.SetFrameRect(At(1)), 0);
  EXPECT_EQ(m_editor.SetFrameRect(nullptr), 0);
}

// A resize while zoomed in keeps the zoom only while the zoomed page is still
// larger than the page at the new fit scale in both directions.
TEST_F(PageList, ZoomFitAfterAResize) {
  struct Case {
    float zoom, fit, scale;
    float zoomAfter;
  };
  const Case cases[] = {
      {0.5f, 0.5f, 0.4f, 0.4f},  // not zoomed: both follow
      {0.8f, 0.5f, 0.6f, 0.8f},  // zoomed beyond the new fit: kept
      {0.8f, 0.5f, 0.9f, 0.9f},  // the new fit is larger: both follow
  };
  for (const Case& c : cases) {
    m_editor.SetFrame(RECT{10, 10, 3610, 1210});
    m_editor.SetZoom(c.zoom);
    m_editor.SetFitZoom(c.fit);
    m_editor.SetZoomFit(c.scale);
    EXPECT_FLOAT_EQ(m_editor.GetZoom(), c.zoomAfter);
    EXPECT_FLOAT_EQ(m_editor.GetFitZoom(), c.scale);
  }
  m_editor.SetFrame(RECT{});
  m_editor.SetZoom(0.8f);
  m_editor.SetZoomFit(0.3f);
  EXPECT_FLOAT_EQ(m_editor.GetZoom(), 0.3f) << "no page yet";
}

// A snapshot is a copy: editing the album afterwards leaves it as it was.
TEST_F(PageList, SnapshotIsADeepCopy) {
  Build({1, 0}, 0);
  At(0)->m_nSpineWidthOrg = At(0)->m_nSpineWidthEdit = 55;
  At(1)->AddDefaultImageObj(3600, 1200);
  ac::PageSnapshot snapshot(m_editor);
  ASSERT_EQ(snapshot.Pages().size(), 2u);
  EXPECT_EQ(snapshot.Pages()[0]->m_nSpineWidthOrg, 55);
  CCartItem& copy = *snapshot.Pages()[1];
  ASSERT_EQ(copy.m_ImageObjList.size(), 2u);
  EXPECT_NE(copy.m_ImageObjList[0].get(), At(1)->m_ImageObjList[0].get());
  EXPECT_EQ(copy.m_pOwner, &snapshot);
  At(1)->m_ImageObjList[0]->m_rtLayout = RECT{1, 2, 3, 4};
  EXPECT_NE(copy.m_ImageObjList[0]->m_rtLayout, (RECT{1, 2, 3, 4}));
  m_editor.DeleteCartItem();
  EXPECT_EQ(snapshot.Pages().size(), 2u);
}

}  // namespace
