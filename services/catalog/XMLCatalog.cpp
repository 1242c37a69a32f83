// Readers of the service's catalogue files: clip art, download lists, masks,
// resource updates, prices, backgrounds, server pictures and model albums.
#include "services/catalog/Catalog.h"
#include "services/core/StringTable.h"
#include "services/xml/XML.h"

#include "platform/Log.h"

#include <QStringList>
#include <algorithm>
#include <cstring>
#include <new>
#include <set>

namespace {

using Node = CXML::Node;

// Fills the caller's records from catalogue files and service replies that CXML already holds as a
// document. The list readers share one path: check the document, find the root or marker element,
// gather the entry nodes and copy their attributes and text into records. selectBelow gathers
// nodes at any depth, and readPictureEntry decides for backgrounds and picture downloads alike
// whether an entry suits the book type and what its file is called. Failure shows as 0, an empty
// vector or an empty string, and several readers leave the entries read before it in the list.
bool isElement(Node n, const char* name) {
  // The type test is needed because processing instructions have names too; text and comments have
  // none.
  return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0;
}

// Every element named `inner` below any element named `outer`, in document
// order, each once (the "//outer//inner" selection).
std::vector<Node> selectBelow(const pugi::xml_document* doc, const char* outer, const char* inner) {
  std::vector<Node> out;
  if (!doc) return out;
  // The names go into the XPath expression unescaped, so they must be plain element names.
  const std::string xpath = std::string("//") + outer + "//" + inner;
  // pugixml throws on an expression it cannot evaluate; swallowed here, it looks to callers like a
  // search without matches.
  try {
    const pugi::xpath_node_set set = doc->select_nodes(xpath.c_str());
    out.reserve(set.size());
    for (const auto& n : set)
      if (n.node()) out.push_back(n.node());
  } catch (const pugi::xpath_exception&) {
  }
  return out;
}

}  // namespace

// count is the full size of the buffer with the terminator, so at most count - 1 units of text are
// kept and the result is terminated whenever count is above 0.
void CopyToFixed(char16_t* buffer, size_t count, const QString& text) {
  if (!buffer || count == 0) return;
  size_t n = std::min(size_t(text.size()), count - 1);
  // A cut must not split a surrogate pair. With count 4 and the text "ab" plus one emoji (four
  // units), n starts at 3, the last kept unit is a high surrogate, and n drops to 2, leaving "ab".
  if (n < size_t(text.size()) && n > 0 && text.at(qsizetype(n) - 1).isHighSurrogate()) --n;
  std::copy_n(text.utf16(), n, buffer);
  buffer[n] = u'\0';
}

// Stops at the first null or at count, whichever comes first, so a completely filled buffer
// without a terminator is not read past its end.
QString FixedToString(const char16_t* buffer, size_t count) {
  size_t n = 0;
  while (n < count && buffer[n]) ++n;
  return QString::fromUtf16(buffer, qsizetype(n));
}

// Gives 0, 1 or 2 for the book types 0 to 11 and -1 outside that range. readPictureEntry uses the
// class to choose the flag to test (horizon, vertical, rectangle), and shapeSuffix to choose the
// file name ending, so the three have to agree. Book type 4, for example, is class 2: the
// rectangle flag and "_r".
int BookTypeShapeClass(int bookType) {
  static const int kClass[12] = {0, 1, 0, 1, 2, 2, 0, 1, 2, 0, 1, 1};
  return bookType >= 0 && bookType < 12 ? kClass[bookType] : -1;
}

