#include "model/emf/DrawEMF.h"

#include "model/emf/SCEMFRasterizer.h"
#include "platform/Log.h"
#include "platform/System.h"
#include "services/image/DecodeLimits.h"
#include "services/image/JpegHandOver.h"
#include "services/image/PictureDecode.h"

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

// What one playback of a metafile gave.
struct Playback {
  bool ok = false;         // played to its end
  bool outOfTime = false;  // stopped at its time
  int refused = 0;         // bitmap records it was the first to refuse, for any reason
  int refusedTooLarge = 0;
  int refusedUnreadable = 0;
  int cut = 0;  // picture records drawn from picture files cut short (nothing of one cut before its first row)
  int leftOutUnreadable = 0;  // bitmap records drawn without as unreadable, refused by this playback or before
};

// Reports a metafile not drawn whole: a file that does not play, a bitmap
// left out (too large or broken), a playback out of its time, a picture
// record drawn from a picture file cut short. Whichever road meets it
// reports; the editor tells each file once as it stands, so the page, its
// thumbnail and the print drawn at once give one message.
void ReportNotDrawnWhole(const QString& path, const Playback& played, bool unreadable = false) {
  std::vector<ac::PictureReport> reports;
  const auto add = [&](ac::PictureState state) {
    ac::PictureReport r;
    r.path = path;
    r.kind = ac::PictureKind::Metafile;
    r.state = state;
    reports.push_back(r);
  };
  if (unreadable || played.refusedUnreadable > 0) add(ac::PictureState::Unreadable);
  if (played.cut > 0) add(ac::PictureState::Cut);
  if (played.outOfTime) add(ac::PictureState::OutOfTime);
  else if (played.refusedTooLarge > 0) add(ac::PictureState::TooLarge);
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

Playback Play(QPainter* dc, const QByteArray& data, int rasterize, const QRectF& rect) {
  Playback played;
  if (!dc || !dc->isActive() || data.isEmpty()) return played;
  SCEMFRasterizer rasterizer;
  if (rasterizer.Init(dc, 0, &rect) != 0) return played;
  rasterizer.SetBudget(SCEMFRasterizer::kMaxRecords, MetafilePlayMilliseconds());
  played.ok = rasterizer.Play(data, rasterize != 0) == kEMFFinished;
  const CSCEMFdcRenderer& renderer = *rasterizer.Renderer();
  played.outOfTime = rasterizer.OutOfTime();
  played.refused = renderer.RefusedBitmaps();
  played.refusedTooLarge = renderer.RefusedBitmaps(ac::PictureState::TooLarge);
  played.refusedUnreadable = renderer.RefusedBitmaps(ac::PictureState::Unreadable);
  played.cut = renderer.CutBitmaps();
  played.leftOutUnreadable = renderer.LeftOutBitmaps(ac::PictureState::Unreadable);
  return played;
}

// The rectangle the whole picture is played into so that part (in the
// picture's natural pixels, EMFNaturalSize) falls on rect; empty when the
// picture has no natural size (it does not play).
// The part held to the picture's natural pixels as a photo file's crop is
// held to its file's (ac::CropWithin): empty for the whole picture, also when
// a part beyond the picture keeps nothing of it.
QRectF HeldPart(const QByteArray& data, const QRectF& part) {
  const QSize natural = EMFNaturalSize(data);
  if (part.isEmpty() || natural.isEmpty()) return {};
  const QRect held = ac::CropWithin(std::llround(part.x()), std::llround(part.y()), std::llround(part.width()),
                                    std::llround(part.height()), natural);
  return held == QRect(QPoint(0, 0), natural) ? QRectF() : QRectF(held);
}

QRectF WholeForPart(const QByteArray& data, const QRectF& rect, const QRectF& part) {
  const QSize natural = EMFNaturalSize(data);
  if (natural.isEmpty() || part.width() <= 0 || part.height() <= 0) return {};
  const double sx = rect.width() / part.width(), sy = rect.height() / part.height();
  return QRectF(rect.left() - part.left() * sx, rect.top() - part.top() * sy, natural.width() * sx,
                natural.height() * sy);
}

void GiveOut(const Playback& played, int* refusedBitmaps, bool* outOfTime, int* cutBitmaps) {
  if (refusedBitmaps) *refusedBitmaps = played.refused;
  if (outOfTime) *outOfTime = played.outOfTime;
  if (cutBitmaps) *cutBitmaps = played.cut;
}

}  // namespace

int DrawEMFData(QPainter* dc, const QByteArray& data, int rasterize, const QRectF& rect, int* refusedBitmaps,
                bool* outOfTime, int* cutBitmaps) {
  const Playback played = Play(dc, data, rasterize, rect);
  GiveOut(played, refusedBitmaps, outOfTime, cutBitmaps);
  return played.ok ? 1 : 0;
}

