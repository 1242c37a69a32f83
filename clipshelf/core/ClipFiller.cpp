#include "clipshelf/core/ClipFiller.h"

#include <QMetaObject>
#include <QPointer>

namespace ac {

ClipFolderFiller::ClipFolderFiller(QObject* parent) : QObject(parent) {}

ClipFolderFiller::~ClipFolderFiller() { Stop(); }

void ClipFolderFiller::Stop() {
  ++m_nGeneration;  // reports already queued are dropped
  if (m_stop) m_stop->store(true);
  if (m_thread.joinable()) m_thread.join();
  m_stop.reset();
  m_bBusy = false;
}

void ClipFolderFiller::Start(const ClipSource& source, const CXMLFolder& folder, int maxItems) {
  Stop();
  const quint64 generation = m_nGeneration;
  auto stop = std::make_shared<std::atomic<bool>>(false);
  m_stop = stop;
  m_bBusy = true;
  // The worker gets copies of everything it reads. Its reports go into a
  // list under a mutex, and a queued call (which dies with this object, and
  // this object waits for the worker before it goes) tells the GUI thread to
  // take them: nothing the worker made passes through Qt's event queue.
  m_thread = std::thread([this, source, folder, maxItems, stop, generation] {
    auto report = [this, generation](std::optional<ClipReady> item) {
      {
        std::lock_guard<std::mutex> lock(m_reportsMutex);
        m_reports.push_back(Report{generation, std::move(item)});
      }
      QMetaObject::invokeMethod(this, "TakeReports", Qt::QueuedConnection);
    };
    int found = 0;
    for (const CXMLFile& item : folder.m_listFiles) {
      if (stop->load() || found >= maxItems) break;
      const std::optional<QString> path = FetchClipItem(source, folder, item, stop.get());
      if (!path || stop->load()) continue;
      std::shared_ptr<const ClipPicture> picture = ClipPicture::Load(*path);
      if (!picture) continue;
      ++found;
      report(ClipReady{*path, item.m_nTypeID, std::move(picture)});
    }
    report(std::nullopt);
  });
}

void ClipFolderFiller::TakeReports() {
  std::vector<Report> reports;
  {
    std::lock_guard<std::mutex> lock(m_reportsMutex);
    reports.swap(m_reports);
  }
  for (const Report& r : reports) {
    if (r.item) Deliver(r.generation, *r.item);
    else Done(r.generation);
  }
}

void ClipFolderFiller::Deliver(quint64 generation, const ClipReady& item) {
  if (generation == m_nGeneration) emit ItemReady(item);
}

void ClipFolderFiller::Done(quint64 generation) {
  if (generation != m_nGeneration) return;
  if (m_thread.joinable()) m_thread.join();
  m_stop.reset();
  m_bBusy = false;
  emit Finished();
}

}  // namespace ac
