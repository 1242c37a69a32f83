/*
 * Shows the stamps as framed cells and lets the user drag the selected ones onto the page. An item
 * holds a pointer to its catalogue entry, while its picture sits in m_thumbs at the same index;
 * icons are painted from both the picture and the selection, so a change of either redraws them. A
 * press records where a drag could begin, a move past the start distance begins it, and the
 * release ends it and drops. The other ways out go through EndDrag without a drop, which gives
 * back the mouse and the keyboard.
 */
#include "panels/StampList.h"

#include "panels/StampCore.h"
#include "platform/Log.h"
#include "services/core/StringTable.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kFileRole = Qt::UserRole + 1;
}

CStampListCtrl::CStampListCtrl(QWidget* parent) : CxSkinListCtrl(parent) {
  setViewMode(QListView::IconMode);
  setMovement(QListView::Static);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setIconSize(QSize(ac::kStampCell, ac::kStampCell));
  setDragEnabled(false);
  setMouseTracking(true);
  setStyleSheet(QStringLiteral("QListWidget { background: rgb(242,242,242); border: none; }"));
  // The selection colours are painted into the icons, so a new selection shows only after they are
  // redrawn.
  connect(this, &QListWidget::itemSelectionChanged, this, [this] { RefreshIcons(); });
  // The program losing the focus ends a drag without a drop.
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) EndDrag();
  });
  ReplaceStyle(false);
}

CStampListCtrl::~CStampListCtrl() = default;

void CStampListCtrl::InsertStamp(int position, const ST_XML_FILE* file) {
  auto* item = new QListWidgetItem(QString());
  // Only the pointer is stored, so the entry must outlive the item; FileAt casts it back to the
  // same type.
  item->setData(kFileRole, QVariant::fromValue<const void*>(file));
  item->setToolTip(LoadFormatString(512));
  insertItem(std::clamp(position, 0, count()), item);
  // A null image holds the place until the picture arrives. It goes in before the icon is drawn,
  // since CellImage looks it up by row.
  m_thumbs.insert(m_thumbs.begin() + std::clamp<qsizetype>(position, 0, qsizetype(m_thumbs.size())), QImage());
  item->setIcon(QIcon(QPixmap::fromImage(CellImage(row(item)))));
}

void CStampListCtrl::SetStampImage(int index, const QImage& image) {
  if (index < 0 || size_t(index) >= m_thumbs.size()) return;
  m_thumbs[size_t(index)] = image;
  if (QListWidgetItem* it = item(index)) it->setIcon(QIcon(QPixmap::fromImage(CellImage(index))));
}

void CStampListCtrl::RemoveStamp(int index) {
  if (index < 0 || index >= count()) return;
  // takeItem hands the item over to the caller, hence the delete. The image is erased at the same
  // index so that later rows keep their own pictures, and the icons are then redrawn from the
  // shifted list.
  delete takeItem(index);
  if (size_t(index) < m_thumbs.size()) m_thumbs.erase(m_thumbs.begin() + index);
  RefreshIcons();
}

QImage CStampListCtrl::CellImage(int index) const {
  QImage cell(ac::kStampCell, ac::kStampCell, QImage::Format_RGB32);
  const QListWidgetItem* it = item(index);
  const bool selected = it && it->isSelected();
  cell.fill(selected ? QColor(220, 238, 222) : QColor(247, 247, 239));
  QPainter p(&cell);
  if (index >= 0 && size_t(index) < m_thumbs.size() && !m_thumbs[size_t(index)].isNull())
    p.drawImage(0, 0, m_thumbs[size_t(index)]);
  // The frame is drawn last so that the picture cannot cover it. With a one-pixel pen drawRect
  // reaches one pixel past the given size, so 52 covers all 53 pixels. An opaque picture of full
  // size hides the fill, and selection then shows in the frame alone.
  p.setPen(selected ? QColor(246, 115, 116) : QColor(225, 225, 225));
  p.drawRect(0, 0, ac::kStampCell - 1, ac::kStampCell - 1);
  return cell;
}

void CStampListCtrl::RefreshIcons() {
  for (int i = 0; i < count(); ++i) item(i)->setIcon(QIcon(QPixmap::fromImage(CellImage(i))));
}

// In a side column the cells wrap into rows and scroll vertically; otherwise they form one row
// that scrolls sideways. Both grids are 58 x 58, a cell of 53 plus a gap of 5.
void CStampListCtrl::ReplaceStyle(bool sideColumn) {
  setFlow(QListView::LeftToRight);
  setWrapping(sideColumn);
  setGridSize(sideColumn ? QSize(58, 58) : QSize(58, 53 + 5));
  SetSkinScrollBars(sideColumn ? kBarVertical : kBarHorizontal);
}

bool CStampListCtrl::HasPicture(int index) const {
  return index >= 0 && size_t(index) < m_thumbs.size() && !m_thumbs[size_t(index)].isNull();
}

const ST_XML_FILE* CStampListCtrl::FileAt(int index) const {
  const QListWidgetItem* it = item(index);
  return it ? static_cast<const ST_XML_FILE*>(it->data(kFileRole).value<const void*>()) : nullptr;
}

void CStampListCtrl::mousePressEvent(QMouseEvent* event) {
  m_pressPos = event->position().toPoint();
  m_bPressedOnItem = itemAt(m_pressPos) != nullptr;
  CxSkinListCtrl::mousePressEvent(event);
}

