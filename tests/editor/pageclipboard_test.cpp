// The editor's own clipboard and page commands: the drop-target corrections
// of the thumbnail list, the paste cascade with its clamps, the cases that do
// nothing, the undo groups of a paste, a page move and a duplicate, the page
// limit, and a page paste after the book was replaced (under
// AddressSanitizer a clipboard pointing into the old book would show).
// Mirroring and exchanging the halves of a spread are here too.
#include "editor/BookResize.h"
#include "editor/EditKeys.h"
#include "editor/EditorState.h"
#include "editor/ObjectDrop.h"
#include "editor/ThumbList.h"
#include "editor/PageClipboard.h"
#include "editor/PageMirror.h"
#include "platform/Prompter.h"
#include "services/catalog/BookGeometry.h"
#include "services/core/StringTable.h"
#include "tests/support/SessionSetUp.h"
#include "tests/support/TestSupport.h"

#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using ac::EditorState;
using ac::PageClipboard;

class ThumbHost : public ac::NoWindowEditorHost {
public:
  QSize ClientSize() const override { return {1200, 800}; }
  std::size_t WorkingSetSize() const override { return 0; }
  void SetThumbImage(CCartItem*, int index, bool insert) override {
    if (insert) calls.push_back("thumb " + std::to_string(index));
  }
  void RemoveThumbItem(int index) override { calls.push_back("remove " + std::to_string(index)); }
  std::vector<std::string> calls;
};

// What laying a copy for another book asks: no variant to fetch, every
// photo's picture 3000 x 3000 pixels (larger than any frame here), the texts
// as they were laid.
class LayHost : public ac::IResizeHost {
public:
  // Each variant fetched: a picture of its own.
  void Download(const std::map<QString, QString>& list) override {
    ++downloads;
    for (const auto& [url, path] : list) {
      QImage variant(240, 240, QImage::Format_RGB32);
      variant.fill(Qt::darkYellow);
      variant.save(path, "JPEG");
    }
  }
  bool PictureSize(const CImageObj& photo, unsigned* w, unsigned* h) override {
    if (!unreadable.isEmpty() && photo.m_strPath.endsWith(unreadable)) return false;
    *w = *h = 3000;
    return true;
  }
  QString unreadable;  // the file name of a picture that cannot be read to lay it
  void FitText(CCartItem&, CTextObj&, int, int, const BookSettings&) override {}
  int downloads = 0;
};

class Clipboard : public ::testing::Test {
protected:
  void SetUp() override {
    ac::SetPrompter(&m_prompter);
    m_param.m_dwPageMax = 40;
    m_param.m_dwPageMin = 4;
    m_param.m_dwCoverType = ac::kCoverHard;  // every page has a thumbnail: thumbnail index = list index
    ac::SessionSetUp::BookSizes(m_editor) = {3600, 1200, 3800, 1300};
    m_editor.SetGuide(&m_guide);
    Build({1, 2, 0, 0, 0, 3});
    m_editor.SetEditCartItem(Page(2));
    m_editor.SetFrame(RECT{0, 0, 3600, 1200});
    m_clip.m_fileExists = [this](const QString& path) { return path != m_gone; };
  }
  void TearDown() override { ac::SetPrompter(nullptr); }

  void Build(const std::vector<int>& kinds) {
    for (int kind : kinds) {
      auto page = m_editor.NewPage();
      page->m_PageType = kind;
      m_editor.PutPage(m_editor.Pages().size(), std::move(page));
    }
  }
  // The album's pages made anew as a change of book makes them: the album
  // stays (what the clipboard copied of it with it); the pages that stood
  // are freed here.
  void ReplacePages(const std::vector<int>& kinds) {
    m_editor.ReleaseSelect();
    m_editor.RemoveAllActions();
    m_editor.SetEditCartItem(nullptr);
    while (!m_editor.Pages().empty()) m_editor.TakePageAt(0);
    Build(kinds);
  }
  CCartItem* Page(int i) const { return m_editor.Pages().at(std::size_t(i)).get(); }
  std::vector<const CCartItem*> Order() const {
    std::vector<const CCartItem*> order;
    for (const auto& p : m_editor.Pages()) order.push_back(p.get());
    return order;
  }
  std::vector<int> UndoKinds() const {
    std::vector<int> kinds;  // newest first, with a '|' (-1) after each group's first action
    for (const auto& a : m_editor.UndoLists().UndoActions()) {
      kinds.push_back(int(a->Id()));
      if (a->GroupFirst()) kinds.push_back(-1);
    }
    return kinds;
  }

