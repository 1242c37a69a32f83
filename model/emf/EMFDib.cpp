// Decoding of device-independent bitmaps and the ternary raster operations.
#include "model/emf/CSCEMFdcRenderer.h"

#include "platform/Log.h"
#include "services/core/WorkerPool.h"
#include "services/image/DecodeLimits.h"
#include "services/image/PictureDecode.h"

#include <QHash>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace {

uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Largest bitmap decoded: enough for print-size clip art, small enough that a
// hostile header cannot exhaust memory (the bits must be present anyway).
constexpr uint64_t kMaxPixels = uint64_t(16384) * 16384;
constexpr uint64_t kMaxRlePixels = uint64_t(4096) * 4096;

// Value of a colour channel given by a bit mask, scaled to 0..255.
struct Field {
  uint32_t mask = 0;
  int shift = 0, bits = 0;
  explicit Field(uint32_t m = 0) : mask(m) {
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    while (bits < 32 - shift && ((m >> (shift + bits)) & 1)) ++bits;
  }
  int Get(uint32_t v) const {
    if (!mask || !bits) return 0;
    const uint32_t x = (v & mask) >> shift;
    const uint32_t max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
    return int((uint64_t(x) * 255 + max / 2) / max);
  }
};

// Run-length encoded 8- or 4-bit bits (bottom-up) of a w x h bitmap, into
// img's 8-bit pixels when given; pixels the runs leave out keep index 0,
// runs past the edges are cut off. True when the runs reach their end: the
// end-of-bitmap mark, or past the last row; false when the bits end before.
bool DecodeRle(std::span<const uint8_t> bits, bool four, int w, int h, QImage* img) {
  int x = 0, y = h - 1;
  size_t i = 0;
  auto put = [&](int index) {
    if (img && x >= 0 && x < w && y >= 0 && y < h) img->scanLine(y)[x] = uchar(index);
    ++x;
  };
  while (i + 1 < bits.size() && y >= 0) {
    const uint8_t n = bits[i], c = bits[i + 1];
    i += 2;
    if (n > 0) {
      for (int k = 0; k < n && x < w; ++k) put(four ? ((k & 1) ? (c & 0xF) : (c >> 4)) : c);
      continue;
    }
    if (c == 0) {  // end of line
      x = 0, --y;
    } else if (c == 1) {  // end of bitmap
      return true;
    } else if (c == 2) {  // delta
      if (i + 1 >= bits.size()) return false;
      x = std::min(x + bits[i], w), y -= bits[i + 1];
      i += 2;
    } else {  // absolute run of c pixels, padded to 16 bits
      const size_t bytes = four ? (size_t(c) + 1) / 2 : size_t(c);
      if (i + bytes > bits.size()) return false;
      for (int k = 0; k < c; ++k) {
        const uint8_t b = bits[i + (four ? size_t(k) / 2 : size_t(k))];
        put(four ? ((k & 1) ? (b & 0xF) : (b >> 4)) : b);
      }
      i += (bytes + 1) & ~size_t(1);
    }
  }
  // The last row's pixels need no end-of-line mark after them.
  return y <= 0;
}

// A bitmap's layout as its header gives it.
struct DibLayout {
  uint32_t headerSize = 0;
  int64_t width = 0, height = 0;  // height: its rows (the header's sign tells the order)
  bool topDown = false;
  bool core = false;              // the old 12-byte header
  uint32_t bitCount = 0, compression = U_BI_RGB, clrUsed = 0;
  bool pictureFile = false;       // the bits are a whole picture file (BI_JPEG, BI_PNG)
  bool rle = false;
  uint64_t stride = 0;            // bytes a row of uncompressed bits takes
};

