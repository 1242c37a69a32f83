// The login reply (Login.xml) with the member's shared album folders.
#include "services/catalog/LoginReply.h"
#include "services/xml/XML.h"
#include "services/xml/XmlValues.h"

#include "platform/Log.h"

#include <cstring>

using namespace ac::xml;

// Reads the login reply into a result record and, when albums is given, one folder per AlbumList
// element. The result code decides how far the read goes: only "0000" leads on to the member, the
// basket address and the folders. A return of 1 therefore means that the reply was understood, not
// that the login succeeded, so callers must also look at strResultCode.
int GetLoginResult(CXML& xml, ST_XML_LOGINRESULT* result, AlbumDataList* albums) {
  if (!xml.Document() || !result) return 0;
  Node data = xml.SelectRoot("Data", "GetLoginResult");
  if (!data) return 0;
  GetElementText(data, "ResultCode", &result->strResultCode);
  if (result->strResultCode != QLatin1String("0000")) {
    AC_LOG("ResultCode : %s", result->strResultCode);
    return 1;
  }
  GetElementText(data, "MemberID", &result->strMemberID);
  GetElementText(data, "BasketURL", &result->strBasketURL);
  if (!albums) return 1;
  pugi::xpath_node_set folders;
  try {
    folders = xml.Document()->select_nodes("//Data//AlbumList");
  } catch (const pugi::xpath_exception&) {
  }
  for (const auto& x : folders) {
    Node node = x.node();
    auto folder = std::make_unique<ST_XML_ALBUMDATA>();
    QString type;
    GetAttributeData(node, "Type", &type);
    folder->bMyAlbum = type.compare(QLatin1String("myalbum"), Qt::CaseInsensitive) == 0 ? 1 : 0;
    GetAttributeData(node, "FolderName", &folder->strFolderName);
    folder->nSharedChk = 0;
    // SharedChk counts for the member's own folders only; on other folders the flag stays 0 even
    // when the attribute is present.
    if (folder->bMyAlbum) {
      int32_t shared = 0;
      GetAttributeInt(node, "SharedChk", &shared);
      folder->nSharedChk = shared;
    }
    // Child names are not checked, so each child node of the folder becomes one image.
    for (Node child = node.first_child(); child; child = child.next_sibling()) {
      auto image = std::make_unique<ST_XML_ALBUMIMAGE>();
      GetAttributeData(child, "Src", &image->strSrc);
      GetAttributeDate(child, "Date", &image->tDate);
      folder->images.push_back(std::move(image));
    }
    albums->push_back(std::move(folder));
  }
  return 1;
}
