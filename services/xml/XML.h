#pragma once
// The XML wrapper. Every XML data file of the program, local or fetched from
// the print service, is read and written through one class, CXML, on pugixml.
//
// A CXML object lives for one task: construct it with the path (or an http(s)
// URL) and the load flag, test m_bLoadStatus, call one reader or writer and
// let it go. Readers find their root with "//Name" (the first element of that
// name anywhere), log "not exist root node" when it is missing, leave a field
// unchanged when its element or attribute is missing (callers preset their
// defaults) and show no message boxes of their own. Writers build a fresh
// document on an object constructed without loading and save it to its path
// as UTF-8 with the declaration version="1.0" encoding="UTF-8"; the file is
// replaced atomically.
//
// Element text is read the way the program has always seen it: all descendant
// text joined and trimmed. No DTD or entity is processed. Numbers are read and
// written independently of the locale.
//
// The shared helpers live in XML.cpp (object, load, save, reports) and
// XMLValues.cpp (typed readers and writers); each data file kind has its own
// block of methods below and its own XML<Kind>.cpp.
#include "platform/Rect.h"
#include "services/catalog/GuideTables.h"

#include <pugixml.hpp>

#include <QByteArray>
#include <QChar>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace ac {

// Fetches the body of an http(s) URL for CXML: true with the body, or false
// with a readable reason. The HTTP client installs the program's fetcher at
// start-up; without one, loading a URL fails.
using XmlUrlFetcher = std::function<bool(const QString& url, QByteArray* body, QString* reason)>;
void SetXmlUrlFetcher(XmlUrlFetcher fetcher);
// The program's fetcher (the HTTP client: redirects followed, 200 only);
// used while no other is set.
XmlUrlFetcher DefaultXmlUrlFetcher();
// True for the paths that are loaded through the fetcher (http:// and https://).
bool IsXmlUrl(const QString& path);

// Number conversions of the stored files, independent of the locale. They read
// leading blanks, an optional sign and digits (floats also a '.' fraction and
// an exponent) up to the first other character; no digits give 0.
int32_t XmlToInt(const char* text);     // saturates at the int range
uint32_t XmlToUInt(const char* text);   // base 10; "-1" wraps to 4294967295, overflow gives 4294967295
float XmlToFloat(const char* text);     // always finite: saturates at the float range

// Failure codes in the wrapper's error reports.
inline constexpr uint32_t kXmlFail = 0x80004005;         // unspecified failure
inline constexpr uint32_t kXmlOutOfMemory = 0x8007000E;  // an allocation failed

// Round half away from zero, saturated to the int range.
int32_t XmlRound(double value);
// A page coordinate: rounded half away from zero and limited to +-2^30, so
// that the difference of two coordinates always fits an int.
int32_t XmlRoundCoord(double value);
// Text forms written into files.
QByteArray XmlFromFloat(float value);   // shortest form that reads back the same float

// A fixed set of attribute names that a reader takes from an element, found
// in one pass over the element's attributes. Readers that take many
// attributes of many elements use it instead of a lookup per attribute.
class XmlAttributeSet {
public:
  // At most 254 names, none empty.
  XmlAttributeSet(std::initializer_list<const char*> names);
  size_t Size() const { return m_names.size(); }
  // texts[i] becomes the text of the i-th name, or null when the element has
  // no such attribute (of equal names the first counts); texts holds Size() entries.
  void Collect(pugi::xml_node element, const char** texts) const;

private:
  static constexpr uint8_t kNone = 0xFF;
  std::vector<const char*> m_names;
  std::vector<uint8_t> m_next;  // the next name with the same first byte
  uint8_t m_first[256];         // the first name starting with a byte
};

}  // namespace ac

// One entry of a clip-art file list.
struct ST_XML_FILE {
  QString strName;      // the element's text
  uint32_t dwType = 0;  // TypeID, plus 0x10 for a "hot" entry and 0x20 for a "new" one
  int32_t nHotRank = 0; // the hot value, 0 when not hot
};
using XmlFileList = std::vector<ST_XML_FILE>;

// Appends a copy of the entry unless an entry of the same name (exact
// comparison) is in the list. 1 in both cases, 0 when no entry is given.
int AddUniqueFile(XmlFileList* list, const ST_XML_FILE* entry);

