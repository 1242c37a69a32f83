#pragma once
// Photo slots and placing photos: how many photos can still be placed, the
// reading order of the empty frames, filling them from a list of chosen
// photos (adding spreads at the end of the book when there are too few),
// placing photos on the current page, new empty frames, free pictures at a
// drop point, and files dropped onto the editor. Works on the editor state;
// every change is recorded through its AddAction. No widgets.
#include "editor/EditorState.h"
#include "editor/PhotoPlacer.h"
#include "services/image/ImageFile.h"
#include "services/image/PhotoItem.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace ac {

// The point a WM_USER_ADD_PHOTO message carries: y << 16 | x, each half a
// signed 16-bit value; 0 is no point (the last drop point is used).
std::optional<POINT> UnpackDropPoint(std::uint32_t packed);

// Photo limits of a page: an inside cover takes 16, every other page 32.
int PagePhotoLimit(const CCartItem* page);

// Reading order of two photo objects on a spread whose centre line is at x =
// centre: the left half first, then top to bottom, then left to right. Objects
// with the same centre point keep the order the insertion rule gives
// (SortSlots).
bool SlotPrecedes(const CImageObj& a, const CImageObj& b, int centre);
// The empty frames of the page in reading order; with drop, only those that
// do not come before it.
std::vector<CImageObj*> SlotsInReadingOrder(const CCartItem& page, int centre, const CImageObj* drop = nullptr);

// The work copy's size limit for the open album: the cover without the
// spine plus the widest spine the book can get.
class EditorCopyLimits : public IPhotoCopyLimits {
public:
  explicit EditorCopyLimits(const EditorState& editor) : m_editor(editor) {}
  QSize CoverSizePixels() const override;
  int BookType() const override { return m_editor.BookType(); }
  uint32_t PageMax() const override { return m_editor.DefaultParam() ? m_editor.DefaultParam()->m_dwPageMax : 0; }
  int CoverType() const override { return m_editor.CoverType(); }

private:
  const EditorState& m_editor;
};

// What the photo picker is given and what it answers.
struct PickerRequest {
  int pageCapacity = 0;   // photos the current page still takes
  int pageSlots = 0;      // its empty frames
  bool pageLocked = false;  // the current page takes no photo (a leather cover)
  int bookCapacity = 0;   // photos the book takes from the drop frame on
  int lastSource = 0;     // 0 local folders, 1 the service's materials, 2 the shared album folder
  QString lastSharedFolder;
};
struct PickerResult {
  bool ok = false;
  int source = 0;
  bool materialsAllowed = true;  // false: a chosen source 1 is kept as 0
  QString sharedFolder;
  bool applyToPage = false;      // the picker's "this page only"
  std::vector<CIMAGE_INFO> photos;
};

// What placing needs from around the editor; every member may stay empty.
struct PlacementHooks {
  std::function<PickerResult(const PickerRequest&)> runPicker;  // the photo picker, modal
  std::function<void(int timerId)> showPhotoPanel;  // the selection panel's 100-ms timer (2, 4 or 3 by source)
  std::function<void()> saveTempData;                 // autosave of the work data
  std::function<void(const CImageObj&, int)> useCount;  // the selection panel's use count of a photo
  std::function<void(CCartItem*)> showPage;          // make a page current (WM_USER+62)
};

class PhotoPlacer : public IPhotoPlacer {
public:
  explicit PhotoPlacer(EditorState& editor) : m_editor(editor), m_limits(editor) {}

  // The editor as the selection panel's photo list and the picker see it.
  QRect PageFrame() const override;
  float Zoom() const override { return m_editor.GetZoom(); }
  bool HasEmptySlotAt(QPoint pagePoint) const override;
  int EnableImageCount(bool slotTarget, QPoint pagePoint, int* emptySlots) const override;
  void AddPhoto(QPoint dropPoint, const CPhotoItem& item, bool several, bool firstPhoto, bool noPoint) override;
  void PhotoSelect(QPoint pagePoint, const std::vector<CIMAGE_INFO>& records) override;
  bool PageRefusesPhotos() override;

