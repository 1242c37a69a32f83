// The text engine's measuring and drawing at 96 dpi, the editor's text
// measurement and the text layer of a page.
#include "model/text/RichEditCtrlEx.h"
#include "model/text/RichTextLayout.h"
#include "model/render/TextDrawing.h"
#include "platform/Art.h"
#include "platform/Fonts.h"
#include "services/core/StringTable.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QUrl>
#include <future>
#include <gtest/gtest.h>

namespace {

const QString kGothic = QStringLiteral("MS UI Gothic");
const QString kVertical = QStringLiteral("@MS UI Gothic");

QImage Blank(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  return img;
}

// Bounding box of the pixels the predicate picks (default: clearly not white).
template <class Pred>
QRect InkIf(const QImage& img, Pred pick) {
  int l = img.width(), t = img.height(), r = -1, b = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (pick(img.pixelColor(x, y))) l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
  return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}
QRect Ink(const QImage& img) {
  return InkIf(img, [](QColor c) { return c.red() < 160 || c.green() < 160 || c.blue() < 160; });
}
bool IsRed(QColor c) { return c.red() > 180 && c.red() - c.green() > 50 && c.red() - c.blue() > 50; }
bool IsGreen(QColor c) { return c.green() > 180 && c.red() < 90 && c.blue() < 90; }

// An RTF text made the way the editor makes one: plain text in the default
// format, then face, size, alignment and colour for all of it.
QString MakeRtf(const QString& text, const QString& face = kGothic, int points = 12, int align = PFA_LEFT,
                COLORREF color = 0) {
  CRichEditCtrlEx e;
  e.InitDefaultCharFormat(96);
  e.SetWindowText(text);
  e.SetSel(0, -1);
  e.SetCharName(face);
  e.SetCharSize(96, points);
  e.SetAlignment(align);
  e.SetCharColor(color);
  return e.GetRTF();
}

// A text object as the page holds it.
std::unique_ptr<CObjControl> Text(const QString& rtf, RECT rect, float angle = 0, bool extend = true) {
  auto t = std::make_unique<CObjControl>();
  t->m_nObjKind = OBJKIND_TEXT;
  t->m_strRTF = rtf;
  t->m_rtText = rect;
  t->m_fAngle = angle;
  t->m_bExtend = extend;
  return t;
}

// Whether the pixel shows the art registry's picture at that point of it.
bool ShowsArt(const QImage& img, QPoint at, const QString& name, QPoint inPicture) {
  const QColor want = ac::art::Image(name).pixelColor(inPicture);
  const QColor got = img.pixelColor(at);
  return std::abs(want.red() - got.red()) < 8 && std::abs(want.green() - got.green()) < 8 &&
         std::abs(want.blue() - got.blue()) < 8;
}

QImage Render(const QString& rtf, int w, int h, float x, float y, float bw, float bh, bool lineByLine,
              double scale = 1.0) {
  QImage img = Blank(w, h);
  QPainter p(&img);
  p.scale(scale, scale);
  CRichEditCtrlEx e;
  e.SetRTF(rtf);
  EXPECT_EQ(e.DrawWindowText(&p, x, y, bw, bh, false, nullptr, lineByLine), 1);
  return img;
}

TEST(TextEngine, SizeRule) {
  struct Case { int lpy, points, twips; };
  for (const Case c : {Case{96, 12, 750}, Case{120, 12, 600}, Case{96, 10, 625}, Case{96, 9, 563}}) {
    CRichEditCtrlEx e;
    e.SetWindowText(QStringLiteral("x"));
    e.SetSel(0, -1);
    e.SetCharSize(c.lpy, c.points);
    EXPECT_EQ(e.Document().FormatAt(0).yHeight, c.twips) << c.lpy << " " << c.points;
  }
  for (const Case c : {Case{96, 0, 750}, Case{120, 0, 600}}) {
    CRichEditCtrlEx e;
    e.InitDefaultCharFormat(c.lpy);
    EXPECT_EQ(e.GetDefaultCharFormat().yHeight, c.twips);
  }
  // 750 twips is 50 page pixels per line.
  CRichEditCtrlEx e;
  e.SetRTF(MakeRtf(QStringLiteral("あ\nい")));
  QImage img = Blank(10, 10);
  QPainter p(&img);
  MeasuredRect r{-1, -1, -1, -1};
  ASSERT_EQ(e.DrawFormatRange(&p, 10.5f, 20, 300, 400, true, &r, 0, -1), 1);
  EXPECT_NEAR(r.left, 157 / 15.0, 1e-4);  // the box is cut to whole twips
  EXPECT_NEAR(r.top, 20, 1e-4);
  EXPECT_NEAR(r.width, (int(157.5f + 4500) - 157) / 15.0, 1e-3);
  EXPECT_NEAR(r.height, 100, 1e-3);
}

TEST(TextEngine, GlyphsHaveThePageSize) {
  // A 12-point ideograph drawn at zoom 1 is about 50 page pixels tall.
  const QImage img = Render(MakeRtf(QStringLiteral("田")), 200, 100, 10, 10, 180, 80, false);
  const QRect ink = Ink(img);
  EXPECT_GT(ink.height(), 36);
  EXPECT_LT(ink.height(), 50);
  EXPECT_GE(ink.top(), 10);
  EXPECT_LT(ink.bottom(), 60);
}

TEST(TextEngine, FormattingOperations) {
  CRichEditCtrlEx e;
  e.SetRTF(QStringLiteral("{\\rtf1 {\\fs75 ab}{\\fs100 c}\\qj\\par}"));
  e.ScaleCharSize(2.0f, 1.0f);
  EXPECT_EQ(e.Document().FormatAt(0).yHeight, 375);
  EXPECT_EQ(e.Document().FormatAt(2).yHeight, 500);
  int s = 0, t = 0;
  e.GetSel(s, t);
  EXPECT_EQ(s, 2);
  EXPECT_EQ(t, 3);
  for (float to : {1.0f, 0.0f}) {
    e.ScaleCharSize(1.0f, to);
    EXPECT_EQ(e.Document().FormatAt(2).yHeight, 500);
  }
  e.SetSel(0, 0);
  EXPECT_EQ(e.GetAlignment(), PFA_LEFT);  // justified answers left
  e.SetCharEffect(CFE_ITALIC, CFM_ITALIC, true);  // nothing selected: nothing changes
  EXPECT_FALSE(e.Document().FormatAt(0).dwEffects & CFE_ITALIC);
  e.SetCharName(QStringLiteral("Arial"));  // a face goes to the word at the caret
  EXPECT_EQ(e.Document().FormatAt(2).szFaceName, QStringLiteral("Arial"));

  // Face names are stored in English and shown locally.
  e.SetSel(0, -1);
  e.SetCharName(QStringLiteral("ＭＳ Ｐゴシック"));
  EXPECT_EQ(e.Document().FormatAt(0).szFaceName, QStringLiteral("MS PGothic"));
  EXPECT_EQ(e.GetCharName(), QStringLiteral("ＭＳ Ｐゴシック"));
  e.SetCharName(QStringLiteral("Unlisted Face"));
  EXPECT_EQ(e.Document().FormatAt(1).szFaceName, QStringLiteral("Unlisted Face"));
}

TEST(TextEngine, EmptyTextAndMissingContext) {
  CRichEditCtrlEx e;
  QImage img = Blank(10, 10);
  QPainter p(&img);
  MeasuredRect r{1, 2, 3, 4};
  EXPECT_EQ(e.DrawFormatRange(&p, 0, 0, 10, 10, true, &r, 0, -1), 1);
  EXPECT_EQ(e.DrawWindowText(&p, 0, 0, 10, 10, false, &r, true), 1);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.height, 4);
  e.SetRTF(MakeRtf(QStringLiteral("x")));
  EXPECT_EQ(e.DrawFormatRange(nullptr, 0, 0, 10, 10, false, &r, 0, -1), 0);
  EXPECT_EQ(e.DrawWindowText(nullptr, 0, 0, 10, 10, false, nullptr, true), 0);
  EXPECT_EQ(e.DrawFormatRange(&p, 0, 0, 10, 10, true, nullptr, 0, -1), 0);
}

