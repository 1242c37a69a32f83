#include "order/CompositionWorker.h"

#include "model/graphics/ImageHelpers.h"
#include "model/page/CartItem.h"
#include "model/page/PageEditor.h"
#include "model/render/HatchMargin.h"
#include "model/render/PageDraw.h"
#include "order/Registration.h"
#include "platform/AtomicFile.h"
#include "platform/BoundedRead.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/SafePath.h"
#include "platform/System.h"
#include "services/image/DecodeLimits.h"
#include "services/image/JpegCheck.h"
#include "services/image/JpegCodec.h"
#include "services/core/WorkerPool.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <future>

namespace ac {
namespace {

constexpr int kPreviewWidth = 1200;  // previews are handed on at most this wide
// A unit holds its canvas only to paint and encode (its photos are loaded
// before it takes one): one canvas keeps the cores busy, and the memory of
// a second goes to loading photos ahead.
constexpr int kUnitsDrawnAtOnce = 1;
// Units that check their written files meanwhile, each without a canvas.
constexpr int kUnitsCheckedAtOnce = 2;
// The units next in line, which load their photos while they wait for the canvas.
constexpr int kUnitsLoadingAhead = 2;

void logLine(const char* func, const QString& text) {
  if (CLog* log = GetLog()) log->Log(LogSourceName(__FILE__), __LINE__, func, QStringLiteral("%s"), text);
}

// 32-bit: painting, scaling and encoding all read it in place, where a
// 24-bit one is converted span by span while painting and copied whole for
// each scaled picture.
QImage newCanvas(QSize size, QColor fill) {
  QImage canvas = NewLargeImage(size, QImage::Format_RGB32);
  if (!canvas.isNull()) canvas.fill(fill);
  return canvas;
}

QImage scaledTo(const QImage& source, QSize size) {
  return source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage previewOf(const QImage& source) {
  return source.width() > kPreviewWidth ? source.scaledToWidth(kPreviewWidth, Qt::SmoothTransformation) : source;
}

// Writes the picture as a JPEG of quality 100 (with the resolution when dpi
// is set), encoded in bands on every core and streamed into a temporary
// file that replaces the file only when complete. The picture is not copied.
// An order's file is read back and uploaded at once and made again by any
// later composition, so it is not flushed to disk: the replacement alone
// keeps a half-written file from ever standing under its name.
bool writeJpeg(const QImage& image, const QString& path, int dpi, QString* error) {
  const DeferDiskSyncs notFlushed;
  AtomicFile file(path);
  if (!file.Open()) {
    if (error) *error = FormatPrintf(QStringLiteral("cannot write %s (%d)"), path, file.Error());
    return false;
  }
  const JpegSink sink = [&file](const char* data, size_t size) { return file.Write(data, size); };
  if (!EncodeJpegInBands(image, 100, dpi, sink, error)) {
    // The bands go to the file from the pool's threads: the failed write is
    // noted for the watch of this thread too.
    if (file.Error() != 0) WriteFailureWatch::Note(file.Error(), path);
    return false;
  }
  if (!file.Commit()) {
    if (error) *error = FormatPrintf(QStringLiteral("cannot write %s (%d)"), path, file.Error());
    return false;
  }
  return true;
}

// Decodes a written file again: it goes up only when it reads back whole.
// reduced, when given, receives the file's picture from the same decode, at
// 1/8 size or at least reducedWidth wide.
bool checkWritten(const QString& path, QString* error, QImage* reduced = nullptr, int reducedWidth = 0) {
  QString report;
  if (!CheckJpeg(path, &report, 1023, reduced, reducedWidth)) {
    if (error) *error = report;
    return false;
  }
  logLine("checkWritten", report);
  return true;
}

bool writeChecked(const QImage& image, const QString& path, int dpi, QString* error) {
  return writeJpeg(image, path, dpi, error) && checkWritten(path, error);
}

// Runs f when it goes out of scope.
template <class F>
struct AtEnd {
  F f;
  ~AtEnd() { f(); }
};
// Spelled out: compilers before aggregate deduction (clang 14) need it.
template <class F>
AtEnd(F) -> AtEnd<F>;

// The part of a picture inside rect as a picture that draws into the
// picture's memory; rect must lie inside the picture.
QImage writableViewOf(QImage& picture, const QRect& rect) {
  return QImage(picture.bits() + qsizetype(rect.y()) * picture.bytesPerLine() +
                    qsizetype(rect.x()) * (picture.depth() / 8),
                rect.width(), rect.height(), picture.bytesPerLine(), picture.format());
}

}  // namespace

// Print-size canvases lent to the cover and the page units in turn (album
// order, the cover first), at most `count` at once, so that the unit
// uploaded next is never kept waiting by those after it. A canvas given back
// is kept for the next unit that fits in it (the pages draw in the memory of
// the cover's larger canvas) instead of being mapped and faulted in again.
class CanvasPool {
public:
  struct Lease {
    QImage memory;  // what the pool keeps
    QImage canvas;  // the picture drawn on, over that memory; null when none could be had
  };

  explicit CanvasPool(int count) : m_count(std::max(1, count)) {}

  // Waits for turn `turn` and a free canvas of the given size.
  Lease Take(int turn, QSize size) {
    std::unique_lock lock(m_mutex);
    m_freed.wait(lock, [&] { return m_lent < m_count && m_nextTurn == turn; });
    ++m_lent;
    ++m_nextTurn;
    Lease lease;
    // Canvases too small for this one go.
    std::vector<QImage> keep, dropped;
    for (QImage& kept : m_kept) {
      if (!fits(kept, size))
        dropped.push_back(std::move(kept));
      else if (lease.memory.isNull())
        lease.memory = std::move(kept);
      else
        keep.push_back(std::move(kept));
    }
    m_kept = std::move(keep);
    m_lastSize = size;
    lock.unlock();
    m_freed.notify_all();  // the next turn may take a free canvas now
    if (lease.memory.isNull()) lease.memory = NewLargeImage(size, QImage::Format_RGB32);
    // A picture of its own over the memory: drawing on it never copies the
    // memory, which the pool shares.
    if (!lease.memory.isNull()) lease.canvas = writableViewOf(lease.memory, QRect(QPoint(0, 0), size));
    return lease;
  }

