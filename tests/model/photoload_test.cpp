#include "editor/PictureTeller.h"
#include "model/page/ImageObj.h"
#include "model/page/PhotoServices.h"
#include "platform/Prompter.h"
#include "tests/support/PrintRect.h"
#include "tests/support/ResidentPeak.h"
#include "tests/support/EmfBuilder.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/LargePictures.h"
#include "model/emf/CSCEMFdcRenderer.h"
#include "services/image/DecodeLimits.h"
#include "services/core/StringTable.h"
#include "tests/support/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

// The pictures the page model reports are told in the editor's words, as in the program.
static const bool kPictureTellerInstalled = (ac::InstallPictureTeller(), true);

namespace {

class PhotoLoad : public ::testing::Test {
protected:
  void SetUp() override {
    ac::SetPrompter(&m_prompter);
    SetEditScreenSize(QSize(1920, 1080));
  }
  void TearDown() override {
    ac::SetPrompter(nullptr);
    SetEditScreenSize(QSize());
  }

  // A picture file of w x h pixels: left half red, right half blue.
  QString Picture(const QString& name, int w, int h, const char* format = "JPG") {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 255));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w / 2; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
    const QString path = m_folder.File(name);
    EXPECT_TRUE(image.save(path, format, 95));
    return path;
  }

  // A metafile header stating device bounds of w x h.
  QString Metafile(const QString& name, int w, int h) {
    const QByteArray bytes = ac::test::EmfBuilder(w, h).solidBrush(1, 200, 40, 40).rect(0, 0, w, h).done();
    const QString path = m_folder.File(name);
    EXPECT_TRUE(ac::test::WriteFile(path, bytes));
    return path;
  }

  ac::ScriptedPrompter m_prompter;
  ac::test::TempFolder m_folder;
};

std::unique_ptr<CImageObj> Frame(RECT frame, std::uint32_t type = IMAGETYPE_PHOTO) {
  auto obj = std::make_unique<CImageObj>();
  obj->m_dwImageType = type;
  obj->m_rtLayout = obj->m_rtImage = frame;
  return obj;
}

}  // namespace

// Drawing asks for the size it draws at: a JPEG file is decoded only as large
// as covers it (the codec's scales n/8), another file is reduced to the least
// size covering it within its decode, crop and quarter turns taken into
// account; needs beyond the file load whole.
TEST_F(PhotoLoad, DecodedOnlyAsLargeAsNeeded) {
  const QString jpeg = Picture("need.jpg", 800, 400);
  const QString png = Picture("need.png", 80, 40, "PNG");
  struct Case {
    const char* name;
    QString file;
    QSize need;
    RECT crop;
    int rotate;
    std::uint32_t type;
    QSize size;
  };
  const Case cases[] = {
      {"quarter scale", jpeg, {200, 100}, {}, 0, IMAGETYPE_PHOTO, {200, 100}},
      {"next scale up covers the need", jpeg, {300, 100}, {}, 0, IMAGETYPE_PHOTO, {300, 150}},
      {"crop in the file's pixels, scaled", jpeg, {100, 50}, {100, 0, 400, 200}, 0, IMAGETYPE_PHOTO, {100, 50}},
      {"need after a quarter turn", jpeg, {100, 200}, {}, 1, IMAGETYPE_PHOTO, {100, 200}},
      {"background: not turned", jpeg, {200, 100}, {}, 1, IMAGETYPE_BG_LEFT, {200, 100}},
      {"need beyond the file", jpeg, {1600, 100}, {}, 0, IMAGETYPE_PHOTO, {800, 400}},
      {"no need", jpeg, {}, {}, 0, IMAGETYPE_PHOTO, {800, 400}},
      {"not a JPEG file: reduced to the need", png, {20, 10}, {}, 0, IMAGETYPE_PHOTO, {20, 10}},
      {"not a JPEG file: reduced, covering the need", png, {20, 4}, {}, 0, IMAGETYPE_PHOTO, {20, 10}},
      {"not a JPEG file: crop of the reduced picture", png, {10, 5}, {20, 0, 40, 20}, 0, IMAGETYPE_PHOTO, {10, 5}},
      {"not a JPEG file: need after a quarter turn", png, {10, 20}, {}, 1, IMAGETYPE_PHOTO, {10, 20}},
      {"not a JPEG file: need beyond the file", png, {160, 10}, {}, 0, IMAGETYPE_PHOTO, {80, 40}},
  };
  for (const Case& c : cases) {
    auto obj = Frame(RECT{}, c.type);
    obj->m_rtCrop = c.crop;
    obj->m_nRotateType = c.rotate;
    ASSERT_EQ(obj->LoadBitmapSrc(c.file, c.need), 1) << c.name;
    const QImage& p = *obj->m_pbmLoad;
    EXPECT_EQ(p.size(), c.size) << c.name;
    EXPECT_EQ(p.format(), QImage::Format_ARGB32) << c.name;
    if (c.rotate == 0 && c.crop.right == 0) {
      // Left half red, right half blue, opaque, at any scale.
      const QRgb left = p.pixel(p.width() / 8, p.height() / 2), right = p.pixel(p.width() * 7 / 8, p.height() / 2);
      EXPECT_GT(qRed(left), 200) << c.name;
      EXPECT_GT(qBlue(right), 200) << c.name;
      EXPECT_EQ(qAlpha(left), 255) << c.name;
    }
  }
  EXPECT_TRUE(m_prompter.Messages().empty());
}

