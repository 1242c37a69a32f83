/*
 * Paints a picture button and keeps its hover, pressed and check state beside that of
 * QAbstractButton. Mouse and key handlers change this state and then hand the event to the base
 * class, which emits the signals. ChooseFace turns the state into a face, and paintEvent draws it,
 * through DrawBitmap when there is a picture, before the caption. Radio buttons clear each other
 * by posted events, ordered by a counter that all buttons share.
 */
#include "ui/skin/SkinButton.h"

#include "ui/skin/SkinCommon.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <vector>

namespace ac::skin {

// The order of the tests is the priority: disabled beats everything, and a checked button under
// the pointer keeps its pressed face instead of the hover one.
FaceChoice ChooseFace(bool enabled, bool down, bool checked, bool hover, bool hasHoverFace) {
  if (!enabled) return {Face::Disabled, checked};
  if (down || checked) return {Face::Pressed, true};
  if (hover && hasHoverFace) return {Face::Hover, false};
  return {Face::Normal, false};
}

QRegion RegionFromMask(const QImage& mask) {
  if (mask.isNull()) return {};
  const QImage img = mask.convertToFormat(QImage::Format_RGB32);
  std::vector<QRect> runs;
  for (int y = 0; y < img.height(); ++y) {  // QRegion wants its rectangles sorted by row
    const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    int x = 0;
    // Each pass skips white pixels, then measures the run up to the next white one. A row of
    // white, black, black, white gives one rectangle at x 1 with width 2; trailing white leaves an
    // empty run, which is not added. The fourth byte of a pixel is masked off because RGB32
    // carries no colour in it.
    while (x < img.width()) {
      while (x < img.width() && (row[x] & 0xFFFFFF) == 0xFFFFFF) ++x;
      const int first = x;
      while (x < img.width() && (row[x] & 0xFFFFFF) != 0xFFFFFF) ++x;
      if (x > first) runs.emplace_back(first, y, x - first, 1);
    }
  }
  QRegion region;
  region.setRects(runs.data(), int(runs.size()));
  return region;
}

}  // namespace ac::skin

using ac::skin::Face;

CxSkinButton::CxSkinButton(QWidget* parent, Kind kind) : QAbstractButton(parent), m_nKind(kind) {
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
  setFont(ac::skin::UiFont(12));
  setFocusPolicy(Qt::StrongFocus);
}

CxSkinButton::~CxSkinButton() = default;

void CxSkinButton::SetSkin(unsigned normal, unsigned pressed, unsigned hover, unsigned disabled, unsigned mask,
                           short drawMode, short margin) {
  using ac::skin::SkinBitmap;
  SetSkinImages(SkinBitmap(normal), SkinBitmap(pressed), SkinBitmap(hover), SkinBitmap(disabled ? disabled : normal),
                SkinBitmap(mask), drawMode, margin);
}

void CxSkinButton::SetSkinImages(const QImage& normal, const QImage& pressed, const QImage& hover,
                                 const QImage& disabled, const QImage& mask, short drawMode, short margin) {
  m_bmpNormal = normal;
  m_bmpPressed = pressed;
  m_bmpHover = hover;
  // Keeps a disabled button drawn with a picture even when the caller has none for that state.
  m_bmpDisabled = disabled.isNull() ? normal : disabled;
  m_bmpMask = mask;
  m_nDrawMode = std::max<short>(0, drawMode);
  m_nTextMargin = std::max<short>(0, margin);
  if (m_bmpMask.isNull()) {
    m_rgnWindow = QRegion();
    clearMask();
  } else {
    m_rgnWindow = ac::skin::RegionFromMask(m_bmpMask);
    // Faces are not scaled in mode 0, so the button takes the mask's size to make shape and
    // picture line up.
    if (m_nDrawMode == 0) resize(m_bmpMask.size());
    setMask(m_rgnWindow);
  }
  update();
}