  // Waits until turn `turn` may start loading its pictures: the turns
  // before it have started theirs (so pictures load in album order) and at
  // most `ahead` turns, this one included, wait for a canvas. Each waiter
  // calls StartedLoading afterwards.
  void WaitToLoad(int turn, int ahead) {
    std::unique_lock lock(m_mutex);
    m_freed.wait(lock, [&] { return m_loadTurn == turn && turn < m_nextTurn + ahead; });
  }
  void StartedLoading() {
    {
      std::lock_guard lock(m_mutex);
      ++m_loadTurn;
    }
    m_freed.notify_all();
  }

  // The canvas comes back; nothing may still draw on it.
  void GiveBack(Lease lease) {
    lease.canvas = QImage();
    {
      std::lock_guard lock(m_mutex);
      --m_lent;
      if (fits(lease.memory, m_lastSize) && int(m_kept.size()) < m_count)
        m_kept.push_back(std::move(lease.memory));
    }
    m_freed.notify_all();
  }

private:
  static bool fits(const QImage& memory, QSize size) {
    return !memory.isNull() && memory.width() >= size.width() && memory.height() >= size.height();
  }

  const int m_count;
  std::mutex m_mutex;
  std::condition_variable m_freed;
  std::vector<QImage> m_kept;
  int m_lent = 0, m_nextTurn = 0, m_loadTurn = 0;
  QSize m_lastSize;  // of the canvas taken last
};

// The cover's files, written and checked on a thread of their own while
// the first page units draw; they go up before any page.
struct CoverOutcome {
  bool ok = true;  // false: a file the order needs failed (failure and message below)
  int failure = kCompNone;
  QString message;
  std::vector<bool> written;  // each planned file, written and checked
  QImage preview;
};

namespace {

// The part of a picture inside rect, sharing the picture's memory (no copy).
QImage viewOf(const QImage& source, const QRect& rect) {
  const QRect r = rect.intersected(source.rect());
  if (r.isEmpty() || source.depth() % 8 != 0) return source.copy(rect);
  return QImage(source.constBits() + qsizetype(r.y()) * source.bytesPerLine() + qsizetype(r.x()) * (source.depth() / 8),
                r.width(), r.height(), source.bytesPerLine(), source.format());
}

// The picture, or a copy of it when it still lies in view's memory (a scale
// to the same size hands back the very picture it was given).
QImage ownedApart(const QImage& picture, const QImage& view) {
  const uchar* start = view.constBits();
  const uchar* at = picture.constBits();
  const bool inside = at && start && at >= start && at < start + view.sizeInBytes();
  return inside ? picture.copy() : picture;
}

// The guide markings of a unit's preview: the hatched bleed band and the
// fold lines (a cover's at its halves, spine and hinges; a page's in the
// middle), drawn in the print pixels of a unit of size print and scaled onto
// the reduced preview. Only the preview gets them, never a file.
void markPreview(QImage& preview, QSize print, int pageKind, const OrderPlanInput& plan, int spine) {
  if (preview.isNull() || print.isEmpty()) return;
  QPainter p(&preview);  // (a preview sharing its picture with another gets its own here)
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(double(preview.width()) / print.width(), double(preview.height()) / print.height());
  DrawHatchBands(p, pageKind, plan.bookType, plan.coverType, 1.0f, QRect(0, 0, print.width(), print.height() - 1));
  if (pageKind == kCover)
    DrawCoverFoldLines(p, plan.cover.width() / 2, spine, print.height(), plan.coverType == kHardCover);
  else
    DrawPageFoldLine(p, print.width(), print.height());
}

// "R,G,B" as a colour; nullopt unless exactly three integers.
std::optional<QColor> parseColor(const QString& text) {
  const QStringList parts = text.split(u',');
  if (parts.size() != 3) return std::nullopt;
  int v[3];
  for (int i = 0; i < 3; ++i) {
    bool ok = false;
    v[i] = parts[i].trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
  }
  return QColor(qBound(0, v[0], 255), qBound(0, v[1], 255), qBound(0, v[2], 255));
}

int bandHeight(double mm, double pixels, double per) { return RoundHalfUp(double(float(mm * pixels)) / per); }

void softCoverBands(QPainter& p, const CompositionJob& job, int spine) {
  const QSize c = job.plan.cover;
  const int top = bandHeight(job.decor.topMm, 1200, 102), bottom = bandHeight(job.decor.bottomMm, 1200, 102);
  const int half = c.width() / 2, x0 = half - 176;
  p.save();
  p.translate(job.plan.margins.left, job.plan.margins.top);
  p.fillRect(QRect(x0, 0, spine + 176, top), Qt::white);
  p.fillRect(QRect(x0, c.height() - bottom, spine + 176, bottom), Qt::white);
  if (const auto color = parseColor(job.decor.color)) {
    p.fillRect(QRect(half, 0, spine, top), *color);
    p.fillRect(QRect(half, c.height() - bottom, spine, bottom), *color);
  }
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::NoBrush);
  for (const QRect& r : {QRect(x0, 0, half - x0, top), QRect(half, 0, spine, top),
                         QRect(x0, c.height() - bottom, half - x0, bottom), QRect(half, c.height() - bottom, spine, bottom)})
    p.drawRect(r.adjusted(0, 0, -1, -1));
  p.restore();
}

// Stretches the 10-pixel strips at the artwork's edges over the margins.
void edgeStrips(QImage& canvas, const CompositionJob& job, int spine) {
  const CoverMargins& m = job.plan.margins;
  const int cw = canvas.width(), ch = canvas.height();
  QPainter p(&canvas);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // Each strip is taken from the canvas as the strips before it left it, so
  // the corners get the artwork's edge, not the black ground.
  auto stretch = [&](QRect from, QRect to) {
    if (to.width() <= 0 || to.height() <= 0) return;
    p.drawImage(to, canvas.copy(from));
  };
  stretch(QRect(0, m.top, cw, 10), QRect(0, 0, cw, m.top + 10));
  stretch(QRect(0, ch - m.bottom - 10, cw, 10), QRect(0, ch - m.bottom - 10, cw, m.bottom + 10));
  stretch(QRect(m.left, 0, 10, ch), QRect(0, 0, m.left + 10, ch));
  const int right = m.left + job.plan.cover.width() + spine - 10;
  stretch(QRect(right, 0, 10, ch), QRect(right, 0, cw - right, ch));
}

void hardCoverBands(QPainter& p, const CompositionJob& job, int spine, int canvasHeight) {
  const QSize c = job.plan.cover;
  const int top = bandHeight(job.decor.topMm, 3000, 254), bottom = bandHeight(job.decor.bottomMm, 3000, 254);
  int s = job.decor.printedSpineWidth, x1 = job.plan.margins.left;
  if (s > 0 && s != spine)
    x1 = job.plan.margins.left + int(std::floor((spine - s) / 2.0));
  else
    s = spine;
  const int half = c.width() / 2;
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  // from hinge to hinge across the spine
  const int from = x1 + half - kCoverHingeOffset, across = s + 2 * kCoverHingeOffset;
  p.drawRect(QRect(from, 0, across, top).adjusted(0, 0, -1, -1));
  p.drawRect(QRect(from, canvasHeight - bottom, across, bottom).adjusted(0, 0, -1, -1));
  // The spine row: the first whose page count reaches the book's.
  const int pages = job.decor.pageCount;
  int row = int(job.decor.spineRows.size()) + 1;
  QString color;
  for (int i = 0; i < int(job.decor.spineRows.size()); ++i) {
    if (job.decor.spineRows[i].pageCount >= pages) {
      row = i + 1;
      color = job.decor.spineRows[i].color;
      break;
    }
  }
  if (const auto rgb = parseColor(color)) {
    p.setBrush(*rgb);
    p.drawRect(QRect(x1 + half, 0, s, top).adjusted(0, 0, -1, -1));
    p.drawRect(QRect(x1 + half, canvasHeight - bottom, s, bottom).adjusted(0, 0, -1, -1));
  }
  // The label, upside down in the lower band of the back.
  const QString label = FormatPrintf(QStringLiteral("HARDCOVER %s %ld/%ldp S%d"), job.decor.coverId, pages / 2, pages, row);
  const QRectF band(x1 + half, canvasHeight - 118.147, half, 118.147);
  p.save();
  p.translate(band.center());
  p.rotate(180);
  p.translate(-band.center());
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setBold(true);
  font.setPixelSize(40);
  const QFontMetricsF fm(font);
  const QSizeF text(fm.horizontalAdvance(label), fm.height());
  const QRectF box(band.center().x() - text.width() / 2, band.bottom() - text.height(), text.width(), text.height());
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.fillRect(box, Qt::white);
  QPainterPath path;
  path.addText(box.left(), box.top() + fm.ascent(), font, label);
  p.fillPath(path, Qt::black);
  p.restore();
}

}  // namespace

CartItemAlbum::CartItemAlbum(IPageEditor* editor, std::vector<std::shared_ptr<const CCartItem>> units)
    : m_editor(editor), m_units(std::move(units)) {}

namespace {
struct CartItemPictures : IUnitPictures {
  explicit CartItemPictures(const CCartItem& page) : pictures(page) {}
  void WaitLoaded() override { pictures.WaitLoaded(); }
  PagePictures pictures;
};
}  // namespace

std::unique_ptr<IUnitPictures> CartItemAlbum::LoadAhead(int unit) const {
  if (unit < 0 || unit >= int(m_units.size()) || !m_units[unit]) return nullptr;
  return std::make_unique<CartItemPictures>(*m_units[unit]);
}

bool CartItemAlbum::DrawUnit(int unit, QPainter& painter, QSize size, IUnitPictures* ahead) const {
  if (unit < 0 || unit >= int(m_units.size()) || !m_units[unit]) return false;
  // The two halves' background colours paint over the canvas first; a
  // column they leave at the right edge is white, as on a fresh canvas.
  const CCartItem& page = *m_units[unit];
  const int covered = int(std::max(page.BgColorRect(true, DRAW_COMPOSITION, size.width(), size.height()).right,
                                   page.BgColorRect(false, DRAW_COMPOSITION, size.width(), size.height()).right));
  if (covered < size.width()) painter.fillRect(QRect(covered, 0, size.width() - covered, size.height()), Qt::white);
  auto* pictures = dynamic_cast<CartItemPictures*>(ahead);
  return DrawFrame(m_editor, m_units[unit].get(), &painter, size.width(), size.height(), 1, DRAW_COMPOSITION, nullptr,
                   nullptr, 0, pictures ? &pictures->pictures : nullptr) == 1;
}

int RemainingTime::Estimate(double elapsed, double uploading, const CompositionProgress& p) {
  if (p.compDone == 0 || p.sendDone == 0) return -1;
  double term = 0;
  if (uploading > 0) m_perUpload = std::max(m_perUpload, uploading / p.sendDone);
  if (p.sendDone < p.sendTotal) term += m_perUpload * (p.sendTotal - p.sendDone);
  const double composing = elapsed - uploading;
  if (composing > 0) m_perStep = std::max(m_perStep, composing / p.compDone);
  if (p.compDone < p.compTotal) term += m_perStep * (p.compTotal - p.compDone);
  return int(term);
}

QImage DrawCoverCanvas(const CompositionJob& job, const std::function<void(const QImage&)>& beforeEdges,
                       QString* error, QImage canvas, IUnitPictures* ahead) {
  const OrderPlanInput& in = job.plan;
  const int spine = in.units.empty() ? 0 : in.units.front().spineWidth;
  if (in.units.empty() || in.units.front().pageType != kCover) {
    if (error) *error = QStringLiteral("the first page unit is no cover");
    return {};
  }
  if (in.spineLimit <= 0 || spine <= 0 || spine > in.spineLimit) {
    if (error) *error = FormatPrintf(QStringLiteral("spineLimit : %d, spine : %d"), in.spineLimit, spine);
    return {};
  }
  if (in.coverType == kHardCover && job.decor.coverId.isEmpty()) {
    if (error) *error = QStringLiteral("the hard cover has no cover id");
    return {};
  }
  const QSize art(in.cover.width() + spine, in.cover.height());
  const QSize size = CoverCanvasSize(in.margins, in.cover, in.spineLimit);
  if (canvas.size() == size)
    canvas.fill(Qt::black);
  else
    canvas = newCanvas(size, Qt::black);
  const QRect artRect(QPoint(in.margins.left, in.margins.top), art);
  if (canvas.isNull() || !canvas.rect().contains(artRect)) {
    if (error) *error = QStringLiteral("Bitmap Init Failed");
    return {};
  }
  {
    // The artwork is drawn straight into its place on the canvas, through a
    // picture of its own size over the canvas's memory: the drawing sees
    // the same bounds as on a picture of its own, and nothing is copied.
    QImage drawn = writableViewOf(canvas, artRect);
    drawn.fill(Qt::white);
    QPainter p(&drawn);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!job.album->DrawUnit(0, p, art, ahead)) {
      if (error) *error = QStringLiteral("DrawFrame failed for the cover");
      return {};
    }
    p.end();
    // The edges and bands below draw over the artwork's border rows.
    if (beforeEdges) beforeEdges(drawn);
  }
  // The canvas is as wide as the widest spine the book can have; the
  // artwork's edges are stretched over the margins and the spine room the
  // book does not use, so no black ground reaches the print.
  edgeStrips(canvas, job, spine);
  if (in.coverType == kHardCover) {
    QPainter p(&canvas);
    hardCoverBands(p, job, spine, canvas.height());
  } else {
    QPainter p(&canvas);
    softCoverBands(p, job, spine);
  }
  return canvas;
}

