/*
 * Steps travel between the fronts of two deques. Push adds to the undo front; Undo and Redo take a
 * command out, have the applier run it, then put it at the other front or, on failure, back where
 * it was. Each crossing reverses a group's order, which is why trimming must know which list it
 * has.
 */
#include "editor/commands/UndoStack.h"

#include "platform/Log.h"

#include <algorithm>

namespace ac {

UndoStack::~UndoStack() { Clear(); }

int UndoStack::CountableGroups(const UndoList& list) {
  return int(std::count_if(list.begin(), list.end(), [](const auto& a) {
    return a->GroupFirst() && IsCountable(a->Id());
  }));
}

int UndoStack::Groups(const UndoList& list) {
  return int(std::count_if(list.begin(), list.end(), [](const auto& a) { return a->GroupFirst(); }));
}

bool UndoStack::HasUndoableGroup(const UndoList& list) {
  return std::any_of(list.begin(), list.end(),
                     [](const auto& a) { return a->GroupFirst() && a->Id() != CommandId::Saved; });
}

// Undo list, front to back, B2 B1* A2 A1* (* = GroupFirst): A1 and A2 go, and B1 at the back stops
// the loop. The same groups undone stand as A1* A2 B1* B2: B2 goes, then B1, whose own mark ends
// it.
void UndoStack::RemoveActionGroup(UndoList& list, bool undoOrder) {
  if (list.empty()) {
    AC_LOG("No Remove Data");
    return;
  }
  while (!list.empty()) {
    const bool wasFirst = list.back()->GroupFirst();
    list.pop_back();  // frees what the action holds
    if (list.empty()) break;
    if (undoOrder ? list.back()->GroupFirst() : wasFirst) break;
  }
}

void UndoStack::RemoveAllAction(UndoList& list) {
  while (!list.empty()) list.pop_back();
}

void UndoStack::Clear() {
  RemoveAllAction(m_Undo);
  RemoveAllAction(m_Redo);
}

void UndoStack::Trim(UndoList& list, bool undoOrder) {
  // Each pass frees at least one action, so the loop ends.
  while (!list.empty() && (CountableGroups(list) > kUndoGroupLimit || Groups(list) > kUndoTotalGroupLimit))
    RemoveActionGroup(list, undoOrder);
}

void UndoStack::RemoveFirstMarker(UndoList& list) {
  auto it = std::find_if(list.begin(), list.end(), [](const auto& a) { return a->Id() == CommandId::Saved; });
  if (it != list.end()) list.erase(it);
}

bool UndoStack::Push(std::unique_ptr<UndoCommand> command) {
  if (!command) return false;
  const bool marker = command->Id() == CommandId::Saved;
  if (marker) {
    RemoveFirstMarker(m_Undo);
    // Runs before the push below, so the new marker is not the one erased.
    RemoveFirstMarker(m_Redo);
  } else if (!m_Undo.empty() && command->GroupFirst() && m_Undo.front()->GroupFirst() &&
             m_Undo.front()->MergeWith(*command)) {
    // The merged step changed the head command, so the redo steps no longer follow from it. The
    // new command is freed on return.
    RemoveAllAction(m_Redo);
    return false;
  }
  m_Undo.push_front(std::move(command));
  Trim(m_Undo, true);
  if (!marker) RemoveAllAction(m_Redo);
  return true;
}

void UndoStack::EndGesture() {
  if (!m_Undo.empty()) m_Undo.front()->CloseGesture();
}

bool UndoStack::Undo(IUndoApplier& applier, CCartItem** lastPage, CommandId* lastKind) {
  if (m_Undo.empty()) return false;
  std::unique_ptr<UndoCommand> action = std::move(m_Undo.front());
  m_Undo.pop_front();
  bool atMarker = false;
  bool any = false;
  while (action) {
    // Closed here so that, once back at the undo head, it takes in no later step.
    action->CloseGesture();
    // Both are needed after the action has been moved into m_Redo.
    const CommandId kind = action->Id();
    const bool first = action->GroupFirst();
    const bool ok = applier.ApplyCommand(*action, true);
    if (lastPage) *lastPage = action->Page();
    if (lastKind) *lastKind = action->Id();
    if (!ok) {
      m_Undo.push_front(std::move(action));
      break;
    }
    any = true;
    if (atMarker) {  // the saved marker stays where it is: this is the saved state
      m_Undo.push_front(std::move(action));
      break;
    }
    m_Redo.push_front(std::move(action));
    Trim(m_Redo, false);
    std::unique_ptr<UndoCommand> next;
    if (!m_Undo.empty()) {
      next = std::move(m_Undo.front());
      m_Undo.pop_front();
    }
    // A marker at the head does not end the step: with S B1* A1*, S and B1 go to redo and A1 is
    // put back. With B1* S A1*, B1 goes to redo, S is applied and stays.
    if (next && kind != CommandId::Saved) {
      if (next->Id() == CommandId::Saved) {
        atMarker = true;
      } else if (first) {
        m_Undo.push_front(std::move(next));
        break;
      }
    }
    action = std::move(next);
  }
  // True even if a later command failed; those already applied stay in m_Redo.
  return any;
}

bool UndoStack::Redo(IUndoApplier& applier, CCartItem** lastPage, CommandId* lastKind) {
  if (m_Redo.empty()) return false;
  std::unique_ptr<UndoCommand> action = std::move(m_Redo.front());
  m_Redo.pop_front();
  bool any = false;
  while (action) {
    const bool ok = applier.ApplyCommand(*action, false);
    if (lastPage) *lastPage = action->Page();
    if (lastKind) *lastKind = action->Id();
    if (!ok) {
      m_Redo.push_front(std::move(action));
      break;
    }
    any = true;
    m_Undo.push_front(std::move(action));
    Trim(m_Undo, true);
    if (m_Redo.empty()) break;
    std::unique_ptr<UndoCommand> next = std::move(m_Redo.front());
    m_Redo.pop_front();
    // A marker behind the group is carried along in the same step.
    if (next->Id() != CommandId::Saved && next->GroupFirst()) {
      m_Redo.push_front(std::move(next));
      break;
    }
    action = std::move(next);
  }
  return any;
}

}  // namespace ac
