#pragma once
// The album editor's own clipboard and its page commands, without widgets:
// copying an object or the current page, pasting the object again and again
// in steps of 20 page pixels, each paste within the mouse's move limits,
// pasting a copied page after the current page, and the thumbnail list's
// page move (drag) and page duplicate (Ctrl-drag).
//
// The clipboard owns what it holds: a clone of the copied object and a clone
// of the page that was current at the copy. Nothing in it points into the
// album, so replacing or clearing the book can never leave it dangling; a
// page paste copies the page as it was when it was copied.
//
// What it holds belongs to the album it was copied from, as that album's
// undo lists do: its photos are that work's own copies in the work folder,
// which other work opened takes the place of. So when another album takes
// the open one's place (another work opened, a new book; EditorState::
// AlbumSerial), the clipboard is emptied: nothing of the work that went is
// pasted into another, and the paste commands offer nothing, as before any
// copy.
//
// What is pasted is laid for the book it lands in. The clipboard knows the
// book it was copied in (its type, cover and size); a paste into another
// book (after a change of book or its undo) lays the page or object it
// pastes for the open book as the change of book lays
// every page (LayForOpenBook, editor/BookResize.h), from what was copied
// each time, so that nothing lies across the fold or past the page that did
// not in the book it came from.
#include "editor/Book.h"
#include "platform/Rect.h"

#include <QString>

#include <functional>
#include <memory>

class CCartItem;
class CObjControl;
namespace ac {

class AlbumDocument;
class EditorState;
class IResizeHost;

// Page pixels a paste position advances by after each paste.
inline constexpr int kPasteStep = 20;
// A page takes at most this many photos and frames.
inline constexpr int kPagePhotoLimit = 32;
// The band inside the bleed margins a paste that would stand past the page
// starts again at, at zoom 1 (times the zoom; never nearer the edge than the
// move's limits let the object stand).
inline constexpr double kPasteInset = 47.74409448818898;

// The thumbnail list's page-move block: what was dragged and where it was dropped.
struct PageMoveBlock {
  int nDragItem = -1;              // thumbnail index of the dragged page
  int nTargetItem = -1;            // thumbnail index of the drop target
  CCartItem* pDragPage = nullptr;  // the dragged page
  CCartItem* pTargetPage = nullptr;
};

// The drop target a thumbnail drop on item target really means: the cover
// stands for the inside front cover after it, an inside back cover for the
// item before it. pageAt gives the page of an item (null past the ends).
int CorrectDropTarget(int target, const std::function<const CCartItem*(int)>& pageAt);

// Whether the page can take one more photo or frame.
bool HasPhotoRoom(const CCartItem& page);
// What a copy of an object is made for: its failure is told in those words.
enum class CloneFor { Copy, Paste, Move };
// A new object like obj; a photo gets its own work copy of the picture file
// from copies, and a picture whose bitmaps are not loaded keeps its path.
// Null when the photo's file is gone or cannot be read: the customer is
// told, naming the photo by its own file (other failures are told where
// they happen: a full disk by the step's WorkCopyBatch).
std::unique_ptr<CObjControl> CloneObject(const CObjControl& obj, AlbumDocument& copies,
                                         CloneFor purpose = CloneFor::Copy);
// A photo or photo frame: an image that is neither clip art nor a QR code.
bool IsPhotoSlot(const CObjControl& obj);
// The page's bleed margins at zoom 1.
RECT PageBleed(const EditorState& editor, const CCartItem* page);
// Records an object that just arrived on page (a paste, a drop, a copy): its
// addition and, for a photo, the photo set into it, in one group (first:
// the addition starts the group).
void RecordObjectArrival(EditorState& editor, CCartItem* page, CObjControl* obj, bool first);

class PageClipboard {
public:
  // layHost: what laying a copy for another book asks (the downloader of
  // the backgrounds' variants, the texts' measuring).
  PageClipboard(EditorState& editor, IResizeHost& layHost);
  ~PageClipboard();
  PageClipboard(const PageClipboard&) = delete;
  PageClipboard& operator=(const PageClipboard&) = delete;

  // Whether a picture file exists (a paste of a picture whose file has gone
  // empties the clipboard). Defaults to the file system.
  std::function<bool(const QString&)> m_fileExists;
  // Ends in-place text editing before a page move or duplicate.
  std::function<void()> m_endTextEditing;

