#include "model/page/EditorView.h"
#include "model/page/FaceCheck.h"
#include "model/graphics/Geometry.h"
#include "model/page/ImageObj.h"
#include "model/page/PhotoServices.h"
#include "tests/support/PrintRect.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A placed photo: JPEG of w x h pixels (natural on-page size 5/3 of that).
std::unique_ptr<CImageObj> Photo(RECT frame, RECT picture, int w = 3000, int h = 3000,
                                 std::uint32_t type = IMAGETYPE_PHOTO) {
  auto obj = std::make_unique<CImageObj>();
  obj->m_dwImageType = type;
  obj->m_rtLayout = frame;
  obj->m_rtImage = picture;
  obj->m_nImageWidth = std::uint32_t(w);
  obj->m_nImageHeight = std::uint32_t(h);
  obj->m_guidRawFormat = ImageFormat::JPEG;
  obj->m_pbmAdjust = std::make_shared<QImage>(40, 40, QImage::Format_ARGB32);
  obj->m_pbmAdjust->fill(Qt::white);
  return obj;
}

int Hit(CImageObj& obj, int x, int y, int mode = 0, int* modeAfter = nullptr, const IEditorView* view = nullptr) {
  int m = mode;
  const int code = obj.HitTest(view, 1.0f, &m, x, y);
  if (modeAfter) *modeAfter = m;
  return code;
}

const RECT kArea{0, 0, 7000, 3500};

}  // namespace

TEST(PhotoHit, CodesOfAnUprightPhoto) {
  // Frame 400 x 300 inside a picture that overflows left and right.
  auto obj = Photo(RECT{100, 100, 500, 400}, RECT{0, 100, 600, 400});
  struct Case {
    const char* name;
    int x, y, mode, code, modeAfter;
  };
  const Case cases[] = {
      {"resize handle", 500, 400, 0, 1, 0},
      {"rotate handle", 100, 400, 0, 2, 0},
      {"close mark", 485, 112, 0, 4, 0},
      {"body", 200, 150, 0, 8, 0},
      {"trim button", 300, 250, 0, 32, 0},
      {"picture beside the frame", 50, 200, 0, 64, 1},
      {"nothing", 50, 50, 0, 0, 0},
      {"top button", 110, 110, 1, 16, 1},
      {"middle button", 110, 137, 1, 1024, 1},
      {"bottom button", 110, 164, 1, 2048, 1},
      {"body in picture mode", 200, 300, 1, 8, 1},
  };
  for (const Case& c : cases) {
    int after = -1;
    EXPECT_EQ(Hit(*obj, c.x, c.y, c.mode, &after), c.code) << c.name;
    EXPECT_EQ(after, c.modeAfter) << c.name;
  }
  // A picture equal to its frame has no trim button, no top or middle button.
  auto exact = Photo(RECT{100, 100, 500, 400}, RECT{100, 100, 500, 400});
  EXPECT_EQ(Hit(*exact, 300, 250), 8);
  EXPECT_EQ(Hit(*exact, 110, 110, 1), 8);
  EXPECT_EQ(Hit(*exact, 110, 137, 1), 8);
  EXPECT_EQ(Hit(*exact, 110, 164, 1), 2048);
}

TEST(PhotoHit, CodesOfAQuarterTurnedPhoto) {
  // Frame 400 x 200 turned by 90 degrees about (300, 200): it now covers
  // x 200..400, y 0..400.
  auto obj = Photo(RECT{100, 100, 500, 300}, RECT{100, 100, 500, 300});
  obj->m_fAngle = 90.0f;
  struct Case {
    int x, y, code;
  };
  const Case cases[] = {
      {200, 399, 1},  // the bottom-right corner turned to (200, 400)
      {201, 1, 2},    // the bottom-left corner turned to (200, 0)
      {250, 50, 8},   // inside the turned frame only
      {450, 200, 0},  // inside the upright frame only
      {300, 200, 8},
  };
  for (const Case& c : cases) EXPECT_EQ(Hit(*obj, c.x, c.y), c.code) << c.x << "," << c.y;
}

