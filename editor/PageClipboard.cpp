// The editor's clipboard: copy, paste, page paste, page move and page duplicate.
#include "editor/PageClipboard.h"

#include "editor/BookResize.h"
#include "editor/EditorState.h"
#include "editor/ObjectLanding.h"
#include "editor/commands/PageCommands.h"
#include "editor/commands/StateCommands.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/catalog/BookGeometry.h"
#include "services/core/StringTable.h"
#include "services/image/ImageFile.h"

#include <QFileInfo>

namespace ac {

namespace {

bool IsInsideCover(const CCartItem* page) {
  return page && (page->m_PageType == PAGETYPE_INSIDE_FRONT || page->m_PageType == PAGETYPE_INSIDE_BACK);
}

// Only an ordinary spread is copied as a page: the front cover and the
// inside covers are no pages to add, and one pasted would stand in the book
// as a spread made of the cover's page.
bool CopiesAsPage(const CCartItem* page) { return page && page->m_PageType == PAGETYPE_SPREAD; }

bool IsQRCode(const CObjControl& obj) {
  return obj.m_nObjKind == OBJKIND_IMAGE && (obj.m_dwImageType & IMAGETYPE_QRCODE);
}

bool RefusedAtPageMax(const EditorState& e) {
  const int pageMax = e.DefaultParam() ? int(e.DefaultParam()->m_dwPageMax) : 0;
  if (e.GetPageCount() < pageMax) return false;
  ShowMessage(LoadFormatString(208, pageMax), MB_OK | MB_TOPMOST);
  return true;
}

CommandRequest PageStep(CommandId kind, CCartItem* page, bool first, int index = -1) {
  CommandRequest a;
  a.id = kind;
  a.pPage = page;
  a.bGroupFirst = first;
  a.nIndex = index;
  return a;
}

}  // namespace

int CorrectDropTarget(int target, const std::function<const CCartItem*(int)>& pageAt) {
  const CCartItem* page = pageAt(target);
  if (!page) return target;
  if (page->m_PageType == PAGETYPE_FRONT_COVER) {
    const CCartItem* next = pageAt(target + 1);
    if (next && next->m_PageType == PAGETYPE_INSIDE_FRONT) return target + 1;
  } else if (page->m_PageType == PAGETYPE_INSIDE_BACK) {
    return target - 1;
  }
  return target;
}

bool IsPhotoSlot(const CObjControl& obj) {
  return obj.m_nObjKind == OBJKIND_IMAGE && !(obj.m_dwImageType & (IMAGETYPE_CLIPART | IMAGETYPE_QRCODE));
}

RECT PageBleed(const EditorState& e, const CCartItem* page) {
  RECT bleed{};
  const int kind = page ? page->m_PageType : 0;
  if (e.Guide())
    GetBleedRect(*e.Guide(), e.BookType(), kind, e.CoverType(), 1.0f, &bleed);
  else
    GetBleedRect(e.BookType(), kind, e.CoverType(), 1.0f, &bleed);
  return bleed;
}

void RecordObjectArrival(EditorState& e, CCartItem* page, CObjControl* obj, bool first) {
  CommandRequest add;
  add.pPage = page;
  add.pObj = obj;
  add.bGroupFirst = first;
  if (obj->m_nObjKind == OBJKIND_TEXT)
    add.id = CommandId::AddText;
  else if (obj->m_dwImageType & IMAGETYPE_QRCODE)
    add.id = CommandId::AddQrCode;
  else if (obj->m_dwImageType & IMAGETYPE_CLIPART)
    add.id = CommandId::AddClipArt;
  else
    add.id = CommandId::AddImage;
  e.AddAction(std::move(add));
  if (!IsPhotoSlot(*obj)) return;
  CommandRequest set;  // the state before: the same frame without its photo
  set.id = CommandId::SetPhoto;
  set.pPage = page;
  set.pObj = obj;
  set.pSaved = CopyObjectState(*obj);
  if (!set.pSaved) return;
  set.pSaved->m_strPath.clear();
  e.AddAction(std::move(set));
}

bool HasPhotoRoom(const CCartItem& page) {
  int frames = 0;
  for (const auto& obj : page.m_ImageObjList)
    if (IsPhotoSlot(*obj)) ++frames;
  return frames < kPagePhotoLimit;
}

namespace {
// The photos of a page or an object copied, pasted or duplicated found the
// disk full: the folder, the book kept, nothing copied or pasted.
constexpr unsigned kTextCopyDiskFull = 64722;
// A picture copied whose file has gone by the paste: its name, the page kept.
constexpr unsigned kTextPastedPictureGone = 64132;
// A copy not made because the photo's work copy has gone: the photo, the page kept.
constexpr unsigned kTextCopyPhotoGone = 64133;
// A copy not made because the photo's work copy cannot be read: the photo, the page kept.
constexpr unsigned kTextCopyPhotoDamaged = 64134;
// A copied picture whose file cannot be read at the paste: its name, the page kept.
constexpr unsigned kTextPastedPictureDamaged = 64136;
// A photo not moved to another page because its file is gone or cannot be read.
constexpr unsigned kTextPhotoNotMoved = 64137;
// A page copied in another book not pasted: photos of it could not be read
// to lay it for the open book (the photos, the pages kept).
constexpr unsigned kTextPastedPageNotLaid = 64139;
// A page copied without the photos whose work copies are gone or damaged:
// the photos, their frames empty in the copy, the page kept.
constexpr unsigned kTextPageCopyPhotosLeft = 64135;

// A photo copied gets a work copy of its own; one whose file has gone or
// cannot be read (or that the page shows as missing) cannot be copied. The
// customer asked for the copy, so the photo is named by the customer's own
// file, each time.
void TellCopyNotMade(AlbumDocument& files, const CObjControl& object, CloneFor purpose) {
  const QStringList unreadable = files.TakeUnreadableCopies();
  const auto* photo = dynamic_cast<const CImageObj*>(&object);
  if (!photo || photo->m_strPath.isEmpty()) {
    AC_LOG("copy not made");
    return;
  }
  const bool gone = !files.PhotoFileExists(photo->m_strPath);
  if (!gone && !ac::ShownAsMissing(photo->State()) && !unreadable.contains(photo->m_strPath)) {
    AC_LOG("copy not made");  // told where it failed (a full disk, a copy not written)
    return;
  }
  AC_LOG("copy not made, photo file %s : %s", gone ? "gone" : "unreadable", photo->m_strPath);
  unsigned text = gone ? kTextCopyPhotoGone : kTextCopyPhotoDamaged;
  if (purpose == CloneFor::Paste) text = gone ? kTextPastedPictureGone : kTextPastedPictureDamaged;
  if (purpose == CloneFor::Move) text = kTextPhotoNotMoved;
  ShowMessage(LoadFormatString(text, PhotoNameOf(*photo)), MB_OK | MB_TOPMOST);
}

// After a page was copied: the photos of page whose work copies could not
// be copied, named in one message (their frames are empty in the copy).
void TellPagePhotosLeft(AlbumDocument& files, const CCartItem& page) {
  const QStringList unreadable = files.TakeUnreadableCopies();
  if (unreadable.isEmpty()) return;
  QStringList names;
  for (const auto& obj : page.m_ImageObjList) {
    if (!obj || !IsPhotoSlot(*obj) || !unreadable.contains(obj->m_strPath)) continue;
    const QString name = PhotoNameOf(*obj);
    if (!names.contains(name)) names << name;
  }
  AC_LOG("page copied without : %s", unreadable.join(QStringLiteral(", ")));
  if (names.isEmpty()) return;
  ShowMessage(LoadFormatString(kTextPageCopyPhotosLeft, names.join(QStringLiteral("」「"))), MB_OK | MB_TOPMOST);
}
}  // namespace

std::unique_ptr<CObjControl> CloneObject(const CObjControl& obj, AlbumDocument& copies, CloneFor purpose) {
  const auto* image = dynamic_cast<const CImageObj*>(&obj);
  // a QR code is a picture object of its own kind, cloned as itself
  const bool picture = image && !dynamic_cast<const CQRCodeObj*>(&obj);
  copies.TakeUnreadableCopies();
  std::unique_ptr<CObjControl> clone = picture ? image->CloneWith(&copies) : obj.Clone();
  if (!clone) {
    TellCopyNotMade(copies, obj, purpose);
    return nullptr;
  }
  if (image && !image->m_pbmAdjust) {  // a page not shown holds only the records and paths
    CObjControl::Copy(&obj, clone.get(), true);
  }
  return clone;
}

PageClipboard::PageClipboard(EditorState& editor, IResizeHost& layHost) : m_Editor(editor), m_layHost(layHost) {}
PageClipboard::~PageClipboard() = default;

std::unique_ptr<CCartItem> PageClipboard::ClonePage(const CCartItem& page, bool tell) const {
  std::unique_ptr<CCartItem> copy = m_Editor.NewPage();
  m_Editor.Document().TakeUnreadableCopies();
  if (!copy || !copy->CopyFrom(&page, &m_Editor.Document())) {
    AC_LOG("CloneCartItem Failed!!!");
    m_Editor.Document().TakeUnreadableCopies();
    return nullptr;
  }
  // Of its kind: an object copied on the cover is laid as on a cover.
  copy->m_PageType = page.m_PageType;
  if (tell)
    TellPagePhotosLeft(m_Editor.Document(), page);
  else
    AC_LOG("page copied without : %s", m_Editor.Document().TakeUnreadableCopies().join(QStringLiteral(", ")));
  return copy;
}

bool PageClipboard::HoldsOpenAlbums() const { return m_bCopied && m_copiedAlbum == m_Editor.AlbumSerial(); }

void PageClipboard::OnAlbumReplaced() {
  if (!m_bCopied || HoldsOpenAlbums()) return;
  AC_LOG("clipboard emptied: the album it was copied from went");
  ClearCopyObject();
}

void PageClipboard::ClearCopyObject() {
  m_pCopyObject.reset();
  m_pCopyCartItem.reset();
  m_bCopied = 0;
  m_copyNumber = 0;
}

int PageClipboard::CopyObject(bool withSelection) {
  EditorState& e = m_Editor;
  CObjControl* target = withSelection ? e.TargetObject() : nullptr;
  CObjControl* text = withSelection ? e.EditText() : nullptr;
  CObjControl* photo = withSelection ? e.EditLayout() : nullptr;
  if ((e.RunType() & kRunTypePcid) && !text && !photo && !target) return 0;
  if (!e.EditCartItem()) return 0;
  const CObjControl* source = text;
  if (!source && target && target->m_nObjKind == OBJKIND_TEXT) source = target;
  if (!source) source = photo ? photo : (target && target->m_nObjKind == OBJKIND_IMAGE ? target : nullptr);
  // A copy empties the clipboard first, whatever it then copies.
  ClearCopyObject();
  // Nothing selected copies the page alone: from a cover nothing is copied.
  if (!source && !CopiesAsPage(e.EditCartItem())) {
    AC_LOG("page copy refused: page kind %d", e.EditCartItem()->m_PageType);
    return 0;
  }
  // Each photo copied gets a work copy: a full disk ends the copy, told once.
  WorkCopyBatch copies(kTextCopyDiskFull);
  std::unique_ptr<CObjControl> clone;
  if (source) {
    const bool holdsPicture = source->m_nObjKind == OBJKIND_TEXT || !source->m_strPath.isEmpty() ||
                              (IsQRCode(*source) && !source->m_strURL.isEmpty());
    if (!holdsPicture) {
      AC_LOG("Empty Image");
      return 0;
    }
    const auto* picture = dynamic_cast<const CImageObj*>(source);
    if (picture && IsPhotoSlot(*picture) && ac::ShownAsMissing(picture->State())) {
      // shown as missing: its picture is not there to be copied
      TellCopyNotMade(m_Editor.Document(), *source, CloneFor::Copy);
      return 0;
    }
    clone = CloneObject(*source, m_Editor.Document());
    if (copies.DiskFull() || !clone) return 0;
    // The spine title is drawn in the spine's box whatever its own flag says,
    // and a title read back from the album file (which keeps only its words
    // and shadow) has lost it. Its copy is an ordinary text: its box grows
    // with its words as the page draws them, wherever it is laid.
    if (source == &e.EditCartItem()->m_Title) static_cast<CTextObj*>(clone.get())->m_bExtend = 1;
  }
  m_pCopyCartItem = ClonePage(*e.EditCartItem(), !source);
  // a page whose photos found no room would come back with empty frames
  if (!m_pCopyCartItem || copies.DiskFull()) {
    m_pCopyCartItem.reset();
    return 0;
  }
  m_pCopyObject = std::move(clone);
  m_bCopied = 1;
  m_copiedIn = OpenBookShape();
  m_copiedAlbum = e.AlbumSerial();
  if (m_pCopyObject) {
    // Every page's paste starts at the object's corner, the copied page's
    // one step on. The positions are steps from the corner, numbered with
    // this copy: a page converted to another book keeps its step from the
    // corner the object is laid at there.
    static unsigned copies = 0;
    if (++copies == 0) ++copies;  // 0 numbers no copy
    m_copyNumber = copies;
    for (const auto& page : e.Pages()) {
      page->m_ptPaste = POINT{};
      page->m_nPasteCopy = m_copyNumber;
    }
    e.EditCartItem()->m_ptPaste = POINT{kPasteStep, kPasteStep};
  } else {
    AC_LOG("m_pCopyObject is null");
  }
  if (!(e.RunType() & kRunTypePcid)) e.SetModifyFlag(1);
  return 1;
}

void PageClipboard::OnEditCopy() {
  EditorState& e = m_Editor;
  CCartItem* page = e.EditCartItem();
  if (!page || !e.DefaultParam() || IsInsideCover(page)) return;
  if (e.IsLockedCover(page)) return;
  CopyObject(true);
}

void PageClipboard::OnEditPageCopy() {
  EditorState& e = m_Editor;
  e.ReleaseSelect();
  e.Host()->CloseObjectTools();
  e.Host()->Invalidate();
  // On a cover the menus offer the command as on a spread: the copy empties
  // the clipboard and copies nothing there.
  CopyObject(false);
}

PageClipboard::CopiedBook PageClipboard::OpenBookShape() const {
  return CopiedBook{m_Editor.BookType(), m_Editor.CoverType(), m_Editor.BookSizes()};
}

std::unique_ptr<CCartItem> PageClipboard::LaidPage(std::unique_ptr<CCartItem> page) {
  AC_LOG("page copied in book type %d (%d x %d) laid for book type %d (%d x %d)", m_copiedIn.bookType,
         m_copiedIn.size.nBookWidth, m_copiedIn.size.nBookHeight, m_Editor.BookType(), m_Editor.BookSizes().nBookWidth,
         m_Editor.BookSizes().nBookHeight);
  PageUnits pages;
  pages.push_back(std::move(page));
  const ResizeOutcome laid = LayForOpenBook(m_Editor, m_copiedIn.size, pages, m_layHost);
  if (laid.ok && pages.size() == 1 && pages.front()) return std::move(pages.front());
  AC_LOG("page paste not laid for the open book: %s", laid.failure);
  QStringList names;
  if (!pages.empty() && pages.front())
    for (const auto& obj : pages.front()->m_ImageObjList) {
      if (!obj || !laid.unreadablePaths.contains(obj->m_strPath)) continue;
      const QString name = PhotoNameOf(*obj);
      if (!names.contains(name)) names << name;
    }
  if (!names.isEmpty())
    ShowMessage(LoadFormatString(kTextPastedPageNotLaid, names.join(QStringLiteral("」「"))), MB_OK | MB_TOPMOST);
  return nullptr;
}

std::unique_ptr<CObjControl> PageClipboard::LaidObject(std::unique_ptr<CObjControl> obj) {
  // Laid as on the page it was copied from: a cover's object by the cover's sizes.
  std::unique_ptr<CCartItem> page = m_Editor.NewPage();
  page->m_PageType = m_pCopyCartItem ? m_pCopyCartItem->m_PageType : PAGETYPE_SPREAD;
  CObjControl* raw = page->AddObject(std::move(obj));
  if (!raw) return nullptr;
  AC_LOG("object copied in book type %d laid for book type %d", m_copiedIn.bookType, m_Editor.BookType());
  PageUnits pages;
  pages.push_back(std::move(page));
  const ResizeOutcome laid = LayForOpenBook(m_Editor, m_copiedIn.size, pages, m_layHost);
  std::unique_ptr<CObjControl> out;
  if (laid.ok && pages.size() == 1 && pages.front()) pages.front()->RemoveObject(raw, &out);
  if (out) return out;
  AC_LOG("paste not laid for the open book: %s", laid.failure);
  // a picture whose file could not be read to lay it: named as a paste it stops
  if (const auto* picture = dynamic_cast<const CImageObj*>(raw); picture && !laid.unreadablePaths.isEmpty())
    ShowMessage(LoadFormatString(kTextPastedPictureDamaged, PhotoNameOf(*picture)), MB_OK | MB_TOPMOST);
  return nullptr;
}

bool PageClipboard::CanPasteObject() const {
  if (!HoldsOpenAlbums() || !m_pCopyObject) return false;
  const CObjControl& obj = *m_pCopyObject;
  if (obj.m_nObjKind == OBJKIND_TEXT || IsQRCode(obj)) return true;
  return m_fileExists ? m_fileExists(obj.m_strPath) : QFileInfo::exists(obj.m_strPath);
}

int PageClipboard::OnEditPaste(bool textPanelFocus) {
  EditorState& e = m_Editor;
  CCartItem* page = e.EditCartItem();
  OnAlbumReplaced();  // a copy of another album is never pasted
  if (!page || !m_pCopyCartItem || !m_pCopyObject || !e.DefaultParam() || !m_bCopied) return 0;
  // Nothing is pasted onto an inside cover or a leather cover, without a word (as nothing is copied there).
  if (IsInsideCover(page) || e.IsLockedCover(page) || textPanelFocus) return 0;
  e.ReleaseSelect();
  const CObjControl& copied = *m_pCopyObject;
  const bool isText = copied.m_nObjKind == OBJKIND_TEXT;
  if (!isText && !IsQRCode(copied) && !CanPasteObject()) {
    // The copied picture's file has gone since the copy (a work copy removed
    // or damaged away): the customer pressed paste, so say why nothing came.
    const auto* picture = dynamic_cast<const CImageObj*>(&copied);
    const QString name = picture ? PhotoNameOf(*picture) : QFileInfo(copied.m_strPath).fileName();
    AC_LOG("paste refused, picture file gone : %s", copied.m_strPath);
    ClearCopyObject();
    ShowMessage(LoadFormatString(kTextPastedPictureGone, name), MB_OK | MB_TOPMOST);
    return 0;
  }
  if (IsPhotoSlot(copied) && !HasPhotoRoom(*page)) {
    ShowMessage(LoadFormatString(360, kPagePhotoLimit), MB_OK | MB_TOPMOST);
    return 0;
  }
  std::unique_ptr<CObjControl> clone = CloneObject(copied, m_Editor.Document(), CloneFor::Paste);
  // copied in another book: laid for this one, as its change lays every page
  const bool sameBook = CopiedInOpenBook();
  if (clone && !sameBook) clone = LaidObject(std::move(clone));
  if (!clone) return 0;
  CObjControl* obj = page->AddObject(std::move(clone));
  if (!obj) return 0;

  // Where the new object goes: the page's paste position, a step from the
  // object's own corner (another copy's step counts for nothing: there it
  // starts at the corner), held within the limits the mouse's move keeps on
  // this page; along an edge where it would stand past them it starts again
  // at the bleed margin plus the inset (LandPasted). The next paste on the
  // page stands one step on from where this one landed.
  const POINT step = page->m_nPasteCopy == m_copyNumber ? page->m_ptPaste : POINT{};
  const int inset = int(double(e.GetZoom()) * kPasteInset);
  const RECT bleed = PageBleed(e, page);
  const int W = e.Frame().Width(), H = e.Frame().Height();
  const PastedPlace place = LandPasted(*page, *obj, step, POINT{bleed.left + inset, bleed.top + inset}, W, H,
                                       e.GetBookSettings(), m_layHost);
  page->m_ptPaste = POINT{place.landed.x + kPasteStep - place.corner.x, place.landed.y + kPasteStep - place.corner.y};
  page->m_nPasteCopy = m_copyNumber;

  RecordObjectArrival(e, page, obj, true);
  if (auto* image = dynamic_cast<CImageObj*>(obj)) {
    // The copy's picture was made at the zoom of the page it was copied on
    // (one laid for this book was made at this zoom already).
    if (sameBook || place.shrunk) FitShownPicture(*image, &e);
    page->ReorderImageObj(image, W, H);
  }
  // What was pasted is the selection: the next cut, copy or key acts on it.
  if (isText)
    e.SetEditText(static_cast<CTextObj*>(obj));
  else
    e.SetEditLayout(static_cast<CImageObj*>(obj));
  e.Host()->Invalidate();
  e.SetModifyFlag(1);
  return 1;
}

void PageClipboard::AfterPageCountChange(bool move) {
  EditorState& e = m_Editor;
  if (e.Pages().empty()) return;
  CCartItem* first = e.Pages().front().get();
  if (e.ResetSpineWidth(e.GetPageCount(), first, move)) {
    if (e.EditCartItem() == first) e.UpdateFrameRect();
    e.SetSpineChanged(1);
  }
}

int PageClipboard::PastePage() {
  EditorState& e = m_Editor;
  OnAlbumReplaced();  // a copy of another album is never pasted
  if (!m_bCopied || !m_pCopyCartItem || !e.EditCartItem()) return 0;
  if (RefusedAtPageMax(e)) return 0;
  WorkCopyBatch copies(kTextCopyDiskFull);  // the page's photos: a full disk told once, no page added
  std::unique_ptr<CCartItem> copy = ClonePage(*m_pCopyCartItem);
  if (!copy || copies.DiskFull()) return 0;
  // copied in another book: laid for this one, as its change lays every page
  if (!CopiedInOpenBook()) copy = LaidPage(std::move(copy));
  if (!copy) return 0;
  CCartItem* added = copy.get();
  e.ReleaseSelect();
  if (!e.InsertAfter(e.EditCartItem(), copy)) return 0;  // copy is freed with the failure
  AfterPageCountChange(true);
  e.AddAction(PageStep(CommandId::InsertPage, added, true, e.ThumbIndexOf(added)));
  e.Host()->Invalidate();
  e.Host()->UpdatePageInfo();
  e.Host()->SetControlPos();
  e.SetModifyFlag(1);
  return 1;
}

void PageClipboard::OnEditPagePaste() {
  EditorState& e = m_Editor;
  if (!e.EditCartItem() || !CanPastePage()) return;
  if (!PastePage()) {
    AC_LOG("PastePage Failed!!!");
    return;
  }
  e.Host()->UpdatePageInfo();
  e.Host()->Invalidate();
  e.SetModifyFlag(1);
}

int PageClipboard::OnUserPageMove(const PageMoveBlock* block) {
  EditorState& e = m_Editor;
  if (m_endTextEditing) m_endTextEditing();
  if (!block) return -1;
  CCartItem* page = block->pDragPage;
  CCartItem* target = block->pTargetPage;
  if (!page || !target || page == target || block->nDragItem == block->nTargetItem + 1) return 0;
  if (e.IndexOf(page) < 0 || e.IndexOf(target) < 0) return 0;
  e.ReleaseSelect();
  // One step for the whole move, kept once it has succeeded; a page that
  // cannot stand after the target is back where it was, and nothing is kept.
  auto move = std::make_unique<PageMoveCommand>(page, target);
  move->SetGroupFirst(true);
  if (!e.PushCommand(std::move(move))) return 0;
  if (!e.EditCartItem()) e.SetEditCartItem(page);
  e.OnUserSelectPage(page);
  e.SetModifyFlag(1);
  return 0;
}

int PageClipboard::OnUserCartitemCopy(const PageMoveBlock* block) {
  EditorState& e = m_Editor;
  if (m_endTextEditing) m_endTextEditing();
  if (!block) return -1;
  if (!block->pDragPage || !block->pTargetPage || !CopiesAsPage(block->pDragPage)) return 0;
  if (e.IndexOf(block->pDragPage) < 0 || e.IndexOf(block->pTargetPage) < 0) return 0;
  e.ReleaseSelect();
  if (RefusedAtPageMax(e)) return 0;
  WorkCopyBatch copies(kTextCopyDiskFull);  // the page's photos: a full disk told once, no page added
  std::unique_ptr<CCartItem> copy = ClonePage(*block->pDragPage);
  if (!copy || copies.DiskFull()) return -1;
  CCartItem* added = copy.get();
  if (!e.InsertAfter(block->pTargetPage, copy)) return -1;
  e.OnUserSelectPage(added);
  AfterPageCountChange(false);
  // The duplicate is an insertion the user can take back.
  e.AddAction(PageStep(CommandId::InsertPage, added, true, e.ThumbIndexOf(added)));
  e.Host()->UpdatePageInfo();
  e.SetModifyFlag(1);
  return 0;
}

}  // namespace ac
