#pragma once
// Mouse editing of the current page without widgets: selecting photo frames,
// clip art, QR codes, texts and the spine title; moving, resizing and
// rotating them; panning a photo inside its frame; the buttons of a selected
// photo; the press-and-hold time before a freshly selected photo or text
// moves; the hover cursors; the zoom and hand tools. The editor view feeds it
// the left button's press, moves and release in client coordinates and does
// what it asks through IMouseHost (cursors, timers, panels, repaints). Each
// gesture records one undo group at its release through EditorState::AddAction.
#include "editor/EditorState.h"
#include "editor/Snap.h"
#include "editor/Zoom.h"

#include <Qt>

#include <cstdint>

namespace ac {

// Mouse modes (EditorState::MouseMode).
inline constexpr int kMouseNone = 0;
inline constexpr int kMouseMove = 1;
inline constexpr int kMouseResize = 2;
inline constexpr int kMouseRotate = 3;
inline constexpr int kMousePan = 4;
inline constexpr int kMouseTextMove = 5;
inline constexpr int kMouseTextResize = 6;
inline constexpr int kMouseTextRotate = 7;
inline constexpr int kMouseZoomIn = 8;
inline constexpr int kMouseZoomOut = 9;
inline constexpr int kMouseHand = 10;

// Cursor resources of the editor.
inline constexpr int kCursorRotate = 420;
inline constexpr int kCursorPan = 421;
inline constexpr int kCursorBackground = 487;
inline constexpr int kCursorClose = 488;
inline constexpr int kCursorHand = 948;
inline constexpr int kCursorZoomLimit = 949;
inline constexpr int kCursorZoomOut = 950;
inline constexpr int kCursorZoomIn = 951;

// The press-and-hold time before a freshly selected photo or text moves.
inline constexpr int kHoldTimeMs = 200;
// Below this screen height a press outside the page drags the main window.
inline constexpr int kSmallScreenHeight = 769;
// Hover tip code of empty page space ("背景変更").
inline constexpr int kTipBackground = 512;

// The modifier and button state of one mouse event.
struct MouseEventState {
  bool leftOnly = true;  // exactly the left button is down
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// What the mouse handling asks of the editor window, which implements every
// call; mouse handling without a window has NoWindowMouseHost.
class IMouseHost {
public:
  virtual ~IMouseHost() = default;
  virtual void SetCursorRes(int resource) = 0;
  virtual void SetCursorShape(Qt::CursorShape shape) = 0;
  // The animated busy cursor while a quarter turn is baked into a picture.
  virtual void SetBusyCursor() = 0;
  virtual void StartHoldTimer(int ms) = 0;
  virtual void Repaint() = 0;
  // Repaints a rectangle of the client area (hover outlines, the marquee).
  virtual void RepaintRect(const RECT& client) = 0;
  virtual void ShowHitTip(int code, POINT client) = 0;
  virtual void HideObjectTools() = 0;  // the snap and QR tool windows
  virtual void ShowQRCodeTool(int show) = 0;
  virtual void ShowTextEditPanel(int show, int title) = 0;
  virtual void UpdateFramePanel() = 0;
  virtual void UpdateUseCount() = 0;
  virtual void PhotoSelect(CImageObj* frame) = 0;
  // The background panel with the page half under the press checked.
  virtual void ShowBackgroundPanel(bool leftHalf) = 0;
  // The in-place text editor: shown, ended (by a press), opened over a text
  // (or the spine title), opened empty for a new text at a client rectangle.
  virtual bool IsTextEditorShown() const = 0;
  virtual void EndTextEditor() = 0;
  virtual void OpenTextEditor(CTextObj* text, bool title) = 0;
  virtual void OpenNewTextEditor(const RECT& client) = 0;
  // The page guide picture's close area (the rightmost 30 pixels).
  virtual bool HitPageGuideClose(POINT client) const = 0;
  virtual void ClosePageGuide() = 0;
  // The main window follows the mouse (small screens).
  virtual void DragMainWindow() = 0;
  virtual int ScreenHeight() const = 0;
  // The zoom changed (dock buttons, navigator).
  virtual void ZoomChanged() = 0;
  // Measures the text's content from the top-left of *extent (page points)
  // against limit: 1 when it fits, 0 when not, -1 when nothing can be
  // measured (then the moved rectangle stays as it is).
  virtual int MeasureText(CTextObj* text, int pageKind, const RECT& limit, RECT* extent) = 0;
  // ---- an object dragged out of its page (moves of photos, clip art, QR codes and texts)
  // A move step: true when the pointer took the object out of the page (onto
  // the page thumbnails, or anywhere with ctrl) and the step is the window's.
  virtual bool TrackDragOut(POINT client, bool ctrl) = 0;
  // The release: true when it was a drop on another page or a copy inside
  // the page, or a refused one. offset: the drag's distance in page pixels.
  virtual bool DropObject(POINT client, bool ctrl, POINT offset) = 0;
};

// Mouse handling without a window (tests of the editor's logic): nothing is
// shown or measured. The editor window implements IMouseHost itself.
class NoWindowMouseHost : public IMouseHost {
public:
  void SetCursorRes(int /*resource*/) override {}
  void SetCursorShape(Qt::CursorShape /*shape*/) override {}
  void SetBusyCursor() override {}
  void StartHoldTimer(int /*ms*/) override {}
  void Repaint() override {}
  void RepaintRect(const RECT& /*client*/) override {}
  void ShowHitTip(int /*code*/, POINT /*client*/) override {}
  void HideObjectTools() override {}
  void ShowQRCodeTool(int /*show*/) override {}
  void ShowTextEditPanel(int /*show*/, int /*title*/) override {}
  void UpdateFramePanel() override {}
  void UpdateUseCount() override {}
  void PhotoSelect(CImageObj* /*frame*/) override {}
  void ShowBackgroundPanel(bool /*leftHalf*/) override {}
  bool IsTextEditorShown() const override { return false; }
  void EndTextEditor() override {}
  void OpenTextEditor(CTextObj* /*text*/, bool /*title*/) override {}
  void OpenNewTextEditor(const RECT& /*client*/) override {}
  bool HitPageGuideClose(POINT /*client*/) const override { return false; }
  void ClosePageGuide() override {}
  void DragMainWindow() override {}
  int ScreenHeight() const override { return 1080; }
  void ZoomChanged() override {}
  int MeasureText(CTextObj* /*text*/, int /*pageKind*/, const RECT& /*limit*/, RECT* /*extent*/) override { return -1; }
  bool TrackDragOut(POINT /*client*/, bool /*ctrl*/) override { return false; }
  bool DropObject(POINT /*client*/, bool /*ctrl*/, POINT /*offset*/) override { return false; }
};

class MouseEdit {
public:
  MouseEdit(EditorState& editor, IMouseHost* host);
  void SetHost(IMouseHost* host);

