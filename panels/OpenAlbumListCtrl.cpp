/*
 * Shows albums as a column of drawn cells and loads their thumbnails through a background engine.
 * Each row stores a plain pointer to an album owned by the caller's list, plus its image once
 * loaded, and the delegate draws from these two. InitPhotoList numbers the rows without an image
 * as jobs, and the engine's signals use that number to find the album in m_jobEntries again.
 * Selection and hover are kept as row numbers of its own instead of Qt's selection. Rows must be
 * removed before the caller frees the albums.
 */
#include "panels/OpenAlbumListCtrl.h"

#include "panels/OpenAlbumCore.h"
#include "photos/ThumbnailEngine.h"
#include "platform/Art.h"
#include "platform/Log.h"
#include "services/core/DataPath.h"

#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace ac {

// Hover is tested first, so a selected cell under the pointer shows the hover colours.
AlbumCellColours AlbumCellColour(bool hovered, bool selected) {
  if (hovered) return {qRgb(195, 203, 230), qRgb(82, 191, 254)};
  if (selected) return {qRgb(254, 195, 165), qRgb(255, 163, 73)};
  return {qRgb(247, 246, 239), qRgb(206, 206, 206)};
}

// This is the 16 x 16 mark grown by 10 on each side. For an item at (0, 0) of 100 x 100 the mark
// covers x 79 to 94 and y 5 to 20, and the area x 69 to 104 and y -5 to 30. It reaches past the
// item, so callers first make sure that the point lies in the cell.
QRect BookmarkHitArea(const QRect& itemRect) {
  return QRect(QPoint(itemRect.right() + 1 - 21, itemRect.top() + 5), QPoint(itemRect.right() + 1 - 5 - 1, itemRect.top() + 21 - 1))
      .adjusted(-10, -10, 10, 10);
}

QRect AlbumThumbRect(int pageWidth, int pageHeight) {
  const QRect cell(QPoint(0, 0), kAlbumCell);
  if (pageWidth <= 0 || pageHeight <= 0) return cell;
  // The smaller ratio makes the page fit both ways: in a 100 x 100 cell a 200 x 100 page scales by
  // 0.5 to 100 x 50, placed at (0, 25). The lower limit of 1 keeps a very narrow page from
  // vanishing.
  const double scale = std::min(double(cell.width()) / pageWidth, double(cell.height()) / pageHeight);
  const int w = std::max(1, int(pageWidth * scale)), h = std::max(1, int(pageHeight * scale));
  return QRect((cell.width() - w) / 2, (cell.height() - h) / 2, w, h);
}

}  // namespace ac

namespace {
constexpr int kEntryRole = Qt::UserRole + 1;
constexpr int kThumbRole = Qt::UserRole + 2;

// White pixels of a thumbnail show the cell's fill.
QImage WhiteToTransparent(const QImage& image) {
  // ARGB32 makes each pixel one QRgb with alpha, which the row cast relies on. Only exact white is
  // cleared, whatever its alpha; a near white such as 0xFEFEFE stays.
  QImage img = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if ((row[x] & 0xFFFFFF) == 0xFFFFFF) row[x] = 0;
  }
  return img;
}
}  // namespace

