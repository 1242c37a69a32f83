#include "order/PageCheck.h"
#include "services/image/ToldOnce.h"

#include "model/emf/DrawEMF.h"
#include "model/emf/MetafileCheck.h"
#include "model/page/CartItem.h"
#include "model/page/ImageObj.h"
#include "model/page/MetafileSize.h"
#include "platform/Log.h"
#include "services/core/StringTable.h"
#include "services/files/FileOps.h"
#include "services/image/CheckList.h"

#include <QHash>
#include <QStringList>

#include <optional>
#include <utility>

namespace ac {

namespace {

// A broken picture's line: its name and the pages holding it.
constexpr unsigned kTextNamedPicture = 64050;
// The broken pictures past those named: how many, and their pages.
constexpr unsigned kTextOtherPictures = 64051;
// Nothing of the order was sent; the book is kept.
constexpr unsigned kTextNothingSent = 64052;
// The most broken pictures named each on a line of its own: the message
// stays within a small screen.
constexpr qsizetype kMostNamedPictures = 8;

bool Taken(int pageType, int coverType) {
  if (coverType == 2) return true;
  if (coverType == 1) return pageType == PAGETYPE_SPREAD;
  return pageType != PAGETYPE_INSIDE_FRONT && pageType != PAGETYPE_INSIDE_BACK;
}

// The list of broken pages as the user reads it.
class PageList {
public:
  void Flush() {
    if (!m_range) return;
    Add(QStringLiteral("%1~%2").arg(m_range->first).arg(m_range->second));
    m_range.reset();
  }
  void Add(const QString& item) {
    if (m_text.isEmpty())
      m_text = LoadStringResource(445) + u' ' + item;
    else
      m_text += QStringLiteral(", ") + item;
  }
  void Spread(int counter) {
    if (m_range && m_range->second == counter - 2) {
      m_range->second = counter;
      return;
    }
    Flush();
    m_range = std::make_pair(counter - 1, counter);
  }
  const QString& Text() const { return m_text; }

private:
  QString m_text;
  std::optional<std::pair<int, int>> m_range;
};

}  // namespace

QString PageListText(const std::vector<CCartItem*>& pages, int coverType, const std::vector<bool>& on) {
  PageList list;
  int counter = 0;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const CCartItem* page = pages[p];
    if (!Taken(page->m_PageType, coverType)) continue;
    if (page->m_PageType == PAGETYPE_SPREAD) counter += 2;
    if (!on[p]) {
      list.Flush();
      continue;
    }
    switch (page->m_PageType) {
      case PAGETYPE_FRONT_COVER:
        list.Add(LoadStringResource(282));
        break;
      case PAGETYPE_INSIDE_FRONT:
        list.Add(LoadStringResource(455));
        break;
      case PAGETYPE_INSIDE_BACK:
        list.Flush();
        list.Add(LoadStringResource(456));
        break;
      default:
        list.Spread(counter);
    }
  }
  list.Flush();
  return list.Text();
}