QImage IndexThumbnail(const QImage& reduced, QSize thumb) {
  if (reduced.isNull() || thumb.isEmpty() || reduced.width() < thumb.width() || reduced.height() < thumb.height())
    return {};
  // Scaled by the painter onto a 32-bit picture, as onto the sheet, without
  // smoothing: the same pixels wherever the sheet places it.
  QImage scaled = newCanvas(thumb, Qt::black);
  if (scaled.isNull()) return {};
  {
    QPainter p(&scaled);
    p.drawImage(QRect(QPoint(0, 0), thumb), reduced);
  }
  return scaled.convertToFormat(QImage::Format_RGB888);
}

QImage DrawIndexSheet(const CompositionJob& job, const QStringList& pageFiles, const std::atomic<bool>& stop,
                      QString* error, const std::vector<QImage>* thumbnails) {
  const std::vector<QString> files(pageFiles.begin(), pageFiles.end());
  const auto layout = LayoutIndexSheet(job.plan.bookType, job.plan.coverType, job.plan.page, files);
  if (!layout) {
    if (error) *error = FormatPrintf(QStringLiteral("dwBookType : %d undeclared identifier"), job.plan.bookType);
    return {};
  }
  const int w = layout->sheet.width(), h = layout->sheet.height();
  QImage sheet = newCanvas(layout->sheet, QColor(152, 0, 0));
  if (sheet.isNull()) {
    if (error) *error = QStringLiteral("Bitmap Init Failed");
    return {};
  }
  QPainter p(&sheet);
  p.fillRect(0, 0, w, 465, QColor(176, 224, 230));
  // The ground's halves, then the marker strips tiled along two edges.
  const QString png = QStringLiteral("PNG");
  if (layout->vertical) {
    p.fillRect(0, h / 2, 470, h / 2, Qt::black);
    p.fillRect(470, h / 2, w - 470, h / 2, QColor(128, 128, 128));
    const QString mark = QStringLiteral("IDR_PNG_INDEX_MARK_VERTICAL");
    DrawStreamRes(&p, png, mark, 0, 0, 60, h, 0);
    DrawStreamRes(&p, png, mark, w - 60, 0, 60, h, 0);
  } else {
    p.fillRect(w / 2, h - 470, w / 2, 470, Qt::black);
    p.fillRect(w / 2, 0, w / 2, h - 470, QColor(128, 128, 128));
    const QString mark = QStringLiteral("IDR_PNG_INDEX_MARK");
    DrawStreamRes(&p, png, mark, 0, 0, w, 60, 0);
    DrawStreamRes(&p, png, mark, 0, h - 60, w, 60, 0);
  }
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setBold(true);
  font.setPointSizeF(18);
  p.setFont(font);
  p.setPen(Qt::white);
  const QSize thumb = layout->thumb;
  int n = 0;
  for (size_t i = 0; i < layout->places.size(); ++i) {
    if (stop.load()) return {};
    const size_t page = size_t(layout->drawn[i]);
    QImage small = thumbnails && page < thumbnails->size() ? (*thumbnails)[page] : QImage();
    if (small.size() != thumb) {
      const BoundedRead file = ReadBoundedFile(files[page], kMaxPhotoFileBytes);
      if (!file.Read()) {
        if (error) *error = FormatPrintf(QStringLiteral("LoadBitmap Failed\n%s"), files[page]);
        return {};
      }
      const QImage decoded = DecodeJpeg(file.bytes, thumb, nullptr, error);
      if (decoded.isNull()) return {};
      small = IndexThumbnail(decoded, thumb);
      if (small.isNull()) {
        if (error) *error = QStringLiteral("Bitmap Init Failed");
        return {};
      }
    }
    const QPoint at = layout->places[i];
    p.drawImage(at, small);
    const QRect below(at.x(), at.y() + thumb.height(), thumb.width(), 40);
    p.drawText(below, Qt::AlignLeft | Qt::AlignTop, QString::number(n + 1));
    p.drawText(below, Qt::AlignRight | Qt::AlignTop, QString::number(n + 2));
    n += 2;
  }
  if (layout->vertical)
    p.fillRect(0, h / 2 - 2, w, 4, Qt::white);
  else
    p.fillRect(w / 2 - 2, 0, 4, h, Qt::white);
  return sheet;
}

