/*
 * Draws a scrolling grid of photo cells and turns mouse input into ticks, previews and album
 * navigation. m_list holds the items and their ticks; m_thumbs and m_covers run parallel to it by
 * index, so setItems resizes all three. A local folder passes from SetLocalFileInfo through
 * m_lister to onListed, while server lists are filled within the call. InitPhotoList then starts
 * the engine, whose results return by index to onThumbnail or onThumbnailFailed. The engine
 * therefore has to stop before items are replaced or sorted, or a picture could land in the wrong
 * cell.
 */
#include "photos/window/ListCtrlEx.h"

#include "photos/FolderLister.h"
#include "photos/PhotoList.h"
#include "photos/Thumbnail.h"
#include "photos/ThumbnailEngine.h"
#include "photos/window/RetoucherLink.h"
#include "services/image/ImageFormat.h"
#include "platform/Log.h"
#include "ui/skin/SkinCommon.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolTip>

namespace {

constexpr unsigned kBmpTicked = 331;
constexpr unsigned kBmpUnticked = 330;
constexpr unsigned kBmpFolderEmpty = 315;
constexpr unsigned kBmpFolderPhotos = 316;
constexpr unsigned kBmpSharedEmpty = 318;
constexpr unsigned kBmpSharedPhotos = 319;
constexpr unsigned kBmpUpEntry = 320;
constexpr unsigned kBmpNoPhotos = 321;
constexpr unsigned kBmpOffline = 430;
constexpr unsigned kBmpSharedMark = 317;
constexpr int kMarqueeStart = 4;  // pixels the mouse moves before a marquee starts

// Draws picture into rect, or a plain stand-in when it is missing.
void drawPicture(QPainter& p, const QRect& rect, const QImage& picture, const QColor& standIn) {
  if (!picture.isNull()) {
    p.drawImage(rect, picture);
  } else {
    p.fillRect(rect, standIn);
    p.setPen(QColor(0xC0, 0xC0, 0xC0));
    // A one pixel pen draws drawRect's right and bottom edges one pixel outside the rectangle,
    // hence the -1.
    p.drawRect(rect.adjusted(0, 0, -1, -1));
  }
}

// One photo of an album cover: its centre square, leaning as a parallelogram.
void drawCoverPhoto(QPainter& p, const QString& file, bool front) {
  QString error;
  const std::optional<ac::ThumbResult> thumb = ac::CachedThumbnail(file, QSize(100, 100), &error);
  if (!thumb || thumb->image.isNull()) {
    AC_LOG("image Load Failed : %s(%d)", file, 0);
    return;
  }
  // Expanding makes the shorter side 45 and the copy cuts the middle: a 100 by 75 thumbnail
  // becomes 60 by 45 and is cut from x 7.
  const QImage scaled = thumb->image.scaled(45, 45, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  QImage square = scaled.copy((scaled.width() - 45) / 2, (scaled.height() - 45) / 2, 45, 45)
                      .convertToFormat(QImage::Format_ARGB32);
  {
    // The block ends this painter before square is drawn below. The top, right and bottom edges
    // get a line, the left edge none.
    QPainter sp(&square);
    sp.setPen(QColor(0x96, 0x96, 0x96));
    sp.drawLine(0, 0, 44, 0);
    sp.drawLine(44, 0, 44, 44);
    sp.drawLine(0, 44, 44, 44);
  }
  const QPointF ul = front ? QPointF(26, 14) : QPointF(26, 19);
  const QPointF ur = front ? QPointF(79, 27) : QPointF(59, 35);
  const QPointF ll = front ? QPointF(26, 82) : QPointF(26, 87);
  // Maps the square's corners (0,0), (45,0) and (0,45) to ul, ur and ll. For the front photo
  // (45,0) becomes x 26 + 53 = 79 and y 14 + 13 = 27; the fourth corner follows as (79,95).
  QTransform t(( ur.x() - ul.x()) / 45.0, (ur.y() - ul.y()) / 45.0, (ll.x() - ul.x()) / 45.0, (ll.y() - ul.y()) / 45.0,
               ul.x(), ul.y());
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // true adds the transform to the painter's present one instead of replacing it.
  p.setTransform(t, true);
  p.drawImage(0, 0, square);
  p.restore();
}

}  // namespace

CListCtrlEx::CListCtrlEx(ac::ThumbListKind kind, QWidget* parent)
    : QAbstractScrollArea(parent),
      m_list(kind),
      m_engine(new ac::CThumbnailEngine(0, this)),
      m_lister(new ac::CFolderLister(this)),
      m_labelFont(ac::skin::UiFont(11)),
      m_retoucher(&ac::ShowRetoucher) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Without tracking, move events come only while a button is down, and the cursor could not
  // change over a photo.
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  verticalScrollBar()->setSingleStep(20);
  connect(m_lister, &ac::CFolderLister::Listed, this, &CListCtrlEx::onListed);
  connect(m_engine, &ac::CThumbnailEngine::ThumbnailReady, this, &CListCtrlEx::onThumbnail);
  connect(m_engine, &ac::CThumbnailEngine::ThumbnailFailed, this, &CListCtrlEx::onThumbnailFailed);
  connect(m_engine, &ac::CThumbnailEngine::Finished, this, &CListCtrlEx::thumbnailsFinished);
}

