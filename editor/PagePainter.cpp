/*
 * Paints the album editor's view: the work area, the current page, the selection marks, the grid
 * and guide lines, and the page labels. Render builds the whole view in a new image, while
 * PaintDragFrame serves picture moves by rendering once into m_DragBuffer without the moving parts
 * and drawing only those over it at each step. m_nDrawSelectMode is 4 just while that buffer is
 * made, and the drawing methods read it to know what to leave out. DragRepaintRegion narrows the
 * repaint during such a move; it needs the buffer, so it gives no region until PaintDragFrame has
 * run. Frame's left and top are view pixels, while its width and height are page units at zoom 1.
 */
#include "editor/PagePainter.h"

#include "editor/Snap.h"
#include "model/graphics/DrawUtil.h"
#include "model/page/ImageObj.h"
#include "model/render/HatchMargin.h"
#include "model/render/PageDraw.h"
#include "model/render/PhotoDraw.h"
#include "platform/Art.h"
#include "platform/Log.h"
#include "services/catalog/BookGeometry.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QStringList>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace ac {

namespace {

constexpr double kHardCoverMargin = 82.67716535433071;  // 7 mm at 300 dpi
constexpr int kPageGuideWidth = 326;
constexpr int kPageGuideHeight = 41;

QColor Argb(unsigned argb) { return QColor::fromRgba(argb); }
QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

RECT Zoomed(const RECT& rc, float zoom) {
  return RECT{int(float(rc.left) * zoom), int(float(rc.top) * zoom), int(float(rc.right) * zoom),
              int(float(rc.bottom) * zoom)};
}

// The dashed or solid red outline of an object, in pixels from the page's corner.
void Outline(QPainter& p, const CObjControl* obj, float zoom, Qt::PenStyle style) {
  // A null object, one of another kind or one with an empty rectangle gets no outline. The
  // rectangle is zoomed unturned, and the angle goes separately to DrawDashRect.
  if (!obj || (obj->m_nObjKind != OBJKIND_IMAGE && obj->m_nObjKind != OBJKIND_TEXT)) return;
  const RECT* rc = obj->ObjectRect();
  if (!rc || IsRectEmpty(*rc)) return;
  DrawDashRect(style, RGBRef(255, 0, 0), &p, Zoomed(*rc, zoom), obj->m_fAngle);
}

bool IsLeatherCover(const EditorState& e, const CCartItem* page) {
  return page && page->m_PageType == PAGETYPE_FRONT_COVER && e.CoverType() == kCoverLeather;
}

}  // namespace

PagePainter::PagePainter(EditSession& session) : m_session(session), m_editor(session.m_Editor) {}