// The layout of a bitmap DecodeDib draws; no value for one it refuses from
// its header alone (malformed, of a kind not drawn, or too large).
std::optional<DibLayout> ReadDibLayout(const std::vector<uint8_t>& info) {
  if (info.size() < 12) return std::nullopt;
  DibLayout d;
  d.headerSize = U32(info.data());
  int64_t height = 0;
  if (d.headerSize == 12) {
    d.core = true;
    d.width = U16(info.data() + 4), height = int16_t(U16(info.data() + 6));
    d.bitCount = U16(info.data() + 10);
  } else {
    if (d.headerSize < 40 || d.headerSize > info.size()) return std::nullopt;
    d.width = int32_t(U32(info.data() + 4)), height = int32_t(U32(info.data() + 8));
    d.bitCount = U16(info.data() + 14), d.compression = U32(info.data() + 16), d.clrUsed = U32(info.data() + 32);
  }
  d.pictureFile = d.compression == 4 || d.compression == 5;
  if (d.pictureFile) return d;
  if (d.width <= 0 || height == 0 || d.width > 65535 || std::abs(height) > 65535) return std::nullopt;
  d.topDown = height < 0;
  d.height = std::abs(height);
  if (uint64_t(d.width) * uint64_t(d.height) > kMaxPixels) return std::nullopt;
  d.rle = (d.compression == U_BI_RLE8 && d.bitCount == 8) || (d.compression == U_BI_RLE4 && d.bitCount == 4);
  if (d.compression != U_BI_RGB && d.compression != U_BI_BITFIELDS && !d.rle) return std::nullopt;
  if (d.bitCount != 1 && d.bitCount != 4 && d.bitCount != 8 && d.bitCount != 16 && d.bitCount != 24 &&
      d.bitCount != 32)
    return std::nullopt;
  // Run-length bits may describe far more pixels than they hold; they get a smaller ceiling.
  if (d.rle && (d.topDown || uint64_t(d.width) * uint64_t(d.height) > kMaxRlePixels)) return std::nullopt;
  d.stride = ((uint64_t(d.width) * d.bitCount + 31) / 32) * 4;
  return d;
}

// The pictures of PNG and JPEG records as last decoded, kept for the next
// playbacks of the same metafile (a page is drawn on the screen, in its
// thumbnail and for the print): each is decoded once, at the size it is
// drawn and no smaller than a page on the screen needs, again only when a
// larger drawing needs more. A record that could not be decoded within the
// bounds is kept as such and not tried again.
//
// A record's picture is decoded beside the playbacks that want it, on the
// pool's threads for awaited tasks (ac::PostAwaitedTask), never behind the
// page drawings on the workers, which wait for it: a playback waits for it
// only until its own time is up, and a decode the playback's time cut short
// goes on to its end, so that a later playback finds the picture (on a busy
// machine one decode may take longer than a playback may). A record being
// decoded is waited for, never decoded twice at once.
struct CachedRecord {
  size_t hash = 0;  // Fingerprint of the picture file
  // What holds the record's picture file, to tell records of the same
  // fingerprint apart: the metafile it came in (shared, not copied) or a
  // copy of the picture file alone.
  QByteArray holder;
  const char* at = nullptr;
  qsizetype size = 0;
  QImage image;  // null: refused
  QSize fileSize;
  // What the picture file gave: Whole; Cut when it ends before its picture
  // does (image holds the rows it had, or is null for one far too short);
  // TooLarge or Unreadable (broken before any row) when it is refused.
  ac::PictureState wholeness = ac::PictureState::Whole;

  bool Holds(const char* bytes, qsizetype n) const {
    return size == n && (at == bytes || std::memcmp(at, bytes, size_t(n)) == 0);
  }
};

// The most a metafile may be to be held whole for its records' pictures
// (as the drawings keep the files they read).
constexpr qsizetype kMaxSharedFile = qsizetype(32) << 20;

// An entry for the picture file bits: it holds the metafile the bits lie
// in, when that is its own memory and not too large, else a copy of bits.
CachedRecord EntryFor(const QByteArray& bits, const QByteArray* file, size_t hash) {
  CachedRecord e;
  e.hash = hash;
  // Bytes of another's memory (fromRawData) have no owner to share.
  const bool owned = file && const_cast<QByteArray*>(file)->data_ptr().isMutable();
  const bool inFile = owned && file->size() <= kMaxSharedFile &&
                      bits.constData() >= file->constData() &&
                      bits.constData() + bits.size() <= file->constData() + file->size();
  e.holder = inFile ? *file : QByteArray(bits.constData(), bits.size());
  e.at = inFile ? bits.constData() : e.holder.constData();
  e.size = bits.size();
  return e;
}

