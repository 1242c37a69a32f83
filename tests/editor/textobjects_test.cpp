// Text objects in the editor without a display: adding and placing a text,
// the measured extent per alignment, the formatting commands and what they
// record for undo, turning, deleting (the spine title only empties), the
// in-place editor's growth and input limit, a turned text keeping its words
// where they stood as it grows, the spine title's editor on thin
// spines, the size rule, and texts written and read back through the album file.
#include "editor/EditorState.h"
#include "editor/commands/CommandId.h"
#include "editor/FreeSpot.h"
#include "editor/TextObjects.h"
#include "platform/Prompter.h"
#include "services/xml/AlbumFile.h"
#include "services/xml/XML.h"
#include "tests/support/PageFromRecord.h"
#include "tests/support/TestSupport.h"

#include "tests/editor/EditorProbe.h"
#include "tests/support/SessionSetUp.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTransform>

#include <functional>

namespace {

using ac::EditorState;
using ac::TextEditing;

class Host : public ac::NoWindowEditorHost {
public:
  QSize ClientSize() const override { return {1600, 1000}; }
  void Invalidate() override { ++invalidated; }
  int invalidated = 0;
};

// What an observer of the edited text heard.
struct Heard : ac::ITextObserver {
  struct Change {
    const CTextObj* text;
    QString plain;
    std::uint32_t caret;
  };
  std::vector<Change> changes;
  std::vector<ac::TextPanelState> formats;
  void OnTextChanged(const CTextObj& text, const QString& plain, std::uint32_t caret) override {
    changes.push_back({&text, plain, caret});
  }
  void OnCaretFormat(const ac::TextPanelState& state) override { formats.push_back(state); }
  void OnTextEditorGone() override { gone = true; }
  bool gone = false;
};

// The content an editing control would hold: plain text in the engine's default format.
RichText Typed(const QString& plain) {
  CRichEditCtrlEx rich;
  rich.InitDefaultCharFormat(CRichEditCtrlEx::kLogPixels);
  rich.SetWindowText(plain);
  return rich.Document();
}

QString PlainOf(const QString& rtf) {
  CRichEditCtrlEx rich;
  rich.SetRTF(rtf);
  return rich.GetWindowText();
}

class TextObjects : public ::testing::Test {
protected:
  void SetUp() override {
    ac::SetPrompter(&m_prompter);
    m_param.m_dwBookType = 0;
    m_param.m_dwCoverType = 0;
    auto page = m_editor.NewPage();
    page->m_PageType = PAGETYPE_SPREAD;
    m_editor.SetEditCartItem(m_editor.AppendPage(std::move(page)));
    m_editor.SetFrame(RECT{100, 50, 100 + 3600, 50 + 1200});
    m_editor.SetZoom(0.25f);
  }
  void TearDown() override { ac::SetPrompter(nullptr); }

  CTextObj* Add(const QString& text, int align = PFA_LEFT, int points = 24) {
    return m_text.AddTextObject(text, QStringLiteral("MS UI Gothic"), points, align, 0x0000FF, false, false, false,
                                false);
  }
  // The words added at 20 points, centred on the page with room to grow
  // either way, turned by the angle.
  CTextObj* AddTurnedInTheMiddle(const QString& words, int align, int angle) {
    CTextObj* t = Add(words, align, 20);
    if (!t) return nullptr;
    RECT& r = t->m_rtText;
    const int dx = 1800 - (r.left + r.right) / 2, dy = 600 - (r.top + r.bottom) / 2;
    r = RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    t->m_fAngle = float(angle);
    return t;
  }
  // Where the page draws the point a turned text's line grows from (its
  // start, middle or end by the alignment), at the line's middle or top.
  static QPointF Anchor(const CTextObj& text, int align, bool top = false) {
    const RECT& b = text.m_rtText;
    const double x = align == PFA_LEFT ? b.left : align == PFA_RIGHT ? b.right : (b.left + b.right) / 2.0;
    const QPointF c((b.left + b.right) / 2.0, (b.top + b.bottom) / 2.0);
    QTransform turn;
    turn.translate(c.x(), c.y());
    turn.rotate(text.m_fAngle);
    turn.translate(-c.x(), -c.y());
    return turn.map(QPointF(x, top ? b.top : (b.top + b.bottom) / 2.0));
  }
  // 「Kyoto」 edited in place into 「Kyoto 2026」 in its own format, the
  // editor's window grown for the words as the view grows it, and ended.
  void GrowInPlace(CTextObj* t, int align) {
    m_text.BeginEdit(t, false);
    const TextEditing::EditorPlacement place = m_text.PlaceTextEditor(t);
    CRichEditCtrlEx grown;
    grown.InitDefaultCharFormat(CRichEditCtrlEx::kLogPixels);
    grown.SetRTF(t->m_strRTF);
    grown.SetSel(0, -1);
    const CharFormat format = grown.GetSelectionCharFormat();
    grown.SetWindowText(QStringLiteral("Kyoto 2026"));
    grown.SetSel(0, -1);
    grown.SetSelectionCharFormat(format);
    grown.SetAlignment(align);
    m_text.ApplyChange({grown.Document(), 0});
    const QSize asked = grown.RequestSize() * m_editor.GetZoom();
    const TextEditing::ResizeAnswer a = m_text.OnEditorRequestResize(place.window, asked, true, align, false);
    m_text.EndEdit(a.move ? a.window : place.window, false);
    ASSERT_EQ(PlainOf(t->m_strRTF), QStringLiteral("Kyoto 2026"));
  }
  ac::test::RecordedAction LastAction() const { return ac::test::Recorded(m_editor).back(); }
  std::size_t RecordedCount() const { return ac::test::Recorded(m_editor).size(); }

