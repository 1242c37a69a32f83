// Photos turned and mirrored through the photo panel, in all eight
// rotate-flip types, bare and under an oval mask, on an A5 portrait book in
// the real window; then the book is changed to the square SQ21 through ブック変更
// -- at once, after the work was saved and opened again (開く), and after a
// model album was laid over it (テンプレート). Every photo's picture rectangle
// keeps its turned picture's proportions, and the page's print file draws
// the photo's round disc round.
#include "editor/EditCommandIds.h"
#include "editor/PageSnapshot.h"
#include "editor/PageThumbnails.h"
#include "model/graphics/BitmapResource.h"
#include "model/page/ImageObj.h"
#include "services/image/ImageFormat.h"
#include "panels/CropDlg.h"
#include "panels/MainControlView.h"
#include "panels/PhotoEditPanel.h"
#include "tests/editor/PrintedPage.h"
#include "tests/keepsake/JourneyDriver.h"
#include "tests/keepsake/MainWindowFixture.h"
#include "tests/keepsake/SavedWorkChange.h"
#include "tests/support/EmfBuilder.h"
#include "tests/support/GuiTest.h"
#include "tests/support/PrintRect.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QDir>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>

#include <sys/resource.h>

namespace {

constexpr int kA5Portrait = 1, kPrintCover = 14;
constexpr int kSQ21 = 5, kHardCover = 15;
// The photo file: wider than high, a red disc in its middle on blue.
constexpr int kFileWidth = 1200, kFileHeight = 800;
const QRgb kDisc = qRgb(230, 30, 30);

QImage DiscPhoto() {
  QImage image(kFileWidth, kFileHeight, QImage::Format_RGB32);
  image.fill(qRgb(30, 60, 200));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(kDisc));
  p.drawEllipse(QPointF(kFileWidth / 2.0, kFileHeight / 2.0), 70, 70);
  return image;
}

// The photo panel's steps that give each of the eight rotate-flip types
// (each list is checked to give another type).
enum Step { kTurn, kMirrorAcross, kMirrorDown };
const std::vector<std::vector<Step>> kTurns = {
    {}, {kTurn}, {kTurn, kTurn}, {kTurn, kTurn, kTurn}, {kMirrorAcross}, {kMirrorAcross, kTurn}, {kMirrorDown},
    {kMirrorDown, kTurn}};

bool QuarterTurned(const CImageObj& photo) { return (photo.m_nRotateType & 1) != 0; }
// The file's proportions, or its crop's (of a metafile, in its natural
// pixels), turned.
QSize FileSizeTurned(const CImageObj& photo) {
  const RECT& crop = photo.m_rtCrop;
  const bool cropped = crop.right > 0 && crop.bottom > 0;
  const QSize size = cropped ? QSize(crop.right, crop.bottom) : QSize(kFileWidth, kFileHeight);
  return QuarterTurned(photo) ? size.transposed() : size;
}

