// The editing session's side of the editor window's keys, right button and
// hand tool: what a key or a right click means for the album, decided
// without widgets; the window carries out what is left (its base class,
// moving the main window, the menu, the cursor).
#include "editor/EditSession.h"
#include "editor/ObjectDrop.h"

#include "model/page/ImageObj.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"

namespace ac {

EditSession::KeyAnswer EditSession::OnKeyDown(int key, bool ctrl, bool shift, bool keypad) {
  if (!ShowsPage()) return KeyAnswer::Pass;
  // While a gesture of the mouse holds it (a drag, a resize, a rotation), a
  // key changes nothing: not the selection, not the work (Escape, Delete, ↶);
  // the gesture ends at its release, which records it as one step.
  if (m_Mouse.IsCapturing()) return KeyAnswer::Consumed;
  if (AcceleratorsEnabled(m_Editor.RunType(), m_canvas.IsTextEditorVisible())) {
    if (const int command = AcceleratorCommand(key, ctrl, shift, keypad)) {
      OnEditCommand(command);
      return KeyAnswer::Consumed;
    }
  }
  if (!m_Editor.EditText() && !m_Editor.EditLayout()) return KeyAnswer::Unhandled;
  switch (m_Keys.KeyDown(EditKeyOf(key), ctrl, shift)) {
    case KeyOutcome::Pass: return KeyAnswer::Pass;
    case KeyOutcome::Consumed: return KeyAnswer::Consumed;
    case KeyOutcome::OpenTextEditor: return KeyAnswer::OpenTextEditor;
    case KeyOutcome::OpenPhotoPicker: {
      CImageObj* frame = SelectedPhoto();
      m_Placer.PhotoSelect(frame && frame->m_strPath.isEmpty() ? frame : nullptr, nullptr);
      m_canvas.Repaint();
      return KeyAnswer::Consumed;
    }
  }
  return KeyAnswer::Consumed;
}

bool EditSession::HandToolKeyDown(bool navigatorShown) {
  if (m_canvas.IsTextEditorVisible() || !navigatorShown) return false;
  if (m_Editor.MouseMode() == kMouseHand) return true;  // held: the key repeats
  if (m_Mouse.IsCapturing()) return false;                  // a gesture of the mouse runs
  m_Editor.SetMouseMode(kMouseHand);
  return true;
}

bool EditSession::HandToolKeyUp() {
  if (m_Editor.MouseMode() != kMouseHand) return false;
  m_Editor.SetMouseMode(kMouseNone);
  return true;
}

CObjControl* EditSession::ContextObjectAt(POINT client) {
  CObjControl* target = m_Mouse.GetContextObject(client);
  m_canvas.Repaint();
  return target;
}

std::optional<std::vector<MenuItem>> EditSession::ContextMenuAt(POINT client) {
  if (m_canvas.IsTextEditorVisible()) m_canvas.EndTextEdit();  // the right button ends in-place editing first
  EditorState& e = m_Editor;
  if (!e.EditCartItem()) return std::nullopt;
  const ContextMenuKind kind = ChooseContextMenu(e.EditCartItem()->m_PageType, e.Frame(), e.GetZoom(), client);
  if (kind == ContextMenuKind::Refused) {
    ShowMessage(LoadFormatString(457, LoadFormatString(465)), MB_OK | MB_TOPMOST);
    return std::nullopt;
  }
  if (kind == ContextMenuKind::Page) {
    ContextObjectAt(client);
    PageMenuState state;
    state.hasTarget = e.TargetObject() != nullptr;
    state.canPaste = Clipboard().CanPasteObject();
    state.objectCopied = Clipboard().CopiedObject() != nullptr;
    state.pageCopied = Clipboard().CopiedPage() != nullptr;
    return BuildPageMenu(state);
  }
  e.ReleaseSelect();
  return BuildWorkMenu({e.RunType(), e.ModifyFlag() != 0});
}

int EditSession::DropObjectOnPage(CCartItem* target, bool copy) {
  return ac::DropObjectOnPage(m_Editor, target, copy, m_clipboardLayHost);
}

int EditSession::CopyObjectInPage(QPoint offset) { return ac::CopyObjectInPage(m_Editor, offset); }

void EditSession::DropFiles(const QStringList& files, std::optional<POINT> clientPoint) {
  m_Placer.DropFiles(files, clientPoint);
  // The drop selects the frame it lands on and fills it: the panels show that
  // photo now, not the one they showed before.
  UpdateFramePanel();
}

}  // namespace ac
