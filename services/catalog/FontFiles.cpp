// The font catalogue (Fonts.xml) and the recently used fonts
// (RecentlyUsedFonts.xml).
#include "services/catalog/FontFiles.h"
#include "services/xml/XML.h"
#include "services/xml/XmlValues.h"

#include "platform/Log.h"
#include "platform/SafePath.h"

#include <QDateTime>
#include <QFile>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ac::xml;

namespace {

// The local time "YYYY-MM-DD hh:mm:ss" of a catalogue entry, when it is a
// usable moment.
QDateTime lastUpdate(const QString& text) {
  if (text.size() != 19) return {};
  auto num = [&](int from, int len) { return ac::XmlToInt(text.mid(from, len).toUtf8().constData()); };
  const int year = num(0, 4), month = num(5, 2), day = num(8, 2);
  const int hour = num(11, 2), minute = num(14, 2), second = num(17, 2);
  if (year < 1970 || month < 1 || day < 1 || year > 3000 || month > 12 || day > 31 || hour > 23 || minute > 59 ||
      second > 59)
    return {};
  if (year == 1970 && month == 1 && day == 1 && hour < 12) return {};
  const QDate date(year, month, day);
  if (!date.isValid()) return {};
  return QDateTime(date, QTime(hour, minute, second), Qt::LocalTime);
}

// Removes a downloaded font of the fonts folder that is older than the
// catalogue's change. The name is the catalogue's: every folder on its way is
// opened without following links, and only a plain file is deleted.
void removeOutdatedFont(const QString& fontsFolder, const QString& fileName, const QDateTime& changed) {
  const auto rel = ac::safeRelativeName(fileName);
  if (!rel) return;
  const qsizetype cut = rel->lastIndexOf(u'/');
  const ac::FolderFd folder = ac::OpenFolderBelow(fontsFolder, cut < 0 ? QString() : rel->left(cut), false);
  if (!folder.valid()) return;
  const QByteArray leaf = QFile::encodeName(rel->mid(cut + 1));
  struct statx st {};
  if (::statx(folder.get(), leaf.constData(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME,
              &st) != 0 ||
      !S_ISREG(st.stx_mode) || st.stx_size == 0)
    return;
  // when the file was made: its birth time where the file system keeps one,
  // else its last change (a downloaded font is written once)
  const statx_timestamp made = (st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_mtime;
  if (QDateTime::fromSecsSinceEpoch(made.tv_sec).addMSecs(made.tv_nsec / 1000000) >= changed) return;
  const QString path = fontsFolder + u'/' + *rel;
  AC_LOG("Delete Font : %s", path);
  if (::unlinkat(folder.get(), leaf.constData(), 0) != 0) AC_LOG("Delete Font failed : %s", path);
}

}  // namespace

int GetFontData(CXML& xml, const QString& fontsFolder) {
  if (!xml.Document()) return 0;
  Node root = xml.Document()->find_node([](Node n) { return n.type() == pugi::node_element && std::strcmp(n.name(), "Fonts") == 0; });
  if (!root) {
    AC_LOG("Fonts tag is nothing");
    return 0;
  }
  for (Node node = root.first_child(); node; node = node.next_sibling()) {
    uint32_t act = 0;
    GetAttributeUInt(node, "act", &act);
    if (act != 1) continue;
    auto entry = std::make_unique<ST_FONT_INFO>();
    GetAttributeData(node, "facename", entry->szFaceName, 32);
    GetAttributeData(node, "facenameEng", entry->szFaceNameEng, 32);
    GetAttributeData(node, "filename", entry->szFileName, 256);
    QString type;
    GetAttributeData(node, "fonttype", &type);
    entry->dwFontType = type == QLatin1String("truetype") ? 4 : 0;
    QString update;
    GetAttributeData(node, "lastupdate", &update);
    if (!fontsFolder.isEmpty() && update.size() == 19) {
      // Outdated downloads are removed so that the font picker fetches them
      // again; only plain files inside the program's own fonts folder qualify.
      const QDateTime changed = lastUpdate(update);
      if (changed.isValid()) removeOutdatedFont(fontsFolder, FixedToString(entry->szFileName), changed);
    }
    entry->nUsed1 = 0;
    entry->nUsed2 = 0;
    FontTable().push_back(std::move(entry));
  }
  return 1;
}

int SaveRecentlyUsedFonts(CXML& xml, const std::vector<ST_FONT_INFO*>* list) {
  if (!list) return 0;
  Node root = xml.BeginListDocument("Fonts");
  if (!root) return 0;
  for (const ST_FONT_INFO* font : *list) {
    if (!font) continue;
    Node info = root.append_child("Info");
    SetAttributeText(info, "facename", FixedToString(font->szFaceName));
    SetAttributeText(info, "filename", FixedToString(font->szFileName));
    SetAttributeUInt(info, "fonttype", font->dwFontType);
  }
  return xml.Save() == 0 ? 1 : 0;
}

int GetRecentlyUsedFonts(CXML& xml, FontInfoList* list) {
  if (!xml.Document() || !list) return 0;
  Node root = xml.SelectRoot("Fonts", "GetRecentlyUsedFonts");
  if (!root) return 0;
  for (Node node = root.first_child(); node; node = node.next_sibling()) {
    auto entry = std::make_unique<ST_FONT_INFO>();
    GetAttributeData(node, "facename", entry->szFaceName, 32);
    GetAttributeData(node, "filename", entry->szFileName, 256);
    GetAttributeUInt(node, "fonttype", &entry->dwFontType);
    list->push_back(std::move(entry));
  }
  return 1;
}
