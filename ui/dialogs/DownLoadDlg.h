#pragma once
// The modal multi-file downloader: a small window with a title, a message and
// a progress bar, behind which one worker (one queued file) or four (more
// files) take {URL, local path} items from one queue and copy each URL into
// its local file. Each file is written to a temporary name and renamed when
// complete, so a failed download never leaves a partial file in place.
// Downloaded fonts (paths ending in "ttf") are registered for the process.
// Each file has a size limit by its kind (services/net/TransferLimits.h) and
// an overall deadline; redirects are followed on the service's own address
// only.
//
// The caller fills the queue with SetDownLoadList, optionally sets the texts,
// and runs DoModal: IDOK when every file arrived (404 answers are skipped),
// IDCANCEL when the run could not start, a file failed, or the user closed
// the window (which stops the transfers).
#include "services/net/DownloadQueue.h"

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QString>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

class QLabel;

// One queued download.
struct CDownLoadInfo {
  QString m_strURL;
  QString m_strLocalPath;
};

// What the workers report, numbered as the window messages they stand for
// (WM_USER + n), which the callers compare with.
inline constexpr int WM_USER_DOWNLOAD_DONE = 0x400 + 31;
inline constexpr int WM_USER_DOWNLOAD_PROGRESS = 0x400 + 33;

class CDownLoadDlg : public QDialog, public ac::IDownloadQueue {
  Q_OBJECT
public:
  // mode 1 downloads into the full-size tree (images_src); folder is kept for
  // callers that pass one, nothing reads it.
  CDownLoadDlg(QWidget* parent, const QString& folder, int mode);
  ~CDownLoadDlg() override;

  // Queues url into localPath. 1 queued; 0 for empty arguments, when the
  // server cannot be asked about an existing file, or when the existing file
  // already has the server's size.
  int SetDownLoadList(const QString& url, const QString& localPath) override;
  // Queues a service picture: kind 0 "bgimage", 1 "fgimage" below baseURL
  // and below the download folder. 1 queued, else 0.
  int SetDownLoadList(int kind, const QString& fileName, const QString& baseURL);
  void SetText(const QString& title, const QString& message);

  // Runs the downloads modally; IDOK (1) or IDCANCEL (2).
  int DoModal() override;

  // State for tests and callers.
  int ItemCount() const { return m_nItemCount; }
  int DoneCount() const { return m_nDone; }
  int SizeUnits() const { return m_nSizeUnits; }
  int WorkerCount() const { return m_nWorkerCount; }
  int QueuedCount() const override;
  QString ErrorText() const;
  // The image folder with a trailing separator.
  QString ImageFolder() const { return m_strImageFolder; }

  // Shared with the workers; kept alive by them after the window is gone.
  struct Shared {
    std::mutex lock;  // guards the queue and the error text
    std::deque<CDownLoadInfo> queue;
    QString errorText;
    std::atomic<bool> stop{false};
    std::atomic<int> sizeUnits{0};
    int itemCount = 0;
  };

protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void PrepareImageFolder(int mode);
  bool RunThread(int index);
  void OnDownloadProgress(int units);
  void OnDownloadDone(int index);
  void Finish(int result);
  static void DownLoadImage(std::shared_ptr<Shared> shared, int index, QPointer<CDownLoadDlg> dialog);

  std::shared_ptr<Shared> m_pShared;
  QImage m_bmpBand, m_bmpBody, m_bmpFill, m_bmpEmpty;
  QLabel* m_pTitle = nullptr;
  QLabel* m_pMessage = nullptr;
  QRect m_rcProgress{10, 75, 380, 18};
  int m_nDone = 0;
  int m_nItemCount = 0;
  int m_nSizeUnits = 0;
  int m_nMode = 1;
  QString m_strTitle, m_strMessage;
  QString m_strImageFolder;
  QString m_strFolder;
  int m_nWorkerCount = 1;
  int m_nRunning = 0;
  bool m_bVisible = false;
  bool m_bFinished = false;
  int m_nResult = 2;
};

// The resource update at start-up (services/queries/ResourceUpdate.h), its
// downloads shown in a downloader window.
int UpdateResource();
