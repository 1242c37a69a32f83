/*
 * Reads pictures from disk and builds a plain set of drawing functions, and keeps the one set that
 * the page model calls through. The loading functions share one reader, which tries the JPEG
 * decoder first and then Qt's reader, and hand back null or 0 when neither yields a picture. The
 * installed set starts as the program's own; SetSeams replaces it whole, and Seams gives a
 * reference to it, so a swap must not overlap with drawing.
 */
#include "model/render/PendingSeams.h"

#include "model/graphics/Geometry.h"
#include "platform/Log.h"
#include "services/image/JpegCodec.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <mutex>

namespace {

BitmapPtr ReadPicture(const QString& path, int rotateType) {
  if (path.isEmpty()) return nullptr;
  // JPEG photos go straight through libjpeg-turbo at full resolution.
  QFile file(path);
  QByteArray head;
  // peek leaves the read position at the start, so readAll below still hands the decoder the whole
  // file, marker included.
  if (file.open(QIODevice::ReadOnly)) head = file.peek(2);
  QImage fast;
  if (head.startsWith("\xFF\xD8")) fast = ac::DecodeJpeg(file.readAll());
  file.close();
  // A file that is no JPEG, could not be opened or failed to decode leaves this null and falls
  // through to Qt's reader.
  if (!fast.isNull()) {
    if (rotateType != 0) fast = RotateFlipImage(fast, rotateType);
    return std::make_shared<QImage>(std::move(fast));
  }
  QImageReader reader(path);
  // The limit is in megabytes and holds for the whole process; at 4 bytes a pixel, 12000 x 9000
  // takes about 412. A larger picture than the limit fails to read.
  reader.setAllocationLimit(1024);
  QImage image = reader.read();
  if (image.isNull()) {
    AC_LOG("read failed: %s (%s)", path, reader.errorString());
    return nullptr;
  }
  image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (rotateType != 0) image = RotateFlipImage(image, rotateType);
  return std::make_shared<QImage>(std::move(image));
}

PageSeams& Installed() {
  static PageSeams seams = ProgramSeams();
  return seams;
}

}  // namespace

PageSeams DefaultSeams() {
  PageSeams s;
  s.SetBitmap = [](CImageObj& obj, const SetBitmapArgs& args) {
    // Read unrotated, and before any field is written, so a failed load leaves the object as it
    // was.
    BitmapPtr picture = ReadPicture(args.strPath, 0);
    if (!picture) return 0;
    obj.m_strPath = args.strPath;
    obj.m_nImageWidth = std::uint32_t(picture->width());
    obj.m_nImageHeight = std::uint32_t(picture->height());
    // An empty picture rectangle is computed afresh even when the caller asks to keep the
    // geometry.
    if (!args.bKeepGeometry || IsRectEmpty(obj.m_rtImage)) {
      const RECT& f = obj.m_rtLayout;
      obj.m_rtImage = (obj.m_dwImageType & IMAGETYPE_CLIP_OR_BG)
                          ? f
                          : GetFillRect(f.left, f.top, f.right, f.bottom, picture->width(), picture->height());
    }
    obj.m_pbmSrc = picture;
    obj.m_pbmAdjust = picture;
    return 1;
  };
  s.SetBitmapEdit = [](CImageObj& obj) {
    BitmapPtr picture = ReadPicture(obj.m_strPath, obj.m_nRotateType);
    if (!picture) return 0;
    obj.m_pbmSrc = picture;
    obj.m_pbmAdjust = picture;
    return 1;
  };
  s.LoadBitmapSrc = [](const CImageObj& obj) { return ReadPicture(obj.m_strPath, obj.m_nRotateType); };
  s.LoadBitmapSrcToClipping = [](const CImageObj& obj) { return ReadPicture(obj.m_strPath, obj.m_nRotateType); };
  s.SetAdjustImage = [](const CImageObj&, const QImage& source, int, int) {
    return std::make_shared<QImage>(source);  // shares the pixels: nothing to adjust
  };
  s.CreateMaskImage = [](CImageObj& obj) -> BitmapPtr {
    const RECT& f = obj.m_rtLayout;
    if (IsRectEmpty(f)) return nullptr;
    // One transparent pixel is enough: stretched over the frame, it changes nothing on the page.
    QImage mask(1, 1, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    obj.m_nMaskWidth = obj.m_rtMask.Width();
    obj.m_nMaskHeight = obj.m_rtMask.Height();
    return std::make_shared<QImage>(std::move(mask));
  };
  s.DrawMaskImage = [](QPainter* dc, const CImageObj& obj, const QImage& mask, int, int) {
    if (!dc || mask.isNull()) return 0;
    dc->drawImage(ToQRectF(obj.m_rtLayout), mask);
    return 1;
  };
  s.MaskCoverRect = [](const CImageObj& obj) { return obj.m_rtLayout; };
  s.DrawFaceAlarm = [](QPainter*, CImageObj&, const IEditorView*) { return 1; };
  s.HitTest = [](const CImageObj& obj, float, POINT pt, int, int) {
    const RECT& f = obj.m_rtLayout;
    const POINT c{f.left + f.Width() / 2, f.top + f.Height() / 2};
    // The point is tested against the frame turned about its centre; handles are never reported,
    // only body or outside.
    return PtInRotateRect(obj.m_fAngle, f, pt, c) ? 8 : 0;
  };
  s.DrawTextObjList = [](CCartItem&, QPainter*, int, int, int, const IEditorView*) { return 1; };
  s.DrawTitle = [](CCartItem&, QPainter*, int, int, int, const IEditorView*) { return 1; };
  s.DrawEMF = [](QPainter*, const QString& path, const RECT&, int) {
    AC_LOG("no metafile renderer: %s", path);
    // Reports failure, unlike the text functions above, which draw nothing yet return 1.
    return 0;
  };
  return s;
}

const PageSeams& Seams() { return Installed(); }
void SetSeams(PageSeams seams) { Installed() = std::move(seams); }
