/*
 * Answers the photo list's questions from the editor state and hands photos on to the placer,
 * keeping nothing of its own. Page points are resolved to an empty frame anew on each call.
 */
#include "keepsake/EditorPhotoPort.h"

namespace ac {

namespace {
POINT ToPoint(QPoint p) { return POINT{p.x(), p.y()}; }
}  // namespace

QRect EditorPhotoPort::PageFrame() const {
  const RECT& f = m_editor.Frame();
  return QRect(f.left, f.top, f.right - f.left, f.bottom - f.top);
}

bool EditorPhotoPort::HasEmptySlotAt(QPoint pagePoint) const {
  return m_placer.GetEmptyImageSlot(ToPoint(pagePoint)) != nullptr;
}

// emptySlots is passed on only when counting for the whole page; with slotTarget it is left
// untouched.
int EditorPhotoPort::EnableImageCount(bool slotTarget, QPoint pagePoint, int* emptySlots) const {
  if (slotTarget) return m_placer.GetEnableImageCnt(nullptr, m_placer.GetEmptyImageSlot(ToPoint(pagePoint)), nullptr);
  return m_placer.GetEnableImageCnt(m_editor.EditCartItem(), nullptr, emptySlots);
}

void EditorPhotoPort::AddPhoto(QPoint dropPoint, const CPhotoItem& item, bool several, bool firstPhoto, bool noPoint) {
  const POINT point = ToPoint(dropPoint);
  // QPoint::isNull() means (0, 0), so that point is passed as null too, but with the last argument
  // 0 rather than 1.
  const bool withPoint = !noPoint && !dropPoint.isNull();
  m_placer.AddPhoto(withPoint ? &point : nullptr, item, several ? 1 : 0, firstPhoto, noPoint ? 1 : 0);
}

void EditorPhotoPort::PhotoSelect(QPoint pagePoint, const std::vector<CIMAGE_INFO>& records) {
  m_placer.PhotoSelect(m_placer.GetEmptyImageSlot(ToPoint(pagePoint)), &records);
}

}  // namespace ac
