#include "editor/EditorState.h"
#include "editor/NoticeTeller.h"
#include "editor/PictureTeller.h"

#include <optional>

#include "editor/EditCommandIds.h"
#include "editor/PagePrefetch.h"
#include "editor/commands/PageCommands.h"
#include "model/graphics/Geometry.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/core/OsHelpers.h"
#include "services/core/StringTable.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ac {

namespace {

constexpr std::size_t kWorkingSetLimit = std::size_t(500) * 1024 * 1024;

bool IsInsideCover(const CCartItem* page) {
  return page && (page->m_PageType == PAGETYPE_INSIDE_FRONT || page->m_PageType == PAGETYPE_INSIDE_BACK);
}

}  // namespace

void FitShownPicture(CImageObj& obj, const IEditorView* view) {
  if (obj.m_pbmSrc && obj.m_pbmAdjust)
    obj.SetAdjustImage(view, obj.m_pbmAdjust, obj.m_pbmSrc, 1, obj.m_rtImage, obj.m_rtLayout, 1);
}

void FitShownPictures(CCartItem& page, const IEditorView* view) {
  for (auto& obj : page.m_ImageObjList) FitShownPicture(*obj, view);
  for (auto& obj : page.m_ClipArtList) FitShownPicture(*obj, view);
}

std::size_t IEditorHost::WorkingSetSize() const { return GetWorkingSetSize(); }

EditorState::EditorState(IEditorHost* host) : m_pHost(host ? host : &m_NullHost) {
  // The page model reports pictures not whole; the editor tells them.
  ac::InstallPictureTeller();
  // The layers below report what the customer must hear; the editor tells it.
  ac::InstallNoticeTeller();
  m_Document.Record().FaceName = LoadFormatString(102);
  m_Document.Record().FontSize = 12;
}

EditorState::~EditorState() {
  m_pHost = &m_NullHost;  // the window may be going away with the editor
  m_Document.ForgetListeners();
  m_pEditCartItem = nullptr;
  m_UndoStack.Clear();
  DeleteCartItem();
}

const BookSize& EditorState::BookSizes() const {
  static const BookSize kNone;
  return m_pBook ? m_pBook->size : kNone;
}

bool EditorState::TakeRefreshedParams(const ST_DEFAULT_PARAM& fresh) {
  if (!m_pBook) return false;
  m_pBook->params = fresh;
  return true;
}

void EditorState::SetMemberID(const QString& memberID) {
  if (m_pBook) m_pBook->params.m_strMemberID = memberID;
}

void EditorState::StandBook(BookAlbum& next) {
  if (!next.book) {
    // nothing stands without a book: the road that built it is at fault
    AC_LOG("StandBook without a book: nothing stood");
    return;
  }
  AdoptPages(next.album);
  CCartItem* first = LoadComingFirstPage(next.album);
  // the page strip's items go in at once; pictures drawn of the pages before
  // (a change undone or redone) come with them, the rest are drawn afterwards
  m_pHost->HoldThumbnails(true);
  ThumbPictures going = m_pHost->StripPictures();
  m_pHost->OfferStripPictures(std::exchange(next.pictures, {}));
  // an edit still under way is put into the pages that go, before their
  // steps go with them (another album's pages: the steps point into them)
  ReleaseSelect();
  if (next.wholeAlbum) {
    RemoveAllActions();
    ++m_nAlbumSerial;  // told to the listeners with the swap
  }
  m_pEditCartItem = nullptr;
  std::swap(m_pBook, next.book);
  if (next.wholeAlbum) m_Document.SwapAlbum(next.album);
  else m_Document.SwapPages(next.album);
  AfterSwap(next.album, first);
  // the pages set aside keep the strip's pictures they had
  next.pictures = std::move(going);
  // the one moment another book stands: the whole window follows it
  TellBookStands();
}

void EditorState::StandPages(AlbumDocument& pages) {
  AdoptPages(pages);
  CCartItem* first = LoadComingFirstPage(pages);
  m_pHost->HoldThumbnails(true);
  ReleaseSelect();
  m_pEditCartItem = nullptr;
  m_Document.SwapPages(pages);
  AfterSwap(pages, first);
}

