/*
 * Puts masks and outlines on photos and records the changes for undo. The mask calls save the
 * photo's state, change it through ApplyMask or RotateFlipMask, then hand the saved state to
 * RecordChange; the outline calls all end in OutlineObject, which can also apply values without
 * recording them. The two decorations displace each other: ApplyMask resets the outline, and
 * setting an outline takes off a mask that has a type. Runs over several photos share one first
 * flag, and m_LiveOrigins carries unrecorded outline changes over from call to call.
 */
#include "editor/Masks.h"

#include "editor/Recording.h"
#include "platform/Log.h"
#include "services/core/StringTable.h"

#include <algorithm>
#include <cmath>

namespace ac {

namespace {

constexpr std::uint32_t kNoMaskTypes = IMAGETYPE_CLIPART | IMAGETYPE_BG_LEFT | IMAGETYPE_BG_RIGHT;

}  // namespace

// Masks 0 and 999 both end as index 0 with no type. The rectangle is kept for type PNG alone;
// other types get an empty one. Without a source bitmap only the object's fields change, since
// there is no image to adjust.
bool MaskEditor::ApplyMask(CImageObj* obj, int mask, const QString& type, const RECT& rc) {
  obj->InitOutline();
  const bool set = mask != kMaskNone && mask != kMaskRemove;
  if (set)
    obj->SetMask(std::uint32_t(mask), type, type == QLatin1String("PNG") ? rc : RECT{});
  else
    obj->SetMask(0, QString(), RECT{});
  if (obj->m_pbmSrc) obj->SetAdjustImage(&m_editor, obj->m_pbmAdjust, obj->m_pbmSrc, 1, obj->m_rtImage, obj->m_rtLayout, set ? 1 : 0);
  return true;
}

int MaskEditor::SetMask(int mask, const QString& type, const RECT& rc) {
  CCartItem* page = m_editor.EditCartItem();
  CImageObj* obj = m_editor.EditLayout();
  if (!page) {
    AC_LOG("m_pEditCartItem is NULL");
    return 1;
  }
  if (!obj) {
    AC_LOG("m_pEditLayout is NULL");
    return 1;
  }
  if (std::uint32_t(mask) == obj->m_dwMaskIndex) {
    AC_LOG("Same Mask(%d)", mask);
    return 1;
  }
  if (obj->m_dwImageType & kNoMaskTypes) return 1;
  // The copy has to be taken before ApplyMask, which also resets the outline; taken later, undo
  // would return to the new look.
  std::unique_ptr<CObjControl> before = SavedState(*obj);
  ApplyMask(obj, mask, type, rc);
  bool first = true;
  RecordChange(m_editor, CommandId::Frame, page, obj, std::move(before), &first);  // notes the drawing order before
  page->ReorderImageObj(obj, m_editor.Frame().Width(), m_editor.Frame().Height());
  m_editor.Host()->Invalidate();
  m_editor.SetModifyFlag(1);
  return 1;
}

// Unlike the form for the selected photo, this one returns 1 only when it applied the mask, and
// SetMaskAll counts on that to know what changed. Repainting and the modified flag are left to the
// caller.
int MaskEditor::SetMask(int mask, CImageObj* obj, CCartItem* page, bool groupFirst, const QString& type,
                        const RECT& rc) {
  if (!page) {
    AC_LOG("pCartItem is NULL");
    return 0;
  }
  if (!obj) {
    AC_LOG("pObjSrc is NULL");
    return 0;
  }
  if (std::uint32_t(mask) == obj->m_dwMaskIndex) {
    AC_LOG("Same Mask(%d)", mask);
    return 0;
  }
  if (obj->m_dwImageType & kNoMaskTypes) return 0;
  std::unique_ptr<CObjControl> before = SavedState(*obj);
  ApplyMask(obj, mask, type, rc);
  bool first = groupFirst;
  RecordChange(m_editor, CommandId::Frame, page, obj, std::move(before), &first);
  return 1;
}

int MaskEditor::SetMaskAll(bool allPages, int mask, const QString& type, const RECT& rc) {
  bool first = true;
  const auto& pages = m_editor.Pages();
  const int count = int(pages.size());
  if (allPages) {
    if (count > 0) {
      m_editor.ShowProgress(LoadFormatString(409), LoadFormatString(410), count);
      for (const auto& page : pages) {
        if (!page) continue;
        m_editor.StepProgress(0);
        bool changed = false;
        for (const auto& obj : page->m_ImageObjList)
          if (SetMask(mask, obj.get(), page.get(), first, type, rc)) {
            changed = true;
            // Cleared only after a photo took the mask: if the first two photos are refused, the
            // third still goes in with first true.
            first = false;
          }
        if (changed) m_editor.Document().NotifyPageEdited(page.get());
      }
      m_editor.CloseProgress();
      m_editor.Host()->Invalidate();
    }
  } else if (CCartItem* page = m_editor.EditCartItem(); page && !page->m_ImageObjList.empty()) {
    m_editor.ShowProgress(LoadFormatString(409), LoadFormatString(410), count);
    bool changed = false;
    for (const auto& obj : page->m_ImageObjList) {
      m_editor.StepProgress(0);
      if (SetMask(mask, obj.get(), page, first, type, rc)) {
        changed = true;
        first = false;
      }
    }
    m_editor.CloseProgress();
    if (changed) m_editor.Host()->Invalidate();
  }
  m_editor.SetModifyFlag(1);
  return 1;
}

// The step goes to RotateFlipMask, while kind only tells RecordChange which command to note. A
// photo whose mask has no type is left alone.
void MaskEditor::TurnMask(int step, CommandId kind) {
  CImageObj* obj = m_editor.EditLayout();
  if (!obj || obj->m_strMaskType.isEmpty()) return;
  std::unique_ptr<CObjControl> before = SavedState(*obj);
  obj->RotateFlipMask(step);
  if (obj->m_pbmSrc) obj->SetAdjustImage(&m_editor, obj->m_pbmAdjust, obj->m_pbmSrc, 1, obj->m_rtImage, obj->m_rtLayout, 1);
  bool first = true;
  RecordChange(m_editor, kind, m_editor.EditCartItem(), obj, std::move(before), &first);
  if (CCartItem* page = m_editor.EditCartItem())
    page->ReorderImageObj(obj, m_editor.Frame().Width(), m_editor.Frame().Height());
  m_editor.Host()->Invalidate();
  m_editor.SetModifyFlag(1);
}

int MaskEditor::SetOutline(CImageObj* obj, bool record, CCartItem* page, bool groupFirst,
                           const OutlineValues& given) {
  bool first = groupFirst;
  return OutlineObject(obj, record, page, &first, given);
}

// The flag comes as a pointer so that one flag runs through the photos and pages of a call down to
// RecordChange. An object that is not a photo returns 1 before any origin is stored.
int MaskEditor::OutlineObject(CImageObj* obj, bool record, CCartItem* page, bool* first, const OutlineValues& given) {
  if (!obj) {
    AC_LOG("pObj is NULL");
    return 0;
  }
  if (obj->m_dwImageType & IMAGETYPE_NOT_PHOTO) return 1;
  const OutlineValues values = ClampOutline(given);
  // The record before the first unrecorded change is the state undo returns to.
  std::unique_ptr<CObjControl>& origin = m_LiveOrigins[obj];
  if (!origin) origin = SavedState(*obj);
  // Style 0 draws no outline, so the mask may stay; a mask without a type stays too.
  if (values.lineStyle != 0 && obj->m_dwMaskIndex != 0 && !obj->m_strMaskType.isEmpty()) {
    obj->SetMask(0, QString(), RECT{});
    if (obj->m_pbmSrc) obj->SetAdjustImage(&m_editor, obj->m_pbmAdjust, obj->m_pbmSrc, 1, obj->m_rtImage, obj->m_rtLayout, 0);
  }
  obj->m_fLineDepth = values.lineDepth;
  obj->m_fLinePadding = values.linePadding;
  obj->m_nLineStyle = values.lineStyle;
  obj->m_nLinePos = values.linePos;
  obj->m_crLineColor = values.lineColor;
  if (!record) return 1;
  // Moved out before the erase, because origin refers into the map entry. With depth 10 at first,
  // unrecorded calls for 12 and 15 and then a recorded 18, before holds 10; the erase makes the
  // next change start from a fresh copy.
  std::unique_ptr<CObjControl> before = std::move(origin);
  m_LiveOrigins.erase(obj);
  RecordChange(m_editor, CommandId::Frame, page, obj, std::move(before), first);
  return 1;
}

int MaskEditor::OutlinePage(CCartItem* page, bool* first, bool record, const OutlineValues& values) {
  if (!page) {
    AC_LOG("pCartItem is NULL");
    return 1;
  }
  for (const auto& obj : page->m_ImageObjList) OutlineObject(obj.get(), record, page, first, values);
  return 1;
}

int MaskEditor::SetOutline(CCartItem* page, bool groupFirst, bool record, const OutlineValues& values) {
  bool first = groupFirst;
  return OutlinePage(page, &first, record, values);
}

int MaskEditor::SetOutlineAll(bool record, bool allPages, const OutlineValues& values) {
  bool first = true;
  if (allPages) {
    for (const auto& page : m_editor.Pages()) {
      if (!page) continue;
      OutlinePage(page.get(), &first, record, values);
      // Pages are announced without asking whether a photo changed, since OutlinePage returns 1 in
      // either case.
      m_editor.Document().NotifyPageEdited(page.get());
    }
  } else if (CCartItem* page = m_editor.EditCartItem(); page && !page->m_ImageObjList.empty()) {
    OutlinePage(page, &first, record, values);
    m_editor.Host()->Invalidate();
  }
  m_editor.SetModifyFlag(1);
  return 1;
}

}  // namespace ac
