// Page drawing at small sizes: each layer alone, inside-cover blanking and
// placeholders, the edit screen against the output, and the edit screen's
// bleed band copied from the band kept against its hatching.
#include "editor/PictureTeller.h"
#include "model/page/CartItem.h"
#include "model/render/HatchMargin.h"
#include "model/render/PageDraw.h"
#include "model/render/PhotoDraw.h"
#include "platform/Art.h"
#include "services/catalog/BookGeometry.h"
#include "services/core/WorkerPool.h"
#include "model/graphics/BitmapResource.h"
#include "tests/support/EmfBuilder.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/LargePictures.h"
#include "services/core/StringTable.h"
#include "services/image/DecodeLimits.h"
#include "services/image/ImageFormat.h"
#include "platform/Prompter.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include <QBuffer>
#include <QLine>
#include <QPainter>

// The pictures the page model reports are told in the editor's words, as in the program.
static const bool kPictureTellerInstalled = (ac::InstallPictureTeller(), true);


namespace {

constexpr QRgb kMagenta = 0xFFFF00FF;  // never painted by the page
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kWhite = qRgb(255, 255, 255);

bool Near(QRgb a, QRgb b, int tolerance = 10) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

#define EXPECT_PIXEL(image, x, y, colour)                                                             \
  EXPECT_TRUE(Near((image).pixel(x, y), colour)) << "at " << (x) << "," << (y) << ": " << std::hex \
                                                 << (image).pixel(x, y) << " expected " << (colour)

struct Page {
  CPageEditorData editor;
  CCartItem page{&editor};
  ac::test::TempFolder dir;

  // A picture file of one colour (or of the given image).
  QString Picture(const QString& name, const QImage& image) {
    const QString path = dir.File(name);
    EXPECT_TRUE(image.save(path));
    return path;
  }
  QString Picture(const QString& name, QRgb colour, int w = 40, int h = 20) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return Picture(name, image);
  }
  CImageObj* AddPhoto(RECT frame, QString path, RECT picture = {}) {
    auto p = std::make_unique<CImageObj>();
    p->m_rtLayout = frame;
    p->m_rtImage = IsRectEmpty(picture) ? frame : picture;
    p->m_strPath = std::move(path);
    p->m_dwImageType = p->m_strPath.isEmpty() ? 0 : IMAGETYPE_PHOTO;
    if (p->m_strPath.isEmpty()) p->CreateEmptyBrush();
    return static_cast<CImageObj*>(page.AddObject(std::move(p)));
  }
  // Loads the screen pictures, as the editor does for the shown page.
  void Show() {
    for (auto& p : page.m_ImageObjList)
      if (!p->m_strPath.isEmpty()) p->SetBitmapEdit(nullptr, p->m_strPath);
    for (auto& p : page.m_ClipArtList) p->SetBitmapEdit(nullptr, p->m_strPath);
  }
  QImage Render(int w, int h, int flags, float zoom = 1.0f, int* result = nullptr, const CObjControl* selected = nullptr,
               int selectMode = 0, IProgressWindow* progress = nullptr, ac::PagePictures* ahead = nullptr) {
    if (editor.m_fZoom != zoom) editor.m_fZoom = zoom;  // pages drawn side by side only read it
    QImage image(int(w * zoom), int(h * zoom), QImage::Format_ARGB32_Premultiplied);
    image.fill(kMagenta);
    QPainter p(&image);
    p.scale(zoom, zoom);
    const int r = DrawFrame(&editor, &page, &p, w, h, 1, flags, progress, selected, selectMode, ahead);
    if (result) *result = r;
    return image;
  }
};

}  // namespace

TEST(PageDrawing, BackgroundColourHalves) {
  struct Case {
    const char* name;
    int pageType;
    int flags;
    QRgb at10, at185, at390;
  } cases[] = {
      {"spread", PAGETYPE_SPREAD, DRAW_EDIT, kRed, kRed, kBlue},
      {"cover on screen: screen spine", PAGETYPE_FRONT_COVER, DRAW_EDIT, kRed, kBlue, kBlue},
      {"cover for output: output spine", PAGETYPE_FRONT_COVER, DRAW_COMPOSITION, kRed, kRed, kBlue},
      {"inside front cover", PAGETYPE_INSIDE_FRONT, DRAW_COMPOSITION, kWhite, kWhite, kBlue},
      {"inside back cover", PAGETYPE_INSIDE_BACK, DRAW_COMPOSITION, kRed, kRed, kWhite},
  };
  for (const Case& c : cases) {
    Page t;
    t.page.m_PageType = c.pageType;
    if (c.pageType == PAGETYPE_FRONT_COVER) {
      t.page.m_nSpineWidthEdit = 40;  // halves meet at 180
      t.page.m_nSpineWidthOrg = 20;   // at 190
    }
    t.editor.m_BookSettings.nCoverType = 1;  // no barcode mark
    t.page.SetBgColor(true, RGBRef(255, 0, 0));
    t.page.SetBgColor(false, RGBRef(0, 0, 255));
    const QImage image = t.Render(400, 200, c.flags);
    // Below the spine title's area (y 47..153), where the edit screen shows the empty title's placeholder.
    EXPECT_PIXEL(image, 10, 190, c.at10) << c.name;
    EXPECT_PIXEL(image, 185, 190, c.at185) << c.name;
    EXPECT_PIXEL(image, 390, 190, c.at390) << c.name;
  }
}

TEST(PageDrawing, TiledBackgroundsMeetAtTheMiddle) {
  Page t;
  QImage tile(10, 10, QImage::Format_RGB32);
  tile.fill(qRgb(0, 160, 0));
  for (int y = 0; y < 10; ++y) tile.setPixel(0, y, qRgb(0, 0, 0));
  const QString path = t.Picture("tile.png", tile);
  t.page.SetBgImage(path, 0, 400, 200, RECT{0, 0, 200, 200}, true);
  t.page.SetBgImage(path, 0, 400, 200, RECT{200, 0, 400, 200}, false);
  ASSERT_EQ(t.page.m_LeftBg.m_dwDrawType, 0);
  const QImage image = t.Render(400, 200, 0);
  // The left tiles end at the middle, the right ones start there.
  for (int x : {190, 180, 0, 200, 210, 390}) EXPECT_PIXEL(image, x, 50, qRgb(0, 0, 0));
  for (int x : {191, 199, 201, 209}) EXPECT_PIXEL(image, x, 50, qRgb(0, 160, 0));
}

TEST(PageDrawing, BackgroundScaledToThePageHeight) {
  Page t;
  QImage picture(20, 10, QImage::Format_RGB32);
  picture.fill(kBlue);
  for (int y = 0; y < 10; ++y)
    for (int x = 10; x < 20; ++x) picture.setPixel(x, y, kRed);
  const QString path = t.Picture("bg.png", picture);
  t.page.SetBgImage(path, DRAWTYPE_STRETCH, 400, 200, RECT{0, 0, 200, 200}, true);
  t.page.SetBgImage(path, DRAWTYPE_STRETCH, 400, 200, RECT{200, 0, 400, 200}, false);
  const QImage image = t.Render(400, 200, 0);
  // 400 wide: the left one ends at the middle (its red half shows), the right one starts there.
  EXPECT_EQ(t.page.m_LeftBg.m_rtImage, (RECT{-200, 0, 200, 200}));
  EXPECT_EQ(t.page.m_RightBg.m_rtImage, (RECT{200, 0, 600, 200}));
  EXPECT_EQ(t.page.BgPictureRect(true, 0, 400, 200), (RECT{-200, 0, 200, 200}));
  // A front cover's halves meet beside the spine of the drawing.
  t.page.m_PageType = PAGETYPE_FRONT_COVER;
  t.page.m_nSpineWidthEdit = 40;
  t.page.m_nSpineWidthOrg = 20;
  EXPECT_EQ(t.page.BgPictureRect(true, DRAW_EDIT, 440, 200), (RECT{-200, 0, 200, 200}));
  EXPECT_EQ(t.page.BgPictureRect(false, DRAW_EDIT, 440, 200), (RECT{200, 0, 600, 200}));
  EXPECT_EQ(t.page.BgPictureRect(true, 0, 440, 200), (RECT{-190, 0, 210, 200}));
  EXPECT_PIXEL(image, 10, 100, kRed);
  EXPECT_PIXEL(image, 190, 100, kRed);
  EXPECT_PIXEL(image, 210, 100, kBlue);
  EXPECT_PIXEL(image, 390, 100, kBlue);
}

