#pragma once
// What the editing panels call on the album editor. The panels (panels/)
// hold an IEditCommands* and never include the editor's window; the editor
// session (editor/EditSession) implements every call. A panel made before
// the editor exists holds none; panels shown without any editor (the screen
// shots, the panels' own tests) hold a stand-in of their own. The panels read
// what they show through the narrow queries below and never reach the
// editor's state itself.
//
// Points are the editor window's client coordinates; page points are page
// pixels (the frame rectangle and zoom of the editor state convert them).
#include "editor/BookKinds.h"
#include "editor/PhotoCorrections.h"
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
class IPhotoCopyLimits;
class ILoginEditor;
class CImageObj;
class CObjControl;
struct ST_DEFAULT_PARAM;
struct ST_XML_FILE;
struct ST_XML_PAGEDATA;
struct ST_XML_PRICE_KIND;

namespace ac {

class ITextObserver;

// The text panel's current attributes: what a new text takes.
struct TextAttributes {
  QString face;
  int points = 12;
  int alignment = 1;
  COLORREF colour = 0;
  bool bold = false, italic = false, underline = false, shadow = false;
};

// Correction indexes of SetCorrect: ac::CorrectKind (editor/PhotoCorrections.h).

class IEditCommands {
public:
  virtual ~IEditCommands() = default;

  // ---- what the panels read ---------------------------------------------------
  // Whether these are the commands of an editor at all (false: a stand-in without one).
  virtual bool IsEditor() const = 0;
  // An album is open in the editor (the outer view's book-open flag).
  virtual bool IsBookOpen() const = 0;
  virtual std::uint32_t RunType() const = 0;
  virtual const ST_DEFAULT_PARAM* DefaultParam() const = 0;
  // The selected photo object (photo frames, not clip art or backgrounds), or null.
  virtual CImageObj* SelectedPhoto() const = 0;
  // The page being edited, or null.
  virtual CCartItem* EditCartItem() const = 0;
  virtual int GetPageCount() const = 0;
  // The editor window's client point under a global (screen) point, and
  // whether that window is visible at all.
  virtual std::optional<QPoint> EditorClientPoint(QPoint global) const = 0;
  // The current page's frame in editor client coordinates (empty without a page).
  virtual RECT PageFrame() const = 0;
  // The selected text object, or null.
  virtual const CTextObj* SelectedText() const = 0;
  // The book's page size in page pixels (a spread without the spine), its type and cover type.
  virtual QSize BookPageSize() const = 0;
  virtual int BookType() const = 0;
  virtual int CoverType() const = 0;
  // The number of items of the page thumbnail list.
  virtual int ThumbCount() const = 0;
  // How many photo objects of the album hold a photo: a local one by its
  // file path (local), a service photo by its address.
  virtual int PhotoUseCount(bool local, const QString& key) const = 0;
  // The size limits of the album's photo work copies (null: none).
  virtual const IPhotoCopyLimits* CopyLimits() const = 0;

  // ---- page panel ---------------------------------------------------------------
  // Makes the page of thumbnail item index current (nothing when it is already).
  virtual void ShowThumbPage(int index) = 0;
  virtual void AddPage() = 0;
  virtual void DeletePage() = 0;
  // Widens (true) or narrows the page column of the main window.
  virtual void ShowPagePanel(bool show) = 0;

  // ---- photo editing panel -------------------------------------------------------
  virtual void RotateImage() = 0;
  virtual void FlipImageH() = 0;
  virtual void FlipImageV() = 0;
  virtual void Crop() = 0;
  // Resizes the object's frame to width x height page pixels as one undo
  // step; non-zero on success.
  virtual int ResizeImage(int width, CObjControl* obj, int height) = 0;
  // Colour effect 0 none, 1 monochrome, 2 sepia, as one undo step; 1 on success.
  virtual int SetEffect(CImageObj* obj, int effect) = 0;
  // One correction of the selected photo (kCorrect...). The picture follows
  // the value at once; the calls of one slider drag, up to the one with
  // final 1, are one undo step back to the photo before the drag.
  virtual int SetCorrect(int value, int index, int final) = 0;
  virtual void SetModifyFlag(int modify) = 0;

