/*
 * Follows an object dragged with the mouse, showing a ghost picture once the drag is more than a
 * move within its page. Track runs at each move step and derives a state from Ctrl, the page's
 * rectangle and the strip; that state picks the ghost's form and the cursor. Drop depends on the
 * ghost Track started: a release counts only while it is visible. End resets the ghost, the state
 * and the strip's drag together.
 */
#include "keepsake/EditDragOut.h"

#include "editor/DragPictures.h"
#include "editor/EditSession.h"
#include "editor/ObjectDrop.h"
#include "keepsake/ThumbListCtrl.h"
#include "ui/skin/GhostWindow.h"

namespace {

// The text being edited comes before the layout; the result is null when neither is set.
const CObjControl* Selected(const ac::EditorState& e) {
  return e.EditText() ? static_cast<CObjControl*>(e.EditText()) : e.EditLayout();
}

// The rectangle is compared with the view's client points. Only the size is scaled by the zoom,
// and fractions are cut: a width of 401 at zoom 0.5 gives 200.
QRect PageOnScreen(const ac::EditorState& e) {
  const RECT& f = e.Frame();
  return QRect(f.left, f.top, int(float(f.Width()) * e.GetZoom()), int(float(f.Height()) * e.GetZoom()));
}

}  // namespace

CEditDragOut::CEditDragOut(QWidget* view, ac::EditSession& session, const QPointer<CThumbListCtrl>& strip)
    : m_view(view), m_session(session), m_strip(strip), m_ghost(std::make_unique<ac::GhostWindow>()) {}

CEditDragOut::~CEditDragOut() = default;

void CEditDragOut::ShowGhost(bool icon, QPoint global) {
  const ac::EditorState& e = m_session.Editor();
  const CObjControl* obj = Selected(e);
  const int form = icon ? 1 : 0;
  // The picture is made only when the form changes or the ghost is not visible; other steps just
  // move it.
  if (!obj || (m_form == form && m_ghost->isVisible())) return m_ghost->MoveTo(global);
  if (icon) {
    const QImage picture = ac::DragIconPicture(*obj);
    m_ghost->Start(picture, QPoint(picture.width() / 2, picture.height() / 2), global);
  } else {
    const ac::MouseEdit& mouse = m_session.Mouse();
    const ac::DragPicture full = ac::FullSizeDragPicture(e, *obj, mouse.PressState(), mouse.DownPoint());
    m_ghost->Start(full.picture, full.hotSpot, global);
  }
  m_form = form;
}

void CEditDragOut::End() {
  m_ghost->Stop();
  m_state = 0;
  m_form = -1;
  if (m_strip) m_strip->EndDragFromEditor();
}

bool CEditDragOut::Track(QPoint client, bool ctrl) {
  const ac::EditorState& e = m_session.Editor();
  if (!ac::CanDragOut(e, Selected(e))) return false;
  // Objects never leave the inside covers.
  if (!ac::CanReceiveObjects(e, e.EditCartItem())) {
    m_view->setCursor(Qt::SizeAllCursor);
    return false;
  }
  const QPoint global = m_view->mapToGlobal(client);
  // View and strip have separate coordinates, so the pointer goes through global ones.
  const bool overList = m_strip && m_strip->isVisible() && m_strip->rect().contains(m_strip->mapFromGlobal(global));
  const ac::DragOut state = ac::DragStateFor(ctrl, PageOnScreen(e).contains(client), overList);
  if (state == ac::DragOut::InPage) {
    if (m_form >= 0 || m_ghost->isVisible()) End();
    // Set after End, which clears the state to 0.
    m_state = int(ac::DragOut::InPage);
    m_view->setCursor(Qt::SizeAllCursor);
    return false;
  }
  // Inside the page the copy is shown at its full size, elsewhere as an icon.
  ShowGhost(state != ac::DragOut::CopyInPage, global);
  if (int(state) != m_state) {
    m_state = int(state);
    m_view->update();
  }
  const int item = m_strip ? m_strip->DragOverFromEditor(global) : -1;
  // A negative item means no thumbnail is under the pointer, so it is ruled out before its page is
  // asked for.
  const bool receives = item >= 0 && ac::CanReceiveObjects(e, m_strip->GetItemPage(item));
  if (state == ac::DragOut::CopyInPage)
    m_view->setCursor(Qt::DragCopyCursor);
  else if (!receives)
    m_view->setCursor(Qt::ForbiddenCursor);
  else
    m_view->setCursor(ctrl ? Qt::DragCopyCursor : Qt::SizeAllCursor);
  return true;
}

bool CEditDragOut::Drop(QPoint client, bool ctrl, QPoint offset) {
  const bool dragging = m_ghost->isVisible();
  // Both values are read before End, which stops the ghost and ends the strip's drag. End runs
  // even without a ghost, so a state left by in-page steps is cleared too.
  const int item = dragging && m_strip ? m_strip->DragOverFromEditor(m_view->mapToGlobal(client)) : -1;
  End();
  if (!dragging) return false;
  m_view->unsetCursor();
  int handled = 0;
  // A Ctrl release inside the page goes before the strip. With neither place under the pointer,
  // nothing is dropped and the result is false.
  if (ctrl && PageOnScreen(m_session.Editor()).contains(client))
    handled = m_session.CopyObjectInPage(offset);
  else if (item >= 0)
    handled = m_session.DropObjectOnPage(m_strip->GetItemPage(item), ctrl);
  m_view->update();
  return handled != 0;
}