struct ST_DEFAULT_PARAM;
struct ST_XML_TEMPLATEDATA;
struct ST_XML_PAGEDATA;
struct ST_XML_IMAGEDATA;
struct ST_XML_TEXTDATA;
struct ST_XML_QRCODEDATA;
struct ST_XML_BG_ITEM;
struct ST_XML_SAVEDATA;
struct ST_XML_CLIPART_FOLDER;
struct ST_XML_DOWNLOADDATA;
struct ST_XML_NOTICEINFO;
struct ST_XML_BROWSERINFO;
struct ST_XML_MASK_GROUP;
struct ST_XML_RESOURCEINFO;
struct ST_FONT_INFO;
struct ST_XML_LOGINRESULT;
struct ST_XML_ALBUMDATA;
struct ST_XML_PRICE_KIND;
struct ST_XML_BG_GROUP;
struct ST_XML_OPENALBUM_LIST;
struct ST_XML_OPENALBUM_DATA;
struct ST_XML_SERVER_IMAGE_DATA;
struct ST_CLIP_DATA;
using ClipArtFolderList = std::vector<std::unique_ptr<ST_XML_CLIPART_FOLDER>>;
using DownloadDataList = std::vector<std::unique_ptr<ST_XML_DOWNLOADDATA>>;
using ResourceInfoList = std::vector<std::unique_ptr<ST_XML_RESOURCEINFO>>;
using FontInfoList = std::vector<std::unique_ptr<ST_FONT_INFO>>;
using AlbumDataList = std::vector<std::unique_ptr<ST_XML_ALBUMDATA>>;
using PriceKindList = std::vector<std::unique_ptr<ST_XML_PRICE_KIND>>;
using ServerImageList = std::vector<std::unique_ptr<ST_XML_SERVER_IMAGE_DATA>>;
using ClipDataList = std::vector<std::unique_ptr<ST_CLIP_DATA>>;

class CXML {
public:
  using Node = pugi::xml_node;

  // Creates the document and, when load is non-zero, loads the path (a file
  // or an http(s) URL). Never fails outward: the outcome is m_bLoadStatus and
  // the message shown (text 335 with the parser's reason on a failed load).
  CXML(const QString& path, int load);
  virtual ~CXML();
  CXML(const CXML&) = delete;
  CXML& operator=(const CXML&) = delete;

  // 1 from construction on; 0 after the document could not be created or the load failed.
  int m_bLoadStatus = 1;

  // Saves the document to its own path. 0 means saved; otherwise a positive
  // code, after "Failed to save %s:\n%s\n" was shown.
  int Save();
  // Saves the document under another path (a local copy of a service file).
  // 1 saved, 0 not (logged, nothing shown).
  int SaveXML(const QString& path);

  const QString& Path() const { return m_strPath; }
  // The document, or null when it could not be created.
  pugi::xml_document* Document() const { return m_pDoc.get(); }
  // The document as saved (UTF-8 with the declaration); empty without a document.
  QByteArray ToBytes() const;

  // The first element named name anywhere in the document (the "//name"
  // selection). When there is none, logs "not exist root node" under the
  // caller's function name and returns an empty node.
  Node SelectRoot(const char* name, const char* function) const;
  // Appends the declaration version="1.0" encoding="UTF-8" to an empty
  // document; false when there is no document or it cannot be appended.
  bool AppendDeclaration();
  // A list writer's start: the declaration and a fresh root element named
  // name. When either cannot be made, text 119 is shown and the node is empty.
  Node BeginListDocument(const char* name);

  // The error report for an unexpected failure inside the wrapper: code,
  // meaning, source and description, logged and shown.
  static void ShowComError(const char* operation, uint32_t code, const QString& description);
  // A writer could not build its document: text 119 with the code and the
  // message is shown and the message logged; nothing is saved.
  static void ShowWriteError(uint32_t code, const QString& message);
  // Shows a message of the wrapper through the prompter. On a worker thread
  // the message is handed to the GUI thread and this call returns at once.
  static void ShowXmlMessage(const QString& text);