TEST(PhotoHit, TurnedObjectsAnswerAsTheirUprightSelves) {
  // Over a grid, a turned photo answers for a point what the upright photo
  // answers for the point turned back (up to rounding at region borders).
  for (float angle : {30.0f, -45.0f, 135.0f}) {
    auto turned = Photo(RECT{200, 200, 800, 600}, RECT{100, 200, 900, 600});
    auto upright = Photo(RECT{200, 200, 800, 600}, RECT{100, 200, 900, 600});
    turned->m_fAngle = angle;
    int total = 0, differ = 0;
    for (int y = -100; y < 900; y += 29)
      for (int x = -100; x < 1100; x += 31) {
        POINT back{x, y};
        RotatePoint(-angle, 500, 400, &back);
        ++total;
        if (Hit(*turned, x, y) != Hit(*upright, back.x, back.y)) ++differ;
      }
    EXPECT_LT(differ * 100, total) << angle << ": " << differ << " of " << total;
  }
}

TEST(PhotoHit, OtherKindsAndStates) {
  // QR code: only its body.
  auto qr = Photo(RECT{100, 100, 300, 300}, RECT{100, 100, 300, 300}, 100, 100, IMAGETYPE_QRCODE);
  EXPECT_EQ(Hit(*qr, 300, 300), 0);
  EXPECT_EQ(Hit(*qr, 200, 200), 8);
  // Background: no handles, its body and close mark.
  auto bg = Photo(RECT{0, 0, 1000, 1000}, RECT{0, 0, 1000, 1000}, 100, 100, IMAGETYPE_BG_LEFT);
  EXPECT_EQ(Hit(*bg, 999, 999), 8);
  EXPECT_EQ(Hit(*bg, 985, 12), 4);
  EXPECT_EQ(Hit(*bg, 1200, 12), 0);
  // Clip art: transparent pixels let the click through.
  auto clip = Photo(RECT{100, 100, 500, 500}, RECT{100, 100, 500, 500}, 40, 40, IMAGETYPE_CLIPART);
  clip->m_pbmAdjust->fill(Qt::transparent);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) clip->m_pbmAdjust->setPixel(x, y, qRgba(255, 0, 0, 255));
  EXPECT_EQ(Hit(*clip, 200, 150), 8);
  EXPECT_EQ(Hit(*clip, 200, 400), 256);
  clip->m_fAngle = 180.0f;  // turned over: the opaque half is now below
  EXPECT_EQ(Hit(*clip, 200, 400), 8);
  EXPECT_EQ(Hit(*clip, 200, 150), 256);
  clip->m_dwClipType = 1;
  EXPECT_EQ(Hit(*clip, 200, 150), 8);
  // Empty frame: the inner area, the rest of the frame, outside.
  auto empty = Photo(RECT{0, 0, 1000, 1000}, RECT{0, 0, 1000, 1000});
  empty->m_pbmAdjust.reset();
  EXPECT_EQ(Hit(*empty, 500, 500), 128);
  EXPECT_EQ(Hit(*empty, 50, 500), 8);
  EXPECT_EQ(Hit(*empty, 500, 200), 8);
  EXPECT_EQ(Hit(*empty, 1500, 500), 0);
}

