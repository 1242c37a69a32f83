#include "model/render/PhotoDraw.h"

#include "model/graphics/ImageHelpers.h"

#include "model/page/CartItem.h"
#include "model/graphics/DrawUtil.h"
#include "model/graphics/Geometry.h"
#include "model/page/PageEditor.h"
#include "model/emf/DrawEMF.h"
#include "platform/Art.h"
#include "platform/Log.h"
#include "services/catalog/BookGeometry.h"
#include "services/core/StringTable.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kGridStep = 50;
constexpr int kLabelFontPixels = 40;
constexpr int kLabelPadding = 35;
constexpr COLORREF kEmptyFrameFill = 0xF5F5F5;
constexpr COLORREF kEmptyFrameLine = 0xC8C8C8;
constexpr COLORREF kRed = 0x0000FF;

// The page point the picture turns about: the bitmap's centre, moved on the
// axis where the picture overflows its frame so that it lies on the frame's centre.
QPointF TurnCentre(const RECT& pic, const RECT& frame, bool horizontalAxis, bool shift) {
  QPointF p((pic.left + pic.right) / 2.0, (pic.top + pic.bottom) / 2.0);
  if (!shift) return p;
  if (horizontalAxis)
    p.setX(frame.Width() / 2.0 + frame.left);
  else
    p.setY(frame.Height() / 2.0 + frame.top);
  return p;
}

// Draws the bitmap into the picture rectangle turned by angle about centre.
void DrawTurned(QPainter* dc, const QImage& bitmap, const RECT& pic, float angle, QPointF centre) {
  dc->save();
  QTransform t;
  t.translate(centre.x(), centre.y());
  t.rotate(angle);
  t.translate(-centre.x(), -centre.y());
  dc->setTransform(t, true);
  dc->drawImage(ToQRectF(pic), bitmap);
  dc->restore();
}

// The frame's corners turned by angle about its centre (integer halves).
QPolygonF TurnedFrame(const RECT& frame, float angle) {
  const int cx = frame.left + frame.Width() / 2, cy = frame.top + frame.Height() / 2;
  QPolygonF poly;
  for (POINT p : {POINT{frame.left, frame.top}, POINT{frame.left, frame.bottom}, POINT{frame.right, frame.bottom},
                  POINT{frame.right, frame.top}}) {
    RotatePoint(angle, cx, cy, &p);
    poly << QPointF(p.x, p.y);
  }
  return poly;
}

RECT PageClipRect(int pageKind, int width, int height) {
  if (pageKind == PAGETYPE_INSIDE_FRONT) return RECT{width / 2, 0, width, height};
  if (pageKind == PAGETYPE_INSIDE_BACK) return RECT{0, 0, width / 2, height};
  return RECT{0, 0, width, height};
}

void DrawOutlines(const CImageObj& obj, QPainter* dc) {
  const RECT& f = obj.m_rtLayout;
  const float d = obj.m_fLineDepth, pad = obj.m_fLinePadding;
  auto frame = [&](float grow) {
    FrameRect(dc, float(f.left) - grow, float(f.top) - grow, float(f.Width()) + 2 * grow, float(f.Height()) + 2 * grow,
              d, obj.m_fAngle, obj.m_crLineColor, obj.m_nTransparancy);
  };
  if (obj.m_nLinePos == 0) {
    frame(0.0f);
    if (obj.m_nLineStyle == 2) frame(-(d + pad));
  } else {
    frame(d);
    if (obj.m_nLineStyle == 2) frame(d + d + pad);
  }
}

void DrawEmptyFrame(const CImageObj& obj, QPainter* dc) {
  const RECT& f = obj.m_rtLayout;
  dc->save();
  SavedTransform saved;
  SetRotateTransform(dc, &saved, obj.m_fAngle, float(f.left) + float(f.Width()) / 2.0f,
                     float(f.top) + float(f.Height()) / 2.0f);
  if (obj.m_hEmptyBrush)
    dc->fillRect(ToQRectF(f), *obj.m_hEmptyBrush);
  else if (!(obj.m_dwImageType & IMAGETYPE_NOT_PHOTO))
    dc->fillRect(ToQRectF(f), QBrush(CImageObj::EmptyFramePattern()));
  else
    dc->fillRect(ToQRectF(f), ToQColor(kEmptyFrameFill));
  DrawDashRect(Qt::SolidLine, kEmptyFrameLine, dc, f, 0.0f);
  const RECT inner{f.left + f.Width() / 6, f.top + f.Height() / 6, f.right - f.Width() / 6, f.bottom - f.Height() / 6};
  const QImage icon = ac::art::Image(QStringLiteral("IDR_PNG_IMAGE_LAYOUT"));
  const RECT fit = GetFitRect(inner.left, inner.top, inner.right, inner.bottom, 320, 150);
  dc->setRenderHint(QPainter::SmoothPixmapTransform, true);
  dc->drawImage(ToQRectF(fit), icon);
  ResetRotateTransform(saved, dc);
  dc->restore();
}

