// The editor's side of undo and redo: recording an action (the one entry
// AddAction), applying one in either direction, the undo and redo steps with
// their page switch, the saved marker and the modified flag.
#include "editor/EditorState.h"

#include "platform/Log.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace ac {

namespace {

bool IsStateAction(int kind) {
  return (kind >= ACTION_MOVE && kind <= ACTION_CROP) || kind == ACTION_CLEAR_PHOTO || kind == ACTION_SET_PHOTO ||
         kind == ACTION_BACKGROUND;
}

bool IsPageAction(int kind) {
  return kind == ACTION_DELETE_PAGE || kind == ACTION_INSERT_PAGE || kind == ACTION_MOVE_PAGE_REMOVE ||
         kind == ACTION_MOVE_PAGE_INSERT;
}

bool IsObjectAction(int kind) {
  return (kind >= ACTION_DELETE_TEXT && kind <= ACTION_ADD_IMAGE) || kind == ACTION_ADD_QRCODE ||
         kind == ACTION_DELETE_QRCODE;
}

bool CarriesPhoto(const CObjControl* obj) {
  return obj && obj->m_nObjKind == OBJKIND_IMAGE && (obj->m_dwImageType & IMAGETYPE_PHOTO) && !obj->m_strPath.isEmpty();
}

CImageObj* AsImage(CObjControl* obj) {
  return obj && obj->m_nObjKind == OBJKIND_IMAGE ? dynamic_cast<CImageObj*>(obj) : nullptr;
}

// Builds the picture of an object whose record was just exchanged: a QR code
// its symbol, an empty frame its brush, any other picture from its file.
void ReloadPicture(CImageObj* image) {
  if (!image) return;
  if (auto* qr = dynamic_cast<CQRCodeObj*>(image)) {
    qr->CreateQRCode();
  } else if (image->m_strPath.isEmpty()) {
    image->ReleaseDisplayBitmaps();
    image->CreateEmptyBrush();
  } else {
    image->SetBitmapEdit(image->m_strPath);
  }
}

void ReadjustPicture(CImageObj* image) {
  if (image && image->m_pbmSrc)
    image->SetAdjustImage(image->m_pbmAdjust, image->m_pbmSrc, 1, image->m_rtImage, image->m_rtLayout, 1);
}

// Moves obj within list to stand after prev (at the head when prev is null or
// gone); returns the object it followed before, through *before.
template <class List>
bool MoveAfter(List& list, CObjControl* obj, CObjControl* prev, CObjControl** before) {
  auto it = std::find_if(list.begin(), list.end(), [obj](const auto& p) { return p.get() == obj; });
  if (it == list.end()) return false;
  *before = it == list.begin() ? nullptr : std::prev(it)->get();
  auto moved = std::move(*it);
  list.erase(it);
  auto at = list.begin();
  if (prev) {
    auto p = std::find_if(list.begin(), list.end(), [prev](const auto& q) { return q.get() == prev; });
    at = p == list.end() ? list.end() : std::next(p);
  }
  list.insert(at, std::move(moved));
  return true;
}

}  // namespace

// ---- recording ----------------------------------------------------------------------

