/*
 * Works out what the small tool windows show and do, without any widget: background pictures,
 * window shapes, positions, snap switch changes and the checks on a QR-code address. The picture
 * functions use the artist's image when there is one and otherwise draw a substitute of fixed size
 * with words from the art entry's label. Placement is plain rectangle arithmetic, and the two dock
 * placements move a window above the buttons when there is no room below. Both address functions
 * go through TypedScheme, so they refuse the same schemes. Nothing is remembered between calls
 * except the compiled regular expressions.
 */
#include "panels/ToolWindowCore.h"

#include "panels/MainControlCore.h"
#include "platform/Art.h"
#include "platform/Log.h"
#include "services/net/HttpClient.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ac {

QRegion RegionFromAlpha(const QImage& image) {
  if (image.isNull()) return {};
  // The QRgb cast below relies on this format: four bytes per pixel with alpha in the top byte.
  const QImage img = image.convertToFormat(QImage::Format_ARGB32);
  std::vector<QRect> runs;
  for (int y = 0; y < img.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    int x = 0;
    while (x < img.width()) {
      while (x < img.width() && qAlpha(row[x]) == 0) ++x;
      const int first = x;
      while (x < img.width() && qAlpha(row[x]) != 0) ++x;
      // A row with alphas 0, 255, 255, 0 gives one run at x 1, two pixels wide. Transparent pixels
      // at the end of a row leave x equal to first, so no empty rectangle is added.
      if (x > first) runs.emplace_back(first, y, x - first, 1);
    }
  }
  QRegion region;
  // setRects requires rectangles that do not overlap and are sorted by y, then x; the scan order
  // above provides that.
  region.setRects(runs.data(), int(runs.size()));
  return region;
}

// Both corners are inclusive, so the mark is 11 by 11 pixels: a width of 240 gives x 219 to 229
// and y 7 to 17.
QRect ToolCloseMark(int width) { return QRect(QPoint(width - 21, 7), QPoint(width - 10 - 1, 18 - 1)); }

namespace {

const QColor kBody(244, 246, 250);
const QColor kEdge(150, 160, 178);
const QColor kInk(60, 64, 72);
const QColor kHeading(44, 88, 150);

// The words of a listed picture ('|' between them).
QStringList PictureWords(const QString& key) {
  // An unlisted key gives an empty list, which WordAt turns into empty texts, so a picture is
  // still drawn, only without its words.
  const art::Entry* e = art::Find(key);
  return e ? e->label.split(u'|') : QStringList();
}
QString WordAt(const QStringList& words, int i) { return i < words.size() ? words[i] : QString(); }

QFont PictureFont(int pixels, bool bold = false) {
  QFont f(QStringLiteral("MS UI Gothic"));
  // Sized in pixels, not points, so that the text keeps fitting the fixed rectangles whatever the
  // screen's resolution.
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

// A rounded body on black with a title band and the close mark.
QImage ToolBody(QSize size, const QString& title) {
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::black);
  QPainter p(&img);
  // Without antialiasing the border has no pixels blended with the black around it, so body and
  // outside stay sharply apart. It is switched on only for the cross, which lies inside the body.
  p.setRenderHint(QPainter::Antialiasing, false);
  QPainterPath body;
  body.addRoundedRect(QRectF(1, 1, size.width() - 2, size.height() - 2), 9, 9);
  p.fillPath(body, kBody);
  p.setPen(QPen(kEdge, 1));
  p.drawPath(body);
  p.fillRect(QRect(6, 26, size.width() - 12, 1), kEdge);
  p.setPen(kHeading);
  p.setFont(PictureFont(14, true));
  // The title's box ends 28 pixels from the right edge, clear of the close mark that starts 21
  // pixels from it.
  p.drawText(QRect(12, 4, size.width() - 40, 20), Qt::AlignLeft | Qt::AlignVCenter, title);
  const QRect close = ToolCloseMark(size.width());
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(close.topLeft() + QPoint(1, 1), close.bottomRight() - QPoint(1, 1));
  p.drawLine(close.topRight() + QPoint(-1, 1), close.bottomLeft() + QPoint(1, -1));
  return img;
}

}  // namespace

