#pragma once
// What the editor tests read back: the kinds of the recorded undo actions,
// how many user steps they form, and the texts the prompter was given.
#include "editor/EditorState.h"
#include "platform/Prompter.h"

#include <QStringList>

#include <vector>

namespace ac::test {

inline std::vector<int> ActionKinds(const EditorState& editor) {
  std::vector<int> kinds;
  // oldest first
  const auto& list = editor.UndoLists().UndoActions();
  for (auto a = list.rbegin(); a != list.rend(); ++a) kinds.push_back((*a)->nAction);
  return kinds;
}

inline int GroupHeads(const EditorState& editor) {
  int n = 0;
  for (const auto& a : editor.UndoLists().UndoActions()) n += a->bGroupFirstItem ? 1 : 0;
  return n;
}

// One recorded undo action, with the names the recording entry takes.
struct RecordedAction {
  int nAction = 0;
  bool bGroupFirst = false;
  CCartItem* pPage = nullptr;
  CObjControl* pObj = nullptr;     // the live object (the moved one of a drawing-order change)
  CObjControl* pSaved = nullptr;   // the saved record of a state change
  CObjControl* pOwned = nullptr;   // an object held off the page
};

// The undo list's actions, oldest first.
inline std::vector<RecordedAction> Recorded(const EditorState& editor) {
  std::vector<RecordedAction> out;
  const auto& list = editor.UndoLists().UndoActions();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const UndoAction& u = **it;
    RecordedAction r;
    r.nAction = u.nAction;
    r.bGroupFirst = u.bGroupFirstItem;
    r.pPage = u.pCartItem;
    r.pObj = u.pZOrderObject ? u.pZOrderObject : u.pObjectSrc;
    if (u.pObjectSrc)
      r.pSaved = u.pObjectData.get();
    else
      r.pOwned = u.pObjectData.get();
    out.push_back(r);
  }
  return out;
}

inline QStringList ShownTexts(const ScriptedPrompter& prompter) {
  QStringList texts;
  for (const auto& m : prompter.Messages()) texts << m.text;
  return texts;
}

}  // namespace ac::test
