#pragma once
// The photos of the page about to be shown on the edit screen, decoded on
// the worker pool while the GUI thread goes on (services/image/JpegHandOver.h),
// as urgent work: ahead of the pool's other work, such as page thumbnails.
//
// The page's load (CCartItem::AllocatedImageMemory) then finds each JPEG
// decoded, waits only for one a worker is decoding, and decodes one no
// worker has begun itself; what it draws is what it draws without the
// prefetch. A newer page replaces the older one's work: what was not begun
// is not decoded and finished pictures not taken are dropped.
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class CCartItem;
class IWorkCopies;

namespace ac {

struct JpegDecodeKey;

// The JPEG decodes the edit-screen load of the page will ask for: the
// pictures of its photos, clip art and backgrounds that have none yet, at
// the edit copy's size (EditCopyNeed, model/page/ImageObj.h). Files of other formats
// are left to the load. GUI thread.
std::vector<JpegDecodeKey> EditPictureKeys(const CCartItem& page);

// Loads the page's pictures for the edit screen (AllocatedImageMemory) with
// its JPEG photos decoded on the worker pool at once, through the program's
// one prefetch. GUI thread; AllocatedImageMemory's result.
int LoadPagePictures(CCartItem& page, IWorkCopies& files);

class PagePrefetch {
public:
  PagePrefetch();
  // Drops what is not begun and waits for the decodes under way.
  ~PagePrefetch();
  PagePrefetch(const PagePrefetch&) = delete;
  PagePrefetch& operator=(const PagePrefetch&) = delete;

  // GUI thread: starts decoding the page's pictures; replaces the work of
  // the page asked before.
  void Prefetch(const CCartItem& page);
  // GUI thread: drops every announced picture.
  void Cancel();
  // Waits until the decodes asked for have ended (for tests and benchmarks).
  void WaitIdle();

private:
  void Run();

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<JpegDecodeKey> m_keys;  // not yet handed to the pool
  std::uint64_t m_announcement = 0;
  bool m_busy = false;
  bool m_stop = false;
  std::thread m_thread;
};

}  // namespace ac
