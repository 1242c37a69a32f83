// Layouts and themes applied to a page, and the changes a layout reports.
#include "model/page/CartItem.h"
#include "services/xml/AlbumData.h"
#include "services/core/DataPath.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>


namespace {

// With these sizes the trim lies at 0 and 7000 across and at 0 and 3500 down, and the fold at x =
// 3500. The expected rectangles below are worked out from these figures.
constexpr int W = 7000, H = 3500;  // the book's page (a spread)
// The margin line runs 47 inside the trim, and a band of another 47 follows it, so across the page
// the limits are 47 and 94 on the left, 6906 and 6953 on the right.
constexpr int M = 47;              // bleed margin of the book type

struct Fixture {
  CPageEditorData editor;
  // The page is built with a pointer to the editor, so the editor has to be declared first:
  // members are constructed in order of declaration and destroyed in reverse.
  CCartItem page{&editor};
  Fixture() {
    editor.m_PageSize = QSize(W, H);
    editor.m_CoverSize = QSize(W, H);
  }
  // Puts an image on the page and returns a plain pointer for the test to watch; the page owns the
  // object. An empty path makes an empty frame, with image type 0. The width and height are the
  // picture's pixel size, independent of the frame.
  CImageObj* AddPhoto(RECT frame, QString path = QStringLiteral("/w/images/p.jpg"), int w = 600, int h = 400) {
    auto p = std::make_unique<CImageObj>();
    p->m_rtLayout = p->m_rtImage = frame;
    p->m_strPath = std::move(path);
    p->m_dwImageType = p->m_strPath.isEmpty() ? 0 : IMAGETYPE_PHOTO;
    p->m_nImageWidth = std::uint32_t(w);
    p->m_nImageHeight = std::uint32_t(h);
    return static_cast<CImageObj*>(page.AddObject(std::move(p)));
  }
};

ST_XML_PAGEDATA Layout(std::initializer_list<RECT> frames) {
  ST_XML_PAGEDATA layout;
  for (const RECT& f : frames) {
    auto r = std::make_unique<ST_XML_IMAGEDATA>();
    r->LayoutRect = RECT{f.left, f.top, f.right, f.bottom};
    layout.ImageList.push_back(std::move(r));
  }
  return layout;
}

// What the editor's undo does with the reported changes, newest first.
void Undo(CCartItem& page, std::vector<PageObjectChange>& changes) {
  // The order matters: a recorded position fits the list only as it stood at that step, so later
  // additions have to come off before a removed object goes back in.
  for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
    switch (it->kind) {
      // The saved state is copied into the existing object, so pointers to it remain valid.
      case PageObjectChange::Changed: CObjControl::Copy(it->saved.get(), it->obj, true); break;
      case PageObjectChange::Removed: page.AddObjectAt(std::move(it->taken), it->position); break;
      case PageObjectChange::Added: page.RemoveObject(it->obj); break;
    }
  }
  // The records are spent: ownership of removed objects has moved back to the page, and pointers
  // to added objects no longer refer to anything on it.
  changes.clear();
}

}  // namespace

// An edge between the trim and the margin line goes out to the trim; one in the band inside that
// line moves in to 94 from the trim. For example, a right edge of 6963 becomes 7000 and 6933
// becomes 6906, while a top of 30 becomes 0 and a left of 60 becomes 94.
TEST(Layout, FramesBleedOrKeepTheSafetyBand) {
  struct Case {
    const char* name;
    RECT frame;
    RECT placed;
  } cases[] = {
      {"right edge 20 inside the margin line", {3600, 500, W - M - 20, 3000}, {3600, 500, W - M - M, 3000}},
      {"right edge 10 beyond the line", {3600, 500, W - M + 10, 3000}, {3600, 500, W, 3000}},
      {"left and top near the trim", {60, 30, 3000, 3000}, {M + M, 0, 3000, 3000}},
      {"bottom in the band", {100, 100, 3000, H - M - 5}, {100, 100, 3000, H - M - M}},
      {"well inside", {500, 500, 3000, 3000}, {500, 500, 3000, 3000}},
  };
  for (const Case& c : cases) {
    // A fresh page for each case keeps one placement from influencing the next.
    Fixture f;
    CImageObj* photo = f.AddPhoto({0, 0, 10, 10});
    const ST_XML_PAGEDATA layout = Layout({c.frame});
    ASSERT_EQ(f.page.ReplaceTemplate(&layout), 1) << c.name;
    EXPECT_EQ(photo->m_rtLayout, c.placed) << c.name;
    EXPECT_EQ(photo->m_bReload, 1) << c.name;
  }
}

