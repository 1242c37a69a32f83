/*
 * Keeps the fonts a text can be set in and the rows of the font picker. The catalogue is fetched
 * or read from its stored copy into the table behind FontTable(), which the name lookups then
 * search. FontGroups::Fill joins recent, catalogue and installed faces into titled groups, and row
 * numbers are worked out from the group sizes on each call. FontResources brings a service font's
 * file to disk and registers it, with the entry's nUsed1 and nUsed2 recording how far that has
 * come.
 */
#include "editor/FontCatalogue.h"

#include "platform/Constants.h"
#include "platform/Fonts.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "platform/SafePath.h"
#include "services/catalog/FontFiles.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "services/net/Connectivity.h"
#include "services/net/HttpClient.h"
#include "services/net/UrlEncode.h"
#include "services/xml/XML.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

#include <algorithm>
#include <map>

namespace {

constexpr int kFontsFolder = 5;
constexpr int kXmlFolder = 12;
constexpr int kFontDownloadSeconds = 20;

// Empty when there is no data folder; callers must test for that before using the path.
QString XmlFile(const char16_t* name) {
  const QString folder = GetDataPath(kXmlFolder);
  return folder.isEmpty() ? QString() : folder + u'/' + QString::fromUtf16(name);
}

}  // namespace

void GetFontList(const QString& catalogueUrl) {
  const QString local = XmlFile(ac::names::kFontsXml);
  const bool stored = !local.isEmpty() && QFileInfo::exists(local);
  bool fetched = false;
  // Offline or without an address, the stored copy is read further down instead.
  if (InternetConnected() && !catalogueUrl.isEmpty()) {
    // With a catalogue stored from before, a service that does not answer
    // now costs nothing: the fonts known last are offered (and logged). The
    // customer hears of it only when there is no catalogue at all.
    CXML xml(catalogueUrl, stored ? CXML::kLoadQuiet : 1);
    // With neither a fetched nor a stored catalogue there is no table to offer, so the face-name
    // source is not set either.
    if (!xml.m_bLoadStatus && !stored) return;
    if (!xml.m_bLoadStatus) {
      AC_LOG("font catalogue not fetched : the one stored last is used");
    } else if (GetFontData(xml, GetDataPath(kFontsFolder))) {
      fetched = true;
      // Saved only after GetFontData has accepted it, so a catalogue that cannot be read never
      // replaces the stored copy.
      if (!local.isEmpty() && QDir().mkpath(QFileInfo(local).path())) xml.SaveXML(local);
    } else {
      AC_LOG("GetFontData Failed");
      fetched = true;
    }
  }
  if (!fetched && stored) {
    CXML xml(local, 1);
    if (!xml.m_bLoadStatus || !GetFontData(xml, QString())) AC_LOG("GetFontData Failed");
  }
  // The face-name conversion reads the table.
  ac::SetFontTableSource([] {
    // Captures nothing and reads FontTable() at the time of the call; the names are handed out as
    // copies.
    std::vector<std::pair<QString, QString>> pairs;
    for (const auto& f : FontTable())
      if (f) pairs.emplace_back(FixedToString(f->szFaceName), FixedToString(f->szFaceNameEng));
    return pairs;
  });
}

// Works on a copy because FindFontInfo may rewrite the name. The lookup also sets the used marks
// of the entry it finds.
bool IsCatalogueFont(const QString& faceName) {
  QString face = faceName;
  return FindFontInfo(&face) == 1;
}

// Looks for an exact, case-sensitive match and stops at the first entry that fits by either name.
// A match by English name replaces *faceName with the entry's szFaceName, so the caller goes on
// with that one; without a match the string is left alone.
int FindFontInfo(QString* faceName) {
  if (!faceName || FontTable().empty()) return 0;
  for (const auto& f : FontTable()) {
    if (!f) continue;
    const QString face = FixedToString(f->szFaceName);
    const bool byFace = face == *faceName;
    const bool byEnglish = !byFace && FixedToString(f->szFaceNameEng) == *faceName;
    if (!byFace && !byEnglish) continue;
    f->nUsed1 = 1;
    f->nUsed2 = 1;
    if (byEnglish) *faceName = face;
    return 1;
  }
  return 0;
}

namespace ac {

std::vector<InstalledFace> InstalledFaces() {
  std::vector<InstalledFace> out;
  std::vector<InstalledFace> vertical;
  for (const QString& family : QFontDatabase::families()) {
    // Families already named with "@" are skipped, or the vertical copy below would get a second
    // "@".
    if (family.isEmpty() || family.startsWith(u'@')) continue;
    // Fill sorts by this flag as trueType, so any scalable family counts as TrueType there.
    const bool scalable = QFontDatabase::isScalable(family);
    out.push_back({family, scalable});
    // Linux has no "@" fonts: the text engine writes any Japanese face
    // vertically under its "@" name, so each one is offered that way too.
    if (QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese))
      vertical.push_back({QLatin1Char('@') + family, scalable});
  }
  out.insert(out.end(), vertical.begin(), vertical.end());
  return out;
}

