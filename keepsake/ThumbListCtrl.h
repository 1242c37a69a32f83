#pragma once
// The page thumbnail list of the page panel: one item per page with a
// thumbnail, drawn by the editor's page drawing, with the page labels under
// it. Selecting an item opens its page in the editor; dragging a spread moves
// it, with Ctrl held at the release it is duplicated. A ghost picture of the
// thumbnail follows the pointer while dragging. The list holds no album
// data: each item carries its page, and the pictures are the editor view's.
#include "panels/PageThumbList.h"
#include "ui/skin/GhostWindow.h"
#include "ui/skin/SkinListCtrl.h"

#include <QImage>
#include <QPointer>

#include <vector>

class CCartItem;

namespace ac {
class EditSession;
}  // namespace ac

class CThumbListCtrl : public CxSkinListCtrl, public ac::IPageThumbList {
public:
  // editor: the editor window whose session the list follows (the list
  // lets go of it when that window goes).
  CThumbListCtrl(QWidget* editor, ac::EditSession& session, QWidget* parent = nullptr);
  ~CThumbListCtrl() override;

  // Thumbnail size; items are the thumbnail plus 20 pixels for the labels.
  void InitThumbList(int width, int height) override;
  // Follows the editor's pages and thumbnails: the items are made again when
  // the pages changed, else only their pictures are renewed (the list keeps
  // its scroll position).
  void Refresh();
  int FindItemByPage(const CCartItem* page) const;
  CCartItem* GetItemPage(int index) const;
  int GetItemPageType(int index) const;
  int SelectPageItem(const CCartItem* page);
  QRect GetThumbRect(int index) const;
  // The items whose cells are in view now, top to bottom (the items laid out first).
  std::vector<int> ItemsInView();
  int DropTarget() const { return m_nOldTarget; }
  // An object dragged from the editor: the item under the global point, marked
  // as drop target (-1 none); the end of that drag clears the mark.
  int DragOverFromEditor(QPoint global);
  void EndDragFromEditor();
  bool IsDragging() const { return m_bDragging; }
  const ac::GhostWindow& Ghost() const { return m_Ghost; }

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  friend class ThumbDelegate;
  void EndDrag();
  int ItemAt(QPoint pos) const;
  // A drag's pointer at y (viewport) above or below the list scrolls it by as much.
  void ScrollTowards(int y);

  // The editor's session while its window lives (null after).
  ac::EditSession* Session() const { return m_pEditor ? m_pSession : nullptr; }
  QPointer<QWidget> m_pEditor;
  ac::EditSession* m_pSession;
  int m_nThumbWidth = 160;
  int m_nThumbHeight = 80;
  bool m_bDragging = false;
  bool m_bPressed = false;
  QPoint m_ptPress;
  int m_nOldTarget = -1;
  int m_nDragItem = -1;
  CCartItem* m_pDragPage = nullptr;
  bool m_bRefreshing = false;
  ac::GhostWindow m_Ghost;
};
