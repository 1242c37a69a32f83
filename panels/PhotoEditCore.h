#pragma once
// The photo editing panel's rules without widgets: the six adjustments
// (slider, range, reset value, value edit, reset button, correction index),
// the check of a typed value, which reset buttons are live, and the road of
// one slider drag: the picture follows every move, and exactly one final
// call -- one undo step -- ends the drag.
#include "editor/PhotoEditCommands.h"

#include <QString>

#include <array>
#include <optional>

class CImageObj;

namespace ac {

struct Adjustment {
  int slider;       // control id of the slider
  int minimum;
  int maximum;
  int reset;        // value of the reset button
  int edit;         // control id of the value edit
  int resetButton;  // control id of the reset button
  int correction;   // kCorrect... index
};
// Brightness, contrast, colour temperature, saturation, transparency, straighten.
const std::array<Adjustment, 6>& Adjustments();
const Adjustment* AdjustmentBySlider(int sliderId);
const Adjustment* AdjustmentByEdit(int editId);
const Adjustment* AdjustmentByReset(int resetId);

// The photo's values as the panel shows them, in Adjustments() order.
struct PhotoValues {
  int width = 100;
  int height = 100;
  int effect = 0;
  std::array<int, 6> adjust{100, 100, 0, 100, 100, 0};
  bool hasPicture = false;  // a photo, not an empty frame
  // A photo placed, its picture in memory or drawn as missing: the trimming
  // is asked for all the same (a photo that cannot be read is told so).
  bool hasPhoto = false;
};
PhotoValues ReadPhotoValues(const CImageObj& obj);

// A typed adjustment value: nullopt when it lies in the slider's range,
// else the message to show (text 355 with the range).
std::optional<QString> CheckAdjustValue(const Adjustment& a, int value);
// A typed size: a whole number from 10 to 9999.
std::optional<int> ParseSize(const QString& text);

// Whether each reset button is live for the values.
std::array<bool, 6> ResetButtonsEnabled(const std::array<int, 6>& values);

// One slider drag: Move for every position while the thumb moves (not
// final), End when it is released (final, once). A release without a move
// before it still applies its position once. Keeps the drag's state only.
class SliderDrag {
public:
  explicit SliderDrag(IPhotoEditCommands* editor) : m_editor(editor) {}
  // Applies a position; final ends the drag. Returns the editor's result.
  int Apply(const Adjustment& a, int position, bool final);
  bool Dragging() const { return m_bDragging; }

private:
  IPhotoEditCommands* m_editor;
  bool m_bDragging = false;
};

}  // namespace ac
