// The album data file writer. The album is written completely or not at all:
// an element that cannot be built fails the save, and the file on disk is
// then left as it was.
#include "services/xml/AlbumFile.h"
#include "services/xml/XML.h"
#include "services/xml/XmlValues.h"

#include "platform/Log.h"

#include <algorithm>
#include <new>

using namespace ac::xml;

// The readers and writers of the elements of a page.
static Node AddDefaultFontElement(Node parent, const QString& faceName, uint32_t size, uint32_t color);
static int SaveTemplatePages(Node parent, std::vector<ST_XML_PAGEDATA>* pages);
static Node AddPageElement(Node parent, int32_t pageType);
static int SavePageData(Node page, ST_XML_PAGEDATA* d);
static Node AddImageElement(const char* name, Node parent, ST_XML_IMAGEDATA* r);
static Node AddQRCodeElement(const char* name, Node parent, const ST_XML_QRCODEDATA* r);
static Node AddTitleElement(const ST_XML_TEXTDATA* r, const char* name, Node parent);
static Node AddTextDataElement(const ST_XML_TEXTDATA* r, Node parent, const char* name);
static Node AddBgImageElement(const char* name, Node parent, const ST_XML_BG_ITEM* r, int half);

namespace {

// The stored form of a picture's name: the path from its last separator on,
// written with a backslash (the whole name when it has no separator).
QString storedFileName(const QString& path) {
  // lastIndexOf gives -1 for a separator that is absent, so the larger result is the last
  // separator of either kind, and a negative one means there is none. With "C:/a\b.jpg" the slash
  // is at 2 and the backslash at 4, so the stored name is "\b.jpg". An empty path stays empty,
  // which the callers use to tell that there is no picture.
  const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
  if (cut < 0) return path;
  return u'\\' + path.mid(cut + 1);
}

// Removes an element that could not be completed, so no half element is saved.
CXML::Node dropped(CXML::Node parent, CXML::Node element) {
  // The parent must be the node the element was appended to, since remove_child only takes a
  // direct child. The empty node returned lets a caller undo and report failure in one return
  // statement.
  if (element) parent.remove_child(element);
  return {};
}

// Empty text counts as success and adds no text node, so false means only that pugixml could not
// store the text.
bool setText(CXML::Node element, const QString& text) {
  return text.isEmpty() || element.text().set(text.toUtf8().constData());
}

// The chain stops at the first attribute that fails and leaves the earlier ones on the element;
// AddImageElement then drops the whole element.
bool addMaskAndLine(CXML::Node e, const ST_XML_IMAGEDATA& r) {
  return SetAttributeUInt(e, "MaskIndex", r.MaskIndex) && SetAttributeText(e, "MaskType", r.MaskType) &&
         SetAttributeRect(e, "MaskRect", r.MaskRect) &&
         SetAttributeUInt(e, "MaskRotateType", r.MaskRotateType) &&
         SetAttributeInt(e, "lineStyle", r.lineStyle) && SetAttributeInt(e, "linePos", r.linePos) &&
         SetAttributeUInt(e, "lineColor", r.lineColor) && SetAttributeFloat(e, "lineDepth", r.lineDepth) &&
         SetAttributeFloat(e, "linePadding", r.linePadding);
}

}  // namespace

// Builds the whole tree in memory first and calls Save only when every step has succeeded, which
// is what keeps a failed build away from the file. Each helper returns an empty node or 0 on
// failure, and that result travels up to ok here. A null d or Pages returns 0 with no error
// report, while an empty page list is still saved.
int SaveTemplateData(CXML& xml, ST_XML_SAVEDATA* d) {
  if (!d || !d->Pages) return 0;
  bool ok = false;
  uint32_t code = ac::kXmlFail;
  try {
    ok = xml.AppendDeclaration();
    // From here each step runs only while ok holds, so the first failure skips the rest; the order
    // of the steps is the order of the elements in the file.
    Node root = ok ? xml.Document()->append_child("TemplateData") : Node();
    ok = ok && root;
    ok = ok && AddElementUInt("BookType", root, d->BookType);
    ok = ok && AddElementText("CoverID", root, d->CoverID);
    ok = ok && AddElementText("ThemeURL", root, d->ThemeURL);
    ok = ok && AddDefaultFontElement(root, d->FaceName, d->FontSize, d->FontColor);
    ok = ok && SaveTemplatePages(root, d->Pages);
  } catch (const std::bad_alloc&) {
    // ok may still be true from the last finished step when the exception arrives, so it must be
    // cleared or a partly built tree would be saved.
    ok = false;
    code = ac::kXmlOutOfMemory;
  }
  if (!ok) {
    CXML::ReportWriteError(code, QStringLiteral("the album could not be built"));
    return 0;
  }
  // Save reports success as 0, whereas this function returns 1 for success.
  return xml.Save() == 0 ? 1 : 0;
}