  // ---- Element text and child elements ---------------------------------
  // Descendant text of a node, joined and trimmed.
  static QString NodeText(Node node);
  // The child readers: 1 when the child exists and the value was stored, 0
  // (target unchanged) otherwise.
  static int GetElementText(Node element, const char* child, QString* target);
  static int GetElementFloat(Node element, const char* child, float* target);
  static int GetElementUInt(Node element, const char* child, uint32_t* target);
  static int GetElementInt(Node element, const char* child, int32_t* target);
  // The first character of the child's text (0 when the text is empty).
  static int GetElementChar(Node element, const char* child, QChar* target);

  // ---- Attributes --------------------------------------------------------
  // Text of an attribute: 1 when present (also when empty); 0 when absent, and
  // the target is then emptied. No element or no target: 0, target untouched.
  static int GetAttributeData(Node element, const char* name, QString* target);
  // Fixed-buffer form: count is the capacity in characters, terminator
  // included. With count 1 only the first character is stored (0 for an
  // empty text, no terminator); a longer text is cut to count - 1 characters.
  // Absent: 0 and the buffer keeps what it held.
  static int GetAttributeData(Node element, const char* name, char16_t* buffer, size_t count);
  // Present and not empty: 1. Otherwise the target is 0 and the result 0.
  static int GetAttributeInt(Node element, const char* name, int32_t* target);
  // Present: 1 (an empty text gives 0). Absent: target unchanged, 0.
  static int GetAttributeUInt(Node element, const char* name, uint32_t* target);
  // Present: 1 (an empty text gives 0.0). Absent: 0.0 and 0.
  static int GetAttributeFloat(Node element, const char* name, float* target);
  // "l,t,r,b" divided by zoom; width and height are rounded on their own and
  // added to the rounded corner. Rounding is half away from zero, so negative
  // coordinates read back exactly. Coordinates are limited to +-2^30 so that
  // differences of two still fit an int. Absent or empty: 0 and an empty rectangle.
  static int GetAttributeRect(Node element, const char* name, RECT* target, float zoom);
  // Each present piece divided by factor and rounded; absent or empty: all 0 and 0.
  static int GetAttributeCropRect(Node element, const char* name, RECT* target, float factor);
  // "YYYY-MM-DD[ hh:mm:ss]" as local time; anything unusable gives the
  // current time. Always 1.
  static int GetAttributeDate(Node element, const char* name, int64_t* target);
  // "a,b": present and not empty gives 1; otherwise both 0 and 0.
  static int GetAttributePair(Node element, const char* name, std::pair<int32_t, int32_t>* target);

  // The same rules applied to an attribute's text already found (null when
  // the attribute is absent).
  static int ReadAttributeData(const char* text, QString* target);
  static int ReadAttributeInt(const char* text, int32_t* target);
  static int ReadAttributeUInt(const char* text, uint32_t* target);
  static int ReadAttributeFloat(const char* text, float* target);
  static int ReadAttributeRect(const char* text, RECT* target, float zoom);
  static int ReadAttributeCropRect(const char* text, RECT* target, float factor);

  // ---- Writers -------------------------------------------------------------
  // Append <name>value</name> to parent. Nothing happens without a document,
  // a parent or a name. True when the element was appended.
  bool AddElementText(const char* name, Node parent, const QString& value);
  bool AddElementUInt(const char* name, Node parent, uint32_t value);
  bool AddElementInt(const char* name, Node parent, int32_t value);
  bool AddElementChar(const char* name, Node parent, QChar value);  // empty text for the character 0
  // Attribute setters used by the file writers; true when set.
  static bool SetAttributeText(Node element, const char* name, const QString& value);
  static bool SetAttributeUInt(Node element, const char* name, uint32_t value);
  static bool SetAttributeInt(Node element, const char* name, int32_t value);
  static bool SetAttributeFloat(Node element, const char* name, float value);
  static bool SetAttributeRect(Node element, const char* name, const RECT& value);  // "%d,%d,%d,%d", left, top, right, bottom

  // ---- Clip-art file list ----------------------------------------------------
  // Every child of node becomes an entry of files; hot entries also go to hot
  // (sorted by descending rank) and new ones to newList, each without doubles.
  // 0 when node or files is missing.
  static int GetClipArtFileList(Node node, XmlFileList* files, XmlFileList* hot, XmlFileList* newList);

  // ---- Default parameters file (Parameter.xml) -------------------------------
  int GetDefaultParam(ST_DEFAULT_PARAM* param, int memberFlag);
  int SaveDefaultParam(const ST_DEFAULT_PARAM* param);

