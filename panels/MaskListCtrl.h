#pragma once
// CFrameMaskListCtrl: the mask sub-panel's list of the masks of one group as
// 55 x 55 cells, their pictures built from the mask pack by the shared
// thumbnail engine; a larger preview in the item preview popup while the
// mouse rests on a cell; a click tells the sub-panel which mask was chosen.
#include "panels/ThumbCellList.h"

class CClipInfoDlg;

class CFrameMaskListCtrl : public CThumbCellList {
  Q_OBJECT
public:
  explicit CFrameMaskListCtrl(QWidget* parent);
  ~CFrameMaskListCtrl() override;

  // Fills the list with the group's masks; a list that holds items keeps them.
  void SetMaskFileInfo(const ST_XML_MASK_GROUP* group);
  void RemoveAll();
  const ac::MaskItem* ItemAt(int index) const;
  CClipInfoDlg* Popup() const { return m_pPopup; }

signals:
  // WM_USER_SET_MASK to the sub-panel.
  void MaskChosen(const ac::MaskItem& item);

protected:
  void OnHover(int index, QPoint cellCorner) override;

private:
  std::vector<ac::MaskItem> m_items;
  CClipInfoDlg* m_pPopup = nullptr;
};