TEST(PageDrawing, PhotosCroppedByTheirFrames) {
  struct Case {
    const char* name;
    int flags;
    float angle;
    RECT frame, picture;
    POINT inside[2], outside[2];
  } cases[] = {
      {"output", 0, 0, {50, 50, 150, 100}, {25, 50, 175, 100}, {{55, 55}, {145, 95}}, {{40, 75}, {160, 75}}},
      {"edit screen", DRAW_EDIT, 0, {50, 50, 150, 100}, {25, 50, 175, 100}, {{55, 55}, {145, 95}}, {{40, 75}, {160, 75}}},
      {"turned about the frame's centre", 0, 90, {100, 50, 160, 110}, {70, 50, 190, 110},
       {{105, 55}, {155, 105}}, {{90, 80}, {170, 80}}},
  };
  for (const Case& c : cases) {
    Page t;
    t.page.SetBgColor(true, RGBRef(0, 0, 255));
    t.page.SetBgColor(false, RGBRef(0, 0, 255));
    CImageObj* photo = t.AddPhoto(c.frame, t.Picture("red.png", kRed), c.picture);
    photo->m_fAngle = c.angle;
    t.Show();
    int result = 0;
    const QImage image = t.Render(400, 200, c.flags, 1.0f, &result);
    EXPECT_EQ(result, 1) << c.name;
    for (POINT p : c.inside) EXPECT_PIXEL(image, p.x, p.y, kRed) << c.name;
    for (POINT p : c.outside) EXPECT_PIXEL(image, p.x, p.y, kBlue) << c.name;
  }
}

// A photo of a metafile turned and mirrored by each rotate type is drawn as
// the same picture in a PNG file is, on the edit screen and in the output:
// four coloured quarters land in the same places, in the picture rectangle
// of the turned picture's proportions (its load gives that size).
TEST(PageDrawing, AMetafilePhotoTurnsAsAPictureFileDoes) {
  QImage quarters(120, 80, QImage::Format_RGB32);
  const QRgb colours[4] = {qRgb(210, 40, 40), qRgb(40, 170, 60), qRgb(40, 70, 200), qRgb(230, 200, 40)};
  for (int y = 0; y < quarters.height(); ++y)
    for (int x = 0; x < quarters.width(); ++x) quarters.setPixel(x, y, colours[(y * 2 / 80) * 2 + x * 2 / 120]);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(quarters.save(&buffer, "PNG"));
  for (int rotate = 0; rotate < 8; ++rotate)
    for (const int flags : {0, int(DRAW_EDIT)}) {
      SCOPED_TRACE(testing::Message() << "rotate-flip " << rotate << (flags ? ", edit screen" : ", output"));
      QImage drawn[2];
      for (int k = 0; k < 2; ++k) {
        Page t;
        t.page.SetBgColor(true, RGBRef(255, 255, 255));
        t.page.SetBgColor(false, RGBRef(255, 255, 255));
        QString path = t.dir.File(QStringLiteral("quarters.png"));
        if (k == 0) {
          ASSERT_TRUE(quarters.save(path));
        } else {
          path = t.dir.File(QStringLiteral("quarters.emf"));
          ac::test::EmfBuilder emf(120, 80);
          emf.stretchPictureFile(0, 0, 120, 80, 120, 80, 5, png);
          ASSERT_TRUE(ac::test::WriteFile(path, emf.done()));
        }
        const RECT pic = rotate & 1 ? RECT{60, 20, 140, 140} : RECT{40, 40, 160, 120};
        CImageObj* photo = t.AddPhoto(pic, path);
        photo->m_nRotateType = rotate;
        t.Show();
        EXPECT_EQ(QSize(int(photo->m_nImageWidth), int(photo->m_nImageHeight)),
                  rotate & 1 ? QSize(80, 120) : QSize(120, 80));
        int result = 0;
        drawn[k] = t.Render(200, 160, flags, 1.0f, &result);
        EXPECT_EQ(result, 1);
      }
      int differing = 0, looked = 0;
      for (int y = 0; y < 160; y += 3)
        for (int x = 0; x < 200; x += 3) {
          ++looked;
          differing += !Near(drawn[0].pixel(x, y), drawn[1].pixel(x, y), 48);
        }
      EXPECT_LT(differing, looked / 50) << "pixels apart: " << differing << " of " << looked;
    }
}

// A cropped metafile photo in each rotate-flip type, its picture rectangle
// (its frame's) with odd and even sides, drawn on the edit screen, in the
// page strip (drawn larger than the page, as the strip's large cells are),
// in the preview and in the print: every pixel of the frame's edge rows and
// columns is the photo's, none the page's.
TEST(PageDrawing, ACroppedTurnedMetafilePhotoReachesEveryEdgeOfItsFrame) {
  QImage red(60, 40, QImage::Format_RGB32);
  red.fill(kRed);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(red.save(&buffer, "PNG"));
  struct Road {
    const char* name;
    int flags;
    float zoom;
    bool smooth;  // drawn anti-aliased and smoothly scaled, as the preview and the print are
  };
  const Road roads[] = {{"edit screen", DRAW_EDIT, 1.0f, false},
                        {"page strip", 0, 2.0f, false},
                        {"preview", DRAW_COMPOSITION | DRAW_PROGRESS, 1.0f, true},
                        {"print", DRAW_COMPOSITION, 1.0f, true}};
  // the picture rectangle of the unturned crop (4 x 3), turned with the picture
  const QSize sides[] = {{81, 61}, {81, 60}, {80, 61}, {80, 60}};
  for (int rotate = 0; rotate < 8; ++rotate)
    for (const QSize unturned : sides) {
      const QSize size = rotate & 1 ? unturned.transposed() : unturned;
      Page t;
      t.page.SetBgColor(true, RGBRef(0, 0, 255));
      t.page.SetBgColor(false, RGBRef(0, 0, 255));
      const QString path = t.dir.File(QStringLiteral("red.emf"));
      ac::test::EmfBuilder emf(60, 40);
      emf.stretchPictureFile(0, 0, 60, 40, 60, 40, 5, png);
      ASSERT_TRUE(ac::test::WriteFile(path, emf.done()));
      const RECT frame{40, 30, 40 + size.width(), 30 + size.height()};
      CImageObj* photo = t.AddPhoto(frame, path);
      photo->m_nRotateType = rotate;
      photo->m_rtCrop = RECT{10, 5, 40, 30};
      t.Show();
      for (const Road& road : roads) {
        SCOPED_TRACE(testing::Message() << road.name << ", rotate-flip " << rotate << ", picture " << size.width()
                                        << " x " << size.height());
        const float z = road.zoom;
        QImage image(int(200 * z), int(160 * z), QImage::Format_ARGB32_Premultiplied);
        image.fill(kMagenta);
        {
          QPainter p(&image);
          p.setRenderHint(QPainter::Antialiasing, road.smooth);
          p.setRenderHint(QPainter::SmoothPixmapTransform, road.smooth);
          p.scale(z, z);
          EXPECT_EQ(DrawFrame(&t.editor, &t.page, &p, 200, 160, 1, road.flags, nullptr), 1);
        }
        const QRect drawn(QPoint(int(frame.left * z), int(frame.top * z)),
                          QPoint(int(frame.right * z) - 1, int(frame.bottom * z) - 1));
        ASSERT_TRUE(Near(image.pixel(drawn.center()), kRed)) << "the photo drawn";
        // the frame's edge rows and columns that show anything but the photo
        const std::pair<const char*, QLine> edges[] = {{"top", QLine(drawn.topLeft(), drawn.topRight())},
                                                        {"bottom", QLine(drawn.bottomLeft(), drawn.bottomRight())},
                                                        {"left", QLine(drawn.topLeft(), drawn.bottomLeft())},
                                                        {"right", QLine(drawn.topRight(), drawn.bottomRight())}};
        for (const auto& [edge, line] : edges) {
          int notPhoto = 0;
          const int length = std::max(line.dx(), line.dy()) + 1;
          for (int i = 0; i < length; ++i) {
            const QPoint at = line.p1() + (line.dx() ? QPoint(i, 0) : QPoint(0, i));
            notPhoto += !Near(image.pixel(at), kRed, 40);
          }
          EXPECT_EQ(notPhoto, 0) << "pixels of the page along the " << edge << " edge, of " << length;
        }
      }
    }
}