CompositionWorker::CompositionWorker(CompositionJob job, CompositionCallbacks callbacks)
    : m_job(std::move(job)), m_cb(std::move(callbacks)) {}

CompositionWorker::~CompositionWorker() {
  Cancel();
  if (m_thread.joinable()) m_thread.join();
}

void CompositionWorker::Start() {
  if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
}

void CompositionWorker::Pause() {
  std::lock_guard lock(m_mutex);
  m_paused = true;
}

void CompositionWorker::Resume() {
  {
    std::lock_guard lock(m_mutex);
    m_paused = false;
  }
  m_cv.notify_all();
}

void CompositionWorker::Cancel() {
  m_cancel = true;
  Resume();
}

bool CompositionWorker::Wait(int ms) {
  if (ms < 0) {
    if (m_thread.joinable()) m_thread.join();
    return true;
  }
  std::unique_lock lock(m_mutex);
  return m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_finished.load(); });
}

CompositionResult CompositionWorker::Result() const {
  std::lock_guard lock(m_mutex);
  return m_result;
}

double CompositionWorker::UploadSeconds() const {
  std::lock_guard lock(m_mutex);
  const int64_t now = QDateTime::currentSecsSinceEpoch();
  double total = 0;
  for (const auto& s : m_status) {
    if (s->start <= 0) continue;
    total += double((s->end > 0 ? s->end.load() : now) - s->start);
  }
  return total;
}

