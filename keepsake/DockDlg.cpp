/*
 * Draws a small tool palette inside the editor's window and turns its clicks and drags into
 * session tools and positions. The Page and Snap buttons call the owner's callbacks, showing one
 * tool window while hiding the other; the zoom buttons set the session's zoom tool. A press on the
 * grip starts a drag, each move then goes through MoveTo, and the docked edges it stores let
 * KeepDocked hold the palette in place when the editor's size changes.
 */
#include "keepsake/DockDlg.h"

#include "editor/EditSession.h"
#include "editor/Zoom.h"
#include "platform/Art.h"
#include "services/core/StringTable.h"
#include "ui/skin/SkinButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int kWidth = 174;
constexpr int kHeight = 36;

// One base number gives all four pictures: 977 yields 977, 976, 978 and 975, so a button's
// pictures must keep this spacing.
CxSkinButton* MakeButton(QWidget* parent, const char* name, unsigned normal, unsigned tip) {
  auto* b = new CxSkinButton(parent, CxSkinButton::Check);
  b->setObjectName(QString::fromLatin1(name));
  b->SetSkin(normal, normal - 1, normal + 1, normal - 2, 0, 1, 4);
  b->setToolTip(LoadFormatString(tip));
  return b;
}

}  // namespace

CDockDlg::CDockDlg(QWidget* parent, ac::EditSession& session) : QWidget(parent), m_session(session) {
  setObjectName(QStringLiteral("CDockDlg"));
  // Without tracking, move events would come only while a button is held, and the grip's hand
  // cursor would not show on hover.
  setMouseTracking(true);
  resize(kWidth, kHeight);
  m_btnPage = MakeButton(this, "Page", 977, 548);
  m_btnSnap = MakeButton(this, "Snap", 357, 341);
  m_btnZoomIn = MakeButton(this, "ZoomIn", 931, 544);
  m_btnZoomOut = MakeButton(this, "ZoomOut", 935, 545);
  // Starts disabled, the state UpdateDock also puts it back to.
  m_btnZoomOut->setEnabled(false);
  // The Snap tool is hidden and its button unchecked first, so the two tools are not shown
  // together. The button's own check state then decides whether its tool is shown or hidden.
  connect(m_btnPage, &QAbstractButton::clicked, this, [this] {
    m_session.ResetMouseMode();
    if (m_showSnapTool) m_showSnapTool(false);
    m_btnSnap->SetCheck(0);
    if (m_showPageTool) m_showPageTool(m_btnPage->GetCheck() != 0);
  });
  connect(m_btnSnap, &QAbstractButton::clicked, this, [this] {
    m_session.ResetMouseMode();
    if (m_showPageTool) m_showPageTool(false);
    m_btnPage->SetCheck(0);
    if (m_showSnapTool) m_showSnapTool(m_btnSnap->GetCheck() != 0);
  });
  connect(m_btnZoomIn, &QAbstractButton::clicked, this, [this] { OnZoom(true); });
  connect(m_btnZoomOut, &QAbstractButton::clicked, this, [this] { OnZoom(false); });
  RecalcLayout();
}

void CDockDlg::RecalcLayout() {
  if (rect().isEmpty()) return;
  m_btnPage->setGeometry(15, 4, 55, 26);
  m_btnSnap->setGeometry(75, 4, 26, 26);
  m_btnZoomIn->setGeometry(111, 7, 20, 22);
  m_btnZoomOut->setGeometry(136, 7, 20, 22);
}

// The callbacks may be unset, so each is tested. The zoom buttons' check state and the session's
// zoom tool are left alone here.
void CDockDlg::HideTools() {
  if (m_showPageTool) m_showPageTool(false);
  if (m_showSnapTool) m_showSnapTool(false);
  m_btnPage->SetCheck(0);
  m_btnSnap->SetCheck(0);
}

