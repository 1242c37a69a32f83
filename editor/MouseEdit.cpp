#include "editor/MouseEdit.h"

#include "editor/Zoom.h"
#include "model/graphics/Geometry.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/catalog/BookGeometry.h"
#include "services/core/StringTable.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ac {

namespace {

constexpr int kStrMemoryError = 249;
constexpr int kStrCoverLocked = 435;
constexpr int kStrTooSmallToEnlarge = 146;

// The picture file is smaller than the rectangle a button wanted it to fill:
// the button did what it could, and the user is told why the photo stays small.
bool SmallerThan(CImageObj* obj, const RECT& wanted, const RECT& area) {
  int w = 0, h = 0;
  obj->GetImageSize(&w, &h, area.Width(), area.Height());
  return w > 0 && h > 0 && w < wanted.Width() && h < wanted.Height();
}

bool IsQR(const CObjControl* obj) { return obj && (obj->m_dwImageType & IMAGETYPE_QRCODE); }
bool IsClipArt(const CObjControl* obj) { return obj && (obj->m_dwImageType & IMAGETYPE_CLIPART); }
bool HasPicture(const CImageObj* obj) { return obj && obj->m_pbmAdjust && !obj->m_pbmAdjust->isNull(); }
bool HasMask(const CImageObj* obj) { return obj->m_dwMaskIndex != 0 && !obj->m_strMaskType.isEmpty(); }
// The hit code of a picture object without its buttons; 0 when it shows no picture.
int PlainHit(const IEditorView* view, const CImageObj* obj, float zoom, POINT p) {
  if (!HasPicture(obj)) return 0;
  int pictureMode = 0;
  return obj->HitTest(view, zoom, &pictureMode, p.x, p.y);
}
POINT CentreOf(const RECT& rc) { return POINT{rc.left + rc.Width() / 2, rc.top + rc.Height() / 2}; }
RECT Shifted(const RECT& rc, int dx, int dy) { return RECT{rc.left + dx, rc.top + dy, rc.right + dx, rc.bottom + dy}; }

// An empty object of obj's own kind, to hold its state for undo.
std::unique_ptr<CObjControl> BlankOfKind(const CObjControl* obj) {
  if (dynamic_cast<const CQRCodeObj*>(obj)) return std::make_unique<CQRCodeObj>();
  if (dynamic_cast<const CImageObj*>(obj)) return std::make_unique<CImageObj>();
  if (dynamic_cast<const CTextObj*>(obj)) return std::make_unique<CTextObj>();
  return std::make_unique<CObjControl>();
}

// The object that obj follows in the list (null when it is first or absent).
template <class List>
CObjControl* Predecessor(const List& list, const CObjControl* obj) {
  for (std::size_t i = 1; i < list.size(); ++i)
    if (list[i].get() == obj) return list[i - 1].get();
  return nullptr;
}

// Rebuilds the picture the edit screen shows for the current rectangles.
void RebuildAdjusted(const IEditorView* view, CImageObj* obj) {
  if (!obj || !obj->m_pbmSrc) return;
  obj->SetAdjustImage(view, obj->m_pbmAdjust, obj->m_pbmSrc, 1, obj->m_rtImage, obj->m_rtLayout, 1);
}

// A text rectangle moved to candidate, kept in the safe area.
RECT KeepTextInSafeArea(RECT rc, float angle, const RECT& safe) {
  if (angle == 0.0f) {
    if (rc.left < safe.left)
      rc = Shifted(rc, safe.left - rc.left, 0);
    else if (rc.right > safe.right)
      rc = Shifted(rc, safe.right - rc.right, 0);
    if (rc.top < safe.top)
      rc = Shifted(rc, 0, safe.top - rc.top);
    else if (rc.bottom > safe.bottom)
      rc = Shifted(rc, 0, safe.bottom - rc.bottom);
    return rc;
  }
  const POINT c = CentreOf(rc);
  int dx = 0, dy = 0;
  if (c.x > safe.right)
    dx = safe.right - c.x;
  else if (c.x < safe.left)
    dx = safe.left - c.x;
  if (c.y > safe.bottom)
    dy = safe.bottom - c.y;
  else if (c.y < safe.top)
    dy = safe.top - c.y;
  return Shifted(rc, dx, dy);
}

}  // namespace

