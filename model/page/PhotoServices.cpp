/*
 * Supplies a screen size, the pixel size stated in an EMF header, and a set of small decoration
 * pictures. PhotoArt is the way in to the pictures: it looks in a locked cache and, on a miss, has
 * MakeArt take the artwork file for the key or pick a drawing routine. Those routines paint into
 * new images and share the helpers for fonts, crosses and bordered boxes. The screen size rests on
 * one file-level variable, written by SetEditScreenSize and read by EditScreenSize.
 */
#include "model/page/PhotoServices.h"

#include "platform/Art.h"
#include "platform/Log.h"
#include "services/core/StringTable.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QScreen>

#include <cstring>
#include <functional>
#include <mutex>

namespace {

// Texts of the reddish-face balloon.
constexpr unsigned kTextReddish = 60001;
constexpr unsigned kTextCorrect = 60002;
constexpr unsigned kTextClick = 60003;
// Empty means no size has been set, and EditScreenSize then asks the primary screen.
QSize g_screenSize;

// Largest side of a metafile picture rasterized without a renderer.
constexpr int kMaxEmfSide = 8192;

// Copies the bytes instead of casting the pointer, so offset need not be aligned. There is no
// bounds check: the caller must make sure that offset + 4 bytes exist.
std::uint32_t ReadU32(const QByteArray& b, int offset) {
  std::uint32_t v = 0;
  std::memcpy(&v, b.constData() + offset, 4);
  return v;
}

QFont ArtFont(int pixelSize, bool bold) {
  QFont font(QStringLiteral("Noto Sans CJK JP"));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

void DrawCross(QPainter& p, const QRectF& r, const QColor& colour, qreal width) {
  p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(r.topLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomLeft());
}

// The reddish-face balloon: a warning sign, the message, an invitation to
// correct the colour with a "click" link at x 195..232 of the second line,
// and a close box in the top-right 18 x 18 corner.
QImage FaceAlarmArt() {
  QImage image(256, 54, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0xE0, 0x8A, 0x1E), 1.5));
  p.setBrush(QColor(0xFF, 0xF4, 0xC8));
  // The inset is half the 1.5 pen, so the outline's outer edge meets the image edge: 0.75 + 254.5
  // + 0.75 = 256.
  p.drawRoundedRect(QRectF(0.75, 0.75, 254.5, 52.5), 6, 6);
  QPainterPath sign;
  sign.moveTo(20, 8);
  sign.lineTo(34, 32);
  sign.lineTo(6, 32);
  sign.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xF0, 0xA0, 0x00));
  p.drawPath(sign);
  // Text is drawn with the pen, which was switched off for the filled triangle.
  p.setPen(Qt::black);
  p.setFont(ArtFont(14, true));
  p.drawText(QRectF(6, 12, 28, 20), Qt::AlignCenter, QStringLiteral("!"));
  p.setPen(QColor(0xC0, 0x20, 0x20));
  p.setFont(ArtFont(13, true));
  p.drawText(QRectF(42, 4, 190, 20), Qt::AlignLeft | Qt::AlignVCenter, LoadFormatString(kTextReddish));
  p.setPen(QColor(0x40, 0x40, 0x40));
  p.setFont(ArtFont(10, false));
  p.drawText(QRectF(8, 29, 186, 20), Qt::AlignRight | Qt::AlignVCenter, LoadFormatString(kTextCorrect));
  // The link word starts where the link's hit area does and may run on to
  // the balloon's edge; its font shrinks until the whole word fits there.
  p.setPen(QColor(0x10, 0x50, 0xC0));
  const QString click = LoadFormatString(kTextClick);
  const QRectF link(195, 29, 256 - 195 - 3, 20);
  // Tries 10, 9, 8 and 7 pixels against a link width of 58 and goes no lower than 7.
  int px = 10;
  while (px > 7 && QFontMetricsF(ArtFont(px, false)).horizontalAdvance(click) > link.width()) --px;
  p.setFont(ArtFont(px, false));
  p.drawText(link, Qt::AlignLeft | Qt::AlignVCenter, click);
  DrawCross(p, QRectF(243, 5, 8, 8), QColor(0x80, 0x80, 0x80), 2);
  return image;
}

QImage TrimArt() {
  QImage image(38, 37, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::white, 2));
  p.setBrush(QColor(0, 0, 0, 140));
  p.drawEllipse(QRectF(1, 1, 36, 35));
  p.drawLine(QPointF(13, 8), QPointF(13, 25));
  p.drawLine(QPointF(13, 25), QPointF(30, 25));
  p.drawLine(QPointF(8, 13), QPointF(25, 13));
  p.drawLine(QPointF(25, 13), QPointF(25, 30));
  return image;
}

// Makes a filled box with a dark one-pixel border, then lets extra paint over it. extra gets the
// painter with antialiasing on, the border's pen and no brush; an empty function leaves the plain
// box.
QImage SquareArt(int w, int h, const QColor& fill, const std::function<void(QPainter&)>& extra) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(fill);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(0x30, 0x30, 0x30));
  p.setBrush(Qt::NoBrush);
  // Half-pixel offsets centre the one-pixel pen on the outer pixels, which keeps the border sharp
  // under antialiasing.
  p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
  if (extra) extra(p);
  return image;
}

