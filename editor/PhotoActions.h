#pragma once
// The undo action kinds the photo, mask, background and layout commands
// record, and the one road by which they record: the editor's AddAction.
#include "model/page/CartItem.h"
#include "model/page/PageEditor.h"

#include <memory>

namespace ac {

// Undo action kinds (the same numbers the undo lists keep).
inline constexpr int kActionRotate = 3;
inline constexpr int kActionFlip = 4;
inline constexpr int kActionResize = ACTION_OBJECT_CHANGED;  // 5
inline constexpr int kActionCorrect = 6;
inline constexpr int kActionFrame = 7;
inline constexpr int kActionCrop = 10;
inline constexpr int kActionInsertPage = 12;
inline constexpr int kActionDeleteImage = ACTION_OBJECT_REMOVED;  // 17
inline constexpr int kActionAddImage = ACTION_OBJECT_ADDED;       // 18
inline constexpr int kActionSetPhoto = 20;
inline constexpr int kActionBackground = 21;
inline constexpr int kActionReplaceLayout = 22;

// A new photo object holding obj's record with its picture fields (no
// bitmaps): the saved state an undo action keeps.
std::unique_ptr<CImageObj> SavedState(const CObjControl& obj);

// Records one action through the editor's AddAction; *groupFirst marks the
// first action of a user step and is cleared once used.
int RecordAction(IPageEditor& editor, int kind, CCartItem* page, CObjControl* obj,
                 std::unique_ptr<CObjControl> saved, bool* groupFirst);

}  // namespace ac
