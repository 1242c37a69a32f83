/*
 * Shows a local folder or a server list as a grid that scrolls one way, with selection, a hover
 * popup, and placing by drag or double click. A folder listing arrives later through the lister's
 * signal, a server list at once; both pass through setItems, which resets the parallel vectors,
 * and then InitPhotoList, which starts the thumbnail engine. The engine answers by item index, so
 * it is stopped before items are replaced, inserted or sorted. The scroll position lives in the
 * view's hidden bars, and the cell geometry is computed from it on demand. AddPhoto hands the
 * selected items to the placer.
 */
#include "photos/window/PhotoListCtrl.h"

#include "photos/FolderLister.h"
#include "photos/PhotoChoice.h"
#include "photos/PhotoList.h"
#include "photos/Thumbnail.h"
#include "photos/ThumbnailEngine.h"
#include "services/net/DownloadQueue.h"
#include "platform/Art.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "ui/skin/ScrollThumb.h"
#include "ui/skin/SkinCommon.h"

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

constexpr QSize kThumbBox{120, 120};
constexpr QSize kVerticalSpacing{73, 73};
constexpr QSize kHorizontalSpacing{83, 53};
constexpr int kHorizontalExtra = 20;  // cells of the horizontal layout are this much taller
constexpr int kPopupSize = 240;
const QColor kCellFace(247, 247, 239);
const QColor kCellSelected(220, 238, 222);
const QColor kFrame(225, 225, 225);
const QColor kFrameSelected(246, 115, 116);

}  // namespace

CPhotoListCtrl::CPhotoListCtrl(QWidget* parent)
    : QAbstractScrollArea(parent),
      m_engine(new ac::CThumbnailEngine(0, this)),
      m_lister(new ac::CFolderLister(this)),
      m_pPopup(new QLabel(this, Qt::ToolTip)),
      m_hFont(ac::skin::UiFont(12, QFont::Bold)) {
  viewport()->setMouseTracking(true);
  m_pPopup->setStyleSheet(QStringLiteral("QLabel { background: white; border: 1px solid #969696; padding: 4px; }"));
  m_pPopup->hide();
  ReplaceStyle(1);
  connect(m_lister, &ac::CFolderLister::Listed, this, [this](const QString& folder, const std::vector<CPhotoItem>& items) {
    // Only the folder started last may fill the list; a late result for an earlier one is dropped.
    if (folder != m_strListing) return;
    setItems(items);
    InitPhotoList(0);
    emit listFilled();
  });
  connect(m_engine, &ac::CThumbnailEngine::ThumbnailReady, this, [this](int index, const QImage& image, QSize size) {
    if (index < 0 || index >= GetItemCount()) return;
    CPhotoItem& item = m_items[size_t(index)];
    m_thumbs[size_t(index)] = image;
    item.m_nState = CPhotoItem::kStateReady;
    item.m_nWidth = size.width();
    item.m_nHeight = size.height();
    // The rectangle only records the picture's size; its place in the cell is worked out at
    // painting.
    item.m_rcThumb = QRect(QPoint(0, 0), image.size());
    item.m_nImageIndex = index;
    RedrawItem(index);
  });
  connect(m_engine, &ac::CThumbnailEngine::ThumbnailFailed, this, [this](int index, const QString& error) {
    if (index < 0 || index >= GetItemCount()) return;
    // Marked once and drawn as failed, never tried again in this run.
    m_items[size_t(index)].m_nState = CPhotoItem::kStateUnusable;
    // An unusable photo also leaves the selection, so it is neither dragged nor placed;
    // SetSelected refuses it from then on.
    m_selected[size_t(index)] = 0;
    AC_LOG("thumbnail failed : %s (%s)", m_items[size_t(index)].m_szFileName, error);
    RedrawItem(index);
    emit photosFailed({m_items[size_t(index)].m_szFileName});
  });
  connect(m_engine, &ac::CThumbnailEngine::Finished, this, &CPhotoListCtrl::thumbnailsFinished);
}

// The bar lies in the parent widget beside the view, so it is deleted here and not left to go with
// the view's own children. The workers are stopped while the members their signal handlers use
// still exist.
CPhotoListCtrl::~CPhotoListCtrl() {
  delete m_pBar.data();
  m_lister->Stop();
  m_engine->Stop();
}

