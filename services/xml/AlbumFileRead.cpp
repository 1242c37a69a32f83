// The album data file reader.
#include "services/xml/AlbumFile.h"
#include "services/xml/XML.h"
#include "services/xml/XmlValues.h"

#include "platform/Log.h"
#include "services/core/StringTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>

using namespace ac::xml;

namespace {

// The correction sliders go from -100 to 100; the picture code divides by
// values derived from these two, so a stored value outside is brought back in.
constexpr int32_t kCorrectionLimit = 100;

int32_t clampCorrection(int32_t v) { return std::clamp(v, -kCorrectionLimit, kCorrectionLimit); }

// The rotate-flip types as matrices acting on (x, y): a quarter turn r times,
// then a mirror image of x when the type is 4 or above.
struct Turn {
  int a, b, c, d;  // x' = a x + b y, y' = c x + d y
};

Turn turnOf(uint32_t type) {
  Turn t{1, 0, 0, 1};
  for (uint32_t r = 0; r < (type & 3); ++r) t = {-t.c, -t.d, t.a, t.b};  // (x, y) -> (-y, x)
  if (type >= 4) t = {-t.a, -t.b, t.c, t.d};
  return t;
}

// The rotate-flip type of a picture of type current after the step is
// applied to it (current first, then step); types outside 0..7 leave current
// as it is. The page model has the same composition; this library cannot use it.
uint32_t composeRotateFlip(uint32_t step, uint32_t current) {
  if (step > 7 || current > 7) return current;
  const Turn s = turnOf(step), c = turnOf(current);
  const Turn m{s.a * c.a + s.b * c.c, s.a * c.b + s.b * c.d, s.c * c.a + s.d * c.c, s.c * c.b + s.d * c.d};
  for (uint32_t type = 0; type < 8; ++type) {
    const Turn t = turnOf(type);
    if (t.a == m.a && t.b == m.b && t.c == m.c && t.d == m.d) return type;
  }
  return 0;
}

uint32_t roundSize(double v) { return uint32_t(ac::XmlRoundCoord(std::max(0.0, v))); }

void logUnder(const char* function, const char* text) {
  if (CLog* log = GetLog()) log->Log(LogSourceName(__FILE__), __LINE__, function, QString::fromLatin1(text));
}

// The rotate type of a picture record held to 0..7 as the writer holds it
// (HeldRotateType); a value outside is logged and read as no turn.
void holdRotateType(ST_XML_IMAGEDATA* r) {
  const uint32_t held = HeldRotateType(r->RotateType);
  if (held != r->RotateType)
    AC_LOG("rotate type %u of %s out of 0-7 : read as %u", r->RotateType, r->FileName, held);
  r->RotateType = held;
}

// The attributes of an Image or ClipArt element, in the order the writer
// writes them (of RotateType and ImageRotateType older files hold the first,
// of FilePath and FileURL a file holds one).
enum ImageAttribute {
  kImageType, kClipType, kFilePath, kFileURL, kFileName, kAngle, kImageRect, kCropRect, kRotateType,
  kImageRotateType, kEffect, kContrast, kTransparancy, kBrightness, kSaturation, kColorTemp, kStraight,
  kMaskIndex, kMaskType, kMaskRect, kMaskRotateType, klineStyle, klinePos, klineColor, klineDepth,
  klinePadding, kLayoutRect, kImageAttributeCount
};
const ac::XmlAttributeSet kImageAttributes{
    "ImageType", "ClipType", "FilePath", "FileURL", "FileName", "Angle", "ImageRect", "CropRect", "RotateType",
    "ImageRotateType", "Effect", "Contrast", "Transparancy", "Brightness", "Saturation", "ColorTemp", "Straight",
    "MaskIndex", "MaskType", "MaskRect", "MaskRotateType", "lineStyle", "linePos", "lineColor", "lineDepth",
    "linePadding", "LayoutRect"};

enum TextAttribute { kTextAngle, kShadow, kExtend, kLeft, kTop, kWidth, kHeight, kTextFileName, kTextAttributeCount };
const ac::XmlAttributeSet kTextAttributes{"Angle", "Shadow", "Extend", "Left", "Top", "Width", "Height", "FileName"};

enum PageAttribute { kPageType, kCoverPage, kPageAttributeCount };
const ac::XmlAttributeSet kPageAttributes{"PageType", "CoverPage"};
enum FaceAttribute { kShowAlarm, kError, knAlarm, knTotal, kFaceAttributeCount };
const ac::XmlAttributeSet kFaceAttributes{"ShowAlarm", "Error", "nAlarm", "nTotal"};
enum QRCodeAttribute { kURL, kQRLayoutRect, kQRCodeAttributeCount };
const ac::XmlAttributeSet kQRCodeAttributes{"URL", "LayoutRect"};
enum BgAttribute { kLeftImage, kColor, kBgFileName, kWrapMode, kBgAttributeCount };
const ac::XmlAttributeSet kBgAttributes{"LeftImage", "Color", "FileName", "WrapMode"};

bool sameName(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// Whether n is an element named name. The name is looked at first: most
// nodes differ by it, and a processing instruction may bear the same name.
bool isElementNamed(CXML::Node n, const char* name) {
  return sameName(n.name(), name) && n.type() == pugi::node_element;
}

// The first of n and its following siblings named name.
CXML::Node nextNamed(CXML::Node n, const char* name) {
  for (; n; n = n.next_sibling())
    if (isElementNamed(n, name)) return n;
  return {};
}

// The outline attributes of an Image.
void readLine(const char* const* a, ST_XML_IMAGEDATA* r) {
  uint32_t value = 0;
  if (ReadAttributeUInt(a[klineStyle], &value)) r->lineStyle = int32_t(value);
  if (ReadAttributeUInt(a[klinePos], &value)) r->linePos = int32_t(value);
  ReadAttributeUInt(a[klineColor], &r->lineColor);
  ReadAttributeFloat(a[klineDepth], &r->lineDepth);
  ReadAttributeFloat(a[klinePadding], &r->linePadding);
}

// The short texts that repeat from element to element (a mask type, a face
// check's result): a text equal to the last one read shares its string.
class RepeatedText {
public:
  int Read(const char* text, QString* target) {
    if (text && m_text && sameName(text, m_text)) {
      *target = m_value;
      return 1;
    }
    const int read = ReadAttributeData(text, target);
    if (read) {
      m_text = text;
      m_value = *target;
    }
    return read;
  }

private:
  const char* m_text = nullptr;  // in the document, which outlives the reader
  QString m_value;
};

// Calls f for every Page element in document order until f returns false.
// The library walks the tree; only the nodes come out here.
template <typename F>
void forEachPage(pugi::xml_document& doc, F f) {
  struct Walker : pugi::xml_tree_walker {
    explicit Walker(F& f) : f(f) {}
    bool for_each(pugi::xml_node& n) override { return !isElementNamed(n, "Page") || f(n); }
    F& f;
  } walker(f);
  doc.traverse(walker);
}

// A fresh record with its members' defaults. The records give every member
// a default, so default-initialization is enough: make_unique would clear
// the whole record first and then set the defaults over it.
template <class Record>
std::unique_ptr<Record> newRecord() {
  return std::unique_ptr<Record>(new Record);
}

// ---- One element of each kind ---------------------------------------------
// Each reader fills a fresh record from one element and says whether it could;
// the page readers below decide what a failure means for the page.

// An Image element (a photo or a photo frame) whose attributes a holds (from
// kImageAttributes): null, or the reason it cannot be read.
const char* readImage(Node e, const char* const* a, ST_XML_IMAGEDATA* r, int templateMode, float zoom,
                      RepeatedText& maskTypes, RepeatedText& errors) {
  static_assert(kImageAttributeCount == 27);
  if (!ReadAttributeUInt(a[kImageType], &r->ImageType)) return "GetImageType Error";
  ReadAttributeUInt(a[kClipType], &r->ClipType);
  if (templateMode == 1) {
    r->FilePath.clear();
    r->FileName.clear();
    r->RotateType = 0;
  } else {
    ReadAttributeData(a[kFilePath], &r->FilePath);
    ReadAttributeData(a[kFileURL], &r->FileURL);
    if (!ReadAttributeData(a[kFileName], &r->FileName)) return "GetFileName Error";
  }
  if (!ReadAttributeRect(a[kLayoutRect], &r->LayoutRect, zoom)) return "GetLayoutRect Error";

  if (!r->FileName.isEmpty()) {
    if (!ReadAttributeRect(a[kImageRect], &r->ImageRect, zoom)) return "GetImageRect Error";
    ReadAttributeCropRect(a[kCropRect], &r->CropRect, 1.0f);
    if (ReadAttributeUInt(a[kRotateType], &r->RotateType)) {
      holdRotateType(r);
      r->MaskRotateType = r->RotateType;
    } else if (!ReadAttributeUInt(a[kImageRotateType], &r->RotateType)) {
      r->RotateType = 0;
    }
    holdRotateType(r);
    ReadAttributeUInt(a[kEffect], &r->Effect);
    ReadAttributeUInt(a[kContrast], &r->Contrast);
    ReadAttributeUInt(a[kBrightness], &r->Brightness);
    ReadAttributeUInt(a[kSaturation], &r->Saturation);
    ReadAttributeInt(a[kColorTemp], &r->ColorTemp);
    ReadAttributeInt(a[kStraight], &r->Straight);
    r->ColorTemp = clampCorrection(r->ColorTemp);
    r->Straight = clampCorrection(r->Straight);
    ReadAttributeUInt(a[kTransparancy], &r->Transparancy);
    ReadAttributeUInt(a[kMaskIndex], &r->MaskIndex);
    maskTypes.Read(a[kMaskType], &r->MaskType);
    ReadAttributeRect(a[kMaskRect], &r->MaskRect, 1.0f);
    uint32_t mask = 0;
    if (ReadAttributeUInt(a[kMaskRotateType], &mask)) {
      const uint32_t held = r->MaskRotateType;
      r->MaskRotateType = mask < 4 ? composeRotateFlip(mask, held) : composeRotateFlip(held, mask);
    }
    readLine(a, r);
  } else {
    ReadAttributeUInt(a[kEffect], &r->Effect);
    ReadAttributeUInt(a[kTransparancy], &r->Transparancy);
    ReadAttributeUInt(a[kMaskIndex], &r->MaskIndex);
    maskTypes.Read(a[kMaskType], &r->MaskType);
    ReadAttributeRect(a[kMaskRect], &r->MaskRect, 1.0f);
    ReadAttributeUInt(a[kMaskRotateType], &r->MaskRotateType);
    readLine(a, r);
  }

  if (!ReadAttributeFloat(a[kAngle], &r->Angle)) return "GetAngle Error";
  if (r->ImageType == 1 && templateMode == 0) {
    if (const Node face = nextNamed(e.first_child(), "FaceDetect")) {
      const char* fa[kFaceAttributeCount];
      kFaceAttributes.Collect(face, fa);
      ReadAttributeUInt(fa[kShowAlarm], &r->ShowAlarm);
      errors.Read(fa[kError], &r->Error);
      ReadAttributeInt(fa[knAlarm], &r->nAlarm);
      ReadAttributeInt(fa[knTotal], &r->nTotal);
    }
  }
  return nullptr;
}

// The same, the Image's attributes collected here.
const char* readImage(Node e, ST_XML_IMAGEDATA* r, int templateMode, float zoom, RepeatedText& maskTypes,
                      RepeatedText& errors) {
  const char* a[kImageAttributeCount];
  kImageAttributes.Collect(e, a);
  return readImage(e, a, r, templateMode, zoom, maskTypes, errors);
}

// A ClipArt element (clip art or a stamp) whose attributes a holds (from
// kImageAttributes): null, or the reason it cannot be read.
const char* readClipArt(const char* const* a, ST_XML_IMAGEDATA* r, float zoom) {
  if (!ReadAttributeUInt(a[kImageType], &r->ImageType)) return "GetImageType Error";
  ReadAttributeUInt(a[kClipType], &r->ClipType);
  if (!ReadAttributeData(a[kFileName], &r->FileName)) return "GetFileName Error";
  if (!r->FileName.isEmpty()) r->FileName = NormalizeClipArtFileName(std::move(r->FileName));
  if (!ReadAttributeRect(a[kLayoutRect], &r->LayoutRect, zoom)) return "GetLayoutRect Error";
  if (!r->FileName.isEmpty()) {
    if (!ReadAttributeRect(a[kImageRect], &r->ImageRect, zoom)) return "GetImageRect Error";
    if (!ReadAttributeUInt(a[kRotateType], &r->RotateType) && !ReadAttributeUInt(a[kImageRotateType], &r->RotateType))
      r->RotateType = 0;
    holdRotateType(r);
  }
  if (!ReadAttributeFloat(a[kAngle], &r->Angle)) return "GetAngle Error";
  return nullptr;
}

// The same, the ClipArt's attributes collected here.
const char* readClipArt(Node e, ST_XML_IMAGEDATA* r, float zoom) {
  const char* a[kImageAttributeCount];
  kImageAttributes.Collect(e, a);
  return readClipArt(a, r, zoom);
}

// A QRCode element: null, or the reason it cannot be read.
const char* readQRCode(Node e, ST_XML_QRCODEDATA* r, float zoom) {
  const char* a[kQRCodeAttributeCount];
  kQRCodeAttributes.Collect(e, a);
  if (!ReadAttributeData(a[kURL], &r->URL)) return "GetFileName Error";
  if (!ReadAttributeRect(a[kQRLayoutRect], &r->LayoutRect, zoom)) return "GetLayoutRect Error";
  return nullptr;
}

enum class TextRead { kRead, kNoText, kFailed };

// A Text element. One with neither text nor a file name is left out of the page.
TextRead readText(Node e, ST_XML_TEXTDATA* r, float zoom) {
  const char* a[kTextAttributeCount];
  kTextAttributes.Collect(e, a);
  r->Text = NodeText(e);
  if (r->Text.isEmpty()) {
    ReadAttributeData(a[kTextFileName], &r->FileName);
    if (r->FileName.isEmpty()) return TextRead::kNoText;
  }
  if (!ReadAttributeInt(a[kLeft], &r->Left) || !ReadAttributeInt(a[kTop], &r->Top) ||
      !ReadAttributeUInt(a[kWidth], &r->Width) || !ReadAttributeUInt(a[kHeight], &r->Height))
    return TextRead::kFailed;
  if (zoom != 0.0f) {
    r->Left = ac::XmlRoundCoord(r->Left / double(zoom));
    r->Top = ac::XmlRoundCoord(r->Top / double(zoom));
    r->Width = roundSize(r->Width / double(zoom));
    r->Height = roundSize(r->Height / double(zoom));
  }
  ReadAttributeFloat(a[kTextAngle], &r->Angle);
  ReadAttributeInt(a[kShadow], &r->Shadow);
  ReadAttributeInt(a[kExtend], &r->Extend);
  return TextRead::kRead;
}

// The half a BgImage element stands for (LeftImage: 1 left, 0 right); false
// when it names none.
bool readBgHalf(const char* const* a, int32_t* half) { return ReadAttributeInt(a[kLeftImage], half); }

// A BgImage element into the background of its half; false without a Color.
bool readBgImage(const char* const* a, ST_XML_BG_ITEM* block) {
  block->Image.RotateType = 0;
  if (!ReadAttributeUInt(a[kColor], &block->Color)) return false;
  ReadAttributeData(a[kBgFileName], &block->Image.FileName);
  block->WrapMode = 4;
  ReadAttributeUInt(a[kWrapMode], &block->WrapMode);
  return true;
}

// ---- The elements of one kind ------------------------------------------------

// The elements named name below page, read into list in document order until
// one cannot be read: its reason is logged under function and the result is 0.
template <class Record, class Read>
int readEach(Node page, const char* name, std::vector<std::unique_ptr<Record>>* list, const char* function, Read read) {
  for (Node e = nextNamed(page.first_child(), name); e; e = nextNamed(e.next_sibling(), name)) {
    auto r = newRecord<Record>();
    if (const char* error = read(e, r.get())) {
      logUnder(function, error);
      return 0;
    }
    list->push_back(std::move(r));
  }
  return 1;
}

int readClipArts(Node page, ImageDataList* list, float zoom) {
  return readEach(page, "ClipArt", list, "GetAttributeClipArt",
                  [zoom](Node e, ST_XML_IMAGEDATA* r) { return readClipArt(e, r, zoom); });
}

int readQRCodes(Node page, QRCodeDataList* list, float zoom) {
  return readEach(page, "QRCode", list, "GetAttributeQRCode",
                  [zoom](Node e, ST_XML_QRCODEDATA* r) { return readQRCode(e, r, zoom); });
}

void logNoText() { logUnder("GetAttributeText", "No Text Data"); }

int readTexts(Node page, TextDataList* list, float zoom) {
  for (Node e = nextNamed(page.first_child(), "Text"); e; e = nextNamed(e.next_sibling(), "Text")) {
    auto r = newRecord<ST_XML_TEXTDATA>();
    switch (readText(e, r.get(), zoom)) {
      case TextRead::kRead: list->push_back(std::move(r)); break;
      case TextRead::kNoText: logNoText(); break;
      case TextRead::kFailed: return 0;
    }
  }
  return 1;
}

// The background of one half: every BgImage of that half in turn, the last
// one's values standing. Fails on a BgImage of no half or, of this half, without a Color.
int readBackground(Node page, ST_XML_BG_ITEM* block, int32_t half) {
  for (Node e = nextNamed(page.first_child(), "BgImage"); e; e = nextNamed(e.next_sibling(), "BgImage")) {
    const char* a[kBgAttributeCount];
    kBgAttributes.Collect(e, a);
    int32_t left = 0;
    if (!readBgHalf(a, &left)) return 0;
    if (left != half) continue;
    if (!readBgImage(a, block)) return 0;
  }
  return 1;
}

// ---- Pages ---------------------------------------------------------------------

// The spine title every cover page gets: looked up in the document once, on
// the first cover page that asks for it.
class CoverTitle {
public:
  CoverTitle(CXML& xml, bool olderForm) : m_xml(xml), m_olderForm(olderForm) {}
  // A copy of the title, or null when the document has none.
  std::unique_ptr<ST_XML_TEXTDATA> Copy() {
    if (!m_lookedUp) {
      m_lookedUp = true;
      ST_XML_TEXTDATA title;
      // Without any CoverPage attribute the first selection cannot match.
      if ((m_olderForm && GetCoverTitle(m_xml, &title, "CoverPage")) || GetCoverTitle(m_xml, &title, "PageType"))
        m_title = std::move(title);
    }
    return m_title ? std::make_unique<ST_XML_TEXTDATA>(*m_title) : nullptr;
  }

private:
  CXML& m_xml;
  bool m_olderForm;
  bool m_lookedUp = false;
  std::optional<ST_XML_TEXTDATA> m_title;
};

// A cover page's spine title; logged under the page's index when there is none.
void setCoverTitle(ST_XML_PAGEDATA* page, CoverTitle& title, size_t index) {
  if (page->PageType != 1) return;
  page->Title = title.Copy();
  if (!page->Title) AC_LOG("Index : %d", int(index));
}

// Reads a page's children kind by kind in the reader's order: the photos
// (a photo that cannot be read ends the photos only), clip art, QR codes
// (not of a template), the spine title, texts and the two background halves;
// a failing kind ends the page and leaves the kinds after it unread. 1 read, 0 not.
int readPageByKind(Node node, ST_XML_PAGEDATA* page, int templateMode, float zoom, CoverTitle& title, size_t index) {
  if (!GetAttributeImage(node, "Image", &page->ImageList, templateMode, zoom)) AC_LOG("Index : %d", int(index));
  int status = readClipArts(node, &page->ClipArtList, zoom);
  if (status && templateMode == 0) status = readQRCodes(node, &page->QRCodeList, zoom);
  if (!status) {
    AC_LOG("Index : %d", int(index));
    return 0;
  }
  setCoverTitle(page, title, index);
  status = readTexts(node, &page->TextList, zoom);
  if (status) status = readBackground(node, &page->LeftBg, 1);
  if (status) status = readBackground(node, &page->RightBg, 0);
  if (!status) AC_LOG("Index : %d", int(index));
  return status;
}

// Appends a record to a page's list; the first one makes room for a page's
// usual count, sparing the list's growth step by step.
template <class T>
void pushRecord(std::vector<std::unique_ptr<T>>* list, std::unique_ptr<T> record) {
  if (list->capacity() == 0) list->reserve(8);
  list->push_back(std::move(record));
}

// Reads a page's children in one walk, each by its name. The records of a
// kind keep their document order, as kind by kind; kinds do not depend on
// each other, so a page whose every child reads gets the same records. At the
// first child that cannot be read this gives up with false, and the page is
// then read kind by kind, which decides how much of it stands and reports
// it. noTexts counts the texts left out for having no text.
bool readPageInOneWalk(Node node, ST_XML_PAGEDATA* page, int templateMode, float zoom, int* noTexts) {
  RepeatedText maskTypes, errors;
  // The attributes of e, an Image or a ClipArt. One followed by another of
  // its kind has both collected at once; the second's attributes then wait
  // in the other half of collected.
  const char* collected[2][kImageAttributeCount];
  bool nextCollected = false;
  auto collect = [&](Node e, const char* kind) -> const char* const* {
    if (nextCollected) {
      nextCollected = false;
      return collected[1];
    }
    if (const Node next = e.next_sibling(); next && isElementNamed(next, kind)) {
      kImageAttributes.Collect(e, collected[0], next, collected[1]);
      nextCollected = true;
    } else {
      kImageAttributes.Collect(e, collected[0]);
    }
    return collected[0];
  };
  for (Node e = node.first_child(); e; e = e.next_sibling()) {
    // Text, comments and the like have no name or one of no kind below,
    // except for a processing instruction bearing a kind's name.
    const char* name = e.name();
    switch (name[0]) {
      case 'I':
        if (sameName(name, "Image") && e.type() == pugi::node_element) {
          const char* const* a = collect(e, "Image");
          auto r = newRecord<ST_XML_IMAGEDATA>();
          if (readImage(e, a, r.get(), templateMode, zoom, maskTypes, errors)) return false;
          pushRecord(&page->ImageList, std::move(r));
        }
        break;
      case 'C':
        if (sameName(name, "ClipArt") && e.type() == pugi::node_element) {
          const char* const* a = collect(e, "ClipArt");
          auto r = newRecord<ST_XML_IMAGEDATA>();
          if (readClipArt(a, r.get(), zoom)) return false;
          pushRecord(&page->ClipArtList, std::move(r));
        }
        break;
      case 'Q':
        if (templateMode == 0 && sameName(name, "QRCode") && e.type() == pugi::node_element) {
          auto r = newRecord<ST_XML_QRCODEDATA>();
          if (readQRCode(e, r.get(), zoom)) return false;
          pushRecord(&page->QRCodeList, std::move(r));
        }
        break;
      case 'T':
        if (sameName(name, "Text") && e.type() == pugi::node_element) {
          auto r = newRecord<ST_XML_TEXTDATA>();
          switch (readText(e, r.get(), zoom)) {
            case TextRead::kRead: pushRecord(&page->TextList, std::move(r)); break;
            case TextRead::kNoText: ++*noTexts; break;
            case TextRead::kFailed: return false;
          }
        }
        break;
      case 'B':
        if (sameName(name, "BgImage") && e.type() == pugi::node_element) {
          const char* a[kBgAttributeCount];
          kBgAttributes.Collect(e, a);
          int32_t half = 0;
          if (!readBgHalf(a, &half)) return false;
          if (half == 1 && !readBgImage(a, &page->LeftBg)) return false;
          if (half == 0 && !readBgImage(a, &page->RightBg)) return false;
        }
        break;
      default: break;
    }
  }
  return true;
}

}  // namespace

size_t CountTemplatePages(const CXML& xml, size_t stopAt) {
  if (!xml.Document()) return 0;
  size_t count = 0;
  forEachPage(*xml.Document(), [&](Node) { return ++count < stopAt; });
  return count;
}

int GetTemplateData(CXML& xml, ST_XML_TEMPLATEDATA* d, int templateMode) {
  if (!xml.Document() || !d) return 0;
  try {
    const Node root = xml.SelectRoot("TemplateData", "GetTemplateData");
    if (!root) return 0;
    GetElementUInt(root, "BookType", &d->BookType);
    GetElementText(root, "CoverID", &d->CoverID);
    GetElementText(root, "ThemeURL", &d->ThemeURL);
    float zoom = 1.0f;
    // A zoom of 0, a negative one or no number at all would break every coordinate.
    if (!GetElementFloat(root, "EditZoom", &zoom) || !(zoom > 0.0f) || !std::isfinite(zoom)) zoom = 1.0f;
    d->EditZoom = zoom;

    d->FaceName = ac::LoadStringResource(102);
    d->FontSize = 12;
    d->FontColor = 0;
    if (const Node font = root.child("DefaultFont")) {
      GetAttributeData(font, "FaceName", &d->FaceName);
      GetAttributeUInt(font, "FontSize", &d->FontSize);
      GetAttributeUInt(font, "FontColor", &d->FontColor);
    }

    // Every Page element of the document, in document order (the selection
    // "//Page"), and whether any of them is of the older form.
    std::vector<Node> nodes;
    bool olderForm = false;
    forEachPage(*xml.Document(), [&](Node n) {
      nodes.push_back(n);
      olderForm = olderForm || n.attribute("CoverPage");
      return true;
    });
    d->Pages.clear();
    d->Pages.resize(nodes.size());

    CoverTitle title(xml, olderForm);
    bool coverMet = false;
    for (size_t i = 0; i < nodes.size(); ++i) {
      ST_XML_PAGEDATA& page = d->Pages[i];
      const Node node = nodes[i];
      if (!node) {
        AC_LOG("Index : %d", int(i));
        return 0;
      }
      const char* pa[kPageAttributeCount];
      kPageAttributes.Collect(node, pa);
      ReadAttributeInt(pa[kPageType], &page.PageType);
      // Older files mark the cover with CoverPage; the pages after it are spreads.
      if (!coverMet) {
        if (pa[kCoverPage] && *pa[kCoverPage]) {
          page.PageType = 1;
          coverMet = true;
        }
      } else {
        page.PageType = 0;
      }

      int noTexts = 0;
      if (readPageInOneWalk(node, &page, templateMode, zoom, &noTexts)) {
        setCoverTitle(&page, title, i);
        for (int n = 0; n < noTexts; ++n) logNoText();
      } else {
        // Something on the page cannot be read: start the page again kind by kind.
        const int32_t pageType = page.PageType;
        InitPageData(&page);
        page.PageType = pageType;
        if (!readPageByKind(node, &page, templateMode, zoom, title, i)) return 0;
      }
    }
    return 1;
  } catch (const std::exception& e) {
    // Out of memory on a huge file: the read fails, nothing else happens.
    AC_LOG("%s", e.what());
    return 0;
  }
}

int GetAttributeImage(Node page, const char* name, ImageDataList* list, int templateMode, float zoom) {
  if (!page || !name || !list) return 0;
  RepeatedText maskTypes, errors;
  return readEach(page, name, list, "GetAttributeImage", [&](Node e, ST_XML_IMAGEDATA* r) {
    return readImage(e, r, templateMode, zoom, maskTypes, errors);
  });
}

namespace {
// XPath's comparison of an attribute with the number 1: the text, trimmed,
// read as a decimal number.
bool attributeIsOne(CXML::Node n, const char* name) {
  const pugi::xml_attribute a = n.attribute(name);
  if (!a) return false;
  bool ok = false;
  const double v = QString::fromUtf8(a.value()).trimmed().toDouble(&ok);
  return ok && v == 1.0;
}
bool isNamed(CXML::Node n, const char* name) {
  return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0;
}
}  // namespace

int GetCoverTitle(CXML& xml, ST_XML_TEXTDATA* title, const char* pageAttribute) {
  if (!title || !xml.Document() || !pageAttribute) return 0;
  // The first Title, in document order, below a Page whose attribute is 1 that
  // lies below a TemplateData element: the selection
  // "//TemplateData//Page[@attribute=1]//Title", walked once.
  const Node node = xml.Document()->find_node([pageAttribute](Node n) {
    if (!isNamed(n, "Title")) return false;
    for (Node p = n.parent(); p; p = p.parent()) {
      if (!isNamed(p, "Page") || !attributeIsOne(p, pageAttribute)) continue;
      for (Node t = p.parent(); t; t = t.parent())
        if (isNamed(t, "TemplateData")) return true;
    }
    return false;
  });
  if (!node) return 0;
  title->Text = NodeText(node);
  GetAttributeInt(node, "Shadow", &title->Shadow);
  return 1;
}