// The most a record's picture file may hold while it decodes: a real clip
// art's bitmap comes nowhere near, and a hostile one cannot take the memory
// of the page drawing around it.
constexpr qint64 kMaxRecordDecodeBytes = qint64(96) << 20;

// The longest a decode beside the playbacks may take: far beyond what a
// real picture needs on a busy machine; one that takes longer is refused,
// so that a hostile record does not hold a worker for good.
constexpr qint64 kMaxDecodeMilliseconds = 180000;

// The least size, on its longer side, a record's picture is decoded at (when
// it is that large): the page on the screen, its thumbnail and the
// metafile's own rasterization are all drawn from one decode, whichever
// comes first. The picture costs the same to read at any reduced size.
constexpr int kLeastDecodedSide = 1024;

// The side of the box a record's picture is read into when only its
// wholeness is checked.
constexpr int kWholenessCheckSide = 64;

// What a record's picture file gave its decode: one that could not be held
// within the bounds is too large, one that ends before its picture does (or
// is far too short for the picture it declares) is cut however little of it
// was read, one broken before any row of it is unreadable. The drawing and
// the check of a metafile judge by this one rule, so that the customer is
// told of a record what the check before an order finds.
ac::PictureState WholenessOf(const ac::DecodedPicture& decoded, qint64 fileBytes) {
  if (!decoded.image.isNull()) return decoded.cut ? ac::PictureState::Cut : ac::PictureState::Whole;
  if (decoded.status == ac::kStatusOutOfMemory) return ac::PictureState::TooLarge;
  if (decoded.cut || ac::PictureFileFarTooShort(decoded.fileSize, fileBytes)) return ac::PictureState::Cut;
  return ac::PictureState::Unreadable;
}

QSize AtLeastLeastSide(QSize wanted, QSize whole) {
  if (wanted.isEmpty() || whole.isEmpty()) return wanted;  // the whole picture
  const double scale = std::min(1.0, double(kLeastDecodedSide) / std::max(whole.width(), whole.height()));
  return wanted.expandedTo(QSize(int(std::ceil(whole.width() * scale)), int(std::ceil(whole.height() * scale))));
}

// One record's picture being decoded beside the playbacks: what it decodes
// (its bits held by the entry) and, once done, the picture in the entry.
struct RecordDecode {
  CachedRecord entry;
  std::function<QSize(QSize)> needFor;  // of the playback that began it
  bool done = false;                    // guarded by the cache's mutex
  bool refusalTold = false;             // a playback has counted the refusal
};