// Lister and engine are child objects, which Qt deletes in the base destructor, after m_list and
// the image vectors are gone. Waiting for that would be too late to stop them.
CListCtrlEx::~CListCtrlEx() {
  // The workers end before the items they were built for.
  m_lister->Stop();
  m_engine->Stop();
}

// Gives null for an index out of range. The pointer leads into m_list, so it must not be kept
// across a refill or a sort.
const CPhotoItem* CListCtrlEx::GetItem(int index) const {
  return index >= 0 && index < m_list.Count() ? &m_list.Item(index) : nullptr;
}

// A null image means an index out of range or a thumbnail that has not arrived.
QImage CListCtrlEx::Thumbnail(int index) const {
  return index >= 0 && size_t(index) < m_thumbs.size() ? m_thumbs[size_t(index)] : QImage();
}

// The flag only decides which picture paintEvent shows for an empty server list.
void CListCtrlEx::SetOnline(bool online) {
  m_online = online;
  viewport()->update();
}

bool CListCtrlEx::IsListing() const { return m_lister->IsRunning(); }
bool CListCtrlEx::ThumbnailsRunning() const { return m_engine->IsRunning(); }

// Stops the thumbnail engine alone; a folder listing in progress goes on. RemoveAll stops both.
void CListCtrlEx::TerminateChangeIconThread() {
  AC_LOG("Call TerminateChangeIconThread");
  m_engine->Stop();
}

// Both workers stop before the items go. The signal comes last, so a receiver that looks at the
// list finds it empty.
void CListCtrlEx::RemoveAll(bool notify) {
  TerminateChangeIconThread();
  m_lister->Stop();
  m_list.Clear();
  m_thumbs.clear();
  m_covers.clear();
  updateScrollBars();
  viewport()->update();
  if (notify) emit listCleared();
}

// The engine must already be stopped here; the callers see to that through RemoveAll. Null images
// mark thumbnails and covers not yet made, and the view returns to the top.
void CListCtrlEx::setItems(std::vector<CPhotoItem> items) {
  m_list.SetItems(std::move(items));
  m_thumbs.assign(size_t(m_list.Count()), QImage());
  m_covers.assign(size_t(m_list.Count()), QImage());
  verticalScrollBar()->setValue(0);
  updateScrollBars();
  viewport()->update();
}

void CListCtrlEx::InitPhotoList() {
  if (m_list.Count() == 0) return;
  // The index of the first visible item goes along so that the engine knows which part of the list
  // is on screen; scrollContentsBy updates it later.
  m_engine->Start(m_list.Jobs(), firstVisible());
}

// Returns with the list still empty; the items arrive later in onListed. m_folder is set before
// the lister starts because onListed compares against it.
void CListCtrlEx::SetLocalFileInfo(const QString& folder) {
  RemoveAll(true);
  m_folder = folder;
  m_lister->Start(folder, m_sortMode);
}

