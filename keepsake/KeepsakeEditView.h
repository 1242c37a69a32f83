#pragma once
// The album editor view: the canvas of the editing session. It paints the
// current page unit of the open album inside the outer view, with the page
// buttons beside it, the dock palette and the zoom navigator, and turns
// Qt's input (mouse, keys, wheel, drops, the context menu) into calls of the
// session (editor/EditSession), which owns the album and every editing part.
// What the session asks of a window (ac::IEditorCanvas) is answered here:
// repaints, the progress window, the tool windows, the page strip, the modal
// pickers, the in-place text editor control and the outer view's work. The
// outer view is reached through its owner interface (keepsake/EditViewOwner.h).
#include "editor/EditSession.h"
#include "panels/MaskPanelLogic.h"
#include "keepsake/EditViewOwner.h"
#include "keepsake/EditorPhotoPort.h"

#include <QBrush>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class CxSkinButton;
class CDockDlg;
class CZoomInfoDlg;
class QTimer;
class CRichEditCtrlExWnd;
class CKeepsakeOrderHost;
class CToolWindowLink;
class CThumbListCtrl;
class CAddImageDlg;
class CLoginDlg;
class QDropEvent;

namespace ac {
class GhostWindow;
}

class CKeepsakeEditView : public QWidget, public ac::IEditorCanvas {
public:
  // owner: the outer view the editor sits in (null: none).
  CKeepsakeEditView(QWidget* parent, ac::IEditViewOwner* owner);
  ~CKeepsakeEditView() override;

  // The editing session this view shows.
  ac::EditSession& Session() { return *m_pSession; }
  const ac::EditSession& Session() const { return *m_pSession; }
  // Takes the outer view's parameters, guide tables and book size.
  void OnInitialUpdate(ST_DEFAULT_PARAM* param, const CGuideTables* guide, const ac::BookSize& size,
                       std::uint32_t runType);
  // The close road; 1 when the program may close (the browser plug-in hears of the end).
  int Close();
  // The page preview of the current page (modal); refused on the cover of a cover-type-1 book.
  void OnPreview();

  // ---- page drawing ---------------------------------------------------------------
  // The whole editor area as painted: background, page, lines, bleed band.
  QImage RenderView();
  int m_bShowPageGuide = 1;

  // ---- IEditorCanvas ----------------------------------------------------------------
  void Repaint() override { update(); }
  void RepaintNow() override { repaint(); }
  QSize ClientSize() const override { return size(); }
  std::optional<QPoint> ClientPoint(QPoint global) const override;
  void TakeFocus() override { setFocus(); }
  // Places the page buttons beside the page (or hides them where no page follows).
  void PlaceControls() override;
  void ShowProgress(const QString& title, const QString& text, int count) override;
  void StepProgress(int mode) override;
  void CloseProgress() override;
  ac::IProgress* SaveProgress(const QString& title, const QString& text, int steps) override;
  void RefreshThumbList() override;
  void SelectThumbListPage(CCartItem* page) override;
  void DimThumbList(bool dim) override;
  void EnableOrderButton(bool enable) override;
  void ShowQRCodeTool(int show, const QString& url, bool modify, const RECT& clientFrame) override;
  void ShowPageTool(int show) override;
  void ShowSnapTool(int show) override;
  // Around an undo step: mouse input is dropped, the wait cursor shows.
  void SetUndoBusy(bool busy) override;
  ac::PickerResult RunPhotoPicker(const ac::PickerRequest& request) override;
  std::optional<RECT> RunCropDialog(const ac::CropRequest& request) override;
  ac::ClipArtPick RunClipArtPicker(int qrMode, int category) override;
  bool IsBookOpen() const override;
  ac::WorkLocation Work() const override;
  void SetWork(const ac::WorkLocation& location) override;
  std::optional<ac::OpenWorkHooks> OpenHooks(const ac::OpenWorkHooks& base) override;
  int LoadAlbum(const QString& xml, const ac::WorkLocation& location) override;
  void ReloadAlbum(const QString& xml) override;
  QString LeatherCoverPath(const ST_DEFAULT_PARAM& param, bool thumbnail) override;
  void FillOrderContext(ac::OrderRoadContext& context) override;

  // ---- keyboard and context menu (KeepsakeEditKeys.cpp) ---------------------------------
  // Enter on a text opens the in-place editor, on an empty frame the photo picker.
  std::function<void()> m_onOpenTextEditor;
  std::function<void()> m_onOpenPhotoPicker;

