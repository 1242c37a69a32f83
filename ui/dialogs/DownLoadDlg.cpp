/*
 * Downloads a queue of URLs into local files on detached threads while a modal window shows how
 * far they are. SetDownLoadList fills the queue, then DoModal counts it, starts the workers and
 * enters the event loop. The workers run the static DownLoadImage and hold the Shared block by
 * shared_ptr, so it outlives the window; its lock guards the queue and the first error text. They
 * never touch the dialog directly: progress and completion are posted to the GUI thread, where
 * m_nDone and m_nRunning are changed without a lock. The last worker to report ends the dialog
 * through Finish, whose result DoModal returns.
 */
#include "ui/dialogs/DownLoadDlg.h"

#include "services/net/Connectivity.h"
#include "services/core/DataPath.h"
#include "services/net/HttpClient.h"
#include "services/net/HttpTransfer.h"
#include "services/queries/ResourceUpdate.h"
#include "services/core/StringTable.h"
#include "services/net/UrlEncode.h"

#include "platform/Art.h"
#include "platform/Fonts.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "platform/SafePath.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QThread>
#include <thread>

namespace {

// Equal to 1 << 13: the shift that turns a file length into size units in DownLoadImage must
// change together with it.
constexpr int kBlock = 8192;
// The longest one file may take as a whole: generous for the largest font on
// a slow line, yet a reply trickling in never holds a worker for good.
constexpr int kFileDeadlineMs = 30 * 60 * 1000;

QFont dialogFont(int weight) {
  QFont f(LoadFormatString(102));
  f.setPixelSize(12);
  f.setStyleHint(QFont::SansSerif);
  f.setWeight(QFont::Weight(weight));
  return f;
}

// Runs fn on the GUI thread, later, when the dialog still exists.
template <class Fn>
void post(const QPointer<CDownLoadDlg>& dialog, Fn fn) {
  // With qApp as the context the call runs on the GUI thread. The pointer is tested there, where
  // the dialog is also destroyed, so it cannot vanish between the test and the call.
  QMetaObject::invokeMethod(
      qApp, [dialog, fn]() mutable {
        if (dialog) fn(dialog.data());
      },
      Qt::QueuedConnection);
}

// Several workers may fail in one run; the first text is kept and later ones are dropped.
void setErrorOnce(CDownLoadDlg::Shared& shared, const QString& text) {
  std::lock_guard lock(shared.lock);
  if (shared.errorText.isEmpty()) shared.errorText = text;
}

// Testing and popping under one lock keeps two workers from getting the same item. False means the
// queue is empty or the run was stopped, and ends the worker's loop.
bool takeNext(CDownLoadDlg::Shared& shared, CDownLoadInfo* item) {
  std::lock_guard lock(shared.lock);
  if (shared.queue.empty() || shared.stop.load()) return false;
  *item = shared.queue.front();
  shared.queue.pop_front();
  return true;
}

}  // namespace

CDownLoadDlg::CDownLoadDlg(QWidget* parent, const QString& folder, int mode)
    : QDialog(parent), m_pShared(std::make_shared<Shared>()), m_nMode(mode), m_strFolder(folder) {
  setModal(true);
  setFixedSize(400, 110);
  m_bmpBand = ac::art::Bitmap(398);
  m_bmpBody = ac::art::Bitmap(397);
  m_bmpFill = ac::art::Bitmap(490);
  m_bmpEmpty = ac::art::Bitmap(492);
  m_pTitle = new QLabel(this);
  m_pTitle->setGeometry(10, 8, 200, 15);
  m_pTitle->setFont(dialogFont(700));
  m_pTitle->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  m_pMessage = new QLabel(this);
  m_pMessage->setGeometry(10, 38, 300, 30);
  m_pMessage->setFont(dialogFont(400));
  m_pMessage->setStyleSheet(QStringLiteral("background: transparent;"));
  PrepareImageFolder(mode);
}

CDownLoadDlg::~CDownLoadDlg() {
  // Workers that still run (the window was torn down with the program) stop
  // at their next step; they hold the shared state themselves.
  m_pShared->stop = true;
  std::lock_guard lock(m_pShared->lock);
  m_pShared->queue.clear();
}

// Leaves m_strImageFolder either empty, when there is no data path, or ending in a slash, so that
// subfolder names can be appended directly.
void CDownLoadDlg::PrepareImageFolder(int mode) {
  if (mode == 0) {
    m_strImageFolder = GetDataPath(4);
    if (!m_strImageFolder.isEmpty()) QDir().mkpath(m_strImageFolder);
    if (!m_strImageFolder.isEmpty()) m_strImageFolder += u'/';
    return;
  }
  const QString base = GetDataPath(6, mode == 1);
  m_strImageFolder = base.isEmpty() ? QString() : base + u'/';
  for (int index : {6, 7, 8}) {
    const QString p = GetDataPath(index, m_nMode == 1);
    if (!p.isEmpty()) QDir().mkpath(p);
  }
}

