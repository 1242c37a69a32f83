/*
 * Turns the program's arguments into a RunParams record and decides the run type. GetParameter
 * reads the separate options first and then the pairs packed into -scheme_param, whose values
 * replace the earlier ones. Both sources pass through the same two gates: identifiers are
 * registered for masking before anything that could contain them is logged, and a service address
 * is stored only when it matches the configured endpoint. The run type is worked out last, because
 * it depends on the final cover identifiers and on whether an album file was named.
 */
#include "keepsake/shell/RunParams.h"

#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/core/CmdLine.h"
#include "services/core/OsHelpers.h"
#include "services/core/StringTable.h"
#include "services/net/HttpTransfer.h"
#include "services/net/ServiceAddress.h"

#include <QUrl>

namespace ac {

// Scheme, host and port must all match, and an address with user info is refused even when its
// host is right. A missing port counts as the scheme's default: an https address without one is
// compared as 443.
bool IsServiceHostUrl(const QString& url) {
  const QUrl u(url.trimmed(), QUrl::StrictMode);
  if (!u.isValid() || u.host().isEmpty() || !u.userInfo().isEmpty()) return false;
  const QString scheme = u.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
  const ServiceEndpoint service = GetServiceEndpoint();
  const int port = u.port(scheme == QLatin1String("https") ? 443 : 80);
  return scheme == service.scheme.toLower() && u.host().compare(service.host, Qt::CaseInsensitive) == 0 &&
         port == service.port;
}

// For example "x?sid=1&&uid=2#top" gives "sid=1" and "uid=2": the '#' is looked for only behind
// the first '?'.
QStringList SchemeQueryPairs(const QString& value) {
  const int question = value.indexOf(u'?');
  QString query = question >= 0 ? value.mid(question + 1) : value;
  const int hash = query.indexOf(u'#');
  if (hash >= 0) query.truncate(hash);
  return query.split(u'&', Qt::SkipEmptyParts);
}

namespace {

// A query value as the page sent it: percent escapes decoded, '+' a blank.
QString DecodeQueryValue(QString value) {
  // The blanks must be put in before decoding, or an escaped plus would be lost too: "a+b%2Bc"
  // becomes "a b+c".
  value.replace(u'+', u' ');
  return QUrl::fromPercentEncoding(value.toUtf8());
}

// Identifiers are masked in every later log line.
void MaskIdentifiers(const RunParams& p) {
  for (const QString* id : {&p.m_strSID, &p.m_strUID, &p.m_strMID})
    if (!id->isEmpty()) http::MaskIdentifier(*id);
}

// A service address is kept only when it lies on the configured host.
void TakeServiceUrl(const QString& url, RunParams& p) {
  // An empty or refused address leaves m_strURL as it was, so a bad url= pair does not wipe out an
  // accepted -url.
  if (url.isEmpty()) return;
  if (IsServiceHostUrl(url)) {
    p.m_strURL = url.trimmed();
    return;
  }
  p.m_lstRefused << url;
  AC_LOG("service address refused (not the service host): %s", url);
}

}  // namespace

int GetParameter(const QStringList& arguments, RunParams& p) {
  const std::optional<QStringList> items = GetCmdLine(arguments);
  if (!items) {
    ShowMessage(LoadFormatString(107, FormatWin32Error()));
    return 0;
  }
  QString pcid, ocid, colorid;
  if (items->size() <= 1) {
    p.m_strFName.clear();
    p.m_dwRunType = kRunStandAlone;
  } else {
    p.m_strUnTar = GetOptionString(*items, QStringLiteral("-untar"));
    p.m_strFName = GetOptionString(*items, QStringLiteral("-fname"));
    p.m_strSID = GetOptionString(*items, QStringLiteral("-sid"));
    p.m_strUID = GetOptionString(*items, QStringLiteral("-uid"));
    p.m_strMID = GetOptionString(*items, QStringLiteral("-mid"));
    // Must come before TakeServiceUrl, which logs a refused address that may carry these
    // identifiers.
    MaskIdentifiers(p);
    TakeServiceUrl(GetOptionString(*items, QStringLiteral("-url")), p);
    pcid = GetOptionString(*items, QStringLiteral("-pcid"));
    ocid = GetOptionString(*items, QStringLiteral("-ocid"));
    colorid = GetOptionString(*items, QStringLiteral("-colorid"));
    if (!GetOptionString(*items, QStringLiteral("-recovery")).isEmpty()) p.m_bRecovery = 1;

    const QString scheme = GetOptionString(*items, QStringLiteral("-scheme_param"));
    if (!scheme.isEmpty()) {
      // Identifiers first, so that the pairs below are logged masked.
      QString url;
      for (const QString& pair : SchemeQueryPairs(scheme)) {
        const int eq = pair.indexOf(u'=');
        // Skips a pair without '=' and one with nothing before it.
        if (eq <= 0) continue;
        const QString key = pair.left(eq).trimmed().toLower();
        // Only the first '=' separates, so a value may contain more of them.
        const QString raw = pair.mid(eq + 1);
        const QString value = DecodeQueryValue(raw);
        if (key == QLatin1String("sid") || key == QLatin1String("uid") || key == QLatin1String("mid"))
          CLog::AddSecret(raw);  // the pair is logged as it came
        if (key == QLatin1String("ocid")) ocid = value;
        else if (key == QLatin1String("pcid")) pcid = value;
        else if (key == QLatin1String("colorid")) colorid = value;
        else if (key == QLatin1String("sid")) p.m_strSID = value;
        else if (key == QLatin1String("uid")) p.m_strUID = value;
        else if (key == QLatin1String("mid")) p.m_strMID = value;
        else if (key == QLatin1String("url")) url = value;
      }
      MaskIdentifiers(p);
      // A second pass, since an early pair may contain an identifier that only a later pair
      // registers.
      for (const QString& pair : SchemeQueryPairs(scheme)) AC_LOG("strTemp : %s", pair);
      TakeServiceUrl(url, p);
    }
    // pcid wins when both are given: 2 | 8 = 10. With ocid alone the type is 2 | 4 = 6, with
    // neither it is 2.
    if (!pcid.isEmpty()) {
      p.m_strCID = pcid;
      p.m_dwRunType = kRunWithParams | kRunCoverOrder;
    } else if (!ocid.isEmpty()) {
      p.m_strCID = ocid;
      p.m_dwRunType = kRunWithParams | kRunCoverFirst;
    } else {
      p.m_strCID.clear();
      p.m_dwRunType = kRunWithParams;
    }
    p.m_strColorID = colorid;
  }
  // An album file overrides whatever was derived above, though the identifiers already read stay
  // in p.
  if (!p.m_strFName.isEmpty()) p.m_dwRunType = kRunStandAlone;
  AC_LOG("m_dwRunType : %d", int(p.m_dwRunType));
  AC_LOG("DataFilePath : %s", p.m_strFName);
  AC_LOG("UniqueID  : %s", p.m_strUID);
  AC_LOG("MemberID  : %s", p.m_strMID);
  AC_LOG("SessionID : %s", p.m_strSID);
  AC_LOG("CoverID : %s", p.m_strCID);
  AC_LOG("ColorID : %s", p.m_strColorID);
  return 1;
}

}  // namespace ac
