/*
 * Answers where a picture file is used in the open album and under what name, by comparing stored
 * paths exactly. Nothing is cached: every question walks the editor's pages anew, so the answers
 * follow each edit. While it lives, the object is registered through SetPictureBook.
 */
#include "editor/BookPictures.h"

#include "editor/EditorState.h"
#include "model/page/CartItem.h"
#include "model/page/ImageObj.h"
#include "order/PageCheck.h"
#include "platform/SafePath.h"

namespace ac {

namespace {

// Calls each(picture) for every picture of the page: photos, clip art, backgrounds.
template <typename Each>
void ForPictures(const CCartItem& page, Each&& each) {
  for (const auto& obj : page.m_ImageObjList) each(*obj);
  for (const auto& obj : page.m_ClipArtList) each(*obj);
  each(page.m_LeftBg);
  each(page.m_RightBg);
}

}  // namespace

BookPictures::BookPictures(const EditorState& editor) : m_editor(editor) { SetPictureBook(this); }

// Only its own registration is withdrawn; one made later by another object stays.
BookPictures::~BookPictures() {
  if (PictureBook() == this) SetPictureBook(nullptr);
}

QString BookPictures::NameOf(const QString& path) const {
  for (const auto& page : m_editor.Pages()) {
    QString name;
    ForPictures(*page, [&](const CImageObj& obj) {
      // The first name that is not empty wins, photos before clip art before backgrounds; a match
      // without a name lets the search go on.
      if (!name.isEmpty() || obj.m_strPath != path) return;
      name = (obj.m_dwImageType & IMAGETYPE_CLIP_OR_BG) ? leafOf(obj.m_strFilePath.isEmpty() ? path : obj.m_strFilePath)
                                                         : PhotoNameOf(obj);
    });
    if (!name.isEmpty()) return name;
  }
  return {};
}

// The index counts from 0 in page order.
int BookPictures::FirstPageOf(const QString& path) const {
  const auto& pages = m_editor.Pages();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    bool holds = false;
    ForPictures(*pages[i], [&](const CImageObj& obj) { holds |= obj.m_strPath == path; });
    if (holds) return int(i);
  }
  return -1;
}

QString BookPictures::PagesOf(const QStringList& paths) const {
  std::vector<CCartItem*> pages;
  std::vector<bool> on;
  bool any = false;
  for (const auto& page : m_editor.Pages()) {
    bool holds = false;
    // Pictures without a path are left out, or an empty entry in paths would match them.
    ForPictures(*page, [&](const CImageObj& obj) { holds |= !obj.m_strPath.isEmpty() && paths.contains(obj.m_strPath); });
    pages.push_back(page.get());
    // One flag per page keeps on parallel to pages.
    on.push_back(holds);
    any |= holds;
  }
  // every page the book has, the inside covers among them
  return any ? PageListText(pages, kCoverHard, on) : QString();
}

}  // namespace ac