void DrawMissingPicture(const CImageObj& obj, QPainter* dc) {
  const RECT& f = obj.m_rtLayout;
  SavedTransform saved;
  SetRotateTransform(dc, &saved, obj.m_fAngle, float(f.left) + float(f.Width()) / 2.0f,
                     float(f.top) + float(f.Height()) / 2.0f);
  // The missing picture's mark, upright and whole, on its plate's grey over
  // the frame; a stamp or clip art is named a picture, not a photo.
  const QImage mark = ac::art::Bitmap((obj.m_dwImageType & IMAGETYPE_NOT_PHOTO) ? 415 : 414);
  dc->save();
  dc->fillRect(ToQRectF(f), QColor::fromRgb(mark.pixel(0, 0)));
  const RECT fit = GetFitRect(f.left, f.top, f.right, f.bottom, mark.width(), mark.height());
  dc->setRenderHint(QPainter::SmoothPixmapTransform, true);
  dc->drawImage(ToQRectF(fit), mark);
  dc->restore();
  DrawDashRect(Qt::SolidLine, kRed, dc, RECT{f.left, f.top, f.right - 1, f.bottom - 1}, 0.0f);
  ResetRotateTransform(saved, dc);
}

}  // namespace

namespace {

// Plays the object's metafile into pic, turned by angle about centre. A
// photo's is cut to its crop (MetafileCropOf); the picture is turned and
// mirrored by its rotate type as a picture file's picture is
// (CImageObj::PictureTurn; pic has the cropped and turned picture's
// proportions, as its natural size has). A file gone or no longer playing since
// the picture was placed is reported as the object's picture (a photo's, a
// clip art's or a background's, in the state its load would give the file:
// the words its load would choose, told once with them) and *fault says so.
int PlayMetafile(const CImageObj& obj, QPainter* dc, int quality, const RECT& pic, float angle, QPointF centre,
                 ac::PictureState* fault) {
  if (fault) *fault = ac::PictureState::Whole;
  if (!dc || obj.m_strPath.isEmpty()) return 0;
  SavedTransform saved;
  SetRotateTransform(dc, &saved, angle, float(centre.x()), float(centre.y()));
  QRectF target = ToQRectF(pic);
  const int type = obj.PictureTurn();
  dc->save();
  if (type > 0) {
    // The picture rotated a quarter at a time, then mirrored across: the
    // metafile is played into the rectangle the turn lays onto pic. The
    // turn is about the origin, so that a whole pixel stays a whole pixel:
    // about pic's centre (a half pixel beside a side of odd length) the
    // rectangle and its crop's cut, rounded to whole pixels where the
    // playback takes up the painter's clip, fell a pixel off pic and left a
    // line of it to the page.
    QTransform turn;
    if (type & 4) turn.scale(-1.0, 1.0);
    turn.rotate(90.0 * (type & 3));
    dc->setTransform(turn, true);
    target = turn.inverted().mapRect(target);
  }
  ac::PictureState found = ac::PictureState::Whole;
  const ac::PictureNamed named(obj.m_strPath, PictureReportOf(obj, obj.m_strPath, found).name);
  const int result = ::DrawEMF(dc, obj.m_strPath, quality, target.toRect(), &found, MetafileCropOf(obj));
  dc->restore();
  ResetRotateTransform(saved, dc);
  // (a picture record cut short is reported by the playback as the metafile's)
  if (ac::ShownAsMissing(found)) ac::ReportPictureState(PictureReportOf(obj, obj.m_strPath, found));
  if (fault) *fault = found;
  return result;
}

// A metafile photo with a mask, played into a picture of its own covering
// pic, at the painter's scale (page scale at most, as large as a photo
// file's picture is read) and cut to the mask as a photo file's picture is;
// null when the playback failed (*fault: PlayMetafile's).
BitmapPtr MaskedMetafile(const CImageObj& obj, const QPainter& dc, int quality, const RECT& pic, const RECT& frame,
                         ac::PictureState* fault) {
  if (pic.Width() <= 0 || pic.Height() <= 0) return nullptr;
  const double scale = std::clamp(std::sqrt(std::abs(dc.worldTransform().determinant())), 0.01, 1.0);
  const int w = std::max(1, int(std::ceil(pic.Width() * scale))), h = std::max(1, int(std::ceil(pic.Height() * scale)));
  QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
  if (picture.isNull()) return nullptr;
  picture.fill(Qt::transparent);
  {
    QPainter p(&picture);
    if (PlayMetafile(obj, &p, quality, RECT{0, 0, w, h}, 0.0f, QPointF(w / 2.0, h / 2.0), fault) != 1) return nullptr;
  }
  auto bitmap = std::make_shared<QImage>(picture.convertToFormat(QImage::Format_ARGB32));
  const double sx = double(w) / pic.Width(), sy = double(h) / pic.Height();
  const RECT placement{int(std::lround((frame.left - pic.left) * sx)), int(std::lround((frame.top - pic.top) * sy)),
                       int(std::lround((frame.right - pic.left) * sx)), int(std::lround((frame.bottom - pic.top) * sy))};
  obj.CutToMask(bitmap, RECT{0, 0, w, h}, placement, nullptr);
  return bitmap;
}

}  // namespace

