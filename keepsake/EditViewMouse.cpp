// The album editor view's mouse: it feeds the left button to the mouse
// editing of editor/MouseEdit and does what that asks (cursors, the hold
// timer, tips, repaints), and it hosts the zoom navigator and the dock
// palette. The snapped place of a dragged object, the guide lines, the grid
// dots and the zoom marquee are drawn here over the page.
#include "editor/Zoom.h"
#include "keepsake/DockDlg.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/ZoomInfoDlg.h"
#include "model/render/PhotoDraw.h"
#include "services/catalog/BookGeometry.h"
#include "ui/dialogs/Cursors.h"
#include "ui/skin/SkinButton.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QTransform>
#include <QWindow>

namespace {

POINT ToPOINT(const QPoint& pt) { return POINT{pt.x(), pt.y()}; }
QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

ac::MouseEventState StateOf(const QMouseEvent* event) {
  ac::MouseEventState s;
  s.leftOnly = event->buttons() == Qt::LeftButton;
  s.shift = event->modifiers() & Qt::ShiftModifier;
  s.alt = event->modifiers() & Qt::AltModifier;
  s.ctrl = event->modifiers() & Qt::ControlModifier;
  return s;
}

}  // namespace

class CKeepsakeEditView::MouseHost : public ac::IMouseHost {
public:
  explicit MouseHost(CKeepsakeEditView* view) : m_pView(view) {}
  void SetCursorRes(int resource) override { SetClassCursorRes(m_pView, resource); }
  void SetCursorShape(Qt::CursorShape shape) override { SetClassCursorStd(m_pView, shape); }
  void SetBusyCursor() override { SetClassCursor(m_pView, LoadAniCursor()); }
  void StartHoldTimer(int ms) override { m_pView->m_pHoldTimer->start(ms); }
  void Repaint() override { m_pView->RepaintDrag(); }
  void RepaintRect(const RECT& rc) override { m_pView->update(ToQRect(rc)); }
  void ShowHitTip(int code, POINT client) override {
    const ac::EditorState& e = m_pView->m_Editor;
    const int kind = e.m_pEditCartItem ? e.m_pEditCartItem->m_PageType : 0;
    const QString text = ac::HitTipText(code, e.m_pEditLayout, kind, e.m_rtFrame.Width());
    if (text.isEmpty()) {
      m_pView->m_nHitTip = code;
      if (!m_pView->m_strHitTip.isEmpty()) QToolTip::hideText();
      m_pView->m_strHitTip.clear();
      return;
    }
    if (code == m_pView->m_nHitTip && text == m_pView->m_strHitTip) return;
    m_pView->m_nHitTip = code;
    m_pView->m_strHitTip = text;
    QToolTip::showText(m_pView->mapToGlobal(QPoint(client.x, client.y)), text, m_pView);
  }
  void HideObjectTools() override {
    m_pView->ShowSnapTool(0);
    m_pView->m_Editor.ShowQRCodeTool(0);
  }
  void ShowQRCodeTool(int show) override { m_pView->m_Editor.ShowQRCodeTool(show); }
  int MeasureText(CTextObj* text, int pageKind, const RECT& limit, RECT* extent) override {
    return m_pView->m_Texts.CalcTextRect(extent, text, pageKind, true, limit);
  }
  bool HitPageGuideClose(POINT client) const override {
    const RECT& g = m_pView->m_rtPageGuide;
    if (!m_pView->m_bShowPageGuide || IsRectEmpty(g)) return false;
    return PtInRect(RECT{g.right - 30, g.top, g.right, g.bottom}, client);
  }
  void ClosePageGuide() override { m_pView->m_bShowPageGuide = 0; }
  void DragMainWindow() override {
    if (QWindow* w = m_pView->window()->windowHandle()) w->startSystemMove();
  }
  int ScreenHeight() const override {
    const QScreen* s = m_pView->screen() ? m_pView->screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 1080;
  }
  void ZoomChanged() override { m_pView->ApplyZoomUi(); }
  // An object dragged out of its page (KeepsakeEditPages.cpp); the panels follow the selection.
  bool TrackDragOut(POINT client, bool ctrl) override { return m_pView->TrackDragOut(QPoint(client.x, client.y), ctrl); }
  bool DropObject(POINT client, bool ctrl, POINT offset) override {
    return m_pView->DropObject(QPoint(client.x, client.y), ctrl, QPoint(offset.x, offset.y));
  }
  void UpdateFramePanel() override { m_pView->m_pSession->UpdateFramePanel(); }
  // A picture left its frame by the close box: the selection panel's badges follow.
  void UpdateUseCount() override {
    if (m_pView->m_pPanels) m_pView->m_pPanels->RecountUseCounts();
  }
  void ShowBackgroundPanel(bool leftHalf) override {
    if (m_pView->m_pPanels) m_pView->m_pPanels->ShowBackgroundPanel(leftHalf);
  }
  // The text panel and the in-place text editor.
  void ShowTextEditPanel(int show, int title) override { m_pView->m_pSession->ShowTextEditPanel(show, title != 0); }
  bool IsTextEditorShown() const override { return m_pView->IsTextEditorVisible(); }
  void EndTextEditor() override { m_pView->EndTextEdit(); }
  void OpenTextEditor(CTextObj* text, bool title) override { m_pView->ShowTextEditor(text, title); }
  void OpenNewTextEditor(const RECT& client) override { m_pView->OpenNewTextEditor(client); }
  // A click released on an empty frame opens the photo picker for it.
  void PhotoSelect(CImageObj* frame) override { m_pView->m_pSession->Placer().PhotoSelect(frame, nullptr); }

private:
  CKeepsakeEditView* m_pView;
};

