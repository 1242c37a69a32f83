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
  if (!qr->CreateQRCode() || !qr->m_pbmAdjust) {
    AC_LOG("CreateQRCode failed : %s", text);
    ShowMessage(LoadFormatString(kQrRefused), MB_OK | MB_TOPMOST);
    return nullptr;
  }
  return qr;
}

}  // namespace

CQRCodeObj* QrEditing::AddQRCode(const QString& text) {
  CCartItem* page = m_Editor.EditCartItem();
  if (!page || text.isEmpty()) {
    AC_LOG("Invalide Parameter");
    AC_LOG("strURL : %s / m_pEditCartItem : 0x%08x", text, unsigned(reinterpret_cast<std::uintptr_t>(page)));
    return nullptr;
  }
  auto qr = MakeCode(text);
  if (!qr) return nullptr;

  QrPlacement& st = m_Placement;
  // Page pixels at zoom 1: margins taken at the screen's zoom would put codes
  // into the bleed band whenever the page is shown reduced.
  const float z = 1.0f;
  const CCartItem* marginPage = st.lastPage && m_Editor.IndexOf(st.lastPage) >= 0 ? st.lastPage : page;
  RECT bleed;
  GetBleedRect(m_Editor.BookType(), marginPage->m_PageType, m_Editor.CoverType(), z, &bleed);
  const int a = int(double(z) * kInset);
  const int W = m_Editor.Frame().Width(), H = m_Editor.Frame().Height();
  const int startX = bleed.left + a + (page->m_PageType == PAGETYPE_INSIDE_FRONT ? W / 2 : 0);
  if (st.lastPage != page || (st.x == 0 && st.y == 0)) {
    st.y = bleed.top + a;
    st.x = startX;
  }
  if (st.x + W / 10 > W - bleed.left - a) st.x = startX;
  if (st.y + H / 5 > H - bleed.top - a) st.y = bleed.top + a;
  int x = st.x, y = st.y;
  st.x += kQrStep;
  st.y += kQrStep;
  // A code never covers a text: from its cascade place it goes to the first
  // spot clear of the page's texts, else to the first one from the margins.
  const int w = int(qr->m_nImageWidth), h = int(qr->m_nImageHeight);
  const std::vector<RECT> texts = PageTextAndCodeBoxes(*page, nullptr, false);
  const RECT safe{startX, bleed.top + a, W - bleed.right - a, H - bleed.bottom - a};
  const bool coversText = !FreeSpot(RECT{x, y, x + w, y + h}, w, h, texts);
  std::optional<RECT> spot;
  if (coversText) spot = FreeSpot(RECT{x, y, safe.right, safe.bottom}, w, h, texts);
  if (coversText && !spot) spot = FreeSpot(safe, w, h, texts);
  if (spot) {
    x = spot->left;
    y = spot->top;
  }

  qr->m_rtLayout = qr->m_rtImage = RECT{x, y, x + w, y + h};
  auto* added = static_cast<CQRCodeObj*>(page->AddObject(std::move(qr)));
  st.lastPage = page;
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
  auto qr = MakeCode(text);
  if (!qr) return nullptr;
  // The new code keeps the old one's place and turn; its size is its own.
  CObjControl::Copy(old, qr.get(), false);
  qr->m_strURL = text;
  const RECT at = old->m_rtLayout;
  qr->m_rtLayout = qr->m_rtImage =
      RECT{at.left, at.top, at.left + int(qr->m_nImageWidth), at.top + int(qr->m_nImageHeight)};

  std::unique_ptr<CObjControl> taken;
  const int position = page->PositionOf(old);
  if (!page->RemoveObject(old, &taken) || !taken) return nullptr;
  bool first = true;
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
  if (!(selected->m_dwImageType & IMAGETYPE_QRCODE)) {
    AC_LOG("[Invalidate Parameter] m_dwImageType : %d", int(selected->m_dwImageType));
    return false;
  }
  std::unique_ptr<CObjControl> taken;
  const int position = page->PositionOf(selected);
  if (!page->RemoveObject(selected, &taken) || !taken) return false;
  bool first = true;
  RecordRemoved(m_Editor, CommandId::DeleteQrCode, page, std::move(taken), position, &first);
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
  for (QChar c : t)
    if (c.unicode() > 0x7E || c.unicode() < 0x21) return refuse(425);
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