  void LButtonDown(POINT client, const MouseEventState& state);
  void MouseMove(POINT client, const MouseEventState& state);
  void LButtonUp(POINT client, const MouseEventState& state);
  void MouseLeave();
  // Timer 3: the hold time is over, moving is allowed.
  void OnHoldTimer();

  // The client point mapped to zoom 1 about the frame's corner, and to the page.
  POINT ViewPoint(POINT client) const;
  POINT PagePoint(POINT view) const;
  // The editable area of the current page in page points.
  RECT GetEditArea() const;
  // The bleed margins of the current page at zoom 1.
  RECT BleedMargins() const;
  // The grid origin of snapping: the page centre.
  POINT GridOrigin() const;

  // The object a right click at the client point concerns, kept as the
  // editor's target object: the hover-outlined object (made the selection; a
  // photo is brought forward with a recorded drawing-order step), else the
  // selection when the point hits it (editor/MouseEditExtras.cpp).
  CObjControl* GetContextObject(POINT client);

  // Zoom commands of the editor (one step, the marquee, the reset).
  void ZoomIn();
  void ZoomOut();
  void ZoomToRect();
  void ResetZoom();
  QSize ClientSize() const;
  ZoomUi m_ZoomUi;

  // Mouse state.
  int m_nDragMode = 5;
  POINT m_ptDown;
  POINT m_ptLast;
  // From the point a text's resize or rotate mark was taken at to the corner
  // it works on (page pixels): the marks stand off the corners, and the
  // corner follows the pointer without a jump.
  POINT m_ptGrabOffset;
  CObjControl m_ObjControlOrg;
  RECT m_rtMouseDown;
  int m_bMouseRectSame = 0;
  int m_bTextReclick = 0;
  int m_bTextEdit = 0;
  int m_bEditTitle = 0;
  int m_bHoldElapsed = 1;
  bool m_bCapture = false;
  CObjControl* m_pPrevObject = nullptr;
  RECT m_rtTrack;  // zoom marquee, client coordinates
  SnapSettings m_Snap;

private:
  EditorState& m_Editor;
  NoWindowMouseHost m_NullHost;
  IMouseHost* m_pHost;

