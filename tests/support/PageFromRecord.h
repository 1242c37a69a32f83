#pragma once
// A page filled straight from an album file's page record, every value as the
// record has it (pictures are not loaded): lets a test put a record through a
// page and back through the writer (CCartItem::GetSavePageData) without the
// editor's album reading.
#include "model/page/CartItem.h"
#include "model/page/ImageObj.h"
#include "model/page/QRCodeObj.h"
#include "model/page/TextObj.h"
#include "services/xml/AlbumData.h"

#include <QString>

#include <memory>
#include <tuple>

namespace ac::test {

// Where the pictures named in the record are.
struct PageFolders {
  QString strImages;       // the work folder's images folder (photos)
  QString strClipArt;      // clip art and stamps
  QString strBackgrounds;  // background pictures
};

inline void TextFromRecord(CTextObj& text, const ST_XML_TEXTDATA& r) {
  text.m_rtText = RECT{r.Left, r.Top, r.Left + int(r.Width), r.Top + int(r.Height)};
  text.m_strRTF = r.Text;
  text.m_fAngle = r.Angle;
  text.m_bShadow = r.Shadow;
  text.m_bExtend = r.Extend;
}

// Fills an empty page from the record; 1.
inline int SetPageData(CCartItem& page, const ST_XML_PAGEDATA& record, const PageFolders& folders) {
  page.m_PageType = record.PageType;
  for (const auto& r : record.QRCodeList)
    if (r) page.AddObject(QRCodeFromRecord(*r));
  for (const auto& r : record.ImageList) {
    if (!r) continue;
    auto photo = std::make_unique<CImageObj>();
    SetImageRecord(*photo, *r, folders.strImages);
    page.AddObject(std::move(photo));
  }
  for (const auto& r : record.ClipArtList) {
    if (!r) continue;
    auto clip = std::make_unique<CImageObj>();
    SetImageRecord(*clip, *r, folders.strClipArt);
    clip->m_dwImageType |= IMAGETYPE_CLIPART;
    page.AddObject(std::move(clip));
  }
  if (record.Title) TextFromRecord(page.m_Title, *record.Title);
  page.m_Title.m_fAngle = kTitleAngle;
  for (const auto& r : record.TextList) {
    if (!r) continue;
    auto text = std::make_unique<CTextObj>();
    TextFromRecord(*text, *r);
    page.AddObject(std::move(text));
  }
  for (auto [bg, block, type] : {std::tuple{&page.m_LeftBg, &record.LeftBg, IMAGETYPE_BG_LEFT},
                                 std::tuple{&page.m_RightBg, &record.RightBg, IMAGETYPE_BG_RIGHT}}) {
    SetImageRecord(*bg, block->Image, folders.strBackgrounds);
    bg->m_dwImageType = type;
    bg->m_crColor = block->Color;
    bg->m_dwDrawType = bg->m_strPath.isEmpty() ? DRAWTYPE_STRETCH : int(block->WrapMode);
  }
  return 1;
}

}  // namespace ac::test
