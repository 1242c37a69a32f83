/*
 * Shows one page at a time as a picture that can be zoomed and panned, loading it from the preview
 * folder or having a worker thread draw it first. The dialog hands a page to the view;
 * GetCurrentPage then reads the cached JPEG or starts the worker with a RenderJob. The worker
 * posts its outcome to the GUI thread, where the picture is loaded and pageShown tells the dialog
 * to refresh its buttons and label. One worker runs at a time, and its thread must be joined
 * before the next starts. Shutdown cancels for good and has to come before the folder is removed.
 */
#include "preview/window/PreviewDlg.h"

#include "editor/EditorState.h"
#include "editor/PageSnapshot.h"
#include "editor/PictureTeller.h"
#include "model/page/CartItem.h"
#include "model/page/PageEditor.h"
#include "platform/Art.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "platform/SafePath.h"
#include "services/catalog/BookGeometry.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "services/image/PictureDecode.h"
#include "ui/skin/SkinButton.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>

#include <utility>

namespace {

// Height in pixels of the strip under the view. The view's geometry and the painted strip both use
// it, so the two meet exactly.
constexpr int kBottomBand = 64;
const QColor kBackground(151, 151, 151);

// Steps the outer view's progress window from the worker, through the GUI thread.
class QueuedProgress : public IProgressWindow {
public:
  QueuedProgress(QObject* context, const ac::EditorState* editor) : m_context(context), m_editor(editor) {}
  void Step(int mode, int /*value*/) override { Post(mode); }
  // Any message counts as a step of mode 0.
  void Notify(unsigned /*message*/) override { Post(0); }

private:
  // Returns at once; the step runs later in the context's thread. The lambda copies the editor
  // pointer instead of capturing this, because the progress object dies with the worker's closure,
  // perhaps before the posted step runs.
  void Post(int mode) {
    const ac::EditorState* editor = m_editor;
    QMetaObject::invokeMethod(m_context, [editor, mode] { editor->Host()->StepProgress(mode); }, Qt::QueuedConnection);
  }
  QObject* m_context;
  const ac::EditorState* m_editor;
};

}  // namespace

// ---- the zoom view -----------------------------------------------------------------

CPageView::CPageView(CPreviewDlg* dialog, const ac::EditorState* editor, QString previewDir)
    : QAbstractScrollArea(dialog), m_pParentDlg(dialog), m_pEditView(editor), m_strPreviewDir(std::move(previewDir)),
      m_pCancel(std::make_shared<std::atomic<bool>>(false)) {
  setFrameShape(QFrame::NoFrame);
  // Tracking delivers moves without a pressed button too, so the cursor is kept up to date while
  // the mouse only hovers.
  viewport()->setMouseTracking(true);
  if (m_strPreviewDir.isEmpty()) m_strPreviewDir = GetDataPath(0) + QStringLiteral("/Preview");
  // The folder starts empty: what a run that ended with the preview open left
  // there is removed as a folder of ours (a link as a link), and only pictures
  // this preview draws are read back. The pictures go into a folder of our
  // own, never into one a link names.
  if (!ac::RemoveFolderTree(m_strPreviewDir)) AC_LOG("preview folder not cleared : %s", m_strPreviewDir);
  // A failure here or in the clearing above is only logged, and the view still opens.
  if (!ac::MakeOwnFolder(m_strPreviewDir)) AC_LOG("preview folder not made : %s", m_strPreviewDir);
  // The pages as they are now: the worker draws from this copy only.
  if (m_pEditView) m_pSnapshot = std::make_shared<ac::PageSnapshot>(*m_pEditView);
}

// The worker has to be joined first, since it may still be writing into the folder removed below.
CPageView::~CPageView() {
  Shutdown();
  m_image = QImage();
  // Cached pictures live only as long as the preview.
  if (!m_strPreviewDir.isEmpty()) ac::RemoveFolderTree(m_strPreviewDir);
}