static Node AddDefaultFontElement(Node parent, const QString& faceName, uint32_t size, uint32_t color) {
  if (!parent) return {};
  Node e = parent.append_child("DefaultFont");
  if (!e) return {};
  if (!SetAttributeText(e, "FaceName", faceName) || !SetAttributeUInt(e, "FontSize", size) ||
      !SetAttributeUInt(e, "FontColor", color))
    return dropped(parent, e);
  return e;
}

static int SaveTemplatePages(Node parent, std::vector<ST_XML_PAGEDATA>* pages) {
  if (!parent || !pages) return 0;
  for (size_t i = 0; i < pages->size(); ++i) {
    const Node page = AddPageElement(parent, (*pages)[i].PageType);
    // A page that fails partway stays in the tree, but the 0 returned here keeps SaveTemplateData
    // from saving it.
    if (!page || !SavePageData(page, &(*pages)[i])) {
      AC_LOG("page %d could not be written", int(i));
      return 0;
    }
  }
  return 1;
}

static Node AddPageElement(Node parent, int32_t pageType) {
  if (!parent) return {};
  Node e = parent.append_child("Page");
  if (!e) return {};
  if (!SetAttributeInt(e, "PageType", pageType)) return dropped(parent, e);
  return e;
}

// Null list entries are skipped and are not errors; an entry that is present but cannot be written
// ends the page with 0.
static int SavePageData(Node page, ST_XML_PAGEDATA* d) {
  if (!page || !d) return 0;
  for (const auto& image : d->ImageList)
    if (image && !AddImageElement("Image", page, image.get())) return 0;
  for (const auto& clip : d->ClipArtList)
    if (clip && !AddImageElement("ClipArt", page, clip.get())) return 0;
  // A QR code without a URL and a title without text are left out, while an entry of TextList is
  // written even when its text is empty.
  for (const auto& qr : d->QRCodeList)
    if (qr && !qr->URL.isEmpty() && !AddQRCodeElement("QRCode", page, qr.get())) return 0;
  if (d->Title && !d->Title->Text.isEmpty() && !AddTitleElement(d->Title.get(), "Title", page)) return 0;
  for (const auto& text : d->TextList)
    if (text && !AddTextDataElement(text.get(), page, "Text")) return 0;
  // Both backgrounds use the same element name, so the last argument, stored as LeftImage, tells
  // them apart: 1 for left, 0 for right.
  if (!AddBgImageElement("BgImage", page, &d->LeftBg, 1)) return 0;
  if (!AddBgImageElement("BgImage", page, &d->RightBg, 0)) return 0;
  return 1;
}

