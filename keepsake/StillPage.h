#pragma once
// The page stands still under a live mouse gesture of the editor view.
//
// A gesture lives from a left press on the view through its drag and its
// release, and on for the double-click time after the release (a second
// press in that time, on the view or on the in-place editor it opened, is the
// same gesture's); a press, release or key in any other window ends it at
// once (a window the press opened took the mouse or the keys). What a
// gesture's press tells (a selection shows its panel, and the panel row the
// customer hid comes back) may lay the window out anew while it lives: the
// view then takes another size or place in the window. The page is not laid
// out for it then. It keeps its place in the window and its zoom (the frame
// moved by what the view moved), so that the object pressed stays under the
// mouse, a drag lands where it is let go and a double-click's second press
// meets what the first one aimed at. The page is laid out for the view as it
// stands when the gesture has ended, reading the window's size, the zoom,
// the panels and the book as they are then; when the gesture has opened the
// in-place editor over a text, only once its edit has ended (laying the page
// out ends the edit), unless the window itself took another size meanwhile.
//
// One place decides it: the view's re-layout (its resize) asks Hold first.
//
// The customer's hand is on the page while the pointer is over the view, a
// gesture lives or the in-place editor shows. A change of the window that
// would move the page under it (the panel row the customer hid, coming back
// for a selection) waits until the hand has left the page (AfterHand): a
// double-click on a text in the page's top band, or two clicks slower than a
// double-click, meet the text the customer aimed at, and no page jump lands
// a click anywhere else.
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QTimer>

#include <functional>

class QWidget;

namespace ac {
class EditSession;
}

class CStillPage : public QObject {
public:
  // view: the editor view; editorOpen: whether the in-place editor shows;
  // placed: the view's controls and picture follow the page (after it was kept).
  CStillPage(QWidget* view, ac::EditSession& session, std::function<bool()> editorOpen, std::function<void()> placed);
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
  // The in-place edit ended: a layout that waited for it is done (after the end's own work).
  void EditEnded();
  // A gesture lives (its button down, or the double-click time not over).
  bool Live() const { return m_bLive; }
  // The pointer over the view, a gesture alive or the in-place editor open.
  bool HandOnPage() const;
  // work runs once the hand has left the page (not at once: the caller asks
  // while it is on it); a later call replaces work still waiting.
  void AfterHand(std::function<void()> work);
  // The pointer left the view.
  void Left();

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
  // The work waiting for the hand, done when the hand is off the page; pointerLeft: it has just left the view.
  void RunAfterHand(bool pointerLeft = false);

  QWidget* m_view;
  ac::EditSession& m_session;
  std::function<bool()> m_editorOpen;
  std::function<void()> m_placed;
  QTimer m_end;  // the double-click time after the release
  bool m_bLive = false;
  bool m_bFiltering = false;
  bool m_bHeld = false;  // a layout is owed
  QPoint m_origin;       // where the page was last kept for
  QSize m_windowAtHold;  // the window's size when the first layout was held
  std::function<void()> m_afterHand;
};
