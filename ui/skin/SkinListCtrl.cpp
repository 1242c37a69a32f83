/*
 * Keeps a list scrolling through its own hidden scroll bars while picture bars beside it show and
 * drive the position. A picture bar calls SendScroll or ScrollBy, the hidden bar changes, and its
 * signals run UpdateThumbs, which makes the picture bars read ScrollPos and ScrollLimit again. An
 * event filter on the list itself moves, shows and hides the picture bars along with it. The bar
 * mode decides which bars exist and also which directions SendScroll lets through.
 */
#include "ui/skin/SkinListCtrl.h"

#include "platform/Log.h"
#include "ui/skin/ScrollThumb.h"
#include "ui/skin/SkinScrollbar.h"

#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

CxSkinListCtrl::CxSkinListCtrl(QWidget* parent) : QListWidget(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Pixel mode makes the hidden bars count in pixels, which ScrollBy and SetScrollFromIndex rely
  // on when they add pixel distances to the values.
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setFrameShape(QFrame::NoFrame);
  installEventFilter(this);
  for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
    connect(bar, &QScrollBar::valueChanged, this, &CxSkinListCtrl::UpdateThumbs);
    connect(bar, &QScrollBar::rangeChanged, this, &CxSkinListCtrl::UpdateThumbs);
  }
}

CxSkinListCtrl::~CxSkinListCtrl() {
  // Each bar holds a plain pointer to this list, so the bars have to go first. A bar that the
  // parent already deleted reads as null here, and deleting null does nothing.
  delete m_pHScroll.data();
  delete m_pVScroll.data();
}

void CxSkinListCtrl::SetNoScroll(bool noScroll) {
  m_bNoScroll = noScroll;
  if (noScroll) {
    delete m_pHScroll.data();
    delete m_pVScroll.data();
  }
}

void CxSkinListCtrl::SetSkinScrollBars(int mode) {
  if (m_bNoScroll || mode == m_nBarMode) return;
  m_nBarMode = mode;
  delete m_pHScroll.data();
  delete m_pVScroll.data();
  if (!parentWidget()) {
    AC_LOG("a skinned list without a parent has no room for its bars");
    return;
  }
  if (mode == kBarHorizontal || mode == kBarBoth) m_pHScroll = new CSkinScrollbar(this, true, parentWidget());
  if (mode == kBarVertical || mode == kBarBoth) m_pVScroll = new CSkinScrollbar(this, false, parentWidget());
  // Visibility is set before PlaceBars because UpdateThumbPosition skips a hidden bar.
  for (CSkinScrollbar* bar : {m_pHScroll.data(), m_pVScroll.data()})
    if (bar) bar->setVisible(isVisible());
  PlaceBars();
}

void CxSkinListCtrl::PlaceBars() {
  if (m_bNoScroll) return;
  const QRect r = geometry();  // in the parent's coordinates
  if (m_pHScroll) {
    // QRect::bottom() is the last row inside the list, so one more is the first row below it: a
    // list at y 10 with height 200 has bottom 209, and the bar starts at 210.
    m_pHScroll->setGeometry(r.left(), r.bottom() + 1, r.width(), ac::skin::kBarThickness);
    m_pHScroll->UpdateThumbPosition();
  }
  if (m_pVScroll) {
    m_pVScroll->setGeometry(r.right() + 1, r.top(), ac::skin::kBarThickness, r.height());
    m_pVScroll->UpdateThumbPosition();
  }
}

void CxSkinListCtrl::UpdateThumbs() {
  if (m_bNoScroll) return;
  if (m_pHScroll) m_pHScroll->UpdateThumbPosition();
  if (m_pVScroll) m_pVScroll->UpdateThumbPosition();
}

bool CxSkinListCtrl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == this) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize: PlaceBars(); break;
      case QEvent::Show:
      case QEvent::Hide:
        for (CSkinScrollbar* bar : {m_pHScroll.data(), m_pVScroll.data()})
          if (bar) bar->setVisible(event->type() == QEvent::Show);
        PlaceBars();
        break;
      default: break;
    }
  }
  return QListWidget::eventFilter(watched, event);
}

