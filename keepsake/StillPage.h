#pragma once
// The page stands still under a live mouse gesture of the editor view.
//
// A gesture lives from a left press on the view through its drag and its
// release, and on for the double-click time after the release (a second
// press in that time, on the view or on the in-place editor it opened, is the
// same gesture's); a press, release or key in any other window ends it at
// once (a window the press opened took the mouse or the keys). Should the
// window be laid out anew while it lives (the window itself resized), the view
// takes another size or place in the window, but the page is not laid out
// for it then. It keeps its place in the window and its zoom (the frame
// moved by what the view moved), so that the object pressed stays under the
// mouse, a drag lands where it is let go and a double-click's second press
// meets what the first one aimed at. The page is laid out for the view as it
// stands when the gesture has ended, reading the window's size, the zoom,
// the panels and the book as they are then; an in-place edit the gesture
// opened goes on, its window following its text (EditSession::FitPageToCanvas).
//
// One place decides it: the view's re-layout (its resize) asks Hold first.
//
// What a gesture's press shows lays nothing out: a selection made while the
// customer has hidden the panel row readies its panel in the hidden row, and
// the row comes back only when the customer asks for it with a mode tab
// (CMainFrame::ShowPanelWithRadio).
#include <QObject>
#include <QPoint>
#include <QTimer>

#include <functional>

class QWidget;

namespace ac {
class EditSession;
}

class CStillPage : public QObject {
public:
  // view: the editor view; placed: the view's controls and picture follow
  // the page (after it was kept).
  CStillPage(QWidget* view, ac::EditSession& session, std::function<void()> placed);
  ~CStillPage() override;

  // A left press on the view (a double-click's second press too): the gesture lives.
  void Pressed();
  // A move or the release of the gesture: a place the view took meanwhile is followed first.
  void Follow();
  // The release: the gesture lives on for the double-click time.
  void Released();
  // The view was laid out anew: true when a live gesture holds the page where
  // it stands in the window (the caller lays nothing out), false when the
  // caller lays the page out now.
  bool Hold();
  // A gesture lives (its button down, or the double-click time not over).
  bool Live() const { return m_bLive; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The view's top-left corner in its window.
  QPoint Origin() const;
  // The page moved by what the view moved in the window since it was last followed.
  void KeepInWindow();
  void End();
  // The held layout, done now.
  void LayOut();

  QWidget* m_view;
  ac::EditSession& m_session;
  std::function<void()> m_placed;
  QTimer m_end;  // the double-click time after the release
  bool m_bLive = false;
  bool m_bFiltering = false;
  bool m_bHeld = false;  // a layout is owed
  QPoint m_origin;       // where the page was last kept for
};
