// Conversion of the metafile's pens, brushes and fonts into what the renderer
// draws with, and the process-wide font family cache.
#include "model/emf/CSCEMFdcRenderer.h"

#include "platform/Fonts.h"

#include <QFontDatabase>
#include <QHash>
#include <mutex>

namespace {

// Turns metafile pen, brush and font objects into Qt drawing objects held in the renderer's
// current state `m_s`. The Select methods ignore handles of the wrong kind, build a fill or font,
// and replace the matching holder there. Brushes, and pens that need one, go through `MakeBrush`,
// which takes a snapshot of the drawing state from `MakeBrushContext`, so colours, palette and
// raster operation must be set before the selection. Font selection asks `ResolveEMFFontFamily`
// for an available family, whose fallback answers are shared by the whole process under a mutex.
QColor FromColorref(const U_COLORREF& c) { return QColor(c.Red, c.Green, c.Blue); }

Qt::BrushStyle HatchStyle(uint32_t hatch) {
  switch (hatch) {
    case U_HS_VERTICAL: return Qt::VerPattern;
    case U_HS_FDIAGONAL: return Qt::FDiagPattern;
    case U_HS_BDIAGONAL: return Qt::BDiagPattern;
    case U_HS_CROSS: return Qt::CrossPattern;
    case U_HS_DIAGCROSS: return Qt::DiagCrossPattern;
    default: return Qt::HorPattern;
  }
}

// Styles without a case here, such as inside-frame, come out solid; user-defined dashes are set by
// `SelectExtPen` itself.
void SetDash(QPen& pen, uint32_t style) {
  switch (style & U_PS_STYLE_MASK) {
    case U_PS_DASH: pen.setStyle(Qt::DashLine); break;
    case U_PS_DOT: pen.setStyle(Qt::DotLine); break;
    case U_PS_DASHDOT: pen.setStyle(Qt::DashDotLine); break;
    case U_PS_DASHDOTDOT: pen.setStyle(Qt::DashDotDotLine); break;
    default: pen.setStyle(Qt::SolidLine); break;
  }
}

// A brush from a brush style, colour and hatch (or pattern) with the context.
std::unique_ptr<SCBrushFill> MakeBrush(uint32_t style, const U_COLORREF& colour, uint32_t hatch, const SCDib& pattern,
                                       bool monoPattern, CSCEMFdcRenderer::BrushContext& ctx, QRgb solidColour) {
  auto b = std::make_unique<SCBrushFill>();
  switch (style) {
    case U_BS_SOLID: b->brush = QBrush(QColor::fromRgb(solidColour)); return b;
    case U_BS_HATCHED:
      b->brush = QBrush(FromColorref(colour), HatchStyle(hatch));
      // The gaps between hatch lines take the background colour, and alpha 0 in transparent mode
      // lets the destination show through them.
      b->hatchBack = QColor::fromRgb(ctx.bkColor);
      b->hatchBack.setAlpha(ctx.bkMode == U_TRANSPARENT ? 0 : 255);
      return b;
    case U_BS_PATTERN:
    case U_BS_DIBPATTERN:
    case U_BS_DIBPATTERNPT:
    case 7:  // BS_PATTERN8X8
    case 8: {  // BS_DIBPATTERN8X8
      QImage img;
      if (monoPattern) {
        // In a 1-bit pattern, index 0 takes the text colour and index 1 the background colour, in
        // place of the bitmap's own table. The alpha byte is forced to opaque.
        const QRgb mono[2] = {ctx.textColor | 0xFF000000u, ctx.bkColor | 0xFF000000u};
        img = DecodeDib(pattern, ctx.palette, mono, false, ctx.deadline);
        // Reported back through the context because these pixels go stale once the text or
        // background colour changes.
        ctx.colourDependent = true;
      } else {
        img = DecodeDib(pattern, ctx.palette, nullptr, false, ctx.deadline);
        // Masking with white leaves the destination as it is, so white table entries become fully
        // transparent. Only indexed images have a table to edit this way.
        if (!img.isNull() && img.format() == QImage::Format_Indexed8 && ctx.rop2 == U_R2_MASKPEN) {
          QList<QRgb> table = img.colorTable();
          for (QRgb& c : table)
            if ((c & 0xFFFFFF) == 0xFFFFFF) c = 0;
          img.setColorTable(table);
        }
      }
      // Refused bits, or a picture not decoded by the deadline, yield no brush; callers must
      // handle null.
      if (img.isNull()) return nullptr;
      b->brush = QBrush(img.convertToFormat(QImage::Format_ARGB32_Premultiplied));
      return b;
    }
    default: return nullptr;  // BS_HOLLOW and unknown styles
  }
}

}  // namespace