  // ---- copying -----------------------------------------------------------------------
  // Fills the clipboard with the current page and, with withSelection, a
  // clone of the selected (or pointed) text or picture. 1 when something was
  // copied. The clipboard is emptied first. The page alone (nothing
  // selected) is copied only from an ordinary spread: on a cover or an
  // inside cover nothing is copied, and the clipboard stays empty. The spine
  // title's clone is an ordinary text whose box grows with its words.
  int CopyObject(bool withSelection);
  void ClearCopyObject();
  // Ctrl+C: the selection, refused on inside covers and a leather cover (the
  // clipboard keeps what it held); a photo whose work copy has gone is not
  // copied and is named (text 64133). With nothing selected, CopyObject's
  // page alone: on a cover the clipboard is emptied and nothing copied.
  void OnEditCopy();
  // Shift+Ctrl+C: the page alone (the selection and its tools are dropped
  // first, then CopyObject): only an ordinary spread is copied; on a cover or
  // an inside cover the clipboard is emptied and nothing copied, without a
  // word.
  void OnEditPageCopy();

  // ---- pasting -------------------------------------------------------------------------
  // Ctrl+V: the copied object onto the current page, where it becomes the
  // selection; nothing while the text panel's rich edit has the focus (the
  // keystroke pastes text there). 1 when an object was pasted. A picture
  // whose file has gone since the copy empties the clipboard and is named
  // (text 64132); an inside cover and the front cover of a leather book take
  // nothing, without a word. An object copied in another book is laid for the
  // open one first (from the page kind it was copied on). On every page --
  // its own, another of its kind, the cover and a spread -- it goes to the
  // page's paste position (the copied object's corner; on the page it was
  // copied on one step on), held within the limits the mouse's move keeps
  // there; along an edge where it would stand past them it starts again at
  // the bleed margin plus kPasteInset at the zoom (LandPasted,
  // ObjectLanding.h). The page's next paste stands one step (kPasteStep)
  // right of and below where this one landed.
  int OnEditPaste(bool textPanelFocus = false);
  // Shift+Ctrl+V: PastePage, then the page information (the modified flag brings the autosave).
  void OnEditPagePaste();
  // A copy of the copied page after the current page (not made current),
  // laid for the open book when it was copied in another. 1 when pasted.
  int PastePage();

  // ---- the thumbnail list's drops --------------------------------------------------------
  // Moves the dragged page after the target: 0 handled, -1 without a block.
  int OnUserPageMove(const PageMoveBlock* block);
  // A copy of the dragged page after the target, made current: 0 handled or
  // refused (a dragged page that is no ordinary spread), -1 without a block
  // or when the copy failed.
  int OnUserCartitemCopy(const PageMoveBlock* block);

  // Another album took the open one's place (or none is open): what was
  // copied from the album that went is let go.
  void OnAlbumReplaced();

  const CObjControl* CopiedObject() const { return HoldsOpenAlbums() ? m_pCopyObject.get() : nullptr; }
  const CCartItem* CopiedPage() const { return HoldsOpenAlbums() ? m_pCopyCartItem.get() : nullptr; }
  bool IsCopied() const { return HoldsOpenAlbums(); }
  // The menus' paste items.
  bool CanPasteObject() const;
  bool CanPastePage() const { return HoldsOpenAlbums() && m_pCopyCartItem && !m_pCopyObject; }

private:
  // A copy of page, each photo with a work copy of its own; the photos whose
  // files are gone or cannot be read are empty frames in it, and named to
  // the customer when tell (a page copied beside an object copied says
  // nothing of its other photos).
  std::unique_ptr<CCartItem> ClonePage(const CCartItem& page, bool tell = true) const;
  void AfterPageCountChange(bool move);
  // The book of the copy: its type, cover type and size.
  struct CopiedBook {
    int bookType = 0;
    int coverType = 0;
    BookSize size;
    bool operator==(const CopiedBook&) const = default;
  };
  CopiedBook OpenBookShape() const;
  // Whether something is copied, and from the album that stands.
  bool HoldsOpenAlbums() const;
  // Whether what the clipboard holds was copied in a book of the open one's shape.
  bool CopiedInOpenBook() const { return m_copiedIn == OpenBookShape(); }
  // The page (a copy of the clipboard's, the editor's own) laid for the open
  // book; null when it could not be laid (the photos that stopped it named).
  std::unique_ptr<CCartItem> LaidPage(std::unique_ptr<CCartItem> page);
  // The object (a clone of the clipboard's) laid for the open book, as on a
  // page of the kind it was copied from; null when it could not be laid.
  std::unique_ptr<CObjControl> LaidObject(std::unique_ptr<CObjControl> obj);

  EditorState& m_Editor;
  IResizeHost& m_layHost;
  CopiedBook m_copiedIn;
  unsigned m_copiedAlbum = 0;  // the AlbumSerial of the album copied from
  // The number of the object's copy (0: none held). A page's paste
  // position counts only when it holds this number (set by the copy or a
  // paste since, kept by a page converted to another book); another page's
  // position (a page of the book before a change, come back with its undo,
  // is another copy's) is not read: the paste starts there at the object's
  // own corner.
  unsigned m_copyNumber = 0;
  std::unique_ptr<CObjControl> m_pCopyObject;
  std::unique_ptr<CCartItem> m_pCopyCartItem;
  int m_bCopied = 0;
};

}  // namespace ac