// May be called repeatedly: done and both destructors do so, and later calls find no thread to
// join and nothing busy. The flags are set before the join so that the worker can stop early
// instead of finishing its page. The view's flag is not cleared again, so GetCurrentPage returns 0
// from then on.
void CPageView::Shutdown() {
  m_pCancel->store(true);
  if (m_pSnapshot) m_pSnapshot->CancelFlag()->store(true);
  if (m_thread.joinable()) m_thread.join();
  // Still busy here means that neither end handler has run, so the progress window is still open.
  if (m_bBusy && m_pEditView) m_pEditView->Host()->CloseProgress();
  m_bBusy = false;
}

QSize CPageView::Client() const { return viewport()->size(); }

// The page is stored before the lookup, so it is remembered even when 0 is returned because a
// worker is busy with another page.
int CPageView::SetPage(CCartItem* page) {
  m_pCartItem = page;
  return GetCurrentPage();
}

// Loads the picture at once when m_drawn still vouches for the file, otherwise starts a worker and
// returns before the page is drawn. OnUserCompPageDone calls it again when the page was turned
// during a drawing.
int CPageView::GetCurrentPage() {
  if (!m_pEditView || !m_pCartItem || m_pCancel->load()) return 0;
  const int number = ac::preview::SpreadNumber(*m_pEditView, m_pCartItem);
  const int total = m_pEditView->GetPageCount();
  // With a count of 5, numbers 0 to 4 pass and 5 is refused. On refusal the earlier index and file
  // name stay in place.
  if (total <= 0 || number < 0 || number >= total) {
    AC_LOG("nTotalNum [%d]", total);
    return 0;
  }
  m_nPageIndex = number;
  // Set even when a worker is still running: OnUserCompPageDone compares this name with the file
  // just drawn to notice a page turn.
  m_strFileName = ac::preview::PreviewFileName(m_strPreviewDir, m_pCartItem->m_PageType, number);
  if (m_drawn.Holds(m_strFileName)) {
    m_bBusy = true;
    UpdateCursor();
    m_pEditView->Host()->ShowProgress(ac::LoadStringResource(255), ac::LoadStringResource(256), 2);
    LoadPreviewImage(m_strFileName);
    m_pEditView->Host()->CloseProgress();
    EndBusy();
    emit pageShown();
    return 1;
  }
  // Assigning to a joinable std::thread ends the program, so no second worker may start. The
  // thread stays joinable after its work is over, until an end handler or Shutdown joins it.
  if (m_thread.joinable()) return 0;  // the running worker shows this page when it ends

  // The editor's page and its frozen copy are matched by position, so an index beyond the
  // snapshot's pages has nothing to draw.
  const int index = m_pEditView->IndexOf(m_pCartItem);
  if (!m_pSnapshot || index < 0 || index >= int(m_pSnapshot->Pages().size())) {
    m_strErrMsg = ac::LoadStringResource(252);
    OnUserCompPageError();
    return 0;
  }
  // Whatever stands under the page's name and is not this preview's picture
  // (a file, a link, a pipe, a folder) makes way for the page drawn now.
  m_drawn.Forget(m_strFileName);
  if (!ac::RemoveFolderTree(m_strFileName)) AC_LOG("preview picture not removed : %s", m_strFileName);
  // Stays set until EndBusy; Shutdown relies on it to know that a progress window is open.
  m_bBusy = true;
  UpdateCursor();
  m_pEditView->Host()->ShowProgress(ac::LoadStringResource(255), ac::LoadStringResource(256), 12);

  ac::preview::RenderJob job;
  job.owner = m_pSnapshot;
  job.page = m_pSnapshot->Pages()[std::size_t(index)].get();
  job.bookType = m_pEditView->BookType();
  job.coverType = m_pEditView->CoverType();
  job.spread = m_pEditView->GetPageSize();
  job.cover = m_pEditView->GetCoverSize();
  // Without default parameters there is no page maximum to compute a limit from, so the page's own
  // spine width is taken.
  job.spineLimit = m_pEditView->DefaultParam()
                       ? GetMaxSpineWidth(job.bookType, m_pEditView->DefaultParam()->m_dwPageMax, job.coverType)
                       : job.page->m_nSpineWidthEdit;
  job.file = m_strFileName;
  // The job shares the view's flag, so a store in Shutdown is seen by the running worker.
  job.cancel = m_pCancel;
  auto progress = std::make_shared<QueuedProgress>(this, m_pEditView);
  // The job holds a bare pointer; the thread's closure also captures the shared pointer, which
  // keeps the object alive while the job uses it.
  job.progress = progress.get();
  // The pictures the page's drawing finds are told together once it ends,
  // while the page is shown.
  const ac::TellTogether together;
  m_thread = std::thread([job = std::move(job), progress, view = this, telling = ac::TellTogether::Token()] {
    const ac::preview::RenderResult result = ac::preview::RenderPreview(job);
    // Nothing is posted after a cancel: Shutdown is waiting for this thread and closes the
    // progress window itself.
    if (result == ac::preview::RenderResult::Cancelled) return;
    const bool done = result == ac::preview::RenderResult::Done;
    // Copied out because the posted lambda may run after the job, and its hold on the snapshot,
    // are gone.
    const int pageType = job.page->m_PageType;
    // The file as it stands just written: read back only while it stays so.
    const ac::FileStamp written = done ? ac::FileStamp::Of(job.file) : ac::FileStamp();
    // The view waits for this thread before it goes, so it is alive here.
    QMetaObject::invokeMethod(
        view,
        [view, done, pageType, file = job.file, written] {
          if (done) {
            view->m_drawn.Remember(file, written);
            // Must be set before OnUserCompPageDone, which reads it to tell whether the page was
            // turned.
            view->m_strDrawnFile = file;
            view->OnUserCompPageDone();
          } else {
            view->m_strErrMsg = ac::LoadStringResource(pageType == PAGETYPE_FRONT_COVER ? 253 : 254);
            view->OnUserCompPageError();
          }
        },
        Qt::QueuedConnection);
  });
  AC_LOG("AfxBeginThread : 0x%08x(%d)", 0, 0);
  return 1;
}

