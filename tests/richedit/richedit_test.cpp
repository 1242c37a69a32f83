// The rich-text editing control offscreen: RTF in and out without loss
// (code pages, \'xx and \uN escapes, colour and font tables, alignments), the
// formats of typed text, zoom, the input-limit key filter, Esc and Enter,
// input-method text, the clipboard's RTF and plain text, and files that
// cannot be opened.
#include "tests/support/TestSupport.h"
#include "model/text/RichTextLayout.h"
#include "ui/richedit/RichEditWnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

namespace {

// RTF as rich-edit controls write it.
const char* const kFixtures[] = {
    R"({\rtf1\ansi\ansicpg932\deff0\deflang1033\deflangfe1041{\fonttbl{\f0\fnil\fcharset128 \'82\'6c\'82\'72 \'82\'6f\'83\'53\'83\'56\'83\'62\'83\'4e;}{\f1\fswiss\fcharset0 Arial;}}
{\colortbl ;\red255\green0\blue0;\red0\green128\blue255;}
\viewkind4\uc1\pard\qc\cf1\lang1041\f0\fs48\'82\'b1\'82\'f1\'82\'c9\'82\'bf\'82\'cd\par
\pard\qr\cf2\b\f1\fs24 right \i bold\b0  italic\i0\par
}
)",
    R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fprq2 MS UI Gothic;}}\uc1\pard\f0\fs30 \u12450?\u12523?\u12496?\u12512? and \u-3913?\line second\par})",
    R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}\pard\ql\f0\fs20 left\par\pard\qj justified\par\pard\qc\ul centred\ulnone\par\par})",
    R"({\rtf1\ansi{\fonttbl{\f0 Noto Sans;}}\f0\fs96 big\tab tab})",
    R"({\rtf1})",
};

QString EngineRoundTrip(const QString& rtf) {
  CRichEditCtrlEx engine;
  engine.SetRTF(rtf);
  return engine.GetRTF(SF_RTF);
}

class RichEdit : public ::testing::Test {
protected:
  void SetUp() override {
    m_edit.resize(400, 200);
    m_edit.show();
    m_edit.setFocus();
  }
  CharFormat FormatAt(int first, int last) {
    CRichEditCtrlEx& e = m_edit.Engine();
    e.SetSel(first, last);
    return e.GetSelectionCharFormat();
  }

  CRichEditCtrlExWnd m_edit;
};

TEST_F(RichEdit, RtfRoundTripsThroughTheControl) {
  for (const char* fixture : kFixtures) {
    SCOPED_TRACE(fixture);
    const QString rtf = QString::fromLatin1(fixture);
    m_edit.SetRTF(rtf);
    EXPECT_EQ(m_edit.GetRTF(SF_RTF), EngineRoundTrip(rtf));
    // Shown at another zoom, the text is still the same text.
    m_edit.SetZoom(2.5f);
    EXPECT_EQ(m_edit.GetRTF(SF_RTF), EngineRoundTrip(rtf));
    m_edit.SetZoom(1.0f);
  }
}

TEST_F(RichEdit, ShownTextMatchesTheEngine) {
  m_edit.SetRTF(QString::fromLatin1(kFixtures[0]));
  EXPECT_EQ(m_edit.toPlainText(), QStringLiteral("こんにちは\nright bold italic"));
  EXPECT_EQ(m_edit.GetRTF(SF_TEXT), QStringLiteral("こんにちは\r\nright bold italic"));
  const CharFormat cf = FormatAt(0, 1);
  EXPECT_EQ(cf.yHeight, 24 * 20);
  EXPECT_EQ(cf.crTextColor, 0x0000FFu);
  EXPECT_EQ(m_edit.Engine().GetAlignment(), PFA_CENTER);
}

