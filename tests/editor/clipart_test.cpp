// Clip art in the editor: the picker's items cascaded from the safe area's
// corner as one undo step, the size limits, the cascade's wrap, stamps
// dropped at a view point, names from the stamp list kept below the ClipArts
// folder, the modified flag only when something was added, and the
// recently-used list built from the whole book.
#include "editor/ClipArt.h"
#include "editor/EditorState.h"
#include "editor/commands/CommandId.h"
#include "model/page/ImageObj.h"
#include "platform/Prompter.h"
#include "services/core/DataPath.h"
#include "services/xml/XML.h"

#include "tests/editor/EditorProbe.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

namespace {

class ClipArt : public ::testing::Test {
protected:
  void SetUp() override {
    ac::SetPrompter(&m_prompter);
    Prepare(m_editor);
    m_folder = GetDataPath(4);
    ASSERT_FALSE(m_folder.isEmpty());
    QDir().mkpath(m_folder);
  }
  void TearDown() override { ac::SetPrompter(nullptr); }

  // An editor on a spread and an inside front cover, the spread shown at zoom 0.25.
  void Prepare(ac::EditorState& editor) {
    ac::HandInBook(editor, m_param, {});
    for (int kind : {PAGETYPE_SPREAD, PAGETYPE_INSIDE_FRONT}) {
      auto page = editor.NewPage();
      page->m_PageType = kind;
      editor.AppendPage(std::move(page));
    }
    editor.SetEditCartItem(editor.Pages()[0].get());
    editor.SetFrame(RECT{200, 100, 200 + 3600, 100 + 1200});
    editor.SetZoom(0.25f);
  }

  // A PNG stamp of w x h pixels in the ClipArts folder; its full path.
  QString Stamp(const QString& name, int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(QColor(20, 120, 200));
    const QString path = m_folder + u'/' + name;
    EXPECT_TRUE(img.save(path, "PNG"));
    return path;
  }
  static std::unique_ptr<ST_CLIP_DATA> Item(const QString& path, int type) {
    auto d = std::make_unique<ST_CLIP_DATA>();
    d->nKind = type;
    CopyToFixed(d->szFullPath, path);
    CopyToFixed(d->szFileName, path.mid(path.lastIndexOf(u'/') + 1));
    return d;
  }
  ImageObjList& Clips() { return m_editor.EditCartItem()->m_ClipArtList; }

