/*
 * Turns the service's XML price list into the script price.js and answers questions about the
 * current cover from the same list. Everything turns on m_lstPriceKind: GetPriceInfo fills it once
 * and writes the script, while Refresh swaps in a newly fetched list and only marks the script
 * stale, so the next GetPriceInfo writes it again. IsAct, GetCoverKid and GetLeatherCoverPath
 * search the list as it stands and do not load it, so before a load they find nothing. Pictures
 * for the script and for material covers share one rule for keeping or downloading a local copy.
 */
#include "editor/PriceList.h"

#include "services/catalog/BookCatalogue.h"
#include "services/catalog/CoverCatalogue.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "services/files/FileOps.h"
#include "services/net/Connectivity.h"
#include "services/net/HttpClient.h"
#include "services/net/ServiceAddress.h"
#include "services/net/UrlEncode.h"
#include "services/xml/XML.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "platform/SafePath.h"
#include "services/catalog/PriceFile.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include <cmath>
#include <optional>

namespace ac {
namespace {

inline constexpr int kListTimeoutSeconds = 10;
inline constexpr int kPictureTimeoutSeconds = 20;


bool IsWebAddress(const QString& url) {
  const QUrl u(url, QUrl::StrictMode);
  const QString scheme = u.scheme().toLower();
  return u.isValid() && (scheme == u"http" || scheme == u"https") && !u.host().isEmpty();
}

// The local copy at path of url: kept when the server's length matches (or
// cannot be asked), else downloaded. False when there is no good copy.
bool RefreshLocalCopy(const QString& url, const QString& path) {
  // QFileInfo gives size 0 for a file that does not exist, so a missing copy and an empty one both
  // go straight to the download.
  if (QFileInfo(path).size() > 0) {
    uint64_t length = 0;
    if (!GetServerFileLength(url, &length)) {
      AC_LOG("GetServerFileLength Failed");
      return true;
    }
    if (length == uint64_t(QFileInfo(path).size())) return true;
  }
  if (!DownLoadImage(url, path, kPictureTimeoutSeconds)) return false;
  return true;
}

// The first match in list order wins. With printedAny, a printed cover matches the first printed
// kind whatever its exact code or name; otherwise both the code and the name must agree. The
// pointer returned belongs to the list and lives no longer than its entry.
const ST_XML_PRICE_KIND* FindKind(const PriceKindList& list, const ST_DEFAULT_PARAM& p, bool printedAny) {
  for (const auto& kind : list) {
    // A null entry ends the search, as it ends the loop in BuildPriceScript; kinds after it are
    // not seen.
    if (!kind) break;
    const QChar code(kind->cMainCode);
    if (printedAny && IsPrintedCoverCode(p.m_chCoverCode) && IsPrintedCoverCode(code)) return kind.get();
    if (code == p.m_chCoverCode && FixedToString(kind->szName) == p.m_strCoverName) return kind.get();
  }
  return nullptr;
}

}  // namespace

// Direction and size name together give a book type, and that type's catalogue entry holds the
// string table number of the label. The entry is used without a test, so each type
// BookTypeOfChoice can give needs one.
QString GetSizeText(const QString& size, QChar direction) {
  const std::optional<int> type = BookTypeOfChoice(direction, size);
  return type ? LoadFormatString(FindBookKind(*type)->sizeLabel) : QString();
}

QString FormatPriceNumber(long long value) {
  const bool negative = value < 0;
  // The sign is taken off in unsigned arithmetic, because the lowest long long has no positive
  // counterpart and negating it as signed would overflow.
  QString digits = QString::number(negative ? -(unsigned long long)(value) : (unsigned long long)(value));
  // Works from the right so that earlier insertions do not shift the places still to come: 1234567
  // has 7 digits, so commas go in at 4 and then at 1, giving 1,234,567. With three digits at
  // starts at 0 and nothing is inserted.
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, u',');
  return negative ? u'-' + digits : digits;
}