TEST(PhotoHit, FaceAlarmBalloon) {
  CEditorViewData view;
  auto obj = Photo(RECT{100, 100, 700, 500}, RECT{100, 100, 700, 500});
  obj->m_FaceInfo.bAlarm = 1;
  QImage canvas(800, 600, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&canvas);
  obj->DrawFaceAlarm(&painter, &view, 0, obj->m_rtLayout);
  painter.end();
  ASSERT_TRUE(obj->m_pToolTip);
  const RECT b = obj->m_pToolTip->m_rect;
  EXPECT_EQ(b, (RECT{272, 273, 528, 327}));
  struct Case {
    int x, y, mode, code;
  };
  const Case cases[] = {
      {b.left + 200, b.top + 40, 0, 0x3008},
      {b.right - 5, b.top + 5, 0, 0x100C},
      {b.left + 20, b.top + 20, 0, 0x1008},
      {b.left + 200, b.top + 40, 1, 8},  // picture mode: no balloon
  };
  for (const Case& c : cases) EXPECT_EQ(Hit(*obj, c.x, c.y, c.mode), c.code) << c.x << "," << c.y;
  obj->m_FaceInfo.bAlarm = 2;
  EXPECT_EQ(Hit(*obj, b.left + 200, b.top + 40), 8);
  obj->m_FaceInfo.bAlarm = 1;
  obj->m_fAngle = 10.0f;
  EXPECT_NE(Hit(*obj, b.left + 200, b.top + 40), 0x3008);

  // The page drawing keeps nothing of the balloon: the hit test finds it where
  // the drawing shows it for the current view.
  auto drawnByThePage = Photo(RECT{100, 100, 700, 500}, RECT{100, 100, 700, 500});
  drawnByThePage->m_FaceInfo.bAlarm = 1;
  EXPECT_EQ(Hit(*drawnByThePage, b.left + 200, b.top + 40), 8);  // no view: no balloon
  EXPECT_EQ(Hit(*drawnByThePage, b.left + 200, b.top + 40, 0, nullptr, &view), 0x3008);
  EXPECT_EQ(Hit(*drawnByThePage, b.right - 5, b.top + 5, 0, nullptr, &view), 0x100C);
  view.m_pEditLayout = drawnByThePage.get();  // the photo being edited shows none
  EXPECT_EQ(Hit(*drawnByThePage, b.left + 200, b.top + 40, 0, nullptr, &view), 8);
  view.m_pEditLayout = nullptr;
}

TEST(PhotoHit, MaskedPhotoOutsideItsFrame) {
  auto obj = Photo(RECT{200, 200, 400, 400}, RECT{200, 200, 400, 400});
  // A 40 x 20 mask whose window x 10..30 lies on the frame: the whole mask
  // covers x 100..500 of the page.
  obj->m_rtMask = RECT{10, 0, 30, 20};
  obj->m_nMaskWidth = 40;
  obj->m_nMaskHeight = 20;
  obj->m_pbmMask = std::make_shared<QImage>(40, 20, QImage::Format_ARGB32);
  obj->m_pbmMask->fill(Qt::transparent);
  for (int y = 0; y < 20; ++y) obj->m_pbmMask->setPixel(0, y, qRgba(0, 0, 0, 255));  // x 100..110 of the page
  EXPECT_EQ(Hit(*obj, 105, 300), 8);
  EXPECT_EQ(Hit(*obj, 150, 300), 0);
  // Without the mask's size its placement is unknown: nothing outside the frame is hit.
  obj->m_nMaskWidth = obj->m_nMaskHeight = 0;
  EXPECT_EQ(Hit(*obj, 105, 300), 0);
}

TEST(PhotoEdit, ButtonAndTrimRectangles) {
  EXPECT_EQ(CImageObj::GetTopButtonRect(100, 200, 0.5f), (RECT{110, 210, 144, 244}));
  EXPECT_EQ(CImageObj::GetMiddleButtonRect(100, 200, 1.0f), (RECT{105, 232, 122, 249}));
  EXPECT_EQ(CImageObj::GetBottomButtonRect(100, 200, 1.0f), (RECT{105, 259, 122, 276}));
  EXPECT_EQ(CImageObj::GetTrimButtonRect(RECT{0, 0, 101, 100}, 1.0f), (RECT{32, 31, 69, 68}));
  EXPECT_EQ(CImageObj::GetTrimButtonRect(RECT{0, 0, 37, 100}, 1.0f), (RECT{}));
  EXPECT_EQ(CImageObj::GetTrimButtonRect(RECT{0, 0, 100, 74}, 0.5f), (RECT{}));
}

