/*
 * Shows a grid of small picture cells whose images are built in the background, and tracks which
 * cell is hovered and which was clicked. A subclass hands over its jobs with SetJobs,
 * InitPhotoList starts the engine, and each result is stored in its item's data, from which the
 * delegate paints. Job, item and engine index are the same number, so items and jobs must be
 * replaced together. The shared stop flag is set before the engine is stopped and cleared before a
 * new run.
 */
#include "panels/ThumbCellList.h"

#include "platform/Log.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// The ready handler writes this role; the delegate and CellImage read it.
constexpr int kPictureRole = Qt::UserRole + 1;

// Draws a cell: the fill of its state, its picture, its frame.
class CellDelegate : public QStyledItemDelegate {
public:
  explicit CellDelegate(CThumbCellList* list) : QStyledItemDelegate(list), m_list(list) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The inset of 2 pixels must match the one in HitTestThumb, or clicks would miss the drawn
    // cell.
    const QRect cell(option.rect.topLeft() + QPoint(2, 2), QSize(ac::kCellSide, ac::kCellSide));
    const int row = index.row();
    const bool hover = row == m_list->HoverItem(), clicked = row == m_list->ClickedItem();
    // Hover wins over clicked. An opaque picture covers this fill and leaves the frame to show the
    // state.
    p->fillRect(cell, hover ? QColor(195, 203, 230) : clicked ? QColor(254, 195, 165) : QColor(247, 245, 239));
    const QImage picture = index.data(kPictureRole).value<QImage>();
    if (!picture.isNull()) p->drawImage(cell, picture);
    p->setPen(hover ? QColor(82, 190, 254) : clicked ? QColor(255, 163, 73) : QColor(206, 208, 206));
    // A one pixel pen draws a QRect outline one pixel beyond its right and bottom edges, hence the
    // -1.
    p->drawRect(cell.adjusted(0, 0, -1, -1));
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return QSize(ac::kCellSide + 4, ac::kCellSide + 4);
  }

private:
  CThumbCellList* m_list;
};

}  // namespace

CThumbCellList::CThumbCellList(QWidget* parent, CellBuilder builder) : CxSkinListCtrl(parent) {
  // The builders hold the stop flag themselves: a run that outlives its list stays safe.
  std::shared_ptr<std::atomic<bool>> stop = m_stop;
  m_engine = std::make_unique<ac::CThumbnailEngine>(
      2, nullptr, [stop, builder = std::move(builder)](const ac::ThumbJob& job, QString* error) {
        return builder(job, *stop, error);
      });
  setViewMode(QListView::IconMode);
  setMovement(QListView::Static);
  setResizeMode(QListView::Adjust);
  setUniformItemSizes(true);
  // Without tracking, moves would arrive only while a button is held and the hover state would not
  // follow the pointer.
  setMouseTracking(true);
  setItemDelegate(new CellDelegate(this));
  // The list is the context object, so Qt runs these handlers on the list's thread even when a
  // worker emits the signal.
  connect(m_engine.get(), &ac::CThumbnailEngine::ThumbnailReady, this,
          [this](int index, const QImage& image, QSize) {
            if (QListWidgetItem* it = item(index)) it->setData(kPictureRole, image);
          });
  connect(m_engine.get(), &ac::CThumbnailEngine::ThumbnailFailed, this,
          [this](int index, const QString& error) { OnCellFailed(index, error); });
  connect(m_engine.get(), &ac::CThumbnailEngine::Finished, this, [this] {
    // Cleared before the signal, so a slot called from it can start a new run with InitPhotoList.
    m_bBuilding = false;
    emit ThreadDone();
  });
  ReplaceStyle(0);
}

CThumbCellList::~CThumbCellList() { EndThread(); }

