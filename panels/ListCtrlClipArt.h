#pragma once
// The clip-art picker's thumbnail list: a grid of 102 x 120 cells under one
// header per group, over ac::ClipListModel. A click ticks a cell (Shift ticks
// the range from the last plain tick); the star in a cell's corner bookmarks
// it (catalogue list only). Thumbnails come from four workers (one in the
// used-in-this-book list) and fill in as they arrive. A category can be shown
// and scrolling kept inside it; while none is, the list reports the category
// that fills most of the view.
#include "panels/ClipListModel.h"
#include "panels/ClipThumbWorkers.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointer>
#include <optional>
#include <map>
#include <vector>

class CClipInfoDlg;

class CListCtrlClipArt : public QAbstractScrollArea {
  Q_OBJECT
public:
  explicit CListCtrlClipArt(bool usedInBook, QWidget* parent = nullptr);
  ~CListCtrlClipArt() override;

  ac::ClipListModel& Model() { return m_model; }
  const ac::ClipListModel& Model() const { return m_model; }

  // Fills the list (the catalogue list: bookmarks and categories; the other:
  // the stamps used in this book) and starts the thumbnail workers.
  void FillCatalogue(const ClipArtFolderList& catalogue, const XmlFileList& bookmarks, const QString& clipFolder,
                     const QString& baseUrl);
  void FillRecently(const XmlFileList& recent, const QString& clipFolder, const QString& baseUrl);
  void InitPhotoList();
  void RemoveAll();
  void ClearCheckedItems();
  int TickCount() const { return m_model.TickCount(); }
  int ThumbnailCount() const;
  const QImage& Thumbnail(int index) const;

  // Scrolls to the category's group (the last group when none matches).
  void ScrollToCategory(const QString& name, bool sync);
  // Keeps scrolling inside the category's group; an empty name releases it.
  void SetCategoryScrollRange(const QString& name);
  bool m_bCategorySync = true;
  // The category of the group that fills most of the view.
  QString VisibleCategory() const;

  // Geometry (content coordinates): the cell of an item and the item at a point.
  QRect ItemRect(int index) const;
  int HitTestThumbnail(const QPoint& viewportPoint) const;
  // Saves the bookmark group to the bookmark file.
  void SaveBookmarkClipArtList() const;

  // The hover preview: shown over the lower part of this box when there is
  // one (the picker's category list), else beside the hovered item.
  void SetPreviewAnchor(QWidget* categoryBox) { m_pPreviewAnchor = categoryBox; }
  int HoveredItem() const { return m_nHover; }
  CClipInfoDlg* Preview() const { return m_pInfo; }
  // The bookmark menu of the catalogue list at a viewport point: its two
  // items (add, remove) with their states; false beside every thumbnail.
  struct BookmarkMenu {
    bool canAdd = false;
    bool canRemove = false;
  };
  std::optional<BookmarkMenu> BookmarkMenuAt(const QPoint& viewportPoint);
  // The bookmark menu's commands on the item the menu was opened on.
  void OnBookmarkCommand(bool add);

signals:
  void ticksChanged();
  void categoryVisible(const QString& name);
  void thumbnailsDone();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

private:
  struct Row {
    int group;  // index in the model's groups
    int top;
  };
  void Relayout();
  int Columns() const;
  void UpdateScrollRange();

  bool m_bUsedInBook;
  ac::ClipListModel m_model;
  ac::ClipThumbWorkers m_workers;
  // Thumbnails by local file: bookmark copies and repeats share theirs, and
  // items may move while the workers run.
  std::map<QString, QImage> m_thumbs;
  std::vector<QString> m_jobPaths;
  std::vector<QRect> m_cells;        // per item, content coordinates
  std::vector<int> m_groupTops;      // per group, header top
  int m_nContentHeight = 0;
  int m_nRangeTop = 0, m_nRangeBottom = 0;
  // Hover preview and the bookmark menu.
  void ShowClipInfo(int index, QPoint at);
  void HideClipInfo();
  int m_nHover = -1;
  int m_nContext = -1;
  CClipInfoDlg* m_pInfo = nullptr;
  QPointer<QWidget> m_pPreviewAnchor;
};