  // An object on the page: "photo", "frame" (empty), "clip", "qr", "text".
  CObjControl* Add(CCartItem* page, const std::string& kind, RECT at = RECT{100, 100, 600, 500}) {
    std::unique_ptr<CObjControl> obj;
    if (kind == "text") {
      obj = std::make_unique<CTextObj>();
      obj->m_nObjKind = OBJKIND_TEXT;
      obj->m_rtText = at;
      obj->m_strRTF = QStringLiteral("{\\rtf1 a}");
    } else {
      obj = kind == "qr" ? std::make_unique<CQRCodeObj>() : std::make_unique<CImageObj>();
      obj->m_nObjKind = OBJKIND_IMAGE;
      obj->m_dwImageType = kind == "clip" ? IMAGETYPE_CLIPART : kind == "qr" ? IMAGETYPE_QRCODE : IMAGETYPE_PHOTO;
      obj->m_rtLayout = at;
      obj->m_rtImage = at;
      if (kind == "qr") obj->m_strURL = QStringLiteral("https://example.invalid/");
      if (kind != "frame" && kind != "qr") obj->m_strPath = QStringLiteral("/photos/") + QString::fromStdString(kind);
    }
    return page->AddObject(std::move(obj));
  }
  // A photo on the page whose picture file is there (a copy gives it a work copy of its own).
  CObjControl* AddReadable(CCartItem* page, RECT at) {
    const QString file = m_files.File(QStringLiteral("photo.png"));
    if (!QFileInfo::exists(file)) EXPECT_TRUE(ac::test::WriteFile(file, ac::test::PngBytes(Qt::darkCyan, QSize(90, 60))));
    CObjControl* photo = Add(page, "photo", at);
    photo->m_strPath = file;
    return photo;
  }
  void Select(CObjControl* obj) {
    m_editor.ReleaseSelect();
    if (obj->m_nObjKind == OBJKIND_TEXT)
      m_editor.SetEditText(static_cast<CTextObj*>(obj));
    else
      m_editor.SetEditLayout(static_cast<CImageObj*>(obj));
  }
  static POINT Corner(const CObjControl* obj) {
    const RECT& rc = obj->m_nObjKind == OBJKIND_TEXT ? obj->m_rtText : obj->m_rtLayout;
    return POINT{rc.left, rc.top};
  }
  // The object the last paste added (the head of the undo list points at it).
  const CObjControl* Pasted() const { return m_editor.UndoLists().UndoActions().front()->Object(); }
  QStringList Shown() const {
    QStringList texts;
    for (const auto& m : m_prompter.Messages()) texts << m.text;
    return texts;
  }
  RECT Bleed(int kind = PAGETYPE_SPREAD) const {
    RECT b{};
    GetBleedRect(m_guide, 0, kind, ac::kCoverHard, 1.0f, &b);
    return b;
  }

  ac::ScriptedPrompter m_prompter;
  ThumbHost m_host;
  CGuideTables m_guide;
  EditorState m_editor{&m_host};
  // the open book's parameters: what a test writes, the editor reads
  ST_DEFAULT_PARAM& m_param = ac::test::SetUpBook(m_editor);
  LayHost m_layHost;
  PageClipboard m_clip{m_editor, m_layHost};
  QString m_gone;
  ac::test::TempFolder m_files;
};

TEST(DropTarget, CoverAndInsideCoversAreCorrected) {
  struct Case {
    std::vector<int> kinds;  // the pages of the thumbnail items
    int target;
    int expected;
  } cases[] = {
      {{1, 2, 0, 0, 3}, 0, 1},  // the cover stands for the inside front cover after it
      {{1, 2, 0, 0, 3}, 4, 3},  // an inside back cover for the item before it
      {{1, 2, 0, 0, 3}, 2, 2},
      {{1, 2, 0, 0, 3}, 1, 1},
      {{1, 0, 0}, 0, 0},        // no inside cover item: the cover stays
      {{1, 0, 0}, 7, 7},        // past the end: unchanged
  };
  for (const Case& c : cases) {
    std::vector<std::unique_ptr<CCartItem>> pages;
    for (int kind : c.kinds) {
      pages.push_back(std::make_unique<CCartItem>(nullptr));
      pages.back()->m_PageType = kind;
    }
    auto pageAt = [&](int i) -> const CCartItem* {
      return i >= 0 && std::size_t(i) < pages.size() ? pages[std::size_t(i)].get() : nullptr;
    };
    EXPECT_EQ(ac::CorrectDropTarget(c.target, pageAt), c.expected) << "target " << c.target;
  }
}

// Three pastes of each kind on its own page step 20 pixels each; on another
// page the first paste lands at the copied corner.
TEST_F(Clipboard, PasteCascadesAndStartsAtTheCornerOnAnotherPage) {
  for (const std::string kind : {"photo", "clip", "qr", "text"}) {
    CObjControl* obj = Add(Page(2), kind, RECT{300, 200, 700, 500});
    Select(obj);
    m_clip.OnEditCopy();
    ASSERT_TRUE(m_clip.CopiedObject()) << kind;
    for (int i = 1; i <= 3; ++i) {
      ASSERT_EQ(m_clip.OnEditPaste(), 1) << kind;
      EXPECT_EQ(Corner(Pasted()), (POINT{300 + 20 * i, 200 + 20 * i})) << kind << " paste " << i;
    }
    const CObjControl* pasted = Pasted();
    if (kind != "text") {
      EXPECT_EQ(pasted->m_rtImage, pasted->m_rtLayout) << "the picture moves with its frame";
    }
    m_editor.SetEditCartItem(Page(3));
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(m_clip.OnEditPaste(), 1);
      EXPECT_EQ(Corner(Pasted()), (POINT{300 + 20 * i, 200 + 20 * i})) << kind << " other page";
    }
    m_editor.SetEditCartItem(Page(2));
  }
  EXPECT_TRUE(m_clip.IsCopied()) << "a paste leaves the clipboard alone";
}

