// The album editor view's frame: the session made with this view as its
// canvas and the widgets it hosts, the page painted through the page
// painter, and the canvas calls that reach the outer view through its owner
// interface (the outer view's work through CEditOuterLink, the order
// button, the page strip).
#include "keepsake/KeepsakeEditView.h"

#include "editor/PagePainter.h"
#include "editor/PictureTeller.h"
#include "editor/Zoom.h"
#include "keepsake/EditDragOut.h"
#include "keepsake/EditOuterLink.h"
#include "keepsake/EditPageButtons.h"
#include "keepsake/EditToolWindows.h"
#include "keepsake/EditViewOwner.h"
#include "keepsake/EditViewMouseHost.h"
#include "keepsake/EditorDialogs.h"
#include "keepsake/InPlaceTextEditor.h"
#include "keepsake/OrderRoadHost.h"
#include "keepsake/StillPage.h"
#include "keepsake/ThumbListCtrl.h"
#include "keepsake/ToolWindowShow.h"
#include "keepsake/shell/StartupChain.h"
#include "model/page/PhotoServices.h"
#include "platform/Art.h"
#include "platform/Log.h"
#include "ui/richedit/RichEditWnd.h"
#include "ui/skin/SkinButton.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

CKeepsakeEditView::CKeepsakeEditView(QWidget* parent, ac::IEditViewOwner* owner)
    : QWidget(parent),
      m_pOwner(owner),
      m_pOrderHost(std::make_unique<CKeepsakeOrderHost>(this, owner)),
      m_pOuter(std::make_unique<CEditOuterLink>(this, owner, *m_pOrderHost)),
      m_pMouseHost(std::make_unique<CEditViewMouseHost>(this)),
      m_pSession(std::make_unique<ac::EditSession>(*this, *m_pMouseHost, *m_pOrderHost)),
      m_pMaskPanel(std::make_unique<ac::MaskPanelEditor>(m_pSession->Editor(), m_pSession->Masks())),
      m_pPainter(std::make_unique<ac::PagePainter>(*m_pSession)),
      m_pPageButtons(std::make_unique<CEditPageButtons>(this, *m_pSession)),
      m_pToolWindows(std::make_unique<CEditToolWindows>(
          this, *m_pSession, [this] { ResetZoom(); },
          [this](int dx, int dy, const RECT& image) { ScrollByZoomInfo(dx, dy, image); })),
      m_pTextEditor(std::make_unique<CInPlaceTextEditor>(this, *m_pSession)),
      m_pDragOut(std::make_unique<CEditDragOut>(this, *m_pSession, m_pThumbList)),
      m_pDialogs(std::make_unique<CEditorDialogs>(this, *m_pSession, owner)),
      m_pStill(std::make_unique<CStillPage>(this, *m_pSession, [this] {
        PlaceControls();
        update();
      })) {
  setObjectName(QStringLiteral("CKeepsakeEditView"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);  // the editor's keys
  setMouseTracking(true);
  setAcceptDrops(true);  // photos dropped from the desktop or the selection panel
  const QImage pattern = ac::art::Bitmap(545);
  m_brWorkArea = pattern.isNull() ? QBrush(QColor(105, 104, 109)) : QBrush(pattern);
  m_pOrderHost->SetSession(*m_pSession);
  // The start's facts the order road reads: the notice's login pass and the command line's member id.
  if (const ac::StartupState* app = owner ? owner->App() : nullptr)
    m_pSession->SetOrderRun(ac::OrderRun{app->m_bLoginPass != 0, app->run.m_strMID});
  m_pToolWindows->Place();
}

CKeepsakeEditView::~CKeepsakeEditView() {
  m_pStill.reset();  // it lays out the session's page
  // The session goes before the windows its calls reach.
  m_pSession.reset();
}

void CKeepsakeEditView::FollowBook() {
  // Working copies of photos are reduced for the screen the editor shows them on.
  if (QScreen* shown = screen()) SetEditScreenSize(shown->size());
  PlaceControls();
}

// ---- painting ---------------------------------------------------------------------

ac::CanvasDecor CKeepsakeEditView::Decor() const {
  ac::CanvasDecor decor;
  decor.size = size();
  decor.workArea = m_brWorkArea;
  decor.navigator = m_pToolWindows->NavigatorShown();
  decor.prevButton = m_pPageButtons->Prev()->geometry();
  decor.nextButton = m_pPageButtons->Next()->geometry();
  decor.showPageGuide = m_PageGuide.shown;
  decor.pageGuide = m_PageGuide.rect;
  decor.textEditor = m_pTextEditor->Window();
  decor.textEditorFull = m_pTextEditor->InputFull();
  return decor;
}

QImage CKeepsakeEditView::RenderView() { return m_pPainter->Render(Decor()); }

void CKeepsakeEditView::paintEvent(QPaintEvent*) {
  // A picture the page's drawing finds gone or broken is told after this painting.
  const ac::TellAfterPainting telling;
  QPainter p(this);
  const ac::CanvasDecor decor = Decor();
  if (m_pPainter->PaintDragFrame(p, decor)) return;
  // A step under way (↶, ↷) changes a photo's record before its picture: a
  // box the step opens (a photo that cannot be read) repaints the view, which
  // shows what it showed before the step until the step has ended.
  if (m_bBusy && !m_lastFrame.isNull()) {
    p.fillRect(rect(), m_brWorkArea);
    p.drawImage(0, 0, m_lastFrame);
    return;
  }
  m_lastFrame = m_pPainter->Render(decor);
  p.drawImage(0, 0, m_lastFrame);
  // A picture of the page found gone or broken now: the strip's picture of
  // the page, drawn while it stood, is drawn again as the page shows it.
  if (telling.FoundNew()) {
    QTimer::singleShot(0, this, [this] {
      if (CCartItem* page = m_pSession->Editor().EditCartItem()) m_pSession->OnPageEdited(page);
    });
  }
}

void CKeepsakeEditView::RepaintDrag() {
  if (const std::optional<QRegion> dirty = m_pPainter->DragRepaintRegion()) update(*dirty);
  else update();
}

void CKeepsakeEditView::resizeEvent(QResizeEvent*) {
  // Under a live mouse gesture the page keeps its place in the window until
  // the gesture ends; an open in-place edit goes on over its text.
  if (!m_pStill->Hold()) m_pSession->FitPageToCanvas();
}

// ---- the hosted widgets ---------------------------------------------------------------

void CKeepsakeEditView::PlaceControls() {
  if (!m_pToolWindows) return;  // the session's first calls come before the widgets
  m_pToolWindows->Place();
  const ac::EditorState& e = m_pSession->Editor();
  const std::optional<ac::PageButtonPlaces> places = ac::PlacePageButtons(e, size(), m_pToolWindows->NavigatorShown());
  if (!places) {
    AC_LOG("m_rtFrame is empty");
    return;
  }
  m_PageGuide.rect = places->pageGuide;
  m_pPageButtons->Place(*places);
  m_pToolWindows->EnablePageTool(ac::PageToolAllowed(e));
}

void CKeepsakeEditView::SetToolWindowLink(ac::IToolWindowShow* link) { m_pToolWindowLink = link; }

void CKeepsakeEditView::ShowQRCodeTool(int show, const QString& url, bool modify, const RECT& clientFrame) {
  if (m_pToolWindowLink) m_pToolWindowLink->ShowQRCodeTool(show, url, modify, clientFrame);
}

void CKeepsakeEditView::ShowPageTool(int show) {
  if (m_pToolWindows && show == 0) m_pToolWindows->RaisePageTool();
  if (m_pToolWindowLink) m_pToolWindowLink->ShowPageTool(show);
}

void CKeepsakeEditView::ShowSnapTool(int show) {
  if (m_pToolWindows && show == 0) m_pToolWindows->RaiseSnapTool();
  if (m_pToolWindowLink) m_pToolWindowLink->ShowSnapTool(show);
}

void CKeepsakeEditView::SetUndoBusy(bool busy) {
  m_bBusy = busy;
  if (m_pToolWindowLink) m_pToolWindowLink->SetBusy(busy);
  if (busy) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  else QGuiApplication::restoreOverrideCursor();
}

CDockDlg* CKeepsakeEditView::Dock() const { return m_pToolWindows ? m_pToolWindows->Dock() : nullptr; }
QTimer* CKeepsakeEditView::HoldTimer() const { return m_pMouseHost->HoldTimer(); }

void CKeepsakeEditView::ResetZoom() {
  m_pSession->Mouse().ResetZoom();
  m_pToolWindows->ZoomReset(m_pSession->Mouse().ZoomState().zoomInEnabled);
  PlaceControls();
  update();
}

void CKeepsakeEditView::ScrollByZoomInfo(int dx, int dy, const RECT& image) {
  const ac::EditorState& e = m_pSession->Editor();
  const auto to = ac::ScrollByNavigator(e.Frame(), e.GetZoom(), size(), dx, dy, image.top, image.bottom);
  if (!to) return;
  m_pSession->ScrollPageTo(*to);
  PlaceControls();
  repaint();
}

void CKeepsakeEditView::SetThumbList(CThumbListCtrl* list) {
  m_pThumbList = list;
  RefreshThumbList();
}

CThumbListCtrl* CKeepsakeEditView::ThumbList() const { return m_pThumbList; }

void CKeepsakeEditView::RefreshThumbList() {
  if (m_pThumbList) m_pThumbList->Refresh();
}

void CKeepsakeEditView::SelectThumbListPage(CCartItem* page) {
  if (m_pThumbList) m_pThumbList->SelectPageItem(page);
}

std::vector<int> CKeepsakeEditView::ThumbsInView() const {
  return m_pThumbList && m_pThumbList->isVisible() ? m_pThumbList->ItemsInView() : std::vector<int>{};
}

void CKeepsakeEditView::DimThumbList(bool dim) {
  if (m_pThumbList) {
    m_pThumbList->SetBackgroundBrush(dim ? QColor(6, 6, 6) : QColor(242, 242, 242));
    m_pThumbList->viewport()->update();
  }
  update();
}

// ---- the in-place text editor and the dialogs --------------------------------------------

bool CKeepsakeEditView::IsTextEditorVisible() const { return m_pTextEditor && m_pTextEditor->IsVisible(); }
void CKeepsakeEditView::EndTextEdit() {
  if (m_pTextEditor) m_pTextEditor->End();
}

void CKeepsakeEditView::TextEditorFollowsPage(const RECT& frameBefore, float zoomBefore) {
  const std::optional<QRect> window = m_pTextEditor ? m_pTextEditor->Window() : std::nullopt;
  if (!window) return;
  const ac::TextEditing::EditorPlacement place = m_pSession->Texts().FollowPage(*window, frameBefore, zoomBefore);
  // The words, the caret and the focus stay as they are: the control only
  // shows them at the page's scale, over the place of the page they stand on.
  CRichEditCtrlExWnd* control = m_pTextEditor->Control();
  control->SetZoom(place.zoom);
  control->SetOrigin(place.origin);
  if (place.show) control->setGeometry(place.window);
  update();
}

ac::PickerResult CKeepsakeEditView::RunPhotoPicker(const ac::PickerRequest& request) {
  return m_pDialogs->RunPhotoPicker(request);
}
std::optional<RECT> CKeepsakeEditView::RunCropDialog(const ac::CropRequest& request) {
  return m_pDialogs->RunCropDialog(request, [this](bool dim) { DimThumbList(dim); });
}
ac::ClipArtPick CKeepsakeEditView::RunClipArtPicker(int qrMode, int category) {
  return m_pDialogs->RunClipArtPicker(qrMode, category);
}
void CKeepsakeEditView::OnPreview() { m_pDialogs->Preview(); }

// ---- the outer view's work ---------------------------------------------------------------

void CKeepsakeEditView::ShowProgress(const QString& title, const QString& text, int count) {
  m_pOuter->ShowProgress(title, text, count);
}
void CKeepsakeEditView::StepProgress(int mode) { m_pOuter->StepProgress(mode); }
void CKeepsakeEditView::CloseProgress() { m_pOuter->CloseProgress(); }
bool CKeepsakeEditView::IsBookOpen() const { return m_pOuter->IsBookOpen(); }
ac::IWorkHost& CKeepsakeEditView::WorkHost() { return *m_pOuter; }
QString CKeepsakeEditView::LeatherCoverPath(const ST_DEFAULT_PARAM& param, bool thumbnail) {
  return m_pOuter->LeatherCoverPath(param, thumbnail);
}

int CKeepsakeEditView::Close(bool desktopEnd) {
  const int result = m_pSession->Close(desktopEnd);
  if (result) m_pOuter->TellPluginOfTheEnd(m_pSession->Editor().RunType());
  return result;
}

std::optional<QPoint> CKeepsakeEditView::ClientPoint(QPoint global) const {
  if (!isVisible()) return std::nullopt;
  return mapFromGlobal(global);
}

void CKeepsakeEditView::EnableOrderButton(bool enable) {
  if (m_pOwner) m_pOwner->EnableOrderButton(enable);
}
