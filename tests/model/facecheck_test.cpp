/*
 * Checks the red-face warning from the colour test up to the balloon drawn over a photo. Most
 * tests need no detector: they paint coloured rectangles and hand the same rectangles to
 * AnalyseFaces as if they had been detected. One test runs FaceDetect on an installed sample photo
 * and is skipped without OpenCV, the photo or the cascade. The balloon tests then set the alarm by
 * hand and check where DrawFaceAlarm places the balloon, which parts of it react to a click and
 * when it stays away.
 */
#include "model/page/EditorView.h"
#include "model/page/FaceCheck.h"
#include "model/page/ImageObj.h"
#include "model/page/PhotoServices.h"
#include "tests/support/PrintRect.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

const QRgb kReddish = qRgb(200, 120, 100);  // skin, red well above 1.37 x green
// Red is 1.25 times green here, below the 1.37 limit; kReddish has 1.67.
const QRgb kNatural = qRgb(200, 160, 130);  // skin, not reddish
const QRgb kBackground = qRgb(40, 60, 200);

// A picture with faces painted in: each rectangle filled with its colour.
struct Face {
  QRect rect;
  QRgb colour;
};

// Faces are painted in list order, and the painter clips whatever lies outside the 400 x 300
// picture.
QImage Painted(const std::vector<Face>& faces) {
  QImage image(400, 300, QImage::Format_RGB888);
  image.fill(kBackground);
  QPainter painter(&image);
  for (const Face& f : faces) painter.fillRect(f.rect, f.colour);
  return image;
}

// Keeps the list order, so AnalyseFaces gets the faces unsorted, as the cases below need.
std::vector<QRect> Rects(const std::vector<Face>& faces) {
  std::vector<QRect> rects;
  for (const Face& f : faces) rects.push_back(f.rect);
  return rects;
}

}  // namespace

TEST(FaceCheck, RednessRules) {
  struct Case {
    const char* name;
    std::vector<Face> faces;
    int nFaces, nAlarm, alarm;
  };
  // One face alarms when it is reddish, two when the larger is, three or more when two of the
  // three largest are. The last four-face case paints the 20 and the 60 pixel face reddish but
  // expects a count of 1: by area the order is 90, 70, 60, 20, and the fourth is not looked at.
  // The face past the picture has only 20 x 20 of its 60 x 60 pixels inside and does not count as
  // reddish.
  const Case cases[] = {
      {"no face", {}, 0, 0, 0},
      {"one reddish face", {{{10, 10, 50, 50}, kReddish}}, 1, 1, 1},
      {"one natural face", {{{10, 10, 50, 50}, kNatural}}, 1, 0, 0},
      {"larger of two reddish", {{{10, 10, 80, 80}, kReddish}, {{200, 10, 40, 40}, kNatural}}, 2, 1, 1},
      {"only the smaller of two reddish", {{{10, 10, 80, 80}, kNatural}, {{200, 10, 40, 40}, kReddish}}, 2, 1, 0},
      {"two of three reddish",
       {{{10, 10, 60, 60}, kReddish}, {{100, 10, 50, 50}, kNatural}, {{200, 10, 40, 40}, kReddish}}, 3, 2, 1},
      {"one of three reddish",
       {{{10, 10, 60, 60}, kReddish}, {{100, 10, 50, 50}, kNatural}, {{200, 10, 40, 40}, kNatural}}, 3, 1, 0},
      {"second and third of four reddish",
       {{{300, 200, 20, 20}, kNatural},
        {{10, 10, 90, 90}, kNatural},
        {{120, 10, 70, 70}, kReddish},
        {{200, 10, 60, 60}, kReddish}},
       4, 2, 1},
      {"only the smallest of four reddish",
       {{{300, 200, 20, 20}, kReddish}, {{10, 10, 90, 90}, kNatural}, {{120, 10, 70, 70}, kNatural}, {{200, 10, 60, 60}, kReddish}},
       4, 1, 0},
      {"no skin at all", {{{10, 10, 50, 50}, kBackground}}, 1, 0, 0},
      {"face reaching past the picture", {{{380, 280, 60, 60}, kReddish}}, 1, 0, 0},
  };
  for (const Case& c : cases) {
    ST_FACE_INFO info;
    // A value that is neither 0 nor 1 shows that AnalyseFaces writes the alarm itself, even with
    // no face in the list.
    info.bAlarm = 7;
    AnalyseFaces(Painted(c.faces), Rects(c.faces), &info);
    EXPECT_EQ(info.nFaces, c.nFaces) << c.name;
    EXPECT_EQ(info.nAlarmFaces, c.nAlarm) << c.name;
    EXPECT_EQ(info.bAlarm, c.alarm) << c.name;
  }
}

