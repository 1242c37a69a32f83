#include "editor/AlbumLoad.h"
#include "editor/BookBeside.h"
#include "editor/BookResize.h"
#include "editor/QrObjects.h"
#include "editor/TextObjects.h"

#include "model/graphics/Geometry.h"
#include "model/graphics/ImageHelpers.h"
#include "model/page/ImageObj.h"
#include "model/text/RichEditCtrlEx.h"
#include "platform/BoundedRead.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "platform/SafePath.h"
#include "services/catalog/BookCatalogue.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "services/files/FileOps.h"
#include "services/image/ImageFile.h"
#include "services/image/ImageFormat.h"
#include "services/net/UrlEncode.h"
#include "services/xml/AlbumFile.h"
#include "services/xml/XML.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace ac {

namespace {

// Shows text n unless the editor has shown it already.
void WarnOnce(bool& shown, unsigned n) {
  if (shown) return;
  shown = true;
  ShowMessage(LoadFormatString(n), MB_OK | MB_TOPMOST);
}

QString StripBackslashes(QString name) { return name.remove(u'\\'); }

QString CutAtLastSlash(const QString& url) {
  const int at = url.lastIndexOf(u'/');
  return at < 0 ? url : url.left(at);
}

// A name of the album below folder, or an empty string (refused and logged).
QString Below(const QString& folder, const QString& name) {
  if (name.isEmpty()) return {};
  const std::optional<QString> path = ResolveAlbumFileName(folder, name);
  if (!path) {
    AC_LOG("refused file name : %s", name);
    return {};
  }
  return *path;
}

// The file's text, or an empty string (also for anything but a regular file,
// or one larger than a rich text the program reads).
QString ReadRtfFile(const QString& path) {
  if (path.isEmpty() || !IsExistFile(path)) return {};
  const BoundedRead read = ReadBoundedFile(path, kMaxRtfBytes);
  if (!read.Read()) {
    AC_LOG("rich text file not read : %s", path);
    return {};
  }
  return QString::fromLatin1(read.bytes);
}

// The rich text rescaled from the album's edit zoom to 1.
QString Rescaled(CRichEditCtrlEx& engine, const QString& rtf, float zoom) {
  if (rtf.isEmpty() || zoom == 0.0f || zoom == 1.0f) return rtf;
  engine.SetRTF(rtf);
  engine.ScaleCharSize(zoom, 1.0f);
  return engine.GetRTF();
}

void QueueService(IDownloadQueue& queue, const QString& folder, const QString& sub, const QString& name,
                  const QString& baseURL, int& queued) {
  const QString clean = StripBackslashes(name);
  if (clean.isEmpty() || baseURL.isEmpty()) return;
  const std::optional<QString> local = safeChildPath(folder, clean);
  if (!local) {
    AC_LOG("refused file name : %s", name);
    return;
  }
  if (IsExistFile(*local)) return;
  QString base = baseURL;
  while (base.endsWith(u'/')) base.chop(1);
  const QString url = FormatPrintf(QStringLiteral("%s/%s/%s"), base, sub, PathSegment(clean));
  if (queue.SetDownLoadList(url, *local)) ++queued;
}

}  // namespace

AlbumFolders AlbumFolders::FromDataPath() {
  AlbumFolders f;
  f.work = GetDataPath(2);
  f.fgimage = GetDataPath(7, true);
  f.bgimage = GetDataPath(8, true);
  f.clipArts = GetDataPath(4);
  f.fonts = GetDataPath(5);
  f.xml = GetDataPath(12);
  return f;
}

QString BackgroundNameForBook(const QString& name, int bookType) {
  const QString shape = BookShapeSuffix(bookType);
  if (shape.isEmpty()) return name;
  const QString suffix = shape + QStringLiteral(".jpg");
  for (const char* from : {"_h.jpg", "_r.jpg", "_v.jpg"}) {
    const QString f = QString::fromLatin1(from);
    if (name.endsWith(f, Qt::CaseInsensitive)) return name.left(name.size() - f.size()) + suffix;
  }
  return name;
}

