#pragma once
// The pictures that stand for an object dragged out of its page, without
// widgets: a small icon (the photo's whole picture in 70 pixels of its
// longer side, or the text sheet) while the pointer is outside the page,
// and, for a copy placed inside the page with Ctrl, the object drawn at the
// zoom on white, held where it was pressed. The window that shows them
// (the ghost) is the editor view's.
#include "platform/Rect.h"

#include <QImage>
#include <QPoint>

class CObjControl;

namespace ac {

class EditorState;

// Whether the object can leave its page: a picture or a text (an empty
// frame has nothing to carry), never the spine title.
bool CanDragOut(const EditorState& editor, const CObjControl* obj);

// The icon of a dragged object (its hot spot is its centre).
QImage DragIconPicture(const CObjControl& obj);

// The object at its full size on screen with the hot spot where the mouse
// pressed it: org is the object as it was pressed, down the press point on the page.
struct DragPicture {
  QImage picture;
  QPoint hotSpot;
};
DragPicture FullSizeDragPicture(const EditorState& editor, const CObjControl& obj, const CObjControl& org, POINT down);

}  // namespace ac
