#pragma once
// What the frame panel's mask page calls on the album editor: a mask on the
// selected photo, the spread or the book, turning and mirroring it, and the
// photo's outline; with the mask numbers and the outline's values and
// bounds. No editor state here (the mask editing is editor/Masks.h).
#include "platform/Rect.h"

#include <QString>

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

// What the mask page asks of the editor.
class IMaskPanelEditor {
public:
  virtual ~IMaskPanelEditor() = default;
  virtual bool HasSelectedPhoto() const = 0;
  virtual int SelectedMaskIndex() const = 0;
  virtual void SetMask(int mask, const QString& type, const RECT& rc) = 0;
  virtual void SetMaskAll(bool allPages, int mask, const QString& type, const RECT& rc) = 0;
  virtual void RotateMask() = 0;
  virtual void FlipMaskH() = 0;
  virtual void FlipMaskV() = 0;
  virtual void SetOutline(bool record, const OutlineValues& values) = 0;  // the selected photo
  virtual void SetOutlineAll(bool record, bool allPages, const OutlineValues& values) = 0;
};

}  // namespace ac
