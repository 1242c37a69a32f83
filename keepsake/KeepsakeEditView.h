#pragma once
// The album editor view: shows the current page unit of the open album inside
// the outer view, with the page buttons beside it, and keeps the pages'
// thumbnails. The album itself (pages, selection, zoom, spine, loading) is
// the editor state of editor/EditorState; this window draws it and answers
// its requests (IEditorHost).
#include "editor/AlbumLoad.h"
#include "editor/Autosave.h"
#include "editor/CloseRoad.h"
#include "editor/EditKeys.h"
#include "editor/EditCommands.h"
#include "editor/EditorState.h"
#include "ui/dialogs/LoginDlg.h"
#include "editor/MouseEdit.h"
#include "editor/OpenWork.h"
#include "editor/Backgrounds.h"
#include "editor/Masks.h"
#include "editor/PhotoEdit.h"
#include "editor/PhotoSlots.h"
#include "editor/ClipArt.h"
#include "editor/QrObjects.h"
#include "editor/TextObjects.h"
#include "editor/OrderRoad.h"
#include "editor/PageThumbnails.h"
#include "keepsake/EditorPhotoPort.h"
#include "panels/MaskPanelLogic.h"

#include <QBrush>
#include <QImage>
#include <QRegion>
#include "editor/PageClipboard.h"
#include "keepsake/ThumbListCtrl.h"

#include <QBrush>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class CKeepsakeView;
class CxSkinButton;
class CDockDlg;
class CZoomInfoDlg;
class QTimer;
class CRichEditCtrlExWnd;
class CKeepsakeOrderHost;
class CToolWindowLink;
class CAddImageDlg;
class QDropEvent;

