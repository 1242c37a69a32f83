/*
 * Tests the page objects: how a record's fields are copied, swapped and cloned, how handles, hit
 * tests and snapping work out their geometry, and how a photo object clears, copies and turns its
 * picture. The first tests run on a table that names each listed field once, with a setter, a
 * comparison and the copies that carry it, so one seed number can fill a whole object and another
 * seed tells old values from new. The photo tests set members directly and then check what is left
 * of path, type, mask, bitmaps and empty-frame brush. Files come from a temporary folder, and a
 * work-copies object stands in for the editor, recording which files it was asked to release.
 */
#include "model/page/ImageObj.h"
#include "model/page/ObjControl.h"
#include "model/page/QRCodeObj.h"
#include "model/page/TextObj.h"
#include "tests/model/WorkCopiesForTests.h"
#include "tests/support/PrintRect.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Which copies carry a field.
enum Carry {
  kAlways,       // Copy without the picture fields
  kWithPicture,  // only Copy with the picture fields
  kNever,        // never copied
};

// One row of the field table. The set function writes a value derived from a seed into the member,
// and same compares that member between two objects, so a test can loop over fields of different
// types without knowing them.
struct Field {
  const char* name;
  Carry carry;
  bool photoClone;  // carried by the clone of a photo (with its own file copy)
  std::function<void(CObjControl&, int)> set;
  std::function<bool(const CObjControl&, const CObjControl&)> same;
};

// The four edges differ from each other, so a copy that mixes up two of them shows. R(100) is
// {100, 101, 112, 113}, a rectangle 12 wide and 12 high.
RECT R(int v) { return RECT{v, v + 1, v + 12, v + 13}; }
QString S(int v) { return QStringLiteral("text-%1").arg(v); }
// Only the first part of the id follows the seed; the rest is constant, which is enough for two
// seeds to give two ids.
QUuid G(int v) { return QUuid(uint(v), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10); }

// Builds one row from a member name. The expression is pasted into the setter, so it must use the
// name v for the seed, and the member's type needs an operator==. A braced RECT written straight
// into a row would be split at its commas by the preprocessor, which the parentheses of a helper
// call such as R(v) prevent.
#define FIELD(member, carry, clone, expr) \
  Field{#member, carry, clone, [](CObjControl& o, int v) { o.member = expr; }, \
        [](const CObjControl& a, const CObjControl& b) { return a.member == b.member; }}

// A new copyable member of the record needs a row here, or the copy, swap and clone tests will not
// notice when it is lost. The small offsets from v give neighbouring members of one type different
// values, so that a mix-up shows: with seed 100 the image rectangle starts at 100, the layout at
// 102 and the crop at 104.
const std::vector<Field>& Fields() {
  static const std::vector<Field> fields = {
      FIELD(m_crColor, kWithPicture, false, COLORREF(v * 3)),
      FIELD(m_rtImage, kAlways, true, R(v)),
      FIELD(m_rtLayout, kAlways, true, R(v + 2)),
      FIELD(m_rtCrop, kAlways, true, R(v + 4)),
      FIELD(m_nImageWidth, kWithPicture, true, std::uint32_t(v + 5)),
      FIELD(m_nImageHeight, kWithPicture, true, std::uint32_t(v + 6)),
      FIELD(m_guidRawFormat, kWithPicture, true, G(v)),
      FIELD(m_strFilePath, kWithPicture, true, S(v)),
      FIELD(m_strFileURL, kWithPicture, true, S(v + 1)),
      FIELD(m_dwClipType, kWithPicture, true, std::uint32_t(v + 7)),
      FIELD(m_dwDrawType, kWithPicture, false, v + 8),
      FIELD(m_nRotateType, kWithPicture, true, v % 8),
      FIELD(m_nEffect, kWithPicture, true, v + 9),
      FIELD(m_nContrast, kWithPicture, true, v + 10),
      FIELD(m_nTransparancy, kWithPicture, true, v + 11),
      FIELD(m_nBrightness, kWithPicture, true, v + 12),
      FIELD(m_nSaturation, kWithPicture, true, v + 13),
      FIELD(m_nColorTemp, kWithPicture, true, -v),
      FIELD(m_nStraight, kWithPicture, true, v + 14),
      FIELD(m_nMaskRotateType, kAlways, true, (v + 1) % 8),
      FIELD(m_dwMaskIndex, kAlways, true, std::uint32_t(v + 15)),
      FIELD(m_strMaskType, kAlways, true, S(v + 2)),
      FIELD(m_rtMask, kAlways, true, R(v + 6)),
      FIELD(m_nMaskWidth, kAlways, true, v + 16),
      FIELD(m_nMaskHeight, kAlways, true, v + 17),
      FIELD(m_fLineDepth, kAlways, true, float(v) + 0.5f),
      FIELD(m_fLinePadding, kAlways, true, float(v) + 1.5f),
      FIELD(m_nLinePos, kAlways, true, v + 18),
      FIELD(m_nLineStyle, kAlways, true, v + 19),
      FIELD(m_crLineColor, kAlways, true, COLORREF(v * 5)),
      FIELD(m_rtText, kAlways, true, R(v + 8)),
      FIELD(m_nMinWidth, kNever, false, v + 20),
      FIELD(m_nMinHeight, kNever, false, v + 21),
      FIELD(m_strRTF, kWithPicture, false, S(v + 3)),
      FIELD(m_bShadow, kWithPicture, false, v + 22),
      FIELD(m_bExtend, kWithPicture, false, v + 23),
      FIELD(m_strURL, kWithPicture, false, S(v + 4)),
      FIELD(m_rtGuide, kWithPicture, false, R(v + 10)),
      FIELD(m_fAngle, kAlways, true, float(v) + 0.25f),
      FIELD(m_strPath, kWithPicture, false, S(v + 5)),  // the clone gets a path of its own
  };
  // The table is a function-local static, built on the first call and shared by reference
  // afterwards.
  return fields;
}

