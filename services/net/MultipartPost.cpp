/*
 * Builds multipart/form-data bodies and posts them to the service. GetXMLDataToPost sends a ready
 * body as UTF-8 and stores the XML reply in a file. PostInfo gathers the material names an album
 * uses, sorts them without duplicates, wraps them as numbered fields and sends them in the ANSI
 * code page, taking the verdict from the reply's text. Both use MultipartHeaders, whose boundary
 * must stay the one the delimiters in the body are made from.
 */
#include "services/net/MultipartPost.h"
#include "platform/SafePath.h"

#include "services/net/Connectivity.h"
#include "services/net/HttpClient.h"
#include "services/net/HttpTransfer.h"
#include "services/net/ServiceAddress.h"
#include "services/net/ServiceReply.h"
#include "services/core/StringTable.h"
#include "services/net/UrlEncode.h"
#include "platform/CodePage.h"
#include "platform/Constants.h"
#include "platform/Log.h"

#include <QUrl>
#include <set>

namespace ac {
namespace {

QString boundary() { return QString::fromLatin1(names::kMultipartBoundary); }

// Everything before the last c; nothing when there is no c.
QString beforeLast(const QString& s, QChar c) {
  const qsizetype i = s.lastIndexOf(c);
  return i < 0 ? QString() : s.left(i);
}
// Everything after the first c; the whole text when there is no c.
QString afterFirst(const QString& s, QChar c) { return s.mid(s.indexOf(c) + 1); }

// The material name of a background picture: "bg_0001_h.jpg" gives "0001".
QString backgroundName(const QString& path) {
  const QString stem = beforeLast(leafOf(path), u'.');
  if (stem.isEmpty()) return {};
  const QString rest = afterFirst(stem, u'_');
  if (rest.isEmpty()) return {};
  // A second underscore is required: "bg_0001.jpg" leaves "0001" here, which has none, so the
  // result is empty and the caller skips the picture.
  return beforeLast(rest, u'_');
}

}  // namespace

QString MultipartDelimiter() { return QStringLiteral("--") + boundary() + QStringLiteral("\r\n"); }
QString MultipartClosing() { return QStringLiteral("--") + boundary() + QStringLiteral("--\r\n"); }

std::optional<QString> BuildFormBody(const QList<QPair<QString, QString>>& fields) {
  QString body;
  for (const auto& [name, value] : fields) {
    // A boundary inside a value would end its part early and a quote would end the name attribute,
    // so one such field refuses the whole body. No fields at all give just the closing delimiter.
    if (value.contains(boundary()) || name.contains(u'"')) return std::nullopt;
    body += MultipartDelimiter();
    body += FormatPrintf(QStringLiteral("Content-Disposition: form-data; name=\"%s\"\r\n\r\n%s\r\n"), name, value);
  }
  return body + MultipartClosing();
}

QList<QByteArray> MultipartHeaders() {
  return {QByteArrayLiteral("Accept: text/*"),
          QByteArrayLiteral("Content-Type: multipart/form-data; boundary=") + names::kMultipartBoundary,
          QByteArrayLiteral("User-Agent: VIViv")};
}

void SortUsedMaterials(const QStringList& kinds, const QStringList& names, QStringList& out) {
  // The set also drops duplicates, so a material used on several pages is sent once. Comparison is
  // by text, not number: "m,10" comes before "m,2".
  std::set<QString> sorted;  // QString's order is ordinal (UTF-16 code units)
  for (qsizetype i = 0; i < std::min(kinds.size(), names.size()); ++i)
    sorted.insert(FormatPrintf(QStringLiteral("%s,%s"), kinds[i], names[i]));
  for (const QString& entry : sorted) out << entry;
}

QStringList CollectUsedMaterials(const IUsedMaterialAlbum& album) {
  QStringList kinds, names;
  auto add = [&](const char* kind, const QString& name) {
    kinds << QString::fromLatin1(kind);
    names << name;
  };
  for (int p = 0; p < album.PageCount(); ++p) {
    const UsedMaterialPage page = album.Page(p);
    for (const UsedMaterialPage::Photo& photo : page.photos) {
      if (photo.imageType & kImageTypeServerMaterial) {
        // Only the part up to the first underscore is dropped, so "x_12_3.png" gives "12_3"; a
        // stem without an underscore is kept whole.
        const QString stem = beforeLast(leafOf(photo.filePath), u'.');
        const QString name = stem.isEmpty() ? QString() : afterFirst(stem, u'_');
        if (name.isEmpty()) continue;  // not a material name: its mask is not looked at either
        add("f", name);
      }
      // Ordinary photos get here too, so a mask is listed even when its picture is not a server
      // material.
      if (photo.maskIndex > 0) add("m", QString::number(photo.maskIndex));
    }
    for (const QString& clip : page.clipArts) {
      // Clip art keeps its whole stem, underscores included; a file name without a dot gives
      // nothing and is skipped.
      const QString name = beforeLast(leafOf(clip), u'.');
      if (!name.isEmpty()) add("s", name);
    }
    if (!page.leftBackground.isEmpty()) {
      const QString name = backgroundName(page.leftBackground);
      if (name.isEmpty()) continue;  // the page is done: its right background is not looked at
      add("b", name);
    }
    if (!page.rightBackground.isEmpty()) {
      const QString name = backgroundName(page.rightBackground);
      if (!name.isEmpty()) add("b", name);
    }
  }
  QStringList entries;
  SortUsedMaterials(kinds, names, entries);
  return entries;
}

QString BuildUsedMaterialBody(const QStringList& entries) {
  QString body = QStringLiteral("\r\n");
  for (qsizetype i = 0; i < entries.size(); ++i) {
    body += MultipartDelimiter();
    // Indexes run from 0 without gaps in the sorted order: "b,0001" and "f,12" become
    // post_value[0] and post_value[1].
    body += FormatPrintf(QStringLiteral("Content-Disposition: form-data; name=\"post_value[%d]\"\r\n\r\n%s\r\n"), int(i),
                         entries[i]);
  }
  body += QStringLiteral("\r\n\r\n") + MultipartClosing();
  return body;
}

}  // namespace ac

