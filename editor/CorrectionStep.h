#pragma once
// One colour correction of the selected photo as the editor applies it: the
// value goes into the object at once (the picture follows while a slider is
// dragged), and the final call of a drag records one undo step holding the
// object as it was before the first move.
#include "editor/EditorState.h"

#include <memory>

class CImageObj;

namespace ac {

class CorrectionStep {
public:
  // The editor's SetCorrect: 0 (logged) without a selected photo, without a
  // picture, or for clip art and backgrounds; else 1. final records the undo
  // step (once per drag) and ends the drag.
  int SetCorrect(EditorState& editor, int value, int index, int final);
  // A drag in progress (a snapshot is held).
  bool InDrag() const { return m_snapshot != nullptr; }
  // Forgets the snapshot (the selection changed).
  void Reset() { m_snapshot.reset(); m_pObj = nullptr; }

private:
  std::unique_ptr<CObjControl> m_snapshot;  // the object before the first move
  CImageObj* m_pObj = nullptr;              // whose snapshot it is
};

// The object's value of correction index (kCorrect...); 0 for other indexes.
int CorrectionValue(const CImageObj& obj, int index);

}  // namespace ac
