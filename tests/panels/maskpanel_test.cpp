// The mask sub-panel: the typed colour, width and spacing, which controls a
// line style enables, where a mask or an outline goes by the frame panel's
// check boxes and the texts without a selected photo; the item preview popup
// and the template strip's cell size.
#include "panels/ClipInfoDlg.h"
#include "panels/FrameSubViewMask.h"
#include "panels/MaskPanelLogic.h"
#include "panels/TemplateListCtrl.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Checks the mask sub-panel at two levels: the plain functions that read colours and numbers, load
// the mask catalogue and decide which controls are enabled, then the panel itself, driven through
// its edits, buttons and combo boxes. The panel sends its requests to a recording editor and its
// messages to a scripted prompter, so a test compares both lists with what the user did. The
// prompter is set process-wide through a plain pointer, so it has to be set back to nullptr before
// the object it points to goes. The last two tests cover the item popup's picture area and the
// template strip's cells and clicks.
TEST(MaskPanelLogic, ColourParserTable) {
  struct Case {
    const char* text;
    std::optional<COLORREF> colour;
  };
  // A COLORREF keeps red in its low byte, so ff 88 00 comes out as 0x0088FF. Spaces and the "#"
  // are optional, but exactly six hex digits must remain: four or seven are refused. The last row
  // has six full-width digits, which a Unicode digit test would accept and the parser must not.
  const std::vector<Case> cases = {
      {"#ff8800", COLORREF(0x0088FF)}, {"ff 88 00", COLORREF(0x0088FF)}, {"  #FF8800  ", COLORREF(0x0088FF)},
      {"000000", COLORREF(0)},         {"#FFFFFF", COLORREF(0xFFFFFF)},  {"#ff88", std::nullopt},
      {"#ff88001", std::nullopt},      {"", std::nullopt},               {"zz8800", std::nullopt},
      {"#１２３４５６", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ac::ParseColourText(QString::fromUtf8(c.text)), c.colour);
  }
  // The bytes are swapped back on the way out. Lower case is the default; the second argument asks
  // for the upper case that the panel's edit shows after Return.
  EXPECT_EQ(ac::FormatColourText(0x0088FF), QStringLiteral("#ff8800"));
  EXPECT_EQ(ac::FormatColourText(0x0088FF, true), QStringLiteral("#FF8800"));
}

TEST(MaskPanelLogic, NumbersAreHeldWithinBounds) {
  EXPECT_EQ(ac::ParseOutlineNumber(QStringLiteral("12.5")), 12.5f);
  // This function clamps instead of refusing: too much becomes the maximum, a negative number 0.
  EXPECT_EQ(ac::ParseOutlineNumber(QStringLiteral("1000")), ac::kMaxOutlineValue);
  EXPECT_EQ(ac::ParseOutlineNumber(QStringLiteral("-3")), 0.0f);
  // 1e40 is beyond a float's range (about 3.4e38), so it must reach the maximum without turning
  // into infinity or "no number" on the way.
  EXPECT_EQ(ac::ParseOutlineNumber(QStringLiteral("1e40")), ac::kMaxOutlineValue);
  EXPECT_EQ(ac::ParseOutlineNumber(QStringLiteral("abc")), std::nullopt);
  // "nan" can pass for a number in a text conversion, and comparisons with it are false, so a
  // clamp alone would let it through.
  EXPECT_EQ(ac::ParseOutlineNumber(QStringLiteral("nan")), std::nullopt);
}

TEST(MaskPanelLogic, CatalogueFromTheServiceOrItsCopy) {
  ac::ScriptedPrompter prompter;
  ac::SetPrompter(&prompter);
  ac::test::TempFolder tmp;
  const QString copy = tmp.File(QStringLiteral("Stencilpack.xml"));
  // Offline without a copy: nothing, only "枠線" will be offered.
  EXPECT_TRUE(ac::LoadMaskGroups(false, QString(), copy).empty());
  // The copy, offline.
  ASSERT_TRUE(QFile::copy(ac::test::FixturePath(QStringLiteral("service/photobook/xml/Stencilpack.xml")), copy));
  const auto groups = ac::LoadMaskGroups(false, QString(), copy);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].masks.size(), 7u);
  // The third mask carries resource number 7: the number comes from the catalogue and is not the
  // mask's position.
  EXPECT_EQ(groups[0].masks[2].nResourceID, 7u);
  // Online with an empty address nothing is loaded, copy or not.
  EXPECT_TRUE(ac::LoadMaskGroups(true, QString(), copy).empty());
  // A catalogue without groups: text 404.
  const QString empty = tmp.File(QStringLiteral("empty.xml"));
  ASSERT_TRUE(ac::test::WriteFile(empty, "<?xml version=\"1.0\"?><Mask/>"));
  EXPECT_TRUE(ac::LoadMaskGroups(false, QString(), empty).empty());
  // One message over the whole test: a missing copy and an empty address stay silent, and only a
  // file that was read but holds no groups is reported.
  ASSERT_EQ(prompter.Messages().size(), 1u);
  EXPECT_EQ(prompter.Messages().front().text, LoadFormatString(404));
  ac::SetPrompter(nullptr);
}

