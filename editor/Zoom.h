#pragma once
// Zoom and scrolling of the album editor without widgets: the zoom steps, the
// zoom that keeps the centre of the view fixed, the marquee zoom, the hand
// tool, centring on a point, scrolling from the zoom navigator, the
// navigator's picture geometry and the dock palette's clamp to the editor's
// client area. The page frame (EditorState::Frame) holds the page's
// top-left corner in client coordinates and its size at zoom 1; zooming and
// scrolling only change the zoom and move that corner.
#include "platform/Rect.h"

#include <QSize>

#include <optional>

namespace ac {

class EditorState;

// One zoom step of the zoom commands and tools.
inline constexpr float kZoomStep = 0.2f;
// The band under the page that holds the page buttons is left out when the
// zoom keeps the view's centre.
inline constexpr int kZoomBottomBand = 41;

// Where the page goes at a zoom: one axis. The page (length pageLength) is
// centred when it fits the client span [0, clientLength); else it shows no
// gap at either end.
int ClampPageAxis(int pos, int pageLength, int clientLength);

// The zoom after clamping into [fit, 1].
float ClampZoom(float zoom, float fit);

// The new zoom and page corner for zoom z that keep the point of the page
// under the centre of the client area (less its bottom band) in place.
struct ZoomPlacement {
  float zoom = 1.0f;
  POINT topLeft;
};
ZoomPlacement PlaceZoom(QSize client, const RECT& frame, float oldZoom, float newZoom, float fit);

// What the dock palette and the navigator show after a zoom change.
struct ZoomUi {
  bool zoomInEnabled = true;
  bool zoomInChecked = true;   // false: unchecked by the change
  bool zoomOutEnabled = false;
  bool zoomOutChecked = true;  // false: unchecked by the change
  bool navigatorShown = false;
  bool modeReset = false;      // the mouse mode went back to 0
};

// The page in the editor cannot be zoomed: a leather front cover shows its
// material, never edited, so both zoom buttons stay off there.
bool ZoomLocked(const EditorState& editor);

// ChangeZoom on the editor: clamps, moves the frame, resets the mouse mode at
// the limits (not an object's gesture under way: its release records it);
// returns what the dock and the navigator show.
ZoomUi ChangeZoom(EditorState& editor, QSize client, float zoom);

// The zoom of the marquee zoom: the marquee fills the client area.
float ZoomToRectZoom(float zoom, QSize marquee, QSize client);

// CenterOnPoint: the frame's corner moved so that the client point comes to
// the client area's centre (no clamping).
POINT CenterOnPoint(const RECT& frame, QSize client, POINT point);

// The hand tool's drag step: the page corner moved by (dx, dy) and clamped
// against the full client area.
POINT HandToolMove(const RECT& frame, float zoom, QSize client, int dx, int dy);

// Scrolling by a drag in the navigator (navigator pixels; the thumbnail's top
// and bottom there): the new page corner, or none when nothing moves.
std::optional<POINT> ScrollByNavigator(const RECT& frame, float zoom, QSize client, int dx, int dy, int navTop,
                                       int navBottom);

// The navigator's picture: where the thumbnail lies in the picture area and
// the red rectangle of the visible part, both in navigator client pixels.
struct NavigatorPicture {
  RECT image;
  RECT visible;
};
// The picture area of a navigator of cx x cy client pixels.
RECT NavigatorViewRect(int cx, int cy);
// client: the editor's client rectangle; page: the page on screen.
NavigatorPicture NavigatorGeometry(const RECT& client, const RECT& page, QSize thumb, const RECT& view);
// The navigator's close box (10 x 10 under the "X") of a cx-wide window.
RECT NavigatorCloseBox(int cx);

// The dock palette dropped at (x, y) with size (cx, cy) inside the editor's
// client rectangle: the corrected corner and the edges it touches (1 left,
// 2 top, 4 right, 8 bottom). It never leaves the client area and clings to an
// edge it comes within 10 pixels of.
struct DockPlacement {
  int x = 0;
  int y = 0;
  int side = 0;
};
DockPlacement ClampDock(const RECT& client, int x, int y, int cx, int cy);
// The dock palette's grip: a press at x 0 to 9 drags the palette.
inline bool IsDockGrip(int x) { return x <= 9; }

}  // namespace ac