TEST(TextEngine, WrapsAnywhereAndKeepsBreaksAtEveryScale) {
  // Eight ideographs of 50 pixels in a 210-pixel box: two lines of four.
  CRichEditCtrlEx e;
  e.SetRTF(MakeRtf(QStringLiteral("ああああああああ")));
  QImage probe = Blank(10, 10);
  QPainter pp(&probe);
  MeasuredRect r;
  e.DrawFormatRange(&pp, 0, 0, 210, 1000, true, &r, 0, -1);
  EXPECT_NEAR(r.height, 100, 1e-3);
  e.SetRTF(MakeRtf(QStringLiteral("abcdefghijklmnopqrstuvwxyzabcdefghijklmnop")));
  e.DrawFormatRange(&pp, 0, 0, 210, 1000, true, &r, 0, -1);
  EXPECT_GE(r.height, 150);  // no word breaks: the letters wrap anywhere

  // The same text drawn at print size and at a quarter scale.
  const QString rtf = MakeRtf(QStringLiteral("文字の折り返しは画面でも印刷でも同じ\nSecond line, right"), kGothic, 12,
                              PFA_RIGHT);
  const QImage big = Render(rtf, 800, 400, 20, 20, 520, 360, false);
  const QImage small = Render(rtf, 200, 100, 20, 20, 520, 360, false, 0.25);
  const QRect a = Ink(big), b = Ink(small);
  EXPECT_NEAR(a.top() / 4.0, b.top(), 2);
  EXPECT_NEAR(a.bottom() / 4.0, b.bottom(), 2);
  EXPECT_NEAR(a.left() / 4.0, b.left(), 2);
  EXPECT_NEAR(a.right() / 4.0, b.right(), 2);
  const QImage down = big.scaled(200, 100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  EXPECT_LT(ac::test::DiffRatio(down, small, 96), 0.03);
}

TEST(TextEngine, LineByLineKeepsEachLinesHeightAndAlignment) {
  CRichEditCtrlEx e;
  e.InitDefaultCharFormat(96);
  e.SetWindowText(QStringLiteral("■■\n\n■"));
  e.SetSel(0, -1);
  e.SetCharName(kGothic);
  e.SetSel(3, 4);  // the empty line's mark at 24 points: 100 pixels
  e.SetCharSize(96, 24);
  e.SetSel(0, -1);
  e.SetAlignment(PFA_RIGHT);
  const QString rtf = e.GetRTF();
  const QImage img = Render(rtf, 600, 300, 20, 10, 300, 60, true);
  const QRect first = Ink(img.copy(0, 0, 600, 60));
  const QRect last = Ink(img.copy(0, 160, 600, 140));
  ASSERT_FALSE(first.isNull());
  ASSERT_FALSE(last.isNull());
  EXPECT_NEAR(first.right(), 320, 8);  // right edges at x + width (less the glyph's side bearing)
  EXPECT_NEAR(last.right(), 320, 8);
  EXPECT_TRUE(Ink(img.copy(0, 60, 600, 100)).isNull());  // 50 + 100 pixels before the third line
  EXPECT_GE(last.top() + 160, 160);
  EXPECT_LT(last.bottom() + 160, 220);

  // Centred lines keep their centre; nothing wraps in a narrow box.
  e.SetAlignment(PFA_CENTER);
  const QImage centred = Render(e.GetRTF(), 600, 300, 200, 10, 40, 60, true);
  const QRect c = Ink(centred.copy(0, 0, 600, 60));
  EXPECT_NEAR((c.left() + c.right()) / 2.0, 220, 4);
  EXPECT_GT(c.width(), 80);
}

TEST(TextEngine, TitleModeCentresInTheSpareSpace) {
  CRichEditCtrlEx e;
  e.SetRTF(MakeRtf(QStringLiteral("背表紙")));
  QImage img = Blank(10, 10);
  QPainter p(&img);
  MeasuredRect plain, title;
  e.DrawFormatRange(&p, 0, 100, 500, 90, true, &plain, 0, -1);
  e.m_nTitleMode = 1;
  e.m_fTitleSpace = 40;
  e.DrawFormatRange(&p, 0, 100, 500, 90, true, &title, 0, -1);
  EXPECT_NEAR(title.top - plain.top, 20, 0.1);  // MS UI Gothic has no internal leading
  EXPECT_NEAR(title.height, 50, 1e-3);
}

TEST(TextEngine, HighlightAndColours) {
  const QString rtf = QStringLiteral(
      "{\\rtf1{\\fonttbl{\\f0 MS UI Gothic;}}{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green255\\blue0;}"
      "\\f0\\fs75\\cf1\\highlight2 ab\\par}");
  const QImage img = Render(rtf, 200, 100, 0, 0, 200, 100, false);
  EXPECT_FALSE(InkIf(img, IsRed).isNull());
  const QRect green = InkIf(img, IsGreen);
  EXPECT_EQ(green.top(), 0);
  EXPECT_NEAR(green.height(), 50, 1);
}

TEST(TextEngine, VerticalFontsTurnFullWidthCharactersUpright) {
  struct Case { QString text; QString face; bool tall; };
  // The ideographic comma sits low in its cell; its vertical form, turned
  // upright, lands in the upper half of the line.
  for (const auto& [face, upper] : {std::pair{kGothic, false}, std::pair{kVertical, true}}) {
    const QRect comma = Ink(Render(MakeRtf(QStringLiteral("、"), face), 200, 100, 10, 10, 180, 80, false));
    EXPECT_EQ(comma.center().y() < 10 + 25, upper) << face.toStdString() << " " << comma.center().y();
  }
  const Case cases[] = {
      {QStringLiteral("一"), kGothic, false},
      {QStringLiteral("一"), kVertical, true},       // turned upright for the vertical spine
      {QStringLiteral("ー"), kVertical, false},      // the long vowel mark runs along the line
      {QStringLiteral("--"), kVertical, false},      // Latin runs follow the line
  };
  for (const Case& c : cases) {
    const QRect ink = Ink(Render(MakeRtf(c.text, c.face), 200, 100, 10, 10, 180, 80, false));
    ASSERT_FALSE(ink.isNull()) << c.text.toStdString() << c.face.toStdString();
    EXPECT_EQ(ink.height() > ink.width(), c.tall)
        << c.text.toStdString() << c.face.toStdString() << " " << ink.width() << "x" << ink.height();
  }
}

TEST(TextEngine, EachThreadDrawsWithItsOwnEngine) {
  const QString rtf = MakeRtf(QStringLiteral("並行して描く\nparallel"), kGothic, 12, PFA_CENTER, 0x0000FF);
  const QImage expected = Render(rtf, 400, 200, 10, 10, 380, 180, false);
  std::vector<std::future<QImage>> jobs;
  for (int i = 0; i < 4; ++i)
    jobs.push_back(std::async(std::launch::async, [&] {
      QImage img = Blank(400, 200);
      for (int n = 0; n < 5; ++n) {
        img.fill(Qt::white);
        QPainter p(&img);
        CRichEditCtrlEx e;
        e.SetRTF(rtf);
        e.DrawWindowText(&p, 10, 10, 380, 180, false, nullptr, false);
      }
      return img;
    }));
  for (auto& j : jobs) EXPECT_LE(ac::test::MaxChannelDiff(j.get(), expected), 0);
}

TEST(Fonts, WindowsFacesAndAliases) {
  EXPECT_EQ(QFontInfo(QFont(kGothic)).family(), QStringLiteral("Noto Sans CJK JP"));
  EXPECT_EQ(QFontInfo(QFont(QStringLiteral("MS Shell Dlg"))).family(), QStringLiteral("Noto Sans CJK JP"));
  EXPECT_EQ(ac::ResolveFontFamily(QStringLiteral("@ＭＳ Ｐゴシック")), QStringLiteral("Noto Sans CJK JP"));
  ac::RegisterFontAlias(QStringLiteral("ダウンロード体"), QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(ac::ResolveFontFamily(QStringLiteral("@ダウンロード体")), QStringLiteral("DejaVu Serif"));
  ac::SetFontTableSource([] {
    return std::vector<std::pair<QString, QString>>{{QStringLiteral("丸ゴ体"), QStringLiteral("MaruGo")}};
  });
  struct Case { QString in; bool toEnglish; QString out; };
  const Case cases[] = {
      {QStringLiteral("ＭＳ Ｐゴシック"), true, QStringLiteral("MS PGothic")},
      {QStringLiteral("MS Mincho"), false, QStringLiteral("ＭＳ 明朝")},
      {QStringLiteral("丸ゴ体"), true, QStringLiteral("MaruGo")},
      {QStringLiteral("MaruGo"), false, QStringLiteral("丸ゴ体")},
      {QStringLiteral("Arial"), true, QStringLiteral("Arial")},
      {kGothic, false, kGothic},
  };
  for (const Case& c : cases) EXPECT_EQ(ac::ConvertFaceName(c.in, c.toEnglish), c.out) << c.in.toStdString();
  ac::SetFontTableSource(nullptr);
}

TEST(Fonts, LineMetricsOfWindowsFaces) {
  struct Case { QString face; QString family; bool windows; double lineEm; };
  const QString noto = QStringLiteral("Noto Sans CJK JP");
  const Case cases[] = {
      {QStringLiteral("@MS UI Gothic"), noto, true, 1.0},
      {QStringLiteral("HG丸ｺﾞｼｯｸM-PRO"), noto, true, 1.0},  // a Japanese face nobody has
      {QStringLiteral("Arial"), QStringLiteral("Arial"), true, 1.1172},
      {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans"), false, 0},
  };
  for (const Case& c : cases) {
    double a = 0, d = 0;
    EXPECT_EQ(ac::ResolveFontFamily(c.face), c.family) << c.face.toStdString();
    EXPECT_EQ(ac::WindowsFaceMetrics(c.face, &a, &d), c.windows) << c.face.toStdString();
    if (c.windows) {
      EXPECT_NEAR(a + d, c.lineEm, 1e-3) << c.face.toStdString();
      // A 12-point line of the face is that many ems of 50 pixels.
      CRichEditCtrlEx e;
      e.SetRTF(MakeRtf(QStringLiteral("Ab漢"), c.face));
      EXPECT_EQ(e.RequestSize().height(), int(std::ceil(50 * c.lineEm - 1e-6))) << c.face.toStdString();
    }
  }
}

TEST(Fonts, DownloadedFontJoinsBothNames) {
  const QString file = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (!QFile::exists(file)) GTEST_SKIP() << "no font file to register";
  ac::test::TempFolder dir;
  const QString copy = dir.File(QStringLiteral("service-font.ttf"));
  ASSERT_TRUE(QFile::copy(file, copy));
  EXPECT_TRUE(ac::RegisterFontFile(dir.File(QStringLiteral("missing.ttf")), QStringLiteral("x"), QStringLiteral("y")).isEmpty());
  const QString family = ac::RegisterFontFile(copy, QStringLiteral("サービス書体"), QStringLiteral("Service Face"));
  ASSERT_FALSE(family.isEmpty());
  EXPECT_EQ(ac::ResolveFontFamily(QStringLiteral("サービス書体")), family);
  EXPECT_EQ(ac::ResolveFontFamily(QStringLiteral("@Service Face")), family);
  EXPECT_EQ(ac::ConvertFaceName(QStringLiteral("サービス書体"), true), QStringLiteral("Service Face"));
  EXPECT_EQ(ac::ConvertFaceName(QStringLiteral("Service Face"), false), QStringLiteral("サービス書体"));
}

// A service font is often a face of a larger family: the file of "DejaVu
// Serif Condensed" also answers to its family's name, "DejaVu Serif", whose
// regular face is another, wider file. Picked (its file registered under the
// catalogue's names), the face is drawn as the face the text names, as a run
// that has not registered it draws it from the installed fonts; the names
// find the file's face also when they are none of its family names. Taken
// back, the names no longer reach it.
TEST(Fonts, ARegisteredServiceFaceIsDrawnAsTheFaceItNames) {
  const QString file = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed.ttf");
  const QString face = QStringLiteral("DejaVu Serif Condensed");
  if (!QFile::exists(file)) GTEST_SKIP() << "no condensed face to register";
  const auto draw = [](const QString& name) {
    QImage img = Blank(400, 80);
    QPainter p(&img);
    CRichEditCtrlEx e;
    e.SetRTF(MakeRtf(QStringLiteral("Kyoto 2026"), name, 20));
    e.DrawWindowText(&p, 10, 10, 380, 60, false, nullptr, false);
    return img;
  };
  struct Case {
    const char* what;
    QString local, english;
  };
  const Case cases[] = {
      {"the catalogue names the face", face, face},
      {"the catalogue's names are its own", QString::fromUtf8("コンデンス明朝"), QStringLiteral("Condensed Mincho")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QImage installed = draw(face);  // as a run that has not picked the face draws it
    ac::test::TempFolder dir;
    const QString copy = dir.File(QStringLiteral("DejaVuSerifCondensed.ttf"));
    ASSERT_TRUE(QFile::copy(file, copy));
    EXPECT_EQ(ac::RegisterFontFile(copy, c.local, c.english), face);
    for (const QString& name : {c.local, c.english}) {
      EXPECT_EQ(ac::ResolveFontFamily(name), face) << name.toStdString();
      EXPECT_TRUE(draw(name) == installed) << name.toStdString() << " is drawn as another face";
    }
    ac::UnregisterFontFile(copy);
    EXPECT_TRUE(draw(face) == installed);
    if (c.english != face) EXPECT_EQ(ac::ResolveFontFamily(c.english), c.english) << "no longer joined";
  }
}

// A text drawn by the text engine, and the same characters drawn straight
// from a font file (its glyphs at their advances, unhinted), both cut to
// their ink: pictures of one face differ by little, of two faces by much.
QImage EngineText(const QString& text, const QString& face, int points, bool bold = false) {
  QImage img = Blank(600, 120);
  QPainter p(&img);
  CRichEditCtrlEx e;
  e.SetRTF(MakeRtf(text, face, points));
  if (bold) {
    e.SetSel(0, -1);
    e.SetCharEffect(CFE_BOLD, CFM_BOLD, true);
  }
  e.DrawWindowText(&p, 10, 10, 580, 100, false, nullptr, false);
  p.end();
  return img.copy(Ink(img));
}
QImage FileText(const QString& path, const QString& text, const QImage& engine) {
  return ac::test::DrawnFromFontFileAtWidth(path, text, engine.width());
}
// How far two ink pictures are apart: the share of pixels, at a quarter of
// their size (where glyphs placed a part of a pixel apart look alike), that
// differ by more than a quarter; all when the sizes differ by more than a pixel.
double Apart(const QImage& a, const QImage& b) {
  if (std::abs(a.width() - b.width()) > 1 || std::abs(a.height() - b.height()) > 1) return 1;
  const QRect both(QPoint(), a.size().boundedTo(b.size()));
  const QSize quarter = both.size() / 4;
  const auto shrunk = [&](const QImage& img) {
    return img.copy(both).scaled(quarter, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  };
  return ac::test::DiffRatio(shrunk(a), shrunk(b), 64);
}

// A service font that is a weight of an installed family (a copy of DejaVu
// Sans ExtraLight, listed as the catalogue's own names) is drawn in the face
// of its file, not in the family's regular face; a catalogue name that is an
// installed face (「DejaVu Sans」, listed with a DejaVu Serif file) keeps
// drawing the installed face: a text stores the English name, so a text in
// the entry cannot be told from one in the installed face. Installed faces
// are drawn as before the registration, and as before once it is taken back.
TEST(Fonts, AServiceFaceIsDrawnAsItsFileAndLeavesOtherFacesAsTheyAre) {
  const QString dejavu = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
  if (!QFile::exists(dejavu + "DejaVuSans-ExtraLight.ttf") || !QFile::exists(dejavu + "DejaVuSerif.ttf"))
    GTEST_SKIP() << "no DejaVu faces to serve";
  const QString sample = QStringLiteral("Hamburg 2026");
  const QString installedSans = dejavu + "DejaVuSans.ttf";
  struct Case {
    const char* what;
    QString file, local, english;
    QStringList ownNames;     // draw the file's face once registered
    QStringList keptNames;    // draw the installed face they name
  };
  const Case cases[] = {
      {"a weight of an installed family", "DejaVuSans-ExtraLight.ttf", QString::fromUtf8("サービス細字"),
       QStringLiteral("Service Light"), {QString::fromUtf8("サービス細字"), QStringLiteral("Service Light")}, {}},
      {"an installed face's name for another family", "DejaVuSerif.ttf", QStringLiteral("DejaVu Sans"),
       QStringLiteral("DejaVu Sans"), {}, {QStringLiteral("DejaVu Sans")}},
      {"an installed face's English name for another family", "DejaVuSerif.ttf", QString::fromUtf8("サービス明朝"),
       QStringLiteral("DejaVu Sans"), {}, {QString::fromUtf8("サービス明朝"), QStringLiteral("DejaVu Sans")}},
  };
  const QImage sansBefore = EngineText(sample, QStringLiteral("DejaVu Sans"), 10);
  const QImage boldBefore = EngineText(sample, QStringLiteral("DejaVu Sans"), 10, true);
  ASSERT_LT(Apart(sansBefore, FileText(installedSans, sample, sansBefore)), 0.03) << "the engine draws a face as its file";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ac::test::TempFolder dir;
    const QString copy = dir.File(QStringLiteral("service.ttf"));
    ASSERT_TRUE(QFile::copy(dejavu + c.file, copy));
    ASSERT_GT(Apart(FileText(copy, sample, sansBefore), sansBefore), 0.1) << "the file's face is the installed face";
    ASSERT_FALSE(ac::RegisterFontFile(copy, c.local, c.english).isEmpty());
    for (const QString& name : c.ownNames) {
      const QImage drawn = EngineText(sample, name, 10);
      EXPECT_LT(Apart(drawn, FileText(copy, sample, drawn)), 0.03) << name.toStdString() << " is drawn as another face";
    }
    for (const QString& name : c.keptNames)
      EXPECT_TRUE(EngineText(sample, name, 10) == sansBefore) << name.toStdString() << " changed its face";
    EXPECT_TRUE(EngineText(sample, QStringLiteral("DejaVu Sans"), 10) == sansBefore) << "the installed face changed";
    EXPECT_TRUE(EngineText(sample, QStringLiteral("DejaVu Sans"), 10, true) == boldBefore) << "its bold face changed";
    ac::UnregisterFontFile(copy);
    EXPECT_TRUE(EngineText(sample, QStringLiteral("DejaVu Sans"), 10) == sansBefore);
  }
}

// A registration's face is remembered in the caller's memory file (written
// once the event loop is free) and taken from there by a later run; a
// memory that is damaged (a line changed or cut, not the memory's text at
// all) or that remembers the file as it was before it changed is not
// trusted: the service face is drawn as its file all the same, and the
// installed face as before.
TEST(Fonts, ARememberedServiceFaceIsDrawnAsItsFileWhateverTheMemoryHolds) {
  const QString dejavu = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
  if (!QFile::exists(dejavu + "DejaVuSans-ExtraLight.ttf") || !QFile::exists(dejavu + "DejaVuSerif.ttf"))
    GTEST_SKIP() << "no DejaVu faces to serve";
  const QString sample = QStringLiteral("Hamburg 2026");
  const QString light = QString::fromUtf8("サービス細字");
  const QImage sansBefore = EngineText(sample, QStringLiteral("DejaVu Sans"), 10);
  ac::test::TempFolder dir;
  const QString copy = dir.File(QStringLiteral("service.ttf"));
  // Registered with the memory (as a run reads it first), drawn, taken back.
  const auto registerAndDraw = [&](const QString& memory, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_FALSE(ac::RegisterFontFile(copy, light, QStringLiteral("Service Light"), memory).isEmpty());
    QCoreApplication::processEvents();
    for (const QString& name : {light, QStringLiteral("Service Light")}) {
      const QImage drawn = EngineText(sample, name, 10);
      EXPECT_LT(Apart(drawn, FileText(copy, sample, drawn)), 0.03) << name.toStdString() << " is drawn as another face";
    }
    EXPECT_TRUE(EngineText(sample, QStringLiteral("DejaVu Sans"), 10) == sansBefore) << "the installed face changed";
    ac::UnregisterFontFile(copy);
  };
  // A file of another face remembered, then put in place of it.
  const QString memory = dir.File(QStringLiteral("faces.cache"));
  ASSERT_TRUE(QFile::copy(dejavu + "DejaVuSerif.ttf", copy));
  ASSERT_FALSE(ac::RegisterFontFile(copy, light, QStringLiteral("Service Light"), memory).isEmpty());
  QCoreApplication::processEvents();
  ac::UnregisterFontFile(copy);
  ASSERT_TRUE(QFile::remove(copy) && QFile::copy(dejavu + "DejaVuSans-ExtraLight.ttf", copy));
  registerAndDraw(memory, "the file changed since it was remembered");

  const QByteArray remembered = ac::test::ReadFile(memory);
  ASSERT_TRUE(remembered.contains(QUrl::toPercentEncoding(copy))) << "the registration is remembered";
  const qsizetype family = remembered.indexOf("DejaVu%20Sans");
  ASSERT_GT(family, 0) << remembered.toStdString();
  const struct {
    const char* what;
    QByteArray text;
  } memories[] = {
      {"remembered", remembered},
      {"another face named", QByteArray(remembered).replace(family, 13, "DejaVu%20Serif")},
      {"a line cut", remembered.left(family + 4)},
      {"not the memory's text", QByteArray("\0\xff\tDejaVu Serif\n", 16)},
  };
  for (const auto& m : memories) {
    const QString file = dir.File(QString::fromUtf8(m.what) + QStringLiteral(".cache"));
    ASSERT_TRUE(ac::test::WriteFile(file, m.text));
    registerAndDraw(file, m.what);
  }
}

// What the font engine found for a remembered face (its file a weight of an
// installed family, so that the family's other files make telling it a
// question for the engine) is remembered with it: a later run takes the
// face without asking the engine while the file is as it was; a file
// changed since (another weight of the same size and time) is checked
// again and drawn as the new file, and a memory of the version before the
// checks is read, its face checked again and written back with the check.
TEST(Fonts, ARememberedFaceAsksNoEngineUntilItsFileChanges) {
  const QString dejavu = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
  QByteArray light = ac::test::ReadFile(dejavu + "DejaVuSans-ExtraLight.ttf");
  QByteArray bold = ac::test::ReadFile(dejavu + "DejaVuSans-Bold.ttf");
  if (light.isEmpty() || bold.isEmpty()) GTEST_SKIP() << "no DejaVu faces to serve";
  // Both of one size (a font's trailing bytes are not read).
  const qsizetype size = std::max(light.size(), bold.size());
  light.append(QByteArray(size - light.size(), '\0'));
  bold.append(QByteArray(size - bold.size(), '\0'));
  const QString sample = QStringLiteral("Hamburg 2026");
  const QString local = QString::fromUtf8("サービス細字"), english = QStringLiteral("Service Light");
  ac::test::TempFolder dir;
  const QString copy = dir.File(QStringLiteral("service.ttf"));
  ASSERT_TRUE(ac::test::WriteFile(copy, light));
  const QFileInfo written(copy);
  const QDateTime time = written.lastModified();

  // One run's registration with a copy of the memory (a run reads its memory
  // once): whether it asked the engine, the face drawn as the file's own.
  int runs = 0;
  const auto run = [&](const QByteArray& memoryText, QByteArray* after = nullptr) {
    const QString memory = dir.File(QStringLiteral("faces%1.cache").arg(++runs));
    if (!memoryText.isNull()) EXPECT_TRUE(ac::test::WriteFile(memory, memoryText));
    const int asked = ac::FontEngineQuestions();
    EXPECT_FALSE(ac::RegisterFontFile(copy, local, english, memory).isEmpty());
    const bool engine = ac::FontEngineQuestions() != asked;
    QCoreApplication::processEvents();  // the memory is written
    for (const QString& name : {local, english}) {
      const QImage drawn = EngineText(sample, name, 10);
      EXPECT_LT(Apart(drawn, FileText(copy, sample, drawn)), 0.03) << name.toStdString() << " is drawn as another face";
    }
    ac::UnregisterFontFile(copy);
    if (after) *after = ac::test::ReadFile(memory);
    return engine;
  };

  QByteArray remembered;
  EXPECT_TRUE(run(QByteArray(), &remembered)) << "nothing remembered: the engine tells the face";
  ASSERT_TRUE(remembered.startsWith("albumcraft font faces 2\n")) << remembered.toStdString();
  EXPECT_FALSE(run(remembered)) << "the file as it was: the engine was asked again";
  EXPECT_FALSE(run(remembered)) << "and again in the run after";

  // The memory as the version before the checks wrote it: no check field.
  QByteArrayList lines = remembered.split('\n');
  lines[0] = "albumcraft font faces 1";
  for (qsizetype i = 1; i < lines.size(); ++i) {
    if (lines[i].isEmpty()) continue;
    QByteArrayList fields = lines[i].split('\t');
    fields.resize(fields.size() - 2);  // the check and the line's sum
    const QByteArray text = fields.join('\t');
    lines[i] = text + '\t' + QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().left(16);
  }
  QByteArray rewritten;
  EXPECT_TRUE(run(lines.join('\n'), &rewritten)) << "a memory without checks was trusted";
  EXPECT_EQ(rewritten, remembered) << "the memory is written anew with the check";

  // Another weight put in place of the file, of the same size and time.
  ASSERT_TRUE(ac::test::WriteFile(copy, bold));
  {
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime));
  }
  ASSERT_EQ(QFileInfo(copy).size(), written.size());
  ASSERT_EQ(QFileInfo(copy).lastModified(), time);
  QByteArray changed;
  EXPECT_TRUE(run(remembered, &changed)) << "the changed file was not checked again";
  EXPECT_NE(changed, remembered);
  EXPECT_FALSE(run(changed)) << "the changed file's check, remembered";
}

// ---------------------------------------------------------------- measuring

TEST(CalcTextRect, ExtendTextsAreMeasuredLineByLine) {
  struct Case { int align; QString text; RECT expect; int minWidth; };
  const Case cases[] = {
      {PFA_RIGHT, QStringLiteral("■■■\n■"), {448, 100, 600, 200}, 152},
      {PFA_CENTER, QStringLiteral("■■"), {299, 100, 401, 150}, 102},
      {PFA_LEFT, QStringLiteral("■■■"), {100, 100, 252, 150}, 152},
  };
  for (const Case& c : cases) {
    const auto t = Text(MakeRtf(c.text, QStringLiteral("MS Gothic"), 12, c.align), {100, 100, 600, 300});
    CRichEditCtrlEx e;
    RECT r;
    EXPECT_TRUE(CalcTextRect(e, *t, 0, {}, true, {}, &r));
    // Full-width squares of a monospaced face are one em wide.
    EXPECT_NEAR(r.left, c.expect.left, 1) << c.text.toStdString();
    EXPECT_NEAR(r.right, c.expect.right, 1) << c.text.toStdString();
    EXPECT_EQ(r.top, c.expect.top);
    EXPECT_EQ(r.bottom, c.expect.bottom);
    EXPECT_NEAR(t->m_nMinWidth, c.minWidth, 1);
    EXPECT_EQ(t->m_nMinHeight, c.expect.bottom - c.expect.top);
  }
}

TEST(CalcTextRect, FitsAndBleed) {
  const RECT bleed{47, 47, 47, 47};
  const RECT page{0, 0, 1000, 600};
  struct Case { RECT rect; float angle; bool extend; int kind; bool strict; RECT area; bool fits; };
  const Case cases[] = {
      {{100, 100, 400, 300}, 0, true, 0, false, page, true},
      {{30, 100, 400, 300}, 0, true, 0, false, page, false},          // into the left bleed
      {{30, 100, 400, 300}, 0, true, kPageInsideFront, false, {0, 0, 1000, 600}, true},  // no bleed left of an inside front cover
      {{850, 100, 1000, 300}, 0, true, kPageInsideBack, false, page, true},  // nor right of an inside back cover
      {{100, 100, 400, 300}, 0, true, 0, true, {100, 100, 150, 300}, false},  // strict: the extent must lie in the area
      {{100, 100, 400, 300}, 0, false, 0, true, {100, 100, 400, 300}, true},
      {{100, 520, 300, 600}, 0, true, 0, false, page, false},
      {{100, 100, 900, 200}, 0, true, 0, false, page, true},
      {{100, 100, 900, 200}, 90, true, 0, false, page, false},       // turned about the box centre, it leaves the page
      {{100, 100, 400, 300}, 0, true, 0, false, {}, true},            // no area: fits
  };
  for (const Case& c : cases) {
    const auto t = Text(MakeRtf(QStringLiteral("■■")), c.rect, c.angle, c.extend);
    CRichEditCtrlEx e;
    RECT r;
    EXPECT_EQ(CalcTextRect(e, *t, c.kind, bleed, c.strict, c.area, &r), c.fits)
        << c.rect.left << "," << c.rect.top << " angle " << c.angle << " extent " << r.left << "," << r.top << ","
        << r.right << "," << r.bottom;
  }
  const auto empty = Text(QString(), {0, 0, 100, 100});
  CRichEditCtrlEx e;
  EXPECT_TRUE(CalcTextRect(e, *empty, 0, bleed, true, {0, 0, 1, 1}, nullptr));
}

// ---------------------------------------------------------------- the text layer

TextLayerContext Context(int kind = 0) {
  TextLayerContext ctx;
  ctx.pageKind = kind;
  ctx.bleed = {47, 47, 47, 47};
  ctx.fitZoom = 1.0f;
  return ctx;
}

TEST(TextLayer, SpineTitlePlaceholderAndWarning) {
  struct Case { QString rtf; int flags; bool red; bool warning; };
  const QString longTitle = MakeRtf(QStringLiteral("とても長い背表紙のタイトルは入らない"), kVertical, 20, PFA_CENTER, 0x0000FF);
  const Case cases[] = {
      {QString(), kDrawEdit, true, false},          // placeholder, no warning
      {QString(), kDrawComposition, false, false},  // the output leaves the spine empty
      {longTitle, kDrawEdit, true, true},
      {longTitle, kDrawComposition, true, false},
  };
  for (const Case& c : cases) {
    const float x = 480, y = 60, w = 400, h = 40;  // a 40-pixel spine from y 60 to 460
    const auto title = Text(c.rtf, {int(x), int(y), int(x + w), int(y + h)});
    QImage img = Blank(1000, 600);
    QPainter p(&img);
    CRichEditCtrlEx engine;
    EXPECT_EQ(DrawTitle(title.get(), &engine, &p, Context(kPageFrontCover), c.flags, x, y, w, h), 1);
    p.end();
    EXPECT_EQ(title->m_fAngle, 0.0f);  // turned by the drawing, never in the object
    EXPECT_EQ(title->m_strRTF, c.rtf);  // the placeholder is never stored
    const QRect red = InkIf(img, IsRed);
    EXPECT_EQ(!red.isNull(), c.red) << c.flags << " " << c.rtf.size();
    if (!red.isNull()) {  // turned onto the vertical spine strip, centred on it
      EXPECT_GT(red.height(), red.width());
      EXPECT_NEAR(red.center().x(), x + h / 2, 6);
      EXPECT_GE(red.top(), y);
      EXPECT_LE(red.bottom(), y + w);
    }
    EXPECT_EQ(ShowsArt(img, QPoint(int(x + h) + 60, int(y) + 5), QStringLiteral("IDR_PNG_TITLE_WARNING"), QPoint(60, 5)),
              c.warning)
        << c.flags;
  }
}

TEST(TextLayer, OutOfAreaWarningOnlyOnTheEditScreen) {
  const auto text = Text(MakeRtf(QStringLiteral("端の文字"), kGothic, 12, PFA_LEFT, 0x0000FF),
                         {20, 200, 400, 300});  // reaches into the left bleed
  for (int flags : {kDrawEdit, kDrawComposition}) {
    QImage img = Blank(1000, 600);
    QPainter p(&img);
    CRichEditCtrlEx engine;
    EXPECT_EQ(DrawTextObjList({text.get()}, &p, 1000, 600, &engine, Context(), flags, nullptr, false, 0), 1);
    p.end();
    EXPECT_EQ(ShowsArt(img, QPoint(20 - 16 + 3, 200 - 17 + 3), QStringLiteral("IDR_PNG_WARNING"), QPoint(3, 3)),
              flags == kDrawEdit);
    const QRect red = InkIf(img, IsRed);
    ASSERT_FALSE(red.isNull());
    if (flags == kDrawEdit) {  // the text shows through the translucent white box
      const QColor c = img.pixelColor(red.center());
      EXPECT_GT(c.green(), 100);
    }
  }
}

// A warning tag says what it warns of: its words stand beside the "!" on the
// edit screen (dark letters on a pale label), and nowhere in the output.
TEST(TextLayer, WarningTagsSayWhatTheyWarnOf) {
  const auto text = Text(MakeRtf(QStringLiteral("端の文字"), kGothic, 12, PFA_LEFT, 0x0000FF),
                         {20, 200, 400, 300});  // reaches into the left bleed
  const QString longTitle = MakeRtf(QStringLiteral("とても長い背表紙のタイトルは入らない"), kVertical, 20, PFA_CENTER, 0x0000FF);
  const float x = 480, y = 60, w = 400, h = 40;
  const auto title = Text(longTitle, {int(x), int(y), int(x + w), int(y + h)});
  auto darkIn = [](const QImage& img, QRect area) {
    int n = 0;
    for (int py = area.top(); py <= area.bottom(); ++py)
      for (int px = area.left(); px <= area.right(); ++px) n += qGray(img.pixel(px, py)) < 90;
    return n;
  };
  for (int flags : {kDrawEdit, kDrawComposition}) {
    QImage img = Blank(1000, 600);
    QPainter p(&img);
    CRichEditCtrlEx engine;
    EXPECT_EQ(DrawTextObjList({text.get()}, &p, 1000, 600, &engine, Context(), flags, nullptr, false, 0), 1);
    EXPECT_EQ(DrawTitle(title.get(), &engine, &p, Context(kPageFrontCover), flags, x, y, w, h), 1);
    p.end();
    // Right of the text's tag (it ends at x 71), above the text itself.
    const int textWords = darkIn(img, QRect(QPoint(72, 184), QPoint(300, 199)));
    // Below the title's tag (122 x 75 at the spine's right).
    const int titleWords = darkIn(img, QRect(QPoint(int(x + h), int(y) + 76), QPoint(int(x + h) + 200, int(y) + 95)));
    if (flags == kDrawEdit) {
      EXPECT_GT(textWords, 30) << "no words beside the text's warning tag";
      EXPECT_GT(titleWords, 30) << "no words beside the spine title's warning tag";
      EXPECT_FALSE(LoadFormatString(9470).isEmpty());
      EXPECT_FALSE(LoadFormatString(9471).isEmpty());
    } else {
      EXPECT_EQ(textWords, 0);
      EXPECT_EQ(titleWords, 0);
    }
  }
}

TEST(TextLayer, ShadowClipSelectionAndRotation) {
  const auto owned = Text(MakeRtf(QStringLiteral("影付き")), {100, 100, 500, 200});
  CObjControl& text = *owned;
  text.m_bShadow = true;
  auto draw = [&](int kind, int flags, const CObjControl* selected, bool editor, float fitZoom = 1.0f) {
    QImage img = Blank(1000, 600);
    QPainter p(&img);
    CRichEditCtrlEx engine;
    TextLayerContext ctx = Context(kind);
    ctx.fitZoom = fitZoom;
    DrawTextObjList({&text}, &p, 1000, 600, &engine, ctx, flags, selected, editor, 0);
    return img;
  };
  // Grey shadow 5.4 pixels right and below at fit zoom 0.1.
  const QImage shadow = draw(0, kDrawComposition, nullptr, false, 0.1f);
  const QRect grey = InkIf(shadow, [](QColor c) { return c.red() > 100 && c.red() < 150 && c.green() > 100 && c.green() < 150; });
  const QRect black = InkIf(shadow, [](QColor c) { return c.red() < 40; });
  ASSERT_FALSE(grey.isNull());
  EXPECT_GT(grey.right(), black.right());
  EXPECT_GT(grey.bottom(), black.bottom());

  // An inside front cover's output shows nothing left of its middle.
  EXPECT_TRUE(Ink(draw(kPageInsideFront, kDrawComposition, nullptr, false).copy(0, 0, 500, 600)).isNull());
  EXPECT_FALSE(Ink(draw(kPageInsideFront, kDrawEdit, nullptr, false).copy(0, 0, 500, 600)).isNull());
  // The text the in-place editor shows is left to it.
  EXPECT_TRUE(Ink(draw(0, kDrawEdit, &text, true)).isNull());
  EXPECT_FALSE(Ink(draw(0, kDrawEdit, &text, false)).isNull());

  text.m_bShadow = false;
  text.m_fAngle = 90;
  const QRect turned = Ink(draw(0, kDrawComposition, nullptr, false));
  EXPECT_GT(turned.height(), turned.width());
}

}  // namespace

// Saved texts print as they always printed: a line mixing a face without
// Japanese letters with Japanese, at 12 and 36 points and over three lines,
// drawn by the text layer at the print's scale, against the picture the
// drawing made before the in-place editor took the page's line metrics.
TEST(TextLayer, MixedTextsDrawAsBefore) {
  const QString face = QStringLiteral("DejaVu Serif Condensed");
  if (!QFontDatabase::families().contains(face)) GTEST_SKIP() << "no " << face.toStdString();
  const QString words = QStringLiteral("Kyoto 京都 2026 gjpqy");
  const auto small = Text(MakeRtf(words, face, 12), {10, 10, 990, 70});
  const auto large = Text(MakeRtf(words, face, 36, PFA_CENTER), {10, 80, 990, 260});
  const auto lines = Text(MakeRtf(QStringLiteral("Kyoto 京都 2026\n夏の旅 gjpqy\nÅsa 思い出"), face, 36), {10, 270, 990, 790});
  QImage img = Blank(1000, 800);
  {
    QPainter p(&img);
    CRichEditCtrlEx engine;
    ASSERT_EQ(DrawTextObjList({small.get(), large.get(), lines.get()}, &p, 1000, 800, &engine, Context(), 0, nullptr,
                              false, 0),
              1);
  }
  const QImage drawn = img.convertToFormat(QImage::Format_Grayscale8);
  const QString golden = ac::test::FixturePath(QStringLiteral("text/mixed_texts.png"));
  const QImage want(golden);
  const double diff = ac::test::DiffRatio(want, drawn, 24);
  if (diff >= 0.0005) {
    const QString made = QStringLiteral(ALBUMCRAFT_BINARY_DIR "/test-shots/mixed_texts.png");
    QDir().mkpath(QFileInfo(made).path());
    drawn.save(made);
    ADD_FAILURE() << "the drawing differs from " << golden.toStdString() << " in " << diff * 100
                  << "% of its pixels; drawn now: " << made.toStdString();
  }
}
