#pragma once
// What the layout panel calls on the album editor: the chosen layout for
// the current page or every page.
#include "editor/EditorQueries.h"

struct ST_XML_PAGEDATA;

namespace ac {

class ILayoutCommands : public virtual IEditorQueries {
public:
  // The layout chosen in the layout panel, for the current page (allPages 0)
  // or every page (1); the editor's result.
  virtual int ReplaceTemplate(int allPages, const ST_XML_PAGEDATA* page) = 0;
};

// The layout panel's commands of no editor: nothing is replaced.
class NoLayoutCommands : public ILayoutCommands, public virtual NoEditorQueries {
public:
  int ReplaceTemplate(int /*allPages*/, const ST_XML_PAGEDATA* /*page*/) override { return 0; }
};

}  // namespace ac