int SetPageDownLoadList(const ST_XML_PAGEDATA& page, const ST_DEFAULT_PARAM& param, const AlbumFolders& folders,
                        bool online, IDownloadQueue& queue, const IAlbumLoadHost& host) {
  int queued = 0;
  for (const auto& r : page.ImageList) {
    if (!r) return -1;
    if ((r->ImageType & IMAGETYPE_SERVER) && !r->FileName.isEmpty())
      QueueService(queue, folders.fgimage, QStringLiteral("fgimage"), r->FileName, param.m_strURL_Image, queued);
  }
  if (online) {
    QDir().mkpath(folders.clipArts);
    const QString base = CutAtLastSlash(param.m_strURL_ClipArt);
    for (const auto& r : page.ClipArtList) {
      if (!r) return -1;
      if (!(r->ImageType & IMAGETYPE_CLIPART) || r->FileName.isEmpty() || base.isEmpty()) continue;
      const QString local = Below(folders.clipArts, r->FileName);
      if (local.isEmpty() || IsExistFile(local)) continue;
      QString name = r->FileName;
      if (name.startsWith(u'\\')) name.remove(0, 1);
      QStringList segments;
      for (const QString& part : name.split(u'\\', Qt::SkipEmptyParts)) segments << PathSegment(part);
      if (queue.SetDownLoadList(base + QStringLiteral("/Image/") + segments.join(u'/'), local)) ++queued;
    }
  }
  for (const ST_XML_BG_ITEM* bg : {&page.LeftBg, &page.RightBg})
    if (!bg->Image.FileName.isEmpty())
      QueueService(queue, folders.bgimage, QStringLiteral("bgimage"), bg->Image.FileName, param.m_strURL_Image,
                   queued);
  if (!page.TextList.empty()) {
    QDir().mkpath(folders.fonts);
    const QString base = CutAtLastSlash(param.m_strURL_Image);
    CRichEditCtrlEx engine;
    for (const auto& t : page.TextList) {
      if (!t) return -1;
      QString rtf = t->Text;
      if (rtf.isEmpty()) rtf = ReadRtfFile(Below(folders.RtfTexts(), t->FileName));
      if (rtf.isEmpty()) continue;
      engine.SetRTF(rtf);
      engine.SetSel(0, 0);
      const QString face = engine.GetCharName();
      if (face.isEmpty() || !host.IsKnownFont(face) || base.isEmpty()) continue;
      const std::optional<QString> local = safeChildPath(folders.fonts, face + QStringLiteral(".ttf"));
      if (!local) {
        AC_LOG("refused font name : %s", face);
        continue;
      }
      if (IsExistFile(*local)) continue;
      if (queue.SetDownLoadList(FormatPrintf(QStringLiteral("%s/fonts/%s.ttf"), base, PathSegment(face)), *local))
        ++queued;
    }
  }
  return queued;
}

