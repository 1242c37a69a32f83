#pragma once
#include <QImage>
#include <QPoint>
#include <QWidget>

namespace ac {

// A frameless, semi-transparent picture that follows the pointer: the drag
// image of the page thumbnail list, of objects dragged out of the editor and
// of stamps dragged from the stamp list. It never takes the mouse.
class GhostWindow : public QWidget {
public:
  GhostWindow();
  // Shows the picture with its hot spot at the global point.
  void Start(const QImage& picture, QPoint hotSpot, QPoint global);
  void MoveTo(QPoint global);
  void Stop();
  QPoint HotSpot() const { return m_hotSpot; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QImage m_picture;
  QPoint m_hotSpot;
};

}  // namespace ac
