#include "model/render/PageDraw.h"

#include "model/page/CartItem.h"
#include "model/page/PageEditor.h"
#include "model/render/PhotoDraw.h"
#include "model/render/TextDrawing.h"
#include "platform/Art.h"
#include "platform/Log.h"
#include "services/catalog/BookGeometry.h"
#include "services/catalog/CoverCatalogue.h"
#include "services/core/WorkerPool.h"

#include <QCoreApplication>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdint>
#include <functional>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr int kGuideWidth = 400;
constexpr int kGuideHeight = 60;
constexpr int kBarcodeBitmap = 333;

bool UnusedHalf(int pageType, bool left) {
  return (left && pageType == PAGETYPE_INSIDE_FRONT) || (!left && pageType == PAGETYPE_INSIDE_BACK);
}

void FillRect(QPainter* dc, const RECT& rc, COLORREF color) { dc->fillRect(ToQRectF(rc), ToQColor(color)); }

// The text engine of the calling thread (pages are drawn on the GUI thread and
// by the preview and composition workers).
CRichEditCtrlEx& ThreadEngine() {
  thread_local CRichEditCtrlEx engine;
  return engine;
}

TextLayerContext TextContext(const CCartItem& page, const IEditorView* view) {
  TextLayerContext ctx;
  ctx.pageKind = page.m_PageType;
  const BookSettings book = view ? view->GetBookSettings() : BookSettings{};
  GetBleedRect(book.nBookType, page.m_PageType, book.nCoverType, 1.0f, &ctx.bleed);
  ctx.fitZoom = view ? view->GetFitZoom() : 1.0f;
  if (ctx.fitZoom <= 0.0f) ctx.fitZoom = 1.0f;
  return ctx;
}

// The page's texts, and on a front cover its spine title. 1 on success.
int DrawPageTexts(const CCartItem& page, QPainter* dc, int width, int height, int flags, const IEditorView* view) {
  std::vector<const CObjControl*> texts;
  texts.reserve(page.m_TextObjList.size());
  for (const auto& t : page.m_TextObjList) texts.push_back(t.get());
  const TextLayerContext ctx = TextContext(page, view);
  const CObjControl* selected = view ? view->GetEditLayout() : nullptr;
  // On the edit screen the text under the open in-place editor is the editor's to show.
  const CObjControl* editing = (flags & DRAW_EDIT) && view ? view->GetInPlaceText() : nullptr;
  if (editing) selected = editing;
  if (DrawTextObjList(texts, dc, width, height, &ThreadEngine(), ctx, flags, selected, editing != nullptr, 0) != 1)
    return 0;
  if (page.m_PageType != PAGETYPE_FRONT_COVER) return 1;
  if (editing && editing == &page.m_Title) return 1;
  const float spine = float(page.m_nSpineWidthOrg);
  const float x = (float(width) - spine) / 2.0f;
  const float y = float(ctx.bleed.top + 47);
  const float w = float(height - (ctx.bleed.top + ctx.bleed.bottom + 94));
  return DrawTitle(&page.m_Title, &ThreadEngine(), dc, ctx, flags, x, y, w, spine);
}

// The memory of the pictures loaded ahead of their drawing by every page
// being drawn at once. A picture waits for room; the room goes first to the
// page that began first and, within a page, in page order, so the page that
// is drawn (or uploaded) next is never starved by those after it. The
// picture a drawing waits for now always goes, room or not: a page holding
// pictures never stops the drawing of another.
class AheadBudget {
public:
  // Pictures of print-size pages: a little more than two print-size
  // canvases in all, the photos of two spreads or so (an order keeps within
  // four canvases, drawing on one).
  static constexpr int64_t kBytes = int64_t(144) << 20;

  static AheadBudget& Instance() {
    static AheadBudget budget;
    return budget;
  }

  // Takes the room at once when bytes fit and no earlier turn waits.
  bool TryAcquire(std::pair<uint64_t, size_t> turn, int64_t bytes) {
    {
      std::lock_guard lock(m_mutex);
      if (!(m_waiting.empty() || turn < *m_waiting.begin()) || !fits(bytes)) return false;
      m_used += bytes;
    }
    m_changed.notify_all();
    return true;
  }

