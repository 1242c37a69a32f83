#pragma once
// The album editor as photos arrive from outside it: the selection panel's
// photo list and the drops onto the page ask it where a point lands, how many
// photos it may still take, and hand it photos one free picture at a time or
// as a list that fills the frames. The session's placer (ac::PhotoPlacer,
// editor/PhotoSlots.h) implements it; this header brings in no editor state.
#include "services/image/ImageFile.h"
#include "services/image/PhotoItem.h"

#include <QPoint>
#include <QRect>
#include <vector>

namespace ac {

class IPhotoPlacer {
public:
  virtual ~IPhotoPlacer() = default;
  // The page frame in the editor window and the zoom.
  virtual QRect PageFrame() const = 0;
  virtual float Zoom() const = 0;
  // True when an empty photo slot lies under the page point.
  virtual bool HasEmptySlotAt(QPoint pagePoint) const = 0;
  // Photos the target may still take: the slot under the page point and the
  // free slots after it, or the current page (its empty slots go to *emptySlots).
  virtual int EnableImageCount(bool slotTarget, QPoint pagePoint, int* emptySlots) const = 0;
  // Adds one photo to the current page (the first of a run with firstPhoto).
  // dropPoint in the editor window's client coordinates; (0, 0) or noPoint:
  // the last drop point. A run of several photos is placed by its top-left
  // corner, a single dropped photo centred on the point.
  virtual void AddPhoto(QPoint dropPoint, const CPhotoItem& item, bool several, bool firstPhoto, bool noPoint) = 0;
  // Fills the slot under the page point and the free slots after it.
  virtual void PhotoSelect(QPoint pagePoint, const std::vector<CIMAGE_INFO>& records) = 0;
  // True when the current page takes no photo (the front cover of a leather
  // book), after the customer has been told so, once for the whole drop.
  virtual bool PageRefusesPhotos() = 0;
};

}  // namespace ac