namespace {

int XMLDataDownLoad(const EditorState& editor, const ST_XML_TEMPLATEDATA& album, const AlbumFolders& folders,
                    IAlbumLoadHost& host) {
  if (!host.IsOnline() || !editor.DefaultParam()) return 1;
  std::unique_ptr<IDownloadQueue> queue = host.CreateDownloader();
  if (!queue) return 1;
  for (const ST_XML_PAGEDATA& page : album.Pages) {
    if (SetPageDownLoadList(page, *editor.DefaultParam(), folders, true, *queue, host) < 0) {
      AC_LOG("XMLDataDownLoad failed");
      return 0;
    }
  }
  if (queue->QueuedCount() > 0 && queue->DoModal() != IDOK) {
    AC_LOG("Download Failed");
    ShowMessage(LoadFormatString(386), MB_OK);
  }
  return 1;
}

// Two empty frames of a new or inserted cover: 80 % of the left half,
// centred, and its mirror in the right half behind the spine.
void AddCoverFrames(CCartItem& page, int spreadWidth, int height) {
  const int hw = spreadWidth / 2;
  const int dx = int(hw * 0.2 * 0.5), dy = int(height * 0.2 * 0.5);
  const RECT left{dx, dy, hw - dx, height - dy};
  RECT right = left;
  right.left = page.m_nSpineWidthOrg + 2 * hw - left.right;
  right.right = left.right + (right.left - left.left);
  for (const RECT& rc : {left, right}) {
    auto frame = std::make_unique<CImageObj>();
    frame->m_rtLayout = frame->m_rtImage = rc;
    frame->CreateEmptyBrush();
    page.AddObject(std::move(frame));
  }
}

void ClearBackgrounds(CCartItem& page) {
  for (bool left : {true, false}) page.SetBgColor(left, 0xFFFFFF);
}

// The file of a photo record (path: its name below the images folder): its
// work copy. A work copy that is missing is made again from the photo's source
// file, under the name the album records, so that the album and its folder
// agree again and the next open finds it.
QString PhotoPath(const ST_XML_IMAGEDATA& r, const QString& path) {
  if (path.isEmpty() || IsExistFile(path) || r.FilePath.isEmpty() || !IsExistFile(r.FilePath)) return path;
  if (const std::optional<QString> copy = AlbumDocument::RestoreWorkCopy(r.FilePath, path)) return *copy;
  return path;
}

// The folder of the work that a picture record's file name lies in: the
// images of a photo, the service's materials, the clip art; none for an empty
// frame.
QString PictureFolder(std::uint32_t type, const AlbumFolders& folders) {
  if (type & IMAGETYPE_PHOTO) return folders.Images();
  if (type & IMAGETYPE_SERVER) return folders.fgimage;
  if (type & IMAGETYPE_CLIPART) return folders.clipArts;
  return {};
}

// A rectangle a drawing can take: an area of at least a pixel, each side
// within an int (reckoned in 64 bits: a damaged record's edges may lie 2^31
// apart).
bool Drawable(const RECT& r) {
  const std::int64_t w = std::int64_t(r.right) - r.left, h = std::int64_t(r.bottom) - r.top;
  return w >= 1 && h >= 1 && w <= INT_MAX && h <= INT_MAX;
}

// How far from its page a page object's rectangle may lie, in page widths
// across and heights down: an object partly off its page is the customer's,
// one this far off (and so large) only a damaged record's. A drawing
// reckons such rectangles at the zoom in an int with room to spare.
constexpr std::int64_t kFarPages = 16;

// A saved rectangle a page of W x H holds: drawable, each edge within
// kFarPages pages of the page (reckoned in 64 bits).
bool PageHolds(const RECT& r, int W, int H) {
  const std::int64_t across = kFarPages * W, down = kFarPages * H;
  return Drawable(r) && r.left >= -across && r.right <= W + across && r.top >= -down && r.bottom <= H + down;
}

// Whether an object whose rectangle is r, turned by angle degrees about its
// centre, reaches into its page of W x H (the bleed is part of the page):
// the box its turned shape covers meets the page. The editor lays no object
// wholly outside its page: one partly off it, in the bleed, or turned so
// that only its corners reach in is the customer's. An angle that is no
// number counts as every angle (the box of the rectangle's circle).
bool ReachesPage(const RECT& r, float angle, int W, int H) {
  const double cx = (double(r.left) + r.right) / 2, cy = (double(r.top) + r.bottom) / 2;
  const double hw = (double(r.right) - r.left) / 2, hh = (double(r.bottom) - r.top) / 2;
  double across = hw, down = hh;
  if (!std::isfinite(angle)) {
    across = down = std::hypot(hw, hh);
  } else if (angle != 0.0f) {
    const double a = double(angle) * std::numbers::pi / 180.0;
    const double c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
    across = hw * c + hh * s;
    down = hw * s + hh * c;
  }
  return cx - across < W && cx + across > 0 && cy - down < H && cy + down > 0;
}

// A page object's saved rectangle (turned by angle) that is damaged: one no
// page holds, or one wholly outside its page (a work changed on the disk).
bool OffItsPage(const RECT& r, float angle, int W, int H) {
  return !PageHolds(r, W, H) || !ReachesPage(r, angle, W, H);
}

// A mask window (in its mask picture's pixels) as the mask list or a theme
// can give it: any rectangle of at least a pixel inside the mask picture of
// size natural. One that is empty (also one written as nan or text, which
// reads as nothing) or reaches beyond the picture (-2^30 to 2^30 among them)
// is damaged. A small window draws the mask picture many times its frame:
// the drawing bounds what that costs (CreateMaskImage), the window stays.
bool SoundMaskWindow(const RECT& window, QSize natural) {
  const std::int64_t w = std::int64_t(window.right) - window.left, h = std::int64_t(window.bottom) - window.top;
  return window.left >= 0 && window.top >= 0 && window.right <= natural.width() &&
         window.bottom <= natural.height() && w >= 1 && h >= 1;
}

// A masked photo or frame whose saved mask window is damaged gets the window
// a new mask of its kind takes, its mask picture's whole (as the mask list
// gives it); its turn stays. A mask the pack does not hold is not drawn,
// and its window is kept for when it comes back.
void KeepMaskSound(CImageObj& obj) {
  if (obj.m_dwMaskIndex == 0) return;
  const QSize natural = MaskPictureSize(obj.m_dwMaskIndex, obj.m_strMaskType);
  if (natural.isEmpty() || SoundMaskWindow(obj.m_rtMask, natural)) return;
  const RECT& w = obj.m_rtMask;
  AC_LOG("mask window %d,%d,%d,%d of mask %d damaged for its %d x %d : laid whole", w.left, w.top, w.right, w.bottom,
         int(obj.m_dwMaskIndex), natural.width(), natural.height());
  obj.m_rtMask = RECT{0, 0, natural.width(), natural.height()};
}

// A photo's picture rectangle, checked at the open once its frame is sound,
// and, where it is damaged (a work changed on the disk), laid again as a
// fresh placement lays the photo in its frame (FitFrameToPicture, as the
// change of book does): over the frame in its picture's proportions, the
// frame shrunk to the picture where the picture is the smaller. Damaged is
// a rectangle that is empty (also one written as nan or text, which reads as
// nothing), one no page holds (a side beyond an int: edges read as -2^30 and
// 2^30; far off the page) and one not in its picture's proportions (a crop
// or rotate type changed: the crop is held to its file, a type outside 0 to
// 7 read as none). Its picture is its natural size (a metafile's: its
// header's frame) cropped and turned. A photo whose picture cannot be read
// (its size unknown) keeps a sound rectangle for when its file comes back;
// a damaged one lies over its frame.
void KeepInProportion(CImageObj& photo, int W, int H) {
  if (!(photo.m_dwImageType & IMAGETYPE_PHOTO) || photo.m_strPath.isEmpty()) return;
  const RECT& pic = photo.m_rtImage;
  const RECT& frame = photo.m_rtLayout;
  const double nw = photo.m_nImageWidth, nh = photo.m_nImageHeight;
  const bool sizeKnown = nw >= 1 && nh >= 1;
  if (PageHolds(pic, W, H)) {
    if (!sizeKnown) return;
    const double w = pic.Width(), h = pic.Height();
    // within a pixel's rounding, or a hundredth
    const bool widthOff = std::abs(w - h * nw / nh) > std::max(1.5, w / 100);
    const bool heightOff = std::abs(h - w * nh / nw) > std::max(1.5, h / 100);
    if (!widthOff || !heightOff) return;
  }
  RECT laid = frame, fitted = frame;
  if (sizeKnown) {
    laid = FitFrameToPicture(frame, photo.m_nImageWidth, photo.m_nImageHeight,
                             photo.m_guidRawFormat == ImageFormat::EMF);
    fitted = GetFillRect(laid.left, laid.top, laid.right, laid.bottom, int(std::min(nw, double(INT_MAX))),
                         int(std::min(nh, double(INT_MAX))));
  }
  AC_LOG("picture %d,%d,%d,%d of %s damaged for its %.0f x %.0f : laid in frame %d,%d,%d,%d at %d,%d,%d,%d", pic.left,
         pic.top, pic.right, pic.bottom, photo.m_strPath, nw, nh, laid.left, laid.top, laid.right, laid.bottom,
         fitted.left, fitted.top, fitted.right, fitted.bottom);
  photo.m_rtLayout = laid;
  photo.m_rtImage = fitted;
}

}  // namespace

