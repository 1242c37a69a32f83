/*
 * Runs a composition worker behind a dialog and turns its reports into a progress bar, a preview
 * and a closing result. The constructor builds the widgets and the worker, and the first show
 * starts the worker and a one-second timer for the remaining time. Reports are queued to the
 * window's thread; preview images travel apart in a list guarded by a mutex. The window can end
 * through the worker's report or through the cancel question, and m_bAsking and m_bEnded keep
 * these two paths from closing it twice.
 */
#include "order/window/CompositionDlg.h"

#include "order/OrderTexts.h"
#include "platform/Art.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "ui/skin/SkinButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QProgressBar>
#include <QTimerEvent>
#include <QVBoxLayout>

using namespace ac;

CCompositionPreview::CCompositionPreview(QWidget* parent) : QWidget(parent) {
  setMinimumSize(320, 200);
  // Qt no longer clears the background with this set, so paintEvent must fill the whole pane
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CCompositionPreview::SetLoadingMovie(const QString& path) {
  delete m_pLoading;
  m_pLoading = new QMovie(path, QByteArray(), this);
  // An unreadable picture leaves the pointer null, which makes paintEvent draw the text instead.
  if (!m_pLoading->isValid()) {
    delete m_pLoading;
    m_pLoading = nullptr;
    return;
  }
  connect(m_pLoading, &QMovie::frameChanged, this, [this] { update(); });
  // Started frozen: the placeholder's painting thaws it.
  m_pLoading->start();
  m_pLoading->setPaused(true);
}

// Kind 6 is the cover and is kept for later pages. Kind must not be 0, since paintEvent takes 0 to
// mean that nothing has arrived yet.
void CCompositionPreview::ShowPreview(int kind, const QImage& image) {
  if (kind == 6) m_cover = image;
  m_image = image;
  m_kind = kind;
  // Gone once a page shows; never brought back.
  delete m_pLoading;
  m_pLoading = nullptr;
  update();
}

void CCompositionPreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(240, 240, 240));
  if (m_kind == 0) {
    if (m_pLoading) {
      // Only the first paint finds the movie paused; from then on each new frame asks for the next
      // paint.
      if (m_pLoading->state() == QMovie::Paused) m_pLoading->setPaused(false);
      const QPixmap frame = m_pLoading->currentPixmap();
      p.drawPixmap((width() - frame.width()) / 2, height() / 3, frame);
    } else {
      QFont f = font();
      f.setBold(true);
      f.setPixelSize(16);
      p.setFont(f);
      p.setPen(QColor(96, 96, 96));
      p.drawText(rect(), Qt::AlignCenter, QStringLiteral("LOADING..."));
    }
    return;
  }
  // The cover (once composed) in the upper part, the newest page below it.
  QRect area = rect().adjusted(10, 10, -10, -10);
  // In a 320 by 200 pane the area is 300 by 180. The cover gets the top 300 by 60, and the page
  // what remains below a gap, 300 by 111. The cover as newest image takes the whole area.
  if (!m_cover.isNull() && m_kind != 6) {
    const QRect top(area.left(), area.top(), area.width(), area.height() / 3);
    const QSize s = m_cover.size().scaled(top.size(), Qt::KeepAspectRatio);
    p.drawImage(QRect(QPoint(top.center().x() - s.width() / 2, top.top()), s), m_cover);
    area.setTop(top.bottom() + 10);
  }
  // Scaling keeps the proportions but also enlarges an image smaller than the area.
  const QSize s = m_image.size().scaled(area.size(), Qt::KeepAspectRatio);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRect(QPoint(area.center().x() - s.width() / 2, area.center().y() - s.height() / 2), s), m_image);
}

