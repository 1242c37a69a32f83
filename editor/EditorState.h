#pragma once
// The album editor's state without widgets: the open album (its document:
// pages, record, cover and file), the current page, the selection, the zoom
// and page frame, the mouse mode, the undo list and the flags the order road
// reads. The editor view
// (keepsake/KeepsakeEditView) draws it and takes input; everything else --
// page walking, adding and deleting spreads, the spine width, loading an
// album -- works here and is tested without a display. What the view must do
// in answer (thumbnails, the page panel, the page buttons, repainting) goes
// through IEditorHost.
#include "editor/AlbumDocument.h"
#include "editor/Book.h"
#include "editor/BookKinds.h"
#include "editor/commands/CommandRequest.h"
#include "editor/commands/UndoStack.h"
#include "model/page/CartItem.h"
#include "model/page/PageEditor.h"
#include "services/catalog/GuideTables.h"
#include "services/xml/AlbumData.h"
#include "services/xml/DefaultParam.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace ac {

// Page strip pictures by page: keys only, never read through.
using ThumbPictures = std::map<const CCartItem*, QImage>;

// A book and its album outside the editor, built beside the open ones: a
// road's new book with its album, the converted book of a change, a model
// album laid over a copy of the pages (its pages alone go in,
// EditorState::StandPages); after EditorState::StandBook, the book and album
// that no longer stand (a change's undo step holds them).
struct BookAlbum : HeldBook {
  std::unique_ptr<Book> book;
  // The pages; with another album (wholeAlbum) also its record, cover
  // identifier and file path.
  AlbumDocument album;
  // Another album takes the open one's place whole, with an empty undo
  // history (opened, new or start's book). False: the same album's pages in
  // another book or look (a change of book and its undo, a model album): the
  // record, cover identifier, file path and the undo lists stay.
  bool wholeAlbum = true;
  // The page strip's pictures of these pages as they were drawn when the
  // pages were set aside (a change's step): shown again at once when the
  // pages stand once more. Keys are the album's pages.
  ThumbPictures pictures;
};

// Height of the band under the page that holds the page buttons.
inline constexpr int kPageButtonBand = 41;

// What the editor state asks of its window. A window implements every call;
// an editor without a window (tests, the composition) has NoWindowEditorHost.
class IEditorHost {
public:
  virtual ~IEditorHost() = default;
  // The page's thumbnail at index; insert puts a new item there.
  virtual void SetThumbImage(CCartItem* page, int index, bool insert) = 0;
  // Removes thumbnail item index (and its picture).
  virtual void RemoveThumbItem(int index) = 0;
  // While held (around loading a whole album), SetThumbImage only puts the
  // items in; their pictures are asked for when the hold ends.
  virtual void HoldThumbnails(bool hold) = 0;
  // Selects the page's thumbnail item and scrolls it into view.
  virtual void SelectThumb(CCartItem* page) = 0;
  // Around the swap of another book's pages (EditorState::StandBook): the
  // strip's pictures drawn of the open pages as they stand (none still being
  // drawn again), set aside with them; and the pictures drawn before of the
  // pages that come, which their items show at once when they go in
  // (SetThumbImage with insert) instead of being drawn anew. The pictures
  // offered are let go when the hold of the swap ends.
  virtual ThumbPictures StripPictures() const = 0;
  virtual void OfferStripPictures(ThumbPictures pictures) = 0;
  // The page panel's book information and the order button.
  virtual void UpdatePageInfo() = 0;
  // Places the page buttons beside the page and the dock palette.
  virtual void SetControlPos() = 0;
  // Repaints the editor.
  virtual void Invalidate() = 0;
  // Closes the text-edit panel, the snap tool and the QR tool.
  virtual void CloseObjectTools() = 0;
  // The editor window's client size.
  virtual QSize ClientSize() const = 0;
  // The outer view's progress window.
  virtual void ShowProgress(const QString& title, const QString& text, int count) = 0;
  virtual void StepProgress(int mode) = 0;
  virtual void CloseProgress() = 0;
  // The process working set in bytes.
  virtual std::size_t WorkingSetSize() const;