// Falls back in steps: the preferred family, then the first Japanese family that is neither
// vertical nor private, then the preferred name again even though it is not installed.
QString DefaultTextFace() {
  const QString standIn = QString::fromUtf16(kJapaneseSansFamily);
  const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
  if (japanese.contains(standIn)) return standIn;
  for (const QString& family : japanese)
    if (!family.isEmpty() && !family.startsWith(u'@') && !QFontDatabase::isPrivateFamily(family)) return family;
  return standIn;
}

// Judges a vertical name by its face without the "@". Installed families match regardless of case,
// catalogue names only exactly, and a catalogue face counts even if its file has not been
// downloaded yet.
bool FaceAvailable(const QString& face) {
  const QString name = face.startsWith(u'@') ? face.mid(1) : face;
  if (name.isEmpty()) return false;
  return QFontDatabase::families().contains(name, Qt::CaseInsensitive) || IsCatalogueFont(name);
}

QString FaceShown(const QString& face) {
  if (FaceAvailable(face)) return face;
  return face.startsWith(u'@') ? QLatin1Char('@') + DefaultTextFace() : DefaultTextFace();
}

// ---- the picker's rows -------------------------------------------------------------

int FontGroups::AddGroup(const QString& title) {
  // A title already present gives back its index, so adding a group twice is harmless and titles
  // stay unique.
  for (size_t i = 0; i < m_groups.size(); ++i)
    if (m_groups[i].title == title) return int(i);
  m_groups.push_back(Group{title, {}});
  return int(m_groups.size()) - 1;
}

// One title row plus one row for each font; an empty group takes no row, so its title is not
// shown. The index must be valid.
int FontGroups::GroupRows(int group) const {
  const Group& g = m_groups[size_t(group)];
  return g.fonts.empty() ? 0 : 1 + int(g.fonts.size());
}

// Groups of 3, 0 and 2 fonts take 4, 0 and 3 rows and start at rows 0, 4 and 4. Passing the number
// of groups gives the total, 7, which is how RowCount works.
int FontGroups::GroupStart(int group) const {
  int row = 0;
  for (int i = 0; i < group; ++i) row += GroupRows(i);
  return row;
}

// Returns the new font's row, or -1 for an empty face or a bad group. A service face that mayList
// refuses is not added, and the result is then the first row past its group.
int FontGroups::AddFont(int group, const QString& face, std::uint32_t type, const ST_FONT_INFO* source) {
  if (face.isEmpty() || group < 0 || group >= int(m_groups.size())) return -1;
  const int rows = GroupStart(group) + GroupRows(group);
  auto font = std::make_unique<ST_FONT_INFO>();
  // Only the two names are taken from the source; its used marks are not, so a service row starts
  // with its own.
  if (source) {
    std::copy(std::begin(source->szFileName), std::end(source->szFileName), std::begin(font->szFileName));
    std::copy(std::begin(source->szFaceNameEng), std::end(source->szFaceNameEng), std::begin(font->szFaceNameEng));
  }
  CopyToFixed(font->szFaceName, face);
  font->dwFontType = type;
  Group& g = m_groups[size_t(group)];
  // Faces outside the service group need no file: with both marks set, AddResource accepts them at
  // once.
  if (g.title != QLatin1String(kFontGroupService)) {
    font->nUsed1 = font->nUsed2 = 1;
  } else if (!mayList(font.get())) {
    return rows;
  }
  g.fonts.push_back(std::move(font));
  return GroupStart(group) + GroupRows(group) - 1;
}

// The recent group has to be added first, since AddRecentlyItem and RecentList take the front
// group for it. Fill clears nothing: a group already there is added to.
void FontGroups::Fill(const FontInfoList& recent, const FontInfoList& table,
                      const std::vector<InstalledFace>& installed) {
  // Installed faces in four sets, each ordered and each name once.
  std::map<QString, bool> horizontal[2], vertical[2];  // [0] TrueType, [1] other
  for (const InstalledFace& f : installed) {
    auto& set = f.name.startsWith(u'@') ? vertical : horizontal;
    set[f.trueType ? 0 : 1].emplace(f.name, true);
  }
  const int r = AddGroup(QLatin1String(kFontGroupRecent));
  // Types other than 4 become 0, the same two values the installed faces get below.
  for (const auto& rec : recent)
    if (rec) AddFont(r, FixedToString(rec->szFaceName), rec->dwFontType == 4 ? 4 : 0, rec.get());
  if (!table.empty()) {
    const int s = AddGroup(QLatin1String(kFontGroupService));
    for (const auto& f : table)
      if (f) AddFont(s, FixedToString(f->szFaceName), f->dwFontType, f.get());
  }
  const int h = AddGroup(QLatin1String(kFontGroupHorizontal));
  for (const auto& [name, _] : horizontal[0]) AddFont(h, name, 4, nullptr);
  for (const auto& [name, _] : horizontal[1]) AddFont(h, name, 0, nullptr);
  const int v = AddGroup(QLatin1String(kFontGroupVertical));
  for (const auto& [name, _] : vertical[0]) AddFont(v, name, 4, nullptr);
  for (const auto& [name, _] : vertical[1]) AddFont(v, name, 0, nullptr);
}