TEST_F(PhotoLoad, NaturalOnPageSizeByFormat) {
  struct Case {
    const char* name;
    QString path;
    int w, h;
    std::uint32_t type = IMAGETYPE_PHOTO;
  };
  const Case cases[] = {
      {"jpeg", Picture("a.jpg", 1200, 900), 2000, 1500},
      {"png", Picture("a.png", 1200, 900, "PNG"), 2400, 1800},
      {"bmp", Picture("a.bmp", 1200, 900, "BMP"), 2000, 1500},
      {"other formats keep their pixels", Picture("a.ppm", 120, 90, "PPM"), 120, 90},
      // A metafile is never stretched to the defaults: as a photo it covers
      // them (no frame within them is held smaller by it), as clip art or a
      // background it lies within them, in its own proportions.
      {"wide metafile photo", Metafile("a.emf", 300, 200), 7000, 4667},
      {"tall metafile photo", Metafile("b.emf", 200, 400), 7000, 14000},
      {"square metafile photo", Metafile("c.emf", 250, 250), 7000, 7000},
      {"wide metafile clip art", Metafile("d.emf", 300, 200), 5250, 3500, IMAGETYPE_CLIPART},
      {"tall metafile clip art", Metafile("e.emf", 200, 400), 1750, 3500, IMAGETYPE_CLIPART},
      {"square metafile background", Metafile("f.emf", 250, 250), 3500, 3500, IMAGETYPE_BG_LEFT},
  };
  for (const Case& c : cases) {
    auto obj = Frame(RECT{0, 0, 100, 100}, c.type);
    ASSERT_EQ(obj->SetBitmapEdit(nullptr, c.path), 1) << c.name;
    int w = 0, h = 0;
    EXPECT_EQ(obj->GetImageSize(&w, &h, 7000, 3500), 1);
    EXPECT_EQ(QSize(w, h), QSize(c.w, c.h)) << c.name;
  }
  CImageObj unloaded;
  int w = 0, h = 0;
  unloaded.GetImageSize(&w, &h, 11, 12);
  EXPECT_EQ(QSize(w, h), QSize(11, 12));
}

TEST_F(PhotoLoad, PlacedSizeCoversOrFits) {
  struct Case {
    int pw, ph, fw, fh;
    std::uint32_t type;
    RECT want;
  };
  const Case cases[] = {
      {5000, 3333, 1000, 1000, IMAGETYPE_PHOTO, {0, 0, 1500, 1000}},
      {6000, 4000, 1000, 1000, IMAGETYPE_CLIPART, {0, 0, 1000, 666}},
      {3000, 5000, 1000, 1000, IMAGETYPE_PHOTO, {0, 0, 1000, 1666}},
      {3000, 5000, 1000, 1000, IMAGETYPE_CLIPART, {0, 0, 600, 1000}},
      {4000, 4000, 1200, 600, IMAGETYPE_PHOTO, {0, 0, 1200, 1200}},
      {4000, 4000, 1200, 600, IMAGETYPE_CLIPART, {0, 0, 600, 600}},
      {4000, 2000, 600, 1200, IMAGETYPE_PHOTO, {0, 0, 2400, 1200}},
      {4000, 2000, 600, 1200, IMAGETYPE_CLIPART, {0, 0, 600, 300}},
  };
  for (const Case& c : cases) {
    auto obj = Frame(RECT{}, c.type);
    EXPECT_EQ(obj->GetPlacedSize(c.pw, c.ph, c.fw, c.fh), c.want) << c.pw << "x" << c.ph << " in " << c.fw << "x" << c.fh;
  }
}

