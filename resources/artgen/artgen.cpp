// Draws the program's pictures at build time from the art lists
// (resources/art/*.tsv), so that every picture a user sees has the size its
// window lays out and says what it is: button faces carry their caption and, where one
// fits, an icon of the breeze icon theme; plates, bands, patterns and bar
// parts share one calm palette. A real picture beside the lists
// (<key>.png, .gif or .bmp) is left alone: it replaces the drawn one.
//
// Usage: artgen <lists folder> <icon theme folder> <output folder> [prefix]
// Writes <output>/<key>.png and <output>/art_generated.qrc (prefix
// /art-generated unless another is given; the retouching library draws its
// own icons with it). No picture holds pure red (255, 0, 0): bitmap drawing
// treats that colour as transparent.
#include "platform/ArtList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QTextStream>
#include <cstdio>

namespace {

using Entry = ac::art::ListLine;

QList<Entry> readLists(const QString& folder) {
  QList<Entry> out;
  const QDir dir(folder);
  for (const QString& name : dir.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name)) {
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::ReadOnly)) continue;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
      Entry e;
      if (ac::art::ParseListLine(line, &e) == ac::art::LineKind::Entry) out.push_back(e);
    }
  }
  return out;
}

// The calm palette: slate blues and warm greys.
const QColor kInk(46, 58, 76);
const QColor kInkDisabled(160, 164, 170);
const QColor kFaceTop(248, 249, 251), kFaceBottom(226, 231, 238), kFaceBorder(150, 162, 181);
const QColor kHoverTop(238, 245, 253), kHoverBottom(211, 227, 246), kHoverBorder(98, 137, 190);
const QColor kPressTop(196, 211, 232), kPressBottom(220, 229, 241), kPressBorder(84, 116, 164);
const QColor kDisabledFace(232, 232, 232), kDisabledBorder(196, 196, 196);

QColor derived(const QString& key) { return QColor::fromHsv(int(qHash(key) % 360), 40, 232); }

QString iconFile(const QString& themeDir, const QString& icon, int px) {
  if (icon.isEmpty() || themeDir.isEmpty()) return {};
  // tiny faces read best with the plain one-colour glyphs
  if (px <= 12) {
    const QString glyph = QStringLiteral("%1/actions/symbolic/%2-symbolic.svg").arg(themeDir, icon);
    if (QFileInfo::exists(glyph)) return glyph;
  }
  for (const char* sub : {"actions", "places", "mimetypes", "apps", "status", "devices"}) {
    for (int size : {px <= 16 ? 16 : 22, 22, 32, 16}) {
      const QString p = QStringLiteral("%1/%2/%3/%4.svg").arg(themeDir, QLatin1String(sub)).arg(size).arg(icon);
      if (QFileInfo::exists(p)) return p;
    }
  }
  return {};
}

QImage renderIcon(const QString& themeDir, const QString& icon, int px, bool disabled, const QColor& ink = kInk) {
  const QString file = iconFile(themeDir, icon, px);
  if (file.isEmpty()) {
    if (!icon.isEmpty()) std::fprintf(stderr, "artgen: no icon %s\n", qPrintable(icon));
    return {};
  }
  QSvgRenderer svg(file);
  QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  svg.render(&p, QRectF(0, 0, px, px));
  if (file.endsWith(QStringLiteral("-symbolic.svg"))) {
    // one-colour glyphs take the caption's colour
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(img.rect(), ink);
  }
  p.end();
  if (disabled) {
    // grey and faded, as disabled icons are
    QImage grey = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
      QRgb* row = reinterpret_cast<QRgb*>(grey.scanLine(y));
      for (int x = 0; x < grey.width(); ++x) {
        const int g = qGray(row[x]);
        row[x] = qRgba(g, g, g, qAlpha(row[x]) * 2 / 5);
      }
    }
    img = grey.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  return img;
}

QFont labelFont(int px, bool bold = false) {
  QFont f(QStringLiteral("Noto Sans CJK JP"));
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(px);
  f.setBold(bold);
  return f;
}

// The largest font from `largest` down to 7 px in which the text fits the width.
QFont fittingFont(const QString& text, int width, int largest, bool bold = false) {
  for (int px = largest; px > 7; --px) {
    const QFont f = labelFont(px, bold);
    if (QFontMetrics(f).horizontalAdvance(text) <= width) return f;
  }
  return labelFont(7, bold);
}

