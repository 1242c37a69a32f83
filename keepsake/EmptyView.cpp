/*
 * Fills its area with a tiled picture, or, given a caption, draws a framed box with that text.
 */
#include "keepsake/EmptyView.h"

#include "platform/Art.h"

#include <QPainter>

CEmptyView::CEmptyView(QWidget* parent, QString caption) : QWidget(parent), m_strCaption(std::move(caption)) {
  const QImage pattern = ac::art::Bitmap(545);
  // Plain grey replaces a bitmap that fails to load.
  m_brush = pattern.isNull() ? QBrush(QColor(105, 104, 109)) : QBrush(pattern);
  setObjectName(m_strCaption.isEmpty() ? QStringLiteral("CEmptyView") : m_strCaption);
}

void CEmptyView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (m_strCaption.isEmpty()) {
    p.fillRect(rect(), m_brush);
    return;
  }
  // A window not built yet: its place, framed, with its name.
  p.fillRect(rect(), QColor(236, 236, 238));
  p.setPen(QColor(66, 66, 66));
  // A one-pixel outline reaches one past the rectangle's size, so a width of 100 is drawn as 99.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  p.setPen(QColor(120, 120, 128));
  p.drawText(rect(), Qt::AlignCenter, m_strCaption);
}