int EditorState::AddAction(PageAction in) {
  const int kind = in.nAction;
  if (kind < ACTION_MOVE || kind > ACTION_DELETE_QRCODE) {
    AC_LOG("not defined : %d", kind);
    return 0;
  }
  auto action = std::make_unique<UndoAction>();
  action->nAction = kind;
  action->bGroupFirstItem = in.bGroupFirst;
  if (IsStateAction(kind)) {
    if (!in.pObj) {
      AC_LOG("no data object");
      return 0;
    }
    const bool afterChange = in.pSaved != nullptr;
    action->pCartItem = in.pPage;
    action->pObjectSrc = in.pObj;
    action->pObjectData = afterChange ? std::move(in.pSaved) : CopyObjectState(*in.pObj);
    if (!action->pObjectData) {
      AC_LOG("memory allocated failed");
      return 0;
    }
    // A photo set into or taken out of its slot changes the photo list's use
    // marks; recorded before the change the new photo is not known yet.
    if (afterChange && kind == ACTION_SET_PHOTO && CarriesPhoto(in.pObj)) m_pHost->UpdatePhotoUse(*in.pObj, 1);
    if (afterChange && kind == ACTION_CLEAR_PHOTO && !CarriesPhoto(in.pObj) && CarriesPhoto(action->pObjectData.get()))
      m_pHost->UpdatePhotoUse(*action->pObjectData, -1);
  } else if (IsPageAction(kind)) {
    if (!in.pPage) {
      AC_LOG("no data object");
      return 0;
    }
    action->pCartItem = in.pPage;
    action->nIndex = in.nIndex >= 0 ? in.nIndex : ThumbIndexOf(in.pPage);
    if (kind == ACTION_DELETE_PAGE) {
      action->pHeldPage = TakePage(in.pPage);
      if (!action->pHeldPage) {
        AC_LOG("DeletePage : the page is not in the album");
        return 0;
      }
      CountPagePhotos(in.pPage, -1);
    } else if (kind == ACTION_INSERT_PAGE) {
      CountPagePhotos(in.pPage, 1);
    }
  } else if (IsObjectAction(kind)) {
    if (!in.pOwned && !in.pObj) {
      AC_LOG("no data object");
      return 0;
    }
    action->pCartItem = in.pPage;
    if (in.pOwned)
      action->pObjectData = std::move(in.pOwned);
    else
      action->pObjectSrc = in.pObj;
  } else if (kind == ACTION_ZORDER) {
    if (!in.pObj) {
      AC_LOG("no data object");
      return 0;
    }
    action->pCartItem = in.pPage;
    action->pZOrderObject = in.pObj;
    action->pObjectSrc = in.pPrev;
  }
  if (kind != ACTION_SAVED) ApplyModifyFlag(1);
  m_UndoStack.Push(std::move(action));
  UpdateUndoRedoButton();
  AC_LOG("bRet : %d, m_Undo : %d / m_Redo : %d / nAction : %d", 1, int(m_UndoStack.UndoActions().size()),
         int(m_UndoStack.RedoActions().size()), kind);
  return 1;
}

void EditorState::CountPagePhotos(const CCartItem* page, int delta) {
  if (!page) return;
  for (const auto& obj : page->m_ImageObjList)
    if (CarriesPhoto(obj.get())) m_pHost->UpdatePhotoUse(*obj, delta);
}

// ---- flags and buttons --------------------------------------------------------------

void EditorState::ApplyModifyFlag(int modify) {
  m_bModify = modify;
  m_pHost->EnableSaveButton(modify && !(m_dwRunType & kRunTypePcid));
  // Every edit, undo and redo reaches the autosave copy.
  if (m_onEdited) m_onEdited();
}

void EditorState::SetModifyFlag(int modify) {
  if (modify)
    ApplyModifyFlag(modify);
  else
    MarkSaved();
}

void EditorState::MarkSaved() {
  PageAction marker;
  marker.nAction = ACTION_SAVED;
  marker.bGroupFirst = true;
  AddAction(std::move(marker));
  ApplyModifyFlag(0);
}

void EditorState::RemoveAllActions() {
  m_UndoStack.Clear();
  m_pLastActionPage = nullptr;
  UpdateUndoRedoButton();
}

void EditorState::UpdateUndoRedoButton() { m_pHost->UpdateUndoRedoButton(CanUndo(), CanRedo()); }

// ---- applying -----------------------------------------------------------------------

