#pragma once
// One undoable step of the album editor, with its undo and redo side by side.
//
// A command that does more than exchange an object's fields (a page
// deleted, a page moved, a layout laid over pages) makes its change itself:
// the editor pushes it (EditorState::PushCommand), which runs Do, and keeps
// it only when Do succeeded, so the change, its undo and its redo stand side
// by side. The field exchanges of the objects are recorded after the editor
// has made the change (EditorState::AddAction); Do is then not run. Either
// way the album is afterwards in the "done" state; Undo takes it back, Redo
// forward again, and the two alternate. Consecutive steps of one gesture --
// a correction slider being dragged, an arrow key held down -- are recorded
// as open steps and merged into the first (MergeWith), so the gesture undoes
// in one go.
//
// Ownership: a command owns the saved record, the object it holds off its
// page, or the page it holds out of the album. Objects and pages in the
// album belong to the album; the command only points at them.
#include "editor/commands/CommandId.h"

#include <QSize>

#include <memory>
#include <vector>

class CCartItem;
class CImageObj;
class CObjControl;
class IEditorView;

namespace ac {

// A book and its album held outside the editor: the other side of a book
// change (the editor's own kind; the commands only hold it).
class HeldBook {
public:
  virtual ~HeldBook() = default;
};

// What undoing and redoing need of the editor; the editor implements it.
class IUndoContext {
public:
  virtual ~IUndoContext() = default;
  // The editor's page frame (page pixels): what pictures are fitted to.
  virtual QSize FrameSize() const = 0;
  virtual int BookType() const = 0;
  virtual int CoverType() const = 0;
  // The view whose zoom the screen copies of pictures are made at.
  virtual const IEditorView* ScreenView() const = 0;
  // The page size before its spine (the hard-cover size for a hard front cover).
  virtual QSize PageAreaSize(const CCartItem* page) const = 0;
  // The photo list's use count of the photo changes by delta.
  virtual void UpdatePhotoUse(const CObjControl& photo, int delta) = 0;
  // Every placed photo of the page changes its use count by delta.
  virtual void CountPagePhotos(const CCartItem* page, int delta) = 0;
  // The page's thumbnail index (-1 when it has none or is not in the album).
  virtual int ThumbIndexOf(const CCartItem* page) const = 0;
  // Puts a page back at a thumbnail index, or takes it out; pageMove keeps
  // the page's objects in the snap context and the page count as they are.
  virtual void InsertPageAt(std::unique_ptr<CCartItem> page, int index, bool pageMove) = 0;
  virtual std::unique_ptr<CCartItem> RemovePageAt(CCartItem* page, int index, bool pageMove) = 0;
  // Takes the page out of the album's list and nothing more (null when it
  // is not there): the thumbnail and the current page are the caller's.
  virtual std::unique_ptr<CCartItem> TakePage(const CCartItem* page) = 0;
  // Moves the page to stand after target in book order (the inside covers
  // keep their places) with its thumbnail; false when it cannot stand there
  // (it is then back at its place).
  virtual bool MovePageAfter(CCartItem* page, CCartItem* target) = 0;
  // Exchanges the editor's book and album with those held (the open ones go
  // into held); false, with nothing changed, when held has no book.
  virtual bool ExchangeBook(HeldBook& held) = 0;
};

class UndoCommand {
public:
  UndoCommand(CommandId id, CCartItem* page) : m_id(id), m_pPage(page) {}
  virtual ~UndoCommand();
  UndoCommand(const UndoCommand&) = delete;
  UndoCommand& operator=(const UndoCommand&) = delete;

  // True on success; a command that fails leaves the album as it was.
  virtual bool Undo(IUndoContext& context) = 0;
  virtual bool Redo(IUndoContext& context) = 0;
  // The first doing of a pushed command; by default a redo. A command whose
  // first doing differs from its redo (it finds out what its undo needs, or
  // the operation around it does part of the work once) overrides it.
  virtual bool Do(IUndoContext& context) { return Redo(context); }

  // Takes over the later step next of the same gesture (next is then
  // dropped); false when next is a step of its own.
  virtual bool MergeWith(const UndoCommand& next);
  // The gesture has ended: no later step merges into this one.
  void CloseGesture() { m_bOpen = false; }
  bool IsOpen() const { return m_bOpen; }
  void SetOpen(bool open) { m_bOpen = open; }

  // The kind; page and page-move commands change to their opposite kind
  // each time they are applied (which of the two tells where the page is).
  CommandId Id() const { return m_id; }
  CCartItem* Page() const { return m_pPage; }
  // Every page the command changes, in the order it changes them (its page,
  // or each page a layout reached); the editor redraws their thumbnails at
  // each doing, undo and redo.
  virtual std::vector<CCartItem*> ChangedPages() const;
  // The first command of one user step; the commands recorded after it in
  // the same step undo and redo with it.
  bool GroupFirst() const { return m_bGroupFirst; }
  void SetGroupFirst(bool first) { m_bGroupFirst = first; }

  // What the command keeps, for the editor and its tests to read: the live
  // object on the page (state kinds, an added object while on its page, the
  // moved object of a drawing-order change), the record kept off the page
  // (the state before, or the object while it is off its page), the page
  // held out of the album and the page's thumbnail index.
  virtual CObjControl* Object() const { return nullptr; }
  virtual const CObjControl* Kept() const { return nullptr; }
  virtual const CCartItem* HeldPage() const { return nullptr; }
  virtual int ThumbIndex() const { return -1; }

protected:
  CommandId m_id;
  CCartItem* m_pPage;

private:
  bool m_bGroupFirst = false;
  bool m_bOpen = false;
};

// The saved marker: undoing or redoing back to it shows the album as saved.
// It changes nothing itself; the editor clears its modified flag for it.
class SavedMarker : public UndoCommand {
public:
  SavedMarker() : UndoCommand(CommandId::Saved, nullptr) {}
  bool Undo(IUndoContext& /*context*/) override { return true; }
  bool Redo(IUndoContext& /*context*/) override { return true; }
};

// The order of a page's photo list, to be put back exactly.
using PhotoOrder = std::vector<const CImageObj*>;
PhotoOrder PhotoOrderOf(const CCartItem& page);
// Puts the page's photos into order; photos order does not name stay after
// the named ones in their present order. False when the list changed so much
// that order names a photo no longer on the page (nothing is moved then).
bool RestorePhotoOrder(CCartItem& page, const PhotoOrder& order);

}  // namespace ac
