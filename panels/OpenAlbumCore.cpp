/*
 * Turns the gallery's list choices into form bodies and addresses, and moves album lists between
 * XML files and memory. The list index is the shared key: the text functions fix the order the
 * user sees, and the field name, category code and sort number sent to the service come from the
 * same index. The form builders return nullopt when no form can be made and the file functions
 * return false on failure, so callers test the result before going on.
 */
#include "panels/OpenAlbumCore.h"

#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/SafePath.h"
#include "services/catalog/OpenAlbumList.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "services/net/MultipartPost.h"
#include "services/net/ServiceAddress.h"
#include "services/xml/XML.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace ac {

namespace {
constexpr int kTextAlbumPage = 505;
constexpr int kTextBookmarks = 363;
constexpr int kTextPreview = 508;
constexpr int kTextBookmarkFile = 502;
// Category codes in list order (texts 484 .. 495; 487 is 12).
constexpr int kCategoryCodes[] = {1, 2, 3, 12, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr int kMaxFileName = 255;
}  // namespace

std::vector<int> GalleryFieldTexts() { return {477, 480, 481, 482}; }
std::vector<int> GalleryCategoryTexts() {
  std::vector<int> texts{483};
  for (int t = 484; t <= 495; ++t) texts.push_back(t);
  return texts;
}
// The position counts, not the text number: the request sends index + 1, so text 509 in fifth
// place goes out as sort 5. Reordering this list changes what is asked for.
std::vector<int> GallerySortTexts() { return {496, 497, 498, 499, 509, 500, 501}; }

QString GalleryFieldName(int index) {
  switch (index) {
    case 1: return QStringLiteral("subject");
    case 2: return QStringLiteral("writer");
    case 3: return QStringLiteral("descript");
    default: return {};
  }
}

// Index 0 is the entry without a code, so the table is read one lower: index 4 (text 487) gives 12
// and index 5 (text 488) gives 4. An index outside 1 to 12 gives an empty code.
QString GalleryCategoryCode(int index) {
  if (index < 1 || index > int(std::size(kCategoryCodes))) return {};
  return QString::number(kCategoryCodes[index - 1]);
}

std::optional<QString> BuildAlbumPageBody(const GallerySearch& search) {
  // With no field chosen neither the field nor the word is sent.
  const QString field = search.word.isEmpty() ? QString() : GalleryFieldName(search.fieldIndex);
  const QString word = search.fieldIndex == 0 ? QString() : search.word;
  // Book type and sort are list indexes sent one higher, while the page already counts from 1. The
  // field name travels under "keyword" and the typed word under "keyfeild"; these spellings are
  // part of the request.
  const auto body = BuildFormBody({{QStringLiteral("booktype"), QString::number(search.bookType + 1)},
                                   {QStringLiteral("keyword"), field},
                                   {QStringLiteral("keyfeild"), word},
                                   {QStringLiteral("pageindex"), QString::number(search.page)},
                                   {QStringLiteral("maincode"), QString(search.mainCode)},
                                   {QStringLiteral("category"), GalleryCategoryCode(search.categoryIndex)},
                                   {QStringLiteral("sort"), QString::number(search.sortIndex + 1)}});
  if (!body) return std::nullopt;
  return QStringLiteral("\r\n") + *body;
}

std::optional<QString> BuildBookmarkBody(const QStringList& albumIds) {
  QList<QPair<QString, QString>> fields;
  for (int i = 0; i < albumIds.size(); ++i) fields.append({QStringLiteral("cid[%1]").arg(i), albumIds[i]});
  const auto body = BuildFormBody(fields);
  if (!body) return std::nullopt;
  return QStringLiteral("\r\n") + *body;
}

QString AlbumPageUrl() { return RebaseServiceUrl(LoadFormatString(kTextAlbumPage)); }

QString BookmarkUrl(int bookType) {
  return RebaseServiceUrl(LoadFormatString(kTextBookmarks)) + QStringLiteral("?booktype=%1").arg(bookType);
}

QString PreviewUrl(const QString& albumId) {
  if (albumId.isEmpty()) return QStringLiteral("about:blank");
  return RebaseServiceUrl(LoadFormatString(kTextPreview, QString::fromLatin1(QUrl::toPercentEncoding(albumId))));
}

std::optional<QString> GalleryThumbPath(const QString& themeFolder, const QString& albumId, const QString& thumbUrl) {
  if (themeFolder.isEmpty() || albumId.contains(u'/') || albumId.contains(u'\\')) return std::nullopt;
  // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole text. "img/a.jpg?v=2" becomes
  // "a.jpg", as the query is no part of the file name.
  QString name = thumbUrl.mid(thumbUrl.lastIndexOf(u'/') + 1);
  name = name.left(name.indexOf(u'?') < 0 ? name.size() : name.indexOf(u'?'));
  if (name.contains(u'\\') || name.size() > kMaxFileName) return std::nullopt;
  // The album folder has to pass by itself before the joined path is tried, so a good file name
  // cannot make up for a refused id.
  if (!safeChildPath(themeFolder, albumId)) return std::nullopt;
  return safeChildPath(themeFolder, albumId + u'/' + name);
}

QString BookmarkFilePath() {
  const QString documents = GetDataPath(1);
  if (documents.isEmpty()) return {};
  return documents + u'/' + LoadFormatString(kTextBookmarkFile);
}

bool ReadAlbumList(const QString& path, int bookmarked, ST_XML_OPENALBUM_LIST& list) {
  // A missing file is reported without a log line, unlike one that exists but fails to load.
  if (path.isEmpty() || !QFileInfo::exists(path)) return false;
  CXML xml(path, 1);
  if (!xml.m_bLoadStatus) {
    AC_LOG("XML Load Failed");
    return false;
  }
  if (!GetOpenAlbumList(xml, &list, bookmarked)) {
    AC_LOG("%s", LoadFormatString(115, QStringLiteral("GetAlbumList"), __LINE__));
    return false;
  }
  return true;
}

bool WriteBookmarks(const QString& path, const std::vector<const ST_XML_OPENALBUM_DATA*>& entries) {
  if (path.isEmpty()) return false;
  // SaveOpenAlbumList takes a vector of owning pointers, so the entries are copied and the caller
  // keeps its own. Null entries are dropped here, but the bookmark flag is not looked at: set and
  // unset entries are both handed on.
  std::vector<std::unique_ptr<ST_XML_OPENALBUM_DATA>> copy;
  for (const ST_XML_OPENALBUM_DATA* e : entries)
    if (e) copy.push_back(std::make_unique<ST_XML_OPENALBUM_DATA>(*e));
  QDir().mkpath(QFileInfo(path).absolutePath());
  CXML xml(path, 0);
  return SaveOpenAlbumList(xml, &copy) == 1;
}

}  // namespace ac
