// The text panel: the size and colour fields' parsing, the entry and
// formatting states, the font box's title rows, and the panel's commands
// reaching the editor, driven offscreen.
#include "editor/TextCommands.h"
#include "editor/TextPanelState.h"
#include "model/page/TextObj.h"
#include "panels/GroupComboBox.h"
#include "panels/PanelCommon.h"
#include "editor/FontCatalogue.h"
#include "panels/TextPanel.h"
#include "panels/TextPanelCore.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "tests/support/GuiTest.h"
#include "ui/richedit/RichEditWnd.h"
#include "ui/skin/SkinButton.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <tuple>

namespace {

// Checks the text panel at two levels: the parsing and enabling rules as plain function calls,
// then the whole panel driven offscreen by mouse clicks, key presses and hand-emitted signals. In
// the panel tests a recording editor stands where the real one would, so each command the panel
// sends becomes a line of text that can be compared in order. The fixture gives the panel that
// editor, a scripted prompter for its messages and a fixed list of three faces. EnableControls
// comes before the commands in these tests, as it sets which controls answer: 1 is the state for
// entering new text, 0 the one for formatting existing text. The prompter and the panel position
// are set for the process rather than for one panel, so each test sets them again.
TEST(TextPanelCore, TypedSizes) {
  struct Row {
    const char* typed;
    // No value means the text is refused as a size.
    std::optional<int> size;
    // What the field's text becomes, judged apart from whether it is a usable size: "1000" keeps
    // its text and is still refused.
    const char* normalised;
  };
  // The last two rows pin the number conversion. "-5" is printed as an unsigned 32-bit number,
  // 4294967296 - 5 = 4294967291, and "99999999999" stops at the largest int, 2147483647. Both then
  // lie above 999 and give no size.
  const Row rows[] = {{"13", 13, "13"},      {" 72", 72, "72"},   {"12pt", 12, "12"}, {"0", std::nullopt, ""},
                      {"1000", std::nullopt, "1000"}, {"abc", std::nullopt, ""}, {"", std::nullopt, ""},
                      {"999", 999, "999"},   {"1", 1, "1"},       {"+8", 8, "8"},
                      {"-5", std::nullopt, "4294967291"},  {"99999999999", std::nullopt, "2147483647"}};
  for (const Row& r : rows) {
    const QString typed = QString::fromLatin1(r.typed);
    EXPECT_EQ(ac::ParseTypedSize(typed), r.size) << r.typed;
    EXPECT_EQ(ac::NormalisedSizeText(typed), QString::fromLatin1(r.normalised)) << r.typed;
  }
}

TEST(TextPanelCore, TypedColours) {
  struct Row {
    const char* typed;
    std::optional<COLORREF> colour;
    const char* digits;
  };
  // A COLORREF holds blue, green, red from the high byte down, so the typed pairs come back
  // reversed: "123456" is red 12, green 34, blue 56 and gives 0x563412. The count of six is taken
  // after the other characters are dropped: "gg0000" is left with four digits and "zz00ff00ff"
  // with eight, so both are refused.
  const Row rows[] = {{"ff0000", 0x0000FF, "FF0000"},      {"# ff 00 00 ", 0x0000FF, "FF0000"},
                      {"#00ff80", 0x80FF00, "00FF80"},     {"123456", 0x563412, "123456"},
                      {"ff00f", std::nullopt, ""},         {"ff00f00", std::nullopt, ""},
                      {"gg0000", std::nullopt, ""},        {"", std::nullopt, ""},
                      {"zz00ff00", 0x00FF00, "00FF00"},   // letters beyond F are dropped
                      {"zz00ff00ff", std::nullopt, ""}};
  for (const Row& r : rows) {
    QString digits;
    EXPECT_EQ(ac::ParseTypedColour(QString::fromLatin1(r.typed), &digits), r.colour) << r.typed;
    // The digits are compared only for an accepted colour; the empty strings in the refused rows
    // say nothing about what the parser leaves there.
    if (r.colour) {
      EXPECT_EQ(digits, QString::fromLatin1(r.digits)) << r.typed;
    }
  }
  // Written in lower case, unlike the upper-case digits the parser hands back, so the field's case
  // differs between a colour shown by the panel and one typed by the customer.
  EXPECT_EQ(ac::ColourText(0x0000FF), QStringLiteral("#ff0000"));
  EXPECT_EQ(ac::ColourText(0x123456), QStringLiteral("#563412"));
}

TEST(TextPanelCore, StatesAlignmentsAndScrolling) {
  // The first argument asks for the entry state; the second says that the in-place editor is open,
  // which matters here only while formatting.
  const ac::TextPanelEnable entry = ac::EnableStates(true, false);
  EXPECT_TRUE(entry.textField && entry.add);
  EXPECT_FALSE(entry.font || entry.size || entry.colour || entry.bold || entry.align || entry.del || entry.rotate);
  const ac::TextPanelEnable format = ac::EnableStates(false, false);
  EXPECT_FALSE(format.textField || format.add);
  EXPECT_TRUE(format.font && format.size && format.colourValue && format.underline && format.del && format.shadow &&
              format.rotate);
  const ac::TextPanelEnable inPlace = ac::EnableStates(false, true);
  EXPECT_TRUE(inPlace.font && inPlace.bold && inPlace.align);
  EXPECT_FALSE(inPlace.del || inPlace.shadow || inPlace.rotate);

  EXPECT_EQ(ac::AlignmentOfButton(ac::kTextAlignLeft), 1);
  EXPECT_EQ(ac::AlignmentOfButton(ac::kTextAlignRight), 2);
  EXPECT_EQ(ac::AlignmentOfButton(ac::kTextAlignCentre), 3);
  // The second argument is the highest line that may be scrolled to, itself included: 5 of 5 is
  // kept, while 6 falls back to 0 rather than to the nearest line.
  EXPECT_EQ(ac::MirrorScrollLine(3, 5), 3);
  // Only the low 16 bits carry the line: the 7 in the high half is ignored and 5 remains. Read as
  // a signed 16-bit number, 0xFFFF is -1, which is why it ends at 0 below.
  EXPECT_EQ(ac::MirrorScrollLine((7u << 16) | 5u, 5), 5);
  EXPECT_EQ(ac::MirrorScrollLine(6, 5), 0);
  EXPECT_EQ(ac::MirrorScrollLine(0xFFFF, 5), 0);  // a negative line
  // The index is a row of the size list, counted from 0; -1 marks a size the list lacks, which the
  // panel can still show as text.
  EXPECT_EQ(ac::SizeIndex(12), 4);
  EXPECT_EQ(ac::SizeIndex(15), -1);
}

// What the panel asks of the editor.
class RecordingEditor : public ac::NoTextCommands {
public:
  // One entry per command in the order received, so a test can check that a command was sent once,
  // in its place, and that nothing else was sent along with it.
  std::vector<QString> calls;
  // The answer to IsTextEditorVisible; a test sets it before EnableControls, where the panel takes
  // it into account.
  bool inPlace = false;
  // The colour is logged as the COLORREF in six hex digits, blue first, and the four flags run
  // together as bold, italic, underline, shadow: "0000" is plain text.
  CTextObj* AddTextObject(const QString& text, const QString& face, int points, int alignment, COLORREF color,
                          bool bold, bool italic, bool underline, bool shadow) override {
    calls.push_back(QStringLiteral("add %1 %2 %3 %4 %5 %6%7%8%9")
                        .arg(text, face)
                        .arg(points)
                        .arg(alignment)
                        .arg(color, 6, 16, QChar(u'0'))
                        .arg(int(bold))
                        .arg(int(italic))
                        .arg(int(underline))
                        .arg(int(shadow)));
    return nullptr;
  }
  void SetTextColor(COLORREF c) override { calls.push_back(QStringLiteral("colour %1").arg(c, 6, 16, QChar(u'0'))); }
  void SetTextBold(bool on) override { calls.push_back(QStringLiteral("bold %1").arg(int(on))); }
  void SetTextItalic(bool on) override { calls.push_back(QStringLiteral("italic %1").arg(int(on))); }
  void SetTextUnderLine(bool on) override { calls.push_back(QStringLiteral("underline %1").arg(int(on))); }
  void SetTextShadow(bool on) override { calls.push_back(QStringLiteral("shadow %1").arg(int(on))); }
  void SetTextAlign(int a) override { calls.push_back(QStringLiteral("align %1").arg(a)); }
  void SetTextFontSize(int p) override { calls.push_back(QStringLiteral("size %1").arg(p)); }
  void SetTextFontName(const QString& f) override { calls.push_back(QStringLiteral("face %1").arg(f)); }
  void RotateText() override { calls.push_back(QStringLiteral("rotate")); }
  void DeleteTextObject() override { calls.push_back(QStringLiteral("delete")); }
  bool IsTextEditorVisible() const override { return inPlace; }
  // Borrowed pointers: an observer has to take itself off before it is destroyed.
  std::vector<ac::ITextObserver*> observers;
  void AddTextObserver(ac::ITextObserver* o) override { observers.push_back(o); }
  void RemoveTextObserver(ac::ITextObserver* o) override { std::erase(observers, o); }
};

// True when the field draws the text as a plain field of its size and font
// shows it from its start.
bool ShownFromItsStart(QLineEdit* edit, const QString& text) {
  QLineEdit plain;
  plain.setFont(edit->font());
  // The frame takes room from the text area, so a different frame would shift the text and make
  // equal fields compare unequal.
  plain.setFrame(edit->hasFrame());
  plain.setText(text);
  // setText leaves the caret at the end, and a line edit scrolls to keep its caret in view; a long
  // text would then show its tail.
  plain.setCursorPosition(0);
  plain.resize(edit->size());
  QImage mine(edit->size(), QImage::Format_ARGB32), theirs(edit->size(), QImage::Format_ARGB32);
  // A new QImage holds undefined pixels. Without the fill, places that neither field paints could
  // differ by chance.
  mine.fill(Qt::white);
  theirs.fill(Qt::white);
  edit->render(&mine, QPoint(), QRegion(), QWidget::DrawChildren);
  plain.render(&theirs, QPoint(), QRegion(), QWidget::DrawChildren);
  // This is an exact pixel comparison. A focused field may also draw its caret, which the plain
  // one does not have, so the tests call this while the focus is elsewhere.
  return mine == theirs;
}

class TextPanelTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The prompter catches the panel's messages, so a refused entry can be checked without a
    // message box waiting for an answer.
    ac::SetPrompter(&prompter);
    ac::SetPanelPosition(0);
    panel.SetEditCommands(&editor);
    // The expected rectangles in the layout test belong to this width and height.
    panel.resize(1100, 106);
    std::vector<ac::InstalledFace> faces = {{QStringLiteral("Alpha Sans"), true},
                                            {ac::DefaultTextFace(), true},
                                            {QStringLiteral("Beta Serif"), false}};
    // The faces are handed in by the test, so the rows it looks up by name do not hang on the
    // fonts of the machine.
    panel.InitFontControlsFrom({}, {}, faces);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  }
  // The prompter is a member of the fixture and goes away after TearDown, so the process must let
  // go of it here.
  void TearDown() override { ac::SetPrompter(nullptr); }
  CxSkinButton* Button(int id) { return panel.Button(id); }
  void Click(int id) {
    QTest::mouseClick(Button(id), Qt::LeftButton);
    QCoreApplication::processEvents();  // a checked radio button unchecks its group by a posted notice
  }
  // Types at the caret without clearing the field, so callers empty it first. Return is what makes
  // the panel take the text.
  void TypeInto(QWidget* w, const QString& text) {
    w->setFocus();
    QTest::keyClicks(w, text);
    QTest::keyClick(w, Qt::Key_Return);
  }

  ac::ScriptedPrompter prompter;
  RecordingEditor editor;
  // Declared last and so destroyed first: a panel takes itself off its editor's observer list when
  // it goes, and the editor must still exist then.
  CSubViewTextEdit panel;
};