// Counts waiting items; one that a worker has taken is no longer included.
int CDownLoadDlg::QueuedCount() const {
  std::lock_guard lock(m_pShared->lock);
  return int(m_pShared->queue.size());
}

QString CDownLoadDlg::ErrorText() const {
  std::lock_guard lock(m_pShared->lock);
  return m_pShared->errorText;
}

int CDownLoadDlg::SetDownLoadList(const QString& url, const QString& localPath) {
  if (url.isEmpty() || localPath.isEmpty()) {
    AC_LOG("Invalidate Parameter / strURL : %s / strLocalPath : %s", url, localPath);
    return 0;
  }
  const QFileInfo local(localPath);
  if (local.exists()) {
    uint64_t length = 0;
    if (!GetServerFileLength(url, &length)) {
      AC_LOG("GetServerFileLength Failed");
      return 0;
    }
    // Sizes alone decide: a local file of 5000 bytes stays when the server also says 5000, and is
    // queued again when it says 5001.
    if (uint64_t(local.size()) == length) return 0;
  }
  // Locked only after the server has answered, so the lock is never held during a network call.
  std::lock_guard lock(m_pShared->lock);
  m_pShared->queue.push_back({url, localPath});
  return 1;
}

int CDownLoadDlg::SetDownLoadList(int kind, const QString& fileName, const QString& baseURL) {
  if (baseURL.isEmpty() || fileName.isEmpty()) return 0;
  PrepareImageFolder(1);
  QString sub;
  if (kind == 0) sub = QStringLiteral("bgimage");
  else if (kind == 1) sub = QStringLiteral("fgimage");
  else return 0;
  // The name comes from a service list: it must stay inside its folder.
  const auto local = ac::safeChildPath(m_strImageFolder + sub, fileName);
  if (!local || m_strImageFolder.isEmpty()) {
    AC_LOG("refused file name : %s", fileName);
    return 0;
  }
  // The address gets the escaped name, while the local path was built from the plain one.
  const QString url = ac::FormatPrintf(QStringLiteral("%s/%s/%s"), baseURL, sub, ac::PathSegment(fileName));
  const QFileInfo info(*local);
  if (info.exists()) {
    uint64_t length = 0;
    if (m_nMode != 1 || !GetServerFileLength(url, &length) || uint64_t(info.size()) == length) return 0;
  }
  std::lock_guard lock(m_pShared->lock);
  m_pShared->queue.push_back({url, *local});
  AC_LOG("queued 0x%08x", int(m_pShared->queue.size()));
  return 1;
}

void CDownLoadDlg::SetText(const QString& title, const QString& message) {
  m_strTitle = title;
  m_strMessage = message;
}

int CDownLoadDlg::DoModal() {
  if (m_strTitle.isEmpty()) m_strTitle = LoadFormatString(163);
  if (m_strMessage.isEmpty()) m_strMessage = LoadFormatString(164);
  m_pTitle->setText(m_strTitle);
  m_pMessage->setText(m_strMessage);
  setWindowTitle(m_strTitle);
  m_nDone = 0;
  // Counted before the workers start, because they shrink the queue. The shared copy is a plain
  // int for the same reason: it is written before any thread can read it.
  m_nItemCount = QueuedCount();
  m_pShared->itemCount = m_nItemCount;
  if (m_nItemCount == 0) return ac::IDOK;
  // Two files also start four workers; those that find the queue empty simply report their end.
  m_nWorkerCount = m_nItemCount > 1 ? 4 : 1;
  if (!InternetConnected()) {
    ac::ShowMessage(LoadFormatString(359));
    return ac::IDCANCEL;
  }
  m_bFinished = false;
  m_nResult = ac::IDCANCEL;
  // Completion reports are queued to this thread and wait for the event loop in exec(), so
  // m_nRunning has its full count before OnDownloadDone first lowers it.
  for (int i = 0; i < m_nWorkerCount; ++i)
    if (RunThread(i)) ++m_nRunning;
  if (m_nRunning == 0) return ac::IDCANCEL;
  exec();
  return m_nResult;
}

bool CDownLoadDlg::RunThread(int index) {
  try {
    std::thread(&CDownLoadDlg::DownLoadImage, m_pShared, index, QPointer<CDownLoadDlg>(this)).detach();
    AC_LOG("AfxBeginThread : 0x%08x(%d)", index, index);
    return true;
  } catch (const std::system_error& e) {
    AC_LOG("thread start failed : %s", e.what());
    return false;
  }
}

