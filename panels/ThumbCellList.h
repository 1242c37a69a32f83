#pragma once
// The 55 x 55 cell list the mask and background lists share: cells filled by
// state (hover, clicked, others) and framed, each cell's picture built by the
// shared thumbnail engine from an immutable job and set here, on the GUI
// thread, when its result arrives. A new fill stops the previous run first;
// nothing is ever terminated.
#include "panels/ThumbCells.h"
#include "ui/skin/SkinListCtrl.h"

#include <QImage>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CThumbCellList : public CxSkinListCtrl {
  Q_OBJECT
public:
  // Builds one cell on a worker; stop is set when the run must end.
  using CellBuilder = std::function<std::optional<ac::ThumbResult>(const ac::ThumbJob&, const std::atomic<bool>& stop,
                                                                   QString* error)>;
  CThumbCellList(QWidget* parent, CellBuilder builder);
  ~CThumbCellList() override;

  // Side column (1): rows scrolling vertically; bottom row (0): columns scrolling horizontally.
  int ReplaceStyle(int sideColumn);
  // Starts building the pictures of the current items unless a run is going.
  void InitPhotoList();
  // Stops the run and waits for its workers (at most one picture each).
  void EndThread();
  bool IsBuilding() const { return m_bBuilding; }
  // Deletes every item (the run is stopped first).
  void RemoveAllCells();

  int HoverItem() const { return m_nHover; }
  int ClickedItem() const { return m_nClicked; }
  // The built picture of item index (null when not built).
  QImage CellImage(int index) const;
  // The cell the point lies in, or -1.
  int HitTestThumb(QPoint pt) const;

signals:
  void ThreadDone();                  // every job of the run was delivered
  void CellClicked(int index);

protected:
  // One cell per job, in order (the jobs are handed to the engine as they are).
  void SetJobs(std::vector<ac::ThumbJob> jobs);
  virtual void OnCellFailed(int index, const QString& error);
  virtual void OnHover(int index, QPoint cellCorner);
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

  int m_nClicked = -1;

private:
  void SetHover(int index);

  // Read by the builders of a run; set when the run must end (a transfer stops at once).
  std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
  std::unique_ptr<ac::CThumbnailEngine> m_engine;
  std::vector<ac::ThumbJob> m_jobs;
  int m_nHover = -1;
  bool m_bBuilding = false;
};
