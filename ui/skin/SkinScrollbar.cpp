/*
 * Draws a picture scroll bar and turns mouse input into scroll requests to its target; the scroll
 * position stays with the target, and the bar keeps only the thumb's place. A press is sorted into
 * drag, arrow or track: a drag scrolls in the move handler, the others repeat through two chained
 * timers and step on release. Line and page steps end in UpdateThumbPosition, which reads limit
 * and position back. The target is held as a plain pointer, so the bar must not be used after the
 * target is gone.
 */
#include "ui/skin/SkinScrollbar.h"

#include "ui/skin/ScrollThumb.h"
#include "ui/skin/SkinCommon.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

namespace {
// Bitmaps of a bar: the arrow (pointing to the start), the track tile, the thumb.
constexpr unsigned kArrowBitmap = 593;
constexpr unsigned kTrackBitmap = 594;
constexpr unsigned kThumbBitmap = 595;
const QColor kBarColour(76, 85, 118);
constexpr int kFirstDelayMs = 250;
constexpr int kRepeatMs = 50;
}  // namespace

using namespace ac::skin;

CSkinScrollbar::CSkinScrollbar(ISkinScrollTarget* list, bool horizontal, QWidget* parent)
    : QWidget(parent), m_bHorizontal(horizontal), m_pList(list) {
  // Tracking delivers moves with no button held, which mouseMoveEvent needs to hand the focus to
  // the list on hover.
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CSkinScrollbar::OnStartArrow(int along) const { return along >= 0 && along < kArrowLength; }
bool CSkinScrollbar::OnEndArrow(int along) const { return along >= Length() - kArrowLength && along < Length(); }

bool CSkinScrollbar::ThumbShown() const {
  if (!m_pList || m_pList->IsNoScroll() || !m_pList->HasItems()) return false;
  if (m_pList->ScrollLimit(m_bHorizontal) == 0) return false;
  return m_pList->ContentExceeds(m_bHorizontal);
}

void CSkinScrollbar::UpdateThumbPosition() {
  if (!m_pList || !isVisible()) return;
  m_nThumbLeft = ac::skin::ThumbPosition(Length(), m_pList->ScrollLimit(m_bHorizontal), m_pList->ScrollPos(m_bHorizontal));
  update();
}

void CSkinScrollbar::LineStep(bool up) {
  if (m_pList) m_pList->SendScroll(m_bHorizontal, false, up);
  UpdateThumbPosition();
}

void CSkinScrollbar::PageStep(bool up) {
  if (m_pList) m_pList->SendScroll(m_bHorizontal, true, up);
  UpdateThumbPosition();
}

void CSkinScrollbar::StopTimers() {
  m_timerRepeat.stop();
  m_timerDelay.stop();
}

void CSkinScrollbar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  m_ptPress = event->position().toPoint();
  const int along = Along(m_ptPress);
  // The arrows win over a thumb that overlaps them; only a press on the thumb alone starts a drag.
  m_bDragging = along >= m_nThumbLeft && along < m_nThumbLeft + kThumbLength && !OnStartArrow(along) && !OnEndArrow(along);
  m_bEndArrowHeld = OnEndArrow(along);
  m_bStartArrowHeld = OnStartArrow(along);
  // An arrow steps by lines only; the track steps by pages towards the press.
  m_bPagePending = !m_bDragging && !m_bEndArrowHeld && !m_bStartArrowHeld;
  // The direction is fixed here; the repeats and the release reuse it while the thumb moves.
  if (m_bPagePending) m_bPageUp = along <= m_nThumbLeft;
  if (!m_bDragging) m_timerDelay.start(kFirstDelayMs, this);
}

void CSkinScrollbar::timerEvent(QTimerEvent* event) {
  if (event->timerId() == m_timerDelay.timerId()) {
    // QBasicTimer keeps firing until stopped, so the one-shot delay is stopped by hand. The first
    // repeat comes 50 ms later: an arrow held for 420 ms steps at about 300, 350 and 400 ms, and
    // once more on release over it.
    m_timerDelay.stop();
    if (m_bEndArrowHeld || m_bStartArrowHeld || m_bPagePending) m_timerRepeat.start(kRepeatMs, this);
    return;
  }
  if (event->timerId() == m_timerRepeat.timerId()) {
    if (m_bEndArrowHeld) LineStep(false);
    if (m_bStartArrowHeld) LineStep(true);
    if (m_bPagePending) PageStep(m_bPageUp);
    return;
  }
  QWidget::timerEvent(event);
}