namespace {
QString shapeSuffix(int shapeClass) {
  switch (shapeClass) {
    case 0: return QStringLiteral("_h");
    case 1: return QStringLiteral("_v");
    case 2: return QStringLiteral("_r");
    default: return {};
  }
}

// The picture entry rules shared by the background list and the background
// download list: false when the entry does not apply to the book type.
bool readPictureEntry(Node node, int bookType, uint32_t* warpMode, QString* fileName) {
  // The outputs are written only for an accepted entry; on false the caller's values are
  // untouched.
  int32_t use = 0, horizon = 0, vertical = 0, rectangle = 0;
  CXML::GetAttributeInt(node, "use", &use);
  CXML::GetAttributeInt(node, "horizon", &horizon);
  CXML::GetAttributeInt(node, "vertical", &vertical);
  CXML::GetAttributeInt(node, "rectangle", &rectangle);
  const int cls = BookTypeShapeClass(bookType);
  // The shape flag can only veto an entry, not enable one: with use="1" and rectangle="0" an entry
  // is dropped for book type 4. A book type outside the table skips this test and use alone
  // decides.
  if (cls >= 0) {
    const int32_t flag = cls == 0 ? horizon : cls == 1 ? vertical : rectangle;
    if (flag == 0) use = 0;
  }
  if (use == 0) return false;
  uint32_t warp = 4;
  CXML::GetAttributeUInt(node, "WarpMode", &warp);
  QString ext;
  CXML::GetAttributeData(node, "Ext", &ext);
  const QString text = CXML::NodeText(node);
  *warpMode = warp;
  // Only mode 4, also the default when WarpMode is absent, has a separate picture per shape. The
  // text "sky" with Ext "jpg" and book type 1 gives "sky_v.jpg"; with any other mode it is
  // "sky.jpg" for all shapes.
  if (warp == 4)
    *fileName = ac::FormatPrintf(QStringLiteral("%s%s.%s"), text, shapeSuffix(cls), ext);
  else
    *fileName = ac::FormatPrintf(QStringLiteral("%s.%s"), text, ext);
  return true;
}
}  // namespace

// ---- Clip-art catalogue ------------------------------------------------------------

int CXML::GetClipArtData(ClipArtFolderList* list) {
  if (!Document() || !list) return 0;
  Node root = SelectRoot("ClipArts", "GetClipArtData");
  if (!root) return 0;
  const std::vector<Node> folders = selectBelow(Document(), "ClipArts", "Folder");
  AC_LOG("nFolderCnt : %d", int(folders.size()));

  // Three folders that are not in the file are created first. Favourites goes to the front of the
  // list, hot and new to the end, and the catalogue folders follow them. They are in the list even
  // when no catalogue folder can be read.
  auto favourites = std::make_unique<ST_XML_CLIPART_FOLDER>();
  favourites->strCategory = LoadFormatString(464);
  favourites->dwKind = CLIPART_KIND_FAVORITE;
  auto hot = std::make_unique<ST_XML_CLIPART_FOLDER>();
  hot->strCategory = LoadFormatString(407);
  hot->dwKind = CLIPART_KIND_HOT;
  auto fresh = std::make_unique<ST_XML_CLIPART_FOLDER>();
  fresh->strCategory = LoadFormatString(408);
  fresh->dwKind = CLIPART_KIND_NEW;
  // These pointers are taken before the folders are moved into the list, since hot and fresh are
  // null afterwards. They stay valid because the move passes on ownership and leaves the folder
  // objects where they are.
  XmlFileList* hotFiles = &hot->files;
  XmlFileList* newFiles = &fresh->files;
  list->insert(list->begin(), std::move(favourites));
  list->push_back(std::move(hot));
  list->push_back(std::move(fresh));

  int result = 0;
  for (Node folderNode : folders) {
    auto folder = std::make_unique<ST_XML_CLIPART_FOLDER>();
    folder->dwKind = CLIPART_KIND_CATALOGUE;
    // An absent category and an empty one are treated alike: the folder is left out and the loop
    // goes on.
    const bool hasCategory = GetAttributeData(folderNode, "Category", &folder->strCategory) && !folder->strCategory.isEmpty();
    if (!hasCategory) {
      AC_LOG("Get Category is failed(%s)", folder->strCategory);
      result = 0;
      continue;
    }
    // The hot and new lists are handed along with the folder's own, so one pass over the catalogue
    // can serve all three. The folder joins the list only once its files have been read.
    if (GetClipArtFileList(folderNode, &folder->files, hotFiles, newFiles)) {
      list->push_back(std::move(folder));
      result = 1;
    } else {
      AC_LOG("GetClipArtFileList is failed");
      result = 0;
    }
  }
  return result;
}

// ---- Picture download list ------------------------------------------------------------

