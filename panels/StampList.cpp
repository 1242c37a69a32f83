#include "panels/StampList.h"

#include "editor/EditorState.h"
#include "panels/StampCore.h"
#include "platform/Log.h"
#include "services/core/StringTable.h"

#include <QApplication>
#include <QLabel>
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
  connect(this, &QListWidget::itemSelectionChanged, this, [this] { RefreshIcons(); });
  ReplaceStyle(false);
}

CStampListCtrl::~CStampListCtrl() { delete m_pDragImage; }

void CStampListCtrl::InsertStamp(int position, const _ST_XML_FILE* file) {
  auto* item = new QListWidgetItem(QString());
  item->setData(kFileRole, QVariant::fromValue<const void*>(file));
  item->setToolTip(LoadFormatString(512));
  insertItem(std::clamp(position, 0, count()), item);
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
  p.setPen(selected ? QColor(246, 115, 116) : QColor(225, 225, 225));
  p.drawRect(0, 0, ac::kStampCell - 1, ac::kStampCell - 1);
  return cell;
}

void CStampListCtrl::RefreshIcons() {
  for (int i = 0; i < count(); ++i) item(i)->setIcon(QIcon(QPixmap::fromImage(CellImage(i))));
}

void CStampListCtrl::ReplaceStyle(bool sideColumn) {
  setFlow(QListView::LeftToRight);
  setWrapping(sideColumn);
  setGridSize(sideColumn ? QSize(58, 58) : QSize(58, 53 + 5));
  SetSkinScrollBars(sideColumn ? kBarVertical : kBarHorizontal);
}

const _ST_XML_FILE* CStampListCtrl::FileAt(int index) const {
  const QListWidgetItem* it = item(index);
  return it ? static_cast<const _ST_XML_FILE*>(it->data(kFileRole).value<const void*>()) : nullptr;
}

void CStampListCtrl::mousePressEvent(QMouseEvent* event) {
  m_pressPos = event->position().toPoint();
  m_bPressedOnItem = itemAt(m_pressPos) != nullptr;
  CxSkinListCtrl::mousePressEvent(event);
}

void CStampListCtrl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (!m_bDragging) {
    if ((event->buttons() & Qt::LeftButton) && m_bPressedOnItem && !selectedItems().isEmpty() &&
        (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
      m_bDragging = true;
      grabMouse(Qt::SizeAllCursor);
      const int dragged = row(itemAt(m_pressPos));
      m_pDragImage = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
      m_pDragImage->setAttribute(Qt::WA_TransparentForMouseEvents);
      m_pDragImage->setPixmap(QPixmap::fromImage(CellImage(dragged)));
      m_pDragImage->move(event->globalPosition().toPoint() + QPoint(8, 8));
      m_pDragImage->show();
      return;
    }
    setCursor(itemAt(pos) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    CxSkinListCtrl::mouseMoveEvent(event);
    return;
  }
  if (!(event->buttons() & Qt::LeftButton)) {
    EndDrag();
    return;
  }
  const QPoint global = event->globalPosition().toPoint();
  if (m_pDragImage) m_pDragImage->move(global + QPoint(8, 8));
  bool onPage = false;
  if (m_pEditor) {
    if (const std::optional<QPoint> client = m_pEditor->EditorClientPoint(global)) {
      if (ac::EditorState* state = m_pEditor->State()) {
        const RECT& f = state->m_rtFrame;
        onPage = client->x() >= f.left && client->x() < f.right && client->y() >= f.top && client->y() < f.bottom;
      }
    }
  }
  grabMouse(onPage ? Qt::DragCopyCursor : Qt::ForbiddenCursor);
}

void CStampListCtrl::mouseReleaseEvent(QMouseEvent* event) {
  m_bPressedOnItem = false;
  if (!m_bDragging) {
    CxSkinListCtrl::mouseReleaseEvent(event);
    return;
  }
  EndDrag();
  Drop(event->globalPosition().toPoint());
}

void CStampListCtrl::EndDrag() {
  m_bDragging = false;
  releaseMouse();
  delete m_pDragImage;
  m_pDragImage = nullptr;
}

void CStampListCtrl::Drop(QPoint global) {
  if (!m_pEditor) return;
  const std::optional<QPoint> client = m_pEditor->EditorClientPoint(global);
  if (!client) return;
  std::vector<const _ST_XML_FILE*> files;
  std::vector<QListWidgetItem*> items;
  for (int i = 0; i < count(); ++i) {
    QListWidgetItem* it = item(i);
    if (it->isSelected() && FileAt(i)) {
      files.push_back(FileAt(i));
      items.push_back(it);
    }
  }
  if (!ac::DropStamps(*m_pEditor, *client, files) && !files.empty()) {
    // outside the page: nothing placed, the selection stays
    ac::EditorState* state = m_pEditor->State();
    if (!state) return;
    const RECT& f = state->m_rtFrame;
    if (client->x() < f.left || client->x() >= f.right || client->y() < f.top || client->y() >= f.bottom) return;
  }
  for (QListWidgetItem* it : items) it->setSelected(false);
  viewport()->update();
}
