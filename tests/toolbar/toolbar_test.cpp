// The main tool bar: its tables, the state of its buttons, and its flows
// against a scripted program (the book flow with its failing later steps).
#include "editor/EditKeys.h"
#include "panels/BookDlg.h"
#include "panels/HelpDlg.h"
#include "panels/MainControlCore.h"
#include "panels/MainControlView.h"
#include "platform/Art.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "services/net/HttpTransfer.h"
#include "services/net/ServiceAddress.h"
#include "tests/support/GuiTest.h"
#include "tests/toolbar/FakeWebView.h"
#include "tools/standin/StandInService.h"
#include "ui/skin/SkinButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

ac::BookParams StartParams() {
  ac::BookParams p;
  p.coverName = QStringLiteral("skin1");
  p.mainCode = u'C';
  p.pageMin = 10;
  return p;
}
ac::BookChoice Choice(QChar letter, const QString& size, int colour, int kind) {
  ac::BookChoice c;
  c.letter = letter;
  c.size = size;
  c.colorId = colour;
  c.kind = kind;
  return c;
}

TEST(ToolBarTables, BookTypeBothWays) {
  const struct {
    int index;
    char letter;
    const char* size;
  } rows[] = {{0, 'h', "4x6"}, {1, 'v', "4x6"}, {2, 'h', "5x7"},    {3, 'v', "5x7"}, {4, 'r', "6x6"},
              {5, 'r', "8x8"}, {6, 'h', "A4"},  {7, 'v', "A4"},     {8, 'r', "10x10"}, {9, 'h', "B5"},
              {10, 'v', "B5"}, {11, 'v', "6x8"}};
  for (const auto& r : rows) {
    QChar letter;
    QString size;
    ASSERT_TRUE(ac::BookTypeToLetterSize(r.index, &letter, &size));
    EXPECT_EQ(letter, QChar::fromLatin1(r.letter)) << r.index;
    EXPECT_EQ(size, QString::fromLatin1(r.size)) << r.index;
    EXPECT_EQ(ac::BookTypeOfChoice(letter, size), r.index);
  }
  // Outside 0-11: both untouched, still a success; a missing output fails.
  QChar letter = u'x';
  QString size = QStringLiteral("keep");
  EXPECT_TRUE(ac::BookTypeToLetterSize(12, &letter, &size));
  EXPECT_TRUE(ac::BookTypeToLetterSize(-1, &letter, &size));
  EXPECT_EQ(letter, u'x');
  EXPECT_EQ(size, u"keep");
  EXPECT_FALSE(ac::BookTypeToLetterSize(0, nullptr, &size));
  // Square sizes ignore the letter; an unknown size names no type.
  EXPECT_EQ(ac::BookTypeOfChoice(u'h', QStringLiteral("6x6")), 4);
  EXPECT_EQ(ac::BookTypeOfChoice(u'v', QStringLiteral("10x10")), 8);
  EXPECT_EQ(ac::BookTypeOfChoice(u'r', QStringLiteral("4x6")), 1);
  EXPECT_FALSE(ac::BookTypeOfChoice(u'v', QStringLiteral("7x9")));
  EXPECT_FALSE(ac::BookTypeOfChoice(u'v', QString()));
}

