/*
 * Pulls a dragged or resized image or text object onto nearby object edges, guide lines or the dot
 * grid, and supplies the lines and dots to draw for it. The calls share a SnapContext: SnapSetStep
 * sets the grid step and reach, SnapSetDragObject picks the object, SnapFindGuides notes the edges
 * within reach, and SnapObject or SnapEnd moves the object to them. Found edges live in
 * m_rtSnapLines, where 0 in a field means no guide. Geometry is in page pixels; the zoom enters
 * through the step and reach and when lines and dots are drawn.
 */
#include "editor/Snap.h"

#include "model/graphics/Geometry.h"
#include "services/core/Settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ac {

namespace {

// 0, 180 (half turn) or 90 (quarter turn) for angles that snap; -1 otherwise.
int SnapTurn(float angle) {
  // The comparison is exact: 90.5 or 360 degrees gives -1, and such an object neither snaps nor
  // attracts others.
  const float a = std::fabs(angle);
  if (a == 0.0f || a == 180.0f) return 0;
  if (a == 90.0f || a == 270.0f) return 90;
  return -1;
}

// Returns a pointer into the object, so writing through it moves the object. Guides give null:
// they attract others but are not themselves snapped.
RECT* OwnRect(CObjControl* obj) {
  if (obj->m_nObjKind == OBJKIND_IMAGE) return &obj->m_rtLayout;
  if (obj->m_nObjKind == OBJKIND_TEXT) return &obj->m_rtText;
  return nullptr;
}

// The rectangle turned by a quarter about its own centre: the bounding box
// of its four turned corners.
RECT TurnedBox(const RECT& rc, float angle) {
  const int cx = (rc.left + rc.right) / 2, cy = (rc.top + rc.bottom) / 2;
  POINT pt[4] = {{rc.left, rc.top}, {rc.right, rc.top}, {rc.right, rc.bottom}, {rc.left, rc.bottom}};
  // Starts inside out, so the first corner sets all four sides.
  RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (POINT& p : pt) {
    RotatePoint(angle, cx, cy, &p);
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x);
    box.bottom = std::max(box.bottom, p.y);
  }
  return box;
}

bool Near(int a, int b, int reach) { return std::abs(a - b) <= reach; }

// An edge of the dragged object near the target's left or else its right
// edge sets the guide to that edge.
bool EdgeGuide(int edge, const RECT& target, int reach, int& guide) {
  // The left edge is tried first and wins when both lie within reach. guide stays untouched on a
  // miss, which keeps a hit from an earlier object.
  for (int to : {target.left, target.right})
    if (Near(edge, to, reach)) {
      guide = to;
      return true;
    }
  return false;
}
// The same with the target's top and bottom edges.
bool EdgeGuideY(int edge, const RECT& target, int reach, int& guide) {
  // Top and bottom travel in the left and right fields, so one routine serves both axes.
  return EdgeGuide(edge, RECT{target.top, 0, target.bottom, 0}, reach, guide);
}

// The offset of the grid's lines for an origin: the lines run through it.
int GridOffset(int origin, int step) { return origin > 0 ? step - origin % step : 0; }
// The remainder of an edge on the grid, between 0 and step - 1.
int GridRemainder(int edge, int offset, int step) {
  // The % operator keeps the sign of a negative edge. With offset 0 and step 20, edge -7 gives -7,
  // which the next line turns into 13.
  const int r = (edge + offset) % step;
  return r < 0 ? r + step : r;
}
// The shift that puts one of two edges onto the grid; nullopt when neither is near.
std::optional<int> GridShift(int first, int second, int offset, int step, int reach) {
  // The first edge within reach decides, even if the second is closer. With step 20, offset 0 and
  // reach 3, an edge at 42 shifts by -2 and one at 58 by +2.
  for (int edge : {first, second}) {
    const int r = GridRemainder(edge, offset, step);
    if (r <= reach) return -r;
    if (r >= step - reach) return step - r;
  }
  return std::nullopt;
}

}  // namespace

// The lower bound of 1 keeps the step usable as a divisor in the grid arithmetic.
int ClampSnapStep(int step) { return std::clamp(step, 1, kSnapStepMax); }