void EditorState::AdoptPages(const AlbumDocument& pages) {
  // the pages built beside answer to this editor from now on
  for (const auto& page : pages.Pages())
    if (page) page->m_pOwner = this;
}

CCartItem* EditorState::LoadComingFirstPage(AlbumDocument& coming) {
  // The first page's pictures are loaded before anything is exchanged: the
  // load's progress window runs the event loop, which paints, and the window
  // still holds the open book whole then (its page, its strip, its summary).
  // From here to the end of the swap nothing runs the event loop: the window
  // shows the open book until the swap and the new one after it.
  CCartItem* first = coming.Empty() ? nullptr : coming.Pages().front().get();
  if (!first) return nullptr;
  if (LoadPagePictures(*first, coming)) return first;
  AC_LOG("the first page's pictures did not load");
  return nullptr;
}

void EditorState::AfterSwap(const AlbumDocument& setAside, CCartItem* first) {
  // The pages set aside keep their records; their pictures are loaded again
  // when they stand once more (a change's step holds no pictures: the undo
  // lists may hold several books).
  for (const auto& page : setAside.Pages())
    if (page) page->FreeImageMemory();
  m_pEditCartItem = first;
  if (m_pEditCartItem) ResetZoom();
  else m_pHost->SetControlPos();
  m_pHost->HoldThumbnails(false);
  m_pHost->UpdatePageInfo();
  m_pHost->Invalidate();
}

void HandInBook(EditorState& editor, const ST_DEFAULT_PARAM& params, const BookSize& size) {
  editor.m_pBook = std::make_unique<Book>(Book{params, size});
  if (editor.m_pEditCartItem) editor.UpdateFrameRect();
  editor.m_pHost->UpdatePageInfo();
}

bool EditorState::ExchangeBook(HeldBook& held) {
  auto* other = dynamic_cast<BookAlbum*>(&held);
  if (!other || !other->book || other->album.Empty() || other->wholeAlbum) return false;
  StandBook(*other);
  return true;
}

void EditorState::TellBookStands() {
  if (m_nStepsUnderWay > 0) {
    m_bBookStoodInStep = true;  // told once the step is complete
    return;
  }
  m_pHost->BookStands();
}

void EditorState::EndStep() {
  if (--m_nStepsUnderWay > 0 || !std::exchange(m_bBookStoodInStep, false)) return;
  m_pHost->BookStands();
}

CCartItem* EditorState::PutPage(std::size_t index, std::unique_ptr<CCartItem> page) {
  CCartItem* raw = m_Document.InsertPage(index, std::move(page));
  m_Document.NotifyPagesChanged();
  return raw;
}

std::unique_ptr<CCartItem> EditorState::TakePageAt(std::size_t index) {
  std::unique_ptr<CCartItem> taken = m_Document.TakePageAt(index);
  if (taken) m_Document.NotifyPagesChanged();
  return taken;
}

const BookSettings& EditorState::GetBookSettings() const {
  m_BookSettings.nBookType = BookType();
  m_BookSettings.nCoverType = CoverType();
  return m_BookSettings;
}

void EditorState::ShowProgress(const QString& title, const QString& text, int count) {
  m_pHost->ShowProgress(title, text, count);
}
void EditorState::StepProgress(int mode) { m_pHost->StepProgress(mode); }
void EditorState::CloseProgress() { m_pHost->CloseProgress(); }

const CObjControl* EditorState::GetInPlaceText() const {
  return m_pHost && m_pHost->IsTextEditorVisible() ? m_pEditText : nullptr;
}

QSize EditorState::PageAreaSize(const CCartItem* page) const {
  if (page && page->m_PageType == PAGETYPE_FRONT_COVER && CoverType() == kCoverHard)
    return {BookSizes().nCoverWidth, BookSizes().nCoverHeight};
  return {BookSizes().nBookWidth, BookSizes().nBookHeight};
}

// ---- the page list ------------------------------------------------------------------

int EditorState::IndexOf(const CCartItem* page) const {
  if (!page) return -1;
  for (std::size_t i = 0; i < Pages().size(); ++i)
    if (Pages()[i].get() == page) return int(i);
  return -1;
}

