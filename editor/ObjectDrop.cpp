// Dropping a dragged object onto another page or copying it inside its page.
#include "editor/ObjectDrop.h"

#include "editor/EditKeys.h"
#include "editor/EditorState.h"
#include "editor/ObjectLanding.h"
#include "editor/PageClipboard.h"
#include "editor/commands/StateCommands.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"

namespace ac {

namespace {

// The selected text or object; the spine title never leaves its cover.
CObjControl* DraggedObject(const EditorState& e) {
  if (e.EditText()) return e.EditCartItem() && e.EditText() == &e.EditCartItem()->m_Title ? nullptr : e.EditText();
  return e.EditLayout();
}

bool RefusedFull(const CCartItem& page, const CObjControl& obj) {
  if (!IsPhotoSlot(obj) || HasPhotoRoom(page)) return false;
  ShowMessage(LoadFormatString(360, kPagePhotoLimit), MB_OK | MB_TOPMOST);
  return true;
}

// Takes obj off page, recorded as the first action of the group.
void RecordDeparture(EditorState& e, CCartItem* page, CObjControl* obj) {
  CommandRequest action;
  action.pPage = page;
  action.bGroupFirst = true;
  if (obj->m_nObjKind == OBJKIND_TEXT) {
    action.id = CommandId::DeleteText;
  } else if (obj->m_dwImageType == IMAGETYPE_QRCODE) {
    action.id = CommandId::DeleteQrCode;
  } else if (obj->m_dwImageType == IMAGETYPE_CLIPART) {
    action.id = CommandId::DeleteClipArt;
  } else {
    CommandRequest clear;  // the picture leaves first, then the emptied frame
    clear.id = CommandId::ClearPhoto;
    clear.pPage = page;
    clear.pObj = obj;
    clear.pSaved = CopyObjectState(*obj);
    clear.bGroupFirst = true;
    if (auto* image = dynamic_cast<CImageObj*>(obj)) image->ClearImage(e.Document());
    if (clear.pSaved) e.AddAction(std::move(clear));
    action.id = CommandId::DeleteImage;
    action.bGroupFirst = false;
  }
  action.nPosition = page->PositionOf(obj);
  page->RemoveObject(obj, &action.pOwned);
  if (action.pOwned) e.AddAction(std::move(action));
}

void Place(CCartItem* page, CObjControl* obj, const EditorState& e) {
  if (auto* image = dynamic_cast<CImageObj*>(obj))
    page->ReorderImageObj(image, e.Frame().Width(), e.Frame().Height());
}

}  // namespace

DragOut DragStateFor(bool ctrl, bool inFrame, bool overList) {
  if (ctrl) return inFrame ? DragOut::CopyInPage : DragOut::CopyOut;
  return overList ? DragOut::OverList : DragOut::InPage;
}

bool CanReceiveObjects(const EditorState& e, const CCartItem* page) {
  if (!page) return false;
  if (page->m_PageType == PAGETYPE_INSIDE_FRONT || page->m_PageType == PAGETYPE_INSIDE_BACK) return false;
  return !e.IsLockedCover(page);
}

int DropObjectOnPage(EditorState& e, CCartItem* target, bool copy, IResizeHost& layHost) {
  CCartItem* page = e.EditCartItem();
  if (!page || !e.DefaultParam() || !CanReceiveObjects(e, page)) return 0;
  CObjControl* obj = DraggedObject(e);
  if (!obj || !target || target == page || e.IndexOf(target) < 0) return 0;
  // A leather cover's cell shows the no-drop cursor: a drop there is taken and changes nothing.
  if (e.IsLockedCover(target)) return 1;
  if (!CanReceiveObjects(e, target)) return 0;
  if (RefusedFull(*target, *obj)) return 1;
  std::unique_ptr<CObjControl> clone = CloneObject(*obj, e.Document(), copy ? CloneFor::Copy : CloneFor::Move);
  if (!clone) return 0;
  e.ReleaseSelect();
  if (!copy) RecordDeparture(e, page, obj);
  CObjControl* added = target->AddObject(std::move(clone));
  if (!added) return 0;
  // On a page of another kind or size (the cover and a spread) it keeps its
  // coordinates where it stands whole and within the move's limits there,
  // else it is brought just inside (LandObject); on a page like its own it
  // stands as it stood.
  const QSize from = e.PageAreaSize(page), to = e.PageAreaSize(target);
  const int fw = from.width() + page->m_nSpineWidthEdit, fh = from.height();
  const int w = to.width() + target->m_nSpineWidthEdit, h = to.height();
  if (target->m_PageType != page->m_PageType || fw != w || fh != h) {
    // A photo made smaller: the picture shown was made for the frame it was dragged from.
    if (LandObject(*target, *added, w, h, e.GetBookSettings(), layHost) == Landing::Shrunk)
      if (auto* image = dynamic_cast<CImageObj*>(added)) FitShownPicture(*image, &e);
  }
  RecordObjectArrival(e, target, added, copy);
  Place(target, added, e);
  e.Document().NotifyPageEdited(target);
  e.SetModifyFlag(1);
  e.Host()->Invalidate();
  return 1;
}

int CopyObjectInPage(EditorState& e, QPoint offset) {
  CCartItem* page = e.EditCartItem();
  if (!page || !e.DefaultParam() || !CanReceiveObjects(e, page)) return 0;
  CObjControl* obj = DraggedObject(e);
  if (!obj) return 0;
  if (obj->m_nObjKind != OBJKIND_TEXT && RefusedFull(*page, *obj)) return 1;
  std::unique_ptr<CObjControl> clone = CloneObject(*obj, e.Document());
  if (!clone) return 0;
  const RECT area = EditAreaOf(page->m_PageType, e.Frame().Width(), e.Frame().Height());
  const RECT bleed = PageBleed(e, page);
  if (clone->m_nObjKind == OBJKIND_TEXT) {
    RECT& rc = clone->m_rtText;
    rc = RECT{rc.left + offset.x(), rc.top + offset.y(), rc.right + offset.x(), rc.bottom + offset.y()};
    PushInside(&rc, KeyMoveArea(area, bleed));
  } else if (auto* image = dynamic_cast<CImageObj*>(clone.get())) {
    image->MoveObject(0, offset.x(), offset.y(), area, bleed);
  }
  CObjControl* added = page->AddObject(std::move(clone));
  if (!added) return 0;
  RecordObjectArrival(e, page, added, true);
  Place(page, added, e);
  e.ReleaseSelect();
  e.SetModifyFlag(1);
  return 1;
}

}  // namespace ac
