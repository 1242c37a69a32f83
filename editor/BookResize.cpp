#include "editor/BookResize.h"
#include "platform/SafePath.h"

#include "editor/BookBeside.h"
#include "editor/MoveBounds.h"
#include "editor/OrderRoad.h"
#include "editor/PageSnapshot.h"
#include "editor/PictureStates.h"
#include "editor/TextObjects.h"
#include "editor/commands/PageCommands.h"
#include "model/graphics/Geometry.h"
#include "model/page/MetafileSize.h"
#include "model/render/TextDrawing.h"
#include "model/text/RichEditCtrlEx.h"
#include "services/catalog/BookGeometry.h"
#include "services/catalog/BookCatalogue.h"
#include "services/files/FileOps.h"
#include "services/image/ToldOnce.h"
#include "services/net/UrlEncode.h"
#include "services/core/StringTable.h"
#include "platform/Log.h"
#include "platform/Prompter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace ac {
namespace {

inline constexpr int kDrawTypeDesigned = 4;  // a background picture of the service (has variants)

bool HasVariant(const CImageObj& bg) { return bg.m_dwDrawType == kDrawTypeDesigned && !bg.m_strPath.isEmpty(); }

// The photos a change of book cannot fit, as the customer reads them: each
// photo by its own file's name, with the pages that hold it, in book order.
class UnreadableList {
public:
  void Add(const QString& name, const QString& page) {
    auto it = std::find_if(m_photos.begin(), m_photos.end(), [&](const auto& p) { return p.first == name; });
    if (it == m_photos.end()) {
      m_photos.emplace_back(name, QStringList{page});
    } else if (!it->second.contains(page)) {
      it->second << page;
    }
  }
  bool Empty() const { return m_photos.empty(); }
  QString Text() const {
    QStringList lines;
    for (std::size_t i = 0; i < m_photos.size() && i < kNamedAtMost; ++i)
      lines << LoadFormatString(kTextPhotoLine, m_photos[i].first, m_photos[i].second.join(QStringLiteral(", ")));
    if (m_photos.size() > kNamedAtMost) lines << LoadFormatString(kTextMorePhotos, int(m_photos.size() - kNamedAtMost));
    return lines.join(u'\n');
  }

private:
  // "・写真「%s」　ページ番号：%s"
  static constexpr unsigned kTextPhotoLine = 64752;
  // "ほか%d枚の写真"
  static constexpr unsigned kTextMorePhotos = 64753;
  static constexpr std::size_t kNamedAtMost = 10;
  std::vector<std::pair<QString, QStringList>> m_photos;
};

// A turned text fitted where its words stand and moved back just inside the
// page's safe area, whole.
void LayTurnedText(CCartItem& page, CTextObj& text, int w, int h, const BookSettings& book, IResizeHost& host) {
  host.FitText(page, text, w, h, book);
  if (text.m_strRTF.isEmpty()) return;
  text.m_rtText = KeepTurnedBoxInArea(text.m_rtText, text.m_fAngle,
                                      TextSafeArea(book.nBookType, book.nCoverType, page.m_PageType, w, h));
}

}  // namespace

bool IResizeHost::PictureSize(const CImageObj& photo, unsigned* width, unsigned* height) {
  // A verdict of the file as it still stands is taken as it is: a picture
  // found missing or unreadable cannot be fitted, one found readable keeps
  // the size its load found. A file changed, gone or put back since (or one
  // of no known verdict) is read: a work copy damaged since the page was
  // shown cannot be fitted to the new book.
  const bool standing = photo.StateStamp().valid() && ac::FileStamp::Of(photo.m_strPath) == photo.StateStamp();
  const ac::PictureState state = photo.State();
  if (standing && (state == ac::PictureState::Missing || state == ac::PictureState::Unreadable)) {
    AC_LOG("picture %s : %s", PictureStateWord(state), photo.m_strPath);
    return false;
  }
  const bool sizeKnown = photo.m_nImageWidth > 0 && photo.m_nImageHeight > 0;
  QSize natural(int(std::min<unsigned>(photo.m_nImageWidth, INT_MAX)),
                int(std::min<unsigned>(photo.m_nImageHeight, INT_MAX)));
  if (!standing || !sizeKnown) {
    const QSize file = PictureFileSize(photo.m_strPath);
    if (file.isEmpty()) {
      AC_LOG("picture unreadable : %s", photo.m_strPath);
      return false;
    }
    // The known size is the natural one already (cropped and turned); only
    // the file's own size is cropped and turned here.
    if (!sizeKnown) {
      AC_LOG("RotateFlip : %d", photo.m_nRotateType);
      natural = photo.NaturalSizeOf(file);
    }
  }
  *width = unsigned(natural.width());
  *height = unsigned(natural.height());
  return true;
}