void CListCtrlEx::onListed(const QString& folder, const std::vector<CPhotoItem>& items) {
  // A late result for a folder that has since been left is dropped.
  if (folder != m_folder) return;
  setItems(items);
  // The engine runs before listFilled is emitted, so a receiver that scrolls the list also moves
  // the engine's first visible index.
  InitPhotoList();
  emit listFilled();
}

void CListCtrlEx::SetServerImageInfo(const DownloadDataList& records, const QString& baseUrl,
                                     const QString& cacheFolder) {
  RemoveAll(true);
  setItems(ac::FreeMaterialItems(records, baseUrl, cacheFolder));
  InitPhotoList();
  emit listFilled();
}

// Shows the album folders; returns 0 for a null pointer, with the list untouched, otherwise 1.
// Only the pointer is kept, and OpenAlbumFolder and folderCover read through it later, so the
// album data must outlive its use here.
int CListCtrlEx::SetMYAlbumFolderInfo(const AlbumDataList* albums, const QString& cacheRoot) {
  if (!albums) return 0;
  m_albums = albums;
  m_albumCacheRoot = cacheRoot;
  RemoveAll(true);
  m_openAlbum.clear();
  setItems(ac::SharedAlbumFolderItems(*albums, cacheRoot));
  // Folders are drawn from their covers, made from the photos cached so far.
  for (int i = 0; i < m_list.Count(); ++i) {
    // folderCover reads the item from m_list, so this has to follow setItems.
    m_covers[size_t(i)] = folderCover(i);
    m_list.ThumbnailFailed(i);  // a folder: ready without a thumbnail of its own
  }
  viewport()->update();
  emit albumOpened(QString());
  emit listFilled();
  return 1;
}

// Returns 0 and keeps the present list when no albums are set or no items can be made for the
// name. That is why the items are built before RemoveAll.
int CListCtrlEx::OpenAlbumFolder(const QString& albumName) {
  if (!m_albums) return 0;
  std::optional<std::vector<CPhotoItem>> items =
      ac::SharedAlbumPhotoItems(*m_albums, albumName, m_albumCacheRoot, m_sortMode);
  if (!items) return 0;
  RemoveAll(true);
  setItems(std::move(*items));
  m_openAlbum = albumName;
  InitPhotoList();
  // An album without photos is not remembered.
  emit albumOpened(m_list.Count() > 1 ? albumName : QString());
  emit listFilled();
  return 1;
}

QImage CListCtrlEx::folderCover(int index) const {
  const CPhotoItem& item = m_list.Item(index);
  QImage cell(ac::kThumbCell, QImage::Format_ARGB32_Premultiplied);
  cell.fill(Qt::white);
  QPainter p(&cell);
  drawPicture(p, cell.rect(), ac::skin::SkinBitmap(kBmpFolderEmpty), QColor(0xF4, 0xE3, 0xA8));
  const std::vector<QString> files =
      m_albums ? ac::SharedAlbumCoverFiles(*m_albums, item.m_szTitle, m_albumCacheRoot, m_sortMode)
               : std::vector<QString>();
  // The back photo goes first so that the front one overlaps it. With a single file only the front
  // is drawn, with none the bare folder.
  if (files.size() == 2) drawCoverPhoto(p, files[1], false);
  if (!files.empty()) drawCoverPhoto(p, files[0], true);
  if (item.m_dwFlags & CPhotoItem::kSharedFolder) {
    const QImage mark = ac::skin::SkinBitmap(kBmpSharedMark);
    if (!mark.isNull()) p.drawImage(QRect(46, 7, 28, 16), mark);
  }
  return cell;
}

void CListCtrlEx::Refresh() {
  TerminateChangeIconThread();
  // Sorting changes what each index stands for, so the engine is stopped above and started again
  // with new jobs below.
  m_list.Sort(m_sortMode);
  // Thumbnails are rebuilt from the cache in the new order.
  m_thumbs.assign(size_t(m_list.Count()), QImage());
  viewport()->update();
  InitPhotoList();
}

void CListCtrlEx::SelectAll() {
  report(m_list.SelectAll());
  viewport()->update();
}