int CXML::GetDownLoadList(int mode, DownloadDataList* list, int bookType) {
  if (!Document() || !list) return 0;
  if (!SelectRoot("Cover", "GetDownLoadList")) return 0;
  const std::vector<Node> names = selectBelow(Document(), "Cover", "FileName");
  for (size_t i = 0; i < names.size(); ++i) {
    Node node = names[i];
    // Mode 1 takes each FileName with its text as it stands and gives it a label. Other modes
    // apply the book type rules and set the warp mode instead of a label.
    if (mode == 1) {
      auto rec = std::make_unique<ST_XML_DOWNLOADDATA>();
      rec->strFileName = NodeText(node);
      QString label;
      // The fallback label is numbered by position among all names, starting at 1: an unlabelled
      // third entry gets 3 even when the first two have labels of their own.
      if (GetAttributeData(node, "Label", &label))
        rec->strLabel = label;
      else
        rec->strLabel = LoadFormatString(122, int(i + 1));
      list->push_back(std::move(rec));
    } else {
      uint32_t warp = 4;
      QString fileName;
      // An entry that does not suit the book type is passed over without error, so a return of 1
      // may come with nothing added.
      if (!readPictureEntry(node, bookType, &warp, &fileName)) continue;
      auto rec = std::make_unique<ST_XML_DOWNLOADDATA>();
      rec->dwWarpMode = warp;
      rec->strFileName = fileName;
      list->push_back(std::move(rec));
    }
  }
  return 1;
}

// ---- Service replies ----------------------------------------------------------------------

int CXML::GetNoticeInfo(ST_XML_NOTICEINFO* notice) {
  // Follows the same steps as the free GetNoticeInfo in NoticeFile.cpp, so a change of rules has
  // to be made in both.
  if (!Document() || !notice) {
    AC_LOG("Invalidate Parameter");
    return 0;
  }
  Node info = Document()->find_node([](Node n) { return isElement(n, "Information"); });
  if (!info) {
    AC_LOG("Invalidate Parameter");
    return 0;
  }
  int32_t pass = 0;
  GetElementInt(info, "LoginPass", &pass);
  notice->nLoginPass = pass != 0 ? 1 : 0;
  // A reply without a Notice element is valid; the fields read below then keep their earlier
  // values.
  Node n = Document()->find_node([](Node x) { return isElement(x, "Notice"); });
  if (n) {
    GetElementText(n, "ShowDisplay", &notice->strShowDisplay);
    GetElementText(n, "URL", &notice->strURL);
    GetElementText(n, "Run", &notice->strRun);
    GetElementUInt(n, "Width", &notice->dwWidth);
    GetElementUInt(n, "Height", &notice->dwHeight);
  }
  return 1;
}

// The empty string is the only sign of failure, and it stands for a missing document as well as a
// missing Parameter element.
QString CXML::GetIPAddress() {
  if (!Document()) {
    AC_LOG("Invalidate Parameter");
    return {};
  }
  Node p = Document()->find_node([](Node n) { return isElement(n, "Parameter"); });
  if (!p) {
    // Written through CLog directly with GetBrowserInfo as the function name, so this entry reads
    // like one from that method. GetLog can give null, hence the test.
    if (CLog* log = GetLog()) log->Log(LogSourceName(__FILE__), __LINE__, "GetBrowserInfo", QStringLiteral("Invalidate Parameter"));
    return {};
  }
  QString ip;
  GetElementText(p, "IPAddress", &ip);
  AC_LOG("IPAddress:%s", ip);
  return ip;
}

// Uses the same Parameter element as GetIPAddress. Only that element is required: the four values
// inside it are not checked, so 1 does not promise that they are filled.
int CXML::GetBrowserInfo(ST_XML_BROWSERINFO* browser) {
  if (!Document() || !browser) {
    AC_LOG("Invalidate Parameter");
    return 0;
  }
  Node p = Document()->find_node([](Node n) { return isElement(n, "Parameter"); });
  if (!p) {
    AC_LOG("Invalidate Parameter");
    return 0;
  }
  GetElementText(p, "IPAddress", &browser->strIPAddress);
  GetElementText(p, "Agent", &browser->strAgent);
  GetElementText(p, "ProgID", &browser->strProgID);
  GetElementText(p, "SubKey", &browser->strSubKey);
  AC_LOG("IPAddress:%s", browser->strIPAddress);
  AC_LOG("Agent:%s", browser->strAgent);
  AC_LOG("ProgID:%s", browser->strProgID);
  AC_LOG("SubKey:%s", browser->strSubKey);
  return 1;
}

