// Metafile "photos" whose bitmap records hold pictures far larger than they
// are drawn, as a hostile or careless file brings them, through the
// program's own roads: the photo's load and the page on the screen, the
// page strip's thumbnail and the page drawn for the print. Each picture is
// decoded once, reduced as it is read, within a decode budget far below its
// full size, and every road draws it from that one decode; a picture that
// cannot be drawn in its time keeps what was drawn and is told once, in
// the customer's words, however many roads meet it at once; its decode goes
// on beside the drawing it cut short, for the next drawing.
#include "editor/AlbumDocument.h"
#include "editor/PageThumbnails.h"
#include "editor/PictureTeller.h"
#include "model/emf/CSCEMFdcRenderer.h"
#include "model/emf/DrawEMF.h"
#include "model/emf/MetafileCheck.h"
#include "model/page/CartItem.h"
#include "model/render/PageDraw.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "services/image/DecodeLimits.h"
#include "services/image/JpegCodec.h"
#include "platform/SafePath.h"
#include "tests/support/EmfBuilder.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/RecordedNotices.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr int kPageW = 1000, kPageH = 600;
const RECT kFrame{100, 100, 500, 500};

bool Near(QRgb a, QColor b, int tolerance = 24) {
  return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
         std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// A PNG file of w x h pixels of one colour in a kind the photo decoders
// used to take whole: 16-bit RGB (depth 16), interlaced one-bit palette
// (interlaced), or plain 8-bit RGB.
QByteArray Png(int w, int h, QColor colour, int depth, bool interlaced) {
  if (depth != 16) return ac::test::FlatPng(w, h, colour, depth == 8, interlaced);
  QByteArray ihdr = ac::test::Be32(uint32_t(w)) + ac::test::Be32(uint32_t(h)) + QByteArray("\x10\x02\x00\x00\x00", 5);
  QByteArray row(1 + 6 * w, Qt::Uninitialized);
  row[0] = 0;
  for (int x = 0; x < w; ++x) {
    const int c[3] = {colour.red(), colour.green(), colour.blue()};
    for (int k = 0; k < 3; ++k) row[1 + 6 * x + 2 * k] = char(c[k]), row[2 + 6 * x + 2 * k] = char(c[k]);
  }
  QByteArray raw;
  raw.reserve(row.size() * h);
  for (int y = 0; y < h; ++y) raw += row;
  const QByteArray idat = qCompress(raw, 9).mid(4);
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + ac::test::PngChunk("IHDR", ihdr) + ac::test::PngChunk("IDAT", idat) +
         ac::test::PngChunk("IEND", {});
}

// A test's scripted prompter and folder; what the test changed is put back.
struct Setting {
  Setting() {
    ac::SetPrompter(&prompter);
    ac::InstallPictureTeller();
  }
  ~Setting() {
    ac::SetDecodeBudgetForTesting(0);
    SetMetafilePlayTimeForTesting(0);
    SetRecordDecodeHookForTesting({});
    ac::SetPrompter(nullptr);
    ClearDibCache();
  }
  ac::ScriptedPrompter prompter;
  PromptedNotices notices;  // what services/ reports, shown as the program shows it
  ac::test::TempFolder dir;
};

// Holds the decodes of record pictures (a decode hook waits on it) until it
// is opened: the drawings that want them run out of their time whatever the
// machine's speed. Declared before the test's Setting, opened by an Opener
// declared after it, so that no decode still waits when the setting waits
// for the decodes to end.
class DecodeGate {
public:
  void Wait() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_open; });
  }
  void Open() {
    {
      std::lock_guard lock(m_mutex);
      m_open = true;
    }
    m_changed.notify_all();
  }
  struct Opener {
    DecodeGate& gate;
    ~Opener() { gate.Open(); }
  };

private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_open = false;
};

// One page with one metafile photo in its frame.
struct PhotoPage {
  CPageEditorData editor;
  CCartItem page{&editor};
  CImageObj* photo = nullptr;

