/*
 * Draws one grid cell from an item's shared picture, and keeps its path and type id, which are set
 * and emptied together with it. Mouse movement sets the hover state that colours the frame.
 */
#include "clipshelf/SkinButton.h"

#include "clipshelf/ClipPrevDlg.h"

#include <QPainter>

CSkinButton::CSkinButton(CClipPrevDlg* preview, QWidget* parent) : QAbstractButton(parent), m_pPreview(preview) {
  // Without tracking, Qt sends move events only while a mouse button is held.
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
}

void CSkinButton::SetItem(const QString& path, int typeId, std::shared_ptr<const ac::ClipPicture> picture) {
  if (path.isEmpty() || !picture) return;
  m_pPicture = std::move(picture);
  m_strPath = path;
  m_nTypeID = typeId;
  update();
}

void CSkinButton::Clear() {
  m_pPicture.reset();
  m_strPath.clear();
  m_nTypeID = 0;
  update();
}

void CSkinButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect r = rect();
  painter.fillRect(r, palette().color(QPalette::Button));
  const bool showPicture = m_pPicture && isEnabled();
  painter.setPen(showPicture && m_bHover ? QColor(255, 0, 0) : QColor(0, 0, 0));
  // The outline covers one pixel more than the given size, hence the -1.
  painter.drawRect(r.adjusted(0, 0, -1, -1));
  if (showPicture) m_pPicture->Draw(painter, r, false);
}

void CSkinButton::mouseMoveEvent(QMouseEvent* event) {
  CClipPrevDlg* preview = m_pPreview;
  // The comparison avoids setting the same picture again on every move.
  if (preview && m_pPicture && preview->GetPicture() != m_pPicture) preview->SetPicture(m_pPicture);
  if (!m_bHover) {
    m_bHover = true;
    update();
  }
  QAbstractButton::mouseMoveEvent(event);
}

void CSkinButton::leaveEvent(QEvent* event) {
  m_bHover = false;
  update();
  QAbstractButton::leaveEvent(event);
}