bool EditorState::HasThumbnail(const CCartItem* page) const {
  return page && (!IsInsideCover(page) || CoverType() == kCoverHard);
}

int EditorState::ThumbIndexOf(const CCartItem* page) const {
  // The page is only compared with the album's own: one of an album let go
  // (a strip's wish outliving its book) is never read.
  int t = 0;
  for (const auto& p : Pages()) {
    const bool has = HasThumbnail(p.get());
    if (p.get() == page) return has ? t : -1;
    if (has) ++t;
  }
  return -1;
}

int EditorState::ThumbCount() const {
  return int(std::count_if(Pages().begin(), Pages().end(),
                           [this](const auto& p) { return HasThumbnail(p.get()); }));
}

CCartItem* EditorState::PageAtThumb(int index) const {
  int t = 0;
  for (const auto& p : Pages()) {
    if (!HasThumbnail(p.get())) continue;
    if (t++ == index) return p.get();
  }
  return nullptr;
}

std::unique_ptr<CCartItem> EditorState::NewPage() { return std::make_unique<CCartItem>(this); }

CCartItem* EditorState::AppendPage(std::unique_ptr<CCartItem> page) {
  if (!page) return nullptr;
  CCartItem* raw = page.get();
  const std::size_t at = page->m_PageType == PAGETYPE_FRONT_COVER ? 0 : m_Document.PageCount();
  PutPage(at, std::move(page));
  return raw;
}

std::unique_ptr<CCartItem> EditorState::TakePage(const CCartItem* page) {
  const int i = IndexOf(page);
  if (i < 0) return nullptr;
  return TakePageAt(std::size_t(i));
}

void EditorState::DeleteCartItem(const CCartItem* page) {
  if (page) {
    if (page == m_pEditCartItem) {
      ReleaseSelect();
      m_pEditCartItem = nullptr;
    }
    TakePage(page);
    return;
  }
  ReleaseSelect();
  RemoveAllActions();  // the actions point into the pages
  m_pEditCartItem = nullptr;
  ++m_nAlbumSerial;
  m_Document.ClearPages();
}

CCartItem* EditorState::GetFirstPage() const {
  for (const auto& p : Pages())
    if (p->m_PageType == PAGETYPE_SPREAD) return p.get();
  return nullptr;
}

CCartItem* EditorState::GetLastPage() const {
  for (auto it = Pages().rbegin(); it != Pages().rend(); ++it)
    if ((*it)->m_PageType == PAGETYPE_SPREAD) return it->get();
  return nullptr;
}

int EditorState::GetPageCount() const {
  if ((m_dwRunType & kRunTypePcid) && m_pBook) return 2 * int(m_pBook->params.m_dwPageCnt);
  return 2 * int(std::count_if(Pages().begin(), Pages().end(),
                               [](const auto& p) { return p->m_PageType == PAGETYPE_SPREAD; }));
}

CCartItem* EditorState::GetPrevPage(const CCartItem* page) const {
  const int i = IndexOf(page);
  if (i <= 0) return nullptr;
  CCartItem* prev = Pages()[std::size_t(i - 1)].get();
  if (CoverType() == kCoverHard) return prev;
  if (prev->m_PageType == PAGETYPE_INSIDE_FRONT && i - 2 >= 0) prev = Pages()[std::size_t(i - 2)].get();
  if (CoverType() == kCoverLeather && prev->m_PageType == PAGETYPE_FRONT_COVER) return nullptr;
  return prev;
}

CCartItem* EditorState::GetNextPage(const CCartItem* page) const {
  const int i = IndexOf(page);
  if (i < 0 || std::size_t(i) + 1 >= Pages().size()) return nullptr;
  CCartItem* next = Pages()[std::size_t(i + 1)].get();
  if (CoverType() == kCoverHard) return next;
  if (next->m_PageType == PAGETYPE_INSIDE_FRONT && std::size_t(i) + 2 < Pages().size())
    next = Pages()[std::size_t(i + 2)].get();
  if (next->m_PageType == PAGETYPE_INSIDE_BACK) return nullptr;
  return next;
}