// Runs on the GUI thread. Posting this call is the worker's last act, so the join is short, and it
// frees m_thread for the next page.
void CPageView::OnUserCompPageDone() {
  if (m_thread.joinable()) m_thread.join();
  AC_LOG("EndThread");
  if (m_pParentDlg) m_pParentDlg->update();
  // The customer may have turned the page while the worker drew the one before.
  const bool turned = m_strDrawnFile != m_strFileName;
  if (!turned) LoadPreviewImage(m_strFileName);
  if (m_pEditView) m_pEditView->Host()->CloseProgress();
  EndBusy();
  if (turned) {
    // Comes after the join, CloseProgress and EndBusy, because it may open a new progress window
    // and start a new worker. If page 2 was drawn while page 3 was chosen, page 3 is fetched now,
    // and page 2 stays remembered for turning back.
    GetCurrentPage();
    return;
  }
  emit pageShown();
}

// Callers set m_strErrMsg first. GetCurrentPage also calls this directly when no worker runs,
// hence the joinable test. The picture shown before is kept, and pageShown is still emitted so
// that the dialog refreshes.
void CPageView::OnUserCompPageError() {
  AC_LOG("%s", m_strErrMsg);
  if (m_thread.joinable()) m_thread.join();
  if (m_pEditView) m_pEditView->Host()->CloseProgress();
  EndBusy();
  emit pageShown();
}

// The flag is cleared before UpdateCursor, which would otherwise keep the wait cursor.
void CPageView::EndBusy() {
  m_bBusy = false;
  UpdateCursor();
  viewport()->update();
}