void drawButton(QPainter& p, const Entry& e, const QString& themeDir) {
  const QRectF r = QRectF(QPointF(0, 0), QSizeF(e.size)).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor top = kFaceTop, bottom = kFaceBottom, border = kFaceBorder, ink = kInk;
  if (e.style == u"hover") top = kHoverTop, bottom = kHoverBottom, border = kHoverBorder;
  else if (e.style == u"pressed") top = kPressTop, bottom = kPressBottom, border = kPressBorder;
  else if (e.style == u"disabled") top = bottom = kDisabledFace, border = kDisabledBorder, ink = kInkDisabled;
  if (e.colour.isValid() && e.style != u"disabled") {
    top = e.colour.lighter(115);
    bottom = e.colour;
  }
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(border, 1));
  p.setBrush(g);
  const qreal radius = std::min(e.size.width(), e.size.height()) >= 30 ? 4 : 2;
  p.drawRoundedRect(r, radius, radius);
  const bool pressed = e.style == u"pressed";
  const QPointF shift = pressed ? QPointF(1, 1) : QPointF(0, 0);
  const bool disabled = e.style == u"disabled";
  const int w = e.size.width(), h = e.size.height();
  p.setPen(ink);
  if ((w <= 28 && h <= 28) || (e.label.isEmpty() && !e.icon.isEmpty() && w <= 48 && h <= 48)) {
    // room for the icon only (or a small face without a caption); the
    // caption is the button's tool tip
    const int px = std::min(w, h) - (std::min(w, h) <= 16 ? 2 : 4);
    const QImage icon = renderIcon(themeDir, e.icon, px, disabled, ink);
    if (!icon.isNull()) p.drawImage(QPointF((w - px) / 2.0, (h - px) / 2.0) + shift, icon);
    else if (!e.label.isEmpty()) {
      p.setFont(fittingFont(e.label, w - 2, h - 4));
      p.drawText(QRectF(0, 0, w, h).translated(shift), Qt::AlignCenter, e.label);
    }
    return;
  }
  if (w <= 28 && h >= 48 && !e.label.isEmpty()) {
    // tall narrow face: the caption written downwards, one character a
    // line, under the icon when both fit
    const qsizetype n = e.label.size();
    const int iconPx = std::min(w - 8, 18);
    const QImage icon = renderIcon(themeDir, e.icon, iconPx, disabled);
    const bool withIcon = !icon.isNull() && (h - 12 - iconPx) / n >= 10;
    const int top = withIcon ? 4 + iconPx + 4 : 4;
    const int px = int(std::min<qsizetype>(w - 8, (h - top - 4) / n));
    if (withIcon) p.drawImage(QPointF((w - iconPx) / 2.0, 4) + shift, icon);
    p.setFont(labelFont(px, true));
    const qreal y0 = top + ((h - top - 4) - qreal(px) * n) / 2;
    for (qsizetype i = 0; i < n; ++i)
      p.drawText(QRectF(0, y0 + qreal(px) * i, w, px).translated(shift), Qt::AlignCenter, e.label.mid(i, 1));
    return;
  }
  if (h >= 48) {
    // tall face: icon above, caption below
    const int px = std::min(w - 12, h / 2 - 4);
    const QImage icon = renderIcon(themeDir, e.icon, px, disabled);
    const QRectF textBox(2, h * 0.58, w - 4, h * 0.38);
    if (!icon.isNull()) p.drawImage(QPointF((w - px) / 2.0, h * 0.12) + shift, icon);
    p.setFont(fittingFont(e.label, w - 4, 12, true));
    p.drawText(textBox.translated(shift), Qt::AlignHCenter | Qt::AlignVCenter, e.label);
    return;
  }
  // wide face: icon on the left, caption beside it
  const int px = std::min(h - 10, 22);
  const QImage icon = renderIcon(themeDir, e.icon, px, disabled);
  int textLeft = 4;
  if (!icon.isNull() && w >= px + 30) {
    p.drawImage(QPointF(6, (h - px) / 2.0) + shift, icon);
    textLeft = 6 + px + 3;
  }
  const QRectF textBox(textLeft, 0, w - textLeft - 4, h);
  p.setFont(fittingFont(e.label, int(textBox.width()), 14, true));
  p.drawText(textBox.translated(shift), Qt::AlignCenter, e.label);
}