namespace {

bool RefuseAtPageMax(const EditorState& editor) {
  const int pageMax = editor.DefaultParam() ? int(editor.DefaultParam()->m_dwPageMax) : 0;
  if (editor.GetPageCount() < pageMax) return false;
  ShowMessage(LoadFormatString(208, pageMax), MB_OK | MB_TOPMOST);
  return true;
}

}  // namespace

CCartItem* EditorState::AddNewPageAfter(CCartItem* page) {
  if (RefuseAtPageMax(*this)) return nullptr;
  if (!page) return nullptr;
  auto fresh = NewPage();
  fresh->AddDefaultImageObj(BookSizes().nBookWidth, BookSizes().nBookHeight);
  CCartItem* raw = fresh.get();
  if (!InsertAfter(page, fresh)) return nullptr;
  return raw;
}

CCartItem* EditorState::AddPageInsertAfter(CCartItem* page) {
  if (RefuseAtPageMax(*this)) return nullptr;
  const int i = IndexOf(page);
  if (i < 0) return nullptr;
  auto fresh = NewPage();
  fresh->AddDefaultImageObj(BookSizes().nBookWidth, BookSizes().nBookHeight);
  CCartItem* raw = fresh.get();
  PutPage(std::size_t(i) + 1, std::move(fresh));
  m_pHost->SetThumbImage(raw, ThumbIndexOf(page) + 1, true);
  return raw;
}

int EditorState::InsertAfter(CCartItem* page, std::unique_ptr<CCartItem>& newPage) {
  if (!page || !newPage) {
    AC_LOG("Invalide Parameter");
    return 0;
  }
  const int i = IndexOf(page);
  if (i < 0) {
    AC_LOG("Invalide Parameter");
    return 0;
  }
  int t = ThumbIndexOf(page);
  if (t < 0) {  // an inside cover without a thumbnail: count the items before it
    t = 0;
    for (int k = 0; k < i; ++k)
      if (HasThumbnail(Pages()[std::size_t(k)].get())) ++t;
    --t;
  }
  std::size_t at = std::size_t(i) + 1;
  if (page->m_PageType == PAGETYPE_FRONT_COVER) {
    if (at < Pages().size() && Pages()[at]->m_PageType == PAGETYPE_INSIDE_FRONT) {
      ++at;
      if (CoverType() == kCoverHard) ++t;
    }
  } else if (page->m_PageType == PAGETYPE_INSIDE_BACK) {
    at = std::size_t(i);
    --t;
  }
  CCartItem* raw = newPage.get();
  PutPage(at, std::move(newPage));
  m_pHost->SetThumbImage(raw, t + 1, true);
  return 1;
}

void EditorState::AfterPageCountChange() {
  if (Pages().empty()) return;
  if (ResetSpineWidth(GetPageCount(), Pages().front().get(), true)) {
    if (m_pEditCartItem == Pages().front().get()) UpdateFrameRect();
    m_bSpineChanged = 1;
  }
}

bool EditorState::RefuseLockedCover(const CCartItem* page, bool tell) const {
  if (!IsLockedCover(page)) return false;
  if (tell) {
    AC_LOG("%s", LoadFormatString(kTextCoverLocked));
    ShowMessage(LoadFormatString(kTextCoverLocked), MB_OK | MB_TOPMOST);
  }
  return true;
}

void EditorState::EndTextEdit() {
  if (m_pHost->IsTextEditorVisible()) m_pHost->EndTextEdit();
}

void EditorState::ReleaseSelect() {
  // The in-place edit needs its text still selected to be put into the album.
  EndTextEdit();
  m_pEditLayout = nullptr;
  m_pEditText = nullptr;
  m_pHoverObject = nullptr;
  m_pTargetObject = nullptr;
  // Text mode ends and the object's tool windows close with the selection.
  m_pHost->ShowTextEditPanel(0, false);
  m_pHost->ShowSnapTool(0);
  ShowQRCodeTool(0);
  m_pHost->Invalidate();
}

