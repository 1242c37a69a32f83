// Parameter.xml: the default parameters file.
#include "services/net/HttpTransfer.h"
#include "services/xml/ParamFile.h"
#include "services/xml/XML.h"
#include "services/xml/XmlValues.h"

#include "platform/Log.h"

#include <new>

using namespace ac::xml;

// Finds Parameter anywhere in the document and fills the record child by child. The getters'
// results are ignored: a missing child leaves its field as the caller set it, while a child that
// is present but empty overwrites it, text with an empty string and a number with 0. So 1 means
// the root was found, not that every value was there.
int GetDefaultParam(CXML& xml, ST_DEFAULT_PARAM* p, int memberFlag) {
  if (!xml.Document() || !p) return 0;
  const Node root = xml.SelectRoot("Parameter", "GetDefaultParam");
  if (!root) return 0;
  try {
    GetElementText(root, "UniqueID", &p->m_strUniqueID);
    GetElementText(root, "NewSessionID", &p->m_strNewSessionID);
    GetElementText(root, "URL_Server", &p->m_strURL_Server);
    GetElementText(root, "URL_Upload", &p->m_strURL_Upload);
    GetElementText(root, "URL_DBUpdate", &p->m_strURL_DBUpdate);
    GetElementUInt(root, "PageMax", &p->m_dwPageMax);
    GetElementUInt(root, "PageMin", &p->m_dwPageMin);
    GetElementUInt(root, "BookType", &p->m_dwBookType);
    GetElementText(root, "URL_Image", &p->m_strURL_Image);
    GetElementText(root, "URL_ClipArt", &p->m_strURL_ClipArt);
    GetElementText(root, "URL_Font", &p->m_strURL_Font);
    GetElementText(root, "URL_Mask", &p->m_strURL_Mask);
    GetElementText(root, "CoverName", &p->m_strCoverName);
    // Unlike the other fields, the colour does not keep the caller's value when its element is
    // missing: it becomes 0.
    p->m_nColorID = 0;
    GetElementInt(root, "ColorID", &p->m_nColorID);
    // Only the first character of the trimmed text is kept; an empty element gives the null
    // character.
    GetElementChar(root, "MainCode", &p->m_chCoverCode);
    GetElementUInt(root, "PageCnt", &p->m_dwPageCnt);
    GetElementText(root, "OldSessionID", &p->m_strOldSessionID);
    if (memberFlag == 0) GetElementText(root, "MemberID", &p->m_strMemberID);
    GetElementUInt(root, "LogPeriod", &p->m_dwLogPeriod);
    GetElementText(root, "URL_Template", &p->m_strURL_Template);
    // The identifiers of the user and the session never reach the log.
    for (const QString* id : {&p->m_strUniqueID, &p->m_strNewSessionID, &p->m_strOldSessionID, &p->m_strMemberID})
      ac::http::MaskIdentifier(*id);
  } catch (const std::bad_alloc&) {
    // Fields read before the allocation failed keep their new values, whereas the earlier returns
    // of 0 leave the record untouched.
    AC_LOG("not enough memory");
    return 0;
  }
  return 1;
}

// Needs a CXML constructed without loading, because the declaration and the root are appended to
// whatever the document already holds. Each step runs only while ok is true, so the first failure
// skips the rest and an incomplete tree is not saved.
int SaveDefaultParam(CXML& xml, const ST_DEFAULT_PARAM* p) {
  if (!p) return 0;
  bool ok = false;
  uint32_t code = ac::kXmlFail;
  try {
    ok = xml.AppendDeclaration();
    // Without a document AppendDeclaration has already returned false, so Document() is not
    // dereferenced when null.
    Node root = ok ? xml.Document()->append_child("Parameter") : Node();
    ok = ok && root;
    ok = ok && AddElementText("UniqueID", root, p->m_strUniqueID);
    ok = ok && AddElementText("NewSessionID", root, p->m_strNewSessionID);
    ok = ok && AddElementText("URL_Server", root, p->m_strURL_Server);
    ok = ok && AddElementText("URL_Upload", root, p->m_strURL_Upload);
    ok = ok && AddElementText("URL_DBUpdate", root, p->m_strURL_DBUpdate);
    ok = ok && AddElementUInt("PageMax", root, p->m_dwPageMax);
    ok = ok && AddElementUInt("PageMin", root, p->m_dwPageMin);
    ok = ok && AddElementUInt("BookType", root, p->m_dwBookType);
    ok = ok && AddElementText("URL_Image", root, p->m_strURL_Image);
    ok = ok && AddElementText("URL_ClipArt", root, p->m_strURL_ClipArt);
    ok = ok && AddElementText("URL_Font", root, p->m_strURL_Font);
    ok = ok && AddElementText("URL_Mask", root, p->m_strURL_Mask);
    ok = ok && AddElementText("CoverName", root, p->m_strCoverName);
    ok = ok && AddElementInt("ColorID", root, p->m_nColorID);
    // A null character is written as an empty element, which GetDefaultParam reads back as the
    // null character.
    ok = ok && AddElementChar("MainCode", root, p->m_chCoverCode);
    ok = ok && AddElementUInt("CoverType", root, p->m_dwCoverType);
    ok = ok && AddElementUInt("PageCnt", root, p->m_dwPageCnt);
    ok = ok && AddElementText("OldSessionID", root, p->m_strOldSessionID);
    ok = ok && AddElementUInt("LogPeriod", root, p->m_dwLogPeriod);
    ok = ok && AddElementText("URL_Template", root, p->m_strURL_Template);
  } catch (const std::bad_alloc&) {
    // AddElementText turns its own bad_alloc into false, reported as kXmlFail; what arrives here
    // was thrown outside it, for instance by QString::number in AddElementUInt.
    ok = false;
    code = ac::kXmlOutOfMemory;
  }
  if (!ok) {
    // Nothing is saved: the file on disk stays as it was.
    CXML::ReportWriteError(code, QStringLiteral("the parameters could not be built"));
    return 0;
  }
  // Save returns 0 for success, the reverse of this function's result, and reports its own
  // failure.
  return xml.Save() == 0 ? 1 : 0;
}