namespace {
// A larger number means a later check, which lets a button tell a stale uncheck event from a
// current one.
quint64 g_checkCount = 0;  // GUI thread only
}

// Sets only the button's own flag; the base class's checked state is not used. If radio A is
// checked as number 5 and B as number 6 before events are delivered, B ignores A's 5 while A obeys
// B's 6, so the last one checked remains.
void CxSkinButton::SetCheck(int check) {
  const bool checked = check != 0 && m_nKind != Push;
  m_bChecked = checked;
  if (checked) m_nCheckNumber = ++g_checkCount;
  if (checked && m_nKind == Radio && parentWidget()) {
    // the others of the group clear themselves when the posted message arrives
    for (CxSkinButton* other : parentWidget()->findChildren<CxSkinButton*>(Qt::FindDirectChildrenOnly))
      if (other != this && other->m_nGroup == m_nGroup)
        QApplication::postEvent(other, new ac::skin::CSkinUncheckEvent(m_nCheckNumber));
  }
  update();
}

bool CxSkinButton::event(QEvent* e) {
  if (e->type() == ac::skin::WM_USER_SKINBUTTON_UNCHECK) {
    if (m_nCheckNumber < static_cast<ac::skin::CSkinUncheckEvent*>(e)->CheckNumber()) {
      m_bChecked = false;
      update();
    }
    return true;
  }
  return QAbstractButton::event(e);
}

bool CxSkinButton::hitButton(const QPoint& pos) const {
  if (!rect().contains(pos)) return false;
  // An empty region means that no shape limits the button, so its whole rectangle takes clicks.
  return m_rgnWindow.isEmpty() || m_rgnWindow.contains(pos);
}

Face CxSkinButton::CurrentFace() const {
  return ac::skin::ChooseFace(isEnabled(), isDown(), m_bChecked, m_bHover, !m_bmpHover.isNull()).face;
}

void CxSkinButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && !hitButton(event->position().toPoint())) {
    event->ignore();  // outside the shape: the click belongs to what lies behind
    return;
  }
  // Hover stays off during the press and after the release, until the mouse next moves over the
  // button.
  if (event->button() == Qt::LeftButton) m_bHover = false;
  QAbstractButton::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) m_bPressed = true;
}

void CxSkinButton::mouseMoveEvent(QMouseEvent* event) {
  if (!m_bPressed && !m_bHover && hitButton(event->position().toPoint())) {
    m_bHover = true;
    update();
  }
  QAbstractButton::mouseMoveEvent(event);
  update();
}

void CxSkinButton::mouseReleaseEvent(QMouseEvent* event) {
  // The check state must change before the base call below, which emits clicked, so that its
  // handlers read the new state. A radio button is only ever set here, so clicking a checked one
  // does not clear it.
  if (event->button() == Qt::LeftButton && m_bPressed && hitButton(event->position().toPoint())) {
    if (m_nKind == Check) SetCheck(!m_bChecked);
    else if (m_nKind == Radio) SetCheck(1);
  }
  if (event->button() == Qt::LeftButton) m_bPressed = false;
  QAbstractButton::mouseReleaseEvent(event);
}

void CxSkinButton::keyPressEvent(QKeyEvent* event) {
  // Auto-repeat is left out, or holding the space bar would flip a check button over and over.
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    if (m_nKind == Check) SetCheck(!m_bChecked);
    else if (m_nKind == Radio) SetCheck(1);
  }
  QAbstractButton::keyPressEvent(event);
}

void CxSkinButton::focusOutEvent(QFocusEvent* event) {
  // With the flag cleared, a mouse release that comes after the focus is lost no longer changes
  // the check state.
  m_bPressed = false;
  QAbstractButton::focusOutEvent(event);
}

void CxSkinButton::leaveEvent(QEvent* event) {
  m_bHover = false;
  update();
  QAbstractButton::leaveEvent(event);
}