// Takes items until the queue is empty, the run is stopped or a file fails. A 404 moves on to the
// next item, while other failures leave the loop with an error text set.
void CDownLoadDlg::DownLoadImage(std::shared_ptr<Shared> shared, int index, QPointer<CDownLoadDlg> dialog) {
  AC_LOG("Called thread nThreadID : %d", index);
  CDownLoadInfo item;
  while (takeNext(*shared, &item)) {
    ac::PendingFile file(item.m_strLocalPath);
    QString fileError;
    int64_t pending = 0;  // bytes not yet reported as whole blocks
    ac::http::Request rq;
    rq.url = item.m_strURL;
    rq.userAgent = ac::http::ProgramAgent();
    rq.followRedirects = true;  // on the service's own scheme, host and port
    rq.connectTimeoutMs = 20000;
    rq.receiveTimeoutMs = 60000;
    rq.totalTimeoutMs = kFileDeadlineMs;
    rq.maxBodyBytes = ac::http::MaxBytes(ac::http::KindOfFile(item.m_strLocalPath));
    rq.cancel = &shared->stop;
    // Returning false ends the transfer. A write failure is noted in fileError so that the checks
    // after Perform can tell it from a network failure.
    rq.sink = [&](long status, const char* data, size_t size) {
      if (status != 200) return false;
      if (!file.Write(data, qint64(size))) {
        fileError = file.Error();
        return false;
      }
      if (shared->sizeUnits.load() > 0) {
        // The remainder is carried to the next call: with 5000 bytes pending, 6000 more make
        // 11000, which posts one block and keeps 2808.
        pending += int64_t(size);
        const int blocks = int(pending / kBlock);
        pending %= kBlock;
        if (blocks > 0) post(dialog, [blocks](CDownLoadDlg* d) { d->OnDownloadProgress(blocks); });
      }
      return true;
    };
    if (shared->itemCount == 1) {
      // One file: the bar follows its 8 KB blocks when its length is known.
      uint64_t length = 0;
      // Must be set before Perform, since the sink reads it. 20000 bytes give 2 units; below 8192
      // it stays 0 and the file counts as one step.
      if (GetServerFileLength(item.m_strURL, &length) && length >= uint64_t(kBlock)) shared->sizeUnits = int(length >> 13);
    }
    const ac::http::Result r = ac::http::Perform(rq);
    // Tested before the general check below, which would turn this status into an error and end
    // the worker.
    if (r.status == 404) {
      AC_LOG("Not exist server file : %s", item.m_strURL);
      file.Cancel();
      continue;
    }
    // Comes before the error checks so that a transfer cut off by the user is not recorded as a
    // failure.
    if (shared->stop.load()) {
      file.Cancel();
      break;
    }
    if (!fileError.isEmpty()) {
      AC_LOG("Create local file failed. : %s\n%s", item.m_strLocalPath, fileError);
      file.Cancel();
      setErrorOnce(*shared, LoadFormatString(116, item.m_strLocalPath));
      break;
    }
    // An empty body counts as a failure even with status 200. A negative contentLength means the
    // length is unknown, so only then is the comparison skipped.
    if (!r.ok() || r.status != 200 || r.received == 0 || (r.contentLength >= 0 && r.received != r.contentLength)) {
      AC_LOG("%s\nError : %s", item.m_strURL.mid(item.m_strURL.lastIndexOf(u'/') + 1),
             QStringLiteral("%1 %2 (%3)").arg(r.status).arg(r.message).arg(r.error));
      file.Cancel();
      AC_LOG("%s", LoadFormatString(168));
      setErrorOnce(*shared, LoadFormatString(168));
      break;
    }
    if (!file.Commit()) {
      AC_LOG("Create local file failed. : %s\n%s", item.m_strLocalPath, file.Error());
      setErrorOnce(*shared, LoadFormatString(116, item.m_strLocalPath));
      break;
    }
    // With size units set, the sink has already counted this file's blocks; otherwise the finished
    // file counts as one step.
    if (shared->sizeUnits.load() == 0) post(dialog, [](CDownLoadDlg* d) { d->OnDownloadProgress(0); });
    if (item.m_strLocalPath.endsWith(QLatin1String("ttf"))) {
      const QString path = item.m_strLocalPath;
      // Fonts are registered on the GUI thread, before this worker's end is handled.
      QMetaObject::invokeMethod(
          qApp, [path] {
            if (ac::RegisterFontFile(path, QString(), QString()).isEmpty()) AC_LOG("AddFontResourceEx Failed : %s", path);
          },
          Qt::QueuedConnection);
    }
    {
      // An error from another worker ends this one too, but the file just committed stays.
      std::lock_guard lock(shared->lock);
      if (!shared->errorText.isEmpty()) break;
    }
  }
  AC_LOG("WM_USER_DOWNLOAD_DONE : %d", index);
  // The breaks above all lead here. A worker that ended without this report would leave m_nRunning
  // above zero and the window open.
  post(dialog, [index](CDownLoadDlg* d) { d->OnDownloadDone(index); });
}

void CDownLoadDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  m_bVisible = true;
}

// Zero units stands for one whole file. Reports that arrive before the window is first shown are
// not counted.
void CDownLoadDlg::OnDownloadProgress(int units) {
  if (!m_bVisible) return;
  m_nDone += units > 0 ? units : 1;
  m_nSizeUnits = m_pShared->sizeUnits.load();
  update(m_rcProgress.adjusted(-1, -1, 1, 1));
}

void CDownLoadDlg::OnDownloadDone(int index) {
  AC_LOG("EndThread[%d]", index);
  if (--m_nRunning > 0) return;
  const QString error = ErrorText();
  // Stop is tested first, so a user who closed the window sees no error message, and the result is
  // cancel even if the files had arrived.
  if (m_pShared->stop.load()) {
    Finish(ac::IDCANCEL);
  } else if (!error.isEmpty()) {
    ac::Prompter().MessageBox(error, QGuiApplication::applicationDisplayName(), ac::MB_OK);
    Finish(ac::IDCANCEL);
  } else {
    Finish(ac::IDOK);
  }
}

void CDownLoadDlg::Finish(int result) {
  m_bFinished = true;
  // Stored before done() ends exec(), because DoModal returns this value and not the one from
  // exec().
  m_nResult = result;
  done(result == ac::IDOK ? QDialog::Accepted : QDialog::Rejected);
}

void CDownLoadDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRect(0, 0, width(), 25), m_bmpBand);
  p.drawImage(QRect(0, 25, width(), height() - 25), m_bmpBody);
  double ratio = 0;
  QString text;
  if (m_nItemCount > 0 && m_nDone >= 1) {
    // One of four files gives 0.25, drawn as 25 % and 95 of the bar's 380 pixels.
    ratio = double(m_nDone) / double(m_nSizeUnits ? m_nSizeUnits : m_nItemCount);
    ratio = std::min(ratio, 1.0);  // the last short block may pass the whole
    text = ac::FormatPrintf(QStringLiteral("%.0f %%"), ratio * 100.0);
  }
  const int filled = int(m_rcProgress.width() * ratio);
  p.setFont(dialogFont(400));
  if (filled > 0) {
    p.save();
    p.setClipRect(QRect(m_rcProgress.left(), m_rcProgress.top(), filled, m_rcProgress.height()));
    p.fillRect(m_rcProgress, QBrush(m_bmpFill));
    p.setPen(Qt::white);
    p.drawText(m_rcProgress, Qt::AlignCenter, text);
    p.restore();
  }
  // The same text is drawn again in black, clipped to the unfilled part, so a digit lying across
  // the edge changes from white to black exactly there.
  p.save();
  p.setClipRect(QRect(m_rcProgress.left() + filled, m_rcProgress.top(), m_rcProgress.width() - filled, m_rcProgress.height()));
  p.fillRect(m_rcProgress, QBrush(m_bmpEmpty));
  p.setPen(Qt::black);
  p.drawText(m_rcProgress, Qt::AlignCenter, text);
  p.restore();
  p.setPen(QColor(0xB2, 0xB2, 0xB2));
  p.setBrush(Qt::NoBrush);
  // The outline extends one pixel past the rectangle's width and height, hence the reduction.
  p.drawRect(m_rcProgress.adjusted(0, 0, -1, -1));
}

void CDownLoadDlg::keyPressEvent(QKeyEvent* event) {
  // No key ends a download; the window ends itself.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CDownLoadDlg::closeEvent(QCloseEvent* event) {
  // Closing the window stops the transfers; the dialog ends when the last
  // worker has reported.
  event->ignore();
  // The stop flag cancels running requests and makes takeNext return false; the workers then
  // report, and OnDownloadDone finishes with cancel.
  if (m_nRunning > 0) m_pShared->stop = true;
}

// The update fills and runs the dialog through its IDownloadQueue interface, and the dialog lives
// on the stack until that call returns.
int UpdateResource() {
  CDownLoadDlg download(nullptr, QString(), 1);
  return ac::UpdateResourceWith(download);
}