bool IResizeHost::SetBackground(CCartItem& page, bool left, const QString& path, int width, int height) {
  if (!IsExistFile(path)) return false;
  const RECT half = left ? RECT{0, 0, width / 2, height} : RECT{width / 2, 0, width, height};
  return page.SetBgImage(path, kDrawTypeDesigned, width, height, half, left) != 0;
}

QString BackgroundSuffix(int bookType) { return BookShapeSuffix(bookType); }

QString ResizedBackgroundPath(const QString& path, int bookType) {
  const QString suffix = BackgroundSuffix(bookType);
  const qsizetype nameStart = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1;
  const qsizetype underscore = path.lastIndexOf(u'_');
  const qsizetype dot = path.lastIndexOf(u'.');
  // Only a name of the service's form stem_shape.ext has a variant.
  if (suffix.isEmpty() || underscore < nameStart || dot < underscore) return path;
  return path.left(underscore) + suffix + path.mid(dot);
}

RECT ScaleFrame(const RECT& r, ScalePair s) {
  RECT out;
  out.left = RoundHalfUp(double(s.x) * r.left);
  out.top = RoundHalfUp(double(s.y) * r.top);
  out.right = out.left + RoundHalfUp(double(s.x) * (r.right - r.left));
  out.bottom = out.top + RoundHalfUp(double(s.y) * (r.bottom - r.top));
  return out;
}

RECT ScaleEdges(const RECT& r, ScalePair s) {
  return {RoundHalfUp(double(s.x) * r.left), RoundHalfUp(double(s.y) * r.top), RoundHalfUp(double(s.x) * r.right),
          RoundHalfUp(double(s.y) * r.bottom)};
}

RECT FitFrameToPicture(const RECT& frame, unsigned pixelW, unsigned pixelH, bool metafile) {
  if (pixelW == 0 || pixelH == 0) return frame;
  const int fw = frame.right - frame.left, fh = frame.bottom - frame.top;
  unsigned w = 0, h = 0;
  if (metafile) {
    // A metafile photo takes the size that covers its frame, as it does on every other road.
    const QSize picture(int(std::min(pixelW, unsigned(INT_MAX))), int(std::min(pixelH, unsigned(INT_MAX))));
    const QSize onPage = MetafileOnPageSize(picture, QSize(fw, fh), true);
    w = unsigned(std::max(0, onPage.width()));
    h = unsigned(std::max(0, onPage.height()));
  } else {
    w = unsigned(RoundHalfUp(double(pixelW) / 3.0 * 5.0));
    h = unsigned(RoundHalfUp(double(w) * pixelH / pixelW));
  }
  RECT out = frame;
  if (fw > 0 && w < unsigned(fw)) {
    out.left += (fw - int(w)) / 2;
    out.right = out.left + int(w);
  }
  if (fh > 0 && h < unsigned(fh)) {
    out.top += (fh - int(h)) / 2;
    out.bottom = out.top + int(h);
  }
  return out;
}

RECT ScaleTurnedEdges(const RECT& r, float angle, ScalePair s) {
  // The box's centre goes where the scale takes it; its sides are scaled as
  // they stand on the page: a side turned across (a quarter turn, or nearer
  // to one than to none) by the other direction's scale.
  const double a = double(angle) * std::numbers::pi / 180.0;
  const bool across = std::fabs(std::sin(a)) > std::fabs(std::cos(a));
  const double sw = across ? s.y : s.x, sh = across ? s.x : s.y;
  const double cx = double(s.x) * (r.left + r.right) / 2.0, cy = double(s.y) * (r.top + r.bottom) / 2.0;
  const int w = RoundHalfUp(sw * r.Width()), h = RoundHalfUp(sh * r.Height());
  const int left = RoundHalfUp(cx - w / 2.0), top = RoundHalfUp(cy - h / 2.0);
  return RECT{left, top, left + w, top + h};
}

