/*
 * Draws the navigator into an off-screen image, blends that onto the editor, and turns mouse input
 * into a reset, a scroll or a move of the window. SetZoomInfo works out the picture and visible
 * rectangles from the thumbnail's size at that moment, so a new thumbnail has to be set before it.
 * A press chooses the action, moves carry it on and a release ends it.
 */
#include "keepsake/ZoomInfoDlg.h"

#include "editor/Zoom.h"
#include "services/core/StringTable.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kSide = 130;
constexpr double kOpacity = 204.0 / 255.0;
// Passes width and height, since QRect's own right and bottom are inclusive while RECT's are not.
QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

}  // namespace

CZoomInfoDlg::CZoomInfoDlg(QWidget* parent, std::function<void()> resetZoom,
                           std::function<void(int dx, int dy, const RECT& image)> scroll)
    : QWidget(parent), m_resetZoom(std::move(resetZoom)), m_scroll(std::move(scroll)) {
  setObjectName(QStringLiteral("CZoomInfoDlg"));
  setMouseTracking(true);
  resize(kSide, kSide);
  m_rtView = ac::NavigatorViewRect(kSide, kSide);
  // An explicit hide keeps this child from appearing along with its parent.
  hide();
}

void CZoomInfoDlg::PlaceAtCorner() {
  if (!parentWidget()) return;
  // With the side of 130 this leaves 10 pixels free at the right: a parent 1000 wide gives x 860
  // and a right edge at 990.
  move(parentWidget()->width() - 140, 40);
}

void CZoomInfoDlg::resizeEvent(QResizeEvent*) {
  if (width() > 0 && height() > 0) m_rtView = ac::NavigatorViewRect(width(), height());
}

void CZoomInfoDlg::SetZoomInfo(const RECT& client, const RECT& page) {
  const ac::NavigatorPicture pic = ac::NavigatorGeometry(client, page, m_Thumb.size(), m_rtView);
  m_rtImage = pic.image;
  m_rtVisible = pic.visible;
  update();
}

void CZoomInfoDlg::paintEvent(QPaintEvent*) {
  QImage buffer(size(), QImage::Format_ARGB32_Premultiplied);
  buffer.fill(Qt::transparent);
  {
    QPainter p(&buffer);
    if (!IsRectEmpty(m_rtView)) {
      p.fillRect(rect(), ToQColor(0x969696));
      QPainterPath frame;
      frame.addRect(rect());
      QPainterPath hole;
      hole.addRect(ToQRect(m_rtView));
      p.fillPath(frame.subtracted(hole), ToQColor(0xF0F0F0));
      p.setPen(ToQColor(0xB4B4B4));
      // A one-pixel outline reaches one pixel past the rectangle's size, so it is shrunk to keep
      // the right and bottom lines inside.
      p.drawRect(rect().adjusted(0, 0, -1, -1));
      p.drawRect(ToQRect(m_rtView).adjusted(0, 0, -1, -1));
    }
    QFont font(QStringLiteral("MS UI Gothic"));
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(palette().color(QPalette::WindowText));
    const QRect strip(5, 2, width() - 10, m_rtView.top - 4);
    p.drawText(strip, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, LoadFormatString(466));
    p.drawText(strip, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral("X"));
    if (!m_Thumb.isNull() && !IsRectEmpty(m_rtImage)) p.drawImage(ToQRect(m_rtImage), m_Thumb);
    p.setPen(ToQColor(0x0000FF));
    p.drawRect(ToQRect(m_rtVisible).adjusted(0, 0, -1, -1));
  }
  // Slightly transparent over the editor.
  QPainter out(this);
  out.setOpacity(kOpacity);
  out.drawImage(0, 0, buffer);
}

void CZoomInfoDlg::mousePressEvent(QMouseEvent* event) {
  const POINT pt{event->position().toPoint().x(), event->position().toPoint().y()};
  if (event->button() != Qt::LeftButton) return;
  // The close box is tested first, and its return leaves both drag flags unset.
  if (PtInRect(ac::NavigatorCloseBox(width()), pt)) {
    if (m_resetZoom) m_resetZoom();
    hide();
    return;
  }
  if (PtInRect(m_rtView, pt)) {
    m_ptLast = QPoint(pt.x, pt.y);
    m_bScrolling = true;
    return;
  }
  m_bMoving = true;
  m_ptGrab = event->position().toPoint();
}

void CZoomInfoDlg::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pt = event->position().toPoint();
  setCursor(PtInRect(ac::NavigatorCloseBox(width()), POINT{pt.x(), pt.y()}) ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (m_bScrolling && m_scroll) {
    // The step is last minus current, so dragging 3 pixels right passes dx -3. Updating m_ptLast
    // afterwards makes each call carry only the new movement.
    m_scroll(m_ptLast.x() - pt.x(), m_ptLast.y() - pt.y(), m_rtImage);
    m_ptLast = pt;
  } else if (m_bMoving && parentWidget()) {
    // The grab point is relative to the navigator, which moves along, so it stays valid: grabbed
    // at (20, 10) with the mouse now at (25, 12), the window shifts by (5, 2).
    QPoint to = mapToParent(pt - m_ptGrab);
    // The inner max keeps the upper limit from falling below 0, which std::clamp does not allow;
    // in a parent narrower than the navigator x stays 0.
    to.setX(std::clamp(to.x(), 0, std::max(0, parentWidget()->width() - width())));
    to.setY(std::clamp(to.y(), 0, std::max(0, parentWidget()->height() - height())));
    move(to);
  }
}

void CZoomInfoDlg::mouseReleaseEvent(QMouseEvent*) {
  m_bScrolling = false;
  m_bMoving = false;
}
