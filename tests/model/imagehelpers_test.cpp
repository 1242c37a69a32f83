// Picture helpers of the page model: saving, thumbnails, resource drawing,
// the mask pack and the page-turn preview.
#include "model/graphics/BitmapResource.h"
#include "model/graphics/Geometry.h"
#include "model/graphics/ImageHelpers.h"
#include "model/graphics/PreviewAnimation.h"
#include "model/graphics/ThumbList.h"
#include "services/image/Picture.h"
#include "services/catalog/Catalog.h"
#include "services/catalog/MaskList.h"
#include "services/xml/XML.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>

#include <algorithm>
#include <string>
#include <vector>

using namespace ac::test;


namespace {

class MaskPack : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ac::SetStencilpackPath(QStringLiteral(ALBUMCRAFT_BINARY_DIR "/keepsake/Stencilpack.rcc"));
    ASSERT_TRUE(ac::RegisterStencilpack());
  }
};

QImage filled(int w, int h, QColor c) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(c);
  return img;
}

}  // namespace

TEST(ImageHelpers, GetMaskDrawRect) {
  struct Case {
    RECT frame, window;
    int w, h, type;
    QRect expected;
  };
  const Case cases[] = {
      {{100, 100, 300, 200}, {50, 25, 150, 75}, 200, 100, 0, QRect(0, 50, 400, 200)},
      {{0, 0, 100, 100}, {0, 0, 400, 400}, 400, 400, 0, QRect(0, 0, 100, 100)},
      // Turned a quarter: the 200 x 100 mask stands 100 x 200; its window {0,0,200,100} becomes {0,0,100,200}.
      {{10, 20, 60, 120}, {0, 0, 200, 100}, 200, 100, 1, QRect(10, 20, 50, 100)},
      {{0, 0, 100, 100}, {0, 0, 0, 0}, 400, 400, 0, QRect(0, 0, 0, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(GetMaskDrawRect(c.frame, c.window, c.w, c.h, c.type), c.expected);
  EXPECT_EQ(RotateFlipRect(100, 200, 1, {10, 20, 30, 60}), (RECT{140, 10, 180, 30}));
}

TEST(ImageHelpers, RotateFlipImageMatchesRotateFlipRect) {
  // A marked block must land where RotateFlipRect says, for every type.
  const int w = 12, h = 8;
  const RECT block{2, 1, 5, 3};
  QImage img = filled(w, h, Qt::black);
  {
    QPainter p(&img);
    p.fillRect(QRect(block.left, block.top, block.Width(), block.Height()), Qt::white);
  }
  for (int type = 0; type < 8; ++type) {
    SCOPED_TRACE(type);
    const QImage out = RotateFlipImage(img, type);
    const RECT r = RotateFlipRect(w, h, type, block);
    ASSERT_EQ(out.size(), type % 2 ? QSize(h, w) : QSize(w, h));
    int white = 0;
    for (int y = 0; y < out.height(); ++y) {
      for (int x = 0; x < out.width(); ++x) {
        const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        const bool isWhite = qRed(out.pixel(x, y)) > 128;
        EXPECT_EQ(isWhite, inside) << x << "," << y;
        white += isWhite;
      }
    }
    EXPECT_EQ(white, block.Width() * block.Height());
  }
}

TEST(ImageHelpers, SaveImageFormats) {
  TempFolder tmp;
  QImage img(40, 30, QImage::Format_RGB32);
  img.fill(QColor(200, 100, 50));
  img.setDotsPerMeterX(11811);  // 300 dpi
  img.setDotsPerMeterY(11811);
  struct Case {
    QUuid format;
    QUuid written;
  };
  const Case cases[] = {
      {ImageFormat::JPEG, ImageFormat::JPEG},
      {ImageFormat::PNG, ImageFormat::PNG},
      {ImageFormat::BMP, ImageFormat::BMP},
      {ImageFormat::GIF, ImageFormat::JPEG},  // no GIF writer: JPEG
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ac::ImageRawFormatText(c.format).toStdString());
    const QString path = tmp.File(QStringLiteral("out.img"));
    ASSERT_EQ(SaveImage(path, c.format, &img), ac::kStatusOk);
    const QByteArray bytes = ReadFile(path);
    EXPECT_EQ(ac::DetectImageRawFormat(bytes), c.written);
    const QImage back = QImage::fromData(bytes);
    EXPECT_LE(MaxChannelDiff(back, img), 8);
    if (c.written != ImageFormat::BMP) { EXPECT_NEAR(back.dotsPerMeterX(), 11811, 20); }
  }
  EXPECT_EQ(SaveImage(tmp.File(QStringLiteral("x.jpg")), ImageFormat::JPEG, nullptr), 3);
  EXPECT_EQ(SaveImageToPNG(nullptr, tmp.File(QStringLiteral("x.png"))), 3);
  // A failed save leaves the old file as it was.
  const QString keep = tmp.File(QStringLiteral("keep.jpg"));
  ASSERT_TRUE(WriteFile(keep, "old"));
  EXPECT_NE(SaveImageToJPEG(&img, tmp.File(QStringLiteral("no/such/folder/x.jpg"))), ac::kStatusOk);
  const QImage empty;
  EXPECT_NE(SaveImageToJPEG(&empty, keep), ac::kStatusOk);
  EXPECT_EQ(ReadFile(keep), QByteArray("old"));
}

TEST(ImageHelpers, CreateThumbImage) {
  TempFolder tmp;
  struct Case {
    QSize source;
    QSize thumb;
  };
  const Case cases[] = {{{800, 600}, {100, 75}}, {{600, 800}, {75, 100}}, {{1000, 333}, {100, 33}}, {{50, 40}, {100, 80}}};
  for (const Case& c : cases) {
    const QString path = tmp.File(QStringLiteral("t.jpg"));
    ASSERT_TRUE(WriteFile(path, MakeJpeg({.width = c.source.width(), .height = c.source.height()})));
    EXPECT_EQ(CreateThumbImage(path), 1);
    const QImage thumb(path);
    EXPECT_EQ(thumb.size(), c.thumb);
    EXPECT_EQ(ac::DetectImageRawFormat(ReadFile(path)), ImageFormat::JPEG);
  }
  EXPECT_EQ(CreateThumbImage(tmp.File(QStringLiteral("missing.jpg"))), 0);
  const QString bad = tmp.File(QStringLiteral("bad.jpg"));
  ASSERT_TRUE(WriteFile(bad, "junk"));
  EXPECT_EQ(CreateThumbImage(bad), 0);
  EXPECT_EQ(ReadFile(bad), QByteArray("junk"));
}

// A list of pictures shrunk on the worker pool: each as CreateThumbImage does it alone.
TEST(ImageHelpers, CreateThumbImagesOfAList) {
  TempFolder tmp;
  QStringList files;
  for (int i = 0; i < 9; ++i) {
    files << tmp.File(QStringLiteral("t%1.jpg").arg(i));
    ASSERT_TRUE(WriteFile(files.back(), MakeJpeg({.width = 400 + 40 * i, .height = 300})));
  }
  files << tmp.File(QStringLiteral("missing.jpg"));
  std::vector<bool> verdicts;
  EXPECT_FALSE(ac::CreateThumbImages(files, &verdicts));
  ASSERT_EQ(verdicts.size(), size_t(files.size()));
  for (int i = 0; i < 9; ++i) {
    EXPECT_TRUE(verdicts[size_t(i)]) << i;
    EXPECT_EQ(QImage(files[i]).size(), ThumbnailSize(QSize(400 + 40 * i, 300))) << i;
  }
  EXPECT_FALSE(verdicts.back());
}

TEST(ImageHelpers, SmallDrawingHelpers) {
  QImage img = filled(40, 40, Qt::white);
  {
    QPainter p(&img);
    FillColorRect(&p, 0, 0, 10, 10, 0x00FF0000);  // COLORREF: blue
    DrawCloseMark(&p, 0, 0, 40, 40);
    EXPECT_TRUE(DrawBitmapRes(&p, 999999, 0, 0, 0, 0, false).isEmpty());     // no such resource
    EXPECT_TRUE(DrawStreamRes(&p, QStringLiteral("PNG"), QStringLiteral("IDR_PNG_NONE"), 0, 0, 5, 5, 4).isEmpty());
  }
  EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::blue));
  EXPECT_EQ(img.pixelColor(18, 5), QColor(255, 0, 0));  // the close mark's top-left corner
  EXPECT_EQ(img.pixelColor(30, 30), QColor(Qt::white));
  EXPECT_TRUE(DrawBitmapRes(nullptr, 411, 0, 0, 0, 0, true).isEmpty());

  // Listed pictures: width and height 0 take the picture's own size.
  QImage canvas = filled(400, 200, Qt::white);
  {
    QPainter p(&canvas);
    EXPECT_EQ(DrawBitmapRes(&p, 411, 3, 4, 0, 0, false), QRect(3, 4, 17, 17));
    EXPECT_EQ(DrawBitmapRes(&p, 411, 3, 4, 30, 0, true), QRect(3, 4, 30, 17));
    EXPECT_EQ(DrawStreamRes(&p, QStringLiteral("PNG"), QStringLiteral("IDR_PNG_IMAGE_LAYOUT"), 0, 30, 0, 0, 4),
              QRect(0, 30, 320, 150));
    EXPECT_EQ(DrawStreamRes(&p, QStringLiteral("PNG"), QStringLiteral("IDR_PNG_IMAGE_LAYOUT"), 0, 0, 400, 200, 3),
              QRect(0, 0, 400, 200));
  }
  // The flipped tiling mirrors the picture at x = 320: columns 319 and 320 match.
  for (int y = 0; y < 150; y += 7) EXPECT_EQ(canvas.pixel(319, y), canvas.pixel(320, y)) << y;
  EXPECT_EQ(CreateDIB(5, 4, 32).size(), QSize(5, 4));
  EXPECT_TRUE(CreateDIB(5, 4, 7).isNull());
}

