#pragma once
// The commands that change the album's pages: a spread added or deleted, a
// spread moved to another place, a layout laid over one or every page, and
// the change of the whole book to another product.
#include "editor/commands/UndoCommand.h"

#include "model/page/CartItem.h"

#include <functional>
#include <memory>
#include <vector>

namespace ac {

// A spread added to the album or deleted from it. While the page is out of
// the album the command holds it (kind DeletePage); each step puts it back
// at its thumbnail index or takes it out again, and the photo list's use
// marks of its photos follow.
//
// A deletion is pushed: its first doing takes the page out of the album's
// list into the command and counts its photos as unused (the operation
// around it moves the thumbnail and the current page). An addition is
// recorded after the operation that made the page has placed it, each by
// its own rule (after the current page, after the last spread, after a
// drop target).
class PageCommand : public UndoCommand {
public:
  // An added page (in the album).
  PageCommand(CCartItem* page, int thumbIndex);
  // The deletion of a page of the album at its thumbnail index, to be pushed.
  static std::unique_ptr<PageCommand> Deletion(CCartItem* page, int thumbIndex);
  ~PageCommand() override;

  bool Undo(IUndoContext& context) override { return Toggle(context); }
  bool Redo(IUndoContext& context) override { return Toggle(context); }
  // A deletion's first doing; false (nothing changed) when the page is not
  // in the album, and for an addition, which is never pushed.
  bool Do(IUndoContext& context) override;

  const CCartItem* HeldPage() const override { return m_pHeld.get(); }
  int ThumbIndex() const override { return m_nIndex; }

private:
  PageCommand(CommandId id, CCartItem* page, int thumbIndex);
  bool Toggle(IUndoContext& context);
  std::unique_ptr<CCartItem> m_pHeld;
  int m_nIndex;
};

// A spread moved to stand after another page, as one step: undo puts it
// back at its first thumbnail place, redo at its new one. The page stays the
// album's throughout; only for the length of a step is it out of the list.
class PageMoveCommand : public UndoCommand {
public:
  // The move of page after target, to be pushed.
  PageMoveCommand(CCartItem* page, CCartItem* target)
      : UndoCommand(CommandId::MovePageInsert, page), m_pTarget(target) {}

  // Moves the page after the target and notes both thumbnail places; false
  // (the page back at its place) when it cannot stand there.
  bool Do(IUndoContext& context) override;
  bool Undo(IUndoContext& context) override { return MoveTo(context, m_nFrom, CommandId::MovePageRemove); }
  bool Redo(IUndoContext& context) override { return MoveTo(context, m_nTo, CommandId::MovePageInsert); }

  int ThumbIndex() const override { return m_id == CommandId::MovePageInsert ? m_nTo : m_nFrom; }

private:
  bool MoveTo(IUndoContext& context, int thumb, CommandId after);
  CCartItem* m_pTarget;  // read by the first doing only
  int m_nFrom = -1;
  int m_nTo = -1;
};

// A layout laid over pages: for each page the objects the layout took off,
// added and changed, in the order it did so. Its first doing lays the layout
// over the pages in turn, each page checked once it is laid (the layout's
// frames come from the service) and before its photos are fitted into their
// frames; undo takes every change back and restores each page's photo order
// exactly; redo makes them again, the checked frames with them.
class LayoutCommand : public UndoCommand {
public:
  // What a page laid from the layout passes before its photos are fitted.
  // What it changes of the page's photo objects (every one of which the
  // layout changed) goes back and comes again with them; the page's other
  // objects, which the layout does not touch, it must leave as they are.
  using PageCheck = std::function<void(CCartItem&)>;
  // The layout for pages (in this order), fitted to page frames of size
  // frame, each page laid passing check. The layout and the check are used
  // by the first doing only.
  LayoutCommand(const ST_XML_PAGEDATA* layout, std::vector<CCartItem*> pages, QSize frame, PageCheck check);
  ~LayoutCommand() override;

  // Lays the layout over each page; when a page is missing or refuses it,
  // every page reached goes back to what it was and the command fails.
  bool Do(IUndoContext& context) override;
  bool Undo(IUndoContext& context) override;
  bool Redo(IUndoContext& context) override;

  // The pages the layout reached, in order (also those put back after a failure).
  std::vector<CCartItem*> Reached() const;
  std::vector<CCartItem*> ChangedPages() const override { return Reached(); }
  int Changes() const;

private:
  struct PageChanges {
    CCartItem* page = nullptr;
    PhotoOrder before;
    PhotoOrder after;
    std::vector<PageObjectChange> changes;
  };
  // Notes one page: its photo order before the layout (taken before the
  // change) and the changes the layout made, which the command takes over.
  void AddPage(CCartItem& page, PhotoOrder before, std::vector<PageObjectChange> changes);
  static void Apply(const IUndoContext& context, PageChanges& page, bool undo);
  const ST_XML_PAGEDATA* m_pLayout;
  PageCheck m_check;
  std::vector<CCartItem*> m_targets;
  QSize m_frame;
  std::vector<PageChanges> m_pages;
};

// The book changed to another product, as one step: the command holds the
// book and album that are not the editor's (first the converted ones, then
// the book before), and each doing, undo and redo exchanges them with the
// editor's. Pushed: its first doing swaps the converted book in. The steps
// recorded before it point into the pages it holds while the new book
// stands, and are applied again once it is undone. Undo and redo convert
// nothing again: the book held is the one built. It holds the pages'
// records without their pictures (the undo lists may hold several books),
// so its first page's pictures are loaded as it stands again, before the
// swap, while the book that goes is still drawn whole.
class BookChangeCommand : public UndoCommand {
public:
  explicit BookChangeCommand(std::unique_ptr<HeldBook> other);
  ~BookChangeCommand() override;

  bool Undo(IUndoContext& context) override { return context.ExchangeBook(*m_pOther); }
  bool Redo(IUndoContext& context) override { return context.ExchangeBook(*m_pOther); }
  // Every page is another one: the page strip is made again for the book
  // that stands, no page is redrawn on its own.
  std::vector<CCartItem*> ChangedPages() const override { return {}; }
  // The book and album that are not the editor's.
  const HeldBook* Held() const { return m_pOther.get(); }

private:
  std::unique_ptr<HeldBook> m_pOther;
};

}  // namespace ac
