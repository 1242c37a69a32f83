#pragma once
// The album editor view: the canvas of the editing session. It holds the
// session (editor/EditSession), which owns the album and every editing
// part, paints the current page unit through the page painter
// (editor/PagePainter) and turns Qt's input (mouse, keys, wheel, drops, the
// context menu) into session calls. What the session asks of a window
// (ac::IEditorCanvas) it answers itself where it is the window's own
// (repaints, the page strip), asks the outer view for the work around the
// album (CEditOuterLink) and hands the rest to the widgets it hosts: the page buttons (CEditPageButtons),
// the dock palette and zoom navigator (CEditToolWindows), the in-place text
// editor (CInPlaceTextEditor), the ghost of an object dragged out of its
// page (CEditDragOut), the modal pickers and dialogs (CEditorDialogs) and
// the mouse's window (CEditViewMouseHost). A layout of the window while a
// mouse gesture lives leaves the page where it stands (CStillPage); a layout
// under an open in-place edit moves its window with its text, and the edit
// goes on (TextEditorFollowsPage).
#include "editor/EditSession.h"
#include "editor/PageButtons.h"
#include "panels/MaskPanelLogic.h"
#include "keepsake/EditViewParts.h"

#include <QBrush>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <memory>
#include <vector>

class CxSkinButton;
class CDockDlg;
class CZoomInfoDlg;
class QTimer;
class CKeepsakeOrderHost;
class CThumbListCtrl;
class CEditPageButtons;
class CEditToolWindows;
class CEditDragOut;
class CInPlaceTextEditor;
class CEditorDialogs;
class CEditViewMouseHost;
class CEditOuterLink;
class CStillPage;
class QDropEvent;

namespace ac {
class IEditViewOwner;
class IToolWindowShow;
class PagePainter;
struct CanvasDecor;
}  // namespace ac

class CKeepsakeEditView : public QWidget, public ac::IEditorCanvas, public IEditViewParts {
public:
  // owner: the outer view the editor sits in (null: none).
  CKeepsakeEditView(QWidget* parent, ac::IEditViewOwner* owner);
  ~CKeepsakeEditView() override;

  // The editing session this view shows.
  ac::EditSession& Session() override { return *m_pSession; }
  const ac::EditSession& Session() const { return *m_pSession; }
  QWidget& Widget() override { return *this; }
  // The screen the editor shows photos on, and its controls placed for the
  // book that stands (before a start's book is built, after each book).
  void FollowBook();
  // The close road; 1 when the program may close (the browser plug-in hears
  // of the end). desktopEnd: a logout ends the program, nothing is asked.
  int Close(bool desktopEnd = false);
  // The page preview of the current page (modal).
  void OnPreview();

  // The whole editor area as painted: background, page, lines, bleed band.
  QImage RenderView();
  // Repaints a move's old and new places (the whole view otherwise).
  void RepaintDrag() override;
  // The tip under the page.
  ac::PageGuide& PageGuide() override { return m_PageGuide; }

  // ---- the widgets the view hosts ---------------------------------------------------------
  CEditPageButtons& PageButtons() { return *m_pPageButtons; }
  CEditToolWindows& ToolWindows() override { return *m_pToolWindows; }
  CInPlaceTextEditor& TextEditor() override { return *m_pTextEditor; }
  const CInPlaceTextEditor& TextEditor() const { return *m_pTextEditor; }
  CEditDragOut& DragOut() override { return *m_pDragOut; }
  CEditorDialogs& Dialogs() { return *m_pDialogs; }
  CDockDlg* Dock() const;
  QTimer* HoldTimer() const;
  // The navigator's X and a drag in it (navigator pixels; its thumbnail rectangle).
  void ResetZoom();
  void ScrollByZoomInfo(int dx, int dy, const RECT& image);
  // The selection panel's photo list places photos into the editor through this.
  ac::IPhotoPlacer& PhotoPort() { return m_pSession->Placer(); }
  // The frame panel's mask page reaches the masks through this.
  ac::IMaskPanelEditor& MaskPanel() { return *m_pMaskPanel; }
  // The page panel's thumbnail list, kept in step with the thumbnails.
  void SetThumbList(CThumbListCtrl* list);
  CThumbListCtrl* ThumbList() const;
  // The link to the page, QR-code and snap tool windows (null: none, as in tests); the busy flag.
  void SetToolWindowLink(ac::IToolWindowShow* link);
  bool IsBusy() const { return m_bBusy; }
  CKeepsakeOrderHost& OrderHost() { return *m_pOrderHost; }