// Sends one listCleared rather than an itemReported for every photo that loses its tick.
void CListCtrlEx::DeselectAll() {
  m_list.DeselectAll();
  viewport()->update();
  emit listCleared();
}

// Unlike SelectAll and ClickItem this emits nothing, so listeners do not hear of the ticks set
// here.
void CListCtrlEx::TickPaths(const std::vector<QString>& paths) {
  m_list.TickPaths(paths);
  viewport()->update();
}

// Goes to the first item with exactly this name. An unknown name leaves the target at 0, so the
// list moves to its first item; with fewer than two items there is nothing to search.
void CListCtrlEx::EnsureVisibleByName(const QString& name) {
  int target = 0;
  if (m_list.Count() >= 2) {
    for (int i = 0; i < m_list.Count(); ++i) {
      if (m_list.Item(i).m_szFileName == name) {
        target = i;
        break;
      }
    }
  }
  ScrollToItem(target);
}

void CListCtrlEx::ScrollToItem(int index) {
  const QSize spacing = ac::ThumbSpacing(m_list.Kind());
  const int delta = ac::CThumbList::ScrollDelta(index, m_list.Count(), viewport()->width(), viewport()->height(),
                                                verticalScrollBar()->value(), spacing);
  // setValue keeps the sum within the scroll range and leads to scrollContentsBy, which repaints
  // and informs the engine.
  if (delta != 0) verticalScrollBar()->setValue(verticalScrollBar()->value() + delta);
}

void CListCtrlEx::SetUseCount(int index, int count) {
  if (index < 0 || index >= m_list.Count()) return;
  m_list.Item(index).m_nUseCount = count;
  const QRect cell = ac::CThumbList::CellRect(index, columns(), ac::ThumbSpacing(m_list.Kind()));
  // CellRect counts from the top of the contents, the viewport from the visible top: with a scroll
  // value of 300, a cell at y 450 is repainted at y 150.
  viewport()->update(cell.translated(0, -verticalScrollBar()->value()));
}

// The signal carries just the index, so a receiver has to look up whether the photo is now ticked.
void CListCtrlEx::report(const std::vector<int>& indices) {
  for (int i : indices) emit itemReported(i);
}

void CListCtrlEx::ClickItem(int index, bool shift) {
  if (index < 0 || index >= m_list.Count()) return;
  // Read before Click, which may move the last clicked item. A shift click with no earlier click
  // counts as a plain one.
  const bool wasLastClick = !shift || m_list.LastClicked() < 0;
  const std::vector<int> changed = m_list.Click(index, shift);
  viewport()->update();
  // The preview follows a plain click that ticks a local photo. Clearing a tick or extending a
  // range with shift leaves the preview as it is.
  if (wasLastClick && m_list.IsTicked(index) && m_list.Kind() == ac::ThumbListKind::Local) {
    const CPhotoItem& item = m_list.Item(index);
    emit previewRequested(item.m_szFilePath, item.m_szFileName, item.m_guidFormat == ImageFormat::JPEG);
  }
  report(changed);
}

void CListCtrlEx::ToggleItems(const std::vector<int>& indices) {
  report(m_list.ToggleMany(indices));
  viewport()->update();
}

void CListCtrlEx::DoubleClickItem(int index) {
  if (index < 0 || index >= m_list.Count()) return;
  // A copy, not a reference: OpenAlbumFolder clears m_list and still uses the title afterwards, so
  // a reference into the list would dangle.
  const CPhotoItem item = m_list.Item(index);
  // Folders pass this test as well, since ThumbnailFailed makes them ready.
  if (item.m_nState != CPhotoItem::kStateReady) return;
  if (m_list.Kind() == ac::ThumbListKind::Local) {
    if (item.m_guidFormat != ImageFormat::JPEG) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // With no retoucher set the result is 0, and nothing is listed again.
    const int rewritten = m_retoucher ? m_retoucher(this, item.m_szFilePath, item.m_szFileName) : 0;
    QApplication::restoreOverrideCursor();
    if (rewritten == 1) {
      // Every thumbnail of the folder is built again.
      ac::ClearThumbnailCache();
      SetLocalFileInfo(m_folder);
    }
  } else if (m_list.Kind() == ac::ThumbListKind::SharedAlbum && item.IsFolder()) {
    // The up entry rebuilds the folder view from the remembered albums; other folders open by
    // their title.
    if (item.m_dwFlags & CPhotoItem::kUpEntry)
      SetMYAlbumFolderInfo(m_albums, m_albumCacheRoot);
    else
      OpenAlbumFolder(item.m_szTitle);
  }
}

