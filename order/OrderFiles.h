#pragma once
// The names, sizes and upload records of the files an order is made of.
// Everything here is arithmetic on the book's sizes: the drawing lives in
// OrderRender.h, so the whole plan of an order can be checked without
// drawing a pixel.
#include "model/graphics/Rounding.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

namespace ac {

// The session id names every order file: it must be non-empty and hold only
// ASCII letters, digits, '_' and '-', so that it can never leave the
// composition folder or change a file's extension.
bool IsValidSessionId(const QString& id);

// Page kinds of a page unit.
enum PageKind : int { kSpread = 0, kCover = 1, kInsideFront = 2, kInsideBack = 3 };
// Cover types of a book.
enum CoverKind : int { kSoftCover = 0, kNoCover = 1, kHardCover = 2 };

// Margins around the cover artwork in pixels (the guide table's Dimension).
struct CoverMargins {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// One file of an order as it is written and uploaded.
struct PlannedFile {
  QString name;       // in the composition folder
  QSize size;         // pixels
  int dpi = 0;        // 0: no resolution is written
  int kind = 0;       // upload record: 2 a spread, 0 anything else
  int page = 0;       // upload record: the spread's ordinal (1 for the first)
  int imageCount = 0; // upload record: the unit's photo count
  bool reportErrors = false;  // a failed upload stops the order
  int unit = -1;      // index of the page unit drawn for it, -1 for none
  int previewKind = 0;  // kind of the preview entry a drawn unit hands on (0: none)
};

// Sizes of the cover's files.
QSize CoverCanvasSize(const CoverMargins& m, QSize cover, int spineLimit);
QSize FrontCoverSize(QSize cover);
QSize SlideSize(int sourceWidth, int sourceHeight);
// nullopt for a book type above 11.
std::optional<QSize> ThumbCoverSize(int bookType, int sourceWidth, int sourceHeight);

// What the planner needs of one page unit.
struct PlannedUnit {
  int pageType = kSpread;
  int photoCount = 0;
  int spineWidth = 0;  // the unit's spine width (the cover's m_nSpineWidthOrg)
};

struct OrderPlanInput {
  int bookType = 0;
  int coverType = kSoftCover;
  QString sessionId;   // NewSessionID
  QSize page;          // W x H
  QSize cover;         // Wc x Hc
  CoverMargins margins;
  int spineLimit = 0;  // GetMaxSpineWidth
  std::vector<PlannedUnit> units;  // album order
  // A cover order (the run's cover-order flag): the cover alone goes up (a
  // hard cover's pages too), then the earlier order's index sheet is
  // copied. Never set from anything but the run's flags.
  bool repeatOrder = false;
};

// The cover files in the order they are written: front cover, slide and
// thumbnail (taken from the drawn cover), then the cover itself. Empty when the book has no separate cover.
std::vector<PlannedFile> PlanCoverFiles(const OrderPlanInput& in);
// The page units' files in album order: each unit's slide, then its page.
std::vector<PlannedFile> PlanPageFiles(const OrderPlanInput& in);
// The page units an order prints: every spread, and a hard cover's inside
// covers (indexes into in.units, album order).
std::vector<int> PrintedUnits(const OrderPlanInput& in);
// True when the page files of the plan hold every printed unit, at least
// one spread among them. A repeat order of a soft cover or a book without
// cover sends no page and holds them trivially; the book of a hard cover's
// repeat order has no spread, and its inside covers must be there.
bool PlanHoldsEveryPage(const OrderPlanInput& in);
// Index of the preview kinds of the composition dialog: 6 cover, 5 first
// unit, 10 last unit (soft or hard cover), 9 last spread of a book without
// cover, 1 any other.
int PreviewKind(int coverType, int unitOrdinal, int unitCount);

// The index sheet: W x H, the thumbnail size and each thumbnail's place.
struct IndexSheetLayout {
  QSize sheet;
  QSize thumb;
  bool vertical = false;
  std::vector<QPoint> places;  // one per drawn page file, in order
  std::vector<int> drawn;      // index into the page file list of each place
};
// nullopt for a book type above 11. pageFiles: the page files' names in order
// (with a hard cover, the inside covers' are skipped).
std::optional<IndexSheetLayout> LayoutIndexSheet(int bookType, int coverType, QSize page,
                                                 const std::vector<QString>& pageFiles);

}  // namespace ac
