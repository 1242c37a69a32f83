// The page model's entry points bound to the program's own code: photo
// loading and colour adjustment (CImageObj), masks (image helpers), the face
// balloon, the text layer (one text engine per thread) and metafile playback.
#include "model/render/PendingSeams.h"

#include "model/page/CartItem.h"
#include "model/page/EditorView.h"
#include "model/graphics/ImageHelpers.h"
#include "model/page/ImageObj.h"
#include "model/text/RichEditCtrlEx.h"
#include "model/render/TextDrawing.h"
#include "model/emf/DrawEMF.h"
#include "services/catalog/BookGeometry.h"

#include <QPainter>

namespace {

// The text engine of the calling thread (pages are drawn on the GUI thread and
// by the preview and composition workers).
CRichEditCtrlEx& ThreadEngine() {
  thread_local CRichEditCtrlEx engine;
  return engine;
}

TextLayerContext TextContext(const CCartItem& page, const IEditorView* view) {
  TextLayerContext ctx;
  ctx.pageKind = page.m_PageType;
  const BookSettings book = view ? view->GetBookSettings() : BookSettings{};
  GetBleedRect(book.nBookType, page.m_PageType, book.nCoverType, 1.0f, &ctx.bleed);
  ctx.fitZoom = view ? view->GetFitZoom() : 1.0f;
  if (ctx.fitZoom <= 0.0f) ctx.fitZoom = 1.0f;
  return ctx;
}

// A full-resolution load leaves its picture in m_pbmLoad; it is taken out so
// that the object keeps nothing of the print-size picture. A photo is drawn
// into its picture rectangle at page scale at most, so it is loaded only as
// large as that rectangle.
BitmapPtr TakeLoaded(const CImageObj& obj, bool clipping) {
  CImageObj& o = const_cast<CImageObj&>(obj);
  const QSize need = (o.m_dwImageType & IMAGETYPE_CLIP_OR_BG) ? QSize() : QSize(o.m_rtImage.Width(), o.m_rtImage.Height());
  const int ok = clipping ? o.LoadBitmapSrcToClipping(o.m_strPath) : o.LoadBitmapSrc(o.m_strPath, need);
  BitmapPtr picture = ok ? o.m_pbmLoad : nullptr;
  o.m_pbmLoad.reset();
  return picture;
}

}  // namespace

PageSeams ProgramSeams() {
  PageSeams s = DefaultSeams();
  s.SetBitmap = [](CImageObj& obj, const SetBitmapArgs& a) {
    return obj.SetBitmap(a.nBookType, a.nCoverType, a.strPath, a.nPageWidth, a.nPageHeight, nullptr,
                         a.bKeepGeometry ? 1 : 0, 0, a.nPageKind, 0);
  };
  s.SetBitmapEdit = [](CImageObj& obj) { return obj.SetBitmapEdit(obj.m_strPath); };
  s.LoadBitmapSrc = [](const CImageObj& obj) { return TakeLoaded(obj, false); };
  s.LoadBitmapSrcToClipping = [](const CImageObj& obj) { return TakeLoaded(obj, true); };
  s.SetAdjustImage = [](const CImageObj& obj, const QImage& source, int screen, int mask) -> BitmapPtr {
    BitmapPtr out;
    const BitmapPtr in = std::make_shared<QImage>(source);
    if (!const_cast<CImageObj&>(obj).SetAdjustImage(out, in, screen, obj.m_rtImage, obj.m_rtLayout, mask)) return nullptr;
    return out;
  };
  s.CreateMaskImage = [](CImageObj& obj) -> BitmapPtr {
    QSize natural;
    QImage mask = ::CreateMaskImage(obj.m_dwMaskIndex, obj.m_strMaskType, obj.m_nMaskRotateType, obj.m_rtLayout,
                                    obj.m_rtMask, &natural);
    if (mask.isNull()) return nullptr;
    obj.m_nMaskWidth = natural.width();
    obj.m_nMaskHeight = natural.height();
    return std::make_shared<QImage>(std::move(mask));
  };
  s.DrawMaskImage = [](QPainter* dc, const CImageObj& obj, const QImage& mask, int pageWidth, int pageHeight) {
    return ::DrawMaskImage(dc, &mask, obj.m_dwMaskIndex, obj.m_strMaskType, obj.m_nMaskRotateType, obj.m_fAngle,
                           pageWidth, pageHeight, obj.m_rtLayout, obj.m_rtMask, obj.m_nMaskWidth, obj.m_nMaskHeight);
  };
  s.MaskCoverRect = [](const CImageObj& obj) {
    const QRect r = GetMaskDrawRect(obj.m_rtLayout, obj.m_rtMask, obj.m_nMaskWidth, obj.m_nMaskHeight,
                                    obj.m_nMaskRotateType);
    if (r.isEmpty()) return obj.m_rtLayout;
    return RECT{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
  };
  s.DrawFaceAlarm = [](QPainter* dc, CImageObj& obj, const IEditorView* view) {
    obj.DrawFaceAlarm(dc, const_cast<IEditorView*>(view), 0, obj.m_rtLayout);
    return 1;
  };
  s.HitTest = [](const CImageObj& obj, float zoom, POINT pt, int, int) {
    int pictureMode = 0;
    return const_cast<CImageObj&>(obj).HitTest(zoom, &pictureMode, pt.x, pt.y);
  };
  s.DrawTextObjList = [](CCartItem& page, QPainter* dc, int width, int height, int flags, const IEditorView* view) {
    std::vector<CObjControl*> texts;
    texts.reserve(page.m_TextObjList.size());
    for (const auto& t : page.m_TextObjList) texts.push_back(t.get());
    const CObjControl* selected = view ? view->GetEditLayout() : nullptr;
    return DrawTextObjList(texts, dc, width, height, &ThreadEngine(), TextContext(page, view), flags, selected, false, 0);
  };
  s.DrawTitle = [](CCartItem& page, QPainter* dc, int width, int height, int flags, const IEditorView* view) {
    const TextLayerContext ctx = TextContext(page, view);
    const float spine = float(page.m_nBackboneWidthOrg);
    const float x = (float(width) - spine) / 2.0f;
    const float y = float(ctx.bleed.top + 47);
    const float w = float(height - (ctx.bleed.top + ctx.bleed.bottom + 94));
    return DrawTitle(&page.m_Title, &ThreadEngine(), dc, ctx, flags, x, y, w, spine);
  };
  s.DrawEMF = [](QPainter* dc, const QString& path, const RECT& target, int quality) {
    if (!dc) return 0;
    // Exchanged corners mirror the picture along that axis.
    const bool flipX = target.right < target.left, flipY = target.bottom < target.top;
    const QRect box = QRect(QPoint(std::min(target.left, target.right), std::min(target.top, target.bottom)),
                            QPoint(std::max(target.left, target.right) - 1, std::max(target.top, target.bottom) - 1));
    dc->save();
    if (flipX || flipY) {
      const QPointF c = QRectF(box).center();
      dc->translate(c);
      dc->scale(flipX ? -1.0 : 1.0, flipY ? -1.0 : 1.0);
      dc->translate(-c);
    }
    const int result = ::DrawEMF(dc, path, quality, box);
    dc->restore();
    return result;
  };
  return s;
}