  // Waits until bytes fit, in turn, or until now() holds (read under the
  // budget's lock only: it must not take another lock).
  void Acquire(std::pair<uint64_t, size_t> turn, int64_t bytes, const std::function<bool()>& now) {
    std::unique_lock lock(m_mutex);
    m_waiting.insert(turn);
    m_changed.wait(lock, [&] { return now() || (*m_waiting.begin() == turn && fits(bytes)); });
    m_waiting.erase(turn);
    m_used += bytes;
    lock.unlock();
    m_changed.notify_all();  // the next in turn may fit too
  }
  void Release(int64_t bytes) {
    {
      std::lock_guard lock(m_mutex);
      m_used -= bytes;
    }
    m_changed.notify_all();
  }
  // Something a waiter's now() reads has changed.
  void Wake() {
    { std::lock_guard lock(m_mutex); }
    m_changed.notify_all();
  }
  uint64_t NextPage() { return m_pages.fetch_add(1); }

private:
  bool fits(int64_t bytes) const { return m_used == 0 || m_used + bytes <= kBytes; }

  std::mutex m_mutex;
  std::condition_variable m_changed;
  int64_t m_used = 0;                              // guarded by m_mutex
  std::set<std::pair<uint64_t, size_t>> m_waiting;  // (page, picture), guarded by m_mutex
  std::atomic<uint64_t> m_pages{0};
};

// What a loaded picture holds, about: a photo its picture rectangle at 32
// bits, with room for the decoder's scale stepping past it; a background
// picture its file's picture reduced to cover the rectangle it is drawn
// into (LoadDrawBitmap), or the whole of it where that is smaller.
int64_t AheadBytes(const CImageObj& obj) {
  if (obj.m_dwImageType & IMAGETYPE_BACKGROUND) {
    const double w = std::max<double>(1, obj.m_nImageWidth), h = std::max<double>(1, obj.m_nImageHeight);
    const int rw = obj.m_rtImage.Width(), rh = obj.m_rtImage.Height();
    const double scale = rw > 0 && rh > 0 ? std::min(1.0, std::max(rw / w, rh / h)) : 1.0;
    return int64_t(std::ceil(w * scale)) * int64_t(std::ceil(h * scale)) * 4;
  }
  const int64_t w = std::max(1, obj.m_rtImage.Width()), h = std::max(1, obj.m_rtImage.Height());
  return w * h * 4 * 5 / 4;
}

// Loads the pictures of a page's objects (LoadDrawBitmap) into slots of its
// own (the objects are only read), in page order, on the worker pool, at
// most `ahead` beyond the one the painting thread takes next, within the
// shared budget above. A thread of the feeder's own waits for the turn and
// the room of each picture and then hands its loading to the pool, so no
// worker ever waits for room or turn (the workers also encode the pages). A
// picture the painting wants before a worker has begun it is loaded by the
// painting thread itself. With one worker it does nothing and every picture
// is loaded where it is drawn. Pictures not yet begun when the feeder is
// dropped are not loaded; the drop waits for the ones under way. Not on the
// GUI thread (see below).
class PictureFeeder {
public:
  // Pictures a page drawn on its own loads ahead of its painting, under way
  // or waiting (the budget has the last word): most of a spread's photos at
  // once. All six took a single page's drawing near 250 MB. A page loaded
  // ahead for an order loads all of its own while it waits for a canvas.
  static constexpr size_t kLoadAhead = 4;

  explicit PictureFeeder(const ImageObjList& objects, size_t ahead = kLoadAhead)
      : PictureFeeder(Pointers(objects), ahead) {}
  // objects in the order they are drawn.
  PictureFeeder(const std::vector<const CImageObj*>& objects, size_t ahead)
      : m_slots(std::make_shared<Slots>()), m_ahead(std::max<size_t>(1, ahead)) {
    std::vector<const CImageObj*>& fed = m_slots->objects;
    for (const CImageObj* obj : objects) {
      if (obj->m_guidRawFormat == ImageFormat::EMF || obj->m_strPath.isEmpty()) continue;  // drawn without a picture
      fed.push_back(obj);
    }
    // On the GUI thread a loader's failure message would wait for this
    // thread, which waits for the loader: there every picture is loaded
    // where it is drawn.
    const QCoreApplication* app = QCoreApplication::instance();
    const bool guiThread = app && QThread::currentThread() == app->thread();
    if (ac::WorkerCount() < 2 || fed.size() < 2 || guiThread) {
      fed.clear();
      return;
    }
    m_page = AheadBudget::Instance().NextPage();
    m_slots->state.assign(fed.size(), kNotBegun);
    m_slots->loaded.resize(fed.size());
    m_slots->bytes.assign(fed.size(), 0);
    m_thread = std::thread([this] { Feed(); });
  }
  ~PictureFeeder() {
    Slots& s = *m_slots;
    {
      std::lock_guard lock(s.mutex);
      s.stop = true;
    }
    m_dropped = true;
    s.changed.notify_all();
    AheadBudget::Instance().Wake();
    if (m_thread.joinable()) m_thread.join();
    // Loads under way read the page's objects: they end first. Those still
    // waiting for a worker find the stop and load nothing.
    int64_t held = 0;
    {
      std::unique_lock lock(s.mutex);
      s.changed.wait(lock, [&] { return s.loading == 0; });
      // Every picture is drawn or dropped now.
      for (int64_t& bytes : s.bytes) {
        held += bytes;
        bytes = 0;
      }
    }
    AheadBudget::Instance().Release(held);
  }
  PictureFeeder(const PictureFeeder&) = delete;
  PictureFeeder& operator=(const PictureFeeder&) = delete;