class RecordCache {
public:
  // Never destroyed: a decode still running when the program ends (stopped
  // between two of its rows as the workers are, ac::ShutDownWorkers) ends
  // into it.
  static RecordCache& Instance() {
    static RecordCache* cache = new RecordCache;
    return *cache;
  }
  std::optional<CachedRecord> Find(const QByteArray& bits, size_t hash) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
      if (it->hash != hash || !it->Holds(bits.constData(), bits.size())) continue;
      m_entries.splice(m_entries.begin(), m_entries, it);  // most recently used first
      return m_entries.front();
    }
    return std::nullopt;
  }
  // Waits until no decode is under way (each has kept its picture), then
  // forgets every picture.
  void Clear() {
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_decoding.empty(); });
    m_entries.clear();
  }
  void SetHook(std::function<void()> hook) {
    std::lock_guard lock(m_mutex);
    m_hook = std::move(hook);
  }
  // The decode of the record under way, or one begun now on the worker
  // pool for needFor (*begun set).
  std::shared_ptr<RecordDecode> Decode(const QByteArray& bits, size_t hash, const QByteArray* file,
                                       const std::function<QSize(QSize)>& needFor, bool* begun) {
    std::shared_ptr<RecordDecode> job;
    {
      std::lock_guard lock(m_mutex);
      for (const auto& d : m_decoding)
        if (d->entry.hash == hash && d->entry.Holds(bits.constData(), bits.size())) return *begun = false, d;
      job = std::make_shared<RecordDecode>();
      job->entry = EntryFor(bits, file, hash);
      job->needFor = needFor;
      m_decoding.push_back(job);
    }
    *begun = true;
    // On a thread of its own, not behind the drawings on the pool: a page
    // drawing on a worker waits for it, and every worker may be one.
    ac::PostAwaitedTask([this, job] { Run(job); });
    return job;
  }
  // Waits for the decode until the deadline; true when it is done.
  bool Wait(const RecordDecode& job, QDeadlineTimer deadline) {
    std::unique_lock lock(m_mutex);
    while (!job.done && !deadline.hasExpired()) {
      if (deadline.isForever())
        m_done.wait(lock);
      else
        m_done.wait_for(lock, std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime())));
    }
    return job.done;
  }
  // True for the first playback that finds the decode refused.
  bool FirstToTellRefusal(RecordDecode& job) {
    std::lock_guard lock(m_mutex);
    return !std::exchange(job.refusalTold, true);
  }

private:
  void Run(const std::shared_ptr<RecordDecode>& job) {
    std::function<void()> hook;
    {
      std::lock_guard lock(m_mutex);
      hook = m_hook;
    }
    if (hook) hook();
    const auto& needFor = job->needFor;
    const QDeadlineTimer bound(kMaxDecodeMilliseconds, Qt::CoarseTimer);
    ac::DecodedPicture picture = ac::DecodePictureData(
        QByteArray::fromRawData(job->entry.at, job->entry.size),
        [&needFor](QSize whole) { return AtLeastLeastSide(needFor ? needFor(whole) : QSize(), whole); },
        QImage::Format_RGB32, bound, kMaxRecordDecodeBytes);
    ac::PictureState wholeness = WholenessOf(picture, job->entry.size);
    // One that outlasted its bound is refused as too large for a drawing.
    if (wholeness == ac::PictureState::Unreadable && bound.hasExpired()) wholeness = ac::PictureState::TooLarge;
    if (picture.image.isNull()) AC_LOG("metafile bitmap not drawn: %s", picture.error);
    else if (picture.cut) AC_LOG("metafile bitmap cut short: %s", picture.error);
    // A decode the program's end stopped is no verdict on the picture: it is
    // not kept, so that no later drawing takes it for refused.
    const bool stopped = picture.image.isNull() && ac::TaskStopping();
    {
      std::lock_guard lock(m_mutex);
      job->entry.image = std::move(picture.image);
      job->entry.fileSize = picture.fileSize;
      job->entry.wholeness = wholeness;
      job->done = true;
      if (!stopped) Keep(job->entry);
      m_decoding.erase(std::remove(m_decoding.begin(), m_decoding.end(), job), m_decoding.end());
    }
    m_done.notify_all();
  }
  // Under the mutex.
  void Keep(CachedRecord entry) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
      if (it->hash == entry.hash && it->Holds(entry.at, entry.size)) {
        m_entries.erase(it);
        break;
      }
    }
    m_entries.push_front(std::move(entry));
    // A few records and their pictures at drawn size; the least recently
    // used go first. A metafile held for several of its records counts once.
    qint64 bytes = 0;
    size_t count = 0;
    std::vector<const char*> held;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
      bytes += it->image.sizeInBytes();
      if (std::find(held.begin(), held.end(), it->holder.constData()) == held.end()) {
        held.push_back(it->holder.constData());
        bytes += it->holder.size();
      }
      if (++count > 1 && (count > kMaxCachedRecords || bytes > kMaxCachedBytes)) {
        it = m_entries.erase(it);
      } else {
        ++it;
      }
    }
  }

  static constexpr size_t kMaxCachedRecords = 32;
  static constexpr qint64 kMaxCachedBytes = qint64(96) << 20;
  std::mutex m_mutex;
  std::condition_variable m_done;
  std::list<CachedRecord> m_entries;
  std::vector<std::shared_ptr<RecordDecode>> m_decoding;
  std::function<void()> m_hook;
};