void drawPart(QPainter& p, const Entry& e, QImage& img) {
  const QColor c = e.colour.isValid() ? e.colour : derived(e.key);
  const int w = e.size.width(), h = e.size.height();
  p.setRenderHint(QPainter::Antialiasing);
  if (e.style == u"arrow") {
    img.fill(c.darker(150));
    p.setPen(Qt::NoPen);
    p.setBrush(c.lighter(130));
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 2, 2);
    QPainterPath chevron;  // pointing to the start of the bar
    chevron.moveTo(w * 0.62, h * 0.25);
    chevron.lineTo(w * 0.34, h * 0.5);
    chevron.lineTo(w * 0.62, h * 0.75);
    p.setPen(QPen(QColor(52, 60, 86), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(chevron);
  } else if (e.style == u"track" || e.style == u"barfill" || e.style == u"barrest") {
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, c.darker(e.style == u"track" ? 115 : 95));
    g.setColorAt(0.5, c);
    g.setColorAt(1, c.darker(112));
    p.fillRect(img.rect(), g);
  } else if (e.style == u"thumb") {
    img.fill(Qt::transparent);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, c.lighter(112));
    g.setColorAt(1, c.darker(108));
    p.setPen(QPen(c.darker(150), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 5, 5);
    p.setPen(QPen(c.darker(160), 1));
    for (int i = -1; i <= 1; ++i) p.drawLine(QPointF(w / 2.0 + i * 3, 3.5), QPointF(w / 2.0 + i * 3, h - 3.5));
  } else if (e.style == u"pattern") {
    img.fill(c);
    // a quiet paper grain: light and dark specks on a regular grid
    p.setPen(Qt::NoPen);
    for (int y = 0; y < h; y += 4)
      for (int x = (y / 4) % 2 * 2; x < w; x += 4) {
        p.setBrush((x + y) % 8 ? c.lighter(103) : c.darker(103));
        p.drawRect(QRectF(x, y, 1, 1));
      }
  } else if (e.style == u"band") {
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, c.lighter(118));
    g.setColorAt(1, c.darker(110));
    p.fillRect(img.rect(), g);
  } else if (e.style == u"plate") {
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, c.lighter(104));
    g.setColorAt(1, c.darker(103));
    p.fillRect(img.rect(), g);
  } else if (e.style == u"tip") {
    // a hint under the page: the caption on a quiet note, a close mark in its right 30 pixels
    img.fill(Qt::transparent);
    p.setPen(QPen(c.darker(140), 1));
    p.setBrush(c);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 4, 4);
    p.setPen(kInk);
    p.setFont(fittingFont(e.label, w - 30 - 12, std::min(13, h - 8)));
    p.drawText(QRectF(8, 0, w - 30 - 12, h), Qt::AlignVCenter | Qt::AlignLeft, e.label);
    const QPointF mark(w - 15, h / 2.0);
    p.setPen(QPen(c.darker(220), 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(mark + QPointF(-4, -4), mark + QPointF(4, 4));
    p.drawLine(mark + QPointF(4, -4), mark + QPointF(-4, 4));
  } else if (e.style == u"marks") {
    // the index sheet's marker strip: black bars across a white strip, one tile of the row
    img.fill(Qt::white);
    const bool across = w >= h;
    const int length = across ? w : h, depth = across ? h : w;
    for (int at = 5; at + 15 <= length; at += 23) {
      const QRect bar = across ? QRect(at, depth / 4, 15, depth / 2) : QRect(depth / 4, at, depth / 2, 15);
      p.fillRect(bar, QColor(30, 30, 30));
    }
  } else if (e.style == u"missing") {
    // a photo that cannot be shown: a photo card broken by a crack, and the
    // caption below it, in darker greys on the plate
    img.fill(c);
    const QColor ink = c.darker(170);
    const qreal cw = w * 0.32, ch = cw * 0.72;
    const QRectF card((w - cw) / 2.0, h * 0.14, cw, ch);
    const qreal stroke = std::max(2.0, cw / 26.0);
    p.setPen(QPen(ink, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(card, stroke * 1.5, stroke * 1.5);
    // the picture on it: a sun and two hills
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    const qreal sun = ch * 0.16;
    p.drawEllipse(QPointF(card.left() + cw * 0.28, card.top() + ch * 0.3), sun, sun);
    QPainterPath hills;
    hills.moveTo(card.left() + stroke, card.bottom() - stroke);
    hills.lineTo(card.left() + cw * 0.36, card.top() + ch * 0.48);
    hills.lineTo(card.left() + cw * 0.56, card.top() + ch * 0.7);
    hills.lineTo(card.left() + cw * 0.72, card.top() + ch * 0.42);
    hills.lineTo(card.right() - stroke, card.bottom() - stroke);
    hills.closeSubpath();
    p.drawPath(hills);
    // the crack: a zigzag of the plate's colour from top to bottom
    QPainterPath crack;
    const qreal x0 = card.left() + cw * 0.6;
    crack.moveTo(x0, card.top() - stroke);
    crack.lineTo(x0 - cw * 0.1, card.top() + ch * 0.3);
    crack.lineTo(x0 + cw * 0.04, card.top() + ch * 0.52);
    crack.lineTo(x0 - cw * 0.08, card.top() + ch * 0.78);
    crack.lineTo(x0, card.bottom() + stroke);
    p.setPen(QPen(c, stroke * 1.6, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(crack);
    if (!e.label.isEmpty()) {
      const QRectF below(w * 0.06, card.bottom() + h * 0.06, w * 0.88, h * 0.22);
      p.setPen(ink);
      p.setFont(fittingFont(e.label, int(below.width()), std::min(34, int(below.height())), true));
      p.drawText(below, Qt::AlignCenter, e.label);
    }
  } else if (e.style == u"close") {
    img.fill(Qt::transparent);
    const qreal m = std::max(1.5, std::min(w, h) * 0.18);
    for (const auto& [colour, width] : {std::pair{QColor(0, 0, 0, 110), 3.2}, std::pair{c, 1.8}}) {
      p.setPen(QPen(colour, std::max(1.0, width * std::min(w, h) / 12.0), Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(m, m), QPointF(w - m, h - m));
      p.drawLine(QPointF(w - m, m), QPointF(m, h - m));
    }
  } else {
    // any other picture: a calm plate with its caption
    img.fill(c);
    if (w >= 6 && h >= 6) {
      p.setPen(c.darker(135));
      p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    }
    if (!e.label.isEmpty() && w >= 10 && h >= 8) {
      p.setPen(c.lightness() > 128 ? kInk : QColor(240, 240, 240));
      p.setFont(fittingFont(e.label, w - 4, std::min(16, h - 4)));
      p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, e.label);
    }
  }
}

// The named icon alone on a clear ground, for faces a library draws itself.
void drawIcon(QPainter& p, const Entry& e, const QString& themeDir) {
  const int px = std::min(e.size.width(), e.size.height());
  const QImage icon = renderIcon(themeDir, e.icon, px, false);
  if (!icon.isNull()) p.drawImage(QPointF((e.size.width() - px) / 2.0, (e.size.height() - px) / 2.0), icon);
}

bool isButtonStyle(const QString& style) {
  return style == u"normal" || style == u"hover" || style == u"pressed" || style == u"disabled";
}

// Red is the colour key of bitmap drawing: move any pure red pixel off it.
void avoidColourKey(QImage& img) {
  for (int y = 0; y < img.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if ((row[x] & 0x00FFFFFF) == 0x00FF0000 && qAlpha(row[x]) == 255) row[x] = qRgb(238, 16, 16);
  }
}

bool hasRealPicture(const QString& folder, const QString& key) {
  for (const char* ext : {".png", ".gif", ".bmp"})
    if (QFileInfo::exists(folder + u'/' + key + QLatin1String(ext))) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: artgen <lists folder> <icon theme folder> <output folder> [resource prefix]\n");
    return 2;
  }
  const QString lists = QString::fromLocal8Bit(argv[1]);
  const QString theme = QString::fromLocal8Bit(argv[2]);
  const QString out = QString::fromLocal8Bit(argv[3]);
  if (!QDir().mkpath(out)) return 1;
  const QString prefix = argc == 5 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("/art-generated");
  QString qrc = QStringLiteral("<RCC>\n<qresource prefix=\"%1\">\n").arg(prefix.toHtmlEscaped());
  int drawn = 0;
  for (const Entry& e : readLists(lists)) {
    if (hasRealPicture(lists, e.key)) continue;
    QImage img(e.size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
      QPainter p(&img);
      if (isButtonStyle(e.style)) drawButton(p, e, theme);
      else if (e.style == u"icon") drawIcon(p, e, theme);
      else drawPart(p, e, img);
    }
    avoidColourKey(img);
    const QString file = e.key + QStringLiteral(".png");
    if (!img.save(out + u'/' + file, "PNG")) {
      std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(file));
      return 1;
    }
    qrc += QStringLiteral("<file>%1</file>\n").arg(file.toHtmlEscaped());
    ++drawn;
  }
  qrc += QStringLiteral("</qresource>\n</RCC>\n");
  QFile q(out + QStringLiteral("/art_generated.qrc"));
  if (!q.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
  q.write(qrc.toUtf8());
  std::printf("artgen: %d pictures\n", drawn);
  return 0;
}