TEST(PageDrawing, OutlineAndGrid) {
  Page t;
  t.page.SetBgColor(true, RGBRef(0, 0, 255));
  CImageObj* photo = t.AddPhoto({0, 0, 220, 100}, t.Picture("dark.png", qRgb(0, 0, 80)));
  photo->m_nLineStyle = 1;
  photo->m_nLinePos = 0;
  photo->m_fLineDepth = 4.0f;
  photo->m_crLineColor = RGBRef(0, 255, 0);
  photo->m_bGrid = 1;
  t.Show();
  const QImage image = t.Render(400, 200, DRAW_EDIT);
  EXPECT_PIXEL(image, 30, 1, qRgb(0, 255, 0));
  EXPECT_PIXEL(image, 30, 30, qRgb(0, 0, 80));
  auto whiteInColumn = [&](int x) {
    for (int y = 10; y < 45; ++y)  // above the horizontal centre line
      if (Near(image.pixel(x, y), kWhite, 40)) return true;
    return false;
  };
  // Grid lines at the centre and every 50 pixels from it while inside half the width.
  for (int x : {110, 60, 160, 10, 210}) EXPECT_TRUE(whiteInColumn(x)) << x;
  for (int x : {35, 85, 135}) EXPECT_FALSE(whiteInColumn(x)) << x;
}

TEST(PageDrawing, MaskOverThePhoto) {
  ac::SetStencilpackPath(QStringLiteral(ALBUMCRAFT_BINARY_DIR "/keepsake/Stencilpack.rcc"));
  Page t;
  t.page.SetBgColor(true, RGBRef(0, 0, 255));
  t.page.SetBgColor(false, RGBRef(0, 0, 255));
  CImageObj* photo = t.AddPhoto({100, 50, 300, 150}, t.Picture("red.png", kRed));
  // Mask 3 of the pack: a rounded rectangle of 400 x 300; outside its shape
  // the page shows (nothing of the photo nor of its overlay is drawn there).
  photo->SetMask(3, QStringLiteral("PNG"), RECT{0, 0, 400, 300});
  photo->m_nLineStyle = 1;  // a mask replaces the outline
  photo->m_crLineColor = RGBRef(0, 255, 0);
  t.Show();
  // Loading for the edit screen prepared its overlay; drawing only reads it.
  ASSERT_TRUE(photo->m_pbmMask);
  const BitmapPtr prepared = photo->m_pbmMask;
  EXPECT_EQ(photo->m_nMaskWidth, 400);
  for (int flags : {DRAW_EDIT, DRAW_EDIT, 0}) {
    const QImage image = t.Render(400, 200, flags);
    EXPECT_PIXEL(image, 101, 51, kBlue) << flags;  // the frame's corner, outside the shape
    EXPECT_PIXEL(image, 200, 100, kRed) << flags;
    EXPECT_PIXEL(image, 290, 100, kRed) << flags;
    EXPECT_PIXEL(image, 298, 148, kBlue) << flags;
    EXPECT_PIXEL(image, 150, 20, kBlue) << flags;  // beyond the frame
  }
  EXPECT_EQ(photo->m_pbmMask, prepared);
  // Without a prepared overlay the edit screen makes one for the moment.
  photo->m_pbmMask.reset();
  EXPECT_PIXEL(t.Render(400, 200, DRAW_EDIT), 101, 51, kBlue);
  EXPECT_FALSE(photo->m_pbmMask);
  // A mask the pack lacks: the edit screen goes on, the output fails.
  photo->SetMask(99, QStringLiteral("PNG"), RECT{0, 0, 400, 300});
  int result = -1;
  t.Render(400, 200, DRAW_EDIT, 1.0f, &result);
  EXPECT_EQ(result, 1);
  t.Render(400, 200, DRAW_COMPOSITION, 1.0f, &result);
  EXPECT_EQ(result, 0);
}

// A masked photo turned beside another: outside the mask's shape nothing of
// it is drawn, so the turned frame's corners leave the neighbour's pixels and
// the page's as they were, on the edit screen and in the print alike.
TEST(PageDrawing, TurnedMaskedPhotoLeavesItsNeighbourAlone) {
  ac::SetStencilpackPath(QStringLiteral(ALBUMCRAFT_BINARY_DIR "/keepsake/Stencilpack.rcc"));
  const QRgb kGreen = qRgb(0, 160, 0);
  Page t;
  t.editor.m_BookSettings.nCoverType = 1;  // no barcode mark
  t.page.SetBgColor(true, RGBRef(0, 160, 0));
  t.page.SetBgColor(false, RGBRef(0, 160, 0));
  // The neighbour, drawn first, ends where the masked frame begins.
  t.AddPhoto({20, 20, 160, 180}, t.Picture("red.png", kRed, 140, 160));
  CImageObj* masked = t.AddPhoto({160, 50, 280, 150}, t.Picture("blue.png", kBlue, 120, 100));
  masked->SetMask(1, QStringLiteral("PNG"), RECT{0, 0, 400, 400});  // the circle
  masked->m_fAngle = 20.0f;
  t.Show();
  // The frame's lower left corner, turned about its centre (220, 100), lies
  // at about (146, 126): inside the neighbour, outside the circle. The upper
  // left one lies at about (181, 33), above the neighbour on the page.
  struct Probe {
    int x, y;
    QRgb colour;
    const char* what;
  } probes[] = {
      {150, 124, kRed, "the neighbour under the turned corner"},
      {156, 120, kRed, "the neighbour beside the circle"},
      {180, 38, kGreen, "the page under the upper corner"},
      {220, 100, kBlue, "the photo inside the circle"},
      {100, 100, kRed, "the neighbour far from the corner"},
  };
  QImage shown[2];
  int i = 0;
  for (int flags : {DRAW_EDIT, DRAW_COMPOSITION}) {
    int result = -1;
    const QImage image = t.Render(400, 200, flags, 1.0f, &result);
    EXPECT_EQ(result, 1) << flags;
    for (const Probe& p : probes) EXPECT_PIXEL(image, p.x, p.y, p.colour) << p.what << ", flags " << flags;
    shown[i++] = image;
  }
  // The print shows what the editor showed.
  EXPECT_LT(ac::test::DiffRatio(shown[0], shown[1], 40), 0.005);
}

TEST(PageDrawing, QRCodeLayer) {
  Page t;
  auto qr = std::make_unique<CQRCodeObj>();
  qr->m_strURL = QStringLiteral("12345678");  // 25 modules: 132 pixels
  qr->m_rtLayout = RECT{200, 20, 332, 152};
  ASSERT_EQ(qr->CreateQRCode(), 1);
  t.page.AddObject(std::move(qr));
  t.page.SetBgColor(true, RGBRef(0, 0, 255));
  t.page.SetBgColor(false, RGBRef(0, 0, 255));
  const QImage image = t.Render(400, 200, DRAW_COMPOSITION);
  EXPECT_PIXEL(image, 210, 30, kWhite);           // quiet zone
  EXPECT_PIXEL(image, 217, 37, qRgb(0, 0, 0));    // finder pattern's corner module
  EXPECT_PIXEL(image, 190, 30, kBlue);            // outside the frame

  // A QR object without its symbol fails the output, not the edit screen.
  auto broken = std::make_unique<CQRCodeObj>();
  broken->m_strURL = QStringLiteral("x");
  t.page.AddObject(std::move(broken));
  int result = -1;
  t.Render(400, 200, DRAW_COMPOSITION, 1.0f, &result);
  EXPECT_EQ(result, 0);
  t.Render(400, 200, DRAW_EDIT, 1.0f, &result);
  EXPECT_EQ(result, 1);
}