void LayText(CCartItem& page, CTextObj& text, int w, int h, const BookSettings& book, IResizeHost& host) {
  if (IsTurned(text)) return LayTurnedText(page, text, w, h, book, host);
  // The text keeps its letters' size on the page it is laid on: it is moved
  // whole into the page's safe area first (a text at a corner would
  // otherwise lie in the cut band, and the fit would clip it there), then
  // fitted to its measured extent.
  if (!text.m_strRTF.isEmpty())
    text.m_rtText = KeepTextInSafeArea(text.m_rtText, MeasuredTextExtent(text, page.m_PageType), text.m_fAngle,
                                       TextSafeArea(book.nBookType, book.nCoverType, page.m_PageType, w, h));
  host.FitText(page, text, w, h, book);
}

bool LayObject(CObjControl& obj, ScalePair s, IResizeHost& host) {
  if (obj.m_nObjKind != OBJKIND_IMAGE) return true;
  if (obj.m_dwImageType & IMAGETYPE_QRCODE) {
    // A QR code keeps its pixel size and only moves.
    const RECT& at = obj.m_rtLayout;
    RECT r;
    r.left = RoundHalfUp(double(s.x) * at.left);
    r.top = RoundHalfUp(double(s.y) * at.top);
    r.right = r.left + (at.right - at.left);
    r.bottom = r.top + (at.bottom - at.top);
    obj.m_rtLayout = obj.m_rtImage = r;
    return true;
  }
  auto* image = dynamic_cast<CImageObj*>(&obj);
  if (!image) return true;
  if (image->m_dwImageType & IMAGETYPE_CLIPART) {
    RECT r = ScaleEdges(image->m_rtImage, s);
    int nw = 0, nh = 0;
    image->GetImageSize(&nw, &nh, r.right - r.left, r.bottom - r.top);
    if (nw > 0 && r.right - r.left > nw) r.right = r.left + nw;
    if (nh > 0 && r.bottom - r.top > nh) r.bottom = r.top + nh;
    image->m_rtImage = image->m_rtLayout = r;
    return true;
  }
  RECT frame = ScaleFrame(image->m_rtLayout, s);
  if (image->m_strPath.isEmpty()) {
    image->m_rtLayout = image->m_rtImage = frame;
    return true;
  }
  unsigned pw = 0, ph = 0;
  if (!host.PictureSize(*image, &pw, &ph) || pw == 0 || ph == 0) return false;
  frame = FitFrameToPicture(frame, pw, ph, IsMetafileFile(image->m_strPath));
  image->m_rtLayout = frame;
  image->m_rtImage = GetFillRect(frame.left, frame.top, frame.right, frame.bottom, int(pw), int(ph));
  return true;
}

RECT KeepTextInSafeArea(const RECT& text, const RECT& extent, float angle, const RECT& safe) {
  if (IsRectEmpty(extent) || safe.right <= safe.left || safe.bottom <= safe.top) return text;
  const RECT moved = KeepTurnedBoxInArea(extent, angle, safe);
  const int dx = moved.left - extent.left, dy = moved.top - extent.top;
  return RECT{text.left + dx, text.top + dy, text.right + dx, text.bottom + dy};
}

RECT MeasuredTextExtent(const CTextObj& text, int pageKind) {
  CRichEditCtrlEx engine;
  engine.InitDefaultCharFormat(CRichEditCtrlEx::kLogPixels);
  CObjControl probe;  // the measurement keeps its smallest size with this copy
  CObjControl::Copy(&text, &probe, true);
  RECT extent = text.m_rtText;
  ::CalcTextRect(engine, probe, pageKind, RECT{}, false, RECT{}, &extent);
  return extent;
}