void EditorState::AddPage() {
  ReleaseSelect();
  m_pHost->CloseObjectTools();
  m_pHost->Invalidate();
  const int countBefore = GetPageCount();
  CCartItem* added = AddNewPageAfter(m_pEditCartItem);
  if (!added) return;
  AfterPageCountChange();
  CommandRequest action;
  action.id = CommandId::InsertPage;
  action.pPage = added;
  action.bGroupFirst = true;
  AddAction(std::move(action));
  NotePageCountChange(countBefore);
  m_pHost->Invalidate();
  m_pHost->UpdatePageInfo();
  m_pHost->SetControlPos();
  SetModifyFlag(1);
}

void EditorState::DeletePage() {
  if (!m_pEditCartItem) {
    AC_LOG("DeletePage : %s", LoadFormatString(244));
    ShowMessage(LoadFormatString(244), MB_OK | MB_TOPMOST);
    return;
  }
  ReleaseSelect();
  m_pHost->CloseObjectTools();
  m_pHost->Invalidate();
  if (m_pEditCartItem->m_PageType != PAGETYPE_SPREAD) {
    ShowMessage(LoadFormatString(245), MB_OK | MB_TOPMOST);
    return;
  }
  if (GetPageCount() == 2) {
    ShowMessage(LoadFormatString(246), MB_OK | MB_TOPMOST);
    return;
  }
  const int i = IndexOf(m_pEditCartItem);
  if (i < 0) return;
  CCartItem* page = m_pEditCartItem;
  CCartItem* next = nullptr;
  const bool hasFollower = std::size_t(i) + 1 < Pages().size();
  if (page == GetLastPage() || !hasFollower)
    next = i > 0 ? Pages()[std::size_t(i - 1)].get() : nullptr;
  else
    next = Pages()[std::size_t(i + 1)].get();
  const int thumb = ThumbIndexOf(page);
  const int countBefore = GetPageCount();
  std::unique_ptr<PageCommand> deletion = PageCommand::Deletion(page, thumb);  // takes the page out and keeps it
  deletion->SetGroupFirst(true);
  if (!PushCommand(std::move(deletion))) return;
  m_pHost->RemoveThumbItem(thumb);
  m_pEditCartItem = nullptr;
  OnUserSelectPage(next);
  NotePageCountChange(countBefore);
  AfterPageCountChange();
  SetModifyFlag(1);
  m_pHost->UpdatePageInfo();
}

void EditorState::InsertPageAt(std::unique_ptr<CCartItem> page, int index, bool pageMove) {
  if (!page) return;
  std::size_t at = 0;
  if (index >= ThumbCount()) {
    const int last = IndexOf(GetLastPage());
    at = last < 0 ? Pages().size() : std::size_t(last) + 1;
  } else if (index <= 0) {
    at = Pages().empty() ? 0 : 1;
  } else {
    at = std::size_t(IndexOf(PageAtThumb(index - 1))) + 1;
  }
  CCartItem* raw = page.get();
  PutPage(at, std::move(page));
  // The thumbnail slot is where the page went, which differs from the asked
  // index at the ends (after the cover, before a hard cover's inside back).
  const int thumb = ThumbIndexOf(raw);
  if (thumb >= 0) m_pHost->SetThumbImage(raw, thumb, true);
  if (pageMove) {
    if (!m_pEditCartItem) {
      m_pEditCartItem = raw;
      m_pHost->SelectThumb(raw);
    }
    return;
  }
  raw->AddListToSnapContext(&raw->m_ImageObjList);
  raw->AddListToSnapContext(&raw->m_ClipArtList);
  raw->AddListToSnapContext(&raw->m_TextObjList);
  AfterPageCountChange();
  m_pHost->UpdatePageInfo();
}

bool EditorState::MovePageAfter(CCartItem* page, CCartItem* target) {
  const int from = ThumbIndexOf(page);
  std::unique_ptr<CCartItem> taken = TakePage(page);
  if (!taken) return false;
  m_pHost->RemoveThumbItem(from);
  // After the target in book order; the inside covers keep their places.
  if (!InsertAfter(target, taken)) {
    InsertPageAt(std::move(taken), from, true);  // back where it was
    return false;
  }
  m_pHost->SelectThumb(page);
  return true;
}

