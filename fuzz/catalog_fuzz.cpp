// Fuzzes the readers of the service's catalogue and reply files with
// arbitrary documents: none may crash, overflow a field or leak.
#include "fuzz/FuzzSupport.h"
#include "platform/Prompter.h"
#include "services/catalog/Catalog.h"
#include "services/xml/XML.h"

#include <cstdint>

namespace {
QByteArray g_input;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ac::fuzz::InstallXmlInput(&g_input);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_input = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
  CXML xml(QStringLiteral("http://127.0.0.1/catalog.xml"), 1);
  if (!xml.m_bLoadStatus) return 0;
  ClipArtFolderList folders;
  xml.GetClipArtData(&folders);
  for (int mode : {1, 2}) {
    for (int bookType : {-1, 0, 1, 4, 12}) {
      DownloadDataList list;
      xml.GetDownLoadList(mode, &list, bookType);
      int count = 0;
      xml.GetBackgroundData(bookType, &count);
    }
  }
  xml.GetGuideInfoData();
  ST_XML_NOTICEINFO notice;
  xml.GetNoticeInfo(&notice);
  xml.GetIPAddress();
  ST_XML_BROWSERINFO browser;
  xml.GetBrowserInfo(&browser);
  int masks = 0;
  xml.GetMaskData(&masks);
  ResourceInfoList resources;
  xml.GetResourceInfo(&resources);
  xml.GetFontData(QString());
  ClearFontList();
  FontInfoList recent;
  xml.GetRecentlyUsedFonts(&recent);
  ST_XML_LOGINRESULT login;
  AlbumDataList albums;
  xml.GetLoginResult(&login, &albums);
  for (auto& a : albums) SortAlbumImages(&a->images, 1);
  PriceKindList prices;
  xml.GetPriceInfo(&prices);
  ST_XML_CLIPART_FOLDER bookmark;
  xml.GetBookmarkClipArtData(&bookmark);
  for (int bt : {0, 1, 9999}) {
    SetLayoutBookType(bt);
    ST_XML_TEMPLATEDATA templates;
    xml.GetLayoutData(&templates);
  }
  ST_XML_OPENALBUM_LIST gallery;
  xml.GetOpenAlbumList(&gallery, 0);
  xml.GetOpenAlbumList(&gallery, 1);
  ServerImageList server;
  xml.GetServerImageList(&server);
  return 0;
}
