#pragma once
// Every text the retouching library shows, in one place: the library keeps
// its own small table (numbers 2094 to 2113) and does not read the program's.
#include <QString>

namespace ac::retouch {

enum TextId {
  kTextDefaultFace = 2094,
  kTextLoadError = 2095,   // "Load Error, status = %d\n%s(%d)"
  kTextRedEyeHint = 2096,
  kTextMemoryError = 2097,
  kTextSaved = 2098,
  kTextSaveFailed = 2099,
  kTextPrintKG = 2100,
  kTextPrint2L = 2101,
  kTextPrintSQ15 = 2102,
  kTextPrintSQ21 = 2103,
  kTextPrintFree = 2104,
  kTextNoExifDate = 2105,
  kTextCannotOpen = 2106,
  kTextReadOnly = 2107,
  kTextMonitorNote = 2108,
  kTextPrintA4 = 2109,
  kTextPrintSQ25 = 2110,
  kTextPrintB5 = 2111,
  kTextPrintA5 = 2112,
  kTextCannotRetouch = 2113,  // a photo that cannot be read: no dialog opens (%1 its name)
};

// The text of a number; empty for a number the table does not hold.
QString RetoucherText(int id);
// The message of a finished save: text 2098 and the file written, so that
// the user finds a photo saved under a new name.
QString SavedText(const QString& path);
// The caption of the library's message boxes: the program's name (the title
// of the window that asks when the program has none).
QString MessageCaption(const QString& windowTitle);

// Labels painted on the generated button faces and pictures (the buttons
// show pictures only; these are what the pictures say).
enum class Label {
  Trim, Color, Date, Text, RedEye, Straight, RotLeft, RotRight, ZoomIn, ZoomOut, VFlip, RotFlip, SaveAs, Close,
  Save, Apply, Init, Left, Center, Right, Top, VCenter, Bottom, TextColour, Bold, Italic, Underline, Red, White,
  Black, Warmer, Cooler, TrimHint, ToolGroups, FrameTitle,
};
QString RetoucherLabel(Label label);
// The short mark on a small top-row button (its full name is painted under it).
QString RetoucherGlyph(Label label);
// The resource name of a button's icon (:/retoucher-art/<name>.png), empty for a
// button that shows its words.
QString RetoucherIconName(Label label);

}  // namespace ac::retouch