// Draws each item as its cell.
class COpenAlbumCellDelegate : public QStyledItemDelegate {
public:
  explicit COpenAlbumCellDelegate(COpenAlbumListCtrl* list) : QStyledItemDelegate(list), m_pList(list) {}
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return ac::kAlbumCell + QSize(2 * ac::kAlbumCellOffset.x(), 2 * ac::kAlbumCellOffset.y());
  }
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int row = index.row();
    // The hover row is a stored number, so underMouse is asked as well to drop the colour once the
    // pointer is outside the list.
    const bool hovered = row == m_pList->m_nHover && m_pList->underMouse();
    const ac::AlbumCellColours c = ac::AlbumCellColour(hovered, row == m_pList->m_nSelected);
    const QRect cell(option.rect.topLeft() + ac::kAlbumCellOffset, ac::kAlbumCell);
    p->save();
    p->fillRect(cell, QColor::fromRgb(c.fill));
    const auto* entry = reinterpret_cast<ST_XML_OPENALBUM_DATA*>(index.data(kEntryRole).value<quintptr>());
    const QImage thumb = index.data(kThumbRole).value<QImage>();
    if (entry && !thumb.isNull()) {
      const QRect box = m_pList->m_rtThumb.translated(cell.topLeft());
      const QSize fitted = thumb.size().scaled(box.size(), Qt::KeepAspectRatio);
      p->drawImage(QRect(box.center() - QPoint(fitted.width() / 2, fitted.height() / 2), fitted), thumb);
    }
    p->setPen(QColor::fromRgb(c.frame));
    // A one pixel pen draws the right and bottom lines just outside the rectangle, so it is shrunk
    // by 1 to keep the frame within the cell.
    p->drawRect(cell.adjusted(0, 0, -1, -1));
    if (entry) {
      const QImage mark = ac::art::Image(entry->nBookmarked ? QStringLiteral("IDR_PNG_BOOKMARK_ON")
                                                            : QStringLiteral("IDR_PNG_BOOKMARK_OFF"));
      // The position repeats the unexpanded square of BookmarkHitArea; the two have to change
      // together or clicks miss the mark.
      p->drawImage(QRect(option.rect.right() + 1 - 21, option.rect.top() + 5, 16, 16), mark);
    }
    p->restore();
  }

private:
  COpenAlbumListCtrl* m_pList;
};

COpenAlbumListCtrl::COpenAlbumListCtrl(QWidget* parent, int workers)
    : CxSkinListCtrl(parent), m_pEngine(std::make_unique<ac::CThumbnailEngine>(workers)) {
  setObjectName(QStringLiteral("COpenAlbumListCtrl"));
  setViewMode(QListView::IconMode);
  setMovement(QListView::Static);
  setResizeMode(QListView::Adjust);
  setFlow(QListView::LeftToRight);
  setWrapping(true);
  setUniformItemSizes(true);
  setGridSize(QSize(ac::kAlbumCell.width() + 10, ac::kAlbumCell.height() + 10));
  setSelectionMode(QAbstractItemView::NoSelection);
  setMouseTracking(true);
  setItemDelegate(new COpenAlbumCellDelegate(this));
  m_strCache = GetDataPath(10);
  connect(m_pEngine.get(), &ac::CThumbnailEngine::ThumbnailReady, this, [this](int job, const QImage& image, QSize) {
    // A result delivered after the job list was cleared finds no entry and is dropped. The row is
    // looked up by album because removed rows shift the ones below.
    if (job < 0 || size_t(job) >= m_jobEntries.size()) return;
    const int row = RowOfEntry(m_jobEntries[size_t(job)]);
    if (row < 0) return;
    item(row)->setData(kThumbRole, WhiteToTransparent(image));
  });
  connect(m_pEngine.get(), &ac::CThumbnailEngine::ThumbnailFailed, this, [this](int job, const QString& error) {
    if (job < 0 || size_t(job) >= m_jobEntries.size()) return;
    AC_LOG("CreateThumbImage Failed : %s", error);
    // Only the row goes. The job list keeps its length, so the numbers of the jobs still running
    // remain right.
    RemoveEntryItem(m_jobEntries[size_t(job)]);
  });
  connect(m_pEngine.get(), &ac::CThumbnailEngine::Finished, this, [this] {
    AC_LOG("OnUserOpenAlbumThreadDone");
    m_jobEntries.clear();
    emit ThreadDone();
  });
}

COpenAlbumListCtrl::~COpenAlbumListCtrl() { EndThread(); }

// A row out of range gives null. The pointer is not owned and is good only as long as the caller's
// list keeps the album.
ST_XML_OPENALBUM_DATA* COpenAlbumListCtrl::Entry(int row) const {
  const QListWidgetItem* it = item(row);
  return it ? reinterpret_cast<ST_XML_OPENALBUM_DATA*>(it->data(kEntryRole).value<quintptr>()) : nullptr;
}

