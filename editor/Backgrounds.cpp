#include "editor/Backgrounds.h"

#include "editor/PhotoActions.h"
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

// Passes everything to the editor but keeps the undo actions a page records,
// so that a replacement can be put back before anything reaches the undo list.
class CollectingEditor : public IPageEditor {
public:
  explicit CollectingEditor(IPageEditor& editor) : m_editor(editor) {}
  std::vector<PageAction> actions;

  float GetZoom() const override { return m_editor.GetZoom(); }
  float GetFitZoom() const override { return m_editor.GetFitZoom(); }
  float GetRequestZoom() const override { return m_editor.GetRequestZoom(); }
  const BookSettings& GetBookSettings() const override { return m_editor.GetBookSettings(); }
  CObjControl* GetEditLayout() const override { return m_editor.GetEditLayout(); }
  const CObjControl* GetInPlaceText() const override { return m_editor.GetInPlaceText(); }
  int AddAction(PageAction action) override {
    actions.push_back(std::move(action));
    return 1;
  }
  void ShowProgress(const QString& title, const QString& text, int count) override {
    m_editor.ShowProgress(title, text, count);
  }
  void StepProgress(int mode) override { m_editor.StepProgress(mode); }
  void CloseProgress() override { m_editor.CloseProgress(); }
  QSize GetPageSize() const override { return m_editor.GetPageSize(); }
  QSize GetCoverSize() const override { return m_editor.GetCoverSize(); }
  bool IsCancelRequested() const override { return m_editor.IsCancelRequested(); }

private:
  IPageEditor& m_editor;
};

// What a page was before a replacement: its photo objects in order.
struct PageBefore {
  CCartItem* page = nullptr;
  std::vector<const CImageObj*> order;
};

// Undoes the collected actions of the pages in reverse and restores each
// page's drawing order.
void PutBack(std::vector<PageAction>& actions, const std::vector<PageBefore>& pages) {
  for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
    PageAction& a = *it;
    if (!a.pPage) continue;
    if (a.nAction == ACTION_OBJECT_CHANGED && a.pObj && a.pSaved) {
      CObjControl::Copy(a.pSaved.get(), a.pObj, true);
      if (auto* photo = dynamic_cast<CImageObj*>(a.pObj)) {
        photo->m_bReload = 0;
        if (photo->m_pbmSrc)
          photo->SetAdjustImage(photo->m_pbmAdjust, photo->m_pbmSrc, 1, photo->m_rtImage, photo->m_rtLayout, 1);
      }
    } else if (a.nAction == ACTION_OBJECT_ADDED && a.pObj) {
      a.pPage->RemoveObject(a.pObj);
    } else if (a.nAction == ACTION_OBJECT_REMOVED && a.pOwned) {
      a.pPage->AddObject(std::move(a.pOwned));
    }
  }
  for (const PageBefore& before : pages) {
    auto& list = before.page->m_ImageObjList;
    auto rank = [&](const std::unique_ptr<CImageObj>& obj) {
      const auto at = std::find(before.order.begin(), before.order.end(), obj.get());
      return at - before.order.begin();
    };
    std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
  }
  actions.clear();
}

}  // namespace

