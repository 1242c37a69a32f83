/*
 * Moves recorded actions between an undo and a redo list, both with their next action at the
 * front. Push adds to the undo list; Undo and Redo pop from one front, have the applier act, and
 * push onto the other front. Each move therefore reverses a group: its first action lies nearest
 * the tail in the undo list and nearest the head in the redo list. A group's first action must be
 * pushed before the rest of it, since group ends are found from that flag alone.
 */
#include "editor/Undo.h"

#include "model/page/CartItem.h"
#include "platform/Log.h"

#include <algorithm>

namespace ac {

// Defined here because destroying the unique_ptr members needs the complete object and page types,
// which the header only declares.
UndoAction::UndoAction() = default;
UndoAction::~UndoAction() = default;

bool IsCountableAction(int nAction) {
  return nAction != ACTION_TEXT && nAction != ACTION_SAVED && nAction != ACTION_ZORDER;
}

// The order of the tests matters: a QR code is also an image, so it is picked out before the plain
// picture, and the background flag is tested before the general image case.
std::unique_ptr<CObjControl> CopyObjectState(const CObjControl& obj) {
  std::unique_ptr<CObjControl> copy;
  if (obj.m_nObjKind == OBJKIND_TEXT) {
    copy = std::make_unique<CTextObj>();
  } else if (obj.m_nObjKind == OBJKIND_IMAGE && (obj.m_dwImageType & IMAGETYPE_QRCODE)) {
    copy = std::make_unique<CQRCodeObj>();
  } else if (obj.m_dwImageType & IMAGETYPE_BACKGROUND) {  // a page's background, of no list
    auto image = std::make_unique<CImageObj>();
    image->m_crColor = RGBRef(255, 255, 255);
    image->m_dwDrawType = DRAWTYPE_STRETCH;
    copy = std::move(image);
  } else if (obj.m_nObjKind == OBJKIND_IMAGE) {
    copy = std::make_unique<CImageObj>();
  } else {
    return nullptr;
  }
  CObjControl::Copy(&obj, copy.get(), true);
  return copy;
}

UndoStack::~UndoStack() { Clear(); }

// Only a group's first action decides: a group opening with a text edit is not counted, whatever
// follows in it.
int UndoStack::CountableGroups(const UndoList& list) {
  return int(std::count_if(list.begin(), list.end(), [](const auto& a) {
    return a->bGroupFirstItem && IsCountableAction(a->nAction);
  }));
}

int UndoStack::Groups(const UndoList& list) {
  return int(std::count_if(list.begin(), list.end(), [](const auto& a) { return a->bGroupFirstItem; }));
}

bool UndoStack::HasUndoableGroup(const UndoList& list) {
  return std::any_of(list.begin(), list.end(),
                     [](const auto& a) { return a->bGroupFirstItem && a->nAction != ACTION_SAVED; });
}

void UndoStack::RemoveActionGroup(UndoList& list, bool undoOrder) {
  if (list.empty()) {
    AC_LOG("No Remove Data");
    return;
  }
  while (!list.empty()) {
    const bool wasFirst = list.back()->bGroupFirstItem;
    list.pop_back();  // frees what the action holds
    if (list.empty()) break;
    // In undo order a tail of b3 b2 b1 (b1 first) is used up once the new tail is the next group's
    // first action; in redo order the tail reads b1 b2 b3, so the group ends when b1 itself has
    // been popped.
    if (undoOrder ? list.back()->bGroupFirstItem : wasFirst) break;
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
  auto it = std::find_if(list.begin(), list.end(), [](const auto& a) { return a->nAction == ACTION_SAVED; });
  if (it != list.end()) list.erase(it);
}

void UndoStack::Push(std::unique_ptr<UndoAction> action) {
  if (!action) return;
  const bool marker = action->nAction == ACTION_SAVED;
  if (marker) {
    RemoveFirstMarker(m_Undo);
    RemoveFirstMarker(m_Redo);
  }
  m_Undo.push_front(std::move(action));
  Trim(m_Undo, true);
  // A marker records no change to the album, so what was undone can still be redone after it.
  if (!marker) RemoveAllAction(m_Redo);
}

bool UndoStack::Undo(IUndoApplier& applier, CCartItem** lastPage, int* lastAction) {
  if (m_Undo.empty()) return false;
  std::unique_ptr<UndoAction> action = std::move(m_Undo.front());
  m_Undo.pop_front();
  bool atMarker = false;
  bool any = false;
  while (action) {
    // Both values are read now because the action has been moved into the redo list by the time
    // they are needed below.
    const int kind = action->nAction;
    const bool first = action->bGroupFirstItem;
    const bool ok = applier.ApplyAction(*action, true);
    if (lastPage) *lastPage = action->pCartItem;
    if (lastAction) *lastAction = action->nAction;
    if (!ok) {
      // The failed action returns to the head, while actions of the group already applied stay in
      // the redo list; the result is then still true.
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
    std::unique_ptr<UndoAction> next;
    if (!m_Undo.empty()) {
      next = std::move(m_Undo.front());
      m_Undo.pop_front();
    }
    // A marker that was at the head when the step began does not end it: with M, a2, a1 (a1
    // first), M moves to the redo list and a2 and a1 are undone in the same step.
    if (next && kind != ACTION_SAVED) {
      if (next->nAction == ACTION_SAVED) {
        atMarker = true;
      } else if (first) {
        m_Undo.push_front(std::move(next));
        break;
      }
    }
    action = std::move(next);
  }
  return any;
}

bool UndoStack::Redo(IUndoApplier& applier, CCartItem** lastPage, int* lastAction) {
  if (m_Redo.empty()) return false;
  std::unique_ptr<UndoAction> action = std::move(m_Redo.front());
  m_Redo.pop_front();
  bool any = false;
  while (action) {
    const bool ok = applier.ApplyAction(*action, false);
    if (lastPage) *lastPage = action->pCartItem;
    if (lastAction) *lastAction = action->nAction;
    if (!ok) {
      m_Redo.push_front(std::move(action));
      break;
    }
    any = true;
    m_Undo.push_front(std::move(action));
    Trim(m_Undo, true);
    if (m_Redo.empty()) break;
    std::unique_ptr<UndoAction> next = std::move(m_Redo.front());
    m_Redo.pop_front();
    // A marker right behind the redone group is carried along, so it returns to the undo list in
    // its old place between the groups.
    if (next->nAction != ACTION_SAVED && next->bGroupFirstItem) {
      m_Redo.push_front(std::move(next));
      break;
    }
    action = std::move(next);
  }
  return any;
}

}  // namespace ac
