#pragma once
// The editor's undo and redo lists. Every change the user makes is recorded
// as one or more commands; the commands of one user step form a group that
// is undone and redone as one (the first command of a group carries the
// group mark). New commands go to the head of the undo list.
//
// Limits: at most kUndoGroupLimit countable groups stay in each list (text
// changes, the saved marker and drawing-order groups do not count); all
// groups together stay below kUndoTotalGroupLimit, so uncounted groups cannot
// grow without bound either.
//
// Merging: an open step at the head (a gesture still running) takes over a
// new step of the same gesture (UndoCommand::MergeWith), so a slider drag or
// a held arrow key is one group.
//
// The lists know nothing of pages: applying a command, and what goes with it
// (the modified flag, the thumbnails), is the editor's (IUndoApplier), which
// the lists call in the order of the steps.
#include "editor/commands/UndoCommand.h"

#include <deque>
#include <memory>

class CCartItem;

namespace ac {

inline constexpr int kUndoGroupLimit = 10;
inline constexpr int kUndoTotalGroupLimit = 100;

// What applying a command needs of the editor.
class IUndoApplier {
public:
  virtual ~IUndoApplier() = default;
  // Applies one command (undo true when undoing); true on success.
  virtual bool ApplyCommand(UndoCommand& command, bool undo) = 0;
};

using UndoList = std::deque<std::unique_ptr<UndoCommand>>;  // front is the head: the newest command

class UndoStack {
public:
  UndoStack() = default;
  ~UndoStack();
  UndoStack(const UndoStack&) = delete;
  UndoStack& operator=(const UndoStack&) = delete;

  // Puts a new command at the head of the undo list. A saved marker replaces
  // any older marker in both lists and keeps the redo list; a step of an
  // open gesture at the head is merged into it; every other command empties
  // the redo list. The undo list is then trimmed to its limits. Returns
  // false when the command was merged (it is gone).
  bool Push(std::unique_ptr<UndoCommand> command);
  // The running gesture has ended: its step at the head takes no more steps.
  void EndGesture();

  // One undo step: the head group of the undo list, stopping at the saved
  // marker (which is applied, so the album shows as unmodified). The last
  // command handled goes out through lastPage and lastKind. False when
  // nothing could be undone.
  bool Undo(IUndoApplier& applier, CCartItem** lastPage = nullptr, CommandId* lastKind = nullptr);
  bool Redo(IUndoApplier& applier, CCartItem** lastPage = nullptr, CommandId* lastKind = nullptr);

  // Whether the list holds a group other than the saved marker (the tool
  // bar's Undo and Redo buttons).
  bool CanUndo() const { return HasUndoableGroup(m_Undo); }
  bool CanRedo() const { return HasUndoableGroup(m_Redo); }

  // Discards the oldest group (undoOrder: the undo list's order, the group's
  // first command nearest the tail; else the redo list's order).
  static void RemoveActionGroup(UndoList& list, bool undoOrder);
  static void RemoveAllAction(UndoList& list);
  void Clear();

  static int CountableGroups(const UndoList& list);
  static int Groups(const UndoList& list);
  static bool HasUndoableGroup(const UndoList& list);

  const UndoList& UndoActions() const { return m_Undo; }
  const UndoList& RedoActions() const { return m_Redo; }

private:
  static void Trim(UndoList& list, bool undoOrder);
  static void RemoveFirstMarker(UndoList& list);

  UndoList m_Undo;
  UndoList m_Redo;
};

}  // namespace ac
