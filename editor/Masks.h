#pragma once
// Masks and outlines of photo objects: a mask from the mask pack on the
// selected photo, on one object, on every photo of the current spread or of
// the book (one undo group, only the pages that changed get new thumbnails);
// turning and mirroring the mask; the outline (style, inside or outside,
// colour, width, spacing) on one photo, a page or the book. A mask and a
// visible outline exclude each other. No widgets.
#include "editor/EditorState.h"

#include <map>
#include <memory>

namespace ac {

// Mask numbers that take the mask away.
inline constexpr int kMaskNone = 0;
inline constexpr int kMaskRemove = 999;

// Outline widths and spacings are kept within these bounds before they reach drawing.
inline constexpr float kMinOutlineValue = 0.0f;
inline constexpr float kMaxOutlineValue = 300.0f;

struct OutlineValues {
  int lineStyle = 0;  // 0 none, 1 solid, 2 double
  int linePos = 0;    // 0 inside, 1 outside
  COLORREF lineColor = 0x8186F4;
  float lineDepth = 10.0f;
  float linePadding = 20.0f;
};
// The values with width and spacing clamped (non-finite values become the defaults).
OutlineValues ClampOutline(OutlineValues values);

class MaskEditor {
public:
  explicit MaskEditor(EditorState& editor) : m_editor(editor) {}

  // The selected photo; always 1.
  int SetMask(int mask, const QString& type, const RECT& rc);
  // One object; 1 when it changed.
  int SetMask(int mask, CImageObj* obj, CCartItem* page, bool groupFirst, const QString& type, const RECT& rc);
  int SetMaskAll(bool allPages, int mask, const QString& type, const RECT& rc);
  void RotateMask() { TurnMask(1, CommandId::Rotate); }
  void FlipMaskH() { TurnMask(4, CommandId::Flip); }
  void FlipMaskV() { TurnMask(6, CommandId::Flip); }
  // One object; record false stores the values without undo (a slider drag).
  int SetOutline(CImageObj* obj, bool record, CCartItem* page, bool groupFirst, const OutlineValues& values);
  int SetOutline(CCartItem* page, bool groupFirst, bool record, const OutlineValues& values);
  int SetOutlineAll(bool record, bool allPages, const OutlineValues& values);

private:
  bool ApplyMask(CImageObj* obj, int mask, const QString& type, const RECT& rc);
  void TurnMask(int step, CommandId kind);
  int OutlineObject(CImageObj* obj, bool record, CCartItem* page, bool* first, const OutlineValues& values);
  int OutlinePage(CCartItem* page, bool* first, bool record, const OutlineValues& values);

  EditorState& m_editor;
  // Each object's record before its first unrecorded outline change (a slider drag).
  std::map<const CImageObj*, std::unique_ptr<CObjControl>> m_LiveOrigins;
};

}  // namespace ac