  // ---- undo, drawing order and the tool windows -----------------------------------
  // The tool bar's Undo and Redo buttons.
  virtual void UpdateUndoRedoButton(bool canUndo, bool canRedo) = 0;
  // The tool bar's Save button (the modified flag, never under run flag 8).
  virtual void EnableSaveButton(bool enable) = 0;
  // Around an undo or redo step: the main frame's busy flag (mouse input
  // dropped), the wait cursor and the mouse capture.
  virtual void SetUndoBusy(bool busy) = 0;
  // The in-place text editor: whether it is open (undo and redo wait for
  // it), and the end of its edit, which puts the words typed into the album
  // as an edit of their own (nothing when it is not open). The editor asks
  // for the end through EditorState::EndTextEdit, before the selection is
  // released and before the page's frame or zoom changes.
  virtual bool IsTextEditorVisible() const = 0;
  virtual void EndTextEdit() = 0;
  // The photo list's use count of the photo changes by delta.
  virtual void UpdatePhotoUse(const CObjControl& photo, int delta) = 0;
  // The tool windows beside the editor; show is 5 to show, 0 to hide. The QR
  // tool gets the text to show (modify set when it is the object's URL) and
  // the object's frame in editor client pixels.
  virtual void ShowTextEditPanel(int show, bool spineTitle) = 0;
  virtual void ShowQRCodeTool(int show, const QString& url, bool modify, const RECT& clientFrame) = 0;
  virtual void ShowPageTool(int show) = 0;
  virtual void ShowSnapTool(int show) = 0;
  // An undo or redo step changed this photo (on a page of the album): the
  // photo editing panel shows its values as they now are.
  virtual void ShowPhotoValues(CImageObj& photo) = 0;

  // ---- another book stands ----------------------------------------------------------
  // Another book stands in the editor with its album (a road put it in, or
  // a change of book was done, undone or redone): the whole window follows
  // it, told once (EditorState::TellBookStands).
  virtual void BookStands() = 0;
};

// Who hears that the album was edited: after every recorded edit, undo and
// redo, and whenever the album is marked modified (the work's autosave).
class IEditListener {
public:
  virtual ~IEditListener() = default;
  virtual void OnEdited() = 0;
};

// The host of an editor without a window (the tests of the editor's logic,
// an album loaded for the composition only): nothing is shown, nothing asked.
// A window implements IEditorHost itself.
class NoWindowEditorHost : public IEditorHost {
public:
  void SetThumbImage(CCartItem* /*page*/, int /*index*/, bool /*insert*/) override {}
  void RemoveThumbItem(int /*index*/) override {}
  void HoldThumbnails(bool /*hold*/) override {}
  void SelectThumb(CCartItem* /*page*/) override {}
  ThumbPictures StripPictures() const override { return {}; }
  void OfferStripPictures(ThumbPictures /*pictures*/) override {}
  void UpdatePageInfo() override {}
  void SetControlPos() override {}
  void Invalidate() override {}
  void CloseObjectTools() override {}
  QSize ClientSize() const override { return {}; }
  void ShowProgress(const QString& /*title*/, const QString& /*text*/, int /*count*/) override {}
  void StepProgress(int /*mode*/) override {}
  void CloseProgress() override {}
  void UpdateUndoRedoButton(bool /*canUndo*/, bool /*canRedo*/) override {}
  void EnableSaveButton(bool /*enable*/) override {}
  void SetUndoBusy(bool /*busy*/) override {}
  bool IsTextEditorVisible() const override { return false; }
  void EndTextEdit() override {}
  void UpdatePhotoUse(const CObjControl& /*photo*/, int /*delta*/) override {}
  void ShowTextEditPanel(int /*show*/, bool /*spineTitle*/) override {}
  void ShowQRCodeTool(int /*show*/, const QString& /*url*/, bool /*modify*/, const RECT& /*clientFrame*/) override {}
  void ShowPageTool(int /*show*/) override {}
  void ShowSnapTool(int /*show*/) override {}
  void ShowPhotoValues(CImageObj& /*photo*/) override {}
  void BookStands() override {}
};

