/*
 * Lays out, paints and scrolls a grid of clip-art thumbnails and turns mouse input into ticks,
 * bookmarks and a hover preview. A fill loads the model and Relayout gives each item a content
 * rectangle; InitPhotoList, a separate call after the fill, starts the workers, whose images land
 * in a map keyed by local file. Painting and hit testing share those rectangles, offset by the
 * scroll bar, so a change to the model's items needs Relayout before either runs again. While sync
 * is on, scrolling reports the category most in view.
 */
#include "panels/ListCtrlClipArt.h"

#include "panels/ClipInfoDlg.h"

#include "platform/Art.h"
#include "platform/Log.h"
#include "services/catalog/Catalog.h"
#include "services/catalog/ClipArtListFiles.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "services/net/Connectivity.h"
#include "services/xml/XML.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <map>

namespace {
constexpr int kCellWidth = 102;
constexpr int kCellHeight = 120;
constexpr int kHeaderHeight = 28;
// Side of the square that takes a click on the star; larger than the 16 x 16 star painted inside
// it, so a near miss still counts.
constexpr int kStarBox = 23;
const QColor kCellBackground(0xEC, 0xE9, 0xD8);  // COLORREF 0xD8E9EC
}  // namespace

CListCtrlClipArt::CListCtrlClipArt(bool usedInBook, QWidget* parent)
    : QAbstractScrollArea(parent), m_bUsedInBook(usedInBook), m_model(usedInBook) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalScrollBar()->setSingleStep(20);
  // Without tracking, move events arrive only while a button is held and the hover preview would
  // not appear.
  viewport()->setMouseTracking(true);
}

CListCtrlClipArt::~CListCtrlClipArt() {
  // The workers' callbacks use this object's maps and model, so they are stopped before anything
  // is torn down.
  m_workers.Stop();
  delete m_pInfo;
}

// Leaves the cells without pictures until InitPhotoList is called. RemoveAll comes first so that
// no worker of the previous fill is still running while the model is refilled.
void CListCtrlClipArt::FillCatalogue(const ClipArtFolderList& catalogue, const XmlFileList& bookmarks,
                                     const QString& clipFolder, const QString& baseUrl) {
  RemoveAll();
  m_model.m_strClipFolder = clipFolder;
  m_model.m_strBaseUrl = baseUrl;
  m_model.SetBookmarkClipArtList(bookmarks);
  m_model.SetClipArtFileInfo(catalogue);
  Relayout();
}

void CListCtrlClipArt::FillRecently(const XmlFileList& recent, const QString& clipFolder, const QString& baseUrl) {
  RemoveAll();
  m_model.m_strClipFolder = clipFolder;
  m_model.m_strBaseUrl = baseUrl;
  m_model.SetRecentlyClipArtList(recent);
  Relayout();
}

// Queues one job per distinct local file. Items A, B, A give job 0 for A and job 1 for B, and the
// result of job 0 updates both A items. thumbState is 1 while waiting, 2 once an image is there
// and -1 when the result was null.
void CListCtrlClipArt::InitPhotoList() {
  m_workers.Stop();
  m_thumbs.clear();
  m_jobPaths.clear();
  std::vector<ac::ClipThumbJob> jobs;
  for (ac::ClipListItem& item : m_model.MutableItems()) {
    item.thumbState = 1;
    if (std::find(m_jobPaths.begin(), m_jobPaths.end(), item.localPath) != m_jobPaths.end()) continue;
    jobs.push_back({int(m_jobPaths.size()), item.localPath, item.url});
    m_jobPaths.push_back(item.localPath);
  }
  // With nothing to load the workers are not started, and thumbnailsDone is not emitted.
  if (jobs.empty()) return;
  m_workers.Start(
      std::move(jobs), m_bUsedInBook ? 1 : 4, this,
      [this](int job, const QImage& thumb) {
        // The job number is an index into m_jobPaths, not an item index: items may be inserted or
        // moved by bookmarking meanwhile, so the result is matched to them by path.
        if (job < 0 || job >= int(m_jobPaths.size())) return;
        const QString& path = m_jobPaths[size_t(job)];
        m_thumbs[path] = thumb;
        for (ac::ClipListItem& item : m_model.MutableItems())
          if (item.localPath == path) item.thumbState = thumb.isNull() ? -1 : 2;
        viewport()->update();
      },
      [this] { emit thumbnailsDone(); });
}

