// What the customer receives is what the editor showed. A spread with one
// photo and one text is drawn by the editor's painter and by every road off
// the edit screen -- the preview picture, the page strip's thumbnail and the
// order's print file -- and each of them, brought to a common scale, shows
// what the editor shows: for turns of 0, about 15, 90 and other degrees,
// each kind of mask (the mask pack's pictures, turned and mirrored; a mask type
// that is not drawn), outlines, a picture panned in its frame or cropped from
// its file, a turned or mirrored file, a straightened or recoloured photo, and
// a turned text, also one refitted as the panel changed its size. A
// metafile photo is drawn on each of them as a photo file
// of the same picture is.
#include "editor/PagePainter.h"
#include "editor/PageSnapshot.h"
#include "editor/PageThumbnails.h"
#include "model/graphics/BitmapResource.h"
#include "model/page/CartItem.h"
#include "model/page/TextObj.h"
#include "order/CompositionWorker.h"
#include "preview/PreviewModel.h"
#include "services/image/JpegCodec.h"
#include "tests/support/EmfBuilder.h"
#include "tests/editor/PainterBook.h"
#include "tests/editor/PrintedPage.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace pv = ac::preview;

namespace {

const QSize kThumb(320, 160);
// Drawings alike differ in a few edge pixels (at most about 3 % of what is
// drawn); a mask laid elsewhere differs in 15 % and more.
constexpr double kAlike = 0.06;

// The parts of the page compared: the spread's halves, clear of the fold
// line in the middle and of the bleed bands at the edges, which the editor
// and the preview draw over the page and the print file does not.
const QRect kLeftHalf(150, 100, 1550, 1000), kRightHalf(1900, 100, 1550, 1000);

// A camera photo of four coloured quarters under a soft gradient: a turn or
// a mirror of the picture, or a part of it in the wrong place, shows.
QImage CameraPhoto(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  const QRgb quarters[4] = {qRgb(210, 40, 40), qRgb(40, 170, 60), qRgb(40, 70, 200), qRgb(230, 200, 40)};
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const QRgb q = quarters[(y * 2 / h) * 2 + x * 2 / w];
      const int shade = (x * 50 / w) - (y * 30 / h);
      row[x] = qRgb(std::clamp(qRed(q) + shade, 0, 255), std::clamp(qGreen(q) + shade, 0, 255),
                    std::clamp(qBlue(q) + shade, 0, 255));
    }
  }
  return image;
}

// Pixels of a, inside area, whose colour is found nowhere in the 3 x 3
// neighbourhood of the same pixel of b (and the other way round), against
// the pixels that are not white in either: a share of what is drawn there.
// An edge a pixel apart is no difference; a part drawn elsewhere is.
double DifferentShare(const QImage& a, const QImage& b, const QRect& area, int tolerance = 56) {
  const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  const auto close = [tolerance](QRgb p, QRgb q) {
    return std::abs(qRed(p) - qRed(q)) <= tolerance && std::abs(qGreen(p) - qGreen(q)) <= tolerance &&
           std::abs(qBlue(p) - qBlue(q)) <= tolerance;
  };
  const auto foundNear = [&](const QImage& in, int col, int row, QRgb p) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int c = col + dx, r = row + dy;
        if (c >= 0 && r >= 0 && c < in.width() && r < in.height() && close(p, in.pixel(c, r))) return true;
      }
    return false;
  };
  const QRect r = area.intersected(x.rect()).intersected(y.rect());
  long drawn = 0, different = 0;
  for (int row = r.top(); row <= r.bottom(); ++row)
    for (int col = r.left(); col <= r.right(); ++col) {
      const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
      if (qGray(p) < 245 || qGray(q) < 245) ++drawn;
      if (!foundNear(y, col, row, p) || !foundNear(x, col, row, q)) ++different;
    }
  return drawn == 0 ? 0.0 : double(different) / double(drawn);
}