// 「表紙は編集できません」: what a leather cover says to anything placed on it.
inline constexpr int kTextCoverLocked = 435;

class EditorState : public IPageEditor, public IUndoApplier, public IUndoContext {
  // The editing parts that mark the order road's flags (SetSpineChanged, SetMakeBookDone).
  friend class OrderRoad;
  friend class PageClipboard;
  friend class PhotoPlacer;
  friend class WorkFile;
  // The state of a book built beside the open one takes its book and hands
  // its book and album over as they are (editor/BookBeside).
  friend class BookBeside;
  // Tests set up the open book's parameters in place (tests/support/SessionSetUp.h).
  friend struct SessionSetUp;
  // A book handed in alone takes the open book's place (set-ups of tests).
  friend void HandInBook(EditorState& editor, const ST_DEFAULT_PARAM& params, const BookSize& size);

public:
  explicit EditorState(IEditorHost* host = nullptr);
  ~EditorState() override;
  EditorState(const EditorState&) = delete;
  EditorState& operator=(const EditorState&) = delete;

  // ---- set-up -----------------------------------------------------------------
  void SetHost(IEditorHost* host) { m_pHost = host ? host : &m_NullHost; }
  IEditorHost* Host() const { return m_pHost; }
  // ---- the open book (editor/Book.h) ----------------------------------------------
  // The book that stands beside the album (null: none); read-only here.
  const Book* OpenBook() const { return m_pBook.get(); }
  // The service's parameters of the book the editor works with (null: none).
  const ST_DEFAULT_PARAM* DefaultParam() const { return m_pBook ? &m_pBook->params : nullptr; }
  // The two changes the open book's parameters take while it is open; no
  // writable parameters leave the state. The order's refresh: the service's
  // parameters refreshed for the open book take the place of its own
  // (false, nothing changed, with no book open).
  bool TakeRefreshedParams(const ST_DEFAULT_PARAM& fresh);
  // The member the login names, kept in the open book's parameters (nothing
  // with no book open).
  void SetMemberID(const QString& memberID);
  // What was built beside takes the places of the open book and album by one
  // of two swaps, named for what goes in; nothing of the open book is touched
  // before. In both the coming first page's pictures are loaded first, while
  // the open book still stands whole (the load's progress window lets the
  // window paint it); then, without the event loop running, the selection
  // goes, the first page becomes current (when its pictures loaded), the
  // pages that went let go of their pictures and the document's listeners
  // are told of another album.
  //
  // Another book stands with its album: next's book and album (the start's
  // book, a new book, opened work, a change of book and its undo and redo)
  // take their places in one exchange, and next receives the book and album
  // that stood. Another album (next.wholeAlbum) comes with an empty undo
  // history and another AlbumSerial; the same album's pages in another book
  // keep both. This is the one
  // notice that another book stands (TellBookStands): no road tells it besides.
  void StandBook(BookAlbum& next);
  // The open book's pages laid anew (a model album over a copy of them) take
  // the places of the open pages, and pages receives those that stood; the
  // book, the album's record, cover identifier and file path, and the undo
  // lists stay. Nothing is told of another book: the book stands as it stood.
  void StandPages(AlbumDocument& pages);
  // Held by a road over its standing and what it finishes after (the
  // modified flag, the work folder's copy): the notice of the book that
  // stood reaches the window when the road is done, once.
  class RoadUnderWay {
  public:
    explicit RoadUnderWay(EditorState& editor) : m_editor(editor) { ++m_editor.m_nStepsUnderWay; }
    ~RoadUnderWay() { m_editor.EndStep(); }
    RoadUnderWay(const RoadUnderWay&) = delete;
    RoadUnderWay& operator=(const RoadUnderWay&) = delete;

