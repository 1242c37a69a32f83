#pragma once
// The check of every picture of the book before an order is composed: each
// photo file that fails the order-file check, and each clip art or
// background file that fails it or is no whole picture, marks its object
// broken (the editor shows a photo so), and the pages holding one are listed
// for the user.
#include <QString>

#include <vector>

class CCartItem;

namespace ac {

// Checks the photos, clip art and backgrounds of the page units (album
// order) an order of coverType prints: all pages for cover type 2, only
// spreads for cover type 1, all but the inside covers otherwise (an inside
// cover's hidden half has no background printed; a clip art or background
// file not there is left to the order's earlier check). Returns true when
// every picture passes; else
// *text is the message listing the pages ("ページ番号： 表カバー, 1~4"), or
// "Invalide Parameter" for a null page. Marks (and clears) the objects'
// broken flags, so it runs where the pages may be changed (the GUI thread);
// the files are checked on the worker pool.
bool CheckCartItem(const std::vector<CCartItem*>& pages, int coverType, QString* text);

}  // namespace ac
