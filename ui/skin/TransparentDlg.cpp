/*
 * Runs a caller's dialog as a child widget on a translucent layer over the parent's window.
 * Showing the layer starts a one-shot timer; when it fires, PlaceChild takes the dialog in,
 * centres it and links its finished signal to done, so its result becomes the overlay's. The
 * dialog, its number and its size must be set before the timer fires.
 */
#include "ui/skin/TransparentDlg.h"

#include "platform/Art.h"
#include "platform/Log.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

CTransparentDlg::CTransparentDlg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setAttribute(Qt::WA_TranslucentBackground);
  setModal(true);
}

CTransparentDlg::~CTransparentDlg() {
  // the hosted dialog belongs to the caller: hand it back before our children go
  if (m_pChildDlg && m_pChildDlg->parent() == this) {
    // Detaching keeps the QWidget destructor, which deletes remaining children, from deleting the
    // caller's dialog.
    m_pChildDlg->hide();
    m_pChildDlg->setParent(nullptr);
  }
}

void CTransparentDlg::showEvent(QShowEvent* event) {
  if (QWidget* host = parentWidget() ? parentWidget()->window() : nullptr) setGeometry(host->frameGeometry());
  m_timerStart.start(kStartDelayMs, this);
  QDialog::showEvent(event);
}

void CTransparentDlg::timerEvent(QTimerEvent* event) {
  if (event->timerId() != m_timerStart.timerId()) {
    QDialog::timerEvent(event);
    return;
  }
  m_timerStart.stop();
  if (m_nChildID == 0) return;  // an empty dark layer until it is clicked
  if (!m_pChildDlg) {
    AC_LOG("Create failed(%d)", m_nChildID);
    reject();
    return;
  }
  PlaceChild();
}

void CTransparentDlg::PlaceChild() {
  QDialog* child = m_pChildDlg;
  // setParent hides the widget, so show has to follow it; Qt::Widget makes the dialog a plain
  // child and no window of its own.
  child->setParent(this, Qt::Widget);
  connect(child, &QDialog::finished, this, [this](int result) { done(result); });
  child->resize(m_nChildWidth, m_nChildHeight);
  child->move((width() - m_nChildWidth) / 2, (height() - m_nChildHeight) / 2);
  child->show();
  child->raise();
  const QRect w = child->geometry();
  AC_LOG("rtWindow : %d,%d,%d,%d)", w.left(), w.top(), w.width(), w.height());
  const int right = w.left() + w.width();
  // With an 800 x 600 layer and a 400 x 300 dialog placed at (200,150), right is 600 and the mark
  // spans x 580 to 590 and y 130 to 139.
  m_rtClose = QRect(QPoint(right - 20, w.top() - 20), QPoint(right - 10, w.top() - 11));  // 11 x 10
  update(m_rtClose);
}

void CTransparentDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Source mode writes alpha 204 of 255, or 80 percent, in place of the old pixels; blending would
  // mix it with what is already there.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(rect(), QColor(0, 0, 0, kAlpha));
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (!m_rtClose.isEmpty()) {
    const QImage mark = ac::art::Image(QStringLiteral("IDR_PNG_CLOSE_WHITE"));
    if (!mark.isNull()) {
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.drawImage(m_rtClose, mark);
    }
  }
}

void CTransparentDlg::mousePressEvent(QMouseEvent* event) {
  // A press the hosted dialog left unhandled (on its own background or a
  // label) reaches us through it: that is no click on the layer.
  if (m_pChildDlg && m_pChildDlg->parentWidget() == this && m_pChildDlg->isVisible() &&
      m_pChildDlg->geometry().contains(event->position().toPoint())) {
    event->accept();
    return;
  }
  if (event->button() == Qt::LeftButton) {
    if (m_pChildDlg) m_pChildDlg->hide();
    reject();
    return;
  }
  QDialog::mousePressEvent(event);
}

void CTransparentDlg::done(int result) {
  m_timerStart.stop();
  QDialog::done(result);
}