TEST_F(TextPanelTest, ColourFieldTakesSixHexDigits) {
  panel.EnableControls(0);
  QLineEdit* field = panel.ColourEdit();
  field->clear();
  TypeInto(field, QStringLiteral("ff0000"));
  EXPECT_EQ(field->text(), QStringLiteral("#FF0000"));
  EXPECT_EQ(panel.Core().m_crColor, COLORREF(0x0000FF));
  // Exactly one call: rewriting the field as "#FF0000" must not send the colour a second time.
  ASSERT_EQ(editor.calls.size(), 1u);
  EXPECT_EQ(editor.calls.back(), QStringLiteral("colour 0000ff"));
  field->clear();
  TypeInto(field, QStringLiteral("# 00 ff 80"));
  EXPECT_EQ(field->text(), QStringLiteral("#00FF80"));
  // five digits: the message, an empty field, nothing applied
  field->clear();
  TypeInto(field, QStringLiteral("ff00f"));
  EXPECT_TRUE(field->text().isEmpty());
  ASSERT_FALSE(prompter.Messages().empty());
  EXPECT_EQ(prompter.Messages().back().text, LoadFormatString(478));
  // Still the two calls of the accepted colours; the refused text also leaves the last colour,
  // 0x80FF00, in use.
  EXPECT_EQ(editor.calls.size(), 2u);
  EXPECT_EQ(panel.Core().m_crColor, COLORREF(0x80FF00));
}

