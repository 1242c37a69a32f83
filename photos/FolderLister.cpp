/*
 * Runs one folder listing at a time on its own thread and brings the result back through a locked
 * slot and a queued drain() call.
 */
#include "photos/FolderLister.h"

#include "photos/PhotoList.h"

namespace ac {

CFolderLister::~CFolderLister() { Stop(); }

void CFolderLister::Start(const QString& folder, int sortMode) {
  Stop();
  const quint64 generation = ++m_generation;
  auto stop = std::make_shared<std::atomic<bool>>(false);
  m_stop = stop;
  m_thread = std::thread([this, folder, sortMode, generation, stop] {
    std::vector<CPhotoItem> items = ListLocalPhotos(folder, sortMode, stop.get());
    if (stop->load()) return;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_result = Result{generation, folder, std::move(items)};
    }
    // The queued call carries nothing: the result waits behind the lock.
    QMetaObject::invokeMethod(this, "drain", Qt::QueuedConnection);
  });
}

void CFolderLister::Stop() {
  if (m_stop) m_stop->store(true);
  if (m_thread.joinable()) m_thread.join();
  m_stop.reset();
  ++m_generation;
  std::lock_guard<std::mutex> lock(m_mutex);
  // Cleared only after the join: a worker already past its stop check may still have stored a
  // result.
  m_result.reset();
}

void CFolderLister::drain() {
  std::optional<Result> result;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Swapped out so that Listed goes out with the lock released: a slot may call Start() or
    // Stop(), which take it.
    result.swap(m_result);
  }
  if (!result || result->generation != m_generation) return;
  if (m_thread.joinable()) m_thread.join();  // it has ended: nothing is left running
  emit Listed(result->folder, result->items);
}

}  // namespace ac
