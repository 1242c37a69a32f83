/*
 * Draws the caption bar and turns its buttons and mouse presses into actions on the top-level
 * window. The window's state is the authority: LayoutButtons reads it to place the buttons and
 * choose the maximise faces. It runs after a toggle, on a resize and, through an event filter,
 * when the state is changed from elsewhere.
 */
#include "keepsake/TitleView.h"

#include "services/core/StringTable.h"
#include "ui/skin/SkinButton.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {

CxSkinButton* captionButton(QWidget* parent, int id, const QString& tip) {
  auto* b = new CxSkinButton(parent);
  // The id becomes part of the object name, as in caption1176, by which the button can be found.
  b->setObjectName(QStringLiteral("caption%1").arg(id));
  b->setFixedSize(13, 13);
  // A click on the caption must not take the keyboard from the field in use.
  b->setFocusPolicy(Qt::NoFocus);
  b->setToolTip(tip);
  return b;
}

}  // namespace

CTitleView::CTitleView(QWidget* parent) : QWidget(parent), m_strTitle(LoadFormatString(57344)) {
  setObjectName(QStringLiteral("CTitleView"));
  m_font = QFont(LoadFormatString(102));
  m_font.setPixelSize(11);
  m_font.setBold(true);
  m_btnClose = captionButton(this, 1176, LoadFormatString(63531));
  m_btnMax = captionButton(this, 1175, LoadFormatString(63532));
  m_btnMin = captionButton(this, 1174, LoadFormatString(63533));
  m_btnClose->SetSkin(912, 911, 913, 910, 0, 1, 4);
  m_btnMax->SetSkin(916, 915, 917, 914, 0, 1, 4);
  m_btnMin->SetSkin(920, 919, 921, 918, 0, 1, 4);
  connect(m_btnClose, &QAbstractButton::clicked, this, [this] { window()->close(); });
  connect(m_btnMax, &QAbstractButton::clicked, this, [this] { ToggleMaximise(); });
  connect(m_btnMin, &QAbstractButton::clicked, this, [this] { window()->showMinimized(); });
  // Watches the window this widget stands in at construction; if it is moved to another window
  // later, the filter does not follow.
  if (parent) window()->installEventFilter(this);
}

void CTitleView::ToggleMaximise() {
  QWidget* w = window();
  if (w->isMaximized()) w->showNormal();
  else w->showMaximized();
  LayoutButtons();
}

// Positions count from the right edge: at a width of 800 the buttons stand at 770, 744 and 718,
// each 13 wide with 13 between them. The faces are swapped just when the state differs from
// m_bRestoreLook.
void CTitleView::LayoutButtons() {
  const int right = width();
  m_btnClose->move(right - 30, 3);
  m_btnMax->move(right - 56, 3);
  m_btnMin->move(right - 82, 3);
  const bool maximised = window()->isMaximized();
  if (maximised != m_bRestoreLook) {
    m_bRestoreLook = maximised;
    if (maximised) m_btnMax->SetSkin(924, 923, 925, 922, 0, 1, 4);
    else m_btnMax->SetSkin(916, 915, 917, 914, 0, 1, 4);
  }
}

bool CTitleView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window() && event->type() == QEvent::WindowStateChange) {
    LayoutButtons();
    update();
  }
  // The event is watched, not consumed, so the window still handles it.
  return QWidget::eventFilter(watched, event);
}

void CTitleView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (width() > 0 && height() > 0) LayoutButtons();
}

void CTitleView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  p.fillRect(r, QColor(244, 134, 129));
  p.setFont(m_font);
  p.setPen(Qt::white);
  p.drawText(r.adjusted(15, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, m_strTitle);
  p.setPen(QColor(66, 66, 66));
  p.drawLine(0, 0, r.right(), 0);
  p.drawLine(0, 0, 0, r.bottom());
  p.drawLine(r.right(), 0, r.right(), r.bottom());
}

void CTitleView::mousePressEvent(QMouseEvent* event) {
  // windowHandle() is null until the native window exists. A maximised window is not moved; its
  // press goes to the base class.
  if (event->button() == Qt::LeftButton && window()->windowHandle() && !window()->isMaximized()) {
    window()->windowHandle()->startSystemMove();
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void CTitleView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    ToggleMaximise();
    event->accept();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}
