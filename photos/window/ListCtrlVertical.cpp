/*
 * Lays ready-made pictures out as a grid and turns a left press on a close mark into
 * stripItemClicked. MakeStripPicture paints the mark into the picture itself, so a hit matches
 * what is seen only while both use the same close mark constants. A press drops nothing here: the
 * pictures change only through SetPictures.
 */
#include "photos/window/ListCtrlVertical.h"

#include "platform/Art.h"
#include "ui/skin/SkinCommon.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr QSize kPicture{112, 100};
// The step is 20 pixels more than the picture each way, which leaves the gaps between neighbours.
constexpr QSize kSpacing{132, 120};
constexpr QSize kCell{112, 120};
// Measured from the picture's top-left corner: 90 + 17 leaves 5 pixels to the right edge of 112.
constexpr int kCloseLeft = 90;
constexpr int kCloseTop = 5;
constexpr int kCloseSize = 17;

}  // namespace

// Without tracking, moves arrive only while a button is held and the hand cursor would not show on
// hover.
CListCtrlVertical::CListCtrlVertical(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

QImage CListCtrlVertical::MakeStripPicture(const QImage& thumbnail, const QRect& thumbPlace, bool used) {
  QImage picture(kPicture, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter p(&picture);
  if (!thumbnail.isNull()) p.drawImage(thumbPlace.isValid() ? thumbPlace : QRect(QPoint(), thumbnail.size()), thumbnail);
  p.setPen(used ? QColor(255, 0, 0) : QColor(0, 0, 0));
  p.drawRect(picture.rect().adjusted(0, 0, -1, -1));
  if (used) {
    p.setFont(ac::skin::UiFont(12, QFont::Bold));
    p.drawText(QRect(3, 3, 90, 16), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Duplication"));
  }
  const QRect close(kCloseLeft, kCloseTop, kCloseSize, kCloseSize);
  // The red square goes first, so a mark remains even when its image is null.
  p.fillRect(close, QColor(220, 40, 40));
  const QImage mark = ac::art::Image(QStringLiteral("IDR_PNG_CLOSE_WHITE"));
  if (!mark.isNull()) p.drawImage(close, mark);
  return picture;
}

void CListCtrlVertical::SetPictures(std::vector<QImage> pictures) {
  m_pictures = std::move(pictures);
  update();
}

QRect CListCtrlVertical::ItemBounds(int index) const {
  // At least one column, as the next line divides by it. A width of 400 gives 3 columns, so index
  // 4 starts at (132, 120).
  const int columns = std::max(1, width() / kSpacing.width());
  return QRect(QPoint((index % columns) * kSpacing.width(), (index / columns) * kSpacing.height()), kSpacing);
}

int CListCtrlVertical::CloseMarkHit(QPoint point) const {
  for (int i = 0; i < Count(); ++i) {
    // The same offsets as in paintEvent; change both together.
    const QPoint origin = ItemBounds(i).topLeft() + QPoint(m_nOffsetX, m_nOffsetY);
    if (QRect(origin + QPoint(kCloseLeft, kCloseTop), QSize(kCloseSize, kCloseSize)).contains(point)) return i;
  }
  return -1;
}

void CListCtrlVertical::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  for (int i = 0; i < Count(); ++i) {
    const QPoint origin = ItemBounds(i).topLeft() + QPoint(m_nOffsetX, m_nOffsetY);
    p.fillRect(QRect(origin, kCell), Qt::white);
    p.drawImage(origin, m_pictures[size_t(i)]);
  }
}

void CListCtrlVertical::mousePressEvent(QMouseEvent* event) {
  const int hit = CloseMarkHit(event->position().toPoint());
  if (event->button() == Qt::LeftButton && hit >= 0) emit stripItemClicked(hit);
  QWidget::mousePressEvent(event);
}

void CListCtrlVertical::mouseMoveEvent(QMouseEvent* event) {
  setCursor(CloseMarkHit(event->position().toPoint()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  QWidget::mouseMoveEvent(event);
}
