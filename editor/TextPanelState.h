#pragma once
// The text panel's values in a header of their own: what a new text takes,
// and what the panel shows of a text's format. The panel, the editor's
// notices to it (editor/PanelNotify.h) and the observers of the edited text
// (editor/TextChange.h) read them without the editor's state that the text
// editing (editor/TextObjects.h) works on.
#include "model/text/RichText.h"

#include <QString>

namespace ac {

// The panel's font sizes (points).
inline constexpr int kTextSizeList[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// The text panel's current attributes: what a new text takes.
struct TextAttributes {
  QString face;
  int points = 12;
  int alignment = 1;
  COLORREF colour = 0;
  bool bold = false, italic = false, underline = false, shadow = false;
};

// What the text panel shows for the format at the in-place editor's caret,
// or of a selected text (its first character and first line).
struct TextPanelState {
  QString faceName;   // empty: the first entry of the font box
  int sizeIndex = -1; // index in kTextSizeList, -1 when not listed
  QString sizeText;   // the size as written into the size box
  bool bold = false, italic = false, underline = false, shadow = false;
  int alignment = PFA_LEFT;  // 1 left, 2 right, 3 centre
  COLORREF color = 0;
  QString colorText;  // "#rrggbb"
};

}  // namespace ac
