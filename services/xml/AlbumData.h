#pragma once
// Records of the album data file (albumcraft.xml, its autosaved copy
// albumcraft_temp.xml, and the service's theme and model-album templates).
//
// Root TemplateData with the book values as child elements (BookType, CoverID,
// ThemeURL, EditZoom, DefaultFont) and one Page per page unit. A Page holds
// Image, ClipArt, QRCode, Text, Title and BgImage children; everything on a
// page is in attributes except the rich text of Text and Title. Rectangles
// are "left,top,right,bottom"; coordinates are page pixels at print size,
// divided on reading by EditZoom when the file has one.
//
// The records own what they hold: a page's lists are vectors of unique
// pointers, so dropping a page or a template frees everything in it.
// Every member of a record has its default written here: the reader makes
// its records default-initialized, without clearing them first.
//
// File names read from album files (FileName of pictures, backgrounds and
// older rich-text files) are kept as written, with their leading backslash;
// they reach the file system only through ResolveAlbumFileName.
#include "platform/Rect.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// One Image (photo or photo frame) or ClipArt (clip art or stamp); fields
// named after their attributes, defaults as a fresh record has them.
struct ST_XML_IMAGEDATA {
  uint32_t ImageType = 0;
  uint32_t ClipType = 0;
  RECT ImageRect;
  RECT LayoutRect;
  RECT CropRect;
  QString FilePath;
  QString FileURL;
  QString FileName;
  float Angle = 0.0f;
  uint32_t RotateType = 0;  // RotateType, or ImageRotateType: 0 to 7 (HeldRotateType)
  uint32_t Effect = 0;
  uint32_t Contrast = 100;
  uint32_t Transparancy = 100;
  uint32_t Brightness = 100;
  uint32_t Saturation = 100;
  int32_t ColorTemp = 0;
  int32_t Straight = 0;
  uint32_t MaskRotateType = 0;
  uint32_t MaskIndex = 0;
  QString MaskType;
  RECT MaskRect;
  uint32_t ShowAlarm = 0;  // FaceDetect
  QString Error;
  int32_t nAlarm = 0;
  int32_t nTotal = 0;
  int32_t lineStyle = 0;
  int32_t linePos = 0;
  COLORREF lineColor = 0x8186F4;
  float lineDepth = 10.0f;
  float linePadding = 20.0f;

  bool operator==(const ST_XML_IMAGEDATA&) const = default;
};

// A picture's rotate type as the album file holds it: the eight rotate-flip
// types 0 to 7; any other value (only a damaged file holds one) is 0, no
// turn. The writer and the reader both hold it so.
inline uint32_t HeldRotateType(uint32_t type) { return type > 7 ? 0 : type; }

// One Text, or the spine Title. Left, Top, Width and Height are the text
// rectangle's corner and size.
struct ST_XML_TEXTDATA {
  int32_t Left = 0;
  int32_t Top = 0;
  uint32_t Width = 0;
  uint32_t Height = 0;
  QString Text;      // the rich text (RTF source)
  QString FileName;  // older files: a rich-text file, read only when Text is empty
  float Angle = 0.0f;
  int32_t Shadow = 0;
  int32_t Extend = 0;

  bool operator==(const ST_XML_TEXTDATA&) const = default;
};

// One QRCode.
struct ST_XML_QRCODEDATA {
  uint32_t ImageType = 0x100;  // the QR-code type bit
  RECT LayoutRect;
  QString URL;  // the encoded text

  bool operator==(const ST_XML_QRCODEDATA&) const = default;
};

// One background half (BgImage); the background list file uses the same record.
struct ST_XML_BG_ITEM {
  COLORREF Color = 0xFFFFFF;
  uint32_t WrapMode = 4;            // 4 stretch, else a wrap mode
  char16_t szFileName[256] = {};    // used by the background list, not by the album file
  ST_XML_IMAGEDATA Image;          // Image.FileName holds the album file's FileName

  bool operator==(const ST_XML_BG_ITEM&) const = default;
};

using ImageDataList = std::vector<std::unique_ptr<ST_XML_IMAGEDATA>>;
using TextDataList = std::vector<std::unique_ptr<ST_XML_TEXTDATA>>;
using QRCodeDataList = std::vector<std::unique_ptr<ST_XML_QRCODEDATA>>;

// One Page.
struct ST_XML_PAGEDATA {
  int32_t PageType = 0;  // 0 spread, 1 front cover with spine, 2 inside front cover, 3 inside back cover
  QRCodeDataList QRCodeList;
  ImageDataList ImageList;
  ImageDataList ClipArtList;
  TextDataList TextList;
  std::unique_ptr<ST_XML_TEXTDATA> Title;  // the spine title, or null
  ST_XML_BG_ITEM LeftBg;
  ST_XML_BG_ITEM RightBg;
};
// Same page: equal values, lists compared record by record.
bool operator==(const ST_XML_PAGEDATA& a, const ST_XML_PAGEDATA& b);

// A whole album as read from a file.
struct ST_XML_TEMPLATEDATA {
  uint32_t BookType = 0;
  QString CoverID;
  QString ThemeURL;
  std::vector<ST_XML_PAGEDATA> Pages;  // one per Page element
  float EditZoom = 1.0f;
  QString FaceName;  // DefaultFont
  uint32_t FontSize = 12;
  COLORREF FontColor = 0;

  int PageCount() const { return int(Pages.size()); }
};

// What the album writer takes. Pages are the album's pages in album order,
// built from the page units; the writer may correct a record (a rotate type
// above 7 becomes 0, as it is written).
struct ST_XML_SAVEDATA {
  uint32_t BookType = 0;
  std::vector<ST_XML_PAGEDATA>* Pages = nullptr;
  QString ThemeURL;
  QString CoverID;
  QString FaceName;
  uint32_t FontSize = 12;
  COLORREF FontColor = 0;
};

// Reset a record to its defaults; 1, or 0 without a record. Resetting a page
// frees what its lists held.
int InitPageData(ST_XML_PAGEDATA* page);
int InitImageData(ST_XML_IMAGEDATA* image);
// Frees every page and everything the pages hold; the page count becomes 0.
void ReleaseTemplateData(ST_XML_TEMPLATEDATA* data);
// What the album writer takes for an album: its book values (book type,
// cover, theme, default font) and the pages given, which stay the caller's.
ST_XML_SAVEDATA SaveDataOf(const ST_XML_TEMPLATEDATA& album, std::vector<ST_XML_PAGEDATA>* pages);

// The file name a ClipArt element's FileName stands for: the part after its
// last backslash; the one old stamp name of text 387 maps to "quilt04.png".
QString NormalizeClipArtFileName(QString name);

// The full path below folder of a file name stored in an album file (a
// leading backslash is the stored form). nullopt for a name that is empty or
// would leave the folder (see ac::safeChildPath).
std::optional<QString> ResolveAlbumFileName(const QString& folder, const QString& storedName);
