/*
 * Holds the background panel's rules that need no widget. BgPicturePlaceFor turns a catalogue name
 * into a local path and an address, and FetchBgPicture takes that pair and returns the path once
 * the file there can be read. ApplyBgScopeClick stands apart from both and leaves at least one
 * scope box ticked after a click.
 */
#include "panels/BgCore.h"

#include "platform/Log.h"
#include "platform/SafePath.h"
#include "services/files/FileOps.h"
#include "services/image/PngGuard.h"
#include "services/net/UrlEncode.h"

#include <QImageReader>

namespace ac {

// The scope comes in as it stands after the box toggled itself. Example: with left alone ticked, a
// click on left arrives as all three off and leaves with right ticked.
BgScope ApplyBgScopeClick(BgScope s, int id) {
  switch (id) {
    case 1166:  // left
      if (s.left) s.all = false;
      else s.right = true;
      break;
    case 1168:  // right
      if (s.right) s.all = false;
      else s.left = true;
      break;
    case 1167:  // all pages
      if (s.all) s.left = s.right = false;
      else s.left = true;
      break;
    default:
      break;
  }
  return s;
}

std::optional<BgPicturePlace> BgPicturePlaceFor(const QString& bgFolder, const QString& imageUrl,
                                                const QString& fileName) {
  // the catalogue's name must be one plain name of its own before the prefix joins it
  const QString name = QStringLiteral("s_") + fileName;
  // Both names are tested because the prefix can hide a bad one: ".." would become the ordinary
  // name "s_..".
  const std::optional<QString> own = safeChildPath(bgFolder, fileName);
  const std::optional<QString> local = safeChildPath(bgFolder, name);
  if (!own || !local || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\'))) {
    AC_LOG("refused background name : %s", fileName);
    return std::nullopt;
  }
  BgPicturePlace place;
  place.localPath = *local;
  if (!imageUrl.isEmpty()) place.url = JoinUrl(JoinUrl(imageUrl, QStringLiteral("bgimage")), PathSegment(name));
  return place;
}

namespace {
bool readable(const QString& path) {
  if (!IsExistFile(path)) return false;
  ac::PictureReader reader(path);
  return reader.canRead();
}
}  // namespace

std::optional<QString> FetchBgPicture(const BgPicturePlace& place, const BgDownloader& download, QString* reason) {
  // A local file that cannot be read counts as missing and is downloaded again to the same path.
  if (readable(place.localPath)) return place.localPath;
  if (place.url.isEmpty() || !download) {
    if (reason) *reason = QStringLiteral("no address to fetch %1").arg(place.localPath);
    return std::nullopt;
  }
  const bool arrived = download(place.url, place.localPath);
  if (arrived && readable(place.localPath)) return place.localPath;
  if (reason)
    *reason = arrived ? QStringLiteral("the downloaded picture cannot be read: %1").arg(place.localPath)
                      : QStringLiteral("the download failed: %1").arg(place.url);
  AC_LOG("%s", reason ? *reason : QString());
  return std::nullopt;
}

}  // namespace ac