bool CompositionWorker::CheckPoint() {
  std::unique_lock lock(m_mutex);
  m_cv.wait(lock, [this] { return !m_paused || m_cancel.load(); });
  return !m_cancel.load();
}

void CompositionWorker::Step(int kind) {
  CompositionProgress copy;
  {
    std::lock_guard lock(m_mutex);
    if (kind == 0 || kind == 2) ++m_progress.compDone;
    if (kind == 1) ++m_progress.sendDone;
    if (kind == 3 && m_progress.sendDone > 0) --m_progress.sendDone;
    m_progress.stepKind = kind;
    copy = m_progress;
  }
  if (m_cb.progress) m_cb.progress(copy);
}

UploadResult CompositionWorker::Send(const PlannedFile& file, const QString& path) {
  UploadFileInfo info{file.imageCount, file.page, file.kind, path};
  UploadResult r;
  for (int attempt = 0; attempt < 2; ++attempt) {
    Step(1);
    auto status = std::make_unique<WorkStatus>();
    WorkStatus* raw = status.get();
    {
      std::lock_guard lock(m_mutex);
      m_status.push_back(std::move(status));
    }
    r = UpLoadImage(m_job.target, info, &m_cancel, raw);
    // Only a failure before any request reached the service is tried again:
    // the file itself is already written and checked.
    if (r.ok || r.stopped || r.offline || r.code != kUploadRequest) break;
    if (attempt == 0) Step(3);
  }
  if (!r.ok && !r.stopped) logLine("Send", FormatPrintf(QStringLiteral("%s: %s"), path, r.message));
  if (r.ok) m_uploaded << path;
  return r;
}

bool CompositionWorker::UploadFailed(CompositionResult& r, int failure, const UploadResult& up, const QString& path) {
  r.failure = failure;
  r.uploadCode = up.code;
  r.offline = up.offline;
  r.connectionLost = up.connectionLost;
  r.message = up.message;
  r.fileName = QFileInfo(path).fileName();
  return false;
}

void CompositionWorker::KeepWriteFailure(const WriteFailureWatch& watch) {
  if (watch.Error() == 0) return;
  logLine("KeepWriteFailure", FormatPrintf(QStringLiteral("%s : %s"), watch.Path(), ErrorText(watch.Error())));
  std::lock_guard lock(m_mutex);
  if (m_writeError != 0) return;
  m_writeError = watch.Error();
  m_writeFile = watch.Path();
}

QStringList CompositionWorker::PlannedPaths() const {
  const QDir dir(m_job.folder);
  QStringList paths;
  for (const PlannedFile& f : PlanCoverFiles(m_job.plan)) paths << dir.filePath(f.name);
  for (const PlannedFile& f : PlanPageFiles(m_job.plan)) paths << dir.filePath(f.name);
  if (m_job.plan.repeatOrder) return paths;
  paths << dir.filePath(m_job.plan.sessionId + QStringLiteral(".jpg"));
  if (m_job.albumXmlPath.isEmpty()) return paths;
  paths << m_job.albumXmlPath;
  return paths;
}