// Without a mask the face goes straight to the painter, clipped at its own size in mode 0 or
// stretched otherwise. With a mask it is put together off screen first, so that cutting out the
// white parts cannot erase the background already painted.
void CxSkinButton::DrawBitmap(QPainter& painter, const QImage& bitmap, const QRect& rect) const {
  QImage face = m_bUpsideDown ? bitmap.mirrored(false, true) : bitmap;
  if (m_bmpMask.isNull()) {
    if (m_nDrawMode == 0) {
      painter.save();
      painter.setClipRect(rect);
      painter.drawImage(rect.topLeft(), face);
      painter.restore();
    } else {
      painter.drawImage(rect, face);
    }
    return;
  }
  // Where the mask is white the background stays; elsewhere the face shows.
  QImage off(rect.size(), QImage::Format_ARGB32_Premultiplied);
  off.fill(Qt::transparent);
  {
    QPainter p(&off);
    if (m_nDrawMode == 0) p.drawImage(0, 0, face);
    else p.drawImage(off.rect(), face);
    // DestinationOut removes what is already drawn wherever the new picture is opaque: pixels set
    // to 0xFF000000 below cut the face away, transparent ones leave it.
    p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    QImage outside(off.size(), QImage::Format_ARGB32_Premultiplied);
    outside.fill(Qt::transparent);
    const QImage mask = m_bmpMask.convertToFormat(QImage::Format_RGB32);
    // Only the area shared by mask and button is visited. With a mask 20 pixels wide on a button
    // of 30, columns 20 to 29 keep the face.
    for (int y = 0; y < std::min(mask.height(), outside.height()); ++y) {
      const QRgb* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
      QRgb* o = reinterpret_cast<QRgb*>(outside.scanLine(y));
      for (int x = 0; x < std::min(mask.width(), outside.width()); ++x)
        if ((m[x] & 0xFFFFFF) == 0xFFFFFF) o[x] = 0xFF000000;
    }
    p.drawImage(0, 0, outside);
  }
  painter.drawImage(rect.topLeft(), off);
}

void CxSkinButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect r = rect();
  // Two pixels are added to the margin on both sides: margin 5 on a button 100 wide leaves 86 for
  // the caption.
  QRect t = r.adjusted(m_nTextMargin + 2, 0, -(m_nTextMargin + 2), 0);
  const QString caption = text();
  const ac::skin::FaceChoice choice =
      ac::skin::ChooseFace(isEnabled(), isDown(), m_bChecked, m_bHover, !m_bmpHover.isNull());
  const QImage* bitmap = &m_bmpNormal;
  switch (choice.face) {
    case Face::Disabled: bitmap = &m_bmpDisabled; break;
    case Face::Pressed: bitmap = &m_bmpPressed; break;
    case Face::Hover: bitmap = &m_bmpHover; break;
    case Face::Normal: break;
  }
  // A missing face is replaced by a plain fill in the button colour, not by the normal face.
  if (bitmap->isNull()) painter.fillRect(r, palette().color(QPalette::Button));
  else DrawBitmap(painter, *bitmap, r);
  if (caption.isEmpty()) return;
  const int flags = int(m_nTextFormat) | Qt::AlignVCenter | Qt::TextSingleLine;
  painter.setFont(font());
  // The disabled caption is drawn twice, the highlight colour first and the disabled colour one
  // pixel up and left over it, which makes it look engraved. When checked, both move by one pixel,
  // so the upper text lands at offset 0.
  if (choice.face == Face::Disabled) {
    if (m_bChecked) t.translate(1, 1);
    painter.setPen(palette().color(QPalette::Highlight));
    painter.drawText(t, flags, caption);
    painter.setPen(palette().color(QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(t.translated(-1, -1), flags, caption);
    return;
  }
  if (choice.shifted) t.translate(1, 1);
  // A colour that was never set is invalid, and the palette's button text colour is used.
  painter.setPen(m_crText.isValid() ? m_crText : palette().color(QPalette::ButtonText));
  painter.drawText(t, flags, caption);
}
