#include "editor/Backgrounds.h"

#include "editor/AlbumLoad.h"
#include "editor/commands/PageCommands.h"
#include "editor/Recording.h"
#include "model/text/RichEditCtrlEx.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "services/files/FileOps.h"
#include "services/xml/AlbumData.h"

#include <algorithm>
#include <map>

namespace ac {

namespace {

// The text shown when a layout could not be applied and the pages were put back.
constexpr int kTextLayoutRestored = 9250;

}  // namespace

int BackgroundEditor::SetBackGroundColor(bool left, COLORREF colour, bool allPages) {
  if (!m_editor.EditCartItem()) return 0;
  bool first = true;
  if (allPages) {
    if (!m_editor.Pages().empty()) {
      m_editor.ShowProgress(LoadFormatString(221), LoadFormatString(222), int(m_editor.Pages().size()));
      for (const auto& page : m_editor.Pages()) {
        if (!page) continue;
        m_editor.StepProgress(0);
        for (CImageObj* bg : {&page->m_LeftBg, &page->m_RightBg}) {
          const bool isLeft = bg == &page->m_LeftBg;
          if (isLeft && page->m_PageType == PAGETYPE_INSIDE_FRONT) continue;
          if (!isLeft && page->m_PageType == PAGETYPE_INSIDE_BACK) continue;
          std::unique_ptr<CObjControl> before = SavedState(*bg);
          bg->ClearImageKeepFile();
          bg->m_dwDrawType = DRAWTYPE_STRETCH;
          bg->m_crColor = colour;
          RecordChange(m_editor, CommandId::Background, page.get(), bg, std::move(before), &first);
        }
        m_editor.Document().NotifyPageEdited(page.get());
      }
      m_editor.CloseProgress();
      m_editor.Host()->Invalidate();
    }
  } else {
    CCartItem* page = m_editor.EditCartItem();
    CImageObj* bg = left ? &page->m_LeftBg : &page->m_RightBg;
    std::unique_ptr<CObjControl> before = SavedState(*bg);
    page->SetBgColor(left, colour);
    RecordChange(m_editor, CommandId::Background, page, bg, std::move(before), &first);
    m_editor.Host()->Invalidate();
  }
  m_editor.SetModifyFlag(1);
  return 1;
}

int BackgroundEditor::SetBackGroundImage(CCartItem* target, bool left, const QString& path, int drawType) {
  if (path.isEmpty()) {
    AC_LOG("Invalidate Parameter");
    return 0;
  }
  if (!IsExistFile(path)) {
    AC_LOG("no file : %s", path);
    return 0;
  }
  const CCartItem* current = m_editor.EditCartItem();
  if (!current) return 0;
  const int W = m_editor.Frame().Width(), H = m_editor.Frame().Height();
  const int S = current->m_nSpineWidthEdit;
  bool first = true;
  if (!target) {
    if (!m_editor.Pages().empty()) {
      m_editor.ShowProgress(LoadFormatString(221), LoadFormatString(222), int(m_editor.Pages().size()));
      int leftWidth = 0;
      for (const auto& page : m_editor.Pages()) {
        if (!page) continue;
        m_editor.StepProgress(0);
        const int s = page->m_nSpineWidthEdit;
        if (page->m_PageType != PAGETYPE_INSIDE_FRONT) {
          std::unique_ptr<CObjControl> before = SavedState(page->m_LeftBg);
          const RECT rc{0, 0, (W - S) / 2, H};
          leftWidth = rc.Width();
          page->SetBgImage(path, drawType, W - S + s, H, rc, true);
          RecordChange(m_editor, CommandId::Background, page.get(), &page->m_LeftBg, std::move(before), &first);
        }
        if (page->m_PageType != PAGETYPE_INSIDE_BACK) {
          std::unique_ptr<CObjControl> before = SavedState(page->m_RightBg);
          page->SetBgImage(path, drawType, W - S + s, H, RECT{leftWidth, 0, W - S + s, H}, false);
          RecordChange(m_editor, CommandId::Background, page.get(), &page->m_RightBg, std::move(before), &first);
        }
        m_editor.Document().NotifyPageEdited(page.get());
      }
      m_editor.CloseProgress();
      m_editor.Host()->Invalidate();
    }
  } else {
    const int s = target->m_nSpineWidthEdit;
    CImageObj* bg = left ? &target->m_LeftBg : &target->m_RightBg;
    const RECT rc = left ? RECT{0, 0, (W - S) / 2, H} : RECT{0, 0, W - S + s, H};
    std::unique_ptr<CObjControl> before = SavedState(*bg);
    target->SetBgImage(path, drawType, W, H, rc, left);
    RecordChange(m_editor, CommandId::Background, target, bg, std::move(before), &first);
    m_editor.Host()->Invalidate();
  }
  m_editor.SetModifyFlag(1);
  return 1;
}

int BackgroundEditor::ReplaceLayout(bool allPages, const ST_XML_PAGEDATA* layout) {
  if (dataInitialised && !dataInitialised()) return 0;
  const int coverType = m_editor.CoverType();
  const int W = m_editor.Frame().Width(), H = m_editor.Frame().Height();
  // Every page the layout goes to; a missing page ends the list (the command
  // then fails on it).
  std::vector<CCartItem*> pages;

  if (allPages) {
    for (const auto& entry : m_editor.Pages()) {
      CCartItem* page = entry.get();
      if (!page) {
        pages.push_back(nullptr);
        break;
      }
      const bool inside = page->m_PageType == PAGETYPE_INSIDE_FRONT || page->m_PageType == PAGETYPE_INSIDE_BACK;
      if (inside) continue;
      if (page->m_PageType == PAGETYPE_FRONT_COVER && coverType == kCoverLeather) continue;
      pages.push_back(page);
    }
  } else {
    CCartItem* page = m_editor.EditCartItem();
    if (!page) {
      AC_LOG("Invalidate Parameter");
      return 0;
    }
    if (page->m_PageType == PAGETYPE_INSIDE_FRONT || page->m_PageType == PAGETYPE_INSIDE_BACK) {
      ShowMessage(LoadFormatString(457, LoadFormatString(465)), MB_OK | MB_TOPMOST);
      return 0;
    }
    if (page->m_PageType == PAGETYPE_FRONT_COVER && coverType == kCoverLeather) {
      ShowMessage(LoadFormatString(435), MB_OK | MB_TOPMOST);
      return 0;
    }
    pages.push_back(page);
  }
  if (pages.empty()) return 0;

  // The changes of every page go into one command, kept as one step when
  // all pages took the layout (its record redraws every page's thumbnail, as
  // its undo and redo do); when one failed, every page is back as it was and
  // the undo list is left as it was.
  // Each page laid passes the check of page objects laid from outside, as a
  // saved work's and a model album's do: a frame of the service's wholly off
  // its page is laid where a new one goes; a sound one stays as laid.
  CRichEditCtrlEx engine;
  auto check = [this, &engine](CCartItem& page) { CheckPageObjects(m_editor, page, engine); };
  auto command = std::make_unique<LayoutCommand>(layout, std::move(pages), QSize(W, H), check);
  command->SetGroupFirst(true);
  std::unique_ptr<UndoCommand> refused;
  if (!m_editor.PushCommand(std::move(command), &refused)) {
    if (const auto* failed = dynamic_cast<const LayoutCommand*>(refused.get()))
      for (CCartItem* page : failed->Reached()) m_editor.Document().NotifyPageEdited(page);
    m_editor.Host()->Invalidate();
    ShowMessage(LoadFormatString(kTextLayoutRestored), MB_OK | MB_TOPMOST);
    return 0;
  }
  m_editor.ReleaseSelect();
  m_editor.Host()->Invalidate();
  m_editor.SetModifyFlag(1);
  return 1;
}

}  // namespace ac
