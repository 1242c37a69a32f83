/*
 * Shows one photo fitted into a box above two buttons. resizeEvent computes the box m_rcPreview,
 * SetPreviewImage decodes the file to fit it, and paintEvent centres the result. Path and name are
 * kept so that a resize or a retouch can decode the file again; a photo set before the first
 * resize appears once resizeEvent has given the box a size.
 */
#include "photos/window/EditPreView.h"

#include "photos/window/ImageInfoDlg.h"
#include "photos/window/RetoucherLink.h"
#include "services/core/StringTable.h"
#include "services/image/PngGuard.h"
#include "ui/skin/SkinButton.h"

#include <QApplication>
#include <QImageReader>
#include <QPainter>

CEditPreView::CEditPreView(QWidget* parent) : QWidget(parent) {
  // Qt no longer clears the background with this attribute, so paintEvent has to fill the whole
  // widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  m_font = QFont(ac::LoadStringResource(102));
  m_font.setPixelSize(12);
  m_btnInfo = new CxSkinButton(this);
  m_btnInfo->SetSkin(328, 327, 329, 326, 0, 1, 0);
  m_btnInfo->setToolTip(LoadFormatString(9410));
  m_btnInfo->setAccessibleName(LoadFormatString(9423));
  m_btnEdit = new CxSkinButton(this);
  m_btnEdit->SetSkin(324, 323, 325, 322, 0, 1, 0);
  m_btnEdit->setToolTip(LoadFormatString(9422));
  m_btnEdit->setAccessibleName(LoadFormatString(9424));
  connect(m_btnInfo, &QAbstractButton::clicked, this, &CEditPreView::OnInfo);
  connect(m_btnEdit, &QAbstractButton::clicked, this, &CEditPreView::OnEdit);
}

void CEditPreView::resizeEvent(QResizeEvent*) {
  const int w = width(), b = height();
  if (w <= 0 || b <= 0) return;
  // 184 is both buttons and the gap between them: 77 + 5 + 102. A pane 200 wide puts them at x 8
  // and 90.
  const int x = (w - 184) / 2;
  m_btnInfo->setGeometry(x, b - 25, 77, 25);
  m_btnEdit->setGeometry(x + 82, b - 25, 102, 25);
  // Both corners are inside the rectangle: a 200 by 170 pane gives (5,5) to (190,140), so 186 by
  // 136. Below a height of 35 it is empty and SetPreviewImage decodes nothing.
  m_rcPreview = QRect(QPoint(5, 5), QPoint(w - 10, b - 30));
  update();
  // The photo is fitted again to the new size.
  if (!m_strImagePath.isEmpty() && !m_strName.isEmpty()) SetPreviewImage(m_strImagePath, m_strName);
}

int CEditPreView::SetPreviewImage(const QString& path, const QString& name) {
  m_strImagePath = path;
  m_strName = name;
  m_preview = QImage();
  ac::PictureReader guarded(path);
  QImageReader& reader = *guarded;
  reader.setAutoTransform(true);  // the EXIF orientation
  QSize size = reader.size();
  // size() is the stored size, before the EXIF turn. The Rotate90 bit is also set in the 270
  // degree and mirrored quarter turns, so one test covers them all.
  if (reader.transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
  if (size.isValid() && !m_rcPreview.isEmpty()) {
    const QSize fit = size.scaled(m_rcPreview.size(), Qt::KeepAspectRatio);
    // JPEG files are decoded straight at about the size shown.
    QSize decode = fit;
    // The reader scales before it turns, so the size goes back to the stored orientation. A 4000
    // by 3000 file with a quarter turn counts as 3000 by 4000, fits 186 by 136 as 102 by 136, and
    // is decoded at 136 by 102.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) decode.transpose();
    // A very long, thin picture can round to a side of 0, which is raised to 1.
    reader.setScaledSize(decode.expandedTo(QSize(1, 1)));
    const QImage read = reader.read();
    if (!read.isNull())
      m_preview = read.scaled(fit.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_ARGB32);
  }
  update();
  return 0;
}

void CEditPreView::EnableRetouch(bool enable) { m_btnEdit->setEnabled(enable); }

void CEditPreView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  if (!m_preview.isNull()) {
    const QSize s = m_preview.size().scaled(m_rcPreview.size(), Qt::KeepAspectRatio);
    const QRect at(m_rcPreview.left() + (m_rcPreview.width() - s.width()) / 2,
                   m_rcPreview.top() + (m_rcPreview.height() - s.height()) / 2, s.width(), s.height());
    p.drawImage(at, m_preview);
    return;
  }
  // The hint appears only while no photo is chosen; a chosen photo that failed to load leaves the
  // box white.
  if (m_strName.isEmpty()) {
    p.setFont(m_font);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, width(), std::max(0, height() - 25)), Qt::AlignCenter | Qt::TextSingleLine,
               ac::LoadStringResource(199));
  }
}

void CEditPreView::OnInfo() {
  CImageInfoDlg dlg(m_strName, m_strImagePath, this);
  dlg.exec();
}

void CEditPreView::OnEdit() {
  if (m_strImagePath.isEmpty() || m_strName.isEmpty()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int result = ac::ShowRetoucher(this, m_strImagePath, m_strName);
  QApplication::restoreOverrideCursor();
  // 1 means the file was rewritten: the preview is decoded again before listeners are told, and
  // other results change nothing.
  if (result == 1) {
    SetPreviewImage(m_strImagePath, m_strName);
    emit photoRewritten(m_strImagePath);
  }
}