  ac::ScriptedPrompter m_prompter;
  Host m_host;
  EditorState m_editor{&m_host};
  // the open book's parameters: what a test writes, the editor reads
  ST_DEFAULT_PARAM& m_param = ac::test::SetUpBook(m_editor);
  TextEditing m_text{m_editor};
};

TEST(TextSizeRule, PointsAndTwipsAtTheScreenResolution) {
  EXPECT_EQ(ac::PointsToTwips(12), 750);
  EXPECT_EQ(ac::PointsToTwips(12, 120), 600);
  EXPECT_EQ(ac::TwipsToPoints(750), 12);
  EXPECT_EQ(ac::TwipsToPoints(600, 120), 12);
  EXPECT_EQ(ac::PointsToTwips(12, 0), 0);
}

TEST(TextPanelState, SizesColoursAndAlignments) {
  CharFormat cf;
  cf.yHeight = ac::PointsToTwips(15);
  cf.crTextColor = 0x0080FF;  // orange: red ff, green 80, blue 00
  cf.dwEffects = CFE_BOLD | CFE_UNDERLINE;
  cf.szFaceName = QStringLiteral("Noto Sans");
  ac::TextPanelState s = ac::PanelStateFromFormat(PFA_JUSTIFY, cf, true);
  EXPECT_EQ(s.sizeIndex, -1);
  EXPECT_EQ(s.sizeText, QStringLiteral("15"));
  EXPECT_EQ(s.colorText, QStringLiteral("#ff8000"));
  EXPECT_TRUE(s.bold && s.underline && !s.italic && s.shadow);
  EXPECT_EQ(s.alignment, PFA_LEFT);  // justify shows as left
  cf.yHeight = ac::PointsToTwips(12);
  s = ac::PanelStateFromFormat(PFA_CENTER, cf, false);
  EXPECT_EQ(s.sizeIndex, 4);
  EXPECT_EQ(s.alignment, PFA_CENTER);
}

TEST_F(TextObjects, AddedTextSitsAtTheSafeAreaCornerAndIsRecorded) {
  CTextObj* t = Add(QStringLiteral("こんにちは Album"));
  ASSERT_NE(t, nullptr);
  const RECT area = m_text.SafeArea(PAGETYPE_SPREAD, 3600, 1200);
  EXPECT_EQ(area.left, 47 + 47);
  EXPECT_EQ(t->m_rtText.left, area.left);
  EXPECT_EQ(t->m_rtText.top, area.top);
  EXPECT_GT(t->m_rtText.Width(), 100);
  EXPECT_EQ(t->m_bExtend, 1);
  EXPECT_EQ(m_editor.EditText(), t);
  EXPECT_EQ(m_editor.ModifyFlag(), 1);
  ASSERT_EQ(ac::test::Recorded(m_editor).size(), 1u);
  EXPECT_EQ(LastAction().nAction, ac::CommandId::AddText);
  EXPECT_EQ(LastAction().pObj, t);
  EXPECT_TRUE(LastAction().bGroupFirst);
  // The text went in with its format: read it back through the engine.
  CRichEditCtrlEx rich;
  rich.SetRTF(t->m_strRTF);
  EXPECT_EQ(rich.GetWindowText(), QStringLiteral("こんにちは Album"));
  rich.SetSel(0, -1);
  const CharFormat cf = rich.GetSelectionCharFormat();
  EXPECT_EQ(cf.yHeight, ac::PointsToTwips(24));
  EXPECT_EQ(cf.crTextColor, 0x0000FFu);
}

TEST_F(TextObjects, EachNewTextTakesTheNextFreeSpot) {
  CTextObj* first = Add(QStringLiteral("一つ目"));
  CTextObj* second = Add(QStringLiteral("二つ目"));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->m_rtText.left, first->m_rtText.left);
  EXPECT_EQ(second->m_rtText.top, first->m_rtText.bottom + ac::kFreeSpotGap) << "below the first, not on it";
}

TEST_F(TextObjects, TextsAreRefusedWithoutPageOrOnALeatherFrontCover) {
  m_editor.EditCartItem()->m_PageType = PAGETYPE_FRONT_COVER;
  m_param.m_dwCoverType = ac::kCoverLeather;
  int refused = 0;
  EXPECT_EQ(m_text.AddTextObject(QStringLiteral("x"), {}, 12, 1, 0, false, false, false, false, &refused), nullptr);
  EXPECT_EQ(refused, 435);
  m_editor.SetEditCartItem(nullptr);
  EXPECT_EQ(m_text.CanAddText(), 249);
  EXPECT_TRUE(ac::test::Recorded(m_editor).empty());
}

TEST_F(TextObjects, LongTextIsClippedToTheSafeArea) {
  CTextObj* t = Add(QString(400, QChar(u'W')), PFA_LEFT, 72);
  ASSERT_NE(t, nullptr);
  const RECT area = m_text.SafeArea(PAGETYPE_SPREAD, 3600, 1200);
  EXPECT_EQ(t->m_rtText.right, area.right);
}

// Two lines, the second wider: each alignment anchors the lines differently.
TEST_F(TextObjects, ExtentPerAlignment) {
  struct Case {
    int align;
    const char* name;
  };
  for (const Case c : {Case{PFA_LEFT, "left"}, Case{PFA_RIGHT, "right"}, Case{PFA_CENTER, "centre"}}) {
    SCOPED_TRACE(c.name);
    CTextObj obj;
    obj.m_bExtend = 1;
    CRichEditCtrlEx rich;
    rich.SetWindowText(QStringLiteral("ab\nabcdefghij"));
    rich.SetSel(0, -1);
    rich.SetCharSize(96, 24);
    rich.SetAlignment(c.align);
    obj.m_strRTF = rich.GetRTF();
    obj.m_rtText = RECT{1000, 300, 2000, 400};
    RECT r{};
    EXPECT_EQ(m_text.CalcTextRect(&r, &obj, PAGETYPE_SPREAD, false, RECT{}), 1);
    const int wide = rich.RequestSize(3, 13).width() + 2;
    EXPECT_EQ(r.top, 300);
    EXPECT_EQ(r.bottom, 300 + obj.m_nMinHeight);
    EXPECT_NEAR(r.Width(), wide, 1);
    if (c.align == PFA_LEFT) {
      EXPECT_EQ(r.left, 1000);
    } else if (c.align == PFA_RIGHT) {
      EXPECT_EQ(r.right, 2000);
    } else {
      EXPECT_NEAR((r.left + r.right) / 2, 1500, 1);
    }
  }
}

TEST_F(TextObjects, EmptyTextMeasuresNothing) {
  CTextObj obj;
  RECT r{1, 2, 3, 4};
  EXPECT_EQ(m_text.CalcTextRect(&r, &obj, 0, true, RECT{0, 0, 10, 10}), 1);
  EXPECT_EQ(r, (RECT{1, 2, 3, 4}));
  EXPECT_EQ(m_text.CalcTextRect(&r, nullptr, 0, true, RECT{}), 1);
}

