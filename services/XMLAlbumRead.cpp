// The album data file reader.
#include "AlbumData.h"
#include "XML.h"

#include "platform/Log.h"
#include "services/StringTable.h"

#include <algorithm>
#include <cmath>
#include <exception>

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

// Only the low two bits count quarter turns; 4 and above add the mirror afterwards. Type 1 maps
// (x, y) to (-y, x), and type 5 then negates the new x, giving (y, x).
Turn turnOf(uint32_t type) {
  Turn t{1, 0, 0, 1};
  for (uint32_t r = 0; r < (type & 3); ++r) t = {-t.c, -t.d, t.a, t.b};  // (x, y) -> (-y, x)
  if (type >= 4) t = {-t.a, -t.b, t.c, t.d};
  return t;
}

// The rotate-flip type of a picture of type current after the step is
// applied to it (current first, then step).
uint32_t composeRotateFlip(uint32_t step, uint32_t current) {
  // Values above 7 have no matrix, and one of the two arguments is returned as it stands: step,
  // unless it is 0. So step 3 on current 9 gives 3, while step 0 on current 9 gives 9.
  if (step > 7 || current > 7) return step == 0 ? current : step;
  const Turn s = turnOf(step), c = turnOf(current);
  // The matrix product s times c applies c first, and the order matters once a mirror is involved:
  // step 1 on current 4 gives type 7, but step 4 on current 1 gives type 5.
  const Turn m{s.a * c.a + s.b * c.c, s.a * c.b + s.b * c.d, s.c * c.a + s.d * c.c, s.c * c.b + s.d * c.d};
  // The eight matrices all differ and any product of two is again one of them, so the search finds
  // exactly one match and the 0 after the loop is only a formal end.
  for (uint32_t type = 0; type < 8; ++type) {
    const Turn t = turnOf(type);
    if (t.a == m.a && t.b == m.b && t.c == m.c && t.d == m.d) return type;
  }
  return 0;
}

// Negative sizes become 0 before the cast, since as unsigned values they would wrap to huge ones.
// NaN also ends as 0, because std::max keeps its first argument when the comparison is false.
uint32_t roundSize(double v) { return uint32_t(ac::XmlRoundCoord(std::max(0.0, v))); }

// The function name is passed in because the readers call this from lambdas, where the compiler's
// own function name would not be that of the reader.
void logUnder(const char* function, const char* text) {
  if (CLog* log = GetLog()) log->Log(LogSourceName(__FILE__), __LINE__, function, QString::fromLatin1(text));
}

// The outline attributes of an Image.
void readLine(CXML::Node e, _ST_XML_IMAGEDATA* r) {
  // Style and position are read as unsigned but stored signed, so they go through a temporary; a
  // failed read leaves the field as it was.
  uint32_t value = 0;
  if (CXML::GetAttributeUInt(e, "lineStyle", &value)) r->lineStyle = int32_t(value);
  if (CXML::GetAttributeUInt(e, "linePos", &value)) r->linePos = int32_t(value);
  CXML::GetAttributeUInt(e, "lineColor", &r->lineColor);
  CXML::GetAttributeFloat(e, "lineDepth", &r->lineDepth);
  CXML::GetAttributeFloat(e, "linePadding", &r->linePadding);
}

}  // namespace