SnapSettings ReadSnapSettings() {
  using namespace ac::ini;
  SnapSettings s;
  s.dwSnapMode = 0;
  // For the switches just the lowest bit of the stored number counts: 1 and 3 are on, 0 and 2 are
  // off.
  if (GetINIInt(kSnapTool, kSnapDot, kSnapDotDefault) & 1) s.dwSnapMode |= kSnapGrid;
  if (GetINIInt(kSnapTool, kSnapObject, kSnapObjectDefault) & 1) s.dwSnapMode |= kSnapObjects;
  if (GetINIInt(kSnapTool, kSnapGuideLine, kSnapGuideLineDefault) & 1) s.dwSnapMode |= kSnapGuideLines;
  s.bGrid = (GetINIInt(kSnapTool, kGrid, kGridDefault) & 1) != 0;
  s.nSnapValue = ClampSnapStep(GetINIInt(kSnapTool, kSnapValue, kSnapValueDefault));
  return s;
}

void WriteSnapSettings(const SnapSettings& s) {
  using namespace ac::ini;
  SetINIInt(kSnapTool, kSnapDot, (s.dwSnapMode & kSnapGrid) ? 1 : 0);
  SetINIInt(kSnapTool, kSnapObject, (s.dwSnapMode & kSnapObjects) ? 1 : 0);
  SetINIInt(kSnapTool, kSnapGuideLine, (s.dwSnapMode & kSnapGuideLines) ? 1 : 0);
  SetINIInt(kSnapTool, kGrid, s.bGrid ? 1 : 0);
  SetINIInt(kSnapTool, kSnapValue, ClampSnapStep(s.nSnapValue));
}

bool WriteSnapSwitch(SnapSwitch which, bool on) {
  using namespace ac::ini;
  const QString* key = &kGrid;
  switch (which) {
    case SnapSwitch::Grid: key = &kGrid; break;
    case SnapSwitch::SnapDot: key = &kSnapDot; break;
    case SnapSwitch::SnapObject: key = &kSnapObject; break;
    case SnapSwitch::SnapGuideLine: key = &kSnapGuideLine; break;
  }
  return SetINIInt(kSnapTool, *key, on ? 1 : 0) != 0;
}

// Gives the upright box that snapping compares. A quarter-turned object is measured as it appears
// on the page, not by its stored rectangle; other kinds and slanted angles give nothing.
std::optional<RECT> SnapRectOf(const CObjControl& obj) {
  const RECT* rc = nullptr;
  switch (obj.m_nObjKind) {
    case OBJKIND_IMAGE: rc = &obj.m_rtLayout; break;
    case OBJKIND_TEXT: rc = &obj.m_rtText; break;
    case OBJKIND_GUIDE: rc = &obj.m_rtGuide; break;
    default: return std::nullopt;
  }
  const int turn = SnapTurn(obj.m_fAngle);
  if (turn < 0) return std::nullopt;
  return turn == 90 ? TurnedBox(*rc, obj.m_fAngle) : *rc;
}

// The object must already be in m_arrObjects. Otherwise the index is set one past the end and
// dragging is off, which SnapDragObject reports as null. m_prtDrag points into the object, so the
// object must outlive the drag or SnapStop must come first.
void SnapSetDragObject(SnapContext& ctx, CObjControl* obj) {
  const auto it = std::find(ctx.m_arrObjects.begin(), ctx.m_arrObjects.end(), obj);
  RECT* rc = (obj && it != ctx.m_arrObjects.end()) ? OwnRect(obj) : nullptr;
  if (!rc) {
    ctx.m_nDragIndex = int(ctx.m_arrObjects.size());
    ctx.m_prtDrag = nullptr;
    ctx.m_bDragging = false;
    return;
  }
  ctx.m_nDragIndex = int(it - ctx.m_arrObjects.begin());
  ctx.m_prtDrag = rc;
  ctx.m_bDragging = true;
  ctx.m_rtSnapLines = RECT{};
}

void SnapSetStep(SnapContext& ctx, int stepPixels, float zoom) {
  // Written as a negated test so that NaN is caught along with zero and negative zooms.
  if (!(zoom > 0.0f)) zoom = 1.0f;
  // Dividing by the zoom keeps distances constant on screen. A step of 20 at zoom 0.5 becomes 40
  // page pixels and the reach becomes 20. The step is held at 1 or more because large zooms would
  // truncate it to 0.
  ctx.m_nSnapStep = std::max(1, int(float(ClampSnapStep(stepPixels)) / zoom));
  ctx.m_nSnapReach = int(10.0f / zoom);
}

CObjControl* SnapDragObject(const SnapContext& ctx) {
  // The index is checked again on each call, since the list may have become shorter since the drag
  // began.
  if (!ctx.m_bDragging || !ctx.m_prtDrag || ctx.m_nDragIndex < 0 ||
      std::size_t(ctx.m_nDragIndex) >= ctx.m_arrObjects.size())
    return nullptr;
  return ctx.m_arrObjects[std::size_t(ctx.m_nDragIndex)];
}