// Fills every field from the seed; kind and image type are set by the caller.
void Fill(CObjControl& o, int seed) {
  for (const Field& f : Fields()) f.set(o, seed);
}

// A small real JPEG at path (folders made); its bytes.
QByteArray WriteJpeg(const QString& path) {
  QImage picture(6, 4, QImage::Format_RGB32);
  picture.fill(qRgb(30, 60, 90));
  // QImage::save does not create folders, so the parent folder has to exist first.
  QDir().mkpath(QFileInfo(path).absolutePath());
  // EXPECT rather than ASSERT, because ASSERT returns without a value and so compiles only in
  // functions returning void.
  EXPECT_TRUE(picture.save(path, "JPEG"));
  return ac::test::ReadFile(path);
}

// A file the file layer refuses to delete: its path is longer than the file
// operations take (folders nested below root until it is).
BitmapPtr Bitmap(int w, int h, QRgb colour) {
  auto img = std::make_shared<QImage>(w, h, QImage::Format_ARGB32);
  // A new QImage has uninitialised pixels; without the fill, comparing two bitmaps would give no
  // stable result.
  img->fill(colour);
  return img;
}

}  // namespace

TEST(PageObject, CopyCarriesItsFieldGroups) {
  // Both passes start from fresh objects. The source holds seed 100 and the target seed 500, so
  // after the copy a field must equal the source if its group was carried, and otherwise still
  // hold its value from seed 500.
  for (const bool withPicture : {false, true}) {
    CObjControl src, dst;
    Fill(src, 100);
    Fill(dst, 500);
    src.m_nObjKind = OBJKIND_TEXT;
    CObjControl::Copy(&src, &dst, withPicture);
    // The kind is not in the field table, so it is checked by itself; it is copied with and
    // without the picture fields.
    EXPECT_EQ(dst.m_nObjKind, OBJKIND_TEXT);
    for (const Field& f : Fields()) {
      const bool carried = f.carry == kAlways || (withPicture && f.carry == kWithPicture);
      CObjControl untouched;
      Fill(untouched, 500);
      EXPECT_TRUE(f.same(dst, carried ? src : untouched)) << f.name << (withPicture ? " with" : " without") << " picture";
    }
  }
  CObjControl dst;
  Fill(dst, 7);
  // A null source has to leave the target exactly as it was, so the target is compared with a
  // second object filled from the same seed.
  CObjControl::Copy(nullptr, &dst, true);  // nothing copied
  CObjControl expect;
  Fill(expect, 7);
  for (const Field& f : Fields()) EXPECT_TRUE(f.same(dst, expect)) << f.name;
}

TEST(PageObject, SwapExchangesAllButTheMinimumSize) {
  // a0 and b0 are untouched twins of a and b. After the swap the originals are gone from the
  // objects, so the twins supply the expected values.
  CObjControl a, b, a0, b0;
  Fill(a, 100);
  Fill(a0, 100);
  Fill(b, 300);
  Fill(b0, 300);
  a.m_nObjKind = a0.m_nObjKind = OBJKIND_IMAGE;
  b.m_nObjKind = b0.m_nObjKind = OBJKIND_TEXT;
  ASSERT_EQ(CObjControl::Swap(&a, &b), 1);
  EXPECT_EQ(a.m_nObjKind, OBJKIND_TEXT);
  EXPECT_EQ(b.m_nObjKind, OBJKIND_IMAGE);
  for (const Field& f : Fields()) {
    // Swap moves more than a plain Copy does: the picture fields go along as well, and just the
    // two kNever rows, the minimum width and height, stay with their object.
    const bool moved = f.carry != kNever;
    EXPECT_TRUE(f.same(a, moved ? b0 : a0)) << f.name;
    EXPECT_TRUE(f.same(b, moved ? a0 : b0)) << f.name;
  }
  // With one side null, Swap reports 0 and leaves the other object alone; b still has the kind it
  // got from the first swap.
  EXPECT_EQ(CObjControl::Swap(nullptr, &b), 0);
  EXPECT_EQ(b.m_nObjKind, OBJKIND_IMAGE);
}

