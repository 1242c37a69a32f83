/*
 * Puts clip art on the current page in two ways, as a cascade of picked items or as a stamp
 * dropped at a view point, and gathers the book's clip art for the recently-used list. Both ways
 * go through AddOne, which loads the picture, hands the object to the page and records it for
 * undo. The callers then set the selection, mark the book modified and ask for a repaint. The
 * groupFirst flag ties several additions into one undo step, so it must be true only for the first
 * object that really lands.
 */
#include "editor/ClipArt.h"

#include "editor/Recording.h"
#include "model/page/DropAnchor.h"
#include "model/page/ImageObj.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "platform/SafePath.h"
#include "services/catalog/BookGeometry.h"
#include "services/catalog/ClipArtListFiles.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace ac {

namespace {
constexpr int kClipArtsFolder = 4;  // GetDataPath index of the ClipArts folder
}

// The page is tested before the lock, so IsLockedCover is asked only about a page that exists.
int ClipArtEditing::CanAddClipart() const {
  if (!m_Editor.EditCartItem() || !m_Editor.DefaultParam()) return 249;
  if (m_Editor.IsLockedCover(m_Editor.EditCartItem())) return kTextCoverLocked;
  return 0;
}

POINT ClipArtEditing::CascadeStart() const {
  const CCartItem* page = m_Editor.EditCartItem();
  return CImageObj::FreePlacementStart(m_Editor.BookType(), m_Editor.CoverType(), page ? page->m_PageType : 0,
                                       m_Editor.Frame().Width());
}

CImageObj* ClipArtEditing::AddOne(const QString& path, std::uint32_t clipType, POINT* at, bool groupFirst, int anchor) {
  CCartItem* page = m_Editor.EditCartItem();
  AC_LOG("Add Cliparts : %s / %d", path, int(clipType));
  if (path.isEmpty() || !page) {
    AC_LOG("lParam : %s, CartItem : 0x%08x", path, unsigned(reinterpret_cast<std::uintptr_t>(page)));
    return nullptr;
  }
  // The object stays owned here until AddObject takes it, so a picture that fails to load is freed
  // without the page being touched.
  auto obj = std::make_unique<CImageObj>();
  obj->m_rtLayout = RECT{};
  obj->m_fAngle = 0.0f;
  obj->m_dwImageType = IMAGETYPE_CLIPART | IMAGETYPE_NEW_FREE;
  obj->m_dwClipType = clipType;
  const int ok = obj->SetBitmap(&m_Editor, m_Editor.BookType(), m_Editor.CoverType(), path, m_Editor.Frame().Width(),
                                m_Editor.Frame().Height(), at, 0, 0, page->m_PageType, anchor);
  if (!ok || obj->m_strPath.isEmpty()) {
    AC_LOG("SetBitmap is failed : %s", path);
    return nullptr;
  }
  auto* added = static_cast<CImageObj*>(page->AddObject(std::move(obj)));
  if (!added) return nullptr;
  // RecordAdded takes the flag by address; it gets a copy, so the caller must clear its own
  // groupFirst.
  bool first = groupFirst;
  RecordAdded(m_Editor, CommandId::AddClipArt, page, added, &first);
  return added;
}

// Takes the stamp over even when it returns null. Unlike a drop by name, it neither selects the
// object nor repaints.
CObjControl* ClipArtEditing::PlaceStamp(CCartItem* page, std::unique_ptr<CImageObj> stamp, bool groupFirst) {
  if (!page || !stamp) return nullptr;
  CObjControl* placed = page->AddObject(std::move(stamp));
  if (!placed) return nullptr;
  bool first = groupFirst;
  RecordAdded(m_Editor, CommandId::AddClipArt, page, placed, &first);
  m_Editor.SetModifyFlag(1);
  return placed;
}

int ClipArtEditing::AddChosenClipArt(const ClipDataList& items) {
  POINT at = CascadeStart();
  bool groupFirst = true;
  CImageObj* last = nullptr;
  int added = 0;
  for (const auto& item : items) {
    if (!item) continue;
    CImageObj* obj = AddOne(FixedToString(item->szFullPath), std::uint32_t(item->nKind), &at, groupFirst);
    // A failed item leaves groupFirst true: if the first of three fails, the second opens the undo
    // step, the third joins it, and 2 is returned.
    if (!obj) continue;
    groupFirst = false;
    last = obj;
    ++added;
  }
  m_Editor.SetEditLayout(last);
  m_Editor.Host()->Invalidate();
  if (added) m_Editor.SetModifyFlag(1);
  return added;
}