// Page rectangle to pixels of a picture of the page drawn at scale.
QRect Scaled(const QRect& r, double sx, double sy) {
  return QRect(int(r.left() * sx), int(r.top() * sy), int(r.width() * sx), int(r.height() * sy));
}

struct Case {
  const char* name;
  float angle = 0.0f;
  std::uint32_t mask = 0;  // the mask pack's picture; 0: none
  QString maskType = QStringLiteral("PNG");
  RECT window{};         // the mask's window in its picture
  int maskRotate = 0;    // the mask turned and mirrored
  int lineStyle = 0;     // the outline: 0 none, 1 single, 2 double
  int linePos = 0;
  int pan = 0;           // the picture lies this far above the frame, as far again below it
  int shift = 0;         // the picture wider than the frame: twice this beyond its left, this beyond its right
  RECT crop{};           // x, y, width, height in the file's pixels
  int rotateType = 0;    // the file turned (1: 90 degrees) or mirrored (4)
  int straight = 0;      // the photo straightened (twentieths of a degree)
  int effect = 0;        // a colour effect (1: monochrome, 2: sepia)
  float textAngle = 0.0f;
  int textPoints = 0;    // the text's size changed from the panel once laid (points; 0: none)
};

class PrintAsShown : public ac::test::PainterBook {
protected:
  void SetUp() override {
    PainterBook::SetUp();
    ac::SetStencilpackPath(QStringLiteral(ALBUMCRAFT_BINARY_DIR "/keepsake/Stencilpack.rcc"));
    ASSERT_TRUE(ac::test::WriteFile(m_photo, ac::EncodeJpeg(CameraPhoto(1600, 1200), 92)));
  }

