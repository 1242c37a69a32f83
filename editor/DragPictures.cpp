/*
 * Decides whether an object may be dragged off its page and draws the picture that follows the
 * pointer. The icon is drawn from the adjusted bitmap alone, while the full-size picture goes
 * through the page's own drawing routines with a painter shifted to the object's rectangle. Both
 * are painted on a white RGB32 image, so they carry no transparency.
 */
#include "editor/DragPictures.h"

#include "editor/EditorState.h"
#include "model/page/ImageObj.h"
#include "model/render/PhotoDraw.h"
#include "model/render/TextDrawing.h"
#include "platform/Art.h"
#include "services/catalog/BookGeometry.h"

#include <QPainter>

#include <algorithm>

namespace ac {

// The title is recognised by its address inside the page, so obj must be the page's own object and
// not a copy.
bool CanDragOut(const EditorState& e, const CObjControl* obj) {
  if (!obj || !e.EditCartItem() || obj == &e.EditCartItem()->m_Title) return false;
  return obj->m_nObjKind == OBJKIND_TEXT || !obj->m_strPath.isEmpty() || !obj->m_strURL.isEmpty();
}

QImage DragIconPicture(const CObjControl& obj) {
  const auto* image = dynamic_cast<const CImageObj*>(&obj);
  if (obj.m_nObjKind == OBJKIND_TEXT || !image) {
    QImage sheet(42, 51, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter(&sheet).drawImage(0, 4, art::Bitmap(562));
    return sheet;
  }
  if (!image->m_pbmAdjust || image->m_pbmAdjust->isNull()) {  // a picture not loaded yet
    QImage blank(70, 70, QImage::Format_RGB32);
    blank.fill(Qt::white);
    return blank;
  }
  const QImage& src = *image->m_pbmAdjust;
  const int w = src.width(), h = src.height();
  // The longer side becomes 70 and the other follows by integer division: 4000 x 3000 gives 70 x
  // 52. A very long picture, 7100 x 100, would give 0, so the short side is held at 1.
  const QSize size = w >= h ? QSize(70, std::max(1, h * 70 / w)) : QSize(std::max(1, w * 70 / h), 70);
  QImage icon(size, QImage::Format_RGB32);
  icon.fill(Qt::white);
  QPainter(&icon).drawImage(QRect(QPoint(), size), src);
  return icon;
}

DragPicture FullSizeDragPicture(const EditorState& e, const CObjControl& obj, const CObjControl& org, POINT down) {
  // The frame's part of a picture object, or the text, drawn where it was pressed (org).
  const bool text = obj.m_nObjKind == OBJKIND_TEXT;
  const RECT& r = text ? org.m_rtText : org.m_rtLayout;
  const float z = e.GetZoom() > 0 ? e.GetZoom() : 1.0f;
  const QSize size(std::max(1, int(float(r.Width()) * z)), std::max(1, int(float(r.Height()) * z)));
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(Qt::white);
  const CCartItem* page = e.EditCartItem();
  const int kind = page ? page->m_PageType : 0;
  {
    QPainter p(&picture);
    p.scale(z, z);
    // Applied after the scale, so the shift is in page pixels: with r.left 100 and zoom 0.5, page
    // x 300 lands at (300 - 100) * 0.5 = 100.
    p.translate(-r.left, -r.top);
    p.setClipRect(QRect(r.left, r.top, r.Width(), r.Height()));
    if (!text) {
      if (const auto* image = dynamic_cast<const CImageObj*>(&obj))
        DrawImageObj(*image, &p, 0, DRAW_EDIT, kind, e.Frame().Width(), e.Frame().Height(), &e, false);
    } else if (obj.m_strRTF.isEmpty()) {
      p.resetTransform();
      p.setClipping(false);
      p.drawImage(0, 4, art::Bitmap(562));
    } else {
      CRichEditCtrlEx engine;
      TextLayerContext ctx;
      ctx.pageKind = kind;
      GetBleedRect(e.BookType(), kind, e.CoverType(), 1.0f, &ctx.bleed);
      ctx.fitZoom = e.GetFitZoom() > 0 ? e.GetFitZoom() : 1.0f;
      DrawTextObjList({&obj}, &p, e.Frame().Width(), e.Frame().Height(), &engine, ctx, 0, nullptr, false, 0);
    }
  }
  // Held where the object was pressed (at the zoom as it is, not the drawing's fallback).
  const QPoint hot(int(float(down.x - r.left) * e.GetZoom()), int(float(down.y - r.top) * e.GetZoom()));
  return {picture, hot};
}

}  // namespace ac
