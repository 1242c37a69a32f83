// Fuzzes the readers of the service's catalogue and reply files with
// arbitrary documents: none may crash, overflow a field or leak.
#include "fuzz/FuzzSupport.h"
#include "platform/Prompter.h"
#include "services/catalog/BackgroundList.h"
#include "services/catalog/BrowserInfoFile.h"
#include "services/catalog/Catalog.h"
#include "services/catalog/ClipArtCatalogue.h"
#include "services/catalog/ClipArtListFiles.h"
#include "services/catalog/DownloadList.h"
#include "services/catalog/FontFiles.h"
#include "services/catalog/GuideFile.h"
#include "services/catalog/LayoutFile.h"
#include "services/catalog/LoginReply.h"
#include "services/catalog/MaskList.h"
#include "services/catalog/NoticeFile.h"
#include "services/catalog/OpenAlbumList.h"
#include "services/catalog/PriceFile.h"
#include "services/catalog/ResourceList.h"
#include "services/catalog/ServerImageList.h"
#include "services/xml/XML.h"

#include <cstdint>

namespace {
// Global because the installed fetcher holds its address and reads it at each load.
QByteArray g_input;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ac::fuzz::InstallXmlInput(&g_input);
  return 0;
}

// One parsed document is handed to every reader in turn, so each also meets files meant for the
// others. Results are not compared with anything: a fault shows only as a crash or a sanitizer
// report.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_input = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
  CXML xml(QStringLiteral("http://127.0.0.1/catalog.xml"), 1);
  // Input that does not load as XML ends here, before any reader runs.
  if (!xml.m_bLoadStatus) return 0;
  ClipArtFolderList folders;
  GetClipArtData(xml, &folders);
  // Two modes by five book types give ten passes, each with a fresh list. GetBackgroundData takes
  // no mode, so it sees each book type twice.
  for (int mode : {1, 2}) {
    for (int bookType : {-1, 0, 1, 4, 12}) {
      DownloadDataList list;
      GetDownLoadList(xml, mode, &list, bookType);
      int count = 0;
      GetBackgroundData(xml, bookType, &count);
    }
  }
  CGuideTables guide;
  GetGuideInfoData(xml, &guide);
  ST_XML_NOTICEINFO notice;
  GetNoticeInfo(xml, &notice);
  GetIPAddress(xml);
  ST_XML_BROWSERINFO browser;
  GetBrowserInfo(xml, &browser);
  int masks = 0;
  GetMaskData(xml, &masks);
  ResourceInfoList resources;
  GetResourceInfo(xml, &resources);
  GetFontData(xml, QString());
  // GetFontData is given no list to fill, so the fonts are cleared by this separate call, before
  // the next input can meet them.
  ClearFontList();
  FontInfoList recent;
  GetRecentlyUsedFonts(xml, &recent);
  ST_XML_LOGINRESULT login;
  AlbumDataList albums;
  GetLoginResult(xml, &login, &albums);
  PriceKindList prices;
  GetPriceInfo(xml, &prices);
  ST_XML_CLIPART_FOLDER bookmark;
  GetBookmarkClipArtData(xml, &bookmark);
  // A fresh structure for each book type keeps one pass's layouts out of the next.
  for (int bt : {0, 1, 9999}) {
    ST_XML_TEMPLATEDATA templates;
    GetLayoutData(xml, bt, &templates);
  }
  ST_XML_OPENALBUM_LIST gallery;
  GetOpenAlbumList(xml, &gallery, 0);
  // Uses the same gallery again, so this call meets a structure the first may already have filled.
  GetOpenAlbumList(xml, &gallery, 1);
  ServerImageList server;
  GetServerImageList(xml, &server);
  return 0;
}