TEST(ToolBarTables, ButtonPlacesAndState) {
  const QSize client(1280, 70);
  EXPECT_EQ(*ac::ToolBarButtonRect(ac::IDC_BUTTON_BOOK, client), QRect(16, 9, 50, 61));
  EXPECT_EQ(*ac::ToolBarButtonRect(ac::IDC_BUTTON_PREVIEW, client), QRect(511, 9, 50, 61));
  EXPECT_EQ(*ac::ToolBarButtonRect(ac::IDC_BUTTON_UNDO, client), QRect(606, 25, 20, 20));
  EXPECT_EQ(*ac::ToolBarButtonRect(ac::IDC_BUTTON_SAVE, client), QRect(1106, 17, 54, 36));
  EXPECT_EQ(*ac::ToolBarButtonRect(ac::IDC_BUTTON_MAKEBOOK, client), QRect(1165, 17, 99, 36));
  EXPECT_FALSE(ac::ToolBarButtonRect(ac::IDC_RADIO_PAGE, client));
  EXPECT_EQ(ac::PanelOfRadio(ac::IDC_RADIO_LAYOUT), 1);
  EXPECT_EQ(ac::PanelOfRadio(ac::IDC_RADIO_TEXTEDIT), 6);
  EXPECT_EQ(ac::PanelOfRadio(ac::IDC_RADIO_PAGE), -1);

  ac::ToolBarStateInput in;
  in.empty = true;
  auto s = ac::ComputeControlState(in);
  EXPECT_TRUE(s.bookEnabled && s.loadEnabled);
  EXPECT_FALSE(s.templateEnabled || s.radiosEnabled || s.previewEnabled || s.saveEnabled || s.makeBookVisible);
  in.empty = false;
  in.editorExists = true;
  in.pageCount = 9;
  in.pageMin = 10;
  s = ac::ComputeControlState(in);
  EXPECT_TRUE(s.makeBookVisible);
  EXPECT_FALSE(s.makeBookEnabled);  // below the page minimum
  in.pageCount = 10;
  EXPECT_TRUE(ac::ComputeControlState(in).makeBookEnabled);
  EXPECT_FALSE(s.saveEnabled) << "an album without changes has nothing to save";
  in.modified = true;
  EXPECT_TRUE(ac::ComputeControlState(in).saveEnabled);
  // Undo and Redo show the editor's history, in a book only.
  EXPECT_FALSE(s.undoEnabled || s.redoEnabled) << "no step to take back";
  in.canUndo = in.canRedo = true;
  s = ac::ComputeControlState(in);
  EXPECT_TRUE(s.undoEnabled && s.redoEnabled);
  in.empty = true;
  s = ac::ComputeControlState(in);
  EXPECT_FALSE(s.undoEnabled || s.redoEnabled);
  in.empty = false;
  in.pcid = true;
  s = ac::ComputeControlState(in);
  EXPECT_TRUE(s.bookEnabled);
  EXPECT_FALSE(s.loadEnabled || s.saveEnabled);
}

TEST(ToolBarTables, ChooserAddress) {
  ac::BookChoice c = Choice(u'v', QStringLiteral("A4"), 3, 7);
  const QString url = ac::BookStartUrl(QStringLiteral("/data/Book"), true, c).toString();
  EXPECT_TRUE(url.endsWith(QStringLiteral("book.html#7_v_A4_03"))) << url.toStdString();
  const auto back = ac::ParseBookChoice(url);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->kind, 7);
  EXPECT_EQ(back->letter, u'v');
  EXPECT_EQ(back->size, u"A4");
  EXPECT_EQ(back->colorId, 3);
  for (const char* bad : {"book.html", "book.html#7_v_A4", "book.html#x_v_A4_03", "book.html#7_q_A4_03",
                          "book.html#7_v_../x_03", "book.html#7_v_A4_-1"})
    EXPECT_FALSE(ac::ParseBookChoice(QString::fromLatin1(bad))) << bad;
}

// The program as the book flow sees it, with the steps it took.
class ScriptedHost : public ac::IToolBarHost {
public:
  QStringList calls;
  ac::BookParams params = StartParams();
  bool bookOpen = true;
  bool modified = false;
  bool chooserOk = true;
  ac::BookChoice chosen = Choice(u'v', QStringLiteral("A4"), 2, 5);
  ac::BookChoice presented;
  int choosersShown = 0;
  int saveResult = 1;
  bool replaceOk = true;
  bool defaultOk = true;
  int undoCount = 3;
  int panelLayout = 0;
  bool toolBarEmpty = false;
  bool editorExists = true;
  int loadResult = 1;
  bool priceKinds = true;
  bool paramsOk = true;
  bool online = true;