using namespace ac;

int GetXMLDataToPost(const QString& url, const QString& localPath, const QString& body, int codePage, int timeoutSeconds) {
  if (url.isEmpty()) return 0;
  AC_LOG("pszURL : %s", url);
  const QUrl parsed(url, QUrl::StrictMode);
  const QString scheme = parsed.scheme().toLower();
  if (!parsed.isValid() || parsed.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
    AC_LOG("URL Parst Failed");
    return 0;
  }
  AC_LOG("strServer : %s", parsed.host());
  AC_LOG("strObject : %s", parsed.path() + (parsed.hasQuery() ? u'?' + parsed.query() : QString()));
  if (!InternetConnected()) {
    AC_LOG("InternetConnected Failed");
    return 0;
  }
  http::Request rq;
  rq.url = url;
  rq.method = "POST";
  rq.headers = MultipartHeaders();
  rq.body = body.toUtf8();
  rq.followRedirects = true;
  rq.connectTimeoutMs = timeoutSeconds * 1000;
  // No total is set, so Perform adds both time-outs: 30 seconds here allows 60 for the reply,
  // counted from when the peer has the whole body.
  rq.receiveTimeoutMs = timeoutSeconds * 1000;
  rq.maxBodyBytes = http::MaxBytes(http::FileKind::Xml);
  const http::Result r = http::Perform(rq);
  int result = 0;
  // An oversized reply is not logged as a transfer error; it goes on to the status check, and with
  // a 200 StoreXmlReply turns it down.
  if (!r.ok() && !r.tooLarge) {
    AC_LOG("%s", LoadFormatString(325, r.message.left(1024), int(r.error)));
  } else if (r.status != 200) {
    AC_LOG("Upload Status : %s (%d)", "Failed", int(r.status));
  } else {
    result = StoreXmlReply(r, localPath, codePage);
  }
  AC_LOG("7. close remote file");
  AC_LOG("DisconnectHTTP");
  AC_LOG("DisconnectInternet");
  return result;
}

int PostInfo(const IUsedMaterialAlbum* album) {
  if (!album) {
    AC_LOG("Invalidate Parameter");
    return 0;
  }
  if (!InternetConnected()) {
    AC_LOG("InternetConnected FALSE");
    return 0;
  }
  if (album->PageCount() <= 0) {
    AC_LOG("no cartitem");
    return 0;
  }
  const QStringList entries = CollectUsedMaterials(*album);
  if (entries.isEmpty()) {
    AC_LOG("no data");
    // An album without service materials has nothing to report, which counts as success and sends
    // no request.
    return 1;
  }
  const QString sid = album->NewSessionID();
  // Must come before the address is logged below, since that address carries the session
  // identifier.
  http::MaskIdentifier(sid);
  http::Request rq;
  rq.url = ServiceUrl(FormatPrintf(QStringLiteral("/photobook/basket/sticker_used_list.php?sid=%s"), URLEncode(sid)));
  AC_LOG("strURL : %s", rq.url);
  rq.method = "POST";
  rq.headers = MultipartHeaders();
  rq.body = ToCodePage(BuildUsedMaterialBody(entries));
  AC_LOG("dwPostSize : %ld", long(rq.body.size()));
  rq.followRedirects = true;
  rq.connectTimeoutMs = 20000;
  const http::Result r = http::Perform(rq);
  bool ok = false;
  if (!r.ok()) {
    AC_LOG("Error %s", r.message.left(1024));
  } else {
    const QString reply = FromCodePage(r.body);
    AC_LOG("strResult[%s]", reply);
    // A 200 alone is not enough: the reply must also have text that TransResAccepted takes.
    ok = r.status == 200 && !reply.isEmpty() && TransResAccepted(reply);
  }
  AC_LOG(ok ? "successd" : "failed");
  return ok ? 1 : 0;
}