// Without a current page or default parameters the result is just the work area with its bottom
// line, so callers get an image in every case.
QImage PagePainter::Render(const CanvasDecor& decor) {
  // At least one pixel each way, because a QPainter cannot open on an empty image.
  QImage buffer(decor.size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  QPainter p(&buffer);
  p.fillRect(buffer.rect(), decor.workArea);
  p.setPen(QColor(0x42, 0x42, 0x42));
  p.drawLine(0, buffer.height() - 1, buffer.width() - 1, buffer.height() - 1);
  CCartItem* page = m_editor.EditCartItem();
  if (!page || !m_editor.DefaultParam()) {
    AC_LOG("m_pEditCartItem is NULL");
    return buffer;
  }
  // The page and the selection marks are painted inside one PaintSnapped call so that the outline
  // and handles stand at the same snapped place as the object itself.
  PaintSnapped(page, [&] {
    DrawPage(p, page);
    DrawSelectionOverlay(p, page, decor.textEditor.has_value());
  });
  DrawEditOverlay(p, page);
  DrawLabels(p, page, decor);
  const RECT& g = decor.pageGuide;
  // The guide picture needs room in the left half of the page: a zoomed width of 792 gives 396 -
  // 69 = 327, just over 326, while 791 gives 326 and leaves it out.
  if (!IsLeatherCover(m_editor, page) && decor.showPageGuide &&
      int(m_editor.Frame().Width() * m_editor.GetZoom()) / 2 - 69 > kPageGuideWidth)
    p.drawImage(QRect(g.left, g.top, kPageGuideWidth, kPageGuideHeight),
                art::Image(QStringLiteral("IDR_PNG_EDITTIP")));
  DrawTextEditorFrame(p, decor);
  return buffer;
}

void PagePainter::DrawPage(QPainter& p, CCartItem* page) {
  const RECT& f = m_editor.Frame();
  const float z = m_editor.GetZoom();
  const int W = f.Width(), H = f.Height();
  const QRect onScreen(f.left, f.top, int(W * z), int(H * z));
  const int coverType = m_editor.CoverType();
  const bool cover = page->m_PageType == PAGETYPE_FRONT_COVER;
  if (coverType == kCoverHard && cover) {
    // The margin shrinks with the zoom, so at 0.1 the 82.68 become 8 pixels; when it rounds to 0
    // no border is drawn.
    const int n = int(std::lround(z * kHardCoverMargin));
    if (n > 0) {
      const int L = onScreen.left(), T = onScreen.top(), R = L + onScreen.width(), B = T + onScreen.height();
      // The twelve points run clockwise round four flaps whose ends slope in to the page's
      // corners, like the turned-in edges of a cover. The polygon also fills the middle, so it
      // must be drawn before the page, which then covers it.
      const QPoint pts[] = {{L, T},         {L + n, T - n}, {R - n, T - n}, {R, T},
                            {R + n, T + n}, {R + n, B - n}, {R, B},         {R - n, B + n},
                            {L + n, B + n}, {L, B},         {L - n, B - n}, {L - n, T + n}};
      p.setPen(Qt::NoPen);
      p.setBrush(Argb(0xFFAEAEAE));
      p.drawPolygon(pts, 12);
      p.setBrush(Qt::NoBrush);
    }
  }
  const bool leather = cover && coverType == kCoverLeather;
  p.save();
  // The clip is in view pixels and so must be set before the painter is moved and scaled to page
  // units.
  p.setClipRect(onScreen);
  p.translate(f.left, f.top);
  p.scale(z, z);
  if (leather) {
    m_session.DrawLeatherCover(p, page, 0, QRect(0, 0, W, H));
  } else {
    // Any mouse mode in progress asks for quality 0, and a page at rest for quality 1.
    const int quality = m_editor.MouseMode() ? 0 : 1;
    DrawFrame(&m_editor, page, &p, W, H, quality, DRAW_EDIT, nullptr, m_editor.EditLayout(), m_nDrawSelectMode);
  }
  p.restore();
  // A leather cover gets neither fold lines nor hatching, and because DrawFoldLines is skipped,
  // its snap guides are not set here either.
  if (leather) return;
  p.save();
  p.translate(f.left, f.top);
  DrawFoldLines(p, page);
  p.restore();
  const int bookType = m_editor.BookType();
  m_Hatch.Draw(p, page->m_PageType, bookType, coverType, z, onScreen);
}

// Draws the fold, or on a cover both edges of the spine, plus a hinge line outside each spine edge
// on a hard cover. It also refreshes the page's snap guides, so painting changes state that
// snapping uses.
void PagePainter::DrawFoldLines(QPainter& p, CCartItem* page) {
  const float z = m_editor.GetZoom();
  const bool cover = page->m_PageType == PAGETYPE_FRONT_COVER;
  const bool hard = cover && m_editor.CoverType() == kCoverHard;
  const int H = m_editor.Frame().Height();
  const double half = m_editor.PageAreaSize(page).width() * 0.5;
  const int x = int(half * z);
  const int d = int(z * kCoverHingeOffset);
  const int height = int(H * z);
  const QPen penA(cover ? Argb(0x99828282) : Argb(0x33AAAAAA), 2);
  QColor b = QColor::fromRgb(0xAAAAAA);
  b.setAlpha(cover ? 153 : 51);
  const QPen penB(b, 2);
  if (hard) {
    p.setPen(penB);
    p.drawLine(x - d, 0, x - d, height);
  }
  p.setPen(penA);
  p.drawLine(x, 0, x, height);
  if (cover && page->m_nSpineWidthEdit != 0) {
    // The second spine edge lies the spine's width past the first: with half 1000, a spine of 60
    // and zoom 0.5 the lines stand at 500 and 530. m_nSpineWidthEdit only decides whether it is
    // drawn; the distance comes from m_nSpineWidthOrg.
    const int x2 = int((half + page->m_nSpineWidthOrg) * z);
    p.drawLine(x2, 0, x2, height);
    if (hard) {
      p.setPen(penB);
      p.drawLine(x2 + d, 0, x2 + d, height);
    }
  }
  // The guides are given in page units, not zoomed ones, and with a spine of 0 on pages other than
  // the cover.
  page->SetSnapGuides(m_editor.PageAreaSize(page).width(), H, cover ? page->m_nSpineWidthOrg : 0);
}

// Either label may come back empty: a leather cover has none, and an inside cover has one, on the
// side where it lies. The page must not be null.
std::pair<QString, QString> PagePainter::PageLabels(const EditorState& editor, const CCartItem* page) {
  QString left, right;
  switch (page->m_PageType) {
    case PAGETYPE_FRONT_COVER:
      if (editor.CoverType() != kCoverLeather) {
        left = QString::fromUtf8("裏カバー");
        right = QString::fromUtf8("表カバー");
      }
      break;
    case PAGETYPE_INSIDE_FRONT: right = QString::fromUtf8("見返し(表紙)"); break;
    case PAGETYPE_INSIDE_BACK: left = QString::fromUtf8("見返し(裏表紙)"); break;
    default: {
      int i = 0;
      for (const auto& q : editor.Pages()) {
        // Only spreads are numbered, and the page itself is counted before the loop stops. The
        // third spread gives i = 3 and so the labels 5 and 6.
        if (q->m_PageType == PAGETYPE_SPREAD) ++i;
        if (q.get() == page) break;
      }
      left = QStringLiteral("%1%2").arg(2 * i - 1).arg(QString::fromUtf8("ページ"));
      right = QStringLiteral("%1%2").arg(2 * i).arg(QString::fromUtf8("ページ"));
    }
  }
  return {left, right};
}

// NavigatorTabWidth measures with this font and DrawLabels draws with it; if the two differed,
// labels could outgrow their tabs.
QFont PagePainter::PageLabelFont() {
  QFont font(QStringLiteral("MS UI Gothic"));
  font.setPixelSize(12);
  font.setBold(true);
  return font;
}

namespace {
// In a tab: 10 pixels before the button, the button, 13 pixels, the label, some air.
constexpr int kTabLead = 10;
constexpr int kTabTextGap = 13;
constexpr int kTabAir = 6;
// The width sum assumes this button size, while PlaceNavigatorTabs uses the real button
// rectangles, so wider buttons would take their extra room from the label.
constexpr int kNavigatorButton = 19;
}  // namespace

// The longer label sets the width for both tabs, so they match. A label of 60 pixels needs 10 + 19
// + 13 + 60 + 6 = 108, and kNavigatorTab is the least width returned, also for a null page.
int PagePainter::NavigatorTabWidth(const EditorState& editor, const CCartItem* page) {
  if (!page) return kNavigatorTab;
  const auto [left, right] = PageLabels(editor, page);
  const QFontMetrics fm(PageLabelFont());
  const int text = std::max(fm.horizontalAdvance(left), fm.horizontalAdvance(right));
  return std::max(kNavigatorTab, kTabLead + kNavigatorButton + kTabTextGap + text + kTabAir);
}

// The right tab mirrors the left one. QRect's right() is the last pixel inside, hence the tabWidth
// - 1. With a 19-pixel button at 100 and a tab of 108, the left box covers 90 to 197 and its text
// starts at 131 with 66 pixels: the 60 of the label and 6 of air.
PagePainter::NavigatorTabs PagePainter::PlaceNavigatorTabs(int tabWidth, const QRect& prev, const QRect& next) {
  const int top = prev.top() - 5, height = prev.height() + 10;
  NavigatorTabs t;
  t.leftBox = QRect(prev.left() - kTabLead, top, tabWidth, height);
  t.leftText = QRect(prev.right() + kTabTextGap, top, t.leftBox.right() - prev.right() - kTabTextGap, height);
  t.rightBox = QRect(next.right() + kTabLead - (tabWidth - 1), top, tabWidth, height);
  t.rightText = QRect(t.rightBox.left(), top, next.left() - kTabTextGap - t.rightBox.left(), height);
  return t;
}

// With the navigator the labels go into tabs round the page buttons; otherwise they are written
// downwards beside the buttons, ending at the page's bottom edge.
void PagePainter::DrawLabels(QPainter& p, CCartItem* page, const CanvasDecor& decor) {
  const auto [left, right] = PageLabels(m_editor, page);
  p.setFont(PageLabelFont());
  p.setPen(Qt::white);
  const RECT& f = m_editor.Frame();
  const int top = f.top, height = int(f.Height() * m_editor.GetZoom());
  // Written downwards, one 20-pixel cell a character (two digits share one).
  auto vertical = [&](const QString& text, int x) {
    if (text.isEmpty()) return;
    QStringList cells;
    for (int i = 0; i < text.size(); ++i) {
      if (text[i].isDigit() && i + 1 < text.size() && text[i + 1].isDigit()) {
        cells << text.mid(i, 2);
        ++i;
      } else {
        cells << text.mid(i, 1);
      }
    }
    // Cells are 16 pixels high and the column is placed from its end: "12ページ" makes four cells and
    // starts 64 pixels above the page's bottom.
    int y = top + height - 16 * int(cells.size());
    for (const QString& c : cells) {
      p.drawText(QRect(x, y, 20, 16), Qt::AlignCenter, c);
      y += 16;
    }
  };
  const QRect prev = decor.prevButton, next = decor.nextButton;
  if (decor.navigator) {
    // Tabs around the page buttons at the bottom centre.
    const int tabTop = prev.top() - 5, tabHeight = prev.height() + 10;
    auto tab = [&](const QRect& box, const QRect& textBox, int align, const QString& text) {
      p.fillRect(box, decor.workArea);
      p.setPen(QColor(0x83, 0x83, 0x83));
      // drawRect's outline reaches one pixel past the rectangle to the right and below, so the box
      // is reduced by one to keep the line on the filled area.
      p.drawRect(box.adjusted(0, 0, -1, -1));
      p.setPen(Qt::white);
      p.drawText(textBox, align | Qt::AlignVCenter, text);
    };
    // An inside cover has a single label, so one box spans both buttons with 10 pixels beyond
    // each; the + 1 makes up for right() being the last pixel inside.
    if (page->m_PageType == PAGETYPE_INSIDE_FRONT || page->m_PageType == PAGETYPE_INSIDE_BACK) {
      const QRect box(prev.left() - 10, tabTop, next.right() + 10 - (prev.left() - 10) + 1, tabHeight);
      tab(box, box, Qt::AlignHCenter, left.isEmpty() ? right : left);
    } else {
      const NavigatorTabs tabs = PlaceNavigatorTabs(NavigatorTabWidth(m_editor, page), prev, next);
      tab(tabs.leftBox, tabs.leftText, Qt::AlignLeft, left);
      tab(tabs.rightBox, tabs.rightText, Qt::AlignRight, right);
    }
    return;
  }
  vertical(left, prev.right() - 20);
  vertical(right, next.left());
}

// The frame is widened so that its line runs just outside the editor: for an editor covering
// columns 100 to 149 the line falls on 99 and 150. The warning picture stands above the editor,
// its bottom row on the frame's top line.
void PagePainter::DrawTextEditorFrame(QPainter& p, const CanvasDecor& decor) {
  if (!decor.textEditor) return;
  // Around the editor's window, which covers what lies inside it.
  const QRect r = decor.textEditor->adjusted(-1, -1, 0, 0);
  p.save();
  p.setPen(QPen(QColor(255, 0, 0), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(r);
  if (decor.textEditorFull)
    p.drawImage(QRect(r.left() + 1, r.top() + 1 - 36, 160, 36), art::Image(QStringLiteral("IDR_PNG_WARNING_INPUT")));
  p.restore();
}

void PagePainter::DrawSelectionOverlay(QPainter& p, CCartItem* page, bool textEditorShown) {
  // The buffer of a drag holds no selection: it is drawn over each frame.
  if (!page || m_nDrawSelectMode == 4) return;
  const EditorState& e = m_editor;
  const float z = e.GetZoom();
  // A selected picture takes precedence over a selected text.
  CObjControl* selected = e.EditLayout() ? static_cast<CObjControl*>(e.EditLayout()) : e.EditText();
  p.save();
  p.translate(e.Frame().left, e.Frame().top);
  // The object under the pointer, or with nothing selected the right button's object.
  CObjControl* hover = e.HoverObject() ? e.HoverObject() : (selected ? nullptr : e.TargetObject());
  // An object both pointed at and selected gets only the solid outline.
  if (hover && hover != selected) Outline(p, hover, z, Qt::DotLine);
  if (CImageObj* obj = e.EditLayout()) {
    Outline(p, obj, z, Qt::SolidLine);
    // The painter is moved but not scaled here, so the zoom is handed on to the outlines and
    // handles.
    obj->DrawSelectHandles(&p, e.MouseMode() ? 0 : 1, e.MouseMode() == kMouseResize ? 1 : 0, z);
  } else if (CTextObj* text = e.EditText(); text && !textEditorShown) {
    if (text == &page->m_Title && page->m_PageType == PAGETYPE_FRONT_COVER) {
      // The title runs down the spine from the top of the box the page draws
      // it in: its frame is that box with width and height exchanged.
      const RECT t = m_session.Texts().SpineTitleBox();
      // The corner stays and the sides change places: a box 400 wide and 30 high gives a frame 30
      // wide and 400 high.
      const RECT upright{t.left, t.top, t.left + t.Height(), t.top + t.Width()};
      const RECT r = Zoomed(upright, z);
      p.setPen(QPen(QColor(255, 0, 0), 1));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRect(r.left, r.top, r.Width(), r.Height()));
    } else {
      Outline(p, text, z, Qt::SolidLine);
      CTextObj::DrawHandles(text, z, &p);
    }
  }
  p.restore();
}

// Snapping during a drag is only shown, not kept: the object's three rectangles are changed for
// the time of draw and then restored, so the drag goes on from the unsnapped place. Whatever draw
// itself did to those rectangles would be lost.
void PagePainter::PaintSnapped(CCartItem* page, const std::function<void()>& draw) {
  const int mode = m_editor.MouseMode();
  const MouseEdit& mouse = m_session.Mouse();
  const std::uint32_t snapMode = mouse.Snap().dwSnapMode;
  CObjControl* dragged =
      (page && snapMode && (mode == kMouseMove || mode == kMouseResize || mode == kMouseTextMove))
          ? SnapDragObject(page->m_SnapContext)
          : nullptr;
  // Outside a move or resize, with snapping off or with no object to snap, the page is drawn as it
  // stands.
  if (!dragged) return draw();
  // The object is drawn where it will snap to, then put back.
  const RECT layout = dragged->m_rtLayout, image = dragged->m_rtImage, text = dragged->m_rtText;
  const POINT origin = mouse.GridOrigin();
  SnapObject(page->m_SnapContext, dragged, mode != kMouseResize, snapMode, origin.x, origin.y);
  draw();
  dragged->m_rtLayout = layout;
  dragged->m_rtImage = image;
  dragged->m_rtText = text;
}

void PagePainter::DrawEditOverlay(QPainter& p, CCartItem* page) {
  if (!page) return;
  const MouseEdit& mouse = m_session.Mouse();
  const RECT& f = m_editor.Frame();
  const float z = m_editor.GetZoom();
  const int w = int(float(f.Width()) * z), h = int(float(f.Height()) * z);
  const SnapSettings& snap = mouse.Snap();
  p.save();
  p.translate(f.left, f.top);
  if (snap.bGrid && snap.nSnapValue > 0) {
    RECT bleed;
    // The bleed is taken at zoom 1 because GridDots gets the zoom separately.
    GetBleedRect(m_editor.BookType(), page->m_PageType, m_editor.CoverType(), 1.0f, &bleed);
    p.setPen(ToQColor(kGridDotColour));
    const auto dots = GridDots(f.Width(), f.Height(), z, snap.nSnapValue, bleed);
    p.drawPoints(dots.data(), int(dots.size()));
  }
  // The buffer of a drag holds neither the guide lines nor the marquee.
  if (m_nDrawSelectMode == 4) {
    p.restore();
    return;
  }
  if (snap.dwSnapMode & kSnapEdges) {
    p.setPen(QPen(ToQColor(kGuideLineColour), 1));
    for (const QLine& line : SnapGuideLines(page->m_SnapContext, w, h, z)) p.drawLine(line);
  }
  p.restore();
  // The marquee is kept in view pixels, so it is drawn after the painter's move to the page's
  // corner is undone.
  if (!IsRectEmpty(mouse.ZoomMarquee())) {
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(ToQRect(mouse.ZoomMarquee()));
  }
}

// Returns false, having drawn nothing, unless a picture is being moved on a page other than a
// leather cover; the view then needs a full Render. The painter's origin must be the view's
// corner, since the buffer is copied to 0, 0.
bool PagePainter::PaintDragFrame(QPainter& p, const CanvasDecor& decor) {
  CCartItem* page = m_editor.EditCartItem();
  CImageObj* obj = m_editor.EditLayout();
  if (m_editor.MouseMode() != kMouseMove || !page || !obj || !m_editor.DefaultParam() ||
      IsLeatherCover(m_editor, page)) {
    // The buffer must go when the drag ends: the next drag may have the same key although the page
    // has changed in between, and would otherwise show the old page.
    if (!m_DragBuffer.isNull()) m_DragBuffer = QImage();
    m_DragKey = DragKey{};
    return false;
  }
  // A change of page, picture, frame, zoom or view size makes a new buffer. Anything else drawn in
  // it stays as it was at the drag's first frame.
  const DragKey key{page, obj, m_editor.Frame(), m_editor.GetZoom(), decor.size};
  if (m_DragBuffer.isNull() || !(key == m_DragKey)) {
    // Opaque, so that each frame copies it as it is.
    m_nDrawSelectMode = 4;
    m_DragBuffer = Render(decor).convertToFormat(QImage::Format_RGB32);
    // Back to 0 at once, or the overlays drawn below, and later full paints, would leave out the
    // selection and the guide lines.
    m_nDrawSelectMode = 0;
    m_DragKey = key;
  }
  p.drawImage(0, 0, m_DragBuffer);
  const RECT& f = m_editor.Frame();
  const float z = m_editor.GetZoom();
  const int W = f.Width(), H = f.Height();
  PaintSnapped(page, [&] {
    p.save();
    p.setClipRect(QRect(f.left, f.top, int(float(W) * z), int(float(H) * z)));
    p.translate(f.left, f.top);
    p.scale(z, z);
    const bool photo = obj->m_dwImageType & (IMAGETYPE_PHOTO | IMAGETYPE_SERVER);
    // The translucent whole picture is made once for the drag, not at every
    // step (a change of the picture drops it, and the next step makes it again).
    if (photo && !obj->m_pbmAlpha && !(obj->m_rtImage == obj->m_rtLayout)) CreateAlphaImageObj(*obj);
    // The translucent whole picture goes first so that the framed part is painted over it.
    if (photo) DrawAlphaImageObj(*obj, &p);
    DrawImageObj(*obj, &p, 0, DRAW_EDIT, page->m_PageType, W, H, &m_editor, photo);
    p.restore();
    DrawSelectionOverlay(p, page, decor.textEditor.has_value());
  });
  // Drawn last, so that the grid dots and guide lines also lie over the moving picture; those dots
  // in the buffer are hidden beneath it.
  DrawEditOverlay(p, page);
  return true;
}

// A move repaints where the dragged object and the guide lines were and are
// now; everything else of the view stays as it is on screen.
std::optional<QRegion> PagePainter::DragRepaintRegion() {
  CImageObj* obj = m_editor.EditLayout();
  CCartItem* page = m_editor.EditCartItem();
  if (m_editor.MouseMode() != kMouseMove || !obj || !page || m_DragBuffer.isNull()) {
    // Forgetting the old regions keeps the next drag from repainting where the last one ended.
    m_DragRegion = QRegion();
    m_DragLines = QRegion();
    return std::nullopt;
  }
  const RECT& f = m_editor.Frame();
  const float z = m_editor.GetZoom();
  // The object's turned outline, with room for its snapped place and handles.
  const RECT& r = obj->m_rtLayout;
  const QPointF c((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
  QTransform turn;
  // Qt applies these steps last to first: the centre moves to the origin, the turn is made, and
  // the centre moves back. A 200 by 100 rectangle at 0, 0 turned by 90 degrees then spans 50 to
  // 150 across and -50 to 150 down.
  turn.translate(c.x(), c.y());
  turn.rotate(obj->m_fAngle);
  turn.translate(-c.x(), -c.y());
  // The picture may show beyond the frame (the translucent whole picture).
  const RECT& pic = obj->m_rtImage;
  const QRectF pageBox = turn.mapRect(
      QRectF(r.left, r.top, r.Width(), r.Height()).united(QRectF(pic.left, pic.top, pic.Width(), pic.Height())));
  // The rectangle used here is the unsnapped one, while the picture is painted where it snaps to.
  // A reach of 30 at zoom 0.5 gives a margin of 15 + 24 = 39 pixels.
  const int margin = int(float(page->m_SnapContext.m_nSnapReach) * z) + 24;
  QRegion now(QRect(f.left + int(pageBox.left() * z), f.top + int(pageBox.top() * z), int(pageBox.width() * z) + 1,
                    int(pageBox.height() * z) + 1)
                  .adjusted(-margin, -margin, margin, margin));
  // Guide lines only where they appear or go; lines that stay are redrawn
  // where the object passes over them.
  const int w = int(float(f.Width()) * z), h = int(float(f.Height()) * z);
  QRegion lines;
  for (const QLine& line : SnapGuideLines(page->m_SnapContext, w, h, z))
    lines += QRect(QPoint(f.left, f.top) + line.p1(), QPoint(f.left, f.top) + line.p2()).normalized().adjusted(-2, -2, 2, 2);
  // The previous place is included so that the buffer is painted back over the picture's old
  // image.
  QRegion dirty = now + m_DragRegion;
  if (lines != m_DragLines) dirty += lines + m_DragLines;
  // Each call replaces what was remembered, so every region returned has to be repainted; dropping
  // one would leave traces of the picture at the place it covered.
  m_DragRegion = now;
  m_DragLines = lines;
  return dirty;
}

}  // namespace ac
