// Renderer text output: the text records with the current font, text colour,
// alignment, background mode and colour, escapement and character advances.
#include "model/emf/CSCEMFdcRenderer.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <cmath>

namespace {

const SCFont& DefaultFont() {
  // The font a device context starts with.
  static const SCFont f = [] {
    SCFont d;
    d.font = QFont(ResolveEMFFontFamily(QString(), 0x20, 0));
    d.height = 16;
    return d;
  }();
  return f;
}

// Glyphs bigger than this (target pixels) are drawn as outlines.
constexpr double kLargestCachedGlyph = 200;

// The outlines of the characters at their advances from (x0, y0).
QPainterPath GlyphOutlines(const QString& text, const QFont& font, const std::vector<double>& adv, double x0,
                           double y0) {
  QPainterPath glyphs;
  const int n = int(text.size());
  double x = x0;
  for (int i = 0; i < n; ++i) {
    if (!text.at(i).isLowSurrogate())
      glyphs.addText(QPointF(x, y0), font, text.mid(i, (text.at(i).isHighSurrogate() && i + 1 < n) ? 2 : 1));
    x += adv[size_t(i)];
  }
  return glyphs;
}

}  // namespace

void CSCEMFdcRenderer::TextOut(const SCTextRun& run) {
  if (!m_p || run.text.isEmpty() || (m_s.path && !InPath())) return;
  const SCFont& f = m_s.font && m_s.font->Get() ? *m_s.font->Get() : DefaultFont();
  const QTransform t = FullTransform();
  const QPointF ref = (m_s.textAlign & U_TA_UPDATECP) ? m_s.cur : QPointF(run.reference.x, run.reference.y);
  const QPointF origin = t.map(ref);
  const double sx = QLineF(t.map(QPointF(0, 0)), t.map(QPointF(1, 0))).length();
  const double sy = QLineF(t.map(QPointF(0, 0)), t.map(QPointF(0, 1))).length();

  // The font's size in target pixels; Qt sizes are whole pixels, the rest is a scale.
  QFont font = f.font;
  double em = f.height * sy;
  if (f.cellHeight) {
    QFont probe = font;
    probe.setPixelSize(100);
    const QFontMetricsF pm(probe);
    if (pm.height() > 0) em = em * 100 / pm.height();
  }
  if (!std::isfinite(em) || em < 0.5 || em > 20000) return;
  const int px = std::max(1, int(std::lround(em)));
  font.setPixelSize(px);
  const double k = em / px;
  const QFontMetricsF fm(font);

  // Advances in the local frame (units of the px-sized font).
  const int n = int(run.text.size());
  std::vector<double> adv(size_t(n), 0.0);
  double width = 0;
  const size_t stride = run.pdy ? 2 : 1;
  if (run.dx.size() >= size_t(n) * stride) {
    for (int i = 0; i < n; ++i) adv[size_t(i)] = run.dx[size_t(i) * stride] * sx / k;
  } else {
    for (int i = 0; i < n; ++i) {
      if (run.text.at(i).isLowSurrogate()) continue;
      const int len = (run.text.at(i).isHighSurrogate() && i + 1 < n) ? 2 : 1;
      adv[size_t(i)] = fm.horizontalAdvance(run.text.mid(i, len));
    }
  }
  for (double a : adv) width += a;

  QTransform local;
  local.translate(origin.x(), origin.y());
  local.rotate(-f.escapement / 10.0);
  local.scale(k, k);
  double x0 = 0, y0 = 0;
  switch (m_s.textAlign & (U_TA_CENTER)) {
    case U_TA_CENTER: x0 = -width / 2; break;
    case U_TA_RIGHT: x0 = -width; break;
    default: break;
  }
  if ((m_s.textAlign & U_TA_BASELINE) == U_TA_BASELINE)
    y0 = 0;
  else if (m_s.textAlign & U_TA_BOTTOM)
    y0 = -fm.descent();
  else
    y0 = fm.ascent();

  // Inside a path the glyph outlines join the path (in logical coordinates).
  if (SCPath* path = InPath() ? Path() : nullptr) {
    bool ok = false;
    const QTransform inv = t.inverted(&ok);
    if (ok) path->path.addPath((local * inv).map(GlyphOutlines(run.text, font, adv, x0, y0)));
    return;
  }

  m_p->save();
  if (run.hasRect) {
    const QRectF r = QRectF(QPointF(run.rect.left, run.rect.top), QPointF(run.rect.right, run.rect.bottom)).normalized();
    if (run.options & U_ETO_OPAQUE) m_p->fillRect(r, QColor::fromRgb(m_s.bkColor));
    if (run.options & U_ETO_CLIPPED) m_p->setClipRect(r, Qt::IntersectClip);
  }
  m_p->setTransform(local);
  m_p->setFont(font);
  if (m_s.bkMode == U_OPAQUE)
    m_p->fillRect(QRectF(x0, y0 - fm.ascent(), width, fm.ascent() + fm.descent()), QColor::fromRgb(m_s.bkColor));
  if (em > kLargestCachedGlyph) {
    // Large glyphs are filled as outlines rather than through the glyph cache.
    m_p->fillPath(GlyphOutlines(run.text, font, adv, x0, y0), QColor::fromRgb(m_s.textColor));
  } else {
    m_p->setPen(QColor::fromRgb(m_s.textColor));
    double x = x0;
    for (int i = 0; i < n; ++i) {
      if (!run.text.at(i).isLowSurrogate())
        m_p->drawText(QPointF(x, y0), run.text.mid(i, (run.text.at(i).isHighSurrogate() && i + 1 < n) ? 2 : 1));
      x += adv[size_t(i)];
    }
  }
  m_p->restore();
  if (m_s.textAlign & U_TA_UPDATECP) {
    bool ok = false;
    const QTransform inv = t.inverted(&ok);
    if (ok) {
      const QPointF end = inv.map(local.map(QPointF(x0 + width, y0)));
      m_s.cur = QPointF(end.x(), m_s.cur.y());
    }
  }
}