void CDockDlg::OnZoom(bool in) {
  if (!m_session.Editor().EditCartItem()) return;
  HideTools();
  CxSkinButton* self = in ? m_btnZoomIn : m_btnZoomOut;
  CxSkinButton* other = in ? m_btnZoomOut : m_btnZoomIn;
  // A checked button selects tool 8 (in) or 9 (out) and releases the other one; an unchecked
  // button puts the session back to tool 0.
  if (self->GetCheck()) {
    other->SetCheck(0);
    m_session.SetZoomTool(in ? 8 : 9);
  } else {
    m_session.SetZoomTool(0);
  }
}

void CDockDlg::UpdateDock(bool zoomInEnabled) {
  m_btnZoomIn->setEnabled(zoomInEnabled);
  m_btnZoomOut->setEnabled(false);
  m_btnZoomIn->update();
  m_btnZoomOut->update();
}

void CDockDlg::MoveTo(int x, int y) {
  const QWidget* editor = parentWidget();
  if (!editor) return;
  HideTools();
  const QRect c = editor->rect();
  // QRect::right() is one less than left plus width, so the edges are summed here: an 800-pixel
  // editor gives a right edge of 800, not 799.
  const ac::DockPlacement d = ac::ClampDock(RECT{c.left(), c.top(), c.left() + c.width(), c.top() + c.height()}, x, y,
                                            width(), height());
  m_nDockSide = d.side;
  move(d.x, d.y);
  // The page tool opens below the Page button; without 77 pixels of room its
  // button's picture turns upside down (a moment after the move).
  QTimer::singleShot(100, this, [this] {
    // The timer has the palette as its context, so the call is dropped if the palette is destroyed
    // first.
    const QScreen* screen = this->screen();
    if (!screen) return;
    const int bottom = mapToGlobal(QPoint(0, height())).y();
    // With an available bottom of 1023, a palette ending at 950 flips the picture (1027), one
    // ending at 940 does not (1017).
    m_btnPage->m_bUpsideDown = screen->availableGeometry().bottom() < bottom + 77;
    m_btnPage->repaint();
  });
}

void CDockDlg::KeepDocked() {
  const QWidget* editor = parentWidget();
  if (!editor) return;
  const int w = editor->width(), h = editor->height();
  int x = pos().x(), y = pos().y();
  if (m_nDockSide & 1) x = 0;
  if (m_nDockSide & 4) x = w - width();
  if (m_nDockSide & 2) y = 0;
  if (m_nDockSide & 8) y = h - height();
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow: an
  // editor 100 wide gives 100 - 174 = -74, so x becomes 0.
  x = std::clamp(x, 0, std::max(0, w - width()));
  y = std::clamp(y, 0, std::max(0, h - height()));
  move(x, y);
}

void CDockDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(246, 246, 246));
  p.drawImage(5, 3, ac::art::Bitmap(980));
  p.drawImage(m_btnZoomIn->geometry().topLeft() - QPoint(5, 3), ac::art::Bitmap(974));
}

void CDockDlg::mousePressEvent(QMouseEvent* event) {
  HideTools();
  const QPoint pt = event->position().toPoint();
  if (event->button() == Qt::LeftButton && ac::IsDockGrip(pt.x())) {
    m_bDragging = true;
    m_ptGrab = pt;
  }
}

void CDockDlg::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pt = event->position().toPoint();
  setCursor(ac::IsDockGrip(pt.x()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (m_bDragging) {
    // The grab point is in the palette's own coordinates. Grabbed at (4, 10) with the pointer now
    // at (24, 10), a palette at (100, 50) is asked to go to (120, 50).
    const QPoint to = mapToParent(pt - m_ptGrab);
    MoveTo(to.x(), to.y());
  }
}

// Nothing is placed here, as MoveTo has already clamped and docked the palette at each step.
void CDockDlg::mouseReleaseEvent(QMouseEvent*) { m_bDragging = false; }

void CDockDlg::keyPressEvent(QKeyEvent* event) {
  // Enter and Escape never close the palette or press a button.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}