// The one check of a page built from records that come from outside, a
// saved work's, a model album's or a layout's (the open, LoadTheme,
// ReplaceLayout): every object whose
// frame is damaged (a work changed on the disk, a theme served so: empty,
// also nan or text, which read as nothing; a side beyond an int; far off
// the page; or wholly outside its page and its bleed, turned as it is
// drawn: OffItsPage) is laid again on its page as a
// fresh placement of its kind lays it, after the page's sound objects are
// there: a picture (a photo, a metafile photo, a clip art, a stamp, an
// empty frame) where the picker puts a new free picture, cascading from the
// start of the picker's cascade (CImageObj::FreePlacement from
// FreePlacementStart, its size from its picture, a size unknown as a
// picture of the page's proportions) -- as a new one, it may lie over the
// page's sound objects --, a text where a new text goes, clear of the
// page's texts and QR codes (FreshTextPlace), a QR code where a new code
// goes (CascadeQrPlace); laid again, each is turned upright. A photo's
// picture is then laid in its frame by KeepInProportion; a clip art's
// picture that no page holds covers its frame; a damaged mask window
// becomes its mask's whole (KeepMaskSound). Sound rectangles stay as they
// were given.
void CheckPageObjects(const EditorState& editor, CCartItem& page, CRichEditCtrlEx& engine) {
  const QSize area = editor.PageAreaSize(&page);
  const int W = area.width() + page.m_nSpineWidthEdit, H = area.height();
  const int book = editor.BookType(), cover = editor.CoverType(), kind = page.m_PageType;
  const auto damaged = [&](const RECT& r, float angle, const char* what) {
    if (!OffItsPage(r, angle, W, H)) return false;
    AC_LOG("%s %d,%d,%d,%d turned %.1f not on its page of %d x %d : laid again", what, r.left, r.top, r.right,
           r.bottom, double(angle), W, H);
    return true;
  };
  // first off the page, so that none is kept clear of
  std::vector<CImageObj*> pictures;
  std::vector<CTextObj*> texts;
  std::vector<CQRCodeObj*> codes;
  for (const ImageObjList* list : {&page.m_ImageObjList, &page.m_ClipArtList})
    for (const auto& obj : *list)
      if (obj && damaged(obj->m_rtLayout, obj->m_fAngle, "frame")) pictures.push_back(obj.get());
  for (const auto& text : page.m_TextObjList)
    if (text && damaged(text->m_rtText, text->m_fAngle, "text")) texts.push_back(text.get());
  for (const auto& code : page.m_QRCodeList)
    if (code && damaged(code->m_rtLayout, code->m_fAngle, "QR code")) codes.push_back(code.get());
  for (CImageObj* obj : pictures) {
    obj->m_rtLayout = obj->m_rtImage = RECT{};
    obj->m_fAngle = 0.0f;
  }
  for (CTextObj* text : texts) {
    text->m_rtText = RECT{};
    text->m_fAngle = 0.0f;
  }
  for (CQRCodeObj* code : codes) {
    code->m_rtLayout = code->m_rtImage = RECT{};
    code->m_fAngle = 0.0f;
  }

  POINT at = CImageObj::FreePlacementStart(book, cover, kind, W);
  for (CImageObj* obj : pictures) {
    const bool sizeKnown = obj->m_nImageWidth >= 1 && obj->m_nImageHeight >= 1;
    const QSize natural = sizeKnown ? obj->NaturalOnPageSize(QSize(W, H)) : QSize(W, H);
    obj->m_rtLayout = obj->m_rtImage = CImageObj::FreePlacement(natural, W, H, &at, 0, book, cover, kind);
  }
  for (const ImageObjList* list : {&page.m_ImageObjList, &page.m_ClipArtList})
    for (const auto& obj : *list) {
      if (!obj) continue;
      if (obj->m_dwImageType & IMAGETYPE_PHOTO) {
        KeepInProportion(*obj, W, H);
      } else if (!obj->m_strPath.isEmpty() && !PageHolds(obj->m_rtImage, W, H)) {
        const RECT& r = obj->m_rtImage;
        AC_LOG("picture %d,%d,%d,%d not on a page of %d x %d : laid over its frame", r.left, r.top, r.right,
               r.bottom, W, H);
        obj->m_rtImage = obj->m_rtLayout;
      }
    }
  for (const auto& obj : page.m_ImageObjList)
    if (obj) KeepMaskSound(*obj);
  for (CTextObj* text : texts) text->m_rtText = FreshTextPlace(engine, page, *text, book, cover, W, H);
  QrPlacement cascade;
  for (CQRCodeObj* code : codes)
    code->m_rtLayout = code->m_rtImage = CascadeQrPlace(cascade, page, kind, book, cover, W, H,
                                                        int(code->m_nImageWidth), int(code->m_nImageHeight));
}