void SnapFindGuides(SnapContext& ctx, bool move, std::uint32_t mode) {
  CObjControl* dragged = SnapDragObject(ctx);
  if (!dragged) return;
  RECT& g = ctx.m_rtSnapLines;
  // Cleared before the search, so guides from the previous mouse position do not linger when
  // nothing is near now.
  g = RECT{};
  const std::optional<RECT> d = SnapRectOf(*dragged);
  if (!d) return;
  const RECT& D = *d;
  const int reach = ctx.m_nSnapReach;
  for (CObjControl* obj : ctx.m_arrObjects) {
    if (!obj || obj == dragged) continue;
    const bool candidate = (obj->m_nObjKind == OBJKIND_GUIDE && (mode & kSnapGuideLines)) ||
                           ((obj->m_nObjKind == OBJKIND_IMAGE || obj->m_nObjKind == OBJKIND_TEXT) &&
                            (mode & kSnapObjects));
    if (!candidate) continue;
    const std::optional<RECT> o = SnapRectOf(*obj);
    if (!o) continue;
    const RECT& O = *o;
    if (move) {
      // The right edge is tried only if the left one missed. Until both axes have a guide the
      // search goes on, and a later object may overwrite an earlier hit.
      const bool x = EdgeGuide(D.left, O, reach, g.left) || EdgeGuide(D.right, O, reach, g.right);
      if (x && (g.top || g.bottom)) break;
      const bool y = EdgeGuideY(D.top, O, reach, g.top) || EdgeGuideY(D.bottom, O, reach, g.bottom);
      if (y && (g.left || g.right)) break;
    } else {
      // Resizing moves just the right and bottom edges, so the left and top are not compared.
      if (EdgeGuide(D.right, O, reach, g.right) && g.bottom) break;
      if (EdgeGuideY(D.bottom, O, reach, g.bottom) && g.right) break;
    }
  }
}

// Returns 1 if the object was placed, 0 if it was left as it was. Guides found by SnapFindGuides
// take precedence; the grid serves an axis that no guide has claimed.
int SnapObject(SnapContext& ctx, CObjControl* obj, bool move, std::uint32_t mode, int originX, int originY) {
  if (!obj || mode == 0) return 0;
  RECT* own = OwnRect(obj);
  const std::optional<RECT> snapRect = SnapRectOf(*obj);
  if (!own || !snapRect) return 0;
  RECT S = *snapRect;
  const RECT& g = ctx.m_rtSnapLines;
  const int s = ctx.m_nSnapStep, reach = ctx.m_nSnapReach;
  // Which edge of each axis snapped: 0 none, 1 the left/top, 2 the right/bottom.
  int snappedX = 0, snappedY = 0;
  if (move) {
    int dx = 0, dy = 0;
    if (mode & kSnapEdges) {
      if (g.left) {
        // With the left edge at 100 and a guide at 104, dx is 4 and the whole box shifts by it.
        dx = g.left - S.left;
        snappedX = 1;
      } else if (g.right) {
        dx = g.right - S.right;
        snappedX = 2;
      }
      if (g.top) {
        dy = g.top - S.top;
        snappedY = 1;
      } else if (g.bottom) {
        dy = g.bottom - S.bottom;
        snappedY = 2;
      }
    }
    if ((mode & kSnapGrid) && s > 0) {
      if (!snappedX)
        if (auto shift = GridShift(S.left, S.right, GridOffset(originX, s), s, reach)) {
          dx = *shift;
          // Recorded as the left edge even if the right one met the grid: the box keeps its size
          // in a move, so either edge describes the same shift.
          snappedX = 1;
        }
      if (!snappedY)
        if (auto shift = GridShift(S.top, S.bottom, GridOffset(originY, s), s, reach)) {
          dy = *shift;
          snappedY = 1;
        }
    }
    S = RECT{S.left + dx, S.top + dy, S.right + dx, S.bottom + dy};
  } else {
    // Works on a copy, so giving up at the width test below leaves the object unchanged.
    RECT n = S;
    if (mode & kSnapEdges) {
      if (g.right) {
        n.right = g.right;
        snappedX = 2;
      }
      if (g.bottom) {
        n.bottom = g.bottom;
        snappedY = 2;
      }
    }
    if ((mode & kSnapGrid) && s > 0) {
      auto toGrid = [&](int& edge, int origin, int& snapped) {
        if (snapped) return;
        const int r = GridRemainder(edge, GridOffset(origin, s), s);
        if (r <= reach) {
          edge -= r;
          snapped = 2;
        } else if (r >= s - reach) {
          edge += s - r;
          snapped = 2;
        }
      };
      toGrid(n.right, originX, snappedX);
      toGrid(n.bottom, originY, snappedY);
    }
    if (n.right - n.left <= reach) return 0;  // too narrow: no snap
    S = n;
  }
  if (!snappedX && !snappedY) return 0;
  // Kept so that the picture rectangle can follow by the same distance further down.
  const RECT before = *own;
  if (SnapTurn(obj->m_fAngle) == 90) {
    // Turn the snapped box back and keep the object's own size.
    const RECT back = TurnedBox(S, -obj->m_fAngle);
    // Size comes from the stored rectangle, and the turned-back box supplies position only. A 100
    // x 40 object at (0, 0) turned by 90 has the box (30, -30, 70, 70); shifted by 5 and turned
    // back it starts at x = 5, still 100 wide.
    const int w = own->Width(), h = own->Height();
    RECT r = *own;
    if (snappedX == 2)
      r.left = back.right - w;
    else if (snappedX == 1)
      r.left = back.left;
    if (snappedY == 2)
      r.top = back.bottom - h;
    else if (snappedY == 1)
      r.top = back.top;
    r.right = r.left + w;
    r.bottom = r.top + h;
    *own = r;
  } else {
    *own = S;
  }
  // An image's picture rectangle moves along with its layout rectangle, or the two would drift
  // apart. An empty one is left alone.
  if (move && obj->m_nObjKind == OBJKIND_IMAGE && !IsRectEmpty(obj->m_rtImage)) {
    const int dx = own->left - before.left, dy = own->top - before.top;
    RECT& pic = obj->m_rtImage;
    pic = RECT{pic.left + dx, pic.top + dy, pic.right + dx, pic.bottom + dy};
  }
  return 1;
}

