#pragma once
// Fills one folder of the picker off the GUI thread: a worker walks the
// folder's items in order, takes each from the cache or downloads it
// (ClipCache.h), loads its picture and reports it; the picker places the
// reports on its buttons as they arrive, so the window stays responsive and
// a folder change never runs inside another. One fill at a time: starting a
// new one stops the current one and waits for it (its transfer ends at the
// stop flag); reports of a stopped fill are dropped.
#include "clipshelf/core/ClipCache.h"
#include "clipshelf/core/ClipPicture.h"
#include "clipshelf/core/ClipXML.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ac {

// One usable item, in catalogue order.
struct ClipReady {
  QString path;  // the local file
  int typeId = 0;
  std::shared_ptr<const ClipPicture> picture;  // never null
};

class ClipFolderFiller : public QObject {
  Q_OBJECT
public:
  explicit ClipFolderFiller(QObject* parent = nullptr);
  ~ClipFolderFiller() override;  // stops and waits for the worker

  // Stops the current fill and starts one for folder that reports at most
  // maxItems usable items. Items whose names are refused, cached files that
  // are neither EMF nor PNG, failed downloads and files whose picture cannot
  // be read are left out.
  void Start(const ClipSource& source, const CXMLFolder& folder, int maxItems);
  // Stops the current fill and waits for its worker.
  void Stop();
  bool Busy() const { return m_bBusy; }

signals:
  // On the GUI thread, in the folder's order.
  void ItemReady(const ac::ClipReady& item);
  // The fill ended by itself (a fill that was stopped reports nothing more).
  void Finished();

private:
  // What the worker hands over: an item, or (none) the end of its fill.
  struct Report {
    quint64 generation = 0;
    std::optional<ClipReady> item;
  };
  // On the GUI thread: takes the reports the worker queued under the mutex
  // (the queued call itself carries nothing).
  Q_INVOKABLE void TakeReports();
  void Deliver(quint64 generation, const ClipReady& item);
  void Done(quint64 generation);
  std::mutex m_reportsMutex;
  std::vector<Report> m_reports;  // guarded by m_reportsMutex

  std::thread m_thread;
  std::shared_ptr<std::atomic<bool>> m_stop;
  quint64 m_nGeneration = 0;
  bool m_bBusy = false;
};

}  // namespace ac
