#pragma once
// An edit of a text as the editing control reports it, the observers of
// the text being edited, and the editing control as the text commands reach
// it.
//
// The in-place editor over the page hands each edit to ac::TextEditing
// (editor/TextObjects) as a TextChange; the edited text object takes it (its
// RTF is written there, the one stored form) and whoever shows that text (the
// text panel's field, the view) hears of it through ITextObserver. Nothing is
// sent back to the control that made the change, and no one but the text
// object keeps a copy of the text. The text panel's formatting commands go
// the other way, from ac::TextEditing to the control (ITextEditControl) while
// it shows an edit.
#include "model/text/RichText.h"

#include <QString>

#include <cstdint>

class CTextObj;

namespace ac {

struct TextPanelState;

struct TextChange {
  // The edited text's content after the edit, as the control holds it.
  RichText content;
  // Where the caret stands: column << 16 | line.
  std::uint32_t caret = 0;
};

class ITextObserver {
public:
  virtual ~ITextObserver() = default;
  // The text being edited or shown changed (text: the object; a new text
  // typed on empty page space is not on the page until the edit ends), with
  // its plain text and the caret (column << 16 | line; 0 outside an edit).
  virtual void OnTextChanged(const CTextObj& text, const QString& plain, std::uint32_t caret) = 0;
  // The format at the in-place editor's caret.
  virtual void OnCaretFormat(const TextPanelState& state) = 0;
  // The editor whose texts are observed is going: the observer forgets it
  // and calls it no more (it is not to be removed from it either).
  virtual void OnTextEditorGone() = 0;
};

// The in-place editor's control as ac::TextEditing reaches it (the editor
// registers it there). While it shows an edit the formatting commands format
// its selection, to be recorded with the edit when it ends; the commands that
// do not format a selection give it the focus back.
class ITextEditControl {
public:
  virtual ~ITextEditControl() = default;
  // The control shows an edit.
  virtual bool IsEditing() const = 0;
  virtual void SetCharColor(COLORREF color) = 0;
  // effects: the CFE_ bits to set or clear (on) within mask (CFM_ bits).
  virtual void SetCharEffect(std::uint32_t effects, std::uint32_t mask, bool on) = 0;
  virtual void SetAlignment(int alignment) = 0;
  virtual void SetCharSize(int points) = 0;
  virtual void SetCharName(const QString& face) = 0;
  virtual void TakeFocus() = 0;
};

}  // namespace ac