int BackgroundEditor::SetBackGroundColor(bool left, COLORREF colour, bool allPages) {
  if (!m_editor.m_pEditCartItem) return 0;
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
          bg->ClearImage();
          bg->m_dwDrawType = DRAWTYPE_STRETCH;
          bg->m_crColor = colour;
          RecordAction(m_editor, kActionBackground, page.get(), bg, std::move(before), &first);
        }
        m_editor.Host()->SetThumbImage(page.get(), m_editor.ThumbIndexOf(page.get()), false);
      }
      m_editor.CloseProgress();
      m_editor.Host()->Invalidate();
    }
  } else {
    CCartItem* page = m_editor.m_pEditCartItem;
    CImageObj* bg = left ? &page->m_LeftBg : &page->m_RightBg;
    std::unique_ptr<CObjControl> before = SavedState(*bg);
    page->SetBgColor(left, colour);
    RecordAction(m_editor, kActionBackground, page, bg, std::move(before), &first);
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
  const CCartItem* current = m_editor.m_pEditCartItem;
  if (!current) return 0;
  const int W = m_editor.m_rtFrame.Width(), H = m_editor.m_rtFrame.Height();
  const int S = current->m_nBackboneWidthEdit;
  bool first = true;
  if (!target) {
    if (!m_editor.Pages().empty()) {
      m_editor.ShowProgress(LoadFormatString(221), LoadFormatString(222), int(m_editor.Pages().size()));
      int leftWidth = 0;
      for (const auto& page : m_editor.Pages()) {
        if (!page) continue;
        m_editor.StepProgress(0);
        const int s = page->m_nBackboneWidthEdit;
        if (page->m_PageType != PAGETYPE_INSIDE_FRONT) {
          std::unique_ptr<CObjControl> before = SavedState(page->m_LeftBg);
          const RECT rc{0, 0, (W - S) / 2, H};
          leftWidth = rc.Width();
          page->SetBgImage(path, drawType, W - S + s, H, rc, true);
          RecordAction(m_editor, kActionBackground, page.get(), &page->m_LeftBg, std::move(before), &first);
        }
        if (page->m_PageType != PAGETYPE_INSIDE_BACK) {
          std::unique_ptr<CObjControl> before = SavedState(page->m_RightBg);
          page->SetBgImage(path, drawType, W - S + s, H, RECT{leftWidth, 0, W - S + s, H}, false);
          RecordAction(m_editor, kActionBackground, page.get(), &page->m_RightBg, std::move(before), &first);
        }
        m_editor.Host()->SetThumbImage(page.get(), m_editor.ThumbIndexOf(page.get()), false);
      }
      m_editor.CloseProgress();
      m_editor.Host()->Invalidate();
    }
  } else {
    const int s = target->m_nBackboneWidthEdit;
    CImageObj* bg = left ? &target->m_LeftBg : &target->m_RightBg;
    const RECT rc = left ? RECT{0, 0, (W - S) / 2, H} : RECT{0, 0, W - S + s, H};
    std::unique_ptr<CObjControl> before = SavedState(*bg);
    target->SetBgImage(path, drawType, W, H, rc, left);
    RecordAction(m_editor, kActionBackground, target, bg, std::move(before), &first);
    m_editor.Host()->Invalidate();
  }
  m_editor.SetModifyFlag(1);
  return 1;
}

int BackgroundEditor::ReplaceLayout(bool allPages, const ST_XML_PAGEDATA* layout) {
  if (dataInitialised && !dataInitialised()) return 0;
  const int coverType = m_editor.CoverType();
  const int W = m_editor.m_rtFrame.Width(), H = m_editor.m_rtFrame.Height();
  CollectingEditor collector(m_editor);
  std::vector<PageBefore> touched;
  std::vector<std::pair<CCartItem*, int>> thumbnails;
  bool failed = false;

  auto replace = [&](CCartItem* page) {
    PageBefore before{page, {}};
    for (const auto& obj : page->m_ImageObjList) before.order.push_back(obj.get());
    touched.push_back(std::move(before));
    IPageEditor* owner = page->m_pOwner;
    page->m_pOwner = &collector;
    bool ok = true;
    if (!page->ReplaceTemplate(layout)) {
      AC_LOG("ReplaceTemplate Failed");
      ok = false;
    } else if (!page->ResetImage(W, H)) {
      AC_LOG("ReplaceLayout Failed");
      ok = false;
    }
    page->m_pOwner = owner;
    return ok;
  };

  if (allPages) {
    int thumb = 0;
    for (const auto& entry : m_editor.Pages()) {
      CCartItem* page = entry.get();
      if (!page) {
        AC_LOG("Invalidate Parameter");
        failed = true;
        break;
      }
      const bool inside = page->m_PageType == PAGETYPE_INSIDE_FRONT || page->m_PageType == PAGETYPE_INSIDE_BACK;
      if (inside) {
        if (coverType == kCoverHard) ++thumb;
        continue;
      }
      if (page->m_PageType == PAGETYPE_FRONT_COVER && coverType == kCoverLeather) {
        ++thumb;
        continue;
      }
      if (!replace(page)) {
        failed = true;
        break;
      }
      thumbnails.emplace_back(page, thumb++);
    }
  } else {
    CCartItem* page = m_editor.m_pEditCartItem;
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
    failed = !replace(page);
  }

  if (failed) {
    // Nothing half done: every page goes back to what it was and the undo
    // list is left as it was.
    PutBack(collector.actions, touched);
    for (const PageBefore& before : touched)
      m_editor.Host()->SetThumbImage(before.page, m_editor.ThumbIndexOf(before.page), false);
    m_editor.Host()->Invalidate();
    ShowMessage(LoadFormatString(kTextLayoutRestored), MB_OK | MB_TOPMOST);
    return 0;
  }
  if (touched.empty()) return 0;
  bool first = true;
  RecordAction(m_editor, kActionReplaceLayout, nullptr, nullptr, nullptr, &first);
  for (PageAction& action : collector.actions) {
    action.bGroupFirst = false;
    m_editor.AddAction(std::move(action));
  }
  for (const auto& [page, thumb] : thumbnails) m_editor.Host()->SetThumbImage(page, thumb, false);
  m_editor.ReleaseSelect();
  m_editor.Host()->Invalidate();
  m_editor.SetModifyFlag(1);
  return 1;
}

}  // namespace ac