bool EditorState::ApplyAction(UndoAction& action, bool undo) {
  if (!m_pDefaultParam) return false;
  const int kind = action.nAction;
  bool ok = true;
  if (IsStateAction(kind))
    ok = ApplyStateAction(action, undo);
  else if (IsObjectAction(kind))
    ok = ApplyObjectAction(action);
  else if (IsPageAction(kind))
    ok = ApplyPageAction(action);
  else if (kind == ACTION_ZORDER)
    ok = ApplyZOrderAction(action);
  AC_LOG("m_Undo : %d / m_Redo : %d / nAction : %d / m_bGroupFirstItem : %d", int(m_UndoStack.UndoActions().size()),
         int(m_UndoStack.RedoActions().size()), kind, int(action.bGroupFirstItem));
  if (!ok) return false;
  ApplyModifyFlag(kind == ACTION_SAVED ? 0 : 1);
  // The thumbnail of the page the previous action concerned is redrawn once
  // the steps move on to another page.
  if (action.pCartItem != m_pLastActionPage) {
    const int i = IndexOf(m_pLastActionPage);
    if (i >= 0) {
      CCartItem* last = Pages()[std::size_t(i)].get();
      const int thumb = ThumbIndexOf(last);
      if (thumb != -1) m_pHost->SetThumbImage(last, thumb, false);
    }
    m_pLastActionPage = action.pCartItem;
  }
  return true;
}

bool EditorState::ApplyStateAction(UndoAction& action, bool undo) {
  CObjControl* live = action.pObjectSrc;
  if (!live || !action.pObjectData) return false;
  if (!CObjControl::Swap(live, action.pObjectData.get())) return false;
  const int kind = action.nAction;
  CImageObj* image = AsImage(live);
  bool reorder = false;
  switch (kind) {
    case ACTION_MOVE:
    case ACTION_TEXT: reorder = true; break;
    case ACTION_ROTATE:
    case ACTION_FLIP:
    case ACTION_FRAME:
    case ACTION_MOVE_PICTURE:
    case ACTION_CLEAR_PHOTO:
    case ACTION_SET_PHOTO:
      ReloadPicture(image);
      reorder = true;
      break;
    case ACTION_RESIZE:
      ReadjustPicture(image);
      reorder = true;
      break;
    case ACTION_CORRECT: ReadjustPicture(image); break;
    case ACTION_CROP:
      if (image && !image->m_strPath.isEmpty())
        image->SetBitmap(BookType(), CoverType(), image->m_strPath, m_rtFrame.Width(), m_rtFrame.Height(), nullptr, 1, 0,
                         action.pCartItem ? action.pCartItem->m_PageType : 0, 0);
      break;
    case ACTION_BACKGROUND: ApplyBackground(action); break;
    default: break;
  }
  if (reorder && action.pCartItem && image && image->m_dwImageType == IMAGETYPE_PHOTO)
    action.pCartItem->ReorderImageObj(image, m_rtFrame.Width(), m_rtFrame.Height());
  if (kind == ACTION_SET_PHOTO || kind == ACTION_CLEAR_PHOTO) {
    // Undoing a set or redoing a clear takes the photo out of the slot.
    const bool taken = (kind == ACTION_SET_PHOTO) == undo;
    CObjControl* carrier = taken ? action.pObjectData.get() : live;
    if (CarriesPhoto(carrier)) m_pHost->UpdatePhotoUse(*carrier, taken ? -1 : 1);
  }
  return true;
}

void EditorState::ApplyBackground(UndoAction& action) {
  CCartItem* page = action.pCartItem;
  if (!page) return;
  const bool left = action.pObjectSrc == &page->m_LeftBg;
  CImageObj& bg = left ? page->m_LeftBg : page->m_RightBg;
  const QString path = bg.m_strPath;
  if (path.isEmpty()) {
    page->SetBgColor(left, bg.m_crColor);
    return;
  }
  const QSize area = PageAreaSize(page);
  const int W = area.width(), H = area.height(), spine = page->m_nBackboneWidthEdit;
  const RECT half = left ? RECT{0, 0, W / 2, H} : RECT{W / 2, 0, W + spine, H};
  page->SetBgImage(path, bg.m_dwDrawType, W + spine, H, half, left);
}

bool EditorState::ApplyObjectAction(UndoAction& action) {
  CCartItem* page = action.pCartItem;
  if (!page) return true;
  if (action.pObjectSrc) {
    std::unique_ptr<CObjControl> taken;
    page->RemoveObject(action.pObjectSrc, &taken);
    if (!taken) return false;
    AC_LOG("action->m_pObjectSrc : 0x%08x", unsigned(reinterpret_cast<std::uintptr_t>(action.pObjectSrc)));
    action.pObjectData = std::move(taken);
    action.pObjectSrc = nullptr;
    return true;
  }
  if (!action.pObjectData) return false;
  AC_LOG("action->m_pObjectData : 0x%08x", unsigned(reinterpret_cast<std::uintptr_t>(action.pObjectData.get())));
  CObjControl* added = page->AddObject(std::move(action.pObjectData));
  if (!added) return false;
  action.pObjectSrc = added;
  ReloadPicture(AsImage(added));
  return true;
}