TEST_F(RichEdit, TypedTextTakesTheFormatAtTheCaret) {
  m_edit.SetRTF(QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\b\\fs40 ab\\par}"));
  m_edit.moveCursor(QTextCursor::End);
  QTest::keyClicks(&m_edit, QStringLiteral("cd"));
  EXPECT_EQ(m_edit.GetRTF(SF_TEXT), QStringLiteral("abcd"));
  const CharFormat cf = FormatAt(2, 4);
  EXPECT_EQ(cf.yHeight, 400);
  EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
  EXPECT_EQ(cf.szFaceName, QStringLiteral("Arial"));
}

TEST_F(RichEdit, FormattingActsOnTheSelection) {
  m_edit.SetRTF(QStringLiteral("{\\rtf1 hello world}"));
  QTextCursor c = m_edit.textCursor();
  c.setPosition(0);
  c.setPosition(5, QTextCursor::KeepAnchor);
  m_edit.setTextCursor(c);
  m_edit.SetCharSize(96, 12);
  m_edit.SetCharColor(0x00FF00);
  m_edit.SetCharEffect(CFE_ITALIC, CFM_ITALIC, true);
  m_edit.SetAlignment(PFA_RIGHT);
  // The selection is kept.
  EXPECT_EQ(m_edit.textCursor().selectionStart(), 0);
  EXPECT_EQ(m_edit.textCursor().selectionEnd(), 5);
  CharFormat cf = FormatAt(0, 5);
  EXPECT_EQ(cf.yHeight, 750);
  EXPECT_EQ(cf.crTextColor, 0x00FF00u);
  EXPECT_TRUE(cf.dwEffects & CFE_ITALIC);
  cf = FormatAt(6, 11);
  EXPECT_NE(cf.yHeight, 750);
  EXPECT_FALSE(cf.dwEffects & CFE_ITALIC);
  EXPECT_EQ(m_edit.GetAlignment(), PFA_RIGHT);
}

TEST_F(RichEdit, InputLimitTakesOnlyDeletingAndMovingKeys) {
  m_edit.SetRTF(QStringLiteral("{\\rtf1 abc}"));
  m_edit.moveCursor(QTextCursor::End);
  m_edit.SetInputFull(true);
  QTest::keyClicks(&m_edit, QStringLiteral("xyz"));
  EXPECT_EQ(m_edit.GetRTF(SF_TEXT), QStringLiteral("abc"));
  QTest::keyClick(&m_edit, Qt::Key_Backspace);
  EXPECT_EQ(m_edit.GetRTF(SF_TEXT), QStringLiteral("ab"));
  QTest::keyClick(&m_edit, Qt::Key_Home);
  QTest::keyClick(&m_edit, Qt::Key_Delete);
  EXPECT_EQ(m_edit.GetRTF(SF_TEXT), QStringLiteral("b"));
  // Input-method text is dropped too, and so is a paste.
  QInputMethodEvent ime(QString(), {});
  ime.setCommitString(QStringLiteral("日本"));
  QApplication::sendEvent(&m_edit, &ime);
  EXPECT_EQ(m_edit.GetRTF(SF_TEXT), QStringLiteral("b"));
  QApplication::clipboard()->setText(QStringLiteral("pasted"));
  m_edit.paste();
  EXPECT_EQ(m_edit.GetRTF(SF_TEXT), QStringLiteral("b"));
  // Once the limit is lifted, typing works again.
  m_edit.SetInputFull(false);
  QTest::keyClicks(&m_edit, QStringLiteral("a"));
  EXPECT_EQ(m_edit.GetRTF(SF_TEXT), QStringLiteral("ab"));
}

// The limit is the control's own: a full in-place editor does not stop typing
// in another control of the program (a second editor, the text panel's).
TEST_F(RichEdit, InputLimitBelongsToOneControl) {
  CRichEditCtrlExWnd other;
  other.resize(400, 200);
  other.show();
  other.SetRTF(QStringLiteral("{\\rtf1 }"));
  m_edit.SetInputFull(true);
  QTest::keyClicks(&other, QStringLiteral("xy"));
  EXPECT_EQ(other.GetRTF(SF_TEXT), QStringLiteral("xy"));
  EXPECT_FALSE(other.IsInputFull());
  QTest::keyClicks(&m_edit, QStringLiteral("z"));
  EXPECT_EQ(m_edit.GetRTF(SF_TEXT), QString());
}

