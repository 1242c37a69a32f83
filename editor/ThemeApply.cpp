#include "editor/ThemeApply.h"

#include "editor/AlbumLoad.h"
#include "editor/BookBeside.h"
#include "editor/PageSnapshot.h"
#include "model/text/RichEditCtrlEx.h"
#include "services/core/StringTable.h"
#include "platform/Log.h"
#include "platform/Prompter.h"

namespace ac {

std::vector<ThemeStep> PlanThemeSteps(const std::vector<int>& kinds, int themePages, int coverType, int pageCount) {
  std::vector<ThemeStep> steps;
  if (themePages < 2) return steps;  // a theme of its cover alone has no spreads to give
  int n = std::max(themePages - 1, pageCount / 2);
  const int initial = int(kinds.size());
  int t = 1;
  for (int v = 1; v <= n; ++v) {
    ThemeStep step;
    step.position = v;
    step.create = v >= initial;
    const int kind = step.create ? PAGETYPE_SPREAD : kinds[std::size_t(v)];
    if (coverType != kCoverHard && (kind == PAGETYPE_INSIDE_FRONT || kind == PAGETYPE_INSIDE_BACK)) {
      ++n;  // passed over; the spreads after it still get their turn
      continue;
    }
    step.pageType = kind;
    if (coverType == kCoverHard) {
      if (kind == PAGETYPE_INSIDE_BACK) step.pageType = PAGETYPE_SPREAD;
      if (v == n && initial <= n + 1) step.pageType = PAGETYPE_INSIDE_BACK;
    }
    step.theme = t;
    steps.push_back(step);
    if (++t >= themePages) t = 1;
  }
  return steps;
}

namespace {

constexpr int kTextRemovalQuestion = 64300;
constexpr int kTextRemovedTexts = 64301;
constexpr int kTextRemovedStamps = 64302;
constexpr int kTextRemovedTitle = 64303;
// The model album could not be had or is not one of this book: the book is as it was.
constexpr int kTextThemeNotRead = 64681;
// A page could not take the model album's page: the book is as it was.
constexpr int kTextThemePageFailed = 64741;

}  // namespace

ThemeRemovals CountThemeRemovals(const EditorState& ed) {
  ThemeRemovals r;
  for (const auto& page : ed.Pages()) {
    if (!page) continue;
    if (page->m_PageType == PAGETYPE_FRONT_COVER) {
      if (ed.CoverType() == kCoverLeather) continue;  // a material cover keeps what it has
      r.spineTitle = r.spineTitle || !page->m_Title.m_strRTF.isEmpty();
    }
    r.texts += int(page->m_TextObjList.size());
    r.stamps += int(page->m_ClipArtList.size());
  }
  return r;
}

QString ThemeRemovalQuestion(const ThemeRemovals& r) {
  QString list;
  if (r.texts > 0) list += LoadFormatString(kTextRemovedTexts, r.texts) + u'\n';
  if (r.stamps > 0) list += LoadFormatString(kTextRemovedStamps, r.stamps) + u'\n';
  if (r.spineTitle) list += LoadFormatString(kTextRemovedTitle) + u'\n';
  return LoadFormatString(kTextRemovalQuestion, list);
}

ThemeEnd LoadTheme(EditorState& ed, const QString& url, IThemeHost& host, ST_XML_TEMPLATEDATA* theme,
                   QString* themeUrl) {
  ed.ReleaseSelect();
  ed.Host()->CloseObjectTools();
  ed.Host()->Invalidate();
  if (url.isEmpty()) {
    ShowMessage(LoadFormatString(230), MB_OK);
    return ThemeEnd::kNoUrl;
  }
  // The customer's own texts, stamps and spine title do not go unasked: the
  // theme cannot be undone, and Cancel leaves the book as it was.
  if (const ThemeRemovals removals = CountThemeRemovals(ed); removals.Any()) {
    if (ShowMessage(ThemeRemovalQuestion(removals), MB_OKCANCEL | MB_ICONWARNING | MB_TOPMOST) != IDOK) {
      AC_LOG("theme not applied: its removals were refused");
      return ThemeEnd::kRemovalRefused;
    }
  }
  // The theme replaces every spread and empties the undo history: the
  // question offers Cancel, which leaves the book as it was.
  const int answer = ed.ModifyFlag() ? ShowMessage(LoadFormatString(231), MB_YESNOCANCEL | MB_ICONQUESTION | MB_TOPMOST) : IDNO;
  if (answer == IDCANCEL) return ThemeEnd::kSaveCancelled;
  if (answer == IDYES) {
    AC_LOG("Call SaveUserData");
    const int saved = host.SaveUserData();
    if (saved == 0) return ThemeEnd::kSaveFailed;  // the save told why
    if (saved == 2) return ThemeEnd::kSaveCancelled;
  }
  ST_XML_TEMPLATEDATA read;
  if (!host.ReadTheme(url, &read)) {
    // Nothing was changed: the album and its undo history stay as they were.
    AC_LOG("theme not read: %s", url);
    ShowMessage(LoadFormatString(kTextThemeNotRead), MB_OK | MB_ICONWARNING | MB_TOPMOST);
    return ThemeEnd::kReadFailed;
  }
  if (!ed.OpenBook() || ed.Pages().empty() || int(read.BookType) != ed.BookType()) {
    AC_LOG("Invalide BookType (Param : %d / Theme : %d)", ed.BookType(), int(read.BookType));
    ShowMessage(LoadFormatString(kTextThemeNotRead), MB_OK | MB_ICONWARNING | MB_TOPMOST);
    return ThemeEnd::kWrongBookType;
  }
  *theme = std::move(read);

  const int W = ed.Frame().Width() > 0 ? int(ed.Frame().Width() * ed.GetZoom()) : ed.BookSizes().nBookWidth;
  const int H = ed.Frame().Height() > 0 ? int(ed.Frame().Height() * ed.GetZoom()) : ed.BookSizes().nBookHeight;
  const int spine = ed.EditCartItem() ? ed.EditCartItem()->m_nSpineWidthEdit : 0;
  // The model album is laid over a copy of the pages beside the open book
  // (the photo files are shared: nothing is written); the open album is only
  // read, and takes the copy's pages when every page stood.
  BookBeside beside(ed, std::make_unique<Book>(*ed.OpenBook()));
  EditorState& laid = beside.State();
  PageUnits copies;
  for (const auto& page : ed.Pages()) copies.push_back(CopyPageRecords(*page, &laid));
  beside.Adopt(std::move(copies));
  std::vector<int> kinds;
  for (const auto& page : laid.Pages()) kinds.push_back(page->m_PageType);
  const std::vector<ThemeStep> steps = PlanThemeSteps(kinds, theme->PageCount(), ed.CoverType(), ed.GetPageCount());
  if (!steps.empty()) ed.Host()->ShowProgress(LoadFormatString(233), LoadFormatString(234), int(steps.size()));
  bool stood = true;
  // A page laid from the model album passes the check a saved work's page
  // passes at the open: the theme's records come from outside as well.
  CRichEditCtrlEx engine;
  for (const ThemeStep& step : steps) {
    std::unique_ptr<CCartItem> fresh;
    CCartItem* page = nullptr;
    if (step.create) {
      fresh = laid.NewPage();
      page = fresh.get();
    } else {
      page = laid.Pages()[std::size_t(step.position)].get();
    }
    page->m_PageType = step.pageType;
    ed.Host()->StepProgress(0);
    if (!page->ReplaceTheme(&theme->Pages[std::size_t(step.theme)], 0, 0, W - spine, H)) {
      AC_LOG("ReplaceTheme failed (page %d)", step.position);
      stood = false;
      break;
    }
    CheckPageObjects(laid, *page, engine);
    if (fresh) {
      const bool beforeBack = !laid.Pages().empty() && laid.Pages().back()->m_PageType == PAGETYPE_INSIDE_BACK;
      const int at = beforeBack ? int(laid.Pages().size()) - 1 : int(laid.Pages().size());
      laid.Document().InsertPage(std::size_t(at), std::move(fresh));
    }
  }
  CCartItem* head = laid.Pages().empty() ? nullptr : laid.Pages().front().get();
  if (stood && head && head->m_PageType == PAGETYPE_FRONT_COVER) {
    laid.ResetSpineWidth(-1, head, true);
    if (ed.CoverType() != kCoverLeather && theme->PageCount() > 0) {
      ed.Host()->StepProgress(0);
      const bool hard = ed.CoverType() == kCoverHard;
      const int cw = hard ? ed.BookSizes().nCoverWidth : ed.BookSizes().nBookWidth;
      const int ch = hard ? ed.BookSizes().nCoverHeight : ed.BookSizes().nBookHeight;
      if (!head->ReplaceTheme(&theme->Pages[0], 0, 0, cw + head->m_nSpineWidthOrg, ch)) {
        AC_LOG("ReplaceTheme failed (cover)");
        stood = false;
      } else {
        CheckPageObjects(laid, *head, engine);
      }
    }
  }
  ed.Host()->CloseProgress();
  if (!stood) {
    // The copy goes; the book, its album and its undo history are as they were.
    ShowMessage(LoadFormatString(kTextThemePageFailed), MB_OK | MB_ICONWARNING | MB_TOPMOST);
    return ThemeEnd::kPageFailed;
  }
  // Every page stood: the pages laid go in, in one swap. The theme replaced
  // the book's look: its pages cannot be undone one by one, so the history
  // goes before the pages it points into.
  const int shown = ed.IndexOf(ed.EditCartItem());
  std::unique_ptr<BookAlbum> themed = beside.Take(false);
  ed.StandPages(themed->album);  // the same book: its pages alone go in
  ed.RemoveAllActions();
  themed.reset();
  // the customer stays on the page they were on
  if (shown > 0 && std::size_t(shown) < ed.Pages().size()) ed.OnUserSelectPage(ed.Pages()[std::size_t(shown)].get());
  ed.Document().SetCoverID(QString());
  if (themeUrl) *themeUrl = url;
  ed.SetModifyFlag(1);
  return ThemeEnd::kApplied;
}

}  // namespace ac