void CxSkinListCtrl::SetBackgroundBrush(const QBrush& brush) {
  m_brBackground = brush;
  QPalette pal = viewport()->palette();
  pal.setBrush(QPalette::Base, brush);
  viewport()->setPalette(pal);
  viewport()->setAutoFillBackground(true);
}

int CxSkinListCtrl::ScrollPos(bool horizontal) const {
  return (horizontal ? horizontalScrollBar() : verticalScrollBar())->value();
}

int CxSkinListCtrl::ScrollLimit(bool horizontal) const {
  return (horizontal ? horizontalScrollBar() : verticalScrollBar())->maximum();
}

void CxSkinListCtrl::SendScroll(bool horizontal, bool page, bool up) {
  // A horizontal step reaches the view only in modes 0 and 3, a vertical one in 1 and 3.
  if (horizontal && m_nBarMode == kBarVertical) return;
  if (!horizontal && m_nBarMode == kBarHorizontal) return;
  QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
  using A = QAbstractSlider::SliderAction;
  bar->triggerAction(page ? (up ? A::SliderPageStepSub : A::SliderPageStepAdd)
                          : (up ? A::SliderSingleStepSub : A::SliderSingleStepAdd));
}

void CxSkinListCtrl::ScrollBy(int dx, int dy) {
  if (dx) horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx);
  if (dy) verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
}

// Judges by the first and last item only. Their rectangles already include the scroll offset, so a
// negative start means that content is scrolled off before the view. An empty list does not
// exceed.
bool CxSkinListCtrl::ContentExceeds(bool horizontal) const {
  if (count() == 0) return false;
  const QRect first = visualItemRect(item(0));
  const QRect last = visualItemRect(item(count() - 1));
  const QRect client = viewport()->rect();
  if (horizontal)
    return first.left() < 0 || first.left() >= first.width() || last.right() + 1 >= client.width();
  return first.top() < 0 || first.top() >= first.height() || last.bottom() + 1 >= client.height();
}

void CxSkinListCtrl::SetScrollFromIndex(int index, const QRect& r) {
  if (index < 0 || index >= count()) return;
  const QRect c = viewport()->rect();
  int dx = 0, dy = 0;
  if (m_nBarMode == kBarVertical) {
    const int pos = ScrollPos(false);
    const int labelHeight = fontMetrics().height();
    // The first item goes back to position 0. For the others the label line counts too: in a
    // 300-pixel view with 12-pixel text, an item whose bottom is 310 gives 310 + 1 + 12 - 300 = 23
    // pixels down.
    if (index == 0) dy = -pos;
    else if (r.bottom() + 1 + labelHeight > c.height()) dy = r.bottom() + 1 + labelHeight - c.height();
    else if (r.top() < 0) dy = r.top();
  } else {
    // item rectangles are in viewport coordinates, where the scroll offset is already applied
    if (r.right() + 1 > c.width()) dx = r.right() + 1 - c.width();
    else if (r.left() < 0) dx = r.left();
  }
  AC_LOG("szScroll(%d,%d)", dx, dy);
  if (dx || dy) ScrollBy(dx, dy);
}

void CxSkinListCtrl::wheelEvent(QWheelEvent* event) {
  if (m_bNoScroll) {
    QListWidget::wheelEvent(event);
    return;
  }
  // Vertical motion wins; sideways motion counts only without it. A nonzero delta makes one line
  // step whatever its size, and a list with no picture bar sends the step straight to its hidden
  // one.
  const int delta = event->angleDelta().y() ? event->angleDelta().y() : event->angleDelta().x();
  CSkinScrollbar* bar = m_nBarMode == kBarHorizontal ? m_pHScroll : m_pVScroll;
  if (delta != 0) {
    if (bar) bar->LineStep(delta > 0);
    else SendScroll(m_nBarMode == kBarHorizontal, false, delta > 0);
  }
  event->accept();
}

void CxSkinListCtrl::keyPressEvent(QKeyEvent* event) {
  QListWidget::keyPressEvent(event);
  UpdateThumbs();
}