TEST(PageDrawing, UnusedHalfOfAnInsideCoverIsBlankForOutput) {
  for (int type : {PAGETYPE_INSIDE_FRONT, PAGETYPE_INSIDE_BACK}) {
    Page t;
    t.page.m_PageType = type;
    t.page.SetBgColor(true, RGBRef(0, 0, 255));
    t.page.SetBgColor(false, RGBRef(0, 0, 255));
    t.AddPhoto({100, 50, 300, 150}, t.Picture("red.png", kRed));
    t.AddPhoto({10, 10, 390, 40}, QString());  // empty frames are not output here
    const QImage image = t.Render(400, 200, DRAW_COMPOSITION);
    const bool front = type == PAGETYPE_INSIDE_FRONT;
    EXPECT_PIXEL(image, 150, 100, front ? kWhite : kRed) << type;
    EXPECT_PIXEL(image, 250, 100, front ? kRed : kWhite) << type;
    EXPECT_PIXEL(image, 150, 20, front ? kWhite : kBlue) << type;
    EXPECT_PIXEL(image, 250, 20, front ? kBlue : kWhite) << type;
  }
}

TEST(PageDrawing, InsideCoverGuidePicture) {
  // 6000 wide at zoom 1/8: 3200 x 480 would not fit the 3000 half: 2980 x 447 at x 10.
  const QRgb guide = ac::art::Image(QStringLiteral("IDR_PNG_PAGEGUIDE")).pixel(5, 5);
  for (int type : {PAGETYPE_INSIDE_FRONT, PAGETYPE_INSIDE_BACK}) {
    Page t;
    t.page.m_PageType = type;
    t.page.SetBgColor(true, RGBRef(0, 0, 255));
    t.page.SetBgColor(false, RGBRef(0, 0, 255));
    const QImage image = t.Render(6000, 3000, DRAW_EDIT, 0.125f);
    const int x0 = type == PAGETYPE_INSIDE_BACK ? 3000 : 0;
    auto at = [&](int px, int py) { return image.pixel(int(px * 0.125f), int(py * 0.125f)); };
    EXPECT_TRUE(Near(at(x0 + 60, 1330), guide)) << type;
    EXPECT_TRUE(Near(at(x0 + 2940, 1670), guide)) << type;
    EXPECT_TRUE(Near(at(x0 + 60, 1200), kWhite)) << type;  // above it: the unused half's white
    EXPECT_TRUE(Near(at(x0 + 60, 1800), kWhite)) << type;
  }
}

TEST(PageDrawing, QRPlaceholderOfAnInsideBackCover) {
  const QRgb fill = ac::art::Image(QStringLiteral("IDR_PNG_QRIMG_a4h")).pixel(5, 5);
  struct Case {
    int flags;
    bool shown;
  } cases[] = {{DRAW_EDIT, true}, {DRAW_COMPOSITION, false}};
  for (const Case& c : cases) {
    Page t;
    t.page.m_PageType = PAGETYPE_INSIDE_BACK;
    const QImage image = t.Render(9000, 4500, c.flags, 0.1f);
    // At (8255, 4065), 645 x 335.
    for (POINT p : {POINT{8300, 4110}, POINT{8850, 4350}})
      EXPECT_EQ(Near(image.pixel(int(p.x * 0.1f), int(p.y * 0.1f)), fill), c.shown) << c.flags;
    EXPECT_PIXEL(image, int(8200 * 0.1f), int(4110 * 0.1f), kWhite);
  }
  EXPECT_STREQ(GetQRPlaceholder(6000, 3000).name, "IDR_PNG_QRIMG_88");
  EXPECT_STREQ(GetQRPlaceholder(6000, 2500).name, "IDR_PNG_QRIMG_a4v");
  EXPECT_STREQ(GetQRPlaceholder(4800, 2500).name, "IDR_PNG_QRIMG_88");
  EXPECT_EQ(GetQRPlaceholder(6000, 2500).rect, (RECT{5339, 2065, 5900, 2400}));
}