  // ---- IEditorCanvas ----------------------------------------------------------------
  void Repaint() override { update(); }
  void RepaintNow() override { repaint(); }
  QSize ClientSize() const override { return size(); }
  std::optional<QPoint> ClientPoint(QPoint global) const override;
  void TakeFocus() override { setFocus(); }
  void PlaceControls() override;
  void ShowProgress(const QString& title, const QString& text, int count) override;
  void StepProgress(int mode) override;
  void CloseProgress() override;
  void RefreshThumbList() override;
  void SelectThumbListPage(CCartItem* page) override;
  std::vector<int> ThumbsInView() const override;
  void EnableOrderButton(bool enable) override;
  void ShowQRCodeTool(int show, const QString& url, bool modify, const RECT& clientFrame) override;
  void ShowPageTool(int show) override;
  void ShowSnapTool(int show) override;
  // Around an undo step: mouse input is dropped, the wait cursor shows.
  void SetUndoBusy(bool busy) override;
  ac::PickerResult RunPhotoPicker(const ac::PickerRequest& request) override;
  std::optional<RECT> RunCropDialog(const ac::CropRequest& request) override;
  ac::ClipArtPick RunClipArtPicker(int qrMode, int category) override;
  bool IsTextEditorVisible() const override;
  void EndTextEdit() override;
  void TextEditorFollowsPage(const RECT& frameBefore, float zoomBefore) override;
  bool IsBookOpen() const override;
  ac::IWorkHost& WorkHost() override;
  QString LeatherCoverPath(const ST_DEFAULT_PARAM& param, bool thumbnail) override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  // Files from the desktop and photos of the selection panel's list dropped onto the page.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

private:
  // The page thumbnail list dark (true) while the crop dialog stands, lit again (false).
  void DimThumbList(bool dim);
  // What the view adds to the painter's picture: its size, buttons, tip and text editor.
  ac::CanvasDecor Decor() const;
  // Mouse input is dropped while the editor is busy.
  bool DropWhileBusy(const QEvent* event) const;

  // The order road's and the mouse's calls into this window; made before the session.
  ac::IEditViewOwner* m_pOwner;  // the outer view (null: none)
  std::unique_ptr<CKeepsakeOrderHost> m_pOrderHost;
  std::unique_ptr<CEditOuterLink> m_pOuter;
  std::unique_ptr<CEditViewMouseHost> m_pMouseHost;
  std::unique_ptr<ac::EditSession> m_pSession;
  std::unique_ptr<ac::MaskPanelEditor> m_pMaskPanel;
  std::unique_ptr<ac::PagePainter> m_pPainter;
  QBrush m_brWorkArea;
  ac::PageGuide m_PageGuide;
  QPointer<CThumbListCtrl> m_pThumbList;
  std::unique_ptr<CEditPageButtons> m_pPageButtons;
  std::unique_ptr<CEditToolWindows> m_pToolWindows;
  std::unique_ptr<CInPlaceTextEditor> m_pTextEditor;
  std::unique_ptr<CEditDragOut> m_pDragOut;
  std::unique_ptr<CEditorDialogs> m_pDialogs;
  // The page held still in the window under a live mouse gesture.
  std::unique_ptr<CStillPage> m_pStill;
  ac::IToolWindowShow* m_pToolWindowLink = nullptr;
  bool m_bBusy = false;
  // The view as last painted whole: shown while a step is under way.
  QImage m_lastFrame;
};
