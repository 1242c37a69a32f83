#pragma once
// What the editor window's mouse host (keepsake/EditViewMouseHost) asks of
// the editor window: the window itself, its session, the drag's repaint, the
// tip under the page and the widgets the window hosts (tool windows, the
// drag-out of an object, the in-place text editor). The editor window
// implements it; the mouse host holds only this, so that it does not include
// the window that owns it.
class CEditDragOut;
class CEditToolWindows;
class CInPlaceTextEditor;
class QWidget;

namespace ac {
class EditSession;
struct PageGuide;
}  // namespace ac

class IEditViewParts {
public:
  virtual ~IEditViewParts() = default;

  virtual QWidget& Widget() = 0;
  virtual ac::EditSession& Session() = 0;
  // Repaints the page during a move (only what the dragged object covered and covers).
  virtual void RepaintDrag() = 0;
  // The tip under the page and its close box.
  virtual ac::PageGuide& PageGuide() = 0;
  virtual void ShowSnapTool(int show) = 0;
  // The navigator, and the page buttons that follow it, at their places.
  virtual void PlaceControls() = 0;
  virtual CEditToolWindows& ToolWindows() = 0;
  virtual CEditDragOut& DragOut() = 0;
  virtual CInPlaceTextEditor& TextEditor() = 0;
};
