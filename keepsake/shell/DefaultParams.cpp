#include "keepsake/shell/DefaultParams.h"

#include "keepsake/shell/ServiceCheck.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/core/DataPath.h"
#include "services/core/OsHelpers.h"
#include "services/core/StringTable.h"
#include "services/net/Connectivity.h"
#include "services/net/HttpClient.h"
#include "services/net/ServiceAddress.h"
#include "services/net/UrlEncode.h"
#include "services/xml/ParamFile.h"
#include "services/xml/XML.h"

#include <QDir>

void ReleaseDefaultParam(ST_DEFAULT_PARAM* p) {
  if (!p) return;
  *p = ST_DEFAULT_PARAM{};
  p->m_dwPageMax = 60;
  p->m_dwPageMin = 16;
  p->m_strCoverName = QStringLiteral("skin1");
  p->m_chCoverCode = u'C';
  p->m_dwLogPeriod = 5;
}

bool CheckDefaultParam(const ST_DEFAULT_PARAM& p) {
  return !p.m_strNewSessionID.isEmpty() && !p.m_strURL_Server.isEmpty() && !p.m_strURL_Upload.isEmpty() &&
         !p.m_strURL_DBUpdate.isEmpty();
}

namespace ac {

uint32_t DeriveCoverType(const QString& coverName, QChar coverCode, uint32_t runType) {
  if (coverCode == u'H') return 2;
  if (coverName.isEmpty() || coverName == QLatin1String("skin1")) return 0;
  if ((runType & kRunWithParams) && (runType & kRunCoverOrder)) return 0;
  return 1;
}

QString BookTypeQuery(int bookType) {
  static const char* const kQueries[] = {
      "std=4x6&type=H", "std=4x6&type=V", "std=5x7&type=H", "std=5x7&type=V", "std=6x6&type=R",  "std=8x8&type=R",
      "std=A4&type=H",  "std=A4&type=V",  "std=10x10&type=R", "std=B5&type=H", "std=B5&type=V", "std=6x8&type=V"};
  if (bookType < 0 || bookType > 11) return {};
  return QString::fromLatin1(kQueries[bookType]);
}

}  // namespace ac

void SetDefaultParam(const ST_DEFAULT_PARAM& r, ST_DEFAULT_PARAM* d, uint32_t runType) {
  if (!d) return;
  const QString unique = r.m_strUniqueID.isEmpty() ? d->m_strUniqueID : r.m_strUniqueID;
  *d = r;
  d->m_strUniqueID = unique;
  AC_LOG("CoverType : %d, CoverName : %s, MainCode : %s, ColorID : %d", int(d->m_dwCoverType), d->m_strCoverName,
         QString(d->m_chCoverCode), d->m_nColorID);
  d->m_dwCoverType = ac::DeriveCoverType(d->m_strCoverName, d->m_chCoverCode, runType);
  switch (d->m_dwCoverType) {
    case 0:
      d->m_strCoverName = QStringLiteral("skin1");
      d->m_chCoverCode = u'C';
      break;
    case 1: {
      const QString& n = d->m_strCoverName;
      if (n == QLatin1String("black") || n == QLatin1String("brown") || n == QLatin1String("lime")) d->m_chCoverCode = u'S';
      else if (n == QLatin1String("beige") || n == QLatin1String("oakbrown") || n == QLatin1String("gray")) d->m_chCoverCode = u'F';
      else if (n == QLatin1String("leather")) d->m_chCoverCode = u'L';
      break;
    }
    default:
      d->m_strCoverName = QStringLiteral("diy");
      d->m_chCoverCode = u'H';
      break;
  }
  AC_LOG("CoverType : %d, CoverName : %s, MainCode : %s, ColorID : %d", int(d->m_dwCoverType), d->m_strCoverName,
         QString(d->m_chCoverCode), d->m_nColorID);
}