  private:
    EditorState& m_editor;
  };
  // The run ends at the plug-in's word: the open book goes, nothing is asked
  // about it on closing.
  void ForgetBook() { m_pBook.reset(); }
  const CGuideTables* Guide() const { return m_pGuide; }
  void SetGuide(const CGuideTables* guide) { m_pGuide = guide; }
  // The open book's size (all zero: no book).
  const BookSize& BookSizes() const;
  std::uint32_t RunType() const { return m_dwRunType; }
  void SetRunType(std::uint32_t runType) { m_dwRunType = runType; }
  // The warnings of opening an album that this editor has shown: each is shown
  // once for as long as the editor lives.
  struct LoadWarnings {
    bool texts = false;       // a damaged text
    bool title = false;       // a missing spine title
    bool background = false;  // a missing background picture
  };
  // Loading an album (editor/AlbumLoad) marks what it has warned of.
  LoadWarnings& LoadWarned() { return m_LoadWarned; }

  // ---- IEditorView / IPageEditor -------------------------------------------------
  float GetZoom() const override { return m_fZoom; }
  float GetFitZoom() const override { return m_fZoomFit; }
  float GetRequestZoom() const override { return m_fZoom; }
  const BookSettings& GetBookSettings() const override;
  CObjControl* GetEditLayout() const override { return m_pEditLayout; }
  // The selected text while the in-place editor shows it.
  const CObjControl* GetInPlaceText() const override;
  void ShowProgress(const QString& title, const QString& text, int count) override;
  void StepProgress(int mode) override;
  void CloseProgress() override;
  QSize GetPageSize() const override { return {BookSizes().nBookWidth, BookSizes().nBookHeight}; }
  QSize GetCoverSize() const override { return {BookSizes().nCoverWidth, BookSizes().nCoverHeight}; }
  bool IsCancelRequested() const override { return m_bCompositionCancel.load(); }

  int CoverType() const override { return m_pBook ? int(m_pBook->params.m_dwCoverType) : 0; }
  // The front cover of a leather book: its material is the cover, so it takes
  // no photo, frame or pasted object (the frames its data holds stay for a
  // change to another cover, never shown, filled or printed).
  bool IsLockedCover(const CCartItem* page) const {
    return page && page->m_PageType == PAGETYPE_FRONT_COVER && CoverType() == kCoverLeather;
  }
  // The one refusal of the roads that would place a photo, frame or stamp
  // on such a cover (the fill, the picker, a new frame, a free picture, a
  // stamp, files or the photo list dropped): true for a locked cover, after
  // the text kTextCoverLocked is logged and shown in front when tell is set
  // (a drop tells it once, for its first object). A paste and an object
  // dragged onto the cover's strip cell are refused without a word
  // (IsLockedCover).
  bool RefuseLockedCover(const CCartItem* page, bool tell = true) const;
  const IEditorView* ScreenView() const override { return this; }
  int BookType() const override { return m_pBook ? int(m_pBook->params.m_dwBookType) : 0; }
  // The page size of a page unit before its spine: the hard-cover size for
  // the front cover of a hard-cover book, else the spread size.
  QSize PageAreaSize(const CCartItem* page) const override;

  // ---- the album document ----------------------------------------------------------
  AlbumDocument& Document() { return m_Document; }
  const AlbumDocument& Document() const { return m_Document; }
  // Which album stands: another number each time another album takes the
  // open one's place whole (StandBook with wholeAlbum) or the album goes
  // (DeleteCartItem without a page); the same album's pages in another book
  // or look keep it. What belongs to one album (its undo lists, the
  // clipboard's copies, whose photos are that work's own copies) goes with it.
  unsigned AlbumSerial() const { return m_nAlbumSerial; }
  // IUndoContext: the book and pages held (a BookAlbum of the same album)
  // take the places of the open ones through StandBook, and the open ones go
  // into held; the undo lists stay (the change of book is a step of them).
  bool ExchangeBook(HeldBook& held) override;