TEST(PageDrawing, EditScreenGoesOnPastABrokenObject) {
  Page t;
  t.page.SetBgColor(true, RGBRef(0, 0, 255));
  t.page.SetBgColor(false, RGBRef(0, 0, 255));
  t.AddPhoto({10, 10, 110, 110}, t.dir.File("missing.jpg"));
  auto clip = std::make_unique<CImageObj>();
  clip->m_dwImageType = IMAGETYPE_CLIPART;
  clip->m_rtLayout = clip->m_rtImage = RECT{200, 10, 300, 110};
  clip->m_strPath = t.Picture("clip.png", kRed);
  t.page.AddObject(std::move(clip));
  t.Show();

  int result = -1;
  QImage image = t.Render(400, 200, DRAW_EDIT, 1.0f, &result);
  EXPECT_EQ(result, 1);
  EXPECT_PIXEL(image, 250, 60, kRed);  // the clip art after the missing photo
  const QRgb camera = ac::art::Bitmap(414).pixel(5, 5);
  EXPECT_PIXEL(image, 20, 20, camera);  // the missing picture's mark

  image = t.Render(400, 200, DRAW_COMPOSITION, 1.0f, &result);
  EXPECT_EQ(result, 0);
  EXPECT_PIXEL(image, 250, 60, kBlue);  // output stops at the first broken object

  // A cancelled composition stops before its first layer; the edit screen has no cancel.
  t.page.m_ImageObjList.clear();
  t.page.m_SnapContext.RemoveAll();
  t.editor.m_bCancel = true;
  image = t.Render(400, 200, DRAW_COMPOSITION, 1.0f, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(image.pixel(5, 5), kMagenta);
  t.Render(400, 200, DRAW_EDIT, 1.0f, &result);
  EXPECT_EQ(result, 1);
}

// A missing photo shows the photo's words (「写真を読み込めません」); a stamp
// or clip art whose file cannot be read shows the picture's words
// (「画像を読み込めません」), never the photo's.
TEST(PageDrawing, AMissingStampIsNamedAPictureNotAPhoto) {
  const RECT frame{0, 0, 500, 321};  // the mark's own proportions: it fills the frame
  const auto markIn = [](int art) {
    QImage image(500, 321, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.drawImage(QRect(0, 0, 500, 321), ac::art::Bitmap(art));
    return image;
  };
  for (const bool stamp : {false, true}) {
    SCOPED_TRACE(stamp ? "stamp" : "photo");
    Page t;
    if (stamp) {
      auto clip = std::make_unique<CImageObj>();
      clip->m_dwImageType = IMAGETYPE_CLIPART;
      clip->m_rtLayout = clip->m_rtImage = frame;
      clip->m_strPath = t.dir.File("gone.emf");
      t.page.AddObject(std::move(clip));
    } else {
      t.AddPhoto(frame, t.dir.File("gone.jpg"));
    }
    t.Show();
    const QImage drawn = t.Render(500, 321, DRAW_EDIT).copy(2, 2, 496, 317);
    const double toPicture = ac::test::DiffRatio(drawn, markIn(415).copy(2, 2, 496, 317), 40);
    const double toPhoto = ac::test::DiffRatio(drawn, markIn(414).copy(2, 2, 496, 317), 40);
    if (stamp)
      EXPECT_LT(toPicture, toPhoto);
    else
      EXPECT_LT(toPhoto, toPicture);
  }
}

TEST(PageDrawing, EmptyFrameLook) {
  Page t;
  t.AddPhoto({0, 0, 600, 300}, QString());
  const QImage image = t.Render(800, 400, DRAW_EDIT);
  const QImage pattern = CImageObj::EmptyFramePattern();
  EXPECT_EQ(image.pixel(50, 150), pattern.pixel(50 % 4, 150 % 4));
  // The layout icon fitted (320:150) into the central 400 x 200: it touches x 100 and 500.
  const QRgb icon = ac::art::Image(QStringLiteral("IDR_PNG_IMAGE_LAYOUT")).pixel(5, 5);
  EXPECT_PIXEL(image, 104, 80, icon);
  EXPECT_PIXEL(image, 495, 220, icon);
  EXPECT_EQ(image.pixel(96, 80), pattern.pixel(96 % 4, 80 % 4));
  // Not output.
  EXPECT_PIXEL(t.Render(800, 400, DRAW_COMPOSITION), 50, 150, kWhite);
}

TEST(PageDrawing, BrokenLabelOnTheEditScreen) {
  for (int broken : {0, 1}) {
    Page t;
    CImageObj* photo = t.AddPhoto({0, 0, 1000, 500}, t.Picture("red.png", kRed));
    t.Show();
    // As the order's check marks a picture it finds not whole.
    photo->SetState(broken ? ac::PictureState::Cut : ac::PictureState::Whole);
    const QImage image = t.Render(1000, 500, DRAW_EDIT);
    EXPECT_PIXEL(image, 500, 205, broken ? kWhite : kRed) << broken;
    EXPECT_PIXEL(image, 20, 20, kRed);
  }
}

TEST(PageDrawing, BarcodeMarkOnTheFrontCover) {
  const QRgb mark = qRgb(255, 255, 255);
  CGuideTables tables;
  tables.m_HardCover[0].m_fGuideLine = {5.0f, 5.0f, 5.0f, 5.0f};  // mm: 59 pixels
  SetAppGuideTables(&tables);
  struct Case {
    const char* name;
    int coverType, flags, top;
    bool shown;
  } cases[] = {
      {"soft-cover kinds other than 1", 0, DRAW_EDIT, 793, true},
      {"hard cover: above the bleed", 2, DRAW_EDIT, 793 - 59, true},
      {"cover type 1", 1, DRAW_EDIT, 793, false},
      {"composition", 0, DRAW_COMPOSITION, 793, false},
  };
  for (const Case& c : cases) {
    Page t;
    t.page.m_PageType = PAGETYPE_FRONT_COVER;
    t.editor.m_BookSettings.nCoverType = c.coverType;
    t.page.SetBgColor(true, RGBRef(0, 0, 0));
    t.page.SetBgColor(false, RGBRef(0, 0, 0));
    const QImage image = t.Render(2000, 1000, c.flags);
    // 339 x 127 at (W/2 - 559, top).
    EXPECT_EQ(Near(image.pixel(441 + 20, c.top + 20), mark), c.shown) << c.name;
    EXPECT_EQ(Near(image.pixel(441 + 318, c.top + 106), mark), c.shown) << c.name;
    EXPECT_PIXEL(image, 441 - 5, c.top + 20, qRgb(0, 0, 0)) << c.name;
  }
  SetAppGuideTables(nullptr);
}

TEST(PageDrawing, SelectedPhotoShowsItsWholePictureFaintly) {
  struct Case {
    int selectMode;
    QRgb outsideFrame, insideFrame;
  } cases[] = {
      {0, qRgb(152, 152, 152), kRed},  // red as a light grey, 80 % over white, beyond the frame
      {4, kBlue, kBlue},               // being dragged: the editor draws it
  };
  for (const Case& c : cases) {
    Page t;
    t.page.SetBgColor(true, RGBRef(0, 0, 255));
    t.page.SetBgColor(false, RGBRef(0, 0, 255));
    CImageObj* photo = t.AddPhoto({100, 50, 200, 150}, t.Picture("red.png", kRed), RECT{50, 50, 250, 150});
    t.Show();
    const QImage image = t.Render(400, 200, DRAW_EDIT, 1.0f, nullptr, photo, c.selectMode);
    EXPECT_PIXEL(image, 70, 100, c.outsideFrame) << c.selectMode;
    EXPECT_PIXEL(image, 150, 100, c.insideFrame) << c.selectMode;
  }
}

TEST(PageDrawing, ProgressWindowStepsThroughTheLayers) {
  struct Recorder : IProgressWindow {
    std::vector<QString> calls;
    void Step(int mode, int value) override { calls.push_back(QStringLiteral("step %1 %2").arg(mode).arg(value)); }
    void Notify(unsigned message) override { calls.push_back(QStringLiteral("message %1").arg(message)); }
  };
  Page t;
  t.AddPhoto({10, 10, 50, 50}, t.Picture("red.png", kRed));
  t.AddPhoto({60, 10, 90, 50}, t.Picture("red2.png", kRed));
  Recorder progress;
  t.Render(400, 200, DRAW_COMPOSITION | DRAW_PROGRESS, 1.0f, nullptr, nullptr, 0, &progress);
  const QString draw = QStringLiteral("message %1").arg(kWmUserDrawStep);
  EXPECT_EQ(progress.calls, (std::vector<QString>{QStringLiteral("step 0 0"), draw, draw, draw, draw}));
  progress.calls.clear();
  t.Render(400, 200, DRAW_COMPOSITION, 1.0f, nullptr, nullptr, 0, &progress);
  EXPECT_TRUE(progress.calls.empty());
}

// The page drawn through the program's own photo, mask and text code.
TEST(PageDrawing, ProgramCodeDrawsTextsTitlesAndMasks) {
  Page t;
  t.editor.m_BookSettings.nCoverType = 1;  // no barcode mark
  t.page.SetBgColor(true, RGBRef(255, 255, 255));
  t.page.SetBgColor(false, RGBRef(255, 255, 255));
  auto text = std::make_unique<CTextObj>();
  text->m_rtText = {20, 20, 380, 120};
  text->m_strRTF = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 MS UI Gothic;}}\\f0\\fs96 \\u12354?\\u12354?WW\\par}");
  t.page.AddObject(std::move(text));
  const QImage image = t.Render(400, 200, DRAW_COMPOSITION);
  int dark = 0;
  for (int y = 20; y < 120; ++y)
    for (int x = 20; x < 380; ++x) dark += qGray(image.pixel(x, y)) < 100;
  EXPECT_GT(dark, 100) << "the text layer drew nothing";

  // An empty spine title shows the red placeholder on the edit screen only.
  Page cover;
  cover.editor.m_BookSettings.nCoverType = 1;
  cover.page.m_PageType = PAGETYPE_FRONT_COVER;
  cover.page.m_nSpineWidthOrg = 60;
  cover.page.m_nSpineWidthEdit = 60;
  cover.page.SetBgColor(true, RGBRef(255, 255, 255));
  cover.page.SetBgColor(false, RGBRef(255, 255, 255));
  auto reddish = [](const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 170; x < 230; ++x) {
        const QRgb c = img.pixel(x, y);
        n += qRed(c) > 180 && qGreen(c) < 120 && qBlue(c) < 120;
      }
    return n;
  };
  EXPECT_GT(reddish(cover.Render(400, 600, DRAW_EDIT)), 20);
  EXPECT_EQ(reddish(cover.Render(400, 600, DRAW_COMPOSITION)), 0);

  // A photo with a mask: the mask's overlay covers part of the frame.
  ac::SetStencilpackPath(QStringLiteral(ALBUMCRAFT_BINARY_DIR "/keepsake/Stencilpack.rcc"));
  Page masked;
  masked.editor.m_BookSettings.nCoverType = 1;
  CImageObj* photo = masked.AddPhoto({50, 50, 250, 250}, masked.Picture("p.png", kBlue, 200, 200));
  photo->m_dwMaskIndex = 1;
  photo->m_strMaskType = QStringLiteral("PNG");
  photo->m_rtMask = {0, 0, 200, 200};
  const QImage plain = masked.Render(300, 300, DRAW_COMPOSITION);
  photo->m_dwMaskIndex = 0;
  const QImage unmasked = masked.Render(300, 300, DRAW_COMPOSITION);
  EXPECT_GT(ac::test::DiffRatio(plain, unmasked, 30), 0.01) << "the mask changed nothing";
}

