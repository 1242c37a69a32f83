// Resizing every page to a new book size: background variant names (a name
// without an underscore kept), the rounding of frames, photos shrunk to their
// pictures, QR codes keeping their pixel size, texts moved into the safe
// area, variants fetched once, dropped
// backgrounds told once; a change of book converts a copy and goes in as one
// undoable step, and a failed conversion leaves the open book untouched.
#include "editor/BookResize.h"
#include "editor/EditKeys.h"
#include "editor/TextObjects.h"
#include "services/catalog/BookGeometry.h"
#include "tests/editor/BookFixture.h"

#include "platform/Prompter.h"
#include "services/core/StringTable.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(BookResizeRules, BackgroundVariants) {
  struct Case {
    const char* path;
    int bookType;
    const char* expected;
  };
  const Case cases[] = {
      {"/d/bgimage/bg_012_h.jpg", 4, "/d/bgimage/bg_012_r.jpg"},
      {"/d/bgimage/bg_012_h.jpg", 2, "/d/bgimage/bg_012_h.jpg"},
      {"/d/bgimage/bg_012_h.jpg", 7, "/d/bgimage/bg_012_v.jpg"},
      {"/d/bgimage/plain.jpg", 4, "/d/bgimage/plain.jpg"},        // no underscore: kept
      {"/home/a_b/bgimage/plain.jpg", 4, "/home/a_b/bgimage/plain.jpg"},  // the folder's underscore is not the name's
      {"/d/bgimage/bg_012_h", 4, "/d/bgimage/bg_012_h"},          // no extension: kept
      {"/d/bgimage/bg_012_h.jpg", 12, "/d/bgimage/bg_012_h.jpg"},  // no such book type
  };
  for (const Case& c : cases) EXPECT_EQ(ac::ResizedBackgroundPath(c.path, c.bookType), c.expected) << c.path;
}

TEST(BookResizeRules, FramesAndPictures) {
  const RECT scaled = ac::ScaleFrame({10, 10, 110, 60}, {1.5f, 1.5f});
  EXPECT_EQ(scaled, (RECT{15, 15, 165, 90}));
  EXPECT_EQ(ac::FitFrameToPicture(scaled, 120, 60), (RECT{15, 15, 165, 90}));
  EXPECT_EQ(ac::FitFrameToPicture(scaled, 60, 30), (RECT{40, 27, 140, 77}));
  EXPECT_EQ(ac::ScaleEdges({10, 10, 21, 21}, {0.5f, 0.5f}), (RECT{5, 5, 11, 11}));
  EXPECT_EQ(ac::RoundHalfUp(2.5), 3);
  EXPECT_EQ(ac::RoundHalfUp(2.49), 2);
}

// A converted text moves as far as its measured extent needs to lie in the
// safe area; its rectangle keeps its size and goes along with the extent.
TEST(BookResizeRules, TextsComeInsideTheSafeArea) {
  const RECT safe{100, 100, 900, 500};
  struct Case {
    const char* what;
    RECT text, extent;
    float angle;
    RECT expected;
  };
  const Case cases[] = {
      {"inside: stays", {200, 200, 400, 260}, {200, 200, 380, 240}, 0, {200, 200, 400, 260}},
      {"in the left band", {40, 200, 240, 260}, {40, 200, 220, 240}, 0, {100, 200, 300, 260}},
      {"at the lower left corner", {60, 470, 260, 530}, {60, 470, 240, 520}, 0, {100, 450, 300, 510}},
      {"extent wider than its rectangle, at the right", {700, 300, 880, 340}, {700, 300, 950, 340}, 0,
       {650, 300, 830, 340}},
      {"turned a quarter at the top", {300, 90, 500, 130}, {300, 90, 500, 130}, 90, {300, 180, 500, 220}},
      {"larger than the area: centred on it", {0, 200, 1000, 260}, {0, 200, 1000, 240}, 0, {0, 200, 1000, 260}},
      {"nothing measured: stays", {40, 40, 60, 60}, {0, 0, 0, 0}, 0, {40, 40, 60, 60}},
  };
  for (const Case& c : cases) EXPECT_EQ(ac::KeepTextInSafeArea(c.text, c.extent, c.angle, safe), c.expected) << c.what;
  EXPECT_EQ(ac::KeepTextInSafeArea({40, 40, 60, 60}, {40, 40, 60, 60}, 0, RECT{10, 10, 10, 10}), (RECT{40, 40, 60, 60}))
      << "an empty area moves nothing";
}

