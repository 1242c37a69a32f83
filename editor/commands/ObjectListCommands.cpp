/*
 * Undo and redo for objects entering, leaving or changing place on a page. Both commands use one
 * step for both directions: each step records what the opposite step needs, so steps must
 * alternate on the page state the previous one left. ObjectListCommand passes ownership of the
 * object back and forth, while DrawingOrderCommand only points to an object the page owns.
 */
#include "editor/commands/ObjectListCommands.h"

#include "editor/commands/StateCommands.h"
#include "model/page/CartItem.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace ac {

ObjectListCommand::ObjectListCommand(CommandId id, CCartItem* page, CObjControl* added)
    : UndoCommand(id, page), m_pOnPage(added) {}

ObjectListCommand::ObjectListCommand(CommandId id, CCartItem* page, std::unique_ptr<CObjControl> taken, int position)
    : UndoCommand(id, page), m_pHeld(std::move(taken)), m_position(position) {}

ObjectListCommand::~ObjectListCommand() = default;

bool ObjectListCommand::Toggle(const IUndoContext& context) {
  CCartItem* page = m_pPage;
  if (!page) return true;
  if (m_pOnPage) {
    // Read before the removal, after which the object has no place in the list.
    const int position = page->PositionOf(m_pOnPage);
    std::unique_ptr<CObjControl> taken;
    page->RemoveObject(m_pOnPage, &taken);
    if (!taken) return false;
    AC_LOG("action->m_pObjectSrc : 0x%08x", unsigned(reinterpret_cast<std::uintptr_t>(m_pOnPage)));
    m_pHeld = std::move(taken);
    m_position = position;
    m_pOnPage = nullptr;
    return true;
  }
  if (!m_pHeld) return false;
  AC_LOG("action->m_pObjectData : 0x%08x", unsigned(reinterpret_cast<std::uintptr_t>(m_pHeld.get())));
  CObjControl* added = page->AddObjectAt(std::move(m_pHeld), m_position);
  if (!added) return false;
  m_pOnPage = added;
  if (added->m_nObjKind == OBJKIND_IMAGE) ReloadPicture(context, dynamic_cast<CImageObj*>(added));
  return true;
}

namespace {

// Moves obj within list to stand after prev (at the head when prev is null or
// gone); the object it followed before goes to *before.
template <class List>
bool MoveAfter(List& list, CObjControl* obj, CObjControl* prev, CObjControl** before) {
  // Searched by address, since the list owns its objects through smart pointers.
  auto it = std::find_if(list.begin(), list.end(), [obj](const auto& p) { return p.get() == obj; });
  if (it == list.end()) return false;
  *before = it == list.begin() ? nullptr : std::prev(it)->get();
  auto moved = std::move(*it);
  list.erase(it);
  // Taken after the erase, which may invalidate earlier iterators depending on the container.
  auto at = list.begin();
  if (prev) {
    auto p = std::find_if(list.begin(), list.end(), [prev](const auto& q) { return q.get() == prev; });
    // A neighbour no longer in the list sends the object to the end; only a null one sends it to
    // the head.
    at = p == list.end() ? list.end() : std::next(p);
  }
  list.insert(at, std::move(moved));
  return true;
}

}  // namespace

bool DrawingOrderCommand::Step() {
  CCartItem* page = m_pPage;
  if (!page) return true;
  if (!m_pMoved) return false;
  CObjControl* before = nullptr;
  // Clip art and photos share one object kind and differ by this flag; each has its own list.
  const bool clipArt = m_pMoved->m_nObjKind == OBJKIND_IMAGE && (m_pMoved->m_dwImageType & IMAGETYPE_CLIPART);
  if (!MoveAfter(clipArt ? page->m_ClipArtList : page->m_ImageObjList, m_pMoved, m_pPrev, &before)) return false;
  // If C moved behind A in A B C, the list is A C B and m_pPrev is B. Undo puts C behind B again
  // and keeps A for the redo.
  m_pPrev = before;
  return true;
}

}  // namespace ac