TEST_F(TextObjects, RotateStepsByQuarterTurnsAndSnapsOddAngles) {
  CTextObj* t = Add(QStringLiteral("turn"));
  ASSERT_NE(t, nullptr);
  struct Case {
    float before, after;
  };
  for (const Case c : {Case{45.0f, 0.0f}, Case{270.0f, 0.0f}, Case{0.0f, 90.0f}, Case{180.0f, 270.0f}}) {
    t->m_fAngle = c.before;
    m_text.SelectText(t);
    const RECT before = t->m_rtText;
    ASSERT_TRUE(m_text.RotateText());
    EXPECT_EQ(t->m_fAngle, c.after);
    EXPECT_EQ(t->m_rtText.Width(), before.Width());  // no refit: moved at most
    EXPECT_EQ(t->m_rtText.Height(), before.Height());
    ASSERT_EQ(LastAction().nAction, ac::CommandId::Text);
    ASSERT_TRUE(LastAction().pSaved);
    EXPECT_EQ(LastAction().pSaved->m_fAngle, c.before);
  }
}

TEST(TurnedTextBox, MovesBackIntoTheAreaOrCentresWhenLarger) {
  const RECT area{100, 100, 1100, 700};
  struct Case {
    RECT rc;
    float angle;
    RECT want;
  };
  for (const Case& c : {
           Case{{200, 200, 400, 250}, 0.0f, {200, 200, 400, 250}},     // inside: stays
           Case{{100, 100, 500, 150}, 90.0f, {100, 275, 500, 325}},    // turned at the top: down into the area
           Case{{100, 100, 500, 150}, 0.0f, {100, 100, 500, 150}},     // unturned there: fits
           Case{{800, 600, 1100, 700}, 180.0f, {800, 600, 1100, 700}}, // a half turn keeps its box
           Case{{100, 100, 1000, 150}, 90.0f, {100, 375, 1000, 425}},  // longer than the area is high: centred
       }) {
    EXPECT_EQ(ac::KeepTurnedBoxInArea(c.rc, c.angle, area), c.want)
        << c.rc.left << "," << c.rc.top << " @" << c.angle;
  }
}

