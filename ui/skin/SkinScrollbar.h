#pragma once
// CSkinScrollbar: the 13-pixel picture scroll bar that stands beside a
// skinned list as its sibling and drives the list's hidden scroll bar.
//
// A press on an arrow steps one line on release; held, it repeats line steps
// after 250 ms every 50 ms. A press on the track steps one page towards the
// press on release; held, it repeats page steps the same way. Dragging the
// thumb scrolls the list directly; a drag that reaches the end of the range
// asks the list for more (OnUserOpenAlbumScroll).
#include <QBasicTimer>
#include <QPoint>
#include <QWidget>

// What a bar drives: a list that keeps its scroll range and position in its
// own hidden scroll bars (the skinned thumbnail lists, the photo list).
class ISkinScrollTarget {
public:
  virtual ~ISkinScrollTarget() = default;
  virtual QWidget* ScrollWidget() = 0;
  virtual bool IsNoScroll() const = 0;
  virtual bool HasItems() const = 0;
  virtual int ScrollPos(bool horizontal) const = 0;
  virtual int ScrollLimit(bool horizontal) const = 0;
  // One line or page step of the hidden bar.
  virtual void SendScroll(bool horizontal, bool page, bool up) = 0;
  virtual void ScrollBy(int dx, int dy) = 0;
  // True when the items do not fit the client area in that direction.
  virtual bool ContentExceeds(bool horizontal) const = 0;
  // A thumb drag reached the end of the range: 1 ends the drag (more items are fetched).
  virtual int OnUserOpenAlbumScroll() = 0;
};

class CSkinScrollbar : public QWidget {
  Q_OBJECT
public:
  CSkinScrollbar(ISkinScrollTarget* list, bool horizontal, QWidget* parent);

  bool IsHorizontal() const { return m_bHorizontal; }
  int ThumbPosition() const { return m_nThumbLeft; }
  // Shows the thumb only when the list can scroll in this direction.
  bool ThumbShown() const;
  // Puts the thumb where the list's scroll position says and repaints.
  void UpdateThumbPosition();

  // One line or page step of the list, followed by a thumb update.
  void LineStep(bool up);
  void PageStep(bool up);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

private:
  int Along(const QPoint& p) const { return m_bHorizontal ? p.x() : p.y(); }
  int Length() const { return m_bHorizontal ? width() : height(); }
  bool OnStartArrow(int along) const;
  bool OnEndArrow(int along) const;
  void StopTimers();

  bool m_bEndArrowHeld = false;
  bool m_bStartArrowHeld = false;
  bool m_bDragging = false;
  bool m_bPageUp = true;
  bool m_bPagePending = false;
  int m_nThumbLeft = 14;
  QPoint m_ptPress;
  bool m_bHorizontal = true;
  ISkinScrollTarget* m_pList = nullptr;
  bool m_bTracking = false;
  QBasicTimer m_timerRepeat;  // every 50 ms while held
  QBasicTimer m_timerDelay;   // 250 ms before the repeat starts
};