TEST(PageObject, CloneByKind) {
  CObjControl none, guide;
  guide.m_nObjKind = OBJKIND_GUIDE;
  EXPECT_EQ(none.Clone(), nullptr);  // a bare record is no object of its own
  EXPECT_EQ(guide.Clone(), nullptr);

  CTextObj text;
  text.m_strRTF = "{\\rtf1 hi}";
  // Cloning goes through the base type on purpose. A caller that holds just a CObjControl must
  // still get a CTextObj back, not a sliced record.
  const CObjControl& asRecord = text;  // the copy follows the object's own kind
  auto textCopy = asRecord.Clone();
  ASSERT_NE(dynamic_cast<CTextObj*>(textCopy.get()), nullptr);
  EXPECT_EQ(textCopy->m_strRTF, text.m_strRTF);

  CQRCodeObj qr;
  qr.m_strURL = "https://example.invalid/";
  // The symbol has to be created before cloning, since the checks below compare the clone's bitmap
  // with it. They compare the QImage values, that is the pixels, not the pointers.
  ASSERT_EQ(qr.CreateQRCode(), 1);
  auto qrCopy = static_cast<const CObjControl&>(qr).Clone();
  auto* qrObject = dynamic_cast<CQRCodeObj*>(qrCopy.get());
  ASSERT_NE(qrObject, nullptr);
  EXPECT_EQ(qrObject->m_dwImageType, IMAGETYPE_QRCODE);
  EXPECT_EQ(qrObject->m_strURL, qr.m_strURL);
  ASSERT_TRUE(qrObject->m_pbmAdjust);
  EXPECT_EQ(*qrObject->m_pbmAdjust, *qr.m_pbmAdjust);

  CImageObj clipOrQr;
  // The type value has the QR bits set together with the clip art bits. Testing for the QR bits
  // alone would pick the wrong class, so the clone must keep 0x104 and come back as a CImageObj
  // that is not a CQRCodeObj.
  clipOrQr.m_dwImageType = IMAGETYPE_QRCODE | IMAGETYPE_CLIPART;  // 0x104: a photo object, not a QR code
  clipOrQr.m_strPath = "/nowhere/clip.emf";
  clipOrQr.m_pbmAdjust = Bitmap(2, 2, qRgb(1, 2, 3));
  auto clip = clipOrQr.Clone();
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->m_dwImageType, 0x104u);
  EXPECT_NE(dynamic_cast<CImageObj*>(clip.get()), nullptr);
  EXPECT_EQ(dynamic_cast<CQRCodeObj*>(clip.get()), nullptr);
}

TEST(PageObject, ClonedPhotoCarriesItsFieldsAndOwnsAFileCopy) {
  ac::test::TempFolder tmp;
  const QString file = tmp.File("images/1234.jpg");
  const QByteArray bytes = WriteJpeg(file);

  CImageObj photo;
  // Fill comes first because it also writes m_strPath; the real path set below would otherwise be
  // replaced by a seed text.
  Fill(photo, 40);
  photo.m_nObjKind = OBJKIND_IMAGE;
  photo.m_dwImageType = IMAGETYPE_PHOTO;
  photo.m_strPath = file;
  photo.m_pbmSrc = Bitmap(4, 3, qRgb(10, 20, 30));
  photo.m_pbmAdjust = Bitmap(4, 3, qRgb(40, 50, 60));
  ac::test::FileWorkCopies copies;
  // Plain Clone has nothing that could duplicate the file. It still returns an object, but with an
  // empty path, so that two photos never share one file.
  EXPECT_TRUE(photo.Clone()->m_strPath.isEmpty()) << "without work copies: an empty frame";
  auto clone = photo.CloneWith(&copies);
  ASSERT_NE(clone, nullptr);
  auto* copy = dynamic_cast<CImageObj*>(clone.get());
  ASSERT_NE(copy, nullptr);
  for (const Field& f : Fields())
    if (f.photoClone) {
      EXPECT_TRUE(f.same(*copy, photo)) << f.name;
    }
  EXPECT_EQ(copy->m_dwImageType, IMAGETYPE_PHOTO);
  // The clone's file has a new name in the same folder and the same bytes as the source.
  EXPECT_NE(copy->m_strPath, photo.m_strPath);
  EXPECT_EQ(QFileInfo(copy->m_strPath).absolutePath(), QFileInfo(file).absolutePath());
  EXPECT_EQ(ac::test::ReadFile(copy->m_strPath), bytes);
  ASSERT_TRUE(copy->m_pbmSrc && copy->m_pbmAdjust);
  EXPECT_NE(copy->m_pbmSrc, photo.m_pbmSrc);  // bitmaps of its own
  EXPECT_EQ(*copy->m_pbmAdjust, *photo.m_pbmAdjust);
  EXPECT_FALSE(copy->m_hEmptyBrush.has_value());

  // A file that is no picture cannot be copied: no clone.
  ASSERT_TRUE(ac::test::WriteFile(file, "no picture"));
  // The file is now text under a .jpg name. The photo still has its bitmaps in memory, yet the
  // clone fails as a whole and null comes back instead of a photo without its file.
  EXPECT_EQ(photo.CloneWith(&copies), nullptr);
}