// One frame for three photos: the first takes it, the others line up from (94, 94), each 20
// further right and down. The second keeps its 600 x 400 pixels because 600 is below 7000 / 6 =
// 1166; the third shrinks from 2400 x 1200 to 1166 x 583.
TEST(Layout, PhotosBeyondTheFramesCascade) {
  Fixture f;
  CImageObj* first = f.AddPhoto({0, 0, 10, 10});
  CImageObj* second = f.AddPhoto({0, 0, 10, 10}, QStringLiteral("/w/images/b.jpg"), 600, 400);
  CImageObj* third = f.AddPhoto({0, 0, 10, 10}, QStringLiteral("/w/images/c.jpg"), 2400, 1200);
  const ST_XML_PAGEDATA layout = Layout({{500, 500, 3000, 3000}});
  ASSERT_EQ(f.page.ReplaceTemplate(&layout), 1);
  EXPECT_EQ(first->m_rtLayout, (RECT{500, 500, 3000, 3000}));
  EXPECT_EQ(second->m_rtLayout, (RECT{M + M, M + M, M + M + 600, M + M + 400}));
  // At most a sixth of the page wide, proportions kept.
  EXPECT_EQ(third->m_rtLayout, (RECT{M + M + 20, M + M + 20, M + M + 20 + W / 6, M + M + 20 + 583}));
}

TEST(Layout, OneFullFrameCoversBothCoversAndTheSpine) {
  Fixture f;
  f.page.m_PageType = PAGETYPE_FRONT_COVER;
  f.page.m_nSpineWidthOrg = 200;
  CImageObj* photo = f.AddPhoto({0, 0, 10, 10});
  const ST_XML_PAGEDATA full = Layout({{0, 0, W, H}});
  ASSERT_EQ(f.page.ReplaceTemplate(&full), 1);
  EXPECT_EQ(photo->m_rtLayout, (RECT{0, 0, W + 200, H}));

  // A frame on the right half moves right by the spine.
  const ST_XML_PAGEDATA right = Layout({{4000, 500, 6000, 3000}});
  // The same photo is laid out again. Its place comes from the new frame alone, so the spine's 200
  // is added once: 4000 becomes 4200 and 6000 becomes 6200.
  ASSERT_EQ(f.page.ReplaceTemplate(&right), 1);
  EXPECT_EQ(photo->m_rtLayout, (RECT{4200, 500, 6200, 3000}));
}

TEST(Layout, UndoRestoresThePage) {
  Fixture f;
  CImageObj* empty = f.AddPhoto({100, 100, 200, 200}, QString());
  CImageObj* photo = f.AddPhoto({300, 300, 900, 700});
  const ST_XML_PAGEDATA layout = Layout({{500, 500, 1000, 1000}, {1500, 500, 2000, 1000}, {2500, 500, 3000, 1000}});
  std::vector<PageObjectChange> changes;
  ASSERT_EQ(f.page.ReplaceTemplate(&layout, &changes), 1);
  std::vector<PageObjectChange::Kind> kinds;
  for (const PageObjectChange& c : changes) kinds.push_back(c.kind);
  using C = PageObjectChange;
  // Three frames meet one photo: the empty frame leaves, two frames are added to make up the
  // number, and three changes follow. Undo relies on this order.
  EXPECT_EQ(kinds, (std::vector<C::Kind>{C::Removed, C::Added, C::Added, C::Changed, C::Changed, C::Changed}));
  EXPECT_EQ(changes.front().taken.get(), empty) << "the empty frame taken off is handed over";
  EXPECT_EQ(changes.front().position, 0);
  ASSERT_EQ(f.page.m_ImageObjList.size(), 3u);
  // The snap context refers to objects by pointer, so an object that leaves the page must leave it
  // too.
  EXPECT_FALSE(f.page.m_SnapContext.Contains(empty));

  Undo(f.page, changes);
  ASSERT_EQ(f.page.m_ImageObjList.size(), 2u);
  EXPECT_EQ(f.page.m_ImageObjList.front().get(), empty) << "back at its place";
  EXPECT_EQ(photo->m_rtLayout, (RECT{300, 300, 900, 700}));
  EXPECT_EQ(empty->m_rtLayout, (RECT{100, 100, 200, 200}));
  EXPECT_TRUE(f.page.m_SnapContext.Contains(empty));
  // Exactly the two original objects: the added frames are gone and the returned one is registered
  // once.
  EXPECT_EQ(f.page.m_SnapContext.m_arrObjects.size(), 2u);
  EXPECT_EQ(f.page.ReplaceTemplate(nullptr), 0);
}

