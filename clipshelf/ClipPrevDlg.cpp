/*
 * Keeps a shared picture and paints it across the window; setting another only schedules the
 * repaint that draws it.
 */
#include "clipshelf/ClipPrevDlg.h"

#include <QPainter>

CClipPrevDlg::CClipPrevDlg(QWidget* picker)
    : QWidget(picker, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAutoFillBackground(true);
  resize(200, 200);
}

void CClipPrevDlg::SetPicture(std::shared_ptr<const ac::ClipPicture> picture) {
  m_pPicture = std::move(picture);
  update();
}

void CClipPrevDlg::paintEvent(QPaintEvent*) {
  // With no picture set, only the auto-filled background shows, which also clears the previous
  // picture.
  if (!m_pPicture) return;
  QPainter painter(this);
  m_pPicture->Draw(painter, rect(), true);
}