// Where the disc is looked for in a frame of a drawn page: a square of three
// fifths of the frame's shorter side in its middle (a stamp at a corner of
// the frame is not looked at).
QRect MiddleOf(const QImage& printed, const RECT& frame) {
  const int side = std::min(frame.Width(), frame.Height()) * 3 / 5;
  const QPoint centre((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
  return QRect(centre - QPoint(side / 2, side / 2), QSize(side, side)) & printed.rect();
}
bool IsDisc(QRgb px) { return qRed(px) > 170 && qGreen(px) < 90 && qBlue(px) < 90; }

// The bounding box of the disc's pixels in the middle of a frame of the
// print file.
QRect DiscIn(const QImage& printed, const RECT& frame) {
  const QRect area = MiddleOf(printed, frame);
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      if (IsDisc(printed.pixel(x, y))) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The disc's width against its height in the middle of a frame (as DiscIn
// looks), from the spread of its pixels across and down: a ratio a pixel's
// rounding at its edges hardly moves. 0 without a disc.
double DiscRatio(const QImage& printed, const RECT& frame) {
  const QRect area = MiddleOf(printed, frame);
  double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      if (IsDisc(printed.pixel(x, y))) {
        n += 1;
        sx += x;
        sy += y;
        sxx += double(x) * x;
        syy += double(y) * y;
      }
    }
  if (n < 9) return 0;
  const double varX = sxx / n - (sx / n) * (sx / n), varY = syy / n - (sy / n) * (sy / n);
  return varY > 0 ? std::sqrt(varX / varY) : 0;
}

class TurnedPhotos : public ac::test::MainWindowTest {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenDemoWindow());
    ac::SetStencilpackPath(QStringLiteral(ALBUMCRAFT_BINARY_DIR "/keepsake/Stencilpack.rcc"));
  }
  ac::EditorState& Editor() { return ac::test::EditorOf(m_view->Session()); }
  QPoint Screen(int x, int y) {
    const RECT& f = Editor().Frame();
    const float z = Editor().GetZoom();
    return {f.left + int(float(x) * z), f.top + int(float(y) * z)};
  }
  QPoint CentreOf(const RECT& r) { return Screen((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
  void Settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  // A new A5 portrait book with the disc photo in sixteen frames, dropped
  // from the desktop one a frame; each photo turned and mirrored to a
  // rotate-flip type of its own, the second eight under the oval mask; then
  // the same picture as a metafile in eight more (or each file of files in
  // a frame, turned and masked alike).
  void BookOfTurnedPhotos(std::vector<QString> files = {}) {
    if (files.empty()) {
      files.assign(16, m_file);
      files.resize(24, m_metafile);
    }
    std::set<int> types;
    ASSERT_NO_FATAL_FAILURE(BookOfDiscPhotos(files, [&](CImageObj* photo, int placed) {
      ASSERT_NO_FATAL_FAILURE(Select(photo));
      if (placed / 8 == 1) {
        m_view->Session().Masks().SetMask(2, QStringLiteral("PNG"), RECT{0, 0, 400, 300});
        ASSERT_EQ(photo->m_dwMaskIndex, 2u);
      }
      Turn(kTurns[std::size_t(placed % 8)]);
      types.insert(photo->m_nRotateType);
    }));
    ASSERT_EQ(types.size(), std::min<std::size_t>(8, files.size())) << "every rotate-flip type";
  }

  // The photo of the page shown selected by a click.
  void Select(CImageObj* photo) {
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, CentreOf(photo->m_rtLayout));
    ASSERT_EQ(Editor().EditLayout(), photo) << "the click selects the photo";
  }
  // The selected photo turned and mirrored by the photo panel's steps.
  void Turn(const std::vector<Step>& steps) {
    for (const Step step : steps) {
      if (step == kTurn) m_view->Session().RotateImage();
      if (step == kMirrorAcross) m_view->Session().FlipImageH();
      if (step == kMirrorDown) m_view->Session().FlipImageV();
    }
  }

  // A new A5 portrait book with each file of files (the disc photo's JPEG
  // file, its metafile or the metafile whose bounds are its left half)
  // dropped from the desktop into a frame of its own; each photo then given
  // to each with its number.
  void BookOfDiscPhotos(const std::vector<QString>& files, const std::function<void(CImageObj*, int)>& each) {
    Editor().SetModifyFlag(0);  // the book before is not saved first
    ChooseBookLater(kA5Portrait, kPrintCover);
    ASSERT_EQ(m_frame->MainControlView()->OnBnClickedButtonBook(1), 1) << LogTail();
    ASSERT_TRUE(DiscPhoto().save(m_file, "JPEG", 92));
    // The same picture as a metafile of one PNG record over its whole frame;
    // beside it one whose header's bounds are those of its left half alone
    // (the drawing need not fill its frame): it is drawn by its frame.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(DiscPhoto().save(&buffer, "PNG"));
    ac::test::EmfBuilder emf(600, 400);
    emf.stretchPictureFile(0, 0, 600, 400, kFileWidth, kFileHeight, 5, png);
    const QByteArray metafile = emf.done();
    ASSERT_TRUE(ac::test::WriteFile(m_metafile, metafile));
    // Beside it one whose header's bounds are those of its left half alone
    // (the drawing need not fill its frame): it is drawn by its frame.
    QByteArray halfBounds = metafile;
    const qint32 right = 299;
    std::memcpy(halfBounds.data() + 16, &right, 4);
    ASSERT_TRUE(ac::test::WriteFile(m_halfBounds, halfBounds));
    m_photos = int(files.size());
    m_placed.clear();
    int placed = 0;
    for (int i = 0; placed < m_photos; ++i) {
      if (i == int(Editor().Pages().size())) {
        ASSERT_TRUE(m_view->Session().OnEditCommand(ac::kCmdPageAdd)) << "a spread added for more frames";
        ASSERT_LT(i, int(Editor().Pages().size()));
      }
      CCartItem* page = Editor().Pages()[std::size_t(i)].get();
      Editor().OnUserSelectPage(page);
      QApplication::processEvents();
      ASSERT_EQ(Editor().EditCartItem(), page);
      for (std::size_t k = 0; k < page->m_ImageObjList.size() && placed < m_photos; ++k) {
        CImageObj* photo = page->m_ImageObjList[k].get();
        if (!photo->m_strPath.isEmpty()) continue;
        ASSERT_NO_FATAL_FAILURE(DropInto(photo, files[std::size_t(placed)]));
        ASSERT_NO_FATAL_FAILURE(each(photo, placed));
        m_placed.push_back(photo);
        ++placed;
      }
    }
  }

  // The disc photo dropped from the desktop onto an empty frame of the page shown.
  void DropInto(CImageObj* frame, const QString& file) {
    DropFileOnView(CentreOf(frame->m_rtLayout), file);
    ASSERT_FALSE(frame->m_strPath.isEmpty()) << "the frame took the photo";
  }
  // Every empty frame of the pages that hold a photo filled, as before an
  // order: a page with an empty frame has no print file.
  void FillThePagesOfPhotos() {
    for (const auto& page : Editor().Pages()) {
      const auto& objs = page->m_ImageObjList;
      const auto empty = [](const auto& o) { return o->m_strPath.isEmpty(); };
      if (std::all_of(objs.begin(), objs.end(), empty) || std::none_of(objs.begin(), objs.end(), empty)) continue;
      Editor().OnUserSelectPage(page.get());
      QApplication::processEvents();
      ASSERT_EQ(Editor().EditCartItem(), page.get());
      for (const auto& obj : objs)
        if (obj->m_strPath.isEmpty()) ASSERT_NO_FATAL_FAILURE(DropInto(obj.get(), m_file));
    }
  }

  // ブック変更 to the SQ21 hard cover through the tool bar, OK through its questions.
  void ChangeToSquare() {
    Editor().SetModifyFlag(0);
    ChooseBookLater(kSQ21, kHardCover);
    ASSERT_EQ(m_frame->MainControlView()->OnBnClickedButtonBook(0), 1) << LogTail();
    ASSERT_EQ(Params().m_dwBookType, unsigned(kSQ21));
    QApplication::processEvents();
  }

  // The saved work's photo records of the files named in changes (their
  // file names) changed as a damaged disk would leave them: each given its
  // change's CropRect and ImageRotateType as written.
  struct RecordChange {
    const char* crop;  // x, y, width, height
    const char* type;
  };
  void ChangeSavedPhotoRecords(const QString& work, const std::map<QString, RecordChange>& changes) {
    std::map<QString, ac::test::RecordAttributes> records;
    for (const auto& [name, c] : changes)
      records[name] = {{QStringLiteral("CropRect"), QLatin1String(c.crop)},
                       {QStringLiteral("ImageRotateType"), QLatin1String(c.type)}};
    ASSERT_NO_FATAL_FAILURE(
        ac::test::ChangeSavedAlbum(work, [&](QString& album) { ac::test::ChangePhotoRecords(album, records); }));
  }

  // The page strip's picture of the page, drawn large enough to measure
  // (*layout: how the page lies in it).
  QImage StripPicture(const CCartItem& page, ac::PageThumbLayout* layout) {
    const QSize thumbSize(2400, 1800);
    *layout = ac::ThumbLayoutOf(Editor(), page, thumbSize);
    ac::PageSnapshot snapshot(Editor(), {&page});
    return ac::DrawPageThumbnail(*snapshot.Pages().front(), *layout, thumbSize);
  }
  // Where a rectangle of the page lies in its strip picture.
  static RECT InStrip(const ac::PageThumbLayout& layout, const RECT& r) {
    const double sx = layout.ScaleX(), sy = layout.ScaleY(), shift = layout.spine / 2.0;
    return RECT{int((r.left - shift) * sx), int(r.top * sy), int((r.right - shift) * sx), int(r.bottom * sy)};
  }

  // 開く of the work saved before, the open one not saved first.
  void Open(const QString& work) {
    Editor().SetModifyFlag(0);
    m_prompter.QueueFiles({work});
    m_frame->MainControlView()->OnBnClickedButtonLoad();
    ASSERT_FALSE(Editor().ModifyFlag()) << "the saved work stands; " << LogTail();
  }

  // 保存 to a file, then 開く of it.
  void SaveAndOpen() {
    m_prompter.QueueFiles({m_dir.File("turned.wqk")});
    ASSERT_EQ(m_view->Session().SaveUserData(), 1) << LogTail();
    ASSERT_TRUE(m_view->Session().OnEditCommand(ac::kCmdPageAdd));  // an edit not saved, dropped by the open
    m_prompter.QueueAnswer(ac::IDNO);
    m_prompter.QueueFiles({m_dir.File("turned.wqk")});
    m_frame->MainControlView()->OnBnClickedButtonLoad();
    ASSERT_FALSE(Editor().ModifyFlag()) << "the saved work stands; " << LogTail();
  }

  // テンプレート: the gallery's first model album of the book laid over it.
  void LayAModelAlbum() {
    m_prompter.QueueAnswer(ac::IDNO);  // not saved first
    UseAModelAlbum();
  }

  // Every photo of the book: its picture rectangle in its turned picture's
  // proportions (natural: the picture's size, by default the file's turned
  // by its rotate type), and its disc drawn round in its page's print file.
  void ExpectNoPhotoStretched(const std::string& road,
                              const std::function<QSize(const CImageObj&)>& natural = FileSizeTurned) {
    ASSERT_NO_FATAL_FAILURE(FillThePagesOfPhotos());
    int photos = 0;
    for (const auto& page : Editor().Pages()) {
      QImage printed;
      for (const auto& obj : page->m_ImageObjList) {
        if (obj->m_strPath.isEmpty()) continue;
        ++photos;
        const CImageObj& photo = *obj;
        const std::string what = road + ", page " + std::to_string(&page - &Editor().Pages().front()) +
                                 ", rotate-flip " + std::to_string(photo.m_nRotateType) +
                                 (photo.m_dwMaskIndex ? ", oval" : "") +
                                 (photo.m_guidRawFormat == ImageFormat::EMF ? ", metafile" : "");
        const double w = natural(photo).width(), h = natural(photo).height();
        const RECT& pic = photo.m_rtImage;
        EXPECT_NEAR(pic.Width() * h / w, pic.Height(), std::max(1.0, pic.Height() / 100.0))
            << what << ": picture " << testing::PrintToString(pic) << " not in its " << w << " x " << h;
        if (printed.isNull()) {
          printed = ac::test::PrintedPage(Editor(), page.get(),
                                          Editor().PageAreaSize(page.get()) + QSize(page->m_nSpineWidthEdit, 0));
          ASSERT_FALSE(printed.isNull()) << what << LogTail();
        }
        const QRect disc = DiscIn(printed, photo.m_rtLayout);
        ASSERT_FALSE(disc.isEmpty()) << what << ": no disc drawn";
        EXPECT_GT(disc.width(), 12) << what;
        EXPECT_NEAR(double(disc.width()) / disc.height(), 1.0, 0.1)
            << what << ": disc drawn " << disc.width() << " x " << disc.height();
        if (HasFailure() && !m_shot) {
          m_shot = true;
          printed.save(ac::test::ShotsFolder() + QStringLiteral("/turnedphotos_stretched.png"));
        }
      }
    }
    EXPECT_GE(photos, m_photos) << road;
  }

  // トリミング from the photo panel on the photo, its page shown: the crop
  // dialog's box, the whole picture at first, made upright (about 3 wide
  // against 10 high of the preview's width and 4 of 5 of its height) by its
  // handle and moved onto the disc in the middle; then 適用.
  void Trim(CImageObj* photo) {
    for (const auto& page : Editor().Pages())
      for (const auto& obj : page->m_ImageObjList)
        if (obj.get() == photo) Editor().OnUserSelectPage(page.get());
    QApplication::processEvents();
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, CentreOf(photo->m_rtLayout));
    ASSERT_EQ(Editor().EditLayout(), photo) << "the click selects the photo";
    auto* panel = dynamic_cast<CSubViewPhotoEdit*>(m_frame->SwitchView(CMainFrame::PhotoEdit));
    ASSERT_TRUE(panel);
    QApplication::processEvents();
    const auto drag = [](QWidget* w, QPoint from, QPoint to) {
      QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
      for (int i = 1; i <= 4; ++i) QTest::mouseMove(w, from + (to - from) * i / 4);
      QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
    };
    bool shown = false;
    ac::test::DialogAnswers answers;
    answers.WhenShown<CCropDlg>(
        "the crop dialog",
        [&](CCropDlg* dlg) {
          shown = true;
          const QSize preview = dlg->Layout().preview;
          const QSize box(preview.width() * 3 / 10, preview.height() * 4 / 5);
          const RECT handle = ac::CropHandleRect(dlg->Box(), dlg->size());
          const QPoint grip((handle.left + handle.right) / 2, (handle.top + handle.bottom) / 2);
          drag(dlg, grip, grip + QPoint(box.width() - dlg->Box().width, box.height() - dlg->Box().height));
          drag(dlg, QPoint(box.width() / 2, box.height() / 2), QPoint(preview.width() / 2, preview.height() / 2));
          QTest::mouseClick(ac::test::ChildNamed(dlg, QStringLiteral("IDOK")), Qt::LeftButton);
        },
        30000);
    QTest::mouseClick(panel->CropButton(), Qt::LeftButton);
    ASSERT_TRUE(ac::test::WaitFor([&] { return answers.AllAnswered() && !QApplication::activeModalWidget(); }, 40000))
        << "the crop dialog came and went; " << LogTail();
    ASSERT_TRUE(shown) << LogTail();
    const RECT& crop = photo->m_rtCrop;
    ASSERT_GT(crop.right, 0) << "trimmed; " << LogTail();
    EXPECT_NEAR(double(crop.right) / crop.bottom, (0.3 * 600) / (0.8 * 400), 0.03) << "the box's proportions";
  }

  // The photos placed, in the order placed: sixteen JPEG photos (the second eight masked), then
  // eight metafiles, unless told otherwise.
  int m_photos = 0;
  std::vector<CImageObj*> m_placed;
  const QString m_file = m_dir.File(QStringLiteral("disc.jpg"));
  const QString m_metafile = m_dir.File(QStringLiteral("disc.emf"));
  const QString m_halfBounds = m_dir.File(QStringLiteral("halfbounds.emf"));
  bool m_shot = false;
};

TEST_F(TurnedPhotos, KeepTheirProportionsThroughAChangeOfBook) {
  const std::pair<const char*, std::function<void()>> roads[] = {
      {"changed", [] {}},
      {"saved and opened, then changed", [this] { SaveAndOpen(); }},
      {"model album laid, then changed", [this] { LayAModelAlbum(); }},
  };
  for (const auto& [road, before] : roads) {
    SCOPED_TRACE(road);
    ASSERT_NO_FATAL_FAILURE(BookOfTurnedPhotos());
    ASSERT_NO_FATAL_FAILURE(before());
    ExpectNoPhotoStretched(std::string(road) + ", before the change");
    ASSERT_NO_FATAL_FAILURE(ChangeToSquare());
    ExpectNoPhotoStretched(road);
  }
}


// A saved work whose photo records were changed as a damaged disk would
// leave them: crops inside the picture, partly and wholly outside it and
// 1 x 2^30, rotate types 0 to 7, 8, 255 and -1 (each on a photo placed
// unturned and uncropped). 開く: the reader holds each type to 0-7 and each
// crop to the file's pixels (one that keeps nothing, or a line of it, is no
// crop); every photo's size as it is read back, its picture rectangle, its
// page strip picture, the book changed before its page is shown and its
// print keep the held crop's turned proportions, the disc drawn round;
// the open costs no more memory than the decode budget's pictures.
TEST_F(TurnedPhotos, ASavedWorksCropAndTurnAreHeldToThePicture) {
  struct Record {
    const char* name;
    const char* crop;  // CropRect as written: x, y, width, height
    const char* type;  // ImageRotateType as written
    QSize kept;        // the file's pixels the crop keeps
    int turn;          // the type it is read as
  };
  const Record records[] = {
      {"crop inside", "400,250,400,300", "0", {400, 300}, 0},
      {"crop inside, turned", "400,250,400,300", "5", {400, 300}, 5},
      {"crop partly outside, left and right", "-100,300,1400,200", "0", {1200, 200}, 0},
      {"crop partly outside, above and below", "300,-50,600,1000", "0", {600, 800}, 0},
      {"crop wholly outside", "5000,5000,300,300", "0", {kFileWidth, kFileHeight}, 0},
      {"crop of 1 x 2^30", "0,0,1,1073741824", "0", {kFileWidth, kFileHeight}, 0},
      {"type 1", "0,0,0,0", "1", {kFileWidth, kFileHeight}, 1},
      {"type 2", "0,0,0,0", "2", {kFileWidth, kFileHeight}, 2},
      {"type 3", "0,0,0,0", "3", {kFileWidth, kFileHeight}, 3},
      {"type 4", "0,0,0,0", "4", {kFileWidth, kFileHeight}, 4},
      {"type 6", "0,0,0,0", "6", {kFileWidth, kFileHeight}, 6},
      {"type 7", "0,0,0,0", "7", {kFileWidth, kFileHeight}, 7},
      {"type 8", "0,0,0,0", "8", {kFileWidth, kFileHeight}, 0},
      {"type 255", "0,0,0,0", "255", {kFileWidth, kFileHeight}, 0},
      {"type -1", "0,0,0,0", "-1", {kFileWidth, kFileHeight}, 0},
  };
  const int count = int(std::size(records));
  ASSERT_NO_FATAL_FAILURE(BookOfDiscPhotos(std::vector<QString>(std::size_t(count), m_file), [](CImageObj*, int) {}));
  const QString work = m_dir.File(QStringLiteral("damaged.wqk"));
  m_prompter.QueueFiles({work});
  ASSERT_EQ(m_view->Session().SaveUserData(), 1) << LogTail();

  // The saved album's photo records changed, one a record in their order.
  std::map<QString, RecordChange> changes;
  std::map<QString, std::size_t> byFile;  // the photo's file name -> its record
  for (std::size_t i = 0; i < m_placed.size(); ++i) {
    const QString name = QFileInfo(m_placed[i]->m_strPath).fileName();
    changes[name] = {records[i].crop, records[i].type};
    byFile[name] = i;
  }
  ASSERT_NO_FATAL_FAILURE(ChangeSavedPhotoRecords(work, changes));

  // 開く of it; the peak memory of the process before and after.
  rusage before{};
  ::getrusage(RUSAGE_SELF, &before);
  ASSERT_NO_FATAL_FAILURE(Open(work));

  const auto recordOf = [&](const CImageObj& photo) -> const Record* {
    const auto found = byFile.find(QFileInfo(photo.m_strPath).fileName());
    return found == byFile.end() ? nullptr : &records[found->second];
  };
  // the picture's size: the crop's part turned, or the file's for a photo placed since
  const auto natural = [&](const CImageObj& photo) {
    const Record* r = recordOf(photo);
    if (!r) return FileSizeTurned(photo);
    return (r->turn & 1) ? r->kept.transposed() : r->kept;
  };
  int read = 0;
  for (const auto& page : Editor().Pages()) {
    bool photos = false;
    for (const auto& obj : page->m_ImageObjList) {
      const Record* r = recordOf(*obj);
      if (!r) continue;
      SCOPED_TRACE(r->name);
      ++read;
      photos = true;
      EXPECT_EQ(obj->m_nRotateType, r->turn) << "the type as it is read";
      EXPECT_EQ(QSize(int(obj->m_nImageWidth), int(obj->m_nImageHeight)), natural(*obj)) << "its size read back";
      const RECT& pic = obj->m_rtImage;
      const QSize n = natural(*obj);
      EXPECT_NEAR(double(pic.Width()) * n.height() / n.width() / pic.Height(), 1.0, 0.01)
          << "picture " << testing::PrintToString(pic);
    }
    if (!photos) continue;
    ac::PageThumbLayout layout;
    const QImage thumb = StripPicture(*page, &layout);
    for (const auto& obj : page->m_ImageObjList) {
      const Record* r = recordOf(*obj);
      if (!r) continue;
      const QRect disc = DiscIn(thumb, InStrip(layout, obj->m_rtLayout));
      ASSERT_FALSE(disc.isEmpty()) << r->name << ": no disc in the page strip's picture";
      EXPECT_NEAR(double(disc.width()) / disc.height(), 1.0, 0.1)
          << r->name << ": the strip draws the disc " << disc.width() << " x " << disc.height();
    }
  }
  EXPECT_EQ(read, count) << "every photo read back";
  rusage after{};
  ::getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 300L * 1024) << "KiB more at the peak, for the open and the strip";

  ASSERT_NO_FATAL_FAILURE(ChangeToSquare());
  ExpectNoPhotoStretched("saved, changed on the disk, opened and changed to another book", natural);
}

