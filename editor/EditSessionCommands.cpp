// The editing session's commands: the menus', accelerators' and tool bar's
// edit commands, the clipboard and page arrangement, the zoom, and what the
// panels ask of the editor (photos, layouts, backgrounds, stamps, QR codes),
// each with its undo step and a repaint of the canvas.
#include "editor/EditCommandIds.h"
#include "editor/EditSession.h"
#include "editor/PageMirror.h"
#include "model/page/DropAnchor.h"
#include "model/page/ImageObj.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "platform/SafePath.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"

namespace ac {

// Returns true for an id that belongs to the session even when nothing was done: a page add that
// is not allowed, or a cut with nothing selected, still counts as handled. False means that no
// handler here knows the id.
bool EditSession::OnEditCommand(int id) {
  EditorState& e = m_Editor;
  // Guards only the page add and page delete below; the other commands run without it.
  const bool allowed = e.DefaultParam() && !(e.RunType() & kRunTypePcid);
  switch (id) {
    case kCmdUndo:
    case kCmdRedo: {
      // (a change of book undone or redone tells that another book stands)
      if (id == kCmdUndo) e.Undo();
      else e.Redo();
      return true;
    }
    case kCmdBringToFront:
    case kCmdSendToBack:
    case kCmdBringForward:
    case kCmdSendBackward: e.ChangeDrawingOrder(id); return true;
    case kCmdPageAdd:
      if (allowed) e.AddPage();
      return true;
    case kCmdPageDelete:
      if (allowed) e.DeletePage();
      return true;
    case kCmdClear: DeleteSelection(); return true;
    case kCmdCut:
      // the selected object onto the clipboard, then off the page whole: what was copied goes
      if (!e.EditText() && !e.EditLayout()) return true;
      if (m_canvas.IsTextEditorVisible()) return true;  // the in-place editor cuts its own text
      Clipboard().OnEditCopy();
      // With no object on the clipboard after the copy, the cut stops here, so the selection is
      // not removed while there is nothing to paste back.
      if (!Clipboard().CopiedObject()) return true;
      if (e.EditText()) {
        DeleteSelection();
      } else {
        // DeleteSelection repaints by itself; the picture branch goes straight to the key handler
        // and has to repaint on its own.
        m_Keys.CutPicture();
        m_canvas.Repaint();
      }
      return true;
    default:
      // The handlers are asked in turn and the first that returns true ends the search, so an id
      // claimed by two of them reaches only the earlier one.
      return OnPageCommand(id) || OnOrderCommand(id) || OnViewCommand(id) || OnFileCommand(id);
  }
}

// Deletes by playing a Delete key press into the key handler, so menu and keyboard share one path.
// Needs a current page and a selected text or picture; returns true only if the handler consumed
// the key.
bool EditSession::DeleteSelection() {
  if (!m_Editor.EditCartItem() || (!m_Editor.EditText() && !m_Editor.EditLayout())) return false;
  if (m_canvas.IsTextEditorVisible()) return false;  // the in-place editor takes its own Delete
  const bool deleted = m_Keys.KeyDown(EditKey::Delete, false, false) == KeyOutcome::Consumed;
  m_Keys.KeyUp();  // one key, one step: no key-up may follow when the key came through the main window
  m_canvas.Repaint();
  return deleted;
}

// Clipboard and page arrangement ids. As in OnEditCommand, true means the id was recognised, not
// that something changed: a paste that yields nothing returns true too, but skips the panel and
// the repaint.
bool EditSession::OnPageCommand(int id) {
  EditorState& e = m_Editor;
  switch (id) {
    case kCmdCopy: m_Clipboard.OnEditCopy(); return true;
    case kCmdPageCopy: m_Clipboard.OnEditPageCopy(); return true;
    case kCmdPaste:
      // a text field with the focus (the text panel's) takes Ctrl+V itself, before the accelerators
      if (m_Clipboard.OnEditPaste(false)) {
        // the pasted object is selected: its panel follows it
        if (e.EditText()) ShowTextEditPanel(5, false);
        else UpdateFramePanel();
        m_canvas.Repaint();
      }
      return true;
    case kCmdPagePaste: m_Clipboard.OnEditPagePaste(); return true;
    case kCmdReversePage: ReversePage(e); return true;
    case kCmdExchangePage: ExchangePage(e); return true;
    default: return false;
  }
}

// Fetches each URL to its paired path, using a downloader created for this call and released at
// its end. Without a downloader the call only logs, so the caller cannot tell from here that files
// were not fetched.
void EditSession::ClipboardLayHost::Download(const std::map<QString, QString>& urlToPath) {
  std::unique_ptr<IDownloadQueue> queue = m_session.WorkHost().AlbumLoadHost().CreateDownloader();
  if (!queue) {
    AC_LOG("no downloader: %d variants not fetched", int(urlToPath.size()));
    return;
  }
  for (const auto& [url, path] : urlToPath) queue->SetDownLoadList(url, path);
  // The queue's own count decides, not the size of the map, so the modal run is skipped when
  // nothing was queued.
  if (queue->QueuedCount() > 0) queue->DoModal();
}

void EditSession::ClipboardLayHost::FitText(CCartItem& page, CTextObj& text, int width, int height,
                                            const BookSettings& book) {
  m_session.m_Texts.FitTextObject(&text, &page, width, height, &book);
}

bool EditSession::OnViewCommand(int id) {
  switch (id) {
    case kCmdZoomIn: ZoomIn(); return true;
    case kCmdZoomOut: ZoomOut(); return true;
    default: return false;
  }
}

// Repaints at once rather than through Repaint as most commands do, then gives the canvas the
// focus, since the command may have come from a menu or the tool bar.
void EditSession::ZoomIn() {
  m_Mouse.ZoomIn();
  m_canvas.RepaintNow();
  m_canvas.TakeFocus();
}

void EditSession::ZoomOut() {
  m_Mouse.ZoomOut();
  m_canvas.RepaintNow();
  m_canvas.TakeFocus();
}

void EditSession::SetZoomTool(int mode) {
  // The selection is let go before the mode changes, so no object stays selected when the new tool
  // takes over.
  m_Editor.ReleaseSelect();
  m_Editor.SetMouseMode(mode);
  m_canvas.Repaint();
}

// ---- what the panels ask ------------------------------------------------------------------

CImageObj* EditSession::SelectedPhoto() const {
  CImageObj* obj = m_Editor.EditLayout();
  // Any one of the masked bits is enough to rule the picture out, so stamps, backgrounds and QR
  // codes give null just as an empty selection does.
  if (!obj || (obj->m_dwImageType & (IMAGETYPE_CLIP_OR_BG | IMAGETYPE_QRCODE))) return nullptr;
  return obj;
}

// Counts placements over all pages, not pages: a photo placed twice on one page and once on
// another gives 3. The key is compared with the file path when local is set, otherwise with the
// URL.
int EditSession::PhotoUseCount(bool local, const QString& key) const {
  int count = 0;
  for (const auto& page : m_Editor.Pages())
    for (const auto& obj : page->m_ImageObjList) {
      if (!obj) continue;
      if ((local ? obj->m_strFilePath : obj->m_strFileURL) == key) ++count;
    }
  return count;
}

void EditSession::ShowThumbPage(int index) {
  CCartItem* page = m_Editor.PageAtThumb(index);
  // An index without a page, or that of the page already being edited, does nothing, so the
  // current page is not selected again.
  if (page && page != m_Editor.EditCartItem()) m_Editor.OnUserSelectPage(page);
}

// Photo commands, backgrounds and layouts: the editor's own, with their undo steps.
void EditSession::RotateImage() {
  m_PhotoEdit.RotateImage();
  m_canvas.Repaint();
}
void EditSession::FlipImageH() {
  m_PhotoEdit.FlipImageH();
  m_canvas.Repaint();
}
void EditSession::FlipImageV() {
  m_PhotoEdit.FlipImageV();
  m_canvas.Repaint();
}
void EditSession::Crop() {
  m_PhotoEdit.Crop();
  m_canvas.Repaint();
}

int EditSession::ResizeImage(int width, CObjControl* obj, int height) {
  // The cast gives null both for a null object and for one that is not a picture; either way 0 is
  // returned with no repaint. Note that ResizeImageStep takes the height before the object.
  auto* picture = dynamic_cast<CImageObj*>(obj);
  if (!picture) {
    AC_LOG("Invalidate Parameter");
    return 0;
  }
  const int result = m_PhotoEdit.ResizeImageStep(width, height, picture);
  m_canvas.Repaint();
  return result;
}

int EditSession::SetEffect(CImageObj* obj, int effect) {
  const int result = m_PhotoEdit.SetEffectStep(obj, effect);
  m_canvas.Repaint();
  return result;
}

int EditSession::SetCorrect(int value, int index, int final) {
  const int result = m_PhotoEdit.SetCorrect(value, index, final != 0);
  // Unlike SetEffect, this repaints only when the correction reports a result other than 0.
  if (result) m_canvas.Repaint();
  return result;
}

int EditSession::ReplaceTemplate(int allPages, const ST_XML_PAGEDATA* page) {
  const int result = m_Backgrounds.ReplaceLayout(allPages != 0, page);
  m_canvas.Repaint();
  return result;
}

void EditSession::SetBackGroundImage(CCartItem* page, int left, const QString& path, int wrap) {
  m_Backgrounds.SetBackGroundImage(page, left != 0, path, wrap);
  m_canvas.Repaint();
}

void EditSession::SetBackGroundColor(int left, COLORREF colour, int all) {
  m_Backgrounds.SetBackGroundColor(left != 0, colour, all != 0);
  m_canvas.Repaint();
}

int EditSession::PhotoSelect(CObjControl* target) {
  // A target that is not a picture arrives as null, and the call is still made; the returned 1
  // therefore says nothing about success.
  m_Placer.PhotoSelect(dynamic_cast<CImageObj*>(target), nullptr);
  m_canvas.Repaint();
  return 1;
}

void EditSession::AddFrame() {
  m_Placer.AddFrame();
  m_canvas.Repaint();
}

// ---- stamps and QR codes ------------------------------------------------------------------------

int EditSession::OnUserAddClipArtImage(std::uint32_t point, const ST_XML_FILE* file, int first) {
  CCartItem* page = m_Editor.EditCartItem();
  if (!page || !file || !m_Editor.DefaultParam()) return 0;
  // Stamps dropped onto a leather cover: told once, for the first of the drop.
  if (m_Editor.RefuseLockedCover(page, first != 0)) return 0;
  // The point packs x in the low 16 bits and y in the high 16, in canvas coordinates; 0 means no
  // point. For example 0x00C8012C is x 300, y 200; with the frame at left 100, top 50 and zoom 2
  // the drop lands at 100, 75 on the page.
  if (point) {
    const int x = int(point & 0xFFFF), y = int(point >> 16);
    const RECT& f = m_Editor.Frame();
    // A zoom of 0 or less is taken as 1, which keeps the divisions below valid.
    const float z = m_Editor.GetZoom() > 0 ? m_Editor.GetZoom() : 1.0f;
    if (x < f.left || x >= f.right || y < f.top || y >= f.bottom) return 0;
    m_ptClipDrop = POINT{int((x - f.left) / z), int((y - f.top) / z)};
  } else if (first) {
    // A first stamp without a point starts from the origin; a later one without a point goes on
    // from the position the previous stamp left.
    m_ptClipDrop = POINT{};
  }
  const std::optional<QString> path = safeChildPath(GetDataPath(4), file->strName);
  if (!path) {
    AC_LOG("refused clip-art name : %s", file->strName);
    return 0;
  }
  auto obj = std::make_unique<CImageObj>();
  obj->m_dwImageType = IMAGETYPE_CLIPART | IMAGETYPE_NEW_FREE;
  obj->m_dwClipType = file->dwType;
  // The object keeps the bare name, while the bitmap is loaded from the full path built above.
  obj->m_strFilePath = file->strName;
  const QSize size = m_Editor.PageAreaSize(page);
  // SetBitmap works on a copy, so a failed load leaves the stored position unchanged. It is stored
  // before PlaceStamp, so a refused placement still moves it on.
  POINT drop = m_ptClipDrop;
  if (!obj->SetBitmap(&m_Editor, m_Editor.BookType(), m_Editor.CoverType(), *path, size.width(), size.height(), &drop, 0, 0,
                      page->m_PageType, kDropCentreAcross | kDropCentreDown | (point ? kDropKeepInside : 0))) {
    AC_LOG("SetBitmap failed : %s", *path);
    return 0;
  }
  m_ptClipDrop = drop;  // the next stamp of the drop a step further
  if (!m_ClipArts.PlaceStamp(page, std::move(obj), first != 0)) return 0;
  m_Editor.Document().NotifyPageEdited(page);
  m_canvas.Repaint();
  return 1;
}

void EditSession::AddClipart() {
  // 0 means a stamp may be added; any other value is the string id of the reason, which is logged
  // and shown.
  if (const int refused = m_ClipArts.CanAddClipart()) {
    AC_LOG("%s", LoadFormatString(refused));
    ShowMessage(LoadFormatString(refused), MB_OK | MB_TOPMOST);
    return;
  }
  m_Editor.ReleaseSelect();
  ClipArtPick pick = m_canvas.RunClipArtPicker(m_ClipArts.m_nClipArtMode, m_ClipArts.m_nClipArtCategory);
  if (pick.ok) {
    if (pick.qrPage) AddQRCode(pick.qrUrl);
    else m_ClipArts.AddChosenClipArt(pick.items);
  }
  // Told on cancel as well, so the category and page the picker closed on are passed on whatever
  // the user chose.
  m_ClipArts.PickerClosed(pick.qrPage, pick.category);
  m_canvas.Repaint();
}

int EditSession::OnUserAddClipArtImage(const QPoint* point, const QString& fileName, std::uint32_t clipType,
                                       bool groupFirst) {
  // A null point becomes an empty optional. The result is always 0, so callers cannot read success
  // from it.
  m_ClipArts.OnUserAddClipArtImage(point ? std::optional<QPoint>(*point) : std::nullopt, fileName, clipType,
                                   groupFirst);
  m_canvas.Repaint();
  return 0;
}

CQRCodeObj* EditSession::AddQRCode(const QString& text) {
  CQRCodeObj* added = m_QrCodes.AddQRCode(text);
  m_canvas.RepaintNow();
  return added;
}

void EditSession::ModifyQRCode(const QString& text) {
  m_QrCodes.ModifyQRCode(text);
  m_canvas.RepaintNow();
}

void EditSession::DeleteQRCode() {
  // The object tools close only if a code was really deleted; otherwise they stay open.
  if (m_QrCodes.DeleteQRCode()) CloseObjectTools();
  m_canvas.Repaint();
}

// ---- texts ----------------------------------------------------------------------------

CTextObj* EditSession::AddTextObject(const QString& text, const QString& face, int points, int alignment,
                                     COLORREF color, bool bold, bool italic, bool underline, bool shadow) {
  int refused = 0;
  CTextObj* added = m_Texts.AddTextObject(text, face, points, alignment, color, bold, italic, underline, shadow,
                                          &refused);
  // The refusal is a string id filled in by the call and stays 0 if there is none. It is checked
  // apart from the returned object, which alone decides whether the text panel opens.
  if (refused) ShowMessage(LoadFormatString(refused), MB_OK | MB_TOPMOST);
  if (added) ShowTextEditPanel(5, false);
  Invalidate();
  return added;
}

void EditSession::DeleteTextObject() {
  // While the in-place editor shows an edit the command only gives it the focus back.
  if (m_Texts.DeleteTextObject()) {
    CloseObjectTools();
    ShowTextEditPanel(0, false);
  }
}

}  // namespace ac