bool EditorState::ApplyPageAction(UndoAction& action) {
  switch (action.nAction) {
    case ACTION_DELETE_PAGE:
    case ACTION_MOVE_PAGE_REMOVE: {
      // The two halves of a page move share the page: the half applied
      // first took it out of the album and holds it.
      if (!action.pHeldPage && action.nAction == ACTION_MOVE_PAGE_REMOVE)
        action.pHeldPage = TakeMovedPage(action.pCartItem);
      if (!action.pHeldPage) return false;
      const bool move = action.nAction == ACTION_MOVE_PAGE_REMOVE;
      InsertPageAt(std::move(action.pHeldPage), action.nIndex, move);
      action.nAction = move ? ACTION_MOVE_PAGE_INSERT : ACTION_INSERT_PAGE;
      if (!move) CountPagePhotos(action.pCartItem, 1);
      return true;
    }
    case ACTION_INSERT_PAGE:
    case ACTION_MOVE_PAGE_INSERT: {
      const bool move = action.nAction == ACTION_MOVE_PAGE_INSERT;
      action.pHeldPage = RemovePageAt(action.pCartItem, action.nIndex, move);
      if (!action.pHeldPage) return false;
      action.nAction = move ? ACTION_MOVE_PAGE_REMOVE : ACTION_DELETE_PAGE;
      if (!move) CountPagePhotos(action.pCartItem, -1);
      return true;
    }
    default: return false;
  }
}

std::unique_ptr<CCartItem> EditorState::TakeMovedPage(const CCartItem* page) {
  for (const UndoList* list : {&m_UndoStack.UndoActions(), &m_UndoStack.RedoActions()})
    for (const auto& held : *list)
      if (held->nAction == ACTION_MOVE_PAGE_REMOVE && held->pCartItem == page && held->pHeldPage)
        return std::move(held->pHeldPage);
  return nullptr;
}

bool EditorState::ApplyZOrderAction(UndoAction& action) {
  CCartItem* page = action.pCartItem;
  CObjControl* obj = action.pZOrderObject;
  if (!page) return true;
  if (!obj) return false;
  CObjControl* before = nullptr;
  const bool clipArt = obj->m_nObjKind == OBJKIND_IMAGE && (obj->m_dwImageType & IMAGETYPE_CLIPART);
  if (!MoveAfter(clipArt ? page->m_ClipArtList : page->m_ImageObjList, obj, action.pObjectSrc, &before)) return false;
  action.pObjectSrc = before;
  return true;
}

// ---- the steps ----------------------------------------------------------------------

void EditorState::Undo() {
  // A list holding only the saved marker has nothing to undo: the marker stays.
  if (m_pHost->IsInPlaceEditorVisible() || !CanUndo()) return;
  m_pHost->SetUndoBusy(true);
  ReleaseSelect();
  CCartItem* last = nullptr;
  m_UndoStack.Undo(*this, &last);
  if (last && last != m_pEditCartItem) OnUserSelectPage(last);  // a removed page is refused there
  m_pHost->Invalidate();
  UpdateUndoRedoButton();
  m_pHost->SetUndoBusy(false);
}

void EditorState::Redo() {
  if (m_pHost->IsInPlaceEditorVisible() || !CanRedo()) return;
  m_pHost->SetUndoBusy(true);
  ReleaseSelect();
  CCartItem* last = nullptr;
  int lastKind = 0;
  m_UndoStack.Redo(*this, &last, &lastKind);
  if (last && last != m_pEditCartItem && lastKind != ACTION_INSERT_PAGE) OnUserSelectPage(last);
  m_pHost->Invalidate();
  UpdateUndoRedoButton();
  m_pHost->SetUndoBusy(false);
}

}  // namespace ac
