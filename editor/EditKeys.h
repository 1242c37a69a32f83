#pragma once
// The album editor's keyboard without widgets: the accelerator table, the
// arrow-key steps by zoom and modifiers, moving and resizing the selected
// object, Delete by the kind of object, Enter and Escape, and moving the
// main window on small screens. A held arrow key moves the object many
// times but records one move action, at the key's release. The editor view
// turns its key events into EditKey values and carries out what KeyDown
// answers (open the in-place editor or the photo picker).
#include "editor/commands/CommandId.h"
#include "platform/Rect.h"

#include <QPoint>
#include <QSize>

#include <cstdint>
#include <memory>
#include <optional>

class CObjControl;

namespace ac {

class EditorState;

enum class EditKey { None, Left, Right, Up, Down, Enter, Escape, Delete, Space, Other };
// The editor's key for a Qt::Key value (Other for keys the editor does not know).
EditKey EditKeyOf(int qtKey);

// Width of the band kept free inside the bleed margins by keyboard moves of texts.
inline constexpr int kKeyMoveBand = 47;

// Page pixels of one arrow press: 5, 1 with Ctrl, 10 with Shift (Ctrl wins),
// divided by the zoom and rounded; a zoom of 0 or less counts as 1.
int ArrowStep(float zoom, bool ctrl, bool shift);
// The offset of an arrow key by step pixels; nothing for other keys.
std::optional<QPoint> ArrowOffset(EditKey key, int step);
// One screen pixel in page pixels for keyboard resizing (at least 1).
int ResizeStep(float zoom);
// The editable area of a page of the frame's size: an inside front cover
// (kind 2) loses its left half, an inside back cover (kind 3) its right half.
RECT EditAreaOf(int pageKind, int frameWidth, int frameHeight);
// The area keyboard moves of texts keep to: the edit area less the bleed
// margins and the band.
RECT KeyMoveArea(const RECT& editArea, const RECT& bleed);
// Moves rc (size kept) back onto the area's edges where it crosses them.
void PushInside(RECT* rc, const RECT& area);
// Keyboard resizing: the frame's bottom-right corner moved by step for the
// arrow key (rotated frames keep their top-left corner in place on screen),
// width and height within [minSize, maxSize], the centre inside area (else
// the width alone, then the height alone is tried). Nothing when no change
// is possible.
std::optional<RECT> KeyResizeFrame(const RECT& frame, float angle, EditKey key, int step, QSize maxSize, int minSize,
                                   const RECT& area);
// The main window's new position for an arrow key on a screen at most 768
// pixels high: 20 pixels a press while the distance from the screen's
// corner stays below two thirds of the window's size. Nothing otherwise.
std::optional<QPoint> MoveMainWindowByKey(QPoint pos, QSize size, int screenHeight, EditKey key);

// The accelerator table: the command of a key combination, 0 when none.
// key is a Qt::Key value; keypad tells a numeric-keypad key.
int AcceleratorCommand(int key, bool ctrl, bool shift, bool keypad);
// Accelerators are off under run flag 8 and while the in-place editor is open.
bool AcceleratorsEnabled(std::uint32_t runType, bool inPlaceEditorVisible);

// The undo action kind that the Delete key records for the object:
// QR code, clip art, an empty photo frame, or a photo taken out of its frame.
CommandId DeleteActionKind(const CObjControl& obj);

// What the view does after a key press.
enum class KeyOutcome {
  Pass,              // the key goes on to the base class
  Consumed,
  OpenTextEditor,    // Enter on a text: the in-place editor over it
  OpenPhotoPicker,   // Enter on an empty frame: the photo picker for it
};

class KeyEditor {
public:
  explicit KeyEditor(EditorState& editor);
  ~KeyEditor();
  KeyEditor(const KeyEditor&) = delete;
  KeyEditor& operator=(const KeyEditor&) = delete;

  // A key press with an object selected (steps for texts and pictures);
  // textPanelFocus: the text panel's rich edit has the keyboard focus.
  KeyOutcome KeyDown(EditKey key, bool ctrl, bool shift, bool textPanelFocus = false);
  // Each step of an arrow key held down is recorded as it happens and merged
  // into the first (one undo step for the whole hold); the key's release
  // ends the gesture and settles the object.
  void KeyUp();
  bool IsMoving() const { return m_bKeyMove; }
  // A cut: the selected picture leaves its page whole -- a photo with its
  // frame, which Delete would keep -- as one undo step.
  void CutPicture();

private:
  KeyOutcome TextKey(EditKey key, bool ctrl, bool shift, bool textPanelFocus);
  KeyOutcome PictureKey(EditKey key, bool ctrl, bool shift);
  KeyOutcome ResizeKey(EditKey key);
  void DeletePicture(bool groupFirst = true);
  void KeepOriginal(const CObjControl& obj);
  // Records the step just made on obj (moved or resized by a key) as an open
  // step of the key's gesture; nothing when it did not change.
  void RecordKeyStep(CObjControl* obj);
  KeyOutcome Tail(bool modified);
  RECT EditArea() const;
  RECT Bleed() const;

  EditorState& m_Editor;
  bool m_bKeyMove = false;
  bool m_bStepRecorded = false;                  // a step of the running key gesture was recorded
  std::unique_ptr<CObjControl> m_ObjControlOrg;  // the object's record before this key step
};

}  // namespace ac
