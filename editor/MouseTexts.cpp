/*
 * Turns presses, drags and releases on texts into edits of the page. A press picks the mouse mode
 * and starts the gesture, Drag then changes the text's rectangle or angle directly on the page
 * object, and Release records the change for undo. m_bTextReclick and m_ptGrabOffset carry what
 * the press found into the later steps, so Drag and Release rely on a press having come first.
 * Deleting a text and opening the spine title are done within the press itself.
 */
#include "editor/MouseTexts.h"

#include "editor/MoveBounds.h"
#include "model/graphics/Geometry.h"

#include <algorithm>

namespace ac {

namespace {

RECT Union(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}
RECT Intersection(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

}  // namespace

// The frame's left and top are client positions while its size is in page pixels, so only the size
// is scaled by the zoom. The right and bottom limits are applied last and win over the left and
// top ones. For a frame at 0, 1200 wide, at zoom 0.5 with no bleed, the editor is 100 wide and the
// page ends at 600; a press at x 580 is pulled back to 600 - 47 - 100 = 453.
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

void TextMouse::Select(CTextObj* text) {
  Editor().SetEditLayout(nullptr);
  Editor().SetEditText(text);
}

// ---- press ------------------------------------------------------------------------------

bool TextMouse::PressUnselected(const LayerHit& hit, POINT p) {
  // The close mark of a text that is not selected yet only selects it; deleting takes a press on
  // the selected text.
  if (hit.layer != PageLayer::Text || (hit.code != TEXTHIT_CLOSE && hit.code != TEXTHIT_BODY)) return false;
  auto* text = static_cast<CTextObj*>(hit.obj);
  Select(text);
  Host().ShowTextEditPanel(5, 0);
  // Cleared so that a release without a move leaves the text merely selected instead of opening
  // its editor.
  m_bTextReclick = false;
  m_G.StartHold();
  m_G.StartMove(kMouseTextMove, p, text);
  Host().Repaint();
  return true;
}

void TextMouse::PressSpineTitle() {
  CTextObj* title = &Page()->m_Title;
  const bool newly = Editor().EditText() != title;
  Editor().SetEditLayout(nullptr);
  if (newly) Host().Repaint();
  Select(title);
  m_G.TakeOrg(title);
  Host().OpenTextEditor(title, true);
  Host().ShowTextEditPanel(5, 1);
}

void TextMouse::PressSelected(POINT p) {
  EditorState& e = Editor();
  CTextObj* text = e.EditText();
  CCartItem* page = Page();
  if (!text || !page) return;
  // The stored rectangle is unturned, so its corner is first rotated about the centre to where it
  // stands on the page. A resize mark pressed at (212, 108) for a corner at (200, 100) gives the
  // offset (-12, -8); with the pointer at (222, 108) the corner then goes to (210, 100).
  const auto grabCorner = [&](int x, int y) {
    POINT corner{x, y};
    const POINT c = CentreOf(text->m_rtText);
    RotatePoint(text->m_fAngle, c.x, c.y, &corner);
    m_ptGrabOffset = POINT{corner.x - p.x, corner.y - p.y};
  };
  switch (CTextObj::HitTestHandle(text, e.GetZoom(), p.x, p.y)) {
    case TEXTHIT_RESIZE:
      grabCorner(text->m_rtText.right, text->m_rtText.bottom);
      m_G.TakeHandle(text->m_rtText, POINT{p.x + m_ptGrabOffset.x, p.y + m_ptGrabOffset.y});
      m_G.Start(kMouseTextResize, p, text);
      Host().SetCursorShape(CObjControl::GetHandleCursor(m_G.Handle()));
      return;
    case TEXTHIT_ROTATE:
      grabCorner(text->m_rtText.left, text->m_rtText.bottom);
      m_G.Start(kMouseTextRotate, p, text);
      Host().SetCursorRes(kCursorRotate);
      return;
    case TEXTHIT_CLOSE: {
      std::unique_ptr<CObjControl> taken;
      // The selection and the hover are dropped first so that neither points at a text that has
      // left the page. The position must be read before RemoveObject, while the text still has
      // one. Ownership passes through taken into the undo record.
      e.SetEditText(nullptr);
      if (e.HoverObject() == text) e.SetHoverObject(nullptr);
      const int position = page->PositionOf(text);
      page->RemoveObject(text, &taken);
      m_G.Record(CommandId::DeleteText, text, nullptr, std::move(taken), position);
      Host().ShowTextEditPanel(0, 0);
      e.SetModifyFlag(1);
      Host().Repaint();
      return;
    }
    case TEXTHIT_BODY:
      m_bTextReclick = true;
      m_G.StartMove(kMouseTextMove, p, text);
      return;
    default: return;
  }
}

// No text object is added to the page here: the host's editor only gets the rectangle to open in.
void TextMouse::NewText(POINT client) {
  Host().Repaint();
  const RECT rc = NewTextEditorRect(client, Editor().Frame(), Editor().GetZoom(), m_G.BleedMargins());
  Editor().SetEditText(nullptr);
  Host().OpenNewTextEditor(rc);
  Host().ShowTextEditPanel(5, 0);
}

// ---- drag -------------------------------------------------------------------------------

RECT TextMouse::MeasuredTextRect(CTextObj* text, const RECT& rc, const RECT& safe) {
  if (!text || !Page()) return rc;
  // The text takes the moved rectangle before MeasureText is handed the text; Drag overwrites it
  // with the final result.
  text->m_rtText = rc;
  const RECT limit{safe.left - kSnapBand, safe.top - kSnapBand, safe.right + kSnapBand, safe.bottom + kSnapBand};
  RECT extent = rc;
  const int fits = Host().MeasureText(text, Page()->m_PageType, limit, &extent);
  // A negative result or an empty extent leaves the rectangle as moved. Otherwise the union can
  // only grow it: with rc from 100 to 200, content reaching 260 and a safe right edge of 240, the
  // right edge becomes 260 when the content fits and 240 when it does not.
  if (fits < 0 || IsRectEmpty(extent)) return rc;
  if (fits) return Union(rc, extent);
  const RECT inside = Intersection(extent, safe);
  return IsRectEmpty(inside) ? rc : Union(rc, inside);
}

void TextMouse::Drag(CTextObj* text, POINT p) {
  EditorState& e = Editor();
  CCartItem* page = Page();
  switch (e.MouseMode()) {
    case kMouseTextRotate: {
      const RECT& r = text->m_rtText;
      const POINT c = CentreOf(r);
      const float z = e.GetZoom();
      const POINT at{p.x + int(float(m_ptGrabOffset.x) * z), p.y + int(float(m_ptGrabOffset.y) * z)};
      // The angle is worked out afresh at each step from the unturned bottom left corner, not
      // added to the last angle, so rounding does not build up over a long drag.
      text->m_fAngle = SnapRotationAngle(GetVectorAngle(c.x, c.y, r.left, r.bottom, at.x, at.y));
      Host().Repaint();
      return;
    }
    case kMouseTextResize:
      if (CTextObj::ResizeByHandle(text, m_G.Handle(), POINT{p.x + m_ptGrabOffset.x, p.y + m_ptGrabOffset.y},
                                   m_G.GetEditArea(), e.BookType(), page->m_PageType, e.CoverType()) == 1)
        Host().Repaint();
      return;
    case kMouseTextMove: {
      if (!m_G.HoldElapsed()) return;
      const RECT kept = text->m_rtText;
      // Each step starts again from the rectangle at the press. Otherwise the growth and the
      // shifts of earlier steps would add up, and returning to the starting point would not
      // restore the text.
      text->m_rtText = m_G.Org().m_rtText;
      RECT rc = text->m_rtText;
      if (m_G.MovedFrom(p)) {
        const RECT safe = TextMoveArea(m_G.Limits());
        const POINT d = m_G.Offset(p);
        rc = KeepTextInMoveArea(ShiftedRect(m_G.Org().m_rtText, d.x, d.y), text->m_fAngle, safe);
        // Only an upright text is grown to its content; a turned one keeps its size.
        if (text->m_fAngle == 0.0f) rc = MeasuredTextRect(text, rc, safe);
      }
      text->m_rtText = rc;
      // Compared with the rectangle before this step, so a pointer held against a limit causes no
      // repaint.
      if (!(rc == kept)) {
        m_G.ShowGuides(true);
        Host().Repaint();
      }
      return;
    }
    default: return;
  }
}

// ---- release ----------------------------------------------------------------------------

void TextMouse::Release(CTextObj* text, POINT p) {
  EditorState& e = Editor();
  CCartItem* page = Page();
  const bool moved = m_G.MovedFrom(p);
  switch (e.MouseMode()) {
    case kMouseTextMove:
      if (!moved) {
        // The spine title is left out because PressSpineTitle has already opened its editor at the
        // press.
        if (m_bTextReclick && text != &page->m_Title) {
          Host().OpenTextEditor(text, false);
          Host().Repaint();
        }
        return;
      }
      m_G.FinishSnap(true);
      m_G.RecordState(CommandId::Move, text);
      e.SetModifyFlag(1);
      return;
    case kMouseTextResize:
    case kMouseTextRotate:
      // A drag that ends with the same geometry records no undo step and leaves the modify flag
      // alone.
      if (moved && m_G.GeometryChanged(text)) {
        m_G.RecordState(e.MouseMode() == kMouseTextResize ? CommandId::Resize : CommandId::Rotate, text);
        e.SetModifyFlag(1);
      }
      return;
    default: return;
  }
}

// ---- hover ------------------------------------------------------------------------------

bool TextMouse::HandleCursor(const CTextObj* text, int code, POINT p, POINT client, bool bodyToo) {
  // The tip is shown for the code even when no cursor is set and the result is false.
  Host().ShowHitTip(code, client);
  if (m_G.SetMarkCursor(code, *text, text->m_rtText, p)) return true;
  if (code != TEXTHIT_BODY || !bodyToo) return false;
  Host().SetCursorShape(Qt::SizeAllCursor);
  return true;
}

}  // namespace ac
