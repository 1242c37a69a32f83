#pragma once
// The background panel without widgets: the three scope boxes' rules, the
// background catalogue's names turned into a local file and an address, and
// the download of a chosen picture, whose result is checked before the
// editor is given the path.
#include <QString>

#include <functional>
#include <optional>

struct ST_XML_BG_ITEM;

namespace ac {

// The scope boxes: left page, right page, all pages.
struct BgScope {
  bool left = true;
  bool right = false;
  bool all = false;
};
// The boxes after one of them toggled itself (1166 left, 1168 right, 1167 all).
BgScope ApplyBgScopeClick(BgScope scope, int clickedId);

// Where the picture of a catalogue record lies locally (below the
// background folder, "s_" + its name) and on the service ("bgimage/s_" +
// its name below the images address). Nullopt for a name the file system
// must not take.
struct BgPicturePlace {
  QString localPath;
  QString url;
};
std::optional<BgPicturePlace> BgPicturePlaceFor(const QString& bgFolder, const QString& imageUrl,
                                                const QString& fileName);

// Runs a download of url into path (returns true when the file arrived);
// the downloader window in the program, the HTTP client in tests.
using BgDownloader = std::function<bool(const QString& url, const QString& path)>;
// The picture ready to use: the local file when it is there and readable,
// else downloaded and then checked. Nullopt (with the reason) when the
// picture is missing after all; the editor must not be given the path then.
std::optional<QString> FetchBgPicture(const BgPicturePlace& place, const BgDownloader& download, QString* reason);

}  // namespace ac
