#pragma once
// Page backgrounds and layout replacement: a colour or a picture for one
// half of the current page or for every half of the book (inside covers keep
// their unprinted halves), each change one undo action of one group; and a
// layout put onto the current page or every page in one undo group. A
// replacement that fails puts every page it changed back and records
// nothing. No widgets.
#include "editor/EditorState.h"

#include <functional>

struct ST_XML_PAGEDATA;

namespace ac {

class BackgroundEditor {
public:
  explicit BackgroundEditor(EditorState& editor) : m_editor(editor) {}

  // Whether the outer view has finished loading the album (replacement waits for it).
  std::function<bool()> dataInitialised;

  int SetBackGroundColor(bool left, COLORREF colour, bool allPages);
  // page null: every page of the album.
  int SetBackGroundImage(CCartItem* page, bool left, const QString& path, int drawType);
  // The layout for every page (allPages) or the current page. 1 when the
  // layout was applied, 0 when nothing changed (a failure restored the pages).
  int ReplaceLayout(bool allPages, const ST_XML_PAGEDATA* layout);

private:
  EditorState& m_editor;
};

}  // namespace ac
