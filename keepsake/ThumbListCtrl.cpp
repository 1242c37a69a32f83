// The page thumbnail list.
#include "keepsake/ThumbListCtrl.h"

#include "editor/EditCommandIds.h"
#include "editor/EditKeys.h"
#include "editor/EditMenu.h"
#include "editor/PageClipboard.h"
#include "editor/ThumbList.h"
#include "editor/EditSession.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

// Height of the label strip under the thumbnail. sizeHint reserves it and paint fills it, so both
// have to go on using this one value.
constexpr int kLabelHeight = 20;
// Item role holding the page as a bare pointer in a QVariant; the item does not own the page.
constexpr int kPageRole = Qt::UserRole + 1;

}  // namespace

// Draws an item: the thumbnail, its selection or drop-target frame, and the labels.
class ThumbDelegate : public QStyledItemDelegate {
public:
  explicit ThumbDelegate(CThumbListCtrl* list) : QStyledItemDelegate(list), m_list(list) {}
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    // Four pixels of margin on each side plus the label strip: the default 160 by 80 thumbnail
    // gives a cell of 168 by 108.
    return {m_list->m_nThumbWidth + 8, m_list->m_nThumbHeight + kLabelHeight + 8};
  }
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect thumb = ThumbRectIn(option.rect);
    const QImage image = index.data(Qt::DecorationRole).value<QImage>();
    p->save();
    if (!image.isNull())
      p->drawImage(thumb, image);
    else
      p->fillRect(thumb, Qt::white);
    const bool selected = option.state & QStyle::State_Selected;
    // One frame serves both marks. A row that is selected and also the drop target gets the
    // selection colour.
    if (selected || index.row() == m_list->m_nOldTarget) {
      p->setPen(QPen(selected ? QColor(254, 83, 101) : QColor(0, 0, 255), 1, Qt::DashLine));
      // A one pixel pen draws on the pixel past the right and bottom of the rectangle, so it is
      // shrunk by one to keep the frame on the thumbnail.
      p->drawRect(thumb.adjusted(0, 0, -1, -1));
    }
    QFont font(LoadFormatString(102));
    font.setPixelSize(12);
    font.setBold(true);
    p->setFont(font);
    p->setPen(option.palette.color(QPalette::Text));
    const int kind = m_list->GetItemPageType(index.row());
    const int coverType =
        m_list->Session() ? m_list->Session()->Editor().CoverType() : 0;
    const ac::ThumbLabel label = ac::ThumbLabelFor(kind, coverType, index.row());
    // QRect::bottom() is the last row inside the thumbnail, hence the added 1 for the first row
    // below it.
    const QRect band(thumb.left(), thumb.bottom() + 1, thumb.width(), kLabelHeight);
    const QRect left(band.left(), band.top(), band.width() / 2, band.height());
    // The right half takes the rest of the width, so an odd width loses no pixel: 161 splits into
    // 80 and 81.
    const QRect right(left.right() + 1, band.top(), band.width() - left.width(), band.height());
    if (!label.centre.isEmpty()) p->drawText(band, Qt::AlignCenter | Qt::TextSingleLine, label.centre);
    // Labels not centred in their halves are pushed towards the middle, the left one right-aligned
    // and the right one left-aligned, so that they meet there.
    const Qt::Alignment leftAlign = label.centredInHalves ? Qt::AlignHCenter : Qt::AlignRight;
    const Qt::Alignment rightAlign = label.centredInHalves ? Qt::AlignHCenter : Qt::AlignLeft;
    if (!label.left.isEmpty()) p->drawText(left, leftAlign | Qt::AlignVCenter | Qt::TextSingleLine, label.left);
    if (!label.right.isEmpty()) p->drawText(right, rightAlign | Qt::AlignVCenter | Qt::TextSingleLine, label.right);
    p->restore();
  }
  // The one place that puts the thumbnail into its cell. GetThumbRect uses it too, so that the
  // drag's ghost starts from the rectangle that was painted.
  QRect ThumbRectIn(const QRect& cell) const {
    return QRect(cell.left() + 4, cell.top() + 4, m_list->m_nThumbWidth, m_list->m_nThumbHeight);
  }

private:
  CThumbListCtrl* m_list;
};

