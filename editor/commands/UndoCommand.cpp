/*
 * Holds the defaults of the command base class and the two functions that note a page's photo
 * order as plain pointers and sort the owning list back into it.
 */
#include "editor/commands/UndoCommand.h"

#include "model/page/CartItem.h"

#include <algorithm>

namespace ac {

UndoCommand::~UndoCommand() = default;

bool UndoCommand::MergeWith(const UndoCommand& /*next*/) { return false; }

std::vector<CCartItem*> UndoCommand::ChangedPages() const {
  if (!m_pPage) return {};
  return {m_pPage};
}

PhotoOrder PhotoOrderOf(const CCartItem& page) {
  PhotoOrder order;
  order.reserve(page.m_ImageObjList.size());
  for (const auto& obj : page.m_ImageObjList) order.push_back(obj.get());
  return order;
}

bool RestorePhotoOrder(CCartItem& page, const PhotoOrder& order) {
  auto& list = page.m_ImageObjList;
  for (const CImageObj* named : order)
    if (std::none_of(list.begin(), list.end(), [named](const auto& p) { return p.get() == named; })) return false;
  // A photo that order does not name ranks as order.size(), behind the named ones, and the stable
  // sort keeps such photos in their present sequence.
  auto rank = [&](const std::unique_ptr<CImageObj>& obj) {
    return std::find(order.begin(), order.end(), obj.get()) - order.begin();
  };
  std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
  return true;
}

}  // namespace ac