// Replaces the picture and fits it to the window, returning 1. An empty or cut picture brings up a
// message and returns 0, leaving the old picture and zoom as they were.
int CPageView::LoadPreviewImage(const QString& path) {
  // Read as every picture file of ours is: a regular file only, opened
  // without waiting, within the decode's limits.
  ac::DecodedPicture picture = ac::DecodePictureFile(path, {}, QImage::Format_RGB32);
  if (picture.image.isNull() || picture.cut) {
    AC_LOG("preview picture not loaded : %s (%s)", path, picture.error);
    ac::ShowMessage(QStringLiteral("LoadError stat : %1, Wind32ErrCode : %2").arg(2).arg(0));
    return 0;
  }
  if (m_pEditView) m_pEditView->Host()->StepProgress(0);
  m_image = std::move(picture.image);
  if (m_pEditView) m_pEditView->Host()->StepProgress(0);
  FitToWindow();
  return 1;
}

// ---- zoom ---------------------------------------------------------------------------

void CPageView::SetZoom(float zoom) {
  // Changes the factor alone; step and centre stay as the caller left them.
  m_zoom.zoom = ac::preview::ClampZoom(zoom);
  UpdateScrollBars();
  viewport()->update();
}

// The model changes m_zoom in place; SetZoom then brings the scroll bars and the painting in line
// with it.
bool CPageView::ZoomIn() {
  if (!ac::preview::ZoomIn(m_zoom)) {
    if (m_nBeep != 0xFFFF) QApplication::beep();
    return false;
  }
  SetZoom(m_zoom.zoom);
  return true;
}

bool CPageView::ZoomOut() {
  if (!ac::preview::ZoomOut(m_zoom)) {
    if (m_nBeep != 0xFFFF) QApplication::beep();
    return false;
  }
  SetZoom(m_zoom.zoom);
  return true;
}

// Replaces the whole zoom state, step and centre included, so an earlier pan position is lost.
void CPageView::FitToWindow() {
  m_zoom = ac::preview::FitToWindow(Client(), m_image.size());
  SetZoom(m_zoom.zoom);
}

void CPageView::ZoomToRect(const QRect& rect) {
  m_zoom = ac::preview::ZoomToRect(Client(), rect);
  SetZoom(m_zoom.zoom);
}

// Carries the zoom state over to the scroll bars. A 3000 x 2000 picture at 0.5 is 1500 x 1000 on
// screen, so a 1000 x 800 client gets ranges of 0 to 500 and 0 to 200. A picture that fits gets an
// empty range.
void CPageView::UpdateScrollBars() {
  const QSize client = Client();
  const QSize picture = m_image.isNull() ? QSize(100, 100) : m_image.size();
  const int w = int(picture.width() * double(m_zoom.zoom)), h = int(picture.height() * double(m_zoom.zoom));
  const QPoint at = ac::preview::ScrollForCentre(client, picture, m_zoom);
  // Setting ranges and values can call scrollContentsBy, which would overwrite the centre from
  // half-updated bars; the flag makes it return.
  m_bSyncing = true;
  horizontalScrollBar()->setRange(0, std::max(0, w - client.width()));
  horizontalScrollBar()->setPageStep(client.width());
  verticalScrollBar()->setRange(0, std::max(0, h - client.height()));
  verticalScrollBar()->setPageStep(client.height());
  horizontalScrollBar()->setValue(at.x());
  verticalScrollBar()->setValue(at.y());
  m_bSyncing = false;
}

// The opposite direction to UpdateScrollBars: a scroll by the user becomes a new centre. The
// deltas are not needed, since the bars' positions are read directly.
void CPageView::scrollContentsBy(int, int) {
  if (m_bSyncing || m_image.isNull()) return;
  m_zoom.centre = ac::preview::CentreForScroll(Client(), m_image.size(), m_zoom.zoom,
                                               QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()));
  viewport()->update();
}

// Factor and centre are kept; a new client size changes the scroll ranges and page steps.
void CPageView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

// ---- painting and panning -------------------------------------------------------------

