#pragma once
// Dragging an object out of its page, without widgets: which drag state the
// pointer is in, which pages can receive an object, and the drop itself --
// onto another page's thumbnail (a move, or with Ctrl a copy) or, with Ctrl,
// a copy inside the current page -- with its undo group. The editor view
// shows the ghost image that follows the pointer and calls these.
#include <QPoint>

class CCartItem;
class CObjControl;

namespace ac {

class EditorState;
class IResizeHost;

// Drag states of an object being moved with the mouse.
enum class DragOut {
  None = 0,
  CopyInPage = 1,  // Ctrl held, pointer inside the page frame
  InPage = 2,      // moving inside the page
  CopyOut = 3,     // Ctrl held, pointer outside the page frame
  OverList = 4,    // over the page thumbnail list without Ctrl
};

// The state for a pointer: ctrl, inside the page frame, over the thumbnail list.
DragOut DragStateFor(bool ctrl, bool inFrame, bool overList);

// Whether objects can be dropped onto the page (not an inside cover, not the
// cover of a leather-cover book).
bool CanReceiveObjects(const EditorState& editor, const CCartItem* page);

// The drop onto target's thumbnail of the selected text or object: a move
// (the object leaves the current page) or, with copy, a copy. The object
// keeps its place on the target page; on a page of another kind or size (the
// cover and a spread) it keeps it where it stands whole and within the
// move's limits there, else it is brought just inside, whole, at its size
// (LandObject, a text's fit asking layHost). 1 when the drop was handled
// (including a refusal of a full page, and a leather cover's cell, where the
// strip shows the no-drop cursor: nothing changes and nothing is said), 0
// when it was no drop.
int DropObjectOnPage(EditorState& editor, CCartItem* target, bool copy, IResizeHost& layHost);

// Ctrl released inside the page: a copy of the selected text or object
// moved by offset (page pixels), kept inside the page. 1 when handled.
int CopyObjectInPage(EditorState& editor, QPoint offset);

}  // namespace ac