  // The photo (the file at path, else the camera photo) and the text of a
  // case, on the spread, as the editor shows them.
  void Lay(const Case& c, const QString& path = QString()) {
    while (!m_spread->m_ImageObjList.empty()) m_spread->RemoveObject(m_spread->m_ImageObjList.back().get());
    while (!m_spread->m_TextObjList.empty()) m_spread->RemoveObject(m_spread->m_TextObjList.back().get());
    auto photo = std::make_unique<CImageObj>();
    photo->m_nObjKind = OBJKIND_IMAGE;
    photo->m_dwImageType = IMAGETYPE_PHOTO;
    // The picture's proportions: the file's, cropped and turned.
    double aspect = c.crop.right > 0 ? double(c.crop.right) / double(c.crop.bottom) : 4.0 / 3.0;
    if (c.rotateType & 1) aspect = 1.0 / aspect;
    const int height = aspect >= 1.0 ? 660 : 860;
    const int width = int(std::lround(height * aspect));
    const int left = 950 - width / 2, top = 600 - height / 2;
    photo->m_rtImage = RECT{left, top, left + width, top + height};
    photo->m_rtLayout = RECT{left + c.shift * 2, top + c.pan, left + width - c.shift, top + height - c.pan};
    photo->m_fAngle = c.angle;
    photo->m_rtCrop = c.crop;
    photo->m_nRotateType = c.rotateType;
    photo->m_nStraight = c.straight;
    photo->m_nEffect = c.effect;
    photo->m_dwMaskIndex = c.mask;
    photo->m_strMaskType = c.mask ? c.maskType : QString();
    photo->m_rtMask = c.window;
    photo->m_nMaskRotateType = c.maskRotate;
    photo->m_nLineStyle = c.lineStyle;
    photo->m_nLinePos = c.linePos;
    photo->m_crLineColor = RGBRef(40, 90, 160);
    photo->m_fLineDepth = 14.0f;
    photo->m_fLinePadding = 16.0f;
    CImageObj* placed = static_cast<CImageObj*>(m_spread->AddObject(std::move(photo)));
    ASSERT_EQ(placed->SetBitmapEdit(&Editor(), path.isEmpty() ? m_photo : path), 1) << c.name;

    auto text = std::make_unique<CTextObj>();
    text->m_rtText = RECT{2300, 480, 3000, 680};
    text->m_fAngle = c.textAngle;
    text->m_strRTF =
        QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 MS UI Gothic;}}\\f0\\fs160 \\u12354?\\u12356?Album\\par}");
    CTextObj* laid = static_cast<CTextObj*>(m_spread->AddObject(std::move(text)));
    if (c.textPoints) {
      // refitted as the panel's size box does, where its words stood
      m_session.Texts().SelectText(laid);
      ASSERT_TRUE(m_session.Texts().SetTextFontSize(c.textPoints)) << c.name;
      Editor().ReleaseSelect();
    }
  }

  // The page as the editor window shows it, cut out of the window.
  QImage Shown() {
    ac::CanvasDecor decor;
    decor.size = m_canvas.ClientSize();
    decor.workArea = QBrush(QColor(105, 104, 109));
    const QImage window = m_painter.Render(decor);
    const RECT& f = Editor().Frame();
    const float z = Editor().GetZoom();
    return window.copy(f.left, f.top, int(float(f.Width()) * z), int(float(f.Height()) * z));
  }
  // The order's print file of the page, drawn as the composition draws it.
  QImage Printed() {
    const QImage printed = ac::test::PrintedPage(Editor(), m_spread, QSize(kPageWidth, kPageHeight));
    EXPECT_FALSE(printed.isNull());
    return printed;
  }
  // The preview window's picture of the page, as it writes it.
  QImage Previewed() {
    auto snapshot = std::make_shared<ac::PageSnapshot>(Editor(), std::vector<const CCartItem*>{m_spread});
    pv::RenderJob job;
    job.owner = snapshot;
    job.page = snapshot->Pages()[0].get();
    job.spread = QSize(kPageWidth, kPageHeight);
    job.cover = job.spread;
    job.spineLimit = 200;
    job.file = m_dir.filePath(QStringLiteral("Keepsake1.jpg"));
    job.cancel = snapshot->CancelFlag();
    EXPECT_EQ(pv::RenderPreview(job), pv::RenderResult::Done);
    return QImage(job.file);
  }
  // The page strip's thumbnail, drawn from a copy of the page.
  QImage Thumbnail(ac::PageThumbLayout* layout) {
    ac::PageSnapshot snapshot(Editor(), std::vector<const CCartItem*>{m_spread});
    *layout = ac::ThumbLayoutOf(Editor(), *snapshot.Pages()[0], kThumb);
    return ac::DrawPageThumbnail(*snapshot.Pages()[0], *layout, kThumb);
  }

  QTemporaryDir m_dir;
  QString m_photo = m_dir.filePath(QStringLiteral("camera.jpg"));
};