TEST(PhotoEdit, ResizeByHandle) {
  struct Case {
    const char* name;
    std::uint32_t type;
    int pixels;  // square JPEG of this many pixels
    int handle, keepAspect, follows, x, y;
    RECT frame, start;
    int result;
    RECT wantFrame;
  };
  const Case cases[] = {
      {"photo stops at 300", IMAGETYPE_PHOTO, 3000, 5, 0, 0, 100, 100, {0, 0, 1000, 800}, {}, 1, {0, 0, 300, 300}},
      {"clip art stops at 100", IMAGETYPE_CLIPART, 3000, 5, 0, 0, 10, 10, {0, 0, 1000, 800}, {}, 1, {0, 0, 100, 100}},
      {"natural size stops it", IMAGETYPE_PHOTO, 600, 5, 0, 0, 3000, 3000, {0, 0, 500, 500}, {}, 1,
       {0, 0, 1000, 1000}},
      {"left handle moves the left edge", IMAGETYPE_PHOTO, 3000, 8, 0, 0, 1250, 999, {500, 500, 1500, 1000}, {}, 1,
       {250, 500, 1500, 1000}},
      {"top handle keeps 300", IMAGETYPE_PHOTO, 3000, 2, 0, 0, 0, 1400, {500, 500, 1500, 1000}, {}, 1,
       {500, 700, 1500, 1000}},
      {"keep aspect of a wide start", IMAGETYPE_PHOTO, 3000, 5, 1, 0, 600, 200, {0, 0, 400, 200}, {0, 0, 400, 200},
       1, {0, 0, 600, 300}},
      {"centre leaves the page", IMAGETYPE_PHOTO, 30000, 5, 1, 0, 16000, 8000, {0, 0, 400, 200}, {0, 0, 400, 200},
       0, {0, 0, 400, 200}},
      {"no change", IMAGETYPE_PHOTO, 3000, 5, 0, 0, 1000, 800, {0, 0, 1000, 800}, {}, 0, {0, 0, 1000, 800}},
      {"QR codes are not resized", IMAGETYPE_QRCODE, 3000, 5, 0, 0, 2000, 2000, {0, 0, 500, 500}, {}, 0,
       {0, 0, 500, 500}},
  };
  for (const Case& c : cases) {
    auto obj = Photo(c.frame, c.frame, c.pixels, c.pixels, c.type);
    EXPECT_EQ(obj->ResizeFrame(c.handle, c.keepAspect, c.follows, c.x, c.y, kArea, c.start), c.result) << c.name;
    EXPECT_EQ(obj->m_rtLayout, c.wantFrame) << c.name;
  }
  // A photo's picture is refitted to cover the new frame; with frame-follows
  // the frame takes the picture's size.
  auto obj = Photo(RECT{0, 0, 400, 200}, RECT{0, 0, 400, 200}, 3000, 1500);
  ASSERT_EQ(obj->ResizeFrame(5, 0, 0, 500, 500, kArea, RECT{}), 1);
  EXPECT_EQ(obj->m_rtLayout, (RECT{0, 0, 500, 500}));
  EXPECT_EQ(obj->m_rtImage, (RECT{-250, 0, 750, 500}));
  auto follows = Photo(RECT{0, 0, 400, 200}, RECT{0, 0, 400, 200}, 3000, 1500);
  ASSERT_EQ(follows->ResizeFrame(5, 1, 1, 800, 400, kArea, RECT{0, 0, 400, 200}), 1);
  EXPECT_EQ(follows->m_rtLayout, follows->m_rtImage);
  EXPECT_EQ(follows->m_rtLayout, (RECT{0, 0, 800, 400}));
}