  // ---- the photo picker and the selection panel's photo list (KeepsakeEditPhotos.cpp) ----
  // The editor as the selection panel's photo list places photos into it.
  ac::IPhotoPlacer& PhotoPort() { return *m_pPhotoPort; }
  // The frame panel's mask page reaches the masks through this.
  ac::IMaskPanelEditor& MaskPanel() { return *m_pMaskPanel; }
  // Tests: the picker once it is set up, before it runs; the shared albums' login (null: the dialog, modally).
  std::function<void(CAddImageDlg&)> m_onPickerShown;
  std::function<int(CLoginDlg&)> m_runLogin;
  // Photos of the selection panel's list dropped on the page: true when the drop was theirs.
  bool AcceptPhotoRows(QDropEvent* event);
  bool DropPhotoRows(QDropEvent* event);

  // ---- texts (KeepsakeEditViewObjects.cpp, KeepsakeEditText.cpp) -------------------------
  // The in-place editor (control 1001), made on first use.
  CRichEditCtrlExWnd* RichEditInput();
  bool IsTextEditorVisible() const override;
  void AddText();
  CTextObj* AddTextObject(const QString& text, const QString& face, int points, int alignment, COLORREF color,
                          bool bold, bool italic, bool underline, bool shadow) override;
  void SetTextColor(COLORREF color) override;
  void SetTextBold(bool on) override;
  void SetTextItalic(bool on) override;
  void SetTextUnderLine(bool on) override;
  void SetTextShadow(bool on) override;
  void SetTextAlign(int alignment) override;
  void SetTextFontSize(int points) override;
  void SetTextFontName(const QString& face) override;
  void RotateText() override;
  void DeleteTextObject() override;
  // Opens the in-place editor over the text (the spine title when title is set).
  void ShowTextEditor(CTextObj* text, bool title = false);
  // Ends in-place editing: the edited text goes back into the object.
  void EndTextEdit() override;
  // Opens the in-place editor empty at a client rectangle for a new text, in the panel's format.
  void OpenNewTextEditor(const RECT& client);
  // The in-place editor's frame and, at the input limit, the warning above it.
  void DrawTextEditorFrame(QPainter& p);
  // Enter on the selected text: the in-place editor over it (the spine title's own).
  void OpenSelectedTextEditor();

  // ---- the page strip and objects dragged out of the page (KeepsakeEditPages.cpp) ----------
  // The page panel's thumbnail list, kept in step with the thumbnails.
  void SetThumbList(CThumbListCtrl* list);
  CThumbListCtrl* ThumbList() const;
  // The selected object dragged out of its page (called by the mouse's move
  // steps and its release): a ghost picture follows the pointer over the
  // thumbnail list or, with Ctrl, anywhere; true when the step or the release
  // was taken over. offset: the drag's distance in page pixels.
  bool TrackDragOut(QPoint client, bool ctrl);
  bool DropObject(QPoint client, bool ctrl, QPoint offset);
  const ac::GhostWindow& DragGhost() const { return *m_pDragGhost; }
  // The drag-out state (ac::DragOut, 0 none) and the ghost's form (1 icon, 0 full size, -1 none).
  int DragState() const { return m_nDragState; }
  int DragImageForm() const { return m_nDragImage; }

  // ---- the page buttons, the dock palette and the zoom navigator (EditViewMouse.cpp) ------
  // The dock's Page button: not on end papers, nor on the cover of a leather book.
  void EnablePageToolButton();
  // Whether the zoom navigator is up (the page buttons then stand at the bottom centre).
  bool NavigatorShown() const;
  CxSkinButton* PrevButton() const { return m_btnPrevPage; }
  CxSkinButton* NextButton() const { return m_btnNextPage; }
  CZoomInfoDlg* ZoomInfo() const { return m_pZoomInfo; }
  CDockDlg* Dock() const { return m_pDock; }
  QTimer* HoldTimer() const { return m_pHoldTimer; }
  void ResetZoom();
  // Scrolls by a drag in the navigator (navigator pixels; its thumbnail rectangle).
  void ScrollByZoomInfo(int dx, int dy, const RECT& image);
  // Gives the navigator the page's thumbnail and the visible part.
  void UpdateZoomInfo();
  // The last hover tip shown (empty when none).
  QString HitTip() const { return m_strHitTip; }
  // The object a right click at the client point concerns (the editor's
  // target object); a hovered photo is brought forward first.
  CObjControl* GetContextObject(QPoint client);

