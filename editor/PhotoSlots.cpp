/*
 * Puts photos into the album's empty frames, adds spreads for those that find none, and places
 * free pictures and new frames on the current page. FillFreeFrames counts the frames from a start
 * object on, inserts spreads and hands the list to SetImagePath, while AddImagePath and AddPhoto
 * stay on the current page. They all load through PlaceInto and record a photo only after its load
 * succeeded, with a copy of the empty frame as the undo state. An object with an empty path is a
 * slot, and SlotsInReadingOrder settles the order in which slots are filled.
 */
#include "editor/PhotoSlots.h"

#include "editor/Recording.h"
#include "model/graphics/DrawUtil.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "platform/SafePath.h"
#include "services/catalog/BookGeometry.h"
#include "services/core/DataPath.h"
#include "services/core/Settings.h"
#include "services/core/StringTable.h"
#include "services/image/ImageFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace ac {

namespace {

// The fifth and later failures are counted in the message but not named; kDots then follows the
// names.
constexpr int kMaxFailureNames = 4;
constexpr int kMaxLeftOverNames = 5;
const char* const kDots = "\t\t.\n\t\t.\n\t\t.\n";

bool IsInsideCover(const CCartItem* page) {
  return page && (page->m_PageType == PAGETYPE_INSIDE_FRONT || page->m_PageType == PAGETYPE_INSIDE_BACK);
}

POINT CentreOf(const RECT& rc) { return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}; }

// Only the path decides. A photo whose picture is not in memory keeps its path and so still counts
// as a photo, not as a free slot.
bool IsSlot(const CImageObj& obj) { return obj.m_strPath.isEmpty(); }

// Where a new slot goes among frames already in reading order.
void InsertInReadingOrder(std::vector<CImageObj*>& ordered, CImageObj* obj, int centre) {
  // Scans for the first frame that obj has to stand before; when there is none, at ends up at the
  // end and obj is appended.
  auto at = ordered.begin();
  for (; at != ordered.end(); ++at) {
    const CImageObj& e = **at;
    if (SlotPrecedes(*obj, e, centre)) break;
    if (SlotPrecedes(e, *obj, centre)) continue;
    // The same centre point.
    if (e.m_rtLayout.top < obj->m_rtImage.top) continue;  // right after a frame lying above
    // Of two frames with the same centre and top but different left edges, the new one goes first.
    // Other ties run on, so identical frames keep the order of the page's list.
    if (e.m_rtLayout.top == obj->m_rtLayout.top && e.m_rtLayout.left != obj->m_rtLayout.left) break;
  }
  ordered.insert(at, obj);
}

// The name the customer knows a photo by: its own file's (a work copy's
// name is the program's).
QString CustomerNameOf(const CIMAGE_INFO& info) {
  return leafOf(info.m_strSrcPath.isEmpty() ? info.m_strDstPath : info.m_strSrcPath);
}

std::uint32_t ImageTypeOf(const CIMAGE_INFO& info) {
  // The record's other flag bits are dropped, and a record with none of the three kinds counts as
  // IMAGETYPE_PHOTO.
  const std::uint32_t type = info.m_dwFlags & (IMAGETYPE_PHOTO | IMAGETYPE_SERVER | IMAGETYPE_SHARED);
  return type ? type : IMAGETYPE_PHOTO;
}

}  // namespace

// Only a hard cover has a size of its own here; the other cover types use the book's page size.
QSize EditorCopyLimits::CoverSizePixels() const {
  const BookSize& size = m_editor.BookSizes();
  return m_editor.CoverType() == kCoverHard ? QSize(size.nCoverWidth, size.nCoverHeight)
                                            : QSize(size.nBookWidth, size.nBookHeight);
}

// The low half is x and the high half y, both signed: 0x0014FFF6 gives x = -10, y = 20. Zero means
// no point, so the point (0, 0) cannot be passed this way.
std::optional<POINT> UnpackDropPoint(std::uint32_t packed) {
  if (packed == 0) return std::nullopt;
  return POINT{std::int16_t(packed & 0xFFFF), std::int16_t(packed >> 16)};
}

// Inside covers get half the limit, as AddFrame puts frames on only one half of them.
int PagePhotoLimit(const CCartItem* page) { return IsInsideCover(page) ? 16 : 32; }

// The left page comes before the right, then top before bottom, then left before right. With
// centre 500, a frame centred at (400, 300) precedes one at (600, 100) although it lies lower.
// Frames with equal centres precede neither way; InsertInReadingOrder settles those.
bool SlotPrecedes(const CImageObj& a, const CImageObj& b, int centre) {
  const POINT ca = CentreOf(a.m_rtLayout), cb = CentreOf(b.m_rtLayout);
  const bool leftA = ca.x <= centre, leftB = cb.x <= centre;
  if (leftA != leftB) return leftA;
  if (ca.y != cb.y) return ca.y < cb.y;
  return ca.x < cb.x;
}