int FontGroups::RowCount() const { return GroupStart(int(m_groups.size())); }

// The entry stays owned by its group, so the pointer is good only until that entry is removed.
// Title rows and rows out of range give null.
ST_FONT_INFO* FontGroups::GetFontInfoAt(int row) const {
  for (int g = 0, start = 0; g < int(m_groups.size()); start += GroupRows(g), ++g) {
    const int rows = GroupRows(g);
    // With a group starting at row 4 and taking 3 rows, row 4 is the title, row 5 is fonts[0] and
    // row 6 is fonts[1].
    if (row > start && row < start + rows) return m_groups[size_t(g)].fonts[size_t(row - start - 1)].get();
  }
  return nullptr;
}

const FontGroups::Group* FontGroups::GetGroupAt(int row) const {
  // An empty group shares its start with the next one; without the GroupRows test it would be
  // returned in place of the group really shown there.
  for (int g = 0, start = 0; g < int(m_groups.size()); start += GroupRows(g), ++g)
    if (GroupRows(g) && row == start) return &m_groups[size_t(g)];
  return nullptr;
}

QString FontGroups::RowText(int row) const {
  if (const Group* g = GetGroupAt(row)) return g->title;
  if (const ST_FONT_INFO* f = GetFontInfoAt(row)) return FixedToString(f->szFaceName);
  return {};
}

bool FontGroups::IsGroupTitle(const QString& text) const {
  return std::any_of(m_groups.begin(), m_groups.end(), [&](const Group& g) { return g.title == text; });
}

// Moves a selection off a title; other rows come back unchanged. With titles at 0 and 3 and faces
// at 1, 2 and 4, row 3 goes to 4 downwards and to 2 upwards, while row 0 upwards finds nothing and
// turns to 1. A direction of 0 counts as down.
int FontGroups::SkipTitle(int row, int direction) const {
  const int count = RowCount();
  if (row < 0 || row >= count || !GetGroupAt(row)) return row;
  const int step = direction < 0 ? -1 : 1;
  int next = row + step;
  while (next >= 0 && next < count && GetGroupAt(next)) next += step;
  if (next < 0 || next >= count) {
    // Nothing beyond: the nearest face row the other way.
    next = row - step;
    while (next >= 0 && next < count && GetGroupAt(next)) next -= step;
  }
  return (next >= 0 && next < count) ? next : row;
}

// Searches from the given row to the end without wrapping round, ignoring case. Empty text matches
// the first face row reached.
int FontGroups::FindPrefix(const QString& text, int from) const {
  for (int row = std::max(0, from); row < RowCount(); ++row)
    if (GetFontInfoAt(row) && RowText(row).startsWith(text, Qt::CaseInsensitive)) return row;
  return -1;
}

int FontGroups::AddRecentlyItem(const ST_FONT_INFO& font) {
  const QString face = FixedToString(font.szFaceName);
  if (face.isEmpty()) {
    AC_LOG("Invalide Parameter");
    return -1;
  }
  if (m_groups.empty()) AddGroup(QLatin1String(kFontGroupRecent));
  // Copied before anything is erased: the argument may be the very entry that is about to go.
  auto copy = std::make_unique<ST_FONT_INFO>(font);
  Group& recent = m_groups.front();
  // The face once: an earlier entry of it goes (exact names, not prefixes,
  // so that "Arial" does not take "Arial Black" with it).
  recent.fonts.erase(std::remove_if(recent.fonts.begin(), recent.fonts.end(),
                                    [&](const auto& f) { return FixedToString(f->szFaceName) == face; }),
                     recent.fonts.end());
  // Makes room for the insertion: a full list loses its oldest entries from the end and holds
  // kRecentFontMax again afterwards.
  if (int(recent.fonts.size()) >= kRecentFontMax) recent.fonts.resize(kRecentFontMax - 1);
  recent.fonts.insert(recent.fonts.begin(), std::move(copy));
  return 1;
}