  // Waits until every picture is loaded, or until the next one waits for
  // room in the budget (the pictures drawn before this page give it back),
  // or the feeder loads nothing ahead.
  void WaitLoaded() {
    Slots& s = *m_slots;
    std::unique_lock lock(s.mutex);
    s.changed.wait(lock, [&] {
      return s.stop || s.waitsForRoom ||
             std::all_of(s.state.begin(), s.state.end(), [](State st) { return st == kLoaded; });
    });
  }

  // The loaded picture of obj, waited for (or loaded here when no worker
  // has begun it); false when obj is not fed. The picture taken before it
  // has been drawn by now: its room goes back.
  bool Take(const CImageObj* obj, DrawBitmap* out) {
    Slots& s = *m_slots;
    const auto it = std::find(s.objects.begin(), s.objects.end(), obj);
    if (it == s.objects.end()) return false;
    const size_t i = size_t(it - s.objects.begin());
    m_wanted = i;
    AheadBudget::Instance().Wake();
    bool here = false;
    {
      std::unique_lock lock(s.mutex);
      if (s.state[i] == kNotBegun || s.state[i] == kHanded) {
        s.state[i] = kLoading;
        here = true;
      } else {
        s.changed.wait(lock, [&] { return s.state[i] == kLoaded; });
        *out = std::move(*s.loaded[i]);
      }
    }
    // Loaded where it is drawn: nothing else waits for it. A picture handed
    // to the pool keeps its room until it is drawn, as one loaded there.
    if (here) *out = LoadDrawBitmap(*obj);
    int64_t drawn = 0;
    {
      std::lock_guard lock(s.mutex);
      s.state[i] = kLoaded;
      s.loaded[i].reset();  // taken: the picture goes with *out
      for (size_t k = 0; k < i; ++k) {
        drawn += s.bytes[k];
        s.bytes[k] = 0;
      }
      s.taken = std::max(s.taken, i + 1);
      m_wanted = s.taken;
    }
    s.changed.notify_all();
    AheadBudget::Instance().Release(drawn);  // wakes the waiters, who may now go ahead as well
    return true;
  }

private:
  static std::vector<const CImageObj*> Pointers(const ImageObjList& objects) {
    std::vector<const CImageObj*> pointers;
    pointers.reserve(objects.size());
    for (const auto& obj : objects) pointers.push_back(obj.get());
    return pointers;
  }

  enum State { kNotBegun, kHanded, kLoading, kLoaded };
  // What the feeder shares with the loads handed to the pool: a load still
  // waiting for a worker when the feeder is dropped outlives it.
  struct Slots {
    std::vector<const CImageObj*> objects;  // the fed ones, in page order; set before any load
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<State> state;                       // guarded by mutex
    std::vector<std::optional<DrawBitmap>> loaded;  // guarded by mutex
    std::vector<int64_t> bytes;                     // room each picture holds in the budget, guarded by mutex
    size_t taken = 0;                               // pictures taken so far, guarded by mutex
    int loading = 0;                                // loads under way on the pool, guarded by mutex
    bool stop = false;                              // guarded by mutex
    bool waitsForRoom = false;                      // the feeder waits for the budget, guarded by mutex
  };

  std::shared_ptr<Slots> m_slots;
  const size_t m_ahead;                // pictures loaded ahead of the one taken next
  std::atomic<size_t> m_wanted{0};     // the picture the painting waits for or takes next
  std::atomic<bool> m_dropped{false};  // the feeder is being dropped
  uint64_t m_page = 0;                 // this page's turn in the budget
  std::thread m_thread;

