#pragma once
// The album editor as the selection panel's photo list sees it
// (ac::IPhotoPlacer): the page frame and zoom, the empty frame under a page
// point, the editor's limit for a drop, and the two ways photos arrive: one
// free picture per photo dropped on the page, or a list of chosen photos
// that fills the frame under the point and the free frames after it. No
// widgets: it works on the editor state and its photo placer.
#include "editor/PhotoSlots.h"
#include "photos/PhotoPlacing.h"

namespace ac {

class EditorPhotoPort : public IPhotoPlacer {
public:
  EditorPhotoPort(const EditorState& editor, PhotoPlacer& placer) : m_editor(editor), m_placer(placer) {}

  QRect PageFrame() const override;
  float Zoom() const override { return m_editor.GetZoom(); }
  bool HasEmptySlotAt(QPoint pagePoint) const override;
  int EnableImageCount(bool slotTarget, QPoint pagePoint, int* emptySlots) const override;
  // dropPoint in the editor window's client coordinates; (0, 0) or noPoint:
  // the last drop point. A run of several photos is placed by its top-left
  // corner, a single dropped photo centred on the point.
  void AddPhoto(QPoint dropPoint, const CPhotoItem& item, bool several, bool firstPhoto, bool noPoint) override;
  void PhotoSelect(QPoint pagePoint, const std::vector<CIMAGE_INFO>& records) override;

private:
  const EditorState& m_editor;
  PhotoPlacer& m_placer;
};

}  // namespace ac