  explicit PhotoPage(const QString& path) {
    page.SetBgColor(true, RGBRef(255, 255, 255));
    page.SetBgColor(false, RGBRef(255, 255, 255));
    auto p = std::make_unique<CImageObj>();
    p->m_rtLayout = p->m_rtImage = kFrame;
    p->m_strPath = path;
    p->m_dwImageType = IMAGETYPE_PHOTO;
    p->SetImageInfo(path);  // as the album's load reads it
    photo = static_cast<CImageObj*>(page.AddObject(std::move(p)));
  }
  // The page on the screen or for the print, at zoom; the centre of the
  // photo's frame (*result: what the drawing gave).
  QRgb Drawn(int flags, float zoom, int* result = nullptr) {
    editor.m_fZoom = zoom;
    QImage image(int(kPageW * zoom), int(kPageH * zoom), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    QPainter p(&image);
    p.scale(zoom, zoom);
    const int drawn = DrawFrame(&editor, &page, &p, kPageW, kPageH, 1, flags, nullptr);
    if (result) *result = drawn;
    p.end();
    return image.pixel(int(300 * zoom), int(300 * zoom));
  }
  // The page strip's thumbnail (200 x 120 for the page); the photo's centre.
  QRgb Thumbnail() {
    ac::PageThumbLayout layout;
    layout.pageWidth = kPageW, layout.pageHeight = kPageH, layout.width = 200, layout.height = 120;
    const QImage thumb = ac::DrawPageThumbnail(page, layout, QSize(204, 124));
    return thumb.pixel(60, 60);
  }
};

// A picture of some detail, so that part of its file holds rows of it.
QImage Detailed(int side) {
  QImage picture(side, side, QImage::Format_RGB32);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) picture.setPixel(x, y, qRgb(40, 160 + (x * 7 + y * 13) % 40, 60));
  return picture;
}

void ProcessPostedMessages() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

}  // namespace