TEST_F(RichEdit, InputMethodTextIsInsertedAndReported) {
  m_edit.SetRTF(QStringLiteral("{\\rtf1 }"));
  QSignalSpy changed(&m_edit, &CRichEditCtrlExWnd::textChangedAt);
  QInputMethodEvent preedit(QStringLiteral("にほんご"), {});
  QApplication::sendEvent(&m_edit, &preedit);
  QInputMethodEvent commit(QString(), {});
  commit.setCommitString(QStringLiteral("日本語"));
  QApplication::sendEvent(&m_edit, &commit);
  EXPECT_EQ(m_edit.GetRTF(SF_TEXT), QStringLiteral("日本語"));
  ASSERT_GE(changed.count(), 1);
  EXPECT_EQ(changed.last().at(0).value<std::uint32_t>(), std::uint32_t(3) << 16);
  // Stored in the ANSI code page's escapes, read back the same.
  EXPECT_TRUE(m_edit.GetRTF(SF_RTF).contains(QStringLiteral("\\'93\\'fa")));
}

TEST_F(RichEdit, EscAndEnterEndEditingAsTheModeSays) {
  m_edit.SetRTF(QStringLiteral("{\\rtf1 ab}"));
  m_edit.moveCursor(QTextCursor::End);
  QSignalSpy end(&m_edit, &CRichEditCtrlExWnd::endEditRequested);
  QTest::keyClick(&m_edit, Qt::Key_Return);
  EXPECT_EQ(end.count(), 0);
  EXPECT_EQ(m_edit.GetRTF(SF_TEXT), QStringLiteral("ab\r\n"));
  QTest::keyClick(&m_edit, Qt::Key_Escape);
  EXPECT_EQ(end.count(), 1);
  m_edit.m_nTitleMode = 1;
  QTest::keyClick(&m_edit, Qt::Key_Return);
  EXPECT_EQ(end.count(), 2);
  EXPECT_EQ(m_edit.GetRTF(SF_TEXT), QStringLiteral("ab\r\n"));
  // Even with the input limit set, Esc ends editing.
  m_edit.SetInputFull(true);
  QTest::keyClick(&m_edit, Qt::Key_Escape);
  EXPECT_EQ(end.count(), 3);
}

TEST_F(RichEdit, KeyUpReportsFormatAndCaret) {
  m_edit.SetRTF(QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard\\qc\\f0\\fs30 line one\\par line two}"));
  QSignalSpy style(&m_edit, &CRichEditCtrlExWnd::fontStyleChanged);
  QSignalSpy changed(&m_edit, &CRichEditCtrlExWnd::textChangedAt);
  m_edit.moveCursor(QTextCursor::End);
  QTest::keyClick(&m_edit, Qt::Key_Left);
  ASSERT_GE(style.count(), 1);
  EXPECT_EQ(style.last().at(0).toInt(), PFA_CENTER);
  ASSERT_GE(changed.count(), 1);
  EXPECT_EQ(changed.last().at(0).value<std::uint32_t>(), (std::uint32_t(7) << 16) | 1u);
}

