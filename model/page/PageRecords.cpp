// A page unit to and from the album file's page records.
#include "model/page/CartItem.h"

#include "platform/Log.h"
#include "services/xml/AlbumData.h"

#include <new>

namespace {

// The colour fields of an album file's picture record.
PhotoColour RecordColour(const ST_XML_IMAGEDATA& r) {
  // Filled by position, so the order has to stay that of PhotoColour's members.
  return PhotoColour{int(r.Effect),     int(r.Contrast),   int(r.Transparancy), int(r.Brightness),
                     int(r.Saturation), int(r.ColorTemp), int(r.Straight)};
}

// The inverse of RecordColour: both have to map the same seven fields, or a setting is lost
// between saving and loading.
void SetRecordColour(ST_XML_IMAGEDATA* r, const PhotoColour& c) {
  r->Effect = std::uint32_t(c.nEffect);
  r->Contrast = std::uint32_t(c.nContrast);
  r->Transparancy = std::uint32_t(c.nTransparancy);
  r->Brightness = std::uint32_t(c.nBrightness);
  r->Saturation = std::uint32_t(c.nSaturation);
  r->ColorTemp = c.nColorTemp;
  r->Straight = c.nStraight;
}

// The five fields the editor keeps of a picture.
void FillImageBasics(ST_XML_IMAGEDATA* r, const CImageObj& obj) {
  // FileName takes the path of the picture that is drawn; the user's source picture goes into
  // FilePath, which only FillImageRecord writes.
  r->ImageRect = obj.m_rtImage;
  r->LayoutRect = obj.m_rtLayout;
  r->CropRect = obj.m_rtCrop;
  r->FileName = obj.m_strPath;
  r->Angle = obj.m_fAngle;
}

// Every field the album file holds of a picture.
void FillImageRecord(ST_XML_IMAGEDATA* r, const CImageObj& obj) {
  // SetImageRecord reads these fields back, so a field added here needs its counterpart there.
  FillImageBasics(r, obj);
  r->ImageType = obj.m_dwImageType;
  r->ClipType = obj.m_dwClipType;
  r->FilePath = obj.m_strFilePath;
  r->FileURL = obj.m_strFileURL;
  r->RotateType = std::uint32_t(obj.m_nRotateType);
  SetRecordColour(r, obj.GetColour());
  r->MaskRotateType = std::uint32_t(obj.m_nMaskRotateType);
  r->MaskIndex = obj.m_dwMaskIndex;
  r->MaskType = obj.m_strMaskType;
  r->MaskRect = obj.m_rtMask;
  // The alarm value is written as it is, and loading turns an odd one into 4. A 1 is saved as 1
  // and comes back as 4; as 4 is even, later rounds leave it at 4.
  r->ShowAlarm = std::uint32_t(obj.m_FaceInfo.bAlarm);
  r->Error = obj.m_FaceInfo.strError;
  r->nAlarm = obj.m_FaceInfo.nAlarmFaces;
  r->nTotal = obj.m_FaceInfo.nFaces;
  r->lineStyle = obj.m_nLineStyle;
  r->linePos = obj.m_nLinePos;
  r->lineColor = obj.m_crLineColor;
  r->lineDepth = obj.m_fLineDepth;
  r->linePadding = obj.m_fLinePadding;
}

// An empty stored name is a valid result, a picture without a file, and gives an empty path. A
// name that ResolveAlbumFileName turns down is logged and gives no value.
std::optional<QString> PicturePath(const QString& folder, const QString& storedName) {
  if (storedName.isEmpty()) return QString();
  std::optional<QString> path = ResolveAlbumFileName(folder, storedName);
  if (!path) AC_LOG("refused file name: %s", storedName);
  return path;
}

}  // namespace

std::unique_ptr<CQRCodeObj> QRCodeFromRecord(const ST_XML_QRCODEDATA& r) {
  auto qr = std::make_unique<CQRCodeObj>();
  // The record holds a single rectangle, so the picture fills the frame exactly. With an empty URL
  // the object is still returned, but no code is created for it.
  qr->m_rtLayout = qr->m_rtImage = r.LayoutRect;
  qr->m_strURL = r.URL;
  if (!qr->m_strURL.isEmpty()) qr->CreateQRCode();
  return qr;
}

