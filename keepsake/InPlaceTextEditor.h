#pragma once
// The in-place text editor: the rich-text control (control 1001) the editor
// window shows over a text on the page while it is typed, made on first
// use; the text stands in it where the page draws it. It opens over the selected text, over the spine title (magnified on a
// thin spine, its characters wrapping one under another) or empty for a new
// text in the text panel's format; each edit goes to the text being edited
// (ac::TextEditing), and the end puts the edit into the album, placed where
// the window stands over the page: the editor asks for the end before the
// selection goes, before a zoom step or a scroll moves the page and before a
// page operation moves its objects (ac::EditorState::EndTextEdit), so the
// window never stands over a page that moved; a new layout of the view (the
// panel row shown or hidden, the window resized) leaves it open, its window
// following its text to where the page then stands. Its opening shows the
// text panel before it places the window (a panel row the customer hid stays
// hidden), and its end lays out no window. It is the
// texts' editing control (ac::ITextEditControl, registered with
// ac::TextEditing): while it is open the panels' text commands, which go to
// the texts, format its selection, and the keys typed are its: a key watch
// lives beside it while it shows (keepsake/TextKeyWatch.h) and brings it the
// keys that reach a window of the program's own that takes no typing.
#include "editor/TextChange.h"
#include "platform/Rect.h"

#include <QRect>
#include <QString>

#include <memory>
#include <optional>

class CRichEditCtrlExWnd;
class CTextKeyWatch;
class CTextObj;
class QSize;
class QWidget;

namespace ac {
class EditSession;
}

class CInPlaceTextEditor : public ac::ITextEditControl {
public:
  // view: the editor window that holds the control.
  CInPlaceTextEditor(QWidget* view, ac::EditSession& session);
  ~CInPlaceTextEditor();

  CRichEditCtrlExWnd* Control();
  bool IsVisible() const;
  // The control's window while it shows (the painter frames it) and whether its input is full.
  std::optional<QRect> Window() const;
  bool InputFull() const;

  // Opens the control over the text (the spine title when title is set).
  void Open(CTextObj* text, bool title = false);
  // Opens it empty at a client rectangle for a new text, in the panel's format.
  void OpenNew(const RECT& client);
  // Enter on the selected text: the control over it (the spine title's own).
  void OpenSelected();
  // Ends in-place editing: the edited text goes back into the object.
  void End();

  // ac::ITextEditControl: the texts' formatting of the control's selection
  // (recorded with the edit when it ends).
  bool IsEditing() const override { return IsVisible(); }
  void SetCharColor(COLORREF color) override;
  void SetCharEffect(std::uint32_t effects, std::uint32_t mask, bool on) override;
  void SetAlignment(int alignment) override;
  void SetCharSize(int points) override;
  void SetCharName(const QString& face) override;
  void TakeFocus() override;

private:
  void OnResize(const QSize& size);
  static void SetTitleLayout(CRichEditCtrlExWnd* editor, bool title);
  // The control shows: its keys are watched until the edit ends.
  void WatchKeys();
  QWidget* m_view;
  ac::EditSession& m_session;
  CRichEditCtrlExWnd* m_control = nullptr;
  std::unique_ptr<CTextKeyWatch> m_keyWatch;  // while the control shows
};
