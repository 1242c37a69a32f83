#pragma once
// A download queue with a scripted outcome: every queued file is written as
// a small JPEG, or the whole run fails.
#include "platform/Prompter.h"
#include "services/net/DownloadQueue.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <utility>
#include <vector>

namespace ac::test {

class FakeDownloads : public IDownloadQueue {
public:
  int SetDownLoadList(const QString& url, const QString& localPath) override {
    queue.push_back({url, localPath});
    return 1;
  }
  int QueuedCount() const override { return int(queue.size()); }
  int DoModal() override {
    ++runs;
    if (!succeed) return IDCANCEL;
    for (const auto& [url, path] : queue) {
      QDir().mkpath(QFileInfo(path).path());
      QImage img(8, 8, QImage::Format_RGB32);
      img.fill(Qt::blue);
      img.save(path, "JPEG");
    }
    return IDOK;
  }
  std::vector<std::pair<QString, QString>> queue;
  bool succeed = true;
  int runs = 0;
};

}  // namespace ac::test