void SetImageRecord(CImageObj& obj, const ST_XML_IMAGEDATA& r, const QString& folder) {
  obj.m_dwImageType = r.ImageType;
  obj.m_dwClipType = r.ClipType;
  obj.m_rtImage = r.ImageRect;
  obj.m_rtLayout = r.LayoutRect;
  obj.m_rtCrop = r.CropRect;
  obj.m_strFilePath = r.FilePath;
  obj.m_strFileURL = r.FileURL;
  // A refused name ends as an empty path, just like a missing one, so the rest of the record is
  // still loaded.
  obj.m_strPath = PicturePath(folder, r.FileName).value_or(QString());
  obj.m_fAngle = r.Angle;
  obj.m_nRotateType = int(r.RotateType);
  obj.SetColour(RecordColour(r));
  obj.m_nMaskRotateType = int(r.MaskRotateType);
  obj.m_dwMaskIndex = r.MaskIndex;
  obj.m_strMaskType = r.MaskType;
  obj.m_rtMask = r.MaskRect;
  // A shown balloon comes back as restored from the file.
  obj.m_FaceInfo.bAlarm = (r.ShowAlarm & 1) ? 4 : int(r.ShowAlarm);
  obj.m_FaceInfo.strError = r.Error;
  obj.m_FaceInfo.nAlarmFaces = r.nAlarm;
  obj.m_FaceInfo.nFaces = r.nTotal;
  obj.m_nLineStyle = r.lineStyle;
  obj.m_nLinePos = r.linePos;
  obj.m_crLineColor = r.lineColor;
  obj.m_fLineDepth = r.lineDepth;
  obj.m_fLinePadding = r.linePadding;
  // This has to follow the path and the type, as it tests both. A photo (0x1) shares no bit with
  // the mask 0x11c and gets the empty brush when it has no file; clip art (0x4), backgrounds and
  // QR codes do not.
  if (obj.m_strPath.isEmpty() && !(obj.m_dwImageType & IMAGETYPE_NOT_PHOTO)) obj.CreateEmptyBrush();
}

namespace {


void FillTextRecord(ST_XML_TEXTDATA* r, const CTextObj& text) {
  r->Left = text.m_rtText.left;
  r->Top = text.m_rtText.top;
  r->Width = std::uint32_t(text.m_rtText.Width());
  r->Height = std::uint32_t(text.m_rtText.Height());
  r->Text = text.m_strRTF;
  r->Angle = text.m_fAngle;
  r->Shadow = text.m_bShadow;
  r->Extend = text.m_bExtend;
}

// The fill function decides how much of each picture is recorded. An empty list succeeds with 1; a
// null list, a null entry or a failed allocation gives 0, and records appended before the failure
// stay in the output. With null records the loop only checks the entries.
template <class Fill>
int FillImageList(const ImageObjList* list, ImageDataList* records, Fill fill) {
  if (!list) return 0;
  for (const auto& obj : *list) {
    if (!obj) return 0;
    if (!records) continue;
    auto r = std::unique_ptr<ST_XML_IMAGEDATA>(new (std::nothrow) ST_XML_IMAGEDATA);
    if (!r) return 0;
    fill(r.get(), *obj);
    records->push_back(std::move(r));
  }
  return 1;
}

// A record as freshly constructed: numbers zero, strings empty.
void ZeroImageRecord(ST_XML_IMAGEDATA* r) {
  *r = ST_XML_IMAGEDATA{};
  // Set explicitly, so that these fields are zero whatever defaults the record type gives them;
  // the percentages become 0 too, not the neutral 100.
  SetRecordColour(r, PhotoColour{0, 0, 0, 0, 0, 0, 0});
  r->lineColor = 0;
  r->lineDepth = r->linePadding = 0.0f;
}

}  // namespace

// Only the five basic fields are overwritten; the rest of the record stays as the caller passed
// it. A null argument changes nothing and still returns 1.
int GetBgData(ST_XML_IMAGEDATA* record, const CImageObj* bg) {
  if (!record || !bg) return 1;
  FillImageBasics(record, *bg);
  return 1;
}

int GetImageDataList(const ImageObjList* list, ImageDataList* records) {
  return FillImageList(list, records, [](ST_XML_IMAGEDATA* r, const CImageObj& obj) {
    // Zeroing has to come first, as it would wipe the basic fields.
    ZeroImageRecord(r);
    FillImageBasics(r, obj);
  });
}

