/*
 * Takes the copy of an object that an undo action keeps, and packs it with kind, page and object
 * into the action handed to AddAction.
 */
#include "editor/PhotoActions.h"

namespace ac {

std::unique_ptr<CImageObj> SavedState(const CObjControl& obj) {
  auto saved = std::make_unique<CImageObj>();
  CObjControl::Copy(&obj, saved.get(), true);
  return saved;
}

int RecordAction(IPageEditor& editor, int kind, CCartItem* page, CObjControl* obj,
                 std::unique_ptr<CObjControl> saved, bool* groupFirst) {
  PageAction action;
  action.nAction = kind;
  action.pPage = page;
  action.pObj = obj;
  action.pSaved = std::move(saved);
  action.bGroupFirst = groupFirst && *groupFirst;
  // Cleared here, so later actions join the group.
  if (groupFirst) *groupFirst = false;
  return editor.AddAction(std::move(action));
}

}  // namespace ac