int DrawMetafile(const CImageObj& obj, QPainter* dc, int quality, const RECT* picture, ac::PictureState* fault) {
  const RECT& p = picture ? *picture : obj.m_rtImage;
  return PlayMetafile(obj, dc, quality, p, obj.m_fAngle, QPointF(p.left + p.Width() / 2, p.top + p.Height() / 2),
                      fault);
}

DrawBitmap LoadDrawBitmap(const CImageObj& obj, const RECT* picture) {
  const bool clipOrBg = obj.m_dwImageType & IMAGETYPE_CLIP_OR_BG;
  DrawBitmap made;
  made.pic = picture ? *picture : obj.m_rtImage;
  const RECT& frame = obj.m_rtLayout;
  const bool clipped = !clipOrBg && !(made.pic == frame) && obj.m_fAngle != 0.0f;
  // The print-size picture is read for this drawing alone. A photo is drawn
  // into its picture rectangle at page scale at most, so it is decoded only as
  // large as that rectangle; clip art and backgrounds as large as the
  // rectangle they are drawn into (a tile larger than it is drawn scaled back
  // to its own size), within the decode budget, never whole for its own sake.
  const RECT& drawnInto = clipOrBg ? made.pic : obj.m_rtImage;
  const QSize need(std::max(0, drawnInto.Width()), std::max(0, drawnInto.Height()));
  BitmapPtr bitmap;
  int* failure = clipOrBg ? nullptr : &made.failure;  // a photo's failure is its drawing's to tell
  if (obj.m_pbmLoad)
    bitmap = obj.m_pbmLoad;
  else if (clipped)
    bitmap = obj.ReadPictureToClipping(obj.m_strPath, failure, &made.state);
  else
    bitmap = obj.ReadPicture(obj.m_strPath, nullptr, need, clipOrBg ? &made.natural : nullptr, &made.opaque, failure,
                             &made.state);
  if (!bitmap || bitmap->isNull()) {
    AC_LOG(clipped ? "LoadBitmapSrcToClipping failed" : "LoadBitmapSrc failed");
    if (made.state == ac::PictureState::Whole) made.state = ac::PictureState::Unreadable;
    return made;
  }
  if (clipped) made.pic = frame;
  if (!clipOrBg) {
    // The mask is laid where the bitmap lies: a turned photo's bitmap is the
    // frame's part alone, so its mask covers the whole of it, as the edit
    // screen's mask covers the frame's part of its whole picture.
    BitmapPtr adjusted;
    const int adjustedOk = obj.MakeAdjustedImage(nullptr, adjusted, bitmap, 0, made.pic, frame, 1, nullptr);
    // Opaque still when the adjustment left the decoded pixels as they were.
    made.opaque = made.opaque && adjustedOk && adjusted && adjusted->constBits() == bitmap->constBits();
    bitmap = adjustedOk ? adjusted : nullptr;
    if (!bitmap || bitmap->isNull()) {
      AC_LOG("SetAdjustImage failed");
      return made;
    }
  }
  made.bitmap = std::move(bitmap);
  return made;
}