  PlacementHooks hooks;
  QString imagesFolder;                       // the work folder's images folder (GetDataPath(2)/images when empty)
  const IPhotoCopyLimits* copyLimits = nullptr;  // the work copy's size limit (the album's when null)

  // The spread's centre line for the reading order (current page's spine).
  int CentreLine() const;
  // With a page: its photo limit less its photos (its empty frames go to
  // *frames; a leather cover's count none). Without: the empty frames from the
  // drop object on, on later pages and in the spreads that may still be added
  // (never those of a leather cover, whose frames take no photo).
  int GetEnableImageCnt(const CCartItem* page, const CImageObj* drop, int* frames) const;
  // Spreads the photos over the free frames from start on (spreads added as needed).
  void FillFreeFrames(const std::vector<CIMAGE_INFO>& list, CImageObj* start);
  // Puts the photos into the empty frames from page index startIndex on.
  void SetImagePath(const std::vector<CIMAGE_INFO>& list, int startIndex, int pageNumber, CImageObj* drop,
                    bool singlePage, bool groupFirst);
  // Places the photos on the current page only (frames first, then free pictures).
  void AddImagePath(const std::vector<CIMAGE_INFO>& list);
  // A list handed over (dropped files) is filled from drop on; without a
  // list the picker runs and its photos go to the page or the book.
  void PhotoSelect(CImageObj* drop, const std::vector<CIMAGE_INFO>* list);
  int LastSource() const { return m_nLastSource; }
  const QString& LastSharedFolder() const { return m_strLastSharedFolder; }
  // A new empty frame on the current page, cascading.
  void AddFrame();
  // A free picture of item at the client point (null: the last drop point).
  // Anchored (a and b both 0) it is centred on the point. 1 done, 0 refused.
  int AddPhoto(const POINT* clientPoint, const CPhotoItem& item, int a, bool groupFirst, int b);
  // The topmost empty frame of the current page whose drawn area (all of the
  // frame, turned with it) holds the page point, or null: where the photo
  // list's drop and files dropped from the desktop land.
  CImageObj* GetEmptyImageSlot(POINT pagePoint) const;
  // Files dropped onto the editor at the client point: filled from the empty
  // frame under it (selected, whatever was selected before), else from the
  // selected photo, else from the photo whose centre grip is under the
  // point, else from the current page's first empty frame.
  void DropFiles(const QStringList& files, std::optional<POINT> clientPoint);

  // The work copy of a file in the images folder, or nullopt (the copy showed its text).
  std::optional<QString> CopyToWork(const QString& source) const;
  POINT LastDropPoint() const { return m_ptDrop; }

private:
  // Whether the page's empty frames take photos: not an inside cover of a
  // book without a hard cover, not the front cover of a leather book.
  bool TakesPhotos(const CCartItem* page) const;
  // The page's empty frames in reading order from drop on; none on a leather cover.
  std::vector<CImageObj*> FreeFrames(const CCartItem& page, const CImageObj* drop) const;
  // The empty frames from drop on: the current page's and every later page's that takes photos.
  int FreeFramesFrom(const CImageObj* drop) const;
  // The drop object of files dropped at the client point: the empty frame
  // under it, else the selected photo, else the topmost photo whose centre
  // grip lies under it, or null.
  CImageObj* DropTargetAt(POINT clientPoint) const;
  // On the front cover of a leather book: text 435 told, in front, and true.
  bool RefusedOnLockedCover() const;
  void ReportFailures(int failed, const QString& text) const;
  void ReportLeftOver(const std::vector<CIMAGE_INFO>& list, std::size_t from) const;
  bool PlaceInto(CImageObj* obj, CCartItem* page, const CIMAGE_INFO& info, POINT* at, int anchor);
  // The work copy made for a photo that could not be placed goes: nothing
  // half made is left in the work folder.
  void DropUnplacedCopy(const CIMAGE_INFO& info) const;

  EditorState& m_editor;
  EditorCopyLimits m_limits;
  POINT m_ptDrop{0, 0};
  int m_nLastSource = 0;
  QString m_strLastSharedFolder;
  POINT m_ptNextFrame{0, 0};
  const CCartItem* m_pFramePage = nullptr;
};

}  // namespace ac
