/*
 * Turns the clip-art catalogue into what the stamp panel shows and carries out a drop. The
 * category entries are built first, an entry's text is then resolved to its folder, and each file
 * name in it becomes a job with a local path and perhaps an address. A worker later turns the job
 * into a fixed-size cell, downloading the file if it is not on disk. None of these functions keeps
 * state between calls; the thumbnail builder reports failure through its error text and an empty
 * result.
 */
#include "panels/StampCore.h"

#include "editor/StampCommands.h"
#include "model/emf/DrawEMF.h"
#include "platform/Log.h"
#include "platform/SafePath.h"
#include "services/catalog/ClipArtListFiles.h"
#include "services/core/StringTable.h"
#include "services/files/FileOps.h"
#include "services/image/DecodeLimits.h"
#include "services/image/PngGuard.h"
#include "services/net/HttpClient.h"
#include "services/net/UrlEncode.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace ac {

// The first two entries are fixed, so catalogue folders start at index 2. The initial entry is
// decided by list order: the first favourite or hot folder that has files wins. With a plain
// folder A, a hot folder B and then a favourite, all with files, the entries are favourites, used,
// A, B and initial is 3.
StampCategories BuildStampCategories(ClipArtFolderList& folders) {
  StampCategories c;
  c.favoriteIndex = 0;
  c.entries.push_back(LoadFormatString(464));
  c.usedIndex = 1;
  c.entries.push_back(LoadFormatString(462));
  bool chosen = false;
  for (auto& folder : folders) {
    if (!folder || folder->strCategory.isEmpty()) continue;
    if (folder->dwKind == CLIPART_KIND_FAVORITE && folder->files.empty()) GetBookmarkClipArtData(folder.get());
    if (folder->files.empty()) continue;
    if (folder->dwKind == CLIPART_KIND_FAVORITE) {
      if (!chosen) {
        c.initial = c.favoriteIndex;
        chosen = true;
      }
      continue;  // the favourites have the entry of their own
    }
    c.entries.push_back(folder->strCategory);
    if (!chosen && folder->dwKind == CLIPART_KIND_HOT) {
      c.initial = int(c.entries.size()) - 1;
      chosen = true;
    }
  }
  return c;
}

// Matching is by text alone and the kind is not looked at, so the favourites entry finds a folder
// only if that folder is named exactly like text 464. Of two folders with one name the first is
// returned.
const ST_XML_CLIPART_FOLDER* FindStampFolder(const ClipArtFolderList& folders, const ST_XML_CLIPART_FOLDER& used,
                                              const QString& entry) {
  if (entry.isEmpty()) {
    AC_LOG("no select category");
    return nullptr;
  }
  if (entry == LoadFormatString(462)) return &used;
  for (const auto& folder : folders)
    if (folder && folder->strCategory == entry) return folder.get();
  AC_LOG("Find category data failed");
  return nullptr;
}

QString StampBaseUrl(const QString& clipArtUrl) {
  const qsizetype slash = clipArtUrl.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? QString() : clipArtUrl.left(slash);
}

std::optional<ThumbJob> StampJob(const QString& clipArtFolder, const QString& baseUrl, const QString& fileName,
                                 bool online) {
  const std::optional<QString> local = safeChildPath(clipArtFolder, fileName);
  if (!local) {
    AC_LOG("strLocalPath : %s", fileName);
    return std::nullopt;
  }
  ThumbJob job;
  job.path = *local;
  // The address is set even when the file is already on disk; BuildStampThumb uses it only if the
  // file is missing by then.
  if (online && !baseUrl.isEmpty()) job.url = baseUrl + QStringLiteral("/Image/") + PathSegment(fileName);
  // A picture neither here nor to be fetched: the stamp is left out.
  if (job.url.isEmpty() && !QFileInfo::exists(job.path)) {
    AC_LOG("bConnected : %d / szServerURL : %s", int(online), baseUrl);
    return std::nullopt;
  }
  job.box = QSize(kStampCell, kStampCell);
  return job;
}