// Each metafile photo is drawn by the thumbnail first (the smallest), then
// loaded and drawn on the screen, then drawn for the print (the largest),
// with no decode budget left at all after the first road: every road is
// drawn from the one decode the first made, and nothing is told.
TEST(HostileMetafile, EachPictureIsDecodedOnceForEveryRoad) {
  Setting setting;
  ac::ScriptedPrompter& prompter = setting.prompter;
  ac::test::TempFolder& dir = setting.dir;
  const QColor green(40, 180, 60);
  struct Case {
    const char* name;
    int side, depth;
    bool interlaced;
  };
  const Case cases[] = {
      {"3000 x 3000 PNG record", 3000, 8, false},
      {"4000 x 4000 interlaced PNG record", 4000, 1, true},
      {"2000 x 2000 PNG record of 16 bits a channel", 2000, 16, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearDibCache();
    prompter.Clear();
    ac::test::EmfBuilder b(100, 100);
    b.stretchPictureFile(0, 0, 100, 100, c.side, c.side, 5, Png(c.side, c.side, green, c.depth, c.interlaced));
    const QString path = dir.File(QStringLiteral("%1.jpg").arg(c.side * 10 + c.depth));
    ASSERT_TRUE(ac::test::WriteFile(path, b.done()));
    PhotoPage page(path);
    // Far below what any of them takes whole.
    ac::SetDecodeBudgetForTesting(24 << 20);
    EXPECT_TRUE(Near(page.Thumbnail(), green)) << "thumbnail " << std::hex << page.Thumbnail();
    ac::SetDecodeBudgetForTesting(1);
    ASSERT_EQ(page.photo->SetBitmapEdit(nullptr, path), 1);
    ASSERT_TRUE(page.photo->m_pbmAdjust);
    EXPECT_TRUE(Near(page.Drawn(DRAW_EDIT, 0.5f), green)) << "screen";
    EXPECT_TRUE(Near(page.Drawn(DRAW_COMPOSITION, 2.0f), green)) << "print";
    ProcessPostedMessages();
    EXPECT_TRUE(prompter.Messages().empty()) << prompter.Messages().front().text.toStdString();
    EXPECT_EQ(ac::DecodeBytesHeld(), 0);
  }
}

// A metafile photo that cannot be drawn in its time (a red half first, then
// pictures that take longer to read than the playback may: their decode
// waits until every drawing has given up on it): the load keeps what was
// drawn -- never an empty picture -- and the customer is told once in
// words, though the photo is loaded by two threads at once and then drawn
// on the screen, in the thumbnail and for the print.
TEST(HostileMetafile, APictureOutOfItsTimeIsToldOnceAndKeepsWhatWasDrawn) {
  DecodeGate gate;
  std::atomic<int> decodes{0};
  Setting setting;
  ac::ScriptedPrompter& prompter = setting.prompter;
  ac::test::TempFolder& dir = setting.dir;
  ac::test::EmfBuilder b(100, 100);
  b.nullPen().solidBrush(1, 255, 0, 0).rect(0, 0, 50, 100);
  const QColor colours[] = {Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
  for (const QColor& colour : colours)
    b.stretchPictureFile(50, 0, 50, 100, 4000, 4000, 5, ac::test::FlatPng(4000, 4000, colour));
  const QString path = dir.File("slow.jpg");
  ASSERT_TRUE(ac::test::WriteFile(path, b.done()));
  ClearDibCache();
  // Time enough for the red half on the busiest machine; the pictures'
  // decodes are held until the test lets them go, so no playback finds one
  // in its time.
  SetMetafilePlayTimeForTesting(300);
  SetRecordDecodeHookForTesting([&gate, &decodes] {
    ++decodes;
    gate.Wait();
  });
  // Opened before the setting forgets the decodes (it waits for them).
  const DecodeGate::Opener opener{gate};

  PhotoPage first(path), second(path);
  int loaded[2] = {-1, -1};
  std::thread other([&] { loaded[1] = second.photo->SetBitmapEdit(nullptr, path); });
  loaded[0] = first.photo->SetBitmapEdit(nullptr, path);
  other.join();
  for (const int result : loaded) EXPECT_EQ(result, 1);
  for (const PhotoPage* page : {&first, &second}) {
    ASSERT_TRUE(page->photo->m_pbmAdjust);
    const QImage& shown = *page->photo->m_pbmAdjust;
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(Near(shown.pixel(shown.width() / 4, shown.height() / 2), Qt::red)) << std::hex
        << shown.pixel(shown.width() / 4, shown.height() / 2);
  }
  first.Thumbnail();
  first.Drawn(DRAW_EDIT, 0.5f);
  int printed = -1;
  first.Drawn(DRAW_COMPOSITION, 1.0f, &printed);
  EXPECT_EQ(printed, 0) << "the print out of its time fails";
  EXPECT_EQ(decodes.load(), 1) << "the picture the playbacks wait for is decoded once";
  ProcessPostedMessages();
  ASSERT_EQ(prompter.Messages().size(), 1u);
  EXPECT_EQ(prompter.Messages()[0].text, LoadFormatString(64102, ac::leafOf(path)));
}

// A picture in a metafile whose decode takes longer than a playback may (as
// on a busy machine, where one decode took longer than a drawing's time):
// the print drawing it cuts short fails and the customer is told, never a
// cut picture taken silently; the decode goes on beside it, and the next
// drawing, with no more time than the first, draws the picture whole from
// that one decode.
TEST(HostileMetafile, ADecodeCutByThePlaybacksTimeIsFinishedForTheNextDrawing) {
  Setting setting;
  ac::ScriptedPrompter& prompter = setting.prompter;
  ac::test::TempFolder& dir = setting.dir;
  const QColor green(40, 180, 60);
  ac::test::EmfBuilder b(100, 100);
  b.stretchPictureFile(0, 0, 100, 100, 800, 800, 5, ac::test::FlatPng(800, 800, green));
  const QString path = dir.File("busy.emf");
  ASSERT_TRUE(ac::test::WriteFile(path, b.done()));
  ClearDibCache();
  constexpr int kPlayMilliseconds = 1200;
  SetMetafilePlayTimeForTesting(kPlayMilliseconds);
  std::atomic<int> decodes{0};
  SetRecordDecodeHookForTesting([&decodes] {
    ++decodes;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPlayMilliseconds * 5 / 4));
  });

  PhotoPage page(path);
  int result = -1;
  const QRgb cut = page.Drawn(DRAW_COMPOSITION, 1.0f, &result);
  EXPECT_EQ(result, 0) << "the print drawing cut short fails";
  EXPECT_FALSE(Near(cut, green)) << std::hex << cut;
  ProcessPostedMessages();
  ASSERT_EQ(prompter.Messages().size(), 1u);
  EXPECT_EQ(prompter.Messages()[0].text, LoadFormatString(64102, ac::leafOf(path)));

  const QRgb whole = page.Drawn(DRAW_COMPOSITION, 1.0f, &result);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(Near(whole, green)) << std::hex << whole;
  EXPECT_EQ(decodes.load(), 1) << "the picture is decoded once";
  ProcessPostedMessages();
  EXPECT_EQ(prompter.Messages().size(), 1u);
}

