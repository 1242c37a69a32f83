/*
 * Adds, replaces and deletes QR codes on the page being edited, and judges a typed address. An
 * edit changes the page, hands the change to RecordAdded or RecordRemoved, then sets the modify
 * flag and has the canvas drawn again. Ownership moves along: a new code passes from its
 * unique_ptr to the page, a removed one from the page to the recording. Added codes step down and
 * to the right, with the next place kept in QrPlacement between calls. QrCheckAddress stands
 * apart: AddQRCode and ModifyQRCode take any text that is not empty.
 */
#include "editor/QrObjects.h"

#include "editor/FreeSpot.h"
#include "editor/Recording.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/catalog/BookGeometry.h"
#include "services/core/StringTable.h"

namespace ac {

namespace {

constexpr double kInset = 47.74409448818898;
constexpr int kQrStep = 20;
constexpr int kQrRefused = 9361;

// The code of the text, or null (logged and told) when none can be made.
std::unique_ptr<CQRCodeObj> MakeCode(const QString& text) {
  auto qr = std::make_unique<CQRCodeObj>();
  qr->m_dwImageType = IMAGETYPE_QRCODE;
  qr->m_strURL = text;
  // CreateQRCode takes no arguments, so the type and text must be set on the object first. Success
  // without a picture in m_pbmAdjust counts as failure too.
  if (!qr->CreateQRCode() || !qr->m_pbmAdjust) {
    AC_LOG("CreateQRCode failed : %s", text);
    ShowMessage(LoadFormatString(kQrRefused), MB_OK | MB_TOPMOST);
    return nullptr;
  }
  return qr;
}

// The area a page's codes are added in (page pixels at zoom 1: margins
// taken at the screen's zoom would put codes into the bleed band whenever
// the page is shown reduced): its safe area, whose top-left corner is the
// first code's place; margins of the page kind marginKind.
struct QrArea {
  // Holds four margin widths, not a rectangle on the page: right and bottom are measured inward
  // from the page's edges.
  RECT bleed;
  int inset;
  // A true rectangle in page coordinates, unlike bleed.
  RECT safe;
};
QrArea QrAreaOf(int bookType, int coverType, int marginKind, int pageKind, int W, int H) {
  QrArea q{};
  GetBleedRect(bookType, marginKind, coverType, 1.0f, &q.bleed);
  q.inset = int(kInset);
  // On an inside front page codes start in the right half. With W 1000, side margins of 20 and the
  // inset cut to 47, startX is 67 on other pages and 567 here, and the safe area ends at 933.
  const int startX = q.bleed.left + q.inset + (pageKind == PAGETYPE_INSIDE_FRONT ? W / 2 : 0);
  q.safe = RECT{startX, q.bleed.top + q.inset, W - q.bleed.right - q.inset, H - q.bleed.bottom - q.inset};
  return q;
}

// A code of w x h at its cascade place (x, y) on the page: it never covers
// a text, so from there it goes to the first spot clear of the page's texts,
// else to the first one of the safe area.
RECT QrSpot(const CCartItem& page, int x, int y, int w, int h, const RECT& safe) {
  const std::vector<RECT> texts = PageTextAndCodeBoxes(page, nullptr, false);
  // The area searched is exactly the code's own size, so only one position is possible and the
  // answer says whether that place is free.
  const bool coversText = !FreeSpot(RECT{x, y, x + w, y + h}, w, h, texts);
  std::optional<RECT> spot;
  if (coversText) spot = FreeSpot(RECT{x, y, safe.right, safe.bottom}, w, h, texts);
  if (coversText && !spot) spot = FreeSpot(safe, w, h, texts);
  // When neither search finds a spot, the code stays at its cascade place.
  if (spot) {
    x = spot->left;
    y = spot->top;
  }
  return RECT{x, y, x + w, y + h};
}

}  // namespace

RECT CascadeQrPlace(QrPlacement& st, const CCartItem& page, int marginKind, int bookType, int coverType, int W, int H,
                    int w, int h) {
  const QrArea q = QrAreaOf(bookType, coverType, marginKind, page.m_PageType, W, H);
  // The cascade starts over at the safe corner on another page or when the placement is still at
  // 0, 0. Pages are told apart by address; lastPage is not read through here.
  if (st.lastPage != &page || (st.x == 0 && st.y == 0)) {
    st.y = q.safe.top;
    st.x = q.safe.left;
  }
  // Each direction starts over by itself, x with under a tenth of the width left and y with under
  // a fifth of the height. With W 1000, left margin 20 and inset 47, x runs 67, 87 and so on to
  // 827; at 847, 847 + 100 passes 933 and x returns to 67.
  if (st.x + W / 10 > W - q.bleed.left - q.inset) st.x = q.safe.left;
  if (st.y + H / 5 > H - q.bleed.top - q.inset) st.y = q.safe.top;
  const RECT placed = QrSpot(page, st.x, st.y, w, h, q.safe);
  // Steps on from the cascade place, not from where QrSpot put the code, so dodging a text does
  // not bend the row.
  st.x += kQrStep;
  st.y += kQrStep;
  st.lastPage = &page;
  return placed;
}

CQRCodeObj* QrEditing::AddQRCode(const QString& text) {
  CCartItem* page = m_Editor.EditCartItem();
  if (!page || text.isEmpty()) {
    AC_LOG("Invalide Parameter");
    AC_LOG("strURL : %s / m_pEditCartItem : 0x%08x", text, unsigned(reinterpret_cast<std::uintptr_t>(page)));
    return nullptr;
  }
  auto qr = MakeCode(text);
  if (!qr) return nullptr;

  // Margins follow the kind of the page last placed on. IndexOf must come before m_PageType is
  // read, because that page may have left the album and its pointer be stale. This must also
  // precede CascadeQrPlace, which overwrites lastPage.
  const CCartItem* marginPage =
      m_Placement.lastPage && m_Editor.IndexOf(m_Placement.lastPage) >= 0 ? m_Placement.lastPage : page;
  const RECT placed = CascadeQrPlace(m_Placement, *page, marginPage->m_PageType, m_Editor.BookType(),
                                     m_Editor.CoverType(), m_Editor.Frame().Width(), m_Editor.Frame().Height(),
                                     int(qr->m_nImageWidth), int(qr->m_nImageHeight));
  qr->m_rtLayout = qr->m_rtImage = placed;
  auto* added = static_cast<CQRCodeObj*>(page->AddObject(std::move(qr)));
  if (!added) return nullptr;
  bool first = true;
  RecordAdded(m_Editor, CommandId::AddQrCode, page, added, &first);
  m_Editor.SetModifyFlag(1);
  m_Editor.Host()->Invalidate();
  return added;
}

CQRCodeObj* QrEditing::ModifyQRCode(const QString& text) {
  if (text.isEmpty()) {
    AC_LOG("strURL : %s", text);
    return nullptr;
  }
  CCartItem* page = m_Editor.EditCartItem();
  CImageObj* selected = m_Editor.EditLayout();
  if (!page || !selected || selected->m_dwImageType != IMAGETYPE_QRCODE) return nullptr;
  auto* old = dynamic_cast<CQRCodeObj*>(selected);
  if (!old) return nullptr;
  if (old->m_strURL == text) return old;
  // Made before the old code is touched, so a refused text leaves the page as it was.
  auto qr = MakeCode(text);
  if (!qr) return nullptr;
  // The new code keeps the old one's place and turn; its size is its own.
  CObjControl::Copy(old, qr.get(), false);
  // Set again after Copy, so the new code holds its own text whatever was copied from the old one.
  qr->m_strURL = text;
  const RECT at = old->m_rtLayout;
  qr->m_rtLayout = qr->m_rtImage =
      RECT{at.left, at.top, at.left + int(qr->m_nImageWidth), at.top + int(qr->m_nImageHeight)};

  std::unique_ptr<CObjControl> taken;
  // Read before the removal, while the old code still has a position; the new one goes in there
  // and keeps its place in the order of the page's objects.
  const int position = page->PositionOf(old);
  if (!page->RemoveObject(old, &taken) || !taken) return nullptr;
  bool first = true;
  // From here the recording owns the old code, so old must not be used again. The same first flag
  // goes to both recordings of this edit.
  RecordRemoved(m_Editor, CommandId::DeleteQrCode, page, std::move(taken), position, &first);
  auto* added = static_cast<CQRCodeObj*>(page->AddObjectAt(std::move(qr), position));
  if (added) RecordAdded(m_Editor, CommandId::AddQrCode, page, added, &first);
  m_Editor.SetEditLayout(added);
  m_Editor.SetModifyFlag(1);
  m_Editor.Host()->Invalidate();
  return added;
}

bool QrEditing::DeleteQRCode() {
  CCartItem* page = m_Editor.EditCartItem();
  CImageObj* selected = m_Editor.EditLayout();
  if (!page || !selected) {
    AC_LOG("[Invalidate Parameter] m_pEditCartItem : 0x%08x / m_pEditLayout : 0x%08x",
           unsigned(reinterpret_cast<std::uintptr_t>(page)), unsigned(reinterpret_cast<std::uintptr_t>(selected)));
    return false;
  }
  // Tests the bit, where ModifyQRCode wants the type to be exactly IMAGETYPE_QRCODE.
  if (!(selected->m_dwImageType & IMAGETYPE_QRCODE)) {
    AC_LOG("[Invalidate Parameter] m_dwImageType : %d", int(selected->m_dwImageType));
    return false;
  }
  std::unique_ptr<CObjControl> taken;
  const int position = page->PositionOf(selected);
  if (!page->RemoveObject(selected, &taken) || !taken) return false;
  bool first = true;
  RecordRemoved(m_Editor, CommandId::DeleteQrCode, page, std::move(taken), position, &first);
  // The selected object has left the page, so the selection must not go on pointing to it.
  m_Editor.SetEditLayout(nullptr);
  m_Editor.SetModifyFlag(1);
  m_Editor.Host()->Invalidate();
  return true;
}

std::optional<QUrl> QrCheckAddress(const QString& text, int* refused) {
  auto refuse = [&](int n) -> std::optional<QUrl> {
    if (refused) *refused = n;
    return std::nullopt;
  };
  if (refused) *refused = 0;
  const QString t = text.trimmed();
  // Only printable ASCII without the space passes, so a space inside the address or a Japanese
  // letter is refused; spaces at the ends were trimmed before.
  for (QChar c : t)
    if (c.unicode() > 0x7E || c.unicode() < 0x21) return refuse(425);
  // Tested ahead of the general scheme check, which would refuse ftp as well but with 9362.
  if (t.startsWith(QStringLiteral("ftp://"), Qt::CaseInsensitive)) return refuse(427);
  QString full = t;
  if (!full.contains(QStringLiteral("://"))) full.prepend(QStringLiteral("http://"));
  const QUrl url(full, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) || url.host().isEmpty())
    return refuse(9362);
  return url;
}

}  // namespace ac
