#pragma once
// What the editing panels call on the album editor. The panels (panels/)
// hold an IEditCommands* and never include the editor's window; the editor
// view (keepsake/KeepsakeEditView) implements it. Every call has a default
// that does nothing and reports failure, so a test double overrides only
// what it watches, and a panel made before the editor exists stays quiet.
//
// Points are the editor window's client coordinates; page points are page
// pixels (the frame rectangle and zoom of the editor state convert them).
#include "editor/PhotoEdit.h"
#include "model/page/PageEditor.h"
#include "platform/Rect.h"
#include "services/catalog/Catalog.h"

#include <QImage>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <optional>

class CCartItem;
class CTextObj;
class ILoginEditor;
class CImageObj;
class CObjControl;
struct _ST_DEFAULT_PARAM;
struct _ST_XML_FILE;
struct _ST_XML_PAGEDATA;
struct _ST_XML_PRICE_KIND;

namespace ac {

class EditorState;
struct TextPanelState;

// The text panel's current attributes: what a new text takes.
struct TextAttributes {
  QString face;
  int points = 12;
  int alignment = 1;
  COLORREF colour = 0;
  bool bold = false, italic = false, underline = false, shadow = false;
};

// Correction indexes of SetCorrect: ac::CorrectKind (editor/PhotoEdit.h).
// Undo kinds the photo editing panel records.
inline constexpr int ACTION_RESIZE = 5;
inline constexpr int ACTION_CORRECT = 6;

class IEditCommands {
public:
  virtual ~IEditCommands() = default;

  // ---- what the panels read ---------------------------------------------------
  // The editor's state (pages, current page, selection, zoom, frame), or null.
  virtual EditorState* State() { return nullptr; }
  // An album is open in the editor (the outer view's book-open flag).
  virtual bool IsBookOpen() const { return false; }
  virtual std::uint32_t RunType() const { return 0; }
  virtual const _ST_DEFAULT_PARAM* DefaultParam() const { return nullptr; }
  // The selected photo object (photo frames, not clip art or backgrounds), or null.
  virtual CImageObj* SelectedPhoto() const { return nullptr; }
  // The page being edited, or null.
  virtual CCartItem* EditCartItem() const { return nullptr; }
  virtual int GetPageCount() const { return 0; }
  // The editor window's client point under a global (screen) point, and
  // whether that window is visible at all.
  virtual std::optional<QPoint> EditorClientPoint(QPoint /*global*/) const { return std::nullopt; }

  // ---- page panel ---------------------------------------------------------------
  virtual void AddPage() {}
  virtual void DeletePage() {}
  // Widens (true) or narrows the page column of the main window.
  virtual void ShowPagePanel(bool /*show*/) {}

  // ---- photo editing panel -------------------------------------------------------
  virtual void RotateImage() {}
  virtual void FlipImageH() {}
  virtual void FlipImageV() {}
  virtual void Crop() {}
  // Resizes the object's frame to width x height page pixels; non-zero on success.
  virtual int ResizeImage(int /*width*/, CObjControl* /*obj*/, int /*height*/) { return 0; }
  // Colour effect 0 none, 1 monochrome, 2 sepia; 1 on success.
  virtual int SetEffect(CImageObj* /*obj*/, int /*effect*/) { return 0; }
  // One correction of the selected photo (kCorrect...). While final is 0 the
  // picture follows the value without an undo step; with final 1 the editor
  // records one ACTION_CORRECT from its snapshot taken before the first move.
  virtual int SetCorrect(int /*value*/, int /*index*/, int /*final*/) { return 0; }
  // Records an undo action (EditorState::AddAction); 1 when kept.
  virtual int AddAction(PageAction /*action*/) { return 0; }
  virtual void SetModifyFlag(int /*modify*/) {}
  virtual void InvalidateEditor() {}

  // ---- layout panel ----------------------------------------------------------------
  // The layout chosen in the layout panel, for the current page (allPages 0)
  // or every page (1); the editor's result.
  virtual int ReplaceTemplate(int /*allPages*/, const _ST_XML_PAGEDATA* /*page*/) { return 0; }

  // ---- background panel ---------------------------------------------------------------
  // page null: every page. left 1 the left half, 0 the right half. The path
  // names an existing local picture.
  virtual void SetBackGroundImage(CCartItem* /*page*/, int /*left*/, const QString& /*path*/, int /*wrap*/) {}
  virtual void SetBackGroundColor(int /*left*/, COLORREF /*colour*/, int /*all*/) {}

  // ---- stamp panel ------------------------------------------------------------------------
  // Opens the clip-art picker and places what the user chooses.
  virtual void AddClipart() {}
  // Places one stamp: point packed y << 16 | x in client coordinates (0 for
  // the drop position of the call before), first 1 for the first of a drop.
  // 0 when nothing was placed.
  virtual int OnUserAddClipArtImage(std::uint32_t /*point*/, const _ST_XML_FILE* /*file*/, int /*first*/) {
    return 0;
  }
  // Writes every clip-art object of the album into the used-stamp list.
  virtual void SaveRecentlyUsedCliparts() {}

