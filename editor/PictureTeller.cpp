#include "editor/PictureTeller.h"

#include "platform/Prompter.h"
#include "platform/SafePath.h"
#include "services/core/AppThread.h"
#include "services/core/StringTable.h"
#include "services/image/ToldOnce.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <map>
#include <mutex>

namespace ac {

namespace {

// The windows' paintings under way on this thread (TellAfterPainting).
thread_local int g_paintings = 0;
// Pictures told for the first time that a painting of this thread found.
thread_local int g_foundInPaintings = 0;

std::atomic<const IPictureBook*> g_book{nullptr};

constexpr unsigned kMsgTooLarge = 555;
constexpr unsigned kMsgNotDrawnInTime = 64102;
constexpr unsigned kMsgPictureCut = 64110;
constexpr unsigned kMsgPictureUnreadable = 64111;
constexpr unsigned kMsgPhotoUnreadable = 64130;
constexpr unsigned kMsgPhotosUnreadable = 64138;
// A picture's line in a list: its name and its pages.
constexpr unsigned kMsgNamedPicture = 64050;
// The pictures past those named: how many, and their pages.
constexpr unsigned kMsgOtherPictures = 64051;
// The most pictures named each on a line of its own: the box stays within
// a small screen.
constexpr std::size_t kMostNamed = 8;

unsigned TextFor(const PictureReport& r) {
  switch (r.state) {
    case PictureState::Cut: return kMsgPictureCut;
    case PictureState::TooLarge: return kMsgTooLarge;
    case PictureState::OutOfTime: return kMsgNotDrawnInTime;
    default: break;
  }
  return r.kind == PictureKind::Photo ? kMsgPhotoUnreadable : kMsgPictureUnreadable;
}

// How far a state keeps a picture from being shown: of several that the
// reports of one file give (a metafile both cut and out of its time), the
// customer is told the one that keeps most of it away.
int Weight(PictureState s) {
  switch (s) {
    case PictureState::Whole: return 0;
    case PictureState::Cut: return 1;
    case PictureState::OutOfTime: return 2;
    case PictureState::TooLarge: return 3;
    case PictureState::Unreadable: return 4;
    case PictureState::Missing: return 5;
  }
  return 0;
}

// One picture to tell: its words, the name the customer knows it by (empty:
// the book's), its file.
struct Telling {
  unsigned text;
  QString name;
  QString path;
};

// The reports gathered while a TellTogether or a work it began stands.
std::mutex g_mutex;
std::weak_ptr<void> g_gathering;
std::vector<Telling> g_gathered;

// The name a picture is told by: the report's, else its book's, else its file's.
QString NameFor(const Telling& t, const IPictureBook* book) {
  if (!t.name.isEmpty()) return t.name;
  const QString known = book ? book->NameOf(t.path) : QString();
  return known.isEmpty() ? leafOf(t.path) : known;
}

// One picture on a line of a list: its name and the pages holding it.
QString LineOf(const Telling& t, const IPictureBook* book) {
  const QString pages = book ? book->PagesOf({t.path}) : QString();
  const QString name = NameFor(t, book);
  return pages.isEmpty() ? QStringLiteral("「%1」").arg(name) : LoadFormatString(kMsgNamedPicture, name, pages);
}

// The words of one box for the pictures: each kind of telling in its own
// words, missing or unreadable photos first, each picture named with its
// pages.
QString WordsFor(const std::vector<Telling>& tellings) {
  const IPictureBook* book = g_book.load();
  // in the book's order of their first pages (what no page holds, last)
  std::vector<std::pair<int, const Telling*>> placed;
  for (const Telling& t : tellings) {
    const int at = book ? book->FirstPageOf(t.path) : -1;
    placed.emplace_back(at < 0 ? INT_MAX : at, &t);
  }
  std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<unsigned> order;
  std::map<unsigned, std::vector<const Telling*>> kinds;
  for (const auto& [at, told] : placed) {
    const Telling& t = *told;
    if (!kinds.count(t.text)) order.push_back(t.text);
    kinds[t.text].push_back(&t);
  }
  std::stable_partition(order.begin(), order.end(), [](unsigned text) { return text == kMsgPhotoUnreadable; });
  QStringList parts;
  for (unsigned text : order) {
    const std::vector<const Telling*>& told = kinds[text];
    if (told.size() == 1) {
      const QString pages = book ? book->PagesOf({told.front()->path}) : QString();
      parts << LoadFormatString(text, NameFor(*told.front(), book)) + (pages.isEmpty() ? QString() : QStringLiteral("\n\n") + pages);
      continue;
    }
    QStringList lines, names, rest;
    for (std::size_t i = 0; i < told.size(); ++i) {
      if (i < kMostNamed) {
        lines << LineOf(*told[i], book);
        names << NameFor(*told[i], book);
      } else {
        rest << told[i]->path;
      }
    }
    if (!rest.isEmpty())
      lines << LoadFormatString(kMsgOtherPictures, int(rest.size()), book ? book->PagesOf(rest) : QString()).trimmed();
    if (text == kMsgPhotoUnreadable)
      parts << LoadFormatString(kMsgPhotosUnreadable, lines.join(QStringLiteral("\n\t")));
    else
      parts << LoadFormatString(text, names.join(QStringLiteral("」「"))) + QStringLiteral("\n\n") + lines.join(u'\n');
  }
  return parts.join(QStringLiteral("\n\n"));
}

// Shows the pictures in one box, on the application's thread: after the
// painting under way there, if any.
void Tell(std::vector<Telling> tellings) {
  if (tellings.empty()) return;
  auto show = [tellings = std::move(tellings)] { ShowMessage(WordsFor(tellings)); };
  if (g_paintings > 0)
    PostToAppThread(std::move(show));
  else
    RunOnAppThread(std::move(show));
}

// The last holder of a gathering let go: what it gathered is told.
void EndGathering() {
  std::vector<Telling> gathered;
  {
    std::lock_guard lock(g_mutex);
    gathered.swap(g_gathered);
  }
  Tell(std::move(gathered));
}

}  // namespace

void PictureTeller::OnPictureStates(const std::vector<PictureReport>& reports) {
  // Each file once, in the truest words its reports give.
  std::vector<const PictureReport*> files;
  for (const PictureReport& r : reports) {
    if (r.state == PictureState::Whole) continue;
    auto same = std::find_if(files.begin(), files.end(), [&](const PictureReport* f) { return f->path == r.path; });
    if (same == files.end())
      files.push_back(&r);
    else if (Weight(r.state) > Weight((*same)->state))
      *same = &r;
  }
  std::vector<Telling> tellings;
  for (const PictureReport* r : files) {
    if (!FirstTelling(r->path)) continue;
    if (g_paintings > 0) ++g_foundInPaintings;
    // named from the book on the application's thread, where its pages are read
    tellings.push_back({TextFor(*r), r->name.isEmpty() ? QString() : leafOf(r->name), r->path});
  }
  if (tellings.empty()) return;
  {
    std::lock_guard lock(g_mutex);
    if (!g_gathering.expired()) {
      g_gathered.insert(g_gathered.end(), tellings.begin(), tellings.end());
      return;
    }
  }
  Tell(std::move(tellings));
}

void SetPictureBook(const IPictureBook* book) { g_book.store(book); }

const IPictureBook* PictureBook() { return g_book.load(); }

TellTogether::TellTogether() {
  std::lock_guard lock(g_mutex);
  m_token = g_gathering.lock();
  if (m_token) return;
  m_token = std::shared_ptr<int>(new int(0), [](int* p) {
    delete p;
    EndGathering();
  });
  g_gathering = m_token;
}

TellTogether::~TellTogether() = default;

std::shared_ptr<void> TellTogether::Token() {
  std::lock_guard lock(g_mutex);
  return g_gathering.lock();
}

TellAfterPainting::TellAfterPainting() : m_foundBefore(g_foundInPaintings) { ++g_paintings; }

bool TellAfterPainting::FoundNew() const { return g_foundInPaintings != m_foundBefore; }

TellAfterPainting::~TellAfterPainting() { --g_paintings; }

void InstallPictureTeller() {
  static PictureTeller teller;
  SetPictureStateListener(&teller);
}

}  // namespace ac