void CListCtrlEx::onThumbnail(int index, const QImage& image, QSize pictureSize) {
  if (index < 0 || size_t(index) >= m_thumbs.size()) return;
  m_thumbs[size_t(index)] = image;
  // Stores the original size and the thumbnail's own size with the item; cellPicture then draws
  // the image at the item's m_rcThumb.
  m_list.ThumbnailReady(index, pictureSize, image.size());
  const QRect cell = ac::CThumbList::CellRect(index, columns(), ac::ThumbSpacing(m_list.Kind()));
  viewport()->update(cell.translated(0, -verticalScrollBar()->value()));
}

void CListCtrlEx::onThumbnailFailed(int index, const QString& error) {
  if (index < 0 || index >= m_list.Count()) return;
  // Has to be read first, because ThumbnailFailed can take the tick away.
  const bool wasTicked = m_list.IsTicked(index);
  // Folders arrive here in the normal course, having no picture of their own, so they are not
  // logged.
  if (!m_list.Item(index).IsFolder()) AC_LOG("thumbnail failed : %s (%s)", m_list.Item(index).m_szFilePath, error);
  m_list.ThumbnailFailed(index);
  viewport()->update();
  // A photo that cannot be read leaves the chosen ones.
  if (wasTicked) emit itemReported(index);
}

// Must be at least 1, since updateScrollBars divides by it.
int CListCtrlEx::columns() const {
  return ac::CThumbList::Columns(viewport()->width(), ac::ThumbSpacing(m_list.Kind()));
}

// Top visible row times columns, held within the list. With rows 100 high, 4 columns and a scroll
// value of 250 this is 2 * 4 = 8, or 5 if there are just 6 items; an empty list gives 0.
int CListCtrlEx::firstVisible() const {
  const QSize spacing = ac::ThumbSpacing(m_list.Kind());
  return std::min(std::max(0, m_list.Count() - 1), (verticalScrollBar()->value() / spacing.height()) * columns());
}

// Mouse and tooltip positions are relative to the viewport, while HitTest and ItemsIn work on the
// whole scrolled contents.
QPoint CListCtrlEx::toContents(QPoint viewportPoint) const {
  return viewportPoint + QPoint(0, verticalScrollBar()->value());
}

void CListCtrlEx::updateScrollBars() {
  const QSize spacing = ac::ThumbSpacing(m_list.Kind());
  // Rounds up so that a part row counts: 10 items in 4 columns give (10 + 3) / 4 = 3 rows.
  const int rows = (m_list.Count() + columns() - 1) / columns();
  const int height = rows * spacing.height();
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
}

void CListCtrlEx::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A new width can change the column count and with it the number of rows.
  updateScrollBars();
}

// Repaints everything instead of shifting pixels, and tells the engine which items are now on
// screen.
void CListCtrlEx::scrollContentsBy(int, int) {
  viewport()->update();
  m_engine->SetFirstVisible(firstVisible());
}