// A turned text's rectangle is scaled as the text stands on the page: its
// centre by the pair, a side that runs across the page's x by the x scale.
TEST(BookResizeRules, ATurnedTextIsScaledAsItStandsOnThePage) {
  const ac::ScalePair s{2.0f, 0.5f};
  struct Case {
    const char* what;
    float angle;
    RECT r, expected;
  };
  const Case cases[] = {
      {"unturned: edge by edge", 0, {100, 100, 300, 140}, {200, 50, 600, 70}},
      {"half a turn: edge by edge", 180, {100, 100, 300, 140}, {200, 50, 600, 70}},
      // drawn 40 wide and 200 tall about (200, 120): 80 wide and 100 tall about (400, 60)
      {"a quarter turn", 90, {100, 100, 300, 140}, {350, 20, 450, 100}},
      {"three quarters", 270, {100, 100, 300, 140}, {350, 20, 450, 100}},
  };
  for (const Case& c : cases) EXPECT_EQ(ac::ScaleTurnedEdges(c.r, c.angle, s), c.expected) << c.what;
}

class CountingHost : public ac::IResizeHost {
public:
  void Download(const std::map<QString, QString>& list) override {
    downloads.push_back(list);
    for (const auto& [url, path] : list)
      if (!missing.contains(QFileInfo(path).fileName())) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write("bg");
      }
  }
  bool PictureSize(const CImageObj& photo, unsigned* w, unsigned* h) override {
    if (photo.m_strPath.contains("broken")) return false;
    *w = 120;
    *h = 60;
    return true;
  }
  bool SetBackground(CCartItem& page, bool left, const QString& path, int, int) override {
    if (!QFile::exists(path)) return false;
    (left ? page.m_LeftBg : page.m_RightBg).m_strPath = path;
    return true;
  }
  void FitText(CCartItem& page, CTextObj& text, int, int, const BookSettings&) override { fitted.emplace_back(&page, &text); }
  std::vector<std::map<QString, QString>> downloads;
  std::vector<std::pair<const CCartItem*, const CTextObj*>> fitted;
  QStringList missing;
};

class BookResize : public ::testing::Test {
protected:
  void SetUp() override {
    m_param.m_dwPageMax = 40;
    m_param.m_dwBookType = 4;  // the new book type is already stored
    m_param.m_dwCoverType = ac::kCoverLeather;
    ac::SessionSetUp::BookSizes(m_editor) = {3600, 1800, 3600, 1800};
    m_bg = m_dir.filePath("bg_012_h.jpg");
    QFile f(m_bg);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("bg");
  }
  CCartItem* AddSpread() {
    CCartItem* page = m_book.AddPage(PAGETYPE_SPREAD);
    page->m_LeftBg.m_strPath = m_bg;
    page->m_LeftBg.m_dwDrawType = 4;
    return page;
  }
  ac::test::BookFixture m_book;
  ac::ScriptedPrompter& m_prompter = m_book.prompter;
  ST_DEFAULT_PARAM& m_param = m_book.param;
  ac::EditorState& m_editor = m_book.editor;
  QTemporaryDir m_dir;
  QString m_bg;
  CountingHost m_host;
};

