/*
 * Paints a panel with a tiled picture or, when that picture is missing, a plain colour, and styles
 * its direct children. The constructor prepares the brushes and the font once; paintEvent calls
 * the virtual OnDraw, and event passes each child widget to StyleChild when Qt reports it
 * polished.
 */
#include "ui/skin/SkinView.h"

#include "ui/skin/SkinCommon.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QChildEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

const QColor& CxSkinView::ControlColour() {
  static const QColor colour(242, 242, 242);
  return colour;
}

CxSkinView::CxSkinView(QWidget* parent, unsigned backgroundBitmap)
    : QWidget(parent), m_brControl(ControlColour()), m_nBkBitmapId(backgroundBitmap) {
  const QImage pattern = ac::skin::SkinBitmap(m_nBkBitmapId);
  if (!pattern.isNull()) m_brPattern = QBrush(pattern);
  m_fntControl = ac::skin::UiFont(12);
  setFont(m_fntControl);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QBrush CxSkinView::BackgroundBrush() const {
  if (m_brPattern.style() != Qt::NoBrush) return m_brPattern;
  if (m_brControl.style() != Qt::NoBrush) return m_brControl;
  return QBrush(QColor(105, 104, 109));
}

void CxSkinView::OnDraw(QPainter& painter) { painter.fillRect(rect(), BackgroundBrush()); }

void CxSkinView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  OnDraw(painter);
}

void CxSkinView::StyleChild(QWidget* child) {
  child->setFont(m_fntControl);
  // edit fields keep their own (white) background
  if (qobject_cast<QLineEdit*>(child) || qobject_cast<QTextEdit*>(child) || qobject_cast<QPlainTextEdit*>(child) ||
      qobject_cast<QAbstractSpinBox*>(child))
    return;
  if (qobject_cast<QLabel*>(child) || qobject_cast<QCheckBox*>(child) || qobject_cast<QRadioButton*>(child)) {
    QPalette pal = child->palette();
    pal.setColor(QPalette::Window, ControlColour());
    child->setPalette(pal);
    // The palette colour shows only if the child fills its own background; otherwise the panel's
    // pattern would show through.
    child->setAutoFillBackground(true);
  }
}

bool CxSkinView::event(QEvent* e) {
  // ChildPolished comes after the child is constructed, so the casts in StyleChild see its real
  // class; at ChildAdded it may still be a bare QWidget.
  if (e->type() == QEvent::ChildPolished) {
    if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child())) StyleChild(w);
  }
  return QWidget::event(e);
}