ResizeOutcome ResizeAllPages(EditorState& ed, const PageUnits& pages, ScalePair cover, ScalePair spread,
                             const QString& imageBase, IResizeHost& host, int spinePages) {
  ResizeOutcome outcome;
  const int bookType = ed.BookType();
  const int coverType = ed.CoverType();

  // 1. The variants to fetch, each address once.
  std::map<QString, QString> downloads;
  for (const auto& page : pages) {
    if (!page) {
      outcome.failure = QStringLiteral("missing page");
      return outcome;
    }
    for (const CImageObj* bg : {&page->m_LeftBg, &page->m_RightBg}) {
      if (!HasVariant(*bg)) continue;
      const QString n = ResizedBackgroundPath(bg->m_strPath, bookType);
      if (n == bg->m_strPath || IsExistFile(n)) continue;
      downloads[imageBase + QStringLiteral("/bgimage/") + ac::PathSegment(leafOf(n))] = n;
    }
  }
  if (!downloads.empty()) host.Download(downloads);

  // 2. Every page converted. A conversion that stops leaves the pages half
  // converted: the caller converts copies and drops them then.
  auto fail = [&](const QString& why) {
    AC_LOG("resize stopped: %s", why);
    outcome.ok = false;
    outcome.droppedBackgrounds = 0;
    outcome.failure = why;
    return outcome;
  };

  UnreadableList unreadable;
  QStringList unreadablePaths;
  int spreads = 0;  // the spreads up to this page: its page numbers
  for (const auto& owned : pages) {
    CCartItem* page = owned.get();
    if (page->m_PageType == PAGETYPE_SPREAD) ++spreads;
    const ScalePair s = page->m_PageType == PAGETYPE_FRONT_COVER ? cover : spread;
    if (page->m_PageType == PAGETYPE_FRONT_COVER && coverType != kCoverLeather) {
      ed.ResetSpineWidth(spinePages, page, false);
      ed.SetFrameRect(page);
      if (!page->m_Title.m_strRTF.isEmpty() && ed.Guide()) {
        RECT bleed;
        GetBleedRect(*ed.Guide(), bookType, page->m_PageType, coverType, 1.0f, &bleed);
        RECT& t = page->m_Title.m_rtText;
        t.left = ed.BookSizes().nBookWidth / 2;
        t.top = bleed.top + 47;
        t.right = t.left + (ed.Frame().Height() - bleed.top - bleed.bottom - 94);
        t.bottom = t.top + page->m_nSpineWidthEdit;
      }
    } else {
      ed.SetFrameRect(page);
    }
    const QSize area = ed.PageAreaSize(page);
    const int W = area.width() + page->m_nSpineWidthEdit, H = area.height();
    for (const bool left : {true, false}) {
      CImageObj& bg = left ? page->m_LeftBg : page->m_RightBg;
      if (!HasVariant(bg)) continue;
      const QString n = ResizedBackgroundPath(bg.m_strPath, bookType);
      if (n == bg.m_strPath) continue;
      if (!host.SetBackground(*page, left, n, W, H)) {
        bg.ClearImageKeepFile();
        bg.m_dwDrawType = kDrawTypeDesigned;
        ++outcome.droppedBackgrounds;
      }
    }
    // What is laid stands within the limits the editor's move keeps there.
    const MoveLimits limits =
        MoveLimitsOf(bookType, coverType, page->m_PageType, ed.Frame().Width(), ed.Frame().Height());
    for (auto& photo : page->m_ImageObjList) {
      if (!photo) return fail(QStringLiteral("missing photo entry"));
      if (LayObject(*photo, s, host)) {
        KeepWithinMoveLimits(*photo, limits);
      } else {
        // Every such photo is found before the change is refused: the
        // customer learns each one and the pages that hold it.
        unreadablePaths << photo->m_strPath;
        unreadable.Add(PhotoNameOf(*photo), OrderRoad::PageLabel(page, spreads));
      }
    }
    for (auto& clip : page->m_ClipArtList) {
      if (!clip) return fail(QStringLiteral("missing clip-art entry"));
      LayObject(*clip, s, host);
      KeepWithinMoveLimits(*clip, limits);
    }
    for (auto& qr : page->m_QRCodeList) {
      if (!qr) return fail(QStringLiteral("missing QR entry"));
      LayObject(*qr, s, host);
      KeepWithinMoveLimits(*qr, limits);
    }
    for (auto& text : page->m_TextObjList) {
      if (!text) return fail(QStringLiteral("missing text entry"));
      // Scaled as it stands on the page (a turned text by the directions its
      // sides run along there), then laid on its page, whole and inside.
      text->m_rtText =
          IsTurned(*text) ? ScaleTurnedEdges(text->m_rtText, text->m_fAngle, s) : ScaleEdges(text->m_rtText, s);
      LayText(*page, *text, ed.Frame().Width(), ed.Frame().Height(), ed.GetBookSettings(), host);
      KeepWithinMoveLimits(*text, limits);
    }
  }
  if (!unreadable.Empty()) {
    fail(QStringLiteral("FilePath : %1").arg(unreadablePaths.join(QStringLiteral(", "))));
    outcome.unreadablePhotos = unreadable.Text();
    outcome.unreadablePaths = unreadablePaths;
    return outcome;
  }
  if (outcome.droppedBackgrounds > 0) ShowMessage(LoadFormatString(525), MB_OK);
  outcome.ok = true;
  return outcome;
}

}  // namespace ac

