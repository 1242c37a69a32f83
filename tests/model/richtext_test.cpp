// RTF reading and writing: texts as rich-edit controls write them, the
// read -> write -> read round trip, and hostile input.
#include "model/text/RichEditCtrlEx.h"
#include "model/text/RichText.h"
#include "model/render/TextDrawing.h"
#include "tests/support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <ostream>

// Readable failures: the text and every character's format.
void PrintTo(const RichText& d, std::ostream* os) {
  *os << '"' << d.Text().toStdString() << '"';
  // The loop runs to Length() inclusive, because the final paragraph mark has a format of its own
  // just past the last character. Two documents with the same text can differ there alone.
  for (int i = 0; i <= d.Length(); ++i) {
    const CharFormat& f = d.FormatAt(i);
    *os << " [" << i << ' ' << f.szFaceName.toStdString() << '/' << int(f.bCharSet) << '/' << f.yHeight << '/'
        << std::hex << f.dwEffects << '/' << f.crTextColor << '/' << f.crBackColor << std::dec << '/' << f.lcid << ']';
  }
  for (int p = 0; p < d.ParagraphCount(); ++p) *os << " {" << d.Paragraph(p).wAlignment << '}';
}

namespace {

// Every read starts from the same default format, so two results can differ only through their
// RTF.
RichText Read(const QByteArray& rtf) { return ReadRtf(rtf, CharFormat{}); }

// Red is in the lowest byte, as COLORREF has it: Rgb(255, 0, 0) is 0x0000FF and Rgb(0, 0, 255) is
// 0xFF0000.
COLORREF Rgb(int r, int g, int b) { return COLORREF(r | (g << 8) | (b << 16)); }

// Once the C escapes are undone, 表 (95 5C) stands as \'95 followed by an escaped backslash, and ア
// (83 41) as \'83 followed by a plain A. A lead byte must therefore wait for its trail byte
// however that is written; decoding each piece alone would break both characters.
const QByteArray kShiftJis =
    "{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1033\\deflangfe1041{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset128 "
    "\\'82\\'6c\\'82\\'72 \\'82\\'6f\\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;}}\r\n"
    "{\\colortbl ;\\red0\\green0\\blue255;}\r\n"
    "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\qc\\cf1\\lang1041\\f0\\fs75 "
    "\\'82\\'a0\\'82\\'a2ABC\\'95\\\\\\'83A\\par\r\n}\r\n";

const QByteArray kMixed =
    "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fmodern\\fprq1\\fcharset128 "
    "MS UI Gothic;}}{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}"
    "\\viewkind4\\uc1\\pard\\qr\\f0\\fs40 Right \\b bold\\b0  \\i it\\i0  \\ul ul\\ulnone  \\strike s\\strike0\\par\r\n"
    "\\pard\\qc\\li100\\ri200\\fi-50\\sb60\\sa120\\sl360\\slmult1\\cf1\\f1\\fs75 a\\line b\\tab c\\par\r\n"
    "\\pard\\qj\\cf2\\highlight1 \\u12354?\\u-10179?\\u-8694?\\par\r\n}";

TEST(RtfRead, TextsAsRichEditWritesThem) {
  {  // the spine title placeholder
    // RTF is bytes, one to each UTF-16 unit of the constant, so Latin-1 gives them back unchanged.
    const RichText d = Read(QString::fromUtf16(kTitlePlaceholderRtf).toLatin1());
    EXPECT_EQ(d.Text(), QStringLiteral("クリック後背表紙タイトルをご入力ください。"));
    const CharFormat& cf = d.FormatAt(0);
    EXPECT_EQ(cf.szFaceName, QStringLiteral("@MS UI Gothic"));
    EXPECT_EQ(cf.yHeight, 690);
    EXPECT_EQ(cf.crTextColor, Rgb(255, 0, 0));
    EXPECT_FALSE(cf.dwEffects & CFE_AUTOCOLOR);
    EXPECT_EQ(cf.crBackColor, Rgb(255, 255, 255));
    EXPECT_FALSE(cf.dwEffects & CFE_AUTOBACKCOLOR);
    EXPECT_EQ(cf.lcid, 1042);
    EXPECT_EQ(d.FormatAt(d.Length()).bCharSet, 0);  // the final mark is in \f1
    EXPECT_EQ(d.ParagraphCount(), 1);
  }
  {  // Shift_JIS bytes, trail bytes written as '\\' and as a letter
    const RichText d = Read(kShiftJis);
    EXPECT_EQ(d.Text(), QStringLiteral("あいABC表ア"));
    EXPECT_EQ(d.FormatAt(0).szFaceName, QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(d.FormatAt(0).bCharSet, 128);
    // 0x22 is the swiss family (0x20) from \fswiss with variable pitch (2) from \fprq2.
    EXPECT_EQ(d.FormatAt(0).bPitchAndFamily, 0x22);
    // \fs counts half points and yHeight twentieths of a point, so \fs75 becomes 750.
    EXPECT_EQ(d.FormatAt(0).yHeight, 750);
    EXPECT_EQ(d.FormatAt(0).crTextColor, Rgb(0, 0, 255));
    EXPECT_EQ(d.Paragraph(0).wAlignment, PFA_CENTER);
  }
  {  // fonts, sizes, effects, colours, alignments, paragraph spacing
    const RichText d = Read(kMixed);
    // \par becomes \r and \line becomes \x0b. The last \par adds no character: it ends the last
    // paragraph, which the document's final mark already stands for.
    EXPECT_EQ(d.Text(), QStringLiteral("Right bold it ul s\ra\x0b" "b\tc\r\u3042\U0001F60A"));
    ASSERT_EQ(d.ParagraphCount(), 3);
    EXPECT_EQ(d.Paragraph(0).wAlignment, PFA_RIGHT);
    const ParaFormat& p1 = d.Paragraph(1);
    EXPECT_EQ(p1.wAlignment, PFA_CENTER);
    // With \slmult1 the spacing is a multiple in 240ths of a line, so 360 means one and a half
    // lines.
    EXPECT_EQ((std::vector<int>{p1.leftIndent, p1.rightIndent, p1.firstIndent, p1.spaceBefore, p1.spaceAfter, p1.lineSpacing}),
              (std::vector<int>{100, 200, -50, 60, 120, 360}));
    EXPECT_TRUE(p1.lineMultiple);
    EXPECT_EQ(d.Paragraph(2).wAlignment, PFA_JUSTIFY);
    // Positions count the spaces left after each control word takes one as its delimiter: "Right "
    // fills 0 to 5, so "bold" starts at 6, "it" at 11, "ul" at 14 and "s" at 17. The mask 0xF
    // keeps the four style bits and drops the automatic colour flags.
    struct Probe { int at; std::uint32_t effects; };
    for (const Probe p : {Probe{0, 0u}, Probe{6, CFE_BOLD}, Probe{11, CFE_ITALIC}, Probe{14, CFE_UNDERLINE},
                          Probe{17, CFE_STRIKEOUT}})
      EXPECT_EQ(d.FormatAt(p.at).dwEffects & 0xF, p.effects) << p.at;
    EXPECT_EQ(d.FormatAt(0).szFaceName, QStringLiteral("Arial"));
    EXPECT_EQ(d.FormatAt(0).yHeight, 400);
    EXPECT_TRUE(d.FormatAt(0).dwEffects & CFE_AUTOCOLOR);
    // Position 18 is the \r of the first paragraph, so 19 is the "a" that opens the second.
    EXPECT_EQ(d.FormatAt(19).szFaceName, QStringLiteral("MS UI Gothic"));
    EXPECT_EQ(d.FormatAt(19).crTextColor, Rgb(255, 0, 0));
    const CharFormat& last = d.FormatAt(d.Length() - 1);
    EXPECT_EQ(last.crTextColor, Rgb(0, 128, 0));
    EXPECT_EQ(last.crBackColor, Rgb(255, 0, 0));
  }
}

TEST(RtfRead, UnicodeFallbacksAndSkippedGroups) {
  struct Case { QByteArray rtf; QString text; };
  const Case cases[] = {
      {"{\\rtf1\\uc1 \\u26085?\\u26412?x}", QStringLiteral("日本x")},
      {"{\\rtf1\\uc2 \\u26085\\'93\\'fax}", QStringLiteral("日x")},
      {"{\\rtf1\\uc0 \\u26085 x}", QStringLiteral("日x")},
      {"{\\rtf1 a{\\*\\unknown skipped {nested}}b}", QStringLiteral("ab")},
      {"{\\rtf1{\\info{\\title T}{\\author A}}{\\stylesheet{\\s0 Normal;}}x}", QStringLiteral("x")},
      {"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt shown}}}", QStringLiteral("shown")},
      {"{\\rtf1 a\\~b\\_c\\{\\}\\\\}", QStringLiteral("a\u00A0b\u2011c{}\\")},
      {"{\\rtf1 one\\par two\\par\\par}", QStringLiteral("one\rtwo\r")},
      {"{\\rtf1\\ansi\\ansicpg1252 caf\\'e9}", QStringLiteral("café")},
      {"{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset204 X;}}\\f0 \\'c4\\'e0}", QStringLiteral("Да")},
      {"plain text\r\nsecond", QStringLiteral("plain text\rsecond")},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.rtf).Text(), c.text) << c.rtf.constData();
}

TEST(RtfRead, HostileInputNeverBreaks) {
  QByteArray deep = "{\\rtf1 ";
  // 200000 open groups: a reader or writer that recursed once for each group could run out of
  // stack here.
  deep += QByteArray(200000, '{') + "x" + QByteArray(200000, '}');
  QByteArray many = "{\\rtf1 ";
  // The twenty-digit number does not fit in 64 bits, so reading a parameter has to cope with
  // overflow, here 20000 times.
  for (int i = 0; i < 20000; ++i) many += "\\par\\b\\fs99999999999999999999 ";
  // The input with a zero byte is built with its length, 14 (7 for the opening, 4 raw bytes, 3 for
  // the end); without it the array would stop at the zero.
  const QByteArray cases[] = {
      "",
      "{\\rtf",
      "{\\rtf1",
      "{\\rtf1 abc",
      "{\\rtf1 \\'",
      "{\\rtf1 \\'8",
      "{\\rtf1 \\'zz}",
      "{\\rtf1 \\u-999999999999 \\u99999999999}",
      "{\\rtf1 \\uc99999999 \\u65 abc}",
      "{\\rtf1 \\fs-5 \\fs0 \\fs2147483647 \\cf99999 \\highlight-1 \\f-3 x}",
      "{\\rtf1 \\bin99999999999 x}",
      "{\\rtf1 \\bin3 {{{x}",
      "{\\rtf1{\\fonttbl{\\f0 a",
      "{\\rtf1{\\fonttbl\\f0 A;\\f1\\fcharset128 \\'82;}{\\colortbl\\red300\\green-5;;;}\\f1\\cf3 \\'82}",
      "}}}}{\\rtf1 x}",
      "{\\rtf1 " + QByteArray(100000, 'a') + "}",
      "{\\rtf1 \\" + QByteArray(1000, 'w') + "123 x}",
      QByteArray("{\\rtf1 \0\x01\xff\xfe x}", 14),
      deep,
      many,
  };
  for (const QByteArray& c : cases) {
    const RichText d = Read(c);
    // Even empty input gives one paragraph, so callers may ask for Paragraph(0) without checking.
    EXPECT_GE(d.ParagraphCount(), 1);
    // Whatever was read writes and reads back the same.
    EXPECT_EQ(Read(WriteRtf(d)), d) << c.left(60).constData();
  }
  EXPECT_EQ(Read("{\\rtf1 abc").Text(), QStringLiteral("abc"));
}

TEST(RtfRead, FuzzSeedsRoundTrip) {
  // The fuzz target's starting inputs hold the inputs that once broke the round trip.
  const QDir dir(QStringLiteral(ALBUMCRAFT_SOURCE_ROOT "fuzz/inputs/rtf"));
  const QStringList files = dir.entryList(QDir::Files);
  // Without this a wrong directory would give an empty list, and the loop below would pass having
  // checked nothing.
  EXPECT_FALSE(files.isEmpty());
  for (const QString& name : files) {
    const RichText d = Read(ac::test::ReadFile(dir.filePath(name)));
    EXPECT_EQ(Read(WriteRtf(d)), d) << name.toStdString();
  }
}

TEST(RtfWrite, RoundTripKeepsTheModel) {
  const QByteArray fixtures[] = {QString::fromUtf16(kTitlePlaceholderRtf).toLatin1(), kShiftJis, kMixed,
                                 "{\\rtf1 \\\\ \\{ \\} \\tab\\line end}", "{\\rtf1}"};
  for (const QByteArray& f : fixtures) {
    const RichText once = Read(f);
    // The written bytes may differ from the fixture, since the writer has its own header and
    // spelling; what must survive is the model, so the second read is compared with the first.
    const QByteArray written = WriteRtf(once);
    EXPECT_TRUE(written.startsWith("{\\rtf1\\ansi\\ansicpg932")) << written.constData();
    for (char c : written) EXPECT_GE(uchar(c), 0x0A) << "7-bit output";
    EXPECT_EQ(Read(written), once) << written.constData();
  }
}

TEST(RtfWrite, CharactersTakeTheFontsCodePage) {
  RichText d;
  CharFormat jp;
  jp.szFaceName = QStringLiteral("ＭＳ ゴシック");
  jp.bCharSet = 128;
  CharFormat latin;
  latin.szFaceName = QStringLiteral("Arial");
  latin.bCharSet = 0;
  // 表 is 95 5C in Shift_JIS and ア is 83 41. Both trail bytes are written as hex although they are
  // printable, since a raw 5C would be read as the start of a control word.
  d.Append(QStringLiteral("表ア"), jp);
  d.Append(QStringLiteral("日é"), latin);
  const QByteArray rtf = WriteRtf(d);
  EXPECT_TRUE(rtf.contains("\\'95\\'5c\\'83\\'41")) << rtf.constData();  // Shift_JIS bytes in the Japanese font
  EXPECT_TRUE(rtf.contains("\\u26085?")) << rtf.constData();            // not in code page 1252
  EXPECT_TRUE(rtf.contains("\\'e9")) << rtf.constData();
  // The face name is itself written in the code page of its font's charset, so a reader must know
  // \fcharset before it can decode the name.
  EXPECT_TRUE(rtf.contains("\\fcharset128 \\'82\\'6c\\'82\\'72 \\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;"))
      << rtf.constData();
  EXPECT_EQ(Read(rtf).Text(), QStringLiteral("表ア日é"));
}

TEST(RtfEngine, SelectionStreamsAndFormats) {
  CRichEditCtrlEx e;
  e.InitDefaultCharFormat(96);
  e.SetWindowText(QStringLiteral("first\nsecond"));
  EXPECT_EQ(e.GetLineCount(), 2);
  EXPECT_EQ(e.LineIndex(1), 6);
  // LineLength takes a character position, not a line number: 7 lies in "second", which has 6
  // characters.
  EXPECT_EQ(e.LineLength(7), 6);
  e.SetSel(6, 12);
  const RichText line = ReadRtf(e.GetRTF(SF_RTF | SFF_SELECTION).toLatin1(), CharFormat{});
  EXPECT_EQ(line.Text(), QStringLiteral("second"));
  // Plain text goes out with \r\n, though inside the engine the break is one character.
  EXPECT_EQ(e.GetRTF(SF_TEXT), QStringLiteral("first\r\nsecond"));

  // The default format is the interface face at 12 points, black on white.
  const CharFormat cf = e.Document().FormatAt(0);
  EXPECT_EQ(cf.szFaceName, QStringLiteral("MS UI Gothic"));
  EXPECT_EQ(cf.yHeight, 750);
  EXPECT_EQ(cf.dwEffects, 0u);
  e.SetSel(0, -1);
  e.SetCharEffect(CFE_BOLD, CFM_BOLD, true);
  e.SetCharColor(0x0000FF);
  e.SetAlignment(PFA_CENTER);
  CRichEditCtrlEx back;
  // The second control never had InitDefaultCharFormat called, so the documents can be equal only
  // if the RTF carries every format by itself.
  back.SetRTF(e.GetRTF());
  EXPECT_EQ(back.Document(), e.Document());
  // An empty selection in the second line still reports alignment and format, which shows that
  // SetSel(0, -1) reached both paragraphs.
  back.SetSel(8, 8);
  EXPECT_EQ(back.GetAlignment(), PFA_CENTER);
  EXPECT_TRUE(back.GetSelectionCharFormat().dwEffects & CFE_BOLD);
}

// Word processors give the runs of each character group (\loch, \hich,
// \dbch) their own font, size, weight and slant with the associated
// properties; a Japanese heading keeps its own size and weight.
TEST(RtfRead, AssociatedPropertiesOfCharacterGroups) {
  // Text that no run overrides is Times New Roman at \fs21, height 210; the cases tell from that
  // what each group changed.
  const QByteArray fonts =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
      "{\\f1\\fswiss\\fcharset0 Arial;}{\\f2\\fmodern\\fcharset128 \\'82\\'6c\\'82\\'72 \\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;}}"
      "\\pard\\plain\\f0\\fs21 ";
  const QString gothic = QStringLiteral("ＭＳ ゴシック");
  struct Expect {
    QString text;
    QString face;
    int height;
    bool bold, italic;
  };
  struct Case {
    const char* name;
    QByteArray body;
    std::vector<Expect> runs;
  };
  // In the third case \dbch\af2\afs48\ai gives the double-byte group its own font, 480 height and
  // slant, while \loch\f1 goes back to Arial at 210. \plain then clears both groups: the height
  // falls to RTF's default of 24 half points, 240, and the font to \f0. With that font 82 A4 is no
  // longer one Shift_JIS character but two of code page 1252.
  const Case cases[] = {
      {"heading of double-byte characters in associated properties",
       "{\\loch\\af1\\hich\\af1\\dbch\\af2\\afs40\\ab\\loch\\f1 Title }{\\dbch\\af2\\afs40\\ab \\'8c\\'a9\\'8f\\'6f\\'82\\'b5}"
       "\\par{\\loch\\f0 body}",
       {{QStringLiteral("Title "), QStringLiteral("Arial"), 210, false, false},
        {QStringLiteral("見出し"), gothic, 400, true, false},
        {QStringLiteral("\r"), QStringLiteral("Times New Roman"), 210, false, false},
        {QStringLiteral("body"), QStringLiteral("Times New Roman"), 210, false, false}}},
      {"regular properties after the group keyword are that group's",
       "{\\rtlch\\fcs1 \\af0\\afs60 \\ltrch\\fcs0 \\b\\fs40\\loch\\af1\\hich\\af1\\dbch\\f2 \\'82\\'a0}"
       "{\\rtlch\\fcs1 \\af0\\afs60 \\ltrch\\fcs0 \\fs24\\hich\\af1\\dbch\\af2\\loch\\f1 abc}",
       {{QStringLiteral("あ"), gothic, 400, true, false}, {QStringLiteral("abc"), QStringLiteral("Arial"), 240, false, false}}},
      {"each group keeps its own until plain",
       "\\loch\\af1\\dbch\\af2\\afs48\\ai\\loch\\f1 ab\\dbch \\'82\\'a2\\loch cd\\plain\\dbch \\'82\\'a4",
       {{QStringLiteral("ab"), QStringLiteral("Arial"), 210, false, false},
        {QStringLiteral("い"), gothic, 480, false, true},
        {QStringLiteral("cd"), QStringLiteral("Arial"), 210, false, false},
        {QStringLiteral("\u201a\u00a4"), QStringLiteral("Times New Roman"), 240, false, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RichText d = Read(fonts + c.body + "}");
    QString all;
    for (const Expect& e : c.runs) all += e.text;
    // This must stop the case on failure, because the loop below walks the document by the lengths
    // of the expected runs.
    ASSERT_EQ(d.Text(), all);
    int at = 0;
    for (const Expect& e : c.runs) {
      for (int i = 0; i < e.text.size(); ++i, ++at) {
        const CharFormat& f = d.FormatAt(at);
        EXPECT_EQ(f.szFaceName, e.face) << at;
        EXPECT_EQ(f.yHeight, e.height) << at;
        EXPECT_EQ(bool(f.dwEffects & CFE_BOLD), e.bold) << at;
        EXPECT_EQ(bool(f.dwEffects & CFE_ITALIC), e.italic) << at;
      }
    }
    EXPECT_EQ(Read(WriteRtf(d)), d);
  }
}

// Megabytes of short formatted runs are cut at the text limit, as a rich-edit
// control cuts what is streamed into it; what is kept lays out by runs.
TEST(RtfRead, LongInputIsCutAtTheTextLimit) {
  QByteArray runs = "{\\rtf1 ";
  // Each run holds one character, 6 bytes when bold and 11 when italic, so 100000 runs make about
  // 850000 bytes, above the 800 KiB asked for below. Italic runs fall on even positions, bold ones
  // on odd.
  for (int i = 0; i < 100000; ++i) runs += i % 2 ? "{\\b a}" : "{\\i\\fs30 b}";
  runs += "}";
  ASSERT_GT(runs.size(), 800 * 1024);
  const RichText d = Read(runs);
  EXPECT_EQ(d.Length(), kMaxTextLength);
  // The last character kept still has its own run's format: position kMaxTextLength - 1 is an even
  // one, hence italic.
  EXPECT_TRUE(d.FormatAt(kMaxTextLength - 1).dwEffects & CFE_ITALIC);
  EXPECT_EQ(Read(WriteRtf(d)), d);

  // A character made of two units is never cut in half; plain text is cut too.
  const QByteArray edge = "{\\rtf1 " + QByteArray(kMaxTextLength - 1, 'x') + "\\u-10179?\\u-8694?}";
  // After kMaxTextLength - 1 letters there is room for one unit, but the emoji needs two, so it is
  // left out whole and the text ends one short of the limit.
  EXPECT_EQ(Read(edge).Length(), kMaxTextLength - 1);
  EXPECT_EQ(Read(QByteArray(kMaxTextLength + 500, 'p')).Length(), kMaxTextLength);

  // Bytes past the read limit are not looked at.
  QByteArray huge = "{\\rtf1 start";
  // The filler alone is as long as the read limit, so "end" lies beyond it whatever the limit is.
  // A reader that went on would give "startend"; the closing brace is not reached either, and the
  // text before the cut is still kept.
  huge += QByteArray(kMaxRtfBytes, '\n');  // line ends are no text
  huge += "end}";
  EXPECT_EQ(Read(huge).Text(), QStringLiteral("start"));
}

}  // namespace