// Off the GUI thread the photos are loaded on the worker pool while the page
// is painted: the page comes out as drawn one photo after another, and a photo
// that fails still fails the page without keeping anything waiting.
TEST(PageDrawing, PhotosLoadedOnTheWorkerPoolDrawAlike) {
  ac::SetStencilpackPath(QStringLiteral(ALBUMCRAFT_BINARY_DIR "/keepsake/Stencilpack.rcc"));
  Page t;
  t.editor.m_BookSettings.nCoverType = 1;
  t.page.SetBgColor(true, RGBRef(250, 250, 250));
  t.page.SetBgColor(false, RGBRef(250, 250, 250));
  for (int i = 0; i < 6; ++i) {
    QImage picture(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x) picture.setPixel(x, y, qRgb((x + 40 * i) & 255, (y * 2) & 255, (x ^ y) & 255));
    const QString path = t.dir.File(QStringLiteral("p%1.jpg").arg(i));
    ASSERT_TRUE(picture.save(path, "JPG", 90));
    const int x = 20 + (i % 3) * 130, y = 20 + (i / 3) * 100;
    CImageObj* photo = t.AddPhoto({x, y, x + 120, y + 80}, path, {x - 10, y, x + 130, y + 80});
    photo->m_nEffect = i % 3;
    photo->m_nColorTemp = i == 4 ? 30 : 0;
    if (i == 1) {
      photo->m_dwMaskIndex = 1;
      photo->m_strMaskType = QStringLiteral("PNG");
      photo->m_rtMask = {0, 0, 120, 80};
    }
  }
  const auto onWorker = [&](int* result) {
    QImage image;
    std::thread worker([&] { image = t.Render(420, 220, DRAW_COMPOSITION, 1.0f, result); });
    worker.join();
    return image;
  };
  int inOrder = 0, pooled = 0;
  const QImage expected = t.Render(420, 220, DRAW_COMPOSITION, 1.0f, &inOrder);  // GUI thread: one after another
  const QImage image = onWorker(&pooled);
  EXPECT_EQ(inOrder, 1);
  EXPECT_EQ(pooled, 1);
  EXPECT_EQ(image, expected);
  {
    // Loaded ahead while the page waits (here: a little), then drawn from
    // what was loaded; and loaded ahead, then dropped without a drawing.
    int ahead = 0;
    QImage drawn;
    std::thread worker([&] {
      ac::PagePictures pictures(t.page);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      drawn = t.Render(420, 220, DRAW_COMPOSITION, 1.0f, &ahead, nullptr, 0, nullptr, &pictures);
      ac::PagePictures dropped(t.page);
    });
    worker.join();
    EXPECT_EQ(ahead, 1);
    EXPECT_EQ(drawn, expected);
  }

  t.page.m_ImageObjList[2]->m_strPath = t.dir.File(QStringLiteral("missing.jpg"));
  ac::ScriptedPrompter prompter;
  ac::SetPrompter(&prompter);
  onWorker(&pooled);
  ac::SetPrompter(nullptr);
  EXPECT_EQ(pooled, 0);
}

// A page's background pictures load ahead with its photos: a front cover's
// halves, a stretched photo and a tiled picture, meet beside its spine as
// when they are loaded where they are drawn.
TEST(PageDrawing, BackgroundsLoadedAheadDrawAlike) {
  Page t;
  t.page.m_PageType = PAGETYPE_FRONT_COVER;
  t.page.m_nSpineWidthEdit = 40;
  t.page.m_nSpineWidthOrg = 20;
  QImage stretched(40, 20, QImage::Format_RGB32);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) stretched.setPixel(x, y, qRgb(x * 6, 200 - y * 5, 90));
  const QString jpeg = t.dir.File(QStringLiteral("bg.jpg"));
  ASSERT_TRUE(stretched.save(jpeg, "JPG", 95));
  QImage tile(12, 12, QImage::Format_RGB32);
  tile.fill(qRgb(0, 160, 0));
  for (int y = 0; y < 12; ++y) tile.setPixel(0, y, qRgb(0, 0, 0));
  t.page.SetBgImage(jpeg, DRAWTYPE_STRETCH, 440, 200, RECT{0, 0, 200, 200}, true);
  t.page.SetBgImage(t.Picture("tile.png", tile), 1, 440, 200, RECT{200, 0, 440, 200}, false);
  t.AddPhoto({60, 40, 160, 120}, t.Picture("p.jpg", kBlue, 100, 80));
  const QImage expected = t.Render(440, 200, DRAW_COMPOSITION);  // GUI thread: loaded where drawn
  QImage drawn;
  int result = 0;
  std::thread worker([&] {
    ac::PagePictures pictures(t.page);
    pictures.WaitLoaded();
    drawn = t.Render(440, 200, DRAW_COMPOSITION, 1.0f, &result, nullptr, 0, nullptr, &pictures);
  });
  worker.join();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(drawn, expected);
}

// The workers load a page's photos only when no other work wants them; a
// page drawn while every worker is held elsewhere loads its photos on its
// own thread and comes out the same, with or without loading ahead.
TEST(PageDrawing, APageDrawsWhileEveryWorkerIsBusy) {
  Page t;
  t.page.SetBgColor(true, RGBRef(250, 250, 250));
  t.page.SetBgColor(false, RGBRef(250, 250, 250));
  for (int i = 0; i < 4; ++i) {
    const QString path =
        t.Picture(QStringLiteral("busy%1.jpg").arg(i), QColor::fromHsv(i * 70, 180, 220).rgb(), 160, 120);
    const int x = 20 + (i % 2) * 200, y = 20 + (i / 2) * 100;
    t.AddPhoto({x, y, x + 160, y + 80}, path, {x, y - 20, x + 160, y + 100});
  }
  const QImage expected = t.Render(420, 220, DRAW_COMPOSITION);  // GUI thread: loaded where drawn
  std::mutex mutex;
  std::condition_variable changed;
  bool drawn = false;
  std::atomic<int> held{0};
  std::thread busy([&] {
    // One index for every thread that works on a call: all of them wait.
    ac::ParallelFor(int(ac::WorkerCount()), [&](int) {
      ++held;
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return drawn; });
    });
  });
  while (held.load() < int(ac::WorkerCount())) std::this_thread::yield();
  QImage plain, ahead;
  int plainResult = 0, aheadResult = 0;
  std::thread page([&] {
    plain = t.Render(420, 220, DRAW_COMPOSITION, 1.0f, &plainResult);
    ac::PagePictures pictures(t.page);
    ahead = t.Render(420, 220, DRAW_COMPOSITION, 1.0f, &aheadResult, nullptr, 0, nullptr, &pictures);
  });
  page.join();
  {
    std::lock_guard lock(mutex);
    drawn = true;
  }
  changed.notify_all();
  busy.join();
  EXPECT_EQ(plainResult, 1);
  EXPECT_EQ(aheadResult, 1);
  EXPECT_EQ(plain, expected);
  EXPECT_EQ(ahead, expected);
}

// Pictures loaded ahead share one memory budget across every page drawn at
// once. Photos whose picture rectangles each take a good part of it, on two
// pages drawn side by side while a third page loads ahead and waits, never
// keep one another waiting for good, and every page draws as alone.
TEST(PageDrawing, PagesLoadingAheadTogetherEachGetTheirPhotos) {
  Page t;
  t.page.SetBgColor(true, RGBRef(250, 250, 250));
  t.page.SetBgColor(false, RGBRef(250, 250, 250));
  for (int i = 0; i < 6; ++i) {
    const QString path =
        t.Picture(QStringLiteral("big%1.jpg").arg(i), QColor::fromHsv(i * 50, 200, 200).rgb(), 120, 90);
    const int x = 20 + (i % 3) * 130, y = 20 + (i / 3) * 100;
    // a picture rectangle of 2400 x 1800 page pixels, centred on its frame
    t.AddPhoto({x, y, x + 120, y + 80}, path, {x - 1140, y - 860, x + 1260, y + 940});
  }
  const QImage expected = t.Render(420, 220, DRAW_COMPOSITION);  // GUI thread: no loading ahead
  std::vector<QImage> drawn(3);
  std::vector<int> results(3, 0);
  {
    std::vector<std::thread> pages;
    for (int k = 0; k < 2; ++k)
      pages.emplace_back([&, k] { drawn[size_t(k)] = t.Render(420, 220, DRAW_COMPOSITION, 1.0f, &results[size_t(k)]); });
    pages.emplace_back([&] {
      ac::PagePictures ahead(t.page);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      drawn[2] = t.Render(420, 220, DRAW_COMPOSITION, 1.0f, &results[2], nullptr, 0, nullptr, &ahead);
    });
    for (std::thread& page : pages) page.join();
  }
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(results[size_t(k)], 1);
    EXPECT_EQ(drawn[size_t(k)], expected);
  }
}

