#pragma once
// Applying a theme (a template album of the service) to the whole album:
// each spread keeps its photos and takes a theme spread's backgrounds, clip
// art and empty frames, in the theme's order and over again; the album grows
// when the theme has more spreads; the cover takes the theme's cover unless
// the book has a material cover. The theme replaces the book's look, so a
// theme that was applied empties the undo history (it is no step of it); a
// theme that could not be read or laid changes nothing and keeps it.
#include "editor/EditorState.h"

#include <QString>
#include <functional>
#include <vector>

namespace ac {

// One album position the theme loop visits.
struct ThemeStep {
  int position = 0;     // index in the page list
  int theme = 0;        // the theme page record applied
  bool create = false;  // a new page unit at the end (before an inside back cover)
  int pageType = PAGETYPE_SPREAD;  // the page's kind afterwards
};

// The loop over the album: kinds are the page list's kinds in order,
// themePages the theme's record count (record 0 its cover), pageCount the
// album's page count. Theme spreads repeat in order, never the theme cover.
// Inside covers of a book without a hard cover are passed over (the loop
// runs one position longer, so every spread is themed).
std::vector<ThemeStep> PlanThemeSteps(const std::vector<int>& kinds, int themePages, int coverType, int pageCount);

// What applying a theme needs from around it.
class IThemeHost {
public:
  virtual ~IThemeHost() = default;
  // 1 saved, 0 failed (the customer was told why), 2 cancelled (asked only
  // with unsaved changes).
  virtual int SaveUserData() = 0;
  // Reads the theme at url into data and fetches its materials; false when
  // it cannot be had (offline, unreadable).
  virtual bool ReadTheme(const QString& url, ST_XML_TEMPLATEDATA* data) = 0;
};

enum class ThemeEnd {
  kApplied, kNoUrl, kSaveFailed, kSaveCancelled, kReadFailed, kWrongBookType, kPageFailed,
  kRemovalRefused,  // the customer kept the texts and stamps the theme would remove
};

// What applying a theme to the album would take away: the texts and stamps
// of every page the theme replaces (every page but the cover of a material
// cover) and the spine title.
struct ThemeRemovals {
  int texts = 0;
  int stamps = 0;
  bool spineTitle = false;
  bool Any() const { return texts > 0 || stamps > 0 || spineTitle; }
};
ThemeRemovals CountThemeRemovals(const EditorState& editor);
// The question before they go: what is removed, and that it cannot be undone.
QString ThemeRemovalQuestion(const ThemeRemovals& removals);

// LoadTheme: asks before the customer's texts, stamps or spine title go (OK
// applies, Cancel keeps the book as it is), asks to save unsaved work, reads
// the theme and lays it over a copy of the pages beside the open album; the
// copy's pages go in (EditorState::StandPages) only when every page took its
// theme page. When one cannot, the copy goes: the album and its undo history
// stay as they were and the customer is told once (themeUrl unchanged).
ThemeEnd LoadTheme(EditorState& editor, const QString& url, IThemeHost& host, ST_XML_TEMPLATEDATA* themeData,
                   QString* themeUrl);

}  // namespace ac
