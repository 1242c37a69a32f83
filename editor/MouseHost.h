#pragma once
// What the mouse editing of a page asks of the editor window (IMouseHost, and
// NoWindowMouseHost without a window), the mouse modes it keeps in the editor
// state, its cursors and the state of one mouse event.
#include "platform/Rect.h"

#include <Qt>

class CImageObj;
class CTextObj;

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
  // The in-place text editor opened over a text (or the spine title), or
  // empty for a new text at a client rectangle. Whether it is open and its
  // end (by a press) are the editor host's (IEditorHost).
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

}  // namespace ac