void CListCtrlClipArt::RemoveAll() {
  m_workers.Stop();
  m_model.RemoveAll();
  m_thumbs.clear();
  m_jobPaths.clear();
  Relayout();
}

void CListCtrlClipArt::ClearCheckedItems() {
  m_model.ClearCheckedItems();
  viewport()->update();
  emit ticksChanged();
}

// Counts items, not files: two items sharing one loaded file count as two.
int CListCtrlClipArt::ThumbnailCount() const {
  int n = 0;
  for (const ac::ClipListItem& item : m_model.Items()) n += item.thumbState == 2 ? 1 : 0;
  return n;
}

// Returns a shared null image for a bad index or a picture not loaded yet. The reference into the
// map holds until InitPhotoList or RemoveAll clears it.
const QImage& CListCtrlClipArt::Thumbnail(int index) const {
  static const QImage none;
  if (index < 0 || index >= int(m_model.Items().size())) return none;
  const auto it = m_thumbs.find(m_model.Items()[size_t(index)].localPath);
  return it == m_thumbs.end() ? none : it->second;
}

// At least one column, even in a viewport narrower than a cell, because Relayout divides by this
// number.
int CListCtrlClipArt::Columns() const { return std::max(1, viewport()->width() / kCellWidth); }

void CListCtrlClipArt::Relayout() {
  const auto& items = m_model.Items();
  const auto& groups = m_model.Groups();
  // Sized before UpdateScrollRange below: changing the range can move the scroll bar, which runs
  // scrollContentsBy and VisibleCategory, and that reads a cell for every item.
  m_cells.assign(items.size(), QRect());
  m_groupTops.assign(groups.size(), 0);
  const int columns = Columns();
  int y = 0;
  for (size_t g = 0; g < groups.size(); ++g) {
    m_groupTops[g] = y;
    y += kHeaderHeight;
    int n = 0;
    // Relies on a group's items standing together from its first index. A negative first marks a
    // group without items, which gets its header and no cells.
    for (int i = groups[g].first; groups[g].first >= 0 && i < int(items.size()) && items[size_t(i)].groupId == groups[g].id;
         ++i, ++n)
      m_cells[size_t(i)] = QRect((n % columns) * kCellWidth, y + (n / columns) * kCellHeight, kCellWidth, kCellHeight);
    // Rounds up to whole rows: 6 items in 4 columns give (6 + 3) / 4 = 2 rows, 240 pixels.
    y += ((n + columns - 1) / columns) * kCellHeight;
  }
  m_nContentHeight = y;
  UpdateScrollRange();
  viewport()->update();
}

void CListCtrlClipArt::UpdateScrollRange() {
  const int page = viewport()->height();
  // Never below 0, since std::clamp below requires its upper bound not to be less than its lower
  // one.
  int lo = 0, hi = std::max(0, m_nContentHeight - page);
  // Equal bounds, as after a release, mean that the whole content can be scrolled.
  if (m_nRangeTop < m_nRangeBottom) {
    lo = std::clamp(m_nRangeTop, 0, hi);
    hi = std::clamp(m_nRangeBottom, lo, hi);
  }
  verticalScrollBar()->setPageStep(page);
  verticalScrollBar()->setRange(lo, hi);
  verticalScrollBar()->setEnabled(hi > lo);
}

QRect CListCtrlClipArt::ItemRect(int index) const {
  return index >= 0 && index < int(m_cells.size()) ? m_cells[size_t(index)] : QRect();
}

// The 6 pixel inset leaves the gaps between thumbnails dead: a cell starting at x 0 is hit from x
// 6 to 95.
int CListCtrlClipArt::HitTestThumbnail(const QPoint& p) const {
  const QPoint c = p + QPoint(0, verticalScrollBar()->value());
  for (int i = 0; i < int(m_cells.size()); ++i)
    if (m_cells[size_t(i)].adjusted(6, 6, -6, -6).contains(c)) return i;
  return -1;
}

