#include "model/emf/DrawEMF.h"

#include "model/emf/SCEMFRasterizer.h"
#include "platform/Log.h"
#include "platform/System.h"
#include "services/image/DecodeLimits.h"
#include "services/image/JpegHandOver.h"

#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <list>
#include <cmath>
#include <mutex>

namespace {

// Clip art is small; a larger file is not a metafile of ours.
constexpr qint64 kMaxFileSize = qint64(256) << 20;
// Largest natural size of a rasterized metafile: per side and in pixels.
constexpr double kMaxNaturalSide = 8192;
constexpr double kMaxNaturalPixels = 32.0 * 1024 * 1024;

// Reports a metafile not drawn whole: a bitmap left out (too large or
// broken), a playback out of its time, a picture record drawn from a picture
// file cut short. Whichever road meets it reports; the editor tells each
// file once as it stands, so the page, its thumbnail and the print drawn at
// once give one message.
void ReportNotDrawnWhole(const QString& path, int refusedBitmaps, bool outOfTime, int cutBitmaps,
                         bool unreadable = false) {
  std::vector<ac::PictureReport> reports;
  const auto add = [&](ac::PictureState state) {
    ac::PictureReport r;
    r.path = path;
    r.kind = ac::PictureKind::Metafile;
    r.state = state;
    reports.push_back(r);
  };
  if (unreadable) add(ac::PictureState::Unreadable);
  if (cutBitmaps > 0) add(ac::PictureState::Cut);
  if (outOfTime) add(ac::PictureState::OutOfTime);
  else if (refusedBitmaps > 0) add(ac::PictureState::TooLarge);
  ac::ReportPictureStates(reports);
}

std::atomic<qint64> g_playTimeForTesting{0};

// The bytes of the metafile files read last, kept while a file stays as it
// was: the page on the screen, its thumbnail and the print draw one file
// after the other, and a file of large pictures is not read again for each.
class KeptFiles {
public:
  static KeptFiles& Instance() {
    static KeptFiles kept;
    return kept;
  }
  QByteArray Read(const QString& path) {
    const ac::FileStamp stamp = ac::FileStamp::Of(path);
    if (!stamp.valid()) return {};
    {
      std::lock_guard lock(m_mutex);
      for (auto it = m_files.begin(); it != m_files.end(); ++it) {
        if (it->path != path || !(it->stamp == stamp)) continue;
        m_files.splice(m_files.begin(), m_files, it);  // most recently used first
        return m_files.front().bytes;
      }
    }
    // Read into memory faulted in by huge pages where the file is that large.
    QByteArray bytes(qsizetype(std::clamp<qint64>(stamp.size, 0, kMaxFileSize)), Qt::Uninitialized);
    ac::PreferHugePages(bytes.data(), size_t(bytes.size()));
    const qint64 got = ac::ReadPhotoFileInto(path, bytes.data(), bytes.size());
    if (got < 0) return {};
    bytes.truncate(qsizetype(got));
    // Kept only when the file did not change while it was read.
    if (bytes.size() > kMaxKeptBytes || !(ac::FileStamp::Of(path) == stamp)) return bytes;
    std::lock_guard lock(m_mutex);
    m_files.remove_if([&path](const File& file) { return file.path == path; });
    m_files.push_front({path, stamp, bytes});
    qint64 held = 0;
    for (auto it = m_files.begin(); it != m_files.end();) {
      held += it->bytes.size();
      it = held > kMaxKeptBytes ? m_files.erase(it) : std::next(it);
    }
    return bytes;
  }

private:
  static constexpr qint64 kMaxKeptBytes = qint64(32) << 20;
  struct File {
    QString path;
    ac::FileStamp stamp;
    QByteArray bytes;
  };
  std::mutex m_mutex;
  std::list<File> m_files;
};

QByteArray ReadWhole(const QString& path) {
  if (path.isEmpty()) return {};
  const QFileInfo info(path);
  if (!info.isFile() || info.size() == 0 || info.size() > kMaxFileSize) return {};
  return KeptFiles::Instance().Read(path);
}

}  // namespace