TEST_F(TextPanelTest, TypedSizesOneToNineHundredNinetyNine) {
  panel.EnableControls(0);
  struct Row {
    const char* typed;
    const char* call;  // null: nothing applied
  };
  // The rows build on each other. After "13" the size in use is 13, so the three refused entries
  // must each put "13" back in the box; "999" comes last and is the size checked after the loop.
  const Row rows[] = {{"13", "size 13"}, {"0", nullptr}, {"1000", nullptr}, {"ab", nullptr}, {"999", "size 999"}};
  QLineEdit* edit = panel.SizeCombo()->lineEdit();
  ASSERT_NE(edit, nullptr);
  for (const Row& r : rows) {
    editor.calls.clear();
    edit->setFocus();
    // With the old text selected the typed keys replace it instead of being added to it.
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(r.typed));
    QTest::keyClick(edit, Qt::Key_Return);
    if (r.call) {
      ASSERT_EQ(editor.calls.size(), 1u) << r.typed;
      EXPECT_EQ(editor.calls[0], QString::fromLatin1(r.call));
      EXPECT_TRUE(prompter.Messages().empty()) << r.typed;
    } else {
      // The first call is read only when the check fails, which is when the list has one.
      EXPECT_TRUE(editor.calls.empty()) << r.typed << " " << editor.calls.front().toStdString();
      // said so, and the size in use is back in the box
      ASSERT_EQ(prompter.Messages().size(), 1u) << r.typed;
      EXPECT_EQ(prompter.Messages().front().text, LoadFormatString(355, ac::kTypedSizeMin, ac::kTypedSizeMax));
      EXPECT_EQ(panel.SizeCombo()->currentText(), QString::number(panel.Core().m_nFontSize)) << r.typed;
    }
    // Each row counts its messages from zero.
    prompter.Clear();
  }
  EXPECT_EQ(panel.Core().m_nFontSize, 999);
  // a listed size chosen from the list
  editor.calls.clear();
  // Setting the index from code does not emit activated, which Qt keeps for the customer's own
  // choice, so the signal is emitted by hand. The two together must send the size just once.
  panel.SizeCombo()->setCurrentIndex(ac::SizeIndex(36));
  emit panel.SizeCombo()->activated(ac::SizeIndex(36));
  ASSERT_EQ(editor.calls.size(), 1u);
  EXPECT_EQ(editor.calls[0], QStringLiteral("size 36"));
}

