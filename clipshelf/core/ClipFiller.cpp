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
  // The worker gets copies of everything it reads; it reports through queued
  // calls that die with this object, which waits for it before it goes.
  m_thread = std::thread([this, source, folder, maxItems, stop, generation] {
    int found = 0;
    for (const CXMLFile& item : folder.m_listFiles) {
      if (stop->load() || found >= maxItems) break;
      const std::optional<QString> path = FetchClipItem(source, folder, item, stop.get());
      if (!path || stop->load()) continue;
      std::shared_ptr<const ClipPicture> picture = ClipPicture::Load(*path);
      if (!picture) continue;
      ++found;
      ClipReady ready{*path, item.m_nTypeID, std::move(picture)};
      QMetaObject::invokeMethod(this, [this, generation, ready] { Deliver(generation, ready); }, Qt::QueuedConnection);
    }
    QMetaObject::invokeMethod(this, [this, generation] { Done(generation); }, Qt::QueuedConnection);
  });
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