void CSkinScrollbar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // A drag leaves the thumb where the pointer put it; this sets it back to the place that matches
  // the scroll position.
  UpdateThumbPosition();
  StopTimers();
  const int along = Along(event->position().toPoint());
  if (OnStartArrow(along)) LineStep(true);
  else if (OnEndArrow(along)) LineStep(false);
  else if (m_bPagePending) PageStep(m_bPageUp);
  m_bPagePending = false;
  m_bStartArrowHeld = m_bEndArrowHeld = m_bDragging = false;
  if (m_pList) m_pList->ScrollWidget()->setFocus();
}

void CSkinScrollbar::mouseMoveEvent(QMouseEvent* event) {
  if (!m_pList || m_pList->IsNoScroll()) return;
  if (!m_bTracking) {
    m_bTracking = true;
    m_pList->ScrollWidget()->setFocus();
  }
  if (!m_bDragging) return;
  const int thumb = Along(event->position().toPoint()) - kThumbGrip;
  const int limit = m_pList->ScrollLimit(m_bHorizontal);
  const int pos = m_pList->ScrollPos(m_bHorizontal);
  // The target is asked on each drag move made at the end of the range. An answer of 1 stops later
  // moves, while this one is still carried out.
  if (pos >= limit && m_pList->OnUserOpenAlbumScroll() == 1) m_bDragging = false;
  const int delta = DragScrollDelta(thumb, Length(), limit, pos);
  if (delta != 0) m_pList->ScrollBy(m_bHorizontal ? delta : 0, m_bHorizontal ? 0 : delta);
  // ScrollBy may already have moved the thumb through the list's signals; the pointer's place
  // overrides that, so the thumb follows the hand until release.
  m_nThumbLeft = ClampThumb(thumb, Length());
  update();
}

void CSkinScrollbar::leaveEvent(QEvent* event) {
  m_bTracking = false;
  QWidget::leaveEvent(event);
}

void CSkinScrollbar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), kBarColour);
  const int length = Length();
  // Pictures are stored for a horizontal bar; a vertical bar turns them.
  QTransform turn;
  if (!m_bHorizontal) turn.rotate(90);
  const QImage arrow = SkinBitmap(kArrowBitmap).transformed(turn);
  // The stored arrow points to the start, which is left. Mirroring turns it right; on a vertical
  // bar 90 degrees clockwise points it up and 270 degrees down.
  const QImage endArrow = m_bHorizontal ? SkinBitmap(kArrowBitmap).mirrored(true, false)
                                        : SkinBitmap(kArrowBitmap).transformed(QTransform().rotate(270));
  const QImage track = SkinBitmap(kTrackBitmap).transformed(turn);
  const QImage thumb = SkinBitmap(kThumbBitmap).transformed(turn);
  auto at = [&](int along) { return m_bHorizontal ? QPoint(along, 0) : QPoint(0, along); };
  const int trackLength = length - 2 * kArrowLength;
  if (!track.isNull() && trackLength > 0) {
    const QRect trackRect = m_bHorizontal ? QRect(kArrowLength, 0, trackLength, kBarThickness)
                                          : QRect(0, kArrowLength, kBarThickness, trackLength);
    p.save();
    // Tiles start at the track's own corner instead of the widget's, so the pattern begins whole
    // next to the start arrow.
    p.setBrushOrigin(trackRect.topLeft());
    p.fillRect(trackRect, QBrush(track));
    p.restore();
  }
  if (!arrow.isNull()) p.drawImage(at(0), arrow);
  if (!endArrow.isNull()) p.drawImage(at(length - kArrowLength), endArrow);
  if (ThumbShown() && !thumb.isNull()) p.drawImage(at(m_nThumbLeft), thumb);
}