std::unique_ptr<CCartItem> EditorState::RemovePageAt(CCartItem* page, int index, bool pageMove) {
  if (IndexOf(page) < 0) return nullptr;
  CCartItem* next = GetNextPage(page);
  if (!next) next = GetPrevPage(page);
  const bool wasCurrent = page == m_pEditCartItem;
  std::unique_ptr<CCartItem> taken = TakePage(page);
  m_pHost->RemoveThumbItem(index);
  if (pageMove) {
    m_pEditCartItem = nullptr;
    return taken;
  }
  if (wasCurrent) {
    m_pEditCartItem = nullptr;
    OnUserSelectPage(next);
  }
  AfterPageCountChange();
  taken->RemoveListFromSnapContext(&taken->m_ImageObjList);
  taken->RemoveListFromSnapContext(&taken->m_ClipArtList);
  taken->RemoveListFromSnapContext(&taken->m_TextObjList);
  m_pHost->UpdatePageInfo();
  return taken;
}

int EditorState::OnUserSelectPage(CCartItem* page) {
  if (!page || IndexOf(page) < 0) return -1;
  ReleaseSelect();
  if (page == m_pEditCartItem) {
    m_pHost->SetControlPos();
    m_pHost->Invalidate();
    return -1;
  }
  // What the visit finds of the page's pictures is told in one box, where
  // the page is shown.
  std::optional<TellTogether> together(std::in_place);
  // The pictures whose files the edit screen could not load.
  const auto unloaded = [page] {
    std::vector<const CImageObj*> pictures;
    for (const auto& obj : page->m_ImageObjList)
      if (ac::ShownAsMissing(obj->State())) pictures.push_back(obj.get());
    for (const auto& obj : page->m_ClipArtList)
      if (ac::ShownAsMissing(obj->State())) pictures.push_back(obj.get());
    for (const CImageObj* bg : {&page->m_LeftBg, &page->m_RightBg})
      if (ac::ShownAsMissing(bg->State())) pictures.push_back(bg);
    return pictures;
  };
  const std::vector<const CImageObj*> unloadedBefore = unloaded();
  // The page's pictures are made for the screen at the zoom it is shown at,
  // not at the zoom of the page shown before (a cover is wider than a spread).
  const float zoomBefore = m_fZoom, fitBefore = m_fZoomFit;
  m_fZoomFit = ComputeFitZoom(page);
  PlaceView(m_rtFrame, m_fZoomFit);
  if (!LoadPagePictures(*page, Document())) {
    m_fZoomFit = fitBefore;
    PlaceView(m_rtFrame, zoomBefore);
    ShowMessage(LoadFormatString(247), MB_OK | MB_TOPMOST);
    m_pHost->SetControlPos();
    m_pHost->Invalidate();
    return -1;
  }
  m_pEditCartItem = page;
  m_pHost->SetControlPos();
  if (m_pHost->WorkingSetSize() > kWorkingSetLimit) {
    for (auto& p : Pages())
      if (p.get() != page) p->FreeImageMemory();
  }
  m_pHost->SelectThumb(page);
  ResetZoom();
  m_pHost->Invalidate();
  // told now, not after the strip's drawing below
  together.reset();
  // A photo whose file went missing since the page's picture in the strip was
  // drawn (or came back) changes the page: the strip draws it again.
  if (unloaded() != unloadedBefore) Document().NotifyPageEdited(page);
  return 0;
}

void EditorState::OnPageNavigate(int id) {
  const int i = IndexOf(m_pEditCartItem);
  if (i < 0) return;
  CCartItem* target = nullptr;
  if (id == kCmdPreviousPage) {
    if (i == 0) return;
    int k = i - 1;
    if (CoverType() != kCoverHard && Pages()[std::size_t(k)]->m_PageType == PAGETYPE_INSIDE_FRONT && k > 0) --k;
    target = Pages()[std::size_t(k)].get();
  } else if (id == kCmdNextPage) {
    std::size_t k = std::size_t(i) + 1;
    if (k >= Pages().size()) return;
    if (CoverType() != kCoverHard) {
      if (Pages()[k]->m_PageType == PAGETYPE_INSIDE_FRONT) ++k;
      if (k >= Pages().size() || Pages()[k]->m_PageType == PAGETYPE_INSIDE_BACK) return;
    }
    target = Pages()[k].get();
  }
  if (target) OnUserSelectPage(target);
}

