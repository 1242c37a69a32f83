/*
 * Turns a mask group into thumbnail jobs for the base class and answers clicks and hovers with the
 * mask behind the cell. m_items and the jobs are built in the same order, so a cell's index also
 * finds its mask.
 */
#include "panels/MaskListCtrl.h"

#include "panels/ClipInfoDlg.h"
#include "platform/Log.h"
#include "services/catalog/Catalog.h"

CFrameMaskListCtrl::CFrameMaskListCtrl(QWidget* parent)
    : CThumbCellList(parent, [](const ac::ThumbJob& job, const std::atomic<bool>&, QString* error) {
        return ac::BuildMaskCell(job, error);
      }) {
  setObjectName(QStringLiteral("CFrameMaskListCtrl"));
  connect(this, &CThumbCellList::CellClicked, this, [this](int index) {
    if (const ac::MaskItem* item = ItemAt(index)) emit MaskChosen(*item);
  });
}

// The thread is ended while m_items and the base class still exist.
CFrameMaskListCtrl::~CFrameMaskListCtrl() { EndThread(); }

void CFrameMaskListCtrl::SetMaskFileInfo(const ST_XML_MASK_GROUP* group) {
  if (!group) {
    AC_LOG("pData is NULL");
    return;
  }
  if (group->masks.empty()) {
    AC_LOG("No Mask Data");
    return;
  }
  // To show another group, call RemoveAll first; otherwise the call is only logged.
  if (count() > 0) {
    AC_LOG("%d Mask Setted", count());
    return;
  }
  m_items = ac::MaskItems(*group);
  std::vector<ac::ThumbJob> jobs;
  for (const ac::MaskItem& item : m_items) jobs.push_back(ac::MaskJob(item));
  SetJobs(std::move(jobs));
}

void CFrameMaskListCtrl::RemoveAll() {
  RemoveAllCells();
  m_items.clear();
}

// The pointer leads into m_items, so it must not be kept past RemoveAll or a new fill.
const ac::MaskItem* CFrameMaskListCtrl::ItemAt(int index) const {
  return index >= 0 && std::size_t(index) < m_items.size() ? &m_items[std::size_t(index)] : nullptr;
}

void CFrameMaskListCtrl::OnHover(int index, QPoint cellCorner) {
  const ac::MaskItem* item = ItemAt(index);
  // An index without a mask means there is nothing to preview, so the popup is emptied and hidden.
  if (!item) {
    if (m_pPopup) {
      m_pPopup->SetFileItem(QString(), QString());
      m_pPopup->hide();
    }
    return;
  }
  if (!m_pPopup) {
    m_pPopup = new CClipInfoDlg(this);
    m_pPopup->resize(CClipInfoDlg::kSize, CClipInfoDlg::kSize);
    m_pPopup->CreateSkinImage();
  }
  m_pPopup->SetResourceItem(item->nResourceID, item->strType);
  m_pPopup->move(viewport()->mapToGlobal(cellCorner));
  m_pPopup->show();
  m_pPopup->update();
}