std::vector<CImageObj*> SlotsInReadingOrder(const CCartItem& page, int centre, const CImageObj* drop) {
  std::vector<CImageObj*> ordered;
  for (const auto& obj : page.m_ImageObjList) {
    if (!obj || !IsSlot(*obj)) continue;
    // Slots ahead of drop are left out. A drop that already holds a photo is no slot itself and
    // serves only as the position to start from.
    if (drop && obj.get() != drop && SlotPrecedes(*obj, *drop, centre)) continue;
    InsertInReadingOrder(ordered, obj.get(), centre);
  }
  return ordered;
}

int PhotoPlacer::CentreLine() const {
  const int spine = m_editor.EditCartItem() ? m_editor.EditCartItem()->m_nSpineWidthEdit : 0;
  // The inner edge of the left page: a frame 1040 wide with a spine of 40 gives 500.
  return (m_editor.Frame().Width() - spine) / 2;
}

// Inside covers take photos only in a hard cover book, and a locked cover never does.
bool PhotoPlacer::TakesPhotos(const CCartItem* page) const {
  return page && !(IsInsideCover(page) && m_editor.CoverType() != kCoverHard) && !m_editor.IsLockedCover(page);
}

std::vector<CImageObj*> PhotoPlacer::FreeFrames(const CCartItem& page, const CImageObj* drop) const {
  if (m_editor.IsLockedCover(&page)) return {};
  return SlotsInReadingOrder(page, CentreLine(), drop);
}

// Counts the current page from drop on, then every slot of the later pages that take photos; drop
// has no bearing on those.
int PhotoPlacer::FreeFramesFrom(const CImageObj* drop) const {
  const CCartItem* current = m_editor.EditCartItem();
  int free = current ? int(FreeFrames(*current, drop).size()) : 0;
  const int from = m_editor.IndexOf(current);
  const auto& pages = m_editor.Pages();
  // Without a current page from is -1 and i would start at page 0; the test on from keeps the loop
  // from running at all.
  for (std::size_t i = std::size_t(from + 1); from >= 0 && i < pages.size(); ++i) {
    const CCartItem* p = pages[i].get();
    if (!TakesPhotos(p)) continue;
    for (const auto& obj : p->m_ImageObjList)
      if (obj && IsSlot(*obj)) ++free;
  }
  return free;
}

bool PhotoPlacer::RefusedOnLockedCover() const { return m_editor.RefuseLockedCover(m_editor.EditCartItem()); }

// Answers two questions. With a page: how many more photos its limit allows, empty slots not being
// subtracted, so 5 photos and 3 slots on a spread give 27. Without one: how many photos the book
// can take from drop on, pages still to be added included.
int PhotoPlacer::GetEnableImageCnt(const CCartItem* page, const CImageObj* drop, int* frames) const {
  AC_LOG("CoverType : %d", m_editor.CoverType());
  if (page) {
    // The frames of a leather cover take no photo: none is offered there.
    const bool locked = m_editor.IsLockedCover(page);
    int photos = 0;
    for (const auto& obj : page->m_ImageObjList) {
      if (!obj) continue;
      if (IsSlot(*obj)) {
        // Adds to the caller's count without resetting it, so the caller has to start it at a
        // known value.
        if (frames && !locked) ++*frames;
      } else {
        ++photos;
      }
    }
    return PagePhotoLimit(page) - photos;
  }
  const CCartItem* current = m_editor.EditCartItem();
  // From the inside back cover neither other pages nor added spreads are counted, only its own
  // frames.
  if (current && current->m_PageType == PAGETYPE_INSIDE_BACK) return int(FreeFrames(*current, drop).size());
  const int free = FreeFramesFrom(drop);
  if (m_editor.RunType() & kRunTypePcid) return free;
  const int pageMax = m_editor.DefaultParam() ? int(m_editor.DefaultParam()->m_dwPageMax) : 0;
  const int count = m_editor.GetPageCount();
  // Each page that may still be added counts for one photo: 3 free frames, 20 pages and a maximum
  // of 30 give 13. FillFreeFrames reckons alike, with two photos for a spread.
  return count < pageMax ? free + (pageMax - count) : free;
}