TEST_F(Clipboard, PasteNearTheEdgeGoesBackInsideTheBleedMargin) {
  const RECT b = Bleed();
  const int inset = 47;  // at zoom 1
  struct Case {
    const char* kind;
    RECT at;
    POINT expected;
  } cases[] = {
      {"text", RECT{3300, 100, 3580, 200}, POINT{b.left + inset, 120}},   // right edge
      {"text", RECT{100, 1050, 300, 1150}, POINT{120, b.top + inset}},    // bottom edge
      {"photo", RECT{3500, 100, 3700, 300}, POINT{b.left + inset, 120}},  // beyond half the frame
      {"photo", RECT{100, 1100, 500, 1300}, POINT{120, b.top + inset}},
      {"photo", RECT{3000, 100, 3600, 300}, POINT{3020, 120}},            // still inside by half its width
  };
  for (const Case& c : cases) {
    CObjControl* obj = Add(Page(2), c.kind, c.at);
    Select(obj);
    m_clip.OnEditCopy();
    ASSERT_EQ(m_clip.OnEditPaste(), 1) << c.kind;
    EXPECT_EQ(Corner(Pasted()), c.expected) << c.kind << " at " << c.at.left << "," << c.at.top;
  }
}

TEST_F(Clipboard, CasesThatPasteNothing) {
  CObjControl* photo = Add(Page(2), "photo");
  photo->m_strFilePath = QStringLiteral("C:\\Users\\me\\Pictures\\forest.jpg");
  Select(photo);
  m_clip.OnEditCopy();
  const std::size_t before = Page(2)->m_ImageObjList.size();

  EXPECT_EQ(m_clip.OnEditPaste(/*textPanelFocus=*/true), 0) << "Ctrl+V belongs to the text panel";
  m_editor.SetEditCartItem(Page(1));
  EXPECT_EQ(m_clip.OnEditPaste(), 0) << "inside cover";
  m_editor.SetEditCartItem(Page(2));
  m_clip.OnEditPagePaste();
  EXPECT_EQ(m_editor.Pages().size(), 6u) << "a page paste needs a page copy";
  EXPECT_EQ(Page(2)->m_ImageObjList.size(), before);

  m_gone = photo->m_strPath;  // the copied picture's file has gone
  m_prompter.Clear();
  EXPECT_EQ(m_clip.OnEditPaste(), 0);
  EXPECT_FALSE(m_clip.IsCopied()) << "the clipboard is emptied";
  EXPECT_EQ(Page(2)->m_ImageObjList.size(), before);
  // said once, naming the picture; a second paste has nothing to paste
  EXPECT_EQ(Shown(), QStringList{LoadFormatString(64132, QStringLiteral("forest.jpg"))});
  EXPECT_EQ(m_clip.OnEditPaste(), 0);
  EXPECT_EQ(Shown().size(), 1);

  Select(Add(Page(2), "frame"));  // an empty frame is not copied
  m_clip.OnEditCopy();
  EXPECT_FALSE(m_clip.IsCopied());
  EXPECT_TRUE(m_editor.UndoLists().UndoActions().empty());
}

TEST_F(Clipboard, FullPageRefusesAPhotoButNotClipArt) {
  for (int i = 0; i < ac::kPagePhotoLimit; ++i) Add(Page(3), "frame");
  Select(Add(Page(2), "photo"));
  m_clip.OnEditCopy();
  m_editor.SetEditCartItem(Page(3));
  EXPECT_EQ(m_clip.OnEditPaste(), 0);
  EXPECT_EQ(Shown(), QStringList{LoadFormatString(360, ac::kPagePhotoLimit)});
  m_editor.SetEditCartItem(Page(2));
  Select(Add(Page(2), "clip"));
  m_clip.OnEditCopy();
  m_editor.SetEditCartItem(Page(3));
  EXPECT_EQ(m_clip.OnEditPaste(), 1);
}

// A photo paste is one group: the addition, then the photo set into it.
TEST_F(Clipboard, PasteIsOneUndoGroup) {
  struct Case {
    const char* kind;
    std::vector<int> kinds;
  } cases[] = {
      {"photo", {int(ac::CommandId::SetPhoto), int(ac::CommandId::AddImage), -1}},
      {"clip", {int(ac::CommandId::AddClipArt), -1}},
      {"qr", {int(ac::CommandId::AddQrCode), -1}},
      {"text", {int(ac::CommandId::AddText), -1}},
  };
  for (const Case& c : cases) {
    m_editor.RemoveAllActions();
    Select(Add(Page(2), c.kind));
    m_clip.OnEditCopy();
    const std::size_t objects = Page(2)->m_ImageObjList.size() + Page(2)->m_ClipArtList.size() +
                                Page(2)->m_QRCodeList.size() + Page(2)->m_TextObjList.size();
    ASSERT_EQ(m_clip.OnEditPaste(), 1);
    EXPECT_EQ(UndoKinds(), c.kinds) << c.kind;
    m_editor.Undo();
    EXPECT_EQ(Page(2)->m_ImageObjList.size() + Page(2)->m_ClipArtList.size() + Page(2)->m_QRCodeList.size() +
                  Page(2)->m_TextObjList.size(),
              objects)
        << c.kind << ": one undo takes the paste back";
    EXPECT_FALSE(m_editor.CanUndo()) << c.kind;
  }
}