bool COpenAlbumListCtrl::HasThumb(int row) const {
  const QListWidgetItem* it = item(row);
  return it && !it->data(kThumbRole).value<QImage>().isNull();
}

int COpenAlbumListCtrl::RowOfEntry(const ST_XML_OPENALBUM_DATA* entry) const {
  for (int r = 0; r < count(); ++r)
    if (Entry(r) == entry) return r;
  return -1;
}

void COpenAlbumListCtrl::RemoveEntryItem(const ST_XML_OPENALBUM_DATA* entry) {
  const int row = RowOfEntry(entry);
  if (row < 0) return;
  // takeItem only detaches the item, so it is deleted here. A selection further down moves up with
  // its album: with row 5 selected, removing row 2 makes it 4.
  delete takeItem(row);
  if (m_nSelected > row) --m_nSelected;
  if (m_nHover == row) m_nHover = -1;
}

void COpenAlbumListCtrl::SetOpenAlbumFileInfo(ST_XML_OPENALBUM_LIST* data, int bookmarked) {
  if (!data) {
    AC_LOG("pData is NULL");
    return;
  }
  if (data->entries.empty()) {
    AC_LOG("No OpenAlbum Data");
    return;
  }
  // Each row stands for a different entry, so equal counts mean that there is nothing new to add.
  if (size_t(count()) == data->entries.size()) {
    AC_LOG("%d OpenAlbum Setted", count());
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QStringList ids;
  for (int r = 0; r < count(); ++r)
    if (const auto* e = Entry(r)) ids << e->strAlbumID;
  for (const auto& entry : data->entries) {
    // nListed stays set when a row is removed later, so an album whose thumbnail failed does not
    // come back with the next page.
    if (!entry || entry->nListed) continue;
    if (ids.contains(entry->strAlbumID)) continue;
    ids << entry->strAlbumID;
    entry->nBookmarked = bookmarked;
    entry->nListed = 1;
    // Constructing the item with the list as parent also appends it, and the list then owns it.
    auto* it = new QListWidgetItem(this);
    it->setData(kEntryRole, QVariant::fromValue(quintptr(entry.get())));
  }
  QApplication::restoreOverrideCursor();
}

int COpenAlbumListCtrl::SetIcon(int pageWidth, int pageHeight) {
  m_rtThumb = ac::AlbumThumbRect(pageWidth, pageHeight);
  verticalScrollBar()->setValue(0);
  return 1;
}

void COpenAlbumListCtrl::InitPhotoList() {
  std::vector<ac::ThumbJob> jobs;
  m_jobEntries.clear();
  // Albums are gathered before any is removed, since removing rows inside this loop would shift
  // the row numbers. Any earlier run must have been stopped, because job numbers start at 0 again.
  for (int r = 0; r < count(); ++r) {
    ST_XML_OPENALBUM_DATA* e = Entry(r);
    if (!e || HasThumb(r)) continue;
    m_jobEntries.push_back(e);
  }
  // Entries whose cache name is refused, or that have no address, leave the list.
  std::vector<ST_XML_OPENALBUM_DATA*> usable;
  for (ST_XML_OPENALBUM_DATA* e : m_jobEntries) {
    const auto path = ac::GalleryThumbPath(m_strCache, e->strAlbumID, e->strThumb);
    // An album without an address is kept if its thumbnail is already in the cache.
    if (!path || (e->strThumb.isEmpty() && !QFileInfo::exists(*path))) {
      AC_LOG("URL : %s)", e->strThumb);
      RemoveEntryItem(e);
      continue;
    }
    ac::ThumbJob job;
    job.path = *path;
    job.url = e->strThumb;
    job.box = ac::kAlbumCell;
    jobs.push_back(job);
    usable.push_back(e);
  }
  // Jobs and usable entries were added in pairs, so job n belongs to entry n. The list is put in
  // place before Start because the signal handlers look results up in it.
  m_jobEntries = usable;
  m_pEngine->Start(std::move(jobs));
  AC_LOG("thumbnail run of %d albums", int(m_jobEntries.size()));
}

void COpenAlbumListCtrl::EndThread() {
  if (m_pEngine) m_pEngine->Stop();
  // With the list empty, a result that still arrives fails the range check in the handlers.
  m_jobEntries.clear();
  AC_LOG("EndThread");
}

bool COpenAlbumListCtrl::ThreadRunning() const { return m_pEngine && m_pEngine->IsRunning(); }

void COpenAlbumListCtrl::RemoveAll() {
  EndThread();
  clear();
  m_nHover = -1;
  // Row 0 counts as selected even while the list is empty, so the first album added is drawn as
  // selected.
  m_nSelected = 0;
}

QRect COpenAlbumListCtrl::CellRect(int row) const {
  const QListWidgetItem* it = item(row);
  if (!it) return {};
  return QRect(visualItemRect(it).topLeft() + ac::kAlbumCellOffset, ac::kAlbumCell);
}

int COpenAlbumListCtrl::HitTest(const QPoint& pos) const {
  const QListWidgetItem* it = itemAt(pos);
  if (!it) return -1;
  const int r = row(it);
  // An item also covers the gap around its cell; a point in that gap counts as no hit.
  return CellRect(r).contains(pos) ? r : -1;
}

void COpenAlbumListCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return CxSkinListCtrl::mousePressEvent(event);
  const QPoint pos = event->position().toPoint();
  const int r = HitTest(pos);
  if (r < 0) {
    AC_LOG("no hit items");
    return;
  }
  ST_XML_OPENALBUM_DATA* entry = Entry(r);
  if (!entry) return;
  // The mark is tested before selection, so toggling a bookmark changes neither the selected row
  // nor the preview. The flag is flipped before the signal because the receiver saves the current
  // flags.
  if (ac::BookmarkHitArea(visualItemRect(item(r))).contains(pos)) {
    entry->nBookmarked = entry->nBookmarked ? 0 : 1;
    emit BookmarkToggled(entry);
    viewport()->update(visualItemRect(item(r)));
    return;
  }
  // Hover would hide the selection colour, so it is dropped until the mouse moves again.
  m_nHover = -1;
  m_nSelected = r;
  viewport()->update();
  emit AlbumClicked(entry);
}