TEST(FreeSpot, DownTheAreaThenColumnByColumn) {
  const RECT area{100, 100, 1100, 700};
  struct Case {
    const char* name;
    std::vector<RECT> boxes;
    std::optional<RECT> want;  // for a 300 x 100 box, gap 20
  };
  const Case cases[] = {
      {"an empty area: its corner", {}, RECT{100, 100, 400, 200}},
      {"a text at the corner: below it", {{100, 100, 500, 150}}, RECT{100, 170, 400, 270}},
      {"two stacked: below both", {{100, 100, 500, 150}, {100, 170, 400, 270}}, RECT{100, 290, 400, 390}},
      {"a box too close below: past it", {{100, 100, 500, 150}, {350, 160, 450, 200}}, RECT{100, 220, 400, 320}},
      {"the first column full: the next one", {{100, 100, 300, 650}}, RECT{320, 100, 620, 200}},
      {"no room anywhere", {{100, 100, 1100, 700}}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ac::FreeSpot(area, 300, 100, c.boxes), c.want) << c.name;
  EXPECT_EQ(ac::FreeSpot(area, 1200, 100, {}), std::nullopt) << "wider than the area";
}

TEST_F(TextObjects, BoldRefitsItalicDoesNotAndEachChangeIsOneStep) {
  CTextObj* t = Add(QStringLiteral("Bold makes it wider"));
  ASSERT_NE(t, nullptr);
  const RECT plain = t->m_rtText;
  const std::size_t n = ac::test::Recorded(m_editor).size();
  ASSERT_TRUE(m_text.SetTextBold(true));
  EXPECT_GT(t->m_rtText.Width(), plain.Width());
  EXPECT_EQ(ac::test::Recorded(m_editor).size(), n + 1);
  {
    CRichEditCtrlEx rich;
    rich.SetRTF(LastAction().pSaved->m_strRTF);
    rich.SetSel(0, -1);
    EXPECT_FALSE(rich.GetSelectionCharFormat().dwEffects & CFE_BOLD);
    rich.SetRTF(t->m_strRTF);
    rich.SetSel(0, -1);
    EXPECT_TRUE(rich.GetSelectionCharFormat().dwEffects & CFE_BOLD);
  }
  const RECT bold = t->m_rtText;
  ASSERT_TRUE(m_text.SetTextItalic(true));
  EXPECT_EQ(t->m_rtText, bold);
  // The saved state of the second change is the state after the first.
  EXPECT_EQ(LastAction().pSaved->m_rtText, bold);
  EXPECT_TRUE(LastAction().bGroupFirst);
  EXPECT_FALSE(m_text.SetTextFontName(QString()));
  m_editor.SetEditText(nullptr);
  EXPECT_FALSE(m_text.SetTextColor(0));
}

// The text panel's commands while the in-place editor shows an edit: every
// format goes to the control's selection, shadow, turn and delete only give
// it the focus back, and the selected text is left as it was with nothing
// recorded. Once it no longer edits, the same commands change the selected
// text again, one step each.
TEST_F(TextObjects, CommandsFormatTheOpenControlElseTheSelectedText) {
  struct Control : ac::ITextEditControl {
    bool editing = true;
    QStringList calls;
    bool IsEditing() const override { return editing; }
    void SetCharColor(COLORREF color) override { calls << QStringLiteral("color %1").arg(color); }
    void SetCharEffect(std::uint32_t effects, std::uint32_t mask, bool on) override {
      calls << QStringLiteral("effect %1/%2 %3").arg(effects).arg(mask).arg(on);
    }
    void SetAlignment(int alignment) override { calls << QStringLiteral("align %1").arg(alignment); }
    void SetCharSize(int points) override { calls << QStringLiteral("size %1").arg(points); }
    void SetCharName(const QString& face) override { calls << QStringLiteral("face ") + face; }
    void TakeFocus() override { calls << QStringLiteral("focus"); }
  } control;
  CTextObj* t = Add(QStringLiteral("Formatted"));
  ASSERT_NE(t, nullptr);
  m_text.SetEditControl(&control);
  const QString rtfBefore = t->m_strRTF;
  const int shadowBefore = t->m_bShadow;
  const float angleBefore = t->m_fAngle;
  const std::size_t n = RecordedCount();
  EXPECT_TRUE(m_text.SetTextColor(0x00FF00));
  EXPECT_TRUE(m_text.SetTextBold(true));
  EXPECT_TRUE(m_text.SetTextItalic(false));
  EXPECT_TRUE(m_text.SetTextUnderLine(true));
  EXPECT_TRUE(m_text.SetTextAlign(PFA_CENTER));
  EXPECT_TRUE(m_text.SetTextFontSize(36));
  EXPECT_FALSE(m_text.SetTextFontName(QString()));  // no face: nothing at all
  EXPECT_TRUE(m_text.SetTextFontName(QStringLiteral("Noto Sans")));
  EXPECT_FALSE(m_text.SetTextShadow(true));
  EXPECT_FALSE(m_text.RotateText());
  EXPECT_FALSE(m_text.DeleteTextObject());
  const QStringList expected = {
      QStringLiteral("color %1").arg(0x00FF00),
      QStringLiteral("effect %1/%2 1").arg(CFE_BOLD).arg(CFM_BOLD),
      QStringLiteral("effect %1/%2 0").arg(CFE_ITALIC).arg(CFM_ITALIC),
      QStringLiteral("effect %1/%2 1").arg(CFE_UNDERLINE).arg(CFM_UNDERLINE),
      QStringLiteral("align %1").arg(PFA_CENTER),
      QStringLiteral("size 36"),
      QStringLiteral("face Noto Sans"),
      QStringLiteral("focus"),
      QStringLiteral("focus"),
      QStringLiteral("focus"),
  };
  EXPECT_EQ(control.calls, expected);
  EXPECT_EQ(RecordedCount(), n);
  EXPECT_EQ(t->m_strRTF, rtfBefore);
  EXPECT_EQ(t->m_bShadow, shadowBefore);
  EXPECT_EQ(t->m_fAngle, angleBefore);
  ASSERT_EQ(m_editor.EditText(), t);

  control.editing = false;
  control.calls.clear();
  EXPECT_TRUE(m_text.SetTextBold(true));
  EXPECT_TRUE(m_text.SetTextShadow(true));
  EXPECT_TRUE(m_text.RotateText());
  EXPECT_TRUE(control.calls.isEmpty());
  EXPECT_EQ(RecordedCount(), n + 3);
  EXPECT_NE(t->m_strRTF, rtfBefore);
  EXPECT_EQ(t->m_bShadow, 1);
  EXPECT_EQ(t->m_fAngle, 90.0f);
  m_text.SetEditControl(nullptr);
}

TEST_F(TextObjects, DeletingTheSpineTitleEmptiesItAndKeepsIt) {
  CCartItem* page = m_editor.EditCartItem();
  page->m_Title.m_strRTF = QStringLiteral("{\\rtf1\\ansi title\\par}");
  m_text.SelectText(&page->m_Title);
  ASSERT_TRUE(m_text.DeleteTextObject());
  EXPECT_TRUE(page->m_Title.m_strRTF.isEmpty());
  ASSERT_EQ(LastAction().nAction, ac::CommandId::Text);
  EXPECT_EQ(LastAction().pSaved->m_strRTF, QStringLiteral("{\\rtf1\\ansi title\\par}"));
  EXPECT_EQ(m_editor.EditText(), nullptr);

  CTextObj* t = Add(QStringLiteral("gone"));
  ASSERT_TRUE(m_text.DeleteTextObject());
  EXPECT_TRUE(page->m_TextObjList.empty());
  ASSERT_EQ(LastAction().nAction, ac::CommandId::DeleteText);
  EXPECT_EQ(LastAction().pOwned, static_cast<CObjControl*>(t));
  EXPECT_FALSE(m_text.DeleteTextObject());
}

TEST_F(TextObjects, InPlaceEditorGrowsInsideThePageAndThenLimits) {
  CTextObj* t = Add(QStringLiteral("grow"));
  m_editor.SetEditText(t);
  const TextEditing::EditorPlacement place = m_text.PlaceTextEditor(t);
  ASSERT_TRUE(place.show);
  EXPECT_FALSE(place.full);
  EXPECT_EQ(place.window.left(), 100 + int(t->m_rtText.left * 0.25f));
  // Growing a little: inside, not full, the window follows.
  TextEditing::ResizeAnswer a =
      m_text.OnEditorRequestResize(place.window, place.window.size() + QSize(30, 0), true, PFA_LEFT, false);
  EXPECT_TRUE(a.changed);
  EXPECT_FALSE(a.full);
  EXPECT_TRUE(a.move);
  EXPECT_EQ(a.window.width(), place.window.width() + 30);
  // Larger than the page: full.
  a = m_text.OnEditorRequestResize(place.window, QSize(5000, 50), true, PFA_LEFT, false);
  EXPECT_TRUE(a.full);
  // Right-aligned growth keeps the right edge.
  a = m_text.OnEditorRequestResize(QRect(800, 200, 100, 40), QSize(140, 40), true, PFA_RIGHT, false);
  EXPECT_EQ(a.window.right(), QRect(800, 200, 100, 40).right());
  // The same size: nothing to do.
  a = m_text.OnEditorRequestResize(place.window, place.window.size(), true, PFA_LEFT, true);
  EXPECT_FALSE(a.changed);
  EXPECT_TRUE(a.full);
}

// A text added where new texts go stands at the area's edge, which at the
// screen's pixels may lie a pixel outside the area the editor grows in:
// typing grows its window where it stands, at every zoom, never moving the
// letters being typed.
TEST_F(TextObjects, AnEditorAtTheAreasEdgeGrowsWhereItStands) {
  for (const float zoom : {0.25f, 0.61f, 1.0f, 1.5f, 2.0f, 3.0f}) {
    SCOPED_TRACE(zoom);
    m_editor.SetZoom(zoom);
    CTextObj* t = Add(QStringLiteral("edge"));
    m_editor.SetEditText(t);
    const TextEditing::EditorPlacement place = m_text.PlaceTextEditor(t);
    ASSERT_TRUE(place.show);
    for (const QSize grown : {place.window.size() + QSize(30, 0), place.window.size() + QSize(0, 20)}) {
      const TextEditing::ResizeAnswer a = m_text.OnEditorRequestResize(place.window, grown, true, PFA_LEFT, false);
      EXPECT_FALSE(a.full);
      if (a.move) {
        EXPECT_EQ(a.window.topLeft(), place.window.topLeft()) << "the window keeps its place as it grows";
        EXPECT_EQ(a.window.size(), grown);
      }
    }
  }
}

// An edit ended in a window that neither moved nor grew (the text recoloured)
// leaves the text's box where it was, to the page pixel, however often it is
// edited: the window stands on whole screen pixels, the text on page pixels.
TEST_F(TextObjects, AnEditInAnUnmovedWindowLeavesTheTextInPlace) {
  for (const float zoom : {0.25f, 0.61f, 1.0f, 1.5f}) {
    for (const int align : {PFA_LEFT, PFA_CENTER, PFA_RIGHT}) {
      SCOPED_TRACE(testing::Message() << "zoom " << zoom << " alignment " << align);
      m_editor.SetZoom(zoom);
      CTextObj* t = Add(QStringLiteral("stay"), align);
      ASSERT_NE(t, nullptr);
      // off the area's corner, between the screen's pixels
      RECT& r = t->m_rtText;
      r = RECT{r.left + 333, r.top + 211, r.right + 333, r.bottom + 211};
      const RECT before = r;
      for (int round = 0; round < 4; ++round) {
        m_text.BeginEdit(t, false);
        const TextEditing::EditorPlacement place = m_text.PlaceTextEditor(t);
        CRichEditCtrlEx rich;
        rich.SetRTF(t->m_strRTF);
        rich.SetSel(0, -1);
        rich.SetCharColor(round % 2 ? 0x0000FF : 0xFF0000);
        m_text.ApplyChange({rich.Document(), 0});
        m_text.EndEdit(place.window, false);
        EXPECT_EQ(t->m_rtText, before) << "edit " << round;
      }
    }
  }
}

// A turned text grown in the in-place editor (which shows it un-turned, its
// window grown by the words' alignment) keeps the words it held where they
// stood on the page: the point its line grows from (the start of a left line,
// the middle of a centred one, the end of a right one), turned with its box,
// stays to the page pixel, and it grows along its turned direction.
TEST_F(TextObjects, ATurnedTextGrownInPlaceKeepsItsWordsWhereTheyStood) {
  m_editor.SetZoom(0.25f);
  for (const int angle : {90, 180, 270}) {
    for (const int align : {PFA_LEFT, PFA_CENTER, PFA_RIGHT}) {
      SCOPED_TRACE(testing::Message() << "angle " << angle << " alignment " << align);
      CTextObj* t = AddTurnedInTheMiddle(QStringLiteral("Kyoto"), align, angle);
      ASSERT_NE(t, nullptr);
      RECT& r = t->m_rtText;
      const QPointF before = Anchor(*t, align);
      const int length = r.Width(), height = r.Height();
      ASSERT_NO_FATAL_FAILURE(GrowInPlace(t, align));
      EXPECT_GT(r.Width(), length + 30) << "it grew";
      EXPECT_EQ(r.Height(), height);
      const QPointF after = Anchor(*t, align);
      EXPECT_NEAR(after.x(), before.x(), 1.0) << "its words moved";
      EXPECT_NEAR(after.y(), before.y(), 1.0) << "its words moved";
    }
  }
}

// A turned text that lay in the safe area and grows past its edge moves back
// just so far that its turned box lies in it again (as an un-turned text's
// editor moves while it grows at the area's edge); one that already reached
// beyond it (a turned text is dragged by its centre) keeps its words where
// they stood.
TEST_F(TextObjects, ATurnedTextGrownPastTheSafeAreaMovesBackIntoIt) {
  m_editor.SetZoom(0.25f);
  const RECT area = m_text.SafeArea(PAGETYPE_SPREAD, 3600, 1200);
  for (const int beyond : {-5, 20}) {
    SCOPED_TRACE(testing::Message() << "its turned top " << beyond << " beyond the area's");
    // Three quarters of a turn: it reads up, a left line grows up from its bottom.
    CTextObj* t = Add(QStringLiteral("Kyoto"), PFA_LEFT, 36);
    ASSERT_NE(t, nullptr);
    RECT& r = t->m_rtText;
    const int cx = 1000, top = area.top - beyond;
    const int cy = top + r.Width() / 2;
    r = RECT{cx - r.Width() / 2, cy - r.Height() / 2, cx - r.Width() / 2 + r.Width(), cy - r.Height() / 2 + r.Height()};
    t->m_fAngle = 270.0f;
    const QPointF before = Anchor(*t, PFA_LEFT);
    ASSERT_NO_FATAL_FAILURE(GrowInPlace(t, PFA_LEFT));
    const QPointF after = Anchor(*t, PFA_LEFT);
    EXPECT_NEAR(after.x(), before.x(), 1.0) << "it moved across its line";
    const double turnedTop = (r.top + r.bottom) / 2.0 - r.Width() / 2.0;
    if (beyond < 0) {
      EXPECT_EQ(ac::KeepTurnedBoxInArea(r, t->m_fAngle, area), r) << "it lies in the area";
      EXPECT_NEAR(turnedTop, area.top, 1.0) << "moved back just to the area's edge";
    } else {
      EXPECT_NEAR(after.y(), before.y(), 1.0) << "its words moved";
    }
  }
}

// Every change of the panel on a turned text -- size, face and bold, which
// measure it again, italic and alignment, which keep its box -- keeps the
// top of its words where it stood on the page (the start of a left line, the middle of a centred one, the end of a
// right one, turned with its box) to the page pixel; undo brings back its box.
TEST_F(TextObjects, ATurnedTextFormattedInThePanelKeepsItsWordsWhereTheyStood) {
  struct Change {
    const char* name;
    std::function<bool(TextEditing&, int align)> apply;
  };
  const Change changes[] = {
      {"size 28", [](TextEditing& t, int) { return t.SetTextFontSize(28); }},
      {"face", [](TextEditing& t, int) { return t.SetTextFontName(QStringLiteral("DejaVu Serif")); }},
      {"bold", [](TextEditing& t, int) { return t.SetTextBold(true); }},
      {"italic", [](TextEditing& t, int) { return t.SetTextItalic(true); }},
      {"its own alignment again", [](TextEditing& t, int align) { return t.SetTextAlign(align); }},
      {"size 12", [](TextEditing& t, int) { return t.SetTextFontSize(12); }},
  };
  for (const int angle : {90, 180, 270}) {
    for (const int align : {PFA_LEFT, PFA_CENTER, PFA_RIGHT}) {
      CTextObj* t = AddTurnedInTheMiddle(QStringLiteral("Tate 2026"), align, angle);
      ASSERT_NE(t, nullptr);
      RECT& r = t->m_rtText;
      m_text.SelectText(t);
      for (const Change& change : changes) {
        SCOPED_TRACE(testing::Message() << "angle " << angle << " alignment " << align << ", " << change.name);
        const QPointF before = Anchor(*t, align, true);
        const RECT box = r;
        ASSERT_TRUE(change.apply(m_text, align));
        const QPointF after = Anchor(*t, align, true);
        EXPECT_NEAR(after.x(), before.x(), 1.0) << "its words moved";
        EXPECT_NEAR(after.y(), before.y(), 1.0) << "its words moved";
        ASSERT_TRUE(LastAction().pSaved);
        EXPECT_EQ(LastAction().pSaved->m_rtText, box) << "undo brings back another box";
      }
    }
  }
}

// A change from the panel after the text was changed another way (its last
// change undone, a drag) is undone to the text as it stood just before it,
// not as the panel's last change left it; a format it has already is no step.
TEST_F(TextObjects, APanelChangeIsUndoneToTheTextAsItStoodJustBefore) {
  CTextObj* t = Add(QStringLiteral("Kyoto"));
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(m_text.SetTextBold(true));
  m_editor.Undo();
  m_editor.SetEditText(t);  // selected again, as a click selects it
  const RECT plainBox = t->m_rtText;
  const QString plainRtf = t->m_strRTF;
  ASSERT_TRUE(m_text.SetTextFontSize(36));
  ASSERT_TRUE(LastAction().pSaved);
  EXPECT_EQ(LastAction().pSaved->m_rtText, plainBox) << "undo brings back the bold text's box";
  EXPECT_EQ(LastAction().pSaved->m_strRTF, plainRtf) << "undo brings back the bold text";
  // moved as a drag moves it
  RECT& r = t->m_rtText;
  r = RECT{r.left + 200, r.top + 100, r.right + 200, r.bottom + 100};
  const RECT moved = r;
  ASSERT_TRUE(m_text.SetTextFontSize(20));
  ASSERT_TRUE(LastAction().pSaved);
  EXPECT_EQ(LastAction().pSaved->m_rtText, moved) << "undo brings back the box it had before the drag";
  // the same size told again (as the size box does when it loses the focus): no step
  const std::size_t steps = RecordedCount();
  const QString rtf = t->m_strRTF;
  const RECT box = t->m_rtText;
  ASSERT_TRUE(m_text.SetTextFontSize(20));
  EXPECT_EQ(RecordedCount(), steps) << "a change of nothing was recorded";
  EXPECT_EQ(t->m_strRTF, rtf);
  EXPECT_EQ(t->m_rtText, box);
}

// The spine title, whose size the panel changes, keeps the spine's box, the
// one its length is checked against.
TEST_F(TextObjects, TheSpineTitleResizedInThePanelKeepsTheSpinesBox) {
  auto page = m_editor.NewPage();
  page->m_PageType = PAGETYPE_FRONT_COVER;
  page->m_nSpineWidthOrg = page->m_nSpineWidthEdit = 120;
  CCartItem* cover = m_editor.AppendPage(std::move(page));
  m_editor.SetEditCartItem(cover);
  m_editor.SetFrame(RECT{100, 50, 100 + 3600 + 120, 50 + 1200});
  cover->m_Title.m_strRTF = QStringLiteral("{\\rtf1\\ansi Our wedding\\par}");
  cover->m_Title.m_fAngle = 90.0f;
  cover->m_Title.m_rtText = m_text.SpineTitleBox();
  m_text.SelectText(&cover->m_Title);
  ASSERT_TRUE(m_text.SetTextFontSize(36));
  EXPECT_EQ(cover->m_Title.m_rtText, m_text.SpineTitleBox());
}

// The spine title's editor stands on the spine; a spine thinner than a
// legible character on the screen is edited magnified, and the title's length
// limit is measured at the editor's scale.
TEST_F(TextObjects, ATitleOnAThinSpineIsEditedMagnified) {
  struct Case {
    int spine;         // page pixels
    float editorZoom;  // at the view's zoom of 0.25
    int width;         // the editor's width on the screen
  };
  const Case cases[] = {
      {40, 24.0f / 40.0f, 24},  // 10 screen pixels: magnified to 24
      {120, 0.25f, 30},         // 30 screen pixels: as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spine);
    auto page = m_editor.NewPage();
    page->m_PageType = PAGETYPE_FRONT_COVER;
    page->m_nSpineWidthOrg = page->m_nSpineWidthEdit = c.spine;
    CCartItem* cover = m_editor.AppendPage(std::move(page));
    m_editor.SetEditCartItem(cover);
    m_editor.SetFrame(RECT{100, 50, 100 + 3600 + c.spine, 50 + 1200});
    m_text.m_bEditTitle = true;
    m_text.SelectText(&cover->m_Title);
    const TextEditing::EditorPlacement place = m_text.PlaceTextEditor(&cover->m_Title);
    ASSERT_TRUE(place.show);
    EXPECT_FLOAT_EQ(place.zoom, c.editorZoom);
    EXPECT_EQ(place.window.width(), c.width);
    const RECT box = m_text.SpineTitleBox();
    EXPECT_EQ(cover->m_Title.m_rtText, box);
    // centred on the spine where the page shows it, from the title's top down
    EXPECT_NEAR(place.window.left() + place.window.width() / 2.0, 100 + (box.left + c.spine / 2.0) * 0.25, 1.0);
    EXPECT_EQ(place.window.top(), 50 + int(float(box.top) * 0.25f));
    EXPECT_EQ(place.window.height(), int(float(box.Width()) * c.editorZoom));
    // typing may run to the title's length and a fifth, at the editor's scale
    const int limit = int(box.Width() * 1.2 * c.editorZoom);
    TextEditing::ResizeAnswer a = m_text.OnEditorRequestResize(place.window, QSize(limit - 5, c.width), false, PFA_LEFT, false);
    EXPECT_FALSE(a.full);
    a = m_text.OnEditorRequestResize(place.window, QSize(limit + 1, c.width), false, PFA_LEFT, false);
    EXPECT_TRUE(a.full);
  }
}

// A text added here goes into the album file and comes back unchanged.
TEST_F(TextObjects, TextsSurviveTheAlbumFile) {
  const QString rtfJapanese =
      QStringLiteral("{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 MS UI Gothic;}}"
                     "{\\colortbl ;\\red255\\green0\\blue0;}\\pard\\qc\\cf1\\f0\\fs48 \\'93\\'fa\\'96\\'7b\\u12354?\\par}");
  CTextObj* t = Add(QStringLiteral("placeholder"));
  t->m_strRTF = rtfJapanese;
  t->m_fAngle = 90.0f;
  t->m_bShadow = 1;
  ST_XML_PAGEDATA record;
  ASSERT_EQ(m_editor.EditCartItem()->GetSavePageData(&record), 1);
  ac::test::TempFolder tmp;
  const QString path = tmp.File("album.xml");
  std::vector<ST_XML_PAGEDATA> pages;
  pages.push_back(std::move(record));
  {
    ST_XML_SAVEDATA save;
    save.Pages = &pages;
    CXML xml(path, 0);
    ASSERT_EQ(SaveTemplateData(xml, &save), 1);
  }
  ST_XML_TEMPLATEDATA read;
  CXML xml(path, 1);
  ASSERT_EQ(GetTemplateData(xml, &read, 0), 1);
  ASSERT_EQ(read.PageCount(), 1);
  CCartItem back(&m_editor);
  ASSERT_EQ(ac::test::SetPageData(back, read.Pages[0], ac::test::PageFolders{}), 1);
  ASSERT_EQ(back.m_TextObjList.size(), 1u);
  const CTextObj& b = *back.m_TextObjList.front();
  // The album file keeps line ends as XML does; the text and its formats are the same.
  CRichEditCtrlEx before, after;
  before.SetRTF(t->m_strRTF);
  after.SetRTF(b.m_strRTF);
  EXPECT_EQ(after.GetRTF(), before.GetRTF());
  EXPECT_TRUE(after.Document() == before.Document());
  EXPECT_EQ(b.m_rtText, t->m_rtText);
  EXPECT_EQ(b.m_fAngle, 90.0f);
  EXPECT_EQ(b.m_bShadow, 1);
  CRichEditCtrlEx rich;
  rich.SetRTF(b.m_strRTF);
  EXPECT_EQ(rich.GetWindowText(), QStringLiteral("日本あ"));
}

// An in-place edit changes the one text object as it goes; the observers and
// the view hear of each change once; the edit is one undo step when it ends,
// of the kind the end gives it, and undo brings back the text's bytes.
TEST_F(TextObjects, AnInPlaceEditChangesTheOneTextAndIsOneUndoStep) {
  struct Case {
    const char* name;
    bool title;
    QString typed;
    ac::CommandId kind;  // what the end records
  };
  const Case cases[] = {
      {"edited text", false, QStringLiteral("after"), ac::CommandId::Text},
      {"emptied text", false, QString(), ac::CommandId::DeleteText},
      {"spine title", true, QStringLiteral("new title"), ac::CommandId::Text},
      {"emptied spine title", true, QString(), ac::CommandId::Text},
  };
  CCartItem* page = m_editor.EditCartItem();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTextObj* text = nullptr;
    if (c.title) {
      page->m_Title.m_strRTF = Add(QStringLiteral("title"))->m_strRTF;
      ASSERT_TRUE(m_text.DeleteTextObject());
      text = &page->m_Title;
    } else {
      text = Add(QStringLiteral("before"));
    }
    ASSERT_NE(text, nullptr);
    const QString original = text->m_strRTF;
    const RECT box = text->m_rtText;
    const std::size_t steps = RecordedCount();
    const std::size_t onPage = page->m_TextObjList.size();
    Heard heard;
    m_text.AddObserver(&heard);
    m_host.invalidated = 0;

    m_text.BeginEdit(text, c.title);
    m_text.ApplyChange({Typed(c.typed), 7});
    EXPECT_EQ(m_text.EditedText(), text);
    EXPECT_EQ(PlainOf(text->m_strRTF), c.typed) << "the object holds the edit at once";
    ASSERT_EQ(heard.changes.size(), 1u);
    EXPECT_EQ(heard.changes[0].text, text);
    EXPECT_EQ(heard.changes[0].plain, c.typed);
    EXPECT_EQ(heard.changes[0].caret, 7u);
    EXPECT_EQ(m_host.invalidated, 1);
    EXPECT_EQ(RecordedCount(), steps) << "nothing recorded before the end";

    m_text.EndEdit(QRect(), false);
    EXPECT_EQ(m_text.EditedText(), nullptr);
    ASSERT_EQ(RecordedCount(), steps + 1);
    EXPECT_EQ(LastAction().nAction, c.kind);
    if (c.kind == ac::CommandId::Text) {
      EXPECT_EQ(LastAction().pSaved->m_strRTF, original);
    }
    const QString after = c.kind == ac::CommandId::DeleteText ? QString() : text->m_strRTF;

    m_editor.Undo();
    const CTextObj* back = c.title ? &page->m_Title : page->m_TextObjList.back().get();
    EXPECT_EQ(back->m_strRTF, original) << "undo brings back the bytes";
    EXPECT_EQ(back->m_rtText, box);
    m_editor.Redo();
    if (c.kind == ac::CommandId::DeleteText) {
      EXPECT_EQ(page->m_TextObjList.size(), onPage - 1);
    } else {
      EXPECT_EQ(text->m_strRTF, after);
    }
    m_text.RemoveObserver(&heard);
  }
}

