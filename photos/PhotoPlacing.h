#pragma once
// Placing photos of the selection panel's list into the editor, without
// widgets: the drop point in page coordinates, the editor's limit, the
// used-photo question, downloads of service photos and copies of local ones,
// and the hover text. The editor is reached through IPhotoPlacer
// (editor/PhotoPlacer.h).
#include "editor/PhotoPlacer.h"
#include "services/catalog/Catalog.h"
#include "services/image/ImageFile.h"
#include "services/image/PhotoItem.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace ac {

class IDownloadQueue;

// An editor window point in page coordinates: left + trunc((x - left) / zoom).
QPoint UnscalePoint(QPoint point, const QRect& frame, float zoom);

// The hover text of an item: the name (longer than 20 characters: its first
// 15, "..." and its ending from the last "."); server lists show the title
// when there is one, local lists "name\nYYYY-MM-DD (WxH)".
QString BuildTipText(const CPhotoItem& item, bool serverMode);

// The selection panel's free-material items: "<thumbFolder>/thum_<name>",
// thumbnail "<base>/fgimage/thum_<name>", picture "<base>/fgimage/m_<name>".
// A name that would leave the folder is left out.
std::vector<CPhotoItem> PanelMaterialItems(const DownloadDataList& records, const QString& baseUrl,
                                           const QString& thumbFolder);

struct PlaceRequest {
  std::vector<CPhotoItem> selected;  // in list order
  bool serverMode = false;
  bool online = true;
  std::optional<QPoint> drop;         // editor window point; none for a double-click
  QString destFolder;                 // where copies and downloads go
  IDownloadQueue* downloads = nullptr;
  const IPhotoCopyLimits* copyLimits = nullptr;
};

struct PlaceOutcome {
  int added = 0;           // photos handed to the editor
  QStringList failed;      // photos whose copy or download failed
  bool refused = false;    // the page, the limit, the question or the connection stopped it
};

// Hands the selected photos to the editor as the drop (or double-click)
// asks; a page that takes no photo refuses them all at once (the editor
// says so); every message goes through the prompter. Offline service photos and
// failed downloads are shown and those photos are not placed.
PlaceOutcome PlaceSelectedPhotos(IPhotoPlacer& editor, const PlaceRequest& request);

}  // namespace ac