void ClipArtEditing::PickerClosed(bool qrPage, int category) {
  // Closing on the QR page keeps the category remembered from before.
  if (!qrPage) m_nClipArtCategory = category;
  m_nClipArtMode = qrPage ? 1 : 0;
}

CImageObj* ClipArtEditing::OnUserAddClipArtImage(std::optional<QPoint> point, const QString& fileName,
                                                 std::uint32_t clipType, bool groupFirst) {
  if (!m_Editor.DefaultParam()) return nullptr;
  if (m_Editor.RefuseLockedCover(m_Editor.EditCartItem(), groupFirst)) return nullptr;  // told once a drop
  POINT& drop = m_DropPoint;
  const RECT& f = m_Editor.Frame();
  if (point) {
    // Zoom scales distances from the frame's corner: with f.left 100 and zoom 2, a point at x 300
    // becomes 200 and the drop point's x is 100. A zoom of zero or less counts as 1, which avoids
    // a division by zero.
    const float z = m_Editor.GetZoom() > 0 ? m_Editor.GetZoom() : 1.0f;
    const POINT p{f.left + int((point->x() - f.left) / z), f.top + int((point->y() - f.top) / z)};
    // The right and bottom edges already count as outside.
    if (!(p.x >= f.left && p.x < f.right && p.y >= f.top && p.y < f.bottom)) return nullptr;
    drop = POINT{p.x - f.left, p.y - f.top};
  }
  if (fileName.isEmpty()) return nullptr;
  // The stamp list's name is one name below the ClipArts folder.
  const std::optional<QString> path = safeChildPath(GetDataPath(kClipArtsFolder), fileName);
  if (!path) {
    AC_LOG("refused clip-art name [%s]", fileName);
    return nullptr;
  }
  // Only a stamp with a point of its own is anchored by kDropKeepInside; a follower continues from
  // m_DropPoint with anchor 0.
  CImageObj* added = AddOne(*path, clipType, &drop, groupFirst, point ? kDropKeepInside : 0);
  if (!added) return nullptr;
  m_Editor.SetEditLayout(added);
  m_Editor.SetModifyFlag(1);
  m_Editor.Host()->Invalidate();
  return added;
}

// Duplicates are kept: a file used on two pages gives two records.
ClipDataList ClipArtEditing::RecentlyUsedRecords() const {
  ClipDataList list;
  for (const auto& page : m_Editor.Pages()) {
    if (!page) continue;
    for (const auto& obj : page->m_ClipArtList) {
      if (!obj || !(obj->m_dwImageType & IMAGETYPE_CLIPART)) continue;
      // A path the record cannot hold whole would name another file: left out.
      if (obj->m_strPath.size() >= qsizetype(std::size(ST_CLIP_DATA{}.szFullPath))) {
        AC_LOG("clip-art path too long for the recent list : %s", obj->m_strPath);
        continue;
      }
      auto rec = std::make_unique<ST_CLIP_DATA>();
      rec->nKind = std::int32_t(obj->m_dwClipType);
      CopyToFixed(rec->szFullPath, obj->m_strPath);
      // The list keeps the file's own name: the stamp lists take it as one
      // name below the ClipArts folder and refuse anything with a folder in it.
      CopyToFixed(rec->szFileName, ac::leafOf(obj->m_strPath));
      list.push_back(std::move(rec));
    }
  }
  return list;
}

void ClipArtEditing::SaveRecentlyUsedCliparts() const {
  ClipDataList list = RecentlyUsedRecords();
  // The Xml folder may not exist yet on a fresh start.
  const QString xmlFolder = GetDataPath(12);
  if (!list.empty() && !xmlFolder.isEmpty()) QDir().mkpath(xmlFolder);
  // An empty list is passed on too, though no folder is made for it.
  SaveRecentlyClipArtData(&list);
}

}  // namespace ac