  // Hands the pictures to the pool in page order, each once it is among
  // the next m_ahead and has room; until none is left or the feeder is
  // dropped.
  void Feed() {
    Slots& s = *m_slots;
    for (size_t i = 0; i < s.objects.size(); ++i) {
      {
        std::unique_lock lock(s.mutex);
        s.changed.wait(lock, [&] { return s.stop || i < s.taken + m_ahead; });
        if (s.stop) return;
        if (s.state[i] != kNotBegun) continue;  // the painting came first
      }
      const int64_t bytes = AheadBytes(*s.objects[i]);
      if (!AheadBudget::Instance().TryAcquire({m_page, i}, bytes)) {
        setWaitsForRoom(true);
        AheadBudget::Instance().Acquire({m_page, i}, bytes,
                                        [this, i] { return m_dropped.load() || m_wanted.load() == i; });
        setWaitsForRoom(false);
      }
      {
        std::lock_guard lock(s.mutex);
        if (s.stop || s.state[i] != kNotBegun) {
          AheadBudget::Instance().Release(bytes);
          if (s.stop) return;
          continue;
        }
        s.bytes[i] = bytes;
        s.state[i] = kHanded;
      }
      ac::PostTask([shared = m_slots, i] { Load(*shared, i); });
    }
  }

  void setWaitsForRoom(bool waits) {
    {
      std::lock_guard lock(m_slots->mutex);
      m_slots->waitsForRoom = waits;
    }
    m_slots->changed.notify_all();
  }

  // A worker loads picture i unless the painting took it over or the
  // feeder was dropped meanwhile.
  static void Load(Slots& s, size_t i) {
    {
      std::lock_guard lock(s.mutex);
      if (s.stop || s.state[i] != kHanded) return;
      s.state[i] = kLoading;
      ++s.loading;
    }
    DrawBitmap made = LoadDrawBitmap(*s.objects[i]);
    {
      std::lock_guard lock(s.mutex);
      s.loaded[i] = std::move(made);
      s.state[i] = kLoaded;
      --s.loading;
    }
    s.changed.notify_all();
  }
};

}  // namespace

namespace ac {

class PagePictures::Feeder : public PictureFeeder {
public:
  using PictureFeeder::PictureFeeder;
};

namespace {
// The page's pictures in the order its drawing takes them: the background
// pictures it draws, left first, then the photos.
std::vector<const CImageObj*> FedPictures(const CCartItem& page) {
  std::vector<const CImageObj*> fed;
  for (bool left : {true, false}) {
    const CImageObj& bg = left ? page.m_LeftBg : page.m_RightBg;
    if (!UnusedHalf(page.m_PageType, left) && !bg.m_strPath.isEmpty()) fed.push_back(&bg);
  }
  for (const auto& obj : page.m_ImageObjList) fed.push_back(obj.get());
  return fed;
}
}  // namespace

PagePictures::PagePictures(const CCartItem& page) {
  const std::vector<const CImageObj*> fed = FedPictures(page);
  m_feeder = std::make_unique<Feeder>(fed, fed.size());
}

PagePictures::~PagePictures() = default;

void PagePictures::WaitLoaded() { m_feeder->WaitLoaded(); }

}  // namespace ac

