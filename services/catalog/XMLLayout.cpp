// The layout template file (TemplateList.xml): for each book type, template
// pages whose Image elements are the photo frames.
#include "services/xml/AlbumData.h"
#include "services/catalog/Catalog.h"
#include "services/xml/XML.h"

#include "platform/Log.h"

namespace {
// Holds the templates of one book type at a time and remembers which one in this variable.
// LoadTemplateData compares the album's type with it, records the new type, frees the old
// templates and calls GetLayoutData, which takes the book type from here and not from a parameter.
// The variable must therefore be set before GetLayoutData runs.
int g_layoutBookType = 9999;
}

int GetLayoutBookType() { return g_layoutBookType; }
void SetLayoutBookType(int bookType) { g_layoutBookType = bookType; }

int LoadTemplateData(int albumBookType, ST_XML_TEMPLATEDATA* templates, CXML* xml) {
  if (!templates) return 0;
  if (albumBookType == g_layoutBookType) return 1;
  g_layoutBookType = albumBookType;
  ReleaseTemplateData(templates);
  if (!xml || !xml->m_bLoadStatus) return 0;
  return xml->GetLayoutData(templates) ? 1 : 0;
}

int CXML::GetLayoutData(ST_XML_TEMPLATEDATA* data) {
  if (!Document() || !data) return 0;
  // The number is unquoted, so XPath compares by value: for type 3 both booktype="3" and
  // booktype="03" match.
  const std::string info = "//TemplateData//info[@booktype=" + std::to_string(g_layoutBookType) + "]";
  pugi::xpath_node first;
  pugi::xpath_node_set pages;
  try {
    first = Document()->select_node(info.c_str());
    // Takes the pages of all matching info elements, not just the first. Without any Page the
    // result is 1 with no pages.
    if (first) pages = Document()->select_nodes((info + "//Page").c_str());
  } catch (const pugi::xpath_exception&) {
  }
  if (!first) {
    AC_LOG("not exist root node");
    return 0;
  }
  data->Pages.clear();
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
      // Pages already has its full size here, so after a 0 the data is incomplete.
      result = 0;
      break;
    }
  }
  return result;
}