class CKeepsakeEditView : public QWidget,
                          public ac::IEditorHost,
                          public ac::IEditCommands,
                          public ILoginEditor,
                          public ac::IAlbumDocumentListener {
public:
  explicit CKeepsakeEditView(CKeepsakeView* parent);
  ~CKeepsakeEditView() override;

  // The editor state; its default parameters and book size are the outer view's.
  ac::EditorState& Editor() { return m_Editor; }
  // Takes the outer view's parameters, guide tables and book size.
  void OnInitialUpdate(ST_DEFAULT_PARAM* param, const CGuideTables* guide, const ac::BookSize& size,
                       std::uint32_t runType);

  // Places the page buttons beside the page (or hides them where no page follows).
  void SetControlPos() override;
  // The close road; 1 when the program may close.
  int Close();
  // The page preview of the current page (modal); refused on the cover of a
  // cover-type-1 book.
  void OnPreview();
  // Save of the work, filled by the save road (1 saved, 0 failed, 2 cancelled).
  std::function<int()> m_saveUserData;

  // ---- page drawing ---------------------------------------------------------------
  // The whole editor area as painted: background, page, lines, bleed band.
  QImage RenderView();
  // The page drawn at its full size without screen decorations, then fitted
  // into a thumbnail (the cover without its spine).
  QImage RenderThumbnail(CCartItem* page, QSize thumbSize = QSize(160, 80));
  const std::vector<QImage>& Thumbnails() const { return m_Thumbs; }
  // Waits for every page thumbnail asked for and puts it in (saving writes
  // them); a picture still missing then is drawn here.
  void FinishThumbnails();
  int m_bShowPageGuide = 1;

  // ---- IEditorHost ----------------------------------------------------------------
  void SetThumbImage(CCartItem* page, int index, bool insert) override;
  void RemoveThumbItem(int index) override;
  void HoldThumbnails(bool hold) override;
  // The album document: another album rebuilds the page strip from its
  // pages; changed pages and another file repaint.
  void OnAlbumReplaced() override;
  void OnPagesChanged() override;
  void OnFilePathChanged(const QString& path) override;
  // The page panel's summary, and the tool bar's order button by the page count.
  void UpdatePageInfo() override;
  void SelectThumb(CCartItem* page) override;
  void Invalidate() override { update(); }
  QSize ClientSize() const override { return size(); }
  void ShowProgress(const QString& title, const QString& text, int count) override;
  void StepProgress(int mode) override;
  void CloseProgress() override;
  // The tool bar's Undo, Redo and Save buttons follow the album, through
  // what the main window sets here.
  void UpdateUndoRedoButton(bool canUndo, bool canRedo) override;
  void EnableSaveButton(bool enable) override;
  std::function<void(bool canUndo, bool canRedo)> m_enableUndoRedo;
  std::function<void(bool enable)> m_enableSave;

  // ---- keyboard, context menu and edit commands (KeepsakeEditKeys.cpp) -------------------
  // Runs an editor command (menu, accelerator, tool bar); false when the
  // editor has no handler for it (then m_onCommand is asked).
  bool OnEditCommand(int id);
  // Delete on the selected object (command 57632, the Delete key): a text, a
  // clip art, a QR code or an empty frame leaves the page, a photo its frame.
  // False when nothing was selected.
  bool DeleteSelection();
  std::function<bool(int)> m_onCommand;
  // Enter on a text opens the in-place editor, on an empty frame the photo picker.
  std::function<void()> m_onOpenTextEditor;
  std::function<void()> m_onOpenPhotoPicker;
  ac::KeyEditor& Keys() { return m_Keys; }
  // ---- what the panels call (ac::IEditCommands) ----------------------------------
  ac::EditorState* State() override { return &m_Editor; }
  bool IsBookOpen() const override;
  std::uint32_t RunType() const override { return m_Editor.m_dwRunType; }
  const ST_DEFAULT_PARAM* DefaultParam() const override { return m_Editor.m_pDefaultParam; }
  CImageObj* SelectedPhoto() const override;
  CCartItem* EditCartItem() const override { return m_Editor.m_pEditCartItem; }
  int GetPageCount() const override { return m_Editor.GetPageCount(); }
  std::optional<QPoint> EditorClientPoint(QPoint global) const override;
  void AddPage() override { m_Editor.AddPage(); }
  void DeletePage() override { m_Editor.DeletePage(); }
  void ShowPagePanel(bool show) override { if (m_showPagePanel) m_showPagePanel(show); }
  void RotateImage() override;
  void FlipImageH() override;
  void FlipImageV() override;
  void Crop() override;
  int ResizeImage(int width, CObjControl* obj, int height) override;
  int SetEffect(CImageObj* obj, int effect) override;
  int SetCorrect(int value, int index, int final) override;
  void SetModifyFlag(int modify) override { m_Editor.SetModifyFlag(modify); }
  void InvalidateEditor() override { update(); }
  int ReplaceTemplate(int allPages, const ST_XML_PAGEDATA* page) override;
  void SetBackGroundImage(CCartItem* page, int left, const QString& path, int wrap) override;
  void SetBackGroundColor(int left, COLORREF colour, int all) override;
  void AddClipart() override;
  int OnUserAddClipArtImage(std::uint32_t point, const ST_XML_FILE* file, int first) override;
  void SaveRecentlyUsedCliparts() override;
  int PhotoSelect(CObjControl* target) override;
  void AddFrame() override;
  bool IsLoggedIn() const override { return m_bLogin != 0; }
  AlbumDataList* SharedAlbums() override { return &m_lstAlbumData; }
  QString SharedFolderName() const override { return m_strSharedFolder; }
  void SetSharedFolderName(const QString& name) override { m_strSharedFolder = name; }
  void SetPhotoSource(int source) override { m_nPhotoSource = source; }
  ILoginEditor* LoginEditor() override { return this; }
  // ILoginEditor
  ST_DEFAULT_PARAM* DefaultParam() override { return m_Editor.m_pDefaultParam; }
  void SetLoginFlag(int login) override { m_bLogin = login; }
  void SetBasketURL(const QString& url) override { m_strBasketURL = url; }
  // Who hears what the editor tells the panels (the main window); who widens the page column.
  ac::IPanelNotify* m_pPanels = nullptr;
  std::function<void(bool)> m_showPagePanel;
  int m_bLogin = 0;
  int m_nPhotoSource = 0;
  QString m_strSharedFolder;
  AlbumDataList m_lstAlbumData;
  QString m_strBasketURL;
  POINT m_ptClipDrop{};  // where the stamps of one drop go
  // ---- saving, opening and autosave ---------------------------------------------------
  // Saves the work (1 saved, 0 failed, 2 cancelled or refused for its size).
  int SaveUserData();
  // The save command 32791 (text 232 when the save failed).
  void OnMenuSave();
  // The open command 32789: opens other saved work; 1 when it was loaded.
  int LoadXML();
  // Carries out the save (32791) and open (32789) commands; false for others.
  // Open runs m_onMenuOpen, the tool bar's Load flow, which the main window
  // sets (without a main window: LoadXML alone).
  bool OnFileCommand(int id);
  std::function<void()> m_onMenuOpen;
  ac::Autosave& AutosaveOf() { return m_Autosave; }
  // Tests: what the save and open roads ask of the user and the disk.
  ac::SaveWorkHooks m_saveHooks;
  ac::OpenWorkHooks m_openHooks;
  // ---- photos, masks, backgrounds and layouts (editor/PhotoSlots, PhotoEdit, Masks, Backgrounds) ----
  ac::PhotoPlacer& Placer() { return m_Placer; }
  ac::PhotoEditor& PhotoEdit() { return m_PhotoEdit; }
  ac::MaskEditor& Masks() { return m_Masks; }
  ac::BackgroundEditor& Backgrounds() { return m_Backgrounds; }
  int GetEnableImageCnt(CCartItem* page, CImageObj* drop, int* frames) { return m_Placer.GetEnableImageCnt(page, drop, frames); }
  void PhotoSelect(CImageObj* drop, const std::vector<CIMAGE_INFO>* list) { m_Placer.PhotoSelect(drop, list); }
  int AddPhoto(const POINT* point, const CPhotoItem& item, int a, bool groupFirst, int b) {
    return m_Placer.AddPhoto(point, item, a, groupFirst, b);
  }
  CImageObj* GetEmptyImageSlot(POINT pagePoint) const { return m_Placer.GetEmptyImageSlot(pagePoint); }
  int ResizeImage(int width, int height, CImageObj* obj) { return m_PhotoEdit.ResizeImage(width, height, obj); }
  int SetMask(int mask, const QString& type, const RECT& rc) { return m_Masks.SetMask(mask, type, rc); }
  int SetMaskAll(bool allPages, int mask, const QString& type, const RECT& rc) {
    return m_Masks.SetMaskAll(allPages, mask, type, rc);
  }
  void RotateMask() { m_Masks.RotateMask(); }
  void FlipMaskH() { m_Masks.FlipMaskH(); }
  void FlipMaskV() { m_Masks.FlipMaskV(); }
  int SetOutlineAll(bool record, bool allPages, const ac::OutlineValues& v) { return m_Masks.SetOutlineAll(record, allPages, v); }
  // WM_USER_REPLACE_TEMPLATE: the layout panel's layout for every page (1) or the current one (0).
  int OnUserSelectedItemChanged(int allPages, const ST_XML_PAGEDATA* layout) {
    m_Backgrounds.ReplaceLayout(allPages != 0, layout);
    return 0;
  }
  // ---- the photo picker and the selection panel's photo list (KeepsakeEditPhotos.cpp) ----
  // The modal picker the add-photo roads run (browse button, Enter or a click on an empty frame).
  ac::PickerResult RunPhotoPicker(const ac::PickerRequest& request);
  // The editor as the selection panel's photo list places photos into it.
  ac::IPhotoPlacer& PhotoPort() { return m_PhotoPort; }
  // The frame panel's mask page reaches the masks through this.
  ac::IMaskPanelEditor& MaskPanel() { return m_MaskPanel; }
  // A photo object gained (add) or lost its picture: the selection panel's use count.
  void UpdatePhotoUseCount(const CObjControl& obj, bool add);
  // A photo was set into its frame or taken off, by an edit, an undo or a redo (IEditorHost).
  void UpdatePhotoUse(const CObjControl& photo, int delta) override;
  // The page thumbnail list dark while the crop dialog is open.
  void DimThumbList(bool dim);
  // The selection panel's timer after the picker (2 local, 3 shared album, 4 materials); the main window's.
  std::function<void(int)> m_armPhotoPanel;
  // Tests: the picker once it is set up, before it runs; the shared albums' login (null: the dialog, modally).
  std::function<void(CAddImageDlg&)> m_onPickerShown;
  std::function<int(CLoginDlg&)> m_runLogin;
  // Photos of the selection panel's list dropped on the page: true when the drop was theirs.
  bool AcceptPhotoRows(QDropEvent* event);
  bool DropPhotoRows(QDropEvent* event);
  // ---- texts, QR codes and clip art (KeepsakeEditViewObjects.cpp) -------------------------
  ac::TextEditing& Texts() { return m_Texts; }
  ac::QrEditing& QrCodes() { return m_QrCodes; }
  ac::ClipArtEditing& ClipArts() { return m_ClipArts; }
  // The in-place editor (control 1001), made on first use.
  CRichEditCtrlExWnd* RichEditInput();
  bool IsTextEditorVisible() const;
  void AddText();
  CTextObj* AddTextObject(const QString& text, const QString& face, int points, int alignment, COLORREF color,
                          bool bold, bool italic, bool underline, bool shadow);
  void SetTextColor(COLORREF color);
  void SetTextBold(bool on);
  void SetTextItalic(bool on);
  void SetTextUnderLine(bool on);
  void SetTextShadow(bool on);
  void SetTextAlign(int alignment);
  void SetTextFontSize(int points);
  void SetTextFontName(const QString& face);
  void RotateText();
  void DeleteTextObject();
  // Opens the in-place editor over the text (the spine title when title is set).
  void ShowTextEditor(CTextObj* text, bool title = false);
  // Ends in-place editing: the edited text goes back into the object.
  void EndTextEdit();
  CQRCodeObj* AddQRCode(const QString& text);
  void ModifyQRCode(const QString& text);
  void DeleteQRCode();
  // (AddClipart, the stamp panel's add button: the clip-art picker, then its items or QR code.)
  // A stamp dropped at a view point (null: at the drop point); 0 always.
  int OnUserAddClipArtImage(const QPoint* point, const QString& fileName, std::uint32_t clipType, bool groupFirst);
  // The picker run by AddClipart: true on OK with its items or QR address.
  struct ClipArtPick {
    bool ok = false;
    bool qrPage = false;
    QString qrUrl;
    ClipDataList items;
    int category = -1;
  };
  std::function<ClipArtPick(int qrMode, int category)> m_runClipArtPicker;
  // ---- the text panel's side (KeepsakeEditText.cpp) ----------------------------------------
  void ShowTextEditPanel(int show, bool spineTitle) override;
  bool IsInPlaceEditorVisible() const override { return IsTextEditorVisible(); }
  void AddTextObserver(ac::ITextObserver* observer) override;
  void RemoveTextObserver(ac::ITextObserver* observer) override;
  void SetTextMode(bool on) override;
  // Album writes (autosave and save) end the in-place editing first and take
  // the text panel's font as the album's default font.
  void UseTextPanelInWrites();
  // Opens the in-place editor empty at a client rectangle for a new text, in the panel's format.
  void OpenNewTextEditor(const RECT& client);
  // The in-place editor's frame and, at the input limit, the warning above it.
  void DrawTextEditorFrame(QPainter& p);
  // Enter on the selected text: the in-place editor over it (the spine title's own).
  void OpenSelectedTextEditor();

  // ---- the editor's clipboard and page arrangement (KeepsakeEditPages.cpp) ----------------
  ac::PageClipboard& Clipboard();
  // Copy, paste, page copy and paste, mirroring and exchanging; false when id is none of them.
  bool OnPageCommand(int id);
  // Whether the text panel's rich edit has the keyboard focus (Ctrl+V pastes text there).
  std::function<bool()> m_textPanelHasFocus;
  // The work's autosave after a paste, a page move or a duplicate.
  std::function<void()> m_onAutosave;
  // The page panel's thumbnail list, kept in step with the thumbnails.
  void SetThumbList(CThumbListCtrl* list);
  CThumbListCtrl* ThumbList() const { return m_pThumbList; }
  void RefreshThumbList();
  // The selected object dragged out of its page (called by the mouse's move
  // steps and its release): a ghost picture follows the pointer over the
  // thumbnail list or, with Ctrl, anywhere; true when the step or the release
  // was taken over. offset: the drag's distance in page pixels.
  bool TrackDragOut(QPoint client, bool ctrl);
  bool DropObject(QPoint client, bool ctrl, QPoint offset);
  const ac::GhostWindow& DragGhost() const { return m_DragGhost; }
  // The drag-out state (ac::DragOut, 0 none) and the ghost's form (1 icon, 0 full size, -1 none).
  int DragState() const { return m_nDragState; }
  int DragImageForm() const { return m_nDragImage; }
  // The photo editing and frame panels follow the selected photo (KeepsakeEditSelection.cpp).
  void UpdateFramePanel();
  // The size the page thumbnails are drawn at (the thumbnail list's); a new size draws them again.
  void SetThumbnailSize(QSize size);
  QSize ThumbnailSize() const { return m_ThumbSize; }
  // After a change of book: the page panel's strip takes the new book's
  // thumbnail size and every page's thumbnail is drawn again. false when the
  // main window has no page panel.
  bool RebuildPageStrip();

  // ---- the order road -------------------------------------------------------------
  // The order (tool bar order button, command 32793): checks, refresh, save,
  // login, composition and hand-over.
  void MakeBook();
  // The order command (32793); false for any other. It orders only while the
  // tool bar's order button is enabled (m_orderButtonEnabled, set by the main window).
  bool OnOrderCommand(int id);
  std::function<bool()> m_orderButtonEnabled;
  ac::OrderRoad& Road() { return *m_pOrderRoad; }
  CKeepsakeOrderHost& OrderHost() { return *m_pOrderHost; }

  // The dock's Page button: not on end papers, nor on the cover of a leather book.
  void EnablePageToolButton();
  // Whether the zoom navigator is up (the page buttons then stand at the bottom centre).
  bool NavigatorShown() const;
  // The front cover of a leather book: its material picture (choice 0 for
  // the screen, 1 for thumbnails) fitted into rect on white, framed; 0 for
  // any other page or book, which is drawn as usual.
  int DrawLeatherCover(QPainter& p, const CCartItem* page, int choice, const QRect& rect);
  CxSkinButton* PrevButton() const { return m_btnPrevPage; }
  CxSkinButton* NextButton() const { return m_btnNextPage; }

  // ---- mouse editing, zoom, the zoom navigator and the dock palette (EditViewMouse.cpp)
  ac::MouseEdit& Mouse() { return *m_pMouse; }
  CZoomInfoDlg* ZoomInfo() const { return m_pZoomInfo; }
  CDockDlg* Dock() const { return m_pDock; }
  QTimer* HoldTimer() const { return m_pHoldTimer; }
  void ZoomIn();
  void ZoomOut();
  void ResetZoom();
  // Scrolls by a drag in the navigator (navigator pixels; its thumbnail rectangle).
  void ScrollByZoomInfo(int dx, int dy, const RECT& image);
  // Gives the navigator the page's thumbnail and the visible part.
  void UpdateZoomInfo();
  // The dock palette's tool buttons: mode 8 or 9 (zoom tools) or 0.
  void SetZoomTool(int mode);
  // The last hover tip shown (empty when none).
  QString HitTip() const { return m_strHitTip; }

  // ---- further input and the selection overlays (EditViewInput.cpp) -----------------------
  // The view's own commands (zoom in 32824, zoom out 32826); false for others.
  bool OnViewCommand(int id);
  // The object a right click at the client point concerns (the editor's
  // target object); a hovered photo is brought forward first.
  CObjControl* GetContextObject(QPoint client);

  // ---- the main frame's tool windows and busy flag (ToolWindowLink.cpp) -------------------
  // The link to the page, QR-code and snap tool windows (null: none, as in tests).
  void SetToolWindowLink(CToolWindowLink* link);
  void ShowQRCodeTool(int show, const QString& url, bool modify, const RECT& clientFrame) override;
  void ShowPageTool(int show) override;
  void ShowSnapTool(int show) override;
  void CloseObjectTools() override;
  // Around an undo step: mouse input is dropped, the wait cursor shows.
  void SetUndoBusy(bool busy) override;
  bool IsBusy() const { return m_bBusy; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  // Files dropped from the desktop onto the page.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  void DrawPage(QPainter& p, CCartItem* page);
  void DrawFoldLines(QPainter& p, CCartItem* page);
  void DrawLabels(QPainter& p, CCartItem* page);

  // Mouse editing, zoom, navigator and dock palette (EditViewMouse.cpp).
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  class MouseHost;
  friend class MouseHost;
  void InitMouse();
  // Draws the page with the dragged object at its snapped place, then puts it back.
  void PaintSnapped(CCartItem* page, const std::function<void()>& draw);
  // Guide lines, grid dots and the zoom marquee over the page.
  void DrawEditOverlay(QPainter& p, CCartItem* page);
  // The dock palette at its edge and the navigator at the top-right corner.
  void PlaceToolWindows();
  // The dock's zoom buttons and the navigator after a zoom change.
  void ApplyZoomUi();
  // A frame of a move: the view without the dragged object comes from a
  // buffer kept for the drag, the object is drawn over it. false when no
  // move of a picture object runs.
  bool PaintDragFrame(QPainter& p);
  int m_nDrawSelectMode = 0;  // 4 while the view is drawn without the dragged object
  // Further input and the overlays (EditViewInput.cpp): mouse input dropped
  // while busy, Space as the hand tool, the outlines and handles.
  bool DropWhileBusy(const QEvent* event) const;
  bool HandToolKeyDown(const QKeyEvent* event);
  bool HandToolKeyUp();
  void wheelEvent(QWheelEvent* event) override;
  void DrawSelectionOverlay(QPainter& p, CCartItem* page);
  // Repaints a move's old and new places (the whole view otherwise).
  void RepaintDrag();
  QRegion m_DragRegion;  // the dragged object's last place on screen
  QRegion m_DragLines;   // the guide lines last shown
  QImage m_DragBuffer;
  struct DragKey {
    const void* page = nullptr;
    const void* obj = nullptr;
    RECT frame;
    float zoom = 0;
    QSize size;
    bool operator==(const DragKey&) const = default;
  } m_DragKey;
  std::shared_ptr<MouseHost> m_pMouseHost;  // shared: its type is complete only in EditViewMouse.cpp
  std::unique_ptr<ac::MouseEdit> m_pMouse;
  QTimer* m_pHoldTimer = nullptr;
  CZoomInfoDlg* m_pZoomInfo = nullptr;
  bool m_bNavigatorButtons = false;  // the page buttons wear their bottom-centre skins
  // The material pictures of the leather cover (screen, thumbnail), fetched once per cover and size.
  struct LeatherCache {
    QString key;
    QImage picture;
  };
  LeatherCache m_leather[2];
  const QImage& LeatherPicture(int choice);
  CDockDlg* m_pDock = nullptr;
  QString m_strHitTip;
  int m_nHitTip = 0;

  CKeepsakeView* m_pParentView;
  ac::EditorState m_Editor;
  CxSkinButton* m_btnPrevPage = nullptr;
  CxSkinButton* m_btnNextPage = nullptr;
  QBrush m_brWorkArea;
  std::vector<QImage> m_Thumbs;
  // The page thumbnails' pictures are drawn by the thumbnailer's workers:
  // pages waiting to be asked for (in the order they came), the hold of a
  // whole album's load, and the finished pictures put into m_Thumbs.
  std::vector<const CCartItem*> m_thumbWanted;
  int m_thumbHold = 0;
  bool m_thumbAskQueued = false;
  void AskWantedThumbnails();
  void PutFinishedThumbnails();
  std::unique_ptr<ac::PageThumbnailer> m_pThumbnailer;
  RECT m_rtPageGuide;
  ac::KeyEditor m_Keys{m_Editor};
  // the autosave of the work folder after recorded edits
  ac::Autosave m_Autosave;
  // Photos, masks, backgrounds and layouts.
  ac::PhotoPlacer m_Placer{m_Editor};
  ac::PhotoEditor m_PhotoEdit{m_Editor};
  ac::MaskEditor m_Masks{m_Editor};
  ac::BackgroundEditor m_Backgrounds{m_Editor};
  // The picker's roads and the photo list's view of the editor (KeepsakeEditPhotos.cpp).
  void InitPhotoRoads();
  ac::EditorPhotoPort m_PhotoPort{m_Editor, m_Placer};
  ac::MaskPanelEditor m_MaskPanel{m_Editor, m_Masks};
  // Texts, QR codes and clip art.
  void OnEditorResize(const QSize& size);
  ClipArtPick RunClipArtDlg();
  ac::TextEditing m_Texts{m_Editor};
  ac::QrEditing m_QrCodes{m_Editor};
  ac::ClipArtEditing m_ClipArts{m_Editor};
  CRichEditCtrlExWnd* m_RichEditInput = nullptr;
  ac::PageClipboard m_Clipboard{m_Editor};  // lives as long as the editor
  QPointer<CThumbListCtrl> m_pThumbList;
  ac::GhostWindow m_DragGhost;
  // The order road and its calls into the program's windows.
  std::unique_ptr<ac::OrderRoad> m_pOrderRoad;
  std::unique_ptr<CKeepsakeOrderHost> m_pOrderHost;
  // The tool windows' link and the busy flag (ToolWindowLink.cpp).
  CToolWindowLink* m_pToolWindowLink = nullptr;
  bool m_bBusy = false;
  // The ghost of an object dragged out of its page: shown in its form at the pointer, and put away.
  void ShowDragImage(bool icon, QPoint global);
  void EndDragOut();
  int m_nDragState = 0;
  int m_nDragImage = -1;
  QSize m_ThumbSize{160, 80};
};
