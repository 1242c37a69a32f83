#pragma once
// An object dragged out of its page with the mouse: while the mouse's move
// steps run, a ghost picture follows the pointer over the page strip (to
// move or, with Ctrl, copy the object onto another page's thumbnail) or,
// with Ctrl, inside the page (a copy at its full size); the cursor tells
// whether the place under the pointer takes it. The release drops it there
// (editor/ObjectDrop). It is the editor view's helper for the mouse's
// drag-out calls; the decisions are editor/ObjectDrop's and the pictures
// editor/DragPictures'.
#include <QPoint>
#include <QPointer>

#include <memory>

class CThumbListCtrl;
class QWidget;

namespace ac {
class EditSession;
class GhostWindow;
}  // namespace ac

class CEditDragOut {
public:
  // view: the editor window (cursor, repaints, its coordinates); strip: the page strip it drops onto.
  CEditDragOut(QWidget* view, ac::EditSession& session, const QPointer<CThumbListCtrl>& strip);
  ~CEditDragOut();

  // A move step of the selected object: true when the step was taken over.
  bool Track(QPoint client, bool ctrl);
  // The release: true when it dropped the object (offset: the drag's distance in page pixels).
  bool Drop(QPoint client, bool ctrl, QPoint offset);
  const ac::GhostWindow& Ghost() const { return *m_ghost; }
  // The drag-out state (ac::DragOut, 0 none) and the ghost's form (1 icon, 0 full size, -1 none).
  int State() const { return m_state; }
  int ImageForm() const { return m_form; }

private:
  void ShowGhost(bool icon, QPoint global);
  void End();
  QWidget* m_view;
  ac::EditSession& m_session;
  const QPointer<CThumbListCtrl>& m_strip;
  std::unique_ptr<ac::GhostWindow> m_ghost;
  int m_state = 0;
  int m_form = -1;
};