QImage PageToolPicture(bool above) {
  QImage img(kPageToolSize, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  if (art::HasFile(QStringLiteral("IDR_PNG_PAGETOOL_TOP"))) {
    // The artist's three pieces: top, the centre stretched, bottom.
    const QImage top = art::Image(QStringLiteral("IDR_PNG_PAGETOOL_TOP"));
    const QImage centre = art::Image(QStringLiteral("IDR_PNG_PAGETOOL_CENTER"));
    const QImage bottom = art::Image(QStringLiteral("IDR_PNG_PAGETOOL_BOTTOM"));
    // The rows 11 + 55 + 11 fill the 77 of kPageToolSize, so a change of that size must be carried
    // into these rectangles.
    p.drawImage(QRect(0, 0, 121, 11), top);
    p.drawImage(QRect(0, 11, 121, 55), centre);
    p.drawImage(QRect(0, 66, 121, 11), bottom);
  } else {
    // A speech bubble whose point reaches up to the dock's Page button.
    QPainterPath bubble;
    // Half-pixel coordinates put the one-pixel pen on pixel centres: the outline runs along
    // columns 0 and 120 and is not cut off at the edge.
    bubble.addRoundedRect(QRectF(0.5, 8.5, 120, 68), 6, 6);
    QPainterPath point;
    point.moveTo(14, 9);
    point.lineTo(22, 0.5);
    point.lineTo(30, 9);
    point.closeSubpath();
    // Uniting the shapes gives a single outline, with no line across the foot of the point where
    // it overlaps the bubble.
    bubble = bubble.united(point);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillPath(bubble, QColor(220, 220, 220));
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.drawPath(bubble);
  }
  // The line between the two buttons.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QColor(223, 225, 220));
  p.drawLine(1, 39, kPageToolSize.width() - 4, 39);
  p.end();
  if (!above) return img;
  // Mirroring moves row 39 to 76 - 39 = 37, so the line is drawn once more at 39, its height in
  // the picture that is not flipped.
  QImage flipped = img.mirrored(false, true);
  QPainter line(&flipped);
  line.setPen(QColor(223, 225, 220));
  line.drawLine(1, 39, kPageToolSize.width() - 4, 39);
  return flipped;
}

QImage QrToolPicture() {
  if (art::HasFile(QStringLiteral("494"))) return art::Bitmap(494);
  const QStringList words = PictureWords(QStringLiteral("494"));
  QImage img = ToolBody(QSize(240, 205), WordAt(words, 0));
  QPainter p(&img);
  p.setPen(kInk);
  p.setFont(PictureFont(12));
  p.drawText(QRect(14, 36, 214, 18), Qt::AlignLeft | Qt::AlignVCenter, WordAt(words, 1));
  p.drawText(QRect(14, 56, 214, 18), Qt::AlignLeft | Qt::AlignVCenter, WordAt(words, 2));
  // The framed area behind the address and the check button.
  p.setPen(QPen(kEdge, 1));
  p.setBrush(QColor(230, 234, 242));
  p.drawRoundedRect(QRect(8, 88, 223, 62), 4, 4);
  return img;
}

QImage SnapToolPicture() {
  if (art::HasFile(QStringLiteral("567"))) return art::Bitmap(567);
  const QStringList words = PictureWords(QStringLiteral("567"));
  QImage img = ToolBody(QSize(300, 206), WordAt(words, 0));
  QPainter p(&img);
  p.setFont(PictureFont(12, true));
  p.setPen(kHeading);
  p.drawText(QRect(12, 36, 200, 18), Qt::AlignLeft | Qt::AlignVCenter, WordAt(words, 1));
  // Word 4 comes before words 2 and 3 because it is the second heading and shares the bold font.
  // The order of the label's words must match these indices.
  p.drawText(QRect(12, 90, 200, 18), Qt::AlignLeft | Qt::AlignVCenter, WordAt(words, 4));
  p.setFont(PictureFont(12));
  p.setPen(kInk);
  p.drawText(QRect(60, 61, 150, 17), Qt::AlignLeft | Qt::AlignVCenter, WordAt(words, 2));
  p.drawText(QRect(150, 44, 118, 16), Qt::AlignRight | Qt::AlignVCenter, WordAt(words, 3));
  p.drawText(QRect(60, 114, 230, 17), Qt::AlignLeft | Qt::AlignVCenter, WordAt(words, 5));
  p.drawText(QRect(60, 141, 230, 17), Qt::AlignLeft | Qt::AlignVCenter, WordAt(words, 6));
  p.drawText(QRect(60, 168, 230, 17), Qt::AlignLeft | Qt::AlignVCenter, WordAt(words, 7));
  return img;
}

// ---- placement ----------------------------------------------------------------------

PageToolPlace PlacePageTool(const QRect& pageButton, const QRect& workArea) {
  PageToolPlace place;
  int x = pageButton.left();
  // QRect's right() is the last column inside, hence the + 1. With a work area 1920 wide and a
  // button at 1850, 1850 + 121 passes 1920, so x becomes 1799.
  if (x + kPageToolSize.width() > workArea.right() + 1) x = workArea.right() + 1 - kPageToolSize.width();
  x = std::max(x, 0);
  int y = pageButton.bottom() + 1;
  if (y + kPageToolSize.height() > workArea.bottom() + 1) {
    y = pageButton.top() - kPageToolSize.height();
    // Matches the argument of PageToolPicture, whose flipped form has its point at the bottom,
    // towards the button.
    place.above = true;
  }
  place.pos = QPoint(x, y);
  return place;
}

namespace {
// The left and top limits are applied last, so a window larger than the area keeps its top left
// corner visible: 1000 wide in an area of 0 to 799 gives first -200, then 0.
QPoint KeepInside(QPoint pos, QSize window, const QRect& area) {
  int x = std::min(pos.x(), area.right() + 1 - window.width());
  int y = std::min(pos.y(), area.bottom() + 1 - window.height());
  x = std::max(x, area.left());
  y = std::max(y, area.top());
  return {x, y};
}
}  // namespace

QPoint PlaceBesideObject(const QRect& object, QSize window, const QRect& workArea) {
  return KeepInside(QPoint(object.right() + 1 + 10, object.top()), window, workArea);
}

QPoint PlaceUnderDock(const QRect& snapButton, int rowTop, int rowBottom, QSize window, const QRect& workArea) {
  int y = rowBottom;
  // The flip must come before KeepInside, which would otherwise push the window up over the button
  // row. With rowTop 960 and a height of 206 it starts at 754.
  if (y + window.height() > workArea.bottom() + 1) y = rowTop - window.height();
  return KeepInside(QPoint(snapButton.left(), y), window, workArea);
}

// ---- snap ---------------------------------------------------------------------------

std::optional<SnapSwitch> ApplySnapCheck(SnapSettings& state, int control, bool checked) {
  // Changes the one given bit and leaves the other snap modes as they were.
  auto setBit = [&](std::uint32_t bit) { state.dwSnapMode = checked ? (state.dwSnapMode | bit) : (state.dwSnapMode & ~bit); };
  switch (control) {
    case SnapCtlDot:
      setBit(kSnapGrid);
      // Snapping to the grid shows the grid; unchecking leaves it shown.
      if (checked) state.bGrid = true;
      return SnapSwitch::SnapDot;
    case SnapCtlObject: setBit(kSnapObjects); return SnapSwitch::SnapObject;
    case SnapCtlGuideLine: setBit(kSnapGuideLines); return SnapSwitch::SnapGuideLine;
    // Touches bGrid alone, so hiding the grid does not clear the kSnapGrid bit.
    case SnapCtlGrid: state.bGrid = checked; return SnapSwitch::Grid;
    // SnapCtlStep ends here too: it is no switch, and the state stays untouched.
    default: return std::nullopt;
  }
}

std::optional<int> ParseSnapStep(const QString& text) {
  // At most six digits, so toInt cannot overflow. Signs, inner spaces and empty text do not match,
  // while a number out of range is clamped instead of refused.
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,6}$"));
  if (!digits.match(text).hasMatch()) return std::nullopt;
  return ClampSnapStep(text.toInt());
}

