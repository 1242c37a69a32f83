#pragma once
// The corrections of a photo as the photo panel names them and the editor
// applies them (IPhotoEditCommands::SetCorrect, PhotoEditor::SetCorrect): a
// small header of its own, so that the photo panel's command interface does
// not bring in the editor's state.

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

}  // namespace ac