// Stands for a record's picture file in the cache: its size and a few
// samples of its bytes. Records of one fingerprint are told apart by their
// bytes; a playback does not hash a large picture's every byte again.
size_t Fingerprint(const QByteArray& bits) {
  constexpr qsizetype kEnds = 1024, kSamples = 64, kSample = 16;
  const qsizetype n = bits.size();
  const char* p = bits.constData();
  if (n <= 4 * kEnds) return qHashBits(p, size_t(n));
  size_t h = qHash(n);
  h = qHashBits(p, kEnds, h);
  h = qHashBits(p + n - kEnds, kEnds, h);
  for (qsizetype i = 1; i < kSamples; ++i) h = qHashBits(p + n / kSamples * i, kSample, h);
  return h;
}

// A picture file in a record's bits, decoded at the size needFor asks of its
// whole size (through the cache). Null when it was refused or ends before
// its first row, or when it is still being decoded at the deadline (the
// playback's time is up then): the decode goes on.
QImage DecodeRecordPicture(const SCDib& dib, const std::function<QSize(QSize)>& needFor, QDeadlineTimer deadline,
                           QSize* fileSize, ac::PictureState* refusedNow, bool* cut, ac::PictureState* leftOut) {
  const QByteArray bits = QByteArray::fromRawData(reinterpret_cast<const char*>(dib.Bits().data()),
                                                  qsizetype(dib.Bits().size()));
  const size_t hash = Fingerprint(bits);
  const auto need = [&needFor](QSize whole) { return needFor ? needFor(whole) : QSize(); };
  // Covers the need when no dimension falls short of it (or it is the whole picture).
  const auto covers = [&need](const CachedRecord& e) {
    const QSize wanted = need(e.fileSize);
    return e.image.size() == e.fileSize || wanted.isEmpty() ||
           (e.image.width() >= std::min(wanted.width(), e.fileSize.width()) &&
            e.image.height() >= std::min(wanted.height(), e.fileSize.height()));
  };
  const auto answer = [fileSize, cut, leftOut](const CachedRecord& e) {
    if (fileSize) *fileSize = e.fileSize;
    if (cut) *cut = e.wholeness == ac::PictureState::Cut;
    if (leftOut && e.image.isNull()) *leftOut = e.wholeness;
    return e.image;  // null: refused, drawn as missing
  };
  RecordCache& cache = RecordCache::Instance();
  for (;;) {
    if (const auto hit = cache.Find(bits, hash); hit && (hit->image.isNull() || covers(*hit))) return answer(*hit);
    bool begun = false;
    const std::shared_ptr<RecordDecode> job = cache.Decode(bits, hash, dib.recordFile, needFor, &begun);
    if (!cache.Wait(*job, deadline)) return {};
    if (job->entry.image.isNull()) {
      if (refusedNow && cache.FirstToTellRefusal(*job)) *refusedNow = job->entry.wholeness;
      return answer(job->entry);
    }
    // Decoded for another playback smaller than this one draws it: again, larger.
    if (begun || covers(job->entry)) return answer(job->entry);
  }
}
}  // namespace

void ClearDibCache() { RecordCache::Instance().Clear(); }

void SetRecordDecodeHookForTesting(std::function<void()> hook) { RecordCache::Instance().SetHook(std::move(hook)); }