// Builds the cell in layers on white: cover or background, thumbnail or crossed box, tick box,
// title. Later layers cover earlier ones.
QImage CListCtrlEx::cellPicture(int index) const {
  const CPhotoItem& item = m_list.Item(index);
  QImage cell(ac::kThumbCell, QImage::Format_ARGB32_Premultiplied);
  cell.fill(Qt::white);
  QPainter p(&cell);
  const bool folder = item.IsFolder();
  const bool up = (item.m_dwFlags & CPhotoItem::kUpEntry) != 0;
  // A finished cover replaces the background bitmap; the up entry always takes its own bitmap.
  if (folder && !up && size_t(index) < m_covers.size() && !m_covers[size_t(index)].isNull()) {
    p.drawImage(0, 0, m_covers[size_t(index)]);
  } else {
    unsigned background = m_list.IsTicked(index) ? kBmpTicked : kBmpUnticked;
    if (up) {
      background = kBmpUpEntry;
    } else if (folder) {
      const bool shared = (item.m_dwFlags & CPhotoItem::kSharedFolder) != 0;
      // For a folder a width above 0 is read as "contains photos".
      const bool photos = item.m_nWidth > 0;
      background = photos ? (shared ? kBmpSharedPhotos : kBmpFolderPhotos) : (shared ? kBmpSharedEmpty : kBmpFolderEmpty);
    }
    const QImage bmp = ac::skin::SkinBitmap(background);
    const QColor standIn = m_list.IsTicked(index) ? QColor(0xCF, 0xE4, 0xFF) : QColor(0xF6, 0xF6, 0xF6);
    drawPicture(p, cell.rect(), bmp, standIn);
  }
  if (!folder && item.m_nState == CPhotoItem::kStateReady && size_t(index) < m_thumbs.size() &&
      !m_thumbs[size_t(index)].isNull()) {
    p.drawImage(item.m_rcThumb, m_thumbs[size_t(index)]);
  }
  if (!folder && item.m_nState == CPhotoItem::kStateUnusable) {
    // A picture that cannot be read: a crossed box in place of the thumbnail.
    p.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 1));
    // The inset is 10 pixels on every side; the extra 1 makes up for drawRect's outer right and
    // bottom edge.
    p.drawRect(ac::kThumbBox.adjusted(10, 10, -11, -11));
    p.drawLine(ac::kThumbBox.adjusted(10, 10, -11, -11).topLeft(), ac::kThumbBox.adjusted(10, 10, -11, -11).bottomRight());
    p.drawLine(ac::kThumbBox.adjusted(10, 10, -11, -11).topRight(), ac::kThumbBox.adjusted(10, 10, -11, -11).bottomLeft());
  }
  // A new item shows neither tick box nor title until the engine has reported on it. An unusable
  // photo gets its title but no box.
  if (item.m_nState != CPhotoItem::kStateNew) {
    if (!folder && item.m_nState != CPhotoItem::kStateUnusable) {
      QStyleOptionButton box;
      box.rect = ac::kThumbTickBox;
      box.state = QStyle::State_Enabled | (m_list.IsTicked(index) ? QStyle::State_On : QStyle::State_Off);
      style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &p, this);
    }
    p.setFont(m_labelFont);
    p.setPen(m_list.TitleWarns(index) ? QColor(255, 0, 0) : palette().color(QPalette::ButtonText));
    const QString title = m_list.DisplayTitle(index);
    // Folder titles may wrap over several lines; a photo's title is cut to one line with an
    // ellipsis.
    if (folder) {
      p.drawText(ac::kThumbTitleBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, title);
    } else {
      p.drawText(ac::kThumbTitleBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                 QFontMetrics(m_labelFont).elidedText(title, Qt::ElideRight, ac::kThumbTitleBox.width()));
    }
  }
  return cell;
}

void CListCtrlEx::paintEvent(QPaintEvent* event) {
  QPainter p(viewport());
  p.fillRect(event->rect(), Qt::white);
  if (m_list.Count() == 0) {
    // The empty list: offline (server lists) or no photos in the folder.
    const bool offline = m_list.ServerMode() && !m_online;
    const QSize size = offline ? QSize(253, 80) : QSize(355, 80);
    QPoint at(viewport()->width() / 2 - size.width() / 2, viewport()->height() / 2 - 40);
    // A viewport too small for the centred picture shows it from the top left corner: at a width
    // of 300 the 355 wide picture would start at 150 - 177 = -27.
    if (at.x() < 0 || at.y() < 0) at = QPoint(0, 0);
    const QImage picture = ac::skin::SkinBitmap(offline ? kBmpOffline : kBmpNoPhotos);
    if (!picture.isNull()) p.drawImage(QRect(at, size), picture);
    return;
  }
  const QSize spacing = ac::ThumbSpacing(m_list.Kind());
  const int cols = columns();
  const int scroll = verticalScrollBar()->value();
  // Only rows touched by the exposed area are drawn. With rows 100 high, a top edge of 50 and a
  // scroll value of 250 start at row 300 / 100 = 3.
  const int firstRow = std::max(0, (event->rect().top() + scroll) / spacing.height());
  const int lastRow = (event->rect().bottom() + scroll) / spacing.height();
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int col = 0; col < cols; ++col) {
      const int index = row * cols + col;
      // Past the last item nothing remains to draw, in this row or below.
      if (index >= m_list.Count()) return;
      const QRect cell = ac::CThumbList::CellRect(index, cols, spacing).translated(0, -scroll);
      p.drawImage(cell.topLeft(), cellPicture(index));
    }
  }
}