// The record is not const because its RotateType is replaced below. The file name and the bits of
// ImageType decide which attributes are written.
static Node AddImageElement(const char* name, Node parent, ST_XML_IMAGEDATA* r) {
  if (!name || !*name || !parent || !r) return {};
  Node e = parent.append_child(name);
  if (!e) return {};
  bool ok = SetAttributeUInt(e, "ImageType", r->ImageType);
  if (r->ImageType != 0) ok = ok && SetAttributeUInt(e, "ClipType", r->ClipType);
  // Only odd types carry a source: type 1 writes FilePath, types such as 3 or 5 write FileURL, and
  // 0, 2 or 4 write neither.
  if (r->ImageType & 1) {
    ok = ok && (r->ImageType == 1 ? SetAttributeText(e, "FilePath", r->FilePath)
                                  : SetAttributeText(e, "FileURL", r->FileURL));
  }
  const QString fileName = storedFileName(r->FileName);
  ok = ok && SetAttributeText(e, "FileName", fileName);
  ok = ok && SetAttributeFloat(e, "Angle", r->Angle);
  const bool clipArt = (r->ImageType & 0x4) != 0;
  if (!fileName.isEmpty()) {
    ok = ok && SetAttributeRect(e, "ImageRect", r->ImageRect) && SetAttributeRect(e, "CropRect", r->CropRect);
    // The adjusted value goes back into the caller's record, so memory and file hold the same
    // rotation.
    r->RotateType = HeldRotateType(r->RotateType);
    ok = ok && SetAttributeUInt(e, "ImageRotateType", r->RotateType);
    if (!clipArt) {
      ok = ok && SetAttributeUInt(e, "Effect", r->Effect) && SetAttributeUInt(e, "Contrast", r->Contrast) &&
           SetAttributeUInt(e, "Transparancy", r->Transparancy) && SetAttributeUInt(e, "Brightness", r->Brightness) &&
           SetAttributeUInt(e, "Saturation", r->Saturation) && SetAttributeInt(e, "ColorTemp", r->ColorTemp) &&
           SetAttributeInt(e, "Straight", r->Straight) && addMaskAndLine(e, *r);
    }
  } else if (!clipArt) {
    // An image without a file name still keeps its mask and line settings, but no crop, rotation
    // or colour values.
    ok = ok && addMaskAndLine(e, *r);
  }
  ok = ok && SetAttributeRect(e, "LayoutRect", r->LayoutRect);
  // This tests for exactly 1, not the low bit, so types 3 and 5 get no FaceDetect child.
  if (ok && r->ImageType == 1) {
    Node face = e.append_child("FaceDetect");
    ok = face && SetAttributeUInt(face, "ShowAlarm", r->ShowAlarm) && SetAttributeText(face, "Error", r->Error) &&
         SetAttributeInt(face, "nAlarm", r->nAlarm) && SetAttributeInt(face, "nTotal", r->nTotal);
  }
  // Removing the element also removes a FaceDetect child already added to it.
  return ok ? e : dropped(parent, e);
}

static Node AddQRCodeElement(const char* name, Node parent, const ST_XML_QRCODEDATA* r) {
  if (!name || !*name || !parent || !r) return {};
  Node e = parent.append_child(name);
  if (!e) return {};
  if (!SetAttributeText(e, "URL", r->URL) || !SetAttributeRect(e, "LayoutRect", r->LayoutRect))
    return dropped(parent, e);
  return e;
}

static Node AddTitleElement(const ST_XML_TEXTDATA* r, const char* name, Node parent) {
  if (!name || !*name || !parent || !r) return {};
  Node e = parent.append_child(name);
  if (!e) return {};
  if (!SetAttributeInt(e, "Shadow", r->Shadow) || !setText(e, r->Text)) return dropped(parent, e);
  return e;
}

static Node AddTextDataElement(const ST_XML_TEXTDATA* r, Node parent, const char* name) {
  if (!name || !*name || !parent || !r) return {};
  Node e = parent.append_child(name);
  if (!e) return {};
  // Position and size are written before the text, and setText accepts empty text, so an empty
  // text box keeps its place on the page.
  const bool ok = SetAttributeFloat(e, "Angle", r->Angle) && SetAttributeInt(e, "Shadow", r->Shadow) &&
                  SetAttributeInt(e, "Extend", r->Extend) && SetAttributeInt(e, "Left", r->Left) &&
                  SetAttributeInt(e, "Top", r->Top) && SetAttributeInt(e, "Width", int32_t(r->Width)) &&
                  SetAttributeInt(e, "Height", int32_t(r->Height)) && setText(e, r->Text);
  return ok ? e : dropped(parent, e);
}

static Node AddBgImageElement(const char* name, Node parent, const ST_XML_BG_ITEM* r, int half) {
  if (!name || !*name || !parent || !r) return {};
  Node e = parent.append_child(name);
  if (!e) return {};
  bool ok = SetAttributeInt(e, "LeftImage", half) && SetAttributeUInt(e, "Color", r->Color);
  const QString fileName = storedFileName(r->Image.FileName);
  // Color is written for every background, but WrapMode only along with a picture name.
  if (ok && !fileName.isEmpty())
    ok = SetAttributeText(e, "FileName", fileName) && SetAttributeUInt(e, "WrapMode", r->WrapMode);
  return ok ? e : dropped(parent, e);
}