namespace ac {

namespace {

void LogIds(const ST_DEFAULT_PARAM& p) {
  AC_LOG("UniqueID : %s, MemberID : %s, NewSessionID : %s", p.m_strUniqueID, p.m_strMemberID, p.m_strNewSessionID);
}

// The documents folder's Parameter.xml, where fetched parameters land first.
QString FetchedParameterFile() {
  const QString docs = GetDataPath(1);
  if (docs.isEmpty() || !QDir().mkpath(docs)) return {};
  return docs + QStringLiteral("/Parameter.xml");
}

}  // namespace

int GetDefaultParam(const RunParams& run, ST_DEFAULT_PARAM* dest) {
  if (!dest) return 0;
  if (!InternetConnected()) {
    ShowMessage(LoadFormatString(359));
    return 0;
  }
  LogIds(*dest);
  if ((run.m_strSID.isEmpty() && run.m_strCID.isEmpty()) || run.m_strURL.isEmpty()) return 0;
  const QString url = QStringLiteral("%1?sid=%2&cid=%3&uid=%4&mid=%5")
                          .arg(run.m_strURL, URLEncode(run.m_strSID), URLEncode(run.m_strCID), URLEncode(run.m_strUID),
                               URLEncode(run.m_strMID));
  AC_LOG("URL : %s", url);
  const QString file = FetchedParameterFile();
  if (file.isEmpty() || !GetXMLData(file, 65001, 10, url)) {
    ShowMessage(LoadFormatString(116, QString()));
    return 0;
  }
  CXML xml(file, 1);
  if (!xml.m_bLoadStatus) return 0;
  ST_DEFAULT_PARAM read;
  ReleaseDefaultParam(&read);
  if (!GetDefaultParam(xml, &read, 0)) {
    ShowMessage(LoadFormatString(115, QStringLiteral("GetDefaultParam"), 1));
    return 0;
  }
  SetDefaultParam(read, dest, run.m_dwRunType);
  AC_LOG("CoverID : %s", run.m_strCID);
  LogIds(*dest);
  return 1;
}

int UpdateDefaultParam(bool showOffline, const RunParams& run, QString* paramURL, ST_DEFAULT_PARAM* dest) {
  if (!dest) return 0;
  if (!InternetConnected()) {
    if (showOffline) ShowMessage(LoadFormatString(359));
    return 0;
  }
  LogIds(*dest);
  QString base = paramURL ? *paramURL : QString();
  if (base.isEmpty()) {
    QString own;
    if (!GetFileVersion(GetProgramPath(false), own)) return 0;
    ServiceVersion v;
    if (GetServiceVersion(&v) == 1) base = AcceptParamURL(v.paramURL);
    if (paramURL) *paramURL = base;
  }
  const QString query = BookTypeQuery(int(dest->m_dwBookType));
  if (query.isEmpty()) return 0;
  const QString tail = QStringLiteral("%1&covername=%2&maincode=%3")
                           .arg(query, URLEncode(dest->m_strCoverName), URLEncode(QString(dest->m_chCoverCode)));
  const QString url = base.isEmpty() ? ServiceUrl(QStringLiteral("/photobook/GetNewParameter.php")) + u'?' + tail
                                     : base + u'?' + tail;
  const auto fail = [](int step) {
    ShowMessage(LoadFormatString(115, QStringLiteral("UpdateDefaultParam"), step));
    return 0;
  };
  const QString file = FetchedParameterFile();
  if (file.isEmpty() || !GetXMLData(file, 65001, 20, url)) return fail(1);
  CXML xml(file, 1);
  if (!xml.m_bLoadStatus) return fail(2);
  ST_DEFAULT_PARAM read;
  ReleaseDefaultParam(&read);
  if (!GetDefaultParam(xml, &read, 0)) return fail(3);
  if (!CheckDefaultParam(read)) return fail(4);
  if (!read.m_strUniqueID.isEmpty() && (run.m_dwRunType & kRunStandAlone)) dest->m_strUniqueID = read.m_strUniqueID;
  dest->m_strNewSessionID = read.m_strNewSessionID;
  dest->m_strURL_Server = read.m_strURL_Server;
  dest->m_strURL_Upload = read.m_strURL_Upload;
  dest->m_strURL_DBUpdate = read.m_strURL_DBUpdate;
  dest->m_dwPageMax = read.m_dwPageMax;
  dest->m_dwPageMin = read.m_dwPageMin;
  dest->m_strURL_Image = read.m_strURL_Image;
  dest->m_strURL_ClipArt = read.m_strURL_ClipArt;
  dest->m_strURL_Font = read.m_strURL_Font;
  dest->m_strURL_Mask = read.m_strURL_Mask;
  const QString work = GetDataPath(2);
  if (work.isEmpty() || !QDir().mkpath(work)) return 0;
  CXML out(work + QStringLiteral("/Parameter.xml"), 0);
  const int written = SaveDefaultParam(out, dest);
  LogIds(*dest);
  return written;
}

}  // namespace ac