CThumbListCtrl::CThumbListCtrl(QWidget* editor, ac::EditSession& session, QWidget* parent)
    : CxSkinListCtrl(parent), m_pEditor(editor), m_pSession(&session) {
  setItemDelegate(new ThumbDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setDragEnabled(false);
  setUniformItemSizes(true);
  setMouseTracking(true);
  // Also emitted when Refresh or SelectPageItem moves the row; m_bRefreshing keeps those changes
  // from being sent back to the session as a choice of the customer.
  connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
    if (m_bRefreshing || !m_pEditor) return;
    EndDrag();
    if (CCartItem* page = GetItemPage(row)) m_pSession->SelectPage(page);
  });
}

CThumbListCtrl::~CThumbListCtrl() = default;

// The session gets the new size before Refresh, which takes its pictures from the session.
void CThumbListCtrl::InitThumbList(int width, int height) {
  m_nThumbWidth = width;
  m_nThumbHeight = height;
  scheduleDelayedItemsLayout();  // the cells take the new size
  if (m_pEditor) m_pSession->SetThumbnailSize(QSize(width, height));  // and the pictures
  SetSkinScrollBars(kBarVertical);
  Refresh();
  show();
}

// Compares the items with the editor's pages row by row and rebuilds them at the first difference;
// two swapped pages are enough, though the count is the same. m_bRefreshing stays set throughout,
// since clear() and setCurrentRow() can both emit currentRowChanged.
void CThumbListCtrl::Refresh() {
  if (!m_pEditor) return;
  m_bRefreshing = true;
  const ac::EditorState& e = m_pSession->Editor();
  const auto& thumbs = m_pSession->Thumbnails();
  bool samePages = count() == e.ThumbCount();
  for (int i = 0; samePages && i < count(); ++i) samePages = GetItemPage(i) == e.PageAtThumb(i);
  if (!samePages) {
    clear();
    for (int i = 0; i < e.ThumbCount(); ++i) {
      auto* item = new QListWidgetItem(this);
      item->setData(kPageRole, QVariant::fromValue(static_cast<void*>(e.PageAtThumb(i))));
    }
  }
  // Bounded by both counts: with fewer pictures than items, the remaining items keep what they
  // have.
  for (int i = 0; i < count() && std::size_t(i) < thumbs.size(); ++i) {
    // Only a picture that changed is set (a set picture repaints its cell).
    const QImage& thumb = thumbs[std::size_t(i)];
    // cacheKey names the shared image data, so an unchanged picture is recognised without
    // comparing pixels.
    if (item(i)->data(Qt::DecorationRole).value<QImage>().cacheKey() != thumb.cacheKey())
      item(i)->setData(Qt::DecorationRole, thumb);
  }
  const int current = FindItemByPage(e.EditCartItem());
  // After a rebuild the row is set and scrolled to even if its number is the same, because clear()
  // dropped the selection. With the same pages and the same row nothing scrolls, and the
  // customer's scroll position stays.
  if (current >= 0 && (current != currentRow() || !samePages)) {
    setCurrentRow(current);
    SetScrollFromIndex(current, GetThumbRect(current));
  }
  m_bRefreshing = false;
  viewport()->update();
}

// Searches from the end, so the last row wins if a page stood twice. Null is turned away first:
// GetItemPage answers null for a stale item, which would otherwise match.
int CThumbListCtrl::FindItemByPage(const CCartItem* page) const {
  if (!page) return -1;
  for (int i = count() - 1; i >= 0; --i)
    if (GetItemPage(i) == page) return i;
  return -1;
}

CCartItem* CThumbListCtrl::GetItemPage(int index) const {
  if (index < 0 || index >= count()) return nullptr;
  auto* page = static_cast<CCartItem*>(item(index)->data(kPageRole).value<void*>());
  // An item left from pages the album no longer holds (emptied for another
  // album, not yet refreshed) is never read through.
  if (page && m_pEditor && m_pSession->Editor().IndexOf(page) < 0) return nullptr;
  return page;
}

// Gives 0 for a row without a page as well, so a caller cannot tell that case from a page whose
// type is 0.
int CThumbListCtrl::GetItemPageType(int index) const {
  const CCartItem* page = GetItemPage(index);
  return page ? page->m_PageType : 0;
}

// Moves the selection without opening the page in the editor, as the flag silences the row signal.
// Returns 1 when the page was found, 0 for null or a page not in the list. Unlike Refresh it
// scrolls even if the row was already current.
int CThumbListCtrl::SelectPageItem(const CCartItem* page) {
  if (!page) return 0;
  const int i = FindItemByPage(page);
  if (i < 0) return 0;
  m_bRefreshing = true;
  setCurrentRow(i);
  m_bRefreshing = false;
  SetScrollFromIndex(i, GetThumbRect(i));
  return 1;
}