  CCartItem* Page() const { return m_Editor.EditCartItem(); }
  bool CoverLocked() const;
  void Capture();
  void Release();
  void TakeOrg(const CObjControl* obj);
  // Whether the object's rectangles or angle differ from the state taken at the press.
  bool GeometryChanged(const CObjControl* obj) const;
  void PrepareSnap(CObjControl* obj);
  void ShowGuides(bool move);
  void FinishSnap(bool move);
  // One undo step of the gesture; a removal passes its object's former place in its list.
  void Record(CommandId kind, CObjControl* obj, std::unique_ptr<CObjControl> saved, std::unique_ptr<CObjControl> owned,
              int position = -1);
  void RecordState(CommandId kind, CObjControl* obj);
  void RecordZOrder(CObjControl* neighbour, CObjControl* photo);
  void SelectObject(CImageObj* obj);
  void SelectText(CTextObj* text);
  void StartMove(CImageObj* obj, bool cursor);
  int HandleIndex(const RECT& rc, POINT p) const;
  Qt::CursorShape ResizeCursor(const CObjControl& obj, const RECT& rc, POINT p) const;

  void PressSelectedObject(int code, POINT p, POINT v, POINT client);
  void PressSelectedText(POINT p, POINT v);
  void SelectionWalk(POINT p, POINT v, POINT client);
  void FillPageHalf(CImageObj* obj, POINT p);
  void NewText(POINT client);
  void DragObject(CImageObj* obj, POINT p, POINT v, const MouseEventState& state);
  void DragText(CTextObj* text, POINT p, POINT v);
  void ReleaseObject(CImageObj* obj, POINT v, const MouseEventState& state);
  void ReleaseText(CTextObj* text, POINT v);
  // An unrotated text moved to rc, grown to its measured content (clipped to
  // the safe area when it does not fit).
  RECT MeasuredTextRect(CTextObj* text, const RECT& rc, const RECT& safe);
  // Dragging out of the page: a move step of modes 1 and 5 the host took
  // over (the object waits at its place of the press), and the drop at the release.
  bool DragOutStep(POINT client, const MouseEventState& state);
  bool DropStep(POINT client, POINT v, const MouseEventState& state);
  void Hover(POINT client, const MouseEventState& state);
  void SetObjectHandleCursor(POINT p, POINT client);
  void SetTextHandleCursor(CTextObj* text, POINT p, POINT client);
  void SetHoverObject(CObjControl* obj);
  void RepaintHover(CObjControl* obj);
  void ToolPress(POINT client);
  void ToolMove(POINT client, const MouseEventState& state);
  void ToolRelease(POINT client, const MouseEventState& state);
  void ApplyZoom(float zoom);
  bool ZoomAllowed(const char* function) const;
};

// The angle of a rotation drag in degrees, snapped onto the quarter turns:
// within 5 degrees of 0, 90, 180 or 270 it becomes that angle (sign kept).
float SnapRotationAngle(double radians);
// The client rectangle of the in-place editor of a new text pressed at a
// client point: a sixth of the page on screen, kept the bleed margin plus
// 47 pixels inside the page's edges.
RECT NewTextEditorRect(POINT client, const RECT& frame, float zoom, const RECT& bleed);
// The hover tip of a hit code (empty for codes without one). selected is the
// selected photo frame or clip art (null when none); frameWidth the page
// frame's width at zoom 1.
QString HitTipText(int code, const CImageObj* selected, int pageKind, int frameWidth);

}  // namespace ac