TEST_F(PrintAsShown, EveryRoadOffTheScreenDrawsWhatTheEditorShows) {
  const RECT oval{0, 0, 400, 300}, square{0, 0, 400, 400}, upright{0, 0, 300, 400};
  const std::vector<Case> cases = {
      {.name = "plain"},
      {.name = "turned 15", .angle = 15.0f},
      {.name = "oval", .mask = 2, .window = oval},
      {.name = "oval turned as the handle leaves it, in a wider frame", .angle = 13.738641f, .mask = 2, .window = oval,
       .pan = 80},
      {.name = "oval turned 15, panned", .angle = 15.0f, .mask = 2, .window = oval, .pan = 60},
      {.name = "oval turned 90", .angle = 90.0f, .mask = 2, .window = oval},
      {.name = "oval turned -37, panned", .angle = -37.0f, .mask = 2, .window = oval, .pan = 90},
      {.name = "circle turned 200", .angle = 200.0f, .mask = 1, .window = oval},
      {.name = "heart turned by its mask", .angle = 15.0f, .mask = 11, .window = square, .maskRotate = 1},
      {.name = "upright oval mirrored", .angle = 15.0f, .mask = 7, .window = upright, .maskRotate = 4},
      {.name = "star, part of its window", .angle = 15.0f, .mask = 12, .window = RECT{50, 50, 350, 275}},
      {.name = "cloud, mirrored photo", .angle = 15.0f, .mask = 13, .window = oval, .rotateType = 4},
      {.name = "flower, turned file", .angle = 15.0f, .mask = 14, .window = square, .rotateType = 1},
      {.name = "rounded, cropped", .angle = 15.0f, .mask = 3, .window = oval, .crop = RECT{200, 150, 1000, 750}},
      {.name = "rounded, cropped and panned", .angle = -37.0f, .mask = 3, .window = oval, .pan = 70,
       .crop = RECT{300, 100, 1200, 900}},
      {.name = "hexagon turned 90, panned", .angle = 90.0f, .mask = 6, .window = square, .pan = 50},
      {.name = "a mask type that is not drawn", .angle = 15.0f, .mask = 2, .maskType = QStringLiteral("EMF"),
       .window = oval},
      {.name = "outline", .angle = 15.0f, .lineStyle = 1},
      {.name = "double outline outside, panned", .angle = 15.0f, .lineStyle = 2, .linePos = 1, .pan = 60},
      {.name = "double outline turned 90, mirrored", .angle = 90.0f, .lineStyle = 2, .rotateType = 4},
      {.name = "panned, cropped, turned file", .angle = -37.0f, .pan = 60, .crop = RECT{100, 100, 900, 1200},
       .rotateType = 1},
      {.name = "oval, panned sideways off its centre", .angle = 15.0f, .mask = 2, .window = oval, .shift = 60},
      {.name = "straightened, turned 15", .angle = 15.0f, .straight = 100},
      {.name = "straightened, oval turned -37, panned", .angle = -37.0f, .mask = 2, .window = oval, .pan = 60,
       .straight = -160},
      {.name = "straightened far, turned 15, in a wide frame", .angle = 15.0f, .pan = 150, .straight = 300},
      {.name = "sepia, heart turned 15, panned", .angle = 15.0f, .mask = 11, .window = square, .pan = 60, .effect = 2},
      {.name = "text turned 15", .angle = 15.0f, .mask = 2, .window = oval, .textAngle = 15.0f},
      {.name = "text turned 90", .textAngle = 90.0f},
      {.name = "text turned 270, refitted to a size from the panel", .textAngle = 270.0f, .textPoints = 48},
      {.name = "text turned 90, refitted to a size from the panel", .textAngle = 90.0f, .textPoints = 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lay(c);
    if (HasFatalFailure()) return;
    // The common scale: half the editor's, where a stroke of a letter drawn
    // at the zoom and one drawn at print size and reduced look alike.
    const QImage window = Shown();
    const QSize common = window.size() / 2;
    const auto atCommon = [&](const QImage& page) {
      return page.scaled(common, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const QImage shown = atCommon(window), printed = atCommon(Printed()), previewed = atCommon(Previewed());
    const double sx = double(common.width()) / kPageWidth, sy = double(common.height()) / kPageHeight;
    for (const QRect& half : {kLeftHalf, kRightHalf}) {
      const QRect area = Scaled(half, sx, sy);
      EXPECT_LT(DifferentShare(shown, printed, area), kAlike) << "the print file, x " << half.x();
      EXPECT_LT(DifferentShare(shown, previewed, area), kAlike) << "the preview, x " << half.x();
    }

    ac::PageThumbLayout layout;
    const QImage thumb = Thumbnail(&layout);
    ASSERT_FALSE(layout.IsEmpty());
    const QImage small = window.scaled(layout.width, layout.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRect area = Scaled(kLeftHalf, layout.ScaleX(), layout.ScaleY());
    EXPECT_LT(DifferentShare(small, thumb, area, 64), kAlike) << "the thumbnail";
  }
}

// The camera photo in a metafile (one PNG record over its whole 4:3 frame)
// and the camera photo's file, laid alike, draw alike on the screen and on
// every road off it: cut to the frame and its mask, turned and outlined, and
// cropped (the metafile in its natural pixels, the file in its own, four
// times as many), its natural size the crop's in the same proportions.
TEST_F(PrintAsShown, AMetafilePhotoIsDrawnAsAPhotoFileOfItsPicture) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(CameraPhoto(1600, 1200).save(&buffer, "PNG"));
  ac::test::EmfBuilder b(400, 300);
  b.stretchPictureFile(0, 0, 400, 300, 1600, 1200, 5, png);
  const QString metafile = m_dir.filePath(QStringLiteral("camera.emf"));
  ASSERT_TRUE(ac::test::WriteFile(metafile, b.done()));

  const RECT oval{0, 0, 400, 300};
  const std::vector<Case> cases = {
      {.name = "wider than its frame", .shift = 120},
      {.name = "oval turned 15, panned", .angle = 15.0f, .mask = 2, .window = oval, .pan = 60},
      {.name = "double outline, turned -37, panned sideways", .angle = -37.0f, .lineStyle = 2, .shift = 60},
      {.name = "cropped", .crop = RECT{60, 40, 160, 220}},
      {.name = "cropped, turned file, oval turned 15", .angle = 15.0f, .mask = 2, .window = oval,
       .crop = RECT{150, 20, 240, 150}, .rotateType = 1},
      {.name = "cropped, mirrored, panned", .pan = 50, .crop = RECT{20, 100, 300, 180}, .rotateType = 6},
  };
  struct Roads {
    QImage shown, printed, previewed, thumb;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ac::PageThumbLayout layout;
    QSize natural[2];
    const auto roads = [&](const QString& path) {
      const int scale = path.isEmpty() ? 4 : 1;
      Case laid = c;
      laid.crop = RECT{c.crop.left * scale, c.crop.top * scale, c.crop.right * scale, c.crop.bottom * scale};
      Lay(laid, path);
      const CImageObj& photo = *m_spread->m_ImageObjList.front();
      natural[path.isEmpty() ? 1 : 0] = QSize(int(photo.m_nImageWidth), int(photo.m_nImageHeight));
      Roads r;
      r.shown = Shown();
      const QSize common = r.shown.size() / 2;
      r.shown = r.shown.scaled(common, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      r.printed = Printed().scaled(common, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      r.previewed = Previewed().scaled(common, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      r.thumb = Thumbnail(&layout);
      return r;
    };
    const Roads played = roads(metafile);
    if (HasFatalFailure()) return;
    const Roads file = roads(QString());
    if (HasFatalFailure()) return;
    const double sx = double(played.shown.width()) / kPageWidth, sy = double(played.shown.height()) / kPageHeight;
    const QRect area = Scaled(kLeftHalf, sx, sy);
    EXPECT_LT(DifferentShare(played.shown, file.shown, area), kAlike) << "the screen";
    EXPECT_LT(DifferentShare(played.printed, file.printed, area), kAlike) << "the print file";
    EXPECT_LT(DifferentShare(played.previewed, file.previewed, area), kAlike) << "the preview";
    EXPECT_LT(DifferentShare(played.shown, played.printed, area), kAlike) << "the print file against the screen";
    const QRect small = Scaled(kLeftHalf, layout.ScaleX(), layout.ScaleY());
    EXPECT_LT(DifferentShare(played.thumb, file.thumb, small, 64), kAlike) << "the thumbnail";
    ASSERT_FALSE(natural[0].isEmpty());
    ASSERT_FALSE(natural[1].isEmpty());
    EXPECT_NEAR(double(natural[0].width()) / natural[0].height(), double(natural[1].width()) / natural[1].height(),
                0.01 * natural[1].width() / natural[1].height())
        << "natural size " << natural[0].width() << " x " << natural[0].height() << " against the file's "
        << natural[1].width() << " x " << natural[1].height();
  }
}

}  // namespace
