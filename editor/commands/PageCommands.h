#pragma once
// The commands that change the album's pages: a spread added or deleted, a
// spread moved to another place, and a layout laid over one or every page.
#include "editor/commands/UndoCommand.h"

#include "model/page/CartItem.h"

#include <memory>
#include <vector>

namespace ac {

// A spread added to the album or deleted from it. While the page is out of
// the album the command holds it (kind DeletePage); each step puts it back
// at its thumbnail index or takes it out again, and the photo list's use
// marks of its photos follow.
class PageCommand : public UndoCommand {
public:
  // An added page (in the album).
  PageCommand(CCartItem* page, int thumbIndex);
  // A deleted page, held by the command.
  PageCommand(std::unique_ptr<CCartItem> held, int thumbIndex);
  ~PageCommand() override;

  bool Undo(IUndoContext& context) override { return Toggle(context); }
  bool Redo(IUndoContext& context) override { return Toggle(context); }

  const CCartItem* HeldPage() const override { return m_pHeld.get(); }
  int ThumbIndex() const override { return m_nIndex; }

private:
  bool Toggle(IUndoContext& context);
  std::unique_ptr<CCartItem> m_pHeld;
  int m_nIndex;
};

// A spread moved from one thumbnail place to another, as one step: undo
// puts it back at its first place, redo at its new one. The page stays the
// album's throughout; only for the length of a step is it out of the list.
class PageMoveCommand : public UndoCommand {
public:
  PageMoveCommand(CCartItem* page, int fromThumb, int toThumb)
      : UndoCommand(CommandId::MovePageInsert, page), m_nFrom(fromThumb), m_nTo(toThumb) {}

  bool Undo(IUndoContext& context) override { return MoveTo(context, m_nFrom, CommandId::MovePageRemove); }
  bool Redo(IUndoContext& context) override { return MoveTo(context, m_nTo, CommandId::MovePageInsert); }

  int ThumbIndex() const override { return m_id == CommandId::MovePageInsert ? m_nTo : m_nFrom; }

private:
  bool MoveTo(IUndoContext& context, int thumb, CommandId after);
  int m_nFrom;
  int m_nTo;
};

// A layout laid over pages: for each page the objects the layout took off,
// added and changed, in the order it did so. Undo takes every change back
// and restores each page's photo order exactly; redo makes them again.
class LayoutCommand : public UndoCommand {
public:
  LayoutCommand() : UndoCommand(CommandId::ReplaceLayout, nullptr) {}
  ~LayoutCommand() override;

  // Notes one page: its photo order before the layout (taken before the
  // change) and the changes the layout made, which the command takes over.
  void AddPage(CCartItem& page, PhotoOrder before, std::vector<PageObjectChange> changes);
  bool Empty() const { return m_pages.empty(); }
  int Changes() const;

  bool Undo(IUndoContext& context) override;
  bool Redo(IUndoContext& context) override;

private:
  struct PageChanges {
    CCartItem* page = nullptr;
    PhotoOrder before;
    PhotoOrder after;
    std::vector<PageObjectChange> changes;
  };
  static void Apply(const IUndoContext& context, PageChanges& page, bool undo);
  std::vector<PageChanges> m_pages;
};

}  // namespace ac