CSCEMFdcRenderer::BrushContext CSCEMFdcRenderer::MakeBrushContext() const {
  BrushContext ctx;
  ctx.rop2 = int(m_s.rop2);
  ctx.textColor = m_s.textColor;
  ctx.bkColor = m_s.bkColor;
  ctx.bkMode = int(m_s.bkMode);
  // This points into the renderer, so a context must not outlive it. With no palette, `DecodeDib`
  // turns palette index 5 into the grey (5, 5, 5).
  ctx.palette = m_palette.empty() ? nullptr : &m_palette;
  ctx.deadline = m_deadline;
  return ctx;
}

void CSCEMFdcRenderer::SelectPen(const SCGdiHandle& h) {
  if (!h) return;
  if (h->kind == SCGdiObject::ExtPen) return SelectExtPen(h);
  if (h->kind != SCGdiObject::Pen) return;
  ReleaseHolder(m_s.pen);
  const U_LOGPEN& lp = h->logPen;
  const uint32_t style = lp.lopnStyle & U_PS_STYLE_MASK;
  if (style == U_PS_NULL) {
    // A null pen is a holder with nothing in it.
    m_s.pen = new SCRefdObjHolder<SCPenFill>(nullptr);
    return;
  }
  auto p = std::make_unique<SCPenFill>();
  const int width = lp.lopnWidth.x;
  // Zero or negative widths become a cosmetic pen, which stays one pixel wide under any transform.
  p->pen = QPen(QColor::fromRgb(MapColor(lp.lopnColor)), width > 0 ? width : 0);
  p->pen.setCosmetic(width <= 0);
  // Pens of CreatePen have round ends and joins.
  p->pen.setCapStyle(Qt::RoundCap);
  p->pen.setJoinStyle(Qt::RoundJoin);
  SetDash(p->pen, style);
  m_s.pen = new SCRefdObjHolder<SCPenFill>(std::move(p));
}