TEST_F(PhotoLoad, PhotosOfEachShapeIntoFramesOfEachShape) {
  // Natural on-page sizes: landscape 1000 x 666, portrait 666 x 1000, square 833 x 833.
  const QString files[] = {Picture("land.jpg", 600, 400), Picture("port.jpg", 400, 600), Picture("square.jpg", 500, 500)};
  const RECT frames[] = {RECT{100, 100, 400, 400}, RECT{100, 100, 500, 300}, RECT{100, 100, 300, 500}};
  for (const QString& file : files)
    for (const RECT& frame : frames) {
      auto obj = Frame(frame);
      ASSERT_EQ(obj->SetBitmap(nullptr, 0, 0, file, 7000, 3500, nullptr, 0, 0, 0, 0), 1);
      const RECT& pic = obj->m_rtImage;
      const RECT& placed = obj->m_rtLayout;
      const QString where = file + QStringLiteral(" in %1x%2").arg(frame.Width()).arg(frame.Height());
      EXPECT_EQ(placed, frame) << where.toStdString();
      // Covers the frame, touching it on one axis, centred on the other.
      EXPECT_TRUE(pic.left <= frame.left && pic.top <= frame.top && pic.right >= frame.right &&
                  pic.bottom >= frame.bottom)
          << where.toStdString();
      EXPECT_TRUE(pic.Width() == frame.Width() || pic.Height() == frame.Height()) << where.toStdString();
      EXPECT_LE(std::abs((pic.left + pic.right) - (frame.left + frame.right)), 1) << where.toStdString();
      EXPECT_LE(std::abs((pic.top + pic.bottom) - (frame.top + frame.bottom)), 1) << where.toStdString();
      EXPECT_TRUE(obj->m_pbmAdjust && obj->m_pbmSrc);
    }
  // A frame larger than the natural size shrinks to the picture.
  auto big = Frame(RECT{0, 0, 3000, 3000});
  ASSERT_EQ(big->SetBitmap(nullptr, 0, 0, files[0], 7000, 3500, nullptr, 0, 0, 0, 0), 1);
  EXPECT_EQ(big->m_rtImage, (RECT{1000, 1167, 2000, 1833}));
  EXPECT_EQ(big->m_rtLayout, big->m_rtImage);
  // Backgrounds: a left one ends at the frame's width, a right one starts at its left.
  auto left = Frame(RECT{0, 0, 3500, 3500}, IMAGETYPE_BG_LEFT);
  ASSERT_EQ(left->SetBitmap(nullptr, 0, 0, files[0], 7000, 3500, nullptr, 0, 0, 0, 0), 1);
  EXPECT_EQ(left->m_rtImage.right, 3500);
  EXPECT_EQ(left->m_pbmAdjust, left->m_pbmSrc);
  auto right = Frame(RECT{3500, 0, 7000, 3500}, IMAGETYPE_BG_RIGHT);
  ASSERT_EQ(right->SetBitmap(nullptr, 0, 0, files[0], 7000, 3500, nullptr, 0, 0, 0, 0), 1);
  EXPECT_EQ(right->m_rtImage.left, 3500);
  // Keeping the geometry keeps the rectangles.
  auto keep = Frame(RECT{100, 100, 400, 400});
  ASSERT_EQ(keep->SetBitmap(nullptr, 0, 0, files[1], 7000, 3500, nullptr, 1, 0, 0, 0), 1);
  EXPECT_EQ(keep->m_rtImage, (RECT{100, 100, 400, 400}));
}

TEST_F(PhotoLoad, NewFreePicturesAreSizedAndPlaced) {
  const QString file = Picture("free.jpg", 1800, 1200);  // natural 3000 x 2000
  struct Case {
    const char* name;
    int pageKind;
    POINT drop;
    int anchor;
    RECT want;
    POINT dropAfter;
  };
  const Case cases[] = {
      {"no drop point", 0, {-1, -1}, 0, {0, 0, 1166, 777}, {-1, -1}},
      {"at the point", 0, {500, 600}, 0, {500, 600, 1666, 1377}, {520, 620}},
      {"centred on the point", 0, {1500, 1500}, 1 | 4, {917, 1112, 2083, 1889}, {1520, 1520}},
      {"past the inside back cover's area", 3, {3300, 3300}, 0, {94, 94, 1260, 871}, {3320, 3320}},
      {"before the inside front cover's area", 2, {100, 100}, 0, {3594, 100, 4760, 877}, {120, 120}},
  };
  for (const Case& c : cases) {
    auto obj = Frame(RECT{}, IMAGETYPE_PHOTO | IMAGETYPE_NEW_FREE);
    POINT drop = c.drop;
    POINT* dropPtr = c.drop.x < 0 ? nullptr : &drop;
    ASSERT_EQ(obj->SetBitmap(nullptr, 0, 0, file, 7000, 3500, dropPtr, 0, 0, c.pageKind, c.anchor), 1) << c.name;
    EXPECT_EQ(obj->m_rtLayout, c.want) << c.name;
    EXPECT_EQ(obj->m_rtImage, c.want) << c.name;
    EXPECT_FALSE(obj->m_dwImageType & IMAGETYPE_NEW_FREE) << c.name;
    if (dropPtr) {
      EXPECT_EQ(drop, c.dropAfter) << c.name;
    }
  }
  // A tall picture is held to a third of the page height.
  auto tall = Frame(RECT{}, IMAGETYPE_PHOTO | IMAGETYPE_NEW_FREE);
  ASSERT_EQ(tall->SetBitmap(nullptr, 0, 0, Picture("tall.jpg", 300, 1800), 7000, 3500, nullptr, 0, 0, 0, 0), 1);
  EXPECT_EQ(tall->m_rtLayout, (RECT{0, 0, 194, 1166}));
}

