#include "editor/PagePrefetch.h"

#include "model/page/CartItem.h"
#include "model/page/ImageObj.h"
#include "services/core/WorkerPool.h"
#include "services/image/DecodeLimits.h"
#include "services/image/ImageFormat.h"
#include "services/image/JpegHandOver.h"


namespace ac {

namespace {

bool LooksLikeJpeg(const QString& path) {
  // Read as every photo is read: a pipe or a device is no JPEG, at once.
  return DetectImageRawFormat(ReadPhotoFile(path, 64).value_or(QByteArray())) == ImageFormat::JPEG;
}

}  // namespace

std::vector<JpegDecodeKey> EditPictureKeys(const CCartItem& page) {
  std::vector<JpegDecodeKey> keys;
  const QSize need = EditCopyNeed();
  if (need.isEmpty()) return keys;
  // The objects the page's load fills: a path and no picture yet.
  const auto add = [&](const CImageObj& obj) {
    if (obj.m_strPath.isEmpty() || obj.m_pbmAdjust || obj.m_guidRawFormat == ImageFormat::EMF) return;
    keys.push_back(JpegKeyOf(obj, obj.m_strPath, need));
  };
  for (const auto& obj : page.m_ImageObjList) add(*obj);
  for (const auto& obj : page.m_ClipArtList) add(*obj);
  add(page.m_LeftBg);
  add(page.m_RightBg);
  return keys;
}

int LoadPagePictures(CCartItem& page, IWorkCopies& files) {
  static PagePrefetch prefetch;
  prefetch.Prefetch(page);
  const int loaded = page.AllocatedImageMemory(files);
  prefetch.Cancel();  // what the load did not take (a failure stopped it) is dropped
  return loaded;
}

PagePrefetch::PagePrefetch() {
  // The pool and the hand-over are made first, so that they outlive this thread.
  WorkerCount();
  JpegHandOver::Instance();
  m_thread = std::thread([this] { Run(); });
}

PagePrefetch::~PagePrefetch() {
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
    m_keys.clear();
  }
  m_changed.notify_all();
  m_thread.join();
  JpegHandOver::Instance().Clear();
}

void PagePrefetch::Prefetch(const CCartItem& page) {
  std::vector<JpegDecodeKey> keys = EditPictureKeys(page);
  const std::uint64_t number = JpegHandOver::Instance().Announce(keys);
  {
    std::lock_guard lock(m_mutex);
    m_keys = std::move(keys);
    m_announcement = number;
  }
  m_changed.notify_all();
}

void PagePrefetch::Cancel() {
  {
    std::lock_guard lock(m_mutex);
    m_keys.clear();
  }
  JpegHandOver::Instance().Clear();
}

void PagePrefetch::WaitIdle() {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [this] { return m_keys.empty() && !m_busy; });
}

void PagePrefetch::Run() {
  for (;;) {
    std::vector<JpegDecodeKey> keys;
    std::uint64_t number = 0;
    {
      std::unique_lock lock(m_mutex);
      m_changed.wait(lock, [this] { return m_stop || !m_keys.empty(); });
      if (m_stop) return;
      keys = std::move(m_keys);
      m_keys.clear();
      number = m_announcement;
      m_busy = true;
    }
    // Every key once, on the pool and this thread; a key the loader took
    // already, or one of an older page, is skipped by the hand-over. The
    // page is about to be shown: its photos go before the pool's other work
    // (page thumbnails).
    ParallelFor(int(keys.size()), [&](int i) {
      const JpegDecodeKey& key = keys[size_t(i)];
      JpegHandOver& handOver = JpegHandOver::Instance();
      if (LooksLikeJpeg(key.path))
        handOver.DecodeAnnounced(key, number);
      else if (handOver.Begin(key, number))
        handOver.Finish(key, DecodedJpeg(), FileStamp());  // the load reads it its own way
    }, 0, WorkPriority::kUrgent);
    {
      std::lock_guard lock(m_mutex);
      m_busy = false;
    }
    m_changed.notify_all();
  }
}

}  // namespace ac