std::shared_ptr<CKeepsakeEditView::MouseHost> CKeepsakeEditView::NewMouseHost(CKeepsakeEditView* view) {
  return std::make_shared<MouseHost>(view);
}

ac::IMouseHost& CKeepsakeEditView::MouseHostOf(const std::shared_ptr<MouseHost>& host) { return *host; }

void CKeepsakeEditView::InitMouse() {
  setMouseTracking(true);
  m_pHoldTimer = new QTimer(this);
  m_pHoldTimer->setSingleShot(true);
  connect(m_pHoldTimer, &QTimer::timeout, this, [this] { m_pSession->Mouse().OnHoldTimer(); });
  m_pDock = new CDockDlg(this, *m_pSession);
  m_pZoomInfo = new CZoomInfoDlg(
      this, [this] { ResetZoom(); }, [this](int dx, int dy, const RECT& image) { ScrollByZoomInfo(dx, dy, image); });
  m_pDock->show();
  PlaceToolWindows();
}

void CKeepsakeEditView::PlaceToolWindows() {
  if (m_pDock) {
    m_pDock->KeepDocked();
    // Back at the fit zoom (a page switch, a new size): nothing to zoom out.
    if (m_Editor.m_fZoom == m_Editor.m_fZoomFit) {
      m_pDock->m_btnZoomOut->SetCheck(0);
      m_pDock->m_btnZoomOut->setEnabled(false);
      if (m_Editor.m_nMouseMode != ac::kMouseZoomIn) m_pDock->m_btnZoomIn->SetCheck(0);
    }
  }
  if (m_pZoomInfo) {
    const bool zoomed = m_Editor.m_pEditCartItem && m_Editor.m_fZoom != m_Editor.m_fZoomFit;
    if (zoomed && !m_pZoomInfo->isVisible()) m_pZoomInfo->PlaceAtCorner();
    m_pZoomInfo->setVisible(zoomed);
    if (zoomed) UpdateZoomInfo();
  }
}

void CKeepsakeEditView::ApplyZoomUi() {
  const ac::ZoomUi& ui = m_pSession->Mouse().m_ZoomUi;
  if (m_pDock) {
    m_pDock->m_btnZoomIn->setEnabled(ui.zoomInEnabled);
    m_pDock->m_btnZoomOut->setEnabled(ui.zoomOutEnabled);
    if (!ui.zoomInChecked) m_pDock->m_btnZoomIn->SetCheck(0);
    if (!ui.zoomOutChecked) m_pDock->m_btnZoomOut->SetCheck(0);
  }
  PlaceControls();  // the navigator, and the page buttons that follow it
  update();
}

