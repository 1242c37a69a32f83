#pragma once
// The page panel's thumbnail list as the program gives it: the editor's own
// list (keepsake/ThumbListCtrl), which holds its pages, draws the thumbnails
// and labels, and follows the editor's pages and page switches by itself.
// The panel only places it and tells it the thumbnail size.
#include <functional>

class CxSkinListCtrl;
class QWidget;

namespace ac {

class IPageThumbList {
public:
  virtual ~IPageThumbList() = default;
  // The thumbnail size the panel computed for the book's pages.
  virtual void InitThumbList(int width, int height) = 0;
};

// Makes the page panel's thumbnail list as a child of the panel. The list
// must also be an IPageThumbList.
using PageThumbListMaker = std::function<CxSkinListCtrl*(QWidget* panel)>;

}  // namespace ac