QString JsStringLiteral(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    switch (u) {
      case u'\\': out += QLatin1String("\\\\"); break;
      case u'\'': out += QLatin1String("\\'"); break;
      case u'"': out += QLatin1String("\\\""); break;
      case u'\n': out += QLatin1String("\\n"); break;
      case u'\r': out += QLatin1String("\\r"); break;
      case u'\t': out += QLatin1String("\\t"); break;
      default:
        if (u < 0x20 || u == 0x7F || u == 0x2028 || u == 0x2029)
          out += QStringLiteral("\\u%1").arg(unsigned(u), 4, 16, QLatin1Char('0'));
        else
          out += c;
    }
  }
  return out;
}

// Cuts toward zero and does not round: base 100.5 and unit 10 give 260.5, so 260. The sum is done
// in float, which holds every whole number exactly only up to 16,777,216.
long long ItemPrice(float base, float unit) {
  const float price = unit * 16.0f + base;
  return static_cast<long long>(std::trunc(price));
}

// Writes one group of items per pair of main code and colour. Neighbouring kinds with the same
// pair share a group and its running index. Kinds of one pair must stand together in the list,
// since a header written a second time empties the group made before it.
QByteArray BuildPriceScript(const PriceKindList& list, const PicturePathFor& picture) {
  if (list.empty()) return {};
  QString s = QStringLiteral("var item_arrs = {};\n");
  std::optional<std::pair<char16_t, int>> header;
  int index = 0;
  for (const auto& kindPtr : list) {
    if (!kindPtr) break;
    const ST_XML_PRICE_KIND& kind = *kindPtr;
    // The colour is padded to two digits: code A with colour 3 gives the key A03.
    const QString key = JsStringLiteral(QString(QChar(kind.cMainCode))) +
                        QStringLiteral("%1").arg(kind.nColorID, 2, 10, QLatin1Char('0'));
    if (kind.nActive != 0 && header != std::make_pair(kind.cMainCode, kind.nColorID)) {
      s += QStringLiteral("\nitem_arrs['%1'] = {};\n\n").arg(key);
      header = std::make_pair(kind.cMainCode, kind.nColorID);
      index = 0;
    }
    for (const auto& itemPtr : kind.items) {
      if (!itemPtr) continue;
      const ST_XML_PRICE& item = *itemPtr;
      // An item with no base or no unit price is left out and uses up no index, so the numbers in
      // a group stay without gaps.
      if (item.fBase == 0 || item.fUnit == 0) continue;
      const QString a = FormatPriceNumber(ItemPrice(item.fBase, item.fUnit));
      const QString b = FormatPriceNumber(ItemPrice(item.fBaseSale, item.fUnitSale));
      // On sale the normal price is struck through and the sale price follows in red. The double
      // quotes of this markup are escaped when price goes through JsStringLiteral below.
      const QString price =
          item.nSaleFlag ? QStringLiteral("<span style=\"color:#999;text-decoration:line-through\">%1円</span>&nbsp;"
                                          "&nbsp;<span style=\"color:red;\">%2円 ～</span>")
                               .arg(a, b)
                         : QStringLiteral("%1円 ～").arg(a);
      if (kind.nActive == 0) continue;
      const QString imgItem = FixedToString(item.szImgItem);
      const QString path = picture ? picture(imgItem) : imgItem;
      // Stands after the call of picture on purpose of effect: a kind whose nActive is neither 0
      // nor 1 gets its header and has its pictures looked up, which may download them, but writes
      // no item lines.
      if (kind.nActive != 1) continue;
      const QString size = FixedToString(item.szSizeText);
      const QChar direction(item.cDirection);
      // Joined piece by piece: no placeholder is ever looked for inside a value.
      const QStringList fields = {QString::number(kind.nKindID),
                                  JsStringLiteral(direction.isNull() ? QString() : QString(direction)),
                                  JsStringLiteral(size),
                                  JsStringLiteral(path),
                                  JsStringLiteral(GetSizeText(size, direction)),
                                  JsStringLiteral(price),
                                  QString(),
                                  JsStringLiteral(FixedToString(kind.szTitle)) + u' ' +
                                      JsStringLiteral(FixedToString(kind.szSubTitle))};
      // Each separator closes one literal and opens the next, so a field must be escaped before it
      // is joined. The fields are read by position; the empty seventh one keeps the title in
      // eighth place.
      s += QLatin1String("item_arrs['") + key + QLatin1String("']['") + QString::number(index) +
           QLatin1String("'] = ['") + fields.join(QLatin1String("', '")) + QLatin1String("'];\n");
      ++index;
    }
    s += QStringLiteral("\n\n");
  }
  // Done once at the end. Line breaks inside values are already the two characters \n by now, so
  // only the script's own line ends change.
  s.replace(QLatin1String("\n"), QLatin1String("\r\n"));
  return QByteArray("\xEF\xBB\xBF") + s.toUtf8();
}

