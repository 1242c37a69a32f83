/*
 * Paints one picture, from a file or from the mask resources, fitted into a small popup over a
 * prepared background. The two item setters clear each other's fields, so one source is current at
 * a time, and Render composes skin, picture and name afresh for each paint. CreateSkinImage
 * belongs after sizing, since the skin keeps the size it was built for.
 */
#include "panels/ClipInfoDlg.h"

#include "editor/PictureTeller.h"
#include "model/emf/DrawEMF.h"
#include "model/graphics/BitmapResource.h"
#include "model/graphics/Geometry.h"
#include "platform/Log.h"
#include "services/image/PngGuard.h"

#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>

CClipInfoDlg::CClipInfoDlg(QWidget* parent) : QDialog(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("CClipInfoDlg"));
  // The owner keeps the keyboard focus while the popup appears.
  setAttribute(Qt::WA_ShowWithoutActivating);
  // Qt then does not clear the background; Render covers the whole area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, moves arrive only with a button held, and the popup would not hide under a
  // passing mouse.
  setMouseTracking(true);
  resize(kSize, kSize);
}

CClipInfoDlg::~CClipInfoDlg() = default;

void CClipInfoDlg::CreateSkinImage() {
  if (size().isEmpty()) {
    AC_LOG("dialog size is empty");
    return;
  }
  m_skin = QImage(size(), QImage::Format_ARGB32);
  QPainter p(&m_skin);
  QLinearGradient g(0, 0, 0, height());
  g.setColorAt(0, QColor(250, 250, 250));
  g.setColorAt(1, QColor(224, 224, 224));
  p.fillRect(m_skin.rect(), g);
  p.setPen(QColor(138, 142, 151));
  p.drawRect(0, 0, width() - 1, height() - 1);
  setMask(QRegion(rect()));
}

void CClipInfoDlg::SetFileItem(const QString& path, const QString& name) {
  m_strPath = path;
  m_strName = name;
  m_nResourceID = 0;
  m_strResourceType.clear();
}

void CClipInfoDlg::SetResourceItem(int id, const QString& type) {
  m_nResourceID = id;
  m_strResourceType = type;
  m_strPath.clear();
  m_strName.clear();
}

QRect CClipInfoDlg::PictureArea() const {
  // A name shifts the picture up without shrinking it: at 192 x 192 both areas are 152 x 152,
  // starting at y 5 with a name and at y 20 without.
  if (!m_strName.isEmpty()) return rect().adjusted(20, 5, -20, -35);
  return rect().adjusted(20, 20, -20, -20);
}

QImage CClipInfoDlg::Render() const {
  QImage buffer(size(), QImage::Format_ARGB32_Premultiplied);
  buffer.fill(Qt::white);
  QPainter p(&buffer);
  if (!m_skin.isNull()) p.drawImage(0, 0, m_skin);
  const QRect area = PictureArea();
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  auto fitted = [&](QSize picture) {
    // The right and bottom edges are left plus width and top plus height, because QRect::right()
    // and bottom() lie one pixel less.
    const RECT r = GetFitRect(area.left(), area.top(), area.left() + area.width(), area.top() + area.height(),
                              picture.width(), picture.height());
    return QRect(r.left, r.top, r.Width(), r.Height());
  };
  if (!m_strPath.isEmpty()) {
    if (m_strPath.endsWith(QLatin1String(".emf"), Qt::CaseInsensitive)) {
      // The metafile renderer draws at the fitted size.
      DrawEMF(&p, m_strPath, 1, area);
    } else {
      ac::PictureReader reader(m_strPath);
      const QImage picture = reader.canRead() ? reader->read() : QImage();
      if (!picture.isNull()) p.drawImage(fitted(picture.size()), picture);
      else AC_LOG("image not read : %s", m_strPath);
    }
  } else if (m_nResourceID != 0 && !m_strResourceType.isEmpty()) {
    CGdiPlusBitmapResource resource;
    if (resource.Load(unsigned(m_nResourceID), m_strResourceType, ResourceModule::Stencilpack))
      p.drawImage(fitted(resource.Image().size()), resource.Image());
    else
      AC_LOG("ResourceID : %d / ResourceType : %s", m_nResourceID, m_strResourceType);
  }
  if (!m_strName.isEmpty()) {
    QFont font(QStringLiteral("sans-serif"));
    font.setPointSize(8);
    p.setFont(font);
    p.setPen(Qt::black);
    // drawText takes the baseline, so the ascent is added to put the top of the text 30 pixels
    // above the lower edge.
    p.drawText(QPoint(10, height() - 30 + p.fontMetrics().ascent()), m_strName);
  }
  return buffer;
}

void CClipInfoDlg::paintEvent(QPaintEvent*) {
  // Declared first so that it outlives the painter, which ends with the next statement.
  const ac::TellAfterPainting telling;  // a metafile found broken is told after the painting
  QPainter(this).drawImage(0, 0, Render());
}

void CClipInfoDlg::mouseMoveEvent(QMouseEvent* event) {
  hide();
  QDialog::mouseMoveEvent(event);
}