int GetQRCodeDataList(const QRCodeObjList* list, QRCodeDataList* records) {
  if (!list) return 0;
  for (const auto& obj : *list) {
    if (!obj) return 0;
    if (!records) continue;
    auto r = std::unique_ptr<ST_XML_QRCODEDATA>(new (std::nothrow) ST_XML_QRCODEDATA);
    if (!r) return 0;
    // The type is written as a constant, whatever the object's own type bits are.
    r->ImageType = IMAGETYPE_QRCODE;
    r->LayoutRect = obj->m_rtLayout;
    r->URL = obj->m_strURL;
    records->push_back(std::move(r));
  }
  return 1;
}

int CCartItem::GetTextData(const CTextObj* text, ST_XML_TEXTDATA* record) {
  // An empty text gives 0 and leaves the record untouched; with a null record the call only tells
  // whether there is text.
  if (!text || text->m_strRTF.isEmpty()) return 0;
  if (record) FillTextRecord(record, *text);
  return 1;
}

int CCartItem::GetTextDataList(const TextObjList* list, TextDataList* records) {
  if (!list) return 0;
  for (const auto& text : *list) {
    if (!text) return 0;
    if (!records) continue;
    auto r = std::unique_ptr<ST_XML_TEXTDATA>(new (std::nothrow) ST_XML_TEXTDATA);
    if (!r) return 0;
    // The result is ignored on purpose of position: an empty text still appends an unfilled
    // record, so record and text indexes stay in step.
    GetTextData(text.get(), r.get());
    records->push_back(std::move(r));
  }
  return 1;
}

// The lists are appended to without being cleared, so the record should come with empty lists.
// Failures of the list calls are not reported; the result is 1 in every case.
int CCartItem::GetPageData(ST_XML_PAGEDATA* record, const CCartItem* page) {
  if (!record || !page) return 1;
  record->PageType = page->m_PageType;
  GetQRCodeDataList(&page->m_QRCodeList, &record->QRCodeList);
  GetImageDataList(&page->m_ImageObjList, &record->ImageList);
  GetImageDataList(&page->m_ClipArtList, &record->ClipArtList);
  // Dropped first, so that a reused record does not keep an old title when the page is no front
  // cover or its title is empty.
  record->Title.reset();
  if (page->m_PageType == PAGETYPE_FRONT_COVER && !page->m_Title.m_strRTF.isEmpty()) {
    record->Title = std::make_unique<ST_XML_TEXTDATA>();
    GetTextData(&page->m_Title, record->Title.get());
  }
  GetTextDataList(&page->m_TextObjList, &record->TextList);
  for (auto [bg, block] : {std::pair{&page->m_LeftBg, &record->LeftBg}, std::pair{&page->m_RightBg, &record->RightBg}}) {
    block->Color = bg->m_crColor;
    block->WrapMode = std::uint32_t(bg->m_dwDrawType);
    GetBgData(&block->Image, bg);
  }
  return 1;
}

// On 0 the record may be partly filled and should be discarded. Unlike GetPageData, it prepares
// the record first, writes the full picture fields and stores a title for any page type.
int CCartItem::GetSavePageData(ST_XML_PAGEDATA* record) const {
  if (!record) return 0;
  InitPageData(record);
  record->PageType = m_PageType;
  if (!GetQRCodeDataList(&m_QRCodeList, &record->QRCodeList)) return 0;
  if (!FillImageList(&m_ImageObjList, &record->ImageList, FillImageRecord)) return 0;
  if (!FillImageList(&m_ClipArtList, &record->ClipArtList, FillImageRecord)) return 0;
  if (!m_Title.m_strRTF.isEmpty()) {
    record->Title = std::make_unique<ST_XML_TEXTDATA>();
    GetTextData(&m_Title, record->Title.get());
  }
  for (const auto& text : m_TextObjList) {
    auto r = std::make_unique<ST_XML_TEXTDATA>();
    // Called directly because GetTextData would skip an empty text and lose its rectangle and
    // angle.
    FillTextRecord(r.get(), *text);  // an empty text is kept too
    record->TextList.push_back(std::move(r));
  }
  for (auto [bg, block] : {std::pair{&m_LeftBg, &record->LeftBg}, std::pair{&m_RightBg, &record->RightBg}}) {
    block->Color = bg->m_crColor;
    block->WrapMode = std::uint32_t(bg->m_dwDrawType);
    FillImageRecord(&block->Image, *bg);
  }
  return 1;
}