// The first argument says whether the outline page is up, the second is the line style. The first
// row passes style 2 to show that the style does not count on the mask page; on the outline page
// style 0 leaves one flag set, 1 adds three and 2 adds the last.
TEST(MaskPanelLogic, ControlStateTable) {
  using S = ac::MaskPanelState;
  EXPECT_EQ(ac::ControlState(false, 2), (S{true, false, false, false, false, false}));
  EXPECT_EQ(ac::ControlState(true, 0), (S{false, true, false, false, false, false}));
  EXPECT_EQ(ac::ControlState(true, 1), (S{false, true, true, true, true, false}));
  EXPECT_EQ(ac::ControlState(true, 2), (S{false, true, true, true, true, true}));
}

// Records what the panel asks of the editor.
class FakeEditor : public ac::IMaskPanelEditor {
public:
  // Set by a test to play the editor's state: whether a photo is selected and which mask it has, 0
  // for none.
  bool selected = false;
  int mask = 0;
  // Requests in the order they came, with flags written as 0 or 1; the mask's other two arguments
  // are dropped. Outline values are kept apart in last, which holds the latest request's only.
  QStringList calls;
  ac::OutlineValues last;
  bool HasSelectedPhoto() const override { return selected; }
  int SelectedMaskIndex() const override { return mask; }
  void SetMask(int n, const QString&, const RECT&) override { calls << QStringLiteral("mask %1").arg(n); }
  void SetMaskAll(bool all, int n, const QString&, const RECT&) override {
    calls << QStringLiteral("maskall %1 %2").arg(int(all)).arg(n);
  }
  void RotateMask() override { calls << QStringLiteral("rotate"); }
  void FlipMaskH() override { calls << QStringLiteral("fliph"); }
  void FlipMaskV() override { calls << QStringLiteral("flipv"); }
  void SetOutline(bool record, const ac::OutlineValues& v) override {
    calls << QStringLiteral("outline %1").arg(int(record));
    last = v;
  }
  void SetOutlineAll(bool record, bool all, const ac::OutlineValues& v) override {
    calls << QStringLiteral("outlineall %1 %2").arg(int(record)).arg(int(all));
    last = v;
  }
};

// Installs the prompter around each test and builds a panel on the fake editor, with no photo
// selected and the scope at Selected until a test changes them.
class MaskPanel : public ::testing::Test {
protected:
  void SetUp() override { ac::SetPrompter(&m_prompter); }
  void TearDown() override { ac::SetPrompter(nullptr); }
  QStringList Shown() const {
    QStringList t;
    for (const auto& m : m_prompter.Messages()) t << m.text;
    return t;
  }
  ac::ScriptedPrompter m_prompter;
  FakeEditor m_editor;
  ac::ApplyScope m_scope = ac::ApplyScope::Selected;
  // Stands last because it is given the editor's address and reads the scope through the lambda:
  // members are destroyed in reverse order, so the panel goes before both. Reading the scope at
  // the time of use lets a test change m_scope after the panel is built.
  CFrameSubViewMask m_panel{nullptr, &m_editor, [this] { return m_scope; }};
};