  // ---- layout panel ----------------------------------------------------------------
  // The layout chosen in the layout panel, for the current page (allPages 0)
  // or every page (1); the editor's result.
  virtual int ReplaceTemplate(int allPages, const ST_XML_PAGEDATA* page) = 0;

  // ---- background panel ---------------------------------------------------------------
  // page null: every page. left 1 the left half, 0 the right half. The path
  // names an existing local picture.
  virtual void SetBackGroundImage(CCartItem* page, int left, const QString& path, int wrap) = 0;
  virtual void SetBackGroundColor(int left, COLORREF colour, int all) = 0;

  // ---- stamp panel ------------------------------------------------------------------------
  // Opens the clip-art picker and places what the user chooses.
  virtual void AddClipart() = 0;
  // Places one stamp: point packed y << 16 | x in client coordinates (0 for
  // the drop position of the call before), first 1 for the first of a drop.
  // 0 when nothing was placed.
  virtual int OnUserAddClipArtImage(std::uint32_t point, const ST_XML_FILE* file, int first) = 0;
  // Writes every clip-art object of the album into the used-stamp list.
  virtual void SaveRecentlyUsedCliparts() = 0;

  // ---- photo selection panel -------------------------------------------------------------
  // Opens the photo picker (no list) and places what the user chose;
  // target is an empty photo frame to fill first, or null.
  virtual int PhotoSelect(CObjControl* target) = 0;
  // Adds an empty photo frame to the current page.
  virtual void AddFrame() = 0;
  // The member is logged in (the editor's logged-in flag).
  virtual bool IsLoggedIn() const = 0;
  // The member's shared album folders (filled by the login), the folder
  // shown and the photo source (0 local folder, 1 service materials, 2 shared album).
  virtual AlbumDataList* SharedAlbums() = 0;
  virtual QString SharedFolderName() const = 0;
  virtual void SetSharedFolderName(const QString& name) = 0;
  virtual void SetPhotoSource(int source) = 0;
  // What the login dialog updates of the editor (null: no login possible).
  virtual ILoginEditor* LoginEditor() = 0;

  // ---- text panel --------------------------------------------------------------------------
  // A new text on the current page (size in points, alignment 1 left, 2
  // right, 3 centre); null when the page takes no text (the user was told).
  virtual CTextObj* AddTextObject(const QString& text, const QString& face, int points, int alignment,
                                  COLORREF color, bool bold, bool italic, bool underline, bool shadow) = 0;
  // Formatting of the selected text, or of the in-place editor's selection while it is open.
  virtual void SetTextColor(COLORREF color) = 0;
  virtual void SetTextBold(bool on) = 0;
  virtual void SetTextItalic(bool on) = 0;
  virtual void SetTextUnderLine(bool on) = 0;
  virtual void SetTextShadow(bool on) = 0;
  virtual void SetTextAlign(int alignment) = 0;
  virtual void SetTextFontSize(int points) = 0;
  virtual void SetTextFontName(const QString& face) = 0;
  virtual void RotateText() = 0;
  virtual void DeleteTextObject() = 0;
  // The in-place text editor is open; ending it commits what was typed.
  virtual bool IsTextEditorVisible() const = 0;
  virtual void EndTextEdit() = 0;
  // Whoever shows the edited or selected text (the text panel) observes it
  // (editor/TextChange.h) from its add until its remove.
  virtual void AddTextObserver(ITextObserver* observer) = 0;
  virtual void RemoveTextObserver(ITextObserver* observer) = 0;
  // Text mode: while on, a press on empty page space opens the in-place editor for a new text.
  virtual void SetTextMode(bool on) = 0;
};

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
  // 1: entry state (text field and add on), 0: formatting state.
  virtual void EnableTextControls(int on) = 0;
  // Empties the panel's text field.
  virtual void ClearTextPanel() = 0;
  // The panel's current attributes, when the panel exists.
  virtual std::optional<TextAttributes> TextPanelAttributes() const = 0;
};

}  // namespace ac
