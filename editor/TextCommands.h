#pragma once
// What the text panel calls on the album editor: a new text on the current
// page, the formatting of the selected text (or of the in-place editor's
// selection while it is open), turning and deleting it, the text mode, and
// observing the text shown (editor/TextChange.h).
#include "editor/EditorQueries.h"
#include "platform/Rect.h"

#include <QString>

namespace ac {

class ITextObserver;

class ITextCommands : public virtual IEditorQueries {
public:
  // A new text on the current page (size in points, alignment 1 left, 2
  // right, 3 centre); null when the page takes no text (the user was told).
  virtual CTextObj* AddTextObject(const QString& text, const QString& face, int points, int alignment,
                                  COLORREF color, bool bold, bool italic, bool underline, bool shadow) = 0;
  // Formatting of the selected text, or of the in-place editor's selection while it is open.
  virtual void SetTextColor(COLORREF color) = 0;
  virtual void SetTextBold(bool on) = 0;
  virtual void SetTextItalic(bool on) = 0;
  virtual void SetTextUnderLine(bool on) = 0;
  virtual void SetTextShadow(bool on) = 0;
  virtual void SetTextAlign(int alignment) = 0;
  virtual void SetTextFontSize(int points) = 0;
  virtual void SetTextFontName(const QString& face) = 0;
  virtual void RotateText() = 0;
  virtual void DeleteTextObject() = 0;
  // The in-place text editor is open.
  virtual bool IsTextEditorVisible() const = 0;
  // Whoever shows the edited or selected text (the text panel) observes it
  // (editor/TextChange.h) from its add until its remove.
  virtual void AddTextObserver(ITextObserver* observer) = 0;
  virtual void RemoveTextObserver(ITextObserver* observer) = 0;
  // Text mode: while on, a press on empty page space opens the in-place editor for a new text.
  virtual void SetTextMode(bool on) = 0;
};

// The text panel's commands of no editor: no text is added, every call does nothing.
class NoTextCommands : public ITextCommands, public virtual NoEditorQueries {
public:
  CTextObj* AddTextObject(const QString& /*text*/, const QString& /*face*/, int /*points*/, int /*alignment*/,
                          COLORREF /*color*/, bool /*bold*/, bool /*italic*/, bool /*underline*/,
                          bool /*shadow*/) override {
    return nullptr;
  }
  void SetTextColor(COLORREF /*color*/) override {}
  void SetTextBold(bool /*on*/) override {}
  void SetTextItalic(bool /*on*/) override {}
  void SetTextUnderLine(bool /*on*/) override {}
  void SetTextShadow(bool /*on*/) override {}
  void SetTextAlign(int /*alignment*/) override {}
  void SetTextFontSize(int /*points*/) override {}
  void SetTextFontName(const QString& /*face*/) override {}
  void RotateText() override {}
  void DeleteTextObject() override {}
  bool IsTextEditorVisible() const override { return false; }
  void AddTextObserver(ITextObserver* /*observer*/) override {}
  void RemoveTextObserver(ITextObserver* /*observer*/) override {}
  void SetTextMode(bool /*on*/) override {}
};

}  // namespace ac
