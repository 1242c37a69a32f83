#include "editor/BookRoads.h"

#include "editor/Autosave.h"
#include "editor/BookKinds.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"

namespace ac {

namespace {

// A new book could not be made; the open book is kept.
constexpr unsigned kTextNewBookFailed = 64406;
// A new book could not be made where no book is open yet (the start).
constexpr unsigned kTextFirstBookFailed = 64684;
unsigned NewBookFailedText(const EditorState& editor) {
  return editor.Pages().empty() ? kTextFirstBookFailed : kTextNewBookFailed;
}
// The open book could not be converted to another product (a photo that
// cannot be read): the book, its pages and its history stay as they were.
constexpr unsigned kTextChangeFailed = 64750;
// The same, naming the photos that could not be read and their pages.
constexpr unsigned kTextChangeFailedNamed = 64751;
// The book was converted: the customer looks over sizes and layouts.
constexpr unsigned kTextBookChanged = 269;
// A new book made offline of settings received from the service before:
// prices and parameters are brought up to date at the order.
constexpr unsigned kTextMadeOffline = 64407;
// A book changed offline: the same, and the customer looks over sizes and layouts.
constexpr unsigned kTextChangedOffline = 64432;
// The same two where nothing was ever received: the program's own settings.
constexpr unsigned kTextMadeOfflineOwnSettings = 64457;
constexpr unsigned kTextChangedOfflineOwnSettings = 64458;
// The same two where the service answered but gave no parameters (an error).
constexpr unsigned kTextMadeWithoutService = 64455;
constexpr unsigned kTextChangedWithoutService = 64456;
// Whether parameters hold what only the service gives (a session, its
// addresses): a home that never reached the service has the program's own.
bool FromService(const ST_DEFAULT_PARAM& params) {
  return !params.m_strNewSessionID.isEmpty() || !params.m_strURL_Server.isEmpty() ||
         !params.m_strURL_Upload.isEmpty() || !params.m_strURL_DBUpdate.isEmpty();
}
// What the customer is told once a book made or changed stands, by how its
// parameters were fetched: without the service's, which settings it was made
// of (known is what it had before the fetch) and that the order brings them
// up to date.
unsigned StandsText(ParamFetch fetch, bool change, const ST_DEFAULT_PARAM& known) {
  switch (fetch) {
    case ParamFetch::Offline:
      if (!FromService(known)) return change ? kTextChangedOfflineOwnSettings : kTextMadeOfflineOwnSettings;
      return change ? kTextChangedOffline : kTextMadeOffline;
    case ParamFetch::Failed: return change ? kTextChangedWithoutService : kTextMadeWithoutService;
    default: return change ? kTextBookChanged : 0;
  }
}
// No room for the service's reply: no new book (a book open, which stays / none open).
constexpr unsigned kTextNewBookDiskFull = 64430;
constexpr unsigned kTextFirstBookDiskFull = 64431;
// The start's album did not load (the start's own texts).
constexpr unsigned kTextLoadFailed = 170;
constexpr unsigned kTextDefaultFailed = 169;
constexpr unsigned kTextDefaultFailedWithParams = 172;

}  // namespace

std::unique_ptr<BookAlbum> BuildAlbum(EditorState& editor, std::unique_ptr<Book> book, const AlbumSource& source,
                                      const AlbumFolders& folders, IAlbumLoadHost& host, unsigned* failureText) {
  unsigned why = 0;
  std::unique_ptr<BookAlbum> built;
  switch (source.kind) {
    case AlbumSource::Kind::Work:
    case AlbumSource::Kind::Model:
      built = ReadAlbum(editor, std::move(book), source.path, source.xmlType, folders, host, &why);
      break;
    case AlbumSource::Kind::NewBook: {
      const ST_DEFAULT_PARAM* param = book ? &book->params : nullptr;
      // A page minimum beyond what the book holds (the book type's maximum,
      // the parameters' own) is no book of the service: it could never be
      // ordered, and a wrong figure must not build thousands of pages.
      unsigned limit = source.pageMaximum;
      if (param && param->m_dwPageMax && param->m_dwPageMax < limit) limit = param->m_dwPageMax;
      if (param && limit && param->m_dwPageMin > limit) {
        AC_LOG("new book: the parameters ask for %u pages at least, the book holds %u", unsigned(param->m_dwPageMin),
               limit);
        why = NewBookFailedText(editor);
        break;
      }
      built = NewAlbum(editor, std::move(book), folders);
      break;
    }
  }
  if (failureText) *failureText = built ? 0 : why;
  return built;
}

namespace {

// A new book of the product, from parameters known; its size the host's.
std::unique_ptr<Book> MakeBook(IBookHost& host, const ST_DEFAULT_PARAM& params) {
  auto book = std::make_unique<Book>();
  book->params = params;
  book->size = host.BookSizeOf(int(params.m_dwBookType), params.m_chCoverCode);
  return book;
}

}  // namespace

const ST_DEFAULT_PARAM& BookRoads::KnownParams() const {
  return m_editor.DefaultParam() ? *m_editor.DefaultParam() : m_known;
}

int BookRoads::Start(IBookHost& host, const StartBook& start) {
  m_known = start.params;
  const ST_DEFAULT_PARAM* param = &start.params;
  const std::uint32_t runType = m_editor.RunType();
  const bool standAlone = runType & kRunTypeStandAlone;
  const bool withParams = runType & kRunTypeWithParams;
  // The album opening or recovery chose; a stand-alone start may name one in its parameters.
  const QString chosen = !start.album.isEmpty() || !standAlone ? start.album : param->m_strURL_Template;
  const AlbumFolders folders = AlbumFolders::FromDataPath();
  AlbumSource source;
  // What the user is told when the load fails; a service album that cannot be
  // had is left to the start's own end (the plug-in is told), without a message.
  unsigned failureText = 0;
  if (start.fromWorkData || (standAlone && !chosen.isEmpty())) {
    // the work folder's own album: the copy that recovery or opening chose
    source.kind = AlbumSource::Kind::Work;
    source.path = chosen.isEmpty() ? SavedXmlPath(folders.work) : chosen;
    if (!withParams) failureText = kTextLoadFailed;
  } else if (!param->m_strURL_Template.isEmpty()) {
    source.kind = AlbumSource::Kind::Model;
    source.path = param->m_strURL_Template;
    source.xmlType = 1;
    if (!withParams) failureText = kTextLoadFailed;
  } else {
    source.kind = AlbumSource::Kind::NewBook;
    failureText = (runType & kRunTypePcid) || !withParams ? kTextDefaultFailed : kTextDefaultFailedWithParams;
  }
  // The book and its album are built beside the open ones (none, at a start).
  // a failure with a text of its own says that one instead
  unsigned why = 0;
  std::unique_ptr<BookAlbum> built =
      BuildAlbum(m_editor, MakeBook(host, start.params), source, folders, host.AlbumLoadHost(), &why);
  const int result = built ? 1 : 0;
  if (!result) AC_LOG(source.kind == AlbumSource::Kind::NewBook ? "LoadXMLDefault Failed" : "LoadXML Failed");
  AC_LOG("InitData : %d (pages %d)", result, built ? int(built->album.PageCount()) : 0);
  // Work of a stand-alone start that does not open is told by the start, in
  // its words (what was kept, what is offered instead).
  const bool startTells = standAlone && source.kind == AlbumSource::Kind::Work;
  if (!result && startTells && (why || failureText)) AC_LOG("%s", LoadFormatString(why ? why : failureText));
  else if (!result && (why || failureText)) ShowMessage(LoadFormatString(why ? why : failureText));
  if (!result) return 0;
  EditorState::RoadUnderWay road(m_editor);
  m_editor.StandBook(*built);
  if (start.recoveredEdits) m_editor.SetModifyFlag(1);
  return 1;
}

int BookRoads::NewBook(IBookHost& host, const BookProduct& product) {
  ST_DEFAULT_PARAM params = KnownParams();
  PutProduct(params, product);
  // a book of empty pages, no model album
  params.m_strURL_Template.clear();
  // The service's parameters of the new book, fetched once into the new
  // book alone: the work folder gets them with the album when the book stands.
  const ParamFetch fetch = host.FetchParams(params);
  switch (fetch) {
    case ParamFetch::Done: break;
    case ParamFetch::Offline:
    case ParamFetch::Failed:
      // A book of the parameters known last, whether the service did not
      // answer or answered with an error: the order brings them (and the
      // prices) up to date before anything is sent.
      AC_LOG("new book %s: the parameters known last",
             fetch == ParamFetch::Offline ? "offline" : "without the service's parameters");
      break;
    case ParamFetch::DiskFull:
      // A book made now could not be kept in the work folder either.
      AC_LOG("no room for the service's parameters of the new book");
      ShowMessage(LoadFormatString(m_editor.Pages().empty() ? kTextFirstBookDiskFull : kTextNewBookDiskFull,
                                   host.FullDiskFolder()),
                  MB_OK | MB_TOPMOST);
      return 0;
  }
  // what the customer is told once the book stands, by the settings it is made of
  const unsigned told = StandsText(fetch, false, params);
  AlbumSource source;
  source.kind = AlbumSource::Kind::NewBook;
  source.pageMaximum = product.pageMax;
  unsigned why = 0;
  const bool bookBefore = !m_editor.Pages().empty();
  std::unique_ptr<BookAlbum> built =
      BuildAlbum(m_editor, MakeBook(host, params), source, AlbumFolders::FromDataPath(), host.AlbumLoadHost(), &why);
  if (!built) {
    ShowMessage(LoadFormatString(why ? why : NewBookFailedText(m_editor)), MB_OK | MB_TOPMOST);
    return 0;
  }
  int written = 0;
  {
    EditorState::RoadUnderWay road(m_editor);
    // the open book's steps do not apply to the new one, which is in no saved work
    m_editor.StandBook(*built);
    m_editor.SetModifyFlag(1);
    // The work folder takes the new book's pair, parameters and album, as one
    // (a full disk is told there, once: then that is the one message).
    m_autosave.OnEdited();
    written = m_autosave.FlushNewBook(bookBefore);
  }
  if (told && written) ShowMessage(LoadFormatString(told), MB_OK | MB_TOPMOST);
  return 1;
}

int BookRoads::ChangeBook(IBookHost& bookHost, IReplaceBookHost& host, const BookProduct& product) {
  if (!m_editor.DefaultParam()) return 0;
  auto next = std::make_unique<Book>();
  next->params = *m_editor.DefaultParam();
  PutProduct(next->params, product);
  // The service's parameters of the new product; without them (offline,
  // the service not answering) the order brings them up to date.
  // (a full disk is told once, by the work folder's write below).
  const ParamFetch fetch = bookHost.FetchParams(next->params);
  if (fetch != ParamFetch::Done) AC_LOG("change of book: the service's parameters are brought up to date at the order");
  const unsigned told = StandsText(fetch, true, next->params);
  // The pages are converted in a copy; the new book and its album go in
  // together as one step, which Ctrl+Z takes back (the steps before stay);
  // its doing tells that another book stands (EditorState::ExchangeBook).
  QString unreadable;
  if (ReplaceBook(m_editor, std::move(next), host, &unreadable) != 1) {
    AC_LOG("ReplaceBook Failed");
    // the photos that stopped it named, where the customer must find them
    ShowMessage(unreadable.isEmpty() ? LoadFormatString(kTextChangeFailed)
                                     : LoadFormatString(kTextChangeFailedNamed, unreadable),
                MB_OK | MB_TOPMOST);
    return 0;
  }
  // The work folder takes the new book at once, album and parameters
  // together: recovery opens the album only with parameters of its book.
  // One message: the change, or that the work folder could not take it.
  m_autosave.OnEdited();
  const int written = m_autosave.FlushBookChange();
  if (written) ShowMessage(LoadFormatString(told), MB_OK);
  return 1;
}

}  // namespace ac