TEST_F(TextPanelTest, GroupTitleKeepsThePreviousFace) {
  panel.EnableControls(0);
  CGroupComboBox* box = panel.FontCombo();
  const int beta = box->findText(QStringLiteral("Beta Serif"));
  // Row 0 is a group title, so a real face lies below it; -1 would mean that the face is not
  // listed at all.
  ASSERT_GT(beta, 0);
  box->setCurrentIndex(beta);
  emit box->activated(beta);
  EXPECT_EQ(panel.Core().m_strFaceName, QStringLiteral("Beta Serif"));
  ASSERT_FALSE(editor.calls.empty());
  EXPECT_EQ(editor.calls.back(), QStringLiteral("face Beta Serif"));
  const int accepted = panel.LastFontRow();
  editor.calls.clear();
  // row 0 is the first group's title
  ASSERT_EQ(box->GetFontInfoAt(0), nullptr);
  // The title is activated as if the customer had clicked it. It has no font info, so the panel
  // must send nothing and stay on the row it last accepted.
  emit box->activated(0);
  EXPECT_TRUE(editor.calls.empty());
  EXPECT_EQ(panel.Core().m_strFaceName, QStringLiteral("Beta Serif"));
  EXPECT_EQ(box->currentIndex(), accepted);
  EXPECT_EQ(box->currentText(), QStringLiteral("Beta Serif"));
}