void CStampListCtrl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (!m_bDragging) {
    // Only a stamp whose picture has arrived is dragged: before that its file
    // may still be on its way, and a drop would place nothing.
    const QListWidgetItem* pressed = m_bPressedOnItem ? itemAt(m_pressPos) : nullptr;
    // This tests the pressed stamp alone; other selected stamps without a picture are left out
    // later, in Drop.
    if ((event->buttons() & Qt::LeftButton) && pressed && HasPicture(row(pressed)) && !selectedItems().isEmpty() &&
        (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
      StartDrag(event->globalPosition().toPoint());
      return;
    }
    setCursor(itemAt(pos) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    CxSkinListCtrl::mouseMoveEvent(event);
    return;
  }
  // The button is already up although no release was seen here, so the drag ends without a drop.
  if (!(event->buttons() & Qt::LeftButton)) {
    EndDrag();
    return;
  }
  const QPoint global = event->globalPosition().toPoint();
  m_Ghost.MoveTo(global);
  bool onPage = false;
  if (m_pEditor) {
    if (const std::optional<QPoint> client = m_pEditor->EditorClientPoint(global)) {
      if (m_pEditor->IsEditor()) {
        const RECT f = m_pEditor->PageFrame();
        // These are the same bounds as in DropStamps, with right and bottom excluded, so the copy
        // cursor appears just where a drop is taken. Change both together.
        onPage = client->x() >= f.left && client->x() < f.right && client->y() >= f.top && client->y() < f.bottom;
      }
    }
  }
  // Grabbing again with another cursor is what changes the pointer while the mouse is held.
  viewport()->grabMouse(onPage ? Qt::DragCopyCursor : Qt::ForbiddenCursor);
}

void CStampListCtrl::mouseReleaseEvent(QMouseEvent* event) {
  m_bPressedOnItem = false;
  if (!m_bDragging) {
    CxSkinListCtrl::mouseReleaseEvent(event);
    return;
  }
  // The release of any button ends the drag, but only the left one drops. The grabs are given back
  // before the editor is called.
  EndDrag();
  if (event->button() == Qt::LeftButton) Drop(event->globalPosition().toPoint());
}

void CStampListCtrl::keyPressEvent(QKeyEvent* event) {
  if (m_bDragging) {
    // The keyboard is held while dragging: Esc drops nothing, other keys do nothing.
    if (event->key() == Qt::Key_Escape) EndDrag();
    event->accept();
    return;
  }
  CxSkinListCtrl::keyPressEvent(event);
}

bool CStampListCtrl::event(QEvent* event) {
  // Another window taking the focus ends a drag without a drop.
  if (m_bDragging && (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::FocusOut)) EndDrag();
  return CxSkinListCtrl::event(event);
}

// The mouse goes to the viewport, where the list's mouse handlers see it:
// the list itself would pass a held mouse's events on to its parent.
void CStampListCtrl::StartDrag(QPoint global) {
  m_bDragging = true;
  m_bPressedOnItem = false;
  const QListWidgetItem* dragged = itemAt(m_pressPos);
  const QRect cell = dragged ? visualItemRect(dragged) : QRect(m_pressPos, QSize(1, 1));
  QImage picture(ac::kStampCell, ac::kStampCell, QImage::Format_RGB32);
  picture.fill(Qt::white);
  const int index = dragged ? row(dragged) : -1;
  if (index >= 0 && size_t(index) < m_thumbs.size() && !m_thumbs[size_t(index)].isNull()) {
    QPainter p(&picture);
    p.drawImage(0, 0, m_thumbs[size_t(index)]);
  }
  // The offset keeps the ghost under the pointer as it was gripped: a press at (70, 20) in a cell
  // starting at (58, 0) gives (12, 20).
  m_Ghost.Start(picture, m_pressPos - cell.topLeft(), global);
  viewport()->grabMouse(Qt::SizeAllCursor);
  grabKeyboard();
}

void CStampListCtrl::EndDrag() {
  if (!m_bDragging) return;
  // Cleared before the grabs are released, so that a focus event raised by that finds no drag and
  // does not come back in here.
  m_bDragging = false;
  m_Ghost.Stop();
  if (QWidget::mouseGrabber() == viewport()) viewport()->releaseMouse();
  if (QWidget::keyboardGrabber() == this) releaseKeyboard();
}

void CStampListCtrl::Drop(QPoint global) {
  if (!m_pEditor) return;
  const std::optional<QPoint> client = m_pEditor->EditorClientPoint(global);
  if (!client) return;
  std::vector<const ST_XML_FILE*> files;
  std::vector<QListWidgetItem*> items;
  for (int i = 0; i < count(); ++i) {
    QListWidgetItem* it = item(i);
    if (it->isSelected() && FileAt(i) && HasPicture(i)) {
      files.push_back(FileAt(i));
      items.push_back(it);
    }
  }
  // Zero has two meanings: the point missed the page, or the editor placed none of the files on
  // it. The tests are repeated to tell them apart; a miss keeps the selection, while a drop on the
  // page clears it.
  if (!ac::DropStamps(*m_pEditor, *client, files) && !files.empty()) {
    // outside the page: nothing placed, the selection stays
    if (!m_pEditor->IsEditor()) return;
    const RECT f = m_pEditor->PageFrame();
    if (client->x() < f.left || client->x() >= f.right || client->y() < f.top || client->y() >= f.bottom) return;
  }
  for (QListWidgetItem* it : items) it->setSelected(false);
  viewport()->update();
}