int DrawEMFData(QPainter* dc, const QByteArray& data, int rasterize, const QRectF& rect, int* refusedBitmaps,
                bool* outOfTime, int* cutBitmaps) {
  if (refusedBitmaps) *refusedBitmaps = 0;
  if (outOfTime) *outOfTime = false;
  if (cutBitmaps) *cutBitmaps = 0;
  if (!dc || !dc->isActive() || data.isEmpty()) return 0;
  SCEMFRasterizer rasterizer;
  if (rasterizer.Init(dc, 0, &rect) != 0) return 0;
  if (const qint64 ms = g_playTimeForTesting.load(); ms > 0) rasterizer.SetBudget(SCEMFRasterizer::kMaxRecords, ms);
  const int result = rasterizer.Play(data, rasterize != 0);
  if (refusedBitmaps) *refusedBitmaps = rasterizer.Renderer()->RefusedBitmaps();
  if (outOfTime) *outOfTime = rasterizer.OutOfTime();
  if (cutBitmaps) *cutBitmaps = rasterizer.Renderer()->CutBitmaps();
  return result == kEMFFinished ? 1 : 0;
}

int DrawEMF(QPainter* dc, const QString& path, int rasterize, QRect rect) {
  const QByteArray data = ReadWhole(path);
  if (data.isEmpty()) return 0;
  // A file damaged since it was placed (the picture in memory was made from
  // it then) is not played: the customer is told.
  int refused = 0, cut = 0;
  bool outOfTime = false;
  const int ok = DrawEMFData(dc, data, rasterize, QRectF(rect), &refused, &outOfTime, &cut);
  if (!ok) AC_LOG("DrawEMF failed : %s", path);
  ReportNotDrawnWhole(path, refused, outOfTime, cut, !ok && !outOfTime);
  return ok;
}

QByteArray ReadMetafileFile(const QString& path) { return ReadWhole(path); }

void SetMetafilePlayTimeForTesting(qint64 milliseconds) { g_playTimeForTesting.store(std::max<qint64>(0, milliseconds)); }

QSize EMFNaturalSize(const QByteArray& data) {
  const QRectF frame = SCEMFRasterizer::FramePixels(data);
  if (frame.isEmpty()) return {};
  const double w = std::ceil(frame.width()), h = std::ceil(frame.height());
  if (w < 1 || h < 1 || w > kMaxNaturalSide || h > kMaxNaturalSide || w * h > kMaxNaturalPixels) return {};
  return QSize(int(w), int(h));
}

QImage RasterizeEMFData(const QByteArray& data, QSize need, int* refusedBitmaps, bool* outOfTime, int* cutBitmaps) {
  if (refusedBitmaps) *refusedBitmaps = 0;
  if (outOfTime) *outOfTime = false;
  if (cutBitmaps) *cutBitmaps = 0;
  QSize size = EMFNaturalSize(data);
  if (size.isEmpty()) return {};
  // Smaller than the natural size when the need is: the least size of the
  // picture's proportions that covers it.
  if (!need.isEmpty() && (need.width() < size.width() || need.height() < size.height())) {
    const double scale =
        std::min(1.0, std::max(double(need.width()) / size.width(), double(need.height()) / size.height()));
    size = QSize(std::clamp(int(std::ceil(size.width() * scale)), 1, size.width()),
                 std::clamp(int(std::ceil(size.height() * scale)), 1, size.height()));
  }
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  if (img.isNull()) return {};
  img.fill(Qt::transparent);
  QPainter p(&img);
  bool late = false;
  const int ok = DrawEMFData(&p, data, 1, QRectF(QPointF(0, 0), QSizeF(size)), refusedBitmaps, &late, cutBitmaps);
  p.end();
  if (outOfTime) *outOfTime = late;
  // A playback out of its time keeps what it drew.
  return ok || late ? img : QImage();
}

QImage RasterizeEMF(const QString& path, QSize need, int* refusedBitmaps, QSize* naturalSize, bool* outOfTime,
                    int* cutBitmaps) {
  if (refusedBitmaps) *refusedBitmaps = 0;
  if (naturalSize) *naturalSize = QSize();
  if (outOfTime) *outOfTime = false;
  if (cutBitmaps) *cutBitmaps = 0;
  const QByteArray data = ReadWhole(path);
  if (data.isEmpty()) return QImage();
  if (naturalSize) *naturalSize = EMFNaturalSize(data);
  int refused = 0, cut = 0;
  bool late = false;
  QImage picture = RasterizeEMFData(data, need, &refused, &late, &cut);
  if (refusedBitmaps) *refusedBitmaps = refused;
  if (outOfTime) *outOfTime = late;
  if (cutBitmaps) *cutBitmaps = cut;
  ReportNotDrawnWhole(path, refused, late, cut);
  return picture;
}

