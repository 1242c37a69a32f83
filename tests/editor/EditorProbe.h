#pragma once
// What the editor tests read back: the kinds of the recorded undo actions,
// how many user steps they form, and the texts the prompter was given.
#include "editor/EditorState.h"
#include "platform/Prompter.h"

#include <QStringList>

#include <vector>

namespace ac::test {

inline std::vector<CommandId> ActionKinds(const EditorState& editor) {
  std::vector<CommandId> kinds;
  // oldest first
  const auto& list = editor.UndoLists().UndoActions();
  for (auto a = list.rbegin(); a != list.rend(); ++a) kinds.push_back((*a)->Id());
  return kinds;
}

inline int GroupHeads(const EditorState& editor) {
  int n = 0;
  for (const auto& a : editor.UndoLists().UndoActions()) n += a->GroupFirst() ? 1 : 0;
  return n;
}

// One recorded undo command, with the names the recording entry takes.
struct RecordedAction {
  CommandId nAction{};
  bool bGroupFirst = false;
  CCartItem* pPage = nullptr;
  CObjControl* pObj = nullptr;           // the live object (the moved one of a drawing-order change)
  CObjControl* pSaved = nullptr;   // the saved record of a state change
  CObjControl* pOwned = nullptr;   // an object held off the page (a test may rebuild its picture)
};

// The undo list's commands, oldest first.
inline std::vector<RecordedAction> Recorded(const EditorState& editor) {
  std::vector<RecordedAction> out;
  const auto& list = editor.UndoLists().UndoActions();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const UndoCommand& u = **it;
    RecordedAction r;
    r.nAction = u.Id();
    r.bGroupFirst = u.GroupFirst();
    r.pPage = u.Page();
    r.pObj = u.Object();
    auto* kept = const_cast<CObjControl*>(u.Kept());
    if (IsStateKind(u.Id()))
      r.pSaved = kept;
    else
      r.pOwned = kept;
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