  int Ask(const QString& text, unsigned style) override { return ac::Prompter().MessageBox(text, QString(), style); }
  void Tell(const QString& text, unsigned style) override { ac::ShowMessage(text, style); }
  bool Online() const override { return online; }
  bool PcidMode() const override { return false; }
  bool HasPriceKinds() const override { return priceKinds; }
  int GetCoverKid() const override { return 0; }
  bool BookOpen() const override { return bookOpen; }
  ac::BookParams Params() const override { return params; }
  QString GetPriceInfo() override {
    calls << QStringLiteral("price");
    return {};
  }
  void LeatherCoverUseCheck() override { calls << QStringLiteral("leather"); }
  bool RunBookChooser(ac::BookChoice& c) override {
    ++choosersShown;
    presented = c;
    if (chooserOk) c = chosen;
    return chooserOk;
  }
  // The editor's roads: a book that stands is the product chosen, has no
  // undo history, is modified, and the editor tells the window, which follows
  // it (the main window's answer, FollowStandingBook); one that does not
  // leaves everything as it was (the road told why).
  bool ChangeBook(const ac::BookProduct& product) override {
    calls << QStringLiteral("replace %1 %2").arg(product.pageMax).arg(product.bookType);
    if (!replaceOk) return false;
    Stands(product);
    return true;
  }
  bool NewBook(const ac::BookProduct& product) override {
    calls << QStringLiteral("new %1").arg(product.bookType);
    if (!defaultOk || !paramsOk) return false;
    Stands(product);
    params.urlTemplate.clear();
    return true;
  }
  void Stands(const ac::BookProduct& product) {
    params.bookType = int(product.bookType);
    params.coverType = int(product.coverType);
    params.mainCode = product.mainCode;
    params.coverName = product.coverName;
    params.colorId = product.colorId;
    undoCount = 0;
    modified = true;
    bookOpen = true;
    ac::FollowStandingBook(*this);
  }
  ac::BookOffers SoldBooks() const override { return {}; }
  int GetBookMaximumCount(unsigned* maximum, int, QChar) override {
    *maximum = 80;
    return 1;
  }
  bool EditorExists() const override { return editorExists; }
  void ResetMouseMode() override {}
  int LoadXML() override {
    calls << QStringLiteral("load");
    if (loadResult) ac::FollowStandingBook(*this);
    return loadResult;
  }
  void LoadTheme(const QString& reference) override { calls << QStringLiteral("theme ") + reference; }
  void UpdateUndoRedoButton() override {}
  void Undo() override { calls << QStringLiteral("undo"); }
  void Redo() override { calls << QStringLiteral("redo"); }
  void Preview() override { calls << QStringLiteral("preview"); }
  void MakeBook() override { calls << QStringLiteral("makebook"); }
  int GetPageCount() const override { return 0; }
  bool Modified() const override { return modified; }
  bool CanUndo() const override { return undoCount > 0; }
  bool CanRedo() const override { return false; }
  void ReleaseSelect() override {}
  int SaveUserData() override {
    calls << QStringLiteral("save");
    return saveResult;
  }
  void CheckMaxPage() override {}
  void ReloadFonts(const QString& url) override { calls << QStringLiteral("fonts ") + url; }
  void ChangePanelLayout(int type) override { panelLayout = ac::IsSideColumnBookType(type) ? 1 : 0; }
  bool SwitchView(ac::PanelIndex panel) override {
    calls << QStringLiteral("switch %1").arg(panel);
    return true;
  }
  int CurrentSubView() const override { return -1; }
  void HideSubViewPane() override {}
  void PinPagePanel() override { calls << QStringLiteral("pin"); }
  void SetBookOfPanels() override { calls << QStringLiteral("book %1").arg(params.bookType); }
  void RecountUseCounts() override { calls << QStringLiteral("recount"); }
  void ShowPanelTip(ac::PanelIndex panel) override { calls << QStringLiteral("tip %1").arg(panel); }
  void SetControlState(bool empty) override { toolBarEmpty = empty; }
  void CheckRadio(int) override {}
  void RecalcLayout() override {}
  bool RunGallery(QString*) override { return false; }
  void ShowHelp(const QString&) override {}
};

class BookFlowTest : public ::testing::Test {
protected:
  void SetUp() override { ac::SetPrompter(&m_prompter); }
  void TearDown() override { ac::SetPrompter(nullptr); }
  ac::ScriptedPrompter m_prompter;
  ScriptedHost host;
};

TEST_F(BookFlowTest, ConvertsTheOpenBook) {
  host.params.mainCode = u'S';
  host.params.coverName = QStringLiteral("black");
  EXPECT_EQ(ac::RunBookFlow(host, 0), 1);
  // Preset from the parameters: 'h' "4x6", kind from the cover code and name.
  EXPECT_EQ(host.presented.letter, u'h');
  EXPECT_EQ(host.presented.size, u"4x6");
  EXPECT_EQ(host.presented.kind, 5);
  EXPECT_TRUE(host.presented.bookOpen);
  EXPECT_TRUE(host.calls.contains(QStringLiteral("replace 80 7")));
  EXPECT_TRUE(host.calls.contains(QStringLiteral("book 7")));  // the panels take the book that stands
  EXPECT_EQ(host.undoCount, 0);
  EXPECT_TRUE(host.bookOpen);
  EXPECT_TRUE(host.modified);
  EXPECT_FALSE(host.toolBarEmpty);
  EXPECT_EQ(host.panelLayout, 1);
  EXPECT_EQ(host.calls.mid(host.calls.size() - 2), (QStringList{QStringLiteral("switch 2"), QStringLiteral("tip 2")}));
}