// A face name longer than the font box is shown from its start, as a plain
// field of the same size shows it, whether a face is chosen or written into
// the box (a face the list does not hold); the field keeps its caret where
// the customer types.
TEST_F(TextPanelTest, ALongFaceNameIsShownFromItsStart) {
  panel.EnableControls(0);
  CGroupComboBox* box = panel.FontCombo();
  QLineEdit* edit = box->lineEdit();
  ASSERT_TRUE(edit);
  const QString longName = QStringLiteral("Alpha Sans Condensed Extra Bold Italic Expanded Display");
  const auto shownAlike = [edit](const QString& text) { return ShownFromItsStart(edit, text); };
  // If the name fitted, its start would show wherever the caret stood and the checks below would
  // prove nothing.
  ASSERT_GT(edit->fontMetrics().horizontalAdvance(longName), edit->width()) << "the name is longer than the box";
  box->setEditText(longName);
  EXPECT_TRUE(shownAlike(longName)) << "a face written into the box";
  box->setCurrentIndex(box->findText(QStringLiteral("Beta Serif")));
  EXPECT_TRUE(shownAlike(QStringLiteral("Beta Serif")));
  // A widget has the keyboard focus only while its window is active, so the window comes first.
  panel.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
  edit->setFocus();
  ASSERT_TRUE(edit->hasFocus());
  edit->clear();
  QTest::keyClicks(edit, QStringLiteral("Zeta"));
  // Typed in a second go to catch a caret sent back to the start in between, which would give "
  // QZeta".
  QTest::keyClicks(edit, QStringLiteral(" Q"));
  EXPECT_EQ(edit->text(), QStringLiteral("Zeta Q")) << "typing goes on at the caret";
}

// A long face picked from the drop-down list with the mouse leaves the focus
// in the box: the name is shown from its start there (the box of the panel
// row at a 1366 and a 1600 wide screen), and stays so when the customer
// clicks on; typed keys write over the picked name.
TEST_F(TextPanelTest, AFacePickedFromTheListIsShownFromItsStart) {
  const QString longName = QStringLiteral("Gamma Serif Condensed Display");  // a face name holds 31 characters
  CGroupComboBox* box = panel.FontCombo();
  QLineEdit* edit = box->lineEdit();
  ASSERT_TRUE(edit);
  // Replaces the fixture's faces, so that the long name is a real row that can be clicked.
  box->FillFrom({}, {}, {{QStringLiteral("Alpha Sans"), true}, {longName, true}, {QStringLiteral("Beta Serif"), false}});
  panel.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
  for (int width : {1366, 1600}) {
    SCOPED_TRACE(width);
    panel.resize(width, 106);
    panel.EnableControls(0);
    // Each round starts from another face, so the pick is a change at both widths.
    box->setCurrentIndex(box->findText(QStringLiteral("Alpha Sans")));
    ASSERT_GT(edit->fontMetrics().horizontalAdvance(longName), edit->width()) << "the name is longer than the box";
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_TRUE(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_Down);
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); })) << "the list did not open";
    const QModelIndex row = list->model()->index(box->findText(longName), 0);
    // visualRect is of use for a click only when the row lies inside the visible part of the list.
    list->scrollTo(row);
    // Selecting the starting face may have been logged; from here on only the pick counts.
    editor.calls.clear();
    const QPoint at = list->visualRect(row).center();
    QTest::mouseMove(list->viewport(), at);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); })) << "the list did not close";
    ASSERT_FALSE(editor.calls.empty()) << "nothing was picked";
    EXPECT_EQ(editor.calls.back(), QStringLiteral("face ") + longName);
    ASSERT_EQ(edit->text(), longName);
    EXPECT_TRUE(edit->hasFocus()) << "the pick leaves the focus in the box";
    // Focused: the caret stands at the name's start, where the field shows it (drawn, the field
    // has placed its view by the caret).
    QImage shown(edit->size(), QImage::Format_ARGB32);
    edit->render(&shown);
    const QRect caret = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // As the name is wider than the field, a caret at its end would stand near the right edge; one
    // at its start stays in the left quarter.
    EXPECT_LT(caret.center().x(), edit->width() / 4) << "the caret is at the name's end";
    // The customer clicks on (the colour field): the box keeps what it showed.
    QTest::mouseClick(panel.ColourEdit(), Qt::LeftButton);
    EXPECT_TRUE(ShownFromItsStart(edit, longName));
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(2, edit->height() / 2));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Bet"));
    // Only the beginning is compared, which leaves room for a box that completes "Bet" to a listed
    // face.
    EXPECT_TRUE(edit->text().startsWith(QStringLiteral("Bet"))) << "typing goes into the box: " << edit->text().toStdString();
  }
}