TEST_F(RichEdit, ClipboardCarriesRtfAndPlainText) {
  m_edit.SetRTF(
      QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red0\\green0\\blue255;}\\f0\\cf1\\b\\fs48 Blue words}"));
  m_edit.selectAll();
  m_edit.copy();
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->text(), QStringLiteral("Blue words"));
  ASSERT_TRUE(data->hasFormat(QString::fromLatin1(kRtfMimeType)));
  EXPECT_TRUE(data->data(QString::fromLatin1(kRtfMimeType)).startsWith("{\\rtf1"));

  CRichEditCtrlExWnd other;
  other.SetRTF(QStringLiteral("{\\rtf1 x}"));
  other.moveCursor(QTextCursor::End);
  other.paste();
  EXPECT_EQ(other.GetRTF(SF_TEXT), QStringLiteral("xBlue words"));
  CRichEditCtrlEx& e = other.Engine();
  e.SetSel(1, 5);
  const CharFormat cf = e.GetSelectionCharFormat();
  EXPECT_EQ(cf.crTextColor, 0xFF0000u);
  EXPECT_TRUE(cf.dwEffects & CFE_BOLD);

  // Plain text pasted takes the format at the caret.
  QApplication::clipboard()->setText(QStringLiteral("plain"));
  other.moveCursor(QTextCursor::End);
  other.paste();
  EXPECT_EQ(other.GetRTF(SF_TEXT), QStringLiteral("xBlue wordsplain"));
}

// At the input limit the text may still be selected and cut away; a paste stays refused.
TEST_F(RichEdit, AtTheLimitSelectAllAndCutStillAct) {
  m_edit.SetRTF(QStringLiteral("{\\rtf1 full}"));
  m_edit.SetInputFull(true);
  QTest::keyClick(&m_edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&m_edit, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("full"));
  QTest::keyClick(&m_edit, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(m_edit.GetRTF(SF_TEXT), QString());
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("full"));
  QTest::keyClick(&m_edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(m_edit.GetRTF(SF_TEXT), QString());
}

// Text copied from an editor shown at one zoom and pasted into one shown at
// another keeps its character sizes on the page: the clipboard carries them
// at page scale.
TEST_F(RichEdit, ClipboardKeepsCharacterSizesAcrossZooms) {
  struct Case {
    float from, to;
  };
  for (const Case c : {Case{2.0f, 0.5f}, Case{0.25f, 1.0f}, Case{0.5f, 0.5f}}) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    CRichEditCtrlExWnd source;
    source.SetZoom(c.from);
    source.SetRTF(QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs48 big\\fs20 small}"));
    source.selectAll();
    source.copy();
    CRichEditCtrlExWnd target;
    target.SetZoom(c.to);
    target.SetRTF(QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs30 x}"));
    target.moveCursor(QTextCursor::End);
    target.paste();
    ASSERT_EQ(target.GetRTF(SF_TEXT), QStringLiteral("xbigsmall"));
    CRichEditCtrlEx& e = target.Engine();
    e.SetSel(1, 4);
    const int big = e.GetSelectionCharFormat().yHeight;
    e.SetSel(4, 9);
    const int small = e.GetSelectionCharFormat().yHeight;
    e.SetSel(0, 1);
    const int x = e.GetSelectionCharFormat().yHeight;
    // as written: 24 pt, 10 pt and 15 pt (half-points in the file)
    EXPECT_EQ(big, 24 * 20);
    EXPECT_EQ(small, 10 * 20);
    EXPECT_EQ(x, 15 * 20);
  }
}

TEST_F(RichEdit, FilesThatCannotBeOpenedAreErrors) {
  m_edit.SetRTF(QStringLiteral("{\\rtf1 kept}"));
  EXPECT_FALSE(m_edit.LoadRTFFile(QStringLiteral("/nonexistent/text.rtf")));
  EXPECT_EQ(m_edit.GetRTF(SF_TEXT), QStringLiteral("kept"));
  ac::test::TempFolder tmp;
  const QString path = tmp.File("t.rtf");
  ASSERT_TRUE(ac::test::WriteFile(path, "{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0file}"));
  EXPECT_TRUE(m_edit.LoadRTFFile(path));
  EXPECT_EQ(m_edit.GetRTF(SF_TEXT), QStringLiteral("あfile"));
}