TEST(PhotoEdit, SnapFrameEdges) {
  struct Case {
    RECT in;
    RECT want;
  };
  // Guide {100, 100, 900, 700}, tolerance 5 everywhere.
  const Case cases[] = {
      {{103, 300, 500, 400}, {100, 300, 500, 400}},  // 3 px right of the guide: onto it
      {{120, 300, 500, 400}, {152, 300, 500, 400}},  // inside the band: pushed 52 px in
      {{160, 300, 500, 400}, {160, 300, 500, 400}},  // clear of the band
      {{200, 300, 897, 400}, {200, 300, 900, 400}},
      {{200, 300, 880, 400}, {200, 300, 848, 400}},
      {{200, 104, 500, 700}, {200, 100, 500, 700}},
      {{200, 130, 500, 690}, {200, 152, 500, 648}},
  };
  for (const Case& c : cases) {
    auto obj = Photo(RECT{}, RECT{}, 3000, 3000);
    RECT rc = c.in;
    EXPECT_EQ(obj->SnapFrameRect(&rc, RECT{100, 100, 900, 700}, 5, 5, 5, 5), 1);
    EXPECT_EQ(rc, c.want) << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom;
  }
  // The natural on-page size limits the result; metafiles are not snapped.
  auto small = Photo(RECT{}, RECT{}, 120, 60);  // 200 x 100 on the page
  RECT rc{200, 200, 600, 600};
  ASSERT_EQ(small->SnapFrameRect(&rc, RECT{0, 0, 10, 10}, 1, 1, 1, 1), 1);
  EXPECT_EQ(rc, (RECT{200, 200, 400, 300}));
  small->m_guidRawFormat = ImageFormat::EMF;
  EXPECT_EQ(small->SnapFrameRect(&rc, RECT{}, 1, 1, 1, 1), 0);
  EXPECT_EQ(small->SnapFrameRect(nullptr, RECT{}, 1, 1, 1, 1), 0);
}

TEST(PhotoEdit, MoveObjectKeepsItOnThePage) {
  const RECT margins{47, 47, 47, 47};
  struct Case {
    const char* name;
    std::uint32_t type;
    RECT frame;
    int dx, dy, snap, result;
    RECT want;
  };
  const Case cases[] = {
      {"plain move", IMAGETYPE_PHOTO, {1000, 1000, 1400, 1300}, 50, -20, 0, 1, {1050, 980, 1450, 1280}},
      {"centre held on the page", IMAGETYPE_PHOTO, {100, 100, 500, 400}, -600, 0, 0, 1, {-200, 100, 200, 400}},
      {"QR code stops inside the margin", IMAGETYPE_QRCODE, {200, 200, 400, 400}, -150, -190, 0, 1,
       {94, 94, 294, 294}},
      {"QR code at the far side", IMAGETYPE_QRCODE, {6500, 3000, 6700, 3200}, 500, 500, 0, 1,
       {6706, 3206, 6906, 3406}},
      {"snapped onto the page edge", IMAGETYPE_PHOTO, {60, 500, 460, 800}, -50, 0, 1, 1, {0, 500, 400, 800}},
      {"nothing moves", IMAGETYPE_PHOTO, {1000, 1000, 1400, 1300}, 0, 0, 0, 0, {1000, 1000, 1400, 1300}},
  };
  for (const Case& c : cases) {
    const RECT picture{c.frame.left - 10, c.frame.top, c.frame.right + 10, c.frame.bottom};
    auto obj = Photo(c.frame, picture, 3000, 3000, c.type);
    EXPECT_EQ(obj->MoveObject(c.snap, c.dx, c.dy, kArea, margins), c.result) << c.name;
    EXPECT_EQ(obj->m_rtLayout, c.want) << c.name;
    EXPECT_EQ(obj->m_rtImage.left, obj->m_rtLayout.left - 10) << c.name;
  }
}