TEST_F(PhotoLoad, EditCopyIsReducedForTheScreen) {
  SetEditScreenSize(QSize(192, 108));  // limits 128 x 72
  auto obj = Frame(RECT{0, 0, 1000, 666});
  ASSERT_EQ(obj->SetBitmapEdit(nullptr, Picture("big.jpg", 600, 400)), 1);
  EXPECT_EQ(obj->m_pbmSrc->size(), QSize(128, 85));
  EXPECT_EQ(QSize(int(obj->m_nImageWidth), int(obj->m_nImageHeight)), QSize(600, 400));
  EXPECT_FALSE(obj->m_pbmLoad);
  EXPECT_FALSE(obj->m_hEmptyBrush);
  // Only taller and wider pictures are reduced.
  auto strip = Frame(RECT{0, 0, 1000, 100});
  ASSERT_EQ(strip->SetBitmapEdit(nullptr, Picture("strip.jpg", 600, 60)), 1);
  EXPECT_EQ(strip->m_pbmSrc->size(), QSize(600, 60));
  // A turned and cropped photo decoded reduced still reports its
  // full-resolution size, turned.
  auto turned = Frame(RECT{0, 0, 666, 1000});
  turned->m_nRotateType = 1;
  turned->m_rtCrop = RECT{0, 0, 580, 380};
  ASSERT_EQ(turned->SetBitmapEdit(nullptr, Picture("big.jpg", 600, 400)), 1);
  EXPECT_EQ(QSize(int(turned->m_nImageWidth), int(turned->m_nImageHeight)), QSize(380, 580));
  EXPECT_EQ(turned->m_pbmSrc->size(), QSize(128, 195));
}

// Records each change of a picture object's state the setter tells.
struct StateChanges : IPictureStateChanges {
  StateChanges() { SetPictureStateChanges(this); }
  ~StateChanges() override { SetPictureStateChanges(nullptr); }
  void OnPictureStateChanged(const CImageObj& obj, ac::PictureState was) override {
    seen.push_back({&obj, was, obj.State()});
  }
  struct Change {
    const CImageObj* obj;
    ac::PictureState was, now;
    bool operator==(const Change&) const = default;
  };
  std::vector<Change> seen;
};

TEST_F(PhotoLoad, StateIsSetInOnePlaceAndEachRealChangeTold) {
  using S = ac::PictureState;
  StateChanges changes;
  const QString file = Picture("p.png", 60, 40, "PNG");
  QFile source(file);
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  const QByteArray whole = source.readAll();
  source.close();
  auto obj = Frame(RECT{100, 100, 400, 300});
  ASSERT_EQ(obj->SetBitmap(nullptr, 0, 0, file, 7000, 3500, nullptr, 0, 0, 0, 0), 1);
  EXPECT_TRUE(changes.seen.empty()) << "whole as it was: nothing changed";
  // Each load of the file as it stands: a change told once, the same state
  // again tells nothing.
  struct Step {
    const char* name;
    std::function<void()> damage;
    S state;
  };
  const Step steps[] = {
      {"deleted", [&] { QFile::remove(file); }, S::Missing},
      {"written as noise", [&] { ac::test::WriteFile(file, QByteArray(4096, 'x')); }, S::Unreadable},
      {"put back whole", [&] { ac::test::WriteFile(file, whole); }, S::Whole},
  };
  S was = S::Whole;
  for (const Step& step : steps) {
    changes.seen.clear();
    step.damage();
    for (int load = 0; load < 2; ++load) obj->SetBitmapEdit(nullptr, file);
    EXPECT_EQ(obj->State(), step.state) << step.name;
    EXPECT_EQ(changes.seen, (std::vector<StateChanges::Change>{{obj.get(), was, step.state}})) << step.name;
    was = step.state;
  }
  changes.seen.clear();
  EXPECT_FALSE(obj->SetState(S::Whole));
  EXPECT_TRUE(obj->SetState(S::Cut));
  obj->ClearImageKeepFile();
  EXPECT_EQ(changes.seen, (std::vector<StateChanges::Change>{{obj.get(), S::Whole, S::Cut}, {obj.get(), S::Cut, S::Whole}}));
}