TEST(Theme, ReplacesBackgroundsClipArtFramesAndTexts) {
  ac::test::TempFolder tmp;
  QImage picture(300, 200, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  const QString clipFolder = GetDataPath(4);
  ASSERT_TRUE(QDir().mkpath(clipFolder));
  // The theme below names its clip art by file name alone, so the picture has to lie in this
  // folder to be found.
  ASSERT_TRUE(picture.save(clipFolder + QStringLiteral("/star.png")));
  // A photo of 900 x 600 pixels lies 1500 x 1000 on the page: it covers the new frame.
  QImage photoPicture(900, 600, QImage::Format_RGB32);
  photoPicture.fill(Qt::red);
  const QString photoPath = tmp.File("photo.jpg");
  ASSERT_TRUE(photoPicture.save(photoPath, "JPEG"));

  Fixture f;
  f.page.m_PageType = PAGETYPE_FRONT_COVER;
  f.page.m_Title.m_strRTF = QStringLiteral("{\\rtf1 title}");
  auto text = std::make_unique<CTextObj>();
  text->m_strRTF = QStringLiteral("{\\rtf1 t}");
  f.page.AddObject(std::move(text));
  f.AddPhoto({0, 0, 10, 10}, QString());  // an empty frame goes
  CImageObj* photo = f.AddPhoto({0, 0, 10, 10}, photoPath, 900, 600);

  ST_XML_PAGEDATA theme;
  theme.LeftBg.Color = 0x112233;
  theme.RightBg.Color = 0x445566;
  auto frame = std::make_unique<ST_XML_IMAGEDATA>();
  frame->LayoutRect = RECT{500, 500, 1500, 1500};
  frame->MaskIndex = 5;
  frame->MaskType = QStringLiteral("PNG");
  frame->MaskRect = RECT{0, 0, 100, 100};
  frame->lineStyle = 2;
  theme.ImageList.push_back(std::move(frame));
  // The two entries differ only in the file name, and no missing.png is saved, so the count
  // further down shows which one was dropped.
  for (const char* name : {"star.png", "missing.png"}) {
    auto clip = std::make_unique<ST_XML_IMAGEDATA>();
    clip->FileName = QString::fromLatin1(name);
    clip->LayoutRect = RECT{100, 100, 400, 300};
    clip->ClipType = 3;
    clip->Angle = 15.0f;
    theme.ClipArtList.push_back(std::move(clip));
  }
  // The result is 1 even though one clip art picture can't be found.
  ASSERT_EQ(f.page.ReplaceTheme(&theme, 0, 0, W, H), 1);

  EXPECT_EQ(f.page.m_LeftBg.m_crColor, 0x112233u);
  EXPECT_EQ(f.page.m_RightBg.m_crColor, 0x445566u);
  ASSERT_EQ(f.page.m_ClipArtList.size(), 1u);  // the missing picture is dropped
  const CImageObj& clip = *f.page.m_ClipArtList[0];
  EXPECT_EQ(clip.m_rtLayout, (RECT{100, 100, 400, 300}));
  EXPECT_EQ(clip.m_dwImageType, IMAGETYPE_CLIPART);
  EXPECT_EQ(clip.m_dwClipType, 3u);
  EXPECT_EQ(clip.m_fAngle, 15.0f);
  ASSERT_EQ(f.page.m_ImageObjList.size(), 1u);
  // The theme reuses the photo object instead of replacing it, so the pointer still holds.
  EXPECT_EQ(f.page.m_ImageObjList[0].get(), photo);
  EXPECT_EQ(photo->m_rtLayout, (RECT{500, 500, 1500, 1500}));
  EXPECT_EQ(photo->m_dwMaskIndex, 5u);
  EXPECT_EQ(photo->m_nLineStyle, 2);
  EXPECT_EQ(photo->m_bReload, 0);  // placed again into its new frame
  // To cover the 1000 x 1000 frame, 900 x 600 is scaled by 1000 / 600 to 1500 x 1000. The 500 of
  // extra width is split evenly, so the image runs from 500 - 250 = 250 to 1500 + 250 = 1750.
  EXPECT_EQ(photo->m_rtImage, (RECT{250, 500, 1750, 1500}));
  EXPECT_TRUE(f.page.m_TextObjList.empty());
  EXPECT_TRUE(f.page.m_Title.m_strRTF.isEmpty());
  EXPECT_EQ(f.page.ReplaceTheme(nullptr, 0, 0, W, H), 0);
}