TEST_F(BookFlowTest, NewBookStoresTheChoiceAndBuildsTheDefaultBook) {
  host.bookOpen = false;
  host.params.urlTemplate = QStringLiteral("http://example/t.xml");
  EXPECT_EQ(ac::RunBookFlow(host, 1), 1);
  EXPECT_EQ(host.params.bookType, 7);
  EXPECT_EQ(host.params.mainCode, u'S');
  EXPECT_EQ(host.params.coverName, u"black");
  EXPECT_EQ(host.params.coverType, 1);
  EXPECT_EQ(host.params.colorId, 2);
  EXPECT_TRUE(host.params.urlTemplate.isEmpty());
  EXPECT_TRUE(host.calls.contains(QStringLiteral("new 7")));
  EXPECT_TRUE(host.calls.contains(QStringLiteral("recount")));  // no photo of the book before counts
  // the panels that depend on the book take the new one
  EXPECT_TRUE(host.calls.contains(QStringLiteral("book 7")));
  EXPECT_TRUE(host.bookOpen);
}

TEST_F(BookFlowTest, CancelAndSaveAnswersLeaveTheBook) {
  const struct {
    const char* name;
    bool chooserOk;
    bool modified;
    int answer;
    int saveResult;
    int result;
    bool saved;
    bool rebuilt;
  } cases[] = {
      {"chooser cancelled", false, true, ac::IDYES, 1, 0, false, false},
      {"save cancelled", true, true, ac::IDYES, 2, 0, true, false},
      {"save failed", true, true, ac::IDYES, 0, 0, true, false},
      {"saved", true, true, ac::IDYES, 1, 1, true, true},
      {"not saved", true, true, ac::IDNO, 1, 1, false, true},
      {"unmodified", true, false, ac::IDYES, 1, 1, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHost h;
    h.chooserOk = c.chooserOk;
    h.modified = c.modified;
    h.saveResult = c.saveResult;
    m_prompter.Clear();
    m_prompter.QueueAnswer(c.answer);
    EXPECT_EQ(ac::RunBookFlow(h, 0), c.result);
    EXPECT_EQ(h.calls.contains(QStringLiteral("save")), c.saved);
    EXPECT_EQ(h.calls.contains(QStringLiteral("replace 80 7")), c.rebuilt);
    EXPECT_EQ(h.undoCount, c.rebuilt ? 0 : 3);
    EXPECT_EQ(h.params.bookType, c.rebuilt ? 7 : 0);
    EXPECT_TRUE(h.bookOpen);
    // a save that failed told the customer itself: the flow adds no second message
    bool shown232 = false;
    for (const auto& m : m_prompter.Messages()) shown232 |= m.text == LoadFormatString(232);
    EXPECT_FALSE(shown232);
  }
}

// A kind the program does not know (the demo's price list once spoke 1-3)
// would be ordered as the print cover: the choice is refused aloud and the
// book stays the product it was.
TEST_F(BookFlowTest, UnknownCoverKindIsRefused) {
  for (const int kind : {0, 1, 2, 3, 17, 99}) {
    SCOPED_TRACE(kind);
    for (const int newBook : {0, 1}) {
      ScriptedHost h;
      h.bookOpen = newBook == 0;
      h.chosen = Choice(u'r', QStringLiteral("8x8"), 0, kind);
      m_prompter.Clear();
      EXPECT_EQ(ac::RunBookFlow(h, newBook), 0);
      EXPECT_EQ(h.params.bookType, 0);
      EXPECT_EQ(h.params.mainCode, u'C');
      EXPECT_FALSE(h.calls.contains(QStringLiteral("replace 80 5")));
      bool told = false;
      for (const auto& m : m_prompter.Messages()) told |= m.text == LoadFormatString(9431, kind);
      EXPECT_TRUE(told);
    }
  }
}

// A size the catalogue does not know names no book: it is refused aloud,
// never read as the first type (4x6 landscape), and the book stays the
// product it was, on the road of a change and of a new book alike.
TEST_F(BookFlowTest, UnknownSizeIsRefused) {
  for (const char* size : {"7x9", "", "a4", "4x6 "}) {
    SCOPED_TRACE(size);
    for (const int newBook : {0, 1}) {
      ScriptedHost h;
      h.bookOpen = newBook == 0;
      h.params.bookType = 5;
      h.chosen = Choice(u'h', QString::fromLatin1(size), 0, 14);
      m_prompter.Clear();
      EXPECT_EQ(ac::RunBookFlow(h, newBook), 0);
      EXPECT_EQ(h.params.bookType, 5);
      EXPECT_EQ(h.undoCount, 3);
      for (const QString& call : h.calls)
        EXPECT_FALSE(call.startsWith(QStringLiteral("replace")) || call.startsWith(QStringLiteral("new")))
            << call.toStdString();
      const auto shown = m_prompter.Messages();
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].text, LoadFormatString(528));
    }
  }
}