// Non-zero gives rows that scroll down, zero gives columns that scroll sideways.
int CPhotoListCtrl::ReplaceStyle(int vertical) {
  m_bVertical = vertical != 0;
  // The view's own bars stay hidden (they keep range and position); the
  // skinned bar beside the list shows and drives them.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The bar is rebuilt only when there is none or it runs the wrong way. A view without a parent
  // gets no bar, so every use of m_pBar checks it first.
  if (parentWidget() && (!m_pBar || m_pBar->IsHorizontal() == m_bVertical)) {
    delete m_pBar.data();
    m_pBar = new CSkinScrollbar(this, !m_bVertical, parentWidget());
    m_pBar->setVisible(isVisible());
  }
  updateScrollBars();
  placeBar();
  viewport()->update();
  return 1;
}

void CPhotoListCtrl::placeBar() {
  if (!m_pBar) return;
  const QRect r = geometry();  // in the parent's coordinates
  // QRect::right() is the last column inside the rectangle, so + 1 puts the bar directly against
  // the view: left 10 and width 100 give right() 109 and a bar at 110. The bottom edge works the
  // same way.
  if (m_bVertical)
    m_pBar->setGeometry(r.right() + 1, r.top(), ac::skin::kBarThickness, r.height());
  else
    m_pBar->setGeometry(r.left(), r.bottom() + 1, r.width(), ac::skin::kBarThickness);
  m_pBar->UpdateThumbPosition();
}

// Qt does not move, show or hide the bar along with the view, as it is not the view's child; these
// events make it follow.
bool CPhotoListCtrl::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize: placeBar(); break;
    case QEvent::Show:
    case QEvent::Hide:
      if (m_pBar) m_pBar->setVisible(e->type() == QEvent::Show);
      placeBar();
      break;
    default: break;
  }
  return QAbstractScrollArea::event(e);
}

int CPhotoListCtrl::ScrollPos(bool horizontal) const {
  return (horizontal ? horizontalScrollBar() : verticalScrollBar())->value();
}

int CPhotoListCtrl::ScrollLimit(bool horizontal) const {
  return (horizontal ? horizontalScrollBar() : verticalScrollBar())->maximum();
}

void CPhotoListCtrl::SendScroll(bool horizontal, bool page, bool up) {
  if (horizontal == m_bVertical) return;  // the list scrolls one way only
  QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
  using A = QAbstractSlider::SliderAction;
  // The action uses the step sizes set in updateScrollBars and stops at the ends of the range.
  bar->triggerAction(page ? (up ? A::SliderPageStepSub : A::SliderPageStepAdd)
                          : (up ? A::SliderSingleStepSub : A::SliderSingleStepAdd));
}

// setValue keeps the position within the range, and scrollContentsBy follows only when the value
// really changes.
void CPhotoListCtrl::ScrollBy(int dx, int dy) {
  if (dx) horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx);
  if (dy) verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
}

bool CPhotoListCtrl::ContentExceeds(bool horizontal) const {
  return horizontal != m_bVertical && ScrollLimit(horizontal) > 0;
}

QSize CPhotoListCtrl::spacing() const { return m_bVertical ? kVerticalSpacing : kHorizontalSpacing; }

// Counts the items across the scroll direction: per row when vertical, per column when horizontal.
// It is never below 1, because callers divide by it. A viewport 300 wide holds 300 / 73 = 4 per
// row; one 150 high holds 150 / (53 + 20) = 2 per column.
int CPhotoListCtrl::perLine() const {
  const QSize s = spacing();
  const int cellHeight = s.height() + kHorizontalExtra;
  return m_bVertical ? std::max(1, viewport()->width() / s.width()) : std::max(1, viewport()->height() / cellHeight);
}

int CPhotoListCtrl::scrollOffset() const {
  return m_bVertical ? verticalScrollBar()->value() : horizontalScrollBar()->value();
}

QRect CPhotoListCtrl::CellRect(int index) const {
  const QSize s = spacing();
  const int line = index / perLine();
  const int at = index % perLine();
  QRect bounds;
  if (m_bVertical)
    bounds = QRect(QPoint(at * s.width(), line * s.height() - scrollOffset()), s);
  else
    bounds = QRect(QPoint(line * s.width() - scrollOffset(), at * (s.height() + kHorizontalExtra)),
                   QSize(s.width(), s.height() + kHorizontalExtra));
  return bounds.adjusted(5, 5, -5, -5);
}

