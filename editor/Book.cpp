/*
 * Copies a chosen product into the service's parameters, each field overwritten except a zero page
 * maximum.
 */
#include "editor/Book.h"

namespace ac {

void PutProduct(ST_DEFAULT_PARAM& p, const BookProduct& b) {
  if (b.pageMax) p.m_dwPageMax = b.pageMax;
  p.m_dwBookType = b.bookType;
  p.m_dwCoverType = b.coverType;
  p.m_chCoverCode = b.mainCode;
  p.m_strCoverName = b.coverName;
  p.m_nColorID = b.colorId;
}

}  // namespace ac
