// Applying a theme: the loop's table (theme spreads repeating, new pages
// before an inside back cover, hard-cover inside covers), the applied
// pages, the cover of a material book left alone, and a theme that cannot
// be read leaving the album and its undo history as they were.
#include "editor/ThemeApply.h"
#include "model/page/ImageObj.h"
#include "model/page/TextObj.h"
#include "tests/editor/BookFixture.h"

#include "platform/Prompter.h"
#include "services/core/StringTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ac::ThemeStep;

std::vector<int> Themes(const std::vector<ThemeStep>& steps) {
  std::vector<int> out;
  for (const ThemeStep& s : steps) out.push_back(s.theme);
  return out;
}

TEST(ThemePlan, Table) {
  struct Case {
    const char* name;
    std::vector<int> kinds;
    int themePages, coverType, pageCount;
    std::vector<int> positions, themes, types;
    int created;  // how many steps make a new page
  };
  const Case cases[] = {
      {"3-page theme on 6 spreads", {1, 0, 0, 0, 0, 0, 0}, 3, 0, 12, {1, 2, 3, 4, 5, 6}, {1, 2, 1, 2, 1, 2},
       {0, 0, 0, 0, 0, 0}, 0},
      {"more theme spreads than album spreads", {1, 0, 0}, 5, 0, 4, {1, 2, 3, 4}, {1, 2, 3, 4}, {0, 0, 0, 0}, 2},
      {"hard cover: the old inside back cover becomes a spread, the last new page the inside back cover",
       {1, 2, 0, 0, 3}, 6, 2, 4, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {2, 0, 0, 0, 3}, 1},
      {"hard cover without new pages keeps its inside back cover", {1, 2, 0, 3}, 4, 2, 2, {1, 2, 3}, {1, 2, 3},
       {2, 0, 3}, 0},
      {"the count follows the album's page count, not its inside covers", {1, 2, 0, 3}, 2, 2, 2, {1}, {1}, {2}, 0},
      {"inside covers of a soft book are passed over", {1, 2, 0, 0, 3}, 3, 0, 4, {2, 3}, {1, 2}, {0, 0}, 0},
      {"a theme of its cover alone", {1, 0, 0}, 1, 0, 4, {}, {}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto steps = ac::PlanThemeSteps(c.kinds, c.themePages, c.coverType, c.pageCount);
    std::vector<int> positions, types;
    int created = 0;
    for (const ThemeStep& s : steps) {
      positions.push_back(s.position);
      types.push_back(s.pageType);
      created += s.create;
    }
    EXPECT_EQ(positions, c.positions);
    EXPECT_EQ(Themes(steps), c.themes);
    EXPECT_EQ(types, c.types);
    EXPECT_EQ(created, c.created);
  }
}

// A theme of pages records: its cover has colour 0x10, spread i colour 0x10 + i.
struct ThemeSpec {
  int pages = 0;  // 0: the theme cannot be read
  int bookType = 0;
  int refused = -1;  // a page record naming a background outside its folder
};

class FakeThemeHost : public ac::IThemeHost {
public:
  bool ReadTheme(const QString&, ST_XML_TEMPLATEDATA* data) override {
    if (theme.pages == 0) return false;
    data->BookType = std::uint32_t(theme.bookType);
    data->Pages.resize(std::size_t(theme.pages));
    for (int i = 0; i < theme.pages; ++i) {
      data->Pages[std::size_t(i)].LeftBg.Color = COLORREF(0x10 + i);
      data->Pages[std::size_t(i)].RightBg.Color = COLORREF(0x10 + i);
    }
    if (theme.refused >= 0) data->Pages[std::size_t(theme.refused)].LeftBg.Image.FileName = "../../outside_h.jpg";
    return true;
  }
  int SaveUserData() override { return save; }
  ThemeSpec theme;
  int save = 1;
};

class ThemeApply : public ::testing::Test {
protected:
  void SetUp() override { m_param.m_dwPageMax = 40; }
  void Build(const std::vector<int>& kinds, int coverType) {
    m_param.m_dwCoverType = std::uint32_t(coverType);
    for (int kind : kinds) m_book.AddPage(kind)->m_LeftBg.m_crColor = 0xFF;
    m_editor.SetEditCartItem(m_editor.Pages().front().get());
  }
  std::vector<int> Colours() const {
    std::vector<int> out;
    for (const auto& p : m_editor.Pages()) out.push_back(int(p->m_LeftBg.m_crColor));
    return out;
  }
  void AddUndo() {
    ac::CommandRequest a;
    a.id = ac::CommandId::InsertPage;
    a.bGroupFirst = true;
    a.pPage = m_editor.Pages().front().get();
    ASSERT_EQ(m_editor.AddAction(std::move(a)), 1);
    m_editor.ApplyModifyFlag(0);  // recorded, yet nothing to save
  }

  ac::test::BookFixture m_book;
  ac::ScriptedPrompter& m_prompter = m_book.prompter;
  ST_DEFAULT_PARAM& m_param = m_book.param;
  ac::EditorState& m_editor = m_book.editor;
  ST_XML_TEMPLATEDATA m_themeData;
  QString m_themeUrl;
  FakeThemeHost m_host;
};

TEST_F(ThemeApply, SpreadsRepeatTheThemeAndTheCoverTakesItsCover) {
  Build({1, 0, 0, 0, 0, 0, 0}, ac::kCoverSoft);
  m_host.theme = {3, 0};
  AddUndo();
  EXPECT_EQ(ac::LoadTheme(m_editor, "http://t/theme.xml", m_host, &m_themeData, &m_themeUrl), ac::ThemeEnd::kApplied);
  EXPECT_EQ(Colours(), (std::vector<int>{0x10, 0x11, 0x12, 0x11, 0x12, 0x11, 0x12}));
  EXPECT_TRUE(m_editor.UndoLists().UndoActions().empty());  // the theme replaced the book
  EXPECT_EQ(m_editor.ModifyFlag(), 1);
  EXPECT_EQ(m_themeUrl, "http://t/theme.xml");
}

TEST_F(ThemeApply, NewPagesGoBeforeTheInsideBackCover) {
  Build({1, 2, 0, 3}, ac::kCoverSoft);
  m_host.theme = {5, 0};
  EXPECT_EQ(ac::LoadTheme(m_editor, "u", m_host, &m_themeData, &m_themeUrl), ac::ThemeEnd::kApplied);
  std::vector<int> kinds;
  for (const auto& p : m_editor.Pages()) kinds.push_back(p->m_PageType);
  EXPECT_EQ(kinds.back(), PAGETYPE_INSIDE_BACK);
  EXPECT_EQ(m_editor.Pages().size(), 7u);
}

TEST_F(ThemeApply, MaterialCoverKeepsItsDesign) {
  Build({1, 0, 0}, ac::kCoverLeather);
  m_host.theme = {3, 0};
  EXPECT_EQ(ac::LoadTheme(m_editor, "u", m_host, &m_themeData, &m_themeUrl), ac::ThemeEnd::kApplied);
  EXPECT_EQ(Colours(), (std::vector<int>{0xFF, 0x11, 0x12}));
}

TEST_F(ThemeApply, FailuresChangeNothing) {
  struct Case {
    const char* name;
    ThemeSpec theme;
    QString url;
    int modified, answer, save;
    ac::ThemeEnd end;
    bool toldUnchanged;  // the customer reads that the model album could not be had, the book unchanged
  };
  const Case cases[] = {
      {"no address", {3, 0}, "", 0, ac::IDOK, 1, ac::ThemeEnd::kNoUrl, false},
      {"theme cannot be read", {0, 0}, "u", 0, ac::IDOK, 1, ac::ThemeEnd::kReadFailed, true},
      {"theme of another book type", {3, 5}, "u", 0, ac::IDOK, 1, ac::ThemeEnd::kWrongBookType, true},
      {"save failed", {3, 0}, "u", 1, ac::IDYES, 0, ac::ThemeEnd::kSaveFailed, false},
      {"save cancelled", {3, 0}, "u", 1, ac::IDYES, 2, ac::ThemeEnd::kSaveCancelled, false},
      {"question cancelled", {3, 0}, "u", 1, ac::IDCANCEL, 1, ac::ThemeEnd::kSaveCancelled, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_editor.DeleteCartItem();
    m_editor.RemoveAllActions();
    Build({1, 0, 0}, ac::kCoverSoft);
    AddUndo();
    m_editor.ApplyModifyFlag(c.modified);
    m_host.theme = c.theme;
    m_host.save = c.save;
    m_prompter.QueueAnswer(c.answer);
    EXPECT_EQ(ac::LoadTheme(m_editor, c.url, m_host, &m_themeData, &m_themeUrl), c.end);
    EXPECT_EQ(Colours(), (std::vector<int>{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(m_editor.UndoLists().UndoActions().size(), 1u);
    int told = 0;
    for (const auto& shown : m_prompter.Messages()) told += shown.text == LoadFormatString(64681) ? 1 : 0;
    EXPECT_EQ(told, c.toldUnchanged ? 1 : 0);
    if (c.toldUnchanged) EXPECT_TRUE(LoadFormatString(64681).contains(QStringLiteral("変更していません")));
    // The save question lets the user back out.
    for (const auto& shown : m_prompter.Messages()) {
      if (shown.text == LoadFormatString(231)) {
        EXPECT_EQ(shown.style & 0xF, unsigned(ac::MB_YESNOCANCEL));
      }
    }
    m_prompter.Clear();
  }
}

// A model album one of whose pages cannot be laid (a later spread, the cover)
// changes nothing: not the spreads laid before it, not the pages, the spine,
// the cover identifier or the undo history; the customer is told once that
// the book is as it was.
TEST_F(ThemeApply, APageThatCannotBeLaidChangesNothing) {
  struct Case {
    const char* name;
    int refused;
  };
  const Case cases[] = {{"the second spread", 2}, {"the cover", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_editor.DeleteCartItem();
    m_editor.RemoveAllActions();
    Build({1, 0, 0, 0, 0}, ac::kCoverSoft);
    m_editor.Document().SetCoverID("cover-7");
    AddUndo();
    std::vector<const CCartItem*> pages;
    for (const auto& p : m_editor.Pages()) pages.push_back(p.get());
    const int spine = m_editor.Pages().front()->m_nSpineWidthOrg;
    m_host.theme = {3, 0, c.refused};
    m_prompter.Clear();
    EXPECT_EQ(ac::LoadTheme(m_editor, "u", m_host, &m_themeData, &m_themeUrl), ac::ThemeEnd::kPageFailed);
    std::vector<const CCartItem*> after;
    for (const auto& p : m_editor.Pages()) after.push_back(p.get());
    EXPECT_EQ(after, pages) << "the same pages";
    EXPECT_EQ(Colours(), (std::vector<int>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(m_editor.Pages().front()->m_nSpineWidthOrg, spine);
    EXPECT_EQ(m_editor.Document().CoverID(), "cover-7");
    EXPECT_EQ(m_editor.UndoLists().UndoActions().size(), 1u) << "the history stays";
    ASSERT_EQ(m_prompter.Messages().size(), 1u);
    EXPECT_EQ(m_prompter.Messages()[0].text, LoadFormatString(64741));
    EXPECT_TRUE(LoadFormatString(64741).contains(QStringLiteral("変更していません")));
  }
}

// The customer's texts, stamps and spine title go only when the customer says
// so: the question names them and says the change cannot be undone; Cancel
// keeps the book and its undo history; OK applies the theme. A book with
// nothing of the kind is not asked; a material cover's own stay out of the count.
TEST_F(ThemeApply, RemovalsAreAskedFirst) {
  struct Case {
    const char* name;
    int coverType;
    bool text, stamp, title;
    int answer;
    QStringList named;  // the lines the question lists; empty: no question
    ac::ThemeEnd end;
  };
  const QString texts = LoadFormatString(64301, 1), stamps = LoadFormatString(64302, 1), title = LoadFormatString(64303);
  const Case cases[] = {
      {"nothing of the customer's", ac::kCoverSoft, false, false, false, ac::IDOK, {}, ac::ThemeEnd::kApplied},
      {"a text, a stamp and the title, cancelled", ac::kCoverSoft, true, true, true, ac::IDCANCEL,
       {texts, stamps, title}, ac::ThemeEnd::kRemovalRefused},
      {"a text and a stamp, accepted", ac::kCoverSoft, true, true, false, ac::IDOK, {texts, stamps},
       ac::ThemeEnd::kApplied},
      {"the title of a leather cover stays", ac::kCoverLeather, false, false, true, ac::IDOK, {}, ac::ThemeEnd::kApplied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_editor.DeleteCartItem();
    m_editor.RemoveAllActions();
    Build({1, 0, 0}, c.coverType);
    CCartItem* cover = m_editor.Pages()[0].get();
    CCartItem* spread = m_editor.Pages()[1].get();
    if (c.title) cover->m_Title.m_strRTF = QStringLiteral("{\\rtf1 Title}");
    if (c.text) spread->AddObject(std::make_unique<CTextObj>());
    if (c.stamp) {
      auto stamp = std::make_unique<CImageObj>();
      stamp->m_dwImageType = IMAGETYPE_CLIPART;
      spread->AddObject(std::move(stamp));
    }
    AddUndo();
    m_host.theme = {3, 0};
    m_prompter.QueueAnswer(c.answer);
    EXPECT_EQ(ac::LoadTheme(m_editor, "u", m_host, &m_themeData, &m_themeUrl), c.end);
    QString asked;
    for (const auto& shown : m_prompter.Messages())
      if (shown.text.contains(LoadFormatString(64300, QString()).left(10))) {
        asked = shown.text;
        EXPECT_EQ(shown.style & 0xF, unsigned(ac::MB_OKCANCEL));
      }
    EXPECT_EQ(asked.isEmpty(), c.named.isEmpty()) << asked.toStdString();
    for (const QString& line : c.named) EXPECT_TRUE(asked.contains(line)) << line.toStdString();
    if (!c.named.isEmpty()) {
      EXPECT_TRUE(asked.contains(QStringLiteral("元に戻せません"))) << "it cannot be undone";
    }
    if (c.end == ac::ThemeEnd::kRemovalRefused) {
      EXPECT_EQ(Colours(), (std::vector<int>{0xFF, 0xFF, 0xFF}));
      EXPECT_EQ(spread->m_TextObjList.size(), 1u);
      EXPECT_EQ(spread->m_ClipArtList.size(), 1u);
      EXPECT_FALSE(cover->m_Title.m_strRTF.isEmpty());
      EXPECT_EQ(m_editor.UndoLists().UndoActions().size(), 1u);
    } else {
      EXPECT_TRUE(m_editor.Pages()[1]->m_TextObjList.empty()) << "the pages laid anew stand";
    }
    m_prompter.Clear();
  }
}

}  // namespace
