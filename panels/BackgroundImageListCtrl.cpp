/*
 * Turns one catalogue group into thumbnail cells and ties clicks and failures to records by the
 * index of the cell. SetBGFileInfo builds a job for each background, keeps the matching records in
 * m_items and hands the jobs to the base class. A failure comes in through OnCellFailed, which
 * hides the cell and counts it, and paintEvent then writes the notice in the room the shown cells
 * leave. The list must be emptied before it takes another group.
 */
#include "panels/BackgroundImageListCtrl.h"

#include "platform/Log.h"
#include "services/catalog/Catalog.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr int kTextThumbnailsMissing = 64405;
}

CBackgroundImageListCtrl::CBackgroundImageListCtrl(QWidget* parent)
    : CThumbCellList(parent, [](const ac::ThumbJob& job, const std::atomic<bool>& stop, QString* error) {
        return ac::BuildBackgroundCell(job, stop, error);
      }) {
  setObjectName(QStringLiteral("CBackgroundImageListCtrl"));
  connect(this, &CThumbCellList::CellClicked, this, [this](int index) {
    if (const ST_XML_BG_ITEM* item = ItemAt(index)) emit BackgroundChosen(item);
  });
}

// EndThread runs while this class's override of OnCellFailed still exists; inside the base
// destructor virtual calls would no longer reach it.
CBackgroundImageListCtrl::~CBackgroundImageListCtrl() { EndThread(); }

void CBackgroundImageListCtrl::SetBGFileInfo(const ST_XML_BG_GROUP* group) {
  if (!group) {
    AC_LOG("pData is NULL");
    return;
  }
  if (group->items.empty()) {
    AC_LOG("No Background Data");
    return;
  }
  if (count() > 0) {
    AC_LOG("%d Background Setted", count());
    return;
  }
  // Failures of the earlier group are forgotten after the checks above, so a refused call leaves
  // the count and the tip as they were.
  m_nFailed = 0;
  setToolTip(QString());
  const QString folder = m_strFolder.isEmpty() ? GetDataPath(8) : m_strFolder;
  if (!m_bOnline || m_strBaseURL.isEmpty()) AC_LOG("Online : %d / URL : %s)", int(m_bOnline), m_strBaseURL);
  m_items.clear();
  std::vector<ac::ThumbJob> jobs;
  // m_items and jobs grow in step, so cell, job and record share one index. The records are
  // borrowed, so the group must outlive their use here.
  for (ac::BackgroundJob& b : ac::BackgroundJobs(*group, folder, m_strBaseURL, m_bOnline)) {
    m_items.push_back(b.item);
    jobs.push_back(std::move(b.job));
  }
  SetJobs(std::move(jobs));
}

const ST_XML_BG_ITEM* CBackgroundImageListCtrl::ItemAt(int index) const {
  return index >= 0 && std::size_t(index) < m_items.size() && !isRowHidden(index) ? m_items[std::size_t(index)]
                                                                                  : nullptr;
}

int CBackgroundImageListCtrl::ShownCount() const {
  int n = 0;
  for (int i = 0; i < count(); ++i) n += isRowHidden(i) ? 0 : 1;
  return n;
}

void CBackgroundImageListCtrl::OnCellFailed(int index, const QString& error) {
  AC_LOG("CreateThumbImage Failed : %s", error);
  // The engine's indices stay the items' indices: the cell is hidden, not removed.
  setRowHidden(index, true);
  ++m_nFailed;
  setToolTip(FailureNotice());
  viewport()->update();
}

QString CBackgroundImageListCtrl::FailureNotice() const {
  return m_nFailed > 0 ? LoadFormatString(kTextThumbnailsMissing, m_nFailed) : QString();
}

void CBackgroundImageListCtrl::paintEvent(QPaintEvent* event) {
  CThumbCellList::paintEvent(event);
  if (m_nFailed == 0) return;
  // The notice stands in the room after the shown cells: beside them in the
  // bottom row, below them in the side column.
  QRect room = viewport()->rect();
  const bool rows = flow() == QListView::LeftToRight;
  for (int i = 0; i < count(); ++i) {
    if (isRowHidden(i)) continue;
    const QRect cell = visualRect(indexFromItem(item(i)));
    // Example: a lowest cell ending at y 120 moves the top of the room to 126, and the adjust
    // below moves it to 128.
    if (rows) room.setTop(std::max(room.top(), cell.bottom() + 6));
    else room.setLeft(std::max(room.left(), cell.right() + 6));
  }
  room.adjust(6, 2, -6, -2);
  if (room.width() < 60 || room.height() < 20) return;
  QPainter p(viewport());
  QFont font = p.font();
  font.setPixelSize(12);
  p.setFont(font);
  p.setPen(QColor(160, 40, 40));
  p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, FailureNotice());
}