float SnapRotationAngle(double radians) {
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

RECT NewTextEditorRect(POINT client, const RECT& frame, float zoom, const RECT& bleed) {
  const int w = int(float(frame.Width()) * zoom / 6.0f), h = int(float(frame.Height()) * zoom / 6.0f);
  const int pageRight = frame.left + int(float(frame.Width()) * zoom);
  const int pageBottom = frame.top + int(float(frame.Height()) * zoom);
  int x = std::max(client.x, frame.left + bleed.left + kSnapBand);
  int y = std::max(client.y, frame.top + bleed.top + kSnapBand);
  if (x + w > pageRight - bleed.right - kSnapBand) x = pageRight - bleed.right - kSnapBand - w;
  if (y + h > pageBottom - bleed.bottom - kSnapBand) y = pageBottom - bleed.bottom - kSnapBand - h;
  return RECT{x, y, x + w, y + h};
}

QString HitTipText(int code, const CImageObj* selected, int pageKind, int frameWidth) {
  switch (code) {
    case 1: {
      if (!selected) return LoadFormatString(226);
      QString text = LoadFormatString(376, selected->m_rtLayout.Width(), selected->m_rtLayout.Height());
      if (!HasPicture(selected)) text = text.left(std::max<qsizetype>(0, text.lastIndexOf(QLatin1Char('\n'))));
      return text;
    }
    case 2: return LoadFormatString(227);
    case 4: return LoadFormatString(129);
    case 16: return LoadFormatString(479);
    case 32: case 64: return LoadFormatString(228);
    case kTipBackground: return LoadFormatString(229);
    case 1024: return LoadFormatString(375);
    case 2048: {
      if (!selected) return LoadFormatString(454);
      const bool right = pageKind == PAGETYPE_INSIDE_FRONT ||
                         (pageKind != PAGETYPE_INSIDE_BACK && CentreOf(selected->m_rtLayout).x >= frameWidth / 2);
      return LoadFormatString(right ? 213 : 103) + QLatin1Char(' ') + LoadFormatString(454);
    }
    case CImageObj::HIT_BALLOON: return LoadFormatString(431);
    case CImageObj::HIT_BALLOON_CLOSE: return LoadFormatString(430);
    case CImageObj::HIT_BALLOON_LINK: return LoadFormatString(432);
    default: return {};
  }
}

MouseEdit::MouseEdit(EditorState& editor, IMouseHost* host)
    : m_Editor(editor), m_pHost(host ? host : &m_NullHost) {
  m_Snap = ReadSnapSettings();
}

void MouseEdit::SetHost(IMouseHost* host) { m_pHost = host ? host : &m_NullHost; }

// ---- coordinates and helpers ----------------------------------------------------------

POINT MouseEdit::ViewPoint(POINT c) const {
  const RECT& f = m_Editor.Frame();
  const float z = m_Editor.GetZoom() > 0 ? m_Editor.GetZoom() : 1.0f;
  return POINT{f.left + int(float(c.x - f.left) / z), f.top + int(float(c.y - f.top) / z)};
}

POINT MouseEdit::PagePoint(POINT v) const {
  return POINT{v.x - m_Editor.Frame().left, v.y - m_Editor.Frame().top};
}

RECT MouseEdit::GetEditArea() const {
  const int w = m_Editor.Frame().Width(), h = m_Editor.Frame().Height();
  RECT area{0, 0, w, h};
  if (const CCartItem* page = Page()) {
    if (page->m_PageType == PAGETYPE_INSIDE_FRONT) area.left = w / 2;
    if (page->m_PageType == PAGETYPE_INSIDE_BACK) area.right = w - w / 2;
  }
  return area;
}

RECT MouseEdit::BleedMargins() const {
  RECT bleed;
  if (const CCartItem* page = Page())
    GetBleedRect(m_Editor.BookType(), page->m_PageType, m_Editor.CoverType(), 1.0f, &bleed);
  return bleed;
}

POINT MouseEdit::GridOrigin() const { return POINT{m_Editor.Frame().Width() / 2, m_Editor.Frame().Height() / 2}; }

bool MouseEdit::CoverLocked() const { return ZoomLocked(m_Editor); }

void MouseEdit::Capture() { m_bCapture = true; }
void MouseEdit::Release() { m_bCapture = false; }

void MouseEdit::TakeOrg(const CObjControl* obj) { CObjControl::Copy(obj, &m_ObjControlOrg, true); }

bool MouseEdit::GeometryChanged(const CObjControl* obj) const {
  return !(obj->m_rtLayout == m_ObjControlOrg.m_rtLayout) || !(obj->m_rtImage == m_ObjControlOrg.m_rtImage) ||
         !(obj->m_rtText == m_ObjControlOrg.m_rtText) || obj->m_fAngle != m_ObjControlOrg.m_fAngle;
}

void MouseEdit::PrepareSnap(CObjControl* obj) {
  if (!m_Snap.dwSnapMode || !Page()) return;
  SnapContext& ctx = Page()->m_SnapContext;
  SnapSetDragObject(ctx, obj);
  m_Snap.nSnapValue = ClampSnapStep(m_Snap.nSnapValue);
  SnapSetStep(ctx, m_Snap.nSnapValue, m_Editor.GetZoom());
}

void MouseEdit::ShowGuides(bool move) {
  if ((m_Snap.dwSnapMode & kSnapEdges) && Page()) SnapFindGuides(Page()->m_SnapContext, move, m_Snap.dwSnapMode);
}

void MouseEdit::FinishSnap(bool move) {
  if (!m_Snap.dwSnapMode || !Page()) return;
  const POINT o = GridOrigin();
  SnapEnd(Page()->m_SnapContext, m_Snap.dwSnapMode, move, o.x, o.y);
}

void MouseEdit::Record(CommandId kind, CObjControl* obj, std::unique_ptr<CObjControl> saved,
                       std::unique_ptr<CObjControl> owned, int position) {
  CommandRequest action;
  action.id = kind;
  action.nPosition = position;
  action.pPage = Page();
  action.pObj = obj;
  action.pSaved = std::move(saved);
  action.pOwned = std::move(owned);
  action.bGroupFirst = true;  // every gesture is one user step
  if (!m_Editor.AddAction(std::move(action))) AC_LOG("memory allocated failed");
}

void MouseEdit::RecordZOrder(CObjControl* neighbour, CObjControl* photo) {
  CommandRequest action;
  action.id = CommandId::ZOrder;
  action.pPage = Page();
  action.pObj = photo;
  action.pPrev = neighbour;
  action.bGroupFirst = true;
  if (!m_Editor.AddAction(std::move(action))) AC_LOG("memory allocated failed");
}

void MouseEdit::RecordState(CommandId kind, CObjControl* obj) {
  auto saved = BlankOfKind(obj);
  CObjControl::Copy(&m_ObjControlOrg, saved.get(), true);
  Record(kind, obj, std::move(saved), nullptr);
}

void MouseEdit::SelectObject(CImageObj* obj) {
  m_Editor.SetEditText(nullptr);
  m_Editor.SetEditLayout(obj);
  m_pHost->ShowTextEditPanel(0, 0);
}

void MouseEdit::SelectText(CTextObj* text) {
  m_Editor.SetEditLayout(nullptr);
  m_Editor.SetEditText(text);
}

void MouseEdit::StartMove(CImageObj* obj, bool cursor) {
  m_Editor.SetMouseMode(kMouseMove);
  // A photo pressed where it already is: a click leaves its drawing order as it is.
  if (Page()) m_pPrevObject = Predecessor(Page()->m_ImageObjList, obj);
  PrepareSnap(obj);
  TakeOrg(obj);
  Capture();
  if (cursor) m_pHost->SetCursorShape(Qt::SizeAllCursor);
}

int MouseEdit::HandleIndex(const RECT& rc, POINT p) const {
  const POINT c = CentreOf(rc);
  const int dx = p.x - c.x, dy = p.y - c.y;
  if (dx < 0 && dy < 0) return 1;
  if (dx == 0 && dy < 0) return 2;
  if (dx > 0 && dy < 0) return 3;
  if (dx > 0 && dy == 0) return 4;
  if (dx > 0 && dy > 0) return 5;
  if (dx == 0 && dy > 0) return 6;
  if (dx < 0 && dy > 0) return 7;
  if (dx < 0 && dy == 0) return 8;
  return m_nDragMode;
}

Qt::CursorShape MouseEdit::ResizeCursor(const CObjControl& obj, const RECT& rc, POINT p) const {
  if (obj.m_fAngle == 0.0f) return Qt::SizeFDiagCursor;
  const POINT c = CentreOf(rc);
  const int dx = p.x - c.x, dy = p.y - c.y;
  if (dx == 0) return Qt::SizeVerCursor;
  if (dy == 0) return Qt::SizeHorCursor;
  return (dx < 0) == (dy < 0) ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
}

// ---- press ------------------------------------------------------------------------------

void MouseEdit::LButtonDown(POINT client, const MouseEventState& state) {
  (void)state;
  const int mode = m_Editor.MouseMode();
  if (mode == kMouseHand) {
    m_ptDown = client;
    m_pHost->SetCursorRes(kCursorHand);
    return;
  }
  if (mode == kMouseZoomIn || mode == kMouseZoomOut) {
    ToolPress(client);
    return;
  }
  const POINT v = ViewPoint(client);
  m_pHost->HideObjectTools();
  m_bHoldElapsed = 1;
  if (m_pHost->HitPageGuideClose(client)) {
    m_pHost->ClosePageGuide();
    m_pHost->Repaint();
    return;
  }
  if (!m_Editor.DefaultParam() || CoverLocked()) return;
  if (m_pHost->IsTextEditorShown()) {
    m_pHost->EndTextEditor();
    return;
  }
  CCartItem* page = Page();
  if (!page) return;
  const POINT p = PagePoint(v);
  const float z = m_Editor.GetZoom();
  m_pPrevObject = nullptr;
  if (!m_Editor.EditText() && m_Editor.EditLayout()) {
    int pictureMode = 1;
    const int code = m_Editor.EditLayout()->HitTest(&m_Editor, z, &pictureMode, p.x, p.y);
    switch (code) {
      case 1: case 2: case 4: case 16: case 32: case 256: case 1024: case 2048:
        PressSelectedObject(code, p, v, client);
        return;
      default: break;
    }
  }
  if (CTextObj* text = m_Editor.EditText(); text && text != &page->m_Title) {
    const int code = CTextObj::HitTestHandle(text, z, p.x, p.y);
    if (code == TEXTHIT_RESIZE || code == TEXTHIT_ROTATE || code == TEXTHIT_CLOSE) {
      PressSelectedText(p, v);
      return;
    }
  }
  SelectionWalk(p, v, client);
}

void MouseEdit::SelectionWalk(POINT p, POINT v, POINT client) {
  CCartItem* page = Page();
  const float z = m_Editor.GetZoom();
  const RECT& f = m_Editor.Frame();
  // The page's editable area, in view coordinates.
  RECT editable = f;
  if (page->m_PageType == PAGETYPE_INSIDE_FRONT) editable.left = f.left + f.Width() / 2;
  if (page->m_PageType == PAGETYPE_INSIDE_BACK) editable.right = f.right - f.Width() / 2;
  if (!PtInRect(editable, v)) {
    const bool hadText = m_Editor.EditText() != nullptr;
    m_Editor.ReleaseSelect();
    if (!hadText && m_pHost->ScreenHeight() < kSmallScreenHeight) m_pHost->DragMainWindow();
    m_pHost->Repaint();
    return;
  }
  const int W = f.Width(), H = f.Height();
  // The spine strip of the cover selects the spine title.
  if (page->m_PageType == PAGETYPE_FRONT_COVER && page->m_nSpineWidthEdit > 0) {
    const int spine = page->m_nSpineWidthEdit;
    const int left = W / 2 - spine / 2;
    if (p.x >= left && p.x < left + spine && !page->IsOnObjectHandle(W, H, z, GetEditArea(), p)) {
      const bool newly = m_Editor.EditText() != &page->m_Title;
      m_Editor.SetEditLayout(nullptr);
      if (newly) m_pHost->Repaint();
      SelectText(&page->m_Title);
      TakeOrg(&page->m_Title);
      m_bEditTitle = 1;
      m_pHost->OpenTextEditor(&page->m_Title, true);
      m_pHost->ShowTextEditPanel(5, 1);
      return;
    }
  }
  // QR codes, topmost first.
  for (auto it = page->m_QRCodeList.rbegin(); it != page->m_QRCodeList.rend(); ++it) {
    CQRCodeObj* qr = it->get();
    const int code = PlainHit(&m_Editor, qr, z, p);
    if (code && qr == m_Editor.EditLayout()) {
      PressSelectedObject(code, p, v, client);
      return;
    }
    if (code == CImageObj::HIT_BODY) {
      SelectObject(qr);
      m_pHost->ShowQRCodeTool(5);
      m_ptDown = v;
      StartMove(qr, true);
      m_pHost->Repaint();
      return;
    }
  }
  // Texts, topmost first.
  for (auto it = page->m_TextObjList.rbegin(); it != page->m_TextObjList.rend(); ++it) {
    CTextObj* text = it->get();
    const int code = CTextObj::HitTestHandle(text, z, p.x, p.y);
    if (code && text == m_Editor.EditText()) {
      PressSelectedText(p, v);
      return;
    }
    if (code == TEXTHIT_CLOSE || code == TEXTHIT_BODY) {
      SelectText(text);
      m_bEditTitle = 0;
      m_pHost->ShowTextEditPanel(5, 0);
      m_Editor.SetMouseMode(kMouseTextMove);
      m_ptDown = v;
      m_bTextReclick = 0;
      m_bHoldElapsed = 0;
      m_pHost->StartHoldTimer(kHoldTimeMs);
      PrepareSnap(text);
      TakeOrg(text);
      Capture();
      m_pHost->SetCursorShape(Qt::SizeAllCursor);
      m_pHost->Repaint();
      return;
    }
  }
  if (m_bTextEdit) {
    NewText(client);
    return;
  }
  // Clip art, topmost first; a transparent pixel lets the press through.
  for (auto it = page->m_ClipArtList.rbegin(); it != page->m_ClipArtList.rend(); ++it) {
    CImageObj* clip = it->get();
    const int code = PlainHit(&m_Editor, clip, z, p);
    if (code && code != CImageObj::HIT_TRANSPARENT && clip == m_Editor.EditLayout()) {
      PressSelectedObject(code, p, v, client);
      return;
    }
    if (code == CImageObj::HIT_CLOSE || code == CImageObj::HIT_BODY) {
      SelectObject(clip);
      m_pHost->UpdateFramePanel();
      m_ptDown = v;
      StartMove(clip, true);
      m_pHost->Repaint();
      return;
    }
  }
  // Photo frames, topmost first.
  for (auto it = page->m_ImageObjList.rbegin(); it != page->m_ImageObjList.rend(); ++it) {
    CImageObj* photo = it->get();
    int pictureMode = 0;
    const int code = photo->HitTest(&m_Editor, z, &pictureMode, p.x, p.y);
    if (code && photo == m_Editor.EditLayout()) {
      PressSelectedObject(code, p, v, client);
      return;
    }
    switch (code) {
      case CImageObj::HIT_EMPTY_INNER:
        SelectObject(photo);
        m_pHost->UpdateFramePanel();
        m_Editor.SetMouseMode(kMousePan);
        m_ptDown = v;
        TakeOrg(photo);
        m_pHost->StartHoldTimer(kHoldTimeMs);
        Capture();
        m_pHost->SetCursorShape(Qt::PointingHandCursor);
        m_pHost->Repaint();
        return;
      case CImageObj::HIT_BALLOON_CLOSE:
        photo->m_FaceInfo.bAlarm = 2;
        m_pHost->Repaint();
        return;
      case 4: case 8: case 16: case 32: case 1024: case 2048: case CImageObj::HIT_BALLOON:
      case CImageObj::HIT_BALLOON_LINK: {
        SelectObject(photo);
        m_pHost->UpdateFramePanel();
        m_pPrevObject = Predecessor(page->m_ImageObjList, photo);
        page->ReorderImageObj(photo, W, H);
        m_Editor.SetMouseMode(kMouseMove);
        m_ptDown = v;
        m_bHoldElapsed = 0;
        m_pHost->StartHoldTimer(kHoldTimeMs);
        PrepareSnap(photo);
        TakeOrg(photo);
        Capture();
        m_pHost->SetCursorShape(Qt::SizeAllCursor);
        m_pHost->Repaint();
        return;
      }
      default: break;
    }
  }
  // Nothing hit.
  if (!m_Editor.EditLayout() && !m_Editor.EditText()) {
    m_pHost->ShowBackgroundPanel(p.x < (W - page->m_nSpineWidthEdit) / 2);
    return;
  }
  m_Editor.SetEditLayout(nullptr);
  m_Editor.SetEditText(nullptr);
  m_pHost->ShowTextEditPanel(0, 0);
  m_pHost->Repaint();
}

void MouseEdit::PressSelectedObject(int code, POINT p, POINT v, POINT client) {
  CImageObj* obj = m_Editor.EditLayout();
  CCartItem* page = Page();
  if (!obj || !page) return;
  const RECT& f = m_Editor.Frame();
  switch (code) {
    case CImageObj::HIT_RESIZE:
      m_nDragMode = HandleIndex(obj->m_rtLayout, p);
      m_Editor.SetMouseMode(kMouseResize);
      m_ptDown = v;
      m_rtMouseDown = obj->m_rtLayout;
      m_bMouseRectSame = obj->m_rtImage == obj->m_rtLayout;
      PrepareSnap(obj);
      if (HasMask(obj)) RebuildAdjusted(&m_Editor, obj);
      TakeOrg(obj);
      Capture();
      m_pHost->ShowHitTip(1, client);
      m_pHost->SetCursorShape(CObjControl::GetHandleCursor(m_nDragMode));
      return;
    case CImageObj::HIT_ROTATE:
      m_Editor.SetMouseMode(kMouseRotate);
      m_ptDown = v;
      TakeOrg(obj);
      Capture();
      m_pHost->SetCursorRes(kCursorRotate);
      return;
    case CImageObj::HIT_CLOSE:
      if (HasPicture(obj) && !(obj->m_dwImageType & (IMAGETYPE_CLIPART | IMAGETYPE_QRCODE))) {
        TakeOrg(obj);
        obj->ClearImage(m_Editor.Document());
        RecordState(CommandId::ClearPhoto, obj);
        m_pHost->UpdateUseCount();
      } else {
        const CommandId kind = IsClipArt(obj) ? CommandId::DeleteClipArt : CommandId::DeleteImage;
        std::unique_ptr<CObjControl> taken;
        m_Editor.SetEditLayout(nullptr);
        if (m_Editor.HoverObject() == obj) m_Editor.SetHoverObject(nullptr);
        const int position = page->PositionOf(obj);
        page->RemoveObject(obj, &taken);
        Record(kind, obj, nullptr, std::move(taken), position);
      }
      m_Editor.SetModifyFlag(1);
      m_pHost->Repaint();
      return;
    case CImageObj::HIT_BODY:
    case CImageObj::HIT_TRANSPARENT:
      m_ptDown = v;
      StartMove(obj, code == CImageObj::HIT_BODY);
      return;
    case CImageObj::HIT_TOP_BUTTON: {
      TakeOrg(obj);
      const RECT& fr = obj->m_rtLayout;
      obj->m_rtImage = GetFitRect(fr.left, fr.top, fr.right, fr.bottom, int(obj->m_nImageWidth),
                                  int(obj->m_nImageHeight));
      obj->m_rtLayout = obj->m_rtImage;
      RebuildAdjusted(&m_Editor, obj);
      RecordState(CommandId::Resize, obj);
      page->ReorderImageObj(obj, f.Width(), f.Height());
      m_Editor.SetModifyFlag(1);
      m_pHost->Repaint();
      return;
    }
    case CImageObj::HIT_TRIM:
    case CImageObj::HIT_PICTURE:
    case CImageObj::HIT_EMPTY_INNER:
      m_Editor.SetMouseMode(kMousePan);
      m_ptDown = v;
      if (HasMask(obj)) RebuildAdjusted(&m_Editor, obj);
      TakeOrg(obj);
      Capture();
      if (code == CImageObj::HIT_EMPTY_INNER)
        m_pHost->SetCursorShape(Qt::PointingHandCursor);
      else
        m_pHost->SetCursorRes(kCursorPan);
      return;
    case CImageObj::HIT_MIDDLE_BUTTON: {
      bool tooSmall = false;
      TakeOrg(obj);
      obj->m_rtLayout = obj->m_rtImage;
      if (obj->m_fAngle == 0.0f && m_Editor.DefaultParam()) {
        const RECT area = GetEditArea(), bleed = BleedMargins();
        RECT rc = obj->m_rtLayout;
        obj->SnapFrameRect(&rc, area, bleed.left, bleed.top, bleed.right, bleed.bottom);
        CObjControl::SnapMove(&rc, obj, area, bleed);
        obj->m_rtLayout = rc;
        const bool photo = HasPicture(obj) && !IsClipArt(obj);
        tooSmall = photo && SmallerThan(obj, rc, area);
        if (photo && obj->FitPictureToFrame(obj->m_bEnlargeLimit, rc, area))
          obj->m_rtLayout = obj->m_rtImage;
      }
      RebuildAdjusted(&m_Editor, obj);
      RecordState(CommandId::Resize, obj);
      page->ReorderImageObj(obj, f.Width(), f.Height());
      m_Editor.SetModifyFlag(1);
      m_pHost->Repaint();
      if (tooSmall) ShowMessage(LoadFormatString(kStrTooSmallToEnlarge), MB_OK | MB_ICONINFORMATION);
      return;
    }
    case CImageObj::HIT_BOTTOM_BUTTON:
      FillPageHalf(obj, p);
      return;
    default:
      SelectionWalk(p, v, client);
      return;
  }
}

void MouseEdit::PressSelectedText(POINT p, POINT v) {
  CTextObj* text = m_Editor.EditText();
  CCartItem* page = Page();
  if (!text || !page) return;
  const auto grabCorner = [&](int x, int y) {
    POINT corner{x, y};
    const POINT c = CentreOf(text->m_rtText);
    RotatePoint(text->m_fAngle, c.x, c.y, &corner);
    m_ptGrabOffset = POINT{corner.x - p.x, corner.y - p.y};
  };
  switch (CTextObj::HitTestHandle(text, m_Editor.GetZoom(), p.x, p.y)) {
    case TEXTHIT_RESIZE:
      grabCorner(text->m_rtText.right, text->m_rtText.bottom);
      m_nDragMode = HandleIndex(text->m_rtText, POINT{p.x + m_ptGrabOffset.x, p.y + m_ptGrabOffset.y});
      m_Editor.SetMouseMode(kMouseTextResize);
      m_ptDown = v;
      TakeOrg(text);
      Capture();
      m_pHost->SetCursorShape(CObjControl::GetHandleCursor(m_nDragMode));
      return;
    case TEXTHIT_ROTATE:
      grabCorner(text->m_rtText.left, text->m_rtText.bottom);
      m_Editor.SetMouseMode(kMouseTextRotate);
      m_ptDown = v;
      TakeOrg(text);
      Capture();
      m_pHost->SetCursorRes(kCursorRotate);
      return;
    case TEXTHIT_CLOSE: {
      std::unique_ptr<CObjControl> taken;
      m_Editor.SetEditText(nullptr);
      if (m_Editor.HoverObject() == text) m_Editor.SetHoverObject(nullptr);
      const int position = page->PositionOf(text);
      page->RemoveObject(text, &taken);
      Record(CommandId::DeleteText, text, nullptr, std::move(taken), position);
      m_pHost->ShowTextEditPanel(0, 0);
      m_Editor.SetModifyFlag(1);
      m_pHost->Repaint();
      return;
    }
    case TEXTHIT_BODY:
      m_Editor.SetMouseMode(kMouseTextMove);
      m_ptDown = v;
      m_bTextReclick = 1;
      PrepareSnap(text);
      TakeOrg(text);
      Capture();
      m_pHost->SetCursorShape(Qt::SizeAllCursor);
      return;
    default: return;
  }
}

void MouseEdit::FillPageHalf(CImageObj* obj, POINT p) {
  CCartItem* page = Page();
  if (!HasPicture(obj) || obj->m_strPath.isEmpty() || (obj->m_dwImageType & IMAGETYPE_NOT_PHOTO)) return;
  int pictureMode = 1;
  switch (obj->HitTest(&m_Editor, m_Editor.GetZoom(), &pictureMode, p.x, p.y)) {
    case 1: case 2: case 4: case 16: case 1024: return;
    default: break;
  }
  TakeOrg(obj);
  const RECT& f = m_Editor.Frame();
  const int W = f.Width(), H = f.Height(), spine = page->m_nSpineWidthEdit;
  bool left = CentreOf(obj->m_rtLayout).x < W / 2;
  if (page->m_PageType == PAGETYPE_INSIDE_FRONT) left = false;
  if (page->m_PageType == PAGETYPE_INSIDE_BACK) left = true;
  const int halfWidth = (W - spine) / 2;
  const RECT half = left ? RECT{0, 0, halfWidth, H} : RECT{halfWidth + spine, 0, halfWidth + spine + halfWidth, H};
  int w = 0, h = 0;
  obj->GetImageSize(&w, &h, half.Width(), half.Height());
  RECT target = half;
  if (w < half.Width()) {
    target.left = half.left + (half.Width() - w) / 2;
    target.right = target.left + w;
  }
  if (h < half.Height()) {
    target.top = half.top + (half.Height() - h) / 2;
    target.bottom = target.top + h;
  }
  if (!obj->FitPictureToFrame(obj->m_bEnlargeLimit, target, GetEditArea())) return;
  obj->m_fAngle = 0.0f;
  RebuildAdjusted(&m_Editor, obj);
  RecordState(CommandId::Rotate, obj);
  page->ReorderImageObj(obj, W, H);
  m_pHost->Repaint();
  m_Editor.SetModifyFlag(1);
  m_pHost->UpdateFramePanel();
  // A picture smaller than the half in both directions is centred at its own size.
  if (w < half.Width() && h < half.Height())
    ShowMessage(LoadFormatString(kStrTooSmallToEnlarge), MB_OK | MB_ICONINFORMATION);
}

void MouseEdit::NewText(POINT client) {
  m_pHost->Repaint();
  const RECT rc = NewTextEditorRect(client, m_Editor.Frame(), m_Editor.GetZoom(), BleedMargins());
  m_Editor.SetEditText(nullptr);
  m_bEditTitle = 0;
  m_pHost->OpenNewTextEditor(rc);
  m_pHost->ShowTextEditPanel(5, 0);
}

void MouseEdit::OnHoldTimer() { m_bHoldElapsed = 1; }

// ---- drag -------------------------------------------------------------------------------

void MouseEdit::MouseMove(POINT client, const MouseEventState& state) {
  if (!m_Editor.DefaultParam() || !Page()) return;
  if (CoverLocked()) {
    Hover(client, state);
    return;
  }
  if (!m_bCapture && !state.leftOnly) {
    Hover(client, state);
    return;
  }
  const int mode = m_Editor.MouseMode();
  if (mode == kMouseZoomIn || mode == kMouseZoomOut || mode == kMouseHand) {
    ToolMove(client, state);
    return;
  }
  if (!m_bCapture) {
    Hover(client, state);
    return;
  }
  const POINT v = ViewPoint(client), p = PagePoint(v);
  if (DragOutStep(client, state)) return;
  if (CImageObj* obj = m_Editor.EditLayout())
    DragObject(obj, p, v, state);
  else if (CTextObj* text = m_Editor.EditText())
    DragText(text, p, v);
}

void MouseEdit::DragObject(CImageObj* obj, POINT p, POINT v, const MouseEventState& state) {
  const RECT& f = m_Editor.Frame();
  switch (m_Editor.MouseMode()) {
    case kMouseMove: {
      if (!m_bHoldElapsed) return;
      obj->m_rtLayout = m_ObjControlOrg.m_rtLayout;
      obj->m_rtImage = m_ObjControlOrg.m_rtImage;
      if (obj->MoveObject(0, v.x - m_ptDown.x, v.y - m_ptDown.y, GetEditArea(), BleedMargins())) {
        ShowGuides(true);
        if (IsQR(obj)) m_pHost->ShowQRCodeTool(0);
      }
      m_pHost->Repaint();
      return;
    }
    case kMouseResize:
      if (IsQR(obj)) return;
      if (obj->ResizeFrame(m_nDragMode, state.shift, m_bMouseRectSame, p.x, p.y, GetEditArea(), m_rtMouseDown) == 1) {
        if (!state.shift) ShowGuides(false);
        m_pHost->ShowHitTip(1, POINT{f.left + int(float(p.x) * m_Editor.GetZoom()), f.top + int(float(p.y) * m_Editor.GetZoom())});
        if (IsClipArt(obj)) RebuildAdjusted(&m_Editor, obj);
        m_pHost->Repaint();
      }
      return;
    case kMouseRotate: {
      if (IsQR(obj)) return;
      const RECT& r = obj->m_rtLayout;
      const POINT c = CentreOf(r);
      obj->m_fAngle = SnapRotationAngle(
          GetVectorAngle(f.left + c.x, f.top + c.y, f.left + r.left, f.top + r.bottom, v.x, v.y));
      m_pHost->Repaint();
      return;
    }
    case kMousePan: {
      if (IsQR(obj)) return;
      POINT from = (m_ptLast == POINT{}) ? m_ptDown : m_ptLast;
      POINT to = v;
      if (obj->m_fAngle != 0.0f) {
        const POINT c = CentreOf(obj->m_rtLayout);
        RotatePoint(-obj->m_fAngle, f.left + c.x, f.top + c.y, &from);
        RotatePoint(-obj->m_fAngle, f.left + c.x, f.top + c.y, &to);
      }
      if (obj->MovePicture(to.x - from.x, to.y - from.y)) m_pHost->Repaint();
      m_ptLast = v;
      return;
    }
    default: return;
  }
}

void MouseEdit::DragText(CTextObj* text, POINT p, POINT v) {
  CCartItem* page = Page();
  const RECT& f = m_Editor.Frame();
  switch (m_Editor.MouseMode()) {
    case kMouseTextRotate: {
      const RECT& r = text->m_rtText;
      const POINT c = CentreOf(r);
      const float z = m_Editor.GetZoom();
      const POINT at{v.x + int(float(m_ptGrabOffset.x) * z), v.y + int(float(m_ptGrabOffset.y) * z)};
      text->m_fAngle = SnapRotationAngle(
          GetVectorAngle(f.left + c.x, f.top + c.y, f.left + r.left, f.top + r.bottom, at.x, at.y));
      m_pHost->Repaint();
      return;
    }
    case kMouseTextResize:
      if (CTextObj::ResizeByHandle(text, m_nDragMode, POINT{p.x + m_ptGrabOffset.x, p.y + m_ptGrabOffset.y},
                                   GetEditArea(), m_Editor.BookType(), page->m_PageType,
                                   m_Editor.CoverType()) == 1)
        m_pHost->Repaint();
      return;
    case kMouseTextMove: {
      if (!m_bHoldElapsed) return;
      const RECT kept = text->m_rtText;
      text->m_rtText = m_ObjControlOrg.m_rtText;
      RECT rc = text->m_rtText;
      if (!(v == m_ptDown)) {
        // The safe area: the edit area less the bleed of the page's outer
        // edges, then 47 page points in.
        const RECT area = GetEditArea(), bleed = BleedMargins();
        RECT safe = area;
        const int kind = page->m_PageType;
        if (kind != PAGETYPE_INSIDE_FRONT) safe.left += bleed.left;
        if (kind != PAGETYPE_INSIDE_BACK) safe.right -= bleed.right;
        safe.top += bleed.top;
        safe.bottom -= bleed.bottom;
        safe = RECT{safe.left + kSnapBand, safe.top + kSnapBand, safe.right - kSnapBand, safe.bottom - kSnapBand};
        rc = KeepTextInSafeArea(Shifted(m_ObjControlOrg.m_rtText, v.x - m_ptDown.x, v.y - m_ptDown.y),
                                text->m_fAngle, safe);
        if (text->m_fAngle == 0.0f) rc = MeasuredTextRect(text, rc, safe);
      }
      text->m_rtText = rc;
      if (!(rc == kept)) {
        ShowGuides(true);
        m_pHost->Repaint();
      }
      return;
    }
    default: return;
  }
}

// ---- dragging out of the page -------------------------------------------------------------

bool MouseEdit::DragOutStep(POINT client, const MouseEventState& state) {
  const int mode = m_Editor.MouseMode();
  CObjControl* obj = m_Editor.EditLayout();
  if (mode == kMouseTextMove && !obj) obj = m_Editor.EditText();
  if ((mode != kMouseMove && mode != kMouseTextMove) || !obj || !m_bHoldElapsed) return false;
  if (!m_pHost->TrackDragOut(client, state.ctrl)) return false;
  // The object waits at its place of the press while the ghost travels.
  const bool moved = !(obj->m_rtLayout == m_ObjControlOrg.m_rtLayout) || !(obj->m_rtImage == m_ObjControlOrg.m_rtImage) ||
                     !(obj->m_rtText == m_ObjControlOrg.m_rtText);
  obj->m_rtLayout = m_ObjControlOrg.m_rtLayout;
  obj->m_rtImage = m_ObjControlOrg.m_rtImage;
  obj->m_rtText = m_ObjControlOrg.m_rtText;
  if (moved) m_pHost->Repaint();
  return true;
}

bool MouseEdit::DropStep(POINT client, POINT v, const MouseEventState& state) {
  const int mode = m_Editor.MouseMode();
  if (mode != kMouseMove && mode != kMouseTextMove) return false;
  if (!m_Editor.EditLayout() && !m_Editor.EditText()) return false;
  return m_pHost->DropObject(client, state.ctrl, POINT{v.x - m_ptDown.x, v.y - m_ptDown.y});
}

// ---- release ----------------------------------------------------------------------------

void MouseEdit::LButtonUp(POINT client, const MouseEventState& state) {
  if (CoverLocked()) return;
  const int mode = m_Editor.MouseMode();
  if (mode == kMouseZoomIn || mode == kMouseZoomOut) {
    ToolRelease(client, state);
    return;
  }
  const POINT v = ViewPoint(client);
  if (!(m_bCapture || (state.leftOnly && m_Editor.DefaultParam()))) return;
  Release();
  if (Page() && !DropStep(client, v, state)) {
    if (CImageObj* obj = m_Editor.EditLayout())
      ReleaseObject(obj, v, state);
    else if (CTextObj* text = m_Editor.EditText())
      ReleaseText(text, v);
  }
  m_Editor.SetMouseMode(kMouseNone);
  m_ptLast = POINT{};
  m_ptDown = POINT{};
  m_pHost->Repaint();
}

void MouseEdit::ReleaseObject(CImageObj* obj, POINT v, const MouseEventState& state) {
  CCartItem* page = Page();
  const RECT& f = m_Editor.Frame();
  const int W = f.Width(), H = f.Height();
  const bool moved = !(v == m_ptDown);
  switch (m_Editor.MouseMode()) {
    case kMouseMove:
      if (moved) {
        FinishSnap(true);
        if (obj->MoveObject(1, 0, 0, GetEditArea(), BleedMargins())) m_pHost->Repaint();
        RecordState(CommandId::Move, obj);
        m_Editor.SetModifyFlag(1);
        page->ReorderImageObj(obj, W, H);
      } else if (!(obj->m_dwImageType & IMAGETYPE_NOT_PHOTO)) {
        CObjControl* before = Predecessor(page->m_ImageObjList, obj);
        if (before != m_pPrevObject) {
          // The bring-forward at the press: the photo goes back behind its
          // former neighbour on undo.
          RecordZOrder(m_pPrevObject, obj);
          m_Editor.SetModifyFlag(1);
        }
      }
      if (obj->m_dwImageType == IMAGETYPE_QRCODE)
        m_pHost->ShowQRCodeTool(5);
      else
        m_pHost->UpdateFramePanel();
      return;
    case kMouseResize: {
      if (!moved) {
        // A press on the handle without a drag leaves the object as it is.
        FinishSnap(false);
        obj->m_rtLayout = m_ObjControlOrg.m_rtLayout;
        obj->m_rtImage = m_ObjControlOrg.m_rtImage;
        m_pHost->UpdateFramePanel();
        return;
      }
      FinishSnap(false);
      if (obj->m_fAngle == 0.0f) {
        const RECT area = GetEditArea(), bleed = BleedMargins();
        RECT rc = obj->m_rtLayout;
        obj->SnapFrameRect(&rc, area, bleed.left, bleed.top, bleed.right, bleed.bottom);
        CObjControl::SnapMove(&rc, obj, area, bleed);
        if (IsClipArt(obj) || !HasPicture(obj)) {
          obj->m_rtLayout = rc;
          obj->m_rtImage = rc;
        } else {
          obj->FitPictureToFrame(obj->m_bEnlargeLimit, rc, area);
          if (state.shift && !m_Snap.dwSnapMode && m_bMouseRectSame) obj->m_rtLayout = obj->m_rtImage;
        }
      }
      RebuildAdjusted(&m_Editor, obj);
      // A drag that could not change the frame (a picture at the most it may
      // be enlarged, the least size) is no step to undo.
      if (GeometryChanged(obj)) {
        RecordState(CommandId::Resize, obj);
        page->ReorderImageObj(obj, W, H);
        m_Editor.SetModifyFlag(1);
      }
      m_pHost->UpdateFramePanel();
      return;
    }
    case kMouseRotate:
      // Any changed angle is a step of its own, a rotation back to 0 too.
      if (obj->m_fAngle != m_ObjControlOrg.m_fAngle && moved) {
        if (obj->m_fAngle != 0.0f) {
          m_pHost->SetBusyCursor();
          obj->RotateImageFile();
          RebuildAdjusted(&m_Editor, obj);
        }
        RecordState(CommandId::Rotate, obj);
        page->ReorderImageObj(obj, W, H);
        m_Editor.SetModifyFlag(1);
      }
      m_pHost->UpdateFramePanel();
      return;
    case kMousePan:
      if (!HasPicture(obj) && !moved) {
        m_pHost->PhotoSelect(obj);
      } else if (moved) {
        RebuildAdjusted(&m_Editor, obj);
        RecordState(CommandId::MovePicture, obj);
        page->ReorderImageObj(obj, W, H);
        m_Editor.SetModifyFlag(1);
      } else {
        RebuildAdjusted(&m_Editor, obj);
      }
      return;
    default: return;
  }
}

void MouseEdit::ReleaseText(CTextObj* text, POINT v) {
  CCartItem* page = Page();
  const bool moved = !(v == m_ptDown);
  switch (m_Editor.MouseMode()) {
    case kMouseTextMove:
      if (!moved) {
        if (m_bTextReclick && text != &page->m_Title) {
          m_bEditTitle = 0;
          m_pHost->OpenTextEditor(text, false);
          m_pHost->Repaint();
        }
        return;
      }
      FinishSnap(true);
      RecordState(CommandId::Move, text);
      m_Editor.SetModifyFlag(1);
      return;
    case kMouseTextResize:
    case kMouseTextRotate:
      if (moved && GeometryChanged(text)) {
        RecordState(m_Editor.MouseMode() == kMouseTextResize ? CommandId::Resize : CommandId::Rotate, text);
        m_Editor.SetModifyFlag(1);
      }
      return;
    default: return;
  }
}

// ---- hover ------------------------------------------------------------------------------

void MouseEdit::MouseLeave() { m_pHost->SetCursorShape(Qt::ArrowCursor); }

void MouseEdit::RepaintHover(CObjControl* obj) {
  const RECT* own = obj ? obj->ObjectRect() : nullptr;
  if (!own) return;
  const RECT& f = m_Editor.Frame();
  const float z = m_Editor.GetZoom();
  RECT box = *own;
  if (obj->m_fAngle != 0.0f) {
    // The turned outline's bounding box.
    const POINT c = CentreOf(*own);
    POINT pt[4] = {{own->left, own->top}, {own->right, own->top}, {own->right, own->bottom}, {own->left, own->bottom}};
    box = RECT{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (POINT& q : pt) {
      RotatePoint(obj->m_fAngle, c.x, c.y, &q);
      box = RECT{std::min(box.left, q.x), std::min(box.top, q.y), std::max(box.right, q.x), std::max(box.bottom, q.y)};
    }
  }
  m_pHost->RepaintRect(RECT{f.left + int(float(box.left) * z) - 10, f.top + int(float(box.top) * z) - 10,
                            f.left + int(float(box.right) * z) + 10, f.top + int(float(box.bottom) * z) + 10});
}

void MouseEdit::SetHoverObject(CObjControl* obj) {
  if (m_Editor.HoverObject() == obj) return;
  m_Editor.SetHoverObject(obj);
  RepaintHover(obj);
}

void MouseEdit::SetObjectHandleCursor(POINT p, POINT client) {
  CImageObj* obj = m_Editor.EditLayout();
  int pictureMode = 1;
  const int code = obj->HitTest(&m_Editor, m_Editor.GetZoom(), &pictureMode, p.x, p.y);
  m_pHost->ShowHitTip(code, client);
  switch (code) {
    case 1: m_pHost->SetCursorShape(ResizeCursor(*obj, obj->m_rtLayout, p)); break;
    case 2: m_pHost->SetCursorRes(kCursorRotate); break;
    case 4: m_pHost->SetCursorRes(kCursorClose); break;
    case 8: m_pHost->SetCursorShape(Qt::SizeAllCursor); break;
    case 256: m_pHost->SetCursorShape(IsClipArt(obj) ? Qt::SizeAllCursor : Qt::PointingHandCursor); break;
    case 16: case 32: case 64: case 128: case 1024: case 2048: m_pHost->SetCursorShape(Qt::PointingHandCursor); break;
    default: break;
  }
}

void MouseEdit::SetTextHandleCursor(CTextObj* text, POINT p, POINT client) {
  const int code = CTextObj::HitTestHandle(text, m_Editor.GetZoom(), p.x, p.y);
  m_pHost->ShowHitTip(code, client);
  switch (code) {
    case 1: m_pHost->SetCursorShape(ResizeCursor(*text, text->m_rtText, p)); break;
    case 2: m_pHost->SetCursorRes(kCursorRotate); break;
    case 4: m_pHost->SetCursorRes(kCursorClose); break;
    case 8: m_pHost->SetCursorShape(Qt::SizeAllCursor); break;
    default: break;
  }
}

void MouseEdit::Hover(POINT client, const MouseEventState& state) {
  const int mode = m_Editor.MouseMode();
  if (mode == kMouseHand) {
    m_pHost->SetCursorRes(kCursorHand);
    return;
  }
  if (mode == kMouseZoomIn || mode == kMouseZoomOut) {
    const bool zoomOut = (mode == kMouseZoomIn) == state.alt;
    m_pHost->SetCursorRes(zoomOut ? kCursorZoomOut : (m_Editor.GetZoom() < 1.0f ? kCursorZoomIn : kCursorZoomLimit));
    return;
  }
  if (m_pHost->HitPageGuideClose(client)) {
    m_pHost->SetCursorShape(Qt::PointingHandCursor);
    return;
  }
  CCartItem* page = Page();
  if (!page || CoverLocked()) return;
  if (CObjControl* old = m_Editor.HoverObject()) {
    m_Editor.SetHoverObject(nullptr);
    // Only an object still on the page is read (another road may have taken it off).
    if (page->m_SnapContext.Contains(old))
      RepaintHover(old);
    else
      m_pHost->Repaint();
  }
  const float z = m_Editor.GetZoom();
  const POINT v = ViewPoint(client), p = PagePoint(v);
  if (CTextObj* text = m_Editor.EditText()) {
    const int code = CTextObj::HitTestHandle(text, z, p.x, p.y);
    m_pHost->ShowHitTip(code, client);
    if (code == 1) return m_pHost->SetCursorShape(ResizeCursor(*text, text->m_rtText, p));
    if (code == 2) return m_pHost->SetCursorRes(kCursorRotate);
    if (code == 4) return m_pHost->SetCursorRes(kCursorClose);
  } else if (CImageObj* obj = m_Editor.EditLayout()) {
    int pictureMode = 1;
    const int code = obj->HitTest(&m_Editor, z, &pictureMode, p.x, p.y);
    m_pHost->ShowHitTip(code, client);
    switch (code) {
      case 1: return m_pHost->SetCursorShape(ResizeCursor(*obj, obj->m_rtLayout, p));
      case 2: return m_pHost->SetCursorRes(kCursorRotate);
      case 4: return m_pHost->SetCursorRes(kCursorClose);
      case 16: case 32: case 1024: case 2048: return m_pHost->SetCursorShape(Qt::PointingHandCursor);
      case 256: return m_pHost->SetCursorShape(IsClipArt(obj) ? Qt::SizeAllCursor : Qt::PointingHandCursor);
      default: break;
    }
  }
  const RECT& f = m_Editor.Frame();
  RECT editable = f;
  if (page->m_PageType == PAGETYPE_INSIDE_FRONT) editable.left = f.left + f.Width() / 2;
  if (page->m_PageType == PAGETYPE_INSIDE_BACK) editable.right = f.right - f.Width() / 2;
  if (!PtInRect(editable, v)) {
    m_pHost->ShowHitTip(0, client);
    return m_pHost->SetCursorShape(Qt::ArrowCursor);
  }
  const int W = f.Width(), H = f.Height();
  if (page->m_PageType == PAGETYPE_FRONT_COVER && page->m_nSpineWidthEdit > 0) {
    const int spine = page->m_nSpineWidthEdit, left = W / 2 - spine / 2;
    if (p.x >= left && p.x < left + spine && !page->IsOnObjectHandle(W, H, z, GetEditArea(), p)) {
      if (m_Editor.EditText() == &page->m_Title) return SetTextHandleCursor(&page->m_Title, p, client);
      m_pHost->ShowHitTip(0, client);
      return m_pHost->SetCursorShape(Qt::PointingHandCursor);
    }
  }
  auto hoverHand = [&](CObjControl* obj) {
    m_pHost->ShowHitTip(0, client);
    m_pHost->SetCursorShape(Qt::PointingHandCursor);
    SetHoverObject(obj);
  };
  for (auto it = page->m_QRCodeList.rbegin(); it != page->m_QRCodeList.rend(); ++it) {
    CQRCodeObj* qr = it->get();
    if (PlainHit(&m_Editor, qr, z, p) != CImageObj::HIT_BODY) continue;
    if (qr == m_Editor.EditLayout()) return SetObjectHandleCursor(p, client);
    return hoverHand(qr);
  }
  for (auto it = page->m_TextObjList.rbegin(); it != page->m_TextObjList.rend(); ++it) {
    CTextObj* text = it->get();
    const int code = CTextObj::HitTestHandle(text, z, p.x, p.y);
    if (!code) continue;
    if (text == m_Editor.EditText()) return SetTextHandleCursor(text, p, client);
    if (code == 4 || code == 8) return hoverHand(text);
  }
  if (m_bTextEdit) return m_pHost->SetCursorShape(Qt::IBeamCursor);
  for (auto it = page->m_ClipArtList.rbegin(); it != page->m_ClipArtList.rend(); ++it) {
    CImageObj* clip = it->get();
    const int code = PlainHit(&m_Editor, clip, z, p);
    if (!code || code == CImageObj::HIT_TRANSPARENT) continue;
    if (clip == m_Editor.EditLayout()) return SetObjectHandleCursor(p, client);
    if (code == 4 || code == 8) return hoverHand(clip);
  }
  for (auto it = page->m_ImageObjList.rbegin(); it != page->m_ImageObjList.rend(); ++it) {
    CImageObj* photo = it->get();
    int pictureMode = 0;
    const int code = photo->HitTest(&m_Editor, z, &pictureMode, p.x, p.y);
    if (!code) continue;
    if (photo == m_Editor.EditLayout()) return SetObjectHandleCursor(p, client);
    switch (code) {
      case 4: case 8: case 16: case 32: case 128: case 1024: case 2048: return hoverHand(photo);
      case CImageObj::HIT_BALLOON: case CImageObj::HIT_BALLOON_CLOSE: case CImageObj::HIT_BALLOON_LINK:
        m_pHost->ShowHitTip(code, client);
        m_pHost->SetCursorShape(Qt::PointingHandCursor);
        return SetHoverObject(photo);
      default: break;
    }
  }
  if (m_Editor.EditLayout() || m_Editor.EditText()) {
    m_pHost->ShowHitTip(0, client);
    return m_pHost->SetCursorShape(Qt::ArrowCursor);
  }
  m_pHost->ShowHitTip(kTipBackground, client);
  m_pHost->SetCursorRes(kCursorBackground);
}

// ---- zoom tools and commands -------------------------------------------------------------

QSize MouseEdit::ClientSize() const { return m_Editor.Host()->ClientSize(); }

void MouseEdit::ToolPress(POINT client) {
  m_ptDown = client;
  Capture();
}

void MouseEdit::ToolMove(POINT client, const MouseEventState& state) {
  if (!state.leftOnly) return;
  const int mode = m_Editor.MouseMode();
  if (mode == kMouseHand) {
    m_Editor.MoveFrameTo(
        HandToolMove(m_Editor.Frame(), m_Editor.GetZoom(), ClientSize(), client.x - m_ptDown.x, client.y - m_ptDown.y));
    m_ptDown = client;
    m_pHost->Repaint();
    m_pHost->ZoomChanged();
    return;
  }
  const bool zoomIn = (mode == kMouseZoomIn) != state.alt;
  if (!zoomIn || !m_bCapture) return;
  auto grown = [](const RECT& r) { return RECT{r.left - 5, r.top - 5, r.right + 5, r.bottom + 5}; };
  m_pHost->RepaintRect(grown(m_rtTrack));
  m_rtTrack = RECT{std::min(m_ptDown.x, client.x), std::min(m_ptDown.y, client.y), std::max(m_ptDown.x, client.x),
                   std::max(m_ptDown.y, client.y)};
  m_pHost->RepaintRect(grown(m_rtTrack));
}

void MouseEdit::ToolRelease(POINT client, const MouseEventState& state) {
  const int mode = m_Editor.MouseMode();
  const bool zoomIn = (mode == kMouseZoomIn) != state.alt;
  if (!zoomIn) {
    ZoomOut();
  } else if (!IsRectEmpty(m_rtTrack)) {
    ZoomToRect();
  } else if (m_Editor.GetZoom() < 1.0f) {
    const POINT to = CenterOnPoint(m_Editor.Frame(), ClientSize(), client);
    m_Editor.MoveFrameTo(to);
    ZoomIn();
  }
  m_rtTrack = RECT{};
  Release();
}

bool MouseEdit::ZoomAllowed(const char* function) const {
  if (!Page() || !m_Editor.DefaultParam()) {
    AC_LOG("%s: no page or parameters", function);
    ShowMessage(LoadFormatString(kStrMemoryError));
    return false;
  }
  if (CoverLocked()) {
    AC_LOG("%s: the cover cannot be edited", function);
    ShowMessage(LoadFormatString(kStrCoverLocked));
    return false;
  }
  return true;
}

void MouseEdit::ApplyZoom(float zoom) {
  m_ZoomUi = ChangeZoom(m_Editor, ClientSize(), zoom);
  if (m_Editor.GetZoom() >= 1.0f) m_pHost->SetCursorRes(kCursorZoomLimit);
  m_pHost->ZoomChanged();
  m_Editor.Host()->SetControlPos();
  m_pHost->Repaint();
}

void MouseEdit::ZoomIn() {
  if (!ZoomAllowed("ZoomIn")) return;
  ApplyZoom(m_Editor.GetZoom() + kZoomStep);
}

void MouseEdit::ZoomOut() {
  if (!ZoomAllowed("ZoomOut")) return;
  ApplyZoom(m_Editor.GetZoom() - kZoomStep);
}

void MouseEdit::ZoomToRect() {
  const float zoom = ZoomToRectZoom(m_Editor.GetZoom(), QSize(m_rtTrack.Width(), m_rtTrack.Height()), ClientSize());
  const POINT centre{m_rtTrack.left + m_rtTrack.Width() / 2, m_rtTrack.top + m_rtTrack.Height() / 2};
  const POINT to = CenterOnPoint(m_Editor.Frame(), ClientSize(), centre);
  m_Editor.MoveFrameTo(to);
  m_rtTrack = RECT{};
  ApplyZoom(zoom);
}

void MouseEdit::ResetZoom() {
  m_Editor.SetMouseMode(kMouseNone);
  m_Editor.ResetZoom();
  m_ZoomUi = ZoomUi{};
  m_ZoomUi.zoomInChecked = false;
  m_ZoomUi.zoomOutChecked = false;
  m_ZoomUi.zoomInEnabled = !CoverLocked();
  m_Editor.Host()->SetControlPos();
  m_pHost->ZoomChanged();
}

}  // namespace ac