TEST_F(MaskPack, ListMatchesPack) {
  // Every mask of the service's list exists as overlay and cut mask, and its
  // window is the whole picture.
  CXML xml(FixturePath(QStringLiteral("service/photobook/xml/Stencilpack.xml")), 1);
  int count = 0;
  const std::vector<ST_XML_MASK_GROUP> groups = GetMaskData(xml, &count);
  ASSERT_EQ(count, 2);
  int masks = 0;
  for (const ST_XML_MASK_GROUP& group : groups) {
    for (const ST_XML_MASK& mask : group.masks) {
      EXPECT_EQ(QString::fromUtf16(mask.szType), QStringLiteral("PNG"));
      for (uint32_t n : {mask.nResourceID, mask.nResourceID + 1000}) {
        CGdiPlusBitmapResource res;
        ASSERT_TRUE(res.Load(n, QStringLiteral("PNG"), ResourceModule::Stencilpack)) << n;
        EXPECT_EQ(res.Image().size(), QSize(mask.rect.Width(), mask.rect.Height())) << n;
        EXPECT_EQ(mask.rect.left, 0);
        EXPECT_EQ(mask.rect.top, 0);
      }
      ++masks;
    }
  }
  EXPECT_EQ(masks, 11);
}

TEST_F(MaskPack, CreateAndDrawMask) {
  QSize natural;
  EXPECT_TRUE(CreateMaskImage(0, QStringLiteral("PNG"), 0, {0, 0, 100, 100}, {0, 0, 400, 400}, &natural).isNull());
  EXPECT_TRUE(CreateMaskImage(1, QStringLiteral("BMP"), 0, {0, 0, 100, 100}, {0, 0, 400, 400}, &natural).isNull());
  EXPECT_TRUE(CreateMaskImage(999, QStringLiteral("PNG"), 0, {0, 0, 100, 100}, {0, 0, 400, 400}, &natural).isNull());

  // Circle over a red photo in the frame {10, 10, 110, 110}.
  const RECT frame{10, 10, 110, 110}, window{0, 0, 400, 400};
  const QImage mask = CreateMaskImage(1, QStringLiteral("PNG"), 0, frame, window, &natural);
  ASSERT_FALSE(mask.isNull());
  EXPECT_EQ(natural, QSize(400, 400));
  EXPECT_EQ(mask.size(), QSize(100, 100));
  // Transparent outside the circle, where the cut mask takes the photo away.
  EXPECT_EQ(mask.pixelColor(1, 1).alpha(), 0);
  EXPECT_EQ(mask.pixelColor(98, 98).alpha(), 0);

  struct Case {
    float angle;
  };
  for (float angle : {0.0f, 45.0f}) {
    SCOPED_TRACE(angle);
    QImage page = filled(120, 120, Qt::red);
    {
      QPainter p(&page);
      EXPECT_EQ(DrawMaskImage(&p, &mask, 1, QStringLiteral("PNG"), 0, angle, 120, 120, frame, window, 400, 400), 1);
    }
    EXPECT_EQ(page.pixelColor(60, 60), QColor(Qt::red));     // inside the circle
    EXPECT_EQ(page.pixelColor(5, 5), QColor(Qt::red));       // outside the frame
    // The frame's corner, outside the circle: the overlay draws nothing there, turned or not.
    EXPECT_EQ(page.pixelColor(12, 12), QColor(Qt::red));
  }
  // Nothing to draw, or nothing to draw with.
  QImage page = filled(50, 50, Qt::red);
  QPainter p(&page);
  EXPECT_EQ(DrawMaskImage(&p, &mask, 0, QStringLiteral("PNG"), 0, 0, 50, 50, frame, window, 400, 400), 1);
  EXPECT_EQ(DrawMaskImage(&p, &mask, 1, QStringLiteral("BMP"), 0, 0, 50, 50, frame, window, 400, 400), 1);
  EXPECT_EQ(DrawMaskImage(&p, nullptr, 1, QStringLiteral("PNG"), 0, 0, 50, 50, frame, window, 400, 400), 0);
  EXPECT_EQ(DrawMaskImage(nullptr, &mask, 1, QStringLiteral("PNG"), 0, 0, 50, 50, frame, window, 400, 400), 0);
  p.end();
  EXPECT_EQ(page, filled(50, 50, Qt::red));
}

