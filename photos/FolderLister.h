#pragma once
// Lists a local folder for the picker on a worker thread (ListLocalPhotos)
// and hands the records to the GUI thread. A new listing or Stop() ends the
// previous one: its worker is asked to stop and joined, and its result is
// never delivered.
#include "services/image/PhotoItem.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ac {

class CFolderLister : public QObject {
  Q_OBJECT
public:
  explicit CFolderLister(QObject* parent = nullptr) : QObject(parent) {}
  ~CFolderLister() override;

  void Start(const QString& folder, int sortMode);
  void Stop();
  bool IsRunning() const { return m_thread.joinable(); }

signals:
  // On the GUI thread, once per listing that was not stopped.
  void Listed(const QString& folder, const std::vector<CPhotoItem>& items);

private:
  struct Result {
    quint64 generation;
    QString folder;
    std::vector<CPhotoItem> items;
  };
  Q_INVOKABLE void drain();

  std::thread m_thread;
  std::shared_ptr<std::atomic<bool>> m_stop;
  quint64 m_generation = 0;
  std::mutex m_mutex;
  std::optional<Result> m_result;
};

}  // namespace ac