int CThumbCellList::ReplaceStyle(int sideColumn) {
  setFlow(sideColumn ? QListView::LeftToRight : QListView::TopToBottom);
  setWrapping(true);
  setGridSize(sideColumn ? QSize(60, 60) : QSize(60, 55));
  SetSkinScrollBars(sideColumn ? kBarVertical : kBarHorizontal);
  return 1;
}

void CThumbCellList::SetJobs(std::vector<ac::ThumbJob> jobs) {
  RemoveAllCells();
  m_jobs = std::move(jobs);
  // Empty items hold the places; the pictures fill them as results arrive.
  for (std::size_t i = 0; i < m_jobs.size(); ++i) addItem(new QListWidgetItem());
}

void CThumbCellList::InitPhotoList() {
  if (m_bBuilding || m_jobs.empty()) return;
  // RemoveAllCells leaves the flag set, so without this the builders of the new run would be told
  // to end at once.
  m_stop->store(false);
  m_bBuilding = true;
  m_engine->Start(m_jobs, 0);
}

void CThumbCellList::EndThread() {
  // Set before Stop, so a builder still at work can see it while Stop waits for the workers.
  m_stop->store(true);
  m_engine->Stop();
  m_bBuilding = false;
}

void CThumbCellList::RemoveAllCells() {
  EndThread();
  m_jobs.clear();
  m_nHover = -1;
  m_nClicked = -1;
  clear();
}

QImage CThumbCellList::CellImage(int index) const {
  const QListWidgetItem* it = item(index);
  return it ? it->data(kPictureRole).value<QImage>() : QImage();
}

int CThumbCellList::HitTestThumb(QPoint pt) const {
  const QModelIndex index = indexAt(pt);
  if (!index.isValid() || isRowHidden(index.row())) return -1;
  const QRect cell(visualRect(index).topLeft() + QPoint(2, 2), QSize(ac::kCellSide, ac::kCellSide));
  // The margin around a cell counts as no cell: for an item at x 60 the cell spans x 62 to 116.
  return cell.contains(pt) ? index.row() : -1;
}

void CThumbCellList::OnCellFailed(int index, const QString& error) { AC_LOG("thumbnail %d : %s", index, error); }

void CThumbCellList::OnHover(int, QPoint) {}

void CThumbCellList::SetHover(int index) {
  if (index == m_nHover) return;
  m_nHover = index;
  // The old and the new hover cell both change colour, so the whole viewport is repainted.
  viewport()->update();
}

void CThumbCellList::mousePressEvent(QMouseEvent* event) {
  const int hit = HitTestThumb(event->position().toPoint());
  if (hit < 0) {
    setCursor(Qt::ArrowCursor);
  } else {
    setCursor(Qt::PointingHandCursor);
    // Stored before the signal, so a slot that reads ClickedItem gets the new index. A press that
    // misses the cells keeps the last clicked one.
    m_nClicked = hit;
    viewport()->update();
    emit CellClicked(hit);
  }
  CxSkinListCtrl::mousePressEvent(event);
}

void CThumbCellList::mouseMoveEvent(QMouseEvent* event) {
  const int hit = HitTestThumb(event->position().toPoint());
  setCursor(hit < 0 ? Qt::ArrowCursor : Qt::PointingHandCursor);
  if (hit != m_nHover) {
    SetHover(hit);
    QPoint corner;
    if (hit >= 0) {
      const QRect r = visualRect(model()->index(hit, 0));
      corner = BarMode() == kBarVertical ? r.topRight() + QPoint(5, 5) : r.bottomLeft() + QPoint(5, 5);
    }
    // Reached only when the cell under the pointer changes. With the left button held the hook
    // gets -1, though the cell still takes its hover colours.
    OnHover((event->buttons() & Qt::LeftButton) ? -1 : hit, corner);
  }
  CxSkinListCtrl::mouseMoveEvent(event);
}

void CThumbCellList::leaveEvent(QEvent* event) {
  SetHover(-1);
  OnHover(-1, QPoint());
  CxSkinListCtrl::leaveEvent(event);
}
