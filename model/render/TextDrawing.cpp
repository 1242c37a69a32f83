/*
 * Draws a page's text objects and the spine title by loading their RTF into a rich-text engine,
 * and measures texts against the area they must stay in. DrawTextObjList takes a text through
 * loading, an optional shadow, the drawing and, in edit mode, a measurement that may end in a
 * warning tag; DrawTitle measures first, because its vertical position depends on the result. The
 * caller's engine is shared state: its document, selection and title fields are overwritten, and
 * its text is emptied after use. Coordinates are page pixels, so tags that keep their size on the
 * screen are divided by the fit zoom.
 */
#include "model/render/TextDrawing.h"

#include "model/graphics/Geometry.h"
#include "platform/Art.h"
#include "platform/Log.h"
#include "services/core/StringTable.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointF>
#include <QTransform>
#include <algorithm>
#include <map>
#include <mutex>
#include <utility>
#include <cmath>

const char16_t kTitlePlaceholderRtf[] =
    uR"({\rtf1\ansi\ansicpg949\deff0\deflang1033\deflangfe1042{\fonttbl{\f0\fswiss\fprq2 @MS UI Gothic;}{\f1\fswiss\fprq2\fcharset0 @MS UI Gothic;}}{\colortbl ;\red255\green0\blue0;\red255\green255\blue255;}{\*\generator Msftedit 5.41.21.2510;}\viewkind4\uc1\pard\cf1\highlight2\lang1042\f0\fs69\u12463?\u12522?\u12483?\u12463?\u24460?\u-32564?\u-30616?\u32025?\u12479?\u12452?\u12488?\u12523?\u12434?\u12372?\u20837?\u21147?\u12367?\u12384?\u12373?\u12356?\u12290?\lang1033\f1\par})";

namespace {

// The three channels are equal, so the byte order of a COLORREF makes no difference here.
constexpr COLORREF kShadowColor = 0x808080;
// What the warning tags say: a text reaching into the cut band, a spine
// title larger than its spine.
constexpr int kTextWarningWords = 9470;
constexpr int kTitleWarningWords = 9471;
constexpr int kUiFaceText = 102;  // the face of the program's own words
constexpr int kWordsPixels = 12;  // on the screen at the fit zoom
constexpr int kWordsPadding = 4;

// The label of a warning tag's words, dark letters on a pale ground, as the
// screen shows it (its pixels at the device's pixel ratio); null for no
// words. Drawn once a text and ratio and kept: laying the words out anew at
// every repaint (their face looked up, a Japanese text shaped through the
// fallback faces) cost the edit screen's repaint more than the rest of the
// page's texts. Pages are drawn on several threads: the labels are guarded.
QImage WarningLabel(int textId, qreal ratio) {
  static std::mutex mutex;
  static std::map<std::pair<int, qreal>, QImage> labels;  // guarded by mutex
  // The lock is held while the label is drawn too, so a second thread asking for the same label
  // waits and finds it finished.
  const std::lock_guard lock(mutex);
  const auto key = std::make_pair(textId, ratio);
  if (const auto it = labels.find(key); it != labels.end()) return it->second;
  QImage label;
  const QString words = LoadFormatString(textId);
  if (!words.isEmpty()) {
    QFont font(LoadFormatString(kUiFaceText));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kWordsPixels);
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(words) + 2 * kWordsPadding, metrics.height() + kWordsPadding);
    // The size is in device pixels, with one more each way so that the frame's right and bottom
    // lines are not cut off: a box of 100 by 20 at ratio 1.5 gives 151 by 31.
    label = QImage((size * ratio).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    // From here on the painter works in logical units, so the box and the font need no scaling by
    // the ratio.
    label.setDevicePixelRatio(ratio);
    label.fill(Qt::transparent);
    QPainter p(&label);
    const QRectF box(0, 0, size.width(), size.height());
    p.setPen(QColor(0xC8, 0x96, 0x1E));
    p.setBrush(QColor(0xFF, 0xF4, 0xC8));
    p.drawRect(box);
    p.setFont(font);
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, words);
  }
  // The null label of an empty text is kept as well, so its string is looked up once for a ratio.
  labels.emplace(key, label);
  return label;
}

// The words of a warning tag on a pale label: its left edge at x, its top at
// y (page pixels), sized for the screen at the fit zoom.
void DrawWarningWords(QPainter* dc, float fitZoom, float x, float y, int textId) {
  // A zoom of zero or less counts as 1, which keeps the division below defined.
  const float fz = fitZoom > 0 ? fitZoom : 1.0f;
  const qreal ratio = dc->device() ? dc->device()->devicePixelRatioF() : 1.0;
  const QImage label = WarningLabel(textId, ratio);
  if (label.isNull()) return;
  dc->save();
  dc->translate(x, y);
  dc->scale(1.0 / fz, 1.0 / fz);  // the words keep their size on the screen
  dc->drawImage(QPointF(0, 0), label);
  dc->restore();
}

