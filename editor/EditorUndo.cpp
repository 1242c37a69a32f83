// The editor's side of undo and redo: recording a change (AddAction builds
// the command of the kind's family), pushing a command that makes its change
// itself (PushCommand), applying a command in either direction with what
// goes with it, the undo and redo steps with their page switch, the saved
// marker and the modified flag.
#include "editor/EditorState.h"

#include "editor/commands/ObjectListCommands.h"
#include "editor/commands/PageCommands.h"
#include "editor/commands/StateCommands.h"
#include "model/page/ImageObj.h"
#include "platform/Log.h"

#include <utility>

namespace ac {

namespace {

// ---- the builders of recorded steps, one a family --------------------------------------
// Each builds the command of a change the caller has made; null refuses the
// request (logged).

using Built = std::unique_ptr<UndoCommand>;

Built NoObject() {
  AC_LOG("no data object");
  return nullptr;
}

Built StateStep(EditorState& editor, CommandRequest& in) {
  if (!in.pObj) return NoObject();
  const CommandId kind = in.id;
  const bool afterChange = in.pSaved != nullptr;
  std::unique_ptr<CObjControl> before = afterChange ? std::move(in.pSaved) : CopyObjectState(*in.pObj);
  if (!before) {
    AC_LOG("memory allocated failed");
    return nullptr;
  }
  // A photo set into or taken out of its slot changes the photo list's use
  // marks; recorded before the change the new photo is not known yet.
  if (afterChange && kind == CommandId::SetPhoto && CarriesPhoto(in.pObj)) editor.UpdatePhotoUse(*in.pObj, 1);
  if (afterChange && kind == CommandId::ClearPhoto && !CarriesPhoto(in.pObj) && CarriesPhoto(before.get()))
    editor.UpdatePhotoUse(*before, -1);
  return MakeStateCommand(kind, in.pPage, in.pObj, std::move(before));
}

// A page the operation has put into the album: its photos count as used.
Built PageAdded(EditorState& editor, CommandRequest& in) {
  if (!in.pPage) return NoObject();
  const int index = in.nIndex >= 0 ? in.nIndex : editor.ThumbIndexOf(in.pPage);
  editor.CountPagePhotos(in.pPage, 1);
  return std::make_unique<PageCommand>(in.pPage, index);
}

Built ObjectListStep(EditorState& /*editor*/, CommandRequest& in) {
  if (in.pOwned) return std::make_unique<ObjectListCommand>(in.id, in.pPage, std::move(in.pOwned), in.nPosition);
  if (!in.pObj) return NoObject();
  return std::make_unique<ObjectListCommand>(in.id, in.pPage, in.pObj);
}

Built DrawingOrderStep(EditorState& /*editor*/, CommandRequest& in) {
  if (!in.pObj) return NoObject();
  return std::make_unique<DrawingOrderCommand>(in.pPage, in.pObj, in.pPrev);
}

Built Marker(EditorState& /*editor*/, CommandRequest& /*in*/) { return std::make_unique<SavedMarker>(); }

using Builder = Built (*)(EditorState&, CommandRequest&);

// The builder of a kind recorded through a request; null for the kinds whose
// command does its change itself (a page deleted or moved, a layout: pushed).
Builder BuilderOf(CommandId kind) {
  if (IsStateKind(kind)) return StateStep;
  if (IsObjectListKind(kind)) return ObjectListStep;
  switch (kind) {
    case CommandId::InsertPage: return PageAdded;
    case CommandId::ZOrder: return DrawingOrderStep;
    case CommandId::Saved: return Marker;
    default: return nullptr;
  }
}

}  // namespace

// ---- recording ----------------------------------------------------------------------

int EditorState::AddAction(CommandRequest in) {
  const CommandId kind = in.id;
  if (int(kind) < int(CommandId::Move) || int(kind) > int(CommandId::DeleteQrCode)) {
    AC_LOG("not defined : %d", int(kind));
    return 0;
  }
  const Builder build = BuilderOf(kind);
  if (!build) {
    AC_LOG("not recorded through a request : %d", int(kind));  // its command is pushed
    return 0;
  }
  std::unique_ptr<UndoCommand> command = build(*this, in);
  if (!command) return 0;
  command->SetGroupFirst(in.bGroupFirst);
  command->SetOpen(in.bOpen);
  return RecordCommand(std::move(command));
}

int EditorState::PushCommand(std::unique_ptr<UndoCommand> command, std::unique_ptr<UndoCommand>* refused) {
  if (!command) return 0;
  ++m_nStepsUnderWay;
  if (!command->Do(*this)) {
    AC_LOG("not done : %d", int(command->Id()));
    if (refused) *refused = std::move(command);
    EndStep();
    return 0;
  }
  const int kept = RecordCommand(std::move(command));
  EndStep();
  return kept;
}

int EditorState::RecordCommand(std::unique_ptr<UndoCommand> command) {
  if (!command) return 0;
  const CommandId kind = command->Id();
  const std::vector<CCartItem*> pages = command->ChangedPages();
  if (kind != CommandId::Saved) ApplyModifyFlag(1);
  m_UndoStack.Push(std::move(command));
  // A step is kept once its change is made (a state kind may be recorded
  // before it): the pages' pictures are drawn once the change is complete,
  // never now.
  if (kind != CommandId::Saved)
    for (CCartItem* page : pages) m_Document.NotifyPageEdited(page);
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
  if (!m_pBook) return false;
  const bool ok = undo ? command.Undo(*this) : command.Redo(*this);
  AC_LOG("m_Undo : %d / m_Redo : %d / nAction : %d / m_bGroupFirstItem : %d", int(m_UndoStack.UndoActions().size()),
         int(m_UndoStack.RedoActions().size()), int(command.Id()), int(command.GroupFirst()));
  if (!ok) return false;
  ApplyModifyFlag(command.Id() == CommandId::Saved ? 0 : 1);
  // Every step undone or redone changes its pages back or forth.
  for (CCartItem* page : command.ChangedPages()) m_Document.NotifyPageEdited(page);
  if (auto* photo = dynamic_cast<CImageObj*>(command.Object()); photo && !(photo->m_dwImageType & IMAGETYPE_NOT_PHOTO))
    m_pStepPhoto = photo;
  return true;
}

void EditorState::ShowStepPhoto() {
  CImageObj* photo = std::exchange(m_pStepPhoto, nullptr);
  if (!photo) return;
  // An object the step took off its page, or on a page the step took out of
  // the album, shows nothing.
  for (const auto& page : Pages())
    for (const auto& obj : page->m_ImageObjList)
      if (obj.get() == photo) {
        m_pHost->ShowPhotoValues(*photo);
        return;
      }
}

// ---- the steps ----------------------------------------------------------------------

void EditorState::Undo() {
  // A list holding only the saved marker has nothing to undo: the marker stays.
  if (m_pHost->IsTextEditorVisible() || !CanUndo()) return;
  ++m_nStepsUnderWay;
  m_pHost->SetUndoBusy(true);
  ReleaseSelect();
  CCartItem* last = nullptr;
  m_pStepPhoto = nullptr;
  m_UndoStack.Undo(*this, &last);
  if (last && last != m_pEditCartItem) OnUserSelectPage(last);  // a removed page is refused there
  ShowStepPhoto();
  m_pHost->Invalidate();
  UpdateUndoRedoButton();
  m_pHost->SetUndoBusy(false);
  EndStep();
}

void EditorState::Redo() {
  if (m_pHost->IsTextEditorVisible() || !CanRedo()) return;
  ++m_nStepsUnderWay;
  m_pHost->SetUndoBusy(true);
  ReleaseSelect();
  CCartItem* last = nullptr;
  CommandId lastKind = CommandId::Saved;
  m_pStepPhoto = nullptr;
  m_UndoStack.Redo(*this, &last, &lastKind);
  if (last && last != m_pEditCartItem && lastKind != CommandId::InsertPage) OnUserSelectPage(last);
  ShowStepPhoto();
  m_pHost->Invalidate();
  UpdateUndoRedoButton();
  m_pHost->SetUndoBusy(false);
  EndStep();
}

}  // namespace ac
