#pragma once
// The album editing session without widgets: it owns the editor state (the
// album document, the selection, zoom and mouse mode) and every editing part
// around it -- keys, mouse editing, autosave, the photo placer and photo
// editing, masks, backgrounds, texts, QR codes, clip art, the clipboard, the
// page thumbnails, the order road -- and the load, save and close steps. It
// is what the panels and the tool bar talk to (each panel through its own
// interface, editor/*Commands.h, with the reads of editor/EditorQueries.h), the
// editor state's host (ac::IEditorHost) and the album document's listener;
// what is truly on screen it asks of its canvas (ac::IEditorCanvas), which
// the program's editor view implements, and the tool bar and panes around it
// of the main window (ac::IMainWindowLink) and the panels (ac::IPanelNotify).
#include "editor/Autosave.h"
#include "editor/BackgroundCommands.h"
#include "editor/Backgrounds.h"
#include "editor/BookPictures.h"
#include "editor/BookResize.h"
#include "editor/BookRoads.h"
#include "editor/ClipArt.h"
#include "editor/EditKeys.h"
#include "editor/EditMenu.h"
#include "editor/EditorCanvas.h"
#include "editor/EditorState.h"
#include "editor/LayoutCommands.h"
#include "editor/LoginEditor.h"
#include "editor/MainWindowLink.h"
#include "editor/Masks.h"
#include "editor/MouseEdit.h"
#include "editor/OpenWork.h"
#include "editor/OrderRoad.h"
#include "editor/PageClipboard.h"
#include "editor/PagePanelCommands.h"
#include "editor/PageThumbnails.h"
#include "editor/PanelNotify.h"
#include "editor/PhotoEdit.h"
#include "editor/PhotoEditCommands.h"
#include "editor/PhotoSelectCommands.h"
#include "editor/PhotoSlots.h"
#include "editor/QrObjects.h"
#include "editor/SaveWork.h"
#include "editor/StampCommands.h"
#include "editor/TextCommands.h"
#include "editor/TextObjects.h"
#include "editor/ThemeApply.h"
#include "editor/WorkFile.h"

#include <QImage>
#include <QObject>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QRect;

