#pragma once
// COpenAlbumListCtrl: the thumbnail column of the model-album gallery. One
// item per album entry, drawn as a 125 x 80 cell (state colour, frame,
// thumbnail, bookmark mark). The shared thumbnail engine downloads each
// album's thumbnail into the Theme cache and scales it on its workers; the
// list only ever changes on the GUI thread, and a stop waits for the workers
// (never terminates them). Clicks select an album or toggle its bookmark;
// scrolling past the end asks for the next result page.
#include "services/catalog/Catalog.h"
#include "ui/skin/SkinListCtrl.h"

#include <QImage>
#include <QRect>
#include <memory>
#include <vector>

namespace ac {
class CThumbnailEngine;

inline constexpr QSize kAlbumCell{125, 80};
inline constexpr QPoint kAlbumCellOffset{5, 5};
// Cell colours: fill and frame of a hovered, selected or other cell.
struct AlbumCellColours {
  QRgb fill;
  QRgb frame;
};
AlbumCellColours AlbumCellColour(bool hovered, bool selected);
// The bookmark mark's click area inside an item's rectangle (widened by 10 px).
QRect BookmarkHitArea(const QRect& itemRect);
// The thumbnail rectangle inside a cell for a page of that proportion.
QRect AlbumThumbRect(int pageWidth, int pageHeight);
}  // namespace ac

class COpenAlbumListCtrl : public CxSkinListCtrl {
  Q_OBJECT
public:
  explicit COpenAlbumListCtrl(QWidget* parent = nullptr, int workers = 1);
  ~COpenAlbumListCtrl() override;

  // Appends the entries not listed yet (by album id), each with the bookmark flag.
  void SetOpenAlbumFileInfo(ST_XML_OPENALBUM_LIST* data, int bookmarked);
  // Fits the thumbnail rectangle to the page proportions and starts over empty.
  int SetIcon(int pageWidth, int pageHeight);
  // Starts building the thumbnails of the items that have none.
  void InitPhotoList();
  // Stops the workers (waits for them; at most one cancelled download each).
  void EndThread();
  bool ThreadRunning() const;
  // Removes every item and resets hover and selection.
  void RemoveAll();

  ST_XML_OPENALBUM_DATA* Entry(int row) const;
  bool HasThumb(int row) const;
  int HoverIndex() const { return m_nHover; }
  int SelectedIndex() const { return m_nSelected; }
  QRect CellRect(int row) const;
  // The Theme cache folder (tests: another folder).
  void SetCacheFolder(const QString& folder) { m_strCache = folder; }

  int OnUserOpenAlbumScroll() override;

signals:
  void AlbumClicked(ST_XML_OPENALBUM_DATA* entry);   // WM_USER+121
  void BookmarkToggled(ST_XML_OPENALBUM_DATA* entry);  // WM_USER+123
  void NextPage();                                    // WM_USER+125
  void ThreadDone();                                  // WM_USER+122

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

private:
  friend class COpenAlbumCellDelegate;
  int HitTest(const QPoint& pos) const;
  int RowOfEntry(const ST_XML_OPENALBUM_DATA* entry) const;
  void RemoveEntryItem(const ST_XML_OPENALBUM_DATA* entry);

  std::unique_ptr<ac::CThumbnailEngine> m_pEngine;
  std::vector<ST_XML_OPENALBUM_DATA*> m_jobEntries;  // the run's entries by job index
  QRect m_rtThumb{0, 0, 125, 80};
  QString m_strCache;
  int m_nHover = -1;
  int m_nSelected = 0;
};