TEST_F(BookResize, ConvertsEveryPage) {
  CCartItem* a = AddSpread();
  AddSpread();  // the same background: fetched once
  auto photo = std::make_unique<CImageObj>();
  photo->m_strPath = "photo.jpg";
  photo->m_rtLayout = {10, 10, 110, 60};
  a->m_ImageObjList.push_back(std::move(photo));
  auto frame = std::make_unique<CImageObj>();
  frame->m_rtLayout = {10, 10, 110, 60};
  a->m_ImageObjList.push_back(std::move(frame));
  auto qr = std::make_unique<CQRCodeObj>();
  qr->m_rtLayout = qr->m_rtImage = {100, 100, 160, 160};
  a->m_QRCodeList.push_back(std::move(qr));
  auto text = std::make_unique<CTextObj>();
  text->m_rtText = {100, 100, 200, 150};
  a->m_TextObjList.push_back(std::move(text));

  const ac::ResizeOutcome out = ac::ResizeAllPages(m_editor, m_editor.Pages(), {1, 1}, {1.5f, 1.5f}, "http://img.example", m_host);
  ASSERT_TRUE(out.ok) << out.failure.toStdString();
  ASSERT_EQ(m_host.downloads.size(), 1u);
  ASSERT_EQ(m_host.downloads[0].size(), 1u);
  EXPECT_EQ(m_host.downloads[0].begin()->first, "http://img.example/bgimage/bg_012_r.jpg");
  EXPECT_EQ(a->m_LeftBg.m_strPath, m_dir.filePath("bg_012_r.jpg"));
  EXPECT_EQ(a->m_ImageObjList[0]->m_rtLayout, (RECT{15, 15, 165, 90}));
  EXPECT_EQ(a->m_ImageObjList[1]->m_rtLayout, (RECT{15, 15, 165, 90}));
  EXPECT_EQ(a->m_ImageObjList[1]->m_rtImage, a->m_ImageObjList[1]->m_rtLayout);
  EXPECT_EQ(a->m_QRCodeList[0]->m_rtLayout, (RECT{150, 150, 210, 210}));
  EXPECT_EQ(a->m_TextObjList[0]->m_rtText, (RECT{150, 150, 300, 225}));
  // the scaled text is fitted on the page it is on
  ASSERT_EQ(m_host.fitted.size(), 1u);
  EXPECT_EQ(m_host.fitted[0].first, a);
  EXPECT_EQ(m_host.fitted[0].second, a->m_TextObjList[0].get());
  EXPECT_TRUE(m_prompter.Messages().empty());
}

// What a change of book lays stands where the editor's own drag lets it
// stand: a QR code, a photo frame and a text near a spread's corner, scaled
// past it, end within the limits a move keeps there (a QR code out of the
// bleed band and 47 more, a frame's centre on the page, a text in the safe
// area); one scaled inside stands where the scale put it.
TEST_F(BookResize, WhatItLaysStandsWhereTheEditorsDragLetsIt) {
  CCartItem* a = AddSpread();
  auto qr = std::make_unique<CQRCodeObj>();
  qr->m_rtLayout = qr->m_rtImage = {3000, 1400, 3060, 1460};
  auto frame = std::make_unique<CImageObj>();
  frame->m_rtLayout = frame->m_rtImage = {2800, 1300, 3400, 1700};
  auto inside = std::make_unique<CImageObj>();
  inside->m_rtLayout = inside->m_rtImage = {100, 100, 300, 200};
  auto text = std::make_unique<CTextObj>();
  text->m_rtText = {3000, 1500, 3300, 1600};
  CImageObj* laid[] = {qr.get(), frame.get()};
  const CImageObj* kept = inside.get();
  const CTextObj* words = text.get();
  a->m_QRCodeList.push_back(std::move(qr));
  a->m_ImageObjList.push_back(std::move(frame));
  a->m_ImageObjList.push_back(std::move(inside));
  a->m_TextObjList.push_back(std::move(text));

  const ac::ResizeOutcome out =
      ac::ResizeAllPages(m_editor, m_editor.Pages(), {1, 1}, {1.5f, 1.5f}, "http://img.example", m_host);
  ASSERT_TRUE(out.ok) << out.failure.toStdString();
  const int W = m_editor.Frame().Width(), H = m_editor.Frame().Height();
  ASSERT_GT(W, 0);
  RECT bleed;
  GetBleedRect(m_editor.BookType(), PAGETYPE_SPREAD, m_editor.CoverType(), 1.0f, &bleed);
  const RECT area = ac::EditAreaOf(PAGETYPE_SPREAD, W, H);
  for (const CImageObj* obj : laid) {
    // the editor's drag by nothing leaves it where it stands
    CImageObj probe;
    probe.m_dwImageType = obj->m_dwImageType;
    probe.m_rtLayout = obj->m_rtLayout;
    probe.m_rtImage = obj->m_rtImage;
    EXPECT_EQ(probe.MoveObject(0, 0, 0, area, bleed), 0) << "past where the drag lets it stand: " << obj->m_rtLayout.right;
  }
  EXPECT_EQ(laid[0]->m_rtLayout.Width(), 60) << "a QR code keeps its pixel size";
  EXPECT_LE(laid[0]->m_rtLayout.right, W - bleed.right - kSnapBand);
  EXPECT_LE(laid[0]->m_rtLayout.bottom, H - bleed.bottom - kSnapBand);
  EXPECT_EQ(kept->m_rtLayout, (RECT{150, 150, 450, 300}));
  const RECT safe = ac::TextSafeArea(m_editor.BookType(), m_editor.CoverType(), PAGETYPE_SPREAD, W, H);
  EXPECT_LE(words->m_rtText.right, safe.right);
  EXPECT_LE(words->m_rtText.bottom, safe.bottom);
  EXPECT_EQ(words->m_rtText.Width(), 450);
}