TEST_F(Clipboard, PagePasteInsertsACopyAfterTheCurrentPage) {
  Add(Page(2), "photo");
  m_clip.OnEditPageCopy();
  ASSERT_TRUE(m_clip.CanPastePage());
  CCartItem* current = Page(2);
  m_clip.OnEditPagePaste();
  ASSERT_EQ(m_editor.Pages().size(), 7u);
  EXPECT_EQ(Page(3)->m_ImageObjList.size(), 1u);
  EXPECT_EQ(m_editor.EditCartItem(), current) << "the pasted page is not made current";
  EXPECT_EQ(UndoKinds(), (std::vector<int>{int(ac::CommandId::InsertPage), -1}));
  m_editor.Undo();
  EXPECT_EQ(m_editor.Pages().size(), 6u);
}

// A cover or an inside cover is no page to add: neither copied as a page
// nor duplicated. A copy empties the clipboard first: a spread or a photo
// copied before is pasted no more after a page copy there, nor after Ctrl+C
// with nothing selected on the cover; Ctrl+C refuses an inside cover before
// it copies, and the clipboard keeps what it held.
TEST_F(Clipboard, OnlyASpreadIsCopiedOrDuplicatedAsAPage) {
  Add(Page(2), "frame");
  CObjControl* photo = AddReadable(Page(2), RECT{100, 100, 600, 500});
  struct Copy {
    const char* name;
    std::function<void(PageClipboard&)> copy;
    bool keepsOnInsideCovers;
  };
  const Copy roads[] = {
      {"page copy", [](PageClipboard& c) { c.OnEditPageCopy(); }, false},
      {"Ctrl+C, nothing selected", [](PageClipboard& c) { c.OnEditCopy(); }, true},
      {"a copy of nothing selected", [](PageClipboard& c) { EXPECT_EQ(c.CopyObject(true), 0); }, false},
  };
  const std::pair<const char*, std::function<void()>> before[] = {
      {"a spread", [&] { m_clip.OnEditPageCopy(); }},
      {"a photo",
       [&] {
         Select(photo);
         m_clip.OnEditCopy();
       }},
  };
  for (int cover : {0, 1, 5}) {
    Add(Page(cover), "frame");
    Add(Page(cover), "frame");
    for (const Copy& road : roads) {
      for (const auto& [held, copyBefore] : before) {
        SCOPED_TRACE(std::string(road.name) + " on page " + std::to_string(cover) + " after " + held);
        m_editor.SetEditCartItem(Page(2));
        copyBefore();
        ASSERT_TRUE(m_clip.IsCopied());
        m_editor.ReleaseSelect();
        m_editor.SetEditCartItem(Page(cover));
        road.copy(m_clip);
        const bool kept = cover != 0 && road.keepsOnInsideCovers;
        EXPECT_EQ(m_clip.IsCopied(), kept);
        if (m_clip.CopiedPage()) EXPECT_EQ(m_clip.CopiedPage()->m_PageType, PAGETYPE_SPREAD);
        if (!kept) {
          EXPECT_FALSE(m_clip.CanPastePage());
          EXPECT_FALSE(m_clip.CanPasteObject());
          m_editor.SetEditCartItem(Page(cover == 0 ? 0 : 3));
          EXPECT_EQ(m_clip.OnEditPaste(), 0);
          EXPECT_EQ(m_clip.PastePage(), 0);
        }
        EXPECT_EQ(m_editor.Pages().size(), 6u);
        EXPECT_EQ(Page(cover)->m_ImageObjList.size(), 2u);
        EXPECT_EQ(Page(3)->m_ImageObjList.size(), 0u);
      }
    }
    ac::PageMoveBlock block{cover, 3, Page(cover), Page(3)};
    EXPECT_EQ(m_clip.OnUserCartitemCopy(&block), 0);
    EXPECT_EQ(m_editor.Pages().size(), 6u) << cover;
  }
  EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
  EXPECT_TRUE(m_editor.UndoLists().UndoActions().empty());
}

TEST_F(Clipboard, PageMaxRefusesPasteAndDuplicate) {
  m_param.m_dwPageMax = 6;  // three spreads already
  m_clip.OnEditPageCopy();
  EXPECT_EQ(m_clip.PastePage(), 0);
  ac::PageMoveBlock block{2, 3, Page(2), Page(3)};
  EXPECT_EQ(m_clip.OnUserCartitemCopy(&block), 0);
  EXPECT_EQ(m_editor.Pages().size(), 6u);
  EXPECT_EQ(Shown(), (QStringList{LoadFormatString(208, 6), LoadFormatString(208, 6)}));
  EXPECT_TRUE(m_editor.UndoLists().UndoActions().empty());
}

