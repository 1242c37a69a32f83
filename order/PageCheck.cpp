#include "order/PageCheck.h"

#include "model/page/CartItem.h"
#include "platform/Log.h"
#include "services/core/StringTable.h"
#include "services/files/FileOps.h"
#include "services/image/CheckList.h"

#include <QStringList>

#include <optional>
#include <utility>

namespace ac {

namespace {

bool Taken(int pageType, int coverType) {
  if (coverType == 2) return true;
  if (coverType == 1) return pageType == PAGETYPE_SPREAD;
  return pageType != PAGETYPE_INSIDE_FRONT && pageType != PAGETYPE_INSIDE_BACK;
}

// The list of broken pages as the user reads it.
class PageList {
public:
  void Flush() {
    if (!m_range) return;
    Add(QStringLiteral("%1~%2").arg(m_range->first).arg(m_range->second));
    m_range.reset();
  }
  void Add(const QString& item) {
    if (m_text.isEmpty())
      m_text = LoadStringResource(445) + u' ' + item;
    else
      m_text += QStringLiteral(", ") + item;
  }
  void Spread(int counter) {
    if (m_range && m_range->second == counter - 2) {
      m_range->second = counter;
      return;
    }
    Flush();
    m_range = std::make_pair(counter - 1, counter);
  }
  const QString& Text() const { return m_text; }

private:
  QString m_text;
  std::optional<std::pair<int, int>> m_range;
};

}  // namespace

bool CheckCartItem(const std::vector<CCartItem*>& pages, int coverType, QString* text) {
  // Every picture to check, in album order: the photos, and the clip art
  // and backgrounds the page prints (the inside covers' hidden halves are
  // not printed). A clip art or background file that is not there is the
  // order's earlier check's to tell (texts 336 and 277), not judged here.
  struct Checked {
    CImageObj* obj;
    std::size_t page;  // index in pages
  };
  std::vector<Checked> checked;
  QStringList paths;
  std::vector<bool> drawnPictures;
  const auto add = [&](CImageObj* obj, std::size_t page, bool drawn) {
    if (obj->m_strPath.isEmpty() || (drawn && !::IsExistFile(obj->m_strPath))) return;
    paths << obj->m_strPath;
    drawnPictures.push_back(drawn);
    checked.push_back({obj, page});
  };
  for (std::size_t p = 0; p < pages.size(); ++p) {
    CCartItem* page = pages[p];
    if (!page) {
      AC_LOG("Invalide Parameter");
      if (text) *text = QStringLiteral("Invalide Parameter");
      return false;
    }
    if (!Taken(page->m_PageType, coverType)) continue;
    for (const auto& obj : page->m_ImageObjList) add(obj.get(), p, false);
    for (const auto& obj : page->m_ClipArtList) add(obj.get(), p, true);
    if (page->m_PageType != PAGETYPE_INSIDE_FRONT) add(&page->m_LeftBg, p, true);
    if (page->m_PageType != PAGETYPE_INSIDE_BACK) add(&page->m_RightBg, p, true);
  }
  std::vector<bool> verdicts;
  CheckFiles(paths, &verdicts, 0, nullptr, &drawnPictures);
  std::vector<bool> brokenPage(pages.size(), false);
  for (std::size_t i = 0; i < checked.size(); ++i) {
    const bool ok = i < verdicts.size() && verdicts[i];
    // A picture found not whole keeps the reason its load found, if any.
    CImageObj& obj = *checked[i].obj;
    if (ok)
      obj.m_state = ac::PictureState::Whole;
    else if (obj.m_state == ac::PictureState::Whole)
      obj.m_state = ac::PictureState::Cut;  // loaded, but not whole: labelled broken
    if (ok) continue;
    AC_LOG("CheckFile Failed : %s", paths[int(i)]);
    brokenPage[checked[i].page] = true;
  }

  PageList list;
  bool anyBroken = false;
  int counter = 0;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    CCartItem* page = pages[p];
    if (!Taken(page->m_PageType, coverType)) continue;
    if (page->m_PageType == PAGETYPE_SPREAD) counter += 2;
    if (!brokenPage[p]) {
      list.Flush();
      continue;
    }
    anyBroken = true;
    switch (page->m_PageType) {
      case PAGETYPE_FRONT_COVER:
        list.Add(LoadStringResource(282));
        break;
      case PAGETYPE_INSIDE_FRONT:
        list.Add(LoadStringResource(455));
        break;
      case PAGETYPE_INSIDE_BACK:
        list.Flush();
        list.Add(LoadStringResource(456));
        break;
      default:
        list.Spread(counter);
    }
  }
  if (!anyBroken) return true;
  list.Flush();
  if (text) *text = LoadFormatString(442, list.Text());
  return false;
}

}  // namespace ac
