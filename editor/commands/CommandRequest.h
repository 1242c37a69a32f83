#pragma once
// What an editing operation hands the editor's recorder (EditorState::
// AddAction) after making its change; the recorder builds the command of the
// kind's family and changes nothing in the album. The steps whose command
// makes the change itself (a page deleted or moved, a layout) are no
// requests: the operation builds the command and pushes it
// (EditorState::PushCommand).
//
// By kind: state kinds pass the live object as pObj and either its record
// before the change as pSaved or none (the recorder then copies pObj as it
// is, so record before changing). Additions pass the new object on the page
// as pObj; removals the object taken off as pOwned with its former place in
// its list as nPosition. InsertPage passes the page the operation put into
// the album. ZOrder passes the moved object as pObj and the object it
// followed before as pPrev (null: it was first).
#include "editor/commands/CommandId.h"
#include "model/page/ObjControl.h"

#include <memory>

class CCartItem;

namespace ac {

struct CommandRequest {
  CommandId id{};                        // none: the recorder refuses it
  CCartItem* pPage = nullptr;
  CObjControl* pObj = nullptr;           // the object the change is about
  std::unique_ptr<CObjControl> pSaved;   // state kinds: the record before
  std::unique_ptr<CObjControl> pOwned;   // removals: the object taken off
  bool bGroupFirst = false;              // the first command of one user step
  int nIndex = -1;                       // InsertPage: thumbnail index; -1 lets the recorder look it up
  int nPosition = -1;                    // removals: the object's place in its list before
  CObjControl* pPrev = nullptr;          // ZOrder: the object pObj followed before
  bool bOpen = false;                    // a step of a gesture that goes on: later steps merge into it
};

}  // namespace ac