// ---- Mask list -----------------------------------------------------------------------------

std::vector<ST_XML_MASK_GROUP> CXML::GetMaskData(int* count) {
  std::vector<ST_XML_MASK_GROUP> groups;
  // Cleared before any check, so the early returns below report 0 groups.
  if (count) *count = 0;
  if (!Document()) {
    AC_LOG("Invalidate Parameter");
    return groups;
  }
  Node root = Document()->find_node([](Node n) { return isElement(n, "Mask"); });
  if (!root) {
    AC_LOG("GetMaskData Failed");
    return groups;
  }
  const std::vector<Node> nodes = selectBelow(Document(), "Mask", "Group");
  if (count) *count = int(nodes.size());
  if (nodes.empty()) return groups;
  // Sized once before the loop; the vector does not grow inside it, which keeps the group
  // reference valid while masks are added.
  groups.resize(nodes.size());
  for (size_t g = 0; g < nodes.size(); ++g) {
    ST_XML_MASK_GROUP& group = groups[g];
    GetAttributeData(nodes[g], "title", group.szTitle, 31);
    for (Node child = nodes[g].first_child(); child; child = child.next_sibling()) {
      if (!isElement(child, "Info")) continue;
      ST_XML_MASK mask;
      GetAttributeUInt(child, "ResourceID", &mask.nResourceID);
      GetAttributeData(child, "Type", mask.szType, 7);
      // Only the exact type "PNG" has its rectangle read; other masks are still added, with the
      // rectangle they were constructed with.
      if (FixedToString(mask.szType) == QLatin1String("PNG"))
        GetAttributeRect(child, "Rect", &mask.rect, 1.0f);
      group.masks.push_back(mask);
    }
  }
  return groups;
}

// ---- Resource-update list -------------------------------------------------------------------

int CXML::GetResourceInfo(ResourceInfoList* list) {
  if (!Document() || !list) {
    AC_LOG("Invalidate Parameter");
    return 0;
  }
  Node setup = Document()->find_node([](Node n) { return isElement(n, "setup"); });
  if (!setup) {
    AC_LOG("Invalidate Parameter");
    return 0;
  }
  for (Node child = setup.first_child(); child; child = child.next_sibling()) {
    QString product;
    // An absent attribute makes the whole read fail, while a value other than "1" merely skips the
    // entry. Records already appended stay in the list.
    if (!GetAttributeData(child, "folivan", &product)) {
      AC_LOG("Get ResourceInfo Failed : %s", product);
      return 0;
    }
    if (product != QLatin1String("1")) continue;
    auto rec = std::make_unique<ST_XML_RESOURCEINFO>();
    GetAttributeData(child, "name", &rec->strName);
    GetAttributeData(child, "version", &rec->strVersion);
    GetAttributeData(child, "url", &rec->strURL);
    list->push_back(std::move(rec));
  }
  return 1;
}

// ---- Price list ---------------------------------------------------------------------------------

