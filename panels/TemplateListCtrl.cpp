/*
 * Shows a set of equally sized pictures as one row or one column of cells and reports clicks on
 * them. SetThumbnails stores the pictures and their common size, then ReplaceStyle derives the
 * cell, wrapping, grid and scroll bar from the viewport; the delegate reads cell and pictures back
 * at each paint. The cell is worked out nowhere else, so a viewport that changes size needs
 * another ReplaceStyle.
 */
#include "panels/TemplateListCtrl.h"

#include "model/graphics/Geometry.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace ac {

// A 400 x 200 picture in a 500 x 120 bottom row has 500 x 100 to fit into and gets a 200 x 100
// cell. No room or an empty picture gives 32 x 32, so the fit works with positive sizes.
QSize TemplateCellSize(QSize pictureSize, QSize client, bool sideColumn) {
  const int w = client.width() - (sideColumn ? 20 : 0), h = client.height() - (sideColumn ? 0 : 20);
  if (w <= 0 || h <= 0 || pictureSize.isEmpty()) return QSize(32, 32);
  const RECT fit = GetFitRect(0, 0, w, h, pictureSize.width(), pictureSize.height());
  return QSize(fit.Width(), fit.Height());
}

}  // namespace ac

namespace {

// Draws an item's picture into its cell with a dashed frame when selected.
class TemplateDelegate : public QStyledItemDelegate {
public:
  explicit TemplateDelegate(CTemplateListCtrl* list) : QStyledItemDelegate(list), m_list(list) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!m_list->HasPictures()) return;
    const QImage* picture = m_list->Picture(index.row());
    QRect target = option.rect.adjusted(5, 5, -5, -5);
    target.setSize(m_list->CellSize().boundedTo(target.size()));
    if (picture) {
      p->setRenderHint(QPainter::SmoothPixmapTransform);
      p->drawImage(target, *picture);
    }
    if (option.state & QStyle::State_Selected) {
      p->setPen(QPen(QColor(254, 83, 101), 1, Qt::DashLine));
      // drawRect with a one-pixel pen reaches one pixel past the rectangle's width and height; the
      // reduction keeps the frame on the picture's own edge.
      p->drawRect(target.adjusted(0, 0, -1, -1));
    }
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return m_list->CellSize() + QSize(20, 10);
  }

private:
  CTemplateListCtrl* m_list;
};

}  // namespace

CTemplateListCtrl::CTemplateListCtrl(QWidget* parent) : CxSkinListCtrl(parent) {
  setObjectName(QStringLiteral("CTemplateListCtrl"));
  setViewMode(QListView::IconMode);
  setMovement(QListView::Static);
  // Without tracking, moves arrive only while a button is held and the cursor would not follow the
  // items.
  setMouseTracking(true);
  setItemDelegate(new TemplateDelegate(this));
}

CTemplateListCtrl::~CTemplateListCtrl() = default;

// The pointer lasts until the next SetThumbnails replaces the vector.
const QImage* CTemplateListCtrl::Picture(int index) const {
  return index >= 0 && std::size_t(index) < m_pictures.size() ? &m_pictures[std::size_t(index)] : nullptr;
}

int CTemplateListCtrl::SetThumbnails(int pictureWidth, int pictureHeight, std::vector<QImage> pictures) {
  m_pictures = std::move(pictures);
  m_bHasPictures = true;
  m_picture = QSize(pictureWidth, pictureHeight);
  ReplaceStyle(m_bSide ? 1 : 0);
  show();
  viewport()->update();
  return 1;
}

int CTemplateListCtrl::ReplaceStyle(int sideColumn) {
  m_bSide = sideColumn != 0;
  m_cell = ac::TemplateCellSize(m_picture, viewport()->size(), m_bSide);
  // Side column: rows scrolling vertically; bottom row: one row scrolling horizontally.
  setFlow(QListView::LeftToRight);
  setWrapping(m_bSide);
  setGridSize(m_bSide ? QSize(m_cell.width(), m_cell.height() + 10) : QSize(m_cell.width() + 20, m_cell.height()));
  SetSkinScrollBars(m_bSide ? kBarVertical : kBarHorizontal);
  return 1;
}

void CTemplateListCtrl::mousePressEvent(QMouseEvent* event) {
  // The item is looked up before the base class handles the press, and the signal goes out after
  // it, so the receiver finds the selection already dealt with.
  const QModelIndex index = indexAt(event->position().toPoint());
  CxSkinListCtrl::mousePressEvent(event);
  if (index.isValid()) {
    viewport()->update();
    emit TemplateClicked(index.row());
  }
}

void CTemplateListCtrl::mouseMoveEvent(QMouseEvent* event) {
  setCursor(indexAt(event->position().toPoint()).isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
  CxSkinListCtrl::mouseMoveEvent(event);
}
