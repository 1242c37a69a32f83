#pragma once
// CTemplateListCtrl: the layout panel's strip of layout thumbnails. The panel
// hands it the rendered layouts; the strip draws each scaled to fit the
// panel's height (bottom row) or width (side column), frames the selected
// one with a dashed line and reports a click on an item.
#include "ui/skin/SkinListCtrl.h"

#include <QImage>
#include <QSize>

#include <vector>

namespace ac {
// The cell of a picture of pictureSize in a client area (less 20 pixels at
// the bottom, or at the right in the side column), proportions kept.
QSize TemplateCellSize(QSize pictureSize, QSize client, bool sideColumn);
}  // namespace ac

class CTemplateListCtrl : public CxSkinListCtrl {
  Q_OBJECT
public:
  explicit CTemplateListCtrl(QWidget* parent);
  ~CTemplateListCtrl() override;

  // The panel's pictures (one per item, by the item's image index).
  int SetThumbnails(int pictureWidth, int pictureHeight, std::vector<QImage> pictures);
  int ReplaceStyle(int sideColumn);
  QSize CellSize() const { return m_cell; }
  bool HasPictures() const { return m_bHasPictures; }
  const QImage* Picture(int index) const;

signals:
  // WM_USER_SELECTED_ITEM_CHANGED to the layout panel: the clicked item.
  void TemplateClicked(int index);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  std::vector<QImage> m_pictures;
  bool m_bHasPictures = false;
  QSize m_picture{32, 32};
  QSize m_cell{32, 32};
  bool m_bSide = false;
};
