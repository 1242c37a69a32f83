#pragma once
// The check of every photo of the book before an order is composed: each
// photo file that fails the JPEG check marks its object broken (the editor
// shows it so), and the pages holding one are listed for the user.
#include <QString>

#include <vector>

class CCartItem;

namespace ac {

// Checks the photos of the page units (album order) an order of coverType
// prints: all pages for cover type 2, only spreads for cover type 1, all but
// the inside covers otherwise. Returns true when every photo passes; else
// *text is the message listing the pages ("ページ番号： 表カバー, 1~4"), or
// "Invalide Parameter" for a null page. Marks (and clears) the objects'
// broken flags, so it runs where the pages may be changed (the GUI thread);
// the files are checked on the worker pool.
bool CheckCartItem(const std::vector<CCartItem*>& pages, int coverType, QString* text);

}  // namespace ac