// A move repaints where the dragged object and the guide lines were and are
// now; everything else of the view stays as it is on screen.
void CKeepsakeEditView::RepaintDrag() {
  CImageObj* obj = m_Editor.m_pEditLayout;
  CCartItem* page = m_Editor.m_pEditCartItem;
  if (m_Editor.m_nMouseMode != ac::kMouseMove || !obj || !page || m_DragBuffer.isNull()) {
    m_DragRegion = QRegion();
    m_DragLines = QRegion();
    update();
    return;
  }
  const RECT& f = m_Editor.m_rtFrame;
  const float z = m_Editor.m_fZoom;
  // The object's turned outline, with room for its snapped place and handles.
  const RECT& r = obj->m_rtLayout;
  const QPointF c((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
  QTransform turn;
  turn.translate(c.x(), c.y());
  turn.rotate(obj->m_fAngle);
  turn.translate(-c.x(), -c.y());
  // The picture may show beyond the frame (the translucent whole picture).
  const RECT& pic = obj->m_rtImage;
  const QRectF pageBox =
      turn.mapRect(QRectF(r.left, r.top, r.Width(), r.Height()).united(QRectF(pic.left, pic.top, pic.Width(), pic.Height())));
  const int margin = int(float(page->m_SnapContext.m_nSnapReach) * z) + 24;
  QRegion now(QRect(f.left + int(pageBox.left() * z), f.top + int(pageBox.top() * z), int(pageBox.width() * z) + 1,
                    int(pageBox.height() * z) + 1)
                  .adjusted(-margin, -margin, margin, margin));
  // Guide lines only where they appear or go; lines that stay are redrawn
  // where the object passes over them.
  const int w = int(float(f.Width()) * z), h = int(float(f.Height()) * z);
  QRegion lines;
  for (const QLine& line : ac::SnapGuideLines(page->m_SnapContext, w, h, z))
    lines += QRect(QPoint(f.left, f.top) + line.p1(), QPoint(f.left, f.top) + line.p2()).normalized().adjusted(-2, -2, 2, 2);
  QRegion dirty = now + m_DragRegion;
  if (lines != m_DragLines) dirty += lines + m_DragLines;
  update(dirty);
  m_DragRegion = now;
  m_DragLines = lines;
}

// ---- mouse events ----------------------------------------------------------------------

void CKeepsakeEditView::mousePressEvent(QMouseEvent* event) {
  if (DropWhileBusy(event)) return;
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  m_pSession->Mouse().LButtonDown(ToPOINT(event->position().toPoint()), StateOf(event));
}

void CKeepsakeEditView::mouseMoveEvent(QMouseEvent* event) {
  if (DropWhileBusy(event)) return;
  m_pSession->Mouse().MouseMove(ToPOINT(event->position().toPoint()), StateOf(event));
}

void CKeepsakeEditView::mouseReleaseEvent(QMouseEvent* event) {
  if (DropWhileBusy(event)) return;
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  ac::MouseEventState state = StateOf(event);
  state.leftOnly = true;  // the button being released
  m_pSession->Mouse().LButtonUp(ToPOINT(event->position().toPoint()), state);
}

void CKeepsakeEditView::leaveEvent(QEvent* event) {
  m_pSession->Mouse().MouseLeave();
  QWidget::leaveEvent(event);
}

// ---- zoom ------------------------------------------------------------------------------

void CKeepsakeEditView::ResetZoom() {
  m_pSession->Mouse().ResetZoom();
  if (m_pDock) m_pDock->UpdateDock(m_pSession->Mouse().m_ZoomUi.zoomInEnabled);
  PlaceControls();
  update();
}

void CKeepsakeEditView::ScrollByZoomInfo(int dx, int dy, const RECT& image) {
  RECT& f = m_Editor.m_rtFrame;
  const auto to = ac::ScrollByNavigator(f, m_Editor.m_fZoom, size(), dx, dy, image.top, image.bottom);
  if (!to) return;
  f = RECT{to->x, to->y, to->x + f.Width(), to->y + f.Height()};
  PlaceControls();
  repaint();
}

void CKeepsakeEditView::UpdateZoomInfo() {
  if (!m_pZoomInfo || !m_pZoomInfo->isVisible()) return;
  CCartItem* page = m_Editor.m_pEditCartItem;
  const int at = m_Editor.ThumbIndexOf(page);
  const std::vector<QImage>& thumbs = m_pSession->Thumbnails();
  if (at >= 0 && std::size_t(at) < thumbs.size() && !thumbs[std::size_t(at)].isNull())
    m_pZoomInfo->SetThumbnail(thumbs[std::size_t(at)]);
  const RECT& f = m_Editor.m_rtFrame;
  const float z = m_Editor.m_fZoom;
  m_pZoomInfo->SetZoomInfo(RECT{0, 0, width(), height()},
                           RECT{f.left, f.top, f.left + int(float(f.Width()) * z), f.top + int(float(f.Height()) * z)});
  m_pZoomInfo->repaint();
}

// ---- drawing of the drag -----------------------------------------------------------------

void CKeepsakeEditView::PaintSnapped(CCartItem* page, const std::function<void()>& draw) {
  const int mode = m_Editor.m_nMouseMode;
  const std::uint32_t snapMode = m_pSession->Mouse().m_Snap.dwSnapMode;
  CObjControl* dragged = (page && snapMode && (mode == ac::kMouseMove || mode == ac::kMouseResize ||
                                               mode == ac::kMouseTextMove))
                             ? ac::SnapDragObject(page->m_SnapContext)
                             : nullptr;
  if (!dragged) return draw();
  // The object is drawn where it will snap to, then put back.
  const RECT layout = dragged->m_rtLayout, image = dragged->m_rtImage, text = dragged->m_rtText;
  const POINT origin = m_pSession->Mouse().GridOrigin();
  ac::SnapObject(page->m_SnapContext, dragged, mode != ac::kMouseResize, snapMode, origin.x, origin.y);
  draw();
  dragged->m_rtLayout = layout;
  dragged->m_rtImage = image;
  dragged->m_rtText = text;
}

void CKeepsakeEditView::DrawEditOverlay(QPainter& p, CCartItem* page) {
  if (!page) return;
  const ac::MouseEdit& mouse = m_pSession->Mouse();
  const RECT& f = m_Editor.m_rtFrame;
  const float z = m_Editor.m_fZoom;
  const int w = int(float(f.Width()) * z), h = int(float(f.Height()) * z);
  const ac::SnapSettings& snap = mouse.m_Snap;
  p.save();
  p.translate(f.left, f.top);
  if (snap.bGrid && snap.nSnapValue > 0) {
    RECT bleed;
    GetBleedRect(m_Editor.BookType(), page->m_PageType, m_Editor.CoverType(), 1.0f, &bleed);
    p.setPen(ToQColor(ac::kGridDotColour));
    const auto dots = ac::GridDots(f.Width(), f.Height(), z, snap.nSnapValue, bleed);
    p.drawPoints(dots.data(), int(dots.size()));
  }
  // The buffer of a drag holds neither the guide lines nor the marquee.
  if (m_nDrawSelectMode == 4) {
    p.restore();
    return;
  }
  if (snap.dwSnapMode & ac::kSnapEdges) {
    p.setPen(QPen(ToQColor(ac::kGuideLineColour), 1));
    for (const QLine& line : ac::SnapGuideLines(page->m_SnapContext, w, h, z)) p.drawLine(line);
  }
  p.restore();
  if (!IsRectEmpty(mouse.m_rtTrack)) {
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(ToQRect(mouse.m_rtTrack));
  }
}

bool CKeepsakeEditView::PaintDragFrame(QPainter& p) {
  CCartItem* page = m_Editor.m_pEditCartItem;
  CImageObj* obj = m_Editor.m_pEditLayout;
  const bool leather = page && page->m_PageType == PAGETYPE_FRONT_COVER && m_Editor.CoverType() == ac::kCoverLeather;
  if (m_Editor.m_nMouseMode != ac::kMouseMove || !page || !obj || !m_Editor.m_pDefaultParam || leather) {
    if (!m_DragBuffer.isNull()) m_DragBuffer = QImage();
    m_DragKey = DragKey{};
    return false;
  }
  const DragKey key{page, obj, m_Editor.m_rtFrame, m_Editor.m_fZoom, size()};
  if (m_DragBuffer.isNull() || !(key == m_DragKey)) {
    // Opaque, so that each frame copies it as it is.
    m_nDrawSelectMode = 4;
    m_DragBuffer = RenderView().convertToFormat(QImage::Format_RGB32);
    m_nDrawSelectMode = 0;
    m_DragKey = key;
  }
  p.drawImage(0, 0, m_DragBuffer);
  const RECT& f = m_Editor.m_rtFrame;
  const float z = m_Editor.m_fZoom;
  const int W = f.Width(), H = f.Height();
  PaintSnapped(page, [&] {
    p.save();
    p.setClipRect(QRect(f.left, f.top, int(float(W) * z), int(float(H) * z)));
    p.translate(f.left, f.top);
    p.scale(z, z);
    const bool photo = obj->m_dwImageType & (IMAGETYPE_PHOTO | IMAGETYPE_SERVER);
    // The translucent whole picture is made once for the drag, not at every
    // step (a change of the picture drops it, and the next step makes it again).
    if (photo && !obj->m_pbmAlpha && !(obj->m_rtImage == obj->m_rtLayout)) CreateAlphaImageObj(*obj);
    if (photo) DrawAlphaImageObj(*obj, &p);
    DrawImageObj(*obj, &p, 0, DRAW_EDIT, page->m_PageType, W, H, &m_Editor, photo);
    p.restore();
    DrawSelectionOverlay(p, page);
  });
  DrawEditOverlay(p, page);
  return true;
}