TEST_F(Clipboard, MovingAPageIsOneUndoGroup) {
  const auto before = Order();
  ac::PageMoveBlock onPrev{3, 2, Page(3), Page(2)};  // already right after the target
  EXPECT_EQ(m_clip.OnUserPageMove(&onPrev), 0);
  EXPECT_EQ(Order(), before);
  EXPECT_TRUE(m_editor.UndoLists().UndoActions().empty());
  EXPECT_EQ(m_clip.OnUserPageMove(nullptr), -1);

  CCartItem* first = Page(2);
  ac::PageMoveBlock block{2, 4, first, Page(4)};  // the first spread after the third
  ASSERT_EQ(m_clip.OnUserPageMove(&block), 0);
  const std::vector<const CCartItem*> moved{before[0], before[1], before[3], before[4], before[2], before[5]};
  EXPECT_EQ(Order(), moved);
  EXPECT_EQ(m_editor.EditCartItem(), first);
  EXPECT_EQ(UndoKinds(), (std::vector<int>{int(ac::CommandId::MovePageInsert), -1})) << "one command for the whole move";
  m_editor.Undo();
  EXPECT_EQ(Order(), before);
  m_editor.Redo();
  EXPECT_EQ(Order(), moved);
  m_editor.Undo();
  EXPECT_EQ(Order(), before);

  // Backwards: the last spread after the cover's inside front cover.
  ac::PageMoveBlock back{4, 1, Page(4), Page(1)};
  ASSERT_EQ(m_clip.OnUserPageMove(&back), 0);
  EXPECT_EQ(Order(), (std::vector<const CCartItem*>{before[0], before[1], before[4], before[2], before[3], before[5]}));
  m_editor.Undo();
  EXPECT_EQ(Order(), before);
}

TEST_F(Clipboard, DuplicateIsCurrentAndUndoable) {
  Add(Page(2), "frame");
  ac::PageMoveBlock block{2, 4, Page(2), Page(4)};
  ASSERT_EQ(m_clip.OnUserCartitemCopy(&block), 0);
  ASSERT_EQ(m_editor.Pages().size(), 7u);
  EXPECT_EQ(m_editor.EditCartItem(), Page(5));
  EXPECT_EQ(Page(5)->m_ImageObjList.size(), 1u);
  EXPECT_EQ(UndoKinds(), (std::vector<int>{int(ac::CommandId::InsertPage), -1}));
  m_editor.Undo();
  EXPECT_EQ(m_editor.Pages().size(), 6u);
}

// The clipboard holds its own copy: the album's pages made anew (a change
// of book) leave it whole, and the paste uses nothing of the pages that
// went. Another album (other work opened, a new book) takes the clipboard
// with the album that went: nothing of it is pasted, nothing is said, and
// no paste is offered.
TEST_F(Clipboard, PasteAfterThePagesWereReplaced) {
  Add(Page(2), "photo", RECT{10, 20, 110, 120});
  Add(Page(2), "text");
  m_clip.OnEditPageCopy();
  ReplacePages({1, 2, 0, 0, 3});
  m_editor.SetEditCartItem(Page(2));
  ASSERT_EQ(m_clip.PastePage(), 1);
  ASSERT_EQ(m_editor.Pages().size(), 6u);
  ASSERT_EQ(Page(3)->m_ImageObjList.size(), 1u);
  EXPECT_EQ(Page(3)->m_ImageObjList[0]->m_rtLayout, (RECT{10, 20, 110, 120}));
  EXPECT_EQ(Page(3)->m_TextObjList.size(), 1u);
  EXPECT_EQ(Page(3)->m_pOwner, &m_editor);

  // An object copy survives a replacement the same way.
  Select(Add(Page(2), "clip"));
  m_clip.OnEditCopy();
  ReplacePages({1, 2, 0, 0, 3});
  m_editor.SetEditCartItem(Page(2));
  EXPECT_EQ(m_clip.OnEditPaste(), 1);
  EXPECT_EQ(Page(2)->m_ClipArtList.size(), 1u);

  // Another album: neither the page nor an object copied of the one that went.
  for (const bool page : {true, false}) {
    SCOPED_TRACE(page ? "a page" : "an object");
    if (page) {
      m_clip.OnEditPageCopy();
      ASSERT_TRUE(m_clip.CanPastePage());
    } else {
      Select(Add(Page(2), "clip"));
      m_clip.OnEditCopy();
      ASSERT_TRUE(m_clip.CanPasteObject());
    }
    m_editor.DeleteCartItem();  // the album goes
    Build({1, 2, 0, 0, 3});
    m_editor.SetEditCartItem(Page(2));
    m_prompter.Clear();
    EXPECT_FALSE(m_clip.CanPastePage());
    EXPECT_FALSE(m_clip.CanPasteObject());
    EXPECT_FALSE(m_clip.IsCopied());
    EXPECT_EQ(m_clip.PastePage(), 0);
    EXPECT_EQ(m_clip.OnEditPaste(), 0);
    EXPECT_EQ(m_editor.Pages().size(), 5u);
    EXPECT_TRUE(Page(2)->m_ClipArtList.empty());
    EXPECT_TRUE(m_prompter.Messages().empty());
  }
}