void CPageView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), m_crBack);
  if (m_image.isNull()) {
    // White on a dark background, black on a light one.
    const int lum = m_crBack.red() * 31 + m_crBack.green() * 61 + m_crBack.blue() * 8;
    // The weights add up to 100, so the sum runs from 0 to 25500 and the limit lies near 60 %. The
    // default grey of 151 gives 15100, just below it, and so gets white text.
    p.setPen(lum < 15301 ? Qt::white : Qt::black);
    const QString text = QStringLiteral("Image Loading...");
    const QFontMetrics fm(p.font());
    const QPoint c = viewport()->rect().center();
    p.drawText(c.x() - fm.horizontalAdvance(text) / 2, c.y(), text);
    return;
  }
  const QPoint origin = ac::preview::PictureOrigin(Client(), m_image.size(), m_zoom);
  // Smooth scaling is left out during a pan, when each move repaints at once; the release asks for
  // a smooth repaint.
  p.setRenderHint(QPainter::SmoothPixmapTransform, !m_bPanning);
  // Translating before scaling keeps the origin in viewport pixels; the picture is then drawn in
  // its own pixels.
  p.translate(origin);
  p.scale(m_zoom.zoom, m_zoom.zoom);
  p.drawImage(0, 0, m_image);
}

void CPageView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || m_image.isNull()) return;
  const QSize client = Client();
  const QSize scaled = m_image.size() * double(m_zoom.zoom);
  const QRect onScreen(ac::preview::PictureOrigin(client, m_image.size(), m_zoom), scaled);
  // A pan needs a picture larger than the client in some direction and a press on the picture
  // itself. With 1500 x 600 on screen in a 1000 x 800 client, the picture starts at y = 100, so a
  // press at y = 50 does nothing.
  if ((scaled.width() > client.width() || scaled.height() > client.height()) && onScreen.contains(event->pos())) {
    m_bPanning = true;
    m_ptLast = event->pos();
  }
  UpdateCursor();
}

void CPageView::mouseMoveEvent(QMouseEvent* event) {
  if (m_bPanning) {
    // Last position minus current: dragging 10 pixels to the right lowers the scroll value by 10,
    // so the picture follows the pointer. The bars stop at their range.
    const QPoint delta = m_ptLast - event->pos();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + delta.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() + delta.y());
    m_ptLast = event->pos();
    viewport()->repaint();
  }
  UpdateCursor();
}

void CPageView::mouseReleaseEvent(QMouseEvent*) {
  m_bPanning = false;
  UpdateCursor();
  viewport()->update();
}