// Without the price list nothing can be chosen: the customer is told once,
// in words, the chooser is not shown and the book stays (said where a book is
// open, and not where none is). A new book the
// editor's road cannot make (no parameters of the service) leaves the book
// as it was; the road told why, the flow adds nothing.
TEST_F(BookFlowTest, NoBookWithoutThePriceListOrTheServiceParameters) {
  const struct {
    const char* name;
    int newBook;
    bool bookOpen;
    bool priceKinds;
    bool paramsOk;
    bool online;
    int told;  // the one text shown, or 0
    bool asked;  // the editor's road was asked
  } cases[] = {
      {"no price list, new book, none open", 1, false, false, true, true, 64721, false},
      {"no price list, new book beside an open one", 1, true, false, true, true, 64401, false},
      {"no price list, open book", 0, true, false, true, true, 64401, false},
      {"no parameters (the road told why)", 1, false, true, false, true, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHost h;
    h.bookOpen = c.bookOpen;
    h.priceKinds = c.priceKinds;
    h.paramsOk = c.paramsOk;
    h.online = c.online;
    m_prompter.Clear();
    EXPECT_EQ(ac::RunBookFlow(h, c.newBook), 0);
    EXPECT_EQ(h.choosersShown, c.priceKinds ? 1 : 0);
    EXPECT_EQ(h.calls.contains(QStringLiteral("new 7")), c.asked);
    EXPECT_FALSE(h.calls.contains(QStringLiteral("replace 80 7")));
    EXPECT_EQ(h.params.bookType, 0);
    EXPECT_EQ(h.params.mainCode, u'C');
    EXPECT_EQ(h.params.coverName, u"skin1");
    EXPECT_EQ(h.undoCount, 3);
    const auto shown = m_prompter.Messages();
    ASSERT_EQ(shown.size(), c.told ? 1u : 0u);
    if (!c.told) continue;
    EXPECT_EQ(shown[0].text, LoadFormatString(c.told));
    EXPECT_EQ(shown[0].text.contains(QStringLiteral("変更していません")), c.bookOpen) << shown[0].text.toStdString();
  }
}

TEST_F(BookFlowTest, FailedConversionIsNoSuccessAndKeepsTheBook) {
  host.replaceOk = false;
  EXPECT_EQ(ac::RunBookFlow(host, 0), 0);
  // The open book stays usable with its undo history and panels.
  EXPECT_EQ(host.undoCount, 3);
  EXPECT_TRUE(host.bookOpen);
  EXPECT_EQ(host.panelLayout, 0);
  EXPECT_FALSE(host.toolBarEmpty);
  EXPECT_EQ(host.params.bookType, 0);
  EXPECT_FALSE(host.calls.contains(QStringLiteral("switch 2")));
}

// A new book that does not stand leaves the parameters, the tool bar and the
// book as they were: no book, or the book open before the new one was asked for.
TEST_F(BookFlowTest, FailedDefaultBookLeavesTheBook) {
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open);
    ScriptedHost h;
    h.bookOpen = open;
    h.defaultOk = false;
    h.modified = open;
    m_prompter.QueueAnswer(ac::IDNO);
    EXPECT_EQ(ac::RunBookFlow(h, 1), 0);
    EXPECT_TRUE(h.calls.contains(QStringLiteral("new 7")));
    EXPECT_EQ(h.params.bookType, 0);
    EXPECT_EQ(h.params.mainCode, u'C');
    EXPECT_EQ(h.panelLayout, 0);
    EXPECT_EQ(h.bookOpen, open);
    EXPECT_EQ(h.toolBarEmpty, !open);
    EXPECT_EQ(h.undoCount, 3);
    EXPECT_EQ(h.modified, open);
  }
}