QString ItemPicturePath(const QString& imgItem, const QString& filesFolder) {
  if (!IsWebAddress(imgItem)) return {};
  const QString name = ac::leafOf(QUrl(imgItem).path());
  const std::optional<QString> local = safeChildPath(filesFolder, name);
  if (!local || name.contains(u'/')) return {};
  QDir().mkpath(filesFolder);
  if (!RefreshLocalCopy(imgItem, *local)) return imgItem;
  AC_LOG("strURL : %s / strLocalPath : %s", imgItem, *local);
  // The result is always under ./files/, whatever filesFolder is, so the caller must pass the
  // folder that this path reaches from the page using the script.
  return QStringLiteral("./files/%1").arg(name);
}

int PriceList::CreatePriceScript(const PriceKindList& list, const QString& bookFolder, const QString& filesFolder) {
  if (list.empty()) return 0;
  // Building the script asks for each picture through ItemPicturePath, so this call can wait on
  // the network many times over.
  const QByteArray script =
      BuildPriceScript(list, [&](const QString& url) { return ItemPicturePath(url, filesFolder); });
  QString error;
  QDir().mkpath(bookFolder);
  if (!WriteFileAtomically(QDir(bookFolder).filePath(QStringLiteral("price.js")), script, &error))
    AC_LOG("price.js not written: %s", error);
  // Says only that there was a list: a script that could not be written is logged and still gives
  // 1.
  return 1;
}

int PriceList::GetPriceInfo(bool tellUser) {
  if (!m_lstPriceKind.empty()) {
    if (m_scriptStale) CreatePriceScript(m_lstPriceKind, GetDataPath(13), GetDataPath(14));
    m_scriptStale = false;
    return 1;
  }
  const QString file = QDir(GetDataPath(12)).filePath(QStringLiteral("Price.xml"));
  // Online, the list is fetched into Price.xml before it is read; offline, the file an earlier run
  // left there is read as it is.
  if (InternetConnected()) {
    if (!GetXMLData(file, CP_UTF8, kListTimeoutSeconds, RebaseServiceUrl(LoadFormatString(451)), tellUser)) return 0;
  } else if (!QFileInfo(file).isFile()) {
    // offline without the list of an earlier run: nothing to read (the book
    // flow tells the customer when a book is to be chosen)
    AC_LOG("offline, no price list of an earlier run : %s", file);
    return 0;
  }
  CXML xml(file, tellUser ? 1 : CXML::kLoadQuiet);
  if (!xml.m_bLoadStatus) return 0;
  if (!::GetPriceInfo(xml, &m_lstPriceKind)) {
    AC_LOG("GetPriceInfo failed");
    ShowMessage(QStringLiteral("ERROR! GetPriceInfo"), MB_OK | MB_TOPMOST);
  }
  CreatePriceScript(m_lstPriceKind, GetDataPath(13), GetDataPath(14));
  return 1;
}