TEST(PhotoEdit, PanThePictureInsideItsFrame) {
  struct Case {
    const char* name;
    RECT picture;
    int dx, dy, result;
    RECT want;
  };
  const RECT frame{100, 100, 500, 400};
  const Case cases[] = {
      {"sideways only", {0, 100, 700, 400}, -50, 80, 1, {-50, 100, 650, 400}},
      {"stops at the right edge", {0, 100, 700, 400}, -500, 0, 1, {-200, 100, 500, 400}},
      {"stops at the left edge", {0, 100, 700, 400}, 500, 0, 1, {100, 100, 800, 400}},
      {"vertical overflow", {100, 0, 500, 600}, 70, 40, 1, {100, 40, 500, 640}},
      {"already at the edge", {100, 100, 800, 400}, 30, 0, 0, {100, 100, 800, 400}},
  };
  for (const Case& c : cases) {
    auto obj = Photo(frame, c.picture);
    EXPECT_EQ(obj->MovePicture(c.dx, c.dy), c.result) << c.name;
    EXPECT_EQ(obj->m_rtImage, c.want) << c.name;
  }
  auto empty = Photo(frame, frame);
  empty->m_pbmAdjust.reset();
  EXPECT_EQ(empty->MovePicture(10, 10), 0);
}

TEST(PhotoEdit, FitPictureToANewFrame) {
  const RECT area{0, 0, 2000, 1000};
  struct Case {
    const char* name;
    int w, h;  // JPEG pixels
    RECT frame;
    RECT wantFrame, wantPicture;
    int limit;
  };
  const Case cases[] = {
      {"covering", 3000, 1500, {0, 0, 500, 500}, {0, 0, 500, 500}, {-250, 0, 750, 500}, 0},
      {"natural size reached", 600, 300, {0, 0, 1500, 900}, {0, 0, 1000, 500}, {0, 0, 1000, 500}, 1},
      {"as high as the page", 1200, 600, {0, 0, 2000, 1000}, {0, 0, 2000, 1000}, {0, 0, 2000, 1000}, 1},
  };
  for (const Case& c : cases) {
    auto obj = Photo(RECT{}, RECT{}, c.w, c.h);
    EXPECT_EQ(obj->FitPictureToFrame(1, c.frame, area), 1) << c.name;
    EXPECT_EQ(obj->m_rtLayout, c.wantFrame) << c.name;
    EXPECT_EQ(obj->m_rtImage, c.wantPicture) << c.name;
    EXPECT_EQ(obj->m_bEnlargeLimit, c.limit) << c.name;
  }
  auto empty = Photo(RECT{}, RECT{});
  empty->m_pbmAdjust.reset();
  EXPECT_EQ(empty->FitPictureToFrame(1, RECT{0, 0, 10, 10}, area), 0);
}

TEST(PhotoEdit, SelectionDecoration) {
  QImage canvas(600, 500, QImage::Format_ARGB32_Premultiplied);
  auto draw = [&canvas](CImageObj& obj, int notice1, int notice2) {
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    obj.DrawSelectHandles(&painter, notice1, notice2, 0.5f);
    EXPECT_TRUE(painter.transform().isIdentity());
  };
  auto obj = Photo(RECT{200, 200, 800, 800}, RECT{0, 200, 1000, 800});
  draw(*obj, 0, 0);
  EXPECT_NE(canvas.pixel(400, 400), qRgb(0, 0, 0));  // resize grip at the zoomed corner
  EXPECT_NE(canvas.pixel(244, 246), qRgb(0, 0, 0));  // trim button in the middle
  EXPECT_NE(canvas.pixel(110, 110), qRgb(0, 0, 0));  // top button
  // The cannot-enlarge notice: a white box over the middle of the picture.
  auto whiteAround = [&canvas] {
    int count = 0;
    for (int y = 200; y < 300; ++y)
      for (int x = 150; x < 350; ++x) count += canvas.pixel(x, y) == qRgb(255, 255, 255);
    return count;
  };
  const int plain = whiteAround();
  obj->m_bEnlargeLimit = 1;
  draw(*obj, 0, 1);
  EXPECT_GT(whiteAround(), plain + 3000);
  draw(*obj, 1, 1);
  EXPECT_EQ(whiteAround(), plain);
  // Backgrounds show nothing.
  auto bg = Photo(RECT{0, 0, 400, 400}, RECT{0, 0, 400, 400}, 10, 10, IMAGETYPE_BG_RIGHT);
  draw(*bg, 0, 0);
  EXPECT_EQ(canvas.pixel(200, 200), qRgb(0, 0, 0));
}