// Turns the painter by angle degrees (clockwise on the page) about a point.
void Rotate(QPainter* dc, float angle, QPointF centre) {
  // The last call acts first on a point: the centre moves to the origin, the turn happens there,
  // and the centre moves back. The painter stays turned, so callers put save and restore around
  // this.
  dc->translate(centre);
  dc->rotate(angle);
  dc->translate(-centre);
}

// The edges count as inside. The tolerance absorbs rounding, as a corner turned by 90 degrees may
// come out at 100.0000001 instead of 100.
bool Inside(QPointF p, const RECT& a) {
  constexpr double eps = 1e-3;
  return p.x() >= a.left - eps && p.x() <= a.right + eps && p.y() >= a.top - eps && p.y() <= a.bottom + eps;
}

}  // namespace

// The engine is left holding the text. An empty text leaves *extent untouched.
bool CalcTextRect(CRichEditCtrlEx& engine, CObjControl& text, int pageKind, const RECT& bleed, bool strict,
                  const RECT& area, RECT* extent) {
  engine.SetRTF(text.m_strRTF);
  if (engine.GetTextLength() == 0) return true;
  const RECT obj = text.m_rtText;
  RECT r;
  if (text.m_bExtend) {
    const QSize req = engine.RequestSize();
    // The object passed in is overwritten here, which is why the drawing functions hand over
    // copies.
    text.m_nMinWidth = req.width() + 2;
    text.m_nMinHeight = req.height();
    r.top = obj.top;
    r.bottom = obj.top + req.height();
    const int centre = (obj.left + obj.right) / 2;
    const std::vector<int> starts = engine.LineStarts();
    for (size_t n = 0; n < starts.size(); ++n) {
      const int start = starts[n];
      // The break that ends a line is not measured. An empty line would have length 0 and is
      // raised to 1: "ab\r\rc" has the starts 0, 3, 4 and the lengths 2, 1, 1.
      const int len = std::max(1, (n + 1 < starts.size() ? starts[n + 1] - 1 : engine.GetTextLength()) - start);
      engine.SetSel(start, start + len);
      const int align = engine.GetAlignment();
      const int m = engine.RequestSize(start, start + len).width() + 2;
      int spanLeft, spanRight;
      if (align == PFA_RIGHT) {
        spanLeft = obj.right - m, spanRight = obj.right;
        if (n == 0) r.left = obj.right - 1, r.right = obj.right;
      } else if (align == PFA_CENTER) {
        // The right side is derived from the left so that an odd width survives the halving:
        // centre 150 and m 53 give 124 to 177.
        spanLeft = centre - m / 2, spanRight = centre - m / 2 + m;
        if (n == 0) r.left = r.right = centre;
      } else {
        spanLeft = obj.left, spanRight = obj.left + m;
        if (n == 0) r.left = r.right = obj.left;
      }
      // The first line seeded the sides at its anchor, and each line widens them. In an object
      // from 100 to 200, a left-aligned line of 52 and a right-aligned one of 32 together give 100
      // to 200.
      r.left = std::min(r.left, spanLeft);
      r.right = std::max(r.right, spanRight);
    }
  } else {
    // Measuring paints nothing, but DrawFormatRange refuses to work without a painter, so a
    // one-pixel image serves. The result repeats the object's width; only its height comes from
    // the text.
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter dc(&device);
    MeasuredRect m;
    engine.DrawFormatRange(&dc, float(obj.left), float(obj.top), float(obj.Width()), float(obj.Height()), true, &m, 0,
                           -1);
    r = {int(m.left), int(m.top), int(m.left + m.width), int(m.top + m.height)};
  }
  if (extent) *extent = r;
  if (IsRectEmpty(area)) return true;
  if (strict) return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
  RECT safe = area;
  // An inside page is half of the sheet, and its side at the middle gets no bleed margin: the left
  // one of the inside front, the right one of the inside back.
  if (pageKind != kPageInsideFront) safe.left += bleed.left;
  if (pageKind != kPageInsideBack) safe.right -= bleed.right;
  safe.top += bleed.top;
  safe.bottom -= bleed.bottom;
  QTransform turn;
  // The turn is about the object's centre, as in the drawing, not the extent's. For an object of
  // 100 by 40 at the origin turned by 90 degrees, the corner (0, 0) goes to (70, -30) and so
  // leaves an area starting at 0.
  const QPointF c((obj.left + obj.right) / 2.0, (obj.top + obj.bottom) / 2.0);
  turn.translate(c.x(), c.y());
  turn.rotate(text.m_fAngle);
  turn.translate(-c.x(), -c.y());
  for (QPointF p : {QPointF(r.left, r.top), QPointF(r.right, r.top), QPointF(r.right, r.bottom), QPointF(r.left, r.bottom)})
    if (!Inside(turn.map(p), safe)) return false;
  return true;
}