int DrawEMF(QPainter* dc, const QString& path, int rasterize, QRect rect, ac::PictureState* fileFault,
            const QRectF& part) {
  if (fileFault) *fileFault = ac::PictureState::Whole;
  const QByteArray data = ReadWhole(path);
  if (data.isEmpty()) {
    AC_LOG("metafile not read : %s", path);
    if (fileFault) *fileFault = QFileInfo::exists(path) ? ac::PictureState::Unreadable : ac::PictureState::Missing;
    return 0;
  }
  // A file damaged since it was placed (the picture in memory was made from
  // it then) is not played: the customer is told, once, of the file that
  // does not play and of nothing else in it.
  // A part of the picture is played as the whole laid so that the part
  // falls on rect, cut to rect.
  Playback played;
  const QRectF held = HeldPart(data, part);
  if (held.isEmpty()) {
    played = Play(dc, data, rasterize, QRectF(rect));
  } else if (dc) {
    dc->save();
    dc->setClipRect(QRectF(rect), Qt::IntersectClip);
    played = Play(dc, data, rasterize, WholeForPart(data, QRectF(rect), held));
    dc->restore();
  }
  const bool unreadable = !played.ok && !played.outOfTime;
  if (!played.ok) AC_LOG("DrawEMF failed : %s", path);
  if (unreadable && fileFault) {
    *fileFault = ac::PictureState::Unreadable;
    return 0;
  }
  ReportNotDrawnWhole(path, played, unreadable);
  if (fileFault && played.cut > 0) *fileFault = ac::PictureState::Cut;
  return played.ok ? 1 : 0;
}

QByteArray ReadMetafileFile(const QString& path) { return ReadWhole(path); }

void SetMetafilePlayTimeForTesting(qint64 milliseconds) { g_playTimeForTesting.store(std::max<qint64>(0, milliseconds)); }

qint64 MetafilePlayMilliseconds() {
  const qint64 ms = g_playTimeForTesting.load();
  return ms > 0 ? ms : SCEMFRasterizer::kMaxPlayMilliseconds;
}

QSize EMFNaturalSize(const QByteArray& data) {
  const QRectF frame = SCEMFRasterizer::FramePixels(data);
  if (frame.isEmpty()) return {};
  const double w = std::ceil(frame.width()), h = std::ceil(frame.height());
  if (w < 1 || h < 1 || w > kMaxNaturalSide || h > kMaxNaturalSide || w * h > kMaxNaturalPixels) return {};
  return QSize(int(w), int(h));
}

namespace {

// The metafile rasterized as RasterizeEMFData gives it, or only part of it
// as RasterizeEMF gives that; *played what its playback gave.
QImage Rasterize(const QByteArray& data, QSize need, Playback* played, const QRectF& wanted = QRectF()) {
  *played = Playback();
  const QSize natural = EMFNaturalSize(data);
  if (natural.isEmpty()) return {};
  const QRectF part = HeldPart(data, wanted);
  const bool whole = part.isEmpty();
  // The part's own size in the picture's pixels, held to the largest
  // natural size in its proportions (a part of any size costs no more than
  // the largest picture).
  double w = whole ? natural.width() : std::max(1.0, std::ceil(part.width()));
  double h = whole ? natural.height() : std::max(1.0, std::ceil(part.height()));
  const double held = std::min({1.0, kMaxNaturalSide / w, kMaxNaturalSide / h, std::sqrt(kMaxNaturalPixels / (w * h))});
  w = std::max(1.0, std::floor(w * held));
  h = std::max(1.0, std::floor(h * held));
  QSize size{int(w), int(h)};
  // Smaller than that when the need is: the least size of the picture's
  // proportions that covers it.
  if (!need.isEmpty() && (need.width() < size.width() || need.height() < size.height())) {
    const double scale =
        std::min(1.0, std::max(double(need.width()) / size.width(), double(need.height()) / size.height()));
    size = QSize(std::clamp(int(std::ceil(size.width() * scale)), 1, size.width()),
                 std::clamp(int(std::ceil(size.height() * scale)), 1, size.height()));
  }
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  if (img.isNull()) return {};
  img.fill(Qt::transparent);
  const QRectF rect(QPointF(0, 0), QSizeF(size));
  QPainter p(&img);
  *played = Play(&p, data, 1, whole ? rect : WholeForPart(data, rect, part));
  p.end();
  // A playback out of its time keeps what it drew.
  return played->ok || played->outOfTime ? img : QImage();
}

}  // namespace

QImage RasterizeEMFData(const QByteArray& data, QSize need, int* refusedBitmaps, bool* outOfTime, int* cutBitmaps) {
  Playback played;
  QImage picture = Rasterize(data, need, &played);
  GiveOut(played, refusedBitmaps, outOfTime, cutBitmaps);
  return picture;
}

QImage RasterizeEMF(const QString& path, QSize need, int* refusedBitmaps, QSize* naturalSize, bool* outOfTime,
                    int* cutBitmaps, int* unreadableBitmaps, const QRectF& part) {
  if (unreadableBitmaps) *unreadableBitmaps = 0;
  if (refusedBitmaps) *refusedBitmaps = 0;
  if (naturalSize) *naturalSize = QSize();
  if (outOfTime) *outOfTime = false;
  if (cutBitmaps) *cutBitmaps = 0;
  const QByteArray data = ReadWhole(path);
  if (data.isEmpty()) return QImage();
  if (naturalSize) *naturalSize = EMFNaturalSize(data);
  Playback played;
  QImage picture = Rasterize(data, need, &played, part);
  GiveOut(played, refusedBitmaps, outOfTime, cutBitmaps);
  if (unreadableBitmaps) *unreadableBitmaps = played.leftOutUnreadable;
  ReportNotDrawnWhole(path, played);
  return picture;
}

