#pragma once
// The check of every picture of the book before an order is composed: each
// photo file that fails the order-file check, and each clip art or
// background file that fails it or is no whole picture, marks its object
// broken (the editor shows a photo so), and the pictures are named for the
// user with the pages holding each. A metafile (by its content, whatever
// its role) must be whole as its playback meets it (model/emf/MetafileCheck.h);
// a photo's must also be one the photo's load draws (taken for a metafile by
// its header's size, model/page/MetafileSize.h, with a natural size,
// EMFNaturalSize). A file of no picture format fails, whatever its name.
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
// *text is text 442 naming each broken picture as the customer knows it (a
// photo by its own file, PhotoNameOf; clip art and backgrounds by their
// file's name) on a line of its own with its pages
// ("「IMG_0001.jpg」　ページ番号： 表カバー, 1~4"), in album order of its
// first page, at most eight lines and then one for the rest with their
// pages, closed by the words that nothing was sent and the book is kept; or
// "Invalide Parameter" for a null page. Marks (and clears) the objects'
// broken flags (a picture too large to check is TooLarge), so it runs where
// the pages may be changed (the GUI thread); the files are checked on the
// worker pool, each once however many pages hold it, and tell nobody: what
// they found is all in *text, for the one box the caller shows, which is
// then the files' one telling (services/image/ToldOnce).
bool CheckCartItem(const std::vector<CCartItem*>& pages, int coverType, QString* text);

// The pages marked in on (indices in pages) that an order of coverType
// prints, as the customer reads them: "ページ番号： 表カバー, 1~4" (text 445
// and the pages, two spreads in a row as one range); empty when none.
QString PageListText(const std::vector<CCartItem*>& pages, int coverType, const std::vector<bool>& on);

}  // namespace ac
