#include "keepsake/EmptyView.h"

#include "platform/Art.h"

#include <QPainter>

CEmptyView::CEmptyView(QWidget* parent, QString caption) : QWidget(parent), m_strCaption(std::move(caption)) {
  const QImage pattern = ac::art::Bitmap(545);
  m_brush = pattern.isNull() ? QBrush(QColor(105, 104, 109)) : QBrush(pattern);
  setObjectName(m_strCaption.isEmpty() ? QStringLiteral("CEmptyView") : m_strCaption);
}

void CEmptyView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), m_brush);
  if (!m_strCaption.isEmpty()) {
    p.setPen(QColor(200, 200, 205));
    p.drawText(rect(), Qt::AlignCenter, m_strCaption);
  }
}
