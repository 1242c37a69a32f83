// The crop dialog: the preview sizing table, the crop box and its minimum by
// picture format, moving and resizing within the preview, the box back in
// source pixels, and the dialog itself (faded surround made once, apply and
// cancel; a metafile played in the pixels its load draws it in).
#include "panels/CropDlg.h"
#include "panels/CropGeometry.h"
#include "services/image/ImageFormat.h"
#include "tests/support/EmfBuilder.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <cstring>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ac::CropBox;

TEST(CropGeometry, PreviewSizingTable) {
  struct Case {
    QSize source;
    QUuid format;
    RECT crop;
    int frameW, frameH;
    QSize preview;
    CropBox box;
    QSize minimum;
  };
  const RECT none{};
  const std::vector<Case> cases = {
      // wide: the width meets 970
      {{4000, 2000}, ImageFormat::JPEG, none, 500, 300, {970, 485}, {0, 0, 970, 485}, {110, 74}},
      // tall: the height meets 545
      {{3000, 4000}, ImageFormat::JPEG, none, 500, 300, {408, 545}, {0, 0, 408, 545}, {110, 74}},
      // scale 0.25: a 500 x 300 frame asks 75 x 45, raised to the 110 x 74 floor
      {{3880, 1000}, ImageFormat::JPEG, none, 500, 300, {970, 250}, {0, 0, 970, 250}, {110, 74}},
      // a large frame keeps its proportions: 2000 x 1000 at 0.25 -> 300 x 150
      {{3880, 1000}, ImageFormat::BMP, none, 2000, 1000, {970, 250}, {0, 0, 970, 250}, {300, 150}},
      // PNG: half the frame width
      {{3880, 1000}, ImageFormat::PNG, none, 2000, 1000, {970, 250}, {0, 0, 970, 250}, {250, 125}},
      // GIF: the whole preview
      {{3880, 1000}, ImageFormat::GIF, none, 2000, 1000, {970, 250}, {0, 0, 970, 250}, {970, 250}},
      // an earlier crop, scaled and rounded, cut at the preview's edge
      {{3880, 1000}, ImageFormat::JPEG, RECT{400, 100, 4000, 2000}, 500, 300, {970, 250}, {100, 25, 870, 225},
       {110, 74}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source.width() << "x" << c.source.height());
    const ac::CropLayout l = ac::InitCropLayout(c.source, c.format, c.crop, c.frameW, c.frameH);
    EXPECT_EQ(l.preview, c.preview);
    EXPECT_EQ(l.box, c.box);
    EXPECT_EQ(l.minimum, c.minimum);
  }
  EXPECT_TRUE(ac::InitCropLayout({}, ImageFormat::JPEG, none, 1, 1).preview.isEmpty());
}

TEST(CropGeometry, MovingAndResizingStayInside) {
  const QSize client(970, 485), minimum(110, 74);
  CropBox box{100, 100, 200, 150};
  EXPECT_TRUE(ac::MoveCropBox(&box, 5000, -5000, client));
  EXPECT_EQ(box, (CropBox{770, 0, 200, 150}));
  EXPECT_FALSE(ac::MoveCropBox(&box, 10, 0, client)) << "already at the edge";
  // Resizing stops at the edge, and the minimum wins over it.
  box = CropBox{800, 300, 100, 100};
  EXPECT_TRUE(ac::ResizeCropBox(&box, 500, 500, client, minimum));
  EXPECT_EQ(box, (CropBox{800, 300, 170, 185}));
  EXPECT_TRUE(ac::ResizeCropBox(&box, -1000, -1000, client, minimum));
  EXPECT_EQ(box, (CropBox{800, 300, 110, 74}));
  box = CropBox{900, 450, 70, 35};
  ac::ResizeCropBox(&box, 0, 0, client, minimum);
  EXPECT_EQ(box.width, 110) << "the minimum wins over the client edge";
  // The handle keeps 10 pixels inside the client.
  EXPECT_EQ(ac::CropHandleRect(CropBox{0, 0, 970, 485}, client), (RECT{951, 466, 969, 484}));
}

TEST(CropGeometry, BoxBackInSourcePixels) {
  const QSize source(3880, 1000);
  const float scale = 0.25f;
  EXPECT_EQ(ac::CropBoxToSource(CropBox{100, 0, 500, 250}, scale, source), (RECT{400, 0, 2000, 1000}));
  // Cut at the source's edge.
  EXPECT_EQ(ac::CropBoxToSource(CropBox{900, 200, 200, 100}, scale, source), (RECT{3600, 800, 280, 200}));
  EXPECT_EQ(ac::CropBoxToSource(CropBox{0, 0, 0, 50}, scale, source), (RECT{}));
}

class CropDialog : public ::testing::Test {
protected:
  QString Picture(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(200, 60, 40));
    const QString path = m_tmp.File(QStringLiteral("crop.jpg"));
    EXPECT_TRUE(img.save(path, "JPEG"));
    return path;
  }
  ac::test::TempFolder m_tmp;
};