namespace {

// The album file holds no rectangle of the spine title (only its words and
// shadow): it takes the box the spine draws it in, as editing it gives it,
// which the check of its length measures against.
void PlaceSpineTitle(const EditorState& editor, CCartItem& page) {
  if (page.m_PageType != PAGETYPE_FRONT_COVER || page.m_Title.m_strRTF.isEmpty()) return;
  const QSize area = editor.PageAreaSize(&page);
  const int W = area.width() + page.m_nSpineWidthEdit, H = area.height();
  page.m_Title.m_rtText =
      SpineTitleBox(editor.BookType(), editor.CoverType(), page.m_PageType, page.m_nSpineWidthOrg, W, H);
}

// One picture object of a page record, or null when it is left out (a clip
// art without its file, a kind the editor does not know). Photos keep only
// their file's properties until the page is shown.
std::unique_ptr<CImageObj> PictureOf(const ST_XML_IMAGEDATA& r, bool clipArt, const AlbumFolders& folders) {
  const std::uint32_t type = r.ImageType;
  if (type != 0 && !(type & (IMAGETYPE_PHOTO | IMAGETYPE_SERVER | IMAGETYPE_CLIPART))) return nullptr;
  auto obj = std::make_unique<CImageObj>();
  // the record's values and its file name, resolved once below its folder
  SetImageRecord(*obj, r, PictureFolder(type, folders));
  if (clipArt) obj->m_dwImageType |= IMAGETYPE_CLIPART;
  const QString path = type & IMAGETYPE_PHOTO ? PhotoPath(r, obj->m_strPath) : obj->m_strPath;
  const bool there = !path.isEmpty() && IsExistFile(path);
  if (!there && !(type & (IMAGETYPE_PHOTO | IMAGETYPE_SERVER)) && (type & IMAGETYPE_CLIPART)) return nullptr;
  obj->m_strPath = path;
  if (there) obj->SetImageInfo(path);
  return obj;
}

// The QR-code, photo and clip-art objects of a page record.
void AddPictures(CCartItem& page, const ST_XML_PAGEDATA& record, const AlbumFolders& folders) {
  for (const auto& r : record.QRCodeList)
    if (r) page.AddObject(QRCodeFromRecord(*r));
  for (const auto& r : record.ImageList)
    if (r)
      if (auto obj = PictureOf(*r, false, folders)) page.AddObject(std::move(obj));
  for (const auto& r : record.ClipArtList)
    if (r)
      if (auto obj = PictureOf(*r, true, folders)) page.AddObject(std::move(obj));
}

// A text record's rectangle; an empty one where its right or bottom edge
// lies beyond an int (a damaged record: laid again with the page).
RECT TextRect(const ST_XML_TEXTDATA& r) {
  const std::int64_t right = std::int64_t(r.Left) + r.Width, bottom = std::int64_t(r.Top) + r.Height;
  if (right > INT_MAX || bottom > INT_MAX) return RECT{};
  return RECT{r.Left, r.Top, int(right), int(bottom)};
}

bool AddTexts(CCartItem& page, const TextDataList& list, bool fromService, float zoom, const AlbumFolders& folders,
              CRichEditCtrlEx& engine, EditorState::LoadWarnings& warned) {
  bool damaged = false;
  for (const auto& r : list) {
    if (!r) continue;
    QString rtf = r->Text;
    if (!r->FileName.isEmpty()) rtf = ReadRtfFile(Below(folders.RtfTexts(), r->FileName));
    if (rtf.isEmpty()) {
      damaged = true;
      continue;
    }
    auto text = std::make_unique<CTextObj>();
    text->m_strRTF = Rescaled(engine, rtf, zoom);
    text->m_rtText = TextRect(*r);
    text->m_fAngle = r->Angle;
    text->m_bShadow = r->Shadow;
    text->m_bExtend = r->Extend;
    page.AddObject(std::move(text));
  }
  if (damaged && !fromService) WarnOnce(warned.texts, 177);
  return true;
}

void SetTitle(CCartItem& page, const ST_XML_TEXTDATA& r, bool fromService, float zoom, const AlbumFolders& folders,
              CRichEditCtrlEx& engine, EditorState::LoadWarnings& warned) {
  QString rtf = r.Text;
  if (rtf.isEmpty()) rtf = ReadRtfFile(Below(folders.RtfTexts(), QStringLiteral("Title.rtf")));
  rtf = Rescaled(engine, rtf, zoom);
  if (!rtf.isEmpty()) {
    page.m_Title.m_strRTF = rtf;
    page.m_Title.m_rtText = TextRect(r);
    page.m_Title.m_fAngle = 90.0f;
    page.m_Title.m_bShadow = r.Shadow;
    page.m_Title.m_bExtend = r.Extend;
  } else if (!fromService) {
    WarnOnce(warned.title, 176);
  }
}

void SetBackground(EditorState& editor, CCartItem& page, const ST_XML_BG_ITEM& r, bool left,
                   const AlbumFolders& folders) {
  CImageObj& bg = left ? page.m_LeftBg : page.m_RightBg;
  page.SetBgColor(left, r.Color);
  bg.m_dwDrawType = int(r.WrapMode);
  if (r.Image.FileName.isEmpty()) return;
  const QString name = BackgroundNameForBook(r.Image.FileName, editor.BookType());
  const QString path = Below(folders.bgimage, name);
  if (path.isEmpty() || !IsExistFile(path)) {
    AC_LOG("Not Find File : %s", name);
    WarnOnce(editor.LoadWarned().background, 178);
    return;
  }
  const QSize area = editor.PageAreaSize(&page);
  const int W = area.width() + page.m_nSpineWidthEdit, H = area.height();
  const int half = (W - page.m_nSpineWidthEdit) / 2;
  bg.m_strPath = path;
  bg.m_nRotateType = 0;
  bg.m_rtLayout = bg.m_rtImage = left ? RECT{0, 0, half, H} : RECT{half, 0, W, H};
  bg.SetImageInfo(path);
  bg.m_dwDrawType = int(r.WrapMode);
}

// The spine width of a cover built before the page list is complete.
void InitCoverSpine(EditorState& editor, const ST_XML_TEMPLATEDATA& album, CCartItem& cover) {
  const int count = album.PageCount();
  const int pages = editor.CoverType() == kCoverHard ? 2 * count - 6 : 2 * count - 2;
  if (pages < 1 && !(editor.RunType() & kRunTypePcid)) {
    // An album of covers only: no spread, whatever the open album holds
    // (ResetSpineWidth would count the open album's pages).
    cover.m_nSpineWidthOrg = cover.m_nSpineWidthEdit = editor.CreateCoverImage(0);
    return;
  }
  editor.ResetSpineWidth(pages, &cover, false);
}

// An album file larger than this is no album of this program (sixty pages
// of photos, texts and clip art take well under a megabyte).
constexpr qint64 kMaxAlbumXmlBytes = 32LL * 1024 * 1024;

// The page records an album may hold: one a page of the book's maximum (a
// record holds a spread, two pages) and its covers, or a fixed number when
// the book's maximum is not known.
size_t MaxPageRecords(const ST_DEFAULT_PARAM& param) {
  constexpr size_t kUnknownPageMax = 200;
  return (param.m_dwPageMax > 0 ? size_t(param.m_dwPageMax) : kUnknownPageMax) + 3;
}

// Reads the album file into record: 1, or 0 with *why set to the text that
// says why where there is one of its own; nothing is shown here, the caller
// tells the user once.
int ReadAlbumFile(const QString& path, int xmlType, const ST_DEFAULT_PARAM& param, ST_XML_TEMPLATEDATA* record,
                  unsigned* why) {
  // Sizes and counts decide before anything is built from the file.
  if (const QFileInfo info(path); info.isFile() && info.size() > kMaxAlbumXmlBytes) {
    AC_LOG("album file too large : %s (%I64d bytes)", path, info.size());
    *why = 156;
    return 0;
  }
  // A file that cannot be read is told once, by the caller, in its words.
  CXML xml(path, CXML::kLoadQuiet);
  if (!xml.m_bLoadStatus) {
    AC_LOG("CXML::Load failed");
    AC_LOG("GetTemplateXMLData failed");
    return 0;
  }
  const size_t maxRecords = MaxPageRecords(param);
  if (const size_t records = CountTemplatePages(xml, maxRecords + 1); records > maxRecords) {
    AC_LOG("album with more than %d page records refused : %s", int(maxRecords), path);
    *why = 156;
    return 0;
  }
  if (!GetTemplateData(xml, record, xmlType)) {
    AC_LOG("CXML::GetTemplateData failed");
    *why = 173;
    AC_LOG("GetTemplateXMLData failed");
    return 0;
  }
  return 1;
}

// Builds the page units of the album read into next's record, into next:
// 1 when the album stands, 0 when it cannot be opened (*why: the text that
// says why, where there is one of its own).
int BuildPages(EditorState& editor, AlbumDocument& next, int xmlType, const AlbumFolders& folders,
               IAlbumLoadHost& host, unsigned* why) {
  const ST_XML_TEMPLATEDATA& data = next.Record();
  const bool fromService = xmlType != 0 && host.IsOnline();
  const int coverType = editor.CoverType();
  bool haveCover = false;
  if (coverType == kCoverLeather && !data.Pages.empty() && data.Pages.front().PageType != PAGETYPE_FRONT_COVER) {
    auto cover = editor.NewPage();
    cover->m_PageType = PAGETYPE_FRONT_COVER;
    ClearBackgrounds(*cover);
    InitCoverSpine(editor, data, *cover);
    AddCoverFrames(*cover, editor.BookSizes().nBookWidth, editor.BookSizes().nBookHeight);
    next.InsertPage(0, std::move(cover));
    haveCover = true;
  }
  if (!XMLDataDownLoad(editor, data, folders, host) || data.Pages.empty()) {
    AC_LOG("No Datas");
    return 0;
  }
  editor.ShowProgress(LoadFormatString(174), LoadFormatString(358), data.PageCount() + 1);
  CRichEditCtrlEx engine;
  for (const ST_XML_PAGEDATA& record : data.Pages) {
    editor.StepProgress(0);
    auto page = editor.NewPage();
    page->m_PageType = record.PageType;
    if (record.PageType == PAGETYPE_FRONT_COVER) {
      if (!haveCover) InitCoverSpine(editor, data, *page);
      haveCover = true;
      if (record.Title) SetTitle(*page, *record.Title, fromService, data.EditZoom, folders, engine, editor.LoadWarned());
    }
    AddPictures(*page, record, folders);
    AddTexts(*page, record.TextList, fromService, data.EditZoom, folders, engine, editor.LoadWarned());
    CheckPageObjects(editor, *page, engine);
    PlaceSpineTitle(editor, *page);
    SetBackground(editor, *page, record.LeftBg, true, folders);
    SetBackground(editor, *page, record.RightBg, false, folders);
    // a cover goes to the head of the list, every other page to its end
    const std::size_t at = page->m_PageType == PAGETYPE_FRONT_COVER ? 0 : next.PageCount();
    next.InsertPage(at, std::move(page));
  }
  next.SetCoverID(data.CoverID);
  AC_LOG("XMLType : %d / CoverID : %s", xmlType, next.CoverID());
  editor.CloseProgress();
  if (!haveCover && coverType != kCoverLeather) {
    *why = 171;
    return 0;
  }
  return 1;
}

// The album at path built beside the editor for book: the book and its album
// as one value; null with the editor untouched (*why: the failure's own text).
std::unique_ptr<BookAlbum> BuildAlbumBeside(EditorState& editor, std::unique_ptr<Book> book, const QString& path,
                                            int xmlType, const AlbumFolders& folders, IAlbumLoadHost& host,
                                            unsigned* why) {
  if (path.isEmpty() || !book) return nullptr;
  // The album is read into a record and pages of their own, for the new
  // book: the open book and album, its record included, stay as they are.
  BookBeside beside(editor, std::move(book));
  EditorState& built = beside.State();
  AlbumDocument& next = built.Document();
  if (!ReadAlbumFile(path, xmlType, *built.DefaultParam(), &next.Record(), why)) return nullptr;
  const std::uint32_t expected = built.DefaultParam()->m_dwBookType;
  if (next.Record().BookType != expected) {
    AC_LOG("BookType is defference(%d/%d)", int(next.Record().BookType), int(expected));
    return nullptr;
  }
  if (!BuildPages(built, next, xmlType, folders, host, why)) return nullptr;
  next.SetFilePath(path);
  return beside.Take(true);
}

}  // namespace

