#pragma once
// CxSkinListCtrl: the base of the program's thumbnail lists. The view's own
// scroll bars are hidden (they keep the range and position); one or two
// CSkinScrollbar siblings stand under and right of the list and follow it.
// The owner leaves 13 pixels free under and right of the list for them.
#include "ui/skin/SkinScrollbar.h"

#include <QBrush>
#include <QListWidget>
#include <QPointer>

class CxSkinListCtrl : public QListWidget, public ISkinScrollTarget {
  Q_OBJECT
public:
  // Bar modes.
  enum { kBarHorizontal = 0, kBarVertical = 1, kBarBoth = 3 };

  explicit CxSkinListCtrl(QWidget* parent = nullptr);
  ~CxSkinListCtrl() override;

  // Creates the bars of a mode that differs from the current one (the list
  // starts in mode 3 without bars) and places them. A list without
  // scrolling gets none.
  void SetSkinScrollBars(int mode);
  int BarMode() const { return m_nBarMode; }
  CSkinScrollbar* HorizontalBar() const { return m_pHScroll.data(); }
  CSkinScrollbar* VerticalBar() const { return m_pVScroll.data(); }

  // A list that never scrolls (as the LVS_NOSCROLL style of a list view).
  void SetNoScroll(bool noScroll);
  bool IsNoScroll() const override { return m_bNoScroll; }

  // Scrolls so that the item with that rectangle (viewport coordinates, as
  // visualItemRect gives) becomes visible; indexes outside the list are ignored.
  void SetScrollFromIndex(int index, const QRect& itemRect);

  // Optional brush behind the items.
  void SetBackgroundBrush(const QBrush& brush);

  // What the bars use of the list: the hidden bar's position and limit, the
  // line and page steps, direct scrolling while a thumb is dragged.
  QWidget* ScrollWidget() override { return this; }
  bool HasItems() const override { return count() > 0; }
  int ScrollPos(bool horizontal) const override;
  int ScrollLimit(bool horizontal) const override;
  void SendScroll(bool horizontal, bool page, bool up) override;
  void ScrollBy(int dx, int dy) override;
  // True when the items do not fit the client area in that direction.
  bool ContentExceeds(bool horizontal) const override;

  // A thumb drag reached the end of the range. A list that fetches more items
  // answers 1 to end the drag; a list that has all its items answers 0.
  int OnUserOpenAlbumScroll() override { return 0; }

  void UpdateThumbs();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void PlaceBars();

  // siblings: the parent may delete them first
  QPointer<CSkinScrollbar> m_pHScroll;
  QPointer<CSkinScrollbar> m_pVScroll;
  int m_nBarMode = kBarBoth;
  QBrush m_brBackground;
  bool m_bNoScroll = false;
};