namespace ac {
namespace {

// The frame of a new inside cover: the half shrunk by a tenth on each side.
RECT InsideCoverFrame(const EditorState& ed) {
  const int w = ed.BookSizes().nBookWidth / 2, h = ed.BookSizes().nBookHeight;
  return RECT{w / 10, h / 10, w - w / 10, h - h / 10};
}

std::unique_ptr<CCartItem> NewInsideCover(EditorState& ed, int kind, const RECT& frame) {
  auto page = ed.NewPage();
  page->m_PageType = kind;
  auto photo = std::make_unique<CImageObj>();
  photo->m_dwImageType = IMAGETYPE_PHOTO;
  photo->m_rtLayout = photo->m_rtImage = frame;
  photo->CreateEmptyBrush();
  page->m_ImageObjList.push_back(std::move(photo));
  return page;
}

BookProduct ProductOf(const ST_DEFAULT_PARAM& p) {
  return {p.m_dwPageMax, p.m_dwBookType, p.m_dwCoverType, p.m_chCoverCode, p.m_strCoverName, p.m_nColorID};
}

float Ratio(int now, int before) { return before > 0 ? float(now) / float(before) : 1.0f; }

}  // namespace

void BookScales(const BookSize& from, const BookSize& to, bool hard, ScalePair* cover, ScalePair* spread) {
  *spread = ScalePair{Ratio(to.nBookWidth, from.nBookWidth), Ratio(to.nBookHeight, from.nBookHeight)};
  *cover = hard ? ScalePair{Ratio(to.nCoverWidth, from.nCoverWidth), Ratio(to.nCoverHeight, from.nCoverHeight)}
                : *spread;
}

ResizeOutcome LayForOpenBook(EditorState& ed, const BookSize& from, PageUnits& pages, IResizeHost& host) {
  if (!ed.OpenBook()) return ResizeOutcome{};
  ScalePair cover, spread;
  BookScales(from, ed.BookSizes(), ed.CoverType() == kCoverHard, &cover, &spread);
  // Laid in a state of their own that stands in the open book, as a change
  // lays the pages of the book it makes.
  BookBeside beside(ed, std::make_unique<Book>(*ed.OpenBook()));
  EditorState& nb = beside.State();
  const std::size_t count = pages.size();
  beside.Adopt(std::move(pages));
  pages.clear();
  // The cover's spine is the open book's, for its page count (the pages
  // laid are only some of its pages).
  const ResizeOutcome outcome =
      ResizeAllPages(nb, nb.Pages(), cover, spread, ed.DefaultParam()->m_strURL_Image, host, ed.GetPageCount());
  for (std::size_t i = 0; i < count; ++i) {
    std::unique_ptr<CCartItem> page = nb.TakePageAt(0);
    if (page) page->m_pOwner = &ed;
    // A copy comes with the pictures made for the frames it was copied in
    // (a mask cut to the old frame's shape): made again for the laid frames.
    if (page && outcome.ok) FitShownPictures(*page, &ed);
    pages.push_back(std::move(page));
  }
  return outcome;
}

int InsertEpilogue(EditorState& ed, PageUnits& pages) {
  for (auto it = pages.rbegin(); it != pages.rend(); ++it)
    if (*it && (*it)->m_PageType == PAGETYPE_INSIDE_BACK) return 1;
  pages.push_back(NewInsideCover(ed, PAGETYPE_INSIDE_BACK, InsideCoverFrame(ed)));
  return 1;
}

int InsertPrologue(EditorState& ed, PageUnits& pages) {
  for (const auto& page : pages)
    if (page && page->m_PageType == PAGETYPE_INSIDE_FRONT) return 1;
  RECT f = InsideCoverFrame(ed);
  const CCartItem* head = pages.empty() ? nullptr : pages.front().get();
  const int spine = head ? head->m_nSpineWidthOrg : 0;
  const int left = spine + 2 * (ed.BookSizes().nBookWidth / 2) - f.right;
  f.right += left - f.left;
  f.left = left;
  pages.insert(pages.begin() + (pages.empty() ? 0 : 1), NewInsideCover(ed, PAGETYPE_INSIDE_FRONT, f));
  return 1;
}

std::unique_ptr<BookAlbum> ConvertBook(EditorState& ed, std::unique_ptr<Book> next, IReplaceBookHost& host,
                                       QString* unreadablePhotos) {
  if (!ed.DefaultParam() || !next || ed.Pages().empty()) return nullptr;
  const BookProduct old = ProductOf(*ed.DefaultParam());
  const BookProduct product = ProductOf(next->params);
  const QString imageBase = next->params.m_strURL_Image;
  const bool coverChanged = old.coverType != product.coverType;
  const bool resized = old.bookType != product.bookType || old.mainCode != product.mainCode || coverChanged;
  next->size = resized ? host.SetBookSize(int(product.bookType), product.mainCode) : ed.BookSizes();
  const BookSize oldSize = ed.BookSizes();
  const BookSize now = next->size;

  // A copy of every page, its records and paths (the work copies of the
  // photos are shared: nothing is written); the open pages are only read.
  PageUnits pages;
  for (const auto& page : ed.Pages()) {
    if (!page) {
      AC_LOG("missing page");
      return nullptr;
    }
    pages.push_back(CopyPageRecords(*page, &ed));
  }
  // A hard cover has inside covers, made in the open book's size and
  // converted with the other pages; another cover shows none (the pages stay
  // and come back with a hard cover).
  if (coverChanged) {
    AC_LOG("%s → %s", old.coverName, product.coverName);
    if (product.coverType == std::uint32_t(kCoverHard)) {
      if (!InsertEpilogue(ed, pages)) AC_LOG("Insert epilogue page failed");
      if (!InsertPrologue(ed, pages)) AC_LOG("Insert prologue page failed");
    }
  }
  // The copy is converted beside the open book, in the new one (its sizes,
  // frames and safe areas); the open book and album are only read.
  BookBeside beside(ed, std::move(next));
  EditorState& nb = beside.State();
  beside.Adopt(std::move(pages));
  if (resized) {
    AC_LOG("%ld → %ld", long(old.bookType), long(product.bookType));
    ScalePair cover, spread;
    BookScales(oldSize, now, product.coverType == std::uint32_t(kCoverHard), &cover, &spread);
    const ResizeOutcome resized = ResizeAllPages(nb, nb.Pages(), cover, spread, imageBase, host);
    if (!resized.ok) {
      if (unreadablePhotos) *unreadablePhotos = resized.unreadablePhotos;
      // The open album's pictures of those files take what was found (the
      // views draw them missing), and the refusal, which names them, is
      // their one telling.
      for (const QString& path : resized.unreadablePaths) {
        SetFoundState(path, IsExistFile(path) ? PictureState::Unreadable : PictureState::Missing);
        FirstTelling(path);
      }
      return nullptr;
    }
  }
  CCartItem* head = nb.Pages().front().get();
  if (head->m_PageType == PAGETYPE_FRONT_COVER) {
    nb.SetFrameRect(head);
    nb.ResetSpineWidth(-1, head, true);
  }
  // the same album in another book: its record, file and undo lists stay
  return beside.Take(false);
}

int ReplaceBook(EditorState& ed, std::unique_ptr<Book> next, IReplaceBookHost& host, QString* unreadablePhotos) {
  if (!ed.DefaultParam() || !next) return 0;
  ed.ReleaseSelect();
  ed.Host()->CloseObjectTools();
  ed.Host()->Invalidate();
  std::unique_ptr<BookAlbum> converted = ConvertBook(ed, std::move(next), host, unreadablePhotos);
  if (!converted) return 0;
  // Book and album go in together, as one step of the undo lists.
  return ed.PushCommand(std::make_unique<BookChangeCommand>(std::move(converted)));
}

}  // namespace ac