TEST_F(TextPanelTest, TypedFaceTakesTheFirstMatchingRow) {
  panel.EnableControls(0);
  CGroupComboBox* box = panel.FontCombo();
  // With no row selected, the face can only come from the typed text.
  box->setCurrentIndex(-1);
  QLineEdit* edit = box->lineEdit();
  edit->setFocus();
  // setText puts in exactly "alp", with no completion as real keys might bring, so Return has to
  // find the row itself, whatever the letter case.
  edit->setText(QStringLiteral("alp"));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(panel.Core().m_strFaceName, QStringLiteral("Alpha Sans"));
  ASSERT_FALSE(editor.calls.empty());
  EXPECT_EQ(editor.calls.back(), QStringLiteral("face Alpha Sans"));
  EXPECT_EQ(box->currentText(), QStringLiteral("Alpha Sans"));
}

TEST_F(TextPanelTest, AddSendsTheTextWithTheCurrentAttributes) {
  panel.EnableControls(1);
  // an empty field only takes the focus
  Click(ac::kTextAdd);
  EXPECT_TRUE(editor.calls.empty());
  EXPECT_TRUE(panel.TextField()->hasFocus());
  panel.TextField()->insertPlainText(QString::fromUtf8("結婚式"));
  // Set straight in the core, so the colour reaches the editor with the added text and not by a
  // command of its own.
  panel.Core().m_crColor = 0x123456;
  Click(ac::kTextAdd);
  ASSERT_EQ(editor.calls.size(), 1u);
  // The attributes nobody has touched go along with the text: the default face, 12 points,
  // alignment 1 (left) and no effects.
  EXPECT_EQ(editor.calls[0], QString::fromUtf8("add 結婚式 %1 12 1 123456 0000").arg(ac::DefaultTextFace()));
}

TEST_F(TextPanelTest, EntryAndFormattingStates) {
  panel.EnableControls(1);
  EXPECT_TRUE(panel.TextField()->isEnabled());
  EXPECT_TRUE(Button(ac::kTextAdd)->isEnabled());
  for (int id : {ac::kTextBold, ac::kTextShadow, ac::kTextDelete, ac::kTextRotate, ac::kTextColour})
    EXPECT_FALSE(Button(id)->isEnabled()) << id;
  EXPECT_FALSE(panel.FontCombo()->isEnabled());
  // the in-place editor is open: delete, shadow and rotate stay off
  editor.inPlace = true;
  // The buttons change on this call, not when the in-place editor opens or closes, so it is
  // repeated below after the flag is turned back.
  panel.EnableControls(0);
  EXPECT_FALSE(panel.TextField()->isEnabled());
  EXPECT_FALSE(Button(ac::kTextAdd)->isEnabled());
  for (int id : {ac::kTextBold, ac::kTextItalic, ac::kTextUnderline, ac::kTextAlignLeft, ac::kTextAlignCentre,
                 ac::kTextAlignRight, ac::kTextColour})
    EXPECT_TRUE(Button(id)->isEnabled()) << id;
  for (int id : {ac::kTextDelete, ac::kTextShadow, ac::kTextRotate}) EXPECT_FALSE(Button(id)->isEnabled()) << id;
  EXPECT_TRUE(panel.FontCombo()->isEnabled());
  EXPECT_TRUE(panel.SizeCombo()->isEnabled());
  EXPECT_TRUE(panel.ColourEdit()->isEnabled());
  editor.inPlace = false;
  panel.EnableControls(0);
  for (int id : {ac::kTextDelete, ac::kTextShadow, ac::kTextRotate}) EXPECT_TRUE(Button(id)->isEnabled()) << id;
}