void CListCtrlClipArt::ScrollToCategory(const QString& name, bool sync) {
  if (name.isEmpty() || m_model.Groups().empty()) return;
  const auto& groups = m_model.Groups();
  size_t target = groups.size() - 1;
  for (size_t g = 0; g < groups.size(); ++g) {
    const QString cut = ac::ClipListModel::CategoryOf(groups[g].header);
    // A header from which no category can be cut is compared whole.
    if ((cut.isEmpty() ? groups[g].header : cut) == name) {
      target = g;
      break;
    }
  }
  // Set before the scroll bar moves, because scrollContentsBy reads it during setValue; with sync
  // false the jump is not reported through categoryVisible. The flag stays as set for later
  // scrolling. setValue is also bounded by the current range, so a range held for another category
  // limits the jump.
  m_bCategorySync = sync;
  if (groups[target].first >= 0) verticalScrollBar()->setValue(m_groupTops[target]);
}

// Works in content pixels of the current layout. A group from 268 to 1268 in a view 400 high gives
// the range 268 to 868, where the group's last row meets the lower edge. Groups without items are
// passed over, and with no match the whole content is released.
void CListCtrlClipArt::SetCategoryScrollRange(const QString& name) {
  m_nRangeTop = m_nRangeBottom = 0;
  const auto& groups = m_model.Groups();
  for (size_t g = 0; g < groups.size() && !name.isEmpty(); ++g) {
    if (ac::ClipListModel::CategoryOf(groups[g].header) != name || groups[g].count <= 0) continue;
    const int bottom = g + 1 < groups.size() ? m_groupTops[g + 1] : m_nContentHeight;
    m_nRangeTop = m_groupTops[g];
    m_nRangeBottom = std::max(m_nRangeTop, bottom - viewport()->height());
    break;
  }
  UpdateScrollRange();
}

QString CListCtrlClipArt::VisibleCategory() const {
  const int top = verticalScrollBar()->value(), bottom = top + viewport()->height();
  std::map<int, int> visible;  // group index -> cells wholly in view
  const auto& items = m_model.Items();
  for (int i = 0; i < int(items.size()); ++i) {
    const QRect& r = m_cells[size_t(i)];
    // QRect::bottom() is the last pixel inside the cell while bottom here is one past the view,
    // hence the strict comparison.
    if (r.top() >= top && r.bottom() < bottom) {
      for (size_t g = 0; g < m_model.Groups().size(); ++g)
        if (m_model.Groups()[g].id == items[size_t(i)].groupId) ++visible[int(g)];
    }
  }
  int best = -1, most = 0;
  // The map runs in group order and only a larger count replaces the best, so a tie goes to the
  // upper group. With no cell wholly in view the result is empty.
  for (const auto& [g, n] : visible)
    if (n > most) best = g, most = n;
  return best < 0 ? QString() : ac::ClipListModel::CategoryOf(m_model.Groups()[size_t(best)].header);
}

void CListCtrlClipArt::SaveBookmarkClipArtList() const {
  if (m_bUsedInBook) return;
  const QString base = GetDataPath(1);
  if (base.isEmpty() || !QDir().mkpath(base)) return;
  ClipDataList records = m_model.BookmarkRecords();
  CXML xml(base + u'/' + LoadFormatString(446), 0);
  SaveClipArtList(xml, &records);
}