// Fills d from the loaded document and returns 1, or 0 on failure. There is no rollback: after a
// 0, d may hold the new header values and part of the pages, so the caller must not use it as a
// complete album.
int CXML::GetTemplateData(_ST_XML_TEMPLATEDATA* d, int templateMode) {
  if (!Document() || !d) return 0;
  try {
    const Node root = SelectRoot("TemplateData", "GetTemplateData");
    if (!root) return 0;
    GetElementUInt(root, "BookType", &d->BookType);
    GetElementText(root, "CoverID", &d->CoverID);
    GetElementText(root, "ThemeURL", &d->ThemeURL);
    // The test is written as !(zoom > 0) so that NaN, for which every comparison is false, is
    // caught together with zero and negative values.
    float zoom = 1.0f;
    // A zoom of 0, a negative one or no number at all would break every coordinate.
    if (!GetElementFloat(root, "EditZoom", &zoom) || !(zoom > 0.0f) || !std::isfinite(zoom)) zoom = 1.0f;
    d->EditZoom = zoom;

    // The defaults go in before DefaultFont is looked up, so a file without that element still
    // gets a complete font.
    d->FaceName = ac::LoadStringResource(102);
    d->FontSize = 12;
    d->FontColor = 0;
    if (const Node font = root.child("DefaultFont")) {
      GetAttributeData(font, "FaceName", &d->FaceName);
      GetAttributeUInt(font, "FontSize", &d->FontSize);
      GetAttributeUInt(font, "FontColor", &d->FontColor);
    }

    const pugi::xpath_node_set nodes = Document()->select_nodes("//Page");
    d->Pages.clear();
    // All pages are created at once, so index i pairs a page with its node and the reference taken
    // in the loop is not disturbed by growth.
    d->Pages.resize(nodes.size());

    // Once a page with a non-empty CoverPage is met, it gets type 1 and each page after it type 0,
    // whatever their PageType says. Pages before it, and all pages of a file without the
    // attribute, keep the type they read.
    bool coverMet = false;
    for (size_t i = 0; i < nodes.size(); ++i) {
      _ST_XML_PAGEDATA& page = d->Pages[i];
      InitPageData(&page);
      const Node node = nodes[i].node();
      if (!node) {
        AC_LOG("Index : %d", int(i));
        return 0;
      }
      GetAttributeInt(node, "PageType", &page.PageType);
      // Older files mark the cover with CoverPage; the pages after it are spreads.
      if (!coverMet) {
        const pugi::xml_attribute cover = node.attribute("CoverPage");
        if (cover && *cover.value()) {
          page.PageType = 1;
          coverMet = true;
        }
      } else {
        page.PageType = 0;
      }

      // A failed picture read is only logged. The status that can end the whole read starts with
      // the clip art below, so the page goes on with the pictures appended before the failure.
      if (!GetAttributeImage(node, "Image", &page.ImageList, templateMode, zoom)) AC_LOG("Index : %d", int(i));
      int status = GetAttributeClipArt(node, "ClipArt", &page.ClipArtList, zoom);
      if (!status) AC_LOG("Index : %d", int(i));
      if (status && templateMode == 0) {
        status = GetAttributeQRCode(node, "QRCode", &page.QRCodeList, zoom);
        if (!status) AC_LOG("Index : %d", int(i));
      }

      page.Title.reset();
      // Only a cover page looks for a title. A missing one is logged but leaves status alone, so
      // the album still loads with a null Title.
      if (status && page.PageType == 1) {
        auto title = std::make_unique<_ST_XML_TEXTDATA>();
        if (GetTitleText(title.get(), node, "//TemplateData//Page[@CoverPage=1]//Title") ||
            GetTitleText(title.get(), node, "//TemplateData//Page[@PageType=1]//Title")) {
          page.Title = std::move(title);
        } else {
          AC_LOG("Index : %d", int(i));
        }
      }

      if (status) {
        status = GetAttributeText(node, "Text", &page.TextList, zoom);
        // The same BgImage elements are scanned twice, once for those marked as the left half and
        // once for the others.
        if (status) status = GetAttributeBgImage(node, "BgImage", &page.LeftBg, 1);
        if (status) status = GetAttributeBgImage(node, "BgImage", &page.RightBg, 0);
        if (!status) AC_LOG("Index : %d", int(i));
      }
      if (!status) return 0;
    }
    return 1;
  } catch (const std::exception& e) {
    // Out of memory on a huge file: the read fails, nothing else happens.
    AC_LOG("%s", e.what());
    return 0;
  }
}

