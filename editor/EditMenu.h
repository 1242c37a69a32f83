#pragma once
// The album editor's two pop-up menus, built in code without widgets: the
// edit menu for a right click on the page (object copy and paste, page copy,
// paste, add and delete) and the work menu beside the page (template, open,
// save, order), with the items' enabled and greyed states. The view turns
// the items into a QMenu and sends the chosen command.
#include "platform/Rect.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CObjControl;

namespace ac {

struct MenuItem {
  int id = 0;           // 0 for a separator
  QString text;         // with the accelerator hint after a tab
  bool enabled = true;
  bool greyed = false;  // shown grey (a disabled item that is not greyed still looks normal)
  bool IsSeparator() const { return id == 0; }
};

// Which menu a right click opens.
enum class ContextMenuKind {
  Refused,  // an inside cover: message 457 with text 465 and no menu
  Page,     // on the page as drawn: the edit menu
  Work,     // beside the page: the work menu
};
ContextMenuKind ChooseContextMenu(int pageKind, const RECT& frame, float zoom, POINT client);

// Whether the editor's copied object can be pasted: a QR code with its text,
// a text with its rich text, or a picture whose file still exists. *drop is
// set when the copied picture's file has gone (the copy is then dropped).
bool CanPasteObject(const CObjControl* copied, bool* drop,
                    const std::function<bool(const QString&)>& fileExists = {});

struct PageMenuState {
  bool hasTarget = false;     // the right click concerns an object
  bool canPaste = false;      // CanPasteObject
  bool objectCopied = false;  // the editor holds a copied object
  bool pageCopied = false;    // the editor holds a copied page
};
std::vector<MenuItem> BuildPageMenu(const PageMenuState& state);

struct WorkMenuState {
  std::uint32_t runType = 0;
  bool modified = false;
};
std::vector<MenuItem> BuildWorkMenu(const WorkMenuState& state);

}  // namespace ac