TEST_F(MaskPanel, TypedColourWidthAndSpacing) {
  m_editor.selected = true;
  m_panel.resize(198, 400);
  m_panel.ColourEdit()->setText(QStringLiteral("ff 88 00"));
  QTest::keyClick(m_panel.ColourEdit(), Qt::Key_Return);
  EXPECT_EQ(m_panel.ColourEdit()->text(), QStringLiteral("#FF8800"));
  EXPECT_EQ(m_editor.last.lineColor, COLORREF(0x0088FF));
  EXPECT_EQ(m_editor.calls, QStringList{QStringLiteral("outline 1")});
  // A wrong colour: text 478, the edit emptied, nothing sent.
  m_panel.ColourEdit()->setText(QStringLiteral("#ff88"));
  QTest::keyClick(m_panel.ColourEdit(), Qt::Key_Return);
  EXPECT_EQ(Shown(), QStringList{LoadFormatString(478)});
  EXPECT_TRUE(m_panel.ColourEdit()->text().isEmpty());
  EXPECT_EQ(m_editor.calls.size(), 1);
  // A width within the slider's range is drawn; one beyond it, or no number, is
  // said so (text 355 with the range) and the width in use comes back, nothing sent.
  m_panel.WidthEdit()->setText(QStringLiteral("300"));
  // 300 is the top of the range and still accepted, so the bounds are inclusive.
  QTest::keyClick(m_panel.WidthEdit(), Qt::Key_Return);
  EXPECT_EQ(m_editor.last.lineDepth, ac::kMaxOutlineValue);
  EXPECT_EQ(m_panel.WidthSlider()->value(), 300);
  for (const char* typed : {"1000", "-4", "abc"}) {
    SCOPED_TRACE(typed);
    m_prompter.Clear();
    // Counted anew for each row, so an unchanged number proves that the refused text sent nothing.
    // ParseOutlineNumber alone would have clamped 1000 and -4; the panel refuses them instead.
    const int calls = int(m_editor.calls.size());
    m_panel.WidthEdit()->setText(QString::fromLatin1(typed));
    QTest::keyClick(m_panel.WidthEdit(), Qt::Key_Return);
    EXPECT_EQ(Shown(), QStringList{LoadFormatString(355, 0, 300)});
    EXPECT_EQ(m_panel.WidthEdit()->text(), QStringLiteral("300"));
    EXPECT_EQ(int(m_editor.calls.size()), calls);
  }
  // The reset buttons.
  m_panel.OnResetButton(true);
  m_panel.OnResetButton(false);
  EXPECT_EQ(m_editor.last.lineDepth, 10.0f);
  EXPECT_EQ(m_editor.last.linePadding, 20.0f);
}

TEST_F(MaskPanel, SliderDragPreviewsThenRecordsOnce) {
  m_editor.selected = true;
  // The second argument marks the end of the drag. Until then the outline goes out with record 0,
  // and the last call alone carries 1.
  m_panel.OnSlider(true, false);
  m_panel.OnSlider(true, false);
  m_panel.OnSlider(true, true);
  EXPECT_EQ(m_editor.calls, (QStringList{QStringLiteral("outline 0"), QStringLiteral("outline 0"),
                                         QStringLiteral("outline 1")}));
}

TEST_F(MaskPanel, WhereAMaskGoes) {
  const ac::MaskItem item{5, QStringLiteral("PNG"), RECT{0, 0, 400, 400}};
  m_panel.OnUserSetMask(item);  // nothing selected, no check box
  EXPECT_EQ(Shown(), QStringList{LoadFormatString(526)});
  m_scope = ac::ApplyScope::Spread;
  m_panel.OnUserSetMask(item);
  m_scope = ac::ApplyScope::AllPages;
  m_panel.OnUserSetMask(item);
  m_scope = ac::ApplyScope::Selected;
  m_editor.selected = true;
  m_panel.OnUserSetMask(item);
  // The two wider scopes worked with no photo selected, and their flag tells all pages (1) from
  // the spread (0). The first, refused try left no entry.
  EXPECT_EQ(m_editor.calls, (QStringList{QStringLiteral("maskall 0 5"), QStringLiteral("maskall 1 5"),
                                         QStringLiteral("mask 5")}));
  // Turning needs a photo with a mask.
  m_panel.OnTurnButton(1150);
  EXPECT_EQ(Shown().back(), LoadFormatString(519));
  // A photo is selected by now, but its mask index was still 0, which is why the first turn was
  // refused with text 519.
  m_editor.mask = 5;
  m_panel.OnTurnButton(1150);
  m_panel.OnTurnButton(1152);
  EXPECT_EQ(m_editor.calls.mid(3), (QStringList{QStringLiteral("rotate"), QStringLiteral("flipv")}));
}

