#pragma once
// The composition window: runs the composition worker and shows its
// progress, the pages just composed and the remaining time, and asks before
// cancelling. The worker reports through queued calls only, so a window that
// is hidden or minimised never holds the order up; previews wait in a queue
// behind a mutex until the window paints the newest one.
#include "order/CompositionWorker.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <deque>
#include <memory>
#include <mutex>

class CxSkinButton;
class QLabel;
class QMovie;
class QProgressBar;

// The preview pane: the newest composed unit scaled into the pane, or the
// loading animation until the first one arrives.
class CCompositionPreview : public QWidget {
  Q_OBJECT
public:
  explicit CCompositionPreview(QWidget* parent = nullptr);
  // The loading picture (an animated GIF); without one a still text stands in.
  void SetLoadingMovie(const QString& path);
  void ShowPreview(int kind, const QImage& image);
  int ShownKind() const { return m_kind; }
  bool IsLoading() const { return m_kind == 0; }
  // The loading animation while it plays (null once a page shows).
  const QMovie* LoadingMovie() const { return m_pLoading; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QMovie* m_pLoading = nullptr;
  QImage m_image;
  QImage m_cover;  // the cover stays beside the pages once shown
  int m_kind = 0;
};

class CCompositionDlg : public QDialog {
  Q_OBJECT
public:
  explicit CCompositionDlg(ac::CompositionJob job, QWidget* parent = nullptr);
  ~CCompositionDlg() override;

  // The worker's result once the window has ended.
  const ac::CompositionResult& Result() const { return m_result; }
  CCompositionPreview* PreviewPane() const { return m_pPreview; }
  QProgressBar* ProgressBar() const { return m_pProgress; }
  QString StatusText() const;
  QString RemainingText() const;
  CxSkinButton* CancelButton() const { return m_pCancel; }
  size_t PendingPreviews() const;

public slots:
  void OnBnClickedCancel();
  void reject() override;  // Esc and closing ask like the cancel button

protected:
  void showEvent(QShowEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

private:
  void OnProgress(const ac::CompositionProgress& p);
  void OnPreviewQueued();
  void OnFinished(const ac::CompositionResult& r);

  ac::CompositionJob m_job;
  std::unique_ptr<ac::CompositionWorker> m_pWorker;
  ac::CompositionResult m_result;
  ac::CompositionProgress m_progress;
  ac::RemainingTime m_remaining;
  QElapsedTimer m_clock;
  mutable std::mutex m_previewMutex;
  std::deque<std::pair<int, QImage>> m_lstPreview;
  CCompositionPreview* m_pPreview = nullptr;
  QProgressBar* m_pProgress = nullptr;
  QLabel* m_pStatus = nullptr;
  QLabel* m_pRemain = nullptr;
  QLabel* m_pNote = nullptr;
  CxSkinButton* m_pCancel = nullptr;
  int m_nTimer = 0;
  bool m_bAsking = false;
  bool m_bEnded = false;
};
