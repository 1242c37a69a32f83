// The editor's side of undo and redo: recording a change (AddAction builds
// the command of the kind's family, RecordCommand keeps it), applying a
// command in either direction with what goes with it, the undo and redo
// steps with their page switch, the saved marker and the modified flag.
#include "editor/EditorState.h"

#include "editor/commands/ObjectListCommands.h"
#include "editor/commands/PageCommands.h"
#include "editor/commands/StateCommands.h"
#include "platform/Log.h"

namespace ac {

namespace {

bool IsPageKind(CommandId id) { return id == CommandId::DeletePage || id == CommandId::InsertPage; }

}  // namespace

// ---- recording ----------------------------------------------------------------------

int EditorState::AddAction(CommandRequest in) {
  const CommandId kind = in.id;
  if (int(kind) < int(CommandId::Move) || int(kind) > int(CommandId::DeleteQrCode)) {
    AC_LOG("not defined : %d", int(kind));
    return 0;
  }
  std::unique_ptr<UndoCommand> command;
  if (IsStateKind(kind)) {
    if (!in.pObj) {
      AC_LOG("no data object");
      return 0;
    }
    const bool afterChange = in.pSaved != nullptr;
    std::unique_ptr<CObjControl> before = afterChange ? std::move(in.pSaved) : CopyObjectState(*in.pObj);
    if (!before) {
      AC_LOG("memory allocated failed");
      return 0;
    }
    // A photo set into or taken out of its slot changes the photo list's use
    // marks; recorded before the change the new photo is not known yet.
    if (afterChange && kind == CommandId::SetPhoto && CarriesPhoto(in.pObj)) m_pHost->UpdatePhotoUse(*in.pObj, 1);
    if (afterChange && kind == CommandId::ClearPhoto && !CarriesPhoto(in.pObj) && CarriesPhoto(before.get()))
      m_pHost->UpdatePhotoUse(*before, -1);
    command = MakeStateCommand(kind, in.pPage, in.pObj, std::move(before));
  } else if (IsPageKind(kind)) {
    if (!in.pPage) {
      AC_LOG("no data object");
      return 0;
    }
    const int index = in.nIndex >= 0 ? in.nIndex : ThumbIndexOf(in.pPage);
    if (kind == CommandId::DeletePage) {
      std::unique_ptr<CCartItem> held = TakePage(in.pPage);
      if (!held) {
        AC_LOG("DeletePage : the page is not in the album");
        return 0;
      }
      CountPagePhotos(in.pPage, -1);
      command = std::make_unique<PageCommand>(std::move(held), index);
    } else {
      CountPagePhotos(in.pPage, 1);
      command = std::make_unique<PageCommand>(in.pPage, index);
    }
  } else if (IsObjectListKind(kind)) {
    if (!in.pOwned && !in.pObj) {
      AC_LOG("no data object");
      return 0;
    }
    if (in.pOwned)
      command = std::make_unique<ObjectListCommand>(kind, in.pPage, std::move(in.pOwned), in.nPosition);
    else
      command = std::make_unique<ObjectListCommand>(kind, in.pPage, in.pObj);
  } else if (kind == CommandId::ZOrder) {
    if (!in.pObj) {
      AC_LOG("no data object");
      return 0;
    }
    command = std::make_unique<DrawingOrderCommand>(in.pPage, in.pObj, in.pPrev);
  } else if (kind == CommandId::Saved) {
    command = std::make_unique<SavedMarker>();
  } else {
    AC_LOG("not recorded through a request : %d", int(kind));  // a page move or a layout records its own command
    return 0;
  }
  command->SetGroupFirst(in.bGroupFirst);
  command->SetOpen(in.bOpen);
  return RecordCommand(std::move(command));
}

int EditorState::RecordCommand(std::unique_ptr<UndoCommand> command) {
  if (!command) return 0;
  const CommandId kind = command->Id();
  CCartItem* page = command->Page();
  if (kind != CommandId::Saved) ApplyModifyFlag(1);
  m_UndoStack.Push(std::move(command));
  // A step is recorded around its change (a state kind before it): the
  // page's pictures are drawn once the change is complete, never now.
  if (kind != CommandId::Saved) m_Document.NotifyPageEdited(page);
  UpdateUndoRedoButton();
  AC_LOG("bRet : %d, m_Undo : %d / m_Redo : %d / nAction : %d", 1, int(m_UndoStack.UndoActions().size()),
         int(m_UndoStack.RedoActions().size()), int(kind));
  return 1;
}

void EditorState::EndGesture() { m_UndoStack.EndGesture(); }

void EditorState::CountPagePhotos(const CCartItem* page, int delta) {
  if (!page) return;
  for (const auto& obj : page->m_ImageObjList)
    if (CarriesPhoto(obj.get())) m_pHost->UpdatePhotoUse(*obj, delta);
}

void EditorState::UpdatePhotoUse(const CObjControl& photo, int delta) { m_pHost->UpdatePhotoUse(photo, delta); }

QSize EditorState::FrameSize() const { return {m_rtFrame.Width(), m_rtFrame.Height()}; }

// ---- flags and buttons --------------------------------------------------------------

void EditorState::ApplyModifyFlag(int modify) {
  m_bModify = modify;
  m_pHost->EnableSaveButton(modify && !(m_dwRunType & kRunTypePcid));
  // Every edit, undo and redo reaches the autosave copy.
  if (m_pEditListener) m_pEditListener->OnEdited();
}

void EditorState::SetModifyFlag(int modify) {
  if (modify)
    ApplyModifyFlag(modify);
  else
    MarkSaved();
}

void EditorState::MarkSaved() {
  CommandRequest marker;
  marker.id = CommandId::Saved;
  marker.bGroupFirst = true;
  AddAction(std::move(marker));
  ApplyModifyFlag(0);
}

void EditorState::RemoveAllActions() {
  m_UndoStack.Clear();
  UpdateUndoRedoButton();
}

void EditorState::UpdateUndoRedoButton() { m_pHost->UpdateUndoRedoButton(CanUndo(), CanRedo()); }

// ---- applying -----------------------------------------------------------------------

bool EditorState::ApplyCommand(UndoCommand& command, bool undo) {
  if (!m_pDefaultParam) return false;
  const bool ok = undo ? command.Undo(*this) : command.Redo(*this);
  AC_LOG("m_Undo : %d / m_Redo : %d / nAction : %d / m_bGroupFirstItem : %d", int(m_UndoStack.UndoActions().size()),
         int(m_UndoStack.RedoActions().size()), int(command.Id()), int(command.GroupFirst()));
  if (!ok) return false;
  ApplyModifyFlag(command.Id() == CommandId::Saved ? 0 : 1);
  // Every step undone or redone changes its page back or forth.
  m_Document.NotifyPageEdited(command.Page());
  return true;
}

// ---- the steps ----------------------------------------------------------------------

void EditorState::Undo() {
  // A list holding only the saved marker has nothing to undo: the marker stays.
  if (m_pHost->IsInPlaceEditorVisible() || !CanUndo()) return;
  m_pHost->SetUndoBusy(true);
  ReleaseSelect();
  CCartItem* last = nullptr;
  m_UndoStack.Undo(*this, &last);
  if (last && last != m_pEditCartItem) OnUserSelectPage(last);  // a removed page is refused there
  m_pHost->Invalidate();
  UpdateUndoRedoButton();
  m_pHost->SetUndoBusy(false);
}

void EditorState::Redo() {
  if (m_pHost->IsInPlaceEditorVisible() || !CanRedo()) return;
  m_pHost->SetUndoBusy(true);
  ReleaseSelect();
  CCartItem* last = nullptr;
  CommandId lastKind = CommandId::Saved;
  m_UndoStack.Redo(*this, &last, &lastKind);
  if (last && last != m_pEditCartItem && lastKind != CommandId::InsertPage) OnUserSelectPage(last);
  m_pHost->Invalidate();
  UpdateUndoRedoButton();
  m_pHost->SetUndoBusy(false);
}

}  // namespace ac
