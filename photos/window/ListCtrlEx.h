#pragma once
// The picker's owner-drawn thumbnail list: the photos of a local folder, the
// service's free materials, or the member's shared albums (as folders, then
// one album's photos after an up entry). Ticks, Shift runs and the marquee
// follow ac::CThumbList; thumbnails come from the shared thumbnail engine,
// visible items first; every tick change is reported through itemReported.
#include "photos/ThumbList.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <functional>
#include <vector>

class QRubberBand;

namespace ac {
class CFolderLister;
class CThumbnailEngine;
}  // namespace ac

class CListCtrlEx : public QAbstractScrollArea {
  Q_OBJECT
public:
  explicit CListCtrlEx(ac::ThumbListKind kind = ac::ThumbListKind::Local, QWidget* parent = nullptr);
  ~CListCtrlEx() override;

  const ac::CThumbList& List() const { return m_list; }
  int GetItemCount() const { return m_list.Count(); }
  const CPhotoItem* GetItem(int index) const;
  bool IsTicked(int index) const { return m_list.IsTicked(index); }
  QImage Thumbnail(int index) const;
  bool ServerMode() const { return m_list.ServerMode(); }

  // 0 name up, 1 name down, 2 date up (the initial mode), 3 date down.
  void SetSortMode(int mode) { m_sortMode = mode; }
  int SortMode() const { return m_sortMode; }
  // The server lists show the offline picture while offline and empty.
  void SetOnline(bool online);

  // Lists a local folder off the GUI thread; the thumbnails follow.
  void SetLocalFileInfo(const QString& folder);
  QString Folder() const { return m_folder; }
  bool IsListing() const;
  // The free materials (already read from the service's list).
  void SetServerImageInfo(const DownloadDataList& records, const QString& baseUrl, const QString& cacheFolder);
  // The member's shared albums as folders; 0 without albums.
  int SetMYAlbumFolderInfo(const AlbumDataList* albums, const QString& cacheRoot);
  // One shared album's photos after an up entry; 0 when it is not there.
  int OpenAlbumFolder(const QString& albumName);
  QString OpenAlbumName() const { return m_openAlbum; }

  // Stops the thumbnails, re-sorts by the sort mode and builds them again.
  void Refresh();
  void SelectAll();
  void DeselectAll();
  // Stops the workers, drops the items; with notify the dialog hears of it.
  void RemoveAll(bool notify);
  void TerminateChangeIconThread();
  bool ThumbnailsRunning() const;
  // Ticks the photos of the given paths (the dialog's strip holds them).
  void TickPaths(const std::vector<QString>& paths);
  // How many photo objects of the album use an item's photo (a ticked one's
  // title is red when it is not 0).
  void SetUseCount(int index, int count);

  void EnsureVisibleByName(const QString& name);
  void ScrollToItem(int index);

  // Mouse gestures as the list handles them (also used by tests).
  void ClickItem(int index, bool shift);
  void ToggleItems(const std::vector<int>& indices);
  void DoubleClickItem(int index);

  // Replaces the retouching call (tests); returns 1 when the photo was rewritten.
  using Retoucher = std::function<int(QWidget* parent, const QString& path, const QString& name)>;
  void SetRetoucher(Retoucher retoucher) { m_retoucher = std::move(retoucher); }

signals:
  // A tick changed (index, its item), or with -1 the list was emptied.
  void itemReported(int index);
  void listCleared();
  // A plain click ticked a local photo: the preview pane shows it.
  void previewRequested(const QString& path, const QString& name, bool isJpeg);
  // A local listing, a shared-album change or the thumbnails finished.
  void listFilled();
  void thumbnailsFinished();
  // The shared-album list switched between albums (empty name) and one album.
  void albumOpened(const QString& albumName);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void setItems(std::vector<CPhotoItem> items);
  void InitPhotoList();
  void updateScrollBars();
  int columns() const;
  int firstVisible() const;
  QPoint toContents(QPoint viewportPoint) const;
  QImage cellPicture(int index) const;
  QImage folderCover(int index) const;
  void report(const std::vector<int>& indices);
  void onListed(const QString& folder, const std::vector<CPhotoItem>& items);
  void onThumbnail(int index, const QImage& image, QSize pictureSize);
  void onThumbnailFailed(int index, const QString& error);

  ac::CThumbList m_list;
  ac::CThumbnailEngine* m_engine;
  ac::CFolderLister* m_lister;
  std::vector<QImage> m_thumbs;
  std::vector<QImage> m_covers;
  QFont m_labelFont;
  int m_sortMode = 2;
  bool m_online = true;
  QString m_folder;
  const AlbumDataList* m_albums = nullptr;
  QString m_albumCacheRoot;
  QString m_openAlbum;
  QRubberBand* m_rubber = nullptr;
  QPoint m_pressPoint{-1, -1};  // contents coordinates of a press outside any cell
  bool m_marquee = false;
  Retoucher m_retoucher;
};
