#pragma once
// Records of the service's catalogue files (clip art, download lists, masks,
// resource updates, fonts, login replies, prices, backgrounds, model albums,
// server pictures) and of the program's own lists (bookmarks, recently used).
//
// Each file has its own header with its reader (and writer), on a CXML
// document; the records are plain values, held by owning containers.
// Fixed-size texts keep the capacities of the service's formats: a reader never stores more than the capacity less one.
#include "services/xml/AlbumData.h"
#include "services/xml/ClipArtFileList.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// ---- Clip-art catalogue -------------------------------------------------------

// One folder (tab) of the clip-art and stamp pickers.
struct ST_XML_CLIPART_FOLDER {
  QString strCategory;
  XmlFileList files;
  uint32_t dwKind = 0;  // 0 catalogue folder, 1 popular, 2 new, 3 favourites
};
using ClipArtFolderList = std::vector<std::unique_ptr<ST_XML_CLIPART_FOLDER>>;

enum : uint32_t { CLIPART_KIND_CATALOGUE = 0, CLIPART_KIND_HOT = 1, CLIPART_KIND_NEW = 2, CLIPART_KIND_FAVORITE = 3 };

// One chosen or placed stamp or clip art.
struct ST_CLIP_DATA {
  int32_t nKind = 0;
  char16_t szFullPath[516] = {};
  char16_t szFileName[256] = {};
};
using ClipDataList = std::vector<std::unique_ptr<ST_CLIP_DATA>>;

// ---- Picture download list ----------------------------------------------------

struct ST_XML_DOWNLOADDATA {
  QString strFileName;
  QString strLabel;
  uint32_t dwWarpMode = 0;
};
using DownloadDataList = std::vector<std::unique_ptr<ST_XML_DOWNLOADDATA>>;

// ---- Service replies ------------------------------------------------------------

struct ST_XML_NOTICEINFO {
  int nLoginPass = 0;
  QString strShowDisplay;
  QString strURL;
  QString strRun;
  uint32_t dwWidth = 0;
  uint32_t dwHeight = 0;
};

struct ST_XML_BROWSERINFO {
  QString strIPAddress;
  QString strAgent;
  QString strProgID;
  QString strSubKey;
};

// ---- Mask list --------------------------------------------------------------------

struct ST_XML_MASK {
  uint32_t nResourceID = 0;
  char16_t szType[8] = {};
  RECT rect;
};

struct ST_XML_MASK_GROUP {
  char16_t szTitle[32] = {};
  std::vector<ST_XML_MASK> masks;
};

// ---- Resource-update list -----------------------------------------------------------

struct ST_XML_RESOURCEINFO {
  QString strName;
  QString strVersion;
  QString strURL;
};
using ResourceInfoList = std::vector<std::unique_ptr<ST_XML_RESOURCEINFO>>;

// ---- Fonts ----------------------------------------------------------------------------

struct ST_FONT_INFO {
  char16_t szFileName[256] = {};
  char16_t szFaceName[32] = {};
  char16_t szFaceNameEng[32] = {};
  uint32_t dwFontType = 0;  // 4 TrueType
  int nUsed1 = 0;
  int nUsed2 = 0;
};
using FontInfoList = std::vector<std::unique_ptr<ST_FONT_INFO>>;

// The program-wide font table that the font catalogue fills.
FontInfoList& FontTable();
// Deletes every entry of the font table.
void ClearFontList();

// ---- Login reply and shared albums --------------------------------------------------

struct ST_XML_LOGINRESULT {
  QString strResultCode;
  QString strMemberID;
  QString strBasketURL;
};

struct ST_XML_ALBUMIMAGE {
  QString strSrc;
  QString strLocalPath;
  int64_t tDate = 0;
};

struct ST_XML_ALBUMDATA {
  int bMyAlbum = 0;
  QString strFolderName;
  int nSharedChk = 0;
  std::vector<std::unique_ptr<ST_XML_ALBUMIMAGE>> images;
};
using AlbumDataList = std::vector<std::unique_ptr<ST_XML_ALBUMDATA>>;


// ---- Price list --------------------------------------------------------------------------

struct ST_XML_PRICE {
  uint32_t dwBookType = 0;
  char16_t szSizeText[16] = {};
  float fBase = 0;
  float fUnit = 0;
  float fBaseSale = 0;
  float fUnitSale = 0;
  int32_t nSaleFlag = 0;
  char16_t cDirection = 0;
  uint32_t crSaleTextColor = 0;  // red in the low byte
  char16_t szImgItem[256] = {};
  char16_t szImgInfo[256] = {};
  char16_t szImgThum[256] = {};
};

struct ST_XML_PRICE_KIND {
  char16_t szTitle[64] = {};
  char16_t szSubTitle[64] = {};
  char16_t szName[64] = {};
  char16_t cMainCode = 0;
  int32_t nColorID = 0;
  int32_t nKindID = 0;
  int32_t nActive = 0;
  char16_t szMessage[4096] = {};
  std::vector<std::unique_ptr<ST_XML_PRICE>> items;
};
using PriceKindList = std::vector<std::unique_ptr<ST_XML_PRICE_KIND>>;

// ---- Backgrounds ----------------------------------------------------------------------------

struct ST_XML_BG_GROUP {
  char16_t szTitle[32] = {};
  std::vector<std::unique_ptr<ST_XML_BG_ITEM>> items;
};

// Frees the item list of one group.
void DestroyGroupItems(ST_XML_BG_GROUP* group);

// ---- Model-album gallery ---------------------------------------------------------------------

struct ST_XML_OPENALBUM_DATA {
  QString strPictureURL;
  QString strThumb;
  QString strAlbumID;
  int32_t nBookmarked = 0;
  int32_t nListed = 0;
};

struct ST_XML_OPENALBUM_LIST {
  int32_t nCurPage = 1;
  int32_t nPageCount = 0;
  std::vector<std::unique_ptr<ST_XML_OPENALBUM_DATA>> entries;
};

void FreeOpenAlbumData(std::unique_ptr<ST_XML_OPENALBUM_DATA> entry);

// ---- Server picture list -----------------------------------------------------------------------

struct ST_XML_SERVER_IMAGE_DATA {
  char16_t szLabel[256] = {};
  char16_t szFileName[256] = {};
};
using ServerImageList = std::vector<std::unique_ptr<ST_XML_SERVER_IMAGE_DATA>>;

// Copies a text into a fixed buffer of count characters (terminator included), cut to fit.
void CopyToFixed(char16_t* buffer, size_t count, const QString& text);
template <size_t N>
void CopyToFixed(char16_t (&buffer)[N], const QString& text) {
  CopyToFixed(buffer, N, text);
}
// A fixed buffer's text.
QString FixedToString(const char16_t* buffer, size_t count);
template <size_t N>
QString FixedToString(const char16_t (&buffer)[N]) {
  return FixedToString(buffer, N);
}