TEST_F(PhotoLoad, MissingFileKeepsThePhotoForLater) {
  const QString file = Picture("gone.jpg", 60, 40);
  auto obj = Frame(RECT{100, 100, 400, 300});
  ASSERT_EQ(obj->SetBitmap(nullptr, 0, 0, file, 7000, 3500, nullptr, 0, 0, 0, 0), 1);
  obj->m_nEffect = 2;
  obj->m_strFilePath = QStringLiteral("C:\\Users\\me\\gone.jpg");
  const RECT picture = obj->m_rtImage, frame = obj->m_rtLayout;
  obj->ReleaseDisplayBitmaps();  // the page left the screen
  ASSERT_TRUE(QFile::remove(file));

  // Reloaded from its own file, then placed again: it stays as it is, shown
  // as missing, and is told once in words naming its source.
  m_prompter.Clear();
  EXPECT_EQ(obj->SetBitmapEdit(nullptr, file), 0);
  EXPECT_EQ(obj->m_strPath, file);
  EXPECT_EQ(obj->m_nEffect, 2);
  EXPECT_EQ(obj->m_rtImage, picture);
  EXPECT_EQ(obj->m_rtLayout, frame);
  EXPECT_FALSE(obj->m_pbmAdjust);
  EXPECT_TRUE(ac::ShownAsMissing(obj->State()));
  EXPECT_EQ(obj->SetBitmap(nullptr, 0, 0, file, 7000, 3500, nullptr, 1, 0, 0, 0), 0);
  EXPECT_EQ(obj->m_strPath, file);
  ASSERT_EQ(m_prompter.Messages().size(), 1u);
  EXPECT_EQ(m_prompter.Messages()[0].text, LoadFormatString(64130, QStringLiteral("gone.jpg")));

  // The file comes back: the photo shows again with its settings.
  Picture("gone.jpg", 60, 40);
  EXPECT_EQ(obj->SetBitmapEdit(nullptr, file), 1);
  EXPECT_EQ(obj->m_nEffect, 2);
  EXPECT_FALSE(ac::ShownAsMissing(obj->State()));

  // A clip art placed from a file not there is passed over quietly (its
  // caller tells it); no file at all places nothing and leaves the photo.
  m_prompter.Clear();
  auto clip = Frame(RECT{0, 0, 10, 10}, IMAGETYPE_CLIPART);
  EXPECT_EQ(clip->SetBitmap(nullptr, 0, 0, m_folder.File("none.emf"), 7000, 3500, nullptr, 0, 0, 0, 0), 0);
  EXPECT_EQ(obj->SetBitmap(nullptr, 0, 0, QString(), 7000, 3500, nullptr, 0, 0, 0, 0), 0);
  EXPECT_EQ(obj->m_strPath, file);
  EXPECT_TRUE(m_prompter.Messages().empty());
}