TEST_F(BookFlowTest, OtherButtons) {
  // Template offline: text 359 and nothing else.
  struct Offline : ScriptedHost {
    bool Online() const override { return false; }
  } offline;
  EXPECT_EQ(ac::RunTemplateFlow(offline), 0);
  ASSERT_EQ(m_prompter.Messages().size(), 1u);
  EXPECT_EQ(m_prompter.Messages()[0].text, LoadFormatString(359));
  // Save: a failure and a cancel add nothing (the save told its failure); no book: not run.
  m_prompter.Clear();
  host.saveResult = 2;
  EXPECT_EQ(ac::RunSaveFlow(host), 2);
  EXPECT_TRUE(m_prompter.Messages().empty());
  host.saveResult = 0;
  EXPECT_EQ(ac::RunSaveFlow(host), 0);
  EXPECT_TRUE(m_prompter.Messages().empty());
  host.bookOpen = false;
  EXPECT_EQ(ac::RunSaveFlow(host), -1);
}

// Opening saved work: once the album is read the window follows the book
// that stands (the tool bar and the panels in the open-book state), then the
// photo panel shows; nothing happens when nothing was opened.
TEST_F(BookFlowTest, LoadFlow) {
  host.toolBarEmpty = true;
  host.loadResult = 0;
  EXPECT_EQ(ac::RunLoadFlow(host), 0);
  EXPECT_EQ(host.calls, QStringList{QStringLiteral("load")});
  EXPECT_TRUE(host.toolBarEmpty);
  host.calls.clear();
  host.loadResult = 1;
  EXPECT_EQ(ac::RunLoadFlow(host), 1);
  EXPECT_FALSE(host.toolBarEmpty);
  EXPECT_EQ(host.calls, (QStringList{QStringLiteral("load"), QStringLiteral("price"), QStringLiteral("pin"),
                                     QStringLiteral("fonts "), QStringLiteral("book 0"), QStringLiteral("recount"),
                                     QStringLiteral("leather"), QStringLiteral("switch 2"), QStringLiteral("tip 2")}));
  host.calls.clear();
  host.editorExists = false;
  EXPECT_EQ(ac::RunLoadFlow(host), 0);
  EXPECT_TRUE(host.calls.isEmpty());
}

// A tool bar without its program ignores its buttons.
TEST(ToolBarView, WithoutAHostClicksAreIgnored) {
  CMainControlView bar;
  bar.resize(1280, 70);
  bar.show();
  bar.SetControlState(1);
  QTest::mouseClick(bar.Button(ac::IDC_BUTTON_LOAD), Qt::LeftButton);
  EXPECT_EQ(bar.OnBnClickedButtonBook(1), 0);
}

TEST_F(BookFlowTest, PanelRadios) {
  struct Panels : ScriptedHost {
    int current = 2;
    bool refuse = false;
    int checked = -1;
    bool hidden = false;
    bool SwitchView(ac::PanelIndex panel) override {
      if (refuse) return false;
      current = panel;
      return true;
    }
    int CurrentSubView() const override { return current; }
    void HideSubViewPane() override {
      hidden = true;
      current = -1;
    }
    void CheckRadio(int id) override { checked = id; }
  } p;
  EXPECT_EQ(ac::RunPanelRadio(p, ac::IDC_RADIO_PHOTOSELECT), -1);  // the panel shown: hide the pane
  EXPECT_TRUE(p.hidden);
  EXPECT_EQ(p.checked, 0);
  EXPECT_EQ(ac::RunPanelRadio(p, ac::IDC_RADIO_PHOTOSELECT), 2);  // again: shown
  p.refuse = true;
  EXPECT_EQ(ac::RunPanelRadio(p, ac::IDC_RADIO_LAYOUT), -1);
  EXPECT_EQ(p.checked, ac::IDC_RADIO_PHOTOSELECT);  // the still-current panel's radio
}

