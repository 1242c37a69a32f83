// The layout template file (TemplateList.xml): for each book type, template
// pages whose Image elements are the photo frames.
#include "services/catalog/LayoutFile.h"
#include "services/xml/XmlValues.h"

#include "services/xml/AlbumFile.h"

#include "platform/Log.h"

#include <string>

using namespace ac::xml;

// Returns at once when the wanted book type is the one already loaded, without looking at xml. For
// a new type the old templates are released before xml is checked, so a null or unloaded xml
// leaves none behind.
int LoadTemplateData(int albumBookType, int* loadedBookType, ST_XML_TEMPLATEDATA* templates, CXML* xml) {
  if (!templates || !loadedBookType) return 0;
  if (albumBookType == *loadedBookType) return 1;
  *loadedBookType = albumBookType;
  ReleaseTemplateData(templates);
  if (!xml || !xml->m_bLoadStatus) return 0;
  return GetLayoutData(*xml, albumBookType, templates) ? 1 : 0;
}

int GetLayoutData(CXML& xml, int bookType, ST_XML_TEMPLATEDATA* data) {
  if (!xml.Document() || !data) return 0;
  // Book type 3 gives "//TemplateData//info[@booktype=3]". XPath compares this as a number, so an
  // attribute written "03" matches too.
  const std::string info = "//TemplateData//info[@booktype=" + std::to_string(bookType) + "]";
  pugi::xpath_node first;
  pugi::xpath_node_set pages;
  // pugixml reports a failed query by throwing; when the first one throws, first stays empty and
  // the check below returns 0.
  try {
    first = xml.Document()->select_node(info.c_str());
    if (first) pages = xml.Document()->select_nodes((info + "//Page").c_str());
  } catch (const pugi::xpath_exception&) {
  }
  if (!first) {
    AC_LOG("not exist root node");
    return 0;
  }
  data->Pages.clear();
  // Sized for all pages up front. After a break the vector keeps that size, and the pages behind
  // the failing one have not been through InitPageData.
  data->Pages.resize(pages.size());
  int result = 1;
  for (size_t i = 0; i < pages.size(); ++i) {
    ST_XML_PAGEDATA& page = data->Pages[i];
    InitPageData(&page);
    Node node = pages[i].node();
    if (!node) {
      AC_LOG("Index : %d", int(i));
      result = 0;
      break;
    }
    if (!GetAttributeImage(node, "Image", &page.ImageList, 0, 1.0f)) {
      AC_LOG("Index : %d", int(i));
      result = 0;
      break;
    }
  }
  return result;
}
