#pragma once
// What the mask and background thumbnail lists build off the GUI thread,
// without widgets: the immutable jobs of a group (mask pictures from the mask
// pack; background thumbnails from the background folder, fetched from the
// service when missing, names kept inside the folder) and the 55 x 55 cell
// picture of each. The lists hand the jobs to the shared thumbnail engine;
// its workers never see a list or an item.
#include "photos/ThumbnailEngine.h"
#include "platform/Rect.h"

#include <QColor>
#include <QString>

#include <atomic>
#include <optional>
#include <vector>

struct ST_XML_MASK_GROUP;
struct ST_XML_BG_GROUP;
struct ST_XML_BG_ITEM;

namespace ac {

inline constexpr int kCellSide = 55;
// The cell's ground, RGB(236, 233, 216).
inline constexpr QRgb kCellGround = 0xFFECE9D8;

// One mask of a group as the list keeps it (what the sub-panel passes to SetMask).
struct MaskItem {
  int nResourceID = 0;
  QString strType;
  RECT rtMask;
};
std::vector<MaskItem> MaskItems(const ST_XML_MASK_GROUP& group);
// A mask job names the picture of the mask pack.
ThumbJob MaskJob(const MaskItem& item);
// The mask fitted and centred on the cell ground; nullopt when the pack lacks it.
std::optional<ThumbResult> BuildMaskCell(const ThumbJob& job, QString* error);

// One background of a group: its catalogue record (owned by the panel), the
// thumbnail file and its address.
struct BackgroundJob {
  const ST_XML_BG_ITEM* item = nullptr;
  ThumbJob job;
};
// The jobs of a group: "<folder>/thum_<name>", fetched from
// "<base>/bgimage/thum_<name>" (WarpMode 4) or "<base>/bgimage/s_<name>".
// A name that would leave the folder is left out; offline or without a base
// address no address is given.
std::vector<BackgroundJob> BackgroundJobs(const ST_XML_BG_GROUP& group, const QString& folder, const QString& baseUrl,
                                          bool online);
// The thumbnail file (fetched when missing and an address is given) stretched over the cell.
std::optional<ThumbResult> BuildBackgroundCell(const ThumbJob& job, const std::atomic<bool>& stop, QString* error);

}  // namespace ac
