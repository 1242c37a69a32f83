#pragma once
// What the photo editing panel calls on the album editor for the selected
// photo: turning, mirroring and cropping it, its size, its colour effect and
// its corrections (ac::CorrectKind, editor/PhotoCorrections.h).
#include "editor/EditorQueries.h"
#include "editor/PhotoCorrections.h"

class CObjControl;

namespace ac {

class IPhotoEditCommands : public virtual IEditorQueries {
public:
  virtual void RotateImage() = 0;
  virtual void FlipImageH() = 0;
  virtual void FlipImageV() = 0;
  virtual void Crop() = 0;
  // Resizes the object's frame to width x height page pixels as one undo
  // step; non-zero on success.
  virtual int ResizeImage(int width, CObjControl* obj, int height) = 0;
  // Colour effect 0 none, 1 monochrome, 2 sepia, as one undo step; 1 on success.
  virtual int SetEffect(CImageObj* obj, int effect) = 0;
  // One correction of the selected photo (kCorrect...). The picture follows
  // the value at once; the calls of one slider drag, up to the one with
  // final 1, are one undo step back to the photo before the drag.
  virtual int SetCorrect(int value, int index, int final) = 0;
};

// The photo editing panel's commands of no editor: every call does nothing and reports failure.
class NoPhotoEditCommands : public IPhotoEditCommands, public virtual NoEditorQueries {
public:
  void RotateImage() override {}
  void FlipImageH() override {}
  void FlipImageV() override {}
  void Crop() override {}
  int ResizeImage(int /*width*/, CObjControl* /*obj*/, int /*height*/) override { return 0; }
  int SetEffect(CImageObj* /*obj*/, int /*effect*/) override { return 0; }
  int SetCorrect(int /*value*/, int /*index*/, int /*final*/) override { return 0; }
};

}  // namespace ac
