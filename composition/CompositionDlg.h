#pragma once
// The composition window: runs the composition worker and shows its
// progress, the pages just composed and the remaining time, and asks before
// cancelling. The worker reports through queued calls only, so a window that
// is hidden or minimised never holds the order up; previews wait in a queue
// behind a mutex until the window takes them over into its preview pane.
// The page turns play while the files go up; once the order is registered
// the window ends at once, whatever turns are still to come.
#include "order/CompositionWorker.h"
#include "platform/EndSignals.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <deque>
#include <memory>
#include <mutex>

class CPreviewAnimation;
class CxSkinButton;
class QLabel;
class QMovie;
class QProgressBar;
class QTimer;

// The preview pane: each composed unit drawn as an open book, its page
// turned onto the unit after it (the cover opening onto the first spread,
// the last spread closed under the back cover), or, for a repeat order, each
// composed picture fitted into the pane. The turns play from a timer, one
// after the other, as the units arrive. Before the first one arrives it
// shows the notice to check every page and the loading animation.
class CCompositionPreview : public QWidget {
  Q_OBJECT
public:
  explicit CCompositionPreview(QWidget* parent = nullptr);
  ~CCompositionPreview() override;
  // The loading picture (an animated GIF's bytes, as art::FileBytes reads
  // them: never by a name, which a pipe could hold), played over the notice.
  void SetLoadingMovie(const QByteArray& gif);
  // The cover's spine and the cover's width without it, in print pixels
  // (no spine: 0); a repeat order shows each picture alone.
  void SetBook(int spineWidth, int coverWidth, bool repeatOrder);
  // Queues a composed picture; the pane takes it up once the turn playing has ended.
  void ShowPreview(int kind, const QImage& image);
  // Takes up the queue as far as it goes at once: the turn playing jumps to
  // its end, and the rest shows without turning (a hidden window).
  void Flush();
  // Ends the turn playing and drops what waits: the window is ending.
  void Stop();
  // The kind of the picture shown last (0 before any).
  int ShownKind() const { return m_kind; }
  bool IsLoading() const { return m_kind == 0; }
  size_t QueuedPreviews() const { return m_queue.size(); }
  // A page turn or the cover's opening is playing.
  bool IsPlaying() const { return m_anim != nullptr; }
  // The loading animation while it plays (null once a page shows).
  const QMovie* LoadingMovie() const { return m_pLoading; }

signals:
  // A frame of a turn or of the cover's opening was shown: the kind of the
  // unit it starts on, the step, and the last step.
  void frameShown(int kind, int step, int lastStep);
  // Every picture that came has been shown as far as it can be (the rest
  // waits for the unit after it).
  void caughtUp();

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  // One step of the queue: true when a new picture of the pane was made.
  // With animate a turn starts playing instead of showing its end at once.
  bool TakeNext(bool animate);
  // Takes up the queue until a turn plays or nothing more can be shown.
  void Pump();
  // The turn's next frame, when its time has come.
  void OnFrameTimer();
  void ShowFrame();
  void StopLoadingPicture();
  void DrawNotice(QPainter& p);

  QMovie* m_pLoading = nullptr;
  std::deque<std::pair<int, QImage>> m_queue;
  QImage m_cover;          // the cover once its entry left the queue: closes the book after the last unit
  bool m_bCoverShown = false;
  QImage m_screen;         // the pane as last drawn with a preview
  int m_kind = 0;
  int m_nSpine = 0;
  int m_nCoverWidth = 0;
  bool m_bRepeat = false;
  std::unique_ptr<CPreviewAnimation> m_anim;  // the turn playing
  int m_animKind = 0;
  QTimer* m_pFrameTimer = nullptr;
  QElapsedTimer m_frameClock;  // since the frame shown
  int m_frameDue = 0;          // how long that frame was meant to stay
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
  CxSkinButton* CancelButton() const { return m_pCancel; }
  // The status line as shown (cut with an ellipsis where it is too long).
  QLabel* StatusLabel() const { return m_pStatus; }
  // The time left, named as such and always whole ("残り予定時間：…").
  QLabel* RemainLabel() const { return m_pRemain; }
  size_t PendingPreviews() const;

public slots:
  void OnBnClickedCancel();
  void reject() override;  // Esc and closing ask like the cancel button

protected:
  void showEvent(QShowEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void OnProgress(const ac::CompositionProgress& p);
  void OnPreviewQueued();
  // The status line (step and percentage, cut to the label's room) and the time left beside it.
  void ShowStatus();
  void OnFinished(const ac::CompositionResult& r);

  ac::CompositionJob m_job;
  std::unique_ptr<ac::CompositionWorker> m_pWorker;
  // A desktop's end cancels the worker unasked (its uploads cut, nothing
  // registered) and waits a moment for it; declared after the worker, so
  // that it goes first.
  std::unique_ptr<ac::StopForDesktopEnd> m_pDesktopEndStop;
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
  QString m_strStatus;  // the step and its percentage
  QString m_strRemain;  // the time left, once estimated
  QLabel* m_pNote = nullptr;
  CxSkinButton* m_pCancel = nullptr;
  int m_nTimer = 0;
  bool m_bAsking = false;
  bool m_bEnded = false;
};