QRect CThumbListCtrl::GetThumbRect(int index) const {
  if (index < 0 || index >= count()) return {};
  // The cast relies on the delegate set in the constructor; another kind of delegate must not be
  // installed. The result is in viewport coordinates and so changes with scrolling.
  return static_cast<ThumbDelegate*>(itemDelegate())->ThumbRectIn(visualItemRect(item(index)));
}

std::vector<int> CThumbListCtrl::ItemsInView() {
  executeDelayedItemsLayout();  // the cells where they will be drawn
  std::vector<int> shown;
  const QRect view = viewport()->rect();
  for (int i = 0; i < count(); ++i)
    if (visualItemRect(item(i)).intersects(view)) shown.push_back(i);
  return shown;
}

// Moves the bar by the overshoot: y of -12 takes 12 off its value, y of 415 in a viewport 400 high
// adds 15. Inside the viewport nothing moves, and setValue clamps at the ends.
void CThumbListCtrl::ScrollTowards(int y) {
  QScrollBar* bar = verticalScrollBar();
  if (!bar) return;
  if ((y < 0 && bar->value() > bar->minimum()) || (y > viewport()->height() && bar->value() < bar->maximum()))
    bar->setValue(bar->value() + (y < 0 ? y : y - viewport()->height()));
}

int CThumbListCtrl::ItemAt(QPoint pos) const {
  const QListWidgetItem* hit = itemAt(pos);
  return hit ? row(hit) : -1;
}

// Ends the list's own drag and clears the mark, whichever drag set it. The early return matters
// because each move without a button comes through here and would otherwise repaint. m_pDragPage
// and m_nDragItem are left alone: mouseReleaseEvent still reads them after this call.
void CThumbListCtrl::EndDrag() {
  if (!m_bDragging && m_nOldTarget < 0) return;
  m_bDragging = false;
  m_Ghost.Stop();
  m_nOldTarget = -1;
  if (QWidget::mouseGrabber() == viewport()) viewport()->releaseMouse();
  viewport()->update();
}

int CThumbListCtrl::DragOverFromEditor(QPoint global) {
  const QPoint pos = viewport()->mapFromGlobal(global);
  // Above or below the list (within its width): scroll toward the pointer.
  if (pos.x() >= 0 && pos.x() < viewport()->width()) ScrollTowards(pos.y());
  // Looked up after the scroll, so the row is the one now under the pointer. A point outside the
  // viewport gives no row.
  const int hit = viewport()->rect().contains(pos) ? ItemAt(pos) : -1;
  if (hit != m_nOldTarget) {
    m_nOldTarget = hit;
    viewport()->update();
  }
  return hit;
}

void CThumbListCtrl::EndDragFromEditor() {
  m_nOldTarget = -1;
  viewport()->update();
}