void CPageView::UpdateCursor() {
  if (m_bBusy) {
    viewport()->setCursor(Qt::WaitCursor);
    return;
  }
  const QSize scaled = m_image.size() * double(m_zoom.zoom);
  // Uses the same size comparison as mousePressEvent, so a hand appears when the picture can be
  // panned. Change both together.
  const bool fits = m_image.isNull() || (scaled.width() <= Client().width() && scaled.height() <= Client().height());
  if (fits) {
    viewport()->unsetCursor();
    return;
  }
  viewport()->setCursor(m_bPanning ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
}

// ---- the dialog --------------------------------------------------------------------------

CPreviewDlg::CPreviewDlg(const ac::EditorState* editor, QWidget* parent, const QString& previewDir)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_pEditView(editor) {
  setModal(true);
  // Qt no longer erases the background, so paintEvent has to fill the whole window.
  setAttribute(Qt::WA_OpaquePaintEvent);
  m_pPageView = new CPageView(this, editor, previewDir);
  m_font = QFont(ac::LoadStringResource(102));
  m_font.setPixelSize(13);
  m_font.setBold(true);
  const auto button = [this](unsigned n, unsigned p, unsigned h, unsigned d, const QString& tip) {
    auto* b = new CxSkinButton(this);
    b->SetSkin(n, p, h, d, 0, 1, 0);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
  };
  m_btnZoomIn = button(478, 477, 479, 476, QStringLiteral("拡大"));
  m_btnZoomOut = button(482, 481, 483, 480, QStringLiteral("縮小"));
  m_btnPrior = button(474, 473, 475, 472, QStringLiteral("前のページ"));
  m_btnNext = button(470, 469, 471, 468, QStringLiteral("次のページ"));
  m_btnClose = button(466, 465, 467, 0, QStringLiteral("閉じる"));
  connect(m_btnZoomIn, &QAbstractButton::clicked, this, &CPreviewDlg::OnZoomIn);
  connect(m_btnZoomOut, &QAbstractButton::clicked, this, &CPreviewDlg::OnZoomOut);
  connect(m_btnPrior, &QAbstractButton::clicked, this, &CPreviewDlg::OnPriorPage);
  connect(m_btnNext, &QAbstractButton::clicked, this, &CPreviewDlg::OnNextPage);
  // accept ends in the virtual done, whose override stops the worker before the window closes.
  connect(m_btnClose, &QAbstractButton::clicked, this, &QDialog::accept);
  // Loading a picture fits it anew and may change the step, so the zoom buttons are set again
  // here. The update repaints the page label.
  connect(m_pPageView, &CPageView::pageShown, this, [this] {
    const int step = m_pPageView->ZoomState().step;
    m_btnZoomIn->setEnabled(ac::preview::ZoomInEnabled(step));
    m_btnZoomOut->setEnabled(ac::preview::ZoomOutEnabled(step, m_pEditView ? m_pEditView->CoverType() : 0));
    update();
  });
  QRect area(0, 0, 1024, 768);
  if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
    area = screen->availableGeometry();
  // QRect::right is left + width - 1, so the window reaches from 0, 0 to the far edges of the
  // area. An area starting at y = 25 with height 1055 gives a window height of 1080.
  setGeometry(0, 0, area.right() + 1, area.bottom() + 1);
  // A hidden window gets its resize event only when shown, so the buttons are placed here already.
  LayoutButtons();
  UpdateControl();
}

// The view is a child and is deleted after the dialog's own members, so its worker is stopped
// while the dialog is still whole.
CPreviewDlg::~CPreviewDlg() {
  if (m_pPageView) m_pPageView->Shutdown();
}

void CPreviewDlg::done(int result) {
  // A page being drawn stops at its next check; nothing is written after it.
  if (m_pPageView) m_pPageView->Shutdown();
  QDialog::done(result);
}

// Places the buttons from the bottom right corner. Prior ends at r - 375 and Next starts at r -
// 165, which leaves room for the 200 pixel label from r - 370 to r - 170 that paintEvent draws.
void CPreviewDlg::LayoutButtons() {
  const int r = width(), b = height();
  m_btnZoomIn->setGeometry(r - 502, b - 47, 30, 30);
  m_btnZoomOut->setGeometry(r - 463, b - 47, 30, 30);
  m_btnPrior->setGeometry(r - 405, b - 47, 30, 30);
  m_btnNext->setGeometry(r - 165, b - 47, 30, 30);
  m_btnClose->setGeometry(r - 122, b - 47, 97, 30);
}

void CPreviewDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayoutButtons();
  // One pixel stays free on each side, and max keeps a tiny window from giving a negative size.
  // 1920 x 1080 gives a view of 1918 x 1016.
  if (m_pPageView) m_pPageView->setGeometry(1, 0, std::max(0, width() - 2), std::max(0, height() - kBottomBand));
}

bool CPreviewDlg::UpdateControl() {
  if (!m_pPageView) {
    AC_LOG("Invalidate Parameter");
    return false;
  }
  // The view gets its size before SetPage, because a loaded picture is fitted to the client area
  // of that moment.
  m_pPageView->setGeometry(1, 0, std::max(0, width() - 2), std::max(0, height() - kBottomBand));
  m_pPageView->show();
  if (!m_pEditView || !m_pEditView->EditCartItem()) return false;
  m_pPageView->SetPage(m_pEditView->EditCartItem());
  UpdatePageButtons();
  return true;
}

// Needs an editor, which UpdateControl checks before calling.
void CPreviewDlg::UpdatePageButtons() {
  CCartItem* page = m_pPageView->Page();
  m_btnNext->setEnabled(ac::preview::NextEnabled(*m_pEditView, page));
  m_btnPrior->setEnabled(ac::preview::PriorEnabled(*m_pEditView, page));
  const int step = m_pPageView->ZoomState().step;
  m_btnZoomIn->setEnabled(ac::preview::ZoomInEnabled(step));
  m_btnZoomOut->setEnabled(ac::preview::ZoomOutEnabled(step, m_pEditView->CoverType()));
}

