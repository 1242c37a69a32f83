#pragma once
// Undo action kinds of the text, QR-code and clip-art commands, recorded
// through EditorState::AddAction.
#include "editor/EditorState.h"

#include <memory>

namespace ac {

inline constexpr int ACTION_TEXT = 8;            // pObj the text, pSaved its state before
inline constexpr int ACTION_DELETE_TEXT = 13;    // pOwned the removed text
inline constexpr int ACTION_ADD_TEXT = 14;       // pObj the new text
inline constexpr int ACTION_ADD_CLIPART = 16;    // pObj the new clip art
inline constexpr int ACTION_ADD_QRCODE = 27;     // pObj the new code
inline constexpr int ACTION_DELETE_QRCODE = 28;  // pOwned the removed code

// Records one action: obj is the object on the page, saved its state before
// the change, owned an object taken off the page.
inline int RecordAction(EditorState& editor, int kind, CCartItem* page, CObjControl* obj, bool groupFirst,
                        std::unique_ptr<CObjControl> saved = nullptr, std::unique_ptr<CObjControl> owned = nullptr) {
  PageAction action;
  action.nAction = kind;
  action.pPage = page;
  action.pObj = obj;
  action.pSaved = std::move(saved);
  action.pOwned = std::move(owned);
  action.bGroupFirst = groupFirst;
  return editor.AddAction(std::move(action));
}

}  // namespace ac
