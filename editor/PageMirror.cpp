// Mirroring and exchanging the halves of a spread.
#include "editor/PageMirror.h"

#include "editor/EditorState.h"
#include "editor/PageClipboard.h"
#include "editor/commands/StateCommands.h"

#include <functional>

namespace ac {

namespace {

// The page to rearrange, its in-place edit ended: the words typed go into
// their text where they were typed, and move with the page's other objects.
CCartItem* RearrangeablePage(EditorState& e) {
  CCartItem* page = e.EditCartItem();
  if (!page || page->m_PageType == PAGETYPE_INSIDE_FRONT || page->m_PageType == PAGETYPE_INSIDE_BACK) return nullptr;
  e.EndTextEdit();
  return e.EditCartItem() == page ? page : nullptr;
}

// Gives one background the other's colour, draw type and picture, recording
// its state before (the first of the group for the left one).
void TakeBackground(EditorState& e, CCartItem* page, CImageObj& bg, std::uint32_t type, COLORREF colour,
                    int drawType, const QString& path, bool first) {
  CommandRequest action;
  action.id = CommandId::Background;
  action.pPage = page;
  action.pObj = &bg;
  action.pSaved = CopyObjectState(bg);
  action.bGroupFirst = first;
  bg.ReleaseBitmaps();
  bg.m_dwImageType = type;
  bg.m_crColor = colour;
  bg.m_dwDrawType = drawType;
  bg.m_strPath = path;
  if (!path.isEmpty()) bg.SetBitmapEdit(&e, path);
  if (action.pSaved) e.AddAction(std::move(action));
}

void ExchangeBackgrounds(EditorState& e, CCartItem* page) {
  const COLORREF leftColour = page->m_LeftBg.m_crColor;
  const int leftDraw = page->m_LeftBg.m_dwDrawType;
  const QString leftPath = page->m_LeftBg.m_strPath;
  const CImageObj& right = page->m_RightBg;
  TakeBackground(e, page, page->m_LeftBg, IMAGETYPE_BG_LEFT, right.m_crColor, right.m_dwDrawType, right.m_strPath,
                 true);
  TakeBackground(e, page, page->m_RightBg, IMAGETYPE_BG_RIGHT, leftColour, leftDraw, leftPath, false);
}

// Every object of the page in the order the page keeps them: photos, clip art, QR codes, texts.
void ForEachObject(CCartItem* page, const std::function<void(CObjControl&)>& fn) {
  for (auto& obj : page->m_ImageObjList) fn(*obj);
  for (auto& obj : page->m_ClipArtList) fn(*obj);
  for (auto& obj : page->m_QRCodeList) fn(*obj);
  for (auto& obj : page->m_TextObjList) fn(*obj);
}

RECT& PlaceOf(CObjControl& obj) { return obj.m_nObjKind == OBJKIND_TEXT ? obj.m_rtText : obj.m_rtLayout; }

void Shift(RECT* rc, int dx) { *rc = RECT{rc->left + dx, rc->top, rc->right + dx, rc->bottom}; }

// Moves the object right by dx (its picture too), recorded as a move.
void RecordMove(EditorState& e, CCartItem* page, CObjControl& obj, const std::function<int()>& move) {
  auto saved = CopyObjectState(obj);
  const int dx = move();
  if (obj.m_nObjKind != OBJKIND_TEXT && !IsRectEmpty(obj.m_rtImage)) Shift(&obj.m_rtImage, dx);
  if (!saved) return;
  CommandRequest action;
  action.id = CommandId::Move;
  action.pPage = page;
  action.pObj = &obj;
  action.pSaved = std::move(saved);
  e.AddAction(std::move(action));
}

}  // namespace

bool ReversePage(EditorState& e) {
  CCartItem* page = RearrangeablePage(e);
  if (!page) return false;
  ExchangeBackgrounds(e, page);
  const int C = e.Frame().Width() / 2;
  ForEachObject(page, [&](CObjControl& obj) {
    RecordMove(e, page, obj, [&] {
      RECT& rc = PlaceOf(obj);
      const int d = 2 * (C - (rc.left + rc.right) / 2);
      Shift(&rc, d);
      return d;
    });
  });
  e.Host()->Invalidate();
  return true;
}

bool ExchangePage(EditorState& e) {
  CCartItem* page = RearrangeablePage(e);
  if (!page) return false;
  ExchangeBackgrounds(e, page);
  const RECT area{0, 0, e.Frame().Width(), e.Frame().Height()};
  const int C = area.right / 2;
  const RECT bleed = PageBleed(e, page);
  ForEachObject(page, [&](CObjControl& obj) {
    RecordMove(e, page, obj, [&] {
      RECT& rc = PlaceOf(obj);
      const int before = rc.left;
      Shift(&rc, 2 * C < rc.left + rc.right ? -C : C);
      CObjControl::SnapMove(&rc, &obj, area, bleed);
      return rc.left - before;
    });
  });
  e.Host()->Invalidate();
  return true;
}

}  // namespace ac