void CListCtrlClipArt::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), Qt::white);
  if (m_model.Items().empty() && m_model.Groups().empty()) {
    // An empty list shows a picture only when offline. It is centred at 253 x 80, or drawn at
    // about half size in the corner when the view is too small for that.
    if (!InternetConnected()) {
      const int x = viewport()->width() / 2 - 126, y = viewport()->height() / 2 - 40;
      const QRect r = (x < 0 || y < 0) ? QRect(0, 0, 126, 40) : QRect(x, y, 253, 80);
      p.drawImage(r, ac::art::Bitmap(430));
    }
    return;
  }
  const int dy = verticalScrollBar()->value();
  // From here on everything is drawn in content coordinates, the same ones m_cells and m_groupTops
  // use.
  p.translate(0, -dy);
  const QRect visible = viewport()->rect().translated(0, dy);
  QFont bold = font();
  bold.setBold(true);
  for (size_t g = 0; g < m_model.Groups().size(); ++g) {
    const QRect header(0, m_groupTops[g], viewport()->width(), kHeaderHeight);
    if (!header.intersects(visible)) continue;
    p.setFont(bold);
    p.setPen(QColor(40, 90, 60));
    p.drawText(header.adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, m_model.Groups()[g].header);
    p.setPen(QColor(200, 220, 205));
    p.drawLine(header.left() + 4, header.bottom(), header.right() - 4, header.bottom());
  }
  p.setFont(font());
  const QImage starOn = ac::art::Image(QStringLiteral("IDR_PNG_BOOKMARK_ON"));
  const QImage starOff = ac::art::Image(QStringLiteral("IDR_PNG_BOOKMARK_OFF"));
  for (int i = 0; i < int(m_model.Items().size()); ++i) {
    const QRect cell = m_cells[size_t(i)];
    if (!cell.intersects(visible)) continue;
    const ac::ClipListItem& item = m_model.Items()[size_t(i)];
    const QRect box(cell.left() + (cell.width() - ac::kClipThumbSize.width()) / 2, cell.top() + 6,
                    ac::kClipThumbSize.width(), ac::kClipThumbSize.height());
    p.fillRect(box, kCellBackground);
    const QImage& thumb = Thumbnail(i);
    if (!thumb.isNull()) p.drawImage(box.topLeft(), thumb);
    if (item.checked) {
      p.setPen(QPen(QColor(60, 160, 100), 3));
      p.drawRect(box.adjusted(1, 1, -1, -1));
    }
    // The tick box and, in the catalogue list, the star.
    const QRect tick(box.right() - 16, box.top() + 2, 14, 14);
    p.setPen(QColor(120, 120, 120));
    p.fillRect(tick, Qt::white);
    p.drawRect(tick);
    if (item.checked) p.drawImage(tick.adjusted(2, 0, 0, 0), ac::art::Image(QStringLiteral("IDR_PNG_CHECK")));
    // Same condition as the star click in mousePressEvent, so a star that is not drawn cannot be
    // clicked.
    if (!m_bUsedInBook && item.thumbState == 2)
      p.drawImage(QRect(box.left() + 2, box.top() + 2, 16, 16), (item.type & ac::kClipBookmarked) ? starOn : starOff);
    // No caption: the file name means nothing to the user; the group header
    // names the category and hovering shows the stamp large.
  }
}

void CListCtrlClipArt::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  Relayout();
}

void CListCtrlClipArt::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int index = HitTestThumbnail(event->position().toPoint());
  if (index < 0) {
    AC_LOG("no hit items");
    return;
  }
  const QPoint c = event->position().toPoint() + QPoint(0, verticalScrollBar()->value());
  const ac::ClipListItem& item = m_model.Items()[size_t(index)];
  const QRect cell = ItemRect(index);
  // Starts at the same corner as the thumbnail box in paintEvent; the two must be changed
  // together.
  const QRect star(cell.left() + (cell.width() - ac::kClipThumbSize.width()) / 2, cell.top() + 6, kStarBox, kStarBox);
  if (!m_bUsedInBook && item.thumbState == 2 && star.contains(c)) {
    const bool ok = (item.type & ac::kClipBookmarked) ? m_model.ReleaseBookmarkItem(index) : m_model.AddBookmarkItem(index);
    if (ok) SaveBookmarkClipArtList();
    // Bookmarking can add, remove or shift items, so the cells are recomputed and item is not read
    // again.
    Relayout();
    emit ticksChanged();
    return;
  }
  m_model.Click(index, event->modifiers() & Qt::ShiftModifier);
  viewport()->update();
  emit ticksChanged();
}

void CListCtrlClipArt::scrollContentsBy(int, int) {
  viewport()->update();
  if (m_bCategorySync) {
    const QString name = VisibleCategory();
    if (!name.isEmpty()) emit categoryVisible(name);
  }
}

// ---- hover preview and bookmark menu -------------------------------------------------------

void CListCtrlClipArt::ShowClipInfo(int index, QPoint at) {
  if (index < 0 || index >= int(m_model.Items().size())) return;
  if (!m_pInfo) {
    m_pInfo = new CClipInfoDlg(this);
    m_pInfo->resize(CClipInfoDlg::kSize, CClipInfoDlg::kSize);
    m_pInfo->CreateSkinImage();
  }
  m_pInfo->SetFileItem(m_model.Items()[size_t(index)].localPath, QString());
  m_pInfo->move(mapToGlobal(at));
  m_pInfo->show();
  m_pInfo->repaint();
  setFocus();
}

