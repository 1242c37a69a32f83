/*
 * Works out page positions and zoom as plain arithmetic on rectangles and sizes; only ChangeZoom
 * writes to the editor. It gets the clamped zoom and corner from PlaceZoom, stores both, then
 * derives the button and navigator states from the zoom reached. The other functions return a
 * position, zoom or rectangle and leave applying it to the caller. Frame sizes are at zoom 1, so
 * they pass through Scaled before being compared with the client area.
 */
#include "editor/Zoom.h"

#include "editor/EditorState.h"
#include "editor/MouseHost.h"
#include "model/graphics/Geometry.h"

#include <algorithm>

namespace ac {

namespace {

int Scaled(int length, float zoom) { return int(float(length) * zoom); }

}  // namespace

// A page of 1000 in a client of 600 may stand from -400 to 0: 50 becomes 0 and -500 becomes -400.
// A page of 400 stands at 100 whatever pos is.
int ClampPageAxis(int pos, int pageLength, int clientLength) {
  if (pageLength > clientLength) {
    pos = std::min(pos, 0);
    if (pos + pageLength < clientLength) pos = clientLength - pageLength;
    return pos;
  }
  return (clientLength - pageLength) / 2;
}

// The upper limit is applied last, so a fit above 1 still gives 1.
float ClampZoom(float zoom, float fit) {
  if (zoom < fit) zoom = fit;
  if (zoom > 1.0f) zoom = 1.0f;
  return zoom;
}

ZoomPlacement PlaceZoom(QSize client, const RECT& frame, float oldZoom, float newZoom, float fit) {
  const int cw = client.width(), ch = client.height() - kZoomBottomBand;
  const int cx = cw / 2, cy = ch / 2;
  const int oldW = Scaled(frame.Width(), oldZoom), oldH = Scaled(frame.Height(), oldZoom);
  // The share of the page lying left of the centre, kept across the zoom. With a client width of
  // 800, a frame 1000 wide at left 150 and zoom 0.5 gives (400 - 150) / 500 = 0.5; at zoom 1 the
  // corner goes to 400 - 1000 * 0.5 = -100. A page without size counts as centred.
  const float fx = oldW > 0 ? float(cx - frame.left) / float(oldW) : 0.5f;
  const float fy = oldH > 0 ? float(cy - frame.top) / float(oldH) : 0.5f;
  ZoomPlacement out;
  // Clamped before the new size is taken, so the corner fits the zoom really set, not the one
  // asked for.
  out.zoom = ClampZoom(newZoom, fit);
  const int w = Scaled(frame.Width(), out.zoom), h = Scaled(frame.Height(), out.zoom);
  out.topLeft.x = ClampPageAxis(int(float(cx) - float(w) * fx), w, cw);
  out.topLeft.y = ClampPageAxis(int(float(cy) - float(h) * fy), h, ch);
  return out;
}

// Without a page in the editor nothing is locked.
bool ZoomLocked(const EditorState& editor) {
  const CCartItem* page = editor.EditCartItem();
  return page && page->m_PageType == PAGETYPE_FRONT_COVER && editor.CoverType() == kCoverLeather;
}

ZoomUi ChangeZoom(EditorState& editor, QSize client, float zoom) {
  const ZoomPlacement placed = PlaceZoom(client, editor.Frame(), editor.GetZoom(), zoom, editor.GetFitZoom());
  editor.SetZoom(placed.zoom);
  editor.MoveFrameTo(placed.topLeft);
  // A drag, resize, rotation or pan of an object under way goes on to its
  // release, which records it; the zoom tools end at the limits.
  const int mode = editor.MouseMode();
  // A range test: it depends on the order of the mouse mode constants, so a mode added between
  // these two counts as a gesture.
  const bool gesture = mode >= kMouseMove && mode <= kMouseTextRotate;
  const auto resetMode = [&](ZoomUi& ui) {
    if (gesture) return;
    editor.SetMouseMode(0);
    ui.modeReset = true;
  };
  ZoomUi ui;
  // Exact float comparison works here because ClampZoom returns fit itself for any request at or
  // below it, as long as fit is not above 1.
  if (placed.zoom != editor.GetFitZoom()) {
    if (placed.zoom >= 1.0f) {
      resetMode(ui);
      ui.zoomInEnabled = false;
      ui.zoomInChecked = false;
    }
    ui.zoomOutEnabled = true;
    ui.navigatorShown = true;
  } else {
    resetMode(ui);
    ui.zoomOutChecked = false;
    ui.zoomOutEnabled = false;
    ui.zoomInEnabled = true;
    ui.navigatorShown = false;
  }
  return ui;
}

float ZoomToRectZoom(float zoom, QSize marquee, QSize client) {
  const int mw = marquee.width(), mh = marquee.height(), cw = client.width(), ch = client.height();
  if (mw <= 0 || mh <= 0) return zoom;
  // The whole-number quotients choose the side to fill. A marquee of 200 x 100 in a client of 800
  // x 600 has 4 across and 6 down, so the width decides and the zoom is multiplied by 4. The
  // result is not clamped here; PlaceZoom does that.
  const float factor = (ch / mh >= cw / mw) ? float(cw) / float(mw) : float(ch) / float(mh);
  return zoom * factor;
}

POINT CenterOnPoint(const RECT& frame, QSize client, POINT point) {
  const int cx = client.width() / 2, cy = client.height() / 2;
  return POINT{frame.left + cx - point.x, frame.top + cy - point.y};
}

POINT HandToolMove(const RECT& frame, float zoom, QSize client, int dx, int dy) {
  return POINT{ClampPageAxis(frame.left + dx, Scaled(frame.Width(), zoom), client.width()),
               ClampPageAxis(frame.top + dy, Scaled(frame.Height(), zoom), client.height())};
}

std::optional<POINT> ScrollByNavigator(const RECT& frame, float zoom, QSize client, int dx, int dy, int navTop,
                                       int navBottom) {
  if ((dx == 0 && dy == 0) || navBottom <= navTop) return std::nullopt;
  // One factor, taken from the heights, serves both directions: a frame 1000 high over a thumbnail
  // 100 high turns a drag of 3 into 30.
  const float s = float(frame.Height()) / float(navBottom - navTop);
  dx = int(float(dx) * s);
  dy = int(float(dy) * s);
  const int w = Scaled(frame.Width(), zoom), h = Scaled(frame.Height(), zoom);
  POINT pos{frame.left, frame.top};
  // Unlike ClampPageAxis, an axis on which the page fits keeps its position instead of being
  // centred, so the drag moves only the axis that overflows.
  auto axis = [](int start, int d, int length, int clientLength) {
    if (length <= clientLength) return start;
    int n = start + d;
    if (n > 0) n = 0;
    if (n + length < clientLength) n = clientLength - length;
    return n;
  };
  pos.x = axis(frame.left, dx, w, client.width());
  pos.y = axis(frame.top, dy, h, client.height());
  if (pos.x == frame.left && pos.y == frame.top) return std::nullopt;
  return pos;
}

RECT NavigatorViewRect(int cx, int cy) { return RECT{5, 20, cx - 5, cy - 5}; }

RECT NavigatorCloseBox(int cx) { return RECT{cx - 15, 5, cx - 5, 15}; }

NavigatorPicture NavigatorGeometry(const RECT& C, const RECT& P, QSize thumb, const RECT& view) {
  RECT V{std::max(C.left, P.left), std::max(C.top, P.top), std::min(C.right, P.right), std::min(C.bottom, P.bottom)};
  // Turns the visible part from client into page coordinates, for a client area that begins at 0.
  // A page from -200 to 800 in a client of 600 is visible from 0 to 600, which becomes 200 to 800.
  if (P.top < 0) {
    V.bottom += -P.top - V.top;
    V.top = -P.top;
  } else {
    V.bottom -= V.top;
    V.top = 0;
  }
  if (P.left < 0) {
    V.right += -P.left - V.left;
    V.left = -P.left;
  } else {
    V.right -= V.left;
    V.left = 0;
  }
  NavigatorPicture out;
  out.image = GetFitRect(view.left, view.top, view.right, view.bottom, thumb.width(), thumb.height());
  const int ph = P.bottom - P.top;
  // With an image 125 high for a page of 1000 the scale is 0.125, so 200 to 800 is drawn from 25
  // to 100 below the image's top. A page without height gives an empty rectangle at the image's
  // corner.
  const float s = ph > 0 ? float(out.image.bottom - out.image.top) / float(ph) : 0.0f;
  out.visible = RECT{out.image.left + int(float(V.left) * s), out.image.top + int(float(V.top) * s),
                     out.image.left + int(float(V.right) * s), out.image.top + int(float(V.bottom) * s)};
  return out;
}

// Left is tested before right and top before bottom, so the first wins when a palette is near
// both. In a client 800 wide, a palette of 100 dropped at 695 ends at 795, past 790, and is set to
// 700 with side 4. A corner adds two bits, such as 3 for top left.
DockPlacement ClampDock(const RECT& client, int x, int y, int cx, int cy) {
  DockPlacement d{x, y, 0};
  if (x < client.left + 10) {
    d.x = client.left;
    d.side |= 1;
  } else if (x + cx > client.right - 10) {
    d.x = client.right - cx;
    d.side |= 4;
  }
  if (y < client.top + 10) {
    d.y = client.top;
    d.side |= 2;
  } else if (y + cy > client.bottom - 10) {
    d.y = client.bottom - cy;
    d.side |= 8;
  }
  return d;
}

}  // namespace ac