TEST(PageObject, HandlePointsRectsAndCursors) {
  // The odd width and height of 21 show the rounding: the middle is 10 + 21 / 2 = 20 across and 20
  // + 10 = 30 down. Handles 1 to 8 run clockwise from the top left corner, and 0 and 9 fall back
  // to that corner.
  const RECT rc{10, 20, 31, 41};
  const POINT expect[10] = {{10, 20}, {10, 20}, {20, 20}, {31, 20}, {31, 30},
                            {31, 41}, {20, 41}, {10, 41}, {10, 30}, {10, 20}};
  for (int h = 0; h <= 9; ++h) EXPECT_EQ(GetHandlePoint(&rc, h), expect[h]) << h;
  // The extra parentheses keep the preprocessor from splitting the braced value at its comma.
  EXPECT_EQ(GetHandlePoint(nullptr, 3), (POINT{0, 0}));

  // The square grows as the zoom shrinks: 13 pixels at 1.0 and 13 / 0.5 = 26 at 0.5. Handle 1 lies
  // at (10, 20), so the square runs from 4 to 17 across; handle 5 lies at (31, 41), with 13 pixels
  // on either side.
  EXPECT_EQ(GetHandleRect(1.0f, 1, rc), (RECT{4, 14, 17, 27}));   // 6 before, 7 after the point
  EXPECT_EQ(GetHandleRect(0.5f, 5, rc), (RECT{18, 28, 44, 54}));  // 26-pixel square
  struct Cursor { int handle; Qt::CursorShape shape; };
  // Opposite handles, whose numbers differ by 4, share a cursor, and 0 gives the plain arrow.
  const Cursor cursors[] = {{1, Qt::SizeFDiagCursor}, {5, Qt::SizeFDiagCursor}, {2, Qt::SizeVerCursor},
                            {6, Qt::SizeVerCursor},   {3, Qt::SizeBDiagCursor}, {7, Qt::SizeBDiagCursor},
                            {4, Qt::SizeHorCursor},   {8, Qt::SizeHorCursor},   {0, Qt::ArrowCursor}};
  for (const Cursor& c : cursors) EXPECT_EQ(CObjControl::GetHandleCursor(c.handle), c.shape) << c.handle;
}

TEST(PageObject, PointInRotatedRect) {
  const RECT square{0, 0, 10, 10};
  struct Case { POINT pt; bool in; };
  // Without a turn the left and top edges belong to the rectangle and the right and bottom edges
  // do not, so 9 is inside and 10 is outside.
  const Case flat[] = {{{0, 0}, true}, {{9, 9}, true}, {{10, 5}, false}, {{5, 10}, false}, {{-1, 5}, false}};
  for (const Case& c : flat) EXPECT_EQ(PtInRotateRect(0, square, c.pt, {5, 5}), c.in) << c.pt.x << "," << c.pt.y;
  // A quarter turn of a square about its centre covers the square itself.
  for (int y = -3; y < 13; ++y)
    for (int x = -3; x < 13; ++x) {
      if (x == 0 || y == 0 || x >= 9 || y >= 9) continue;  // the edges depend on the rounding of the turn
      EXPECT_EQ(PtInRotateRect(90, square, {x, y}, {5, 5}), PtInRect(square, {x, y})) << x << "," << y;
    }
  const RECT big{0, 0, 100, 100};
  // Turned by 45 degrees, the square reaches 50 * 1.414, about 70.7, from its centre along the
  // axes but just 50 along the diagonals. So (50, -15), 65 away, is inside, while (5, 5), about
  // 63.6 away on a diagonal, is outside.
  const Case turned[] = {{{50, 50}, true}, {{50, -15}, true}, {{5, 5}, false}, {{95, 95}, false}, {{115, 50}, true}};
  for (const Case& c : turned) EXPECT_EQ(PtInRotateRect(45, big, c.pt, {50, 50}), c.in) << c.pt.x << "," << c.pt.y;
}

TEST(PageObject, SnapMove) {
  // G is the guide rectangle and T the tolerance for each side; inside this test G hides the id
  // helper above. The expected results move the whole rectangle and keep its size: a left edge at
  // 103 goes to 100, and the right edge follows from 303 to 300. With tolerance 10, left edges at
  // 97 and 110 snap but 90 does not. An edge at 130 is pushed to 157, 57 inside the guide, and on
  // the right 870 goes to 843, which is 900 - 57.
  const RECT G{100, 100, 900, 700};
  const RECT T{10, 10, 10, 10};
  struct Case { RECT in; RECT out; const char* why; };
  const Case cases[] = {
      {{103, 300, 303, 400}, {100, 300, 300, 400}, "left edge within the tolerance lands on the guide"},
      {{97, 300, 297, 400}, {100, 300, 300, 400}, "also from outside"},
      {{110, 300, 310, 400}, {100, 300, 300, 400}, "the tolerance includes its far end"},
      {{90, 300, 290, 400}, {90, 300, 290, 400}, "but not its near end"},
      {{130, 300, 330, 400}, {157, 300, 357, 400}, "inside the band: pushed out of it"},
      {{157, 300, 357, 400}, {157, 300, 357, 400}, "just past the band"},
      {{695, 300, 895, 400}, {700, 300, 900, 400}, "right edge lands on the guide"},
      {{670, 300, 870, 400}, {643, 300, 843, 400}, "right edge in the band: pushed out of it"},
      {{300, 105, 500, 205}, {300, 100, 500, 200}, "top edge"},
      {{300, 595, 500, 695}, {300, 600, 500, 700}, "bottom edge"},
      {{130, 130, 330, 230}, {157, 157, 357, 257}, "both axes"},
  };
  for (const Case& c : cases) {
    RECT r = c.in;
    EXPECT_EQ(CObjControl::SnapMove(&r, nullptr, G, T), 1);
    EXPECT_EQ(r, c.out) << c.why;
  }
  CImageObj clip;
  // Clip art is exempt from snapping. The rectangle is near both guides and still stays put,
  // although the call reports 1; 0 is the answer to a null rectangle.
  clip.m_dwImageType = IMAGETYPE_CLIPART;
  RECT r{103, 105, 303, 205};
  EXPECT_EQ(CObjControl::SnapMove(&r, &clip, G, T), 1);
  EXPECT_EQ(r, (RECT{103, 105, 303, 205}));
  EXPECT_EQ(CObjControl::SnapMove(nullptr, nullptr, G, T), 0);
}