// The session's selection and tools are closed before the base class handles the press, because
// that may change the current row and so open another page through the connected signal.
void CThumbListCtrl::mousePressEvent(QMouseEvent* event) {
  if (m_pEditor) {
    // The selection goes, an open in-place text editor ending first, as a press in the editor would end it.
    m_pSession->ReleaseSelect();
    m_pSession->CloseObjectTools();
    m_pEditor->update();
  }
  m_bPressed = event->button() == Qt::LeftButton;
  m_ptPress = event->position().toPoint();
  m_nDragItem = ItemAt(m_ptPress);
  setCursor(m_nDragItem >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  CxSkinListCtrl::mousePressEvent(event);
}

// Moves are not passed to the base class, which would otherwise carry the selection along with the
// pointer.
void CThumbListCtrl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  // Without a left press that began here there is no drag; one still open, its release having gone
  // elsewhere, is ended now.
  if (!(event->buttons() & Qt::LeftButton) || !m_bPressed) {
    EndDrag();
    setCursor(ItemAt(pos) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    return;
  }
  if (!m_bDragging) {
    // Below the platform's drag distance the press still counts as a click.
    if ((pos - m_ptPress).manhattanLength() < QApplication::startDragDistance()) return;
    const int coverType = m_pEditor ? m_pSession->Editor().CoverType() : 0;
    if (!ac::CanStartPageDrag(m_nDragItem, GetItemPageType(m_nDragItem), coverType)) return;
    m_pDragPage = GetItemPage(m_nDragItem);
    const QRect thumb = GetThumbRect(m_nDragItem);
    QImage picture = item(m_nDragItem)->data(Qt::DecorationRole).value<QImage>();
    picture = picture.isNull() ? QImage(thumb.size(), QImage::Format_RGB32) : picture.scaled(thumb.size());
    // The second argument is where the press lies within the thumbnail, so the ghost stays held at
    // that point: a press at (50, 60) on a thumbnail at (4, 4) gives (46, 56).
    m_Ghost.Start(picture, m_ptPress - thumb.topLeft(), viewport()->mapToGlobal(pos));
    m_bDragging = true;
    // Keeps the moves coming past the list's edge, which scrolling needs; EndDrag releases the
    // mouse.
    viewport()->grabMouse();
  }
  m_Ghost.MoveTo(viewport()->mapToGlobal(pos));
  // Above or below the list: scroll toward the pointer.
  ScrollTowards(pos.y());
  const int target = ItemAt(pos);
  if (target != m_nOldTarget) {
    m_nOldTarget = target;
    viewport()->update();
  }
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  setCursor(target < 0 ? Qt::ForbiddenCursor : ctrl ? Qt::DragCopyCursor : Qt::SizeAllCursor);
}

void CThumbListCtrl::mouseReleaseEvent(QMouseEvent* event) {
  m_bPressed = false;
  if (!m_bDragging) return CxSkinListCtrl::mouseReleaseEvent(event);
  // The ghost, the mark and the grab go first, before the page command runs.
  EndDrag();
  const int hit = ItemAt(event->position().toPoint());
  if (hit < 0 || !m_pDragPage || !m_pEditor) return;
  // The corrected row can differ from the one hit, so the target's page is looked up again for the
  // block.
  const int target = ac::CorrectDropTarget(hit, [this](int i) -> const CCartItem* { return GetItemPage(i); });
  ac::PageMoveBlock block{m_nDragItem, target, m_pDragPage, GetItemPage(target)};
  m_pDragPage = nullptr;
  // Ctrl at the release decides: held, the page is duplicated.
  if (event->modifiers() & Qt::ControlModifier)
    m_pSession->Clipboard().OnUserCartitemCopy(&block);
  else
    m_pSession->Clipboard().OnUserPageMove(&block);
  Refresh();
}

void CThumbListCtrl::contextMenuEvent(QContextMenuEvent* event) {
  const int hit = ItemAt(event->pos());  // viewport coordinates
  if (hit < 0 || !m_pEditor) return;
  const int kind = GetItemPageType(hit);
  // The inside cover pages get a message in place of the menu.
  if (kind == PAGETYPE_INSIDE_FRONT || kind == PAGETYPE_INSIDE_BACK) {
    ac::ShowMessage(LoadFormatString(457, LoadFormatString(465)), ac::MB_OK | ac::MB_TOPMOST);
    return;
  }
  ac::PageClipboard& clip = m_pSession->Clipboard();
  ac::PageMenuState state;
  state.canPaste = clip.CanPasteObject();
  state.objectCopied = clip.CopiedObject() != nullptr;
  state.pageCopied = clip.CopiedPage() != nullptr;
  QMenu menu(this);
  for (const ac::MenuItem& entry : ac::BuildPageMenu(state)) {
    if (entry.id == ac::kCmdCopy) continue;  // objects are copied on the page
    if (entry.IsSeparator()) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(entry.text);
    action->setData(entry.id);
    action->setEnabled(entry.enabled);
  }
  // A dismissed menu returns null and runs nothing. The session receives the command's id alone,
  // not the row that was hit.
  if (QAction* chosen = menu.exec(event->globalPos())) m_pSession->OnEditCommand(chosen->data().toInt());
  Refresh();
}

void CThumbListCtrl::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const bool keypad = event->modifiers() & Qt::KeypadModifier;
  const int command = ac::AcceleratorCommand(event->key(), ctrl, shift, keypad);
  // Keys that are no command of this list, such as plain navigation, stay with the base class.
  if (!ac::IsThumbListCommand(command)) return CxSkinListCtrl::keyPressEvent(event);
  if (m_pEditor) m_pSession->OnEditCommand(command);
  Refresh();
  event->accept();
}