// Needs the text already loaded: it recolours the engine's document, draws it and reloads the RTF,
// so it must run before the text's own drawing. The title fields stay as the caller set them.
int DrawTextShadow(CRichEditCtrlEx* engine, const CObjControl* text, QPainter* dc, float fitZoom, float x, float y,
                   float w, float h) {
  if (!engine || !text || !dc || !text->m_bShadow) return 0;
  engine->SetSel(0, -1);
  engine->SetCharColor(kShadowColor);
  // The offset follows the painter's turn: under a title turned by 90 degrees the shadow falls
  // below and to the left.
  const float e = 0.54f / (fitZoom > 0 ? fitZoom : 1.0f);
  engine->DrawWindowText(dc, x + e, y + e, w, h, false, nullptr, text->m_bExtend != 0);
  // The text itself is drawn next, in its own colours.
  engine->SetWindowText(QString());
  engine->SetRTF(text->m_strRTF);
  return 1;
}

void DrawTextWarning(QPainter* dc, const TextLayerContext& ctx, float angle, float x, float y, float w, float h) {
  if (!dc) return;
  const float fz = ctx.fitZoom > 0 ? ctx.fitZoom : 1.0f;
  const QImage img = ac::art::Image(QStringLiteral("IDR_PNG_WARNING"));
  dc->save();
  if (angle != 0) Rotate(dc, angle, QPointF(x + w / 2, y + h / 2));
  dc->setRenderHint(QPainter::SmoothPixmapTransform);
  // At fit zoom 0.5 the tag is 134 by 48 page pixels and starts 32 left of and 34 above the text's
  // corner.
  const QRectF tag(int(x - 16 / fz), int(y - 17 / fz), int(67 / fz), int(24 / fz));
  dc->drawImage(tag, img);
  // The "!" alone does not say what is wrong: the words stand beside it.
  DrawWarningWords(dc, ctx.fitZoom, float(tag.right()) + 2 / fz, float(tag.top()), kTextWarningWords);
  dc->restore();
}

void DrawTitleWarning(QPainter* dc, const TextLayerContext& ctx, float x, float y, float, float h) {
  if (!dc) return;
  const float fz = ctx.fitZoom > 0 ? ctx.fitZoom : 1.0f;
  const QImage img = ac::art::Image(QStringLiteral("IDR_PNG_TITLE_WARNING"));
  dc->save();
  dc->setRenderHint(QPainter::SmoothPixmapTransform);
  // The area is given unturned, so its h is the spine's width on the page and x + h is the spine's
  // right edge, where the tag begins.
  const QRectF tag(int(x + h), int(y), int(122 / fz), int(75 / fz));
  dc->drawImage(tag, img);
  DrawWarningWords(dc, ctx.fitZoom, float(tag.left()), float(tag.bottom()) + 2 / fz, kTitleWarningWords);
  dc->restore();
}