int CXML::GetPriceInfo(PriceKindList* list) {
  if (!Document() || !list) return 0;
  Node root = SelectRoot("result", "GetPriceInfo");
  if (!root) return 0;
  for (Node kindNode = root.first_child(); kindNode; kindNode = kindNode.next_sibling()) {
    // Other children of the root are ignored, but inside an items element the names are not
    // checked and each child node becomes a price.
    if (!isElement(kindNode, "items")) continue;
    std::unique_ptr<ST_XML_PRICE_KIND> kind(new (std::nothrow) ST_XML_PRICE_KIND());
    if (!kind) {
      AC_LOG("pKind is NULL");
      break;
    }
    GetAttributeData(kindNode, "name", kind->szName, 63);
    GetAttributeData(kindNode, "title", kind->szTitle, 63);
    GetAttributeData(kindNode, "subtitle", kind->szSubTitle, 63);
    GetAttributeInt(kindNode, "kid", &kind->nKindID);
    GetAttributeInt(kindNode, "color_id", &kind->nColorID);
    GetAttributeData(kindNode, "main_code", &kind->cMainCode, 1);
    GetAttributeInt(kindNode, "act", &kind->nActive);
    GetAttributeData(kindNode, "message", kind->szMessage, 4095);
    for (Node itemNode = kindNode.first_child(); itemNode; itemNode = itemNode.next_sibling()) {
      std::unique_ptr<ST_XML_PRICE> item(new (std::nothrow) ST_XML_PRICE());
      // A price that cannot be allocated is skipped, whereas a kind that cannot be allocated ends
      // the read above.
      if (!item) continue;
      GetAttributeFloat(itemNode, "base", &item->fBase);
      GetAttributeFloat(itemNode, "unit", &item->fUnit);
      GetAttributeFloat(itemNode, "base_sale", &item->fBaseSale);
      GetAttributeFloat(itemNode, "unit_sale", &item->fUnitSale);
      GetAttributeData(itemNode, "size_text", item->szSizeText, 15);
      GetAttributeData(itemNode, "direction", &item->cDirection, 1);
      GetAttributeInt(itemNode, "sale_flag", &item->nSaleFlag);
      QString color;
      GetAttributeData(itemNode, "sale_text_color", &color);
      const QStringList parts = color.split(u',');
      // Starts at zero so that a short value still gives a defined colour: "10,20" becomes
      // 0x00140A, with the first number in the lowest byte and the missing third one 0.
      uint32_t rgb[3] = {0, 0, 0};
      for (int i = 0; i < 3 && i < parts.size(); ++i)
        rgb[i] = uint32_t(ac::XmlToInt(parts[i].toUtf8().constData())) & 0xFF;
      item->crSaleTextColor = rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
      GetAttributeData(itemNode, "img_item", item->szImgItem, 255);
      GetAttributeData(itemNode, "img_info", item->szImgInfo, 255);
      GetAttributeData(itemNode, "img_thum", item->szImgThum, 255);
      GetAttributeUInt(itemNode, "book_type", &item->dwBookType);
      kind->items.push_back(std::move(item));
    }
    list->push_back(std::move(kind));
  }
  return 1;
}

// ---- Backgrounds --------------------------------------------------------------------------------

void FreeBgItem(std::unique_ptr<ST_XML_BG_ITEM> item) { item.reset(); }

// The items are held by unique_ptr, so clearing the vector frees them. The group itself and its
// title remain.
void DestroyGroupItems(ST_XML_BG_GROUP* group) {
  if (group) group->items.clear();
}

// count is not written when the document or the Data root is missing, so the caller has to give it
// a value beforehand. Otherwise it is the number of Group elements, including groups in which no
// item suited the book type.
std::vector<ST_XML_BG_GROUP> CXML::GetBackgroundData(int bookType, int* count) {
  std::vector<ST_XML_BG_GROUP> groups;
  if (!Document()) return groups;
  if (!SelectRoot("Data", "GetBackgroundData")) return groups;
  const std::vector<Node> nodes = selectBelow(Document(), "Data", "Group");
  if (count) *count = int(nodes.size());
  if (nodes.empty()) return groups;
  // The allocations for groups, items and strings all fall inside this block, so running out of
  // memory at any point ends in the handler, which discards everything and returns no groups
  // instead of a partial set.
  try {
    groups.resize(nodes.size());
    for (size_t g = 0; g < nodes.size(); ++g) {
      ST_XML_BG_GROUP& group = groups[g];
      GetAttributeData(nodes[g], "title", group.szTitle, 31);
      for (Node child = nodes[g].first_child(); child; child = child.next_sibling()) {
        uint32_t warp = 4;
        QString fileName;
        if (!readPictureEntry(child, bookType, &warp, &fileName)) continue;
        auto item = std::make_unique<ST_XML_BG_ITEM>();
        InitImageData(&item->Image);
        item->WrapMode = warp;
        // A name that would not fit its field is dropped rather than cut:
        // a cut name would fetch another picture.
        if (fileName.size() > 255) {
          // Only the first 64 characters are logged, which bounds the log line however long the
          // name is.
          AC_LOG("file name too long : %s", fileName.left(64));
          continue;
        }
        CopyToFixed(item->szFileName, fileName);
        group.items.push_back(std::move(item));
      }
    }
  } catch (const std::bad_alloc&) {
    AC_LOG("memory allocated failed");
    for (auto& g : groups) DestroyGroupItems(&g);
    groups.clear();
    // Keeps count in step with the emptied vector, as it was already set to the full number above.
    if (count) *count = 0;
  }
  return groups;
}