CoverOutcome CompositionWorker::MakeCover(CanvasPool& pool) {
  const WriteFailureWatch watch;
  const AtEnd keep{[&] { KeepWriteFailure(watch); }};
  CoverOutcome out;
  const std::vector<PlannedFile> files = PlanCoverFiles(m_job.plan);
  out.written.assign(files.size(), false);
  auto fail = [&](const QString& why) {
    out.ok = false;
    out.failure = kCompCover;
    out.message = why;
    return out;
  };
  std::unique_ptr<IUnitPictures> ahead;
  pool.WaitToLoad(0, kUnitsLoadingAhead);
  if (!m_cancel.load()) ahead = m_job.album->LoadAhead(0);
  pool.StartedLoading();
  // Taken even after a cancel: the page units wait for the cover's turn.
  // The cover goes first, so it takes its canvas at once and faults the
  // fresh memory in while the workers load its pictures.
  CanvasPool::Lease lease = pool.Take(0, CoverCanvasSize(m_job.plan.margins, m_job.plan.cover, m_job.plan.spineLimit));
  if (!lease.canvas.isNull()) lease.canvas.fill(Qt::black);
  if (ahead) ahead->WaitLoaded();
  QImage canvas;
  // The canvas goes back once the print-size file is written, or on any
  // road out before.
  bool lent = true;
  const auto returnCanvas = [&] {
    if (!lent) return;
    lent = false;
    canvas = QImage();
    pool.GiveBack(std::move(lease));
  };
  const AtEnd lend{returnCanvas};
  if (m_cancel.load()) return out;
  QString error;
  const int spine = m_job.plan.units.front().spineWidth;
  const QSize c = m_job.plan.cover;
  // The reduced pictures and the preview are scaled from one reduced copy of
  // the drawn artwork, which reads the print-size artwork once; the front
  // one only from the front half.
  std::vector<QImage> images(files.size());
  const auto derive = [&](const QImage& artwork) {
    const double frontLeft = spine + c.width() / 2, frontWidth = c.width() / 2;
    if (artwork.isNull() || frontWidth <= 0) return;
    int width = m_cb.preview ? kPreviewWidth : 0;
    for (const PlannedFile& f : files) {
      if (f.dpi == 300) continue;
      const bool front = f.name.startsWith(QLatin1String("front_"));
      width = std::max(width, front ? int(std::ceil(f.size.width() * artwork.width() / frontWidth)) : f.size.width());
    }
    QImage reduced =
        width < artwork.width()
            ? scaledTo(artwork, QSize(width, std::max(1, int(std::lround(double(artwork.height()) * width / artwork.width())))))
            : artwork.copy();
    const double scale = double(reduced.width()) / artwork.width();
    {
      // The reduced pictures and the preview show the barcode's place.
      QPainter p(&reduced);
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.scale(scale, double(reduced.height()) / artwork.height());
      DrawBarcodePlace(p, m_job.plan.bookType, m_job.plan.coverType, c.width(), c.height());
    }
    for (size_t i = 0; i < files.size(); ++i) {
      const PlannedFile& f = files[i];
      if (f.dpi == 300) continue;
      // (a picture scaled from the front half may still lie in the reduced copy's memory)
      images[i] = ownedApart(f.name.startsWith(QLatin1String("front_"))
                                 ? scaledTo(viewOf(reduced, QRect(int(std::lround(frontLeft * scale)), 0,
                                                                  int(std::lround(frontWidth * scale)), reduced.height())),
                                            f.size)
                                 : scaledTo(reduced, f.size),
                             reduced);
    }
    if (m_cb.preview) out.preview = previewOf(reduced);
  };
  if (lease.canvas.isNull()) return fail(QStringLiteral("Bitmap Init Failed"));
  canvas = DrawCoverCanvas(m_job, derive, &error, std::move(lease.canvas), ahead.get());
  ahead.reset();
  if (canvas.isNull()) return fail(error);
  // The print-size files first, so that the canvas goes back to the page
  // units before the reduced files are written and every file is checked.
  std::vector<size_t> order;
  for (size_t i = 0; i < files.size(); ++i)
    if (files[i].dpi == 300) order.push_back(i);
  const size_t fromCanvas = order.size();
  for (size_t i = 0; i < files.size(); ++i)
    if (files[i].dpi != 300) order.push_back(i);
  std::vector<bool> written(files.size(), false);
  for (size_t k = 0; k < order.size(); ++k) {
    if (k == fromCanvas) returnCanvas();
    const size_t i = order[k];
    const PlannedFile& f = files[i];
    if (!CheckPoint()) return out;
    if (!writeJpeg(f.dpi == 300 ? canvas : images[i], QDir(m_job.folder).filePath(f.name), f.dpi, &error)) {
      if (f.reportErrors) return fail(error);
      logLine("ComposeCover", error);
      continue;
    }
    images[i] = QImage();
    written[i] = true;
  }
  returnCanvas();
  // The reduced files were taken unmarked from the preview's picture.
  markPreview(out.preview, QSize(c.width() + spine, c.height()), kCover, m_job.plan, spine);
  for (size_t i = 0; i < files.size(); ++i) {
    if (!written[i]) continue;
    const PlannedFile& f = files[i];
    if (!CheckPoint()) return out;
    if (!checkWritten(QDir(m_job.folder).filePath(f.name), &error)) {
      if (f.reportErrors) return fail(error);
      logLine("ComposeCover", error);
      continue;
    }
    out.written[i] = true;
  }
  return out;
}

bool CompositionWorker::SendCover(CoverOutcome& made, CompositionResult& r) {
  if (m_cancel.load()) return true;
  if (!made.ok) {
    r.failure = made.failure;
    r.message = made.message;
    return false;
  }
  if (m_cb.preview) m_cb.preview(6, made.preview);
  made.preview = QImage();
  const std::vector<PlannedFile> files = PlanCoverFiles(m_job.plan);
  for (size_t i = 0; i < files.size() && i < made.written.size(); ++i) {
    const PlannedFile& f = files[i];
    if (!CheckPoint()) return true;
    if (f.dpi != 300) Step(0);
    if (!made.written[i]) {
      // Every file of the plan goes up, or the order is not sent.
      r.failure = kCompCover;
      r.message = FormatPrintf(QStringLiteral("%s was not made"), f.name);
      r.fileName = f.name;
      return false;
    }
    const QString path = QDir(m_job.folder).filePath(f.name);
    const UploadResult up = Send(f, path);
    if (up.stopped) return true;
    if (!up.ok) return UploadFailed(r, kCompCover, up, path);
  }
  return true;
}

namespace {
struct DrawnUnit {
  bool ok = false;
  QString error;
  QImage preview;
};
}  // namespace

