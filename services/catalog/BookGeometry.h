#pragma once
// Book geometry shared by the editor, the page model, the previews and the
// composition: the largest spine width of a book, the bleed margins of a page
// and the conversion of rectangles and points between page pixels and the
// zoomed view.
#include "platform/Rect.h"
#include "services/catalog/CoverCatalogue.h"
#include "services/catalog/GuideTables.h"

#include <QChar>
#include <cstdint>
#include <optional>

inline constexpr int kCoverTypeHard = ac::kCoverHard;
inline constexpr int kPageTypeFrontCover = 1;  // front cover spread with the spine
// 4 mm at 300 dpi.
inline constexpr double kDefaultBleed = 47.24409448818898;

// The sizes of a book in page pixels: its spread without the spine (the
// catalogue's) and its cover spread, the spread's own or, for the hard
// cover's code, the size of the type's hard-cover row in the tables (the
// spread's own without tables). Nothing outside the catalogue's types.
struct BookPixelSizes {
  int bookWidth = 0;
  int bookHeight = 0;
  int coverWidth = 0;
  int coverHeight = 0;
};
std::optional<BookPixelSizes> GetBookPixelSizes(const CGuideTables* tables, int bookType, QChar coverCode);

// Spine width in print pixels for a book of at most pageMax pages.
int GetMaxSpineWidth(const CGuideTables& tables, int bookType, std::uint32_t pageMax, int coverType);
int GetMaxSpineWidth(int bookType, std::uint32_t pageMax, int coverType);  // the application's tables

// Left, top, right and bottom bleed margins in pixels at the zoom.
void GetBleedRect(const CGuideTables& tables, int bookType, int pageType, int coverType, float zoom, RECT* out);
void GetBleedRect(int bookType, int pageType, int coverType, float zoom, RECT* out);  // the application's tables

// Every edge multiplied by (divided by) the zoom, cut towards zero.
void ScaleRect(const RECT& in, RECT* out, float zoom);
void UnscaleRect(const RECT& in, RECT* out, float zoom);
// origin + (pt - origin) / zoom on each axis, cut towards zero.
POINT UnscalePoint(POINT pt, float zoom, POINT origin);
