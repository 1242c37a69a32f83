// The album editor view's further input and its selection overlays: Space
// as the hand tool, Ctrl with the wheel, mouse input
// dropped while the editor is busy, the right button's object before the
// edit menu, and the outlines and handles of the hovered and selected
// objects drawn over the page.
#include "keepsake/DockDlg.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/ZoomInfoDlg.h"
#include "model/graphics/DrawUtil.h"
#include "platform/Log.h"
#include "ui/dialogs/Cursors.h"
#include "ui/skin/SkinButton.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {

RECT Zoomed(const RECT& rc, float zoom) {
  return RECT{int(float(rc.left) * zoom), int(float(rc.top) * zoom), int(float(rc.right) * zoom),
              int(float(rc.bottom) * zoom)};
}

// The dashed or solid red outline of an object, in pixels from the page's corner.
void Outline(QPainter& p, const CObjControl* obj, float zoom, Qt::PenStyle style) {
  if (!obj || (obj->m_nObjKind != OBJKIND_IMAGE && obj->m_nObjKind != OBJKIND_TEXT)) return;
  const RECT* rc = obj->ObjectRect();
  if (!rc || IsRectEmpty(*rc)) return;
  DrawDashRect(style, RGBRef(255, 0, 0), &p, Zoomed(*rc, zoom), obj->m_fAngle);
}

}  // namespace

bool CKeepsakeEditView::DropWhileBusy(const QEvent* event) const {
  if (!m_bBusy) return false;
  AC_LOG("Skip Message : 0x%08x", int(event->type()));
  return true;
}

bool CKeepsakeEditView::HandToolKeyDown(const QKeyEvent* event) {
  if (event->key() != Qt::Key_Space || IsTextEditorVisible() || !m_pZoomInfo || !m_pZoomInfo->isVisible()) return false;
  if (m_Editor.m_nMouseMode == ac::kMouseHand) return true;  // held: the key repeats
  if (m_pSession->Mouse().m_bCapture) return false;        // a gesture of the mouse runs
  m_Editor.m_nMouseMode = ac::kMouseHand;
  SetClassCursorRes(this, ac::kCursorHand);
  return true;
}

bool CKeepsakeEditView::HandToolKeyUp() {
  if (m_Editor.m_nMouseMode != ac::kMouseHand) return false;
  m_Editor.m_nMouseMode = ac::kMouseNone;
  if (m_pDock) {
    m_pDock->m_btnZoomIn->SetCheck(0);
    m_pDock->m_btnZoomOut->SetCheck(0);
    m_pDock->m_btnZoomOut->setEnabled(m_Editor.m_fZoom != m_Editor.m_fZoomFit);
    m_pDock->m_btnZoomIn->setEnabled(m_Editor.m_fZoom != 1.0f);
  }
  SetClassCursorStd(this, Qt::ArrowCursor);
  return true;
}

void CKeepsakeEditView::wheelEvent(QWheelEvent* event) {
  if (DropWhileBusy(event)) return event->accept();
  if (!m_Editor.m_pDefaultParam || !m_Editor.m_pEditCartItem || !(event->modifiers() & Qt::ControlModifier))
    return QWidget::wheelEvent(event);
  const int delta = event->angleDelta().y();
  if (delta > 0) m_pSession->ZoomIn();
  else if (delta < 0) m_pSession->ZoomOut();
  event->accept();
}

CObjControl* CKeepsakeEditView::GetContextObject(QPoint client) {
  CObjControl* target = m_pSession->Mouse().GetContextObject(POINT{client.x(), client.y()});
  update();
  return target;
}

void CKeepsakeEditView::DrawSelectionOverlay(QPainter& p, CCartItem* page) {
  // The buffer of a drag holds no selection: it is drawn over each frame.
  if (!page || m_nDrawSelectMode == 4) return;
  const ac::EditorState& e = m_Editor;
  const float z = e.m_fZoom;
  const bool editorShown = IsTextEditorVisible();
  CObjControl* selected = e.m_pEditLayout ? static_cast<CObjControl*>(e.m_pEditLayout) : e.m_pEditText;
  p.save();
  p.translate(e.m_rtFrame.left, e.m_rtFrame.top);
  // The object under the pointer, or with nothing selected the right button's object.
  CObjControl* hover = e.m_pHoverObject ? e.m_pHoverObject : (selected ? nullptr : e.m_pTargetObject);
  if (hover && hover != selected) Outline(p, hover, z, Qt::DotLine);
  if (CImageObj* obj = e.m_pEditLayout) {
    Outline(p, obj, z, Qt::SolidLine);
    obj->DrawSelectHandles(&p, e.m_nMouseMode ? 0 : 1, e.m_nMouseMode == ac::kMouseResize ? 1 : 0, z);
  } else if (CTextObj* text = e.m_pEditText; text && !editorShown) {
    if (text == &page->m_Title && page->m_PageType == PAGETYPE_FRONT_COVER) {
      // The title runs down the spine from the top of the box the page draws
      // it in: its frame is that box with width and height exchanged.
      const RECT t = m_Texts.SpineTitleBox();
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
