#pragma once
// What the editing session (editor/EditSession) asks of the window that
// shows it: repainting, the client area, the progress window, the page
// buttons and tool windows beside the page, the page strip, the modal
// pickers and dialogs, the in-place text editor control, and the work around
// the album that the outer view keeps (the host of opening and saving, the
// price list's leather pictures). The program's editor view
// (keepsake/KeepsakeEditView) implements every call; a session without a
// window (tests) is given a canvas of the test's own.
#include "editor/PhotoEdit.h"
#include "editor/PhotoSlots.h"
#include "editor/WorkFile.h"
#include "platform/Rect.h"
#include "services/catalog/Catalog.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

class CCartItem;
class CTextObj;
struct ST_DEFAULT_PARAM;

namespace ac {

class IProgress;

// The clip-art picker's answer: OK with its items, or the QR-code page's address.
struct ClipArtPick {
  bool ok = false;
  bool qrPage = false;
  QString qrUrl;
  ClipDataList items;
  int category = -1;
};

class IEditorCanvas {
public:
  virtual ~IEditorCanvas() = default;

  // ---- the window ------------------------------------------------------------------
  // Repaints the editor when the event loop is free again (Repaint) or at once (RepaintNow).
  virtual void Repaint() = 0;
  virtual void RepaintNow() = 0;
  virtual QSize ClientSize() const = 0;
  // The client point under a global (screen) point; nothing while the window is hidden.
  virtual std::optional<QPoint> ClientPoint(QPoint global) const = 0;
  // The keyboard focus back to the editor (after a zoom from a button).
  virtual void TakeFocus() = 0;
  // Places the page buttons beside the page, the dock palette and the zoom navigator.
  virtual void PlaceControls() = 0;
  // The outer view's progress window.
  virtual void ShowProgress(const QString& title, const QString& text, int count) = 0;
  virtual void StepProgress(int mode) = 0;
  virtual void CloseProgress() = 0;

  // ---- the page panel's thumbnail list -----------------------------------------------
  virtual void RefreshThumbList() = 0;
  virtual void SelectThumbListPage(CCartItem* page) = 0;
  // The indexes of the list's cells in view now, top to bottom (their
  // pictures are drawn first); none without a list on screen.
  virtual std::vector<int> ThumbsInView() const = 0;

  // ---- the main window's buttons and tool windows ---------------------------------------
  // The tool bar's order button (enabled while the book has its fewest pages).
  virtual void EnableOrderButton(bool enable) = 0;
  // The tool windows beside the editor (show 5 shows, 0 hides); see IEditorHost.
  virtual void ShowQRCodeTool(int show, const QString& url, bool modify, const RECT& clientFrame) = 0;
  virtual void ShowPageTool(int show) = 0;
  virtual void ShowSnapTool(int show) = 0;
  // Around an undo step: mouse input dropped, the wait cursor.
  virtual void SetUndoBusy(bool busy) = 0;

  // ---- modal pickers and dialogs ------------------------------------------------------------
  virtual PickerResult RunPhotoPicker(const PickerRequest& request) = 0;
  // The crop dialog over the dimmed window, the page thumbnail list dark
  // while it stands: the crop chosen, or nothing when cancelled or when the
  // photo cannot be read (told in a box, the window not dimmed).
  virtual std::optional<RECT> RunCropDialog(const CropRequest& request) = 0;
  virtual ClipArtPick RunClipArtPicker(int qrMode, int category) = 0;

  // ---- the in-place text editor control ----------------------------------------------------
  // Whether it shows, and the end of its edit. The text commands reach it
  // through ac::TextEditing, where it registers (ITextEditControl).
  virtual bool IsTextEditorVisible() const = 0;
  virtual void EndTextEdit() = 0;
  // The view was laid out anew under an open edit (the page's frame and zoom
  // were frameBefore and zoomBefore): its window goes over its text where the
  // page now stands, at the page's new scale, the words and caret as they are
  // (TextEditing::FollowPage).
  virtual void TextEditorFollowsPage(const RECT& frameBefore, float zoomBefore) = 0;

  // ---- the work around the album (the outer view) ---------------------------------------------
  // An album is open (the outer view's book-open flag).
  virtual bool IsBookOpen() const = 0;
  // What opening and saving the work ask and tell of the program around the editor.
  virtual IWorkHost& WorkHost() = 0;
  // The picture of the leather cover's material for the screen or a thumbnail (empty: none).
  virtual QString LeatherCoverPath(const ST_DEFAULT_PARAM& param, bool thumbnail) = 0;
};

}  // namespace ac