QImage DecodeDib(const SCDib& dib, const std::vector<QRgb>* palette, const QRgb* monoColours, bool keepAlpha,
                 QDeadlineTimer deadline, const std::function<QSize(QSize)>& needFor, QSize* fileSize,
                 ac::PictureState* refusedNow, bool* cut, ac::PictureState* leftOut) {
  if (fileSize) *fileSize = QSize();
  if (refusedNow) *refusedNow = ac::PictureState::Whole;
  if (cut) *cut = false;
  if (leftOut) *leftOut = ac::PictureState::Whole;
  const std::vector<uint8_t>& info = dib.info;
  const std::optional<DibLayout> layout = ReadDibLayout(info);
  if (!layout) return {};
  if (layout->pictureFile) return DecodeRecordPicture(dib, needFor, deadline, fileSize, refusedNow, cut, leftOut);
  const uint32_t hs = layout->headerSize, bitCount = layout->bitCount, compression = layout->compression,
                 clrUsed = layout->clrUsed;
  const bool core = layout->core, topDown = layout->topDown, rle = layout->rle;
  const int64_t width = layout->width, h = layout->height;
  const uint64_t stride = layout->stride;
  if (!rle && stride * uint64_t(h) > dib.Bits().size()) return {};

  // Colour table or bit fields after the header.
  const size_t tableAt = hs;
  std::vector<QRgb> table;
  uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (bitCount == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  if (bitCount <= 8) {
    uint64_t n = clrUsed && !core ? clrUsed : (uint64_t(1) << bitCount);
    n = std::min<uint64_t>(n, uint64_t(1) << bitCount);
    const size_t entry = dib.usage == U_DIB_PAL_COLORS ? 2 : (core ? 3 : 4);
    for (uint64_t i = 0; i < n; ++i) {
      const size_t at = tableAt + size_t(i) * entry;
      if (at + entry > info.size()) break;
      const uint8_t* e = info.data() + at;
      if (dib.usage == U_DIB_PAL_COLORS) {
        const uint16_t idx = U16(e);
        if (palette && idx < palette->size())
          table.push_back((*palette)[idx] | 0xFF000000u);
        else
          table.push_back(qRgb(idx & 0xFF, idx & 0xFF, idx & 0xFF));
      } else {
        table.push_back(qRgb(e[2], e[1], e[0]));
      }
    }
    if (monoColours && bitCount == 1) table = {monoColours[0], monoColours[1]};
    while (table.size() < (size_t(1) << bitCount)) table.push_back(qRgb(0, 0, 0));
  } else if (compression == U_BI_BITFIELDS) {
    if (hs >= 52) {
      for (int i = 0; i < 3; ++i) masks[i] = U32(info.data() + 40 + 4 * i);
    } else {
      if (tableAt + 12 > info.size()) return {};
      for (int i = 0; i < 3; ++i) masks[i] = U32(info.data() + tableAt + 4 * i);
    }
  }

  const int w = int(width), hh = int(h);
  // The picture and, for an alpha-less 32-bit one, nothing more: held in the
  // budget while it is made.
  const ac::DecodeReservation held(int64_t(w) * hh * (bitCount <= 8 ? 1 : 4));
  if (!held.ok()) return {};
  QImage img;
  if (bitCount <= 8) {
    img = QImage(w, hh, QImage::Format_Indexed8);
    if (img.isNull()) return {};
    img.setColorTable(QList<QRgb>(table.begin(), table.end()));
  } else {
    img = QImage(w, hh, keepAlpha && bitCount == 32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (img.isNull()) return {};
  }
  if (fileSize) *fileSize = img.size();
  if (rle) {
    img.fill(0);
    DecodeRle(dib.Bits(), bitCount == 4, w, hh, &img);
    return img;
  }
  const Field fr(masks[0]), fg(masks[1]), fb(masks[2]);
  bool anyAlpha = false;
  for (int y = 0; y < hh; ++y) {
    const uint8_t* row = dib.Bits().data() + stride * uint64_t(topDown ? y : hh - 1 - y);
    uchar* out = img.scanLine(y);
    switch (bitCount) {
      case 1:
        for (int x = 0; x < w; ++x) out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
        break;
      case 4:
        for (int x = 0; x < w; ++x) out[x] = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
        break;
      case 8: std::memcpy(out, row, size_t(w)); break;
      case 16: {
        auto* o = reinterpret_cast<QRgb*>(out);
        for (int x = 0; x < w; ++x) {
          const uint32_t v = U16(row + 2 * x);
          o[x] = qRgb(fr.Get(v), fg.Get(v), fb.Get(v));
        }
        break;
      }
      case 24: {
        auto* o = reinterpret_cast<QRgb*>(out);
        for (int x = 0; x < w; ++x) o[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        break;
      }
      case 32: {
        auto* o = reinterpret_cast<QRgb*>(out);
        for (int x = 0; x < w; ++x) {
          const uint32_t v = U32(row + 4 * x);
          const int a = row[4 * x + 3];
          anyAlpha |= a != 0;
          o[x] = compression == U_BI_BITFIELDS ? qRgb(fr.Get(v), fg.Get(v), fb.Get(v))
                                               : qRgba(row[4 * x + 2], row[4 * x + 1], row[4 * x], a);
        }
        break;
      }
    }
  }
  // A 32-bit bitmap whose fourth bytes are all zero carries no alpha.
  if (img.format() == QImage::Format_ARGB32 && !anyAlpha) img.reinterpretAsFormat(QImage::Format_RGB32);
  return img;
}

ac::PictureState CheckDibWhole(const SCDib& dib, QString* reason, QDeadlineTimer deadline) {
  const auto verdict = [reason](ac::PictureState v, const QString& why) {
    if (reason) *reason = why;
    return v;
  };
  if (reason) reason->clear();
  const std::optional<DibLayout> layout = ReadDibLayout(dib.info);
  if (!layout) return verdict(ac::PictureState::Unreadable, QStringLiteral("a bitmap of a kind or size not drawn"));
  const std::span<const uint8_t> bits = dib.Bits();
  if (layout->pictureFile) {
    // Read through as a thumbnail is, within the bound a drawing holds it
    // to: every row is read, none held.
    const ac::DecodedPicture decoded = ac::DecodePictureData(
        QByteArray::fromRawData(reinterpret_cast<const char*>(bits.data()), qsizetype(bits.size())),
        [](QSize) { return QSize(kWholenessCheckSide, kWholenessCheckSide); }, QImage::Format_RGB32,
        std::min(deadline, QDeadlineTimer(kMaxDecodeMilliseconds, Qt::CoarseTimer)), kMaxRecordDecodeBytes);
    if (decoded.image.isNull() && deadline.hasExpired())
      return verdict(ac::PictureState::TooLarge, QStringLiteral("not decoded within its time"));
    const ac::PictureState wholeness = WholenessOf(decoded, qint64(bits.size()));
    return wholeness == ac::PictureState::Whole ? wholeness : verdict(wholeness, decoded.error);
  }
  if (layout->rle) {
    if (DecodeRle(bits, layout->bitCount == 4, int(layout->width), int(layout->height), nullptr))
      return ac::PictureState::Whole;
    return verdict(ac::PictureState::Cut, QStringLiteral("run-length bits end before the bitmap's last row"));
  }
  const uint64_t needed = layout->stride * uint64_t(layout->height);
  if (needed > bits.size())
    return verdict(ac::PictureState::Cut,
                   QStringLiteral("bits of %1 bytes for rows of %2").arg(qulonglong(bits.size())).arg(needed));
  // As DecodeDib holds it in the decode budget: one that could never be held is not drawn.
  const int64_t held = layout->width * layout->height * (layout->bitCount <= 8 ? 1 : 4);
  if (held > ac::kDecodeBudgetBytes)
    return verdict(ac::PictureState::TooLarge, QStringLiteral("a bitmap larger than the decode budget"));
  return ac::PictureState::Whole;
}

uint32_t EvalRop3(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) {
  // Bit i of the operation index is the result for pattern, source and
  // destination bits (P << 2 | S << 1 | D) == i; evaluated on all bits at once.
  uint32_t out = 0;
  for (int i = 0; i < 8; ++i) {
    if (!((rop >> i) & 1)) continue;
    out |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return out;
}
