/*
 * Keeps the state of the single gesture that the object, text and zoom editing share, and turns
 * client points into page points. Start copies the pressed object into m_ObjControlOrg. Later
 * steps compare the object with that copy, put it back from it, or hand it to the undo record.
 * Snapping follows the same course: it is prepared before a move, shows guides during it, is
 * finished by FinishSnap and is cleared by EndSnap.
 */
#include "editor/MouseGesture.h"

#include "editor/Zoom.h"
#include "platform/Log.h"

#include <cmath>
#include <numbers>

namespace ac {

namespace {

// An empty object of obj's own kind, to hold its state for undo.
std::unique_ptr<CObjControl> BlankOfKind(const CObjControl* obj) {
  // The first match wins, so a derived class must be tested before its base, or the saved state
  // would lose the derived part.
  if (dynamic_cast<const CQRCodeObj*>(obj)) return std::make_unique<CQRCodeObj>();
  if (dynamic_cast<const CImageObj*>(obj)) return std::make_unique<CImageObj>();
  if (dynamic_cast<const CTextObj*>(obj)) return std::make_unique<CTextObj>();
  return std::make_unique<CObjControl>();
}

// The cursor over a resize handle of obj, turned with the object.
Qt::CursorShape ResizeCursor(const CObjControl& obj, const RECT& rc, POINT p) {
  // An unturned object always gets the same diagonal. A turned one goes by the side of the centre
  // on which the point lies: dx 30, dy -20 have different signs and give SizeBDiag, dx -30, dy -20
  // give SizeFDiag.
  if (obj.m_fAngle == 0.0f) return Qt::SizeFDiagCursor;
  const POINT c = CentreOf(rc);
  const int dx = p.x - c.x, dy = p.y - c.y;
  if (dx == 0) return Qt::SizeVerCursor;
  if (dy == 0) return Qt::SizeHorCursor;
  return (dx < 0) == (dy < 0) ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
}

}  // namespace

POINT CentreOf(const RECT& rc) { return POINT{rc.left + rc.Width() / 2, rc.top + rc.Height() / 2}; }

float SnapRotationAngle(double radians) {
  // Angles within 5 degrees of 0, 90, 180 or 270 snap, and the sign is put back at the end: -93
  // becomes -90, while 84 stays 84.
  const double degrees = radians * 180.0 / std::numbers::pi;
  const double m = std::fabs(degrees);
  double snapped = m;
  if (m >= 85.0 && m <= 95.0)
    snapped = 90.0;
  else if (m >= 175.0 && m <= 185.0)
    snapped = 180.0;
  else if (m >= 265.0 && m <= 275.0)
    snapped = 270.0;
  else if (m <= 5.0)
    snapped = 0.0;
  return float(degrees < 0 ? -snapped : snapped);
}

MouseGesture::MouseGesture(EditorState& editor, IMouseHost* host)
    : m_Editor(editor), m_pHost(host ? host : &m_NullHost) {
  // A null host is replaced by m_NullHost here and in SetHost, so m_pHost can be called without a
  // check.
  m_Snap = ReadSnapSettings();
}

void MouseGesture::SetHost(IMouseHost* host) { m_pHost = host ? host : &m_NullHost; }

bool MouseGesture::CoverLocked() const { return ZoomLocked(m_Editor); }

// ---- coordinates ----------------------------------------------------------------------

POINT MouseGesture::ViewPoint(POINT c) const {
  const RECT& f = m_Editor.Frame();
  // A zoom of 0 or less counts as 1, which avoids a division by zero. With frame left 100 and zoom
  // 2, client x 300 gives view x 100 + 200 / 2 = 200, and PagePoint then makes it 100.
  const float z = m_Editor.GetZoom() > 0 ? m_Editor.GetZoom() : 1.0f;
  return POINT{f.left + int(float(c.x - f.left) / z), f.top + int(float(c.y - f.top) / z)};
}

POINT MouseGesture::PagePoint(POINT v) const {
  return POINT{v.x - m_Editor.Frame().left, v.y - m_Editor.Frame().top};
}

MoveLimits MouseGesture::Limits() const {
  const CCartItem* page = Page();
  // Without a page the limits are worked out for page type 0, so GetEditArea still has a result,
  // while BleedMargins returns an empty rectangle.
  return MoveLimitsOf(m_Editor.BookType(), m_Editor.CoverType(), page ? page->m_PageType : 0, m_Editor.Frame().Width(),
                      m_Editor.Frame().Height());
}

RECT MouseGesture::GetEditArea() const { return Limits().editArea; }

RECT MouseGesture::EditableView() const {
  const RECT& f = m_Editor.Frame();
  RECT editable = f;
  if (const CCartItem* page = Page()) {
    // Only the right half of an inside front page and the left half of an inside back page can be
    // edited.
    if (page->m_PageType == PAGETYPE_INSIDE_FRONT) editable.left = f.left + f.Width() / 2;
    if (page->m_PageType == PAGETYPE_INSIDE_BACK) editable.right = f.right - f.Width() / 2;
  }
  return editable;
}

RECT MouseGesture::BleedMargins() const { return Page() ? Limits().bleed : RECT{}; }

POINT MouseGesture::GridOrigin() const { return POINT{m_Editor.Frame().Width() / 2, m_Editor.Frame().Height() / 2}; }

bool MouseGesture::OnSpineStrip(POINT p) const {
  const CCartItem* page = Page();
  if (!page || page->m_PageType != PAGETYPE_FRONT_COVER || page->m_nSpineWidthEdit <= 0) return false;
  const int W = m_Editor.Frame().Width(), H = m_Editor.Frame().Height();
  // With a frame 1000 wide and a spine of 20 the strip runs from x 490 to 509. An object handle
  // lying over it wins, so that object can still be resized.
  const int spine = page->m_nSpineWidthEdit, left = W / 2 - spine / 2;
  return p.x >= left && p.x < left + spine && !page->IsOnObjectHandle(W, H, m_Editor.GetZoom(), GetEditArea(), p);
}

// ---- the gesture ----------------------------------------------------------------------

void MouseGesture::Start(int mode, POINT down, const CObjControl* obj) {
  // The copy must be taken before the first drag step changes the object: GeometryChanged,
  // PutBackRects and RecordState all rely on it.
  m_Editor.SetMouseMode(mode);
  m_ptDown = down;
  TakeOrg(obj);
  Capture();
}

void MouseGesture::StartMove(int mode, POINT down, CObjControl* obj, bool cursor) {
  PrepareSnap(obj);
  Start(mode, down, obj);
  if (cursor) m_pHost->SetCursorShape(Qt::SizeAllCursor);
}

void MouseGesture::StartHold() {
  // DragOutStep refuses to act until the timer or a new press ends this wait.
  m_bHoldElapsed = false;
  m_pHost->StartHoldTimer(kHoldTimeMs);
}

void MouseGesture::TakeHandle(const RECT& rc, POINT p) {
  // Handles are told apart by their direction from the centre. For a box of 100 by 50 with centre
  // (50, 25), point (100, 25) gives 4 and (0, 0) gives 1. A side needs an exact 0: (51, 0) already
  // counts as corner 3. At the centre itself the old handle stays.
  const POINT c = CentreOf(rc);
  const int dx = p.x - c.x, dy = p.y - c.y;
  if (dx < 0 && dy < 0)
    m_nDragMode = 1;
  else if (dx == 0 && dy < 0)
    m_nDragMode = 2;
  else if (dx > 0 && dy < 0)
    m_nDragMode = 3;
  else if (dx > 0 && dy == 0)
    m_nDragMode = 4;
  else if (dx > 0 && dy > 0)
    m_nDragMode = 5;
  else if (dx == 0 && dy > 0)
    m_nDragMode = 6;
  else if (dx < 0 && dy > 0)
    m_nDragMode = 7;
  else if (dx < 0 && dy == 0)
    m_nDragMode = 8;
}

bool MouseGesture::SetMarkCursor(int code, const CObjControl& obj, const RECT& rc, POINT p) const {
  switch (code) {
    case 1: m_pHost->SetCursorShape(ResizeCursor(obj, rc, p)); return true;
    case 2: m_pHost->SetCursorRes(kCursorRotate); return true;
    case 4: m_pHost->SetCursorRes(kCursorClose); return true;
    default: return false;
  }
}

void MouseGesture::TakeOrg(const CObjControl* obj) { CObjControl::Copy(obj, &m_ObjControlOrg, true); }

bool MouseGesture::GeometryChanged(const CObjControl* obj) const {
  // Compared with the state at the press, so an object dragged away and brought back counts as
  // unchanged.
  return !(obj->m_rtLayout == m_ObjControlOrg.m_rtLayout) || !(obj->m_rtImage == m_ObjControlOrg.m_rtImage) ||
         !(obj->m_rtText == m_ObjControlOrg.m_rtText) || obj->m_fAngle != m_ObjControlOrg.m_fAngle;
}

bool MouseGesture::PutBackRects(CObjControl* obj) const {
  // Worked out before the rectangles are written back, since afterwards they would always be
  // equal. The angle is not restored.
  const bool moved = !(obj->m_rtLayout == m_ObjControlOrg.m_rtLayout) ||
                     !(obj->m_rtImage == m_ObjControlOrg.m_rtImage) || !(obj->m_rtText == m_ObjControlOrg.m_rtText);
  obj->m_rtLayout = m_ObjControlOrg.m_rtLayout;
  obj->m_rtImage = m_ObjControlOrg.m_rtImage;
  obj->m_rtText = m_ObjControlOrg.m_rtText;
  return moved;
}

// ---- snapping -------------------------------------------------------------------------

void MouseGesture::PrepareSnap(CObjControl* obj) {
  if (!m_Snap.dwSnapMode || !Page()) return;
  SnapContext& ctx = Page()->m_SnapContext;
  SnapSetDragObject(ctx, obj);
  // The clamped step is written back and so stays in the settings after this drag.
  m_Snap.nSnapValue = ClampSnapStep(m_Snap.nSnapValue);
  SnapSetStep(ctx, m_Snap.nSnapValue, m_Editor.GetZoom());
}

void MouseGesture::ShowGuides(bool move) {
  // Guides need the edge bit; with other snap modes alone none are looked for.
  if ((m_Snap.dwSnapMode & kSnapEdges) && Page()) SnapFindGuides(Page()->m_SnapContext, move, m_Snap.dwSnapMode);
}

void MouseGesture::FinishSnap(bool move) {
  if (!m_Snap.dwSnapMode || !Page()) return;
  const POINT o = GridOrigin();
  SnapEnd(Page()->m_SnapContext, m_Snap.dwSnapMode, move, o.x, o.y);
}

void MouseGesture::EndSnap() {
  // Unlike FinishSnap this ignores the snap mode, so guides are cleared even if snapping was
  // switched off during the drag.
  if (Page()) SnapStop(Page()->m_SnapContext);
}

// ---- recording ------------------------------------------------------------------------

void MouseGesture::Record(CommandId kind, CObjControl* obj, std::unique_ptr<CObjControl> saved,
                          std::unique_ptr<CObjControl> owned, int position) {
  CommandRequest action;
  action.id = kind;
  action.nPosition = position;
  // Takes the page that is current now, so a gesture has to be recorded before the page changes.
  // The saved and owned objects pass to the action.
  action.pPage = Page();
  action.pObj = obj;
  action.pSaved = std::move(saved);
  action.pOwned = std::move(owned);
  action.bGroupFirst = true;  // every gesture is one user step
  if (!m_Editor.AddAction(std::move(action))) AC_LOG("memory allocated failed");
}

void MouseGesture::RecordZOrder(CObjControl* neighbour, CObjControl* photo) {
  CommandRequest action;
  action.id = CommandId::ZOrder;
  action.pPage = Page();
  action.pObj = photo;
  // The neighbour is the one from before the reordering; the caller must read it before moving the
  // photo, as GetContextObject does.
  action.pPrev = neighbour;
  action.bGroupFirst = true;
  if (!m_Editor.AddAction(std::move(action))) AC_LOG("memory allocated failed");
}

void MouseGesture::RecordState(CommandId kind, CObjControl* obj) {
  auto saved = BlankOfKind(obj);
  // Saves the state at the press, not the present one, which obj itself already holds.
  CObjControl::Copy(&m_ObjControlOrg, saved.get(), true);
  Record(kind, obj, std::move(saved), nullptr);
}

}  // namespace ac