TEST_F(MaskPanel, GroupsAndTheOutlinePage) {
  std::vector<ST_XML_MASK_GROUP> groups(1);
  const QString title = QStringLiteral("ベーシック");
  // The copy leaves out the terminating zero, so the array has to hold zeros after the title
  // already.
  std::copy(title.utf16(), title.utf16() + title.size(), groups[0].szTitle);
  groups[0].masks.push_back(ST_XML_MASK{1, {u'P', u'N', u'G'}, RECT{0, 0, 400, 400}});
  m_panel.resize(198, 400);
  // Qt reports a child as visible only while its window is shown, so the isVisible() checks below
  // need this call.
  m_panel.show();
  m_panel.SetMaskGroups(groups);
  // One group was handed over; the panel adds the outline page as the last entry.
  ASSERT_EQ(m_panel.GroupBox()->count(), 2);
  EXPECT_EQ(m_panel.GroupBox()->itemText(1), LoadFormatString(357));
  EXPECT_TRUE(m_panel.Control(1150)->isEnabled());
  EXPECT_FALSE(m_panel.Control(1209)->isVisible());
  m_panel.GroupBox()->setCurrentIndex(1);
  m_panel.RecalcLayout();
  m_panel.UpdateControlState();
  EXPECT_TRUE(m_panel.Control(1209)->isVisible());
  EXPECT_FALSE(m_panel.Control(1150)->isEnabled());
  EXPECT_FALSE(m_panel.Control(1026)->isEnabled()) << "no line: no colour";
  m_panel.LineStyleBox()->setCurrentIndex(1);
  m_panel.UpdateControlState();
  EXPECT_TRUE(m_panel.Control(1026)->isEnabled());
  EXPECT_FALSE(m_panel.Control(1234)->isEnabled()) << "a single line has no spacing";
  EXPECT_EQ(m_panel.Control(1209)->geometry().topLeft(), QPoint(10, 86));
}

TEST(ClipInfo, PictureAreasAndName) {
  CClipInfoDlg popup(nullptr);
  popup.resize(CClipInfoDlg::kSize, CClipInfoDlg::kSize);
  popup.CreateSkinImage();
  popup.SetFileItem(QStringLiteral("x.png"), QStringLiteral("photo.jpg"));
  EXPECT_EQ(popup.PictureArea(), QRect(20, 5, 152, 152));
  popup.SetResourceItem(1, QStringLiteral("PNG"));
  EXPECT_EQ(popup.PictureArea(), QRect(20, 20, 152, 152));
  // A PNG file drawn fitted: a wide picture fills the area's width, centred.
  ac::test::TempFolder tmp;
  const QString path = tmp.File(QStringLiteral("wide.png"));
  ASSERT_TRUE(ac::test::WriteFile(path, ac::test::PngBytes(QColor(0, 0, 255), QSize(200, 100))));
  popup.SetFileItem(path, QString());
  const QImage shown = popup.Render();
  // 200 x 100 fitted into 152 x 152 is 152 x 76, which leaves 38 pixels above it. Whether the area
  // starts at 5 or at 20, the picture starts at row 43 or 58, so row 96 is inside it and row 30
  // above.
  EXPECT_EQ(QColor(shown.pixel(96, 96)), QColor(0, 0, 255));
  EXPECT_NE(QColor(shown.pixel(96, 30)), QColor(0, 0, 255)) << "above the fitted picture";
  EXPECT_EQ(QColor(shown.pixel(0, 100)), QColor(138, 142, 151)) << "the frame";
}

TEST(TemplateList, CellSize) {
  // A 3:2 layout in a 100-pixel-high bottom strip: about 120 x 80.
  EXPECT_EQ(ac::TemplateCellSize(QSize(300, 200), QSize(800, 100), false), QSize(120, 80));
  // An upright strip starts from its width: 198 less 20 is 178, and 178 x 200 / 300 = 118.7 is cut
  // to 118. The bottom strip does the same from its height: 100 less 20 is 80, which gives 120 x
  // 80.
  EXPECT_EQ(ac::TemplateCellSize(QSize(300, 200), QSize(198, 600), true), QSize(178, 118));
  // A strip of 10 pixels leaves nothing after the margin, so the cell is held at 32 x 32.
  EXPECT_EQ(ac::TemplateCellSize(QSize(300, 200), QSize(10, 10), false), QSize(32, 32));
  // Before the panel hands pictures over nothing is drawn; a click on an item is reported.
  CTemplateListCtrl list(nullptr);
  list.resize(400, 100);
  EXPECT_FALSE(list.HasPictures());
  list.addItem(QString());
  list.addItem(QString());
  QImage a(300, 200, QImage::Format_RGB32);
  a.fill(Qt::green);
  list.SetThumbnails(300, 200, {a, a});
  list.show();
  int clicked = -1;
  QObject::connect(&list, &CTemplateListCtrl::TemplateClicked, [&](int i) { clicked = i; });
  const QRect r = list.visualItemRect(list.item(1));
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_EQ(clicked, 1);
  // Set back to -1, or the 1 from the first click would hide whether the second was reported.
  clicked = -1;
  const QPoint past(list.visualItemRect(list.item(1)).right() + 30, 5);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, past);
  EXPECT_EQ(clicked, -1) << "between items nothing " << list.visualItemRect(list.item(0)).width() << " "
                         << list.viewport()->width();
}

}  // namespace