void SnapEnd(SnapContext& ctx, std::uint32_t mode, bool move, int originX, int originY) {
  // The snap must precede SnapStop, which clears the guides it reads.
  if (CObjControl* dragged = SnapDragObject(ctx)) SnapObject(ctx, dragged, move, mode, originX, originY);
  SnapStop(ctx);
}

void SnapStop(SnapContext& ctx) {
  ctx.m_rtSnapLines = RECT{};
  // The index keeps its old value; this flag and the null pointer are what make SnapDragObject
  // return null.
  ctx.m_bDragging = false;
  ctx.m_prtDrag = nullptr;
}

std::vector<QLine> SnapGuideLines(const SnapContext& ctx, int width, int height, float zoom) {
  std::vector<QLine> lines;
  if (!SnapDragObject(ctx)) return lines;
  const RECT& g = ctx.m_rtSnapLines;
  // Prefers left over right, as SnapObject does in a move, so the line drawn is the one snapped
  // to. A guide at 104 is drawn at 52 when the zoom is 0.5.
  if (const int x = g.left ? g.left : g.right) {
    const int sx = int(float(x) * zoom);
    lines.emplace_back(sx, 0, sx, height);
  }
  if (const int y = g.top ? g.top : g.bottom) {
    const int sy = int(float(y) * zoom);
    lines.emplace_back(0, sy, width, sy);
  }
  return lines;
}

std::vector<QPoint> GridDots(int width, int height, float zoom, int snapValue, const RECT& bleed) {
  std::vector<QPoint> dots;
  if (snapValue <= 0 || !(zoom > 0.0f)) return dots;
  const int s = int(float(snapValue) / zoom);
  // A zoom larger than snapValue truncates the step to 0, and the loops below would then never
  // advance.
  if (s <= 0) return dots;
  const int cx = width / 2, cy = height / 2;
  const int left = bleed.left + kSnapBand, top = bleed.top + kSnapBand;
  const int right = width - bleed.right - kSnapBand, bottom = height - bleed.bottom - kSnapBand;
  auto column = [&](int x) {
    // Starts one step above the centre because the next loop begins on it, so the centre row is
    // not added twice. The column loops below divide the width the same way.
    for (int y = cy - s; y > top; y -= s) dots.emplace_back(int(float(x) * zoom), int(float(y) * zoom));
    for (int y = cy; y < bottom; y += s) dots.emplace_back(int(float(x) * zoom), int(float(y) * zoom));
  };
  // Columns spread from the page centre, not from its corner. For width 200 and a step of 40 they
  // stand at 100, 60, 140 and so on, stopping short of the bleed plus kSnapBand.
  for (int x = cx - s; x > left; x -= s) column(x);
  for (int x = cx; x < right; x += s) column(x);
  return dots;
}

}  // namespace ac