namespace ac {

class EditSession : public IEditorHost,
                    public IPagePanelCommands,
                    public IPhotoEditCommands,
                    public ILayoutCommands,
                    public IBackgroundCommands,
                    public IStampCommands,
                    public IPhotoSelectCommands,
                    public ITextCommands,
                    public ILoginEditor,
                    public IAlbumDocumentListener {
public:
  // The canvas, the mouse's window and the order road's host outlive the session.
  EditSession(IEditorCanvas& canvas, IMouseHost& mouseHost, IOrderRoadHost& orderHost);
  ~EditSession() override;
  EditSession(const EditSession&) = delete;
  EditSession& operator=(const EditSession&) = delete;

  // The run: the guide tables (hard-cover sizes, spine widths) and the run type.
  void SetRun(const CGuideTables* guide, std::uint32_t runType);

  // ---- the parts ----------------------------------------------------------------------
  // The state is read outside the editor; it changes only through the
  // session's own steps.
  const EditorState& Editor() const { return m_Editor; }
  KeyEditor& Keys() { return m_Keys; }
  MouseEdit& Mouse() { return m_Mouse; }
  const MouseEdit& Mouse() const { return m_Mouse; }
  Autosave& AutosaveOf() { return m_Autosave; }
  PhotoPlacer& Placer() { return m_Placer; }
  PhotoEditor& PhotoEdit() { return m_PhotoEdit; }
  MaskEditor& Masks() { return m_Masks; }
  BackgroundEditor& Backgrounds() { return m_Backgrounds; }
  TextEditing& Texts() { return m_Texts; }
  QrEditing& QrCodes() { return m_QrCodes; }
  ClipArtEditing& ClipArts() { return m_ClipArts; }
  PageClipboard& Clipboard() { return m_Clipboard; }
  OrderRoad& Road() { return m_Road; }

  // ---- who hears the session (the main window sets these) ---------------------------------
  // The main window around the canvas: its tool bar and panes (null: none, nothing asked).
  void SetMainWindow(IMainWindowLink* window) { m_pWindow = window; }
  // Who hears what the editor tells the panels (null: no panels).
  void SetPanels(IPanelNotify* panels) { m_pPanels = panels; }
  IPanelNotify* Panels() const { return m_pPanels; }
  // Who answers and hears opening and saving (null: the canvas's host); a
  // test puts its own here to answer the dialogs and count what was asked.
  void SetWorkHost(IWorkHost* host) { m_workHost = host; }
  IWorkHost& WorkHost() { return m_workHost ? *m_workHost : m_canvas.WorkHost(); }

  // ---- commands of the menus, accelerators and the tool bar --------------------------------
  // Runs an editor command; false when the session has no handler for it.
  bool OnEditCommand(int id);
  // Delete on the selected object (kCmdClear, the Delete key); false when nothing was selected.
  bool DeleteSelection();
  // Copy, paste, page copy and paste, mirroring and exchanging; false when id is none of them.
  bool OnPageCommand(int id);
  // Zoom in (kCmdZoomIn), zoom out (kCmdZoomOut); false for others.
  bool OnViewCommand(int id);
  void ZoomIn();
  void ZoomOut();
  // The zoom tools of the dock palette: mode 8 or 9, or 0.
  void SetZoomTool(int mode);

  // ---- pages, the selection and the page frame, as the windows around the page ask -----------
  // Makes the page current (the page strip, the order road's check): 0 when
  // it became current, -1 otherwise.
  int SelectPage(CCartItem* page) { return m_Editor.OnUserSelectPage(page); }
  // The page buttons: the page before (kCmdPreviousPage) or after (kCmdNextPage) the current one.
  void TurnPage(int id) { m_Editor.OnPageNavigate(id); }
  // Drops the selection, in-place text editing ended first; text mode and
  // the object's tool windows end with it.
  void ReleaseSelect() { m_Editor.ReleaseSelect(); }
  // The QR tool with the selected QR code (show 5) or closed (0).
  void ShowSelectionQRTool(int show) { m_Editor.ShowQRCodeTool(show); }
  // The canvas took another size: the current page fits it again (nothing
  // without a page). An open in-place edit lives on: its window follows its
  // text to where the page now stands (IEditorCanvas::TextEditorFollowsPage).
  void FitPageToCanvas();
  // Scrolling: the page frame's top-left corner moves to the client point.
  void ScrollPageTo(POINT topLeft) { m_Editor.MoveFrameTo(topLeft); }
  // The canvas moved by -shift in its window under a live mouse gesture: the
  // page's frame moves by shift (client pixels), so that the page stays where
  // it stands on the screen, and the gesture's points with it (an open
  // in-place edit lives on, as under FitPageToCanvas).
  void KeepPageUnderGesture(POINT shift);
  // The selected object dragged out of the page and let go: onto the
  // thumbnail of target, moved or (copy) copied; or with Ctrl inside the page,
  // a copy moved by offset (page pixels). 1 when handled (editor/ObjectDrop).
  int DropObjectOnPage(CCartItem* target, bool copy);
  int CopyObjectInPage(QPoint offset);
  // Files dropped from the desktop onto the editor at the client point: the
  // frame under it takes the first (PhotoPlacer::DropFiles), and the photo
  // panels follow the selection the drop leaves, as after a click.
  void DropFiles(const QStringList& files, std::optional<POINT> clientPoint);

  // ---- the editor window's keys, right button and hand tool (EditSessionInput.cpp) -----------
  // A page shows: the editor's keys apply.
  bool ShowsPage() const { return m_Editor.DefaultParam() && m_Editor.EditCartItem(); }
  // What the window does with a key after the session took it.
  enum class KeyAnswer {
    Unhandled,       // none of the editor's keys: the window's own (moving it on small screens)
    Pass,            // the key goes on to the window's base class
    Consumed,
    OpenTextEditor,  // Enter on a text: the in-place editor over it
  };
  // A key pressed in the editor window (key: a Qt::Key value): an
  // accelerator's command runs (a key of the table is taken even where no
  // window answers its command), the selected object takes the arrows,
  // Delete, Enter and Escape; Enter on a selected empty frame opens the
  // photo picker for it. While a gesture of the mouse holds it, every key is
  // taken and does nothing.
  KeyAnswer OnKeyDown(int key, bool ctrl, bool shift, bool keypad);
  // The key's release (one move action per held arrow key).
  void OnKeyUp() { m_Keys.KeyUp(); }
  // Space held as the hand tool while the zoom navigator is up (not while a
  // text is typed nor while the mouse holds a gesture): true when it is the
  // hand tool's key. Its release returns the mouse to no tool; true when the
  // hand tool was on.
  bool HandToolKeyDown(bool navigatorShown);
  bool HandToolKeyUp();
  // The object a right click at the client point concerns (the editor's
  // target object); a hovered photo is brought forward first.
  CObjControl* ContextObjectAt(POINT client);
  // The right button's menu at a client point (in-place editing ends
  // first): the page's edit menu, its object found first, or the work menu
  // beside the page. Nothing without a page, or on an inside cover (a
  // message says why).
  std::optional<std::vector<MenuItem>> ContextMenuAt(POINT client);

  // ---- page thumbnails -----------------------------------------------------------------------
  const std::vector<QImage>& Thumbnails() const { return m_Thumbs; }
  // Page thumbnails asked of the drawing workers since the session began.
  quint64 ThumbnailsAsked() const;
  // The page drawn at its full size without screen decorations, fitted into a thumbnail.
  QImage RenderThumbnail(CCartItem* page, QSize thumbSize = QSize(160, 80));
  // Waits for every page thumbnail asked for and puts it in; a picture still missing is drawn here.
  void FinishThumbnails();
  // The size the page thumbnails are drawn at. At a new size every picture
  // of another size is drawn again; one drawn at this size that is not being
  // drawn anew stands (the pictures pages set aside in a change of book
  // bring back when it is undone or redone, drawn at their book's size).
  void SetThumbnailSize(QSize size);
  QSize ThumbnailSize() const { return m_ThumbSize; }
  // After a change of book: the page panel's strip takes the new book's
  // thumbnail size and every page's thumbnail is drawn again (askAgain), or
  // the pictures drawn and asked for this book already are put into it.
  // false without a page panel.
  bool RebuildPageStrip(bool askAgain = true);
  // The front cover of a leather book: its material picture (choice 0 for
  // the screen, 1 for thumbnails) fitted into rect on white, framed; 0 for
  // any other page or book.
  int DrawLeatherCover(QPainter& p, const CCartItem* page, int choice, const QRect& rect);
  // A photo object gained (add) or lost its picture: the selection panel's use count.
  void UpdatePhotoUseCount(const CObjControl& obj, bool add);
  // The photo editing and frame panels follow the selected photo.
  void UpdateFramePanel();
  // Back to the plain selecting mouse (the zoom tools let go), as a tool window or the tool bar asks.
  void ResetMouseMode();
  // The selection let go and the object tools closed (the tool bar, before another book).
  void ReleaseSelection();

  // ---- saving, opening, closing and ordering -----------------------------------------------------
  // Saves the work (1 saved, 0 failed, 2 cancelled or refused for its size);
  // the mirror of LoadXML (both: editor/WorkFile).
  int SaveUserData();
  // The save command kCmdSave (text 232 when the save failed).
  void OnMenuSave();
  // The open command kCmdOpen: opens other saved work; 1 when it was loaded.
  int LoadXML();
  // The book roads (editor/BookRoads), through the host of the work: the
  // start's book; a new book of the running parameters in place of the open
  // one; the open book switched to another product. Each 1 when the new
  // book stands, else 0 with the open one as it was (the user was told).
  // When another book stands, the editor state tells it once and the
  // window follows it (BookStands).
  int OpenStartBook(const StartBook& start);
  int NewBook(const BookProduct& product);
  int ChangeBook(IReplaceBookHost& host, const BookProduct& product);
  // The open book (null: none stands); read-only.
  const Book* OpenBook() const { return m_Editor.OpenBook(); }
  // The parameters known last: the open book's, else those the start read.
  const ST_DEFAULT_PARAM& KnownParams() const { return m_Books.KnownParams(); }
  // The start read parameters and shows its dialog before any book.
  void KnowParams(const ST_DEFAULT_PARAM& params) { m_Books.KnowParams(params); }
  // The run ends at the plug-in's word: the open book is not asked about on closing.
  void ForgetBook() { m_Editor.ForgetBook(); }
  // Empties the editor: no album, no album record, no undo history.
  void ClearAlbum();
  // Carries out the save (kCmdSave) and open (kCmdOpen) commands; false for others.
  bool OnFileCommand(int id);
  // The close road; 1 when the program may close. Text being typed in the
  // in-place editor is put into the album first, as an edit of its own.
  // desktopEnd: the desktop ends the program (a logout): nothing is asked,
  // unsaved work (that text included) is kept for the next start's offer.
  int Close(bool desktopEnd = false);
  // Album writes (autosave and save) end the in-place editing first and take
  // the text panel's font as the album's default font.
  void UseTextPanelInWrites();
  // What the program's start leaves for the login (the notice's login pass,
  // the command line's member id); given once, before any order.
  void SetOrderRun(const OrderRun& run) { m_Login.Start(run); }
  // The run's login: whether a member is logged in, the order's need of a login.
  const LoginState& Login() const { return m_Login; }
  // The order (tool bar order button, command kCmdOrder).
  void MakeBook();
  // The order command (kCmdOrder); false for any other.
  bool OnOrderCommand(int id);
  // Applies the theme at url to the album (editor/ThemeApply); the album
  // record keeps the address of the theme read last.
  ThemeEnd LoadTheme(const QString& url, IThemeHost& host);

  // ---- photos, stamps, QR codes --------------------------------------------------------------------
  // A stamp dropped at a view point (null: at the drop point); 0 always.
  int OnUserAddClipArtImage(const QPoint* point, const QString& fileName, std::uint32_t clipType, bool groupFirst);
  CQRCodeObj* AddQRCode(const QString& text);
  void ModifyQRCode(const QString& text);
  void DeleteQRCode();

  // ---- shared albums ----------------------------------------------------------------------------------
  int m_nPhotoSource = 0;
  QString m_strSharedFolder;
  AlbumDataList m_lstAlbumData;
  QString m_strBasketURL;

  // ---- IEditorHost ----------------------------------------------------------------------------------
  void SetThumbImage(CCartItem* page, int index, bool insert) override;
  void RemoveThumbItem(int index) override;
  void HoldThumbnails(bool hold) override;
  void SelectThumb(CCartItem* page) override;
  ThumbPictures StripPictures() const override;
  void OfferStripPictures(ThumbPictures pictures) override { m_offeredThumbs = std::move(pictures); }
  // The page panel's summary, and the tool bar's order button by the page count.
  void UpdatePageInfo() override;
  void SetControlPos() override { m_canvas.PlaceControls(); }
  void Invalidate() override { m_canvas.Repaint(); }
  void CloseObjectTools() override;
  QSize ClientSize() const override { return m_canvas.ClientSize(); }
  void ShowProgress(const QString& title, const QString& text, int count) override;
  void StepProgress(int mode) override { m_canvas.StepProgress(mode); }
  void CloseProgress() override { m_canvas.CloseProgress(); }
  void UpdateUndoRedoButton(bool canUndo, bool canRedo) override;
  void EnableSaveButton(bool enable) override;
  void SetUndoBusy(bool busy) override { m_canvas.SetUndoBusy(busy); }
  // The in-place editor as the canvas shows it (IsTextEditorVisible: the text commands' read too).
  void EndTextEdit() override { m_canvas.EndTextEdit(); }
  void UpdatePhotoUse(const CObjControl& photo, int delta) override;
  void ShowTextEditPanel(int show, bool spineTitle) override;
  void ShowQRCodeTool(int show, const QString& url, bool modify, const RECT& clientFrame) override {
    m_canvas.ShowQRCodeTool(show, url, modify, clientFrame);
  }
  void ShowPageTool(int show) override { m_canvas.ShowPageTool(show); }
  void ShowSnapTool(int show) override { m_canvas.ShowSnapTool(show); }
  void ShowPhotoValues(CImageObj& photo) override;
  // Another book stands (opened work, the start's book, a new book, a change
  // of book done, undone or redone): the one answer of the window. The main
  // window lays itself out for it first (its panels' places, price list, tool
  // bar, page column, fonts, panels' catalogues, use counts, the leather
  // cover's notice: IMainWindowLink::BookStands), then the page strip takes
  // its shape (thumbnail size, one item a spread of its pages, every picture
  // drawn anew) in the room that leaves, the page panel its summary, the tool
  // bar's Undo, Redo and Save buttons their state, the page buttons their place.
  void BookStands() override;

  // ---- IAlbumDocumentListener --------------------------------------------------------------------------
  // Another album rebuilds the page strip from its pages; changed pages and another file repaint;
  // an edited page's thumbnail is drawn again.
  void OnAlbumReplaced() override;
  void OnPagesChanged() override;
  void OnPageEdited(CCartItem* page) override;
  void OnFilePathChanged(const QString& path) override;

  // ---- IEditorQueries (what the panels read) ----------------------------------------------------------
  bool IsEditor() const override { return true; }
  bool IsBookOpen() const override { return m_canvas.IsBookOpen(); }
  const ST_DEFAULT_PARAM* DefaultParam() const override { return m_Editor.DefaultParam(); }
  CCartItem* EditCartItem() const override { return m_Editor.EditCartItem(); }
  CImageObj* SelectedPhoto() const override;
  const CTextObj* SelectedText() const override { return m_Editor.EditText(); }
  QSize BookPageSize() const override { return m_Editor.GetPageSize(); }
  int BookType() const override { return m_Editor.BookType(); }
  int CoverType() const override { return m_Editor.CoverType(); }
  int GetPageCount() const override { return m_Editor.GetPageCount(); }
  int ThumbCount() const override { return m_Editor.ThumbCount(); }

  // ---- IPagePanelCommands ------------------------------------------------------------------------------
  std::uint32_t RunType() const override { return m_Editor.RunType(); }
  void ShowThumbPage(int index) override;
  void AddPage() override { m_Editor.AddPage(); }
  void DeletePage() override { m_Editor.DeletePage(); }
  void ShowPagePanel(bool show) override {
    if (m_pWindow) m_pWindow->ShowPagePanel(show);
  }

  // ---- IPhotoEditCommands ------------------------------------------------------------------------------
  void RotateImage() override;
  void FlipImageH() override;
  void FlipImageV() override;
  void Crop() override;
  int ResizeImage(int width, CObjControl* obj, int height) override;
  int SetEffect(CImageObj* obj, int effect) override;
  int SetCorrect(int value, int index, int final) override;

  // ---- ILayoutCommands and IBackgroundCommands ---------------------------------------------------------
  int ReplaceTemplate(int allPages, const ST_XML_PAGEDATA* page) override;
  void SetBackGroundImage(CCartItem* page, int left, const QString& path, int wrap) override;
  void SetBackGroundColor(int left, COLORREF colour, int all) override;

  // ---- IStampCommands ----------------------------------------------------------------------------------
  std::optional<QPoint> EditorClientPoint(QPoint global) const override { return m_canvas.ClientPoint(global); }
  RECT PageFrame() const override { return m_Editor.Frame(); }
  void AddClipart() override;
  int OnUserAddClipArtImage(std::uint32_t point, const ST_XML_FILE* file, int first) override;
  void SaveRecentlyUsedCliparts() override { m_ClipArts.SaveRecentlyUsedCliparts(); }

  // ---- IPhotoSelectCommands ----------------------------------------------------------------------------
  int PhotoUseCount(bool local, const QString& key) const override;
  const IPhotoCopyLimits* CopyLimits() const override { return &m_CopyLimits; }
  int PhotoSelect(CObjControl* target) override;
  void AddFrame() override;
  bool IsLoggedIn() const override { return m_Login.IsLoggedIn(); }
  AlbumDataList* SharedAlbums() override { return &m_lstAlbumData; }
  QString SharedFolderName() const override { return m_strSharedFolder; }
  void SetSharedFolderName(const QString& name) override { m_strSharedFolder = name; }
  void SetPhotoSource(int source) override { m_nPhotoSource = source; }
  ILoginEditor* LoginEditor() override { return this; }

  // ---- ITextCommands -----------------------------------------------------------------------------------
  // The text commands go to the texts, which format the in-place editor's
  // selection while it shows an edit, else the selected text.
  CTextObj* AddTextObject(const QString& text, const QString& face, int points, int alignment, COLORREF color,
                          bool bold, bool italic, bool underline, bool shadow) override;
  void SetTextColor(COLORREF color) override { m_Texts.SetTextColor(color); }
  void SetTextBold(bool on) override { m_Texts.SetTextBold(on); }
  void SetTextItalic(bool on) override { m_Texts.SetTextItalic(on); }
  void SetTextUnderLine(bool on) override { m_Texts.SetTextUnderLine(on); }
  void SetTextShadow(bool on) override { m_Texts.SetTextShadow(on); }
  void SetTextAlign(int alignment) override { m_Texts.SetTextAlign(alignment); }
  void SetTextFontSize(int points) override { m_Texts.SetTextFontSize(points); }
  void SetTextFontName(const QString& face) override { m_Texts.SetTextFontName(face); }
  void RotateText() override { m_Texts.RotateText(); }
  void DeleteTextObject() override;
  // (and IEditorHost's)
  bool IsTextEditorVisible() const override { return m_canvas.IsTextEditorVisible(); }
  void AddTextObserver(ITextObserver* observer) override { m_Texts.AddObserver(observer); }
  void RemoveTextObserver(ITextObserver* observer) override { m_Texts.RemoveObserver(observer); }
  void SetTextMode(bool on) override { m_Mouse.SetTextTool(on); }

  // ---- ILoginEditor ------------------------------------------------------------------------------------
  // (DefaultParam: the panels' read above)
  void SetMemberID(const QString& memberID) override;
  void SetLoginFlag(int login) override { m_Login.SetLoggedIn(login, m_Editor.DefaultParam()); }
  void SetBasketURL(const QString& url) override { m_strBasketURL = url; }

private:
  // The page painter draws through the state's page interface; tests set up
  // states the windows cannot reach (tests/support/SessionSetUp.h).
  friend class PagePainter;
  friend struct SessionSetUp;

  void InitPhotoRoads();
  // place changes the page's frame or zoom; an open in-place edit stays open
  // and the canvas places its window over its text again.
  void PlacePageUnderTextEditor(const std::function<void()>& place);
  // The page thumbnails as JPEG files into a folder made anew (a save's).
  void WriteThumbnails(const QString& folder);
  void AskWantedThumbnails();
  // Whether the page's picture is to be asked for or being drawn.
  bool ThumbPending(const CCartItem* page) const;
  void PutFinishedThumbnails();
  // One slot a thumbnail the album's pages have in the book as it is now, each picture asked anew.
  void RefillThumbnails();
  const QImage& LeatherPicture(int choice);

  IEditorCanvas& m_canvas;
  IMainWindowLink* m_pWindow = nullptr;
  IPanelNotify* m_pPanels = nullptr;
  // The context of calls posted to the event loop: they die with the session.
  QObject m_post;
  EditorState m_Editor;
  // the book the words about its pictures name pages of
  BookPictures m_bookPictures{m_Editor};
  KeyEditor m_Keys{m_Editor};
  MouseEdit m_Mouse;
  // the autosave of the work folder after recorded edits
  Autosave m_Autosave;
  PhotoPlacer m_Placer{m_Editor};
  EditorCopyLimits m_CopyLimits{m_Editor};  // the work copies' size, from the album
  PhotoEditor m_PhotoEdit{m_Editor};
  MaskEditor m_Masks{m_Editor};
  BackgroundEditor m_Backgrounds{m_Editor};
  TextEditing m_Texts{m_Editor};
  QrEditing m_QrCodes{m_Editor};
  ClipArtEditing m_ClipArts{m_Editor};
  // What laying the clipboard's copy for another book (or a text dropped on
  // a page of another kind) asks: the program's downloader for the
  // backgrounds' variants (the work host's album load), the texts measured
  // by the session's text editing.
  class ClipboardLayHost : public IResizeHost {
  public:
    explicit ClipboardLayHost(EditSession& session) : m_session(session) {}
    void Download(const std::map<QString, QString>& urlToPath) override;
    void FitText(CCartItem& page, CTextObj& text, int width, int height, const BookSettings& book) override;

  private:
    EditSession& m_session;
  };
  ClipboardLayHost m_clipboardLayHost{*this};
  PageClipboard m_Clipboard{m_Editor, m_clipboardLayHost};
  LoginState m_Login;  // the run's login, which the order road and the panels ask
  OrderRoad m_Road;
  // opening and saving the work, and who answers them
  // the start's book, a new book and a change of book
  BookRoads m_Books{m_Editor, m_Autosave};
  WorkFile m_Work{m_Editor, m_Autosave, m_Books};
  IWorkHost* m_workHost = nullptr;
  POINT m_ptClipDrop{};  // where the stamps of one drop go
  // The page thumbnails' pictures are drawn by the thumbnailer's workers:
  // pages waiting to be asked for (in the order they came), the hold of a
  // whole album's load, and the finished pictures put into m_Thumbs.
  std::vector<QImage> m_Thumbs;
  std::vector<const CCartItem*> m_thumbWanted;
  // The pictures found together (TellTogether) that the wanted pages' drawing belongs to.
  std::shared_ptr<void> m_thumbTelling;
  // Pictures drawn before of the pages that come in a swap, put in with
  // their items (OfferStripPictures); let go when the hold ends.
  ThumbPictures m_offeredThumbs;
  int m_thumbHold = 0;
  bool m_thumbAskQueued = false;
  QSize m_ThumbSize{160, 80};
  // The book the strip was last filled for (RefillThumbnails), by its
  // object, type and cover: while it stands, the pictures asked then stand.
  struct StripBook {
    const Book* book = nullptr;
    int type = -1, cover = -1;
    bool operator==(const StripBook&) const = default;
  } m_stripBook;
  // The material pictures of the leather cover (screen, thumbnail), fetched once per cover and size.
  struct LeatherCache {
    QString key;
    QImage picture;
  };
  LeatherCache m_leather[2];
  // Last: its workers end before anything they post to.
  std::unique_ptr<PageThumbnailer> m_pThumbnailer;
};

}  // namespace ac