CCompositionDlg::CCompositionDlg(CompositionJob job, QWidget* parent) : QDialog(parent), m_job(std::move(job)) {
  setWindowTitle(LoadStringResource(287));
  resize(800, 600);
  auto* layout = new QVBoxLayout(this);
  m_pPreview = new CCompositionPreview(this);
  m_pPreview->SetLoadingMovie(ac::art::FilePath(QStringLiteral("LOADING")));
  layout->addWidget(m_pPreview, 1);
  auto* band = new QHBoxLayout;
  auto* lines = new QVBoxLayout;
  m_pProgress = new QProgressBar(this);
  m_pProgress->setTextVisible(false);
  m_pStatus = new QLabel(this);
  m_pRemain = new QLabel(this);
  m_pNote = new QLabel(LoadStringResource(382), this);
  m_pNote->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* status = new QHBoxLayout;
  status->addWidget(m_pStatus);
  status->addWidget(m_pRemain);
  status->addStretch(1);
  status->addWidget(m_pNote);
  lines->addWidget(m_pProgress);
  lines->addLayout(status);
  band->addLayout(lines, 1);
  m_pCancel = new CxSkinButton(this);
  m_pCancel->SetSkin(386, 385, 387, 384, 0, 1, 0);
  m_pCancel->setFixedSize(189, 46);
  band->addWidget(m_pCancel);
  layout->addLayout(band);
  connect(m_pCancel, &QAbstractButton::clicked, this, &CCompositionDlg::OnBnClickedCancel);

  // Everything the worker reports comes back as a queued call; the worker
  // never waits for this window.
  CompositionCallbacks cb;
  // The report is captured by value because the call runs after the worker has moved on. Passing
  // this as the context object lets Qt drop pending calls once the window is gone.
  cb.progress = [this](const CompositionProgress& p) {
    QMetaObject::invokeMethod(this, [this, p] { OnProgress(p); }, Qt::QueuedConnection);
  };
  cb.preview = [this](int kind, const QImage& image) {
    {
      // The lock covers only the push, so the worker is never held up by a paint.
      std::lock_guard lock(m_previewMutex);
      m_lstPreview.emplace_back(kind, image);
    }
    QMetaObject::invokeMethod(this, [this] { OnPreviewQueued(); }, Qt::QueuedConnection);
  };
  cb.finished = [this](const CompositionResult& r) {
    QMetaObject::invokeMethod(this, [this, r] { OnFinished(r); }, Qt::QueuedConnection);
  };
  m_pWorker = std::make_unique<CompositionWorker>(m_job, std::move(cb));
}

CCompositionDlg::~CCompositionDlg() {
  // Must come first: the mutex and the preview list are declared after the worker and would be
  // destroyed before it, while its callback could still use them.
  m_pWorker.reset();  // cancels and waits; queued calls to this window are dropped with it
}

void CCompositionDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The clock doubles as the "already started" mark, so hiding and showing the window again does
  // not start the worker twice.
  if (!m_clock.isValid()) {
    m_clock.start();
    m_pStatus->setText(LoadStringResource(286));
    m_pWorker->Start();
    m_nTimer = startTimer(1000);
  }
}

void CCompositionDlg::OnProgress(const CompositionProgress& p) {
  m_progress = p;
  const int total = int(p.compTotal + p.sendTotal);
  // A range of 0 to 0 would turn the bar into Qt's busy indicator, hence at least 1. With 10 units
  // composed of 10 and 3 files sent of 12, the bar stands at 13 of 22.
  m_pProgress->setRange(0, std::max(1, total));
  m_pProgress->setValue(std::min(int(p.compDone + p.sendDone), total));
  const QString step = LoadStringResource(p.stepKind == 1 ? 383 : p.stepKind == 2 ? 289 : 286);
  // Step kind 3 moves the bar but leaves the previous text standing.
  if (p.stepKind != 3) m_pStatus->setText(QStringLiteral("%1 ( %2% )").arg(step).arg(ProgressPercent(p)));
}