void PhotoPlacer::FillFreeFrames(const std::vector<CIMAGE_INFO>& list, CImageObj* start) {
  if (!m_editor.DefaultParam() || list.empty()) return;
  const int coverType = m_editor.CoverType();
  // 2. The free frames from the start frame on (none on a leather cover,
  // where a new leather book starts: its photos go to pages that print).
  const int free = FreeFramesFrom(start);
  CCartItem* current = m_editor.EditCartItem();
  const int from = m_editor.IndexOf(current);
  // 3.-5. Spreads for the photos that find no frame.
  bool noAdd = false;
  int added = 0;
  bool groupFirst = true;
  if (m_editor.RunType() & kRunTypePcid) {
    // Goes to SetImagePath as singlePage: in this run type no spreads are added, and without a
    // hard cover only the current page is filled.
    noAdd = coverType != kCoverHard;
  } else if (int(list.size()) > free) {
    int missing = int(list.size()) - free;
    // Two photos are reckoned to a spread, rounded up: 5 missing photos ask for 3 spreads.
    int spreads = (missing + 1) / 2;
    const int pageMax = int(m_editor.DefaultParam()->m_dwPageMax);
    const int count = m_editor.GetPageCount();
    // With 26 pages and a maximum of 30, those 3 spreads would make 32, so 2 remain. The lower
    // bound of 0 covers a book already over its maximum.
    if (count + 2 * spreads > pageMax) spreads = std::max(0, (pageMax - count) / 2);
    for (int k = 0; k < spreads && missing > 0; ++k) {
      CCartItem* last = m_editor.GetLastPage();
      CCartItem* page = last ? m_editor.AddPageInsertAfter(last) : nullptr;
      if (!page) break;
      // A new spread keeps only the frames its photos fill (the last in
      // reading order go): placing never leaves an empty frame behind.
      const std::vector<CImageObj*> frames = SlotsInReadingOrder(*page, CentreLine());
      // The loop condition keeps missing above 0, so the cast cannot wrap. With 3 photos left and
      // 4 frames, frames[3] is removed; missing then falls to -1 and ends the loop.
      for (std::size_t f = std::size_t(missing); f < frames.size(); ++f) page->RemoveObject(frames[f]);
      missing -= int(frames.size());
      CommandRequest request;
      request.id = CommandId::InsertPage;
      request.pPage = page;
      request.bGroupFirst = groupFirst;
      groupFirst = false;
      // Recorded once the surplus frames are gone, so the action refers to the page as it will be
      // filled. Only the first spread opens the undo group.
      m_editor.AddAction(std::move(request));
      ++added;
    }
    if (added > 0) {
      if (coverType != kCoverLeather && current && current->m_PageType == PAGETYPE_FRONT_COVER)
        m_editor.UpdateFrameRect();
      // The page count has changed, so the spine width is worked out again, and marked as changed
      // only when ResetSpineWidth reports it.
      if (!m_editor.Pages().empty() &&
          m_editor.ResetSpineWidth(-1, m_editor.Pages().front().get(), true))
        m_editor.SetSpineChanged(1);
      m_editor.Host()->UpdatePageInfo();
    }
  }
  // 6. Placing joins the spreads' undo group.
  int spreadIndex = 0;
  // Counts the spreads before the current page; SetImagePath takes the result as its starting page
  // number.
  for (int i = 0; i < from; ++i)
    if (m_editor.Pages()[std::size_t(i)] && m_editor.Pages()[std::size_t(i)]->m_PageType == PAGETYPE_SPREAD)
      ++spreadIndex;
  // With spreads added, their first action has already opened the undo group, so placing must not
  // open another.
  SetImagePath(list, from, spreadIndex, start, noAdd, added == 0);
  // 7.
  if (hooks.saveTempData) hooks.saveTempData();
  m_editor.SetModifyFlag(1);
}

// Loads one record's picture into obj. A null at stands for a frame that already has its place;
// for a free picture it is the placement point, which the load moves on. On failure the old
// m_strFilePath is put back and the work copy may be removed.
bool PhotoPlacer::PlaceInto(CImageObj* obj, CCartItem* page, const CIMAGE_INFO& info, POINT* at, int anchor) {
  const RECT& frame = m_editor.Frame();
  // A free picture moves the point on, so that the next one does not cover it.
  // A picture that cannot be read is told by the placing road, once (203).
  int failure = 0;
  // What the load tells of the picture (one cut short) names the customer's
  // own file, never its work copy.
  const QString before = obj->m_strFilePath;
  obj->m_strFilePath = info.m_strSrcPath;
  if (obj->SetBitmap(&m_editor, m_editor.BookType(), m_editor.CoverType(), info.m_strDstPath, frame.Width(), frame.Height(), at,
                     0, 1, page->m_PageType, anchor, &failure) != 1) {
    AC_LOG("SetBitmap is failed : %s (status %d)", info.m_strDstPath, failure);
    obj->m_strFilePath = before;
    DropUnplacedCopy(info);
    return false;
  }
  // Replaces the whole type, so the IMAGETYPE_NEW_FREE mark that callers give a fresh object lasts
  // only through the load.
  obj->m_dwImageType = ImageTypeOf(info);
  obj->m_strFileURL = info.m_strURL;
  return true;
}