IAlbumLoadHost& OfflineAlbumLoadHost() {
  class Offline : public IAlbumLoadHost {
  public:
    std::unique_ptr<IDownloadQueue> CreateDownloader() override { return nullptr; }
    bool IsOnline() const override { return false; }
    bool IsKnownFont(const QString&) const override { return false; }
  };
  static Offline offline;
  return offline;
}

std::unique_ptr<BookAlbum> ReadAlbum(EditorState& editor, std::unique_ptr<Book> book, const QString& path,
                                     int xmlType, const AlbumFolders& folders, IAlbumLoadHost& host,
                                     unsigned* failureText) {
  // One message for a failed load, told by the road: the reason's own text
  // where it has one.
  unsigned why = 0;
  std::unique_ptr<BookAlbum> built = BuildAlbumBeside(editor, std::move(book), path, xmlType, folders, host, &why);
  if (failureText) *failureText = built ? 0 : why;
  return built;
}

std::unique_ptr<BookAlbum> NewAlbum(EditorState& open, std::unique_ptr<Book> book, const AlbumFolders& folders) {
  if (!book) return nullptr;
  BookBeside beside(open, std::move(book));
  EditorState& editor = beside.State();
  const int coverType = editor.CoverType();
  const int pageMin = int(editor.DefaultParam()->m_dwPageMin);
  const int units = coverType == kCoverHard ? pageMin / 2 + 3 : pageMin / 2 + 1;
  const bool pcid = editor.RunType() & kRunTypePcid;
  AlbumDocument& next = editor.Document();
  for (int i = 0; i < units; ++i) {
    int type = PAGETYPE_SPREAD;
    if (i == 0) type = PAGETYPE_FRONT_COVER;
    else if (coverType == kCoverHard && i == 1) type = PAGETYPE_INSIDE_FRONT;
    else if (coverType == kCoverHard && i == units - 1) type = PAGETYPE_INSIDE_BACK;
    if (pcid && type == PAGETYPE_SPREAD) continue;
    auto page = editor.NewPage();
    page->m_PageType = type;
    int hw = editor.BookSizes().nBookWidth / 2, height = editor.BookSizes().nBookHeight;
    if (type == PAGETYPE_FRONT_COVER) {
      if (coverType == kCoverHard) {
        hw = editor.BookSizes().nCoverWidth / 2;
        height = editor.BookSizes().nCoverHeight;
      }
      ClearBackgrounds(*page);
      editor.ResetSpineWidth(pcid ? 2 * int(editor.DefaultParam()->m_dwPageCnt) : pageMin, page.get(), false);
    }
    const int dx = int(hw * 0.2 * 0.5), dy = int(height * 0.2 * 0.5);
    for (int j = 0; j < 2; ++j) {
      if (type == PAGETYPE_INSIDE_FRONT && j == 0) continue;
      if (type == PAGETYPE_INSIDE_BACK && j == 1) continue;
      RECT rc{dx, dy, hw - dx, height - dy};
      if (j == 1) {
        const RECT left = rc;
        if (type == PAGETYPE_SPREAD) rc = RECT{0, 0, hw, height};
        const RECT base = type == PAGETYPE_SPREAD ? rc : left;
        rc.left = page->m_nSpineWidthOrg + 2 * hw - base.right;
        rc.right = base.right + (rc.left - base.left);
        rc.top = base.top;
        rc.bottom = base.bottom;
      }
      auto frame = std::make_unique<CImageObj>();
      frame->m_rtLayout = frame->m_rtImage = rc;
      frame->CreateEmptyBrush();
      page->AddObject(std::move(frame));
    }
    const std::size_t at = type == PAGETYPE_FRONT_COVER ? 0 : next.PageCount();
    next.InsertPage(at, std::move(page));
  }
  if (const std::optional<QString> recent = safeChildPath(folders.xml, QStringLiteral("RecentlyUsedCliparts.xml")))
    QFile::remove(*recent);
  if (next.Empty()) return nullptr;
  return beside.Take(true);
}

