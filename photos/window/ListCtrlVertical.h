#pragma once
// The strip of the photos chosen in the picker: one 112 x 100 picture per
// photo (thumbnail, frame, "Duplication" on a photo the album uses already,
// close mark), in the order the ticks arrived. A press on a close mark asks
// the picker to remove that photo (stripItemClicked).
#include "services/image/PhotoItem.h"

#include <QImage>
#include <QWidget>
#include <vector>

class CListCtrlVertical : public QWidget {
  Q_OBJECT
public:
  explicit CListCtrlVertical(QWidget* parent = nullptr);

  // The strip's picture of one photo: its thumbnail at its place in a white
  // 112 x 100 picture, a red frame and "Duplication" when used, a black frame
  // otherwise, and the close mark in the top-right corner.
  static QImage MakeStripPicture(const QImage& thumbnail, const QRect& thumbPlace, bool used);

  void SetPictures(std::vector<QImage> pictures);
  int Count() const { return int(m_pictures.size()); }
  // The item whose close mark holds point (widget coordinates), else -1.
  int CloseMarkHit(QPoint point) const;
  QRect ItemBounds(int index) const;

signals:
  void stripItemClicked(int index);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  std::vector<QImage> m_pictures;
  int m_nOffsetX = 0;
  int m_nOffsetY = 10;
};