TEST_F(BookResize, MissingVariantsAreDroppedAndToldOnce) {
  AddSpread();
  AddSpread();
  m_host.missing << "bg_012_r.jpg";
  const ac::ResizeOutcome out = ac::ResizeAllPages(m_editor, m_editor.Pages(), {1, 1}, {1, 1}, "http://img.example", m_host);
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(out.droppedBackgrounds, 2);
  for (const auto& page : m_editor.Pages()) EXPECT_TRUE(page->m_LeftBg.m_strPath.isEmpty());
  ASSERT_EQ(m_prompter.Messages().size(), 1u);
  EXPECT_EQ(m_prompter.Messages()[0].text, LoadFormatString(525));
}

TEST_F(BookResize, AFailedConversionSaysWhatStoppedIt) {
  CCartItem* a = AddSpread();
  CCartItem* b = AddSpread();
  auto good = std::make_unique<CImageObj>();
  good->m_strPath = "photo.jpg";
  good->m_rtLayout = {10, 10, 110, 60};
  a->m_ImageObjList.push_back(std::move(good));
  auto broken = std::make_unique<CImageObj>();
  broken->m_strPath = "broken.jpg";
  broken->m_rtLayout = {20, 20, 120, 70};
  b->m_ImageObjList.push_back(std::move(broken));
  // the same customer's photo in a second frame of the page, and another broken one after it
  for (const char* path : {"broken.jpg", "broken.jpg"}) {
    auto again = std::make_unique<CImageObj>();
    again->m_strPath = path;
    again->m_strFilePath = QStringLiteral("/home/customer/海.jpg");
    again->m_rtLayout = {30, 30, 130, 80};
    b->m_ImageObjList.push_back(std::move(again));
  }

  const ac::ResizeOutcome out =
      ac::ResizeAllPages(m_editor, m_editor.Pages(), {1, 1}, {1.5f, 1.5f}, "http://img.example", m_host);
  EXPECT_FALSE(out.ok);
  EXPECT_TRUE(out.failure.contains("broken.jpg"));
  EXPECT_EQ(out.droppedBackgrounds, 0);
  EXPECT_TRUE(m_prompter.Messages().empty());
  // Every photo that stopped it, once, by the customer's file, with its pages.
  EXPECT_EQ(out.unreadablePhotos, LoadFormatString(64752, QStringLiteral("broken.jpg"), QStringLiteral("3~4")) + u'\n' +
                                      LoadFormatString(64752, QStringLiteral("海.jpg"), QStringLiteral("3~4")));
}

}  // namespace

