#pragma once
// The photo panel's commands on the selected photo: quarter turns, mirroring,
// colour effect and corrections (live while a slider moves, one undo action
// when it is let go), resizing to a typed size and cropping through the crop
// dialog. The picture file is never changed; each command changes the
// object's record and rebuilds its picture. No widgets: the crop dialog is
// reached through a callback.
#include "editor/EditorState.h"

#include <functional>
#include <memory>
#include <optional>

namespace ac {

// Correction kinds of SetCorrect.
enum CorrectKind : int {
  kCorrectBrightness = 0,
  kCorrectContrast = 1,
  kCorrectColorTemp = 2,
  kCorrectSaturation = 3,
  kCorrectTransparency = 4,
  kCorrectStraighten = 5,
};

// Smallest frame a resize leaves: clip art and other photos.
inline constexpr int kMinClipArtSide = 100;
inline constexpr int kMinPhotoSide = 300;

// What the crop dialog is given, and what it answers (a crop rectangle as
// x, y, width, height in source pixels; nullopt when cancelled).
struct CropRequest {
  QString path;
  RECT crop;  // x, y, width, height; width or height 0 = none
  int frameWidth = 0;
  int frameHeight = 0;
};
using CropDialogRunner = std::function<std::optional<RECT>(const CropRequest&)>;

class PhotoEditor {
public:
  explicit PhotoEditor(EditorState& editor) : m_editor(editor) {}

  // Runs the crop dialog; the editor view installs its own.
  CropDialogRunner runCropDialog;
  // Dims (true) and restores (false) the page thumbnail list while the crop dialog is open.
  std::function<void(bool)> dimThumbnails;

  void RotateImage();
  void FlipImageH() { Flip(4); }
  void FlipImageV() { Flip(6); }
  int SetEffect(CImageObj* obj, int effect);
  // Live change without record; with record one undo action whose saved
  // state is the object before the first live change.
  int SetCorrect(int value, int kind, bool record);
  int ResizeImage(int width, int height, CImageObj* obj);
  void Crop();

  // The area a frame's centre must stay in (the page frame at zoom 1).
  RECT EditArea() const;

private:
  bool CanTurn(const CImageObj* obj) const;
  void Flip(int step);
  void Finish(int kind, CImageObj* obj, std::unique_ptr<CObjControl> before, bool reorder);

  EditorState& m_editor;
  // The record of the object a live slider change started from.
  const CImageObj* m_pLiveObj = nullptr;
  std::unique_ptr<CObjControl> m_pLiveOrigin;
};

}  // namespace ac
