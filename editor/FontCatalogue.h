#pragma once
// The fonts a text may use, without widgets: the program-wide font table
// from the service's catalogue (Fonts.xml), the lookup the album loader uses,
// and the rows of the font picker in its four titled groups (recently used,
// the service's fonts, installed horizontal and vertical faces) with the
// download and registration of a service font when it is picked.
#include "services/catalog/Catalog.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// Loads the catalogue into the font table: from the service when online (and
// keeps a copy in the Xml folder), else from that copy.
void GetFontList(const QString& catalogueUrl);
// 1 when the table holds the face (by face name, then English name); sets the
// entry's flags, and an English match replaces *faceName by the face name.
int FindFontInfo(QString* faceName);
// Whether the loaded font table (the service's catalogue) offers the face.
bool IsCatalogueFont(const QString& faceName);

namespace ac {

// The title image names of the groups, which are also their title rows' texts.
inline constexpr char kFontGroupRecent[] = "IDR_GIF_FACENAME_TITLE_04";
inline constexpr char kFontGroupService[] = "IDR_GIF_FACENAME_TITLE_01";
inline constexpr char kFontGroupHorizontal[] = "IDR_GIF_FACENAME_TITLE_02";
inline constexpr char kFontGroupVertical[] = "IDR_GIF_FACENAME_TITLE_03";
inline constexpr int kRecentFontMax = 5;

// An installed face as the picker lists it.
struct InstalledFace {
  QString name;
  bool trueType = false;
};
// The installed faces (QFontDatabase), each once, scalable ones as TrueType,
// and an "@" face (vertical writing, drawn by the text engine) for each Japanese one.
std::vector<InstalledFace> InstalledFaces();
// The face a new text takes until the user picks another: the Japanese stand-in
// face (kJapaneseSansFamily, Noto Sans CJK JP of fonts-noto-cjk) when it is
// installed, else the first installed face that writes Japanese, else the
// stand-in's name (the font aliases then draw it).
QString DefaultTextFace();
// Whether the face (its "@" aside) is installed here or offered by the
// service's catalogue: one a stored text names but this machine lacks (the
// service's "MS UI Gothic") is drawn by a stand-in face instead.
bool FaceAvailable(const QString& face);
// The face a text is drawn with as the customer should see it named: the
// face itself when available, else the default face (its "@" kept).
QString FaceShown(const QString& face);

// The picker's rows: per group that has fonts, its title row and one row per font.
class FontGroups {
public:
  struct Group {
    QString title;
    std::vector<std::unique_ptr<ST_FONT_INFO>> fonts;
  };
  // Whether a service font may be listed (AddResource's listing answer).
  std::function<bool(ST_FONT_INFO*)> mayList = [](ST_FONT_INFO*) { return true; };

  int AddGroup(const QString& title);
  // Appends a font to a group; the row after the inserted rows, or -1.
  int AddFont(int group, const QString& face, std::uint32_t type, const ST_FONT_INFO* source);
  // Fills every group: recent records, the font table, the installed faces.
  void Fill(const FontInfoList& recent, const FontInfoList& table, const std::vector<InstalledFace>& installed);

  int RowCount() const;
  QString RowText(int row) const;
  ST_FONT_INFO* GetFontInfoAt(int row) const;
  const Group* GetGroupAt(int row) const;
  bool IsGroupTitle(const QString& text) const;
  // The face row a move onto row lands on: a title row moves on in the direction.
  int SkipTitle(int row, int direction) const;
  // The first face row whose text starts with the text (case-insensitive), or -1.
  int FindPrefix(const QString& text, int from = 0) const;

  // Puts the face at the top of the recent group (at most five, each once);
  // returns its row (1). The recent records to save follow from RecentList.
  int AddRecentlyItem(const ST_FONT_INFO& font);
  std::vector<ST_FONT_INFO*> RecentList() const;
  const std::vector<Group>& Groups() const { return m_groups; }

private:
  // First row of a group (its title row), and its row count.
  int GroupStart(int group) const;
  int GroupRows(int group) const;
  std::vector<Group> m_groups;
};

// Makes service fonts usable: the download from the catalogue's folder into
// the fonts folder and the registration for this process. What it registered
// it takes back when it goes (with the font box that owns it, at the end of
// the run): the faces are then drawn as in a run that has not picked them.
class FontResources {
public:
  FontResources() = default;
  ~FontResources();
  FontResources(const FontResources&) = delete;
  FontResources& operator=(const FontResources&) = delete;

  QString m_strCatalogueUrl;
  QString m_strFontsFolder;
  QStringList m_Registered;
  // listing: whether the font may be listed (one already on disk is
  // registered then too); otherwise download when needed and register
  // (messages 359 and 447 on failure).
  bool AddResource(bool listing, ST_FONT_INFO* font);
  // Where a font of the table is downloaded from, and its local file; empty
  // when the name is refused.
  QString DownloadUrl(const ST_FONT_INFO& font) const;
  QString LocalPath(const ST_FONT_INFO& font) const;

private:
  bool Register(ST_FONT_INFO* font, const QString& path);
};

// The file in the Xml folder (a cache) where the registrations of service
// fonts are remembered between runs (ac::RegisterFontFile's faceMemory), so
// that the first book does not tell each file's face again.
QString FontFacesMemoryFile();

// Reads and writes RecentlyUsedFonts.xml in the Xml folder.
FontInfoList LoadRecentlyUsedFonts();
bool SaveRecentlyUsedFonts(const std::vector<ST_FONT_INFO*>& list);

}  // namespace ac
