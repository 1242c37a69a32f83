#pragma once
// The short roads by which editing operations record what they changed
// through the editor's recorder (EditorState::AddAction). They stand beside
// the editor state they call; the commands below (editor/commands/) know
// nothing of it.
#include "editor/EditorState.h"

#include <memory>

namespace ac {

// A new photo object holding obj's record with its picture fields (no
// bitmaps): the record before a change of a photo, frame or background.
std::unique_ptr<CImageObj> SavedState(const CObjControl& obj);

// A change of obj's state, before: its record from before the change (null:
// obj is copied as it is, so record before changing). *groupFirst marks the
// first command of a user step and is cleared once used (null: not first).
int RecordChange(EditorState& editor, CommandId kind, CCartItem* page, CObjControl* obj,
                 std::unique_ptr<CObjControl> before, bool* groupFirst);
// One step of a gesture (a slider drag, a held key) that changed obj from
// before: a user step of its own that later steps of the same gesture merge
// into while goesOn is true.
int RecordGestureStep(EditorState& editor, CommandId kind, CCartItem* page, CObjControl* obj,
                      std::unique_ptr<CObjControl> before, bool goesOn);
// An object put on the page.
int RecordAdded(EditorState& editor, CommandId kind, CCartItem* page, CObjControl* added, bool* groupFirst);
// An object taken off the page from its place position in its list.
int RecordRemoved(EditorState& editor, CommandId kind, CCartItem* page, std::unique_ptr<CObjControl> taken,
                  int position, bool* groupFirst);

}  // namespace ac
