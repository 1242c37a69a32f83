/*
 * Builds pages that can be drawn apart from the live editor. Both constructors first take over the
 * editor's settings and sizes, then run each page through CopyPageRecords with the snapshot itself
 * as owner. Pictures, backgrounds, texts and QR codes each have their own copying step.
 */
#include "editor/PageSnapshot.h"

#include "model/page/QRCodeObj.h"

namespace ac {

namespace {

std::unique_ptr<CImageObj> CopyPicture(const CImageObj& src) {
  auto copy = std::make_unique<CImageObj>();
  CObjControl::Copy(&src, copy.get(), true);
  copy->m_FaceInfo = src.m_FaceInfo;
  copy->SetState(src.State(), src.StateStamp());
  return copy;
}

// Fills dst in place, as a page holds its two backgrounds as members; draw type and colour are set
// on top of the shared object copy.
void CopyBackground(const CImageObj& src, CImageObj& dst) {
  CObjControl::Copy(&src, &dst, true);
  dst.m_dwDrawType = src.m_dwDrawType;
  dst.m_crColor = src.m_crColor;
  dst.SetState(src.State(), src.StateStamp());
}

}  // namespace

std::unique_ptr<CCartItem> CopyPageRecords(const CCartItem& page, IPageEditor* owner) {
  auto copy = std::make_unique<CCartItem>(owner);
  copy->m_PageType = page.m_PageType;
  copy->m_nSpineWidthOrg = page.m_nSpineWidthOrg;
  copy->m_nSpineWidthEdit = page.m_nSpineWidthEdit;
  copy->m_ptPaste = page.m_ptPaste;  // a converted page keeps its paste step
  copy->m_nPasteCopy = page.m_nPasteCopy;
  CTextObj::CopyFrom(&copy->m_Title, &page.m_Title);
  CopyBackground(page.m_LeftBg, copy->m_LeftBg);
  CopyBackground(page.m_RightBg, copy->m_RightBg);
  for (const auto& src : page.m_ImageObjList) copy->AddObject(CopyPicture(*src));
  for (const auto& src : page.m_ClipArtList) copy->AddObject(CopyPicture(*src));
  for (const auto& src : page.m_TextObjList) {
    auto text = std::make_unique<CTextObj>();
    CTextObj::CopyFrom(text.get(), src.get());
    copy->AddObject(std::move(text));
  }
  for (const auto& src : page.m_QRCodeList) {
    auto qr = std::make_unique<CQRCodeObj>();
    CObjControl::Copy(src.get(), qr.get(), true);
    qr->m_dwImageType = IMAGETYPE_QRCODE;
    // The code is made anew from its URL; an object with an empty URL is still added, without this
    // step.
    if (!qr->m_strURL.isEmpty()) qr->CreateQRCode();
    copy->AddObject(std::move(qr));
  }
  return copy;
}

PageSnapshot::PageSnapshot(const EditorState& editor)
    : m_Book(editor.GetBookSettings()),
      m_PageSize(editor.GetPageSize()),
      m_CoverSize(editor.GetCoverSize()),
      m_pCancel(std::make_shared<std::atomic<bool>>(false)) {
  m_Pages.reserve(editor.Pages().size());
  for (const auto& page : editor.Pages()) m_Pages.push_back(CopyPageRecords(*page, this));
}

// Copy i belongs to pages[i], which PageThumbnailer::Request relies on to pair keys with copies;
// no pointer may be null.
PageSnapshot::PageSnapshot(const EditorState& editor, const std::vector<const CCartItem*>& pages)
    : m_Book(editor.GetBookSettings()),
      m_PageSize(editor.GetPageSize()),
      m_CoverSize(editor.GetCoverSize()),
      m_pCancel(std::make_shared<std::atomic<bool>>(false)) {
  m_Pages.reserve(pages.size());
  for (const CCartItem* page : pages) m_Pages.push_back(CopyPageRecords(*page, this));
}

// m_Pages is declared first and would be destroyed last, so it is cleared here while the settings
// its pages reach through their owner still exist.
PageSnapshot::~PageSnapshot() { m_Pages.clear(); }

}  // namespace ac