// A metafile whose one picture record holds a PNG or JPEG file cut short at
// half its bytes: loaded, drawn in the strip, on the screen and for the print
// as far as the picture goes, its state is Cut and the customer is told once,
// in words naming it; placed as a photo it is refused as a cut picture file
// is, and no work copy is left. The same metafile whole is placed.
TEST(HostileMetafile, APictureRecordCutShortIsToldOnceAndRefusedWhenPlaced) {
  Setting setting;
  ac::ScriptedPrompter& prompter = setting.prompter;
  ac::test::TempFolder& dir = setting.dir;
  const QByteArray jpeg = ac::EncodeJpeg(Detailed(400), 90);
  QByteArray png;
  QBuffer buffer(&png);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && Detailed(2000).save(&buffer, "PNG"));
  struct Case {
    const char* name;
    uint32_t compression;
    int side;
    QByteArray whole, cut;
  };
  const Case cases[] = {
      {"png", 5, 2000, png, png.left(png.size() / 2)},
      {"jpeg", 4, 400, jpeg, jpeg.left(jpeg.size() / 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearDibCache();
    const auto metafile = [&c](const QByteArray& file) {
      ac::test::EmfBuilder b(100, 100);
      b.stretchPictureFile(0, 0, 100, 100, c.side, c.side, c.compression, file);
      return b.done();
    };
    const QString path = dir.File(QStringLiteral("cut-%1.emf").arg(c.name));
    const QString wholePath = dir.File(QStringLiteral("whole-%1.emf").arg(c.name));
    ASSERT_TRUE(ac::test::WriteFile(path, metafile(c.cut)));
    ASSERT_TRUE(ac::test::WriteFile(wholePath, metafile(c.whole)));

    prompter.Clear();
    PhotoPage page(path);
    EXPECT_EQ(page.photo->SetBitmapEdit(nullptr, path), 1) << "drawn as far as it goes";
    EXPECT_EQ(page.photo->State(), ac::PictureState::Cut);
    page.Thumbnail();
    page.Drawn(DRAW_EDIT, 0.5f);
    page.Drawn(DRAW_COMPOSITION, 1.0f);
    page.Drawn(DRAW_COMPOSITION, 1.0f);
    ProcessPostedMessages();
    ASSERT_EQ(prompter.Messages().size(), 1u);
    EXPECT_EQ(prompter.Messages()[0].text, LoadFormatString(64110, ac::leafOf(path)));
    EXPECT_EQ(ac::CheckMetafileFileWhole(path), ac::PictureState::Cut);
    EXPECT_EQ(ac::CheckMetafileFileWhole(wholePath), ac::PictureState::Whole);

    prompter.Clear();
    const QString images = dir.File(QStringLiteral("images-%1").arg(c.name));
    EXPECT_FALSE(ac::AlbumDocument::MakeWorkCopy(path, images + QStringLiteral("/placed.emf"), nullptr));
    ProcessPostedMessages();
    ASSERT_EQ(prompter.Messages().size(), 1u);
    EXPECT_TRUE(prompter.Messages()[0].text.startsWith(LoadFormatString(126))) << prompter.Messages()[0].text.toStdString();
    EXPECT_TRUE(QDir(images).entryList(QDir::Files).isEmpty()) << "no work copy is left";
    const std::optional<QString> placed =
        ac::AlbumDocument::MakeWorkCopy(wholePath, images + QStringLiteral("/placed.emf"), nullptr);
    ASSERT_TRUE(placed);
    EXPECT_TRUE(QFileInfo::exists(*placed));
    EXPECT_EQ(prompter.Messages().size(), 1u);
  }
}

// A metafile photo whose one picture record holds a PNG or JPEG file cut
// inside its first 4 KB, before its reader has a row of it (a PNG), or after
// a few rows (a JPEG): loaded, drawn in the strip, on the screen and for
// the print, it is told once as what the check before an order finds it
// (the PNG broken before any row, unreadable; the JPEG cut short), never as
// a picture too large.
TEST(HostileMetafile, APictureRecordCutInsideItsFirstBytesIsNeverToldTooLarge) {
  Setting setting;
  const QImage detailed = Detailed(400);
  QByteArray png;
  QBuffer buffer(&png);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && detailed.scaled(2000, 2000).save(&buffer, "PNG"));
  const QByteArray jpeg = ac::EncodeJpeg(detailed, 90);
  struct Case {
    const char* name;
    uint32_t compression;
    int side;
    QByteArray cut;
    ac::PictureState checked;
    unsigned text;
  };
  const Case cases[] = {
      {"png", 5, 2000, png.left(3000), ac::PictureState::Unreadable, 64111},
      {"jpeg", 4, 400, jpeg.left(3000), ac::PictureState::Cut, 64110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.cut.size(), 0);
    ClearDibCache();
    ac::test::EmfBuilder b(100, 100);
    b.stretchPictureFile(0, 0, 100, 100, c.side, c.side, c.compression, c.cut);
    const QString name = QStringLiteral("early-%1.emf").arg(c.name);
    const QString path = setting.dir.File(name);
    ASSERT_TRUE(ac::test::WriteFile(path, b.done()));
    EXPECT_EQ(ac::CheckMetafileFileWhole(path), c.checked);
    setting.prompter.Clear();
    PhotoPage page(path);
    page.Thumbnail();
    EXPECT_EQ(page.photo->SetBitmapEdit(nullptr, path), 1);
    page.Drawn(DRAW_EDIT, 0.5f);
    page.Drawn(DRAW_COMPOSITION, 1.0f);
    ProcessPostedMessages();
    std::string told;
    for (const auto& m : setting.prompter.Messages()) told += m.text.toStdString() + "\n";
    ASSERT_EQ(setting.prompter.Messages().size(), 1u) << told;
    EXPECT_EQ(setting.prompter.Messages()[0].text, LoadFormatString(c.text, name));
  }
}