namespace {

class BookSwitch : public ::testing::Test {
protected:
  class Host : public ac::IReplaceBookHost {
  public:
    ac::BookSize SetBookSize(int bookType, QChar) override {
      sizes.push_back(bookType);
      return bookType == 4 ? ac::BookSize{2400, 2400, 2600, 2600} : ac::BookSize{3600, 1200, 3800, 1300};
    }
    bool PictureSize(const CImageObj& photo, unsigned* w, unsigned* h) override {
      if (photo.m_strPath.contains("broken")) return false;
      *w = *h = 3000;
      return true;
    }
    void Download(const std::map<QString, QString>&) override { calls.push_back("download"); }
    void FitText(CCartItem&, CTextObj&, int, int, const BookSettings&) override {}
    std::vector<int> sizes;
    std::vector<std::string> calls;
  };
  void SetUp() override {
    m_param.m_dwCoverType = ac::kCoverSoft;
    m_param.m_chCoverCode = QChar(u'C');
    m_param.m_strCoverName = "skin1";
    m_book.AddPage(PAGETYPE_FRONT_COVER);
    CCartItem* spread = m_book.AddPage(PAGETYPE_SPREAD);
    auto photo = std::make_unique<CImageObj>();
    photo->m_strPath = "photo.jpg";
    photo->m_rtLayout = {300, 300, 900, 900};
    spread->m_ImageObjList.push_back(std::move(photo));
    m_book.AddPage(PAGETYPE_SPREAD);
  }
  ac::BookProduct Product(std::uint32_t bookType, std::uint32_t coverType) {
    return {40, bookType, coverType, QChar(coverType == 2 ? u'H' : u'C'), coverType == 2 ? "diy" : "skin1", 0};
  }
  // The open book switched to the product, its materials at one address.
  int Replace(const ac::BookProduct& product) {
    auto next = std::make_unique<ac::Book>();
    next->params = *m_book.editor.DefaultParam();
    ac::PutProduct(next->params, product);
    next->params.m_strURL_Image = "http://img.example";
    return ac::ReplaceBook(m_book.editor, std::move(next), m_host);
  }
  // A spread added after the first spread, as the page panel adds one: a step of the history.
  void AddSpreadStep() {
    m_book.editor.SetEditCartItem(m_book.editor.Pages()[1].get());
    m_book.editor.AddPage();
    ASSERT_TRUE(m_book.editor.CanUndo());
  }
  // The editor's book after a switch.
  const ST_DEFAULT_PARAM& Params() const { return *m_book.editor.DefaultParam(); }
  int Kinds(int kind) const {
    int n = 0;
    for (const auto& p : m_book.editor.Pages()) n += p->m_PageType == kind;
    return n;
  }
  ac::test::BookFixture m_book;
  ST_DEFAULT_PARAM& m_param = m_book.param;
  Host m_host;
};

TEST_F(BookSwitch, ToAnotherSizeAndToAHardCoverOnce) {
  ASSERT_EQ(Replace(Product(4, 0)), 1);
  EXPECT_EQ(Params().m_dwBookType, 4u);
  EXPECT_EQ(m_book.editor.BookSizes().nBookWidth, 2400);
  // Width 2400/3600, height 2400/1200.
  EXPECT_EQ(m_book.editor.Pages()[1]->m_ImageObjList[0]->m_rtLayout, (RECT{200, 600, 600, 1800}));
  EXPECT_TRUE(m_book.prompter.Messages().empty());  // the road tells of the change

  ASSERT_EQ(Replace(Product(4, 2)), 1);
  ASSERT_EQ(Replace(Product(4, 2)), 1);
  EXPECT_EQ(Kinds(PAGETYPE_INSIDE_FRONT), 1);
  EXPECT_EQ(Kinds(PAGETYPE_INSIDE_BACK), 1);
  EXPECT_EQ(m_book.editor.Pages()[1]->m_PageType, PAGETYPE_INSIDE_FRONT);
  EXPECT_EQ(m_book.editor.Pages().back()->m_PageType, PAGETYPE_INSIDE_BACK);
}

TEST_F(BookSwitch, TheBookSizeIsAskedOnlyForAnotherShape) {
  ASSERT_EQ(Replace(Product(4, 0)), 1);
  EXPECT_EQ(m_host.sizes, (std::vector<int>{4}));
  // A colour of the same book changes nothing of the pages' shape.
  m_host.sizes.clear();
  ac::BookProduct renamed = Product(4, 0);
  renamed.colorId = 3;
  ASSERT_EQ(Replace(renamed), 1);
  EXPECT_TRUE(m_host.sizes.empty());
  EXPECT_TRUE(m_host.calls.empty());
  EXPECT_EQ(Params().m_nColorID, 3);
}

TEST_F(BookSwitch, AFailedResizeLeavesTheBookUntouched) {
  m_book.editor.Pages()[2]->m_ImageObjList.push_back(std::make_unique<CImageObj>());
  m_book.editor.Pages()[2]->m_ImageObjList.back()->m_strPath = "broken.jpg";
  AddSpreadStep();  // a step before the change
  const ST_DEFAULT_PARAM before = m_param;
  std::vector<const CCartItem*> pages;
  for (const auto& p : m_book.editor.Pages()) pages.push_back(p.get());
  const std::size_t steps = m_book.editor.UndoLists().UndoActions().size();
  EXPECT_EQ(Replace(Product(4, 2)), 0);
  EXPECT_EQ(Params(), before);
  EXPECT_EQ(m_book.editor.BookSizes().nBookWidth, 3600);
  std::vector<const CCartItem*> after;
  for (const auto& p : m_book.editor.Pages()) after.push_back(p.get());
  EXPECT_EQ(after, pages) << "the same pages, none added or exchanged";
  EXPECT_EQ(m_book.editor.Pages()[1]->m_ImageObjList[0]->m_rtLayout, (RECT{300, 300, 900, 900}));
  EXPECT_EQ(Kinds(PAGETYPE_INSIDE_FRONT), 0);
  EXPECT_EQ(Kinds(PAGETYPE_INSIDE_BACK), 0);
  EXPECT_EQ(m_book.editor.UndoLists().UndoActions().size(), steps) << "the history stays";
  EXPECT_TRUE(m_book.prompter.Messages().empty());
}

// What the window hears that another book stands, with the history as it
// stood then (can undo, can redo).
class NoticeHost : public ac::NoWindowEditorHost {
public:
  explicit NoticeHost(const ac::EditorState& editor) : m_editor(editor) {}
  void BookStands() override { told.emplace_back(m_editor.CanUndo(), m_editor.CanRedo()); }
  std::vector<std::pair<bool, bool>> told;

private:
  const ac::EditorState& m_editor;
};

// The change is one step: undone, the book before comes back with its very
// pages (the steps before the change apply to them again); redone, the new.
// Each of the three tells the window once that another book stands, when the
// step is complete (the history as it ends); the step before tells nothing.
TEST_F(BookSwitch, AChangeIsOneUndoableStep) {
  ac::EditorState& ed = m_book.editor;
  NoticeHost window(ed);
  ed.SetHost(&window);
  AddSpreadStep();  // a step before the change
  const ST_DEFAULT_PARAM before = m_param;
  std::vector<const CCartItem*> old;
  for (const auto& p : ed.Pages()) old.push_back(p.get());
  ASSERT_EQ(Replace(Product(4, 2)), 1);
  using Told = std::vector<std::pair<bool, bool>>;
  EXPECT_EQ(window.told, (Told{{true, false}}));
  std::vector<const CCartItem*> changed;
  for (const auto& p : ed.Pages()) changed.push_back(p.get());
  EXPECT_EQ(changed.size(), old.size() + 2) << "the hard cover's inside covers";
  EXPECT_EQ(ed.Pages()[2]->m_ImageObjList[0]->m_rtLayout, (RECT{200, 600, 600, 1800}));
  EXPECT_EQ(old[1]->m_ImageObjList[0]->m_rtLayout, (RECT{300, 300, 900, 900})) << "converted in a copy";
  EXPECT_TRUE(ed.ModifyFlag());

  ed.Undo();
  EXPECT_EQ(window.told, (Told{{true, false}, {true, true}}));
  EXPECT_EQ(Params(), before);
  EXPECT_EQ(ed.BookSizes().nBookWidth, 3600);
  std::vector<const CCartItem*> undone;
  for (const auto& p : ed.Pages()) undone.push_back(p.get());
  EXPECT_EQ(undone, old);
  EXPECT_EQ(ed.EditCartItem(), old.front());
  ASSERT_TRUE(ed.CanUndo()) << "the step before the change";

  ed.Redo();
  EXPECT_EQ(window.told, (Told{{true, false}, {true, true}, {true, false}}));
  EXPECT_EQ(Params().m_dwBookType, 4u);
  EXPECT_EQ(Params().m_dwCoverType, 2u);
  EXPECT_EQ(ed.BookSizes().nBookWidth, 2400);
  std::vector<const CCartItem*> redone;
  for (const auto& p : ed.Pages()) redone.push_back(p.get());
  EXPECT_EQ(redone, changed);

  // back past the change: the page added before it goes again
  ed.Undo();
  const std::size_t pagesBefore = ed.Pages().size();
  ed.Undo();
  EXPECT_EQ(ed.Pages().size(), pagesBefore - 1);
  EXPECT_EQ(Params(), before);
  EXPECT_EQ(window.told.size(), 4u) << "the page taken back is no other book";
  ed.SetHost(nullptr);
}

}  // namespace