bool PriceList::Refresh() {
  const QString file = QDir(GetDataPath(12)).filePath(QStringLiteral("Price.xml"));
  // Fetched beside the copy of the earlier list, which stays until the reply is read.
  const QString fetched = file + QStringLiteral(".fetched");
  // Removes the fetched file on every way out. It is declared before reply, so reply is destroyed
  // and its file closed first; Windows would refuse to delete a file still open.
  auto drop = qScopeGuard([&fetched] { QFile::remove(fetched); });
  if (!GetXMLData(fetched, CP_UTF8, kListTimeoutSeconds, RebaseServiceUrl(LoadFormatString(451)), false)) {
    AC_LOG("the price list could not be fetched again");
    return false;
  }
  PriceKindList fresh;
  {
    // The enclosing block destroys the reader before the same file is opened again below.
    CXML xml(fetched, CXML::kLoadQuiet);
    if (!xml.m_bLoadStatus || !::GetPriceInfo(xml, &fresh) || fresh.empty()) {
      AC_LOG("the price list fetched again could not be read");
      return false;
    }
  }
  // The earlier list moves into fresh and is let go on return, so no plain pointer into
  // m_lstPriceKind may be kept across a refresh.
  m_lstPriceKind.swap(fresh);
  m_scriptStale = true;
  QFile reply(fetched);
  QString error;
  // The new list is already in use here, so failing to keep its copy is logged and the refresh
  // still counts as done.
  if (!reply.open(QIODevice::ReadOnly) || !WriteFileAtomically(file, reply.readAll(), &error))
    AC_LOG("the price list's copy not kept: %s %s", file, error);
  return true;
}

int PriceList::IsAct(const ST_DEFAULT_PARAM& p) const {
  if (m_lstPriceKind.empty()) return 0;
  AC_LOG("CoverCode : %s", QString(p.m_chCoverCode));
  AC_LOG("CoverName : %s", p.m_strCoverName);
  // Passes true, so all printed covers share the state of the first printed kind; GetCoverKid
  // passes false because it needs the number of the exact kind.
  const ST_XML_PRICE_KIND* kind = FindKind(m_lstPriceKind, p, true);
  return kind ? kind->nActive : 0;
}

int PriceList::GetCoverKid(const ST_DEFAULT_PARAM& p) const {
  const ST_XML_PRICE_KIND* kind = FindKind(m_lstPriceKind, p, false);
  return kind ? kind->nKindID : 0;
}

void PriceList::LeatherCoverUseCheck(const ST_DEFAULT_PARAM& p) {
  if (p.m_dwCoverType != kCoverLeather) return;
  if (m_lstPriceKind.empty()) GetPriceInfo();
  for (const auto& kind : m_lstPriceKind) {
    // The first kind with both the name and the colour decides: if it has no message the check
    // ends silently, and later kinds are not tried.
    if (!kind || FixedToString(kind->szName) != p.m_strCoverName || kind->nColorID != p.m_nColorID) continue;
    const QString message = FixedToString(kind->szMessage);
    if (message.isEmpty()) return;
    AC_LOG("Message  : %s", message);
    ShowMessage(message, MB_OK);
    return;
  }
  AC_LOG("Invalide Parameter");
}

QString PriceList::GetLeatherCoverPath(const ST_DEFAULT_PARAM& p, bool thumb) {
  // Only a material cover has a picture; never one named as the printed or the hard cover.
  const std::optional<int> named = CoverTypeOfName(p.m_strCoverName);
  if (p.m_dwCoverType != kCoverLeather || (named && *named != kCoverLeather)) return {};
  const ST_XML_PRICE_KIND* found = nullptr;
  for (const auto& kind : m_lstPriceKind) {
    if (!kind || FixedToString(kind->szName) != p.m_strCoverName) continue;
    // Colour separates kinds only under the leather cover's own kind number; any other kind is
    // matched by name alone.
    if (kind->nKindID == LeatherCover().kind && kind->nColorID != p.m_nColorID) continue;
    found = kind.get();
    break;
  }
  if (!found) return {};
  QString url;
  for (const auto& item : found->items)
    if (item && item->dwBookType == p.m_dwBookType) {
      // The first item of the book type decides, even when its address is empty; then there is no
      // picture.
      url = FixedToString(thumb ? item->szImgThum : item->szImgInfo);
      break;
    }
  if (url.isEmpty() || !IsWebAddress(url)) return {};
  const QString folder = GetDataPath(9, !thumb);
  const std::optional<QString> local = safeChildPath(folder, ac::leafOf(QUrl(url).path()));
  if (!local) return {};
  QDir().mkpath(folder);
  const bool ok = RefreshLocalCopy(url, *local);
  AC_LOG("bThumb : %d / strURL : %s / strLocalPath : %s", int(thumb), url, *local);
  // Unlike ItemPicturePath, a failed download gives an empty path and not the address, since
  // callers are promised a local file.
  return ok ? *local : QString();
}

}  // namespace ac