  ac::ScriptedPrompter m_prompter;
  ST_DEFAULT_PARAM m_param;
  ac::EditorState m_editor;
  ac::ClipArtEditing m_clip{m_editor};
  QString m_folder;
};

constexpr int kCorner = 47 + 47;

TEST_F(ClipArt, ChosenItemsCascadeAsOneStep) {
  ClipDataList items;
  for (int i = 0; i < 3; ++i) items.push_back(Item(Stamp(QStringLiteral("s%1.png").arg(i), 40, 40), 0x10 + i));
  EXPECT_EQ(m_clip.AddChosenClipArt(items), 3);
  ASSERT_EQ(Clips().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const CImageObj& c = *Clips()[size_t(i)];
    EXPECT_EQ(c.m_rtLayout.left, kCorner + 20 * i);
    EXPECT_EQ(c.m_rtLayout.top, kCorner + 20 * i);
    EXPECT_EQ(c.m_dwImageType, IMAGETYPE_CLIPART);  // the placement mark is gone
    EXPECT_EQ(c.m_dwClipType, std::uint32_t(0x10 + i));
  }
  ASSERT_EQ(ac::test::Recorded(m_editor).size(), 3u);
  EXPECT_TRUE(ac::test::Recorded(m_editor)[0].bGroupFirst);
  EXPECT_FALSE(ac::test::Recorded(m_editor)[1].bGroupFirst);
  EXPECT_FALSE(ac::test::Recorded(m_editor)[2].bGroupFirst);
  for (const auto& a : ac::test::Recorded(m_editor)) EXPECT_EQ(a.nAction, ac::CommandId::AddClipArt);
  EXPECT_EQ(m_editor.EditLayout(), Clips().back().get());
  EXPECT_EQ(m_editor.ModifyFlag(), 1);
}

TEST_F(ClipArt, LargeStampsAreLimitedKeepingTheirShape) {
  ClipDataList items;
  items.push_back(Item(Stamp(QStringLiteral("wide.png"), 3000, 600), 1));
  items.push_back(Item(Stamp(QStringLiteral("tall.png"), 300, 3000), 1));
  ASSERT_EQ(m_clip.AddChosenClipArt(items), 2);
  const RECT wide = Clips()[0]->m_rtLayout, tall = Clips()[1]->m_rtLayout;
  EXPECT_EQ(wide.Width(), 3600 / 6);
  EXPECT_NEAR(double(wide.Height()) / wide.Width(), 600.0 / 3000.0, 0.01);
  EXPECT_EQ(tall.Height(), 1200 / 3);
  EXPECT_NEAR(double(tall.Width()) / tall.Height(), 300.0 / 3000.0, 0.01);
}

TEST_F(ClipArt, FailedItemsAreSkippedAndNothingAddedMarksNothing) {
  ClipDataList items;
  items.push_back(Item(m_folder + QStringLiteral("/missing.png"), 1));
  items.push_back(Item(Stamp(QStringLiteral("ok.png"), 40, 40), 1));
  ASSERT_EQ(m_clip.AddChosenClipArt(items), 1);
  ASSERT_EQ(ac::test::Recorded(m_editor).size(), 1u);
  EXPECT_TRUE(ac::test::Recorded(m_editor)[0].bGroupFirst);  // the first one actually added
  m_editor.ApplyModifyFlag(0);
  ClipDataList bad;
  bad.push_back(Item(m_folder + QStringLiteral("/missing.png"), 1));
  EXPECT_EQ(m_clip.AddChosenClipArt(bad), 0);
  EXPECT_EQ(m_editor.ModifyFlag(), 0);
  EXPECT_EQ(m_editor.EditLayout(), nullptr);
}

TEST_F(ClipArt, InsideFrontCoverStartsInTheRightHalf) {
  m_editor.SetEditCartItem(m_editor.Pages()[1].get());
  ClipDataList items;
  items.push_back(Item(Stamp(QStringLiteral("r.png"), 40, 40), 1));
  ASSERT_EQ(m_clip.AddChosenClipArt(items), 1);
  EXPECT_EQ(Clips()[0]->m_rtLayout.left, 1800 + kCorner);
}

TEST_F(ClipArt, DroppedStampsCascadeFromTheDropPointAndWrap) {
  Stamp(QStringLiteral("d.png"), 40, 40);
  // View point (client pixels at zoom 0.25) of page point (1000, 500).
  const QPoint view(200 + 1000 / 4, 100 + 500 / 4);
  CImageObj* first = m_clip.OnUserAddClipArtImage(view, QStringLiteral("d.png"), 7, true);
  CImageObj* second = m_clip.OnUserAddClipArtImage(std::nullopt, QStringLiteral("d.png"), 7, false);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->m_rtLayout.left, 1000);
  EXPECT_EQ(first->m_rtLayout.top, 500);
  EXPECT_EQ(second->m_rtLayout.left, 1020);
  EXPECT_EQ(second->m_rtLayout.top, 520);
  EXPECT_TRUE(ac::test::Recorded(m_editor)[0].bGroupFirst);
  EXPECT_FALSE(ac::test::Recorded(m_editor)[1].bGroupFirst);
  // Near the right and bottom edges the cascade starts over at the safe area's edges.
  m_clip.m_DropPoint = POINT{3590, 1190};
  CImageObj* wrapped = m_clip.OnUserAddClipArtImage(std::nullopt, QStringLiteral("d.png"), 7, true);
  ASSERT_TRUE(wrapped);
  EXPECT_EQ(wrapped->m_rtLayout.left, kCorner);
  EXPECT_EQ(wrapped->m_rtLayout.top, kCorner);
  // The stored drop point starts at the corner when it is (0, 0).
  m_clip.m_DropPoint = POINT{0, 0};
  CImageObj* corner = m_clip.OnUserAddClipArtImage(std::nullopt, QStringLiteral("d.png"), 7, true);
  ASSERT_TRUE(corner);
  EXPECT_EQ(corner->m_rtLayout.left, kCorner);
}