TEST_F(TextPanelTest, CommandsAndDeleteResetsEffectsButKeepsFaceSizeColour) {
  panel.EnableControls(0);
  Click(ac::kTextBold);
  Click(ac::kTextItalic);
  Click(ac::kTextUnderline);
  Click(ac::kTextShadow);
  Click(ac::kTextAlignCentre);
  Click(ac::kTextAlignRight);
  Click(ac::kTextRotate);
  // The effects start switched off, so each first click sends 1. Alignment numbers do not follow
  // the buttons' order on the panel: centre is 3 and right is 2.
  const std::vector<QString> expected = {QStringLiteral("bold 1"),     QStringLiteral("italic 1"),
                                         QStringLiteral("underline 1"), QStringLiteral("shadow 1"),
                                         QStringLiteral("align 3"),    QStringLiteral("align 2"),
                                         QStringLiteral("rotate")};
  EXPECT_EQ(editor.calls, expected);
  EXPECT_EQ(Button(ac::kTextAlignRight)->GetCheck(), 1);
  EXPECT_EQ(Button(ac::kTextAlignLeft)->GetCheck(), 0);
  // Written to the core behind the controls' backs: the boxes can show these values later only if
  // the delete fills them again from the core.
  panel.Core().m_nFontSize = 20;
  panel.Core().m_crColor = 0x00AA00;
  panel.Core().m_strFaceName = QStringLiteral("Beta Serif");
  editor.calls.clear();
  Click(ac::kTextDelete);
  // Only the delete goes out. The buttons are switched off without "bold 0" or "align 1" being
  // sent for a text that is gone.
  EXPECT_EQ(editor.calls, std::vector<QString>{QStringLiteral("delete")});
  for (int id : {ac::kTextBold, ac::kTextItalic, ac::kTextUnderline, ac::kTextShadow})
    EXPECT_EQ(Button(id)->GetCheck(), 0) << id;
  EXPECT_EQ(Button(ac::kTextAlignLeft)->GetCheck(), 1);
  EXPECT_EQ(panel.Core().m_nAlignment, 1);
  EXPECT_EQ(panel.Core().m_nFontSize, 20);
  EXPECT_EQ(panel.Core().m_crColor, COLORREF(0x00AA00));
  EXPECT_EQ(panel.Core().m_strFaceName, QStringLiteral("Beta Serif"));
  EXPECT_EQ(panel.SizeCombo()->currentText(), QStringLiteral("20"));
  EXPECT_EQ(panel.FontCombo()->currentText(), QStringLiteral("Beta Serif"));
}

