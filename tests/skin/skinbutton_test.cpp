/*
 * Exercises a button that is painted from one picture per state, using solid colours so that the
 * dominant colour of a grabbed button tells which face was drawn. ChooseFace is checked as a plain
 * table first; after that, simulated mouse and key input drives real buttons through hover, press,
 * release and check. Radio buttons of a group clear one another through posted events, so those
 * tests have to deliver the events themselves before looking. The rest covers masks, captions,
 * listed art and mirrored faces.
 */
#include "ui/skin/SkinButton.h"

#include "tests/support/GuiTest.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using ac::skin::Face;

namespace {

QImage Solid(QSize size, QColor colour) {
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  img.fill(colour);
  return img;
}

// The four colours lie far apart, so a dominant colour can match just one face.
const QColor kNormal(40, 120, 200), kPressed(20, 60, 100), kHover(120, 200, 250), kDisabled(150, 150, 150);

// A window holding skinned buttons of 60 x 30 with one solid colour per face.
struct ButtonBench {
  QWidget window;
  ButtonBench() {
    window.resize(300, 100);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // The window is the button's parent and deletes it. The pictures have the button's exact size
  // and no mask is given, so a face covers the whole button. show() is needed because a child
  // added to a window that is already visible stays hidden.
  CxSkinButton* Add(CxSkinButton::Kind kind, int x, int group = 0) {
    auto* b = new CxSkinButton(&window, kind);
    const QSize s(60, 30);
    b->SetSkinImages(Solid(s, kNormal), Solid(s, kPressed), Solid(s, kHover), Solid(s, kDisabled), QImage(), 1, 0);
    b->setGeometry(x, 10, 60, 30);
    b->SetGroup(group);
    b->show();
    return b;
  }
};

QRgb Shown(CxSkinButton* b) { return ac::test::DominantColour(ac::test::GrabWidget(b), b->rect()); }

}  // namespace

// The rows fix the priority: disabled wins over checked, pressed or checked wins over hover, and
// hover counts only if there is a face for it. The shift is separate from the face, as the last
// row shows: a disabled face with a moved caption.
TEST(SkinButtonFace, ChosenFromTheState) {
  struct Case {
    bool enabled, down, checked, hover, hasHover;
    Face face;
    bool shifted;
  };
  const Case cases[] = {
      {true, false, false, false, true, Face::Normal, false},
      {true, false, false, true, true, Face::Hover, false},
      {true, false, false, true, false, Face::Normal, false},  // no hover face: the normal one
      {true, true, false, true, true, Face::Pressed, true},
      {true, false, true, false, true, Face::Pressed, true},  // checked shows pressed
      {false, false, false, true, true, Face::Disabled, false},
      {false, false, true, false, true, Face::Disabled, true},  // the caption still moves when checked
  };
  for (const Case& c : cases) {
    const auto got = ac::skin::ChooseFace(c.enabled, c.down, c.checked, c.hover, c.hasHover);
    EXPECT_EQ(got.face, c.face) << c.enabled << c.down << c.checked << c.hover << c.hasHover;
    EXPECT_EQ(got.shifted, c.shifted);
  }
}

TEST(SkinButton, StatesFollowTheMouse) {
  ButtonBench bench;
  CxSkinButton* b = bench.Add(CxSkinButton::Push, 10);
  QSignalSpy clicks(b, &QAbstractButton::clicked);
  EXPECT_EQ(Shown(b), kNormal.rgb());

  QTest::mouseMove(b, QPoint(30, 15));
  EXPECT_TRUE(b->IsHover());
  EXPECT_EQ(Shown(b), kHover.rgb());

  // a press ends the hover and shows the pressed face
  QTest::mousePress(b, Qt::LeftButton, {}, QPoint(30, 15));
  EXPECT_FALSE(b->IsHover());
  EXPECT_TRUE(b->IsPressed());
  EXPECT_EQ(Shown(b), kPressed.rgb());

  // moving out lifts the face; moving back presses it again
  QTest::mouseMove(b, QPoint(200, 80));
  // The mouse button is still held here, so the face goes back to Normal and not to Hover, and no
  // click has been made yet.
  EXPECT_EQ(b->CurrentFace(), Face::Normal);
  QTest::mouseMove(b, QPoint(30, 15));
  EXPECT_EQ(b->CurrentFace(), Face::Pressed);

  QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(30, 15));
  EXPECT_FALSE(b->IsPressed());
  EXPECT_EQ(clicks.count(), 1);

  b->setEnabled(false);
  EXPECT_EQ(Shown(b), kDisabled.rgb());
  // Neither the press nor the release may count while the button is disabled, so the total stays
  // at the one click from before.
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(30, 15));
  EXPECT_EQ(clicks.count(), 1);
}

