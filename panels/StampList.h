#pragma once
// CStampListCtrl: the stamp strip of the stamp panel: 53 x 53 cells drawn by
// the list, several may be selected, and a drag with the left button carries
// the selected stamps whose pictures have arrived onto the editor's page,
// where they are placed. The drag
// holds the mouse and the keyboard (a ghost of the cell follows the pointer);
// it ends at the release wherever that is, and Esc or the program losing the
// focus cancels it.
#include "editor/StampCommands.h"
#include "ui/skin/GhostWindow.h"
#include "ui/skin/SkinListCtrl.h"

#include <QImage>
#include <QPoint>

#include <vector>

struct ST_XML_FILE;

class CStampListCtrl : public CxSkinListCtrl {
  Q_OBJECT
public:
  explicit CStampListCtrl(QWidget* parent = nullptr);
  ~CStampListCtrl() override;

  void SetEditCommands(ac::IStampCommands* editor) { m_pEditor = editor; }
  // Appends a stamp (its entry stays owned by the catalogue or the used list).
  void InsertStamp(int position, const ST_XML_FILE* file);
  // The cell picture of an item (an empty framed cell until it is built).
  void SetStampImage(int index, const QImage& image);
  // Takes a stamp out of the strip (its picture could not be had).
  void RemoveStamp(int index);
  void ReplaceStyle(bool sideColumn);
  const ST_XML_FILE* FileAt(int index) const;
  // Whether the stamp's picture has arrived (only then it can be dragged).
  bool HasPicture(int index) const;
  bool IsDragging() const { return m_bDragging; }
  const ac::GhostWindow& DragGhost() const { return m_Ghost; }
  // The cell as drawn (selection colours and frame).
  QImage CellImage(int index) const;

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

private:
  void StartDrag(QPoint global);
  void EndDrag();
  void Drop(QPoint global);
  void RefreshIcons();

  ac::IStampCommands* m_pEditor = nullptr;
  std::vector<QImage> m_thumbs;
  bool m_bDragging = false;
  QPoint m_pressPos;
  bool m_bPressedOnItem = false;
  ac::GhostWindow m_Ghost;
};
