/*
 * Pairs the editor's book type with its page size, or gives nothing when the editor has no default
 * parameters.
 */
#include "panels/BookPanel.h"

#include "editor/EditorQueries.h"
#include "services/xml/DefaultParam.h"

namespace ac {

std::optional<PanelBook> StandingBook(const IEditorQueries& editor) {
  const ST_DEFAULT_PARAM* param = editor.DefaultParam();
  if (!param) return std::nullopt;
  return PanelBook{int(param->m_dwBookType), editor.BookPageSize()};
}

}  // namespace ac
