/*
 * Picks the pop-up menu for a click and turns flags worked out beforehand into lists of items. The
 * functions keep no state and do not call one another: the paste check's answer reaches the page
 * menu only through PageMenuState.
 */
#include "editor/EditMenu.h"

#include "editor/EditCommandIds.h"
#include "editor/EditorState.h"
#include "services/core/StringTable.h"

#include <QFileInfo>

namespace ac {

namespace {

// Menu texts in the string table.
constexpr unsigned kTextCopy = 61001;
constexpr unsigned kTextPaste = 61002;
constexpr unsigned kTextPageCopy = 61003;
constexpr unsigned kTextPagePaste = 61004;
constexpr unsigned kTextPageAdd = 61005;
constexpr unsigned kTextPageDelete = 61006;
constexpr unsigned kTextTemplate = 61007;
constexpr unsigned kTextOpen = 61008;
constexpr unsigned kTextSave = 61009;
constexpr unsigned kTextOrder = 61010;

MenuItem Item(int id, unsigned text, bool enabled = true, bool greyed = false) {
  return MenuItem{id, LoadFormatString(text), enabled, greyed};
}

}  // namespace

ContextMenuKind ChooseContextMenu(int pageKind, const RECT& frame, float zoom, POINT client) {
  // Tested before the position, so a click beside an inside cover is refused too.
  if (pageKind == PAGETYPE_INSIDE_FRONT || pageKind == PAGETYPE_INSIDE_BACK) return ContextMenuKind::Refused;
  const float z = zoom > 0.0f ? zoom : 1.0f;
  // The frame's corner is in client pixels but its size is in page pixels, so only the size is
  // scaled: left 100, width 800 and zoom 0.5 give right 500, and x = 500 is already beside the
  // page.
  const int right = frame.left + int(float(frame.Width()) * z);
  const int bottom = frame.top + int(float(frame.Height()) * z);
  const bool onPage = client.x >= frame.left && client.x < right && client.y >= frame.top && client.y < bottom;
  return onPage ? ContextMenuKind::Page : ContextMenuKind::Work;
}

bool CanPasteObject(const CObjControl* copied, bool* drop, const std::function<bool(const QString&)>& fileExists) {
  if (drop) *drop = false;
  if (!copied) return false;
  // A QR code is also of the image kind, so it must be handled before the file check, which would
  // judge it by its path.
  if (copied->m_nObjKind == OBJKIND_IMAGE && copied->m_dwImageType == IMAGETYPE_QRCODE)
    return !copied->m_strURL.isEmpty();
  if (copied->m_nObjKind == OBJKIND_TEXT) return !copied->m_strRTF.isEmpty();
  if (copied->m_nObjKind != OBJKIND_IMAGE) return false;
  const bool exists = !copied->m_strPath.isEmpty() &&
                      (fileExists ? fileExists(copied->m_strPath) : QFileInfo::exists(copied->m_strPath));
  // An empty path counts as a missing file; an empty QR code or text is refused without setting
  // drop.
  if (!exists && drop) *drop = true;
  return exists;
}

std::vector<MenuItem> BuildPageMenu(const PageMenuState& state) {
  return {
      Item(kCmdCopy, kTextCopy, state.hasTarget),
      Item(kCmdPaste, kTextPaste, state.canPaste),
      MenuItem{},
      Item(kCmdPageCopy, kTextPageCopy),
      Item(kCmdPagePaste, kTextPagePaste, !state.objectCopied && state.pageCopied),
      Item(kCmdPageAdd, kTextPageAdd),
      Item(kCmdPageDelete, kTextPageDelete),
  };
}

std::vector<MenuItem> BuildWorkMenu(const WorkMenuState& state) {
  const bool locked = state.runType & kRunTypePcid;
  // Unmodified work greys Save alone; the locked run type greys template, open and save, while
  // order stays enabled.
  const bool save = !locked && state.modified;
  return {
      Item(kCmdTemplate, kTextTemplate, !locked, locked),
      MenuItem{},
      Item(kCmdOpen, kTextOpen, !locked, locked),
      Item(kCmdSave, kTextSave, save, !save),
      MenuItem{},
      Item(kCmdOrder, kTextOrder),
  };
}

}  // namespace ac