// A saved work whose photo records were changed on the disk after the
// photos were turned a quarter or placed: a photo file and metafiles whose
// type was then written 255 or -1 (read as none: the picture lies as its
// file does, 3 wide against 2 high), and metafiles of 3 : 2 given a square
// crop, unturned, turned and typed 255. 開く, then the pages' strip pictures
// and print files as they stand, without a change of book and before the
// pages are shown: every photo is laid over its frame again in its
// picture's proportions, its disc drawn round.
TEST_F(TurnedPhotos, ASavedWorksMetafilePhotosAreLaidInTheirPicturesAtTheOpen) {
  struct Photo {
    const char* name;
    bool metafile;
    bool turned;  // a quarter, through the photo panel before the save
    RecordChange change;
    QSize natural;  // the proportions of the picture it is read as
  };
  const Photo photos[] = {
      {"photo file turned, typed 255", false, true, {"0,0,0,0", "255"}, {3, 2}},
      {"photo file turned, typed -1", false, true, {"0,0,0,0", "-1"}, {3, 2}},
      {"metafile turned, typed 255", true, true, {"0,0,0,0", "255"}, {3, 2}},
      {"metafile turned, typed -1", true, true, {"0,0,0,0", "-1"}, {3, 2}},
      // (a metafile's crop in its natural pixels, 600 x 400)
      {"metafile cropped square", true, false, {"100,0,400,400", "0"}, {1, 1}},
      {"metafile turned, cropped square", true, true, {"100,0,400,400", "1"}, {1, 1}},
      {"metafile turned, cropped square, typed 255", true, true, {"100,0,400,400", "255"}, {1, 1}},
  };
  std::vector<QString> files;
  for (const Photo& p : photos) files.push_back(p.metafile ? m_metafile : m_file);
  ASSERT_NO_FATAL_FAILURE(BookOfDiscPhotos(files, [&](CImageObj* photo, int placed) {
    if (!photos[placed].turned) return;
    ASSERT_NO_FATAL_FAILURE(Select(photo));
    Turn({kTurn});
    ASSERT_EQ(photo->m_nRotateType, 1);
  }));
  // the pages full, so that each has its print file as it is opened
  ASSERT_NO_FATAL_FAILURE(FillThePagesOfPhotos());
  const QString work = m_dir.File(QStringLiteral("damaged.wqk"));
  m_prompter.QueueFiles({work});
  ASSERT_EQ(m_view->Session().SaveUserData(), 1) << LogTail();
  std::map<QString, RecordChange> changes;
  std::map<QString, const Photo*> byFile;
  for (std::size_t i = 0; i < m_placed.size(); ++i) {
    const QString name = QFileInfo(m_placed[i]->m_strPath).fileName();
    changes[name] = photos[i].change;
    byFile[name] = &photos[i];
  }
  ASSERT_NO_FATAL_FAILURE(ChangeSavedPhotoRecords(work, changes));
  ASSERT_NO_FATAL_FAILURE(Open(work));

  int read = 0;
  for (const auto& page : Editor().Pages()) {
    std::vector<std::pair<const CImageObj*, const Photo*>> changed;
    for (const auto& obj : page->m_ImageObjList) {
      const auto found = byFile.find(QFileInfo(obj->m_strPath).fileName());
      if (found != byFile.end()) changed.emplace_back(obj.get(), found->second);
    }
    if (changed.empty()) continue;
    ac::PageThumbLayout layout;
    const QImage strip = StripPicture(*page, &layout);
    const QImage printed =
        ac::test::PrintedPage(Editor(), page.get(), Editor().PageAreaSize(page.get()) + QSize(page->m_nSpineWidthEdit, 0));
    ASSERT_FALSE(printed.isNull()) << LogTail();
    for (const auto& [obj, photo] : changed) {
      SCOPED_TRACE(photo->name);
      ++read;
      const RECT& pic = obj->m_rtImage;
      const QSize n = photo->natural;
      EXPECT_NEAR(double(pic.Width()) * n.height() / n.width() / pic.Height(), 1.0, 0.01)
          << "picture " << testing::PrintToString(pic);
      EXPECT_NEAR(DiscRatio(strip, InStrip(layout, obj->m_rtLayout)), 1.0, 0.01) << "the disc in the page strip";
      EXPECT_NEAR(DiscRatio(printed, obj->m_rtLayout), 1.0, 0.01) << "the disc in the print";
    }
  }
  EXPECT_EQ(read, int(std::size(photos))) << "every photo read back";
}