// The search begins at the first visible line and ends once a cell lies beyond the viewport, so a
// long list costs no more than a screenful. The gaps between cells belong to no item and give -1.
int CPhotoListCtrl::ItemAt(QPoint viewportPoint) const {
  for (int i = firstVisible(); i < GetItemCount(); ++i) {
    const QRect cell = CellRect(i);
    if (cell.contains(viewportPoint)) return i;
    if (m_bVertical ? cell.top() > viewport()->height() : cell.left() > viewport()->width()) break;
  }
  return -1;
}

int CPhotoListCtrl::firstVisible() const {
  const QSize s = spacing();
  const int line = scrollOffset() / (m_bVertical ? s.height() : s.width());
  return std::clamp(line * perLine(), 0, std::max(0, GetItemCount() - 1));
}

// Needed after every change of item count, layout or viewport size. The line count rounds up: 10
// items at 4 per line make 3 lines, 219 pixels high, so a viewport 150 high can scroll by 69. The
// other direction is pinned to 0.
void CPhotoListCtrl::updateScrollBars() {
  const QSize s = spacing();
  const int lines = (GetItemCount() + perLine() - 1) / perLine();
  if (m_bVertical) {
    verticalScrollBar()->setRange(0, std::max(0, lines * s.height() - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(s.height());
    horizontalScrollBar()->setRange(0, 0);
  } else {
    horizontalScrollBar()->setRange(0, std::max(0, lines * s.width() - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(s.width());
    verticalScrollBar()->setRange(0, 0);
  }
  if (m_pBar) m_pBar->UpdateThumbPosition();
}

void CPhotoListCtrl::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The viewport size decides both the items per line and the range.
  updateScrollBars();
}

// The distances are not needed: cells are computed from the bars' values, so the whole viewport is
// repainted. The engine learns the new first item so that its order of work can follow the view.
void CPhotoListCtrl::scrollContentsBy(int, int) {
  viewport()->update();
  if (m_pBar) m_pBar->UpdateThumbPosition();
  m_engine->SetFirstVisible(firstVisible());
}

const CPhotoItem* CPhotoListCtrl::GetItem(int index) const {
  return index >= 0 && index < GetItemCount() ? &m_items[size_t(index)] : nullptr;
}

QImage CPhotoListCtrl::Thumbnail(int index) const {
  return index >= 0 && index < GetItemCount() ? m_thumbs[size_t(index)] : QImage();
}

bool CPhotoListCtrl::IsSelected(int index) const { return index >= 0 && index < GetItemCount() && m_selected[size_t(index)]; }

void CPhotoListCtrl::SetSelected(int index, bool selected) {
  if (index < 0 || index >= GetItemCount()) return;
  // Selecting an unusable photo leaves it unselected; deselecting works in any state.
  m_selected[size_t(index)] = selected && m_items[size_t(index)].m_nState != CPhotoItem::kStateUnusable;
  RedrawItem(index);
}

void CPhotoListCtrl::TerminateChangeIconThread() {
  AC_LOG("Call TerminateChangeIconThread");
  m_engine->Stop();
}

void CPhotoListCtrl::RemoveAll() {
  TerminateChangeIconThread();
  m_lister->Stop();
  setItems({});
}

// Items, thumbnails and selection flags share one index and must keep equal lengths, so they are
// replaced together. Hover item and anchor are indices into the old list and are reset too. No
// thumbnails are started here; the caller goes on with InitPhotoList.
void CPhotoListCtrl::setItems(std::vector<CPhotoItem> items) {
  m_engine->Stop();
  m_items = std::move(items);
  m_thumbs.assign(m_items.size(), QImage());
  m_selected.assign(m_items.size(), 0);
  m_nHoverItem = -1;
  m_nAnchor = -1;
  hidePopup();
  updateScrollBars();
  viewport()->update();
}

void CPhotoListCtrl::SetLocalFileInfo(const QString& folder) {
  // Asking again for the current folder does not list it anew. InitPhotoList clears the name for a
  // server list, so the same folder can be listed after one.
  if (folder == m_strFolder) return;
  m_strFolder = folder;
  if (!QFileInfo(folder).isDir()) return;
  RemoveAll();
  m_nMode = 0;
  // Set before the start, as the Listed handler compares against it.
  m_strListing = folder;
  // Sorting is the panel's business: the natural name order of the listing stays.
  m_lister->Start(folder, ac::kSortNameAscending);
}

bool CPhotoListCtrl::IsListing() const { return m_lister->IsRunning(); }

int CPhotoListCtrl::SetServerImageInfo(const DownloadDataList* records, const QString& baseUrl,
                                       const QString& thumbFolder) {
  // Null records leave the current list alone and return 0. An empty list of records is valid: it
  // clears the view, still emits listFilled and returns 1.
  if (!records) {
    AC_LOG("0x%08x", 0);
    return 0;
  }
  RemoveAll();
  if (records->empty()) AC_LOG("NO Datas");
  setItems(ac::PanelMaterialItems(*records, baseUrl, thumbFolder));
  InitPhotoList(1);
  emit listFilled();
  return 1;
}

void CPhotoListCtrl::InsertPhotoItem(const CPhotoItem& item, int index) {
  // An insertion shifts the indices of the items behind it, and results under way would land on
  // the wrong photo. Loading resumes only with InitPhotoList or Refresh.
  m_engine->Stop();
  // An index out of range inserts at the front or at the end.
  index = std::clamp(index, 0, GetItemCount());
  m_items.insert(m_items.begin() + index, item);
  m_thumbs.insert(m_thumbs.begin() + index, QImage());
  m_selected.insert(m_selected.begin() + index, 0);
  updateScrollBars();
  viewport()->update();
}

// Makes one job per item in item order, because the engine's answers are taken as indices into
// m_items. The items must not be reordered until the engine is stopped.
void CPhotoListCtrl::InitPhotoList(int mode) {
  m_nMode = mode;
  if (mode != 0) m_strFolder.clear();
  std::vector<ac::ThumbJob> jobs;
  for (const CPhotoItem& item : m_items) {
    ac::ThumbJob job;
    job.path = item.m_szFilePath;
    job.box = kThumbBox;
    if (mode != 0) {
      // The thumbnail address comes first with the photo as its fallback; without one the photo's
      // own address is the only source.
      job.url = item.m_szThumbURL.isEmpty() ? item.m_szServerURL : item.m_szThumbURL;
      if (!item.m_szThumbURL.isEmpty()) job.fallbackUrl = item.m_szServerURL;
      if ((item.m_dwFlags & CPhotoItem::kSharedAlbumPhoto) && item.m_szThumbURL.isEmpty()) {
        // the album's own thumbnail, or the photo itself where the album has none
        job.url = ac::SharedAlbumThumbAddress(item.m_szServerURL);
        job.fallbackUrl = item.m_szServerURL;
      }
    }
    jobs.push_back(std::move(job));
  }
  if (!jobs.empty()) m_engine->Start(std::move(jobs), firstVisible());
}

// The engine stops first, since sorting moves the items its indices refer to. Every state goes
// back to new, so failed photos are tried again and can be selected. Thumbnails and selection are
// dropped because they would no longer match the new order.
void CPhotoListCtrl::Refresh(int sortMode) {
  TerminateChangeIconThread();
  for (CPhotoItem& item : m_items) item.m_nState = CPhotoItem::kStateNew;
  if (m_items.size() > 1) ac::SortPhotoItems(m_items, sortMode);
  m_thumbs.assign(m_items.size(), QImage());
  m_selected.assign(m_items.size(), 0);
  viewport()->update();
  InitPhotoList(m_nMode);
}

void CPhotoListCtrl::SetUseCount(int index, int count) {
  if (index < 0 || index >= GetItemCount()) return;
  m_items[size_t(index)].m_nUseCount = count;
  RedrawItem(index);
}

// Growing by 5 undoes the inset of CellRect, so the gap around the cell is repainted too.
void CPhotoListCtrl::RedrawItem(int index) { viewport()->update(CellRect(index).adjusted(-5, -5, 5, 5)); }

void CPhotoListCtrl::paintEvent(QPaintEvent* event) {
  QPainter p(viewport());
  p.fillRect(event->rect(), Qt::white);
  const QImage badge = ac::art::Image(QStringLiteral("IDR_PNG_COUNT"));
  for (int i = firstVisible(); i < GetItemCount(); ++i) {
    const QRect cell = CellRect(i);
    if (m_bVertical ? cell.top() > viewport()->height() : cell.left() > viewport()->width()) break;
    if (!cell.intersects(event->rect())) continue;
    const CPhotoItem& item = m_items[size_t(i)];
    const bool selected = m_selected[size_t(i)] != 0;
    p.fillRect(cell, selected ? kCellSelected : kCellFace);
    const QImage& thumb = m_thumbs[size_t(i)];
    // A cell with neither a thumbnail nor a failure shows only its face: the photo is still
    // waiting.
    if (!thumb.isNull()) {
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.drawImage(ac::FitThumbRect(thumb.size(), cell), thumb);
    } else if (item.m_nState == CPhotoItem::kStateUnusable) {
      // A photo that cannot be read or fetched: crossed out, not hidden.
      p.setPen(QColor(200, 80, 80));
      const QRect mark = cell.adjusted(cell.width() / 4, cell.height() / 4, -cell.width() / 4, -cell.height() / 4);
      p.drawLine(mark.topLeft(), mark.bottomRight());
      p.drawLine(mark.topRight(), mark.bottomLeft());
    }
    if (item.m_nUseCount > 0) {
      // The badge is 28 wide, and right() - 27 makes its last column the cell's last column.
      const QRect at(cell.right() - 27, cell.top(), 28, 22);
      if (!badge.isNull()) p.drawImage(at, badge);
      p.setFont(m_hFont);
      p.setPen(Qt::white);
      p.drawText(QRect(at.left(), at.top(), at.width() - 3, 16), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                 QString::number(item.m_nUseCount));
    }
    p.setPen(selected ? kFrameSelected : kFrame);
    // A one pixel pen draws one column and one row past the rectangle's size, so it is shrunk to
    // stay inside the cell.
    p.drawRect(cell.adjusted(0, 0, -1, -1));
  }
}

void CPhotoListCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  const int index = ItemAt(at);
  // Only a press on an item arms a drag; x = -1 means none is armed.
  m_pressPoint = index >= 0 ? at : QPoint(-1, -1);
  if (index < 0) {
    for (int i = 0; i < GetItemCount(); ++i) m_selected[size_t(i)] = 0;
    viewport()->update();
    return;
  }
  if (event->modifiers() & Qt::ControlModifier) {
    SetSelected(index, !IsSelected(index));
    m_nAnchor = index;
  } else if ((event->modifiers() & Qt::ShiftModifier) && m_nAnchor >= 0) {
    // The range runs either way from the anchor, which stays put, and adds to the selection:
    // anchor 5 and a press on 2 select 2 to 5. Without an anchor, Shift acts as a plain press.
    for (int i = std::min(m_nAnchor, index); i <= std::max(m_nAnchor, index); ++i) SetSelected(i, true);
  } else if (!IsSelected(index)) {
    // Reached only for an unselected item. A plain press on a selected one keeps the whole
    // selection, so several photos can be dragged together.
    for (int i = 0; i < GetItemCount(); ++i) m_selected[size_t(i)] = 0;
    SetSelected(index, true);
    m_nAnchor = index;
  }
  viewport()->update();
}

void CPhotoListCtrl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if ((event->buttons() == Qt::LeftButton) && m_pressPoint.x() >= 0 &&
      (at - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
    // Disarmed before the drag, so that later moves of the same press do not start another one.
    m_pressPoint = QPoint(-1, -1);
    hidePopup();
    startDrag();
    return;
  }
  const int index = ItemAt(at);
  viewport()->setCursor(index >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // Moves within one cell end here, so the popup picture is not built again for each of them.
  if (index == m_nHoverItem) return;
  m_nHoverItem = index;
  if (index < 0 || event->buttons() == Qt::LeftButton)
    hidePopup();
  else
    showPopup(index);
}

void CPhotoListCtrl::leaveEvent(QEvent* event) {
  if (m_nHoverItem >= 0) RedrawItem(m_nHoverItem);
  m_nHoverItem = -1;
  hidePopup();
  QAbstractScrollArea::leaveEvent(event);
}

// The pointer can leave the viewport while still over the view's frame, so the popup is closed
// here as well as in leaveEvent.
bool CPhotoListCtrl::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Leave) {
    m_nHoverItem = -1;
    hidePopup();
  }
  return QAbstractScrollArea::viewportEvent(event);
}

// Draws a 240 x 280 picture, with the photo in the upper square and the tip text wrapped below it.
// The index must be valid; mouseMoveEvent passes only items it has hit.
void CPhotoListCtrl::showPopup(int index) {
  const CPhotoItem& item = m_items[size_t(index)];
  const QImage& thumb = m_thumbs[size_t(index)];
  QImage picture(kPopupSize, kPopupSize + 40, QImage::Format_RGB32);
  picture.fill(Qt::white);
  {
    // The painter lives in its own block so that it has finished before the picture is converted.
    QPainter p(&picture);
    if (!thumb.isNull()) {
      // The photo itself when it is local and readable, else its thumbnail.
      QImage large = thumb;
      if (!item.m_szFilePath.isEmpty() && item.m_nState == CPhotoItem::kStateReady) {
        const std::optional<ac::ThumbResult> big = ac::CachedThumbnail(item.m_szFilePath, QSize(kPopupSize, kPopupSize));
        // Without a larger version the list's own thumbnail is enlarged instead.
        if (big) large = big->image;
      }
      p.drawImage(ac::FitThumbRect(large.size(), QRect(0, 0, kPopupSize, kPopupSize)), large);
    }
    p.setPen(Qt::black);
    p.setFont(ac::skin::UiFont(11));
    p.drawText(QRect(0, kPopupSize + 2, kPopupSize, 38), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               ac::BuildTipText(item, m_nMode != 0));
  }
  m_pPopup->setPixmap(QPixmap::fromImage(picture));
  // The label takes its new size before it is moved and shown beside the cell.
  m_pPopup->adjustSize();
  const QRect cell = CellRect(index);
  const QPoint at = m_bVertical ? cell.topRight() + QPoint(5, 5) : cell.bottomLeft() + QPoint(5, 5);
  m_pPopup->move(viewport()->mapToGlobal(at));
  m_pPopup->show();
}

void CPhotoListCtrl::hidePopup() { m_pPopup->hide(); }

void CPhotoListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  const int index = ItemAt(event->position().toPoint());
  if (index < 0 || !m_pPlacer) return;
  // The first press of the double click has already settled the selection, so all selected photos
  // are placed, not only the one under the pointer. No point is given, as there is no drop
  // position.
  AddPhoto(std::nullopt);
  viewport()->update();
}

