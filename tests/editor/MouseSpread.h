#pragma once
// The spread the mouse-editing tests work on: one page of 3600 x 1200 at zoom
// 1 with its corner at the client origin (client point = page point), and
// snapping off unless a test turns it on.
#include "editor/MouseEdit.h"

namespace ac::test {

inline CCartItem* OpenMouseSpread(EditorState& editor, const ST_DEFAULT_PARAM& param, MouseEdit& mouse) {
  ac::HandInBook(editor, param, {3600, 1200, 3600, 1200});
  auto page = editor.NewPage();
  CCartItem* spread = page.get();
  editor.PutPage(editor.Pages().size(), std::move(page));
  editor.SetEditCartItem(spread);
  editor.SetZoom(1.0f);
  editor.SetFitZoom(1.0f);
  editor.SetFrame(RECT{0, 0, 3600, 1200});
  spread->SetSnapGuides(3600, 1200, 0);
  mouse.SetSnap(SnapSettings{0, false, 10});
  return spread;
}

}  // namespace ac::test
