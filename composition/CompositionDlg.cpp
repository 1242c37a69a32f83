#include "composition/CompositionDlg.h"

#include "model/graphics/PreviewAnimation.h"
#include "order/OrderTexts.h"
#include "platform/Art.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "ui/skin/SkinButton.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QProgressBar>
#include <QResizeEvent>
#include <QTimer>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <cmath>

using namespace ac;

namespace {
// A turn's frames follow each other this often; a frame shown late moves
// the turn on by one more step for every full 100 ms.
constexpr int kFrameMs = 33;
// The time left, named: "残り予定時間：%s".
constexpr unsigned kTextRemaining = 64683;
}  // namespace

CCompositionPreview::CCompositionPreview(QWidget* parent) : QWidget(parent) {
  setMinimumSize(320, 200);
  setAttribute(Qt::WA_OpaquePaintEvent);
  m_pFrameTimer = new QTimer(this);
  m_pFrameTimer->setSingleShot(true);
  connect(m_pFrameTimer, &QTimer::timeout, this, &CCompositionPreview::OnFrameTimer);
}

CCompositionPreview::~CCompositionPreview() = default;

void CCompositionPreview::SetLoadingMovie(const QByteArray& gif) {
  delete m_pLoading;
  m_pLoading = nullptr;
  if (gif.isEmpty()) return;
  auto* bytes = new QBuffer;
  bytes->setData(gif);
  bytes->open(QIODevice::ReadOnly);
  m_pLoading = new QMovie(bytes, QByteArray(), this);
  bytes->setParent(m_pLoading);  // goes with the movie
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

void CCompositionPreview::SetBook(int spineWidth, int coverWidth, bool repeatOrder) {
  m_nSpine = std::max(0, spineWidth);
  m_nCoverWidth = std::max(0, coverWidth);
  m_bRepeat = repeatOrder;
}

void CCompositionPreview::ShowPreview(int kind, const QImage& image) {
  m_queue.emplace_back(kind, image);
  if (!m_anim) Pump();
}

void CCompositionPreview::Flush() {
  if (m_anim) {
    m_pFrameTimer->stop();
    m_anim->SkipToEnd();
    ShowFrame();
    m_anim.reset();
  }
  while (TakeNext(false)) {
  }
  update();
}

void CCompositionPreview::Stop() {
  m_pFrameTimer->stop();
  m_anim.reset();
  m_queue.clear();
}

void CCompositionPreview::Pump() {
  // A window nobody sees shows each picture at once.
  const bool animate = isVisible() && !window()->isMinimized();
  while (!m_anim && TakeNext(animate)) {
  }
  update();
  if (!m_anim) emit caughtUp();
}

void CCompositionPreview::StopLoadingPicture() {
  if (!m_pLoading) return;
  m_pLoading->stop();
  delete m_pLoading;
  m_pLoading = nullptr;
}

bool CCompositionPreview::TakeNext(bool animate) {
  if (m_queue.empty() || width() <= 0 || height() <= 0) return false;
  const QRect area = rect();
  if (m_bRepeat) {
    auto [kind, picture] = std::move(m_queue.front());
    m_queue.pop_front();
    if (picture.isNull()) return false;
    StopLoadingPicture();
    QImage screen(size(), QImage::Format_RGB32);
    screen.fill(Qt::black);
    QPainter p(&screen);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect to = area.adjusted(0, 0, 0, -10);
    const QSize s = picture.size().scaled(to.size(), Qt::KeepAspectRatio);
    p.drawImage(QRect(QPoint(to.left() + (to.width() - s.width()) / 2, to.top() + (to.height() - s.height()) / 2), s),
                picture);
    p.end();
    m_screen = std::move(screen);
    m_kind = kind;
    return true;
  }
  const int kind = m_queue.front().first;
  const QImage picture = m_queue.front().second;
  StopLoadingPicture();
  // The unit the page turns to: the kept cover closes the book after the
  // last unit; the cover shown the first time opens alone.
  QImage turnTo;
  if (kind == kPreviewKindLastPage)
    turnTo = m_cover;
  else if (!(kind == kPreviewKindCover && !m_bCoverShown) && m_queue.size() > 1)
    turnTo = m_queue[1].second;
  if (picture.isNull()) return false;
  // The spine in the preview's pixels: the cover picture is the whole cover spread scaled down.
  int spine = 0;
  if (m_nSpine > 0 && m_nCoverWidth > 0) {
    const QImage& cover = kind == kPreviewKindCover ? picture : m_cover;
    if (!cover.isNull()) spine = int(std::lround(double(m_nSpine) * cover.width() / double(m_nCoverWidth + m_nSpine)));
  }
  m_anim = std::make_unique<CPreviewAnimation>(turnTo.isNull() ? nullptr : &turnTo, &picture, kind, spine,
                                               !m_bCoverShown, area);
  m_animKind = kind;
  m_kind = kind;
  if (!animate || !m_anim->Animated()) m_anim->SkipToEnd();
  ShowFrame();
  if (m_anim->Finished()) m_anim.reset();
  if (!m_bCoverShown && kind == kPreviewKindCover) {
    m_bCoverShown = true;  // the cover alone first; it stays to be paired with the first unit
    return true;
  }
  if (turnTo.isNull()) return false;  // this unit waits for the next one
  if (kind == kPreviewKindCover) m_cover = picture;
  m_queue.pop_front();
  return true;
}

void CCompositionPreview::ShowFrame() {
  QImage screen(size(), QImage::Format_RGB32);
  screen.fill(Qt::black);
  QPainter p(&screen);
  const int hold = m_anim->DrawFrame(p);
  p.end();
  m_screen = std::move(screen);
  update();
  if (m_anim->Finished()) return;
  emit frameShown(m_animKind, m_anim->Step(), m_anim->LastStep());
  m_frameDue = std::max(kFrameMs, hold);
  m_frameClock.start();
  m_pFrameTimer->start(m_frameDue);
}

void CCompositionPreview::OnFrameTimer() {
  if (!m_anim) return;
  const qint64 late = m_frameClock.elapsed() - m_frameDue;
  m_anim->Advance(late);
  if (!m_anim->Finished()) return ShowFrame();
  m_anim.reset();
  Pump();
}

void CCompositionPreview::DrawNotice(QPainter& p) {
  p.fillRect(rect(), Qt::black);
  QFont f = font();
  f.setBold(true);
  f.setPixelSize(16);
  p.setFont(f);
  p.setPen(Qt::white);
  const QString text = LoadStringResource(381);
  const int textHeight = p.boundingRect(rect(), Qt::AlignHCenter | Qt::AlignTop, text).height();
  p.drawText(rect().translated(0, (height() - textHeight) / 2), Qt::AlignHCenter | Qt::AlignTop, text);
  if (m_pLoading) {
    if (m_pLoading->state() == QMovie::Paused) m_pLoading->setPaused(false);
    p.drawPixmap((width() - 35) / 2, height() / 3, m_pLoading->currentPixmap());
  }
}

void CCompositionPreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (m_screen.isNull()) return DrawNotice(p);
  StopLoadingPicture();
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(rect(), m_screen);
}