void PhotoPlacer::DropUnplacedCopy(const CIMAGE_INFO& info) const {
  // a photo of the service's has no copy made for it; one the book holds stays
  if (info.m_strSrcPath.isEmpty() || info.m_strDstPath.isEmpty() || info.m_strDstPath == info.m_strSrcPath) return;
  // Any object of the album may hold this same path, so all pages are searched before the file is
  // removed.
  for (const auto& page : m_editor.Pages())
    for (const auto& obj : page->m_ImageObjList)
      if (obj->m_strPath == info.m_strDstPath) return;
  if (QFile::exists(info.m_strDstPath) && !QFile::remove(info.m_strDstPath))
    AC_LOG("work copy not removed : %s", info.m_strDstPath);
}

// Expects text as names that each begin with a line break; failed is the full number, which may be
// larger than the number of names.
void PhotoPlacer::ReportFailures(int failed, const QString& text) const {
  if (failed <= 0) return;
  QString message = LoadFormatString(203, failed, text);
  if (failed > kMaxFailureNames) message += QString::fromLatin1(kDots);
  ShowMessage(message, MB_OK | MB_TOPMOST);
}

// from is the index of the first record that was never tried. Of 9 records with from 2, five names
// are listed and the message ends with the count 7.
void PhotoPlacer::ReportLeftOver(const std::vector<CIMAGE_INFO>& list, std::size_t from) const {
  if (from >= list.size()) return;
  QString names;
  int listed = 0;
  for (std::size_t k = from; k < list.size() && listed < kMaxLeftOverNames; ++k, ++listed) {
    const CIMAGE_INFO& info = list[k];
    names += CustomerNameOf(info) + u'\n';
  }
  QString message = LoadFormatString(204, names);
  if (listed == kMaxLeftOverNames) message += QString::fromLatin1(kDots);
  message += LoadFormatString(207, int(list.size() - from));
  AC_LOG("%s", message);
  ShowMessage(message, MB_OK | MB_TOPMOST);
}

// Works in two passes: it first collects the slots page by page, then fills them. Filling sets an
// object's path, which ends its being a slot, so the order and number of frames are settled before
// the first load.
void PhotoPlacer::SetImagePath(const std::vector<CIMAGE_INFO>& list, int startIndex, int pageNumber,
                               CImageObj* drop, bool singlePage, bool groupFirst) {
  const auto& pages = m_editor.Pages();
  // An index of -1, as when there is no current page, ends here with a message before it could be
  // used on the page list.
  if (startIndex < 0 || std::size_t(startIndex) >= pages.size()) {
    AC_LOG("pImageInfoList : 0x%08x", list.size());
    AC_LOG("posCartItem : 0x%08x", startIndex);
    ShowMessage(LoadFormatString(201), MB_OK | MB_TOPMOST);
    return;
  }
  const int C = int(list.size());
  AC_LOG("Called SetImagePath");
  AC_LOG("nPathCnt : %d", C);
  struct Record {
    int number;
    CCartItem* page;
    std::vector<CImageObj*> frames;
  };
  std::vector<Record> records;
  int collected = 0;
  CCartItem* lastLooked = nullptr;
  const int centre = CentreLine();
  for (std::size_t i = std::size_t(startIndex); i < pages.size(); ++i) {
    CCartItem* page = pages[i].get();
    if (TakesPhotos(page)) {
      lastLooked = page;
      // Drop narrows only the starting page; it is cleared before the next page, where its
      // position would mean nothing.
      std::vector<CImageObj*> frames = SlotsInReadingOrder(*page, centre, drop);
      if (!frames.empty()) {
        collected += int(frames.size());
        records.push_back({pageNumber, page, std::move(frames)});
      }
    }
    if (singlePage) break;
    ++pageNumber;
    drop = nullptr;
    // Whole pages are collected, so there may be more frames than photos; the filling loop stops
    // at the last photo and leaves the rest empty.
    if (collected >= C) break;
  }
  if (C > 0) m_editor.ShowProgress(LoadFormatString(205), LoadFormatString(202), C);
  int j = 0, failed = 0;
  QString failures;
  bool first = groupFirst;
  for (Record& record : records) {
    bool changed = false;
    for (CImageObj* slot : record.frames) {
      if (j >= C) break;
      // Taken while the slot is still empty, since PlaceInto overwrites its picture fields.
      std::unique_ptr<CImageObj> before = SavedState(*slot);
      m_editor.StepProgress(0);
      if (PlaceInto(slot, record.page, list[std::size_t(j)], nullptr, 0)) {
        RecordChange(m_editor, CommandId::SetPhoto, record.page, slot, std::move(before), &first);
        if (hooks.useCount && (slot->m_dwImageType & IMAGETYPE_PHOTO)) hooks.useCount(*slot, 1);
        changed = true;
      } else {
        ++failed;
        if (failed <= kMaxFailureNames) failures += u'\n' + CustomerNameOf(list[std::size_t(j)]);
      }
      // Advances after a failed load too: that frame stays empty and the next photo goes to the
      // next frame.
      ++j;
    }
    // Once for each changed page, after all its frames, rather than for every photo.
    if (changed) m_editor.Document().NotifyPageEdited(record.page);
  }
  if (C > 0) m_editor.CloseProgress();
  ReportFailures(failed, failures);
  ReportLeftOver(list, std::size_t(j));
  m_editor.Host()->Invalidate();
  // Moves to the last page reached that takes photos, even if it had no free frame.
  if (!singlePage && lastLooked && lastLooked != m_editor.EditCartItem()) {
    if (hooks.showPage)
      hooks.showPage(lastLooked);
    else
      m_editor.OnUserSelectPage(lastLooked);
  }
}

