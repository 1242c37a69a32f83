#pragma once
// QR codes in the album editor without widgets: adding a code at the next
// cascade position, changing the selected code's text and deleting it, each
// recorded for undo, and the address check of the QR tool window.
#include "editor/EditorState.h"
#include "model/page/QRCodeObj.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace ac {

// Where the next code goes: the page of the last code and the position for
// the next one (page pixels). Each editor keeps its own for as long as it lives.
struct QrPlacement {
  const CCartItem* lastPage = nullptr;
  int x = 0;
  int y = 0;
};

class QrEditing {
public:
  explicit QrEditing(EditorState& editor) : m_Editor(editor) {}

  // Adds a code of the text to the current page at the next cascade position.
  // A text no symbol can hold is refused with a message; null then.
  CQRCodeObj* AddQRCode(const QString& text);
  // Gives the selected code a new text, keeping its top-left corner: the old
  // code goes off the page and a new one comes on, recorded as one step. A
  // text no symbol can hold is refused with a message and changes nothing.
  CQRCodeObj* ModifyQRCode(const QString& text);
  // Removes the selected code (recorded; undo brings it back).
  bool DeleteQRCode();

  // The cascade of the codes added so far.
  QrPlacement m_Placement;

private:
  EditorState& m_Editor;
};

// Where the next code of w x h added to the page (of W x H page pixels)
// goes by the cascade st, which it advances: a page other than the cascade's
// last starts it again at the top-left corner of the page's safe area (the
// margins of the page kind marginKind), each code a step down and right of
// the one before, clear of the page's texts. Adding a code places it so, and
// the open lays the codes of a page whose saved rectangles no page holds so
// too, a cascade of their own (AlbumLoad.cpp).
RECT CascadeQrPlace(QrPlacement& st, const CCartItem& page, int marginKind, int bookType, int coverType, int W, int H,
                    int w, int h);

// The address the QR tool window opens in the browser for its check: http
// and https only; a text without a scheme is taken as http. Otherwise the
// number of the text to show (425 non-ASCII, 427 ftp, 9362 other schemes).
std::optional<QUrl> QrCheckAddress(const QString& text, int* refused = nullptr);

}  // namespace ac
