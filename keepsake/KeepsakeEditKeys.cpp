// The editor view's keys and context menu: Qt's events turned into the
// session's keyboard and menu logic (editor/EditKeys, editor/EditMenu).
#include "editor/EditMenu.h"
#include "keepsake/KeepsakeEditView.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>

namespace {

// Return and keypad Enter become one key. A key outside the table becomes Other rather than
// stopping here, so the handlers after this still get to see it.
ac::EditKey ToEditKey(int key) {
  switch (key) {
    case Qt::Key_Left: return ac::EditKey::Left;
    case Qt::Key_Right: return ac::EditKey::Right;
    case Qt::Key_Up: return ac::EditKey::Up;
    case Qt::Key_Down: return ac::EditKey::Down;
    case Qt::Key_Return:
    case Qt::Key_Enter: return ac::EditKey::Enter;
    case Qt::Key_Escape: return ac::EditKey::Escape;
    case Qt::Key_Delete: return ac::EditKey::Delete;
    case Qt::Key_Space: return ac::EditKey::Space;
    default: return ac::EditKey::Other;
  }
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
    // Qt would draw a disabled item grey, so one that is not greyed stays enabled here and the
    // acBlocked mark below makes choosing it count as nothing.
    action->setEnabled(item.enabled || !item.greyed);
    if (!item.enabled && !item.greyed) action->setProperty("acBlocked", true);
  }
  QAction* chosen = menu.exec(globalPos);
  // 0 covers both a menu closed without a choice and a blocked item; the caller runs no command on
  // 0.
  if (!chosen || chosen->property("acBlocked").toBool()) return 0;
  return chosen->data().toInt();
}

}  // namespace

// The handlers are tried in a fixed order: hand tool, accelerator table, selected object, main
// window. The first that takes the key ends the search, so reordering them changes what a shared
// key does.
void CKeepsakeEditView::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const bool keypad = event->modifiers() & Qt::KeypadModifier;
  if (!m_Editor.m_pDefaultParam || !m_Editor.m_pEditCartItem) return QWidget::keyPressEvent(event);
  if (HandToolKeyDown(event)) return event->accept();
  if (ac::AcceleratorsEnabled(m_Editor.m_dwRunType, IsTextEditorVisible())) {
    const int command = ac::AcceleratorCommand(event->key(), ctrl, shift, keypad);
    if (command) {  // a key of the table is taken even where no window answers its command
      m_pSession->OnEditCommand(command);
      return event->accept();
    }
  }
  const ac::EditKey key = ToEditKey(event->key());
  // Each outcome listed returns, Pass included, so with a text or picture selected those outcomes
  // keep the arrow keys from the window move below.
  if (m_Editor.m_pEditText || m_Editor.m_pEditLayout) {
    switch (m_pSession->Keys().KeyDown(key, ctrl, shift)) {
      case ac::KeyOutcome::Pass: return QWidget::keyPressEvent(event);
      case ac::KeyOutcome::Consumed: return event->accept();
      case ac::KeyOutcome::OpenTextEditor:
        // A callback that is set replaces the built-in opening. The photo picker below has no such
        // fallback: without its callback the key is accepted and nothing opens.
        if (m_onOpenTextEditor) m_onOpenTextEditor();
        else OpenSelectedTextEditor();
        return event->accept();
      case ac::KeyOutcome::OpenPhotoPicker:
        if (m_onOpenPhotoPicker) m_onOpenPhotoPicker();
        return event->accept();
    }
  }
  QWidget* top = window();
  const QScreen* screen = top->screen();
  const int screenHeight = screen ? screen->geometry().height() : 0;
  if (auto to = ac::MoveMainWindowByKey(top->pos(), top->size(), screenHeight, key)) {
    top->move(*to);
    return event->accept();
  }
  // QWidget's own handler ignores the event, which would then travel on to the parent widgets,
  // where a dialog closes on Escape; accepting it here prevents that.
  if (key == ac::EditKey::Escape || key == ac::EditKey::Enter) return event->accept();
  QWidget::keyPressEvent(event);
}

void CKeepsakeEditView::keyReleaseEvent(QKeyEvent* event) {
  // Qt sends a release before each repeated press of a held key; passing those to KeyUp would
  // report the key as let go while it is still down.
  if (event->isAutoRepeat()) return event->accept();  // one move action per held key
  if (HandToolKeyUp()) return event->accept();
  m_pSession->Keys().KeyUp();
  QWidget::keyReleaseEvent(event);
}

void CKeepsakeEditView::contextMenuEvent(QContextMenuEvent* event) {
  ac::EditorState& e = m_Editor;
  if (IsTextEditorVisible()) EndTextEdit();  // the right button ends in-place editing first
  if (!e.m_pEditCartItem) return;
  const QPoint at = event->pos();
  const ac::ContextMenuKind kind =
      ac::ChooseContextMenu(e.m_pEditCartItem->m_PageType, e.m_rtFrame, e.m_fZoom, POINT{at.x(), at.y()});
  if (kind == ac::ContextMenuKind::Refused) {
    ac::ShowMessage(LoadFormatString(457, LoadFormatString(465)), ac::MB_OK | ac::MB_TOPMOST);
    return;
  }
  std::vector<ac::MenuItem> items;
  if (kind == ac::ContextMenuKind::Page) {
    // Looked up before the state is filled, since hasTarget reads m_pTargetObject as it stands
    // after this call.
    GetContextObject(at);
    ac::PageMenuState state;
    state.hasTarget = e.m_pTargetObject != nullptr;
    state.canPaste = m_pSession->Clipboard().CanPasteObject();
    state.objectCopied = m_pSession->Clipboard().CopiedObject() != nullptr;
    state.pageCopied = m_pSession->Clipboard().CopiedPage() != nullptr;
    items = ac::BuildPageMenu(state);
  } else {
    e.ReleaseSelect();
    items = ac::BuildWorkMenu({e.m_dwRunType, e.m_bModify != 0});
  }
  if (const int id = ExecMenu(this, items, event->globalPos())) m_pSession->OnEditCommand(id);
}