// ---- saving: the mirror of opening ---------------------------------------------------------

namespace {

// A text as the album reader gives it back: every line end a line feed, no
// white space (space, tab, line end) at either end. The rich-text engine
// writes Windows line ends and a line end after the closing brace, which a
// reader turns into line feeds and trims; written as they are, an album
// saved, opened and saved again would differ from itself. Rich text takes
// all of these alike.
void ReadableLineEnds(QString& text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  auto space = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; };
  qsizetype begin = 0, end = text.size();
  while (begin < end && space(text[begin])) ++begin;
  while (end > begin && space(text[end - 1])) --end;
  if (begin > 0 || end < text.size()) text = text.mid(begin, end - begin);
}

void ReadableLineEnds(ST_XML_PAGEDATA& record) {
  if (record.Title) ReadableLineEnds(record.Title->Text);
  for (const auto& text : record.TextList)
    if (text) ReadableLineEnds(text->Text);
}

}  // namespace

int GetTemplatePageData(EditorState& editor) {
  const auto& pages = editor.Pages();
  if (pages.empty()) return 1;
  ST_XML_TEMPLATEDATA& record = editor.Document().Record();
  ReleaseTemplateData(&record);
  try {
    record.Pages.resize(pages.size());
  } catch (const std::bad_alloc&) {
    AC_LOG("memory allocated failed");
    return 0;
  }
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (!CCartItem::GetPageData(&record.Pages[i], pages[i].get())) {
      AC_LOG("GetPageData Failed (%d)", int(i));
      return 0;
    }
  }
  return 1;
}

int SaveAlbum(EditorState& editor, const QString& path, const AlbumWriteHooks& hooks) {
  if (editor.RunType() & kRunTypePcid) return 0;
  if (!GetTemplatePageData(editor)) return 0;
  std::vector<ST_XML_PAGEDATA> records;
  try {
    records.resize(editor.Pages().size());
  } catch (const std::bad_alloc&) {
    AC_LOG("memory allocated failed");
    return 0;
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!editor.Pages()[i]->GetSavePageData(&records[i])) {
      AC_LOG("GetSavePageData Failed (%d)", int(i));
      return 0;
    }
    ReadableLineEnds(records[i]);
  }
  ST_XML_SAVEDATA save = SaveDataOf(editor.Document().Record(), &records);
  save.BookType = uint32_t(editor.BookType());
  save.CoverID = editor.Document().CoverID();
  QString face;
  uint32_t size = 0;
  COLORREF colour = 0;
  if (hooks.panelFont && hooks.panelFont(&face, &size, &colour)) {
    save.FaceName = face;
    save.FontSize = size;
    save.FontColor = colour;
  }
  AC_LOG("strXMLPath : %s", path);
  CXML xml(path, 0);
  return SaveTemplateData(xml, &save);
}

}  // namespace ac