// Two editors in one program: a stamp dropped in one does not move where the
// other's next stamp goes.
TEST_F(ClipArt, EachEditorKeepsItsOwnDropPoint) {
  Stamp(QStringLiteral("d.png"), 40, 40);
  ac::EditorState other;
  Prepare(other);
  ac::ClipArtEditing otherClip{other};
  CImageObj* dropped = m_clip.OnUserAddClipArtImage(QPoint(200 + 1000 / 4, 100 + 500 / 4), QStringLiteral("d.png"), 7, true);
  ASSERT_TRUE(dropped);
  EXPECT_EQ(dropped->m_rtLayout.left, 1000);
  CImageObj* there = otherClip.OnUserAddClipArtImage(std::nullopt, QStringLiteral("d.png"), 7, true);
  ASSERT_TRUE(there);
  EXPECT_EQ(there->m_rtLayout.left, kCorner);
  EXPECT_EQ(there->m_rtLayout.top, kCorner);
  CImageObj* next = m_clip.OnUserAddClipArtImage(std::nullopt, QStringLiteral("d.png"), 7, true);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->m_rtLayout.left, 1020);
}

TEST_F(ClipArt, DropsOutsideThePageOrOfForeignNamesChangeNothing) {
  Stamp(QStringLiteral("d.png"), 40, 40);
  const POINT before = m_clip.m_DropPoint;
  EXPECT_EQ(m_clip.OnUserAddClipArtImage(QPoint(10, 10), QStringLiteral("d.png"), 1, true), nullptr);
  EXPECT_EQ(m_clip.m_DropPoint, before);
  for (const char* name : {"../d.png", "/etc/passwd", "sub/../../x.png", "..", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(m_clip.OnUserAddClipArtImage(std::nullopt, QString::fromLatin1(name), 1, true), nullptr);
  }
  EXPECT_TRUE(Clips().empty());
  EXPECT_TRUE(ac::test::Recorded(m_editor).empty());
  EXPECT_EQ(m_editor.ModifyFlag(), 0);
}

TEST_F(ClipArt, PickerStateCarriesToTheNextPicker) {
  m_clip.PickerClosed(false, 12);
  EXPECT_EQ(m_clip.m_nClipArtCategory, 12);
  EXPECT_EQ(m_clip.m_nClipArtMode, 0);
  m_clip.PickerClosed(true, 3);  // the QR page keeps the catalogue position
  EXPECT_EQ(m_clip.m_nClipArtCategory, 12);
  EXPECT_EQ(m_clip.m_nClipArtMode, 1);
}

TEST_F(ClipArt, RecentListHoldsEveryStampOfTheBookInOrder) {
  Stamp(QStringLiteral("a.png"), 40, 40);
  Stamp(QStringLiteral("b.png"), 40, 40);
  m_clip.OnUserAddClipArtImage(std::nullopt, QStringLiteral("a.png"), 1, true);
  m_clip.OnUserAddClipArtImage(std::nullopt, QStringLiteral("b.png"), 2, true);
  m_editor.SetEditCartItem(m_editor.Pages()[1].get());
  m_clip.OnUserAddClipArtImage(std::nullopt, QStringLiteral("a.png"), 1, true);
  const ClipDataList list = m_clip.RecentlyUsedRecords();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->nKind, 1);
  EXPECT_EQ(list[1]->nKind, 2);
  EXPECT_TRUE(FixedToString(list[2]->szFullPath).endsWith(QStringLiteral("a.png")));
  m_clip.SaveRecentlyUsedCliparts();
  const QString file = GetDataPath(12) + QStringLiteral("/RecentlyUsedCliparts.xml");
  EXPECT_TRUE(QFile::exists(file));
}

}  // namespace
