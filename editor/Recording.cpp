/*
 * Packs what an editing operation did into a CommandRequest, hands it to EditorState::AddAction
 * and returns that call's result. A change carries the object's earlier state in pSaved, a removal
 * carries the object itself in pOwned with its list position, and an addition needs just the
 * pointer to the object now on the page.
 */
#include "editor/Recording.h"

#include "editor/commands/StateCommands.h"

namespace ac {

namespace {

// Reads the flag and clears it in one go, so an operation that passes the same flag to three
// records gets true, false, false. A null flag gives false.
bool TakeFirst(bool* groupFirst) {
  const bool first = groupFirst && *groupFirst;
  if (groupFirst) *groupFirst = false;
  return first;
}

}  // namespace

std::unique_ptr<CImageObj> SavedState(const CObjControl& obj) {
  auto saved = std::make_unique<CImageObj>();
  CObjControl::Copy(&obj, saved.get(), true);
  KeepFaceCheck(obj, saved.get());
  return saved;
}

int RecordChange(EditorState& editor, CommandId kind, CCartItem* page, CObjControl* obj,
                 std::unique_ptr<CObjControl> before, bool* groupFirst) {
  CommandRequest request;
  request.id = kind;
  request.pPage = page;
  request.pObj = obj;
  request.pSaved = std::move(before);
  request.bGroupFirst = TakeFirst(groupFirst);
  return editor.AddAction(std::move(request));
}

int RecordGestureStep(EditorState& editor, CommandId kind, CCartItem* page, CObjControl* obj,
                      std::unique_ptr<CObjControl> before, bool goesOn) {
  CommandRequest request;
  request.id = kind;
  request.pPage = page;
  request.pObj = obj;
  request.pSaved = std::move(before);
  request.bGroupFirst = true;
  request.bOpen = goesOn;
  return editor.AddAction(std::move(request));
}

int RecordAdded(EditorState& editor, CommandId kind, CCartItem* page, CObjControl* added, bool* groupFirst) {
  CommandRequest request;
  request.id = kind;
  request.pPage = page;
  request.pObj = added;
  request.bGroupFirst = TakeFirst(groupFirst);
  return editor.AddAction(std::move(request));
}

int RecordRemoved(EditorState& editor, CommandId kind, CCartItem* page, std::unique_ptr<CObjControl> taken,
                  int position, bool* groupFirst) {
  CommandRequest request;
  request.id = kind;
  request.pPage = page;
  // Ownership moves into the request here; the caller's pointer is empty afterwards.
  request.pOwned = std::move(taken);
  request.nPosition = position;
  request.bGroupFirst = TakeFirst(groupFirst);
  return editor.AddAction(std::move(request));
}

}  // namespace ac
