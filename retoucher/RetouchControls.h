#pragma once
// The retoucher's own controls: its copy of the skinned picture button
// (normal, down, over and disabled faces; no mask, no logging) and the
// adjust slider drawn with its framed channel and picture thumb.
#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QSlider>

namespace ac::retouch {

// Faces of a button generated at its size with its icon, or else its label,
// painted on them.
struct ButtonFaces {
  QImage normal, down, over, disabled;
};
ButtonFaces MakeButtonFaces(const QString& label, QSize size, const QImage& icon = QImage());
// A tool icon compiled into the library (:/retoucher-art/<name>.png); null when missing.
QImage ToolIcon(const QString& name);

class CRetouchButton : public QAbstractButton {
  Q_OBJECT
public:
  explicit CRetouchButton(QWidget* parent = nullptr, bool toggle = false);
  // A null disabled face uses the normal one.
  void SetSkin(const ButtonFaces& faces);
  bool IsToggle() const { return isCheckable(); }

protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  ButtonFaces m_faces;
  bool m_bHover = false;
};

// CCustomDrawSliderCtrl: the horizontal adjust slider of the colour and
// straighten tools (range, page step and position set by the dialog).
class CCustomDrawSliderCtrl : public QSlider {
  Q_OBJECT
public:
  explicit CCustomDrawSliderCtrl(QWidget* parent = nullptr);
  // Channel colour; the pen, edge and frame colours are set again.
  void SetColors(QColor channel);
  QColor ChannelColour() const { return m_crChannel; }
  static QImage ThumbBitmap();

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QImage m_bmpThumb;
  QColor m_crChannel{0x00, 0xFF, 0x00};
  QColor m_crLight{242, 243, 248};
  QColor m_crDark{233, 234, 245};
  QColor m_crFrame{0xE8, 0xE8, 0xE8};
};

}  // namespace ac::retouch
