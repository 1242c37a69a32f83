/*
 * Shows a crop box over a scaled preview and turns mouse drags into changes of it. InitCropImage
 * has to come first, once the path, old crop and frame size are set: it loads the preview, takes
 * scale, start box and minimum from the layout, and sizes the window to the preview, so that
 * window, preview and box share one set of coordinates. A press chooses moving or resizing, each
 * mouse move goes through Step, and the release brings the buttons back. Within the dialog only
 * OnOK writes m_rtCrop, converting the box with the layout's scale.
 */
#include "panels/CropDlg.h"

#include "model/emf/DrawEMF.h"
#include "model/page/MetafileSize.h"
#include "platform/Art.h"
#include "platform/Log.h"
#include "services/core/StringTable.h"
#include "services/image/ImageFormat.h"
#include "services/image/PngGuard.h"
#include "ui/skin/SkinButton.h"

#include <QFile>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Turns the reader's format name into the id by which InitCropLayout picks the smallest box; an
// unknown name gives a null id.
QUuid FormatOf(const QByteArray& format) {
  const QByteArray f = format.toLower();
  if (f == "jpeg" || f == "jpg") return ImageFormat::JPEG;
  if (f == "png") return ImageFormat::PNG;
  if (f == "bmp") return ImageFormat::BMP;
  if (f == "gif") return ImageFormat::GIF;
  return {};
}

// The grey, faded copy drawn outside the crop box: each of red, green and
// blue becomes half their sum, alpha 0.4 of itself.
QImage Faded(const QImage& preview) {
  // Colour and alpha are changed separately below, which needs pixels that are not premultiplied.
  QImage out = preview.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const QRgb p = row[x];
      // Half the sum is brighter than the average and can pass 255: 100, 100, 100 becomes 150, but
      // 200, 200, 200 would become 300 and is capped.
      const int grey = std::min(255, (qRed(p) + qGreen(p) + qBlue(p)) / 2);
      row[x] = qRgba(grey, grey, grey, int(qAlpha(p) * 0.4));
    }
  }
  return out;
}

}  // namespace

CCropDlg::CCropDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CCropDlg"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, moves arrive only while a button is held, and the cursor could not change
  // over the handle and the box.
  setMouseTracking(true);
  m_btnOK = new CxSkinButton(this);
  m_btnCancel = new CxSkinButton(this);
  m_btnOK->setObjectName(QStringLiteral("IDOK"));
  m_btnCancel->setObjectName(QStringLiteral("IDCANCEL"));
  m_btnOK->SetSkin(394, 395, 395, 0, 0, 1, 4);
  m_btnCancel->SetSkin(391, 392, 392, 0, 0, 1, 4);
  m_btnOK->setToolTip(LoadFormatString(412));
  m_btnCancel->setToolTip(LoadFormatString(413));
  connect(m_btnOK, &QAbstractButton::clicked, this, [this] { OnOK(); });
  connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { OnBnClickedCancel(); });
}

CCropDlg::~CCropDlg() = default;

QSize CCropDlg::InitCropImage() {
  if (m_strPath.isEmpty()) return {};
  m_preview = IsMetafileFile(m_strPath) ? ReadMetafilePreview() : ReadPreview();
  if (m_preview.isNull()) return {};
  m_preview = m_preview.convertToFormat(QImage::Format_ARGB32);
  m_faded = Faded(m_preview);
  m_box = m_layout.box;
  m_bModified = false;
  resize(m_layout.preview);
  // A hidden window gets its resize event only when it is shown, so the buttons are placed here
  // directly; size() already has the new value.
  LayoutButtons();
  return m_layout.preview;
}