TEST(SkinButton, CheckStateTable) {
  // what one gesture does to a button of each kind that starts unchecked
  enum Gesture { Click, ReleaseOutside, DoubleClick, Space, SetCheckOne };
  struct Case {
    CxSkinButton::Kind kind;
    Gesture gesture;
    int checkAfter;
    int clicks;
  };
  const Case cases[] = {
      {CxSkinButton::Push, Click, 0, 1},
      {CxSkinButton::Push, SetCheckOne, 0, 0},  // a push button never checks
      {CxSkinButton::Check, Click, 1, 1},
      {CxSkinButton::Check, ReleaseOutside, 0, 0},
      {CxSkinButton::Check, DoubleClick, 0, 2},  // two presses, two releases: toggled twice
      {CxSkinButton::Check, Space, 1, 1},
      {CxSkinButton::Radio, Click, 1, 1},
      {CxSkinButton::Radio, DoubleClick, 1, 2},
      {CxSkinButton::Radio, ReleaseOutside, 0, 0},
  };
  for (const Case& c : cases) {
    // A new bench for every row, so that a check left by one gesture cannot leak into the next.
    ButtonBench bench;
    CxSkinButton* b = bench.Add(c.kind, 10);
    QSignalSpy clicks(b, &QAbstractButton::clicked);
    const QPoint in(30, 15), out(250, 80);
    switch (c.gesture) {
      case Click: QTest::mouseClick(b, Qt::LeftButton, {}, in); break;
      case ReleaseOutside:
        QTest::mousePress(b, Qt::LeftButton, {}, in);
        // The pointer leaves the button before the release, which calls the gesture off: no click
        // and no change of the check.
        QTest::mouseMove(b, out);
        QTest::mouseRelease(b, Qt::LeftButton, {}, out);
        break;
      case DoubleClick:
        QTest::mouseClick(b, Qt::LeftButton, {}, in);
        QTest::mouseDClick(b, Qt::LeftButton, {}, in);
        // This release ends the second press, the one the double click stands for. A Check button
        // thus goes 0, 1, 0, while a Radio button stays at 1 because a second click does not clear
        // it.
        QTest::mouseRelease(b, Qt::LeftButton, {}, in);
        break;
      case Space:
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Space);
        break;
      case SetCheckOne: b->SetCheck(1); break;
    }
    EXPECT_EQ(b->GetCheck(), c.checkAfter) << "kind " << c.kind << " gesture " << c.gesture;
    EXPECT_EQ(clicks.count(), c.clicks) << "kind " << c.kind << " gesture " << c.gesture;
  }
}

// Checking a radio button takes effect at once, but its neighbours clear themselves later, through
// a posted event. In between, two buttons of one group can both be checked, so code that reads the
// group has to let the events run first.
TEST(SkinButton, RadioGroupIsExclusive) {
  ButtonBench bench;
  CxSkinButton* a = bench.Add(CxSkinButton::Radio, 0, 1);
  CxSkinButton* b = bench.Add(CxSkinButton::Radio, 70, 1);
  CxSkinButton* other = bench.Add(CxSkinButton::Radio, 140, 2);  // another group
  // checked twice before the event loop ran: the later check wins
  b->SetCheck(1);
  a->SetCheck(1);
  other->SetCheck(1);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(a->GetCheck(), 1);
  EXPECT_EQ(b->GetCheck(), 0);
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(30, 15));
  // Looked at before the posted events are sent: the clicked button does not wait for its
  // neighbours.
  EXPECT_EQ(b->GetCheck(), 1);
  // the others clear themselves when the posted message arrives
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(a->GetCheck(), 0);
  EXPECT_EQ(other->GetCheck(), 1);
  EXPECT_EQ(Shown(a), kNormal.rgb());
  EXPECT_EQ(Shown(b), kPressed.rgb());
}

TEST(SkinButton, MaskShapesTheButtonAndItsClickArea) {
  QWidget window;
  window.resize(200, 120);
  window.setAutoFillBackground(true);
  QPalette pal;
  // A colour that none of the faces uses, so that the window can be recognised through the
  // masked-out half.
  pal.setColor(QPalette::Window, QColor(10, 200, 10));
  window.setPalette(pal);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // mask 40 x 20: the left half is the button, the right half white (outside)
  QImage mask(40, 20, QImage::Format_RGB32);
  mask.fill(Qt::white);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) mask.setPixel(x, y, qRgb(0, 0, 0));
  auto* b = new CxSkinButton(&window);
  // Larger than the mask on purpose; otherwise the size check below would pass without any
  // resizing.
  b->setGeometry(10, 10, 100, 80);
  b->SetSkinImages(Solid({40, 20}, kNormal), Solid({40, 20}, kPressed), QImage(), QImage(), mask, 0, 0);
  b->show();
  EXPECT_EQ(b->size(), QSize(40, 20));  // draw mode 0 takes the mask's size
  EXPECT_TRUE(b->MaskRegion().contains(QPoint(5, 5)));
  EXPECT_FALSE(b->MaskRegion().contains(QPoint(30, 5)));

  QSignalSpy clicks(b, &QAbstractButton::clicked);
  // QTest sends the click straight to the button, without looking up which widget lies under the
  // point, so the button itself has to refuse it.
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(30, 10));  // white in the mask
  EXPECT_EQ(clicks.count(), 0);
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 10));
  EXPECT_EQ(clicks.count(), 1);

  // the face shows where the mask is black, the window behind where it is white
  const QImage shot = ac::test::GrabWidget(&window);
  EXPECT_TRUE(ac::test::SameColour(shot.pixel(15, 15), kNormal.rgb(), 2));
  EXPECT_TRUE(ac::test::SameColour(shot.pixel(40, 15), qRgb(10, 200, 10), 2));
}