TEST(BookChooser, WithoutAnEngineTheListsChooseAndEndOnlyForANewOne) {
  ac::SetWebViewFactory([](QWidget* parent) { return new FakeWebView(parent); });
  QTemporaryDir dir;
  ac::BookChoice open = Choice(u'h', QStringLiteral("4x6"), 0, 14);
  open.bookOpen = true;
  ac::BookOffers offers(2);
  offers[0].kind = 14, offers[0].letter = u'h', offers[0].size = QStringLiteral("4x6"), offers[0].bookType = 0;
  offers[1].kind = 5, offers[1].colorId = 2, offers[1].letter = u'v', offers[1].size = QStringLiteral("A4");
  offers[1].bookType = 7;
  {
    CBookDlg dlg(nullptr, open, offers);
    dlg.m_strBookFolder = dir.filePath(QStringLiteral("Book"));
    dlg.show();
    // no page that could not hand its choice back: the lists are the chooser
    auto* page = static_cast<FakeWebView*>(dlg.Browser());
    EXPECT_FALSE(page->isVisible());
    EXPECT_TRUE(page->m_address.isEmpty());
    EXPECT_TRUE(dlg.TypeList()->isVisible());
    EXPECT_TRUE(dlg.KindList()->isVisible());
    dlg.OnBnClickedOk();  // the open book's own choice: no change
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    ASSERT_TRUE(dlg.Choose(5, 7, 2));
    dlg.OnBnClickedOk();  // a change is confirmed (the scripted answer is OK)
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_Choice.letter, u'v');
    EXPECT_EQ(dlg.m_Choice.size, u"A4");
    EXPECT_EQ(dlg.m_Choice.kind, 5);
    EXPECT_EQ(dlg.m_Choice.colorId, 2);
  }
  ac::SetWebViewFactory(nullptr);
}

TEST(ToolBarView, ButtonsFollowTheState) {
  ScriptedHost host;
  CMainControlView bar;
  bar.SetHost(&host);
  bar.resize(1280, 70);
  bar.show();
  bar.SetControlState(1);
  EXPECT_FALSE(bar.Button(ac::IDC_BUTTON_MAKEBOOK)->isVisible());
  EXPECT_FALSE(bar.Button(ac::IDC_BUTTON_SAVE)->isEnabled());
  EXPECT_TRUE(bar.Button(ac::IDC_BUTTON_BOOK)->isEnabled());
  host.modified = false;
  bar.SetControlState(0);
  EXPECT_TRUE(bar.Button(ac::IDC_BUTTON_MAKEBOOK)->isVisible());
  EXPECT_FALSE(bar.Button(ac::IDC_BUTTON_MAKEBOOK)->isEnabled());  // no pages yet
  EXPECT_FALSE(bar.Button(ac::IDC_BUTTON_SAVE)->isEnabled()) << "nothing changed: nothing to save";
  host.modified = true;
  bar.SetControlState(0);
  EXPECT_TRUE(bar.Button(ac::IDC_BUTTON_SAVE)->isEnabled());
  EXPECT_EQ(bar.Button(ac::IDC_BUTTON_SAVE)->geometry(), QRect(1106, 17, 54, 36));
  EXPECT_EQ(bar.Button(ac::IDC_BUTTON_UNDO)->toolTip(), LoadFormatString(258));
  EXPECT_TRUE(bar.Button(ac::IDC_RADIO_PHOTOSELECT)->GetCheck());
  bar.resize(1024, 70);
  EXPECT_EQ(bar.Button(ac::IDC_BUTTON_MAKEBOOK)->geometry(), QRect(909, 17, 99, 36));
  // The panel radios reach the host.
  QTest::mouseClick(bar.Button(ac::IDC_RADIO_LAYOUT), Qt::LeftButton);
  EXPECT_TRUE(host.calls.contains(QStringLiteral("switch 1")));
  ac::test::GrabToPng(&bar, ac::test::ShotsFolder(), QStringLiteral("toolbar_open"));
}

}  // namespace