  // ---- the page list -------------------------------------------------------------
  const PageUnits& Pages() const { return m_Document.Pages(); }
  // Puts the page at index of the list (clamped to its end) and tells the
  // document's listeners; no thumbnail is made.
  CCartItem* PutPage(std::size_t index, std::unique_ptr<CCartItem> page);
  // Takes the page at index out of the list (null past the end).
  std::unique_ptr<CCartItem> TakePageAt(std::size_t index);
  int IndexOf(const CCartItem* page) const;  // -1 when not in the list
  // Whether the page has an item in the thumbnail list.
  bool HasThumbnail(const CCartItem* page) const;
  // The page's thumbnail index (-1 when it has none or is not in the list).
  int ThumbIndexOf(const CCartItem* page) const override;
  int ThumbCount() const;
  // The page of thumbnail item index, or null.
  CCartItem* PageAtThumb(int index) const;
  // A new empty page unit owned by the caller until it is put into the list.
  std::unique_ptr<CCartItem> NewPage();
  // Appends the page (a cover goes to the head); returns it.
  CCartItem* AppendPage(std::unique_ptr<CCartItem> page);
  // Takes the page out of the list (null when not there).
  std::unique_ptr<CCartItem> TakePage(const CCartItem* page) override;
  // Empties the list, the selection and (for the whole book) the undo lists.
  void DeleteCartItem(const CCartItem* page = nullptr);

  CCartItem* GetFirstPage() const;
  CCartItem* GetLastPage() const;
  int GetPageCount() const;
  CCartItem* GetPrevPage(const CCartItem* page) const;
  CCartItem* GetNextPage(const CCartItem* page) const;
  CCartItem* AddNewPageAfter(CCartItem* page);
  CCartItem* AddPageInsertAfter(CCartItem* page);
  int InsertAfter(CCartItem* page, std::unique_ptr<CCartItem>& newPage);
  void InsertPageAt(std::unique_ptr<CCartItem> page, int index, bool pageMove) override;
  std::unique_ptr<CCartItem> RemovePageAt(CCartItem* page, int index, bool pageMove) override;
  bool MovePageAfter(CCartItem* page, CCartItem* target) override;
  void AddPage();
  void DeletePage();
  // Makes the page current: 0 when it became current, -1 otherwise. When its
  // load finds a photo's file missing (or back), the page's strip picture is
  // asked again (AlbumDocument::NotifyPageEdited).
  int OnUserSelectPage(CCartItem* page);
  // The previous (kCmdPreviousPage) or next (kCmdNextPage) page of the page buttons.
  void OnPageNavigate(int id);
  // Drops the selection (photo, text, hover and target objects). In-place
  // text editing ends first: the words typed become an edit of their own
  // (recorded, marking the album modified) before the text they belong to is
  // let go. Every road that leaves the page as it stands -- open, order, a
  // change of book, a model album, the preview, another page, the save, the
  // close -- releases the selection first, and so asks about, saves, shows
  // or prints those words like any other change.
  void ReleaseSelect();
  // Ends in-place text editing (nothing when the editor is not open): the
  // words typed go into their text as an edit of their own, placed where the
  // editor's window stands over the page as the page stands now. Asked first
  // by whatever would change what the window stands over: the selection's
  // release, every change of the page's frame or zoom (PlaceView) but a new
  // layout of the view, which the editor's window follows, and the page
  // operations that move the page's objects (PageMirror).
  void EndTextEdit();

  // ---- page frame and zoom -------------------------------------------------------
  // Every change of the page's frame or zoom (the frame made again for a new
  // client size, a zoom step, a scroll, another page) passes PlaceView.
  int SetFrameRect(const CCartItem* page);
  void UpdateFrameRect();
  // The zoom at which the current page fits the client area (at most 1).
  float ComputeFitZoom(const CCartItem* page) const;
  // Zoom back to fit and recompute the frame.
  void ResetZoom();
  void SetZoomFit(float scale);