// Pure white alone is outside; a difference of 1 in one channel already puts a pixel inside. Row 0
// has the runs 0 to 1 and 4. The pixel at (5, 2) is the last of its row, so a run must also be
// closed at the row's end and not just by a white pixel. A null image gives an empty region.
TEST(SkinButton, RegionFromMaskGathersRuns) {
  // rows with two runs, a row with none
  QImage mask(6, 3, QImage::Format_RGB32);
  mask.fill(Qt::white);
  for (int x : {0, 1, 4}) mask.setPixel(x, 0, qRgb(20, 20, 20));
  mask.setPixel(5, 2, qRgb(255, 255, 254));  // almost white is inside
  const QRegion r = ac::skin::RegionFromMask(mask);
  EXPECT_TRUE(r.contains(QPoint(0, 0)) && r.contains(QPoint(1, 0)) && r.contains(QPoint(4, 0)));
  EXPECT_FALSE(r.contains(QPoint(2, 0)) || r.contains(QPoint(3, 0)) || r.contains(QPoint(5, 0)));
  EXPECT_FALSE(r.contains(QPoint(0, 1)));
  EXPECT_TRUE(r.contains(QPoint(5, 2)));
  EXPECT_TRUE(ac::skin::RegionFromMask(QImage()).isEmpty());
}

TEST(SkinButton, CaptionOnlyWhenTextIsSet) {
  ButtonBench bench;
  CxSkinButton* b = bench.Add(CxSkinButton::Push, 10);
  const QImage plain = ac::test::GrabWidget(b);
  b->SetTextColor(Qt::white);
  b->setText(QStringLiteral("保存"));
  const QImage captioned = ac::test::GrabWidget(b);
  // One per cent of 60 x 30 is 18 pixels, enough to show that text was drawn without depending on
  // the font.
  EXPECT_GT(ac::test::DiffRatio(plain, captioned, 30), 0.01);
  b->setText(QString());
  // Tolerance 0: clearing the text must restore the very same picture.
  EXPECT_EQ(ac::test::DiffRatio(plain, ac::test::GrabWidget(b), 0), 0.0);
}

// The button is narrower and taller than its face: 50 of the 54 columns fit, and the rows from 36
// to 60 stay uncovered. Row 45 would show the face if it were stretched to the button's height.
TEST(SkinButton, SkinFromTheArtLists) {
  ButtonBench bench;
  auto* b = new CxSkinButton(&bench.window);
  b->setGeometry(0, 0, 50, 61);
  b->SetSkin(518, 517, 519, 516, 0, 0, 0);  // the tool bar's Save button
  b->show();
  const QImage shot = ac::test::GrabWidget(b);
  EXPECT_EQ(shot.size(), QSize(50, 61));
  // the face is drawn at its own size (54 x 36) from the top-left corner, not stretched
  EXPECT_FALSE(ac::test::SameColour(shot.pixel(10, 45), shot.pixel(10, 10), 3));
}

TEST(SkinButton, UpsideDownMirrorsTheFaces) {
  ButtonBench bench;
  QImage face(60, 30, QImage::Format_ARGB32_Premultiplied);
  face.fill(kNormal);
  for (int y = 15; y < 30; ++y)
    for (int x = 0; x < 60; ++x) face.setPixel(x, y, kPressed.rgb());
  auto* b = new CxSkinButton(&bench.window);
  b->setGeometry(10, 10, 60, 30);
  b->SetSkinImages(face, face, QImage(), QImage(), QImage(), 1, 0);
  b->show();
  EXPECT_EQ(ac::test::GrabWidget(b).pixel(5, 5), kNormal.rgb());
  // Set after the pictures were handed over, so the faces have to turn without a new SetSkinImages
  // call. Row 5 then shows picture row 24, which is in the lower colour, and row 25 shows picture
  // row 4.
  b->m_bUpsideDown = true;
  b->update();
  EXPECT_EQ(ac::test::GrabWidget(b).pixel(5, 5), kPressed.rgb());
  EXPECT_EQ(ac::test::GrabWidget(b).pixel(5, 25), kNormal.rgb());
}