// Hostile "photos" on the page road: a metafile whose bitmap records hold
// pictures of 3000 x 3000 (drawn at the size the frame needs, within a
// budget far below their full size) or of 8000 x 8000 interlaced (too large
// to decode there: drawn as missing, told once), and tiny files declaring
// huge pictures under a photo's name (refused).
TEST_F(PhotoLoad, HostilePhotoFilesLoadWithinTheirBounds) {
  struct BudgetGuard {
    ~BudgetGuard() { ac::SetDecodeBudgetForTesting(0); }
  } guard;
  auto metafile = [&](const QString& name, const QByteArray& png, int side) {
    ac::test::EmfBuilder b(100, 100);
    b.stretchPictureFile(0, 0, 100, 100, side, side, 5, png);
    const QString path = m_folder.File(name);
    EXPECT_TRUE(ac::test::WriteFile(path, b.done()));
    return path;
  };
  struct Case {
    const char* name;
    QString path;
    bool loads, drawn;
    size_t messages;
  };
  const Case cases[] = {
      {"metafile with a large bitmap", metafile("large.jpg", ac::test::FlatPng(3000, 3000, Qt::green, true), 3000),
       true, true, 0},
      {"metafile with a bitmap too large",
       metafile("huge.jpg", ac::test::FlatPng(8000, 8000, Qt::green, false, true), 8000), true, false, 1},
      {"GIF of 35 bytes", [&] {
         const QString path = m_folder.File("gif.jpg");
         EXPECT_TRUE(ac::test::WriteFile(path, ac::test::TinyGif(8000, 8000)));
         return path;
       }(), false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearDibCache();
    m_prompter.Clear();
    ac::SetDecodeBudgetForTesting(8 << 20);
    for (int round = 0; round < 2; ++round) {
      auto obj = Frame(RECT{0, 0, 400, 400});
      EXPECT_EQ(obj->LoadBitmapSrc(c.path, QSize(200, 200)), c.loads ? 1 : 0);
      if (!c.loads) continue;
      ASSERT_TRUE(obj->m_pbmLoad);
      const QImage& loaded = *obj->m_pbmLoad;
      EXPECT_LE(loaded.width(), 200);
      const QColor centre = loaded.pixelColor(loaded.width() / 2, loaded.height() / 2);
      EXPECT_EQ(centre.green() > 200 && centre.alpha() > 200, c.drawn) << centre.name(QColor::HexArgb).toStdString();
    }
    // Told once, whatever the number of loads.
    EXPECT_EQ(m_prompter.Messages().size(), c.messages);
    EXPECT_EQ(ac::DecodeBytesHeld(), 0);
  }
  ClearDibCache();
}

// A photo of older work whose file was cut short (a PNG, a GIF, interlaced
// or not, a camera JPEG, baseline or progressive, a BMP) shows the rows it
// holds, and the customer is told once, by the photo's own name, however
// often it is loaded; a file put in its place is a new file, told again.
TEST_F(PhotoLoad, PicturesCutShortAreToldOnceAFile) {
  const auto cut = [](const QByteArray& whole) { return whole.left(whole.size() / 2); };
  QImage flat(3000, 2000, QImage::Format_RGB32);
  flat.fill(qRgb(30, 160, 60));
  struct Case {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"cut.png", cut(ac::test::FlatPng(3000, 2000, QColor(30, 160, 60), true))},
      {"interlaced.png", cut(ac::test::FlatPng(3000, 2000, QColor(30, 160, 60), true, true))},
      {"cut.gif", cut(ac::test::QuarterGif(3000, 2000))},
      {"cut.jpg", cut(ac::test::MakeJpeg({.width = 3000, .height = 2000, .photo = true}))},
      {"progressive.jpg", cut(ac::test::MakeJpeg({.width = 3000, .height = 2000, .progressive = true, .photo = true}))},
      {"cut.bmp", cut(ac::test::Encoded(flat, "BMP"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_prompter.Clear();
    const QString path = m_folder.File(QString::fromLatin1(c.name));
    ASSERT_TRUE(ac::test::WriteFile(path, c.bytes));
    for (int round = 0; round < 2; ++round) {
      auto obj = Frame(RECT{0, 0, 600, 400});
      obj->m_strFilePath = QStringLiteral("/home/me/Pictures/") + QString::fromLatin1(c.name);
      ASSERT_EQ(obj->SetBitmapEdit(nullptr, path), 1);
      ASSERT_TRUE(obj->m_pbmSrc);
      EXPECT_GT(qAlpha(obj->m_pbmSrc->pixel(obj->m_pbmSrc->width() / 2, 2)), 200) << "its first rows show";
    }
    ASSERT_EQ(m_prompter.Messages().size(), 1u);
    EXPECT_EQ(m_prompter.Messages()[0].text, LoadFormatString(64110, QString::fromLatin1(c.name)))
        << "named by the customer's file, without its folder";
  }
  // Another cut file written in the place of the first: told again.
  const QString path = m_folder.File(QStringLiteral("cut.png"));
  ASSERT_TRUE(ac::test::WriteFile(path, cut(ac::test::FlatPng(3000, 2001, QColor(30, 160, 60), true))));
  m_prompter.Clear();
  auto obj = Frame(RECT{0, 0, 600, 400});
  ASSERT_EQ(obj->SetBitmapEdit(nullptr, path), 1);
  EXPECT_EQ(m_prompter.Messages().size(), 1u);
}

// A photo of older work whose PNG has a tEXt chunk claiming 2 GB: the page
// loads at next to no cost and at once, the photo drawn as missing and told
// once by the customer's own name.
TEST_F(PhotoLoad, APngWithALyingChunkIsToldAtNoCost) {
  const QString path = m_folder.File(QStringLiteral("4410021.png"));
  ASSERT_TRUE(ac::test::WriteFile(path, ac::test::LyingChunkPng()));
  const ac::test::ResidentPeak peak;
  QElapsedTimer clock;
  clock.start();
  for (int round = 0; round < 2; ++round) {
    auto obj = Frame(RECT{0, 0, 600, 400});
    obj->m_strPath = path;
    obj->m_strFilePath = QStringLiteral("/home/me/Pictures/lying.png");
    EXPECT_EQ(obj->SetBitmapEdit(nullptr, path), 0);
    EXPECT_TRUE(ac::ShownAsMissing(obj->State()));
  }
  EXPECT_LT(clock.elapsed(), 500);
  EXPECT_LT(peak.GrowthMb(), 64.0);
  ASSERT_EQ(m_prompter.Messages().size(), 1u);
  EXPECT_TRUE(m_prompter.Messages()[0].text.contains(QStringLiteral("lying.png")))
      << m_prompter.Messages()[0].text.toStdString();
  EXPECT_EQ(ac::DecodeBytesHeld(), 0);
}

TEST_F(PhotoLoad, FullResolutionLoads) {
  const QString file = Picture("full.jpg", 200, 100);
  struct Case {
    const char* name;
    RECT crop;
    int rotate;
    std::uint32_t type;
    QSize size;
  };
  const Case cases[] = {
      {"whole", {}, 0, IMAGETYPE_PHOTO, {200, 100}},
      {"crop of width 0 is the whole file", {10, 10, 0, 50}, 0, IMAGETYPE_PHOTO, {200, 100}},
      {"crop", {10, 20, 100, 50}, 0, IMAGETYPE_PHOTO, {100, 50}},
      {"quarter turn", {}, 1, IMAGETYPE_PHOTO, {100, 200}},
      {"backgrounds are not turned", {}, 1, IMAGETYPE_BG_LEFT, {200, 100}},
  };
  for (const Case& c : cases) {
    auto obj = Frame(RECT{}, c.type);
    obj->m_rtCrop = c.crop;
    obj->m_nRotateType = c.rotate;
    ASSERT_EQ(obj->LoadBitmapSrc(file), 1) << c.name;
    EXPECT_EQ(obj->m_pbmLoad->size(), c.size) << c.name;
    EXPECT_EQ(obj->m_pbmLoad->format(), QImage::Format_ARGB32) << c.name;
    EXPECT_EQ(obj->m_guidRawFormat, ImageFormat::JPEG) << c.name;
  }
  // A file that is no picture: told in words naming it, nothing loaded.
  const QString junk = m_folder.File("junk.jpg");
  ASSERT_TRUE(ac::test::WriteFile(junk, QByteArray("\xFF\xD8\xFF garbage", 12)));
  auto obj = Frame(RECT{});
  m_prompter.Clear();
  EXPECT_EQ(obj->LoadBitmapSrc(junk), 0);
  EXPECT_FALSE(obj->m_pbmLoad);
  ASSERT_EQ(m_prompter.Messages().size(), 1u);
  EXPECT_EQ(m_prompter.Messages()[0].text, LoadFormatString(64130, QStringLiteral("junk.jpg")));
  EXPECT_EQ(obj->LoadBitmapSrc(QString()), 0);
  // Metafiles are played by the metafile renderer at their stated size.
  ASSERT_EQ(obj->LoadBitmapSrc(Metafile("clip.emf", 30, 20)), 1);
  EXPECT_EQ(obj->m_pbmLoad->size(), QSize(30, 20));
  EXPECT_EQ(obj->m_guidRawFormat, ImageFormat::EMF);
  const QRgb middle = obj->m_pbmLoad->pixel(15, 10);
  EXPECT_TRUE(qAbs(qRed(middle) - 200) <= 2 && qAbs(qGreen(middle) - 40) <= 2 && qAbs(qBlue(middle) - 40) <= 2)
      << std::hex << middle;
}

TEST_F(PhotoLoad, ClippingKeepsOnlyTheFramesPart) {
  // Left half red, right half blue; the frame shows the middle half.
  const QString file = Picture("clip.jpg", 800, 400);
  struct Case {
    const char* name;
    RECT picture, frame;
    QSize size;
    QRgb left, right;
  };
  const Case cases[] = {
      {"sideways", {0, 0, 600, 300}, {150, 0, 450, 300}, {300, 300}, qRgb(255, 0, 0), qRgb(0, 0, 255)},
      {"left part", {0, 0, 600, 300}, {0, 0, 200, 300}, {200, 300}, qRgb(255, 0, 0), qRgb(255, 0, 0)},
      {"frame past the picture's right edge", {-400, 0, 200, 300}, {0, 0, 300, 300}, {200, 300}, qRgb(0, 0, 255),
       qRgb(0, 0, 255)},
  };
  for (const Case& c : cases) {
    auto obj = Frame(c.frame);
    obj->m_rtImage = c.picture;
    ASSERT_EQ(obj->LoadBitmapSrcToClipping(file), 1) << c.name;
    const QImage& out = *obj->m_pbmLoad;
    EXPECT_EQ(out.size(), c.size) << c.name;
    auto near = [](QRgb a, QRgb b) { return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qBlue(a) - qBlue(b)) < 40; };
    EXPECT_TRUE(near(out.pixel(5, 150), c.left)) << c.name;
    EXPECT_TRUE(near(out.pixel(out.width() - 5, 150), c.right)) << c.name;
  }
  auto obj = Frame(RECT{0, 0, 10, 10});
  EXPECT_EQ(obj->LoadBitmapSrcToClipping(m_folder.File("missing.jpg")), 0);
}

// The natural size read from a file's header alone (an album read back, a
// change of book before the page was shown) is the size the picture's load
// finds: cropped, then turned, for every rotate-flip type, a background never
// turned; a size known on the object is not turned again from it. A crop is
// held to the file's pixels (one that keeps nothing, or a line, is none) and
// a type outside 0-7 is no turn, alike for the size and the picture.
TEST_F(PhotoLoad, TheNaturalSizeFromTheHeaderIsTheLoadedOne) {
  const QString file = Picture("natural.png", 300, 200, "PNG");
  struct Crop {
    RECT crop;
    QSize kept;
  };
  const Crop crops[] = {
      {RECT{}, {300, 200}},
      {RECT{10, 20, 120, 150}, {120, 150}},
      {RECT{200, 50, 300, 300}, {100, 150}},           // partly outside
      {RECT{400, 400, 10, 10}, {300, 200}},            // wholly outside
      {RECT{0, 0, 1, 1 << 30}, {300, 200}},            // a line of the picture
  };
  for (const std::uint32_t type : {std::uint32_t(IMAGETYPE_PHOTO), std::uint32_t(IMAGETYPE_BG_LEFT)})
    for (const Crop& c : crops)
      for (const int rotate : {0, 1, 2, 3, 4, 5, 6, 7, 8, 255, -1}) {
        const RECT& crop = c.crop;
        SCOPED_TRACE(testing::Message() << "type " << type << ", crop " << testing::PrintToString(crop)
                                        << ", rotate-flip " << rotate);
        const bool turned = type == IMAGETYPE_PHOTO && rotate >= 0 && rotate <= 7 && (rotate & 1);
        const QSize expected = turned ? c.kept.transposed() : c.kept;
        CImageObj info;
        info.m_dwImageType = type;
        info.m_rtCrop = crop;
        info.m_nRotateType = rotate;
        info.SetImageInfo(file);
        CImageObj loaded;
        loaded.m_dwImageType = type;
        loaded.m_rtCrop = crop;
        loaded.m_nRotateType = rotate;
        QSize full;
        ASSERT_EQ(loaded.LoadBitmapSrc(file, QSize(), &full), 1);
        EXPECT_EQ(full, expected);
        EXPECT_EQ(full, loaded.m_pbmLoad->size());
        EXPECT_EQ(QSize(int(info.m_nImageWidth), int(info.m_nImageHeight)), full);
        EXPECT_EQ(info.NaturalSizeOf(PictureFileSize(file)), full);
        EXPECT_EQ(info.NaturalSizeOf(QSize()), QSize()) << "no size from a file without one";
        // the picture: the left half of the file red, wherever the crop keeps it
        const QImage& p = *loaded.m_pbmLoad;
        EXPECT_EQ(qAlpha(p.pixel(p.width() / 2, p.height() / 2)), 255) << "no part beyond the file";
      }
}

TEST_F(PhotoLoad, ImageInfoWithoutKeepingABitmap) {
  const QString file = Picture("info.png", 30, 20, "PNG");
  struct Case {
    int rotate;
    QSize size;
  };
  for (const Case c : {Case{0, {30, 20}}, Case{1, {20, 30}}, Case{6, {30, 20}}, Case{7, {20, 30}}}) {
    CImageObj obj;
    obj.m_nRotateType = c.rotate;
    obj.SetImageInfo(file);
    EXPECT_EQ(QSize(int(obj.m_nImageWidth), int(obj.m_nImageHeight)), c.size) << c.rotate;
    EXPECT_EQ(obj.m_guidRawFormat, ImageFormat::PNG);
    EXPECT_EQ(obj.m_strPath, file);
    EXPECT_FALSE(obj.m_pbmLoad || obj.m_pbmSrc || obj.m_pbmAdjust);
  }
  CImageObj emf;
  emf.SetImageInfo(Metafile("info.emf", 64, 48));
  EXPECT_EQ(emf.m_guidRawFormat, ImageFormat::EMF);
  EXPECT_EQ(emf.m_nImageWidth, 64u);
  CImageObj missing;
  missing.m_strPath = QStringLiteral("kept");
  missing.SetImageInfo(m_folder.File("nothing.png"));
  EXPECT_EQ(missing.m_strPath, QStringLiteral("kept"));
}