void COpenAlbumListCtrl::mouseMoveEvent(QMouseEvent* event) {
  const int r = HitTest(event->position().toPoint());
  viewport()->setCursor(r < 0 ? Qt::ArrowCursor : Qt::PointingHandCursor);
  if (r != m_nHover) {
    const int old = m_nHover;
    m_nHover = r;
    // Only the two rows that change are repainted. The old row may have been removed meanwhile, so
    // it is checked first.
    if (old >= 0 && item(old)) viewport()->update(visualItemRect(item(old)));
    if (r >= 0) viewport()->update(visualItemRect(item(r)));
  }
  CxSkinListCtrl::mouseMoveEvent(event);
}

void COpenAlbumListCtrl::leaveEvent(QEvent* event) {
  const int old = m_nHover;
  m_nHover = -1;
  if (old >= 0 && item(old)) viewport()->update(visualItemRect(item(old)));
  CxSkinListCtrl::leaveEvent(event);
}

void COpenAlbumListCtrl::wheelEvent(QWheelEvent* event) {
  // Scrolling on at the end of the list asks for the next page.
  if (event->angleDelta().y() < 0 && ScrollPos(false) >= ScrollLimit(false)) emit NextPage();
  CxSkinListCtrl::wheelEvent(event);
}

// Nothing is checked here; whether there is another page is decided by the receiver of the signal.
int COpenAlbumListCtrl::OnUserOpenAlbumScroll() {
  emit NextPage();
  return 1;
}