namespace {

int DrawBgColor(const CCartItem& page, QPainter* dc, bool left, int flags, int width, int height) {
  if (!dc) {
    AC_LOG("hDC is NULL");
    return (flags & DRAW_EDIT) ? 1 : 0;
  }
  const CImageObj& bg = left ? page.m_LeftBg : page.m_RightBg;
  const COLORREF color = UnusedHalf(page.m_PageType, left) ? kWhite : bg.m_crColor;
  FillRect(dc, page.BgColorRect(left, flags, width, height), color);
  return 1;
}

// The half's background picture, as loaded, hides its colour: it is opaque
// and covers BgColorRect.
bool BgPictureCovers(const CCartItem& page, bool left, const DrawBitmap& loaded, int flags, int width, int height) {
  // An inside cover clips its pictures to its page.
  if (page.m_PageType == PAGETYPE_INSIDE_FRONT || page.m_PageType == PAGETYPE_INSIDE_BACK) return false;
  const CImageObj& bg = left ? page.m_LeftBg : page.m_RightBg;
  if (!loaded.bitmap || !loaded.opaque || bg.m_strPath.isEmpty() || bg.m_guidRawFormat == ImageFormat::EMF) return false;
  // Tiles fill the whole picture rectangle; a stretched picture only its own.
  const RECT pic = page.BgPictureRect(left, flags, width, height);
  const RECT colour = page.BgColorRect(left, flags, width, height);
  return pic.left <= colour.left && pic.top <= colour.top && pic.right >= colour.right && pic.bottom >= colour.bottom;
}

// loaded: the half's picture loaded beforehand (LoadDrawBitmap, taken out
// of it), off the edit screen; null loads it here.
int DrawBgImage(const CCartItem& page, QPainter* dc, bool left, int quality, int flags, int width, int height,
                DrawBitmap* loaded) {
  const bool edit = flags & DRAW_EDIT;
  if (!dc) {
    AC_LOG("hDC is NULL");
    return edit ? 1 : 0;
  }
  const CImageObj& bg = left ? page.m_LeftBg : page.m_RightBg;
  if (UnusedHalf(page.m_PageType, left) || bg.m_strPath.isEmpty()) return 1;
  const RECT picture = page.BgPictureRect(left, flags, width, height);
  if (loaded && !edit) loaded->pic = picture;
  if (DrawImageObj(bg, dc, quality, flags, page.m_PageType, width, height, page.m_pOwner, false, &picture,
                   edit ? nullptr : loaded) == 1)
    return 1;
  if (!edit) AC_LOG("DrawImageObj Failed");
  return 0;
}

// ahead: the photos loading ahead of this drawing (list 0 only), or null.
int DrawImageObjList(const CCartItem& page, QPainter* dc, int width, int height, int quality, int list, int flags,
                     const CObjControl* selected, int selectMode, IProgressWindow* progress, ac::PagePictures* ahead) {
  if (!dc) {
    AC_LOG("hDC is NULL");
    return 0;
  }
  const bool edit = flags & DRAW_EDIT;
  const bool insideCover = page.m_PageType == PAGETYPE_INSIDE_FRONT || page.m_PageType == PAGETYPE_INSIDE_BACK;
  const int half = width / 2;
  if (edit && insideCover) {
    const float z = PageZoom(page.m_pOwner);
    int f = int(float(kGuideWidth) / z), g = int(float(kGuideHeight) / z);
    if (half < f) {
      f = half - 20;
      g = (half - 20) * kGuideHeight / kGuideWidth;
    }
    const int x = (half - f) / 2 + (page.m_PageType == PAGETYPE_INSIDE_BACK ? half : 0);
    const int y = (height - g) / 2;
    dc->save();
    dc->setRenderHint(QPainter::SmoothPixmapTransform, true);
    dc->drawImage(QRectF(x, y, f, g), ac::art::Image(QStringLiteral("IDR_PNG_PAGEGUIDE")));
    dc->restore();
  }
  if (!(flags & DRAW_COMPOSITION) && page.m_PageType == PAGETYPE_INSIDE_BACK) {
    const QRPlaceholder ph = GetQRPlaceholder(width, height);
    dc->save();
    dc->setRenderHint(QPainter::SmoothPixmapTransform, true);
    dc->drawImage(ToQRectF(ph.rect), ac::art::Image(QString::fromLatin1(ph.name)));
    dc->restore();
  }
  const ImageObjList& objects = list == 0 ? page.m_ImageObjList : page.m_ClipArtList;
  // Off the edit screen the pictures are loaded and adjusted on the worker
  // pool, in page order, while this thread paints each as soon as it is ready.
  PictureFeeder* fed = !edit && list == 0 && ahead ? ahead->feeder() : nullptr;
  std::optional<PictureFeeder> feeder;
  if (!edit && !fed) fed = &feeder.emplace(objects);
  int result = 1;
  for (const auto& obj : objects) {
    bool selectedDraw = false;
    if (edit && obj.get() == selected) {
      if (selectMode == 4) continue;
      if ((selectMode == 0 || selectMode == 2) && (obj->m_dwImageType & (IMAGETYPE_PHOTO | IMAGETYPE_SERVER))) {
        DrawAlphaImageObj(*obj, dc);
        selectedDraw = true;
      }
    }
    if (progress) progress->Notify(kWmUserDrawStep);
    if (!edit && insideCover && obj->m_strPath.isEmpty()) continue;
    DrawBitmap loaded;
    const bool taken = fed && fed->Take(obj.get(), &loaded);
    result = DrawImageObj(*obj, dc, quality, flags, page.m_PageType, width, height, page.m_pOwner, selectedDraw, nullptr,
                          taken ? &loaded : nullptr);
    if (result != 1 && !edit) {
      AC_LOG("DrawImageObj Failed");
      return 0;
    }
  }
  if (!edit && page.m_PageType == PAGETYPE_INSIDE_FRONT) FillRect(dc, RECT{0, 0, half, height}, kWhite);
  if (!edit && page.m_PageType == PAGETYPE_INSIDE_BACK) FillRect(dc, RECT{half, 0, 2 * half, height}, kWhite);
  return result;
}

int DrawQRCodeObjList(const CCartItem& page, QPainter* dc, int flags) {
  if (!dc) return 0;
  int result = 1;
  for (const auto& qr : page.m_QRCodeList) {
    if (qr->m_strURL.isEmpty()) continue;
    if (qr->DrawQRCodeObj(dc) == 1) continue;
    result = 0;
    if (!(flags & DRAW_EDIT)) {
      AC_LOG("DrawImageObj Failed");
      return 0;
    }
  }
  return result;
}

}  // namespace

