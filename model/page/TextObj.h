#pragma once
// A text on a page, and the spine title of a front cover: rich text (RTF) in
// an unrotated rectangle, turned by its angle about the rectangle's centre.
#include "model/page/ObjControl.h"

class QPainter;

// Handle hit codes of a text.
// The marks stand outside the text's rectangle, so that even a small text
// at a small zoom stays readable beneath them.
inline constexpr int TEXTHIT_RESIZE = 1;  // off the bottom-right corner
inline constexpr int TEXTHIT_ROTATE = 2;  // off the bottom-left corner
inline constexpr int TEXTHIT_CLOSE = 4;   // the close mark, off the top-right corner
inline constexpr int TEXTHIT_BODY = 8;

class CTextObj : public CObjControl {
public:
  CTextObj();
  // A new text holding a copy of this one (CopyFrom).
  std::unique_ptr<CObjControl> Clone() const override;

  // The record without the picture fields, then the text, shadow and Extend
  // flag. 0 for a null source.
  static int CopyFrom(CTextObj* dst, const CObjControl* src);
  // Where a mark (TEXTHIT_RESIZE, _ROTATE or _CLOSE) of a text whose
  // rectangle is r stands, at the zoom: a mark keeps its size on the screen.
  // With zoom 1, r and the mark are screen pixels.
  static RECT MarkRect(int mark, const RECT& r, float zoom);
  // Which handle (or the body) the page point is on, in the text's rotated shape.
  static int HitTestHandle(const CTextObj* obj, float zoom, int x, int y);
  // The resize, rotate and close handles, on a painter at screen scale.
  static void DrawHandles(const CTextObj* obj, float zoom, QPainter* dc);
  // Resizes the text rectangle by dragging handle (1..8) to pt, within the
  // allowed area and the safe area of the book. 1 when the rectangle changed.
  static int ResizeByHandle(CTextObj* obj, int handle, POINT pt, const RECT& area, int bookType, int pageKind,
                            int coverType);
};