void CSCEMFdcRenderer::SelectExtPen(const SCGdiHandle& h) {
  if (!h || h->kind != SCGdiObject::ExtPen) return;
  ReleaseHolder(m_s.pen);
  const uint32_t style = h->penStyle;
  if ((style & U_PS_STYLE_MASK) == U_PS_NULL) {
    m_s.pen = new SCRefdObjHolder<SCPenFill>(nullptr);
    return;
  }
  const bool geometric = (style & U_PS_TYPE_MASK) == U_PS_GEOMETRIC;
  // Cosmetic pens ignore the recorded width; a geometric pen of width 0 is made cosmetic too.
  const double width = geometric ? double(h->penWidth) : 0.0;
  QRgb colour = qRgb(h->brushColor.Red, h->brushColor.Green, h->brushColor.Blue);
  if (h->brushStyle == U_BS_SOLID || h->brushStyle == U_BS_HATCHED) colour = MapColor(h->brushColor);
  auto p = std::make_unique<SCPenFill>();
  p->pen = QPen(QColor::fromRgb(colour), width);
  p->pen.setCosmetic(width <= 0);
  const uint32_t dash = style & U_PS_STYLE_MASK;
  if (style & 8) {  // PS_ALTERNATE
    p->pen.setStyle(Qt::SolidLine);
  } else if (dash == U_PS_USERSTYLE) {
    // Qt measures dashes in pen widths, while the entries are lengths: width 4 with entries 12 and
    // 4 gives 3 and 1. The small minimum keeps zero entries from becoming zero-length dashes.
    const double unit = width > 0 ? width : 1.0;
    QList<qreal> pattern;
    for (uint32_t e : h->styleEntries) pattern << std::max(1e-3, double(e) / unit);
    if (pattern.size() % 2) pattern << pattern;  // Qt needs pairs; GDI repeats an odd list
    if (!pattern.isEmpty()) p->pen.setDashPattern(pattern);
  } else {
    SetDash(p->pen, dash);
  }
  if (geometric) {
    switch (style & U_PS_JOIN_MASK) {
      case U_PS_JOIN_BEVEL: p->pen.setJoinStyle(Qt::BevelJoin); break;
      case U_PS_JOIN_MITER: p->pen.setJoinStyle(Qt::MiterJoin); break;
      default: p->pen.setJoinStyle(Qt::RoundJoin); break;
    }
    switch (style & U_PS_ENDCAP_MASK) {
      case U_PS_ENDCAP_SQUARE: p->pen.setCapStyle(Qt::SquareCap); break;
      case U_PS_ENDCAP_FLAT: p->pen.setCapStyle(Qt::FlatCap); break;
      default: p->pen.setCapStyle(Qt::RoundCap); break;
    }
    // A solid unbroken line already has its colour from the `QPen` constructor. If `MakeBrush`
    // returns null, the pen keeps that plain colour.
    if (h->brushStyle != U_BS_HOLLOW && !(h->brushStyle == U_BS_SOLID && dash == U_PS_SOLID)) {
      BrushContext ctx = MakeBrushContext();
      if (auto b = MakeBrush(h->brushStyle, h->brushColor, h->brushHatch, h->pattern, false, ctx, colour)) {
        // `MakeBrush` hatches with the unmapped colour, so the mapped one is put in here.
        if (b->IsHatch()) b->brush.setColor(QColor::fromRgb(colour));
        p->pen.setBrush(b->brush);
      }
    }
  } else {
    p->pen.setCapStyle(Qt::RoundCap);
    p->pen.setJoinStyle(Qt::RoundJoin);
  }
  m_s.pen = new SCRefdObjHolder<SCPenFill>(std::move(p));
}

void CSCEMFdcRenderer::SelectBrush(const SCGdiHandle& h) {
  if (!h || h->kind != SCGdiObject::Brush) return;
  // `MakeBrush` writes `colourDependent` into this context, so it must be read after the call.
  BrushContext ctx = MakeBrushContext();
  auto fill = MakeBrush(h->brushStyle, h->brushColor, h->brushHatch, h->pattern, h->monoPattern, ctx,
                        MapColor(h->brushColor));
  ReleaseHolder(m_s.brush);
  // The handle is kept beside the fill. For a hollow or undecodable brush no new holder is stored.
  if (fill) m_s.brush = new SCRefdObjContainer(std::move(fill), SCBrush{h, ctx.colourDependent});
}

// Builds a fill without selecting it: `m_s.brush` stays untouched, and the caller owns the result.
std::unique_ptr<SCBrushFill> CSCEMFdcRenderer::BrushFrom(const SCGdiHandle& h) const {
  if (!h || h->kind != SCGdiObject::Brush) return nullptr;
  BrushContext ctx = MakeBrushContext();
  return MakeBrush(h->brushStyle, h->brushColor, h->brushHatch, h->pattern, h->monoPattern, ctx,
                   MapColor(h->brushColor));
}

void CSCEMFdcRenderer::SelectPalette(const SCGdiHandle& h) {
  // Affects contexts made from now on; pattern brushes already built keep their decoded colours.
  if (h && h->kind == SCGdiObject::Palette) m_palette = h->palette;
}

// ---------------------------------------------------------------- fonts

namespace {

struct SCFontCollection {
  // Guards `families`, whose entries stay until the program ends.
  std::mutex mutex;
  QHash<QString, QString> families;  // resolved face names
};

SCFontCollection& Collection() {
  static SCFontCollection c;
  return c;
}

// Face names whose family bits GDI knew without the font being installed.
uint8_t FamilyBits(const QString& lowerFace) {
  static const struct {
    const char* face;
    uint8_t bits;
  } kTable[] = {{"modern", 0x30},  {"roman", 0x10},         {"script", 0x00},   {"courier", 0x10},
                {"fixedsys", 0x20}, {"ms sans serif", 0x20}, {"ms serif", 0x10}, {"small fonts", 0x20},
                {"symbol", 0x00},  {"system", 0x20},        {"terminal", 0x20}};
  // The whole lowercased name must match; others add no family bits.
  for (const auto& row : kTable)
    if (lowerFace == QLatin1String(row.face)) return row.bits;
  return 0;
}

}  // namespace