// ---- Server picture list ---------------------------------------------------------------------------

int CXML::GetServerImageList(ServerImageList* list) {
  if (!Document() || !list) return 0;
  if (!SelectRoot("Cover", "GetServerImageList")) return 0;
  const std::vector<Node> names = selectBelow(Document(), "Cover", "FileName");
  for (Node node : names) {
    std::unique_ptr<ST_XML_SERVER_IMAGE_DATA> entry(new (std::nothrow) ST_XML_SERVER_IMAGE_DATA());
    if (!entry) {
      AC_LOG("memory allocated failed");
      // Clears the caller's earlier entries as well, so the list is empty after this failure.
      list->clear();
      return 0;
    }
    GetAttributeData(node, "Label", entry->szLabel, 255);
    CopyToFixed(entry->szFileName, NodeText(node));
    list->push_back(std::move(entry));
  }
  return 1;
}

// ---- Model-album gallery ------------------------------------------------------------------------------

void FreeOpenAlbumData(std::unique_ptr<ST_XML_OPENALBUM_DATA> entry) { entry.reset(); }

int CXML::GetOpenAlbumList(ST_XML_OPENALBUM_LIST* list, int mode) {
  if (!Document() || !list) return 0;
  Node root = SelectRoot("Data", "GetOpenAlbumList");
  if (!root) return 0;
  // Both page numbers are optional and must be direct children of the root; when one is absent the
  // list keeps its previous value.
  if (Node cur = root.child("curPage")) list->nCurPage = ac::XmlToInt(NodeText(cur).toUtf8().constData());
  if (Node total = root.child("totalPage")) list->nPageCount = ac::XmlToInt(NodeText(total).toUtf8().constData());
  for (Node info : selectBelow(Document(), "Data", "Info")) {
    auto entry = std::make_unique<ST_XML_OPENALBUM_DATA>();
    entry->nBookmarked = mode;
    const bool hasId = GetAttributeData(info, "cid", &entry->strAlbumID);
    bool accepted = hasId;
    // A gallery entry needs id, thumbnail and non-empty text, checked in that order; a bookmark
    // needs its id alone.
    if (mode == 0) {
      accepted = false;
      if (hasId && GetAttributeData(info, "thumb", &entry->strThumb)) {
        entry->strPictureURL = NodeText(info);
        accepted = !entry->strPictureURL.isEmpty();
      }
    }
    if (!accepted) {
      FreeOpenAlbumData(std::move(entry));
      // One bad entry ends the read, but the entries and page numbers stored before it stay in the
      // list.
      return 0;
    }
    list->entries.push_back(std::move(entry));
  }
  return 1;
}

int CXML::SaveOpenAlbumList(const std::vector<std::unique_ptr<ST_XML_OPENALBUM_DATA>>* list) {
  if (!list) return 0;
  // Only entries with a bookmark flag are saved, each id once. The set orders the ids as text, so
  // the file does not follow the order of the list.
  std::set<QString> ids;
  for (const auto& e : *list)
    if (e && e->nBookmarked) ids.insert(e->strAlbumID);
  // The document is started only after the ids have been collected, and it carries ids alone:
  // thumbnails and picture addresses are not saved.
  Node data = BeginListDocument("Data");
  if (!data) return 0;
  for (const QString& id : ids) {
    Node info = data.append_child("Info");
    if (info) SetAttributeText(info, "cid", id);
  }
  return Save() == 0 ? 1 : 0;
}