// Metafile photos, one as it lies and one turned a quarter, trimmed through
// トリミング in the crop dialog, are laid in their crop's proportions and
// drawn cut to it in the print file (the disc round within them), and stay so
// through 保存 and 開く and a change of book.
TEST_F(TurnedPhotos, MetafilePhotosTrimmedInTheCropDialogAreDrawnCropped) {
  ASSERT_NO_FATAL_FAILURE(BookOfTurnedPhotos({m_metafile, m_metafile}));
  for (CImageObj* photo : m_placed) ASSERT_NO_FATAL_FAILURE(Trim(photo));
  ExpectNoPhotoStretched("trimmed");
  ASSERT_NO_FATAL_FAILURE(SaveAndOpen());
  int trimmed = 0;
  for (const auto& page : Editor().Pages())
    for (const auto& obj : page->m_ImageObjList) trimmed += obj->m_rtCrop.right > 0 ? 1 : 0;
  EXPECT_EQ(trimmed, 2) << "the crops saved and read back";
  ExpectNoPhotoStretched("trimmed, saved and opened");
  ASSERT_NO_FATAL_FAILURE(ChangeToSquare());
  ExpectNoPhotoStretched("trimmed, saved and opened, then changed");
}

// Metafile photos whose header gives as bounds only the left half of their
// frame, in every rotate-flip type and under the oval mask, after eight
// photo files: each keeps the proportions its load draws it in (its frame's)
// when the book is changed after 保存 and 開く, before their pages are shown.
TEST_F(TurnedPhotos, MetafilesBoundedInsideTheirFrameKeepTheirFramesProportions) {
  std::vector<QString> files(8, m_file);
  files.resize(16, m_halfBounds);
  ASSERT_NO_FATAL_FAILURE(BookOfTurnedPhotos(files));
  ASSERT_NO_FATAL_FAILURE(SaveAndOpen());
  ASSERT_NO_FATAL_FAILURE(ChangeToSquare());
  ExpectNoPhotoStretched("saved and opened, then changed");
}

}  // namespace