int DrawImageObj(const CImageObj& obj, QPainter* dc, int quality, int flags, int pageKind, int width, int height,
                 const IEditorView* view, bool selectedDraw, const RECT* picture) {
  return DrawImageObj(obj, dc, quality, flags, pageKind, width, height, view, selectedDraw, picture, nullptr);
}

int DrawImageObj(const CImageObj& obj, QPainter* dc, int quality, int flags, int pageKind, int width, int height,
                 const IEditorView* view, bool selectedDraw, const RECT* picture, DrawBitmap* loaded) {
  const bool metafile = obj.m_guidRawFormat == ImageFormat::EMF;
  const bool photo = !(obj.m_dwImageType & IMAGETYPE_CLIP_OR_BG);
  const bool edit = flags & DRAW_EDIT;
  const bool output = flags & DRAW_COMPOSITION;
  const bool background = obj.m_dwImageType & IMAGETYPE_BACKGROUND;
  const bool previewed = !output || (flags & DRAW_PROGRESS);  // not the order's drawing
  // The one verdict this drawing draws by: the picture's state, or what
  // this drawing's read or playback of its file finds now. A picture
  // without a picture to draw is drawn as missing alike on the edit screen,
  // in the page strip and in the preview (a background leaves its side of
  // the page to its colour); the order's drawing fails on it.
  const auto asMissing = [&] {
    if (!previewed) return 0;
    if (dc && !background) DrawMissingPicture(obj, dc);
    return 1;
  };
  if (!WithinDrawableReach(obj.m_rtLayout) || !WithinDrawableReach(picture ? *picture : obj.m_rtImage)) {
    AC_LOG("not drawn, beyond a page : frame %d,%d,%d,%d picture %d,%d,%d,%d of %s", obj.m_rtLayout.left,
           obj.m_rtLayout.top, obj.m_rtLayout.right, obj.m_rtLayout.bottom, obj.m_rtImage.left, obj.m_rtImage.top,
           obj.m_rtImage.right, obj.m_rtImage.bottom, obj.m_strPath);
    return 1;
  }
  if (!obj.m_strPath.isEmpty() && ac::ShownAsMissing(obj.State())) return asMissing();
  ac::PictureState found = obj.State();
  // Clip art and backgrounds of metafiles are played whole; a metafile photo
  // is played into its picture rectangle and cut to its frame and mask as a
  // photo of any other kind.
  if (metafile && !photo) {
    if (!dc) return 0;
    const int drawn = DrawMetafile(obj, dc, quality, picture, &found);
    if (ac::ShownAsMissing(found)) return asMissing();
    return drawn;
  }
  const bool played = metafile && !obj.m_strPath.isEmpty();
  if (!dc || !dc->isActive()) {
    AC_LOG("st : %d, GetLastError : %d", 1, 0);
    return edit ? 1 : 0;
  }
  const bool clipArt = obj.m_dwImageType & IMAGETYPE_CLIPART;
  RECT pic = picture ? *picture : obj.m_rtImage;
  const RECT& frame = obj.m_rtLayout;

  // 3. The bitmap to draw (a metafile is played in 4).
  BitmapPtr bitmap;
  QSize natural;  // a tile's own size on the page, when the bitmap was read smaller
  bool opaque = false;
  bool emptyFrame = false;
  if (!edit) {
    if (obj.m_strPath.isEmpty()) {
      // An order never has an empty frame (it is refused before); the
      // preview, drawn as the order would be (stepping its progress),
      // shows a book being made with its empty frames empty.
      if (previewed) return 1;
      AC_LOG("DrawType is not srcimage");
      return 0;
    }
    if (!played) {
      DrawBitmap made = loaded ? std::move(*loaded) : LoadDrawBitmap(obj, picture);
      // A photo's file that cannot be read is told once a file.
      if (!made.bitmap && made.failure != 0) ReportPhotoUnreadable(obj, obj.m_strPath, made.failure);
      if (made.state != ac::PictureState::Whole) found = made.state;
      if (ac::ShownAsMissing(found)) return asMissing();
      if (!made.bitmap) return 0;
      bitmap = std::move(made.bitmap);
      pic = made.pic;
      opaque = made.opaque;
      natural = made.natural;
    }
  } else if (obj.m_strPath.isEmpty()) {
    emptyFrame = true;
  } else if (!played) {
    bitmap = obj.m_pbmAdjust;
  }
  int result = 1;
  // A metafile photo is played where it is drawn; one with a mask into a
  // picture of its own first, which is cut to the mask and drawn as a
  // photo file's picture is.
  bool playing = played;
  ac::PictureState fault = ac::PictureState::Whole;  // a played file gone or no longer playing (told by its playback)
  if (played && obj.m_dwMaskIndex != 0 && obj.m_strMaskType == QStringLiteral("PNG")) {
    playing = false;
    bitmap = MaskedMetafile(obj, *dc, quality, pic, frame, &fault);
    if (!bitmap) result = 0;
  }

  dc->save();
  dc->setRenderHint(QPainter::SmoothPixmapTransform, quality != 0);
  // 4. The picture.
  const bool drawable = bitmap && !bitmap->isNull();
  if (drawable || playing) {
    // Opaque pixels drawn as plain RGB: copied or scaled without blending.
    const QImage drawn = !drawable ? QImage()
                         : opaque && bitmap->format() == QImage::Format_ARGB32
                             ? QImage(bitmap->constBits(), bitmap->width(), bitmap->height(), bitmap->bytesPerLine(),
                                      QImage::Format_RGB32)
                             : *bitmap;
    // The picture into pic, turned by angle about centre: the bitmap, or
    // the metafile played (whose failure fails the drawing).
    const auto draw = [&](float angle, QPointF centre) {
      if (playing) {
        if (PlayMetafile(obj, dc, quality, pic, angle, centre, &fault) != 1) result = 0;
      } else if (angle == 0.0f) {
        dc->drawImage(ToQRectF(pic), drawn);
      } else {
        DrawTurned(dc, drawn, pic, angle, centre);
      }
    };
    dc->save();
    if (pageKind == PAGETYPE_INSIDE_FRONT || pageKind == PAGETYPE_INSIDE_BACK)
      SetClip(dc, PageClipRect(pageKind, width, height), 0.0f, Qt::IntersectClip);
    if (edit && obj.m_dwImageType == IMAGETYPE_BG_LEFT && pageKind == PAGETYPE_INSIDE_BACK) {
      const QRPlaceholder ph = GetQRPlaceholder(width, height);
      dc->drawImage(ToQRectF(ph.rect), ac::art::Image(QString::fromLatin1(ph.name)));
    }
    if ((obj.m_dwImageType & IMAGETYPE_BACKGROUND) && obj.m_dwDrawType != DRAWTYPE_STRETCH) {
      const QImage tile = WrapTile(drawn, obj.m_dwDrawType);
      // A tile is laid at its own size, one pixel of the file to a page pixel.
      const QSize own = natural.isEmpty() ? bitmap->size() : natural;
      const int bw = own.width(), bh = own.height();
      const int x = (obj.m_dwImageType & IMAGETYPE_BG_LEFT) ? pic.right - 2 * bw : pic.left;
      const int y = pic.Height() / 2 + pic.top - bh / 2;
      QBrush brush(tile);
      QTransform laid = QTransform::fromTranslate(x, y);
      if (own != bitmap->size()) laid.scale(double(bw) / bitmap->width(), double(bh) / bitmap->height());
      brush.setTransform(laid);
      dc->fillRect(ToQRectF(pic), brush);
    } else if (obj.m_dwImageType & IMAGETYPE_BACKGROUND) {
      dc->drawImage(ToQRectF(pic), drawn);
    } else if (obj.m_fAngle == 0.0f) {
      SetClip(dc, frame, 0.0f, Qt::IntersectClip);
      draw(0.0f, QRectF(ToQRectF(pic)).center());
    } else {
      const bool differs = !clipArt && !(pic == frame);
      const bool horizontal = std::abs(pic.Width() - frame.Width()) > std::abs(pic.Height() - frame.Height());
      if (differs) {
        QPainterPath path;
        path.addPolygon(TurnedFrame(frame, obj.m_fAngle));
        path.closeSubpath();
        dc->setClipPath(path, Qt::IntersectClip);
      }
      draw(obj.m_fAngle, TurnCentre(pic, frame, horizontal, differs));
    }
    dc->restore();
  } else if (!edit) {
    AC_LOG("Failed");
    result = 0;
  }
  // A metafile photo whose file is gone or no longer plays since it was
  // loaded (found so by this playback) is drawn as missing.
  if (fault != ac::PictureState::Whole) found = fault;
  if (ac::ShownAsMissing(found)) {
    dc->restore();
    return asMissing();
  }

  // 5. The page clip.
  if (!selectedDraw) SetClip(dc, PageClipRect(pageKind, width, height), 0.0f, Qt::IntersectClip);

  // 6. Mask or outline.
  if (obj.m_dwMaskIndex != 0 && obj.m_strMaskType == QStringLiteral("PNG")) {
    // The edit screen's prepared overlay, else one made for this drawing.
    BitmapPtr mask = edit ? obj.m_pbmMask : nullptr;
    QSize natural(obj.m_nMaskWidth, obj.m_nMaskHeight);
    if (!mask) mask = obj.CreateMaskPicture(&natural);
    if (!mask) {
      AC_LOG("CreateMaskImage failed");
      if (!edit) result = 0;
    } else if (::DrawMaskImage(dc, mask.get(), obj.m_dwMaskIndex, obj.m_strMaskType, obj.m_nMaskRotateType,
                               obj.m_fAngle, width, height, frame, obj.m_rtMask, natural.width(),
                               natural.height()) != 1) {
      AC_LOG("DrawMaskImage Failed");
      if (!edit) result = 0;
    }
  } else if (obj.m_nLineStyle != 0) {
    DrawOutlines(obj, dc);
  }

  // 7. Balloon and broken label: a picture not whole is labelled alike on
  // the edit screen, in the page strip and in the preview.
  if (!clipArt && (played || (bitmap && bitmap->width() > 0)) && pic.Width() > 0) {
    if (edit && obj.m_fAngle == 0.0f) obj.PaintFaceAlarm(dc, view, 0, frame);
    // A background's label stands over its side of this drawing's page: its
    // frame is kept in the units of the page it was laid on (a model album's).
    if (previewed) DrawBrokenLabel(obj, found, dc, pageKind, view, background ? pic : frame);
  }

  // 8. Edit-screen marks.
  if (result == 1 && edit) {
    if (obj.m_bGrid) DrawGrid(obj, dc, frame);
    if (emptyFrame)
      DrawEmptyFrame(obj, dc);
    else if (!bitmap && !played)
      DrawMissingPicture(obj, dc);
  }
  dc->restore();
  return result;
}

