/*
 * Holds the logic that page objects of different kinds share: moving field values between records,
 * and the geometry of snapping, handles, outlines and hit tests. Copy is the base of the field
 * handling: Swap is three full copies through a temporary record, and the colours travel as one
 * PhotoColour. The geometry functions work on the rectangles they are given and keep no state.
 */
#include "model/page/ObjControl.h"

#include "model/graphics/DrawUtil.h"
#include "model/graphics/Geometry.h"
#include "platform/Log.h"

#include <QPolygon>
#include <QRegion>


PhotoColour CObjControl::GetColour() const {
  // The values fill PhotoColour by position and are all int, so this order has to match the
  // struct's; two exchanged entries would still compile.
  return PhotoColour{m_nEffect, m_nContrast, m_nTransparancy, m_nBrightness, m_nSaturation, m_nColorTemp, m_nStraight};
}

void CObjControl::SetColour(const PhotoColour& colour) {
  m_nEffect = colour.nEffect;
  m_nContrast = colour.nContrast;
  m_nTransparancy = colour.nTransparancy;
  m_nBrightness = colour.nBrightness;
  m_nSaturation = colour.nSaturation;
  m_nColorTemp = colour.nColorTemp;
  m_nStraight = colour.nStraight;
}

const RECT* CObjControl::ObjectRect() const {
  switch (m_nObjKind) {
    case OBJKIND_IMAGE: return &m_rtLayout;
    case OBJKIND_TEXT: return &m_rtText;
    case OBJKIND_GUIDE: return &m_rtGuide;
    default: return nullptr;
  }
}

// Fields not listed here keep dst's own values, so a new member is lost in copies and in Swap
// until it is added. Without withPicture, dst takes the frame, crop, mask and outline of src but
// keeps its own picture, text and colours.
void CObjControl::Copy(const CObjControl* src, CObjControl* dst, bool withPicture) {
  if (!src || !dst || src == dst) return;
  dst->m_rtImage = src->m_rtImage;
  dst->m_rtLayout = src->m_rtLayout;
  dst->m_rtCrop = src->m_rtCrop;
  dst->m_rtText = src->m_rtText;
  dst->m_fAngle = src->m_fAngle;
  dst->m_nObjKind = src->m_nObjKind;
  dst->m_nMaskRotateType = src->m_nMaskRotateType;
  dst->m_dwMaskIndex = src->m_dwMaskIndex;
  dst->m_strMaskType = src->m_strMaskType;
  dst->m_rtMask = src->m_rtMask;
  dst->m_nMaskWidth = src->m_nMaskWidth;
  dst->m_nMaskHeight = src->m_nMaskHeight;
  dst->m_fLineDepth = src->m_fLineDepth;
  dst->m_fLinePadding = src->m_fLinePadding;
  dst->m_nLinePos = src->m_nLinePos;
  dst->m_nLineStyle = src->m_nLineStyle;
  dst->m_crLineColor = src->m_crLineColor;
  if (!withPicture) return;
  dst->m_nImageWidth = src->m_nImageWidth;
  dst->m_nImageHeight = src->m_nImageHeight;
  dst->m_guidRawFormat = src->m_guidRawFormat;
  dst->m_strFilePath = src->m_strFilePath;
  dst->m_strFileURL = src->m_strFileURL;
  dst->m_dwImageType = src->m_dwImageType;
  dst->m_dwClipType = src->m_dwClipType;
  dst->m_dwDrawType = src->m_dwDrawType;
  dst->m_nRotateType = src->m_nRotateType;
  dst->SetColour(src->GetColour());
  dst->m_strRTF = src->m_strRTF;
  dst->m_bShadow = src->m_bShadow;
  dst->m_bExtend = src->m_bExtend;
  dst->m_crColor = src->m_crColor;
  dst->m_rtGuide = src->m_rtGuide;
  dst->m_strPath = src->m_strPath;
  dst->m_strURL = src->m_strURL;
}

int CObjControl::Swap(CObjControl* a, CObjControl* b) {
  if (!a || !b) return 0;
  CObjControl temp;
  // b is saved first because the next copy overwrites it. A bare record is enough as the
  // temporary, since Copy moves only members of this class.
  Copy(b, &temp, true);
  Copy(a, b, true);
  Copy(&temp, a, true);
  return 1;
}

std::unique_ptr<CObjControl> CObjControl::Clone() const { return nullptr; }