bool CheckCartItem(const std::vector<CCartItem*>& pages, int coverType, QString* text) {
  // Every picture to check, in album order: the photos, and the clip art
  // and backgrounds the page prints (the inside covers' hidden halves are
  // not printed). A clip art or background file that is not there is the
  // order's earlier check's to tell (texts 336 and 277), not judged here.
  // A file placed on many pages (a stamp, a background) is checked once.
  struct Checked {
    CImageObj* obj;
    std::size_t page;  // index in pages
    int file;          // index in paths
  };
  std::vector<Checked> checked;
  QStringList paths;
  std::vector<bool> drawnPictures;
  QHash<QString, int> fileOf;
  const auto add = [&](CImageObj* obj, std::size_t page, bool drawn) {
    if (obj->m_strPath.isEmpty() || (drawn && !::IsExistFile(obj->m_strPath))) return;
    // A path checked as a photo and as a drawn picture is checked as both.
    const QString key = (drawn ? QStringLiteral("d:") : QStringLiteral("p:")) + obj->m_strPath;
    auto it = fileOf.find(key);
    if (it == fileOf.end()) {
      it = fileOf.insert(key, int(paths.size()));
      paths << obj->m_strPath;
      drawnPictures.push_back(drawn);
    }
    checked.push_back({obj, page, *it});
  };
  for (std::size_t p = 0; p < pages.size(); ++p) {
    CCartItem* page = pages[p];
    if (!page) {
      AC_LOG("Invalide Parameter");
      if (text) *text = QStringLiteral("Invalide Parameter");
      return false;
    }
    if (!Taken(page->m_PageType, coverType)) continue;
    for (const auto& obj : page->m_ImageObjList) add(obj.get(), p, false);
    for (const auto& obj : page->m_ClipArtList) add(obj.get(), p, true);
    if (page->m_PageType != PAGETYPE_INSIDE_FRONT) add(&page->m_LeftBg, p, true);
    if (page->m_PageType != PAGETYPE_INSIDE_BACK) add(&page->m_RightBg, p, true);
  }
  // A metafile must be whole as its playback meets it: its records inside
  // the file up to its end record, every bitmap in them whole. A photo's is
  // drawn by the photo's load, which must take the file for a metafile (by
  // its header's size) and draw it at its natural size: one it does not
  // take is read as a picture file that it is not, one without a natural
  // size the load cannot draw; either would stop the print at its page.
  const MetafileJudge metafile = [](const QString& path, bool drawn) {
    QString reason;
    PictureState verdict = CheckMetafileFileWhole(path, &reason);
    if (verdict == PictureState::Whole && !drawn) {
      if (!IsMetafileFile(path)) {
        verdict = PictureState::Unreadable;
        reason = QStringLiteral("its header gives no size a metafile may have");
      } else if (EMFNaturalSize(ReadMetafileFile(path)).isEmpty()) {
        verdict = PictureState::TooLarge;
        reason = QStringLiteral("no natural size to draw it at");
      }
    }
    if (verdict != PictureState::Whole) AC_LOG("metafile not whole : %s (%s)", path, reason);
    return verdict;
  };
  // The pool's workers tell nobody (this thread waits for them): every
  // verdict comes back here, and the customer is told of them all at once.
  const std::vector<PictureState> verdicts = JudgeFiles(paths, &drawnPictures, metafile);
  // The broken pictures by the name the customer knows them by, in album
  // order of their first page, each with the pages holding it.
  QStringList names;
  QHash<QString, std::vector<bool>> brokenPagesOf;
  for (const Checked& c : checked) {
    const PictureState verdict =
        std::size_t(c.file) < verdicts.size() ? verdicts[std::size_t(c.file)] : PictureState::Unreadable;
    const bool ok = verdict == PictureState::Whole;
    // A picture found not whole keeps the reason its load found, if any; one
    // too large to check is so, whatever its load found.
    if (ok)
      c.obj->SetState(ac::PictureState::Whole);
    else if (verdict == PictureState::TooLarge)
      c.obj->SetState(ac::PictureState::TooLarge);
    else if (c.obj->State() == ac::PictureState::Whole)
      c.obj->SetState(ac::PictureState::Cut);  // loaded, but not whole: labelled broken
    if (ok) continue;
    AC_LOG("CheckFile Failed : %s", paths[c.file]);
    // The caller's one box names it: that is its telling, and a road that
    // meets the file as it stands (the page strip drawing the page again, a
    // visit) says nothing more of it.
    if (text) FirstTelling(paths[c.file]);
    const QString name = PhotoNameOf(*c.obj);
    auto it = brokenPagesOf.find(name);
    if (it == brokenPagesOf.end()) {
      names << name;
      it = brokenPagesOf.insert(name, std::vector<bool>(pages.size(), false));
    }
    (*it)[c.page] = true;
  }
  if (names.isEmpty()) return true;
  if (!text) return false;
  // Each named picture on a line of its own, with its pages; past the most
  // a message can show, the others in one line with all their pages.
  QStringList lines;
  std::vector<bool> others(pages.size(), false);
  for (qsizetype i = 0; i < names.size(); ++i) {
    const std::vector<bool>& on = brokenPagesOf.value(names[i]);
    if (i < kMostNamedPictures) {
      lines << LoadFormatString(kTextNamedPicture, names[i], PageListText(pages, coverType, on));
      continue;
    }
    for (std::size_t p = 0; p < pages.size(); ++p) others[p] = others[p] || on[p];
  }
  if (names.size() > kMostNamedPictures)
    lines << LoadFormatString(kTextOtherPictures, int(names.size() - kMostNamedPictures),
                              PageListText(pages, coverType, others));
  *text = LoadFormatString(442, lines.join(u'\n') + QStringLiteral("\n\n") + LoadStringResource(kTextNothingSent));
  return false;
}

}  // namespace ac
