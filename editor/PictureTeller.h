#pragma once
// The editor's words for a picture the page model found not whole: which
// text of the string table tells it, and that each file is told once as it
// stands, in one set of words (services/image/ToldOnce.h), whichever road
// met it first -- the page's load, the page strip, the preview, the print,
// a metafile's playback. The page model reports (model/emf/PictureState.h);
// this tells. Pictures found together -- an open and the strip it draws, a
// page's visit, a preview's page -- are told in one box that names each
// with the pages of the open book holding it.
#include "model/emf/PictureState.h"

#include <QStringList>

#include <memory>

namespace ac {

class PictureTeller final : public IPictureStateListener {
public:
  // A photo missing, unreadable or cut, a clip art's or background's
  // picture, a metafile drawn short: the reports of files not told before,
  // each in the truest words its reports give, shown on the application's
  // thread in one box: at once there, after the painting under way where
  // one holds a TellAfterPainting, at the end of the gathering under way
  // where one stands (TellTogether).
  void OnPictureStates(const std::vector<PictureReport>& reports) override;
};

// The book the customer has open, as the words about its pictures name it.
class IPictureBook {
public:
  virtual ~IPictureBook() = default;
  // The name the customer knows the picture of the file path by (a photo
  // by its own file, a clip art or background by its file's name); empty
  // when no picture of the book has it.
  virtual QString NameOf(const QString& path) const = 0;
  // Where the first page holding a picture of the file stands in the book
  // (the pictures are named in the book's order); -1 when none.
  virtual int FirstPageOf(const QString& path) const = 0;
  // The pages holding a picture of any of the files, as the customer reads
  // them ("ページ番号： 表カバー, 1~4"); empty when none.
  virtual QString PagesOf(const QStringList& paths) const = 0;
};
// The application's thread: the book the words name pages of (null: none).
// The book must stay until it is set again or cleared.
void SetPictureBook(const IPictureBook* book);
const IPictureBook* PictureBook();

// Held on the application's thread around a step that finds pictures
// together (an open, a page's visit, a preview's page): what every thread
// reports meanwhile is told in one box once the outermost such step has
// ended and the work it began that holds a Token (the page strip's drawing)
// has too.
class TellTogether {
public:
  TellTogether();
  ~TellTogether();
  TellTogether(const TellTogether&) = delete;
  TellTogether& operator=(const TellTogether&) = delete;
  // The gathering standing now, held by work begun in it that reports
  // later; null when none stands. Any thread.
  static std::shared_ptr<void> Token();

private:
  std::shared_ptr<void> m_token;
};

// Held by a window's painting that draws pictures on the application's
// thread (the canvas's page, a clip art's information): a picture that
// painting finds not whole is told once the painting has ended, never by a
// box opened inside it (a box runs an event loop of its own, which the
// painting does not survive).
class TellAfterPainting {
public:
  TellAfterPainting();
  ~TellAfterPainting();
  TellAfterPainting(const TellAfterPainting&) = delete;
  TellAfterPainting& operator=(const TellAfterPainting&) = delete;
  // True once this painting has found a picture not whole that was not told
  // before (a file gone or damaged since the page was last drawn): what
  // other windows drew of the page before (its strip picture) is out of date.
  bool FoundNew() const;

private:
  int m_foundBefore;
};

// Installs the process's teller as the page model's listener (once; the
// program and every editor call it before pages are drawn).
void InstallPictureTeller();

}  // namespace ac
