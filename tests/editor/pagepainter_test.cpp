// The editor's page painter without a window: a spread drawn at the zoom
// with its page labels beside the buttons; the
// selection outline and the in-place editor's frame; a move's frames drawn
// from the buffer without the dragged object match a full drawing wherever
// the object goes; and the page buttons' places by page and navigator.
#include "editor/PageButtons.h"
#include "editor/PagePainter.h"
#include "tests/editor/PainterBook.h"
#include "tests/support/PhotoFakes.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cstdlib>

namespace {

const QColor kWorkArea(105, 104, 109);

// Pixels of two pictures of one size whose channels differ by more than tolerance.
int DifferentPixels(const QImage& a, const QImage& b, int tolerance = 24) {
  const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  int n = 0;
  for (int row = 0; row < x.height(); ++row)
    for (int col = 0; col < x.width(); ++col) {
      const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
      n += std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
           std::abs(qBlue(p) - qBlue(q)) > tolerance;
    }
  return n;
}

bool IsRed(QRgb p) { return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80; }

class PagePainterTest : public ac::test::PainterBook {
protected:
  CImageObj* AddPhoto(RECT frame) {
    return static_cast<CImageObj*>(m_spread->AddObject(ac::test::LoadedPhoto(frame, QStringLiteral("/photos/a.jpg"))));
  }
  // The window around the page as the editor view makes it.
  ac::CanvasDecor Decor() {
    ac::CanvasDecor decor;
    decor.size = m_canvas.ClientSize();
    decor.workArea = QBrush(kWorkArea);
    const auto places = ac::PlacePageButtons(Editor(), decor.size, false);
    if (places) {
      decor.prevButton = places->prev;
      decor.nextButton = places->next;
      decor.pageGuide = places->pageGuide;
    }
    return decor;
  }
  QPoint Screen(int x, int y) {
    const RECT& f = Editor().Frame();
    const float z = Editor().GetZoom();
    return {f.left + int(float(x) * z), f.top + int(float(y) * z)};
  }
};

TEST_F(PagePainterTest, SpreadAtTheZoomWithItsLabels) {
  const ac::CanvasDecor decor = Decor();
  const QImage shot = m_painter.Render(decor);
  ASSERT_EQ(shot.size(), decor.size);
  const float z = Editor().GetZoom();
  const QPoint topLeft = Screen(0, 0);
  EXPECT_EQ(QColor(shot.pixel(2, 2)), kWorkArea);

  // The page is drawn at the zoom: white inside, the work area around it.
  EXPECT_EQ(shot.pixel(topLeft.x() + int(900 * z), topLeft.y() + int(600 * z)) | 0xFF000000, 0xFFFFFFFFu);
  EXPECT_EQ(QColor(shot.pixel(topLeft.x() - 5, topLeft.y() + 5)), kWorkArea);

  // The page numbers run down in white beside the page buttons, towards the page's bottom.
  const QRect left(decor.prevButton.right() - 20, topLeft.y(), 20, int(1200 * z));
  const QRect right(decor.nextButton.left(), topLeft.y(), 20, int(1200 * z));
  for (const QRect& column : {left, right}) {
    int white = 0;
    for (int yy = column.top(); yy <= column.bottom(); ++yy)
      for (int xx = column.left(); xx <= column.right(); ++xx) white += shot.pixel(xx, yy) == qRgb(255, 255, 255);
    EXPECT_GT(white, 10) << column.x();
  }
  EXPECT_EQ(ac::PagePainter::PageLabels(Editor(), m_spread),
            std::make_pair(QString::fromUtf8("1ページ"), QString::fromUtf8("2ページ")));
}

TEST_F(PagePainterTest, SelectionOutlineAndTheTextEditorsFrame) {
  CImageObj* photo = AddPhoto(RECT{600, 300, 1500, 900});
  Editor().SetEditLayout(photo);
  ac::CanvasDecor decor = Decor();
  const QImage shot = m_painter.Render(decor);
  // The selected photo's solid red outline along its frame.
  const QPoint corner = Screen(600, 300), far = Screen(1500, 900);
  int red = 0;
  for (int x = corner.x() + 10; x < far.x() - 10; ++x)
    for (int dy = -1; dy <= 1; ++dy) red += IsRed(shot.pixel(x, corner.y() + dy));
  EXPECT_GT(red, (far.x() - corner.x() - 20) / 2);

  // The in-place editor's window is framed in red; at the input limit a warning stands above it.
  Editor().SetEditLayout(nullptr);
  decor.textEditor = QRect(700, 400, 200, 60);
  const QImage framed = m_painter.Render(decor);
  EXPECT_TRUE(IsRed(framed.pixel(699, 430)));
  EXPECT_TRUE(IsRed(framed.pixel(800, 399)));
  decor.textEditorFull = true;
  const QImage full = m_painter.Render(decor);
  const QRect warning(700, 400 - 36, 160, 36);
  EXPECT_GT(DifferentPixels(framed.copy(warning), full.copy(warning), 8), 100);
  EXPECT_EQ(DifferentPixels(framed.copy(0, 420, framed.width(), 200), full.copy(0, 420, full.width(), 200), 0), 0);
}

// A move draws each frame from a buffer of the view without the dragged
// object and the object over it: the same picture as a full drawing, at the
// place it was pressed and after it moved (nothing left at its old place).
TEST_F(PagePainterTest, MoveFramesMatchAFullDrawing) {
  CImageObj* photo = AddPhoto(RECT{600, 300, 1500, 900});
  AddPhoto(RECT{2000, 300, 2900, 900});
  Editor().SetEditLayout(photo);
  ac::SnapSettings noSnap = m_session.Mouse().Snap();
  noSnap.dwSnapMode = 0;
  m_session.Mouse().SetSnap(noSnap);
  const ac::CanvasDecor decor = Decor();
  EXPECT_FALSE(m_painter.DragRepaintRegion()) << "no move: the whole view repaints";
  Editor().SetMouseMode(ac::kMouseMove);
  const int area = decor.size.width() * decor.size.height();
  for (const RECT place : {RECT{600, 300, 1500, 900}, RECT{900, 500, 1800, 1100}}) {
    photo->m_rtLayout = photo->m_rtImage = place;
    QImage frame(decor.size, QImage::Format_ARGB32_Premultiplied);
    {
      QPainter p(&frame);
      ASSERT_TRUE(m_painter.PaintDragFrame(p, decor));
    }
    const QImage full = m_painter.Render(decor);
    EXPECT_LT(DifferentPixels(frame, full), area / 500) << place.left;
    // A step repaints the object's place, not the whole view.
    const std::optional<QRegion> dirty = m_painter.DragRepaintRegion();
    ASSERT_TRUE(dirty);
    EXPECT_TRUE(dirty->boundingRect().contains(QRect(Screen(place.left, place.top), Screen(place.right, place.bottom))));
    EXPECT_LT(dirty->boundingRect().width(), decor.size.width());
  }
  Editor().SetMouseMode(ac::kMouseNone);
  QImage still(decor.size, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&still);
  EXPECT_FALSE(m_painter.PaintDragFrame(p, decor)) << "the move ended: a full drawing again";
}

TEST_F(PagePainterTest, PageButtonsByPageAndNavigator) {
  const auto& pages = Editor().Pages();
  struct Case {
    int page;
    bool navigator;
    bool prevShown, nextShown, prevEnabled, nextEnabled;
  };
  const Case cases[] = {
      {0, false, false, true, true, true},  // the cover: nothing before it
      {1, false, true, true, true, true},
      {3, false, true, false, true, true},  // the last spread
      {0, true, true, true, false, true},   // bottom centre: shown, disabled where nothing follows
      {3, true, true, true, true, false},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Editor().OnUserSelectPage(pages[std::size_t(c.page)].get()), 0);
    const auto places = ac::PlacePageButtons(Editor(), m_canvas.ClientSize(), c.navigator);
    ASSERT_TRUE(places);
    EXPECT_EQ(places->prevShown, c.prevShown) << c.page << c.navigator;
    EXPECT_EQ(places->nextShown, c.nextShown) << c.page << c.navigator;
    EXPECT_EQ(places->prevEnabled, c.prevEnabled) << c.page << c.navigator;
    EXPECT_EQ(places->nextEnabled, c.nextEnabled) << c.page << c.navigator;
    const RECT& f = Editor().Frame();
    if (c.navigator) {
      EXPECT_EQ(places->prev.bottom(), m_canvas.ClientSize().height() - 34 + 18);
    } else {
      EXPECT_EQ(places->prev.right(), f.left - 10 - 1);
      EXPECT_EQ(places->next.left(), f.left + int(f.Width() * Editor().GetZoom()) + 10);
    }
  }
  EXPECT_FALSE(ac::PlacePageButtons(Editor(), QSize(), false)) << "no window";
}

}  // namespace
