/*
 * Draws the button and the slider from pictures made in memory instead of the platform style.
 * MakeButtonFaces paints four faces at one size, in the form that a button's SetSkin stores; the
 * button's paint handler then picks one by its state. The enter and leave handlers keep the hover
 * flag that this choice reads, and ask for a repaint. The slider makes its thumb picture once, in
 * the constructor, and places it by the current value at each repaint.
 */
#include "retoucher/RetouchControls.h"

#include <QEnterEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QToolTip>

#include <algorithm>

// The icons live in this static library's own resource object, which only a
// call keeps in the shared library; Q_INIT_RESOURCE cannot stand in a namespace.
static void InitRetoucherArt() { Q_INIT_RESOURCE(albumcraft_retoucher_art); }

namespace ac::retouch {

ButtonFaces MakeButtonFaces(const QString& label, QSize size, const QImage& icon) {
  auto face = [&](QColor top, QColor bottom, QColor text, QColor border, bool faded, QPoint shift) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setBrush(g);
    p.setPen(border);
    // The half pixel puts the border, one pixel wide, on pixel centres, so it is drawn sharp and
    // stays inside the picture.
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 3, 3);
    if (!icon.isNull()) {
      // An icon is not enlarged and keeps a margin of 2 pixels: one 24 pixels wide on an 80 by 20
      // button gives min(24, 76, 16) = 16, placed at (32, 2).
      const int px = std::min({icon.width(), size.width() - 4, size.height() - 4});
      const QRect box(QPoint((size.width() - px) / 2, (size.height() - px) / 2) + shift, QSize(px, px));
      if (faded) p.setOpacity(0.35);
      p.drawImage(box, icon);
      return img;
    }
    QFont font(QStringLiteral("MS UI Gothic"));
    font.setPixelSize(std::max(8, std::min(12, size.height() - 8)));
    p.setFont(font);
    p.setPen(text);
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, label);
    return img;
  };
  // The order must match the members of ButtonFaces: normal, down, over, disabled.
  return {face(QColor(252, 252, 252), QColor(214, 214, 214), QColor(40, 40, 40), QColor(150, 150, 150), false, {}),
          face(QColor(190, 200, 215), QColor(225, 230, 240), QColor(20, 20, 20), QColor(90, 110, 140), false, {1, 1}),
          face(QColor(255, 255, 255), QColor(222, 232, 246), QColor(20, 40, 90), QColor(90, 130, 190), false, {}),
          face(QColor(240, 240, 240), QColor(228, 228, 228), QColor(160, 160, 160), QColor(200, 200, 200), true, {})};
}

QImage ToolIcon(const QString& name) {
  if (name.isEmpty()) return {};
  // The static makes the registration run once, before the first picture is looked up.
  static const bool registered = (InitRetoucherArt(), true);
  (void)registered;
  return QImage(QStringLiteral(":/retoucher-art/") + name + QStringLiteral(".png"));
}

CRetouchButton::CRetouchButton(QWidget* parent, bool toggle) : QAbstractButton(parent) {
  setCheckable(toggle);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_Hover);
}

void CRetouchButton::SetSkin(const ButtonFaces& faces) {
  m_faces = faces;
  update();
}

void CRetouchButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Disabled wins over pressed or checked, which wins over hover; a missing disabled or hover face
  // falls back to the normal one, and a null face paints nothing.
  const QImage* img = &m_faces.normal;
  if (!isEnabled()) img = m_faces.disabled.isNull() ? &m_faces.normal : &m_faces.disabled;
  else if (isDown() || isChecked()) img = &m_faces.down;
  else if (m_bHover && !m_faces.over.isNull()) img = &m_faces.over;
  if (!img->isNull()) p.drawImage(rect(), *img);
}

void CRetouchButton::enterEvent(QEnterEvent* event) {
  m_bHover = true;
  update();
  QAbstractButton::enterEvent(event);
}

void CRetouchButton::leaveEvent(QEvent* event) {
  m_bHover = false;
  update();
  QAbstractButton::leaveEvent(event);
}

CCustomDrawSliderCtrl::CCustomDrawSliderCtrl(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  m_bmpThumb = ThumbBitmap();
  SetColors(QColor(0x00, 0xFF, 0x00));
  // The value shows in a tip while the thumb is dragged.
  connect(this, &QSlider::sliderMoved, this, [this](int value) {
    QToolTip::showText(mapToGlobal(QPoint(width() / 2, 0)), QString::number(value), this);
  });
}

QImage CCustomDrawSliderCtrl::ThumbBitmap() {
  QImage img(11, 22, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, 11, 0);
  g.setColorAt(0, QColor(250, 250, 250));
  g.setColorAt(1, QColor(190, 196, 206));
  p.fillRect(img.rect(), g);
  p.setPen(QColor(110, 120, 135));
  // With a pen of one pixel drawRect covers one pixel more than the given size, so 10 by 21
  // outlines the whole 11 by 22 picture.
  p.drawRect(0, 0, 10, 21);
  p.drawLine(3, 8, 7, 8);
  p.drawLine(3, 11, 7, 11);
  p.drawLine(3, 14, 7, 14);
  return img;
}

void CCustomDrawSliderCtrl::SetColors(QColor channel) {
  m_crChannel = channel;
  m_crLight = QColor(242, 243, 248);
  m_crDark = QColor(233, 234, 245);
  m_crFrame = QColor(0xE8, 0xE8, 0xE8);
  update();
}

void CCustomDrawSliderCtrl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QStyleOptionSlider opt;
  initStyleOption(&opt);
  p.fillRect(rect(), m_crFrame);
  // The channel: a three-dimensional edge, dark at the top and left.
  const QRect groove(5, height() / 2 - 2, width() - 10, 4);
  const QRect edge = groove.adjusted(1, 1, -1, -1);
  p.setPen(m_crDark);
  p.drawLine(edge.topLeft(), edge.topRight());
  p.drawLine(edge.topLeft(), edge.bottomLeft());
  p.setPen(m_crLight);
  p.drawLine(edge.bottomLeft(), edge.bottomRight());
  p.drawLine(edge.topRight(), edge.bottomRight());
  // The thumb, always the picture.
  const int span = std::max(1, width() - m_bmpThumb.width());
  // The span stays at least 1 even when the slider is narrower than its thumb. With width 211 it
  // is 200, so 50 in a range of 0 to 100 puts the thumb at x = 100, and the maximum puts its right
  // edge at the slider's.
  const int x = QStyle::sliderPositionFromValue(minimum(), maximum(), value(), span);
  p.drawImage(QPoint(x, (height() - m_bmpThumb.height()) / 2), m_bmpThumb);
  p.setPen(m_crFrame);
  p.setBrush(Qt::NoBrush);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace ac::retouch