// What was copied in one book is pasted laid for the book it lands in, as a
// change of book lays every page: from a wide spread (3600 x 1200) into a
// square one (2400 x 2400) every rectangle is scaled by new size / old size,
// so nothing crosses the fold or leaves the page that did not before; back
// in the first book the same copy pastes as it was copied.
TEST_F(Clipboard, APasteInAnotherBookIsLaidForIt) {
  const RECT left{300, 100, 1500, 1100}, right{2100, 100, 3500, 1100}, qr{3000, 900, 3300, 1150};
  AddReadable(Page(2), left);
  CObjControl* photo = AddReadable(Page(2), right);
  Add(Page(2), "qr", qr);
  // A background of the service on the left half, its variant for the square page fetched at the paste.
  const QString background = m_files.File(QStringLiteral("bg_012_h.jpg"));
  QImage wideBackground(360, 120, QImage::Format_RGB32);
  wideBackground.fill(Qt::darkGreen);
  ASSERT_TRUE(wideBackground.save(background, "JPEG"));
  ASSERT_TRUE(Page(2)->SetBgImage(background, 4, 3600, 1200, RECT{0, 0, 1800, 1200}, true));
  // A book of the type and size, its album made anew (a change's pages
  // come without paste positions), the spread 2 current.
  auto standBook = [&](int type, ac::BookSize size) {
    m_param.m_dwBookType = std::uint32_t(type);
    ac::SessionSetUp::BookSizes(m_editor) = size;
    ReplacePages({1, 2, 0, 0, 0, 3});
    m_editor.SetEditCartItem(Page(2));
    m_editor.SetFrame(RECT{0, 0, size.nBookWidth, size.nBookHeight});
  };
  const ac::BookSize wide{3600, 1200, 3800, 1300}, square{2400, 2400, 2600, 2600};
  const ac::ScalePair s{2400.0f / 3600.0f, 2.0f};
  // Each object on the side of the fold it was on, inside the page.
  auto expectLaid = [](const RECT& r, bool onRight, const ac::BookSize& book) {
    const int fold = book.nBookWidth / 2;
    EXPECT_TRUE(onRight ? r.left >= fold : r.right <= fold) << "across the fold";
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= book.nBookWidth && r.bottom <= book.nBookHeight)
        << "past the page";
  };

  m_clip.OnEditPageCopy();
  standBook(4, square);
  ASSERT_EQ(m_clip.PastePage(), 1);
  const CCartItem* pasted = Page(3);
  ASSERT_EQ(pasted->m_ImageObjList.size(), 2u);
  ASSERT_EQ(pasted->m_QRCodeList.size(), 1u);
  EXPECT_EQ(pasted->m_pOwner, &m_editor);
  EXPECT_EQ(pasted->m_ImageObjList[0]->m_rtLayout, ac::ScaleFrame(left, s));
  EXPECT_EQ(pasted->m_ImageObjList[1]->m_rtLayout, ac::ScaleFrame(right, s));
  EXPECT_EQ(pasted->m_QRCodeList[0]->m_rtLayout, (RECT{2000, 1800, 2300, 2050})) << "a QR code only moves";
  expectLaid(pasted->m_ImageObjList[0]->m_rtLayout, false, square);
  expectLaid(pasted->m_ImageObjList[1]->m_rtLayout, true, square);
  expectLaid(pasted->m_QRCodeList[0]->m_rtLayout, true, square);
  EXPECT_EQ(pasted->m_LeftBg.m_strPath, m_files.File(QStringLiteral("bg_012_r.jpg"))) << "the square page's variant";
  EXPECT_EQ(m_layHost.downloads, 1);
  // In the book it was copied in, as it was copied.
  standBook(0, wide);
  ASSERT_EQ(m_clip.PastePage(), 1);
  EXPECT_EQ(Page(3)->m_LeftBg.m_strPath, background);
  EXPECT_EQ(Page(3)->m_ImageObjList[1]->m_rtLayout, right);
  EXPECT_EQ(Page(3)->m_QRCodeList[0]->m_rtLayout, qr);

  // An object copied in the wide book, pasted into the square one: at its
  // laid place, its frame scaled; a second paste 20 pixels on.
  photo = AddReadable(Page(2), right);
  Select(photo);
  m_clip.OnEditCopy();
  ASSERT_NE(m_clip.CopiedObject(), nullptr);
  standBook(4, square);
  ASSERT_EQ(m_clip.OnEditPaste(), 1);
  EXPECT_EQ(Pasted()->m_rtLayout, ac::ScaleFrame(right, s));
  expectLaid(Pasted()->m_rtLayout, true, square);
  ASSERT_EQ(m_clip.OnEditPaste(), 1);
  EXPECT_EQ(Corner(Pasted()).x, ac::ScaleFrame(right, s).left + ac::kPasteStep);
  EXPECT_EQ(m_clip.CopiedObject()->m_rtLayout, right) << "the clipboard keeps what was copied";
  standBook(0, wide);
  ASSERT_EQ(m_clip.OnEditPaste(), 1);
  EXPECT_EQ(Pasted()->m_rtLayout, right);
  EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
}

