#pragma once
// CBackgroundImageListCtrl: the background panel's 55 x 55 cells of the
// design backgrounds of one catalogue group. Each thumbnail comes from the
// background folder ("thum_<name>"), fetched from the service when missing
// ("<base>/bgimage/thum_<name>" for WarpMode 4, else "s_<name>"); a
// background whose thumbnail can be neither found nor fetched leaves the
// list, and the strip says so in the room after the cells (and in its tip):
// the customer is told that backgrounds are missing, never left with a
// blank strip. A click hands the panel the background's catalogue record.
#include "panels/ThumbCellList.h"
#include "services/xml/AlbumData.h"

class CBackgroundImageListCtrl : public CThumbCellList {
  Q_OBJECT
public:
  explicit CBackgroundImageListCtrl(QWidget* parent);
  ~CBackgroundImageListCtrl() override;

  // The picture address of the default parameters (URL_Image) and whether the computer is online.
  QString m_strBaseURL;
  bool m_bOnline = true;
  // The per-user background folder (GetDataPath(8) when empty).
  QString m_strFolder;

  // Fills the list with the group's backgrounds; a list that holds items keeps them.
  void SetBGFileInfo(const ST_XML_BG_GROUP* group);
  const ST_XML_BG_ITEM* ItemAt(int index) const;
  // The items still shown; those whose thumbnail could not be had.
  int ShownCount() const;
  int FailedCount() const { return m_nFailed; }
  // What the strip tells about the backgrounds it cannot show (empty when none).
  QString FailureNotice() const;

signals:
  // WM_USER_SET_BG to the background panel (the record stays the panel's).
  void BackgroundChosen(const ST_XML_BG_ITEM* item);

protected:
  void OnCellFailed(int index, const QString& error) override;
  void paintEvent(QPaintEvent* event) override;

private:
  std::vector<const ST_XML_BG_ITEM*> m_items;
  int m_nFailed = 0;
};