// The pointers still belong to the group; a later AddRecentlyItem may remove what they point to.
std::vector<ST_FONT_INFO*> FontGroups::RecentList() const {
  std::vector<ST_FONT_INFO*> out;
  if (m_groups.empty()) return out;
  for (const auto& f : m_groups.front().fonts) out.push_back(f.get());
  return out;
}

// ---- service fonts ------------------------------------------------------------------

QString FontResources::DownloadUrl(const ST_FONT_INFO& font) const {
  // The font file is expected beside the catalogue: a catalogue at fonts/list.xml and a file a.ttf
  // give fonts/a.ttf. An empty result means the name was refused or the catalogue address has no
  // slash.
  const QString name = FixedToString(font.szFileName);
  const qsizetype cut = m_strCatalogueUrl.lastIndexOf(u'/');
  if (name.isEmpty() || cut < 0 || !safeRelativeName(name)) return {};
  return m_strCatalogueUrl.left(cut) + u'/' + PathSegment(name);
}

QString FontResources::LocalPath(const ST_FONT_INFO& font) const {
  const QString folder = m_strFontsFolder.isEmpty() ? GetDataPath(kFontsFolder) : m_strFontsFolder;
  if (folder.isEmpty()) return {};
  return safeChildPath(folder, FixedToString(font.szFileName)).value_or(QString());
}

// Registered fonts last as long as this object; each successful Register added one path to undo
// here.
FontResources::~FontResources() {
  for (const QString& path : m_Registered) UnregisterFontFile(path);
}

QString FontFacesMemoryFile() {
  const QString folder = GetDataPath(kXmlFolder);
  return folder.isEmpty() ? QString() : folder + QStringLiteral("/FontFaces.cache");
}

bool FontResources::Register(ST_FONT_INFO* font, const QString& path) {
  const QString family =
      RegisterFontFile(path, FixedToString(font->szFaceName), FixedToString(font->szFaceNameEng), FontFacesMemoryFile());
  if (family.isEmpty()) {
    AC_LOG("AddFontResourceEx Failed : %s", path);
    return false;
  }
  // Set only on success, so after a failure the next AddResource tries to register again.
  font->nUsed2 = 1;
  m_Registered.append(path);
  return true;
}

// Here nUsed1 means the file is on disk and nUsed2 that it is registered. When listing, nothing is
// downloaded and no message is shown: a missing font is accepted if it could be fetched now. When
// not listing, it is downloaded and registered before true is returned.
bool FontResources::AddResource(bool listing, ST_FONT_INFO* font) {
  if (!font) return false;
  // Installed and recently used faces, and service fonts already registered.
  if (font->nUsed1 && font->nUsed2) return true;
  const QString path = LocalPath(*font);
  if (path.isEmpty()) {
    AC_LOG("refused font file name [%s]", FixedToString(font->szFileName));
    return false;
  }
  // An empty file does not count as a font and is downloaded again.
  if (QFileInfo(path).isFile() && QFileInfo(path).size() > 0) font->nUsed1 = 1;
  if (!font->nUsed1) {
    const bool online = InternetConnected() != 0;
    if (listing) {
      if (!online) AC_LOG("%s", LoadFormatString(359));
      return online;
    }
    if (!online) {
      ShowMessage(LoadFormatString(359), MB_OK | MB_TOPMOST);
      return false;
    }
    const QString url = DownloadUrl(*font);
    QDir().mkpath(QFileInfo(path).path());
    // A refused name gives an empty address, which ends in the same message as a failed download.
    if (url.isEmpty() || !DownLoadImage(url, path, kFontDownloadSeconds)) {
      AC_LOG("DownLoadImage Failed : %s", url);
      ShowMessage(LoadFormatString(447, FixedToString(font->szFaceName)), MB_OK | MB_TOPMOST);
      return false;
    }
    // Marked before registering, so if that fails the next call does not download the file again.
    font->nUsed1 = 1;
  }
  // A font on disk is made usable when it is listed too (the font box's
  // fill): texts of a work opened again are drawn in it before it is picked.
  if (font->nUsed2) return true;
  return Register(font, path);
}

// No stored list is a normal case and gives an empty one.
FontInfoList LoadRecentlyUsedFonts() {
  FontInfoList list;
  const QString path = XmlFile(names::kRecentlyUsedFontsXml);
  if (path.isEmpty() || !QFileInfo::exists(path)) return list;
  CXML xml(path, 1);
  if (xml.m_bLoadStatus) GetRecentlyUsedFonts(xml, &list);
  return list;
}

bool SaveRecentlyUsedFonts(const std::vector<ST_FONT_INFO*>& list) {
  const QString path = XmlFile(names::kRecentlyUsedFontsXml);
  if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).path())) return false;
  CXML xml(path, 0);
  // Calls the overload that takes the CXML, whose success value is 1.
  return SaveRecentlyUsedFonts(xml, &list) == 1;
}

}  // namespace ac