TEST_F(CropDialog, PreviewFadeAndAnswers) {
  CCropDlg dlg;
  dlg.m_strPath = Picture(QSize(1940, 970));
  dlg.m_rtCrop = RECT{};
  dlg.m_nFrameWidth = 600;
  dlg.m_nFrameHeight = 400;
  EXPECT_EQ(dlg.InitCropImage(), QSize(970, 485));
  ASSERT_FALSE(dlg.FadedPreview().isNull());
  // The fade: grey of half the sum, alpha 0.4.
  const QRgb faded = dlg.FadedPreview().pixel(10, 10);
  EXPECT_NEAR(qRed(faded), (200 + 60 + 40) / 2, 4);
  EXPECT_NEAR(qAlpha(faded), 102, 2);
  const qint64 key = dlg.FadedPreview().cacheKey();
  dlg.grab();
  dlg.grab();
  EXPECT_EQ(dlg.FadedPreview().cacheKey(), key) << "made once, not per paint";
  // Applied without a change: the caller's (empty) crop comes back.
  dlg.OnOK();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.m_rtCrop, (RECT{}));
}

TEST_F(CropDialog, DragFromTheHandleStopsAtTheMinimum) {
  CCropDlg dlg;
  dlg.m_strPath = Picture(QSize(1940, 970));  // scale 0.5
  dlg.m_nFrameWidth = 600;
  dlg.m_nFrameHeight = 400;
  ASSERT_EQ(dlg.InitCropImage(), QSize(970, 485));
  EXPECT_EQ(dlg.Layout().minimum, QSize(180, 120));
  dlg.show();
  const RECT h = ac::CropHandleRect(dlg.Box(), dlg.size());
  const QPoint handle((h.left + h.right) / 2, (h.top + h.bottom) / 2);
  QTest::mousePress(&dlg, Qt::LeftButton, {}, handle);
  QTest::mouseMove(&dlg, handle - QPoint(2000, 2000));
  EXPECT_EQ(dlg.Box(), (ac::CropBox{0, 0, 180, 120}));
  EXPECT_FALSE(dlg.findChild<QWidget*>(QStringLiteral("IDOK"))->isVisible()) << "hidden while dragging";
  QTest::mouseRelease(&dlg, Qt::LeftButton, {}, handle - QPoint(2000, 2000));
  EXPECT_TRUE(dlg.findChild<QWidget*>(QStringLiteral("IDOK"))->isVisible());
  // Moved by dragging inside the box.
  QTest::mousePress(&dlg, Qt::LeftButton, {}, QPoint(50, 50));
  QTest::mouseMove(&dlg, QPoint(150, 80));
  QTest::mouseRelease(&dlg, Qt::LeftButton, {}, QPoint(150, 80));
  EXPECT_EQ(dlg.Box(), (ac::CropBox{100, 30, 180, 120}));
  dlg.OnOK();
  EXPECT_EQ(dlg.m_rtCrop, (RECT{200, 60, 360, 240})) << "in source pixels";
}

// A metafile is trimmed in its natural size's pixels (its frame's, not the
// bounds its header also gives), its preview played as the page plays it;
// one that does not play gives nothing to trim.
TEST_F(CropDialog, AMetafileIsPlayedInThePixelsItsLoadDraws) {
  // A frame of 400 x 200: red on its left half, blue on its right.
  ac::test::EmfBuilder picture(400, 200);
  picture.nullPen().solidBrush(1, 220, 20, 20).rect(0, 0, 200, 200).solidBrush(2, 20, 20, 220).rect(200, 0, 400, 200);
  QByteArray halfBounds = picture.done();
  const qint32 right = 199;  // the bounds of the left half alone
  std::memcpy(halfBounds.data() + 16, &right, 4);
  ac::test::EmfBuilder broken(400, 200);
  broken.rawRecord(43, 4000, QByteArray(8, '\0'));
  struct Case {
    const char* name;
    QByteArray file;
    QSize preview;  // empty: nothing to trim
  };
  const Case cases[] = {
      {"drawn as its frame", picture.done(), QSize(970, 485)},
      {"bounds of half its frame", halfBounds, QSize(970, 485)},
      {"a record beyond the file", broken.done(), QSize()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = m_tmp.File(QStringLiteral("crop.emf"));
    ASSERT_TRUE(ac::test::WriteFile(path, c.file));
    CCropDlg dlg;
    dlg.m_strPath = path;
    dlg.m_rtCrop = RECT{100, 0, 200, 200};
    dlg.m_nFrameWidth = 600;
    dlg.m_nFrameHeight = 400;
    EXPECT_EQ(dlg.InitCropImage(), c.preview);
    if (c.preview.isEmpty()) continue;
    EXPECT_EQ(dlg.Layout().scale, 970.0f / 400.0f) << "the natural size's pixels";
    EXPECT_EQ(dlg.Box(), (ac::CropBox{243, 0, 485, 485})) << "the crop, in those pixels";
    // Inside the box the picture itself, red then blue at the frame's
    // middle; outside it faded grey.
    const QImage shown = dlg.grab().toImage();
    const QRgb red = shown.pixel(400, 240), blue = shown.pixel(600, 240), faded = shown.pixel(100, 240);
    EXPECT_TRUE(qRed(red) > 180 && qBlue(red) < 80) << std::hex << red;
    EXPECT_TRUE(qBlue(blue) > 180 && qRed(blue) < 80) << std::hex << blue;
    EXPECT_NEAR(qRed(faded), qBlue(faded), 8) << std::hex << faded;
    EXPECT_LT(qRed(faded), 245) << "drawn, not blank";
    dlg.OnOK();
    EXPECT_EQ(dlg.m_rtCrop, (RECT{100, 0, 200, 200})) << "kept without a change";
  }
}

TEST_F(CropDialog, EmptyPathGivesNoPreview) {
  CCropDlg dlg;
  EXPECT_TRUE(dlg.InitCropImage().isEmpty());
  dlg.OnBnClickedCancel();
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

}  // namespace