Qt::CursorShape CObjControl::GetHandleCursor(int handle) {
  switch (handle) {
    case 1:
    case 5: return Qt::SizeFDiagCursor;
    case 2:
    case 6: return Qt::SizeVerCursor;
    case 3:
    case 7: return Qt::SizeBDiagCursor;
    case 4:
    case 8: return Qt::SizeHorCursor;
    default: return Qt::ArrowCursor;
  }
}

void CObjControl::DrawOutline(const CObjControl* obj, QPainter* dc, Qt::PenStyle style) {
  if (!dc) {
    AC_LOG("hDC is NULL");
    return;
  }
  // ObjectRect returns a rectangle for both kinds let through here; the dereference below relies
  // on that.
  if (!obj || (obj->m_nObjKind != OBJKIND_IMAGE && obj->m_nObjKind != OBJKIND_TEXT)) return;
  DrawDashRect(style, RGBRef(255, 0, 0), dc, *obj->ObjectRect(), obj->m_fAngle);
}

namespace {

// New position of one edge pair (low edge lo, high edge hi) against the guide
// edges gLo/gHi with the tolerances tLo/tHi; returns the new low edge.
int SnapAxis(int lo, int hi, int gLo, int gHi, int tLo, int tHi) {
  // The low edge is tested first and wins when both edges are near the guide. With gLo 100 and tLo
  // 10, a lo from 91 to 110 becomes 100, and one from 111 to 156 is pushed on to 157.
  if (gLo - tLo < lo && lo <= gLo + tLo) return gLo;
  if (gLo + tLo < lo && lo < gLo + tLo + kSnapBand) return gLo + tLo + kSnapBand;
  // The high edge shifts lo by the distance hi is off. With gHi 500 and tHi 10, a hi from 490 to
  // 509 ends at 500, and one from 444 to 489 at 443.
  if (gHi - tHi <= hi && hi < gHi + tHi) return lo + (gHi - hi);
  if (gHi - tHi - kSnapBand < hi && hi < gHi - tHi) return lo + (gHi - tHi - kSnapBand - hi);
  return lo;
}

}  // namespace

int CObjControl::SnapMove(RECT* rc, const CObjControl* obj, const RECT& G, const RECT& T) {
  if (!rc) return 0;
  if (obj && (obj->m_dwImageType & IMAGETYPE_CLIPART)) return 1;
  const int dx = SnapAxis(rc->left, rc->right, G.left, G.right, T.left, T.right) - rc->left;
  const int dy = SnapAxis(rc->top, rc->bottom, G.top, G.bottom, T.top, T.bottom) - rc->top;
  *rc = RECT{rc->left + dx, rc->top + dy, rc->right + dx, rc->bottom + dy};
  return 1;
}

POINT GetHandlePoint(const RECT* rc, int handle) {
  if (!rc) return POINT{};
  const int midX = rc->left + (rc->right - rc->left) / 2;
  const int midY = rc->top + (rc->bottom - rc->top) / 2;
  switch (handle) {
    case 2: return {midX, rc->top};
    case 3: return {rc->right, rc->top};
    case 4: return {rc->right, midY};
    case 5: return {rc->right, rc->bottom};
    case 6: return {midX, rc->bottom};
    case 7: return {rc->left, rc->bottom};
    case 8: return {rc->left, midY};
    default: return {rc->left, rc->top};
  }
}

RECT GetHandleRect(float zoom, int handle, const RECT& rc) {
  const POINT p = GetHandlePoint(&rc, handle);
  // zoom must be above 0. At zoom 1 the side is 13, reaching 6 before the point and 7 after it; at
  // zoom 2 it is 6, with 3 on each side.
  const int s = int(13.0f / zoom);
  const int left = p.x - s / 2;
  const int top = p.y - s / 2;
  return RECT{left, top, left + s, p.y + s - s / 2};
}

bool PtInRotateRect(float angle, const RECT& rc, POINT pt, POINT centre) {
  if (angle == 0.0f) return PtInRect(rc, pt);
  // The corners follow the outline in turn; in a crossing order the odd-even polygon would be a
  // bow tie and leave out part of the rectangle.
  POINT corner[4] = {{rc.left, rc.top}, {rc.left, rc.bottom}, {rc.right, rc.bottom}, {rc.right, rc.top}};
  QPolygon polygon;
  for (POINT& c : corner) {
    RotatePoint(angle, centre.x, centre.y, &c);
    polygon << ToQPoint(c);
  }
  return QRegion(polygon, Qt::OddEvenFill).contains(ToQPoint(pt));
}