// Dark brown paper with light scratches (the old-paper effect's texture).
QImage PaperArt() {
  QImage image(380, 300, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(0x4B, 0x32, 0x23));
  QPainter p(&image);
  // The fixed seed gives the same scratches on each run. Adding or reordering the draws below
  // changes the whole texture.
  QRandomGenerator random(431);
  for (int i = 0; i < 140; ++i) {
    const int x = int(random.bounded(380)), y = int(random.bounded(300));
    const int len = 5 + int(random.bounded(60));
    p.setPen(QPen(QColor(0xC8, 0xB4, 0x96, 40 + int(random.bounded(120))), 1));
    // The lower end strays at most 3 pixels sideways, as bounded(7) - 3 runs from -3 to 3.
    p.drawLine(x, y, x + int(random.bounded(7)) - 3, y + len);
  }
  return image;
}

// Real artwork compiled into the program wins; until it exists the
// registry only has placeholders, and these drawings stand in.
QImage MakeArt(const QString& key) {
  if (ac::art::HasFile(key)) return ac::art::Image(key);
  if (key == QLatin1String("IDR_PNG_FACE_ALARM")) return FaceAlarmArt();
  if (key == QLatin1String("IDR_PNG_IMAGE_TRIM")) return TrimArt();
  if (key == QLatin1String("416"))  // resize grip
    return SquareArt(12, 11, QColor(0x5A, 0x8C, 0xDC), nullptr);
  if (key == QLatin1String("417"))  // rotate arrow
    return SquareArt(16, 16, QColor(0x5A, 0x8C, 0xDC), [](QPainter& p) {
      p.setPen(QPen(Qt::white, 1.5));
      // Qt counts arc angles in sixteenths of a degree: the arc starts at 30 degrees and sweeps
      // 270, leaving a quarter open.
      p.drawArc(QRectF(3, 3, 10, 10), 30 * 16, 270 * 16);
    });
  if (key == QLatin1String("411"))  // close mark
    return SquareArt(17, 17, QColor(0xDC, 0x5A, 0x5A), [](QPainter& p) { DrawCross(p, QRectF(4, 4, 9, 9), Qt::white, 2); });
  if (key == QLatin1String("431")) return PaperArt();
  static const QHash<QString, QString> buttons = {{QStringLiteral("940"), QStringLiteral("↑")},
                                                  {QStringLiteral("941"), QStringLiteral("↔")},
                                                  {QStringLiteral("942"), QStringLiteral("↓")},
                                                  {QStringLiteral("943"), QStringLiteral("□")},
                                                  {QStringLiteral("944"), QStringLiteral("■")}};
  const auto button = buttons.find(key);
  if (button != buttons.end()) {
    const QString label = button.value();
    return SquareArt(17, 17, QColor(0xF0, 0xF0, 0xF0), [label](QPainter& p) {
      p.setFont(ArtFont(11, true));
      p.drawText(QRectF(0, 0, 17, 17), Qt::AlignCenter, label);
    });
  }
  return QImage();
}

}  // namespace

// Falls back in steps: the size that was set, then the primary screen, then 1920 x 1080 when there
// is no screen.
QSize EditScreenSize() {
  if (!g_screenSize.isEmpty()) return g_screenSize;
  if (QScreen* screen = QGuiApplication::primaryScreen()) return screen->size();
  return QSize(1920, 1080);
}
void SetEditScreenSize(QSize size) { g_screenSize = size; }

QSize EmfHeaderSize(const QByteArray& head) {
  // The signature ends at byte 44, so this length check also covers the reads of the bounds at
  // bytes 8 to 23.
  if (head.size() < 44 || ReadU32(head, 0) != 1 || std::memcmp(head.constData() + 40, " EMF", 4) != 0) return QSize();
  // The bounds are signed and may be negative. Widening them to 64 bits keeps the subtraction
  // below from overflowing on extreme values.
  const auto left = qint64(qint32(ReadU32(head, 8))), top = qint64(qint32(ReadU32(head, 12)));
  const auto right = qint64(qint32(ReadU32(head, 16))), bottom = qint64(qint32(ReadU32(head, 20)));
  // Both edges belong to the picture, so left 0 and right 99 give a width of 100.
  const qint64 w = right - left + 1, h = bottom - top + 1;
  if (w < 1 || h < 1 || w > kMaxEmfSide || h > kMaxEmfSide) return QSize();
  return QSize(int(w), int(h));
}

QImage PhotoArt(const QString& key) {
  static std::mutex mutex;
  static QHash<QString, QImage> cache;
  // Held while the picture is made as well, so two threads asking for one key do not both draw it.
  // MakeArt must not call back into PhotoArt, because the mutex is not recursive.
  std::lock_guard<std::mutex> lock(mutex);
  auto it = cache.find(key);
  // A null image for an unknown key is cached too, so the key is not looked up again.
  if (it == cache.end()) it = cache.insert(key, MakeArt(key));
  return it.value();
}