// Appends one record for each matching child and returns 0 at the first one lacking a required
// value; records already appended stay in the list. A page with no such child succeeds.
int CXML::GetAttributeImage(Node page, const char* name, ImageDataList* list, int templateMode, float zoom) {
  if (!page || !name || !list) return 0;
  auto fail = [](const char* text) {
    logUnder("GetAttributeImage", text);
    return 0;
  };
  for (Node e = page.child(name); e; e = e.next_sibling(name)) {
    auto r = std::make_unique<_ST_XML_IMAGEDATA>();
    if (!GetAttributeUInt(e, "ImageType", &r->ImageType)) return fail("GetImageType Error");
    GetAttributeUInt(e, "ClipType", &r->ClipType);
    // In template mode 1 the names stay empty, which sends the record into the branch for empty
    // frames further down.
    if (templateMode == 1) {
      r->FilePath.clear();
      r->FileName.clear();
      r->RotateType = 0;
    } else {
      GetAttributeData(e, "FilePath", &r->FilePath);
      GetAttributeData(e, "FileURL", &r->FileURL);
      if (!GetAttributeData(e, "FileName", &r->FileName)) return fail("GetFileName Error");
    }
    if (!GetAttributeRect(e, "LayoutRect", &r->LayoutRect, zoom)) return fail("GetLayoutRect Error");

    if (!r->FileName.isEmpty()) {
      if (!GetAttributeRect(e, "ImageRect", &r->ImageRect, zoom)) return fail("GetImageRect Error");
      // The crop and mask rectangles are passed a zoom of 1, unlike LayoutRect and ImageRect,
      // which take the album's edit zoom. Their results are not checked, so both are optional.
      GetAttributeCropRect(e, "CropRect", &r->CropRect, 1.0f);
      // RotateType turns the mask along with the picture, while the fallback ImageRotateType turns
      // the picture alone.
      if (GetAttributeUInt(e, "RotateType", &r->RotateType)) {
        r->MaskRotateType = r->RotateType;
      } else if (!GetAttributeUInt(e, "ImageRotateType", &r->RotateType)) {
        r->RotateType = 0;
      }
      GetAttributeUInt(e, "Effect", &r->Effect);
      GetAttributeUInt(e, "Contrast", &r->Contrast);
      GetAttributeUInt(e, "Brightness", &r->Brightness);
      GetAttributeUInt(e, "Saturation", &r->Saturation);
      GetAttributeInt(e, "ColorTemp", &r->ColorTemp);
      GetAttributeInt(e, "Straight", &r->Straight);
      // A stored 250 becomes 100 and -130 becomes -100.
      r->ColorTemp = clampCorrection(r->ColorTemp);
      r->Straight = clampCorrection(r->Straight);
      GetAttributeUInt(e, "Transparancy", &r->Transparancy);
      GetAttributeUInt(e, "MaskIndex", &r->MaskIndex);
      GetAttributeData(e, "MaskType", &r->MaskType);
      GetAttributeRect(e, "MaskRect", &r->MaskRect, 1.0f);
      uint32_t mask = 0;
      if (GetAttributeUInt(e, "MaskRotateType", &mask)) {
        const uint32_t held = r->MaskRotateType;
        // A plain turn is applied after the rotation already held, a mirrored type before it. With
        // 1 held, a mask value of 2 gives 3 and a mask value of 4 gives 7.
        r->MaskRotateType = mask < 4 ? composeRotateFlip(mask, held) : composeRotateFlip(held, mask);
      }
      readLine(e, r.get());
    } else {
      // A frame without a picture has no rotation to combine, so MaskRotateType is taken as
      // stored.
      GetAttributeUInt(e, "Effect", &r->Effect);
      GetAttributeUInt(e, "Transparancy", &r->Transparancy);
      GetAttributeUInt(e, "MaskIndex", &r->MaskIndex);
      GetAttributeData(e, "MaskType", &r->MaskType);
      GetAttributeRect(e, "MaskRect", &r->MaskRect, 1.0f);
      GetAttributeUInt(e, "MaskRotateType", &r->MaskRotateType);
      readLine(e, r.get());
    }

    if (!GetAttributeFloat(e, "Angle", &r->Angle)) return fail("GetAngle Error");
    if (r->ImageType == 1 && templateMode == 0) {
      if (const Node face = e.child("FaceDetect")) {
        GetAttributeUInt(face, "ShowAlarm", &r->ShowAlarm);
        GetAttributeData(face, "Error", &r->Error);
        GetAttributeInt(face, "nAlarm", &r->nAlarm);
        GetAttributeInt(face, "nTotal", &r->nTotal);
      }
    }
    list->push_back(std::move(r));
  }
  return 1;
}

// Works like GetAttributeImage, with the same early return on a missing required value, but reads
// no mask, outline or correction values.
int CXML::GetAttributeClipArt(Node page, const char* name, ImageDataList* list, float zoom) {
  if (!page || !name || !list) return 0;
  auto fail = [](const char* text) {
    logUnder("GetAttributeClipArt", text);
    return 0;
  };
  for (Node e = page.child(name); e; e = e.next_sibling(name)) {
    auto r = std::make_unique<_ST_XML_IMAGEDATA>();
    if (!GetAttributeUInt(e, "ImageType", &r->ImageType)) return fail("GetImageType Error");
    GetAttributeUInt(e, "ClipType", &r->ClipType);
    if (!GetAttributeData(e, "FileName", &r->FileName)) return fail("GetFileName Error");
    // An empty name is allowed and marks an empty frame; only a real name is normalised and then
    // requires an ImageRect.
    if (!r->FileName.isEmpty()) r->FileName = NormalizeClipArtFileName(r->FileName);
    if (!GetAttributeRect(e, "LayoutRect", &r->LayoutRect, zoom)) return fail("GetLayoutRect Error");
    if (!r->FileName.isEmpty()) {
      if (!GetAttributeRect(e, "ImageRect", &r->ImageRect, zoom)) return fail("GetImageRect Error");
      if (!GetAttributeUInt(e, "RotateType", &r->RotateType) && !GetAttributeUInt(e, "ImageRotateType", &r->RotateType))
        r->RotateType = 0;
    }
    if (!GetAttributeFloat(e, "Angle", &r->Angle)) return fail("GetAngle Error");
    list->push_back(std::move(r));
  }
  return 1;
}