bool CompositionWorker::ComposePages(CompositionResult& r, CanvasPool& pool, int firstTurn,
                                     const std::function<bool()>& beforeUploads) {
  const std::vector<PlannedFile> files = PlanPageFiles(m_job.plan);
  const int units = int(files.size() / 2);
  // Units in flight: a unit loads its photos before it takes the canvas,
  // gives the canvas back once its page file is written, and checks it and
  // makes its slide while the next unit draws.
  const int window =
      (m_job.threads > 0 ? m_job.threads : kUnitsDrawnAtOnce) + kUnitsCheckedAtOnce + kUnitsLoadingAhead;
  // Set when the order stops for a failure: units not yet drawn give up.
  std::atomic<bool> halt{false};
  // The thumbnails of the index sheet come from the pages' checks.
  QSize thumb;
  if (!m_job.plan.repeatOrder) {
    if (const auto layout = LayoutIndexSheet(m_job.plan.bookType, m_job.plan.coverType, m_job.plan.page, {}))
      thumb = layout->thumb;
  }
  m_thumbnails.assign(size_t(units), QImage());
  // Draws and writes one unit's slide and page.
  auto drawUnit = [this, &files, &pool, &halt, firstTurn, thumb](int u) {
    const WriteFailureWatch watch;
    const AtEnd keep{[&] { KeepWriteFailure(watch); }};
    DrawnUnit out;
    const PlannedFile& slide = files[size_t(2 * u)];
    const PlannedFile& page = files[size_t(2 * u + 1)];
    const QDir dir(m_job.folder);
    {
      // The units next in line load their photos while they wait for the
      // canvas, which a unit takes once its photos are there.
      pool.WaitToLoad(firstTurn + u, kUnitsLoadingAhead);
      std::unique_ptr<IUnitPictures> ahead;
      if (!m_cancel.load() && !halt.load()) ahead = m_job.album->LoadAhead(page.unit);
      pool.StartedLoading();
      if (ahead) ahead->WaitLoaded();
      // Taken even after a cancel: the units after this one wait for its turn.
      CanvasPool::Lease lease = pool.Take(firstTurn + u, page.size);
      QImage& canvas = lease.canvas;
      // the canvas goes back on every road out of this block
      const AtEnd lend{[&] { pool.GiveBack(std::move(lease)); }};
      if (m_cancel.load() || halt.load()) return out;
      if (canvas.isNull()) {
        out.error = QStringLiteral("Bitmap Init Failed");
        return out;
      }
      {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!m_job.album->DrawUnit(page.unit, p, page.size, ahead.get())) {
          out.error = FormatPrintf(QStringLiteral("DrawFrame is Failed (nIndex : %d)"), page.unit);
          return out;
        }
      }
      ahead.reset();  // every picture is drawn
      if (!writeJpeg(canvas, dir.filePath(page.name), 0, &out.error)) return out;
    }
    // The check's decode gives the slide, the preview and the index sheet's
    // thumbnail: the canvas is free for the next unit by now.
    QImage reduced;
    if (!checkWritten(dir.filePath(page.name), &out.error, &reduced, slide.size.width())) return out;
    if (reduced.isNull()) {  // a picture the check does not keep: decoded once more
      const BoundedRead file = ReadBoundedFile(dir.filePath(page.name), kMaxPhotoFileBytes);
      if (file.Read()) reduced = DecodeJpeg(file.bytes, slide.size);
    }
    if (!thumb.isEmpty()) m_thumbnails[size_t(u)] = IndexThumbnail(reduced, thumb);
    const QImage slideImage = reduced.isNull() ? QImage() : scaledTo(reduced, slide.size);
    // The preview is marked once the thumbnail and the slide are taken.
    if (m_cb.preview) out.preview = previewOf(reduced);
    reduced = QImage();
    markPreview(out.preview, page.size, m_job.plan.units[size_t(page.unit)].pageType, m_job.plan, 0);
    QString error;
    if (!writeChecked(slideImage, dir.filePath(slide.name), 0, &error))
      logLine("ComposePages", error);  // a slide never stops the order
    out.ok = true;
    return out;
  };
  std::vector<std::future<DrawnUnit>> pending;
  pending.resize(size_t(units));
  int launched = 0;
  // `window` units are under way at once (drawing, or checking without a
  // canvas); the next starts as soon as one is done, while that one is
  // uploaded. No more than `canvases` canvases ever live.
  auto launch = [&](int upTo) {
    while (launched < units && launched < upTo) {
      pending[size_t(launched)] = std::async(std::launch::async, drawUnit, launched);
      ++launched;
    }
  };
  launch(window);
  bool good = beforeUploads();
  if (!good) halt = true;
  for (int u = 0; u < units && good; ++u) {
    if (!CheckPoint()) break;
    launch(u + window);
    Step(0);
    DrawnUnit drawn = pending[size_t(u)].get();
    if (drawn.ok && !m_cancel.load()) launch(u + 1 + window);
    if (m_cancel.load()) break;
    if (!drawn.ok) {
      r.failure = kCompPage;
      r.message = drawn.error;
      good = false;
      halt = true;
      break;
    }
    if (m_cb.preview) m_cb.preview(files[size_t(2 * u + 1)].previewKind, drawn.preview);
    const QDir dir(m_job.folder);
    const PlannedFile& slide = files[size_t(2 * u)];
    const PlannedFile& page = files[size_t(2 * u + 1)];
    if (!QFile::exists(dir.filePath(slide.name))) {
      r.failure = kCompPage;
      r.message = FormatPrintf(QStringLiteral("%s was not made"), slide.name);
      r.fileName = slide.name;
      good = false;
      halt = true;
      break;
    }
    const UploadResult s = Send(slide, dir.filePath(slide.name));
    if (s.stopped) break;
    const UploadResult up = s.ok ? Send(page, dir.filePath(page.name)) : s;
    if (up.stopped) break;
    if (!up.ok) {
      good = UploadFailed(r, kCompPage, up, dir.filePath(s.ok ? page.name : slide.name));
      halt = true;
      break;
    }
    ++r.transNum;
    r.pageFiles << dir.filePath(page.name);
  }
  // Units still drawing finish (they see the cancel flag) before we return.
  for (int u = 0; u < launched; ++u)
    if (pending[size_t(u)].valid()) pending[size_t(u)].wait();
  return good;
}

bool CompositionWorker::ComposeIndex(CompositionResult& r) {
  const WriteFailureWatch watch;
  const AtEnd keep{[&] { KeepWriteFailure(watch); }};
  Step(2);
  QString error;
  const QImage sheet = DrawIndexSheet(m_job, r.pageFiles, m_cancel, &error, &m_thumbnails);
  m_thumbnails.clear();
  if (m_cancel.load()) return true;
  const QString path = QDir(m_job.folder).filePath(m_job.plan.sessionId + QStringLiteral(".jpg"));
  if (sheet.isNull() || !writeChecked(sheet, path, 0, &error)) {
    r.failure = kCompIndex;
    r.message = error;
    return false;
  }
  PlannedFile f;
  f.name = QFileInfo(path).fileName();
  const UploadResult up = Send(f, path);
  if (up.stopped) return true;
  return up.ok || UploadFailed(r, kCompIndex, up, path);
}

bool CompositionWorker::SendTrailer(CompositionResult& r) {
  const WriteFailureWatch watch;
  const AtEnd keep{[&] { KeepWriteFailure(watch); }};
  if (m_job.albumXmlPath.isEmpty()) return true;
  QFileInfo xml(m_job.albumXmlPath);
  if (!xml.isFile() || xml.size() == 0) {
    r.failure = kCompAlbumXml;
    r.message = m_job.albumXmlPath;
    return false;
  }
  PlannedFile f;
  const UploadResult up = Send(f, m_job.albumXmlPath);
  if (up.stopped) return true;
  if (!up.ok) return UploadFailed(r, kCompAlbumXml, up, m_job.albumXmlPath);
  if (CheckPoint()) SendLogCopy();
  return true;
}