  // ---- spine -----------------------------------------------------------------------
  int CreateCoverImage(int pages) const;
  int ResetSpineWidth(int pages, CCartItem* page, bool move);
  int GetPrintedSpineWidth() const;

  // ---- flags -----------------------------------------------------------------------
  // Sets the modified flag and the Save button. Clearing it is what the save
  // road does after a successful save: it also records the saved marker.
  void SetModifyFlag(int modify);

  // ---- undo and redo (editor/EditorUndo.cpp, the commands in editor/commands/) ---------
  // Records one change the caller has made: builds the command of the
  // request's kind and keeps it; 1 when kept (also when merged into the
  // running gesture's step), 0 when refused (logged).
  virtual int AddAction(CommandRequest request);
  // Does a change through the command the caller built (a page deleted or
  // moved, a layout): runs its first doing and keeps it when that succeeded;
  // 1 when kept. A command that fails has left the album as it was and is
  // not kept; it goes back through refused when that is given (the caller
  // may read what it reached), else it is dropped.
  int PushCommand(std::unique_ptr<UndoCommand> command, std::unique_ptr<UndoCommand>* refused = nullptr);
  // The running gesture (slider drag, held arrow key) has ended.
  void EndGesture();
  // One step each; nothing while the in-place text editor is open.
  void Undo();
  void Redo();
  bool CanUndo() const { return m_UndoStack.CanUndo(); }
  bool CanRedo() const { return m_UndoStack.CanRedo(); }
  // Records the saved marker and clears the modified flag: undoing or redoing
  // back to this state shows the album as unmodified again.
  void MarkSaved();
  // Discards both lists (a new or opened book, a theme, a book-type change).
  void RemoveAllActions();
  // Applies one command (the lists call it) with what goes with it: the
  // modified flag and the document told of the page it changed; true on success.
  bool ApplyCommand(UndoCommand& command, bool undo) override;
  // ---- IUndoContext ----
  QSize FrameSize() const override;
  void UpdatePhotoUse(const CObjControl& photo, int delta) override;
  void CountPagePhotos(const CCartItem* page, int delta) override;
  void UpdateUndoRedoButton();
  const UndoStack& UndoLists() const { return m_UndoStack; }

  // ---- drawing order and tool windows (editor/EditorOrder.cpp) --------------------------
  // Drawing-order commands of clip art: kCmdBringToFront, kCmdSendToBack,
  // kCmdBringForward one forward, kCmdSendBackward one backward. The object is the selection,
  // else the right-click target; other kinds stay. 1 when the order changed
  // (recorded as a drawing-order step, modified flag set).
  int ChangeDrawingOrder(int command);
  // The QR tool with the selection (show 5) or empty (0).
  void ShowQRCodeTool(int show);
  // ---- autosave --------------------------------------------------------------------
  // Who hears every edit (null: nobody); the session's autosave listens.
  void SetEditListener(IEditListener* listener) { m_pEditListener = listener; }

  // ---- the selection ------------------------------------------------------------
  // The current page, the selected photo or clip art, the selected text, the
  // object under the mouse and the right-click target.
  CCartItem* EditCartItem() const { return m_pEditCartItem; }
  CImageObj* EditLayout() const { return m_pEditLayout; }
  CTextObj* EditText() const { return m_pEditText; }
  CObjControl* HoverObject() const { return m_pHoverObject; }
  CObjControl* TargetObject() const { return m_pTargetObject; }
  void SetEditCartItem(CCartItem* page) { m_pEditCartItem = page; }
  void SetEditLayout(CImageObj* photo) { m_pEditLayout = photo; }
  void SetEditText(CTextObj* text) { m_pEditText = text; }
  void SetHoverObject(CObjControl* object) { m_pHoverObject = object; }
  void SetTargetObject(CObjControl* object) { m_pTargetObject = object; }