void PhotoPlacer::AddImagePath(const std::vector<CIMAGE_INFO>& list) {
  if (!m_editor.DefaultParam()) return;
  if (RefusedOnLockedCover()) {
    // The list arrives with its work copies already made; as none will be placed, those that no
    // object holds are removed.
    for (const CIMAGE_INFO& info : list) DropUnplacedCopy(info);
    return;
  }
  AC_LOG("Called AddImagePath");
  const int C = int(list.size());
  if (C > 0) m_editor.ShowProgress(LoadFormatString(205), LoadFormatString(202), C);
  std::size_t next = 0;
  int failed = 0;
  QString failures;
  CCartItem* page = m_editor.EditCartItem();
  if (page) {
    int room = GetEnableImageCnt(page, nullptr, nullptr);
    // One starting point serves the whole run: PlaceInto moves it on with each free picture.
    POINT start = CImageObj::FreePlacementStart(m_editor.BookType(), m_editor.CoverType(), page->m_PageType,
                                                m_editor.Frame().Width());
    bool first = true, placed = false;
    while (room > 0 && next < list.size()) {
      const CIMAGE_INFO& info = list[next];
      CImageObj* target = nullptr;
      // The selected frame is filled first if it is empty. Otherwise the selection is released and
      // the first empty frame in the page's list is taken, not the first in reading order.
      if (m_editor.EditLayout() && !m_editor.EditLayout()->m_pbmSrc && IsSlot(*m_editor.EditLayout())) {
        target = m_editor.EditLayout();
      } else {
        m_editor.SetEditLayout(nullptr);
        for (const auto& obj : page->m_ImageObjList)
          if (obj && !obj->m_pbmSrc && IsSlot(*obj)) {
            target = obj.get();
            break;
          }
      }
      std::unique_ptr<CImageObj> fresh;
      if (!target) {
        fresh = std::make_unique<CImageObj>();
        fresh->m_dwImageType = ImageTypeOf(info) | IMAGETYPE_NEW_FREE;
        target = fresh.get();
      }
      m_editor.StepProgress(0);
      // Emptied before the copy is taken, so the undo state has no picture rectangle either.
      if (!fresh) target->m_rtImage = RECT{};
      std::unique_ptr<CImageObj> before = SavedState(*target);
      if (PlaceInto(target, page, info, fresh ? &start : nullptr, 0)) {
        if (fresh) {
          // A fresh object joins the page only after its load succeeded; a failed one is freed
          // with its unique_ptr. The move passes on ownership, so target stays valid.
          page->AddObject(std::move(fresh));
          RecordAdded(m_editor, CommandId::AddImage, page, target, &first);
          // A fresh picture is recorded as two actions, the frame added and then its photo set.
          // The second needs an empty frame at the final position as its earlier state, hence a
          // new copy with the path cleared.
          before = SavedState(*target);
          before->m_strPath.clear();
        }
        RecordChange(m_editor, CommandId::SetPhoto, page, target, std::move(before), &first);
        if (hooks.useCount && (target->m_dwImageType & IMAGETYPE_PHOTO)) hooks.useCount(*target, 1);
        placed = true;
      } else {
        ++failed;
        if (failed <= kMaxFailureNames) failures += u'\n' + CustomerNameOf(info);
      }
      ++next;
      --room;
    }
    if (placed) m_editor.Document().NotifyPageEdited(page);
  }
  if (C > 0) m_editor.CloseProgress();
  m_editor.Host()->Invalidate();
  ReportFailures(failed, failures);
  ReportLeftOver(list, next);
}