TEST(PageObject, OutlineInRedForPicturesAndTexts) {
  for (const int kind : {OBJKIND_IMAGE, OBJKIND_TEXT, OBJKIND_GUIDE}) {
    QImage img(20, 20, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    CObjControl obj;
    obj.m_nObjKind = kind;
    // The three rectangles are equal, so whichever one a kind uses, the same pixels can be tested
    // for each kind.
    obj.m_rtLayout = obj.m_rtText = obj.m_rtGuide = RECT{2, 3, 12, 15};
    QPainter painter(&img);
    CObjControl::DrawOutline(&obj, &painter, Qt::SolidLine);
    // A null painter must be tolerated and draw nothing.
    CObjControl::DrawOutline(&obj, nullptr, Qt::SolidLine);
    painter.end();
    // A guide leaves the image white. For the other kinds the line falls on the right edge itself,
    // x = 12, and the inside is not filled.
    const QRgb edge = kind == OBJKIND_GUIDE ? qRgb(255, 255, 255) : qRgb(255, 0, 0);
    EXPECT_EQ(img.pixel(2, 3), edge) << kind;
    EXPECT_EQ(img.pixel(12, 9), edge) << kind;
    EXPECT_EQ(img.pixel(7, 9), qRgb(255, 255, 255)) << kind;
  }
}

TEST(PhotoObject, ConstructionDefaults) {
  CImageObj o;
  EXPECT_EQ(o.m_nObjKind, OBJKIND_IMAGE);
  EXPECT_EQ(o.m_dwImageType, 0u);
  EXPECT_EQ(o.m_dwDrawType, DRAWTYPE_STRETCH);
  // 100 is the neutral value for these four settings and 0 for the colour temperature. ClearImage
  // is expected to bring contrast and colour temperature back to the same values.
  EXPECT_EQ(o.m_nContrast, 100);
  EXPECT_EQ(o.m_nTransparancy, 100);
  EXPECT_EQ(o.m_nBrightness, 100);
  EXPECT_EQ(o.m_nSaturation, 100);
  EXPECT_EQ(o.m_nColorTemp, 0);
  EXPECT_TRUE(o.m_guidRawFormat.isNull());
  EXPECT_EQ(o.m_dwMaskIndex, 0u);
  EXPECT_TRUE(o.m_strMaskType.isEmpty());
  EXPECT_FLOAT_EQ(o.m_fLineDepth, 10.0f);
  EXPECT_FLOAT_EQ(o.m_fLinePadding, 20.0f);
  EXPECT_EQ(o.m_nLineStyle, 0);
  EXPECT_EQ(o.m_crLineColor, 0x8186F4u);
  EXPECT_FALSE(o.m_pbmSrc || o.m_pbmAdjust || o.m_pbmAlpha || o.m_pbmMask || o.m_pbmLoad || o.m_pToolTip);
  EXPECT_EQ(o.m_FaceInfo.bAlarm, 0);
}

// Clearing asks the editor to let go of a photo's picture file and touches
// no file itself: the files stay on the disk whatever the editor answers.
TEST(PhotoObject, ClearImageKeepsAMaskedFrame) {
  ac::test::TempFolder tmp;
  struct Case {
    const char* name;
    std::uint32_t type;
    std::uint32_t mask;
    const char* file;  // written into the temporary folder; none: no path
    bool undeletable;  // the editor answers that it could not delete the file
    bool keepFile;     // cleared by ClearImageKeepFile
    std::uint32_t typeAfter;
    bool released;     // the editor was asked to let go of the file
    bool pathKept;
    bool brush;
  };
  const Case cases[] = {
      {"unmasked photo", IMAGETYPE_PHOTO, 0, "a.jpg", false, false, 0, true, false, true},
      {"masked photo", IMAGETYPE_PHOTO, 12, "b.jpg", false, false, IMAGETYPE_PHOTO, true, false, true},
      {"temporary picture", IMAGETYPE_PHOTO, 0, "c.TMP", false, false, 0, true, false, true},
      {"file the editor could not delete", IMAGETYPE_PHOTO, 0, "e.tmp", true, false, 0, true, true, true},
      {"photo without a picture", IMAGETYPE_PHOTO, 0, nullptr, false, false, 0, false, false, true},
      {"clip art", IMAGETYPE_CLIPART, 0, "f.tmp", false, false, 0, false, false, false},
      {"background", IMAGETYPE_BG_LEFT, 0, "g.jpg", false, false, 0, false, false, false},
      {"photo cleared keeping its file", IMAGETYPE_PHOTO, 0, "h.tmp", false, true, 0, false, false, true},
  };
  for (const Case& c : cases) {
    const QString path = c.file ? tmp.File(c.file) : QString();
    ASSERT_TRUE(!c.file || ac::test::WriteFile(path, "x"));
    ac::test::FileWorkCopies files;
    if (c.undeletable) files.undeletable.append(path);
    // Each case starts from a fully edited photo, so that a setting which survives the clearing by
    // mistake shows up below.
    CImageObj o;
    o.m_dwImageType = c.type;
    o.SetMask(c.mask, c.mask ? "PNG" : "", c.mask ? RECT{1, 2, 3, 4} : RECT{});
    // Set after SetMask, because SetMask puts the mask's turn back to 0.
    o.m_nMaskRotateType = 3;
    o.m_strPath = path;
    o.m_strFilePath = "C:\\photos\\a.jpg";
    o.m_strFileURL = "http://x/a.jpg";
    o.m_nEffect = 3;
    o.m_nContrast = 120;
    o.m_nColorTemp = -5;
    o.m_nStraight = 4;
    o.m_rtCrop = RECT{1, 1, 5, 5};
    o.m_nRotateType = 5;
    o.m_dwClipType = 9;
    // Starts from a state other than Whole, so that the check at the end proves the clearing
    // resets it for photos.
    o.SetState(ac::PictureState::Unreadable);
    o.m_pbmSrc = o.m_pbmAdjust = Bitmap(2, 2, 0);
    o.m_pbmLoad = Bitmap(2, 2, 0);
    if (c.keepFile)
      o.ClearImageKeepFile();
    else
      o.ClearImage(files);
    EXPECT_EQ(o.m_dwImageType, c.typeAfter) << c.name;
    // The mask decides what is left. With index 12 the frame keeps its mask type, its mask turn of
    // 3 and the photo type; with index 0 these are emptied.
    EXPECT_EQ(o.m_strMaskType.isEmpty(), c.mask == 0) << c.name;
    EXPECT_EQ(o.m_nMaskRotateType, c.mask ? 3 : 0) << c.name;
    EXPECT_EQ(files.released, c.released ? QStringList{path} : QStringList{}) << c.name;
    EXPECT_TRUE(files.asked.isEmpty()) << c.name;
    EXPECT_TRUE(!c.file || QFileInfo::exists(path)) << c.name << ": the page model deletes no file";
    // The path survives only when the editor reports that it could not delete the file. The
    // isEmpty test covers the case without a file, where two empty paths would otherwise count as
    // a kept one.
    EXPECT_EQ(!path.isEmpty() && o.m_strPath == path, c.pathKept) << c.name;
    EXPECT_EQ(o.m_hEmptyBrush.has_value(), c.brush) << c.name;
    EXPECT_TRUE(o.m_strFilePath.isEmpty() && o.m_strFileURL.isEmpty()) << c.name;
    EXPECT_EQ(o.m_nEffect, 0);
    EXPECT_EQ(o.m_nContrast, 100);
    EXPECT_EQ(o.m_nColorTemp, 0);
    EXPECT_EQ(o.m_nStraight, 0);
    EXPECT_EQ(o.m_rtCrop, RECT{});
    EXPECT_EQ(o.m_nRotateType, 0);
    EXPECT_EQ(o.m_dwClipType, 0u);
    EXPECT_FALSE(o.m_pbmSrc || o.m_pbmAdjust || o.m_pbmLoad) << c.name;
    if (c.type & IMAGETYPE_PHOTO) {
      EXPECT_EQ(o.State(), ac::PictureState::Whole);
    }
  }
}

TEST(PhotoObject, CopyImageByKindOfSource) {
  ac::test::TempFolder tmp;
  const QString file = tmp.File("images/p.jpg");
  WriteJpeg(file);

  ac::test::FileWorkCopies copies;
  EXPECT_EQ(CImageObj().CopyImage(&copies, nullptr), 0);

  // A QR code: size, text and a copy of its symbol.
  CImageObj qr;
  qr.m_dwImageType = IMAGETYPE_QRCODE;
  qr.m_strURL = "https://example.invalid/";
  qr.m_nImageWidth = qr.m_nImageHeight = 116;
  qr.m_pbmAdjust = std::make_shared<QImage>(116, 116, QImage::Format_RGB888);
  qr.m_pbmAdjust->fill(Qt::white);
  CImageObj qrCopy;
  qrCopy.m_dwImageType = IMAGETYPE_QRCODE;
  // No work copies are needed here: a QR code has its symbol in memory and no file to duplicate.
  EXPECT_EQ(qrCopy.CopyImage(0, &qr), 1);
  EXPECT_EQ(qrCopy.m_strURL, qr.m_strURL);
  EXPECT_EQ(qrCopy.m_nImageWidth, 116u);
  ASSERT_TRUE(qrCopy.m_pbmAdjust);
  EXPECT_NE(qrCopy.m_pbmAdjust, qr.m_pbmAdjust);
  EXPECT_EQ(qrCopy.m_pbmAdjust->format(), QImage::Format_RGB888);

  // Clip art: path, type and two separate bitmaps even where the source shares one.
  CImageObj clip;
  clip.m_dwImageType = IMAGETYPE_CLIPART;
  clip.m_dwClipType = 3;
  clip.m_strPath = "/clip/star.png";
  clip.m_pbmSrc = clip.m_pbmAdjust = Bitmap(3, 3, qRgb(9, 9, 9));
  CImageObj clipCopy;
  // The target starts as an empty frame with a brush; taking over a picture has to remove the
  // brush.
  clipCopy.CreateEmptyBrush();
  EXPECT_EQ(clipCopy.CopyImage(0, &clip), 1);
  EXPECT_EQ(clipCopy.m_strPath, clip.m_strPath);
  EXPECT_EQ(clipCopy.m_dwImageType, IMAGETYPE_CLIPART);
  EXPECT_EQ(clipCopy.m_dwClipType, 3u);
  ASSERT_TRUE(clipCopy.m_pbmSrc && clipCopy.m_pbmAdjust);
  // The source holds one bitmap in both members. The copy gets two, so changing one of them later
  // cannot alter the other.
  EXPECT_NE(clipCopy.m_pbmSrc, clipCopy.m_pbmAdjust);
  EXPECT_FALSE(clipCopy.m_hEmptyBrush);

  // A photo with a mask.
  CImageObj photo;
  photo.m_dwImageType = IMAGETYPE_PHOTO;
  photo.m_strPath = file;
  photo.SetMask(7, "PNG", RECT{0, 0, 50, 50});
  photo.m_nLineStyle = 2;
  photo.m_nEffect = 4;
  photo.m_pbmSrc = Bitmap(4, 4, qRgb(1, 1, 1));
  photo.m_pbmAdjust = Bitmap(4, 4, qRgb(2, 2, 2));
  photo.m_pbmAlpha = Bitmap(4, 4, qRgb(3, 3, 3));

  CImageObj frame;  // without the file: an empty frame that keeps the mask and outline
  // An old alpha bitmap in the target must go too, or it would be left over from a picture the
  // frame no longer has.
  frame.m_pbmAlpha = Bitmap(1, 1, 0);
  EXPECT_EQ(frame.CopyImage(0, &photo), 1);
  EXPECT_TRUE(frame.m_strPath.isEmpty());
  EXPECT_EQ(frame.m_dwImageType, 0u);
  EXPECT_EQ(frame.m_dwMaskIndex, 7u);
  EXPECT_EQ(frame.m_nLineStyle, 2);
  EXPECT_EQ(frame.m_nEffect, 0);
  EXPECT_TRUE(frame.m_hEmptyBrush);
  EXPECT_FALSE(frame.m_pbmSrc || frame.m_pbmAdjust || frame.m_pbmAlpha);

  CImageObj withFile;
  EXPECT_EQ(withFile.CopyImage(&copies, &photo), 1);
  EXPECT_EQ(withFile.m_dwImageType, IMAGETYPE_PHOTO);
  EXPECT_EQ(withFile.m_nEffect, 4);
  EXPECT_TRUE(QFileInfo::exists(withFile.m_strPath));
  EXPECT_NE(withFile.m_strPath, file);
  // The alpha bitmap is not taken over from the source, even when the rest of the photo is copied.
  EXPECT_FALSE(withFile.m_pbmAlpha);

  QFile::remove(file);  // the source file has gone: an empty frame and 0
  CImageObj missing;
  // The source object still has its bitmaps, but without its file the copy fails. The target ends
  // as an empty frame rather than a photo that points nowhere.
  EXPECT_EQ(missing.CopyImage(&copies, &photo), 0);
  EXPECT_TRUE(missing.m_strPath.isEmpty());
  EXPECT_EQ(missing.m_dwImageType, 0u);
  EXPECT_TRUE(missing.m_hEmptyBrush);

  CImageObj noPicture;  // a source without a picture copies only the record
  noPicture.m_rtLayout = RECT{1, 2, 3, 4};
  CImageObj target;
  target.m_strPath = "/keep.jpg";
  EXPECT_EQ(target.CopyImage(&copies, &noPicture), 1);
  EXPECT_EQ(target.m_rtLayout, (RECT{1, 2, 3, 4}));
  EXPECT_EQ(target.m_strPath, "/keep.jpg");
}

TEST(PhotoObject, TurnsAndFlipsKeepOneSharedBitmap) {
  CImageObj o;
  o.m_nImageWidth = 3;
  o.m_nImageHeight = 2;
  // Both members point to one bitmap, so turning each of them would turn the picture twice. The
  // marked corner pixel and the size detect that: a single clockwise turn takes 3 x 2 to 2 x 3 and
  // moves pixel (0, 0) to (1, 0).
  o.m_pbmSrc = o.m_pbmAdjust = Bitmap(3, 2, qRgb(5, 5, 5));
  o.m_pbmSrc->setPixel(0, 0, qRgb(200, 0, 0));
  o.m_pbmAlpha = Bitmap(3, 2, qRgb(6, 6, 6));
  // Turns add up and wrap within four: 3 plus one quarter turn is 0. The later flip by 4 gives
  // type 4 and leaves the size alone.
  o.m_nRotateType = 3;
  EXPECT_EQ(o.RotateFlipImage(1), 1);
  EXPECT_EQ(o.m_nRotateType, 0);
  EXPECT_EQ(o.m_pbmSrc, o.m_pbmAdjust);
  EXPECT_EQ(o.m_pbmSrc->size(), QSize(2, 3));
  EXPECT_EQ(o.m_pbmSrc->pixel(1, 0), qRgb(200, 0, 0));  // turned once, not twice
  EXPECT_EQ(o.m_pbmAlpha->size(), QSize(2, 3));
  EXPECT_EQ(o.m_nImageWidth, 2u);
  EXPECT_EQ(o.m_nImageHeight, 3u);
  EXPECT_EQ(o.RotateFlipImage(4), 1);
  EXPECT_EQ(o.m_nRotateType, 4);
  EXPECT_EQ(o.m_nImageWidth, 2u);

  o.m_pbmMask = Bitmap(4, 2, 0);
  o.m_nMaskRotateType = 1;
  EXPECT_EQ(o.RotateFlipMask(4), 1);
  // The mask keeps a turn of its own, apart from the picture's: 1 combined with flip 4 gives 5.
  // The flip keeps the 4 x 2 size, and the turn by 3 after it swaps the sides.
  EXPECT_EQ(o.m_nMaskRotateType, 5);
  EXPECT_EQ(o.m_pbmMask->size(), QSize(4, 2));
  o.RotateFlipMask(3);
  EXPECT_EQ(o.m_pbmMask->size(), QSize(2, 4));
}

TEST(PhotoObject, RotateImageFileBakesTheFrameTurn) {
  struct Case {
    const char* name;
    float angle;
    std::uint32_t type;
    bool picture;
    RECT layoutAfter;
    RECT imageAfter;
    float angleAfter;
    int rotateAfter;
  };
  // Frame 200 x 100 at (100, 100), centre (200, 150); picture 300 x 100, natural 600 x 200.
  const RECT layout{100, 100, 300, 200};
  const RECT image{50, 100, 350, 200};
  const Case cases[] = {
      {"odd angle", 45, IMAGETYPE_PHOTO, true, layout, image, 45, 0},
      {"quarter turn", 90, IMAGETYPE_PHOTO, true, {150, 50, 250, 250}, {150, 0, 250, 300}, 0, 1},
      {"half turn", 180, IMAGETYPE_PHOTO, true, layout, image, 0, 2},
      {"clip art", 90, IMAGETYPE_CLIPART, true, layout, image, 90, 0},
      {"empty frame", -90, 0, false, {150, 50, 250, 250}, image, 0, 0},
      {"unloaded photo", 90, IMAGETYPE_PHOTO, false, layout, image, 90, 0},
  };
  for (const Case& c : cases) {
    CImageObj o;
    o.m_dwImageType = c.type;
    o.m_rtLayout = layout;
    o.m_rtImage = image;
    o.m_fAngle = c.angle;
    o.m_nImageWidth = 600;
    o.m_nImageHeight = 200;
    // An unloaded photo has neither path nor bitmaps, and its frame, angle and turn stay as they
    // are. An empty frame of type 0 does turn its layout and drops its angle, but its picture
    // rectangle stays put.
    if (c.picture) {
      o.m_strPath = "/w/images/p.jpg";
      o.m_pbmSrc = Bitmap(6, 2, 0);
      o.m_pbmAdjust = Bitmap(6, 2, 0);
    }
    // The result is 1 even in the cases where nothing is turned, so it does not tell a caller
    // whether the frame changed.
    EXPECT_EQ(o.RotateImageFile(), 1) << c.name;
    EXPECT_EQ(o.m_rtLayout, c.layoutAfter) << c.name;
    EXPECT_EQ(o.m_rtImage, c.imageAfter) << c.name;
    EXPECT_FLOAT_EQ(o.m_fAngle, c.angleAfter) << c.name;
    EXPECT_EQ(o.m_nRotateType, c.rotateAfter) << c.name;
  }
}

TEST(PhotoObject, MaskOutlineAndBitmapRelease) {
  CImageObj o;
  o.m_pbmMask = Bitmap(2, 2, 0);
  o.m_nMaskWidth = 40;
  o.m_nMaskRotateType = 2;
  // A new mask makes the old mask's cached bitmap, width and turn invalid, so SetMask resets them
  // together.
  o.SetMask(5, "PNG", RECT{1, 2, 3, 4});
  EXPECT_EQ(o.m_dwMaskIndex, 5u);
  EXPECT_EQ(o.m_strMaskType, "PNG");
  EXPECT_EQ(o.m_rtMask, (RECT{1, 2, 3, 4}));
  EXPECT_EQ(o.m_nMaskWidth, 0);
  EXPECT_EQ(o.m_nMaskRotateType, 0);
  EXPECT_FALSE(o.m_pbmMask);

  o.m_nLineStyle = 2;
  o.m_fLineDepth = 3;
  o.InitOutline();
  EXPECT_EQ(o.m_nLineStyle, 0);
  EXPECT_FLOAT_EQ(o.m_fLineDepth, 10.0f);

  o.m_pbmSrc = o.m_pbmAdjust = Bitmap(2, 2, 0);
  o.m_pbmLoad = Bitmap(2, 2, 0);
  o.CreateEmptyBrush();
  // Releasing the display bitmaps leaves m_pbmLoad in place; it takes ReleaseBitmaps to drop that
  // one as well.
  o.ReleaseDisplayBitmaps();
  EXPECT_FALSE(o.m_pbmSrc || o.m_pbmAdjust || o.m_hEmptyBrush);
  EXPECT_TRUE(o.m_pbmLoad);
  o.ReleaseBitmaps();
  EXPECT_FALSE(o.m_pbmLoad);

  for (std::uint32_t type : {IMAGETYPE_CLIPART, IMAGETYPE_BG_LEFT, IMAGETYPE_QRCODE}) {
    CImageObj n;
    n.m_dwImageType = type;
    // For clip art, backgrounds and QR codes the call succeeds but sets no brush, so callers have
    // to look at m_hEmptyBrush itself and not at the result.
    EXPECT_EQ(n.CreateEmptyBrush(), 1);
    EXPECT_FALSE(n.m_hEmptyBrush) << type;
  }
  const QImage pattern = CImageObj::EmptyFramePattern();
  EXPECT_EQ(pattern.size(), QSize(4, 4));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // Only the range of the red channel is fixed, not the exact pattern of the 4 x 4 tile.
      EXPECT_GE(qRed(pattern.pixel(x, y)), 0xDF);
      EXPECT_LE(qRed(pattern.pixel(x, y)), 0xF4);
    }
}