  // ---- the flags the order road and the tool bar read --------------------------------
  int ModifyFlag() const { return m_bModify; }
  // Sets the flag and the Save button without touching the saved marker.
  void ApplyModifyFlag(int modify);
  // Pages were added or deleted since the order road last looked. Set by
  // hand, the page count counts as changed; noted by a page added or
  // deleted, only while the count differs from the one before the first of
  // them (a page added and taken away again changes nothing).
  int PageChanged() const { return m_bPageChanged; }
  void SetPageChanged(int changed) {
    m_bPageChanged = changed;
    m_nPagesBeforeChange = -1;
  }
  bool PageCountChanged() const { return m_bPageChanged && GetPageCount() != m_nPagesBeforeChange; }
  // The spine width changed since the order road last looked (set by the
  // editing parts that change it).
  int SpineChanged() const { return m_bSpineChanged; }
  int MakeBookDone() const { return m_bMakeBookDone; }

  // ---- the view: zoom, mouse mode and the page frame (GetZoom, GetFitZoom) ---------
  void SetZoom(float zoom) { PlaceView(m_rtFrame, zoom); }
  void SetFitZoom(float zoom) { m_fZoomFit = zoom; }
  int MouseMode() const { return m_nMouseMode; }
  void SetMouseMode(int mode) { m_nMouseMode = mode; }
  // The page's frame in editor client pixels.
  const RECT& Frame() const { return m_rtFrame; }
  void SetFrame(const RECT& frame) { PlaceView(frame, m_fZoom); }
  // Scrolling: the frame's top-left corner moves to the client point; its
  // size stays.
  void MoveFrameTo(POINT topLeft) {
    PlaceView(RECT{topLeft.x, topLeft.y, topLeft.x + m_rtFrame.Width(), topLeft.y + m_rtFrame.Height()}, m_fZoom);
  }
  // While set, a change of the page's frame or zoom leaves the in-place edit
  // open: the view lays the page out anew and places the editor's window
  // over its text again (EditSession::FitPageToCanvas, KeepPageUnderGesture).
  void SetTextEditFollowsPage(bool follows) { m_bTextEditFollows = follows; }

private:
  // The one place where the page's frame and zoom change. The in-place
  // editor's window stands over the page as the frame and zoom put it; when
  // either changes while it is open, its edit ends first (EndTextEdit), while
  // window and page still agree, so that the words typed are kept as one
  // edit and their text stays where it was typed on the page; only a new
  // layout of the view, whose window follows the page, leaves it open
  // (SetTextEditFollowsPage). The editor's
  // own opening places it after anything it shows has moved the page, and its
  // end lays out no window, so no change ends an edit it did not find open.
  void PlaceView(const RECT& frame, float zoom);
  // A page added or deleted: the page count before the first of them is noted.
  void NotePageCountChange(int countBefore) {
    if (!m_bPageChanged) m_nPagesBeforeChange = countBefore;
    m_bPageChanged = 1;
  }
  void SetSpineChanged(int changed) { m_bSpineChanged = changed; }
  void SetMakeBookDone(int done) { m_bMakeBookDone = done; }