// A given list, as from a drop, goes straight to the free frames. Without one the picker runs, and
// the user's answer decides between the current page and the frames from drop on.
void PhotoPlacer::PhotoSelect(CImageObj* drop, const std::vector<CIMAGE_INFO>* list) {
  std::vector<CIMAGE_INFO> chosen;
  bool shown = false;
  if (list) {
    chosen = *list;
    if (!chosen.empty()) FillFreeFrames(chosen, drop);
  } else if (hooks.runPicker) {
    PickerRequest request;
    request.pageCapacity = GetEnableImageCnt(m_editor.EditCartItem(), nullptr, &request.pageSlots);
    request.bookCapacity = GetEnableImageCnt(nullptr, drop, nullptr);
    request.pageLocked = m_editor.IsLockedCover(m_editor.EditCartItem());
    request.lastSource = m_nLastSource;
    if (m_nLastSource == 2) request.lastSharedFolder = m_strLastSharedFolder;
    PickerResult result = hooks.runPicker(request);
    shown = true;
    // A picker left on source 1 without materials being allowed is remembered as source 0, so the
    // next one does not start there.
    m_nLastSource = (result.source == 1 && !result.materialsAllowed) ? 0 : result.source;
    m_strLastSharedFolder = result.sharedFolder;
    chosen = std::move(result.photos);
    if (result.ok && !chosen.empty()) {
      if (result.applyToPage)
        AddImagePath(chosen);
      else
        FillFreeFrames(chosen, drop);
    }
  }
  // Every name is written under the same key, so the last photo with a source path is the one
  // remembered.
  for (const CIMAGE_INFO& info : chosen)
    if (!info.m_strSrcPath.isEmpty())
      SetINIString(QStringLiteral("PhotoSelect"), QStringLiteral("SelectedFileName"), leafOf(info.m_strSrcPath));
  if (shown && hooks.showPhotoPanel) hooks.showPhotoPanel(m_nLastSource == 0 ? 2 : m_nLastSource == 1 ? 4 : 3);
  m_editor.Host()->Invalidate();
}

void PhotoPlacer::AddFrame() {
  CCartItem* page = m_editor.EditCartItem();
  if (!page || !m_editor.DefaultParam()) {
    AC_LOG("%s", LoadFormatString(249));
    ShowMessage(LoadFormatString(249), MB_OK | MB_TOPMOST);
    return;
  }
  if (RefusedOnLockedCover()) return;
  m_editor.ReleaseSelect();
  const int limit = PagePhotoLimit(page);
  // Counts every object, empty frames included, whereas GetEnableImageCnt subtracts only photos
  // from the same limit.
  if (int(page->m_ImageObjList.size()) >= limit) {
    ShowMessage(LoadFormatString(360, limit), MB_OK);
    return;
  }
  const int W = m_editor.Frame().Width(), H = m_editor.Frame().Height();
  RECT bleed;
  GetBleedRect(m_editor.BookType(), page->m_PageType, m_editor.CoverType(), 1.0f, &bleed);
  // The right and bottom members of bleed are used as margin widths, not as coordinates, which is
  // why they are subtracted from the page size.
  RECT area{bleed.left + kSnapBand, bleed.top + kSnapBand, W - bleed.right - kSnapBand, H - bleed.bottom - kSnapBand};
  // An inside cover gets frames on one half only: the right half at the front, the left half at
  // the back.
  if (page->m_PageType == PAGETYPE_INSIDE_FRONT) area.left += W / 2;
  if (page->m_PageType == PAGETYPE_INSIDE_BACK) area.right -= W / 2;
  // The cascade of new frames starts again at the top left whenever the page differs from that of
  // the last added frame.
  if (m_pFramePage != page) m_ptNextFrame = POINT{area.left, area.top};
  const int w = W / 10, h = H / 5;
  POINT at = m_ptNextFrame;
  // Each axis wraps on its own. With an area from 50 to 950 and w = 100, x = 870 would end at 970
  // and goes back to 50; the next frame then starts at 70.
  if (at.x + w > area.right) at.x = area.left;
  if (at.y + h > area.bottom) at.y = area.top;
  m_ptNextFrame = POINT{at.x + 20, at.y + 20};
  auto frame = std::make_unique<CImageObj>();
  frame->m_dwImageType = IMAGETYPE_PHOTO;
  frame->m_rtLayout = frame->m_rtImage = RECT{at.x, at.y, at.x + w, at.y + h};
  frame->CreateEmptyBrush();
  CObjControl* added = page->AddObject(std::move(frame));
  bool first = true;
  RecordAdded(m_editor, CommandId::AddImage, page, added, &first);
  m_pFramePage = page;
  m_editor.Host()->Invalidate();
}

// Only the leaf of the source name is used, so the copy lands directly in the images folder. No
// value comes back for a refused name and also when no copy was made.
std::optional<QString> PhotoPlacer::CopyToWork(const QString& source) const {
  const QString folder = imagesFolder.isEmpty() ? GetDataPath(2) + QStringLiteral("/images") : imagesFolder;
  const std::optional<QString> target = safeChildPath(folder, leafOf(source));
  if (!target) {
    AC_LOG("refused name : %s", source);
    return std::nullopt;
  }
  return AlbumDocument::MakeWorkCopy(source, *target, copyLimits ? copyLimits : &m_limits);
}

