#pragma once
// The photo panel's commands on the selected photo: quarter turns, mirroring,
// colour effect and corrections (live while a slider moves, one undo step
// for the whole drag), resizing to a typed size and cropping through the crop
// dialog. The picture file is never changed; each command changes the
// object's record and rebuilds its picture. No widgets: the crop dialog is
// reached through a callback.
#include "editor/EditorState.h"
#include "editor/PhotoCorrections.h"

#include <functional>
#include <memory>
#include <optional>

namespace ac {

// Smallest frame a resize leaves: clip art and other photos.
inline constexpr int kMinClipArtSide = 100;
inline constexpr int kMinPhotoSide = 300;

// What the crop dialog is given, and what it answers (a crop rectangle as
// x, y, width, height in source pixels; nullopt when cancelled).
struct CropRequest {
  QString path;
  QString name;  // the photo as the customer knows it (its source's name)
  RECT crop;  // x, y, width, height; width or height 0 = none
  int frameWidth = 0;
  int frameHeight = 0;
};
using CropDialogRunner = std::function<std::optional<RECT>(const CropRequest&)>;

class PhotoEditor {
public:
  explicit PhotoEditor(EditorState& editor) : m_editor(editor) {}

  // Runs the crop dialog (over the dimmed window); the editor view installs its own.
  CropDialogRunner runCropDialog;

  void RotateImage();
  void FlipImageH() { Flip(4); }
  void FlipImageV() { Flip(6); }
  int SetEffect(CImageObj* obj, int effect);
  // One step of a correction slider: the photo follows the value at once and
  // the step is recorded as part of the slider's gesture, which record (the
  // slider let go, a typed value) ends; the gesture undoes as one step to
  // the photo before its first move.
  int SetCorrect(int value, int kind, bool record);
  int ResizeImage(int width, int height, CImageObj* obj);
  // The photo panel's resize button and effect choice: the change and its
  // undo step (the modified flag set, the editor repainted).
  int ResizeImageStep(int width, int height, CImageObj* obj);
  int SetEffectStep(CImageObj* obj, int effect);
  void Crop();

  // The area a frame's centre must stay in (the page frame at zoom 1).
  RECT EditArea() const;

private:
  bool CanTurn(const CImageObj* obj) const;
  void Flip(int step);
  void Finish(CommandId kind, CImageObj* obj, std::unique_ptr<CObjControl> before, bool reorder);
  void RecordStep(CommandId kind, CImageObj* obj, std::unique_ptr<CObjControl> before);

  EditorState& m_editor;
};

}  // namespace ac