// The share of the rectangle's pixels in the grey of the missing picture's
// plate (the edit screen's drawing of a picture whose file is gone).
double MissingShare(const QImage& image, const RECT& r) {
  int near = 0, all = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x, ++all) near += Near(image.pixel(x, y), QColor(0xB4, 0xB4, 0xB4), 11);
  return all ? double(near) / all : 0.0;
}

// A stamp (clip art) or a photo placed whole from a metafile whose file is
// then damaged (random bytes, or cut inside its records), deleted or
// emptied: the edit screen draws it as missing at every drawing (the grey
// camera, as a missing photo or clip art is drawn), the page strip and the
// preview (on its worker) leave it empty and stand, only the order's
// drawing fails; the customer is told once, in the words for its kind (the
// clip art's, or the photo's) naming its file and no folder.
TEST(HostileMetafile, AStampDamagedAfterItWasPlacedIsToldOnce) {
  enum class Damage { RandomBytes, CutInsideItsRecords, Deleted, Emptied };
  struct Case {
    const char* name;
    Damage damage;
    bool photo;
  };
  const Case cases[] = {
      {"stamp of random bytes", Damage::RandomBytes, false},
      {"stamp cut inside its records", Damage::CutInsideItsRecords, false},
      {"stamp deleted", Damage::Deleted, false},
      {"stamp emptied", Damage::Emptied, false},
      {"metafile photo of random bytes", Damage::RandomBytes, true},
      {"metafile photo cut inside its records", Damage::CutInsideItsRecords, true},
      {"metafile photo deleted", Damage::Deleted, true},
      {"metafile photo emptied", Damage::Emptied, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Setting setting;
    const QString name = QStringLiteral("cat-%1.emf").arg(int(&c - cases));
    const QString path = setting.dir.File(name);
    ac::test::EmfBuilder b(100, 100);
    b.nullPen().solidBrush(1, 240, 150, 40).rect(0, 0, 100, 100);
    const QByteArray whole = b.done();
    ASSERT_TRUE(ac::test::WriteFile(path, whole));
    CPageEditorData editor;
    CCartItem page{&editor};
    page.SetBgColor(true, RGBRef(255, 255, 255));
    page.SetBgColor(false, RGBRef(255, 255, 255));
    auto made = std::make_unique<CImageObj>();
    made->m_dwImageType = c.photo ? IMAGETYPE_PHOTO : IMAGETYPE_CLIPART;
    made->m_rtLayout = made->m_rtImage = kFrame;
    made->m_strPath = path;
    CImageObj* placed = static_cast<CImageObj*>(page.AddObject(std::move(made)));
    ASSERT_EQ(placed->SetBitmapEdit(nullptr, path), 1);
    const auto drawn = [&](int flags, int* result = nullptr) {
      QImage image(kPageW, kPageH, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::white);
      QPainter p(&image);
      const int r = DrawFrame(&editor, &page, &p, kPageW, kPageH, 1, flags, nullptr);
      if (result) *result = r;
      p.end();
      return image;
    };
    EXPECT_EQ(drawn(DRAW_EDIT).pixel(300, 300), qRgb(240, 150, 40)) << "placed whole";
    ProcessPostedMessages();
    setting.prompter.Clear();

    switch (c.damage) {
      case Damage::RandomBytes: {
        QByteArray noise(whole.size(), '\0');
        for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + (i >> 3) * 31) & 0xFF);
        ASSERT_TRUE(ac::test::WriteFile(path, noise));
        break;
      }
      case Damage::CutInsideItsRecords: ASSERT_TRUE(ac::test::WriteFile(path, whole.left(whole.size() - 30))); break;
      case Damage::Deleted: ASSERT_TRUE(QFile::remove(path)); break;
      case Damage::Emptied: ASSERT_TRUE(ac::test::WriteFile(path, QByteArray())); break;
    }
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i == 0 ? "first drawings" : "drawn again");
      const QImage screen = drawn(DRAW_EDIT);
      EXPECT_GT(MissingShare(screen, kFrame), 0.5) << "drawn as missing on the edit screen " << std::hex
                                                   << screen.pixel(300, 300);
      EXPECT_NE(drawn(0).pixel(300, 300), qRgb(240, 150, 40)) << "the page strip's drawing";
      int previewed = -1, printed = -1;
      std::thread worker([&] { drawn(DRAW_COMPOSITION | DRAW_PROGRESS, &previewed); });
      worker.join();
      EXPECT_EQ(previewed, 1) << "the preview stands, the picture left empty";
      EXPECT_NE(drawn(DRAW_COMPOSITION, &printed).pixel(300, 300), qRgb(240, 150, 40));
      EXPECT_EQ(printed, 0) << "the order's drawing fails on it";
    }
    ProcessPostedMessages();
    std::string told;
    for (const auto& m : setting.prompter.Messages()) told += m.text.toStdString() + "\n";
    ASSERT_EQ(setting.prompter.Messages().size(), 1u) << told;
    EXPECT_EQ(setting.prompter.Messages()[0].text, LoadFormatString(c.photo ? 64130 : 64111, name));
  }
}