// Returns 0 when the photo is turned away before loading: no page, a locked cover, a point off the
// page, no room or no work copy. A photo that fails to load is reported to the user and still
// gives 1.
int PhotoPlacer::AddPhoto(const POINT* clientPoint, const CPhotoItem& item, int a, bool groupFirst, int b) {
  CCartItem* page = m_editor.EditCartItem();
  if (!page || !m_editor.DefaultParam()) {
    AC_LOG("%s", LoadFormatString(249));
    ShowMessage(LoadFormatString(249), MB_OK | MB_TOPMOST);
    return 0;
  }
  if (RefusedOnLockedCover()) return 0;
  const RECT& frame = m_editor.Frame();
  POINT mapped{};
  if (clientPoint) {
    mapped = UnscalePoint(*clientPoint, m_editor.GetZoom(), POINT{frame.left, frame.top});
    if (!PtInRect(frame, mapped)) return 0;
  }
  if (!item.m_szFileName.isEmpty())
    SetINIString(QStringLiteral("PhotoSelect"), QStringLiteral("SelectedFileName"), item.m_szFileName);
  m_editor.ReleaseSelect();
  if (GetEnableImageCnt(page, nullptr, nullptr) <= 0) {
    const QString message = LoadFormatString(204, item.m_szFilePath) + LoadFormatString(207, 1);
    AC_LOG("%s", message);
    ShowMessage(message, MB_OK | MB_TOPMOST);
    return 0;
  }
  m_editor.Host()->Invalidate();
  const std::optional<QString> copy = CopyToWork(item.m_szFilePath);
  if (!copy) return 0;
  // The mapped point still includes the frame's origin, which is taken off here to get page
  // coordinates. Without a client point m_ptDrop keeps its last value, which PlaceInto has moved
  // on, so the photos of a run do not cover each other.
  if (clientPoint) m_ptDrop = POINT{mapped.x - frame.left, mapped.y - frame.top};
  // The anchor is 5 only for a single photo that was not marked as having no point; other photos
  // use 0.
  const int anchor = (a == 0 && b == 0) ? 5 : 0;
  AC_LOG("Called AddImagePath");
  CIMAGE_INFO info;
  info.m_strSrcPath = item.m_szFilePath;
  info.m_strDstPath = *copy;
  info.m_dwFlags = item.m_dwFlags;
  info.m_strURL = item.m_szServerURL;
  auto fresh = std::make_unique<CImageObj>();
  fresh->m_dwImageType = ImageTypeOf(info) | IMAGETYPE_NEW_FREE;
  CImageObj* obj = fresh.get();
  m_editor.StepProgress(0);
  if (PlaceInto(obj, page, info, &m_ptDrop, anchor)) {
    page->AddObject(std::move(fresh));
    bool first = groupFirst;
    RecordAdded(m_editor, CommandId::AddImage, page, obj, &first);
    std::unique_ptr<CImageObj> empty = SavedState(*obj);
    empty->m_strPath.clear();
    // The photo action must join the group of the added frame, so that one undo takes back both.
    first = false;
    RecordChange(m_editor, CommandId::SetPhoto, page, obj, std::move(empty), &first);
    if (hooks.useCount && (obj->m_dwImageType & IMAGETYPE_PHOTO)) hooks.useCount(*obj, 1);
    m_editor.Document().NotifyPageEdited(page);
  } else {
    ReportFailures(1, u'\n' + CustomerNameOf(info));
  }
  m_editor.CloseProgress();
  m_editor.SetEditLayout(nullptr);
  m_editor.Host()->Invalidate();
  if (hooks.saveTempData) hooks.saveTempData();
  m_editor.SetModifyFlag(1);
  return 1;
}

CImageObj* PhotoPlacer::GetEmptyImageSlot(POINT pagePoint) const {
  const CCartItem* page = m_editor.EditCartItem();
  if (!page || m_editor.IsLockedCover(page)) return nullptr;  // its frames are never shown
  // Anywhere on the frame as it is drawn, turned with it: a drop on its edge,
  // on its close box or on a corner where its handles would be is as much a
  // drop onto the frame as one in its middle.
  for (auto it = page->m_ImageObjList.rbegin(); it != page->m_ImageObjList.rend(); ++it) {
    CImageObj* obj = it->get();
    if (obj && IsSlot(*obj) && obj->FrameHolds(pagePoint)) return obj;
  }
  return nullptr;
}

QRect PhotoPlacer::PageFrame() const {
  const RECT& f = m_editor.Frame();
  return QRect(f.left, f.top, f.right - f.left, f.bottom - f.top);
}

bool PhotoPlacer::HasEmptySlotAt(QPoint pagePoint) const {
  return GetEmptyImageSlot(POINT{pagePoint.x(), pagePoint.y()}) != nullptr;
}

int PhotoPlacer::EnableImageCount(bool slotTarget, QPoint pagePoint, int* emptySlots) const {
  // If no empty slot lies under the point, drop is null and all free frames from the current page
  // on are counted.
  if (slotTarget) return GetEnableImageCnt(nullptr, GetEmptyImageSlot(POINT{pagePoint.x(), pagePoint.y()}), nullptr);
  return GetEnableImageCnt(m_editor.EditCartItem(), nullptr, emptySlots);
}