int DrawTextObjList(const std::vector<const CObjControl*>& texts, QPainter* dc, int W, int H, CRichEditCtrlEx* engine,
                    const TextLayerContext& ctx, int flags, const CObjControl* selected, bool editorVisible,
                    int selectionMode) {
  if (!engine) return 0;
  if (texts.empty()) return 1;
  if (!dc) return 0;
  const bool edit = flags & kDrawEdit;
  dc->save();
  // The right half takes the odd pixel: a W of 101 splits into 50 and 51. Edit mode sets no clip
  // here, so a text crossing the middle stays visible.
  if (!edit && ctx.pageKind == kPageInsideFront) dc->setClipRect(QRectF(W / 2, 0, W - W / 2, H), Qt::IntersectClip);
  if (!edit && ctx.pageKind == kPageInsideBack) dc->setClipRect(QRectF(0, 0, W / 2, H), Qt::IntersectClip);
  int result = 1;
  for (const CObjControl* text : texts) {
    if (!text) continue;
    const QString& rtf = text->m_strRTF;
    if (rtf.isEmpty()) continue;
    if (text == selected && (editorVisible || selectionMode == 4)) continue;
    if (!WithinDrawableReach(text->m_rtText)) {
      AC_LOG("text not drawn, beyond a page : %d,%d,%d,%d", text->m_rtText.left, text->m_rtText.top,
             text->m_rtText.right, text->m_rtText.bottom);
      continue;
    }
    engine->SetWindowText(QString());
    engine->SetRTF(rtf);
    // Title mode would shift the text vertically in DrawFormatRange, so it is cleared before each
    // text.
    engine->m_nTitleMode = 0;
    engine->m_fTitleSpace = 0.0f;
    const RECT rt = text->m_rtText;
    const float x = float(rt.left), y = float(rt.top), w = float(rt.Width()), h = float(rt.Height());
    const float angle = text->m_fAngle;
    dc->save();
    if (angle != 0) Rotate(dc, angle, QPointF(x + w / 2, y + h / 2));
    if (text->m_bShadow) DrawTextShadow(engine, text, dc, ctx.fitZoom, x, y, w, h);
    result = engine->DrawWindowText(dc, x, y, w, h, false, nullptr, text->m_bExtend != 0);
    if (!result && !edit) AC_LOG("DrawWindowText Failed");
    bool outside = false;
    if (edit) {
      RECT area{0, 0, W, H};
      if (ctx.pageKind == kPageInsideFront) area = {W / 2, 0, W, H};
      else if (ctx.pageKind == kPageInsideBack) area = {0, 0, W / 2, H};
      // The measurement loads and selects text, so it gets an engine of its own.
      CRichEditCtrlEx calc;
      RECT extent;
      CObjControl measured;  // the measurement's smallest size stays with this copy
      CObjControl::Copy(text, &measured, true);
      if (!CalcTextRect(calc, measured, ctx.pageKind, ctx.bleed, false, area, &extent)) {
        outside = true;
        // The painter is still turned, so the unrotated extent lands on the turned text. The white
        // veil is three quarters opaque, and the cosmetic pen keeps its width at any zoom.
        const QRectF box(extent.left, extent.top, extent.Width(), extent.Height());
        dc->fillRect(box, QColor::fromRgba(0xC0FFFFFF));
        QPen pen(QColor::fromRgba(0xFF050505));
        pen.setStyle(Qt::DashDotLine);
        pen.setCosmetic(true);
        dc->setPen(pen);
        dc->setBrush(Qt::NoBrush);
        dc->drawRect(box);
      }
    }
    dc->restore();
    // The tag comes after the restore because DrawTextWarning turns the painter itself; before it,
    // the angle would be applied twice.
    if (outside) DrawTextWarning(dc, ctx, angle, x, y, w, h);
    engine->SetWindowText(QString());
    // A failed drawing ends the list and its 0 is returned, after the outer restore.
    if (!result) break;
  }
  dc->restore();
  return result;
}

int DrawTitle(const CObjControl* title, CRichEditCtrlEx* engine, QPainter* dc, const TextLayerContext& ctx, int flags,
              float x, float y, float w, float h) {
  if (!dc || !engine || !title) return 0;
  const bool edit = flags & kDrawEdit;
  CObjControl copy;  // the placeholder, the angle and the measurement touch only this copy
  CObjControl::Copy(title, &copy, true);
  copy.m_fAngle = 90;
  bool placeholder = false;
  if (edit && copy.m_strRTF.isEmpty()) {
    copy.m_strRTF = QString::fromUtf16(kTitlePlaceholderRtf);
    placeholder = true;
  }
  if (copy.m_strRTF.isEmpty()) return 1;
  engine->SetWindowText(QString());
  engine->SetRTF(copy.m_strRTF);
  CRichEditCtrlEx calc;
  RECT extent;
  // The strict test compares the extent with the title's own unturned rectangle, without bleed
  // margins or angle.
  const bool fits = CalcTextRect(calc, copy, ctx.pageKind, ctx.bleed, true, copy.m_rtText, &extent);
  if (!fits && edit && !placeholder) DrawTitleWarning(dc, ctx, x, y, w, h);
  engine->m_nTitleMode = 1;
  // DrawFormatRange moves the text down by half of this space, which centres it across the spine:
  // h 60 and a text height of 40 leave 20, a shift of 10. A text higher than h gives a negative
  // space and moves up.
  engine->m_fTitleSpace = h - float(extent.Height());
  dc->save();
  // Turning about the centre of the h by h square at the top-left corner keeps the title on the
  // spine: an area of 200 by 30 at (10, 20) lands on 10 to 40 across and 20 to 220 down.
  Rotate(dc, 90, QPointF(x + h / 2, y + h / 2));
  if (copy.m_bShadow) DrawTextShadow(engine, &copy, dc, ctx.fitZoom, x, y, w, h);
  const int result = engine->DrawFormatRange(dc, x, y, w, h, false, nullptr, 0, -1);
  dc->restore();
  // The engine also serves other texts, so the title settings must not outlive this drawing.
  engine->m_nTitleMode = 0;
  engine->m_fTitleSpace = 0.0f;
  engine->SetWindowText(QString());
  if (!result) {
    if (!edit) AC_LOG("DrawWindowText Failed");
    return 0;
  }
  return 1;
}
