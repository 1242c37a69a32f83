// The guide tables file (GuideLineHeight_v2.xml): per book type the cover
// margins, dimensions and spine growth, and for hard covers their own guide
// values with a table of spine widths by page count.
#include "services/catalog/GuideFile.h"

#include "services/catalog/BookCatalogue.h"
#include "services/xml/XML.h"
#include "services/xml/XmlValues.h"

#include "platform/Log.h"

#include <QStringList>
#include <cstring>
#include <limits>

using namespace ac::xml;

// The readers of the file's parts.
static int GetGuideInfoCover(Node guideData, CGuideTables* tables);
static int GetHardCoverInfo(Node cover, ST_GUIDE_HARDCOVER* row);

namespace {

// Lives only while the file is read: cover rows name an entry by id and receive copies of its
// values.
struct SpineGuide {
  QString id;
  float avr = 0;
  float space = 0;
  QString color;
};

// Splits "a,b,c,d" and converts the pieces that are there.
template <class T, class Convert>
void splitInto(const QString& text, T* values, int count, Convert convert) {
  const QStringList parts = text.split(u',');
  // Missing pieces leave their slots as they were and surplus pieces are ignored: "5,6" read into
  // four zeros gives 5, 6, 0, 0. A caller that needs zeros has to set them first.
  for (int i = 0; i < count && i < parts.size(); ++i) values[i] = convert(parts[i].toUtf8().constData());
}

float nonNegative(Node node, const char* name) {
  float v = 0;
  if (!GetAttributeFloat(node, name, &v) || v < 0) return 0.0f;
  return v;
}
}  // namespace

// Passes the root to GetGuideInfoCover, which in turn calls GetHardCoverInfo for the book types
// that have a hard-cover row. The tables are filled in place, so rows read before a failure remain
// in them when 0 is returned.
int GetGuideInfoData(CXML& xml, CGuideTables* tables) {
  if (!xml.Document() || !tables) return 0;
  Node root = xml.SelectRoot("GuideData", "GetGuideInfoData");
  if (!root) return 0;
  return GetGuideInfoCover(root, tables);
}

static int GetGuideInfoCover(Node guideData, CGuideTables* tables) {
  Node spineNode = guideData.child("Backbone");
  if (!spineNode) {
    AC_LOG("pCurrent is NULL");
    return 0;
  }
  // The spine entries are collected before the Cover rows because each row looks its entry up by
  // id.
  std::vector<SpineGuide> spineGuides;
  for (Node node = spineNode.first_child(); node; node = node.next_sibling()) {
    SpineGuide b;
    // An entry without an id could not be referred to by a cover row, so it is dropped.
    if (!GetAttributeData(node, "id", &b.id)) continue;
    b.avr = nonNegative(node, "Avr");
    b.space = nonNegative(node, "Space");
    GetAttributeData(node, "color", &b.color);
    AC_LOG("id : %s, fAvr : %.5f, fSpace : %.5f, Color : %s", b.id, double(b.avr), double(b.space), b.color);
    spineGuides.push_back(b);
  }
  Node coverNode = guideData.child("Cover");
  if (!coverNode) {
    AC_LOG("pCurrent is NULL");
    return 0;
  }
  int rows = 0;
  for (Node node = coverNode.first_child(); node; node = node.next_sibling()) {
    // Starts out of range so that a node whose BookType is not set fails the check below instead
    // of being taken for book type 0.
    uint32_t bookType = std::numeric_limits<uint32_t>::max();
    GetAttributeUInt(node, "BookType", &bookType);
    if (bookType >= uint32_t(kGuideBookTypes)) continue;
    ST_GUIDE_COVER& row = tables->m_Cover[bookType];
    // Accepts 0 to 4, both ends included; a missing or other value becomes 2. So 0 stays 0, while
    // 4.5 and -1 give 2.
    auto margin = [&](const char* name) {
      float v = 0;
      return GetAttributeFloat(node, name, &v) && v >= 0.0f && v <= 4.0f ? v : 2.0f;
    };
    row.m_fTop = margin("Top");
    row.m_fBottom = margin("Bottom");
    row.m_fAdjustMin = nonNegative(node, "AdjustMin");
    row.m_fAdjustMax = nonNegative(node, "AdjustMax");
    QString dimension;
    if (GetAttributeData(node, "Dimension", &dimension) && !dimension.isEmpty())
      splitInto(dimension, row.m_nDimension.data(), 4, ac::XmlToInt);
    else
      row.m_nDimension = {0, 0, 0, 0};
    // Reset first, so that a row with no BackboneID, or one that matches no entry, ends with zeros
    // and no colour rather than earlier values. With duplicate ids the first entry wins.
    row.m_fAvr = 0;
    row.m_fSpace = 0;
    row.m_strColor.clear();
    QString spineId;
    if (GetAttributeData(node, "BackboneID", &spineId)) {
      for (const SpineGuide& b : spineGuides) {
        if (b.id == spineId) {
          row.m_fAvr = b.avr;
          row.m_fSpace = b.space;
          row.m_strColor = b.color;
          break;
        }
      }
    }
    // A hard-cover part that cannot be read is only logged; the row still counts towards the
    // total.
    if (const ac::BookKind* kind = ac::FindBookKind(int(bookType)); kind && kind->hardCoverRow)
      if (!GetHardCoverInfo(node, &tables->m_HardCover[bookType])) AC_LOG("GetHardCoverInfo Failed");
    ++rows;
  }
  return rows == kGuideBookTypes ? 1 : 0;
}

// The defaults are set before the hardcover element is looked up, so when it is missing the row
// holds margins of 2 and zero sizes.
static int GetHardCoverInfo(Node cover, ST_GUIDE_HARDCOVER* row) {
  if (!cover || !row) return 0;
  row->m_fTop = 2.0f;
  row->m_fBottom = 2.0f;
  row->m_nDimension = {0, 0, 0, 0};
  row->m_fGuideLine = {0, 0, 0, 0};
  row->m_nWidth = 0;
  row->m_nHeight = 0;
  Node hard = cover.child("hardcover");
  if (!hard) {
    AC_LOG("pCurrent is NULL");
    return 0;
  }
  float v = 0;
  // Unlike the cover row's margins these have no upper limit: a Top of 6 is kept here but becomes
  // 2 there. A negative or unreadable value leaves the default of 2.
  if (GetAttributeFloat(hard, "Top", &v) && v >= 0) row->m_fTop = v;
  if (GetAttributeFloat(hard, "Bottom", &v) && v >= 0) row->m_fBottom = v;
  QString text;
  if (GetAttributeData(hard, "Dimension", &text) && !text.isEmpty())
    splitInto(text, row->m_nDimension.data(), 4, ac::XmlToInt);
  if (GetAttributeData(hard, "GuideLine", &text) && !text.isEmpty())
    splitInto(text, row->m_fGuideLine.data(), 4, ac::XmlToFloat);
  std::pair<int32_t, int32_t> size;
  if (GetAttributePair(hard, "Size", &size)) {
    row->m_nWidth = size.first;
    row->m_nHeight = size.second;
  }
  // Each child node becomes a spine row whatever its element name, in file order; the page counts
  // are not sorted or checked here.
  for (Node node = hard.first_child(); node; node = node.next_sibling()) {
    ST_GUIDE_SPINE b;
    GetAttributeUInt(node, "cnt", &b.m_dwPage);
    GetAttributeFloat(node, "size", &b.m_fSpine);
    GetAttributeFloat(node, "seneka", &b.m_fSpineSecond);
    GetAttributeData(node, "color", &b.m_strColor);
    row->m_lstSpine.push_back(b);
  }
  return 1;
}