QString ResolveEMFFontFamily(const QString& face, uint8_t pitchAndFamily, uint8_t charSet) {
  // The program's alias map first (the Windows faces and downloaded fonts); it
  // grows while the program runs, so its answers are not cached here.
  if (!face.isEmpty()) {
    // An unchanged name counts as no answer and goes on to the installed fonts.
    const QString mapped = ac::ResolveFontFamily(face);
    if (!mapped.isEmpty() && mapped != face) return mapped;
  }
  // The NUL separators keep fields apart: without them, face "A1" with pitch 2 and face "A" with
  // pitch 12 would share a key.
  const QString key = face + QChar(0) + QString::number(pitchAndFamily) + QChar(0) + QString::number(charSet);
  SCFontCollection& c = Collection();
  {
    // The lock is dropped before the font lookup, so two threads may resolve the same key; the
    // later insert just overwrites.
    std::lock_guard<std::mutex> lock(c.mutex);
    auto it = c.families.constFind(key);
    if (it != c.families.constEnd()) return *it;
  }
  QString family;
  if (!face.isEmpty() &&
      (QFontDatabase::hasFamily(face) || !QFont::substitutes(face).isEmpty()))
    family = face;
  if (family.isEmpty()) {
    // The mask drops the pitch bits. "MS Serif" recorded with family 0 gets 0x10 from the table
    // and so falls back to Times New Roman.
    const uint8_t bits = (pitchAndFamily | FamilyBits(face.left(32).toLower())) & 0xF0;
    if (charSet == U_SHIFTJIS_CHARSET)
      family = QStringLiteral("Noto Sans CJK JP");
    else
      family = bits == U_FF_ROMAN ? QStringLiteral("Times New Roman") : QStringLiteral("Arial");
  }
  std::lock_guard<std::mutex> lock(c.mutex);
  c.families.insert(key, family);
  return family;
}

void CSCEMFdcRenderer::SelectFont(const SCGdiHandle& h) {
  if (!h || h->kind != SCGdiObject::Font) return;
  ReleaseHolder(m_s.font);
  const U_LOGFONT& lf = h->logFont;
  // A name filling the whole field has no terminator, so the scan is bounded by the field size.
  int len = 0;
  while (len < U_LF_FACESIZE && lf.lfFaceName[len]) ++len;
  const QString face = QString::fromUtf16(reinterpret_cast<const char16_t*>(lf.lfFaceName), len).trimmed();
  auto f = std::make_unique<SCFont>();
  f->font = QFont(ResolveEMFFontFamily(face, lf.lfPitchAndFamily, lf.lfCharSet));
  // Weight 0 means unspecified and becomes 400; 1000 is clamped to 900.
  f->font.setWeight(QFont::Weight(std::clamp(lf.lfWeight == 0 ? 400 : lf.lfWeight, 100, 900)));
  f->font.setItalic(lf.lfItalic != 0);
  f->font.setUnderline(lf.lfUnderline != 0);
  f->font.setStrikeOut(lf.lfStrikeOut != 0);
  f->flags = (lf.lfUnderline ? 1 : 0) | (lf.lfStrikeOut ? 2 : 0);
  f->escapement = lf.lfEscapement;
  f->charSet = lf.lfCharSet;
  // GDI's default height (0) is about 12 points on the reference screen.
  const int64_t height = lf.lfHeight == 0 ? -16 : lf.lfHeight;
  f->height = double(height < 0 ? -height : height);
  // The sign picks the meaning: 20 is a cell height including internal leading, -20 a character
  // height without it. Both store 20.
  f->cellHeight = height > 0;
  m_s.font = new SCRefdObjHolder<SCFont>(std::move(f));
}