// An edit that changes nothing keeps the text's bytes as they were and records nothing.
TEST_F(TextObjects, AnEditThatChangesNothingKeepsTheBytes) {
  CTextObj* text = Add(QStringLiteral("same"));
  const QString original = text->m_strRTF;
  const std::size_t steps = RecordedCount();
  m_text.BeginEdit(text, false);
  CRichEditCtrlEx rich;
  rich.InitDefaultCharFormat(CRichEditCtrlEx::kLogPixels);
  rich.SetRTF(original);
  m_text.ApplyChange({rich.Document(), 0});
  m_text.EndEdit(QRect(), false);
  EXPECT_EQ(text->m_strRTF, original);
  EXPECT_EQ(RecordedCount(), steps);
}

// A text typed on empty page space is the edited text while it is typed and
// goes on the page, one AddText step, when the edit ends; an empty one adds nothing.
TEST_F(TextObjects, ANewTextGoesOnThePageWhenItsEditEnds) {
  CCartItem* page = m_editor.EditCartItem();
  Heard heard;
  m_text.AddObserver(&heard);
  m_text.BeginNewText();
  m_text.ApplyChange({Typed(QStringLiteral("new")), 3});
  ASSERT_EQ(heard.changes.size(), 1u);
  EXPECT_EQ(heard.changes[0].text, m_text.EditedText());
  EXPECT_EQ(heard.changes[0].plain, QStringLiteral("new"));
  EXPECT_TRUE(page->m_TextObjList.empty()) << "not on the page while it is typed";
  const QString typedRtf = m_text.EditedText()->m_strRTF;
  m_text.EndEdit(QRect(200, 150, 300, 80), true);
  ASSERT_EQ(page->m_TextObjList.size(), 1u);
  const CTextObj* added = page->m_TextObjList.front().get();
  EXPECT_EQ(added->m_strRTF, typedRtf);
  EXPECT_EQ(added->m_bShadow, 1);
  EXPECT_EQ(m_editor.EditText(), added);
  ASSERT_EQ(RecordedCount(), 1u);
  EXPECT_EQ(LastAction().nAction, ac::CommandId::AddText);
  ASSERT_EQ(heard.changes.size(), 2u) << "the observers hear of the added text";
  EXPECT_EQ(heard.changes[1].text, added);

  m_text.BeginNewText();
  m_text.ApplyChange({Typed(QString()), 0});
  m_text.EndEdit(QRect(200, 150, 300, 80), false);
  EXPECT_EQ(page->m_TextObjList.size(), 1u);
  EXPECT_EQ(RecordedCount(), 1u);
  // Without an open edit a change goes nowhere.
  const std::size_t told = heard.changes.size();
  m_text.ApplyChange({Typed(QStringLiteral("lost")), 0});
  EXPECT_EQ(PlainOf(added->m_strRTF), QStringLiteral("new"));
  EXPECT_EQ(heard.changes.size(), told);
  m_text.RemoveObserver(&heard);
}

