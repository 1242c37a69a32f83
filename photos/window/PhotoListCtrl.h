#pragma once
// The thumbnail list of the photo selection panel: the photos of a local
// folder or the service's photos, thumbnails from the shared engine (visible
// items first), a count badge on photos the album uses already, a large
// popup while the pointer rests on an item, and the chosen photos handed to
// the editor when they are dropped on the page or double-clicked
// (ac::PlaceSelectedPhotos through ac::IPhotoPlacer).
#include "photos/PhotoPlacing.h"
#include "ui/skin/SkinScrollbar.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QLabel;

namespace ac {
class CFolderLister;
class CThumbnailEngine;
class IDownloadQueue;
}  // namespace ac

class CPhotoListCtrl : public QAbstractScrollArea, public ISkinScrollTarget {
  Q_OBJECT
public:
  // The mime type of a drag out of the list (the dragged rows, as text).
  static constexpr const char* kMimeType = "application/x-albumcraft-photo-rows";

  explicit CPhotoListCtrl(QWidget* parent = nullptr);
  ~CPhotoListCtrl() override;

  // The editor the photos go to, and what placing needs.
  void SetPlacer(ac::IPhotoPlacer* placer) { m_pPlacer = placer; }
  void SetDestFolder(const QString& folder) { m_strDestFolder = folder; }
  void SetOnline(bool online) { m_bOnline = online; }
  void SetCopyLimits(const IPhotoCopyLimits* limits) { m_pCopyLimits = limits; }
  using DownloadFactory = std::function<std::unique_ptr<ac::IDownloadQueue>(QWidget* parent)>;
  void SetDownloadFactory(DownloadFactory factory) { m_downloadFactory = std::move(factory); }

  // 1: rows of 73 x 73 cells (panels in the side column); 0: columns of 83 x 53.
  int ReplaceStyle(int vertical);
  bool Vertical() const { return m_bVertical; }

  // Lists a folder (not again when it is shown already).
  void SetLocalFileInfo(const QString& folder);
  bool IsListing() const;
  // The service's free materials. 0 for no list.
  int SetServerImageInfo(const DownloadDataList* records, const QString& baseUrl, const QString& thumbFolder);
  // The panel's own items (shared-album photos), then InitPhotoList.
  void InsertPhotoItem(const CPhotoItem& item, int index);
  void InitPhotoList(int mode);
  void Refresh(int sortMode);
  void RemoveAll();
  void TerminateChangeIconThread();
  // The album's use of a photo changed.
  void SetUseCount(int index, int count);
  void RedrawItem(int index);

  int GetItemCount() const { return int(m_items.size()); }
  const CPhotoItem* GetItem(int index) const;
  QImage Thumbnail(int index) const;
  bool IsSelected(int index) const;
  void SetSelected(int index, bool selected);
  int ServerMode() const { return m_nMode; }
  QString Folder() const { return m_strFolder; }
  QRect CellRect(int index) const;  // viewport coordinates
  int ItemAt(QPoint viewportPoint) const;

  // The skinned scroll bar beside the list (under it, or right of it in rows),
  // a sibling in the parent: the parent leaves 13 pixels free for it.
  CSkinScrollbar* SkinBar() const { return m_pBar.data(); }
  QWidget* ScrollWidget() override { return this; }
  bool IsNoScroll() const override { return false; }
  bool HasItems() const override { return GetItemCount() > 0; }
  int ScrollPos(bool horizontal) const override;
  int ScrollLimit(bool horizontal) const override;
  void SendScroll(bool horizontal, bool page, bool up) override;
  void ScrollBy(int dx, int dy) override;
  bool ContentExceeds(bool horizontal) const override;
  int OnUserOpenAlbumScroll() override { return 0; }  // every photo is listed already

  // Drop on the editor window at point, or (no point) a double-click.
  ac::PlaceOutcome AddPhoto(std::optional<QPoint> editorPoint);
  QLabel* Popup() const { return m_pPopup; }

signals:
  void listFilled();
  void thumbnailsFinished();
  // Photos whose thumbnail, copy or download failed (shown to the user).
  void photosFailed(const QStringList& names);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;
  bool event(QEvent* event) override;

private:
  void placeBar();
  void setItems(std::vector<CPhotoItem> items);
  void updateScrollBars();
  QSize spacing() const;
  int perLine() const;
  int scrollOffset() const;
  int firstVisible() const;
  void showPopup(int index);
  void hidePopup();
  void startDrag();

  std::vector<CPhotoItem> m_items;
  std::vector<QImage> m_thumbs;
  std::vector<char> m_selected;
  ac::CThumbnailEngine* m_engine;
  ac::CFolderLister* m_lister;
  QLabel* m_pPopup;
  QFont m_hFont;
  QString m_strFolder;
  QString m_strListing;
  int m_nHoverItem = -1;
  int m_nMode = 0;
  bool m_bVertical = true;
  bool m_bOnline = true;
  QPoint m_pressPoint{-1, -1};
  int m_nAnchor = -1;
  ac::IPhotoPlacer* m_pPlacer = nullptr;
  QString m_strDestFolder;
  const IPhotoCopyLimits* m_pCopyLimits = nullptr;
  DownloadFactory m_downloadFactory;
  QPointer<CSkinScrollbar> m_pBar;  // a sibling: the parent may delete it first
};