// The help button's road: the help window is sent to the service's help
// page, and that page (the stand-in's, as the service keeps it) is a whole
// help: every button of the tool bar by the words its picture carries, and
// every key the editor answers, not a line that stands in for it.
TEST(HelpWindow, ShowsTheServicesHelpOfEveryButtonAndKey) {
  ac::standin::StandInService service(ac::test::FixturePath(QStringLiteral("service")).toStdString());
  ASSERT_TRUE(service.Start());
  const QString base = QString::fromStdString(service.BaseUrl());
  ac::SetServiceBase(base);
  struct HelpHost : ScriptedHost {
    void ShowHelp(const QString& url) override { shown = url; }
    QString shown;
  } host;
  ac::RunHelpFlow(host);
  EXPECT_EQ(host.shown, base + QStringLiteral("/photobook/help/html/editor_help1.html"));
  ac::SetWebViewFactory([](QWidget* parent) { return new FakeWebView(parent); });
  {
    CHelpDlg dlg;
    EXPECT_TRUE(dlg.SetPageAddress(host.shown));
    EXPECT_EQ(dlg.Browser()->Address(), host.shown);
  }
  ac::SetWebViewFactory(nullptr);
  {
    // Without the web engine the window says in words what to do, not only
    // where the page is: the button opens it in the customer's browser.
    const QByteArray engine = qgetenv("ALBUMCRAFT_NO_WEBENGINE");
    qputenv("ALBUMCRAFT_NO_WEBENGINE", "1");
    CHelpDlg dlg;
    dlg.resize(1000, 600);
    EXPECT_TRUE(dlg.SetPageAddress(host.shown));
    dlg.show();
    QApplication::processEvents();
    ASSERT_FALSE(dlg.Browser()->Embedded());
    QStringList words;
    for (QLabel* label : dlg.findChildren<QLabel*>())
      if (label->isVisible()) words << label->text();
    EXPECT_TRUE(words.contains(LoadFormatString(64682))) << words.join(u'|').toStdString();
    auto* open = dlg.findChild<QPushButton*>(QStringLiteral("openInBrowser"));
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->isVisible() && open->isEnabled());
    EXPECT_TRUE(LoadFormatString(64682).contains(open->text()));
    ac::test::GrabToPng(&dlg, ac::test::ShotsFolder(), "help_without_engine");
    if (engine.isNull()) qunsetenv("ALBUMCRAFT_NO_WEBENGINE");
    else qputenv("ALBUMCRAFT_NO_WEBENGINE", engine);
  }

  ac::http::Request rq;
  rq.url = host.shown;
  const ac::http::Result page = ac::http::Perform(rq);
  ASSERT_EQ(page.status, 200);
  QString text = QString::fromUtf8(page.body);
  text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
  // the pictures of the tool bar's buttons, in the order of the bar
  for (int face : {428, 424, 401, 450, 420, 462, 458, 405, 570, 664, 487, 361, 349, 409, 518, 446}) {
    const ac::art::Entry* entry = ac::art::Find(QString::number(face));
    ASSERT_NE(entry, nullptr) << face;
    EXPECT_TRUE(text.contains(entry->label)) << entry->label.toStdString();
  }
  // the keys: each combination the editor turns into a command it carries out
  const struct {
    const char* words;
    int key;
    bool ctrl, shift;
  } keys[] = {
      {"Ctrl+Z", Qt::Key_Z, true, false},          {"Ctrl+Y", Qt::Key_Y, true, false},
      {"Ctrl+C", Qt::Key_C, true, false},          {"Ctrl+V", Qt::Key_V, true, false},
      {"Ctrl+Shift+C", Qt::Key_C, true, true},     {"Ctrl+Shift+V", Qt::Key_V, true, true},
      {"Ctrl+Shift++", Qt::Key_Equal, true, true}, {"Ctrl+Shift+-", Qt::Key_Minus, true, true},
      {"Ctrl++", Qt::Key_Equal, true, false},      {"Ctrl+-", Qt::Key_Minus, true, false},
      {"Ctrl+S", Qt::Key_S, true, false},          {"Ctrl+O", Qt::Key_O, true, false},
      {"Ctrl+R", Qt::Key_R, true, false},          {"Ctrl+M", Qt::Key_M, true, false},
  };
  for (const auto& k : keys) {
    EXPECT_NE(ac::AcceleratorCommand(k.key, k.ctrl, k.shift, false), 0) << k.words;
    EXPECT_TRUE(text.contains(QLatin1String(k.words))) << k.words;
  }
  for (const char* more : {"Delete", "Enter", "Esc", "Space"}) EXPECT_TRUE(text.contains(QLatin1String(more))) << more;
  service.Stop();
  ac::SetServiceBase(QString());
}