// One call may empty the list for several reports; the calls queued for the others then find
// nothing and skip the paint.
void CCompositionDlg::OnPreviewQueued() {
  std::pair<int, QImage> newest;
  bool any = false;
  {
    std::lock_guard lock(m_previewMutex);
    while (!m_lstPreview.empty()) {  // only the newest is worth a paint
      newest = std::move(m_lstPreview.front());
      m_lstPreview.pop_front();
      any = true;
    }
  }
  if (any) m_pPreview->ShowPreview(newest.first, newest.second);
}

size_t CCompositionDlg::PendingPreviews() const {
  std::lock_guard lock(m_previewMutex);
  return m_lstPreview.size();
}

void CCompositionDlg::timerEvent(QTimerEvent* event) {
  if (event->timerId() != m_nTimer) return QDialog::timerEvent(event);
  const double elapsed = m_clock.elapsed() / 1000.0;
  const int left = m_remaining.Estimate(elapsed, m_pWorker->UploadSeconds(), m_progress);
  // A negative estimate means there is none to show, and the last text stays.
  if (left >= 0) m_pRemain->setText(RemainingTimeText(left));
}

QString CCompositionDlg::StatusText() const { return m_pStatus->text(); }
QString CCompositionDlg::RemainingText() const { return m_pRemain->text(); }

void CCompositionDlg::OnFinished(const CompositionResult& r) {
  // The same result can arrive twice, from the queued report and from OnBnClickedCancel; the
  // second is ignored.
  if (m_bEnded) return;
  m_result = r;
  if (m_bAsking) return;  // the question's answer ends the window
  // Set before any message is shown, so that Esc or another report during the message returns at
  // once.
  m_bEnded = true;
  if (m_nTimer) killTimer(m_nTimer);
  if (r.cancelled) return done(QDialog::Rejected);
  if (!r.ok) {
    ShowMessage(CompositionErrorText(r), MB_OK | MB_ICONERROR | MB_TOPMOST);
    return done(QDialog::Rejected);
  }
  // Composing may succeed and the order still not be registered, which ends as rejected. A result
  // without a registration counts as accepted.
  if (r.registration && *r.registration != RegistrationOutcome::kRegistered) {
    ShowMessage(LoadStringResource(313), MB_OK | MB_ICONERROR | MB_TOPMOST);
    return done(QDialog::Rejected);
  }
  m_pCancel->setEnabled(false);
  done(QDialog::Accepted);
}

void CCompositionDlg::OnBnClickedCancel() {
  if (m_bAsking || m_bEnded) return;
  m_bAsking = true;
  m_pCancel->setEnabled(false);
  // The worker is held while the question is open; answering no resumes it below.
  m_pWorker->Pause();
  const int answer = ShowMessage(LoadStringResource(291), MB_YESNO | MB_ICONQUESTION | MB_TOPMOST);
  // Cleared before the OnFinished calls below, which would otherwise store the result and return
  // without closing.
  m_bAsking = false;
  m_pCancel->setEnabled(true);
  if (answer == IDYES) {
    if (m_pWorker->Finished() && m_pWorker->Result().ok) {
      m_bEnded = false;
      return OnFinished(m_pWorker->Result());  // too late to cancel: the order went through
    }
    m_pWorker->Cancel();
    // In both cases no further report would close the window: a worker never shown was never
    // started, and a finished one may have reported during the question. So the window ends here,
    // marked as cancelled even if the worker had failed.
    if (!m_clock.isValid() || m_pWorker->Finished()) {
      m_pWorker->Wait();
      m_bEnded = true;
      m_result = m_pWorker->Result();
      m_result.cancelled = true;
      return done(QDialog::Rejected);
    }
    return;  // the worker unwinds at its next check point and reports
  }
  m_pWorker->Resume();
  // A report that came during the question was only stored, so it is acted on now.
  if (m_pWorker->Finished()) OnFinished(m_pWorker->Result());  // it ended while we asked
}

// The base version is not called, so Esc cannot close the window by itself; it ends only through
// done().
void CCompositionDlg::reject() { OnBnClickedCancel(); }