void CListCtrlClipArt::HideClipInfo() {
  // Returning early also keeps the list from grabbing focus when no preview was open.
  if (!m_pInfo || !m_pInfo->isVisible()) return;
  m_pInfo->SetFileItem(QString(), QString());
  m_pInfo->hide();
  setFocus();
}

void CListCtrlClipArt::mouseMoveEvent(QMouseEvent* event) {
  QAbstractScrollArea::mouseMoveEvent(event);
  const QPoint p = event->position().toPoint();
  const int index = HitTestThumbnail(p);
  // Moves within one thumbnail stop here, so the preview is set up once per item.
  if (index == m_nHover) return;
  m_nHover = index;
  viewport()->update();
  if (index < 0) {
    HideClipInfo();
    return;
  }
  QPoint at;
  if (m_pPreviewAnchor) {
    const QRect box = m_pPreviewAnchor->geometry();
    // geometry() is relative to the parent, or already global without one. A box at (10, 50) sized
    // 150 x 400 puts the preview's corner at (14, 254).
    const QPoint corner = m_pPreviewAnchor->parentWidget()
                              ? m_pPreviewAnchor->parentWidget()->mapToGlobal(QPoint(box.left() + 4, box.bottom() + 1 - 196))
                              : QPoint(box.left() + 4, box.bottom() + 1 - 196);
    at = mapFromGlobal(corner);
  } else {
    const QRect cell = ItemRect(index).translated(0, -verticalScrollBar()->value());
    at = viewport()->mapTo(this, QPoint(cell.right() + 1, cell.top()));
  }
  ShowClipInfo(index, at);
}

void CListCtrlClipArt::leaveEvent(QEvent* event) {
  QAbstractScrollArea::leaveEvent(event);
  // The mouse on the preview over a thumbnail: the preview hides itself.
  if (HitTestThumbnail(viewport()->mapFromGlobal(QCursor::pos())) >= 0) return;
  if (m_nHover >= 0) {
    m_nHover = -1;
    viewport()->update();
  }
  HideClipInfo();
}

std::optional<CListCtrlClipArt::BookmarkMenu> CListCtrlClipArt::BookmarkMenuAt(const QPoint& viewportPoint) {
  // Forgetting the hovered item lets the next mouse move bring its preview back after the menu.
  m_nHover = -1;
  m_nContext = -1;
  if (m_bUsedInBook || !viewport()->rect().contains(viewportPoint)) return std::nullopt;
  const int index = HitTestThumbnail(viewportPoint);
  if (index < 0) return std::nullopt;
  m_nContext = index;
  const bool marked = m_model.IsBookmarked(index);
  return BookmarkMenu{!marked, marked};
}

// Uses up the remembered item, so a second command without a new menu does nothing. The index and
// mark are checked again because the model may have changed while the menu was open.
void CListCtrlClipArt::OnBookmarkCommand(bool add) {
  const int index = m_nContext;
  m_nContext = -1;
  if (index < 0 || index >= int(m_model.Items().size())) return;
  const bool marked = m_model.IsBookmarked(index);
  bool changed = false;
  if (add && !marked) changed = m_model.AddBookmarkItem(index);
  else if (!add && marked) changed = m_model.ReleaseBookmarkItem(index);
  if (changed) SaveBookmarkClipArtList();
  Relayout();
  emit ticksChanged();
}

void CListCtrlClipArt::contextMenuEvent(QContextMenuEvent* event) {
  // The viewport's menu event, in viewport coordinates.
  const std::optional<BookmarkMenu> menu = BookmarkMenuAt(event->pos());
  if (!menu) return;
  // Hidden before exec, which blocks here until the menu closes.
  HideClipInfo();
  QMenu popup(this);
  QAction* add = popup.addAction(LoadFormatString(61741));
  QAction* remove = popup.addAction(LoadFormatString(61742));
  add->setEnabled(menu->canAdd);
  remove->setEnabled(menu->canRemove);
  QAction* chosen = popup.exec(event->globalPos());
  if (chosen == add) OnBookmarkCommand(true);
  else if (chosen == remove) OnBookmarkCommand(false);
  else m_nContext = -1;
}