namespace {

// Grey of half the channel sum at 80 % opacity, over white.
QImage MakeAlphaImage(const QImage& source) {
  QImage src = source.convertToFormat(QImage::Format_ARGB32);
  QImage alpha(src.size(), QImage::Format_ARGB32);
  if (alpha.isNull()) {
    AC_LOG("status : %d / GetLastError : %d", 3, 0);
    return alpha;
  }
  for (int y = 0; y < src.height(); ++y) {
    const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    QRgb* out = reinterpret_cast<QRgb*>(alpha.scanLine(y));
    for (int x = 0; x < src.width(); ++x) {
      const int grey = std::min(255, (qRed(in[x]) + qGreen(in[x]) + qBlue(in[x])) / 2);
      const int a = qAlpha(in[x]) * 8 / 10;
      const int v = (grey * a + 255 * (255 - a)) / 255;
      out[x] = qRgba(v, v, v, 255);
    }
  }
  return alpha.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The prepared translucent copy, else one made for this drawing; null without a picture.
BitmapPtr AlphaOf(const CImageObj& obj) {
  if (obj.m_pbmAlpha && !obj.m_pbmAlpha->isNull()) return obj.m_pbmAlpha;
  if (!obj.m_pbmSrc || obj.m_pbmSrc->isNull()) return nullptr;
  QImage alpha = MakeAlphaImage(*obj.m_pbmSrc);
  return alpha.isNull() ? nullptr : std::make_shared<QImage>(std::move(alpha));
}

void DrawAlphaPicture(const CImageObj& obj, const QImage& alpha, QPainter* dc) {
  const RECT& pic = obj.m_rtImage;
  const RECT& frame = obj.m_rtLayout;
  if (obj.m_fAngle == 0.0f) {
    dc->drawImage(ToQRectF(pic), alpha);
    return;
  }
  DrawTurned(dc, alpha, pic, obj.m_fAngle, TurnCentre(pic, frame, frame.Width() < pic.Width(), true));
}

}  // namespace

int CreateAlphaImageObj(CImageObj& obj) {
  if (!obj.m_pbmSrc || obj.m_pbmSrc->isNull()) return 0;
  obj.m_pbmAlpha.reset();
  QImage alpha = MakeAlphaImage(*obj.m_pbmSrc);
  if (alpha.isNull()) return 0;
  obj.m_pbmAlpha = std::make_shared<QImage>(std::move(alpha));
  return 1;
}

int DrawAlphaImageObj(const CImageObj& obj, QPainter* dc) {
  if (!dc) {
    AC_LOG("hDC is NULL");
    return 0;
  }
  if (obj.m_rtImage == obj.m_rtLayout || (obj.m_dwImageType & IMAGETYPE_CLIP_OR_BG)) return 0;
  const BitmapPtr alpha = AlphaOf(obj);
  if (!alpha) return 0;
  DrawAlphaPicture(obj, *alpha, dc);
  return 1;
}

int DrawAlphaImageObj(const CImageObj& obj, QPainter* dc, float zoom, const RECT& client, POINT offset) {
  if (!dc) {
    AC_LOG("hDC is NULL");
    return 0;
  }
  if (obj.m_dwImageType & IMAGETYPE_NOT_PHOTO) return 0;
  const BitmapPtr alpha = AlphaOf(obj);
  if (!alpha) return 0;
  dc->save();
  dc->setClipRect(ToQRectF(client));
  dc->translate(offset.x, offset.y);
  dc->scale(zoom, zoom);
  DrawAlphaPicture(obj, *alpha, dc);
  dc->restore();
  return 1;
}

void DrawGrid(const CImageObj& obj, QPainter* dc, const RECT& frame) {
  if (!dc) return;
  const int cx = (frame.left + frame.right) / 2, cy = (frame.top + frame.bottom) / 2;
  dc->save();
  dc->setTransform(RotateTransform(obj.m_fAngle, float(frame.left + frame.Width() / 2),
                                   float(frame.top + frame.Height() / 2)),
                   true);
  QPen pen(Qt::white, 0, Qt::DashDotLine);
  dc->setPen(pen);
  for (int k = 0; kGridStep * k < frame.Width() / 2.0; ++k)
    for (int x : {cx - kGridStep * k, cx + kGridStep * k}) {
      dc->drawLine(QPointF(x, frame.top), QPointF(x, frame.bottom));
      if (k == 0) break;
    }
  for (int k = 0; kGridStep * k < frame.Height() / 2.0; ++k)
    for (int y : {cy - kGridStep * k, cy + kGridStep * k}) {
      dc->drawLine(QPointF(frame.left, y), QPointF(frame.right, y));
      if (k == 0) break;
    }
  dc->restore();
}

void DrawBrokenLabel(const CImageObj& obj, ac::PictureState state, QPainter* dc, int pageKind,
                     const IEditorView* view, const RECT& frame) {
  if (!dc || !view || view->GetEditLayout() == &obj || state == ac::PictureState::Whole) return;
  const QString text = LoadFormatString(380);
  QFont font(LoadFormatString(102));
  font.setPixelSize(kLabelFontPixels);
  font.setBold(true);
  font.setStyleHint(QFont::SansSerif);
  const QRect measured = QFontMetrics(font).boundingRect(text);
  const int w = measured.width() + 2 * kLabelPadding, h = measured.height() + 2 * kLabelPadding;
  RECT label{frame.left + (frame.Width() - w) / 2, frame.top + (frame.Height() - h) / 2, 0, 0};
  RECT bleed;
  const BookSettings& book = view->GetBookSettings();
  GetBleedRect(book.nBookType, pageKind, book.nCoverType, 1.0f, &bleed);
  label.left = std::max(label.left, bleed.left + kSnapBand);
  label.top = std::max(label.top, bleed.top + kSnapBand);
  label.right = label.left + w;
  label.bottom = label.top + h;
  dc->save();
  dc->fillRect(ToQRectF(label), Qt::white);
  DrawDashRect(Qt::SolidLine, kRed, dc, label, 0.0f);
  dc->setFont(font);
  dc->setPen(Qt::black);
  dc->drawText(ToQRectF(label), Qt::AlignCenter | Qt::TextSingleLine, text);
  dc->restore();
}
