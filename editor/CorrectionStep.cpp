/*
 * Finds the field of an image object that holds a given correction and writes the new value
 * straight into it. SetCorrect does its refusals first, then takes the snapshot, and only then
 * writes, since a snapshot taken after the write would already hold the new value. The undo step
 * is handed to the editor before the adjusted picture is rebuilt from the source bitmap.
 */
#include "editor/CorrectionStep.h"

#include "editor/EditCommands.h"
#include "model/page/ImageObj.h"
#include "platform/Log.h"

namespace ac {

namespace {
int* correctionField(CImageObj& obj, int index) {
  switch (index) {
    case kCorrectBrightness: return &obj.m_nBrightness;
    case kCorrectContrast: return &obj.m_nContrast;
    case kCorrectColorTemp: return &obj.m_nColorTemp;
    case kCorrectSaturation: return &obj.m_nSaturation;
    case kCorrectTransparency: return &obj.m_nTransparancy;
    case kCorrectStraighten: return &obj.m_nStraight;
    default: return nullptr;
  }
}
}  // namespace

int CorrectionValue(const CImageObj& obj, int index) {
  int* field = correctionField(const_cast<CImageObj&>(obj), index);
  return field ? *field : 0;
}

int CorrectionStep::SetCorrect(EditorState& editor, int value, int index, int final) {
  CImageObj* obj = editor.m_pEditLayout;
  if (!obj) {
    AC_LOG("not exist selected image");
    return 0;
  }
  if (!obj->m_pbmSrc) {
    AC_LOG("not exist set image");
    return 0;
  }
  if (obj->m_dwImageType & IMAGETYPE_CLIP_OR_BG) {
    AC_LOG("selected image is cliparts or bgimage");
    return 0;
  }
  int* field = correctionField(*obj, index);
  if (!field) return 0;
  // A snapshot left from another object is dropped, so its record can't end up in this object's
  // undo step.
  if (m_pObj != obj) m_snapshot.reset();
  if (!m_snapshot) {
    // the object's record as it was before this drag (no bitmaps, no copy of its file)
    auto saved = std::make_unique<CObjControl>();
    CObjControl::Copy(obj, saved.get(), true);
    m_snapshot = std::move(saved);
    m_pObj = obj;
  }
  // Compared before the write. In a drag from 10 to 25 whose final call repeats 25, that call
  // still records the step holding 10, but skips the rebuild.
  const bool changed = *field != value;
  *field = value;
  if (final) {
    PageAction action;
    action.nAction = ACTION_CORRECT;
    action.pPage = editor.m_pEditCartItem;
    action.pObj = obj;
    action.pSaved = std::move(m_snapshot);
    action.bGroupFirst = true;
    editor.AddAction(std::move(action));
    Reset();
  }
  if (changed) {
    obj->m_FaceInfo.bAlarm = 2;
    AC_LOG("dwCorrect : %d / nPos : %d", index, value);
    if (!obj->SetAdjustImage(obj->m_pbmAdjust, obj->m_pbmSrc, 1, obj->m_rtImage, obj->m_rtLayout, 1))
      AC_LOG("SetAdjustImage failed");
    editor.SetModifyFlag(1);
  }
  return 1;
}

}  // namespace ac
