#pragma once
// Snapping of dragged page objects onto a grid, onto the edges of the page's
// other objects and onto the fold and spine lines, and the guide lines and grid
// dots the editor draws for it. Everything works on a page's snap context
// (CCartItem::m_SnapContext) and plain values, without widgets; the editor's
// mouse handling starts and ends a snap, its painting shows the snapped place.
#include "model/page/CartItem.h"

#include <QPoint>
#include <QLine>

#include <cstdint>
#include <optional>
#include <vector>

namespace ac {

// m_dwSnapMode bits.
inline constexpr std::uint32_t kSnapGrid = 1;
inline constexpr std::uint32_t kSnapObjects = 2;
inline constexpr std::uint32_t kSnapGuideLines = 4;
inline constexpr std::uint32_t kSnapEdges = kSnapObjects | kSnapGuideLines;

// The snap settings of the editor and the snap tool window.
struct SnapSettings {
  std::uint32_t dwSnapMode = kSnapObjects | kSnapGuideLines;
  bool bGrid = false;
  int nSnapValue = 10;  // grid step in screen pixels, at least 1
};

// The largest grid step (screen pixels) the snap tool takes.
inline constexpr int kSnapStepMax = 1000;
// A grid step from the settings file or the snap tool: anything below 1 is
// refused and becomes 1, so that no grid arithmetic divides by zero or loops;
// anything above kSnapStepMax becomes kSnapStepMax.
int ClampSnapStep(int step);
// The settings from the settings file (section "CSnapToolDlg"); a value
// counts when its bit 0 is set.
SnapSettings ReadSnapSettings();
// Writes each setting under its key.
void WriteSnapSettings(const SnapSettings& settings);
// The snap tool's switches, each stored under its own key at once.
enum class SnapSwitch { Grid, SnapDot, SnapObject, SnapGuideLine };
// Writes one switch (the other keys and the step stay as they are); false
// when the settings file could not be written.
bool WriteSnapSwitch(SnapSwitch which, bool on);

// The rectangle an object snaps with: the frame of a picture, the text
// rectangle of a text, the line of a guide; for a quarter turn its turned
// bounding box. None for other kinds and for angles that are not a multiple
// of 90 degrees (such objects never snap and never serve as targets).
std::optional<RECT> SnapRectOf(const CObjControl& obj);

// Starts a snap drag of obj: its place in the context's objects and its
// rectangle; the drag runs only when the object is found there.
void SnapSetDragObject(SnapContext& ctx, CObjControl* obj);
// The grid step (screen pixels, refused below 1) and the reach (10 screen
// pixels) in page pixels at zoom.
void SnapSetStep(SnapContext& ctx, int stepPixels, float zoom);
// Fills the guides for the dragged object: move (all four edges) or resize
// (right and bottom edges).
void SnapFindGuides(SnapContext& ctx, bool move, std::uint32_t mode);
// Moves (or, for a resize, stretches) obj onto the guides and the grid whose
// lines run through (originX, originY). 1 when it snapped.
int SnapObject(SnapContext& ctx, CObjControl* obj, bool move, std::uint32_t mode, int originX, int originY);
// The last SnapObject of the dragged object, then the drag ends (SnapStop).
void SnapEnd(SnapContext& ctx, std::uint32_t mode, bool move, int originX, int originY);
// The drag ends where the object stands, without a last snap: no dragged
// object and no guide line is left (SnapGuideLines draws none after it).
void SnapStop(SnapContext& ctx);
// The dragged object while a snap drag runs, else null.
CObjControl* SnapDragObject(const SnapContext& ctx);
// The guide lines to draw on a page of width x height screen pixels at zoom,
// relative to the page's top-left corner (none when no snap drag runs).
std::vector<QLine> SnapGuideLines(const SnapContext& ctx, int width, int height, float zoom);
// The guide lines' colour (COLORREF 0xFF0000).
inline constexpr COLORREF kGuideLineColour = 0xFF0000;

// The grid dots of a page of W x H page pixels at zoom, in screen pixels
// relative to the page's top-left corner: lines through the page centre every
// snapValue screen pixels, kept off the bleed margins plus 47 pixels.
std::vector<QPoint> GridDots(int width, int height, float zoom, int snapValue, const RECT& bleed);
inline constexpr COLORREF kGridDotColour = 0xD2D2D2;

}  // namespace ac