void CPreviewDlg::OnNextPage() {
  if (!m_pEditView) return;
  CCartItem* next = m_pEditView->GetNextPage(m_pPageView->Page());
  // The keyboard gets here even when the button is disabled, so this test is what stops paging at
  // the end.
  if (!next) return;
  m_pPageView->SetPage(next);
  update();
  m_btnNext->setEnabled(ac::preview::NextEnabled(*m_pEditView, next));
  // Enabled without asking the model: the page just left lies before this one.
  m_btnPrior->setEnabled(true);
  m_btnZoomIn->setEnabled(true);
  m_btnZoomOut->setEnabled(true);
}

void CPreviewDlg::OnPriorPage() {
  if (!m_pEditView) return;
  CCartItem* prior = m_pEditView->GetPrevPage(m_pPageView->Page());
  if (!prior) return;
  m_pPageView->SetPage(prior);
  update();
  m_btnPrior->setEnabled(ac::preview::PriorEnabled(*m_pEditView, prior));
  // The page just left follows this one, so there is a next page.
  m_btnNext->setEnabled(true);
  m_btnZoomIn->setEnabled(true);
  m_btnZoomOut->setEnabled(true);
}

void CPreviewDlg::OnZoomIn() {
  m_pPageView->ZoomIn();
  m_btnZoomOut->setEnabled(true);
  // Follows the step the view ended on, whether or not the zoom changed.
  m_btnZoomIn->setEnabled(ac::preview::ZoomInEnabled(m_pPageView->ZoomState().step));
}

void CPreviewDlg::OnZoomOut() {
  m_pPageView->ZoomOut();
  m_btnZoomIn->setEnabled(true);
  m_btnZoomOut->setEnabled(
      ac::preview::ZoomOutEnabled(m_pPageView->ZoomState().step, m_pEditView ? m_pEditView->CoverType() : 0));
}

void CPreviewDlg::keyPressEvent(QKeyEvent* event) {
  const bool keypad = event->modifiers() & Qt::KeypadModifier;
  switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_PageUp:
      OnPriorPage();
      return;
    case Qt::Key_Space:
    case Qt::Key_PageDown:
      OnNextPage();
      return;
    case Qt::Key_Plus:
      // Plus and Minus zoom from the keypad only; on the main keys they are swallowed.
      if (keypad) OnZoomIn();
      return;
    case Qt::Key_Minus:
      if (keypad) OnZoomOut();
      return;
    case Qt::Key_F5:
      // Repaints the loaded picture; the page is not drawn again.
      m_pPageView->viewport()->update();
      return;
    case Qt::Key_Escape:
      // Caught here because QDialog would reject the dialog on Escape.
      return;  // only Close ends the preview
    default:
      QDialog::keyPressEvent(event);
  }
}

void CPreviewDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int w = width(), h = height();
  p.fillRect(rect(), kBackground);
  p.fillRect(QRect(0, h - kBottomBand, w, kBottomBand), QColor(240, 240, 240));
  p.drawImage(18, h - 52, ac::art::Bitmap(486));
  // Taken from the Next button's place, so the label moves along with LayoutButtons.
  const QRect label(m_btnNext->x() - 5 - 200, m_btnNext->y(), 200, 30);
  p.drawImage(label.topLeft(), ac::art::Bitmap(489));
  // Without a page the strip and the empty label plate are still painted.
  if (!m_pPageView || !m_pPageView->Page()) return;
  const auto [left, right] = ac::preview::PageLabels(m_pPageView->Page()->m_PageType, m_pPageView->PageIndex());
  p.setFont(m_font);
  p.setPen(Qt::black);
  p.drawText(QRect(label.left(), label.top(), 100, 30), Qt::AlignCenter | Qt::TextSingleLine, left);
  p.drawText(QRect(label.left() + 100, label.top(), 100, 30), Qt::AlignCenter | Qt::TextSingleLine, right);
}