// ---- QR-code address -----------------------------------------------------------------

namespace {
// The scheme the user typed ("" when none): letters, digits, '+', '-' and
// '.' before "://", or one of the schemes written without slashes.
QString TypedScheme(const QString& text) {
  static const QRegularExpression withSlashes(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
  // Schemes without slashes are listed by name, because a general rule for a word and a colon
  // would take the host in "host:8080" for a scheme.
  static const QRegularExpression bare(
      QStringLiteral("^(javascript|data|file|mailto|vbscript|about|blob|tel|ftp):"),
      QRegularExpression::CaseInsensitiveOption);
  if (const auto m = withSlashes.match(text); m.hasMatch()) return m.captured(1).toLower();
  if (const auto m = bare.match(text); m.hasMatch()) return m.captured(1).toLower();
  return {};
}
}  // namespace

std::optional<QString> QrBrowsableUrl(const QString& typed) {
  const QString text = typed.trimmed();
  if (text.isEmpty()) return std::nullopt;
  const QString scheme = TypedScheme(text);
  if (!scheme.isEmpty() && scheme != u"http" && scheme != u"https") return std::nullopt;
  const QString address = scheme.isEmpty() ? QStringLiteral("http://") + text : text;
  const QUrl url(address, QUrl::StrictMode);
  const QString s = url.scheme().toLower();
  // Text with an accepted scheme can still lack a host or break URL syntax, so the parsed form is
  // checked too. What is returned is the text itself, not QUrl's form of it.
  if (!url.isValid() || url.host().isEmpty() || (s != u"http" && s != u"https")) return std::nullopt;
  return address;
}

int CheckQrAddress(const QString& typed, QString* reason) {
  const QString scheme = TypedScheme(typed.trimmed());
  if (!scheme.isEmpty() && scheme != u"http" && scheme != u"https") {
    AC_LOG("[Invalidate URL]scheme : %s", scheme);
    if (reason) *reason = QStringLiteral("%1:").arg(scheme);
    return 0;
  }
  return IsValideURL(typed.trimmed(), reason);
}

// ---- no editor -------------------------------------------------------------------------

SnapSettings NoToolWindowEditor::Snap() const { return ReadSnapSettings(); }

}  // namespace ac
