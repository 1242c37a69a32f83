#pragma once
// The text panel without widgets: the current text attributes (face, size,
// colour, alignment), the parsing of what the user types into the size and
// colour fields, which controls the entry and formatting states enable, and
// the panel's commands on the editor (ac::ITextCommands). The panel window
// (panels/TextPanel) feeds it its controls' values and shows what it answers.
#include "editor/TextCommands.h"
#include "platform/Rect.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ac {

class FontGroups;

// Control ids of the text panel.
enum TextPanelId {
  kTextBold = 1027, kTextItalic = 1028, kTextUnderline = 1029, kTextShadow = 1030,
  kTextAlignLeft = 1031, kTextAlignRight = 1032, kTextAlignCentre = 1033,
  kTextFontCombo = 1035, kTextSizeCombo = 1036, kTextAdd = 1138, kTextDelete = 1154, kTextRotate = 1155,
  kTextColour = 1156, kTextColourValue = 1157, kTextColourLabel = 1158, kTextField = 1159, kTextSizeLabel = 1160
};

// The leading integer of a text as _wtoi reads it (blanks, a sign, digits;
// 0 when there is none; saturated at the int range).
int LeadingInteger(const QString& text);
// The sizes the size box takes typed.
inline constexpr int kTypedSizeMin = 1;
inline constexpr int kTypedSizeMax = 999;
// A size typed into the size box: its leading integer when it is 1 to 999.
std::optional<int> ParseTypedSize(const QString& text);
// What the size box shows after its text changed: the leading integer, or
// nothing when that is 0 (negative values wrap as an unsigned number).
QString NormalisedSizeText(const QString& text);
// A colour typed into the colour field: upper-cased, only 0-9 and A-F kept;
// exactly six of them are red, green and blue. The six digits are returned
// in *digits (for the field's "#" form).
std::optional<COLORREF> ParseTypedColour(const QString& text, QString* digits = nullptr);
// "#rrggbb", lower-case.
QString ColourText(COLORREF colour);
// The alignment an alignment button sets: 2 right, 3 centre, else 1.
int AlignmentOfButton(int id);

// Which controls are enabled in the entry state (1) and the formatting
// state (0); delete, shadow and rotate stay off while the in-place editor is open.
struct TextPanelEnable {
  bool textField = false, add = false;
  bool font = false, size = false, colour = false, colourValue = false;
  bool bold = false, italic = false, underline = false, align = false;
  bool shadow = false, del = false, rotate = false;
};
TextPanelEnable EnableStates(bool entry, bool inPlaceEditorOpen);

// The first line of the text field after a shown text: the caret's line
// (the low word, signed) when it is 0 to lineCount, else 0.
int MirrorScrollLine(std::uint32_t caret, int lineCount);

// The sizes of the size box (points).
const std::vector<int>& TextSizes();
// The size box entry of a size, or -1.
int SizeIndex(int points);

// The panel's current attributes and its commands on the editor.
class TextPanelCore {
public:
  TextPanelCore();

  void SetEditCommands(ITextCommands* editor) { m_pEditor = editor; }
  ITextCommands* Editor() const { return m_pEditor; }

  int m_nAlignment = 1;
  COLORREF m_crColor = 0;
  int m_nFontSize = 12;
  QString m_strFaceName;
  int m_bFontInit = 0;

  // The check states of bold, italic, underline and shadow.
  struct Effects {
    bool bold = false, italic = false, underline = false, shadow = false;
  };

  // Add: false (nothing added) for an empty text; the panel then focuses its field.
  bool Add(const QString& text, const Effects& effects);
  // Enter in the colour field: the colour is applied and the field's new
  // text returned; otherwise message 478 is shown and nullopt returned (the
  // field is emptied).
  std::optional<QString> ColourEntered(const QString& text);
  // The colour dialog's choice.
  QString ColourChosen(COLORREF colour);
  // The size box: a chosen entry (index) or, without one, the typed text.
  // true when a size was applied.
  bool SizeChosen(int index, const QString& typed);
  void AlignmentClicked(int id);
  void EffectClicked(int id, bool on);
  void Rotate();
  void Delete();

  // A row chosen in the font box. makeAvailable downloads and registers a
  // service font and records it among the recent fonts (false: refused).
  // Returns the face taken, or nullopt (a title row, a failed font, no
  // selection): the box then goes back to its last accepted row.
  std::optional<QString> FontChosen(int row, const FontGroups& groups, const std::function<bool(int)>& makeAvailable);
  // A face typed into the font box (it has no selection): the first face
  // row that begins with it is made available and taken (makeAvailable also
  // selects it in the box). The editor gets the current face whenever a row
  // was found. true when the face was taken.
  bool FaceTyped(const QString& text, const FontGroups& groups, const std::function<bool(int)>& makeAvailable);

private:
  ITextCommands* m_pEditor = nullptr;
};

}  // namespace ac