// The overlay is the mask picture and the cut mask, each rotate-flipped and
// scaled to the draw rectangle, multiplied: whatever road the drawing takes
// to it, it shows what these two show together, enlarged for the print and
// reduced for the edit screen, turned and mirrored.
TEST_F(MaskPack, OverlayIsThePictureKeptInsideTheCut) {
  struct Case {
    uint32_t index;
    int rotateType;
    RECT frame, window;
  } cases[] = {
      {3, 0, {0, 0, 1600, 1100}, {0, 0, 400, 275}},  // a print's frame
      {1, 0, {10, 10, 110, 110}, {0, 0, 400, 400}},  // the edit screen's
      {13, 1, {0, 0, 450, 600}, {0, 0, 300, 400}},   // turned a quarter
      {12, 5, {0, 0, 500, 500}, {0, 0, 400, 400}},   // turned and mirrored
      {14, 0, {0, 0, 300, 300}, {0, 0, 400, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mask " << c.index << ", rotate type " << c.rotateType);
    QSize natural;
    const QImage overlay = CreateMaskImage(c.index, QStringLiteral("PNG"), c.rotateType, c.frame, c.window, &natural)
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(overlay.isNull());
    CGdiPlusBitmapResource picture, cut;
    ASSERT_TRUE(picture.Load(c.index, QStringLiteral("PNG"), ResourceModule::Stencilpack));
    ASSERT_TRUE(cut.Load(c.index + 1000, QStringLiteral("PNG"), ResourceModule::Stencilpack));
    const QRect r = GetMaskDrawRect(c.frame, c.window, natural.width(), natural.height(), c.rotateType);
    ASSERT_EQ(overlay.size(), r.size());
    const auto scaled = [&](const QImage& img) {
      return RotateFlipImage(img, c.rotateType).scaled(r.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const QImage shape = scaled(picture.Image()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage grey = scaled(cut.Image()).convertToFormat(QImage::Format_RGB32);
    int worst = 0, off = 0, drawn = 0;
    for (int y = 0; y < r.height(); ++y) {
      for (int x = 0; x < r.width(); ++x) {
        const QRgb g = grey.pixel(x, y);
        const int level = (qRed(g) + qGreen(g) + qBlue(g)) / 3;
        const QRgb want = shape.pixel(x, y), got = overlay.pixel(x, y);
        int d = 0;
        for (int shift : {0, 8, 16, 24})
          d = std::max(d, std::abs(int((want >> shift) & 0xFF) * level / 255 - int((got >> shift) & 0xFF)));
        worst = std::max(worst, d);
        off += d > 4;
        drawn += qAlpha(got) > 0;
      }
    }
    // Rounding apart, a few pixels of the soft edge differ by a little.
    EXPECT_LE(worst, 24);
    EXPECT_LE(off, r.width() * r.height() / 200);
    EXPECT_GT(drawn, 0);  // the soft edge of the shape
    // Nothing is drawn in the frame's corners, outside every shape.
    EXPECT_EQ(qAlpha(overlay.pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(overlay.pixel(r.width() - 2, r.height() - 2)), 0);
  }
}

// A window small in its mask picture draws the picture many times its
// frame: the overlay is made no larger than twice the frame each way (or the
// mask picture, where that is more) and stretched over its draw rectangle,
// so that a window of a pixel draws as any other; a window of half its
// picture or more is made as it is drawn. What is drawn is what the
// overlay made at its full size would draw.
TEST_F(MaskPack, SmallWindowsDrawTheirOverlayStretched) {
  struct Case {
    const char* name;
    int mask;
    RECT frame, window;
    bool full;  // made as large as it is drawn
  } cases[] = {
      {"whole", 1, {100, 100, 700, 700}, {0, 0, 400, 400}, true},
      {"half", 1, {100, 100, 700, 700}, {100, 100, 300, 300}, true},
      {"the mask list's 37 %", 1, {100, 100, 700, 700}, {100, 100, 250, 250}, false},
      {"a tenth at the shape's edge", 1, {100, 100, 700, 700}, {180, 0, 220, 40}, false},
      {"a pixel", 1, {100, 100, 700, 700}, {200, 0, 201, 1}, false},
      // no larger than the mask picture: made as drawn
      {"a small frame, a tenth", 2, {10, 10, 40, 40}, {180, 130, 220, 160}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QSize natural;
    const QImage overlay = CreateMaskImage(std::uint32_t(c.mask), QStringLiteral("PNG"), 0, c.frame, c.window, &natural);
    ASSERT_FALSE(overlay.isNull());
    const QRect r = GetMaskDrawRect(c.frame, c.window, natural.width(), natural.height(), 0);
    const double frameArea = double(c.frame.right - c.frame.left) * (c.frame.bottom - c.frame.top);
    const double made = double(overlay.width()) * overlay.height();
    if (c.full) {
      EXPECT_EQ(overlay.size(), r.size());
    } else {
      EXPECT_LT(overlay.width(), r.width());
      EXPECT_LE(made, std::max(4 * frameArea, double(natural.width()) * natural.height()) * 1.01);
      // never fewer pixels over the frame than the window has of the picture
      const int across = c.window.right - c.window.left;
      EXPECT_GE(overlay.width() * across, (across - 1) * natural.width());
    }
    // The frame and a band about it, drawn with this overlay and with one
    // made at the full size the old way (the picture kept inside its cut).
    CGdiPlusBitmapResource picture, cut;
    ASSERT_TRUE(picture.Load(std::uint32_t(c.mask), QStringLiteral("PNG"), ResourceModule::Stencilpack));
    ASSERT_TRUE(cut.Load(std::uint32_t(c.mask + 1000), QStringLiteral("PNG"), ResourceModule::Stencilpack));
    const QRect band = QRect(c.frame.left, c.frame.top, c.frame.right - c.frame.left, c.frame.bottom - c.frame.top)
                           .adjusted(-8, -8, 8, 8);
    const int W = band.right() + 8, H = band.bottom() + 8;
    // the full overlay, as far as it covers the page
    QImage full(W, H, QImage::Format_ARGB32_Premultiplied);
    full.fill(Qt::transparent);
    {
      const QRect part = r.intersected(QRect(0, 0, W, H));
      const auto piece = [&](const QImage& img) {
        const double sx = double(img.width()) / r.width(), sy = double(img.height()) / r.height();
        const QRectF from((part.x() - r.x()) * sx, (part.y() - r.y()) * sy, part.width() * sx, part.height() * sy);
        return img.copy(from.toAlignedRect()).scaled(part.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      };
      const QImage shape = piece(picture.Image()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
      const QImage grey = piece(cut.Image()).convertToFormat(QImage::Format_RGB32);
      for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x) {
          const QRgb g = grey.pixel(x, y), want = shape.pixel(x, y);
          const int level = (qRed(g) + qGreen(g) + qBlue(g)) / 3;
          full.setPixel(part.x() + x, part.y() + y,
                        qRgba(qRed(want) * level / 255, qGreen(want) * level / 255, qBlue(want) * level / 255,
                              qAlpha(want) * level / 255));
        }
    }
    QImage page = filled(W, H, Qt::red), expected = filled(W, H, Qt::red);
    {
      QPainter p(&page);
      EXPECT_EQ(DrawMaskImage(&p, &overlay, std::uint32_t(c.mask), QStringLiteral("PNG"), 0, 0.0f, W, H, c.frame,
                              c.window, natural.width(), natural.height()),
                1);
      QPainter e(&expected);
      e.drawImage(0, 0, full);
    }
    int worst = 0, off = 0;
    for (int y = band.top(); y <= band.bottom(); ++y)
      for (int x = band.left(); x <= band.right(); ++x) {
        const QRgb a = page.pixel(x, y), b = expected.pixel(x, y);
        int d = 0;
        for (int shift : {0, 8, 16}) d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
        worst = std::max(worst, d);
        off += d > 16;
      }
    // the soft edge, interpolated from fewer pixels, differs by a little in places
    EXPECT_LE(off, band.width() * band.height() / 100) << "worst " << worst;
  }
}

TEST_F(MaskPack, BlendMaskImage) {
  const QImage photo = filled(200, 200, QColor(10, 200, 30));
  QImage out;
  QSize natural;
  // Index 0: the photo itself.
  ASSERT_EQ(BlendMaskImage(&photo, &out, 0, QStringLiteral("PNG"), &natural, 0, {0, 0, 200, 200}, {0, 0, 200, 200}, {}), 1);
  EXPECT_EQ(out, photo);
  EXPECT_EQ(BlendMaskImage(nullptr, &out, 1, QStringLiteral("PNG"), &natural, 0, {0, 0, 200, 200}, {0, 0, 200, 200}, {0, 0, 400, 400}), 0);

  // At the cut mask's own size every alpha equals the mask's grey level.
  const RECT whole{0, 0, 400, 400};
  ASSERT_EQ(BlendMaskImage(&photo, &out, 1, QStringLiteral("PNG"), &natural, 0, whole, whole, whole), 1);
  EXPECT_EQ(natural, QSize(400, 400));
  CGdiPlusBitmapResource cut;
  ASSERT_TRUE(cut.Load(1001u, QStringLiteral("PNG"), ResourceModule::Stencilpack));
  const QImage grey = cut.Image().convertToFormat(QImage::Format_ARGB32);
  int partial = 0, worst = 0;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 400; ++x) {
      const QRgb g = grey.pixel(x, y);
      const int level = (qRed(g) + qGreen(g) + qBlue(g)) / 3;
      worst = std::max(worst, std::abs(qAlpha(out.pixel(x, y)) - level));
      partial += level > 0 && level < 255;
    }
  }
  EXPECT_LE(worst, 1);
  EXPECT_GT(partial, 0);  // the soft edge gives intermediate levels
  EXPECT_EQ(qAlpha(out.pixel(200, 200)), 255);
  EXPECT_EQ(qAlpha(out.pixel(2, 2)), 0);

  // A placement smaller than the target: everything outside it is transparent.
  ASSERT_EQ(BlendMaskImage(&photo, &out, 3, QStringLiteral("PNG"), &natural, 0, {100, 100, 300, 300},
                           {150, 150, 250, 225}, {0, 0, 400, 300}),
            1);
  EXPECT_EQ(out.size(), QSize(200, 200));
  EXPECT_EQ(qAlpha(out.pixel(10, 10)), 0);
  EXPECT_EQ(qAlpha(out.pixel(100, 90)), 255);  // the placement's centre
  EXPECT_EQ(qAlpha(out.pixel(100, 160)), 0);
  EXPECT_EQ(QColor(out.pixel(100, 90)).green(), 200);
}

namespace {

// A picture of vertical bands of plain colour, each {from, to, colour}.
struct Band {
  int from, to;
  QColor colour;
};
QImage banded(int w, int h, std::initializer_list<Band> bands) {
  QImage img = filled(w, h, Qt::black);
  QPainter p(&img);
  for (const Band& b : bands) p.fillRect(b.from, 0, b.to - b.from, h, b.colour);
  return img;
}
// A colour under black of the given alpha.
QColor darkened(QColor c, int alpha) {
  auto ch = [alpha](int v) { return v * (255 - alpha) / 255; };
  return QColor(ch(c.red()), ch(c.green()), ch(c.blue()));
}
// The bands a frame should show, each away from its edges (the squeezed
// pages are scaled smoothly), within a small tolerance; empty when it does.
std::string BandsDiffer(const QImage& frame, const std::vector<Band>& bands) {
  std::string out;
  for (const Band& b : bands)
    for (int x = b.from + 2; x < b.to - 2; x += 3)
      for (int y : {2, frame.height() / 2, frame.height() - 3}) {
        const QColor c = frame.pixelColor(x, y);
        if (std::abs(c.red() - b.colour.red()) > 6 || std::abs(c.green() - b.colour.green()) > 6 ||
            std::abs(c.blue() - b.colour.blue()) > 6) {
          out += "(" + std::to_string(x) + "," + std::to_string(y) + ") is " + c.name().toStdString() + ", not " +
                 b.colour.name().toStdString() + "\n";
          return out;
        }
      }
  return out;
}
// The animation moved on to a step (every frame shown in time).
void StepTo(CPreviewAnimation& a, int step) {
  while (a.Step() < step && !a.Finished()) a.Advance(0);
}

}  // namespace

// A page of a real book turned, frame by frame: the shown unit's right page
// rises from the right edge and darkens as it nears the middle, uncovering
// the next unit's right page; past the middle its back, the next unit's left
// page, lands on the left and brightens. The closed front cover opens onto
// the first spread (nothing left of it before), and the back cover closes
// over the last spread and then lies on the left (nothing right of it).
TEST(PreviewAnimation, PageTurnsShowARealBook) {
  const QColor grey(128, 128, 128);
  // Two spreads (left page | right page) and a cover spread: back | spine 20 | front.
  const QImage first = banded(200, 100, {{0, 100, Qt::yellow}, {100, 200, Qt::cyan}});
  const QImage second = banded(200, 100, {{0, 100, Qt::magenta}, {100, 200, Qt::green}});
  const QImage cover = banded(220, 100, {{0, 100, Qt::red}, {100, 120, grey}, {120, 220, Qt::blue}});
  const QRect target(0, 0, 400, 300);
  // Step 10 puts the fold at 266, step 20 at 133; both darken by 85.
  struct Frame {
    int step;
    std::vector<Band> bands;
  };
  struct Turn {
    const char* what;
    const QImage* picture;
    const QImage* turnTo;
    int kind, spine;
    std::vector<Frame> frames;
  };
  const std::vector<Turn> turns = {
      {"a spread onto the next", &first, &second, 1, 0,
       {{0, {{0, 200, Qt::yellow}, {200, 400, Qt::cyan}}},
        {10, {{0, 200, Qt::yellow}, {200, 266, darkened(Qt::cyan, 85)}, {266, 400, Qt::green}}},
        {20, {{0, 133, Qt::yellow}, {133, 200, darkened(Qt::magenta, 85)}, {200, 400, Qt::green}}},
        {30, {{0, 200, Qt::magenta}, {200, 400, Qt::green}}}}},
      {"the front cover onto the first spread", &cover, &first, kPreviewKindCover, 20,
       {{0, {{0, 200, Qt::black}, {200, 400, Qt::blue}}},
        {10, {{0, 200, Qt::black}, {200, 266, darkened(Qt::blue, 85)}, {266, 400, Qt::cyan}}},
        {20, {{0, 133, Qt::black}, {133, 200, darkened(Qt::yellow, 85)}, {200, 400, Qt::cyan}}},
        {30, {{0, 200, Qt::yellow}, {200, 400, Qt::cyan}}}}},
      {"the last spread closed under the back cover", &second, &cover, kPreviewKindLastPage, 20,
       {{0, {{0, 200, Qt::magenta}, {200, 400, Qt::green}}},
        {10, {{0, 200, Qt::magenta}, {200, 266, darkened(Qt::green, 85)}, {266, 400, Qt::black}}},
        {20, {{0, 133, Qt::magenta}, {133, 200, darkened(Qt::red, 85)}, {200, 400, Qt::black}}},
        {30, {{0, 200, Qt::red}, {200, 400, Qt::black}}}}},
  };
  for (const Turn& t : turns) {
    SCOPED_TRACE(t.what);
    CPreviewAnimation turn(t.turnTo, t.picture, t.kind, t.spine, false, target);
    EXPECT_TRUE(turn.Animated());
    EXPECT_EQ(turn.OutRect(), QRect(0, 50, 400, 200));  // fitted and centred
    for (const Frame& f : t.frames) {
      SCOPED_TRACE(f.step);
      StepTo(turn, f.step);
      ASSERT_EQ(turn.Step(), f.step);
      EXPECT_EQ(BandsDiffer(turn.Frame(), f.bands), "");
    }
    // Drawn at its place in the pane, the last frame held a second.
    QImage pane = filled(400, 300, Qt::white);
    QPainter p(&pane);
    EXPECT_EQ(turn.DrawFrame(p), 1000);
    p.end();
    EXPECT_EQ(pane.pixelColor(100, 20), QColor(Qt::white));
    EXPECT_EQ(BandsDiffer(pane.copy(0, 50, 400, 200), t.frames.back().bands), "");
    turn.Advance(0);
    EXPECT_TRUE(turn.Finished());
  }
}

// The turn keeps its time: one step a frame, one more for every full 100 ms
// a frame was late; a turn skipped to its end shows its last frame.
TEST(PreviewAnimation, StepsFollowTheClock) {
  const QImage prev = filled(200, 100, Qt::blue), next = filled(200, 100, Qt::yellow);
  CPreviewAnimation turn(&next, &prev, 1, 0, false, QRect(0, 0, 400, 400));
  turn.Advance(250);  // a late frame skips two steps
  EXPECT_EQ(turn.Step(), 3);
  int frames = 0;
  while (!turn.Finished() && frames < 100) {
    turn.Advance(0);
    ++frames;
  }
  EXPECT_EQ(frames, 28);  // 27 steps to the last, then the end
  CPreviewAnimation skipped(&next, &prev, 1, 0, false, QRect(0, 0, 400, 400));
  skipped.SkipToEnd();
  EXPECT_TRUE(skipped.Finished());
  EXPECT_LE(MaxChannelDiff(skipped.Frame(), filled(400, 200, Qt::yellow)), 1);
}

TEST(PreviewAnimation, CoverAndEdgeCases) {
  // A cover of back (red) | spine 20 (green) | front (blue), each side 100 wide.
  QImage cover = filled(220, 100, Qt::red);
  {
    QPainter p(&cover);
    p.fillRect(100, 0, 20, 100, Qt::green);
    p.fillRect(120, 0, 100, 100, Qt::blue);
  }
  CPreviewAnimation opening(nullptr, &cover, kPreviewKindCover, 20, true, QRect(0, 0, 200, 100));
  EXPECT_TRUE(opening.Animated());
  EXPECT_EQ(opening.OutRect(), QRect(0, 0, 200, 100));
  // The back cover with its spine alone, nothing beside it yet.
  EXPECT_EQ(BandsDiffer(opening.Frame(), {{0, 100, Qt::red}, {100, 120, Qt::green}, {120, 200, Qt::black}}), "");
  QImage screen = filled(200, 100, Qt::white);
  QPainter p(&screen);
  EXPECT_EQ(opening.DrawFrame(p), 1000);  // the back cover alone is held
  int steps = 0;
  while (!opening.Finished()) {
    opening.Advance(0);
    ++steps;
  }
  EXPECT_EQ(steps, 16);
  EXPECT_EQ(opening.DrawFrame(p), 1000);  // so is the opened cover the first time
  p.end();
  EXPECT_EQ(BandsDiffer(screen, {{0, 100, Qt::red}, {100, 200, Qt::blue}}), "");

  CPreviewAnimation again(nullptr, &cover, kPreviewKindCover, 20, false, QRect(0, 0, 200, 100));
  EXPECT_FALSE(again.Animated());  // later covers show without opening
  again.Advance(0);
  EXPECT_TRUE(again.Finished());

  const QImage page = filled(200, 100, Qt::blue);
  CPreviewAnimation alone(nullptr, &page, 1, 0, false, QRect(0, 0, 400, 400));
  EXPECT_FALSE(alone.Animated());  // a unit waiting for the next shows as it is
  EXPECT_LE(MaxChannelDiff(alone.Frame(), filled(400, 200, Qt::blue)), 1);

  const QRect target(5, 5, 50, 50);
  CPreviewAnimation none(nullptr, nullptr, 1, 0, false, target);
  EXPECT_TRUE(none.Finished());
  EXPECT_EQ(none.OutRect(), target);
}
