/*
 * Applies turns, mirroring, effects, corrections, typed sizes and crops to a photo object and
 * records them for undo. The undo state is a copy taken before the first field changes, so the
 * order copy, change, record matters throughout. Turns and mirrors end in Finish, the effect and
 * resize buttons in RecordStep, while corrections go into a gesture that merges a slider's steps.
 * SetEffect and ResizeImage only change the object; their Step variants add the undo step, the
 * repaint and the modified flag.
 */
#include "editor/PhotoEdit.h"

#include "editor/Recording.h"
#include "model/graphics/Geometry.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>

namespace ac {

namespace {

bool IsClipArt(const CImageObj& obj) { return (obj.m_dwImageType & IMAGETYPE_CLIPART) != 0; }


// Works on its own copy of the point, so the caller's corner stays as it was. The pivot is the
// rectangle's centre in whole pixels.
POINT Turned(POINT pt, float angle, const RECT& about) {
  RotatePoint(angle, (about.left + about.right) / 2, (about.top + about.bottom) / 2, &pt);
  return pt;
}

}  // namespace

RECT PhotoEditor::EditArea() const { return RECT{0, 0, m_editor.Frame().Width(), m_editor.Frame().Height()}; }

// Needs a loaded source picture and a path, so empty frames and photos without a picture in memory
// are left alone. Clip art may turn, unlike backgrounds.
bool PhotoEditor::CanTurn(const CImageObj* obj) const {
  return obj && obj->m_pbmSrc && !obj->m_strPath.isEmpty() && !(obj->m_dwImageType & IMAGETYPE_BACKGROUND);
}

// Takes over before, which the caller must have copied ahead of the change. Since first starts
// true on every call, each command opens an undo group of its own.
void PhotoEditor::Finish(CommandId kind, CImageObj* obj, std::unique_ptr<CObjControl> before, bool reorder) {
  bool first = true;
  RecordChange(m_editor, kind, m_editor.EditCartItem(), obj, std::move(before), &first);
  if (reorder && m_editor.EditCartItem())
    m_editor.EditCartItem()->ReorderImageObj(obj, m_editor.Frame().Width(), m_editor.Frame().Height());
  m_editor.Host()->Invalidate();
  m_editor.SetModifyFlag(1);
}

// Clip art turns through its angle field alone; a photo has its pixels turned and must then be
// fitted into its frame again.
void PhotoEditor::RotateImage() {
  CImageObj* obj = m_editor.EditLayout();
  if (!CanTurn(obj)) return;
  std::unique_ptr<CObjControl> before = SavedState(*obj);
  if (IsClipArt(*obj)) {
    const int angle = int(obj->m_fAngle);
    // The fraction is dropped before the test. An angle of 45 first straightens to 0, 90 goes on
    // to 180, and 270 reaches 360, which wraps to 0.
    if (angle % 90 != 0) {
      obj->m_fAngle = 0.0f;
    } else {
      obj->m_fAngle = float(angle + 90);
      if (obj->m_fAngle >= 360.0f) obj->m_fAngle = 0.0f;
    }
    Finish(CommandId::Rotate, obj, std::move(before), false);
    return;
  }
  if (!obj->RotateFlipImage(1)) return;
  const RECT area = EditArea();
  int w = 0, h = 0;
  obj->GetImageSize(&w, &h, area.Width(), area.Height());
  const RECT& frame = obj->m_rtLayout;
  // A turned picture smaller than the frame is centred, a larger one starts at the frame's edge.
  // With frame.left 100 and width 400, w = 300 gives x = 150 and w = 500 gives x = 100.
  const int x = w < frame.Width() ? frame.left + (frame.Width() - w) / 2 : frame.left;
  const int y = h < frame.Height() ? frame.top + (frame.Height() - h) / 2 : frame.top;
  obj->m_rtImage = RECT{x, y, x + w, y + h};
  if (!obj->FitPictureToFrame(0, obj->m_rtLayout, area)) return;
  if (!obj->SetAdjustImage(&m_editor, obj->m_pbmAdjust, obj->m_pbmSrc, 1, obj->m_rtImage, obj->m_rtLayout, 1)) return;
  Finish(CommandId::Rotate, obj, std::move(before), true);
}

void PhotoEditor::Flip(int step) {
  CImageObj* obj = m_editor.EditLayout();
  if (!CanTurn(obj)) return;
  std::unique_ptr<CObjControl> before = SavedState(*obj);
  if (!obj->RotateFlipImage(step)) return;
  // Without a mask the result of RotateFlipImage is used as it is; with one, the adjusted picture
  // is built again from m_pbmSrc. The frame keeps its place, so Finish need not reorder.
  if (!obj->m_strMaskType.isEmpty())
    obj->SetAdjustImage(&m_editor, obj->m_pbmAdjust, obj->m_pbmSrc, 1, obj->m_rtImage, obj->m_rtLayout, 1);
  Finish(CommandId::Flip, obj, std::move(before), false);
}

int PhotoEditor::SetEffect(CImageObj* obj, int effect) {
  if (!obj) {
    AC_LOG("not exist selected image");
    return 0;
  }
  if (obj->m_dwImageType & IMAGETYPE_CLIP_OR_BG) {
    AC_LOG("selected image is cliparts or bgimage");
    return 0;
  }
  obj->m_nEffect = effect;
  obj->m_FaceInfo.bAlarm = 2;
  if (!obj->SetAdjustImage(&m_editor, obj->m_pbmAdjust, obj->m_pbmSrc, 1, obj->m_rtImage, obj->m_rtLayout, 1)) {
    AC_LOG("SetAdjustImage failed");
    return 0;
  }
  return 1;
}

// Returns 0 for an unchanged value too, not only for a failure. A drag through 10 and 20, let go
// at 20, records two open steps; the last call finds no change, ends the gesture and returns 0.
int PhotoEditor::SetCorrect(int value, int kind, bool record) {
  CImageObj* obj = m_editor.EditLayout();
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
  // Each step that changes the photo is recorded as an open step of the
  // slider's gesture; the steps merge into the first, whose record is the
  // photo before the drag, and the final call ends the gesture.
  std::unique_ptr<CObjControl> before = SavedState(*obj);
  int* field = nullptr;
  switch (kind) {
    case kCorrectBrightness: field = &obj->m_nBrightness; break;
    case kCorrectContrast: field = &obj->m_nContrast; break;
    case kCorrectColorTemp: field = &obj->m_nColorTemp; break;
    case kCorrectSaturation: field = &obj->m_nSaturation; break;
    case kCorrectTransparency: field = &obj->m_nTransparancy; break;
    case kCorrectStraighten:
      field = &obj->m_nStraight;
      // The grid is on while the straighten slider moves and goes off with the final call.
      obj->m_bGrid = record ? 0 : 1;
      break;
    default: break;
  }
  bool changed = false;
  // An unknown kind leaves field null: nothing changes, yet a final call still ends the gesture
  // below.
  if (field && *field != value) {
    *field = value;
    changed = true;
  } else if (kind == kCorrectStraighten && record) {
    // Letting go at the value already set rebuilds no picture, so the repaint that takes the grid
    // away has to be asked for here.
    m_editor.Host()->Invalidate();
  }
  if (changed) RecordGestureStep(m_editor, CommandId::Correct, m_editor.EditCartItem(), obj, std::move(before), !record);
  // Must follow the recording, so that a last changed value still belongs to the gesture, and must
  // precede the early return, or a gesture would stay open after an unchanged last value.
  if (record) m_editor.EndGesture();
  if (!changed) return 0;
  obj->m_FaceInfo.bAlarm = 2;
  AC_LOG("dwCorrect : %d / nPos : %d", kind, value);
  if (!obj->SetAdjustImage(&m_editor, obj->m_pbmAdjust, obj->m_pbmSrc, 1, obj->m_rtImage, obj->m_rtLayout, 1)) {
    AC_LOG("SetAdjustImage failed");
    return 0;
  }
  m_editor.SetModifyFlag(1);
  m_editor.Host()->Invalidate();
  return 1;
}

int PhotoEditor::ResizeImage(int width, int height, CImageObj* obj) {
  if (!obj) {
    AC_LOG("Invalidate Parameter");
    return 0;
  }
  if (width < 1 || height < 1) {
    AC_LOG("[Invalidate Parameter] nWidth : %d, nHeight : %d", width, height);
    return 0;
  }
  if (obj->m_dwImageType & IMAGETYPE_QRCODE) {
    AC_LOG("MoveHandleToEx Failed");
    return 0;
  }
  const RECT old = obj->m_rtLayout;
  const RECT area = EditArea();
  // The bottom-right corner moves as a handle, turned with the object.
  RECT target{old.left, old.top, old.left + width, old.top + height};
  const POINT to = Turned(POINT{target.right, target.bottom}, obj->m_fAngle, target);
  const POINT from = Turned(POINT{old.right, old.bottom}, obj->m_fAngle, old);
  RECT rc{old.left, old.top, old.right + (to.x - from.x), old.bottom + (to.y - from.y)};
  // An unturned frame takes the typed size directly. A turned one follows the displacement of its
  // corner, so its sides need not come out exactly as typed.
  if (obj->m_fAngle == 0.0f) rc = target;
  // Limits: the picture's natural on-page size and the minimum side.
  int naturalW = rc.Width(), naturalH = rc.Height();
  if (obj->m_pbmAdjust) obj->GetImageSize(&naturalW, &naturalH, area.Width(), area.Height());
  const int minSide = IsClipArt(*obj) ? kMinClipArtSide : kMinPhotoSide;
  // The minimum is applied last and wins over the natural size: a photo with a natural width of
  // 250 asked for 400 is cut to 250 and then raised to 300.
  auto limit = [&](RECT r) {
    int w = std::max(std::min(r.Width(), naturalW), minSide);
    int h = std::max(std::min(r.Height(), naturalH), minSide);
    return RECT{r.left, r.top, r.left + w, r.top + h};
  };
  rc = limit(rc);
  auto centreInside = [&](const RECT& r) {
    return PtInRect(area, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  };
  // When the new size would carry the centre off the page, the width alone is tried, then the
  // height alone, and otherwise the old frame stays.
  if (!centreInside(rc)) {
    const RECT widthOnly = limit(RECT{old.left, old.top, rc.right, old.bottom});
    const RECT heightOnly = limit(RECT{old.left, old.top, old.right, rc.bottom});
    if (centreInside(widthOnly))
      rc = widthOnly;
    else if (centreInside(heightOnly))
      rc = heightOnly;
    else
      rc = old;
  }
  // An unchanged frame counts as failure, so ResizeImageStep records no empty undo step for it.
  if (rc == old) {
    AC_LOG("MoveHandleToEx Failed");
    return 0;
  }
  if (IsClipArt(*obj)) {
    // Frame and picture are one rectangle for clip art, so nothing has to be fitted or rebuilt.
    obj->m_rtLayout = obj->m_rtImage = rc;
  } else if (obj->m_pbmAdjust) {
    if (!obj->FitPictureToFrame(0, rc, area)) obj->m_rtLayout = rc;
  } else {
    obj->m_rtLayout = rc;
    obj->m_rtImage = rc;
  }
  if (!IsClipArt(*obj) && obj->m_pbmAdjust &&
      !obj->SetAdjustImage(&m_editor, obj->m_pbmAdjust, obj->m_pbmSrc, 1, obj->m_rtImage, obj->m_rtLayout, 1)) {
    AC_LOG("MoveHandleToEx Failed");
    return 0;
  }
  return 1;
}

// Ends a command as Finish does, but leaves the order of the page's objects alone.
void PhotoEditor::RecordStep(CommandId kind, CImageObj* obj, std::unique_ptr<CObjControl> before) {
  bool first = true;
  RecordChange(m_editor, kind, m_editor.EditCartItem(), obj, std::move(before), &first);
  m_editor.Host()->Invalidate();
  m_editor.SetModifyFlag(1);
}

int PhotoEditor::ResizeImageStep(int width, int height, CImageObj* obj) {
  if (!obj) return 0;
  // Copied before ResizeImage writes the rectangles; if that fails, the copy is simply dropped.
  std::unique_ptr<CObjControl> before = SavedState(*obj);
  if (!ResizeImage(width, height, obj)) return 0;
  RecordStep(CommandId::Resize, obj, std::move(before));
  return 1;
}

int PhotoEditor::SetEffectStep(CImageObj* obj, int effect) {
  if (!obj) return 0;
  std::unique_ptr<CObjControl> before = SavedState(*obj);
  if (!SetEffect(obj, effect)) return 0;
  RecordStep(CommandId::Correct, obj, std::move(before));
  return 1;
}

void PhotoEditor::Crop() {
  CImageObj* obj = m_editor.EditLayout();
  // A photo shown as missing (no picture in memory) is asked for all the
  // same: the dialog's reading of its file says that it cannot be trimmed.
  if (!obj || obj->m_strPath.isEmpty() || !m_editor.DefaultParam() || (obj->m_dwImageType & IMAGETYPE_CLIP_OR_BG))
    return;
  CropRequest request;
  request.path = obj->m_strPath;
  request.name = PhotoNameOf(*obj);
  request.crop = obj->m_rtCrop;
  request.frameWidth = obj->m_rtLayout.Width();
  request.frameHeight = obj->m_rtLayout.Height();
  const std::optional<RECT> chosen = runCropDialog ? runCropDialog(request) : std::nullopt;
  if (!chosen) {
    AC_LOG("CCropDlg is canceled");
  } else if (chosen->right > 0 && chosen->bottom > 0 && !(*chosen == obj->m_rtCrop)) {
    // m_rtCrop holds x, y, width, height.
    std::unique_ptr<CObjControl> before = SavedState(*obj);
    // Set before SetBitmap, which reads the file again with the object's crop.
    obj->m_rtCrop = *chosen;
    const RECT& frame = m_editor.Frame();
    const CCartItem* page = m_editor.EditCartItem();
    if (obj->SetBitmap(&m_editor, m_editor.BookType(), m_editor.CoverType(), obj->m_strPath, frame.Width(), frame.Height(),
                       nullptr, 0, 0, page ? page->m_PageType : 0, 0) == 1) {
      bool first = true;
      RecordChange(m_editor, CommandId::Crop, m_editor.EditCartItem(), obj, std::move(before), &first);
      m_editor.SetModifyFlag(1);
    } else {
      // The picture could not be read with the new crop: the old crop
      // stays and nothing is recorded; the photo, told once, is shown as
      // missing until its file loads again.
      AC_LOG("SetBitmap is failed");
      CObjControl::Copy(before.get(), obj, true);
      // The copy back may bring the placeholder brush along or leave it; an object that still has
      // its source picture does not need it.
      if (obj->m_pbmSrc) obj->m_hEmptyBrush.reset();
    }
  }
  m_editor.Host()->Invalidate();
}

}  // namespace ac