  // ---- the main frame's tool windows and busy flag (ToolWindowLink.cpp) -------------------
  // The link to the page, QR-code and snap tool windows (null: none, as in tests).
  void SetToolWindowLink(CToolWindowLink* link);
  bool IsBusy() const { return m_bBusy; }
  CKeepsakeOrderHost& OrderHost() { return *m_pOrderHost; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  // Files dropped from the desktop onto the page.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

private:
  class MouseHost;
  friend class MouseHost;
  // The mouse's window, made before the session that holds the mouse (EditViewMouse.cpp).
  static std::shared_ptr<MouseHost> NewMouseHost(CKeepsakeEditView* view);
  static ac::IMouseHost& MouseHostOf(const std::shared_ptr<MouseHost>& host);
  ac::IEditViewOwner* m_pParentView;  // the outer view
  // The order road's and the mouse's calls into this window; made before the session.
  std::unique_ptr<CKeepsakeOrderHost> m_pOrderHost;
  std::shared_ptr<MouseHost> m_pMouseHost;  // shared: its type is complete only in EditViewMouse.cpp
  std::unique_ptr<ac::EditSession> m_pSession;
  // The session's parts under the names the view's text editing uses.
  ac::EditorState& m_Editor;
  ac::TextEditing& m_Texts;
  ac::IPanelNotify*& m_pPanels;
  std::unique_ptr<ac::EditorPhotoPort> m_pPhotoPort;
  std::unique_ptr<ac::MaskPanelEditor> m_pMaskPanel;

  // Drawing (KeepsakeEditView.cpp, EditViewMouse.cpp, EditViewInput.cpp).
  void DrawPage(QPainter& p, CCartItem* page);
  void DrawFoldLines(QPainter& p, CCartItem* page);
  void DrawLabels(QPainter& p, CCartItem* page);
  // Draws the page with the dragged object at its snapped place, then puts it back.
  void PaintSnapped(CCartItem* page, const std::function<void()>& draw);
  // Guide lines, grid dots and the zoom marquee over the page.
  void DrawEditOverlay(QPainter& p, CCartItem* page);
  void DrawSelectionOverlay(QPainter& p, CCartItem* page);
  // A frame of a move: the view without the dragged object comes from a
  // buffer kept for the drag, the object is drawn over it. false when no
  // move of a picture object runs.
  bool PaintDragFrame(QPainter& p);
  int m_nDrawSelectMode = 0;  // 4 while the view is drawn without the dragged object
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
  QBrush m_brWorkArea;
  RECT m_rtPageGuide;

  // Mouse, zoom, navigator and dock palette (EditViewMouse.cpp).
  void InitMouse();
  // The dock palette at its edge and the navigator at the top-right corner.
  void PlaceToolWindows();
  // The dock's zoom buttons and the navigator after a zoom change.
  void ApplyZoomUi();
  QTimer* m_pHoldTimer = nullptr;
  CZoomInfoDlg* m_pZoomInfo = nullptr;
  CDockDlg* m_pDock = nullptr;
  CxSkinButton* m_btnPrevPage = nullptr;
  CxSkinButton* m_btnNextPage = nullptr;
  bool m_bNavigatorButtons = false;  // the page buttons wear their bottom-centre skins
  QString m_strHitTip;
  int m_nHitTip = 0;

  // Further input (EditViewInput.cpp): mouse input dropped while busy, Space as the hand tool.
  bool DropWhileBusy(const QEvent* event) const;
  bool HandToolKeyDown(const QKeyEvent* event);
  bool HandToolKeyUp();

  // The in-place text editor.
  void OnEditorResize(const QSize& size);
  // The session's text panel and tool windows, as the text editing calls them.
  void ShowTextEditPanel(int show, bool spineTitle) { m_pSession->ShowTextEditPanel(show, spineTitle); }
  void CloseObjectTools() { m_pSession->CloseObjectTools(); }
  CRichEditCtrlExWnd* m_RichEditInput = nullptr;

  // The page strip and the ghost of an object dragged out of its page.
  QPointer<CThumbListCtrl> m_pThumbList;
  std::unique_ptr<ac::GhostWindow> m_pDragGhost;
  void ShowDragImage(bool icon, QPoint global);
  void EndDragOut();
  int m_nDragState = 0;
  int m_nDragImage = -1;

  // The tool windows' link and the busy flag (ToolWindowLink.cpp).
  CToolWindowLink* m_pToolWindowLink = nullptr;
  bool m_bBusy = false;
};