// A page about to take its print-size canvas waits for its photos loaded
// ahead: once WaitLoaded returns, the drawing needs none of the files. A
// page whose photos together need more than the memory the pages loading
// ahead share stops waiting when the next one has no room (its own photos
// hold it until they are drawn), and draws all of them all the same.
TEST(PageDrawing, APageWaitsForItsPhotosLoadedAheadWithinTheirMemory) {
  for (const bool beyondTheBudget : {false, true}) {
    SCOPED_TRACE(beyondTheBudget);
    Page t;
    t.page.SetBgColor(true, RGBRef(250, 250, 250));
    t.page.SetBgColor(false, RGBRef(250, 250, 250));
    QStringList files;
    for (int i = 0; i < 6; ++i) {
      files << t.Picture(QStringLiteral("wait%1.jpg").arg(i), QColor::fromHsv(i * 50, 200, 200).rgb(), 120, 90);
      const int x = 20 + (i % 3) * 130, y = 20 + (i / 3) * 100;
      // beyond: picture rectangles of 4800 x 3600 page pixels, about 86 MB each to load ahead
      const RECT picture = beyondTheBudget ? RECT{x - 2340, y - 1760, x + 2460, y + 1840} : RECT{x, y - 10, x + 120, y + 80};
      t.AddPhoto({x, y, x + 120, y + 80}, files.back(), picture);
    }
    const QImage expected = t.Render(420, 220, DRAW_COMPOSITION);  // GUI thread: loaded where drawn
    QImage drawn;
    int result = 0;
    auto page = std::async(std::launch::async, [&] {
      ac::PagePictures pictures(t.page);
      pictures.WaitLoaded();
      if (!beyondTheBudget) {
        for (const QString& f : files) QFile::remove(f);
      }
      drawn = t.Render(420, 220, DRAW_COMPOSITION, 1.0f, &result, nullptr, 0, nullptr, &pictures);
    });
    ASSERT_EQ(page.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    page.get();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(drawn, expected);
  }
}

// The picture the output draws is made apart from the object: a photo is
// decoded only as large as its picture rectangle, adjusted and masked into a
// value of its own, and the object keeps nothing of it (no load, no mask size).
TEST(PageDrawing, LoadDrawBitmapDecodesAtTheNeededSizeAndLeavesTheObject) {
  ac::SetStencilpackPath(QStringLiteral(ALBUMCRAFT_BINARY_DIR "/keepsake/Stencilpack.rcc"));
  Page t;
  QImage file(800, 400, QImage::Format_RGB32);
  file.fill(kRed);
  for (int y = 0; y < 400; ++y)
    for (int x = 400; x < 800; ++x) file.setPixel(x, y, kBlue);
  const QString path = t.dir.File(QStringLiteral("big.jpg"));
  ASSERT_TRUE(file.save(path, "JPG", 95));
  CImageObj* photo = t.AddPhoto({0, 0, 200, 100}, path);
  photo->m_nEffect = 1;
  photo->m_dwMaskIndex = 1;
  photo->m_strMaskType = QStringLiteral("PNG");
  photo->m_rtMask = {0, 0, 200, 100};
  const DrawBitmap made = LoadDrawBitmap(*photo);
  ASSERT_TRUE(made.bitmap);
  EXPECT_EQ(made.bitmap->size(), QSize(200, 100));  // the codec's quarter scale, not the file's 800 x 400
  EXPECT_TRUE(made.pic == photo->m_rtImage);
  EXPECT_FALSE(photo->m_pbmLoad);
  EXPECT_FALSE(photo->m_pbmAdjust);
  EXPECT_EQ(photo->m_nMaskWidth, 0);
  EXPECT_EQ(photo->m_nMaskHeight, 0);
}

// Background pictures of hostile kinds -- a 1-bit PNG of 16000 x 16000 in a
// few kilobytes, a GIF of 8000 x 8000 -- drawn stretched and tiled on a page
// for the order: each is read at the size it is drawn, within a decode budget
// far below its full size, and the page shows it. A background that cannot
// be read is told once, in words naming it, however often its page is drawn.
TEST(PageDrawing, HostileBackgroundPicturesAreReadAtTheSizeTheyAreDrawn) {
  struct BudgetGuard {
    ~BudgetGuard() { ac::SetDecodeBudgetForTesting(0); }
  } guard;
  ac::SetDecodeBudgetForTesting(64 << 20);
  const QRgb green = qRgb(30, 160, 60);
  const QRgb topLeft = ac::test::QuarterColours()[0].rgb(), bottomRight = ac::test::QuarterColours()[3].rgb();
  struct Case {
    const char* name;
    QByteArray bytes;
    int side;
    int drawType;
    QRgb at50, at150;
  } cases[] = {
      {"png.png", ac::test::FlatPng(16000, 16000, QColor(green)), 16000, DRAWTYPE_STRETCH, green, green},
      {"tile.png", ac::test::FlatPng(16000, 16000, QColor(green)), 16000, 0, green, green},
      {"gif.gif", ac::test::QuarterGif(8000, 8000), 8000, DRAWTYPE_STRETCH, topLeft, bottomRight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page t;
    const QString path = t.dir.File(QString::fromLatin1(c.name));
    ASSERT_TRUE(ac::test::WriteFile(path, c.bytes));
    // As an album opened from its file holds it.
    CImageObj& bg = t.page.m_LeftBg;
    bg.m_strPath = path;
    bg.m_dwImageType = IMAGETYPE_BG_LEFT;
    bg.m_dwDrawType = c.drawType;
    bg.m_nImageWidth = bg.m_nImageHeight = std::uint32_t(c.side);
    bg.m_guidRawFormat = c.side == 8000 ? ImageFormat::GIF : ImageFormat::PNG;
    bg.m_rtImage = t.page.BgPictureRect(true, DRAW_EDIT, 400, 200);
    ac::ScriptedPrompter prompter;
    ac::SetPrompter(&prompter);
    int result = 0;
    const QImage image = t.Render(400, 200, DRAW_COMPOSITION, 1.0f, &result);
    ac::SetPrompter(nullptr);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(prompter.Messages().empty());
    EXPECT_PIXEL(image, 50, 50, c.at50);
    EXPECT_PIXEL(image, 150, 150, c.at150);
    EXPECT_EQ(ac::DecodeBytesHeld(), 0);
  }

  Page t;
  const QString bad = t.dir.File(QStringLiteral("bad.png"));
  ASSERT_TRUE(ac::test::WriteFile(bad, QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(200, 'x')));
  t.page.m_RightBg.m_strPath = bad;
  t.page.m_RightBg.m_dwImageType = IMAGETYPE_BG_RIGHT;
  t.page.m_RightBg.m_dwDrawType = DRAWTYPE_STRETCH;
  t.page.m_RightBg.m_nImageWidth = t.page.m_RightBg.m_nImageHeight = 200;
  t.page.m_RightBg.m_rtImage = t.page.BgPictureRect(false, DRAW_EDIT, 400, 200);
  ac::ScriptedPrompter prompter;
  ac::SetPrompter(&prompter);
  for (int round = 0; round < 2; ++round) t.Render(400, 200, DRAW_COMPOSITION);
  ac::SetPrompter(nullptr);
  ASSERT_EQ(prompter.Messages().size(), 1u);
  EXPECT_EQ(prompter.Messages()[0].text, LoadFormatString(64111, QStringLiteral("bad.png")));
}

// A picture whose every pixel is opaque by its file (a JPEG, a PNG without
// alpha) and which no adjustment or crop past its edges changed is drawn as
// plain RGB; the page comes out the same as with the picture blended.
TEST(PageDrawing, OpaquePicturesAreKnownAndDrawTheSame) {
  Page t;
  QImage file(160, 120, QImage::Format_RGB32);
  file.fill(qRgb(30, 140, 200));
  const QString jpeg = t.dir.File(QStringLiteral("photo.jpg"));
  ASSERT_TRUE(file.save(jpeg, "JPG", 95));
  QImage withAlpha(160, 120, QImage::Format_ARGB32);
  withAlpha.fill(qRgba(200, 40, 40, 128));
  const QString alphaPng = t.dir.File(QStringLiteral("alpha.png"));
  ASSERT_TRUE(withAlpha.save(alphaPng));
  const QString plainPng = t.dir.File(QStringLiteral("plain.png"));
  ASSERT_TRUE(file.save(plainPng));
  struct Case {
    const char* name;
    QString path;
    std::function<void(CImageObj*)> change;
    bool opaque;
  };
  const std::vector<Case> cases = {
      {"jpeg", jpeg, [](CImageObj*) {}, true},
      {"png without alpha", plainPng, [](CImageObj*) {}, true},
      {"png with alpha", alphaPng, [](CImageObj*) {}, false},
      {"transparency", jpeg, [](CImageObj* p) { p->m_nTransparancy = 50; }, false},
      // held to the picture: no part beyond it is left transparent
      {"crop past the edge", jpeg, [](CImageObj* p) { p->m_rtCrop = {100, 80, 120, 90}; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page page;
    page.page.SetBgColor(true, RGBRef(250, 250, 250));
    page.page.SetBgColor(false, RGBRef(250, 250, 250));
    // drawn scaled into a frame smaller than the picture, on a page of its own
    CImageObj* photo = page.AddPhoto({30, 20, 130, 95}, c.path, {20, 10, 140, 100});
    c.change(photo);
    const DrawBitmap made = LoadDrawBitmap(*photo);
    ASSERT_TRUE(made.bitmap);
    EXPECT_EQ(made.opaque, c.opaque);
    int result = 0;
    const QImage drawn = page.Render(200, 120, DRAW_COMPOSITION, 1.0f, &result);
    EXPECT_EQ(result, 1);
    // the same page with the picture blended as a picture with alpha
    QImage blended(200, 120, QImage::Format_RGB32);
    blended.fill(qRgb(250, 250, 250));
    {
      QPainter p(&blended);
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.setClipRect(QRect(30, 20, 100, 75));
      p.drawImage(QRectF(20, 10, 120, 90), *made.bitmap);
    }
    EXPECT_EQ(drawn.pixel(80, 57), blended.pixel(80, 57));
    EXPECT_EQ(drawn.pixel(31, 21), blended.pixel(31, 21));
  }
}

// Clip art metafiles are played by the metafile renderer, turned and
// mirrored by their rotate type as a picture file's clip art is (and as
// their size is turned).
TEST(PageDrawing, ProgramCodePlaysClipArtMetafiles) {
  Page t;
  t.editor.m_BookSettings.nCoverType = 1;
  t.page.SetBgColor(true, RGBRef(255, 255, 255));
  t.page.SetBgColor(false, RGBRef(255, 255, 255));
  // red on the left half of the picture, nothing on the right
  const QByteArray emf = ac::test::EmfBuilder(100, 100).solidBrush(1, 255, 0, 0).nullPen().rect(0, 0, 50, 100).done();
  const QString path = t.dir.File("clip.emf");
  ASSERT_TRUE(ac::test::WriteFile(path, emf));
  auto clip = std::make_unique<CImageObj>();
  clip->m_dwImageType = IMAGETYPE_CLIPART;
  clip->m_strPath = path;
  clip->m_guidRawFormat = ImageFormat::EMF;
  clip->m_rtLayout = clip->m_rtImage = {100, 50, 300, 150};
  CImageObj* c = static_cast<CImageObj*>(t.page.AddObject(std::move(clip)));
  int result = 0;
  QImage image = t.Render(400, 200, DRAW_COMPOSITION, 1.0f, &result);
  EXPECT_EQ(result, 1);
  EXPECT_PIXEL(image, 130, 100, kRed);
  EXPECT_PIXEL(image, 270, 100, kWhite);
  c->m_nRotateType = 4;  // flipped left to right
  image = t.Render(400, 200, DRAW_COMPOSITION, 1.0f, &result);
  EXPECT_PIXEL(image, 130, 100, kWhite);
  EXPECT_PIXEL(image, 270, 100, kRed);
  c->m_nRotateType = 1;  // a quarter turn clockwise: the left half on top
  image = t.Render(400, 200, DRAW_COMPOSITION, 1.0f, &result);
  EXPECT_PIXEL(image, 150, 75, kRed);
  EXPECT_PIXEL(image, 250, 75, kRed);
  EXPECT_PIXEL(image, 150, 125, kWhite);
  // a broken metafile fails the output
  ASSERT_TRUE(ac::test::WriteFile(path, emf.left(120)));
  t.Render(400, 200, DRAW_COMPOSITION, 1.0f, &result);
  EXPECT_EQ(result, 0);
}

// The bleed band the edit screen keeps and copies is the hatching to the
// pixel: wherever the page stands, at every zoom, on a spread and a hard
// cover, over a painter that smooths, copied again from what was kept, and
// hatched again for another size; a scaled painter is hatched directly.
TEST(PageDrawing, KeptBleedBandIsTheHatching) {
  // A hard cover's band of four different widths (mm).
  CGuideTables tables;
  tables.m_HardCover[0].m_fGuideLine = {21.f, 15.f, 18.f, 24.f};
  SetAppGuideTables(&tables);
  struct Case {
    QRect page;
    float zoom;
    int pageKind;
    bool smooth;
    qreal painterScale;
  };
  const Case cases[] = {
      {QRect(60, 41, 1080, 360), 0.3f, PAGETYPE_SPREAD, false, 1},
      {QRect(-37, 13, 1450, 620), 0.37f, PAGETYPE_FRONT_COVER, true, 1},
      {QRect(5, 3, 500, 170), 0.14f, PAGETYPE_SPREAD, false, 1},
      {QRect(200, 120, 1200, 400), 1.0f, PAGETYPE_SPREAD, false, 1},
      {QRect(20, 10, 600, 200), 0.3f, PAGETYPE_SPREAD, false, 1.5},
  };
  // A ground of many colours: a pixel copied wrongly, or a transparent one
  // copied over it, shows.
  QImage ground(1300, 800, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < ground.height(); ++y)
    for (int x = 0; x < ground.width(); ++x) ground.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x + y) % 256));
  for (const Case& c : cases) {
    ac::HatchBandsPicture kept;
    for (const QPoint shift : {QPoint(0, 0), QPoint(0, 0), QPoint(9, -4)}) {
      const QRect page = c.page.translated(shift);
      QImage hatched = ground, copied = ground;
      for (QImage* picture : {&hatched, &copied}) {
        QPainter p(picture);
        p.setRenderHint(QPainter::Antialiasing, c.smooth);
        p.scale(c.painterScale, c.painterScale);
        if (picture == &hatched) ac::DrawHatchBands(p, c.pageKind, 0, kCoverTypeHard, c.zoom, page);
        else kept.Draw(p, c.pageKind, 0, kCoverTypeHard, c.zoom, page);
      }
      EXPECT_NE(hatched, ground) << c.zoom;
      EXPECT_EQ(copied, hatched) << "page " << page.x() << "," << page.y() << " at " << c.zoom;
    }
    // The band of another page size is hatched anew.
    QImage hatched = ground, copied = ground;
    const QRect other = c.page.adjusted(0, 0, -40, -20);
    {
      QPainter p(&hatched);
      ac::DrawHatchBands(p, c.pageKind, 0, kCoverTypeHard, c.zoom, other);
    }
    {
      QPainter p(&copied);
      kept.Draw(p, c.pageKind, 0, kCoverTypeHard, c.zoom, other);
    }
    EXPECT_EQ(copied, hatched) << "smaller page at " << c.zoom;
  }
  SetAppGuideTables(nullptr);
}