// A metafile photo with a broken record among its records: its load finds
// it unreadable, and the page strip, the edit screen, the preview on its
// worker and the order's drawing meet the same file again. One file, one
// state, one message: the photo's words, naming it.
TEST(HostileMetafile, AMetafilePhotoWithABrokenRecordIsToldOnceOnEveryRoad) {
  Setting setting;
  ac::test::EmfBuilder b(100, 100);
  b.nullPen().solidBrush(1, 255, 0, 0).rect(0, 0, 50, 100);
  b.rawRecord(43, 10, QByteArray(8, '\0'));  // a rectangle whose size is no record's
  b.nullPen().solidBrush(2, 0, 0, 255).rect(50, 0, 100, 100);
  const QString name = QStringLiteral("broken.emf");
  const QString path = setting.dir.File(name);
  ASSERT_TRUE(ac::test::WriteFile(path, b.done()));
  EXPECT_NE(ac::CheckMetafileFileWhole(path), ac::PictureState::Whole) << "the order refuses it";

  PhotoPage page(path);
  EXPECT_EQ(page.photo->SetBitmapEdit(nullptr, path), 0);
  EXPECT_EQ(page.photo->State(), ac::PictureState::Unreadable);
  int previewed = -1;
  for (int i = 0; i < 2; ++i) {
    page.Thumbnail();
    page.Drawn(DRAW_EDIT, 0.5f);
    std::thread worker([&] { page.Drawn(DRAW_COMPOSITION | DRAW_PROGRESS, 1.0f, &previewed); });
    worker.join();
    EXPECT_EQ(previewed, 1) << "the preview stands";
    page.Drawn(DRAW_COMPOSITION, 1.0f);
  }
  ProcessPostedMessages();
  std::string told;
  for (const auto& m : setting.prompter.Messages()) told += m.text.toStdString() + "\n";
  ASSERT_EQ(setting.prompter.Messages().size(), 1u) << told;
  EXPECT_EQ(setting.prompter.Messages()[0].text, LoadFormatString(64130, name));
}

