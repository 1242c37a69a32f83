#pragma once
// CStampListCtrl: the stamp strip of the stamp panel: 53 x 53 cells drawn by
// the list, several may be selected, and a drag with the left button carries
// the selected stamps onto the editor's page, where they are placed.
#include "editor/EditCommands.h"
#include "ui/skin/SkinListCtrl.h"

#include <QImage>
#include <QPoint>

#include <vector>

struct _ST_XML_FILE;
class QLabel;

class CStampListCtrl : public CxSkinListCtrl {
  Q_OBJECT
public:
  explicit CStampListCtrl(QWidget* parent = nullptr);
  ~CStampListCtrl() override;

  void SetEditCommands(ac::IEditCommands* editor) { m_pEditor = editor; }
  // Appends a stamp (its entry stays owned by the catalogue or the used list).
  void InsertStamp(int position, const _ST_XML_FILE* file);
  // The cell picture of an item (an empty framed cell until it is built).
  void SetStampImage(int index, const QImage& image);
  // Takes a stamp out of the strip (its picture could not be had).
  void RemoveStamp(int index);
  void ReplaceStyle(bool sideColumn);
  const _ST_XML_FILE* FileAt(int index) const;
  bool IsDragging() const { return m_bDragging; }
  // The cell as drawn (selection colours and frame).
  QImage CellImage(int index) const;

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void EndDrag();
  void Drop(QPoint global);
  void RefreshIcons();

  ac::IEditCommands* m_pEditor = nullptr;
  std::vector<QImage> m_thumbs;
  bool m_bDragging = false;
  QPoint m_pressPos;
  bool m_bPressedOnItem = false;
  QLabel* m_pDragImage = nullptr;
};
