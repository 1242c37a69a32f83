/*
 * Prepares and builds the pictures of mask and background cells. First a catalogue group is turned
 * into jobs that hold all a worker needs; then a build function turns one job into a square cell
 * painted on a fresh ground. A mask job carries its resource type and id inside the path, while a
 * background job carries a real file path and perhaps an address. Failures come back as nullopt,
 * mostly with a text in the caller's optional error string.
 */
#include "panels/ThumbCells.h"

#include "model/graphics/BitmapResource.h"
#include "model/graphics/Geometry.h"
#include "platform/SafePath.h"
#include "services/catalog/Catalog.h"
#include "services/image/PngGuard.h"
#include "services/net/UrlEncode.h"
#include "services/xml/AlbumData.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>

namespace ac {

namespace {

// Marks a path that is not a file: MaskJob writes "stencil:PNG/12" and BuildMaskCell takes it
// apart again, so the two must change together.
const QString kMaskScheme = QStringLiteral("stencil:");

QImage Ground() {
  QImage cell(kCellSide, kCellSide, QImage::Format_ARGB32);
  cell.fill(QColor::fromRgba(kCellGround));
  return cell;
}

}  // namespace

std::vector<MaskItem> MaskItems(const ST_XML_MASK_GROUP& group) {
  std::vector<MaskItem> items;
  for (const ST_XML_MASK& mask : group.masks) {
    MaskItem item;
    item.nResourceID = int(mask.nResourceID);
    item.strType = QString::fromUtf16(mask.szType);
    // Only a PNG mask keeps its rectangle; other types get a zeroed one.
    item.rtMask = item.strType == QLatin1String("PNG") ? mask.rect : RECT{};
    items.push_back(item);
  }
  return items;
}

ThumbJob MaskJob(const MaskItem& item) {
  ThumbJob job;
  job.path = kMaskScheme + item.strType + u'/' + QString::number(item.nResourceID);
  job.box = QSize(kCellSide, kCellSide);
  return job;
}

std::optional<ThumbResult> BuildMaskCell(const ThumbJob& job, QString* error) {
  if (!job.path.startsWith(kMaskScheme)) return std::nullopt;
  const QString rest = job.path.mid(kMaskScheme.size());
  // Splitting at the last slash keeps the id on the right even if the type itself contains a
  // slash.
  const qsizetype slash = rest.lastIndexOf(u'/');
  bool ok = false;
  const unsigned id = rest.mid(slash + 1).toUInt(&ok);
  CGdiPlusBitmapResource mask;
  // The slash must lie above 0, since -1 means there is none and 0 means an empty type. The tests
  // run left to right, so Load is reached only with a parsed id.
  if (slash <= 0 || !ok || !mask.Load(id, rest.left(slash), ResourceModule::Stencilpack)) {
    if (error) *error = QStringLiteral("ResourceID : %1 / ResourceType : %2").arg(id).arg(rest.left(slash));
    return std::nullopt;
  }
  QImage cell = Ground();
  const QImage& picture = mask.Image();
  const RECT fit = GetFitRect(0, 0, kCellSide, kCellSide, picture.width(), picture.height());
  QPainter p(&cell);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRect(fit.left, fit.top, fit.Width(), fit.Height()), picture);
  // Painting has to end before the cell is copied into the result. The size returned with it is
  // the mask's own, not the cell's.
  p.end();
  return ThumbResult{cell, picture.size(), {}};
}

std::vector<BackgroundJob> BackgroundJobs(const ST_XML_BG_GROUP& group, const QString& folder, const QString& baseUrl,
                                          bool online) {
  std::vector<BackgroundJob> jobs;
  for (const auto& item : group.items) {
    // Skipped entries make the result shorter than the group, so a job's position may differ from
    // its record's; the item pointer is the link back.
    if (!item) continue;
    const QString name = QString::fromUtf16(item->szFileName);
    // A catalogue name is one file name inside the folder, nothing else.
    const bool single = !name.contains(u'/') && !name.contains(u'\\') && safeChildPath(folder, name).has_value();
    // Checked in addition to the plain name, because the prefix turns ".." into the ordinary name
    // "thum_..".
    const std::optional<QString> local = safeChildPath(folder, QStringLiteral("thum_") + name);
    if (name.isEmpty() || !single || !local) continue;
    BackgroundJob b;
    // A borrowed pointer: the group's records must outlive the jobs.
    b.item = item.get();
    b.job.path = *local;
    b.job.box = QSize(kCellSide, kCellSide);
    if (online && !baseUrl.isEmpty()) {
      // Only the address depends on the mode: "a.jpg" is asked for as "thum_a.jpg" in mode 4 and
      // "s_a.jpg" otherwise, while the local file is "thum_a.jpg" in both cases.
      const QString prefix = item->WrapMode == 4 ? QStringLiteral("thum_") : QStringLiteral("s_");
      // the picture address of the default parameters may end in a slash
      b.job.url = JoinUrl(JoinUrl(baseUrl, QStringLiteral("bgimage")), PathSegment(prefix + name));
    }
    jobs.push_back(std::move(b));
  }
  return jobs;
}

std::optional<ThumbResult> BuildBackgroundCell(const ThumbJob& job, const std::atomic<bool>& stop, QString* error) {
  // A file already in place is used without a fetch, even when the job has an address.
  if (!QFileInfo::exists(job.path)) {
    if (job.url.isEmpty()) {
      if (error) *error = QStringLiteral("no thumbnail and no address : %1").arg(job.path);
      return std::nullopt;
    }
    // The engine's own road fetches the file into place.
    if (!CThumbnailEngine::BuildJob(job, stop, error) || !QFileInfo::exists(job.path)) return std::nullopt;
  }
  // The cell is built from the file in either case, so fetched and existing thumbnails go through
  // the same reading and the same error.
  ac::PictureReader reader(job.path);
  const QImage thumb = reader.canRead() ? reader->read() : QImage();
  if (thumb.isNull()) {
    if (error) *error = QStringLiteral("image Load Failed (path : %1)").arg(job.path);
    return std::nullopt;
  }
  QImage cell = Ground();
  QPainter p(&cell);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // The proportions are not kept: a thumbnail of 110 x 55 is squeezed to half its width.
  p.drawImage(QRect(0, 0, kCellSide, kCellSide), thumb);
  p.end();
  return ThumbResult{cell, thumb.size(), {}};
}

}  // namespace ac