int DrawFrame(IPageEditor* editor, const CCartItem* page, QPainter* dc, int width, int height, int quality, int flags,
              IProgressWindow* progress, const CObjControl* selected, int selectMode, ac::PagePictures* ahead) {
  if (!page || !dc) return 0;
  const bool edit = flags & DRAW_EDIT;
  const bool composing = flags & DRAW_COMPOSITION;
  if (!(flags & DRAW_PROGRESS)) progress = nullptr;
  auto cancelled = [&] {
    if (!composing || !editor || !editor->IsCancelRequested()) return false;
    AC_LOG("CompositionCancel");
    return true;
  };
  // Each layer: on the edit screen a failure is only logged.
  auto layer = [&](bool ok, const char* failure) {
    if (ok) return true;
    AC_LOG("%s", failure);
    return edit;
  };

  if (cancelled()) return 0;
  // Off the edit screen the background pictures come loaded ahead with the
  // photos; an opaque one that covers its half hides the half's colour,
  // which is then not filled.
  DrawBitmap bgLoaded[2];
  bool bgTaken[2] = {false, false};
  bool bgCovers[2] = {false, false};
  if (!edit && ahead) {
    for (int i = 0; i < 2; ++i) {
      const bool left = i == 0;
      bgTaken[i] = ahead->feeder()->Take(left ? &page->m_LeftBg : &page->m_RightBg, &bgLoaded[i]);
      bgCovers[i] = bgTaken[i] && BgPictureCovers(*page, left, bgLoaded[i], flags, width, height);
    }
  }
  if (!bgCovers[0]) DrawBgColor(*page, dc, true, flags, width, height);
  if (progress) progress->Step(0, 0);
  if (!bgCovers[1]) DrawBgColor(*page, dc, false, flags, width, height);

  if (cancelled()) return 0;
  for (int i = 0; i < 2; ++i) {
    if (progress) progress->Notify(kWmUserDrawStep);
    if (!layer(DrawBgImage(*page, dc, i == 0, quality, flags, width, height, bgTaken[i] ? &bgLoaded[i] : nullptr) == 1,
               "DrawBgImage Failed"))
      return 0;
  }

  if (cancelled()) return 0;
  for (int list : {0, 1})
    if (!layer(DrawImageObjList(*page, dc, width, height, quality, list, flags, selected, selectMode, progress,
                                      ahead) == 1,
               "DrawImageObjList Failed"))
      return 0;

  if (cancelled()) return 0;
  if (!layer(DrawPageTexts(*page, dc, width, height, flags, editor) == 1, "DrawTextObject Failed")) return 0;

  if (cancelled()) return 0;
  if (!layer(DrawQRCodeObjList(*page, dc, flags) == 1, "DrawQRCode Failed")) return 0;

  const BookSettings book = editor ? editor->GetBookSettings() : BookSettings{};
  if (page->m_PageType == PAGETYPE_FRONT_COVER && !composing)
    DrawBarcodePlace(*dc, book.nBookType, book.nCoverType, width, height);
  return 1;
}

void DrawBarcodePlace(QPainter& dc, int bookType, int coverType, int width, int height) {
  if (coverType == ac::kCoverLeather) return;  // a material cover has no bar code place
  int y = height - 207;
  if (coverType == kCoverTypeHard) {
    RECT bleed;
    GetBleedRect(bookType, PAGETYPE_FRONT_COVER, coverType, 1.0f, &bleed);
    y -= bleed.bottom;
  }
  dc.drawImage(QRectF(width / 2 - 559, y, 339, 127), ac::art::Bitmap(kBarcodeBitmap));
}
