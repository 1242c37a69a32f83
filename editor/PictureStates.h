#pragma once
// The one state of each picture of the open albums, kept as the roads that
// read its file find it. A road that reads a copy of a page (the page
// strip, the preview, the print, all on workers) reports what it found
// (model/emf/PictureState.h); here that verdict is set, on the
// application's thread, on every picture of an open album that holds the
// file, through its one setter (CImageObj::SetState), unless the file was
// put back or replaced since it was read. Each real change of a
// picture's state, whoever made it, has what shows the picture drawn again:
// the edit screen when its page is shown, and the page's strip picture.
#include "model/emf/PictureState.h"
#include "model/page/ImageObj.h"

#include <functional>

class CCartItem;

namespace ac {

class EditorState;

// Installs the keeper of the process and makes editor one of the open
// albums it keeps; redraw has the strip draw a page again (not asked while
// that page's picture is being drawn: that drawing reads its files as they
// are). The editor leaves with LeavePictureStates.
void KeepPictureStates(EditorState* editor, std::function<void(CCartItem*)> redraw);
void LeavePictureStates(EditorState* editor);
// Sets a verdict found on the application's thread of the file path as it
// stands now (a change of book that read it) on every picture of the open
// albums holding it, as the keeper sets a road's; Whole sets nothing.
void SetFoundState(const QString& path, PictureState state);

}  // namespace ac