// A photo that cannot be read when its page or the photo itself is laid for
// the book it lands in stops the paste: nothing is added, and the photo is
// named by the customer's own file.
TEST_F(Clipboard, APasteThatCannotBeLaidNamesThePhoto) {
  CObjControl* photo = AddReadable(Page(2), RECT{2100, 100, 3500, 1100});
  photo->m_strFilePath = QStringLiteral("/home/customer/wedding.jpg");
  m_layHost.unreadable = QStringLiteral(".png");  // every work copy of the photo
  auto standBook = [&](int type, ac::BookSize size) {
    m_param.m_dwBookType = std::uint32_t(type);
    ac::SessionSetUp::BookSizes(m_editor) = size;
  };
  m_clip.OnEditPageCopy();
  standBook(4, {2400, 2400, 2600, 2600});
  EXPECT_EQ(m_clip.PastePage(), 0);
  standBook(0, {3600, 1200, 3800, 1300});
  Select(photo);
  m_clip.OnEditCopy();
  ASSERT_NE(m_clip.CopiedObject(), nullptr);
  standBook(4, {2400, 2400, 2600, 2600});
  m_editor.SetEditCartItem(Page(3));
  EXPECT_EQ(m_clip.OnEditPaste(), 0);
  EXPECT_EQ(m_editor.Pages().size(), 6u);
  EXPECT_TRUE(Page(3)->m_ImageObjList.empty());
  EXPECT_TRUE(m_editor.UndoLists().UndoActions().empty());
  ASSERT_EQ(Shown().size(), 2);
  EXPECT_TRUE(Shown()[0].contains(QStringLiteral("wedding.jpg"))) << Shown()[0].toStdString();
  EXPECT_EQ(Shown()[0], LoadFormatString(64139, QStringLiteral("wedding.jpg")));
  EXPECT_EQ(Shown()[1], LoadFormatString(64136, QStringLiteral("wedding.jpg")));
}

// ---- mirroring and exchanging ----------------------------------------------------------

TEST_F(Clipboard, MirroringTwiceIsTheIdentityAndOneUndoRestoresAll) {
  CObjControl* photo = Add(Page(2), "photo", RECT{100, 100, 601, 500});  // odd width
  CObjControl* text = Add(Page(2), "text", RECT{2000, 300, 2400, 400});
  CObjControl* centred = Add(Page(2), "clip", RECT{1700, 0, 1900, 100});
  Page(2)->m_LeftBg.m_crColor = 0x112233;
  Page(2)->m_RightBg.m_crColor = 0x445566;
  const RECT p = photo->m_rtLayout, t = text->m_rtText;

  ASSERT_TRUE(ac::ReversePage(m_editor));
  EXPECT_EQ(text->m_rtText, (RECT{1200, 300, 1600, 400}));
  EXPECT_EQ(centred->m_rtLayout, (RECT{1700, 0, 1900, 100})) << "on the centre line it stays";
  EXPECT_EQ(photo->m_rtImage, photo->m_rtLayout) << "the picture goes with the frame";
  EXPECT_EQ(Page(2)->m_LeftBg.m_crColor, 0x445566u);
  EXPECT_EQ(Page(2)->m_RightBg.m_crColor, 0x112233u);
  EXPECT_EQ(UndoKinds().back(), -1);
  EXPECT_EQ(UndoKinds().size(), 6u) << "two backgrounds and three moves in one group";

  ASSERT_TRUE(ac::ReversePage(m_editor));
  EXPECT_EQ(photo->m_rtLayout, p);
  EXPECT_EQ(text->m_rtText, t);
  EXPECT_EQ(Page(2)->m_LeftBg.m_crColor, 0x112233u);

  ac::ExchangePage(m_editor);
  EXPECT_EQ(text->m_rtText.left, 200) << "right of the centre: moved left by half the spread";
  EXPECT_EQ(centred->m_rtLayout.left, 3500) << "on the centre line: moved right";
  m_editor.Undo();
  EXPECT_EQ(photo->m_rtLayout, p);
  EXPECT_EQ(text->m_rtText, t);
  EXPECT_EQ(centred->m_rtLayout, (RECT{1700, 0, 1900, 100}));
  EXPECT_EQ(Page(2)->m_LeftBg.m_crColor, 0x112233u);
  EXPECT_EQ(Page(2)->m_RightBg.m_crColor, 0x445566u);
}

TEST_F(Clipboard, InsideCoversAreNotRearranged) {
  for (int i : {1, 5}) {
    m_editor.SetEditCartItem(Page(i));
    CObjControl* photo = Add(Page(i), "photo");
    EXPECT_FALSE(ac::ReversePage(m_editor));
    EXPECT_FALSE(ac::ExchangePage(m_editor));
    EXPECT_EQ(photo->m_rtLayout, (RECT{100, 100, 600, 500}));
  }
  EXPECT_TRUE(m_editor.UndoLists().UndoActions().empty());
}

// ---- dragging objects between pages -----------------------------------------------------

TEST(DragOut, StateFollowsCtrlFrameAndList) {
  EXPECT_EQ(ac::DragStateFor(true, true, false), ac::DragOut::CopyInPage);
  EXPECT_EQ(ac::DragStateFor(true, false, true), ac::DragOut::CopyOut);
  EXPECT_EQ(ac::DragStateFor(false, false, true), ac::DragOut::OverList);
  EXPECT_EQ(ac::DragStateFor(false, true, false), ac::DragOut::InPage);
}