void CPhotoListCtrl::startDrag() {
  QStringList rows;
  int first = -1;
  for (int i = 0; i < GetItemCount(); ++i) {
    if (!m_selected[size_t(i)]) continue;
    rows << QString::number(i);
    if (first < 0) first = i;
  }
  if (first < 0) return;
  auto* mime = new QMimeData;
  // The data holds only row numbers, such as 2,5,7, so it means something only together with this
  // list in its present order.
  mime->setData(QString::fromLatin1(kMimeType), rows.join(u',').toLatin1());
  auto* drag = new QDrag(this);
  // The drag takes ownership of the data.
  drag->setMimeData(mime);
  // Several photos give a larger picture, but only the first one's thumbnail is drawn, in the same
  // 120 x 120 box; the rest stays transparent.
  const int size = rows.size() > 1 ? 140 : 120;
  QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  if (!m_thumbs[size_t(first)].isNull()) {
    QPainter p(&picture);
    p.drawImage(ac::FitThumbRect(m_thumbs[size_t(first)].size(), QRect(0, 0, 120, 120)), m_thumbs[size_t(first)]);
  }
  drag->setPixmap(QPixmap::fromImage(picture));
  drag->exec(Qt::CopyAction);
}

// Places the selected photos in list order, at the given point for a drop. Without a placer it
// returns a default outcome and the selection stays.
ac::PlaceOutcome CPhotoListCtrl::AddPhoto(std::optional<QPoint> editorPoint) {
  ac::PlaceOutcome outcome;
  if (!m_pPlacer) return outcome;
  ac::PlaceRequest request;
  for (int i = 0; i < GetItemCount(); ++i)
    if (m_selected[size_t(i)]) request.selected.push_back(m_items[size_t(i)]);
  request.serverMode = m_nMode != 0;
  request.online = m_bOnline;
  request.drop = editorPoint;
  request.destFolder = m_strDestFolder;
  request.copyLimits = m_pCopyLimits;
  // The request holds only a bare pointer, so this local keeps the queue alive until the placing
  // returns. Without a factory the request carries null.
  std::unique_ptr<ac::IDownloadQueue> downloads = m_downloadFactory ? m_downloadFactory(this) : nullptr;
  request.downloads = downloads.get();
  outcome = ac::PlaceSelectedPhotos(*m_pPlacer, request);
  // A refusal keeps the selection, so the user can try again. Otherwise it is cleared even when
  // some photos failed; those are reported through photosFailed.
  if (!outcome.refused)
    for (int i = 0; i < GetItemCount(); ++i) m_selected[size_t(i)] = 0;
  if (!outcome.failed.isEmpty()) emit photosFailed(outcome.failed);
  viewport()->update();
  return outcome;
}