// A stamp whose one picture record is broken (a palette PNG whose IEND is
// cut off, every row there; or a PNG broken before its first row), placed
// after the stamp list's thumbnail, the page strip or nothing had played it
// first: its load finds the one verdict however the record was met before
// (cut, drawn as far as it goes; or unreadable, drawn as missing, never as
// an empty frame) at every load (the page left and shown again), it takes
// a click, and the customer is told once, naming it.
TEST(HostileMetafile, AStampWithAnUnreadablePictureRecordIsMissingHoweverFirstMet) {
  QByteArray large;
  QBuffer buffer(&large);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && Detailed(400).scaled(2000, 2000).save(&buffer, "PNG"));
  const QByteArray palette = ac::test::FlatPng(200, 150, QColor(30, 90, 200));
  enum class First { StampList, PageStrip, Nothing };
  struct Case {
    const char* name;
    QByteArray picture;
    int side;
    First first;
    ac::PictureState state;
  };
  constexpr auto kCut = ac::PictureState::Cut, kUnreadable = ac::PictureState::Unreadable;
  const Case cases[] = {
      {"IEND cut off, the stamp list first", palette.left(palette.size() - 12), 200, First::StampList, kCut},
      {"IEND cut off, the page strip first", palette.left(palette.size() - 12), 200, First::PageStrip, kCut},
      {"IEND cut off, placed first", palette.left(palette.size() - 12), 200, First::Nothing, kCut},
      {"broken before a row, the stamp list first", large.left(3000), 2000, First::StampList, kUnreadable},
      {"broken before a row, placed first", large.left(3000), 2000, First::Nothing, kUnreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Setting setting;
    ClearDibCache();
    ac::test::EmfBuilder b(100, 100);
    b.stretchPictureFile(0, 0, 100, 100, c.side, c.side * 3 / 4, 5, c.picture);
    const QString name = QStringLiteral("stamp-%1.emf").arg(int(&c - cases));
    const QString path = setting.dir.File(name);
    ASSERT_TRUE(ac::test::WriteFile(path, b.done()));
    EXPECT_NE(ac::CheckMetafileFileWhole(path), ac::PictureState::Whole) << "the order refuses it";

    CPageEditorData editor;
    CCartItem page{&editor};
    page.SetBgColor(true, RGBRef(255, 255, 255));
    page.SetBgColor(false, RGBRef(255, 255, 255));
    const auto place = [&path](CCartItem& on) {
      auto made = std::make_unique<CImageObj>();
      made->m_dwImageType = IMAGETYPE_CLIPART;
      made->m_rtLayout = made->m_rtImage = kFrame;
      made->m_strPath = path;
      return static_cast<CImageObj*>(on.AddObject(std::move(made)));
    };
    if (c.first == First::StampList) EXPECT_FALSE(RasterizeEMF(path).isNull()) << "the list's cell stands";
    if (c.first == First::PageStrip) {
      CPageEditorData otherEditor;
      CCartItem other{&otherEditor};
      place(other);
      ac::PageThumbLayout layout;
      layout.pageWidth = kPageW, layout.pageHeight = kPageH, layout.width = 200, layout.height = 120;
      ac::DrawPageThumbnail(other, layout, QSize(204, 124));
    }
    CImageObj* stamp = place(page);
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i == 0 ? "placed" : "its page shown again");
      stamp->SetBitmapEdit(nullptr, path);
      EXPECT_EQ(stamp->State(), c.state);
      QImage screen(kPageW, kPageH, QImage::Format_ARGB32_Premultiplied);
      screen.fill(Qt::white);
      QPainter p(&screen);
      DrawFrame(&editor, &page, &p, kPageW, kPageH, 1, DRAW_EDIT, nullptr);
      p.end();
      if (c.state == kCut) {
        EXPECT_EQ(QColor(screen.pixel(300, 300)), QColor(30, 90, 200)) << "drawn as far as its record goes";
      } else {
        EXPECT_GT(MissingShare(screen, kFrame), 0.5) << "drawn as missing on the edit screen " << std::hex
                                                     << screen.pixel(300, 300);
      }
      EXPECT_EQ(stamp->HitTest(nullptr, 1.0f, nullptr, 300, 300), CImageObj::HIT_BODY)
          << "the stamp takes a click, so that it can be chosen and taken off";
    }
    ProcessPostedMessages();
    std::string told;
    for (const auto& m : setting.prompter.Messages()) told += m.text.toStdString() + "\n";
    ASSERT_EQ(setting.prompter.Messages().size(), 1u) << told;
    EXPECT_EQ(setting.prompter.Messages()[0].text, LoadFormatString(c.state == kCut ? 64110 : 64111, name));
  }
}