CCompositionDlg::CCompositionDlg(CompositionJob job, QWidget* parent) : QDialog(parent), m_job(std::move(job)) {
  setWindowTitle(LoadStringResource(287));
  resize(800, 600);
  auto* layout = new QVBoxLayout(this);
  m_pPreview = new CCompositionPreview(this);
  m_pPreview->SetLoadingMovie(ac::art::FileBytes(QStringLiteral("LOADING")));
  const OrderPlanInput& plan = m_job.plan;
  const int spine = plan.coverType == kNoCover || plan.units.empty() ? 0 : plan.units.front().spineWidth;
  m_pPreview->SetBook(spine, plan.cover.width(), plan.repeatOrder);
  layout->addWidget(m_pPreview, 1);
  auto* band = new QHBoxLayout;
  auto* lines = new QVBoxLayout;
  m_pProgress = new QProgressBar(this);
  m_pProgress->setTextVisible(false);
  // The status line (step and percentage) takes the room the band leaves and
  // never widens the window: a text longer than that room ends in an
  // ellipsis, so the cancel button stays where it is. The time left stands
  // beside it, named as such and always whole (it is short); the note about
  // the cut band has a line of its own below.
  m_pStatus = new QLabel(this);
  m_pStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  m_pRemain = new QLabel(this);
  m_pRemain->setObjectName(QStringLiteral("remainingTime"));
  m_pRemain->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  m_pRemain->hide();
  m_pNote = new QLabel(LoadStringResource(382), this);
  m_pNote->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_pNote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* status = new QHBoxLayout;
  status->addWidget(m_pStatus, 1);
  status->addWidget(m_pRemain);
  lines->addWidget(m_pProgress);
  lines->addLayout(status);
  lines->addWidget(m_pNote);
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
  cb.progress = [this](const CompositionProgress& p) {
    QMetaObject::invokeMethod(this, [this, p] { OnProgress(p); }, Qt::QueuedConnection);
  };
  cb.preview = [this](int kind, const QImage& image) {
    {
      std::lock_guard lock(m_previewMutex);
      m_lstPreview.emplace_back(kind, image);
    }
    QMetaObject::invokeMethod(this, [this] { OnPreviewQueued(); }, Qt::QueuedConnection);
  };
  cb.finished = [this](const CompositionResult& r) {
    QMetaObject::invokeMethod(this, [this, r] { OnFinished(r); }, Qt::QueuedConnection);
  };
  m_pWorker = std::make_unique<CompositionWorker>(m_job, std::move(cb));
  m_pDesktopEndStop = std::make_unique<ac::StopForDesktopEnd>([this] {
    constexpr int kStopWaitMs = 800;
    m_pWorker->Cancel();
    if (m_clock.isValid() && !m_pWorker->Wait(kStopWaitMs)) AC_LOG("the composition did not stop in time for the desktop's end");
  });
}