void PhotoPlacer::AddPhoto(QPoint dropPoint, const CPhotoItem& item, bool several, bool firstPhoto, bool noPoint) {
  const POINT point{dropPoint.x(), dropPoint.y()};
  const bool withPoint = !noPoint && !dropPoint.isNull();
  AddPhoto(withPoint ? &point : nullptr, item, several ? 1 : 0, firstPhoto, noPoint ? 1 : 0);
}

void PhotoPlacer::PhotoSelect(QPoint pagePoint, const std::vector<CIMAGE_INFO>& records) {
  PhotoSelect(GetEmptyImageSlot(POINT{pagePoint.x(), pagePoint.y()}), &records);
}

bool PhotoPlacer::PageRefusesPhotos() { return RefusedOnLockedCover(); }

// Looks for the start of the filling: an empty slot under the point, then the selected object,
// then a photo hit at the point. The last two may already hold a picture; they then only mark
// where in reading order the filling begins.
CImageObj* PhotoPlacer::DropTargetAt(POINT clientPoint) const {
  const RECT& frame = m_editor.Frame();
  POINT pt = UnscalePoint(clientPoint, m_editor.GetZoom(), POINT{frame.left, frame.top});
  pt = POINT{pt.x - frame.left, pt.y - frame.top};
  // The photo goes where it was dropped, not after the selected one, where
  // it would add a spread.
  if (CImageObj* slot = GetEmptyImageSlot(pt)) return slot;
  if (CImageObj* selected = m_editor.EditLayout()) return selected;
  const CCartItem* page = m_editor.EditCartItem();
  if (!page) return nullptr;
  for (auto it = page->m_ImageObjList.rbegin(); it != page->m_ImageObjList.rend(); ++it)
    if ((*it)->HitTest(&m_editor, 1.0f, nullptr, pt.x, pt.y) == CImageObj::HIT_TRIM) return it->get();
  return nullptr;
}

void PhotoPlacer::DropFiles(const QStringList& files, std::optional<POINT> clientPoint) {
  if (RefusedOnLockedCover()) return;
  const int n = int(files.size());
  // The files are filled from the drop object on.
  CImageObj* drop = clientPoint ? DropTargetAt(*clientPoint) : m_editor.EditLayout();
  const int capacity = GetEnableImageCnt(nullptr, drop, nullptr);
  // A drop is taken whole or not at all: 5 files with room for 3 place nothing and bring up the
  // message with the number 3.
  if (capacity < n) {
    ShowMessage(capacity == 0 ? LoadFormatString(524) : LoadFormatString(360, capacity), MB_OK | MB_TOPMOST);
    return;
  }
  if (capacity == 0) {
    ShowMessage(LoadFormatString(523), MB_OK | MB_TOPMOST);
    return;
  }
  if (n == 0) return;
  if (drop != m_editor.EditLayout()) {
    m_editor.ReleaseSelect();
    m_editor.SetEditLayout(drop);  // selected as a click selects it
  }
  m_editor.ShowProgress(LoadFormatString(257), LoadFormatString(192), n);
  std::vector<CIMAGE_INFO> list;
  bool refused = false;
  // Has to live across the whole loop, as DiskFull is asked after each failed copy.
  WorkCopyBatch copies;  // a full disk ends the copies, told once
  for (int k = 0; k < n; ++k) {
    m_editor.StepProgress(0);
    const QString& file = files[k];
    const QString name = leafOf(file);
    const qsizetype dot = name.lastIndexOf(u'.');
    // "a.b.JPG" gives ".jpg"; a name without a dot gives an empty extension and is refused below.
    const QString ext = dot < 0 ? QString() : name.mid(dot).toLower();
    if (ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg")) {
      // JPEG files must also pass IsRGB; the other formats are accepted by extension alone.
      if (!IsRGB(file)) {
        refused = true;
        continue;
      }
    } else if (ext != QLatin1String(".png") && ext != QLatin1String(".bmp") && ext != QLatin1String(".emf")) {
      AC_LOG("%s is not supported", name);
      refused = true;
      continue;
    }
    const std::optional<QString> copy = CopyToWork(file);
    if (!copy) {
      // Copies made before the disk ran full stay in the list and are still placed.
      if (copies.DiskFull()) break;  // the files after it find no room either
      continue;
    }
    CIMAGE_INFO info;
    info.m_strSrcPath = file;
    info.m_strDstPath = *copy;
    info.m_dwFlags = IMAGETYPE_PHOTO;
    list.push_back(info);
  }
  m_editor.CloseProgress();
  if (!list.empty()) PhotoSelect(drop, &list);
  // Told once after the placing, however many files were refused; the accepted ones are placed
  // regardless.
  if (refused) ShowMessage(LoadFormatString(434), MB_OK | MB_TOPMOST);
}

}  // namespace ac
