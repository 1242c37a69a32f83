// The editor view's keys, context menu and edit commands: Qt's events turned
// into the widget-free keyboard and menu logic of editor/.
#include "editor/EditCommandIds.h"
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
    action->setEnabled(item.enabled || !item.greyed);
    if (!item.enabled && !item.greyed) action->setProperty("acBlocked", true);
  }
  QAction* chosen = menu.exec(globalPos);
  if (!chosen || chosen->property("acBlocked").toBool()) return 0;
  return chosen->data().toInt();
}

}  // namespace

bool CKeepsakeEditView::OnEditCommand(int id) {
  ac::EditorState& e = m_Editor;
  const bool allowed = e.m_pDefaultParam && !(e.m_dwRunType & ac::kRunTypePcid);
  switch (id) {
    case ac::kCmdUndo: e.Undo(); return true;
    case ac::kCmdRedo: e.Redo(); return true;
    case ac::kCmdBringToFront:
    case ac::kCmdSendToBack:
    case ac::kCmdBringForward:
    case ac::kCmdSendBackward: e.ChangeDrawingOrder(id); return true;
    case ac::kCmdPageAdd:
      if (allowed) e.AddPage();
      return true;
    case ac::kCmdPageDelete:
      if (allowed) e.DeletePage();
      return true;
    case ac::kCmdClear: DeleteSelection(); return true;
    case ac::kCmdCut:
      // the selected object onto the clipboard, then off the page (a photo leaves its frame)
      if (!e.m_pEditText && !e.m_pEditLayout) return true;
      Clipboard().OnEditCopy();
      if (Clipboard().CopiedObject()) DeleteSelection();
      return true;
    default:
      if (OnPageCommand(id) || OnOrderCommand(id) || OnViewCommand(id) || OnFileCommand(id)) return true;
      return m_onCommand ? m_onCommand(id) : false;
  }
}

bool CKeepsakeEditView::DeleteSelection() {
  if (!m_Editor.m_pEditCartItem || (!m_Editor.m_pEditText && !m_Editor.m_pEditLayout)) return false;
  if (IsTextEditorVisible()) return false;  // the in-place editor takes its own Delete
  const bool deleted = m_Keys.KeyDown(ac::EditKey::Delete, false, false) == ac::KeyOutcome::Consumed;
  m_Keys.KeyUp();  // one key, one step: no key-up may follow when the key came through the main window
  update();
  return deleted;
}

void CKeepsakeEditView::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const bool keypad = event->modifiers() & Qt::KeypadModifier;
  if (!m_Editor.m_pDefaultParam || !m_Editor.m_pEditCartItem) return QWidget::keyPressEvent(event);
  if (HandToolKeyDown(event)) return event->accept();
  if (ac::AcceleratorsEnabled(m_Editor.m_dwRunType, IsInPlaceEditorVisible())) {
    const int command = ac::AcceleratorCommand(event->key(), ctrl, shift, keypad);
    if (command) {  // a key of the table is taken even where no window answers its command
      OnEditCommand(command);
      return event->accept();
    }
  }
  const ac::EditKey key = ToEditKey(event->key());
  if (m_Editor.m_pEditText || m_Editor.m_pEditLayout) {
    switch (m_Keys.KeyDown(key, ctrl, shift)) {
      case ac::KeyOutcome::Pass: return QWidget::keyPressEvent(event);
      case ac::KeyOutcome::Consumed: return event->accept();
      case ac::KeyOutcome::OpenTextEditor:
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
  if (key == ac::EditKey::Escape || key == ac::EditKey::Enter) return event->accept();
  QWidget::keyPressEvent(event);
}

void CKeepsakeEditView::keyReleaseEvent(QKeyEvent* event) {
  if (event->isAutoRepeat()) return event->accept();  // one move action per held key
  if (HandToolKeyUp()) return event->accept();
  m_Keys.KeyUp();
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
    GetContextObject(at);
    ac::PageMenuState state;
    state.hasTarget = e.m_pTargetObject != nullptr;
    state.canPaste = m_Clipboard.CanPasteObject();
    state.objectCopied = m_Clipboard.CopiedObject() != nullptr;
    state.pageCopied = m_Clipboard.CopiedPage() != nullptr;
    items = ac::BuildPageMenu(state);
  } else {
    e.ReleaseSelect();
    items = ac::BuildWorkMenu({e.m_dwRunType, e.m_bModify != 0});
  }
  if (const int id = ExecMenu(this, items, event->globalPos())) OnEditCommand(id);
}
