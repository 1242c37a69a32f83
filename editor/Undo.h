#pragma once
// The editor's undo and redo lists. Every change the user makes is recorded
// as one or more actions; the actions of one user step form a group that is
// undone and redone as one. A state action keeps a copy of the object's
// record from before the change, and applying it exchanges the two records,
// so one action serves both directions. Add and remove actions, page actions
// and drawing-order actions alternate between their two states each time
// they are applied.
//
// Ownership: an action owns its saved copy or the object it holds off the
// page (std::unique_ptr), and a deleted page while the page is out of the
// album. Objects and pages in the album are owned by the album; the action
// only points at them.
//
// Limits: at most kUndoGroupLimit countable groups stay in each list (text
// edits, the saved marker and drawing-order groups do not count); all groups
// together stay below kUndoTotalGroupLimit, so uncounted groups cannot grow
// without bound either.
//
// The lists know nothing of pages: applying an action is the editor's
// (IUndoApplier), which the engine calls in the designed order.
#include "model/page/PageEditor.h"

#include <cstddef>
#include <deque>
#include <memory>

class CCartItem;
class CObjControl;

namespace ac {

inline constexpr int kUndoGroupLimit = 10;
inline constexpr int kUndoTotalGroupLimit = 100;

// One recorded change as the lists keep it.
struct UndoAction {
  UndoAction();
  ~UndoAction();
  UndoAction(const UndoAction&) = delete;
  UndoAction& operator=(const UndoAction&) = delete;

  int nIndex = -1;                  // page kinds: the page's thumbnail index when recorded
  int nAction = 0;                  // ACTION_...; a page action changes to its opposite when applied
  CCartItem* pCartItem = nullptr;   // the page the action concerns
  CObjControl* pObjectSrc = nullptr;  // the live object on the page; ACTION_ZORDER: the former predecessor
  std::unique_ptr<CObjControl> pObjectData;  // the saved record, or the object held off the page
  CObjControl* pZOrderObject = nullptr;      // ACTION_ZORDER: the object moved (the page owns it)
  std::unique_ptr<CCartItem> pHeldPage;      // page kinds: the page while it is out of the album
  bool bGroupFirstItem = false;
};

// A group is countable when its first action is not a text edit, the saved
// marker or a drawing-order change.
bool IsCountableAction(int nAction);

// A copy of the object's record in a new object of the same kind (QR code,
// background, picture or text); bitmaps and picture files are not copied.
// Null for an object of no page kind.
std::unique_ptr<CObjControl> CopyObjectState(const CObjControl& obj);

// What applying an action needs of the editor.
class IUndoApplier {
public:
  virtual ~IUndoApplier() = default;
  // Applies one action (undo true when undoing); true on success.
  virtual bool ApplyAction(UndoAction& action, bool undo) = 0;
};

using UndoList = std::deque<std::unique_ptr<UndoAction>>;  // front is the head: the newest action

class UndoStack {
public:
  UndoStack() = default;
  ~UndoStack();
  UndoStack(const UndoStack&) = delete;
  UndoStack& operator=(const UndoStack&) = delete;

  // Puts a new action at the head of the undo list. A saved marker replaces
  // any older marker in both lists and keeps the redo list; every other
  // action empties the redo list. The undo list is then trimmed to its limits.
  void Push(std::unique_ptr<UndoAction> action);

  // One undo step: the head group of the undo list, stopping at the saved
  // marker (which is applied, so the album shows as unmodified). The last
  // action handled is returned through lastPage (null when nothing ran).
  // False when nothing could be undone.
  bool Undo(IUndoApplier& applier, CCartItem** lastPage = nullptr, int* lastAction = nullptr);
  bool Redo(IUndoApplier& applier, CCartItem** lastPage = nullptr, int* lastAction = nullptr);

  // Whether the list holds a group other than the saved marker (the tool
  // bar's Undo and Redo buttons).
  bool CanUndo() const { return HasUndoableGroup(m_Undo); }
  bool CanRedo() const { return HasUndoableGroup(m_Redo); }

  // Discards the oldest group (undoOrder: the undo list's order, the group's
  // first action nearest the tail; else the redo list's order).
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