QImage CCropDlg::ReadPreview() {
  ac::PictureReader guarded(m_strPath);
  QImageReader& reader = *guarded;
  const QUuid format = FormatOf(reader.format());
  m_source = reader.size();
  // When the reader cannot tell the size it is invalid, the layout comes back with an empty
  // preview, and the test below catches it. The layout must precede the decoding because it
  // supplies the scaled size.
  m_layout = ac::InitCropLayout(m_source, format, m_rtCrop, m_nFrameWidth, m_nFrameHeight);
  if (m_layout.preview.isEmpty()) {
    AC_LOG("picture not read : %s (%s)", m_strPath, guarded.errorString());
    return {};
  }
  // The preview is decoded at its own size; a picture that cannot be read
  // leaves nothing to trim.
  reader.setScaledSize(m_layout.preview);
  reader.setQuality(100);
  QImage preview = reader.read();
  if (preview.isNull()) AC_LOG("preview not read : %s (%s)", m_strPath, reader.errorString());
  return preview;
}

QImage CCropDlg::ReadMetafilePreview() {
  // A metafile is trimmed in the pixels of its natural size, the size its
  // load draws it at, and played for the preview at the preview's size by
  // the page's own playback.
  m_source = EMFNaturalSize(ReadMetafileFile(m_strPath));
  m_layout = ac::InitCropLayout(m_source, ImageFormat::EMF, m_rtCrop, m_nFrameWidth, m_nFrameHeight);
  if (m_layout.preview.isEmpty()) {
    AC_LOG("metafile not read : %s", m_strPath);
    return {};
  }
  QImage preview(m_layout.preview, QImage::Format_ARGB32_Premultiplied);
  if (preview.isNull()) return {};
  preview.fill(Qt::transparent);
  QPainter painter(&preview);
  ac::PictureState fault = ac::PictureState::Whole;
  // A picture not drawn whole (a bitmap in it left out, out of its time) is
  // told by the playback and trimmed as it is drawn on the page; one that
  // does not play at all leaves nothing to trim.
  DrawEMF(&painter, m_strPath, 1, QRect(QPoint(0, 0), m_layout.preview), &fault);
  painter.end();
  if (ac::ShownAsMissing(fault)) {
    AC_LOG("metafile not played : %s", m_strPath);
    return {};
  }
  return preview;
}

// Places both buttons inside the box's bottom-right corner, above the handle, and shows them again
// after a drag. With the handle at left 400, top 300, OK goes to (322, 256) and Cancel to (358,
// 256), 2 pixels apart.
void CCropDlg::LayoutButtons() {
  const RECT h = ac::CropHandleRect(m_box, size());
  if (IsRectEmpty(h)) return;
  m_btnOK->setGeometry(h.left - 78, h.top - 44, 34, 34);
  m_btnCancel->setGeometry(h.left - 42, h.top - 44, 34, 34);
  m_btnOK->show();
  m_btnCancel->show();
}

void CCropDlg::resizeEvent(QResizeEvent*) {
  if (!size().isEmpty()) LayoutButtons();
}

void CCropDlg::paintEvent(QPaintEvent*) {
  QImage buffer(size(), QImage::Format_ARGB32_Premultiplied);
  buffer.fill(Qt::white);
  if (!m_preview.isNull()) {
    QPainter p(&buffer);
    // The box is drawn without this offset, so box and picture line up only while the window has
    // the preview's size and the offset is 0.
    const QPoint at((width() - m_preview.width()) / 2, (height() - m_preview.height()) / 2);
    p.drawImage(at, m_faded);
    p.setPen(QColor(0, 0, 255));
    p.drawRect(0, 0, width() - 1, height() - 1);
    if (m_box.width > 0 && m_box.height > 0) {
      const QRect box(m_box.x, m_box.y, m_box.width, m_box.height);
      p.save();
      p.setClipRect(box);
      // Covers the faded copy first, which would otherwise show through transparent parts of the
      // preview.
      p.fillRect(box, Qt::white);
      p.drawImage(at, m_preview);
      p.restore();
      p.setPen(QColor(255, 0, 0));
      p.drawRect(box.adjusted(0, 0, -1, -1));
      const RECT h = ac::CropHandleRect(m_box, size());
      p.drawImage(QPoint(h.left, h.top), ac::art::Bitmap(396));
    }
    // The notice appears only during a resize that has reached the minimum in both directions.
    if (m_bDragging && m_nDragMode == 1 && m_box.width == m_layout.minimum.width() &&
        m_box.height == m_layout.minimum.height()) {
      QFont font(LoadFormatString(102));
      font.setPixelSize(12);
      font.setBold(true);
      p.setFont(font);
      const QString text = LoadFormatString(411);
      const QSize t = p.fontMetrics().size(0, text) + QSize(20, 20);
      QRect notice(QPoint(m_box.x + (m_box.width - t.width()) / 2, m_box.y + (m_box.height - t.height()) / 2), t);
      // The outer max wins, so a notice wider than the window starts at its left edge.
      notice.moveLeft(std::max(0, std::min(notice.left(), width() - notice.width())));
      notice.moveTop(std::max(0, std::min(notice.top(), height() - notice.height())));
      p.fillRect(notice, Qt::white);
      p.setPen(QColor(255, 0, 0));
      p.drawRect(notice.adjusted(0, 0, -1, -1));
      p.setPen(Qt::black);
      p.drawText(notice.adjusted(0, 10, 0, 0), Qt::AlignHCenter | Qt::AlignTop, text);
    }
  }
  QPainter(this).drawImage(0, 0, buffer);
}

void CCropDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint pt = event->position().toPoint();
  const RECT h = ac::CropHandleRect(m_box, size());
  const QRect box(m_box.x, m_box.y, m_box.width, m_box.height);
  // The handle lies over the box's corner, so it is tested first; otherwise a drag begun on their
  // overlap would move the box instead of resizing it.
  if (PtInRect(h, POINT{pt.x(), pt.y()}))
    m_nDragMode = 1;
  else if (box.contains(pt))
    m_nDragMode = 0;
  else
    return;
  m_bDragging = true;
  m_btnOK->hide();
  m_btnCancel->hide();
  m_ptLast = pt;
  if (m_nDragMode == 0) setCursor(Qt::SizeAllCursor);
}

// Applies the distance since the last point, not since the press. m_ptLast advances even when the
// box is held at a limit, so the box follows again as soon as the pointer turns back. Once set,
// m_bModified stays set, even if the box returns to its old place.
void CCropDlg::Step(QPoint to) {
  const QPoint d = to - m_ptLast;
  const bool changed = m_nDragMode == 1 ? ac::ResizeCropBox(&m_box, d.x(), d.y(), size(), m_layout.minimum)
                                        : ac::MoveCropBox(&m_box, d.x(), d.y(), size());
  if (changed) m_bModified = true;
  m_ptLast = to;
  update();
}

void CCropDlg::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pt = event->position().toPoint();
  if (m_bDragging) {
    Step(pt);
    return;
  }
  const RECT h = ac::CropHandleRect(m_box, size());
  if (PtInRect(h, POINT{pt.x(), pt.y()}))
    setCursor(Qt::SizeFDiagCursor);
  else if (QRect(m_box.x, m_box.y, m_box.width, m_box.height).contains(pt))
    setCursor(Qt::SizeAllCursor);
  else
    setCursor(Qt::ArrowCursor);
}

void CCropDlg::mouseReleaseEvent(QMouseEvent* event) {
  if (!m_bDragging) return;
  // Takes in the distance since the last move event. The repaint it requests runs after the drag
  // flag is cleared, so the minimum notice disappears with it.
  Step(event->position().toPoint());
  m_bDragging = false;
  m_nDragMode = 0;
  LayoutButtons();
}

void CCropDlg::OnOK() {
  // An untouched box leaves the caller's crop exact: at scale 0.25 a left edge of 101 is shown at
  // 25 and would come back as 100, and an all-0 crop would turn into a full rectangle.
  if (m_bModified) m_rtCrop = ac::CropBoxToSource(m_box, m_layout.scale, m_source);
  accept();
}

void CCropDlg::OnBnClickedCancel() {
  AC_LOG("OnBnClickedCancel");
  reject();
}