TEST_F(TextPanelTest, MirroredTextAndItsFormat) {
  QString rtf;
  {
    CRichEditCtrlEx engine;
    engine.InitDefaultCharFormat(CRichEditCtrlEx::kLogPixels);
    engine.SetWindowText(QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix\nseven\neight"));
    rtf = engine.GetRTF(SF_RTF);
  }
  panel.SetRichText(rtf, 40);  // line 40 does not exist: no scrolling
  EXPECT_TRUE(panel.TextField()->toPlainText().startsWith(QStringLiteral("one\ntwo")));
  EXPECT_EQ(panel.TextField()->verticalScrollBar()->value(), 0);
  panel.SetRichText(rtf, 3);
  // The scroll bar of a plain text field counts lines. A field tall enough for most of the eight
  // lines cannot scroll as far as 3, so with a maximum of 2 the value is 2.
  EXPECT_EQ(panel.TextField()->verticalScrollBar()->value(),
            std::min(3, panel.TextField()->verticalScrollBar()->maximum()));

  ac::TextPanelState s;
  s.faceName = QStringLiteral("Beta Serif");
  // 15 is not a listed size, so there is no row to select and the text alone carries it.
  s.sizeIndex = -1;
  s.sizeText = QStringLiteral("15");
  s.bold = true;
  s.shadow = true;
  s.alignment = 3;
  s.color = 0x0000FF;
  panel.SetFontStyle(s);
  EXPECT_EQ(panel.FontCombo()->currentText(), QStringLiteral("Beta Serif"));
  EXPECT_EQ(panel.SizeCombo()->currentText(), QStringLiteral("15"));
  EXPECT_EQ(Button(ac::kTextBold)->GetCheck(), 1);
  EXPECT_EQ(Button(ac::kTextItalic)->GetCheck(), 0);
  EXPECT_EQ(Button(ac::kTextShadow)->GetCheck(), 1);
  EXPECT_EQ(Button(ac::kTextAlignCentre)->GetCheck(), 1);
  EXPECT_EQ(panel.ColourEdit()->text(), QStringLiteral("#ff0000"));
  // what the panel shows is what a text added next takes
  const auto taken = [this] {
    const ac::TextAttributes a = panel.Attributes();
    return std::tuple{a.face, a.points, a.colour, a.alignment, a.bold, a.shadow};
  };
  // The 15 points come from the text, as no list row was given.
  EXPECT_EQ(taken(), std::tuple(QStringLiteral("Beta Serif"), 15, COLORREF(0x0000FF), 3, true, true));
  s.sizeIndex = ac::SizeIndex(36);
  s.sizeText = QStringLiteral("36");
  s.alignment = 2;
  panel.SetFontStyle(s);
  EXPECT_EQ(taken(), std::tuple(QStringLiteral("Beta Serif"), 36, COLORREF(0x0000FF), 2, true, true));
  // a face neither listed nor installed is drawn with the default face, which the box names
  s.faceName = QStringLiteral("Nowhere Gothic");
  panel.SetFontStyle(s);
  // The fallback has to reach both the box and the attributes, or the next text would be added
  // with a face other than the one shown.
  EXPECT_EQ(panel.FontCombo()->currentText(), ac::DefaultTextFace());
  EXPECT_EQ(panel.Attributes().face, ac::DefaultTextFace());
}

// The panel observes the text the editor edits: the field and the font
// controls show what it hears; a panel given another editor or gone stops.
TEST_F(TextPanelTest, ThePanelObservesTheEditedText) {
  ASSERT_EQ(editor.observers, std::vector<ac::ITextObserver*>{&panel});
  const CTextObj text;
  panel.EnableControls(0);
  editor.observers.front()->OnTextChanged(text, QStringLiteral("one\ntwo"), 1);
  EXPECT_EQ(panel.TextField()->toPlainText(), QStringLiteral("one\ntwo"));
  ac::TextPanelState s;
  s.faceName = QStringLiteral("Beta Serif");
  s.sizeText = QStringLiteral("15");
  s.italic = true;
  s.alignment = 2;
  editor.observers.front()->OnCaretFormat(s);
  EXPECT_EQ(panel.FontCombo()->currentText(), QStringLiteral("Beta Serif"));
  EXPECT_EQ(panel.SizeCombo()->currentText(), QStringLiteral("15"));
  EXPECT_EQ(Button(ac::kTextItalic)->GetCheck(), 1);
  EXPECT_EQ(Button(ac::kTextAlignRight)->GetCheck(), 1);
  // Declared outside the block so that it outlives the second panel, which takes itself off this
  // list when it is destroyed.
  RecordingEditor other;
  {
    CSubViewTextEdit second;
    second.SetEditCommands(&editor);
    EXPECT_EQ(editor.observers.size(), 2u);
    // Changing editors must leave the old list as well as join the new one; otherwise the panel
    // would go on showing the old editor's text.
    second.SetEditCommands(&other);
    EXPECT_EQ(editor.observers.size(), 1u);
    EXPECT_EQ(other.observers, std::vector<ac::ITextObserver*>{&second});
  }
  EXPECT_TRUE(other.observers.empty());
  EXPECT_EQ(editor.observers, std::vector<ac::ITextObserver*>{&panel});
}

TEST_F(TextPanelTest, LayoutFollowsThePanelPosition) {
  EXPECT_EQ(Button(ac::kTextRotate)->geometry(), QRect(16, 11, 66, 33));
  EXPECT_EQ(panel.TextField()->geometry(), QRect(166, 19, 340, 65));
  EXPECT_EQ(panel.ColourEdit()->geometry(), QRect(925, 23, 65, 20));
  ac::SetPanelPosition(1);
  panel.resize(198, 600);
  panel.RecalcLayout();
  // Half the strip without 10 pixels at each side: (198 - 20) / 2 = 89. The rotate button is
  // centred in the left half, at (89 - 66) / 2 + 10 = 21, the division dropping the remainder.
  const int M = (198 - 20) / 2;
  EXPECT_EQ(Button(ac::kTextRotate)->geometry(), QRect((M - 66) / 2 + 10, 11, 66, 33));
  // 15 pixels stay free at both sides: 15 + 168 = 183 = 198 - 15. The add button ends at the same
  // right edge, 143 + 40, and starts 8 pixels below the field, at 248 + 210 + 8 = 466.
  EXPECT_EQ(panel.TextField()->geometry(), QRect(15, 248, 168, 210));
  EXPECT_EQ(Button(ac::kTextAdd)->geometry(), QRect(143, 466, 40, 21));
  EXPECT_EQ(Button(ac::kTextAlignRight)->geometry(), QRect(87, 214, 26, 26));
  // The position outlives this panel, so it is put back for whatever runs next in the process.
  ac::SetPanelPosition(0);
}

}  // namespace