// ---- page frame and zoom -------------------------------------------------------------

int EditorState::SetFrameRect(const CCartItem* page) {
  if (!page) {
    AC_LOG("Invalide Parameter : pCartItem is NULL");
    return 0;
  }
  const QSize client = m_pHost->ClientSize();
  const QSize area = PageAreaSize(page);
  const int W = area.width() + page->m_nSpineWidthEdit;
  const int H = area.height();
  RECT frame;
  if (page->m_PageType == PAGETYPE_FRONT_COVER && CoverType() == kCoverLeather) {
    const int availW = std::max(0, client.width() - 20);
    const int availH = std::max(0, client.height() - 20 - kPageButtonBand);
    // The largest 841 : 561 rectangle inside the available area.
    int fw = availW, fh = availW * 561 / 841;
    if (fh > availH) {
      fh = availH;
      fw = availH * 841 / 561;
    }
    const int x = int((client.width() - fw) * 0.5);
    const int y = int((client.height() - fh - kPageButtonBand) * 0.5);
    const float z = m_fZoom > 0 ? m_fZoom : 1.0f;
    frame = RECT{x, y, x + int(float(fw) / z), y + int(float(fh) / z)};
  } else {
    const int x = int((double(client.width()) - double(W) * m_fZoom) * 0.5);
    const int y = int((double(client.height()) - double(H) * m_fZoom - kPageButtonBand) * 0.5);
    frame = RECT{x, y, x + W, y + H};
  }
  if (frame == m_rtFrame) return 0;
  PlaceView(frame, m_fZoom);
  return 1;
}

void EditorState::PlaceView(const RECT& frame, float zoom) {
  if (frame == m_rtFrame && zoom == m_fZoom) return;
  // Ended against the frame and zoom its window was placed by; the end
  // hides the editor first, so nothing it sets off ends it again.
  if (!m_bTextEditFollows) EndTextEdit();
  m_rtFrame = frame;
  m_fZoom = zoom;
}

void EditorState::UpdateFrameRect() {
  if (SetFrameRect(m_pEditCartItem)) m_pHost->Invalidate();
  m_pHost->SetControlPos();
}

float EditorState::ComputeFitZoom(const CCartItem* page) const {
  if (!page) return 1.0f;
  const QSize client = m_pHost->ClientSize();
  const QSize area = PageAreaSize(page);
  const int W = area.width() + page->m_nSpineWidthEdit;
  const int H = area.height();
  if (W <= 0 || H <= 0 || client.isEmpty()) return 1.0f;
  // Room for the page buttons beside the page and the band below it.
  const double zx = double(std::max(1, client.width() - 2 * 60)) / W;
  const double zy = double(std::max(1, client.height() - kPageButtonBand - 20)) / H;
  return float(std::min({zx, zy, 1.0}));
}

void EditorState::ResetZoom() {
  const float before = m_fZoom;
  m_fZoomFit = ComputeFitZoom(m_pEditCartItem);
  PlaceView(m_rtFrame, m_fZoomFit);
  m_nMouseMode = 0;
  UpdateFrameRect();
  if (m_fZoom != before && m_pEditCartItem) FitShownPictures(*m_pEditCartItem, this);
}

void EditorState::SetZoomFit(float scale) {
  const float before = m_fZoom;
  if (IsRectEmpty(m_rtFrame) || m_fZoom == m_fZoomFit) {
    m_fZoomFit = scale;
    PlaceView(m_rtFrame, scale);
  } else {
    const int w = m_rtFrame.Width(), h = m_rtFrame.Height();
    const bool keep = std::lround(w * m_fZoom) > std::lround(w * scale) && std::lround(h * m_fZoom) > std::lround(h * scale);
    m_fZoomFit = scale;
    if (!keep) {
      PlaceView(m_rtFrame, scale);
      m_nMouseMode = 0;
    }
  }
  if (m_fZoom != before && m_pEditCartItem) FitShownPictures(*m_pEditCartItem, this);
  m_pHost->Invalidate();
}

}  // namespace ac