TEST(FaceCheck, SkinShareMustExceedFourTenths) {
  // A 10 x 10 face with n reddish pixels among blue ones.
  for (const auto& [reddishPixels, reddish] : {std::pair{40, false}, std::pair{41, true}, std::pair{100, true}}) {
    QImage image(10, 10, QImage::Format_RGB888);
    image.fill(kBackground);
    // Fills row by row: 41 pixels are four full rows and one pixel of the fifth. 40 of 100 is
    // exactly the limit and must still fail.
    for (int i = 0; i < reddishPixels; ++i) image.setPixel(i % 10, i / 10, kReddish);
    EXPECT_EQ(IsReddishFace(image, QRect(0, 0, 10, 10)), reddish) << reddishPixels;
  }
  QImage image(10, 10, QImage::Format_RGB888);
  image.fill(kReddish);
  // An empty rectangle has no pixels to take a share of, so the answer is false although the whole
  // picture is reddish.
  EXPECT_FALSE(IsReddishFace(image, QRect()));
}

TEST(FaceCheck, DetectorPictureSizeAndOrder) {
  struct Case {
    QSize in, out;
  };
  // The longer side is brought down to 600 and smaller pictures are not enlarged. For 500 x 700
  // the width is 500 x 600 / 700 = 428.57, cut to 428.
  for (const Case c : {Case{{1200, 800}, {600, 400}}, Case{{500, 700}, {428, 600}}, Case{{300, 200}, {300, 200}},
                       Case{{600, 600}, {600, 600}}}) {
    QImage picture(c.in, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const QImage out = FaceImageFromBitmap(picture);
    EXPECT_EQ(out.size(), c.out) << c.in.width() << "x" << c.in.height();
    EXPECT_EQ(out.format(), QImage::Format_RGB888);
    // Pure red must come back as red, which would fail if the change of format swapped red and
    // blue.
    EXPECT_EQ(out.pixel(0, 0), qRgb(255, 0, 0));
  }
  // Positive when the second face is the larger (400 against 100), so sorting with it puts the
  // largest face first.
  EXPECT_GT(CompareFaceArea(QRect(0, 0, 10, 10), QRect(0, 0, 20, 20)), 0);
  EXPECT_LT(CompareFaceArea(QRect(0, 0, 20, 20), QRect(0, 0, 10, 10)), 0);
}

TEST(FaceCheck, RefusesMissingInput) {
  ST_FACE_INFO info;
  EXPECT_EQ(FaceDetect(nullptr, &info), 0);
  EXPECT_EQ(info.strError, QStringLiteral("ERROR:pbm is null"));
  const QImage picture(10, 10, QImage::Format_ARGB32);
  EXPECT_EQ(FaceDetect(&picture, nullptr), 0);
  // The check of a photo object starts from a clean result.
  CImageObj obj;
  // Stale values from an earlier check; a null argument must still clear the count and the alarm.
  obj.m_FaceInfo = ST_FACE_INFO{3, 2, QStringLiteral("old"), 1};
  obj.CheckImageColor(nullptr);
  EXPECT_EQ(obj.m_FaceInfo.nFaces, 0);
  EXPECT_EQ(obj.m_FaceInfo.bAlarm, 0);
}

TEST(FaceCheck, DetectsARealFace) {
#ifndef ALBUMCRAFT_HAVE_OPENCV
  GTEST_SKIP() << "built without OpenCV";
#else
  const QString photo = QStringLiteral("/usr/share/doc/opencv-doc/examples/data/messi5.jpg");
  if (!QFileInfo::exists(photo) || !QFileInfo::exists(FindFaceCascade()))
    GTEST_SKIP() << "no sample photo or cascade installed";
  // The player's face, enlarged to the detector's full 600 x 600.
  const QImage full(photo);
  ASSERT_FALSE(full.isNull());
  // The 200 x 200 cut is enlarged three times.
  const QImage picture = full.copy(150, 20, 200, 200).scaled(600, 600, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  ST_FACE_INFO info;
  ASSERT_EQ(FaceDetect(&picture, &info), 1) << info.strError.toStdString();
  EXPECT_GE(info.nFaces, 1);
  EXPECT_TRUE(info.strError.isEmpty());
  // A plain picture has no face and no alarm.
  QImage plain(640, 480, QImage::Format_ARGB32);
  plain.fill(qRgb(120, 160, 200));
  ST_FACE_INFO none;
  // A return of 1 means that the detection ran, not that it found a face.
  ASSERT_EQ(FaceDetect(&plain, &none), 1);
  EXPECT_EQ(none.nFaces, 0);
  EXPECT_EQ(none.bAlarm, 0);
#endif
}

TEST(FaceCheck, BalloonPlacementAndAreas) {
  CEditorViewData view;
  QImage canvas(800, 600, QImage::Format_ARGB32_Premultiplied);
  struct Case {
    const char* name;
    float zoom;
    RECT frame;
    RECT balloon;
    QPoint inside;
  };
  // The balloon is 256 x 54 divided by the zoom, centred on the frame. For the second case the
  // centre is (400, 300), so left is 400 - 128 = 272 and top 300 - 27 = 273. At zoom 0.5 it is 512
  // x 108. The first would start at (-78, 3) and is pushed to (94, 94).
  const Case cases[] = {
      // centred on a small frame, then moved 47 px inside the bleed margin
      {"small frame near the corner", 1.0f, {0, 0, 100, 60}, {94, 94, 350, 148}, {200, 120}},
      {"centred", 1.0f, {100, 100, 700, 500}, {272, 273, 528, 327}, {400, 300}},
      {"zoomed out", 0.5f, {0, 0, 2000, 1000}, {744, 446, 1256, 554}, {780, 500}},
  };
  for (const Case& c : cases) {
    view.m_fRequestZoom = c.zoom;
    CImageObj obj;
    obj.m_dwImageType = IMAGETYPE_PHOTO;
    obj.m_FaceInfo.bAlarm = 1;
    // Cleared for each case, so that the probe can't hit a balloon left from the one before.
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    obj.DrawFaceAlarm(&painter, &view, 0, c.frame);
    painter.end();
    ASSERT_TRUE(obj.m_pToolTip) << c.name;
    EXPECT_EQ(obj.m_pToolTip->m_rect, c.balloon) << c.name;
    EXPECT_NE(canvas.pixel(c.inside), qRgb(0, 0, 0)) << c.name;
  }
  // Link and close box at zoom 0.5, from the balloon {0, 0, 512, 108}.
  CToolTipObj tip(&view);
  tip.m_rect = RECT{0, 0, 512, 108};
  // Both areas are fixed in balloon pixels and divided by the zoom: the link starts at 195 / 0.5 =
  // 390 and 27 / 0.5 = 54, and the close box is an 18-pixel square in the top right corner.
  EXPECT_EQ(tip.LinkRect(0.5f), (RECT{390, 54, 464, 108}));
  EXPECT_EQ(tip.CloseRect(0.5f), (RECT{476, 0, 512, 36}));
  EXPECT_TRUE(tip.HitLink(0.5f, POINT{400, 100}));
  EXPECT_FALSE(tip.HitLink(0.5f, POINT{400, 50}));
  EXPECT_TRUE(tip.HitClose(0.5f, POINT{500, 10}));

  // Not drawn for the photo being edited, without an alarm or without a view.
  view.m_fRequestZoom = 1.0f;
  // State 0 passes no view, 1 makes the photo the edited one, and 2 sets bAlarm to 2, which must
  // not count as an alarm.
  for (int state : {0, 1, 2}) {
    CImageObj obj;
    obj.m_FaceInfo.bAlarm = state == 2 ? 2 : 1;
    if (state == 1) view.m_pEditLayout = &obj;
    QPainter painter(&canvas);
    obj.DrawFaceAlarm(&painter, state == 0 ? nullptr : &view, 0, RECT{0, 0, 400, 400});
    EXPECT_FALSE(obj.m_pToolTip) << state;
    // The object dies at the end of this round, so the view must not keep its address.
    view.m_pEditLayout = nullptr;
  }
}

TEST(FaceCheck, BalloonShowsTheWholeClickWord) {
  // The link word 「クリック」 starts at the link's hit area (x 195) and is written
  // to its closing bracket, inside the 256-pixel balloon.
  const QImage balloon = PhotoArt(QStringLiteral("IDR_PNG_FACE_ALARM")).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(balloon.size(), QSize(256, 54));
  auto isLink = [](QRgb c) { return qAlpha(c) > 128 && qBlue(c) > 120 && qRed(c) < 110 && qBlue(c) - qRed(c) > 60; };
  // Starting values outside the picture: if no link pixel is found, last stays -1 and the check
  // against 236 fails.
  int first = 256, last = -1;
  // Only the lower half is scanned, the rows from 27 on that the link area covers.
  for (int y = 27; y < 54; ++y)
    for (int x = 0; x < 256; ++x)
      if (isLink(balloon.pixel(x, y))) first = std::min(first, x), last = std::max(last, x);
  EXPECT_GE(first, 195);
  EXPECT_GT(last, 236);  // past the old 40-pixel box that cut it at 「クリッ
  EXPECT_LT(last, 254);
}