  // ---- photo selection panel -------------------------------------------------------------
  // Opens the photo picker (no list) and places what the user chose;
  // target is an empty photo frame to fill first, or null.
  virtual int PhotoSelect(CObjControl* /*target*/) { return 0; }
  // Adds an empty photo frame to the current page.
  virtual void AddFrame() {}
  // The member is logged in (the editor's logged-in flag).
  virtual bool IsLoggedIn() const { return false; }
  // The member's shared album folders (filled by the login), the folder
  // shown and the photo source (0 local folder, 1 service materials, 2 shared album).
  virtual AlbumDataList* SharedAlbums() { return nullptr; }
  virtual QString SharedFolderName() const { return {}; }
  virtual void SetSharedFolderName(const QString& /*name*/) {}
  virtual void SetPhotoSource(int /*source*/) {}
  // What the login dialog updates of the editor (null: no login possible).
  virtual ILoginEditor* LoginEditor() { return nullptr; }

  // ---- text panel --------------------------------------------------------------------------
  // A new text on the current page (size in points, alignment 1 left, 2
  // right, 3 centre); null when the page takes no text (the user was told).
  virtual CTextObj* AddTextObject(const QString& /*text*/, const QString& /*face*/, int /*points*/,
                                  int /*alignment*/, COLORREF /*color*/, bool /*bold*/, bool /*italic*/,
                                  bool /*underline*/, bool /*shadow*/) {
    return nullptr;
  }
  // Formatting of the selected text, or of the in-place editor's selection while it is open.
  virtual void SetTextColor(COLORREF /*color*/) {}
  virtual void SetTextBold(bool /*on*/) {}
  virtual void SetTextItalic(bool /*on*/) {}
  virtual void SetTextUnderLine(bool /*on*/) {}
  virtual void SetTextShadow(bool /*on*/) {}
  virtual void SetTextAlign(int /*alignment*/) {}
  virtual void SetTextFontSize(int /*points*/) {}
  virtual void SetTextFontName(const QString& /*face*/) {}
  virtual void RotateText() {}
  virtual void DeleteTextObject() {}
  // The in-place text editor is open; ending it commits what was typed.
  virtual bool IsTextEditorVisible() const { return false; }
  virtual void EndTextEdit() {}
  // A formatted text from the panel: into the open in-place editor, else
  // as the selected text's content (refitted, one undo step).
  virtual void SetEditedRichText(const QString& /*rtf*/) {}
  // Text mode: while on, a press on empty page space opens the in-place editor for a new text.
  virtual void SetTextMode(bool /*on*/) {}
};

// What the editor tells the panels (each call reaches a panel only when it
// exists). The main window implements it; the editor view holds it.
class IPanelNotify {
public:
  virtual ~IPanelNotify() = default;
  // The page panel's thumbnail item index (insert puts a new item there).
  virtual void SetPageThumb(int /*index*/, const QImage& /*image*/, bool /*insert*/) {}
  virtual void RemovePageThumb(int /*index*/) {}
  virtual void SelectPageThumb(int /*index*/) {}
  // The page panel's order summary (book type, cover, page count, price).
  virtual void UpdatePageInfo() {}
  // The selection changed: the photo editing panel's values, the frame panel's outline.
  virtual void SetAdjust(CImageObj* /*obj*/) {}
  virtual void SetLineInfo(CImageObj* /*obj*/) {}
  // A photo object gained (add) or lost its picture.
  virtual void UpdateUseCount(const CObjControl* /*obj*/, bool /*add*/) {}
  // Stamps were added through the picker.
  virtual void RefreshRecentlyList() {}

  // ---- the text panel ----------------------------------------------------------------------
  // Shows the text panel (checking the tool bar's text button); delete,
  // shadow and rotate follow whether a text other than the spine title is
  // selected and the in-place editor is closed. false when it is not shown
  // (the front cover of a leather book).
  virtual bool ShowTextPanel(bool /*spineTitle*/, bool /*editorOpen*/) { return false; }
  // The selected or edited text mirrored into the panel (caret: column << 16 | line).
  virtual void SetRichText(const QString& /*rtf*/, std::uint32_t /*caret*/) {}
  // 1: entry state (text field and add on), 0: formatting state.
  virtual void EnableTextControls(int /*on*/) {}
  // Empties the panel's text field and its formatted twin.
  virtual void ClearTextPanel() {}
  // The format at the in-place editor's caret.
  virtual void SetTextFontStyle(const TextPanelState& /*state*/) {}
  // The panel's current attributes, when the panel exists.
  virtual std::optional<TextAttributes> TextPanelAttributes() const { return std::nullopt; }
};

}  // namespace ac