// The selected text shown: its plain text, and the format the in-place
// editor reports with the caret before the first character: that
// character's, the first line's alignment and the text's shadow, also where
// the rest of the text is formatted otherwise.
TEST_F(TextObjects, TheSelectedTextIsShownWithItsFirstCharactersFormat) {
  CTextObj* text = Add(QStringLiteral("Big\nsmall"), PFA_RIGHT, 36);
  ASSERT_NE(text, nullptr);
  CRichEditCtrlEx rich;
  rich.SetRTF(text->m_strRTF);
  rich.SetSel(0, 1);
  rich.SetCharEffect(CFE_BOLD, CFM_BOLD, true);
  rich.SetCharName(QStringLiteral("DejaVu Serif"));
  rich.SetSel(1, -1);
  rich.SetCharSize(CRichEditCtrlEx::kLogPixels, 12);
  rich.SetCharColor(0x00FF00);
  rich.SetCharName(QStringLiteral("DejaVu Sans"));
  rich.SetSel(4, -1);
  rich.SetAlignment(PFA_CENTER);
  text->m_strRTF = rich.GetRTF(SF_RTF);
  text->m_bShadow = 1;
  Heard heard;
  m_text.AddObserver(&heard);
  m_text.ShowSelectedText();
  ASSERT_EQ(heard.changes.size(), 1u);
  EXPECT_EQ(heard.changes[0].text, text);
  ASSERT_EQ(heard.formats.size(), 1u);
  const ac::TextPanelState& s = heard.formats[0];
  EXPECT_EQ(s.faceName, QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(s.sizeText, QStringLiteral("36"));
  EXPECT_EQ(s.color, COLORREF(0x0000FF));
  EXPECT_TRUE(s.bold && !s.italic && !s.underline && s.shadow);
  EXPECT_EQ(s.alignment, PFA_RIGHT);
  m_text.RemoveObserver(&heard);
}

// The format at the caret reaches the observers with the selected text's shadow.
TEST_F(TextObjects, TheCaretFormatReachesTheObservers) {
  CTextObj* text = Add(QStringLiteral("shade"));
  text->m_bShadow = 1;
  Heard heard;
  m_text.AddObserver(&heard);
  CharFormat cf;
  cf.yHeight = ac::PointsToTwips(20);
  cf.dwEffects = CFE_ITALIC;
  m_text.ApplyCaretFormat(PFA_CENTER, cf);
  ASSERT_EQ(heard.formats.size(), 1u);
  EXPECT_EQ(heard.formats[0].sizeText, QStringLiteral("20"));
  EXPECT_TRUE(heard.formats[0].italic && heard.formats[0].shadow);
  EXPECT_EQ(heard.formats[0].alignment, PFA_CENTER);
  m_text.RemoveObserver(&heard);
  m_text.ApplyCaretFormat(PFA_LEFT, cf);
  EXPECT_EQ(heard.formats.size(), 1u);
}

}  // namespace

// A panel may outlive the editor it observes (the main window's panels go
// after its view): the editor tells its observers it goes, and one removed
// before then hears nothing.
TEST(TextObservers, HearWhenTheirEditorGoes) {
  Heard stays, left;
  {
    ac::EditorState editor;
    ac::TextEditing texts(editor);
    texts.AddObserver(&stays);
    texts.AddObserver(&left);
    texts.RemoveObserver(&left);
  }
  EXPECT_TRUE(stays.gone);
  EXPECT_FALSE(left.gone);
}