void CListCtrlEx::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  const QPoint at = toContents(event->position().toPoint());
  const int index = ac::CThumbList::HitTest(at, m_list.Count(), columns(), ac::ThumbSpacing(m_list.Kind()));
  m_marquee = false;
  if (index >= 0) {
    // A negative x marks that no marquee may start: a press on a cell clicks, and a press on empty
    // space begins a drag.
    m_pressPoint = QPoint(-1, -1);
    // Folders open on a double click; photos tick on a click.
    if (!m_list.Item(index).IsFolder()) ClickItem(index, event->modifiers() & Qt::ShiftModifier);
    return;
  }
  // Kept in contents coordinates, so the start stays on the same spot if the list scrolls during
  // the drag.
  m_pressPoint = at;
}

void CListCtrlEx::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = toContents(event->position().toPoint());
  const int index = ac::CThumbList::HitTest(at, m_list.Count(), columns(), ac::ThumbSpacing(m_list.Kind()));
  const bool usable = index >= 0 && m_list.Item(index).m_nState != CPhotoItem::kStateUnusable;
  viewport()->setCursor(usable ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (!(event->buttons() & Qt::LeftButton) || m_pressPoint.x() < 0) return;
  // The distance counts only until the marquee starts: 2 pixels across and 2 down make 4 and start
  // it, and moving back afterwards does not end it.
  if (!m_marquee && (at - m_pressPoint).manhattanLength() < kMarqueeStart) return;
  m_marquee = true;
  if (!m_rubber) m_rubber = new QRubberBand(QRubberBand::Rectangle, viewport());
  const int scroll = verticalScrollBar()->value();
  // The rubber band is a child of the viewport, so the start point is converted back. normalized()
  // allows drags up or to the left.
  m_rubber->setGeometry(QRect(m_pressPoint - QPoint(0, scroll), event->position().toPoint()).normalized());
  m_rubber->show();
}

void CListCtrlEx::mouseReleaseEvent(QMouseEvent* event) {
  // A press and release on empty space without a marquee changes no ticks.
  if (event->button() == Qt::LeftButton && m_marquee) {
    const QRect area(m_pressPoint, toContents(event->position().toPoint()));
    ToggleItems(ac::CThumbList::ItemsIn(area, m_list.Count(), columns(), ac::ThumbSpacing(m_list.Kind())));
    if (m_rubber) m_rubber->hide();
  }
  // Reset after every release, so that the next move cannot continue an old drag.
  m_marquee = false;
  m_pressPoint = QPoint(-1, -1);
}

// Qt sends press, release, double click, release. The first press has already clicked a photo, and
// this handler does not click it a second time.
void CListCtrlEx::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = toContents(event->position().toPoint());
  const int index = ac::CThumbList::HitTest(at, m_list.Count(), columns(), ac::ThumbSpacing(m_list.Kind()));
  DoubleClickItem(index);
}

// Tooltip events for a scroll area arrive here with viewport positions. An empty text hides a tip
// left over from another cell.
bool CListCtrlEx::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int index = ac::CThumbList::HitTest(toContents(help->pos()), m_list.Count(), columns(),
                                              ac::ThumbSpacing(m_list.Kind()));
    const QString tip = m_list.TipText(index);
    if (tip.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), tip, viewport());
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void CListCtrlEx::closeEvent(QCloseEvent* event) {
  // A closed widget can live on, so the workers are stopped and the items dropped now, without
  // telling listeners.
  RemoveAll(false);
  QAbstractScrollArea::closeEvent(event);
}