// A move is one group over both pages; a copy's group leaves the source alone.
TEST_F(Clipboard, DropOnAnotherPageMovesOrCopies) {
  for (const std::string kind : {"photo", "clip", "qr", "text"}) {
    for (bool copy : {false, true}) {
      m_editor.RemoveAllActions();
      m_editor.SetEditCartItem(Page(2));  // an undo shows the page it changed
      CObjControl* obj = Add(Page(2), kind, RECT{300, 200, 700, 500});
      Select(obj);
      auto count = [](const CCartItem* p) {
        return p->m_ImageObjList.size() + p->m_ClipArtList.size() + p->m_QRCodeList.size() + p->m_TextObjList.size();
      };
      const std::size_t source = count(Page(2)), target = count(Page(4));
      ASSERT_EQ(ac::DropObjectOnPage(m_editor, Page(4), copy, m_layHost), 1) << kind;
      EXPECT_EQ(count(Page(2)), copy ? source : source - 1) << kind << (copy ? " copy" : " move");
      EXPECT_EQ(count(Page(4)), target + 1) << kind;
      EXPECT_EQ(Corner(Pasted()), (POINT{300, 200})) << "the same place on the target spread";
      EXPECT_EQ(m_editor.EditCartItem(), Page(2)) << "the current page stays";
      m_editor.Undo();
      EXPECT_EQ(count(Page(2)), source) << kind;
      EXPECT_EQ(count(Page(4)), target) << kind;
      EXPECT_FALSE(m_editor.CanUndo()) << kind << ": one step";
      if (!copy && kind == "photo") {
        EXPECT_EQ(Page(2)->m_ImageObjList.back()->m_strPath, QStringLiteral("/photos/photo")) << "the picture is back";
      }
    }
  }
}

TEST_F(Clipboard, DropRefusals) {
  Select(Add(Page(2), "photo"));
  EXPECT_EQ(ac::DropObjectOnPage(m_editor, Page(1), false, m_layHost), 0) << "inside front cover";
  EXPECT_EQ(ac::DropObjectOnPage(m_editor, Page(5), false, m_layHost), 0) << "inside back cover";
  m_param.m_dwCoverType = ac::kCoverLeather;
  EXPECT_EQ(ac::DropObjectOnPage(m_editor, Page(0), false, m_layHost), 1) << "a leather cover: taken, changing nothing";
  EXPECT_EQ(Shown(), QStringList{}) << "the strip showed the no-drop cursor there: nothing more is said";
  EXPECT_TRUE(Page(0)->m_ImageObjList.empty());
  m_prompter.Clear();
  m_param.m_dwCoverType = ac::kCoverHard;
  for (int i = 0; i < ac::kPagePhotoLimit; ++i) Add(Page(4), "frame");
  EXPECT_EQ(ac::DropObjectOnPage(m_editor, Page(4), false, m_layHost), 1);
  EXPECT_EQ(Shown(), QStringList{LoadFormatString(360, ac::kPagePhotoLimit)});
  EXPECT_EQ(Page(4)->m_ImageObjList.size(), std::size_t(ac::kPagePhotoLimit));
  m_editor.SetEditCartItem(Page(1));
  Select(Add(Page(1), "clip"));
  EXPECT_EQ(ac::DropObjectOnPage(m_editor, Page(3), false, m_layHost), 0) << "objects never leave an inside cover";
  EXPECT_TRUE(m_editor.UndoLists().UndoActions().empty());
}

TEST_F(Clipboard, CtrlCopyInsidePageKeepsClearOfTheEdges) {
  const RECT b = Bleed();
  CObjControl* text = Add(Page(2), "text", RECT{100, 100, 400, 200});
  Select(text);
  ASSERT_EQ(ac::CopyObjectInPage(m_editor, QPoint(-500, 40)), 1);
  EXPECT_EQ(Corner(Pasted()), (POINT{b.left + ac::kKeyMoveBand, 140}));
  EXPECT_EQ(text->m_rtText, (RECT{100, 100, 400, 200})) << "the original stays";
  Select(text);
  ASSERT_EQ(ac::CopyObjectInPage(m_editor, QPoint(300, 300)), 1);
  EXPECT_EQ(Corner(Pasted()), (POINT{400, 400}));
}

}  // namespace

namespace {

TEST(ThumbLabels, PerCoverType) {
  struct Case {
    int kind, coverType, item;
    QString centre, left, right;
  } cases[] = {
      {1, 1, 0, LoadFormatString(282), {}, {}},
      {1, 0, 0, {}, LoadFormatString(180), " " + LoadFormatString(179)},
      {1, 2, 0, {}, LoadFormatString(180), " " + LoadFormatString(179)},
      {2, 2, 1, LoadFormatString(455), {}, {}},
      {3, 2, 5, LoadFormatString(456), {}, {}},
      {0, 2, 2, {}, "1", "2"},
      {0, 2, 4, {}, "5", "6"},
      {0, 0, 1, {}, "1", "2"},
      {0, 1, 3, {}, "5", "6"},
  };
  for (const Case& c : cases) {
    const ac::ThumbLabel label = ac::ThumbLabelFor(c.kind, c.coverType, c.item);
    EXPECT_EQ(label.centre, c.centre) << c.kind << "/" << c.coverType << "/" << c.item;
    EXPECT_EQ(label.left, c.left) << c.kind << "/" << c.coverType << "/" << c.item;
    EXPECT_EQ(label.right, c.right) << c.kind << "/" << c.coverType << "/" << c.item;
    // a spread's two numbers stand apart, each centred under its page
    EXPECT_EQ(label.centredInHalves, c.kind == 0) << c.kind << "/" << c.coverType << "/" << c.item;
  }
  EXPECT_FALSE(ac::CanStartPageDrag(0, 0, 0));
  EXPECT_FALSE(ac::CanStartPageDrag(0, 1, 1)) << "the leather cover is no spread";
  EXPECT_FALSE(ac::CanStartPageDrag(1, 2, 2));
  EXPECT_TRUE(ac::CanStartPageDrag(2, 0, 2));
}

}  // namespace