TEST_F(RichEdit, TheTextAsksForItsSizeAtTheZoom) {
  QSignalSpy resize(&m_edit, &CRichEditCtrlExWnd::requestResize);
  m_edit.SetRTF(QStringLiteral("{\\rtf1\\fs48 some text}"));
  ASSERT_GE(resize.count(), 1);
  const QSize at1 = resize.last().at(0).toSize();
  m_edit.SetZoom(0.5f);
  const QSize half = m_edit.RequestedSize();
  EXPECT_NEAR(half.width(), at1.width() / 2, 2);
  EXPECT_NEAR(half.height(), at1.height() / 2, 2);
  // The zoom is kept in thousandths, truncated, even far below the usual range;
  // the stored sizes survive a round through a tiny zoom.
  const QString rtf = m_edit.GetRTF();
  struct Case {
    float scale, kept;
  } cases[] = {{0.01f, 0.01f}, {1.5f, 1.5f}, {0.1239f, 0.123f}, {1.0f, 1.0f}, {0.0004f, 1.0f}};
  for (const Case& c : cases) {
    m_edit.SetZoom(c.scale);
    EXPECT_FLOAT_EQ(m_edit.Zoom(), c.kept) << c.scale;
  }
  m_edit.SetZoom(0.01f);
  m_edit.SetZoom(1.0f);
  EXPECT_EQ(m_edit.GetRTF(), rtf);
}

// The control lays its text out as the page does: a click between two
// letters of a mixed line puts the caret there, and a selection's letters
// stay where they stood, in their own colour.
TEST_F(RichEdit, ClicksAndSelectionsFollowThePageLayout) {
  CRichEditCtrlEx e;
  e.InitDefaultCharFormat(CRichEditCtrlEx::kLogPixels);
  e.SetWindowText(QStringLiteral("Kyoto 京都 2026 gjpqy"));
  e.SetSel(0, -1);
  e.SetCharName(QStringLiteral("DejaVu Serif"));
  e.SetCharSize(CRichEditCtrlEx::kLogPixels, 12);  // the line fits the control
  e.SetCharColor(0xFF0000);
  constexpr float kZoom = 0.61f;
  m_edit.SetZoom(kZoom);
  m_edit.SetRTF(e.GetRTF());
  QApplication::processEvents();
  const RichTextLayout page(e.Document(), 0, -1, 0, 0, m_edit.viewport()->width() / kZoom, 1e12, false);
  ASSERT_EQ(page.LineCount(), 1);
  ASSERT_LT(page.NaturalWidth() * kZoom, m_edit.viewport()->width());
  const RichTextLayout::PlacedLine line = page.PlacedLines().front();
  const int y = int((line.top + line.height / 2) * kZoom);
  for (const int at : {1, 6, 7, 11, 16, 18}) {
    // A third into the letter after the caret's place.
    const double x = page.CursorX(0, at) + (page.CursorX(0, at + 1) - page.CursorX(0, at)) / 3;
    QTest::mouseClick(m_edit.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(int(std::lround(x * kZoom)), y));
    EXPECT_EQ(m_edit.textCursor().position(), at);
  }
  const auto blue = [](const QImage& img) {
    long long sum = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QRgb c = img.pixel(x, y);
        sum += std::max(0, qBlue(c) - std::max(qRed(c), qGreen(c)) - 60);
      }
    return sum;
  };
  const QImage plain = m_edit.viewport()->grab().toImage();
  m_edit.selectAll();
  const QImage selected = m_edit.viewport()->grab().toImage();
  EXPECT_NE(plain, selected) << "the selection shows";
  EXPECT_NEAR(double(blue(selected)), double(blue(plain)), 0.2 * double(blue(plain))) << "the letters stay blue";
}

TEST(RichEditKeys, AllowedWhenFull) {
  for (int key : {Qt::Key_Backspace, Qt::Key_Return, Qt::Key_Escape, Qt::Key_End, Qt::Key_Home, Qt::Key_Left,
                  Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Delete})
    EXPECT_TRUE(IsKeyAllowedWhenFull(key)) << key;
  for (int key : {Qt::Key_A, Qt::Key_Space, Qt::Key_Tab, Qt::Key_PageUp, Qt::Key_V})
    EXPECT_FALSE(IsKeyAllowedWhenFull(key)) << key;
}

}  // namespace
