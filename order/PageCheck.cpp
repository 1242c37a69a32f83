#include "order/PageCheck.h"

#include "model/page/CartItem.h"
#include "platform/Log.h"
#include "services/core/StringTable.h"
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
  // Every photo to check, in album order.
  QStringList paths;
  std::vector<CImageObj*> objects;
  for (CCartItem* page : pages) {
    if (!page) {
      AC_LOG("Invalide Parameter");
      if (text) *text = QStringLiteral("Invalide Parameter");
      return false;
    }
    if (!Taken(page->m_PageType, coverType)) continue;
    for (const auto& obj : page->m_ImageObjList) {
      if (obj->m_strPath.isEmpty()) continue;
      paths << obj->m_strPath;
      objects.push_back(obj.get());
    }
  }
  std::vector<bool> verdicts;
  CheckFiles(paths, &verdicts);
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const bool ok = i < verdicts.size() && verdicts[i];
    objects[i]->m_bBroken = ok ? 0 : 1;
    if (!ok) AC_LOG("CheckFile Failed : %s", paths[int(i)]);
  }

  PageList list;
  bool anyBroken = false;
  int counter = 0;
  for (CCartItem* page : pages) {
    if (!Taken(page->m_PageType, coverType)) continue;
    if (page->m_PageType == PAGETYPE_SPREAD) counter += 2;
    bool broken = false;
    for (const auto& obj : page->m_ImageObjList)
      if (!obj->m_strPath.isEmpty() && obj->m_bBroken) broken = true;
    if (!broken) {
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
