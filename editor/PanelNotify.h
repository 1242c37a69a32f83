#pragma once
// What the album editor tells the editing panels. The other way, what the
// panels call on the editor, is one narrow interface for each panel
// (editor/*Commands.h, each with the reads of editor/EditorQueries.h).
#include "editor/TextPanelState.h"

#include <QImage>
#include <QString>

#include <optional>

class CImageObj;
class CObjControl;

namespace ac {

// What the editor tells the panels (each call reaches a panel only when it
// exists). The main window implements it; the editor view holds it.
class IPanelNotify {
public:
  virtual ~IPanelNotify() = default;
  // The page panel's thumbnail item index (insert puts a new item there).
  virtual void SetPageThumb(int index, const QImage& image, bool insert) = 0;
  virtual void RemovePageThumb(int index) = 0;
  virtual void SelectPageThumb(int index) = 0;
  // The book changed its size: the page panel's strip drops its items and
  // takes the thumbnail size of the new book. false without a page panel.
  virtual bool RebuildPageStrip() = 0;
  // The page panel's order summary (book type, cover, page count, price).
  virtual void UpdatePageInfo() = 0;
  // The selection changed: the photo editing panel's values, the frame panel's outline.
  virtual void SetAdjust(CImageObj* obj) = 0;
  virtual void SetLineInfo(CImageObj* obj) = 0;
  // An undo or redo step changed the photo: the photo editing panel, shown
  // or not, takes its values (the selection is released by the step).
  virtual void ShowPhotoValues(CImageObj* obj) = 0;
  // A photo object gained (add) or lost its picture.
  virtual void UpdateUseCount(const CObjControl* obj, bool add) = 0;
  // Every photo's use count again from the album (a picture left its frame
  // by a way that no longer knows which one).
  virtual void RecountUseCounts() = 0;
  // Stamps were added through the picker.
  virtual void RefreshRecentlyList() = 0;
  // A press on empty page space with nothing selected: the background panel
  // with the half under the pointer checked (the left page when leftHalf).
  virtual void ShowBackgroundPanel(bool leftHalf) = 0;

  // ---- the text panel ----------------------------------------------------------------------
  // Shows the text panel (checking the tool bar's text button); delete,
  // shadow and rotate follow whether a text other than the spine title is
  // selected and the in-place editor is closed. false when it is not shown
  // (the front cover of a leather book).
  virtual bool ShowTextPanel(bool spineTitle, bool editorOpen) = 0;
  // The in-place editor has ended: delete, shadow and rotate follow as
  // ShowTextPanel sets them for a closed editor. The text panel comes back
  // in place of another panel; a panel row the customer hid stays hidden,
  // and one that shows the text panel is not laid out again (the edit ends,
  // among others, while the window's layout changes).
  virtual void FollowEndedTextEdit(bool spineTitle) = 0;
  // 1: entry state (text field and add on), 0: formatting state.
  virtual void EnableTextControls(int on) = 0;
  // Empties the panel's text field.
  virtual void ClearTextPanel() = 0;
  // The panel's current attributes, when the panel exists.
  virtual std::optional<TextAttributes> TextPanelAttributes() const = 0;
};

}  // namespace ac