  std::unique_ptr<Book> m_pBook;
  const CGuideTables* m_pGuide = nullptr;
  std::uint32_t m_dwRunType = 0;
  LoadWarnings m_LoadWarned;
  // The selection.
  CCartItem* m_pEditCartItem = nullptr;
  CImageObj* m_pEditLayout = nullptr;
  CTextObj* m_pEditText = nullptr;
  CObjControl* m_pHoverObject = nullptr;
  CObjControl* m_pTargetObject = nullptr;
  UndoStack m_UndoStack;
  // The flags.
  int m_bModify = 0;
  int m_bPageChanged = 0;
  int m_nPagesBeforeChange = -1;  // the page count before the first change the flag notes
  int m_bSpineChanged = 0;
  int m_bMakeBookDone = 0;
  // The view (m_fZoom and m_rtFrame written by PlaceView only).
  float m_fZoom = 1.0f;
  float m_fZoomFit = 1.0f;
  int m_nMouseMode = 0;
  RECT m_rtFrame;
  bool m_bTextEditFollows = false;  // the in-place editor's window follows the page (PlaceView)
  // Set from the GUI thread when the user cancels an order's composition;
  // composition workers read it between layers.
  std::atomic<bool> m_bCompositionCancel{false};
  AlbumDocument m_Document;
  unsigned m_nAlbumSerial = 0;
  NoWindowEditorHost m_NullHost;
  IEditorHost* m_pHost;
  IEditListener* m_pEditListener = nullptr;
  mutable BookSettings m_BookSettings;
  void AfterPageCountChange();
  // Keeps a command whose change is made (recorded or pushed); 1 when kept.
  int RecordCommand(std::unique_ptr<UndoCommand> command);
  // The photo the undo or redo step under way changed last (null: none).
  CImageObj* m_pStepPhoto = nullptr;
  // Another book stands with its album: the one notice the whole window
  // follows (IEditorHost::BookStands), sent by StandBook alone, so by every
  // road and by a change of book done, undone or redone. Told during a step
  // (its doing, undo or redo, or a road under way), it reaches the host
  // when the step is complete, the undo lists and the modified flag as they end.
  void TellBookStands();
  // A step (doing, undo or redo) or a road is under way; another book stood during it.
  int m_nStepsUnderWay = 0;
  bool m_bBookStoodInStep = false;
  // The step under way is complete: a book that stood during it is told.
  void EndStep();
  // After an undo or redo step: the photo it changed shows its values, when
  // it is still on a page of the album.
  void ShowStepPhoto();
  // The two swaps' common parts: the pages built beside answer to this
  // editor; the coming first page's pictures are loaded before the swap (null
  // when there is none or they did not load); after the swap, the pages set
  // aside let go of their pictures, that first page stands current and the
  // window repaints.
  void AdoptPages(const AlbumDocument& pages);
  CCartItem* LoadComingFirstPage(AlbumDocument& coming);
  void AfterSwap(const AlbumDocument& setAside, CCartItem* first);
};

// The spine width in millimetres of a book: the first hard-cover row holding
// at least pages pages, or the soft-cover formula over the cover-guide row.
// pageMin and pageMax bound the page count; with pageMax equal to (or below)
// pageMin the correction term is the minimum one.
double SpineWidthMm(const CGuideTables& tables, int bookType, int coverType, int pages, std::uint32_t pageMin,
                    std::uint32_t pageMax, bool printed = false);
// Millimetres to page pixels of the spine (1200 / 102), rounded.
int SpineMmToPixels(double mm);

// The picture the edit screen shows of a loaded object (the adjusted copy,
// cut to its mask; its translucent copy and mask overlay made again when
// drawn), made anew from its edit copy for its frame and picture rectangle
// as they stand, at the view's zoom: after the zoom changed (a change of
// book, an open, a resized window: the pictures were made at the zoom
// standing as they loaded; a page visit loads them at the page's own zoom),
// and after a copy was laid for another place (a paste: the copy came with
// the pictures made for the frame and zoom it was copied at). Nothing for an
// object without those pictures (it is loaded when its page is shown).
void FitShownPicture(CImageObj& obj, const IEditorView* view);
void FitShownPictures(CCartItem& page, const IEditorView* view);

// A book of params and size handed to the editor (set-ups of tests,
// benchmarks and screen shots; the program's books come by the book roads):
// it takes the open book's place alone, the album staying, and nothing is
// told of another book.
void HandInBook(EditorState& editor, const ST_DEFAULT_PARAM& params, const BookSize& size = {});

}  // namespace ac
