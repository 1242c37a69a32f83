/*
 * Changes the album's pages and keeps in the command what is needed to reverse the change.
 * Deleting and inserting a spread are one toggle, driven by whether the command holds the page,
 * and a move is replayed from two thumbnail indexes. A layout is laid once by the page's own
 * template code, which fills a list of changes; from then on Apply replays that list, backwards
 * for undo and forwards for redo. A move or a layout needs a successful Do before Undo or Redo,
 * because Do gathers what they work from.
 */
#include "editor/commands/PageCommands.h"

#include "editor/commands/StateCommands.h"
#include "platform/Log.h"

namespace ac {

// ---- a spread added or deleted --------------------------------------------------------

PageCommand::PageCommand(CommandId id, CCartItem* page, int thumbIndex)
    : UndoCommand(id, page), m_nIndex(thumbIndex) {}

PageCommand::PageCommand(CCartItem* page, int thumbIndex) : PageCommand(CommandId::InsertPage, page, thumbIndex) {}

std::unique_ptr<PageCommand> PageCommand::Deletion(CCartItem* page, int thumbIndex) {
  return std::unique_ptr<PageCommand>(new PageCommand(CommandId::DeletePage, page, thumbIndex));
}

PageCommand::~PageCommand() = default;

bool PageCommand::Do(IUndoContext& context) {
  // A recorded addition carries InsertPage and is refused here; so is a second run while the page
  // is held.
  if (m_id != CommandId::DeletePage || m_pHeld || !m_pPage) return false;
  m_pHeld = context.TakePage(m_pPage);
  if (!m_pHeld) {
    AC_LOG("DeletePage : the page is not in the album");
    return false;
  }
  context.CountPagePhotos(m_pPage, -1);
  return true;
}

// The direction comes from m_pHeld, not from the caller, so one body serves undo and redo of both
// kinds. Moving m_pHeld into the call leaves it null, which makes the next call take the page out
// again.
bool PageCommand::Toggle(IUndoContext& context) {
  if (m_pHeld) {
    context.InsertPageAt(std::move(m_pHeld), m_nIndex, false);
    context.CountPagePhotos(m_pPage, 1);
    m_id = CommandId::InsertPage;
    return true;
  }
  m_pHeld = context.RemovePageAt(m_pPage, m_nIndex, false);
  // With nothing taken out, the kind and the photo counts stay as they were.
  if (!m_pHeld) return false;
  context.CountPagePhotos(m_pPage, -1);
  m_id = CommandId::DeletePage;
  return true;
}

// ---- a spread moved -----------------------------------------------------------------------

bool PageMoveCommand::Do(IUndoContext& context) {
  // Read before the move changes it, but stored in m_nFrom only once the move has succeeded.
  const int from = context.ThumbIndexOf(m_pPage);
  if (!m_pTarget || !context.MovePageAfter(m_pPage, m_pTarget)) return false;
  m_nFrom = from;
  m_nTo = context.ThumbIndexOf(m_pPage);
  m_pTarget = nullptr;
  return true;
}

// The index is counted with the page already out of the list. With pages A B C D and B moved after
// D, m_nFrom is 1 and m_nTo is 3: undo takes B from 3, leaving A C D, and inserts it at 1; redo
// takes it from 1 and inserts it at 3.
bool PageMoveCommand::MoveTo(IUndoContext& context, int thumb, CommandId after) {
  const int now = context.ThumbIndexOf(m_pPage);
  if (now < 0) return false;
  std::unique_ptr<CCartItem> taken = context.RemovePageAt(m_pPage, now, true);
  if (!taken) return false;
  context.InsertPageAt(std::move(taken), thumb, true);
  m_id = after;
  return true;
}

// ---- a layout -------------------------------------------------------------------------------

LayoutCommand::LayoutCommand(const ST_XML_PAGEDATA* layout, std::vector<CCartItem*> pages, QSize frame,
                             PageCheck check)
    : UndoCommand(CommandId::ReplaceLayout, nullptr),
      m_pLayout(layout),
      m_check(std::move(check)),
      m_targets(std::move(pages)),
      m_frame(frame) {}

LayoutCommand::~LayoutCommand() = default;

bool LayoutCommand::Do(IUndoContext& context) {
  // The layout pointer is cleared after the first run, even a failed one, so Do cannot lay it
  // twice.
  if (!m_pLayout || !m_pages.empty()) return false;
  bool ok = true;
  for (CCartItem* page : m_targets) {
    if (!page) {
      AC_LOG("Invalidate Parameter");
      ok = false;
      break;
    }
    // Must be noted before ReplaceTemplate, which can add and remove photos.
    PhotoOrder before = PhotoOrderOf(*page);
    std::vector<PageObjectChange> changes;
    if (!page->ReplaceTemplate(m_pLayout, &changes)) {
      AC_LOG("ReplaceTemplate Failed");
      ok = false;
    } else {
      m_check(*page);  // the frames as laid, before the photos are fitted into them
      if (!page->ResetImage(m_frame.width(), m_frame.height())) {
        AC_LOG("ReplaceLayout Failed");
        ok = false;
      }
    }
    // A page that failed half way is noted too: its changes go back with the others'.
    AddPage(*page, std::move(before), std::move(changes));
    if (!ok) break;
  }
  m_pLayout = nullptr;
  m_check = nullptr;
  if (!ok) Undo(context);  // nothing half done
  return ok;
}

std::vector<CCartItem*> LayoutCommand::Reached() const {
  std::vector<CCartItem*> pages;
  for (const PageChanges& p : m_pages) pages.push_back(p.page);
  return pages;
}

void LayoutCommand::AddPage(CCartItem& page, PhotoOrder before, std::vector<PageObjectChange> changes) {
  PageChanges entry;
  entry.page = &page;
  entry.before = std::move(before);
  entry.after = PhotoOrderOf(page);
  entry.changes = std::move(changes);
  m_pages.push_back(std::move(entry));
}

int LayoutCommand::Changes() const {
  int n = 0;
  for (const PageChanges& p : m_pages) n += int(p.changes.size());
  return n;
}

void LayoutCommand::Apply(const IUndoContext& context, PageChanges& entry, bool undo) {
  CCartItem& page = *entry.page;
  auto onPage = [&](PageObjectChange& c) {  // an object the layout took off comes back, or an added one again
    c.obj = page.AddObjectAt(std::move(c.taken), c.position);
    if (c.obj && c.obj->m_nObjKind == OBJKIND_IMAGE) ReloadPicture(context, dynamic_cast<CImageObj*>(c.obj));
  };
  auto offPage = [&](PageObjectChange& c) {
    // The position is noted while the object is still listed, as onPage needs it to put the object
    // back.
    c.position = page.PositionOf(c.obj);
    page.RemoveObject(c.obj, &c.taken);
  };
  auto change = [&](PageObjectChange& c) {
    // An object that is off the page sits in c.taken and has no live record to exchange.
    if (!c.obj || !c.saved || c.taken) return;
    CObjControl::Swap(c.obj, c.saved.get());
    if (auto* photo = dynamic_cast<CImageObj*>(c.obj); photo && photo->m_pbmSrc)
      photo->SetAdjustImage(context.ScreenView(), photo->m_pbmAdjust, photo->m_pbmSrc, 1, photo->m_rtImage, photo->m_rtLayout, 1);
  };
  auto step = [&](PageObjectChange& c) {
    switch (c.kind) {
      case PageObjectChange::Changed: change(c); break;
      case PageObjectChange::Added: undo ? offPage(c) : onPage(c); break;
      case PageObjectChange::Removed: undo ? onPage(c) : offPage(c); break;
    }
  };
  // Positions hold for the list as it was at that step, so undo runs backwards. If redo takes X
  // and then Y off the list X Y, both are noted at 0; putting back Y first and then X gives X Y
  // again.
  if (undo) {
    for (auto it = entry.changes.rbegin(); it != entry.changes.rend(); ++it) step(*it);
  } else {
    for (PageObjectChange& c : entry.changes) step(c);
  }
  // Comes after the steps, because an order that names a photo still off the page is refused.
  if (!RestorePhotoOrder(page, undo ? entry.before : entry.after)) AC_LOG("the photo order could not be restored");
}

bool LayoutCommand::Undo(IUndoContext& context) {
  for (auto it = m_pages.rbegin(); it != m_pages.rend(); ++it) {
    // Replaces the order noted by AddPage, so redo returns to the order that stood just before
    // this undo.
    it->after = PhotoOrderOf(*it->page);
    Apply(context, *it, true);
  }
  return true;
}

bool LayoutCommand::Redo(IUndoContext& context) {
  for (PageChanges& p : m_pages) Apply(context, p, false);
  return true;
}

// ---- BookChangeCommand ----------------------------------------------------------------

BookChangeCommand::BookChangeCommand(std::unique_ptr<HeldBook> other)
    : UndoCommand(CommandId::ChangeBook, nullptr), m_pOther(std::move(other)) {
  SetGroupFirst(true);  // a user step of its own
}

BookChangeCommand::~BookChangeCommand() = default;

}  // namespace ac
