/*
 * Passes what the mouse editing asks for to the part of the editor window that does it, turning
 * POINT and RECT into Qt's types on the way. Nearly every method is one call through m_view,
 * looked up anew each time, so no session, panel or tool window is kept here. The state held here
 * is the hold timer and the last hover tip with its code. The timer runs the other way: when it
 * fires, it calls back into the session's mouse editing. Calls to the panels are dropped when the
 * session has none.
 */
#include "keepsake/EditViewMouseHost.h"

#include "keepsake/EditDragOut.h"
#include "keepsake/EditToolWindows.h"
#include "keepsake/InPlaceTextEditor.h"
#include "editor/EditSession.h"
#include "editor/PageButtons.h"
#include "keepsake/EditViewParts.h"
#include "ui/dialogs/Cursors.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

CEditViewMouseHost::CEditViewMouseHost(IEditViewParts* view)
    : m_view(view), m_holdTimer(new QTimer(&view->Widget())) {
  m_holdTimer->setSingleShot(true);
  // The session is fetched when the timer fires, not here, since it need not exist yet while this
  // constructor runs. The widget is both the timer's parent and the connection's context, so both
  // end with it.
  QObject::connect(m_holdTimer, &QTimer::timeout, &view->Widget(), [view] { view->Session().Mouse().OnHoldTimer(); });
}

void CEditViewMouseHost::SetCursorRes(int resource) { SetClassCursorRes(&m_view->Widget(), resource); }
void CEditViewMouseHost::SetCursorShape(Qt::CursorShape shape) { SetClassCursorStd(&m_view->Widget(), shape); }
void CEditViewMouseHost::SetBusyCursor() { SetClassCursor(&m_view->Widget(), LoadAniCursor()); }
void CEditViewMouseHost::StartHoldTimer(int ms) { m_holdTimer->start(ms); }
void CEditViewMouseHost::Repaint() { m_view->RepaintDrag(); }
void CEditViewMouseHost::RepaintRect(const RECT& rc) {
  // The right and bottom edges are exclusive: left 10 and right 30 give a width of 20.
  m_view->Widget().update(QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top));
}

void CEditViewMouseHost::ShowHitTip(int code, POINT client) {
  const ac::EditorState& e = m_view->Session().Editor();
  const int kind = e.EditCartItem() ? e.EditCartItem()->m_PageType : 0;
  const QString text = ac::HitTipText(code, e.EditLayout(), kind, e.Frame().Width());
  // With no text for this place, a tip is hidden only if this host had put one up. Clearing m_tip
  // lets the same tip come up again later.
  if (text.isEmpty()) {
    m_tipCode = code;
    if (!m_tip.isEmpty()) QToolTip::hideText();
    m_tip.clear();
    return;
  }
  // While code and text both stay the same, the tip stays where it first appeared instead of
  // following each mouse move.
  if (code == m_tipCode && text == m_tip) return;
  m_tipCode = code;
  m_tip = text;
  QToolTip::showText(m_view->Widget().mapToGlobal(QPoint(client.x, client.y)), text, &m_view->Widget());
}

void CEditViewMouseHost::HideObjectTools() {
  m_view->ShowSnapTool(0);
  m_view->Session().ShowSelectionQRTool(0);
}

void CEditViewMouseHost::ShowQRCodeTool(int show) { m_view->Session().ShowSelectionQRTool(show); }

int CEditViewMouseHost::MeasureText(CTextObj* text, int pageKind, const RECT& limit, RECT* extent) {
  return m_view->Session().Texts().CalcTextRect(extent, text, pageKind, true, limit);
}

bool CEditViewMouseHost::HitPageGuideClose(POINT client) const { return m_view->PageGuide().HitsClose(client); }
void CEditViewMouseHost::ClosePageGuide() { m_view->PageGuide().shown = false; }

void CEditViewMouseHost::DragMainWindow() {
  // The window handle is null until the top-level window has a native window; the drag is then
  // ignored.
  if (QWindow* w = m_view->Widget().window()->windowHandle()) w->startSystemMove();
}

int CEditViewMouseHost::ScreenHeight() const {
  const QScreen* s = m_view->Widget().screen() ? m_view->Widget().screen() : QGuiApplication::primaryScreen();
  // 1080 stands in when there is not even a primary screen.
  return s ? s->geometry().height() : 1080;
}

void CEditViewMouseHost::ZoomChanged() {
  // The tool windows take the new zoom before the controls are placed; update() only queues the
  // repaint, so painting comes after both.
  m_view->ToolWindows().ApplyZoomUi(m_view->Session().Mouse().ZoomState());
  m_view->PlaceControls();  // the navigator, and the page buttons that follow it
  m_view->Widget().update();
}

// An object dragged out of its page; the panels follow the selection.
bool CEditViewMouseHost::TrackDragOut(POINT client, bool ctrl) {
  return m_view->DragOut().Track(QPoint(client.x, client.y), ctrl);
}
bool CEditViewMouseHost::DropObject(POINT client, bool ctrl, POINT offset) {
  return m_view->DragOut().Drop(QPoint(client.x, client.y), ctrl, QPoint(offset.x, offset.y));
}
void CEditViewMouseHost::UpdateFramePanel() { m_view->Session().UpdateFramePanel(); }
// A picture left its frame by the close box: the selection panel's badges follow.
void CEditViewMouseHost::UpdateUseCount() {
  if (ac::IPanelNotify* panels = m_view->Session().Panels()) panels->RecountUseCounts();
}
void CEditViewMouseHost::ShowBackgroundPanel(bool leftHalf) {
  if (ac::IPanelNotify* panels = m_view->Session().Panels()) panels->ShowBackgroundPanel(leftHalf);
}

// The text panel and the in-place text editor.
void CEditViewMouseHost::ShowTextEditPanel(int show, int title) { m_view->Session().ShowTextEditPanel(show, title != 0); }
void CEditViewMouseHost::OpenTextEditor(CTextObj* text, bool title) { m_view->TextEditor().Open(text, title); }
void CEditViewMouseHost::OpenNewTextEditor(const RECT& client) { m_view->TextEditor().OpenNew(client); }
// A click released on an empty frame opens the photo picker for it.
void CEditViewMouseHost::PhotoSelect(CImageObj* frame) { m_view->Session().Placer().PhotoSelect(frame, nullptr); }