  // ---- Album data file --------------------------------------------------------
  int GetTemplateData(ST_XML_TEMPLATEDATA* data, int templateMode);
  // The Page elements GetTemplateData would read, counted no further than stopAt.
  size_t CountTemplatePages(size_t stopAt) const;
  int GetAttributeImage(Node page, const char* name, std::vector<std::unique_ptr<ST_XML_IMAGEDATA>>* list,
                        int templateMode, float zoom);
  int GetAttributeClipArt(Node page, const char* name, std::vector<std::unique_ptr<ST_XML_IMAGEDATA>>* list,
                          float zoom);
  int GetAttributeQRCode(Node page, const char* name, std::vector<std::unique_ptr<ST_XML_QRCODEDATA>>* list,
                         float zoom);
  int GetAttributeText(Node page, const char* name, std::vector<std::unique_ptr<ST_XML_TEXTDATA>>* list,
                       float zoom);
  // The spine title of the album: the first Title below a Page whose
  // attribute (PageType or, in older files, CoverPage) is 1.
  int GetCoverTitle(ST_XML_TEXTDATA* title, const char* pageAttribute);
  int GetAttributeBgImage(Node page, const char* name, ST_XML_BG_ITEM* block, int half);

  int SaveTemplateData(ST_XML_SAVEDATA* data);
  Node AddDefaultFontElement(Node parent, const QString& faceName, uint32_t size, uint32_t color);
  int SaveTemplatePages(Node parent, std::vector<ST_XML_PAGEDATA>* pages);
  Node AddPageElement(Node parent, int32_t pageType);
  int SavePageData(Node page, ST_XML_PAGEDATA* data);
  Node AddImageElement(const char* name, Node parent, ST_XML_IMAGEDATA* image);
  Node AddQRCodeElement(const char* name, Node parent, const ST_XML_QRCODEDATA* qrcode);
  Node AddTitleElement(const ST_XML_TEXTDATA* title, const char* name, Node parent);
  Node AddTextDataElement(const ST_XML_TEXTDATA* text, Node parent, const char* name);
  Node AddBgImageElement(const char* name, Node parent, const ST_XML_BG_ITEM* background, int half);

  // ---- Catalogue, list and reply files (XMLCatalog*.cpp) -----------------------
  int GetClipArtData(ClipArtFolderList* list);
  int GetDownLoadList(int mode, DownloadDataList* list, int bookType);
  int GetGuideInfoData();
  int GetGuideInfoCover(Node guideData);
  int GetHardCoverInfo(Node cover, ST_GUIDE_HARDCOVER* row);
  const CGuideTables& GuideTables() const { return m_Guide; }
  CGuideTables& GuideTables() { return m_Guide; }
  int GetNoticeInfo(ST_XML_NOTICEINFO* notice);
  QString GetIPAddress();
  int GetBrowserInfo(ST_XML_BROWSERINFO* browser);
  std::vector<ST_XML_MASK_GROUP> GetMaskData(int* count);
  int GetResourceInfo(ResourceInfoList* list);
  int GetFontData(const QString& fontsFolder);
  int SaveRecentlyUsedFonts(const std::vector<ST_FONT_INFO*>* list);
  int GetRecentlyUsedFonts(FontInfoList* list);
  int GetLoginResult(ST_XML_LOGINRESULT* result, AlbumDataList* albums);
  int GetPriceInfo(PriceKindList* list);
  int GetBookmarkClipArtData(ST_XML_CLIPART_FOLDER* folder);
  int SaveClipArtList(ClipDataList* list);
  int GetLayoutData(ST_XML_TEMPLATEDATA* data);
  std::vector<ST_XML_BG_GROUP> GetBackgroundData(int bookType, int* count);
  int GetOpenAlbumList(ST_XML_OPENALBUM_LIST* list, int mode);
  int SaveOpenAlbumList(const std::vector<std::unique_ptr<ST_XML_OPENALBUM_DATA>>* list);
  int GetServerImageList(ServerImageList* list);

private:
  CGuideTables m_Guide;
  int Init(int load);
  bool LoadDocument(QString* reason);

  std::unique_ptr<pugi::xml_document> m_pDoc;
  QString m_strPath;
};