namespace {
bool isMetafile(const QByteArray& head) {
  // EMR_HEADER (type 1) with the " EMF" signature at offset 40.
  return head.size() >= 44 && quint8(head[0]) == 1 && head[1] == 0 && head[2] == 0 && head[3] == 0 &&
         head.mid(40, 4) == QByteArrayLiteral(" EMF");
}
// Scales by the tighter side, enlarging small pictures too, and centres the result. A 106 x 53
// picture gets s = 0.5, so w = 53, h = 26 (26.5 cut off) and the place is (0, 13). A 1000 x 5
// picture would get a height of 0, which is raised to 1 so that it still shows.
QRect fitCell(QSize picture) {
  if (picture.isEmpty()) return {0, 0, kStampCell, kStampCell};
  const double s = std::min(double(kStampCell) / picture.width(), double(kStampCell) / picture.height());
  const int w = std::max(1, int(picture.width() * s));
  const int h = std::max(1, int(picture.height() * s));
  return {(kStampCell - w) / 2, (kStampCell - h) / 2, w, h};
}
}  // namespace

std::optional<ThumbResult> BuildStampThumb(const ThumbJob& job, QString* error, const std::atomic<bool>* cancel) {
  auto fail = [error](const QString& why) -> std::optional<ThumbResult> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (!IsExistFile(job.path)) {
    if (job.url.isEmpty()) {
      AC_LOG("bConnected : %d / szServerURL : %s", 0, job.url);
      return fail(QStringLiteral("not in the clip-art folder: %1").arg(job.path));
    }
    if (!DownLoadImage(job.url, job.path, 20, cancel)) {
      AC_LOG("DownLoadImage Failed");
      return fail(QStringLiteral("DownLoadImage Failed: %1").arg(job.url));
    }
  }
  // The head tells a metafile, read as every photo is read: a pipe or a
  // device in the clip-art folder fails here at once.
  QString why;
  const std::optional<QByteArray> read = ac::ReadPhotoFile(job.path, 64, nullptr, &why);
  if (!read) return fail(QStringLiteral("cannot open %1: %2").arg(job.path, why));
  const QByteArray& head = *read;
  QImage cell(kStampCell, kStampCell, QImage::Format_ARGB32);
  // The fill stays visible beside a picture that is not square and through its transparent parts.
  cell.fill(QColor(0xF2, 0xF2, 0xF2));
  QSize natural;
  if (isMetafile(head)) {
    const QImage picture = RasterizeEMF(job.path);
    if (picture.isNull()) return fail(QStringLiteral("the metafile cannot be played: %1").arg(job.path));
    natural = picture.size();
    QPainter p(&cell);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(fitCell(natural), picture);
  } else {
    ac::PictureReader reader(job.path);
    // Must be set before read(), so that the orientation stored in a photo is applied and natural
    // is the size after turning.
    reader->setAutoTransform(true);
    const QImage picture = reader.canRead() ? reader->read() : QImage();
    if (picture.isNull()) {
      AC_LOG("st : %d / GetLastError : %d", int(reader->error()), 0);
      return fail(QStringLiteral("cannot read %1: %2").arg(job.path, reader.errorString()));
    }
    natural = picture.size();
    QPainter p(&cell);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(fitCell(natural), picture);
  }
  ThumbResult result;
  result.image = cell;
  result.pictureSize = natural;
  return result;
}

int DropStamps(IStampCommands& editor, QPoint client, const std::vector<const ST_XML_FILE*>& files) {
  if (!editor.IsEditor() || files.empty()) return 0;
  const RECT f = editor.PageFrame();
  if (client.x() < f.left || client.x() >= f.right || client.y() < f.top || client.y() >= f.bottom) return 0;
  int placed = 0;
  bool first = true;
  for (const ST_XML_FILE* file : files) {
    // The point is packed with y in the high 16 bits and x in the low 16: (300, 200) gives 200 *
    // 65536 + 300 = 13107500. The mask keeps a negative x from overwriting the y half. Later files
    // get 0 and a cleared flag.
    const std::uint32_t point = first ? (std::uint32_t(client.y()) << 16) | std::uint32_t(client.x() & 0xFFFF) : 0;
    placed += editor.OnUserAddClipArtImage(point, file, first ? 1 : 0) ? 1 : 0;
    first = false;
  }
  // Runs once after the loop, even when the editor placed none of the files.
  editor.SaveRecentlyUsedCliparts();
  return placed;
}

}  // namespace ac
