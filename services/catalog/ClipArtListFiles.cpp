// The program's own clip-art lists: the bookmarked stamps and the recently
// used clip art. One format for both: <ClipArts><FileName>name</FileName>...
#include "services/catalog/ClipArtListFiles.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "services/xml/XML.h"
#include "services/xml/XmlValues.h"

#include "platform/Constants.h"
#include "platform/Log.h"

#include <QFile>
#include <QFileInfo>
#include <set>
#include <vector>

using namespace ac::xml;

// Both loaders below reach this through loadInto. The format has no Folder level, so the root
// itself is read as the one folder, and null stands in for the hot and new lists that the
// catalogue reader passes.
int GetBookmarkClipArtData(CXML& xml, ST_XML_CLIPART_FOLDER* folder) {
  if (!xml.Document() || !folder) return 0;
  Node root = xml.SelectRoot("ClipArts", "GetBookmarkClipArtData");
  if (!root) return 0;
  return GetClipArtFileList(root, &folder->files, nullptr, nullptr);
}

// The records are consumed before the document is begun, so they are gone even when this returns
// 0. Only the pointers are reset; list keeps its length, and the null slots are skipped if it is
// passed again.
int SaveClipArtList(CXML& xml, ClipDataList* list) {
  if (!list) return 0;
  // The records are consumed as their names are taken. The user's order
  // stays (the recently used list is newest first); a name met again is
  // written once, where it first stood.
  std::vector<QString> names;
  std::set<QString> seen;
  for (auto& record : *list) {
    if (!record) continue;
    const QString name = FixedToString(record->szFileName);
    // The set only answers whether a name was seen; the vector keeps the order, which the sorted
    // set would lose. A, B, A is written as A, B.
    if (seen.insert(name).second) names.push_back(name);
    record.reset();
  }
  Node root = xml.BeginListDocument("ClipArts");
  if (!root) return 0;
  for (const QString& name : names) AddElementText("FileName", root, name);
  return xml.Save() == 0 ? 1 : 0;
}

namespace {
// An empty data folder must give an empty path; otherwise the result would be "/name", a file at
// the file system's root.
QString bookmarkFile() {
  const QString base = GetDataPath(1);
  return base.isEmpty() ? QString() : base + u'/' + LoadFormatString(446);
}
QString recentFile() {
  const QString base = GetDataPath(12);
  return base.isEmpty() ? QString() : base + u'/' + QString::fromUtf16(ac::names::kRecentlyUsedClipartsXml);
}
// A zero-length file counts as no list, so the callers return before touching the folder.
bool existsNotEmpty(const QString& path) {
  const QFileInfo info(path);
  return !path.isEmpty() && info.isFile() && info.size() > 0;
}
void loadInto(const QString& path, ST_XML_CLIPART_FOLDER* folder, const char* function) {
  CXML xml(path, 1);
  if (!xml.m_bLoadStatus) return;
  if (!GetBookmarkClipArtData(xml, folder)) {
    if (CLog* log = GetLog()) log->Log("Common", __LINE__, function, QStringLiteral("%s Load Failed"), path);
  }
}
}  // namespace

// The clear makes a load replace the entries, where the recently used loader adds to them. It
// comes after the file check, so a missing or empty file leaves the present entries alone.
void GetBookmarkClipArtData(ST_XML_CLIPART_FOLDER* folder) {
  if (!folder || folder->dwKind != CLIPART_KIND_FAVORITE) return;
  const QString path = bookmarkFile();
  if (!existsNotEmpty(path)) return;
  folder->files.clear();
  loadInto(path, folder, "GetBookmarkClipArtData");
}

void GetRecentlyClipArtData(ST_XML_CLIPART_FOLDER* folder) {
  if (!folder) return;
  const QString path = recentFile();
  if (!existsNotEmpty(path)) return;
  loadInto(path, folder, "GetRecentlyClipArtData");
}

void SaveRecentlyClipArtData(ClipDataList* list) {
  if (!list) return;
  const QString path = recentFile();
  if (path.isEmpty()) return;
  // With nothing to write the file has to go, or the old names would return at the next load. A
  // list of null records is not empty in this sense and is still written, without names.
  if (list->empty()) {
    if (QFileInfo::exists(path) && !QFile::remove(path)) AC_LOG("cannot delete %s", path);
    return;
  }
  CXML xml(path, 0);
  SaveClipArtList(xml, list);
}
