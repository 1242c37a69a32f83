#pragma once
// CxSkinView: the base of every panel-like window (tool bar, side panels,
// sub-pages). It paints a tiled background picture, gives labels, check
// boxes and radio buttons a light grey background and every child control
// the 12-pixel interface font; edit fields keep their white background. A
// panel never scrolls, whatever its size.
#include <QBrush>
#include <QFont>
#include <QWidget>

class CxSkinView : public QWidget {
  Q_OBJECT
public:
  // Bitmap number of the background pattern; the tool bar uses 926.
  explicit CxSkinView(QWidget* parent = nullptr, unsigned backgroundBitmap = 927);

  unsigned BackgroundBitmap() const { return m_nBkBitmapId; }
  // The brush the background is painted with.
  QBrush BackgroundBrush() const;
  static const QColor& ControlColour();

protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  // Fills the client area; derived panels draw their boxes after calling it.
  virtual void OnDraw(class QPainter& painter);

private:
  void StyleChild(QWidget* child);

  QBrush m_brPattern;
  QBrush m_brControl;
  QFont m_fntControl;
  unsigned m_nBkBitmapId;
};
