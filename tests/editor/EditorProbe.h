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

inline QStringList ShownTexts(const ScriptedPrompter& prompter) {
  QStringList texts;
  for (const auto& m : prompter.Messages()) texts << m.text;
  return texts;
}

}  // namespace ac::test
