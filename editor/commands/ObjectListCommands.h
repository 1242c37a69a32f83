#pragma once
// The commands that change which objects a page holds or in which order it
// draws them.
#include "editor/commands/UndoCommand.h"
#include "model/page/ObjControl.h"

#include <memory>

namespace ac {

// An object put on a page or taken off it (text, clip art, photo frame, QR
// code). Each step moves the object between the page and the command, so
// the same command serves both directions whatever its kind; an object put
// back takes its former place in its list.
class ObjectListCommand : public UndoCommand {
public:
  // An addition: the object is on the page.
  ObjectListCommand(CommandId id, CCartItem* page, CObjControl* added);
  // A removal: the command holds the object taken off; position is its
  // former place in its list (-1: unknown, it goes back at the end).
  ObjectListCommand(CommandId id, CCartItem* page, std::unique_ptr<CObjControl> taken, int position);
  ~ObjectListCommand() override;

  bool Undo(IUndoContext& context) override { return Toggle(context); }
  bool Redo(IUndoContext& context) override { return Toggle(context); }

  CObjControl* Object() const override { return m_pOnPage; }
  const CObjControl* Kept() const override { return m_pHeld.get(); }

private:
  bool Toggle(const IUndoContext& context);
  CObjControl* m_pOnPage = nullptr;
  std::unique_ptr<CObjControl> m_pHeld;
  int m_position = -1;
};

// A photo or clip art moved in its list's drawing order. Each step puts the
// object back behind the neighbour it followed before the last step.
class DrawingOrderCommand : public UndoCommand {
public:
  // prev: the object moved followed before the change (null: it was first).
  DrawingOrderCommand(CCartItem* page, CObjControl* moved, CObjControl* prev)
      : UndoCommand(CommandId::ZOrder, page), m_pMoved(moved), m_pPrev(prev) {}

  bool Undo(IUndoContext& /*context*/) override { return Step(); }
  bool Redo(IUndoContext& /*context*/) override { return Step(); }

  CObjControl* Object() const override { return m_pMoved; }
  // The neighbour the object goes behind at the next step.
  CObjControl* Neighbour() const { return m_pPrev; }

private:
  bool Step();
  CObjControl* m_pMoved;
  CObjControl* m_pPrev;
};

}  // namespace ac