void CompositionWorker::SendLogCopy() {
  if (m_job.logPath.isEmpty() || m_job.logFolder.isEmpty()) return;
  // A link in the folder's place goes as a link: the folder it names keeps
  // everything in it, and the copy is made in a folder of our own.
  if (const int err = RemoveFolderTree(m_job.logFolder) ? 0 : errno; err != 0)
    logLine("SendLogCopy", FormatPrintf(QStringLiteral("%s not emptied: %s"), m_job.logFolder, ErrorText(err)));
  const bool ours = MakeOwnFolder(m_job.logFolder);
  const QString copy = QDir(m_job.logFolder).filePath(
      FormatPrintf(QStringLiteral("albumcraft_%s.log"), m_job.plan.sessionId));
  QString error = ours ? QString() : QStringLiteral("its folder cannot be made");
  if (!ours || !WriteMaskedLogCopy(m_job.logPath, copy, m_job.secrets, &error)) {
    logLine("SendLogCopy", FormatPrintf(QStringLiteral("the log copy %s was not made: %s"), copy, error));
    Step(1);  // passed over: the uploads' count is complete
    return;
  }
  if (!CheckPoint()) return;
  PlannedFile f;
  (void)Send(f, copy);  // a failed upload is logged by Send and passed over
}

void CompositionWorker::Run() {
  CompositionResult r;
  {
    std::lock_guard lock(m_mutex);
    const auto cover = PlanCoverFiles(m_job.plan);
    const auto pages = PlanPageFiles(m_job.plan);
    const bool index = !m_job.plan.repeatOrder;
    // Steps: the cover's four pictures, one per page unit, the index sheet.
    // Uploads: every file, then the album XML and the log copy.
    const bool xml = index && !m_job.albumXmlPath.isEmpty();
    const bool log = xml && !m_job.logPath.isEmpty() && !m_job.logFolder.isEmpty();
    m_progress.compTotal = unsigned(cover.size() + pages.size() / 2 + (index ? 1 : 0));
    m_progress.sendTotal = unsigned(cover.size() + pages.size() + (index ? 1 : 0) + (xml ? 1 : 0) + (log ? 1 : 0));
  }
  bool good = true;
  if (!IsValidSessionId(m_job.plan.sessionId)) {
    r.failure = kCompSession;
    r.message = QStringLiteral("the session id cannot name files");
    good = false;
  } else if (m_job.plan.units.empty() || !m_job.album || m_job.album->UnitCount() != int(m_job.plan.units.size())) {
    r.failure = kCompNoPages;
    good = false;
  } else if (m_job.plan.coverType == kHardCover && m_job.decor.coverId.isEmpty()) {
    r.failure = kCompCoverId;
    r.message = QStringLiteral("the hard cover has no cover id");
    good = false;
  } else if (!PlanHoldsEveryPage(m_job.plan)) {
    // An order that would leave out a page is never sent.
    r.failure = kCompNoPages;
    r.message = QStringLiteral("the plan of the order does not hold every page unit");
    good = false;
  } else if (!MakeOwnFolder(m_job.folder)) {  // never the folder a link in its place names
    r.failure = kCompCover;
    r.message = FormatPrintf(QStringLiteral("cannot create %s"), m_job.folder);
    good = false;
  }
  if (good && CheckPoint()) {
    // The cover draws on a thread of its own while the first page units
    // draw; its files go up first. Cover and pages take their canvases from
    // one pool, the cover first.
    CanvasPool pool(m_job.threads > 0 ? m_job.threads : kUnitsDrawnAtOnce);
    std::future<CoverOutcome> cover;
    if (!PlanCoverFiles(m_job.plan).empty()) {
      Step(0);
      cover = std::async(std::launch::async, [this, &pool] { return MakeCover(pool); });
    }
    auto sendCover = [&] {
      if (!cover.valid()) return true;
      CoverOutcome made = cover.get();
      return SendCover(made, r);
    };
    const bool pagesToo = !m_job.plan.repeatOrder || m_job.plan.coverType == kHardCover;
    good = pagesToo ? ComposePages(r, pool, cover.valid() ? 1 : 0, sendCover) : sendCover();
    if (cover.valid()) cover.wait();  // the pages stopped before the cover went up
  }
  if (good && !m_job.plan.repeatOrder && CheckPoint()) good = ComposeIndex(r);
  if (good && !m_job.plan.repeatOrder && CheckPoint()) good = SendTrailer(r);
  r.cancelled = m_cancel.load();
  r.uploaded = m_uploaded;
  if (good && !r.cancelled) {
    // The net under every road: the order is registered and reported sent
    // only when every file of its plan went up.
    QStringList missing;
    for (const QString& path : PlannedPaths())
      if (!m_uploaded.contains(path)) missing << QFileInfo(path).fileName();
    if (!missing.isEmpty()) {
      r.failure = kCompIncomplete;
      r.message = QStringLiteral("not sent: ") + missing.join(QStringLiteral(", "));
      r.fileName = missing.front();
      good = false;
    }
  }
  if (good && !r.cancelled && m_job.registration) {
    OrderRegistration order = *m_job.registration;
    order.record.transNum = r.transNum;
    QString message;
    r.registration = RegisterOrder(order, &message);
    if (*r.registration != RegistrationOutcome::kRegistered) r.message = message;
  }
  r.ok = good && !r.cancelled;
  if (!r.ok && !r.cancelled && r.uploadCode == kUploadOk) {
    // A file that could not be written stopped the order (its failure may
    // read as a page or a sheet not made): the result names the write.
    std::lock_guard lock(m_mutex);
    r.writeError = m_writeError;
    r.writeFile = m_writeFile;
  }
  if (!r.ok && !m_job.folder.isEmpty() && r.failure != kCompSession) RemoveFolderTree(m_job.folder);
  if (!r.message.isEmpty()) logLine("CompositionThread", r.message);
  {
    std::lock_guard lock(m_mutex);
    m_result = r;
    m_finished = true;
  }
  m_cv.notify_all();
  if (m_cb.finished) m_cb.finished(r);
}

}  // namespace ac
