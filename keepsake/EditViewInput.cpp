// The album editor view's input: Qt's mouse, key, wheel, drop and context
// menu events turned into calls of the session, which decides what they
// mean for the album (editor/MouseEdit, EditSession's keys and menu); the
// view keeps what is the window's own: mouse input dropped while the editor
// is busy, the hand tool's cursor, moving the main window by the arrows on
// small screens, the menu itself and the photos handed over by a drop.
#include "keepsake/EditToolWindows.h"
#include "keepsake/InPlaceTextEditor.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/StillPage.h"
#include "photos/window/PhotoListCtrl.h"
#include "platform/Log.h"
#include "ui/dialogs/Cursors.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QWheelEvent>

namespace {

POINT ToPOINT(const QPoint& pt) { return POINT{pt.x(), pt.y()}; }

ac::MouseEventState StateOf(const QMouseEvent* event) {
  ac::MouseEventState s;
  s.leftOnly = event->buttons() == Qt::LeftButton;
  s.shift = event->modifiers() & Qt::ShiftModifier;
  s.alt = event->modifiers() & Qt::AltModifier;
  s.ctrl = event->modifiers() & Qt::ControlModifier;
  return s;
}

// Disabled items that are not greyed still look normal but cannot be chosen.
int ExecMenu(QWidget* parent, const std::vector<ac::MenuItem>& items, QPoint globalPos) {
  QMenu menu(parent);
  for (const ac::MenuItem& item : items) {
    if (item.IsSeparator()) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(item.text);
    action->setData(item.id);
    action->setEnabled(item.enabled || !item.greyed);
    if (!item.enabled && !item.greyed) action->setProperty("acBlocked", true);
  }
  QAction* chosen = menu.exec(globalPos);
  if (!chosen || chosen->property("acBlocked").toBool()) return 0;
  return chosen->data().toInt();
}

// Photos of the selection panel's list dragged over the page.
bool ArePhotoRows(const QDropEvent* event) {
  return event->mimeData()->hasFormat(QString::fromLatin1(CPhotoListCtrl::kMimeType)) &&
         qobject_cast<CPhotoListCtrl*>(event->source());
}

}  // namespace

bool CKeepsakeEditView::DropWhileBusy(const QEvent* event) const {
  if (!m_bBusy) return false;
  AC_LOG("Skip Message : 0x%08x", int(event->type()));
  return true;
}

// ---- keys and the context menu -------------------------------------------------------------

void CKeepsakeEditView::keyPressEvent(QKeyEvent* event) {
  ac::EditSession& session = *m_pSession;
  if (!session.ShowsPage()) return QWidget::keyPressEvent(event);
  const bool held = session.Editor().MouseMode() == ac::kMouseHand;
  if (event->key() == Qt::Key_Space && session.HandToolKeyDown(m_pToolWindows->NavigatorVisible())) {
    if (!held) SetClassCursorRes(this, ac::kCursorHand);
    return event->accept();
  }
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const bool keypad = event->modifiers() & Qt::KeypadModifier;
  switch (session.OnKeyDown(event->key(), ctrl, shift, keypad)) {
    case ac::EditSession::KeyAnswer::Pass: return QWidget::keyPressEvent(event);
    case ac::EditSession::KeyAnswer::Consumed: return event->accept();
    case ac::EditSession::KeyAnswer::OpenTextEditor:
      m_pTextEditor->OpenSelected();
      return event->accept();
    case ac::EditSession::KeyAnswer::Unhandled: break;
  }
  const ac::EditKey key = ac::EditKeyOf(event->key());
  QWidget* top = window();
  const QScreen* screen = top->screen();
  const int screenHeight = screen ? screen->geometry().height() : 0;
  if (auto to = ac::MoveMainWindowByKey(top->pos(), top->size(), screenHeight, key)) {
    top->move(*to);
    return event->accept();
  }
  if (key == ac::EditKey::Escape || key == ac::EditKey::Enter) return event->accept();
  QWidget::keyPressEvent(event);
}

void CKeepsakeEditView::keyReleaseEvent(QKeyEvent* event) {
  if (event->isAutoRepeat()) return event->accept();  // one move action per held key
  if (m_pSession->HandToolKeyUp()) {
    m_pToolWindows->HandToolEnded();
    SetClassCursorStd(this, Qt::ArrowCursor);
    return event->accept();
  }
  m_pSession->OnKeyUp();
  QWidget::keyReleaseEvent(event);
}

void CKeepsakeEditView::contextMenuEvent(QContextMenuEvent* event) {
  // No menu over a gesture of the left button under way: its release ends it.
  if (m_pSession->Mouse().IsCapturing()) return;
  const std::optional<std::vector<ac::MenuItem>> items = m_pSession->ContextMenuAt(ToPOINT(event->pos()));
  if (!items) return;
  if (const int id = ExecMenu(this, *items, event->globalPos())) m_pSession->OnEditCommand(id);
}

// ---- drops ---------------------------------------------------------------------------------

void CKeepsakeEditView::dragEnterEvent(QDragEnterEvent* event) {
  if (ArePhotoRows(event) || event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CKeepsakeEditView::dropEvent(QDropEvent* event) {
  if (ArePhotoRows(event)) {
    // The list hands its selected photos over itself: the editor's limit, the
    // used-photo question and the downloads are its business.
    event->acceptProposedAction();
    auto* list = qobject_cast<CPhotoListCtrl*>(event->source());
    const QPoint at = event->position().toPoint();
    QMetaObject::invokeMethod(list, [list, at] { list->AddPhoto(at); }, Qt::QueuedConnection);
    update();
    return;
  }
  QStringList files;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  if (files.isEmpty()) return;
  event->acceptProposedAction();
  m_pSession->DropFiles(files, ToPOINT(event->position().toPoint()));
  update();
}

// ---- the mouse and the wheel -----------------------------------------------------------------

void CKeepsakeEditView::mousePressEvent(QMouseEvent* event) {
  if (DropWhileBusy(event)) return;
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  m_pStill->Pressed();  // what the press shows moves no page under it
  m_pSession->Mouse().LButtonDown(ToPOINT(event->position().toPoint()), StateOf(event));
}

void CKeepsakeEditView::mouseMoveEvent(QMouseEvent* event) {
  if (DropWhileBusy(event)) return;
  m_pStill->Follow();
  m_pSession->Mouse().MouseMove(ToPOINT(event->position().toPoint()), StateOf(event));
}

void CKeepsakeEditView::mouseReleaseEvent(QMouseEvent* event) {
  if (DropWhileBusy(event)) return;
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  ac::MouseEventState state = StateOf(event);
  state.leftOnly = true;  // the button being released
  m_pStill->Follow();
  m_pSession->Mouse().LButtonUp(ToPOINT(event->position().toPoint()), state);
  m_pStill->Released();
}

void CKeepsakeEditView::leaveEvent(QEvent* event) {
  m_pSession->Mouse().MouseLeave();
  QWidget::leaveEvent(event);
}

void CKeepsakeEditView::wheelEvent(QWheelEvent* event) {
  if (DropWhileBusy(event)) return event->accept();
  if (!m_pSession->ShowsPage() || !(event->modifiers() & Qt::ControlModifier)) return QWidget::wheelEvent(event);
  const int delta = event->angleDelta().y();
  if (delta > 0) m_pSession->ZoomIn();
  else if (delta < 0) m_pSession->ZoomOut();
  event->accept();
}
