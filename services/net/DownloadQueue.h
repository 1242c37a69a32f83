#pragma once
// What the services need of the downloader window (ui/dialogs/DownLoadDlg.h):
// queue {address, local file} items, then run them with progress shown.
#include <QString>

namespace ac {

class IDownloadQueue {
public:
  virtual ~IDownloadQueue() = default;
  // Queues url into localPath. 1 queued, else 0.
  virtual int SetDownLoadList(const QString& url, const QString& localPath) = 0;
  virtual int QueuedCount() const = 0;
  // Runs the queued downloads; IDOK (1) when every file arrived, else IDCANCEL (2).
  virtual int DoModal() = 0;
};

}  // namespace ac
