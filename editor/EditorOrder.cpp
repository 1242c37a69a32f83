// The drawing-order commands of clip art, the first empty photo frame and the
// QR tool window that follows the selection.
#include "editor/EditorState.h"

#include "editor/EditCommandIds.h"
#include "platform/Log.h"

#include <algorithm>
#include <iterator>

namespace ac {

// The selected object goes before the right-click target. Returns 1 only when the clip art really
// moved; a non-clip-art object, one outside this page's list or an unknown command gives 0.
int EditorState::ChangeDrawingOrder(int command) {
  CObjControl* obj = m_pEditLayout ? static_cast<CObjControl*>(m_pEditLayout) : m_pTargetObject;
  if (!obj || !m_pEditCartItem) return 0;
  if (obj->m_nObjKind != OBJKIND_IMAGE || !(obj->m_dwImageType & IMAGETYPE_CLIPART)) return 0;
  ImageObjList& list = m_pEditCartItem->m_ClipArtList;
  auto it = std::find_if(list.begin(), list.end(), [obj](const auto& p) { return p.get() == obj; });
  if (it == list.end()) return 0;
  const std::ptrdiff_t from = it - list.begin();
  const std::ptrdiff_t last = std::ptrdiff_t(list.size()) - 1;
  std::ptrdiff_t to = from;
  switch (command) {
    case kCmdBringToFront: to = last; break;
    case kCmdSendToBack: to = 0; break;
    // Clamped at both ends, so an object already there keeps to == from and records no step.
    case kCmdBringForward: to = std::min(from + 1, last); break;
    case kCmdSendBackward: to = std::max<std::ptrdiff_t>(from - 1, 0); break;
    default: return 0;
  }
  int changed = 0;
  if (to != from) {
    // The change is recorded so that it can be undone and is never lost at close.
    CommandRequest action;
    action.id = CommandId::ZOrder;
    action.pPage = m_pEditCartItem;
    action.pObj = obj;
    // The neighbour below is read before the erase shifts the list; null means the object was at
    // the bottom.
    action.pPrev = from == 0 ? nullptr : list[std::size_t(from - 1)].get();
    action.bGroupFirst = true;
    auto moved = std::move(*it);
    list.erase(it);
    // The index is the final position, valid although the list is one shorter: in [a, b, c],
    // moving b from 1 to 2 leaves [a, c], then gives [a, c, b].
    list.insert(list.begin() + to, std::move(moved));
    AddAction(std::move(action));
    changed = 1;
  }
  ReleaseSelect();
  m_pHost->Invalidate();
  return changed;
}

void EditorState::ShowQRCodeTool(int show) {
  const bool withObject = show == 5 && m_pEditLayout;
  const QString url = withObject ? m_pEditLayout->m_strURL : QString();
  RECT client{};
  if (m_pEditLayout) {
    const RECT& f = m_pEditLayout->m_rtLayout;
    // Page coordinates are scaled, truncated, then offset by the frame: left 41 at zoom 0.5 in a
    // frame at 100 gives 120.
    client = RECT{m_rtFrame.left + int(float(f.left) * m_fZoom), m_rtFrame.top + int(float(f.top) * m_fZoom),
                  m_rtFrame.left + int(float(f.right) * m_fZoom), m_rtFrame.top + int(float(f.bottom) * m_fZoom)};
  }
  m_pHost->ShowQRCodeTool(show, url, withObject, client);
}

}  // namespace ac
