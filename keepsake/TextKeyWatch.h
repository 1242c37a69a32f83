#pragma once
// The keys of the in-place text editor while it shows: where they arrive.
//
// A watch lives beside the in-place editor from the opening of an edit to
// its end (keepsake/InPlaceTextEditor.h makes it and lets it go), an
// application event filter while it lives. While the editor shows, a key
// that reaches a window of the program's own that takes no typing goes into
// the text: a control of the main window (a mode tab, a tool bar or panel
// button, a slider, a box whose list was opened and closed), the main window
// itself while it is not active again, a tool window of it (the page, grid
// and QR-code tools: its body, a switch). A list that shows, a box's or a
// menu's, keeps all of its keys: a letter moves a box's list to a row of that
// letter; the keys after it has closed, a row chosen or not, go into the text.
// A field one types into keeps its keys when the customer put the keyboard
// there, with a press into it or with Tab (the face or the size typed, the
// grid's step); a box whose arrow was pressed was not typed into.
// Besides, the focus goes back to the editor once a control's action is done
// (after the release: a button losing the focus before would lose its
// click), once a box's list has closed, once a window that opened over the
// editor has closed (help, a box, the colour dialog; the main window made
// active again where none is) and after a click in a tool window (the main
// window made active again); a control whose action ended the edit keeps
// the focus (the watch has gone with the edit).
//
// Each key costs a look at its type and receiver; nothing is posted for a key.
#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;

namespace ac {
// A field the customer types into: a line, a text, a spin box, an editable box.
bool TakesTyping(const QObject* watched);
}  // namespace ac

class CTextKeyWatch : public QObject {
public:
  // editor: the in-place editor's control, shown, in the main window.
  explicit CTextKeyWatch(QWidget* editor);
  ~CTextKeyWatch() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Which of the main window's own windows a widget stands in: the main
  // window, a list a control of it drops (a box's list, a menu), a tool
  // window of it; or none (a dialog, a box, the picker).
  enum class Window { None, Main, List, Tool };
  Window WindowOf(const QWidget* widget) const;
  // Whether the customer put the keyboard into this field (a press into it, Tab).
  bool Chosen(const QWidget* field) const;
  // A key's first delivery to a window of ours: true when it went into the text.
  bool OnKey(QWidget* widget, QKeyEvent* key);
  void OnInput(QWidget* widget, QEvent* event);
  // The focus back to the editor after the event under way (closedOver: a
  // window over the main window closed, which is made active again when none is).
  void KeysBackLater(bool closedOver = false);

  QPointer<QWidget> m_editor;
  QPointer<QWidget> m_main;
  QPointer<QWidget> m_chosen;   // the field the customer put the keyboard into
  bool m_handing = false;       // a key is being handed to the editor (it is not handed again on its way up)
  bool m_posted = false;
  bool m_closedOver = false;
};