int CXML::GetAttributeQRCode(Node page, const char* name, QRCodeDataList* list, float zoom) {
  if (!page || !name || !list) return 0;
  auto fail = [](const char* text) {
    logUnder("GetAttributeQRCode", text);
    return 0;
  };
  for (Node e = page.child(name); e; e = e.next_sibling(name)) {
    auto r = std::make_unique<_ST_XML_QRCODEDATA>();
    if (!GetAttributeData(e, "URL", &r->URL)) return fail("GetFileName Error");
    if (!GetAttributeRect(e, "LayoutRect", &r->LayoutRect, zoom)) return fail("GetLayoutRect Error");
    list->push_back(std::move(r));
  }
  return 1;
}

// Returns 0 only for bad arguments or a missing position or size; the remaining attributes are
// optional.
int CXML::GetAttributeText(Node page, const char* name, TextDataList* list, float zoom) {
  if (!page || !name || !list) return 0;
  for (Node e = page.child(name); e; e = e.next_sibling(name)) {
    auto r = std::make_unique<_ST_XML_TEXTDATA>();
    r->Text = NodeText(e);
    // Inline text wins, and FileName is read only when there is none. An element with neither is
    // logged and skipped without failing the page.
    if (r->Text.isEmpty()) {
      GetAttributeData(e, "FileName", &r->FileName);
      if (r->FileName.isEmpty()) {
        logUnder("GetAttributeText", "No Text Data");
        continue;
      }
    }
    if (!GetAttributeInt(e, "Left", &r->Left) || !GetAttributeInt(e, "Top", &r->Top) ||
        !GetAttributeUInt(e, "Width", &r->Width) || !GetAttributeUInt(e, "Height", &r->Height))
      return 0;
    // Stored coordinates are divided by the edit zoom: a Left of 150 at zoom 1.5 becomes 100. The
    // division runs in double because a float cannot hold every 32-bit integer exactly.
    if (zoom != 0.0f) {
      r->Left = ac::XmlRoundCoord(r->Left / double(zoom));
      r->Top = ac::XmlRoundCoord(r->Top / double(zoom));
      r->Width = roundSize(r->Width / double(zoom));
      r->Height = roundSize(r->Height / double(zoom));
    }
    GetAttributeFloat(e, "Angle", &r->Angle);
    GetAttributeInt(e, "Shadow", &r->Shadow);
    GetAttributeInt(e, "Extend", &r->Extend);
    list->push_back(std::move(r));
  }
  return 1;
}

// Writes to title only after a node is found, so a caller can try a second expression with the
// same object. An expression that begins with // searches from the document root, whatever start
// is.
int CXML::GetTitleText(_ST_XML_TEXTDATA* title, Node start, const char* expression) {
  if (!title || !start || !expression) return 0;
  Node node;
  try {
    node = start.select_node(expression).node();
  } catch (const pugi::xpath_exception& e) {
    AC_LOG("%s", e.what());
    return 0;
  }
  if (!node) return 0;
  title->Text = NodeText(node);
  GetAttributeInt(node, "Shadow", &title->Shadow);
  return 1;
}

// The loop does not stop at a match, so a later element for the same half overwrites an earlier
// one. With no element for that half the block is left unchanged and the call still succeeds.
int CXML::GetAttributeBgImage(Node page, const char* name, _ST_XML_BG_ITEM* block, int half) {
  if (!page || !name || !block) return 0;
  for (Node e = page.child(name); e; e = e.next_sibling(name)) {
    int32_t left = 0;
    // LeftImage is required on each element visited, even one meant for the other half.
    if (!GetAttributeInt(e, "LeftImage", &left)) return 0;
    if (left != half) continue;
    block->Image.RotateType = 0;
    if (!GetAttributeUInt(e, "Color", &block->Color)) return 0;
    GetAttributeData(e, "FileName", &block->Image.FileName);
    // Set before the read so that an element without WrapMode ends with 4, not with the mode of an
    // earlier element.
    block->WrapMode = 4;
    GetAttributeUInt(e, "WrapMode", &block->WrapMode);
  }
  return 1;
}
