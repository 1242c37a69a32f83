#include "editor/PictureTeller.h"

#include "platform/Prompter.h"
#include "services/core/AppThread.h"
#include "services/core/StringTable.h"
#include "platform/SafePath.h"
#include "services/image/ToldOnce.h"

#include <QStringList>

namespace ac {

namespace {

// The windows' paintings under way on this thread (TellAfterPainting).
thread_local int g_paintings = 0;
// Pictures told for the first time that a painting of this thread found.
thread_local int g_foundInPaintings = 0;

constexpr unsigned kMsgTooLarge = 555;
constexpr unsigned kMsgNotDrawnInTime = 64102;
constexpr unsigned kMsgPictureCut = 64110;
constexpr unsigned kMsgPictureUnreadable = 64111;
constexpr unsigned kMsgPhotoUnreadable = 64130;
constexpr unsigned kMsgPhotosUnreadable = 64138;

// What is told of a file, for the once-a-file rule.
ToldOf ToldFor(const PictureReport& r) {
  if (r.state == PictureState::Cut) return ToldOf::PictureCut;
  if (r.kind == PictureKind::Metafile) return ToldOf::NotDrawnWhole;
  return r.kind == PictureKind::Photo ? ToldOf::PhotoUnreadable : ToldOf::PictureUnreadable;
}

unsigned TextFor(const PictureReport& r) {
  switch (r.state) {
    case PictureState::Cut: return kMsgPictureCut;
    case PictureState::TooLarge: return kMsgTooLarge;
    case PictureState::OutOfTime: return kMsgNotDrawnInTime;
    default: break;
  }
  return r.kind == PictureKind::Photo ? kMsgPhotoUnreadable : kMsgPictureUnreadable;
}

}  // namespace

void PictureTeller::OnPictureStates(const std::vector<PictureReport>& reports) {
  QStringList photos;  // missing or unreadable photos: told together
  QStringList others;
  for (const PictureReport& r : reports) {
    if (r.state == PictureState::Whole || !FirstTelling(r.path, ToldFor(r))) continue;
    if (g_paintings > 0) ++g_foundInPaintings;
    const QString name = r.name.isEmpty() ? leafOf(r.path) : leafOf(r.name);
    const unsigned text = TextFor(r);
    if (text == kMsgPhotoUnreadable)
      photos << name;
    else
      others << LoadFormatString(text, name);
  }
  if (photos.size() == 1) others.prepend(LoadFormatString(kMsgPhotoUnreadable, photos.front()));
  if (photos.size() > 1) others.prepend(LoadFormatString(kMsgPhotosUnreadable, photos.join(QStringLiteral("\n\t"))));
  // Met inside a window's painting: shown once the painting has ended, which
  // a message box must not enter.
  for (const QString& text : others) {
    auto show = [text] { ShowMessage(text); };
    if (g_paintings > 0)
      PostToAppThread(std::move(show));
    else
      RunOnAppThread(std::move(show));
  }
}

TellAfterPainting::TellAfterPainting() : m_foundBefore(g_foundInPaintings) { ++g_paintings; }

bool TellAfterPainting::FoundNew() const { return g_foundInPaintings != m_foundBefore; }

TellAfterPainting::~TellAfterPainting() { --g_paintings; }

void InstallPictureTeller() {
  static PictureTeller teller;
  SetPictureStateListener(&teller);
}

}  // namespace ac