CCompositionDlg::~CCompositionDlg() {
  m_pWorker.reset();  // cancels and waits; queued calls to this window are dropped with it
}

void CCompositionDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!m_clock.isValid()) {
    m_clock.start();
    m_strStatus = LoadStringResource(286);
    ShowStatus();
    m_pWorker->Start();
    m_nTimer = startTimer(1000);
  }
}

void CCompositionDlg::OnProgress(const CompositionProgress& p) {
  m_progress = p;
  const int total = int(p.compTotal + p.sendTotal);
  m_pProgress->setRange(0, std::max(1, total));
  m_pProgress->setValue(std::min(int(p.compDone + p.sendDone), total));
  const QString step = LoadStringResource(p.stepKind == 1 ? 383 : p.stepKind == 2 ? 289 : 286);
  if (p.stepKind == 3) return;
  m_strStatus = QStringLiteral("%1 ( %2% )").arg(step).arg(ProgressPercent(p));
  ShowStatus();
}

void CCompositionDlg::ShowStatus() {
  if (!m_strRemain.isEmpty()) {
    const QString remain = LoadFormatString(kTextRemaining, m_strRemain);
    if (m_pRemain->text() != remain) {
      m_pRemain->setText(remain);
      m_pRemain->setFixedWidth(m_pRemain->fontMetrics().horizontalAdvance(remain) + m_pRemain->fontMetrics().averageCharWidth());
    }
    m_pRemain->show();
  }
  const QString full = m_strRemain.isEmpty() ? m_strStatus : m_strStatus + QStringLiteral("\u3000") + m_pRemain->text();
  m_pStatus->setToolTip(full);
  m_pStatus->setText(m_pStatus->fontMetrics().elidedText(m_strStatus, Qt::ElideRight, m_pStatus->contentsRect().width()));
}

void CCompositionDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  ShowStatus();  // the line's room changed with the window
}

void CCompositionDlg::OnPreviewQueued() {
  std::deque<std::pair<int, QImage>> arrived;
  {
    std::lock_guard lock(m_previewMutex);
    arrived.swap(m_lstPreview);
  }
  for (auto& [kind, image] : arrived) m_pPreview->ShowPreview(kind, image);
}

size_t CCompositionDlg::PendingPreviews() const {
  std::lock_guard lock(m_previewMutex);
  return m_lstPreview.size();
}

void CCompositionDlg::timerEvent(QTimerEvent* event) {
  if (event->timerId() != m_nTimer) return QDialog::timerEvent(event);
  const double elapsed = m_clock.elapsed() / 1000.0;
  const int left = m_remaining.Estimate(elapsed, m_pWorker->UploadSeconds(), m_progress);
  if (left < 0) return;
  m_strRemain = RemainingTimeText(left);
  ShowStatus();
}

void CCompositionDlg::OnFinished(const CompositionResult& r) {
  if (m_bEnded) return;
  m_result = r;
  if (m_bAsking) return;  // the question's answer ends the window
  m_bEnded = true;
  if (m_nTimer) killTimer(m_nTimer);
  if (r.cancelled) return done(QDialog::Rejected);
  if (!r.ok) {
    ShowMessage(CompositionErrorText(r), MB_OK | MB_ICONERROR | MB_TOPMOST);
    return done(QDialog::Rejected);
  }
  if (r.registration && *r.registration != RegistrationOutcome::kRegistered) {
    for (const QString& text : RegistrationErrorTexts(*r.registration))
      ShowMessage(text, MB_OK | MB_ICONERROR | MB_TOPMOST);
    return done(QDialog::Rejected);
  }
  // The order went through: the customer is told at once. The page turns
  // played while the files went up; those still to come are not waited for.
  m_pPreview->Stop();
  done(QDialog::Accepted);
}

void CCompositionDlg::OnBnClickedCancel() {
  if (m_bAsking || m_bEnded) return;
  m_bAsking = true;
  m_pCancel->setEnabled(false);
  m_pWorker->Pause();
  const int answer = ShowMessage(LoadStringResource(291), MB_YESNO | MB_ICONQUESTION | MB_TOPMOST);
  m_bAsking = false;
  m_pCancel->setEnabled(true);
  if (answer == IDYES) {
    if (m_pWorker->Finished() && m_pWorker->Result().ok) {
      m_bEnded = false;
      return OnFinished(m_pWorker->Result());  // too late to cancel: the order went through
    }
    m_pWorker->Cancel();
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
  if (m_pWorker->Finished()) OnFinished(m_pWorker->Result());  // it ended while we asked
}

void CCompositionDlg::reject() { OnBnClickedCancel(); }
