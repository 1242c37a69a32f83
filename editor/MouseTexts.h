#pragma once
// The mouse editing of the texts of a page and the cover's spine title: a
// press selects a text and starts its move after the hold time, a second
// click opens the in-place editor over it, a press on the spine strip edits
// the title, a press on empty space with the text tool opens an editor for a
// new text; the selected text's resize, rotate and delete marks. A moved text
// stays in the safe area and grows to its measured content. The release
// records the gesture's undo step.
#include "editor/MouseGesture.h"
#include "editor/MouseHit.h"

namespace ac {

class TextMouse {
public:
  explicit TextMouse(MouseGesture& gesture) : m_G(gesture) {}

  // The text tool: a press on empty page space starts a new text.
  void SetTextTool(bool on) { m_bTextTool = on; }
  bool TextTool() const { return m_bTextTool; }

  // A press on the selected text (its marks or body) at page point p.
  void PressSelected(POINT p);
  // A press on an unselected text: selects it and starts its move after the
  // hold time; false when its hit code selects nothing.
  bool PressUnselected(const LayerHit& hit, POINT p);
  // A press on the spine strip: the title selected and opened for editing.
  void PressSpineTitle();
  // A press on empty page space with the text tool.
  void NewText(POINT client);
  // A step of the drag and the release, the mouse at page point p.
  void Drag(CTextObj* text, POINT p);
  void Release(CTextObj* text, POINT p);

  // The tip and cursor over the selected text for its hit code; false when
  // the code sets no cursor. bodyToo: the body sets one too.
  bool HandleCursor(const CTextObj* text, int code, POINT p, POINT client, bool bodyToo);

private:
  EditorState& Editor() const { return m_G.Editor(); }
  IMouseHost& Host() const { return m_G.Host(); }
  CCartItem* Page() const { return m_G.Page(); }
  void Select(CTextObj* text);
  // An unrotated text moved to rc, grown to its measured content (clipped to
  // the safe area when it does not fit).
  RECT MeasuredTextRect(CTextObj* text, const RECT& rc, const RECT& safe);

  MouseGesture& m_G;
  bool m_bTextTool = false;
  // A press on the already selected text: a click without a move opens its editor.
  bool m_bTextReclick = false;
  // From the point a resize or rotate mark was taken at to the corner it works
  // on (page pixels): the marks stand off the corners, and the corner follows
  // the pointer without a jump.
  POINT m_ptGrabOffset;
};

// The client rectangle of the in-place editor of a new text pressed at a
// client point: a sixth of the page on screen, kept the bleed margin plus
// 47 pixels inside the page's edges.
RECT NewTextEditorRect(POINT client, const RECT& frame, float zoom, const RECT& bleed);

}  // namespace ac
