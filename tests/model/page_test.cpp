// The page unit: object lists and snap context, page copy, paths, picture
// memory, containment and reordering; the text object's handles and resize.
#include "editor/PictureTeller.h"
#include "model/page/CartItem.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "tests/model/WorkCopiesForTests.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>

// The pictures the page model reports are told in the editor's words, as in the program.
static const bool kPictureTellerInstalled = (ac::InstallPictureTeller(), true);


namespace {

// The frame goes into both the layout and the image rectangle, so layout and picture start out
// equal. An empty path makes an empty frame of image type 0, whatever type the caller asks for.
std::unique_ptr<CImageObj> Photo(RECT frame, QString path = {}, std::uint32_t type = IMAGETYPE_PHOTO) {
  auto p = std::make_unique<CImageObj>();
  p->m_rtLayout = p->m_rtImage = frame;
  p->m_strPath = std::move(path);
  // Emptiness is read from the member because path has already been moved from. Testing path here
  // would see a moved-from string and could give a real photo type 0.
  p->m_dwImageType = p->m_strPath.isEmpty() ? 0 : type;
  return p;
}

// The default RTF is a minimal non-empty body, so a test that only cares about the frame still has
// a text with content.
std::unique_ptr<CTextObj> Text(RECT rc, QString rtf = QStringLiteral("{\\rtf1 a}")) {
  auto t = std::make_unique<CTextObj>();
  t->m_rtText = rc;
  t->m_strRTF = std::move(rtf);
  return t;
}

// Installs a scripted prompter for one test.
struct PrompterScope {
  // The scope owns the prompter and only lends its address to the global slot. The destructor body
  // runs before members are destroyed, so the slot is cleared while the prompter still exists.
  ac::ScriptedPrompter prompter;
  PrompterScope() { ac::SetPrompter(&prompter); }
  ~PrompterScope() { ac::SetPrompter(nullptr); }
};

}  // namespace

TEST(PageUnit, ConstructionAndSnapContext) {
  // The page receives the editor's address, so the editor is declared first and, by reverse
  // destruction order, outlives the page. The other page tests keep this order.
  CPageEditorData editor;
  CCartItem page(&editor);
  EXPECT_EQ(page.m_SnapContext.m_nSnapStep, 10);
  EXPECT_EQ(page.m_LeftBg.m_crColor, 0xFFFFFFu);
  EXPECT_EQ(page.m_LeftBg.m_dwDrawType, DRAWTYPE_STRETCH);
  EXPECT_EQ(page.m_LeftBg.m_dwImageType, IMAGETYPE_BG_LEFT);
  EXPECT_EQ(page.m_RightBg.m_dwImageType, IMAGETYPE_BG_RIGHT);
  EXPECT_EQ(page.m_Title.m_bExtend, 1);
  EXPECT_EQ(page.m_Title.m_nObjKind, OBJKIND_TEXT);
  EXPECT_EQ(page.m_Title.m_fAngle, kTitleAngle);  // the spine title stands turned

  SnapContext snap;
  CObjControl a, b;
  snap.AddObject(&a);
  // A second add of the same object must leave one entry, otherwise a single RemoveObject might
  // leave a stale pointer behind. The list compared below is {a, b}, in order of first adding.
  snap.AddObject(&a);
  snap.AddObject(&b);
  EXPECT_EQ(snap.m_arrObjects, (std::vector<CObjControl*>{&a, &b}));
  CObjControl absent;
  // Removing an object that was not added changes nothing: the two entries stay.
  snap.RemoveObject(&absent);
  EXPECT_EQ(snap.m_arrObjects.size(), 2u);
  // The index and the snap lines get non-default values first, so the checks after RemoveAll show
  // a real reset and not values that were zero from the start.
  snap.m_nDragIndex = 1;
  snap.m_rtSnapLines = RECT{1, 2, 3, 4};
  snap.RemoveAll();
  EXPECT_TRUE(snap.m_arrObjects.empty());
  EXPECT_EQ(snap.m_nDragIndex, 0);
  EXPECT_TRUE(IsRectNull(snap.m_rtSnapLines));
}

TEST(PageUnit, ObjectsGoToTheirListsAndLeaveThem) {
  CPageEditorData editor;
  CCartItem page(&editor);
  // AddObject takes over the unique_ptr and returns the plain pointer, which stays usable while
  // the page owns the object. The list is picked from the object's class and, for pictures, from
  // the image type: both of these are CImageObj, yet they land in different lists.
  CObjControl* photo = page.AddObject(Photo({0, 0, 10, 10}, QStringLiteral("/p.jpg")));
  CObjControl* clip = page.AddObject(Photo({0, 0, 10, 10}, QStringLiteral("/c.png"), IMAGETYPE_CLIPART));
  CObjControl* text = page.AddObject(Text({0, 0, 10, 10}));
  CObjControl* qr = page.AddObject(std::make_unique<CQRCodeObj>());
  EXPECT_EQ(page.AddObject(std::make_unique<CObjControl>()), nullptr);  // a bare record fits no list
  ASSERT_TRUE(photo && clip && text && qr);
  EXPECT_EQ(page.m_ImageObjList.size(), 1u);
  EXPECT_EQ(page.m_ClipArtList.size(), 1u);
  EXPECT_EQ(page.m_TextObjList.size(), 1u);
  EXPECT_EQ(page.m_QRCodeList.size(), 1u);
  // One snap list spans the four object lists and keeps the order of adding, not an order by kind.
  EXPECT_EQ(page.m_SnapContext.m_arrObjects, (std::vector<CObjControl*>{photo, clip, text, qr}));

  // A guide only leaves the snap context.
  page.SetSnapGuides(7000, 3500, 0);
  // The spread is 7000 wide with no spine, so the middle guide is a vertical line at 7000 / 2 =
  // 3500. Its left and right are equal, and it runs the full height of 3500.
  EXPECT_EQ(page.m_Guide[0].m_rtGuide, (RECT{3500, 0, 3500, 3500}));
  EXPECT_TRUE(page.m_SnapContext.Contains(&page.m_Guide[0]));
  EXPECT_EQ(page.RemoveObject(&page.m_Guide[0]), 1);
  EXPECT_FALSE(page.m_SnapContext.Contains(&page.m_Guide[0]));

  // Passing a second argument moves ownership out to the caller. That keeps text pointing at a
  // living object, so it can still be looked up in the snap context after it has left the page.
  std::unique_ptr<CObjControl> taken;
  EXPECT_EQ(page.RemoveObject(text, &taken), 1);
  EXPECT_EQ(taken.get(), text);
  EXPECT_TRUE(page.m_TextObjList.empty());
  EXPECT_EQ(page.m_ImageObjList.size(), 1u);
  EXPECT_FALSE(page.m_SnapContext.Contains(text));
  EXPECT_EQ(page.RemoveObject(nullptr), 0);

  // A page taken out of the book and put back keeps every object as a snap target.
  page.RemoveListFromSnapContext(&page.m_ImageObjList);
  // These calls touch only the snap context. The lists go on owning their objects, which is why
  // the same pointers can be put back afterwards.
  page.RemoveListFromSnapContext(&page.m_ClipArtList);
  EXPECT_FALSE(page.m_SnapContext.Contains(photo));
  page.AddListToSnapContext(&page.m_ImageObjList);
  page.AddListToSnapContext(&page.m_ClipArtList);
  EXPECT_TRUE(page.m_SnapContext.Contains(photo));
  EXPECT_TRUE(page.m_SnapContext.Contains(clip));
  // The list type has to be spelled out because it cannot be deduced from nullptr. A null list is
  // answered with 0.
  EXPECT_EQ(page.AddListToSnapContext<ImageObjList>(nullptr), 0);
}

TEST(PageUnit, SpineGuideOnAFrontCover) {
  CPageEditorData editor;
  CCartItem cover(&editor);
  cover.m_PageType = PAGETYPE_FRONT_COVER;
  // With a 200 wide spine the two halves are (7200 - 200) / 2 = 3500 each. On a front cover the
  // second guide is therefore a strip from 3500 to 3700, not a line.
  cover.SetSnapGuides(7200, 3500, 200);
  EXPECT_EQ(cover.m_Guide[1].m_rtGuide, (RECT{3500, 0, 3700, 3500}));
  EXPECT_EQ(cover.m_Guide[1].m_nObjKind, OBJKIND_GUIDE);
  EXPECT_TRUE(cover.m_SnapContext.Contains(&cover.m_Guide[1]));
}

TEST(PageUnit, DefaultFramesOfANewSpread) {
  CPageEditorData editor;
  CCartItem page(&editor);
  // A 7000 x 3500 spread has two 3500 square pages. The left frame keeps 350, a tenth of the page,
  // free on each side, giving 350 to 3150. The right frame fills its page from 3500 to 7000.
  ASSERT_EQ(page.AddDefaultImageObj(7000, 3500), 1);
  ASSERT_EQ(page.m_ImageObjList.size(), 2u);
  EXPECT_EQ(page.m_ImageObjList[0]->m_rtLayout, (RECT{350, 350, 3150, 3150}));
  EXPECT_EQ(page.m_ImageObjList[1]->m_rtLayout, (RECT{3500, 0, 7000, 3500}));
}

TEST(PageUnit, PathsFollowTheWorkFolder) {
  CPageEditorData editor;
  CCartItem page(&editor);
  // Both separator styles are tried, since a stored path may carry backslashes. Only the file name
  // survives: a.jpg is placed under images in the new work folder.
  page.AddObject(Photo({0, 0, 1, 1}, QStringLiteral("C:\\old\\images\\a.jpg")));
  page.AddObject(Photo({0, 0, 1, 1}, QStringLiteral("/old/images/b.jpg")));
  // The server flag is combined with the photo type, so the object still goes to the photo list,
  // but its path is left alone when the folder changes. Clip art keeps its path too.
  page.AddObject(Photo({0, 0, 1, 1}, QStringLiteral("/server/c.jpg"), IMAGETYPE_PHOTO | IMAGETYPE_SERVER));
  page.AddObject(Photo({0, 0, 1, 1}, QStringLiteral("/clip/d.png"), IMAGETYPE_CLIPART));
  ASSERT_EQ(page.ReplaceObjPath(QStringLiteral("/work")), 1);
  EXPECT_EQ(page.m_ImageObjList[0]->m_strPath, QStringLiteral("/work/images/a.jpg"));
  EXPECT_EQ(page.m_ImageObjList[1]->m_strPath, QStringLiteral("/work/images/b.jpg"));
  EXPECT_EQ(page.m_ImageObjList[2]->m_strPath, QStringLiteral("/server/c.jpg"));
  EXPECT_EQ(page.m_ClipArtList[0]->m_strPath, QStringLiteral("/clip/d.png"));
}

// A photo whose file is missing, and one whose file is there but damaged,
// are told in one text naming the photo, whichever road meets them first:
// the page's load or a drawing's load of the picture.
TEST(PageUnit, AMissingOrDamagedPhotoIsToldInOneTextOnEveryRoad) {
  ac::test::TempFolder dir;
  struct Case {
    const char* name;
    bool missing;
    bool pageLoad;
  };
  // The four rows are the cross of two questions: is the file missing or damaged, and does the
  // page load or a drawing meet it first.
  const Case cases[] = {
      {"missing, page load", true, true},
      {"damaged, page load", false, true},
      {"missing, drawing", true, false},
      {"damaged, drawing", false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own file name, so a file written for one case cannot stand in for a
    // missing one in another, and the expected text differs from case to case.
    const QString file = QStringLiteral("photo%1.jpg").arg(n++);
    const QString path = dir.File(file);
    // The file exists but holds 4096 equal bytes, which no picture reader can decode. This reaches
    // the failure after the existence check.
    if (!c.missing) ASSERT_TRUE(ac::test::WriteFile(path, QByteArray(4096, '\x5a')));
    // A new scope per round starts with an empty message list, so the count of one below belongs
    // to this case alone.
    PrompterScope prompts;
    CPageEditorData editor;
    CCartItem page(&editor);
    auto photo = Photo({0, 0, 10, 10}, path);
    // The remembered source path lies in another folder but has the same file name as the work
    // file. The message is expected to carry the bare name, without either folder.
    photo->m_strFilePath = QStringLiteral("/home/customer/写真/") + file;
    CImageObj* obj = static_cast<CImageObj*>(page.AddObject(std::move(photo)));
    ac::test::FileWorkCopies files;
    if (c.missing) files.missing = QStringList{path};
    // The two roads report differently: the page load returns 1 even though its photo failed,
    // while the single picture load returns 0. What the user is told must still be the same.
    if (c.pageLoad)
      ASSERT_EQ(page.AllocatedImageMemory(files), 1);
    else
      EXPECT_EQ(obj->LoadBitmapSrc(path), 0);
    // Pending events run before counting, so a prompt posted to the event loop is counted as well,
    // including an unwanted second one.
    QCoreApplication::processEvents();
    const auto shown = prompts.prompter.Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, LoadFormatString(64130, file));
  }
}

TEST(PageUnit, PictureMemoryOfTheShownPage) {
  ac::test::TempFolder dir;
  QImage red(40, 20, QImage::Format_RGB32);
  red.fill(Qt::red);
  const QString present = dir.File(QStringLiteral("present.png"));
  ASSERT_TRUE(red.save(present));
  PrompterScope prompts;
  CPageEditorData editor;
  CCartItem page(&editor);
  // This photo has no remembered source path, so the message has to name it by its work file,
  // gone1.jpg. The next one has such a path and is named 旅行.jpg from it, not x.jpg.
  page.AddObject(Photo({0, 0, 10, 10}, dir.File(QStringLiteral("gone1.jpg"))));
  auto second = Photo({0, 0, 10, 10}, dir.File(QStringLiteral("x.jpg")));
  second->m_strFilePath = QStringLiteral("C:\\Users\\花子\\旅行.jpg");
  page.AddObject(std::move(second));
  page.AddObject(Photo({0, 0, 10, 10}, present));
  // Whether a photo file is there is the editor's answer, not the disk's:
  // a file it calls missing is missing even when it lies on the disk.
  const QString gone1 = dir.File(QStringLiteral("gone1.jpg")), x = dir.File(QStringLiteral("x.jpg"));
  // The format is given explicitly because the suffix would otherwise choose JPEG. This same file
  // loads later in the test, once the editor stops calling it missing.
  ASSERT_TRUE(red.save(gone1, "PNG"));
  ac::test::FileWorkCopies files;
  files.missing = QStringList{gone1, x};

  ASSERT_EQ(page.AllocatedImageMemory(files), 1);
  const auto shown = prompts.prompter.Messages();
  ASSERT_EQ(shown.size(), 1u);
  // Two missing photos share one message, with the names in brackets and separated by a newline
  // and a tab. A single failed photo uses text 64130 instead, as the test above shows.
  EXPECT_EQ(shown[0].text, LoadFormatString(64138, QStringLiteral("「gone1.jpg」\n\t「旅行.jpg」"))) << shown[0].text.toStdString();
  // The missing photos stay as they were, shown as missing.
  EXPECT_EQ(page.m_ImageObjList[0]->m_strPath, gone1);
  EXPECT_EQ(page.m_ImageObjList[1]->m_strPath, x);
  EXPECT_EQ(page.m_ImageObjList[1]->m_strFilePath, QStringLiteral("C:\\Users\\花子\\旅行.jpg"));
  for (int i : {0, 1}) EXPECT_TRUE(ac::ShownAsMissing(page.m_ImageObjList[size_t(i)]->State())) << i;
  // The editor is asked once per photo, in list order, and a missing photo does not stop the ones
  // after it.
  EXPECT_EQ(files.asked, (QStringList{gone1, x, present}));
  EXPECT_TRUE(files.released.isEmpty()) << "no file is let go of";
  EXPECT_TRUE(QFileInfo::exists(gone1));
  ASSERT_TRUE(page.m_ImageObjList[2]->m_pbmAdjust);
  EXPECT_EQ(editor.m_Progress.front(), QStringLiteral("show ページ生成中|%1|1").arg(ac::LoadStringResource(141)));
  EXPECT_EQ(editor.m_Progress.back(), QStringLiteral("close"));

  // Shown again: the missing photos are asked for again and not named again.
  page.FreeImageMemory();
  // Freeing drops the loaded picture, so the next call has real work to do. Without it the reload
  // below would prove nothing.
  EXPECT_FALSE(page.m_ImageObjList[2]->m_pbmAdjust);
  editor.m_Progress.clear();
  files.asked.clear();
  EXPECT_EQ(page.AllocatedImageMemory(files), 1);
  EXPECT_EQ(files.asked, (QStringList{gone1, x, present}));
  EXPECT_TRUE(page.m_ImageObjList[2]->m_pbmAdjust);
  // The prompter keeps its messages for the whole test, so a count still at 1 means the second
  // load added none.
  EXPECT_EQ(prompts.prompter.Messages().size(), 1u) << "told once";

  // A file back again loads, quietly.
  files.missing = QStringList{x};
  // Freeing again makes the third photo load afresh together with the returned first one, while
  // x.jpg stays missing.
  page.FreeImageMemory();
  EXPECT_EQ(page.AllocatedImageMemory(files), 1);
  EXPECT_TRUE(page.m_ImageObjList[0]->m_pbmAdjust);
  EXPECT_FALSE(ac::ShownAsMissing(page.m_ImageObjList[0]->State()));
  EXPECT_EQ(prompts.prompter.Messages().size(), 1u);

  // Nothing to load: no progress window.
  editor.m_Progress.clear();
  // No FreeImageMemory came before this call, so the first and third photos still hold their
  // pictures. The second is still missing, and a missing photo alone does not open the progress
  // window.
  EXPECT_EQ(page.AllocatedImageMemory(files), 1);
  EXPECT_TRUE(editor.m_Progress.empty());
}

// Despite the name, the result is 1 only when the second frame lies inside the first; partial
// overlap gives 0. Two equal frames also give 0, even when one is turned by 180 degrees or a
// square by 90.
TEST(PageUnit, IntersectObject) {
  struct Case {
    const char* name;
    float a1, a2;
    // r1, turned by a1, is the outer frame and r2, turned by a2, the inner one. In the clamped row
    // r2 is cut at the page size of 200 to 150..200, which fits inside r1; uncut it would reach
    // 300 and fail.
    RECT r1, r2;
    // For the 45 degree rows the outer square becomes a diamond around (50, 50) reaching about
    // 70.7 along each axis. The inner corner (45, 45) is 5 + 5 = 10 away, counted along the axes,
    // and fits. The corner (10, 10) is 40 + 40 = 80 away and falls outside.
    int expected;
  } cases[] = {
      {"itself", 0, 0, {10, 10, 110, 60}, {10, 10, 110, 60}, 0},
      {"itself half turned", 30, 210, {10, 10, 110, 60}, {10, 10, 110, 60}, 0},
      {"square quarter turned", 0, 90, {10, 10, 60, 60}, {10, 10, 60, 60}, 0},
      {"oblong quarter turned", 0, 90, {10, 10, 110, 60}, {10, 10, 110, 60}, 0},
      {"small inside", 0, 0, {0, 0, 100, 100}, {10, 10, 20, 20}, 1},
      {"reaching out", 0, 0, {0, 0, 100, 100}, {90, 90, 120, 120}, 0},
      {"clamped to the page", 0, 0, {0, 0, 200, 200}, {150, 150, 300, 300}, 1},
      {"turned outer", 45, 0, {0, 0, 100, 100}, {45, 45, 55, 55}, 1},
      {"turned outer misses corner", 45, 0, {0, 0, 100, 100}, {0, 0, 10, 10}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CCartItem::IntersectObject(c.a1, c.a2, 200, 200, c.r1, c.r2), c.expected) << c.name;
}

TEST(PageUnit, BringingAPhotoForwardKeepsCoveredPhotosSeen) {
  CPageEditorData editor;
  CCartItem page(&editor);
  CObjControl* small = page.AddObject(Photo({10, 10, 20, 20}, QStringLiteral("/s.jpg")));
  CObjControl* big = page.AddObject(Photo({0, 0, 100, 100}, QStringLiteral("/b.jpg")));
  CObjControl* other = page.AddObject(Photo({150, 150, 190, 190}, QStringLiteral("/o.jpg")));
  // The list starts as {small, big, other}. Moving big to the end alone would put it over small,
  // which lies entirely within it, so small has to follow it. The result is {other, big, small}.
  ASSERT_EQ(page.ReorderImageObj(static_cast<CImageObj*>(big), 200, 200), 1);
  std::vector<CObjControl*> order;
  for (const auto& p : page.m_ImageObjList) order.push_back(p.get());
  EXPECT_EQ(order, (std::vector<CObjControl*>{other, big, small}));
  // The clip-art list is empty here, so this passes nullptr and expects 0.
  EXPECT_EQ(page.ReorderImageObj(page.m_ClipArtList.empty() ? nullptr : page.m_ClipArtList[0].get(), 200, 200), 0);
  CImageObj clip;
  // Clip art is not part of the photo order, so it is refused even though it has the same class as
  // a photo.
  clip.m_dwImageType = IMAGETYPE_CLIPART;
  EXPECT_EQ(page.ReorderImageObj(&clip, 200, 200), 0);
}

TEST(PageUnit, CopyOfAPage) {
  CPageEditorData editor;
  CCartItem page(&editor);
  // The backgrounds get values that differ from the constructor's, so finding them in the copy
  // proves they were carried over.
  page.m_LeftBg.m_crColor = 0x123456;
  page.m_RightBg.m_strPath = QStringLiteral("/bg/paper.jpg");
  page.m_RightBg.m_dwDrawType = 0;
  page.AddObject(Photo({0, 0, 10, 10}));
  page.AddObject(Photo({5, 5, 15, 15}, QStringLiteral("/c.png"), IMAGETYPE_CLIPART));
  auto text = Text({1, 2, 3, 4});
  text->m_bShadow = 1;
  page.AddObject(std::move(text));
  CCartItem copy(&editor);
  // A missing source is refused with 0, and the same copy object is still usable for the real copy
  // next.
  EXPECT_EQ(copy.CopyFrom(nullptr, nullptr), 0);
  ASSERT_EQ(copy.CopyFrom(&page, nullptr), 1);
  EXPECT_EQ(copy.m_LeftBg.m_crColor, 0x123456u);
  EXPECT_EQ(copy.m_RightBg.m_strPath, QStringLiteral("/bg/paper.jpg"));
  EXPECT_EQ(copy.m_RightBg.m_dwDrawType, 0);
  EXPECT_EQ(copy.m_RightBg.m_dwImageType, IMAGETYPE_BG_RIGHT);
  ASSERT_EQ(copy.m_ImageObjList.size(), 1u);
  EXPECT_EQ(copy.m_ImageObjList[0]->m_rtLayout, (RECT{0, 0, 10, 10}));
  ASSERT_EQ(copy.m_ClipArtList.size(), 1u);
  ASSERT_EQ(copy.m_TextObjList.size(), 1u);
  EXPECT_EQ(copy.m_TextObjList[0]->m_strRTF, page.m_TextObjList[0]->m_strRTF);
  EXPECT_EQ(copy.m_TextObjList[0]->m_bShadow, 1);
  // The copy owns separate objects; sharing pointers would let two pages own and delete the same
  // text.
  EXPECT_NE(copy.m_TextObjList[0].get(), page.m_TextObjList[0].get());
  // The copied photo, clip art and text are registered in the copy's own snap context, one entry
  // each.
  EXPECT_EQ(copy.m_SnapContext.m_arrObjects.size(), 3u);

  // A photo of a page that is not shown (no bitmap) without file services
  // becomes an empty frame of its own; the original keeps its file.
  page.AddObject(Photo({0, 0, 10, 10}, QStringLiteral("/w/images/p.tmp")));
  CCartItem second(&editor);
  ASSERT_EQ(second.CopyFrom(&page, nullptr), 1);
  ASSERT_EQ(second.m_ImageObjList.size(), 2u);
  // The frame is kept but the path is cleared. Keeping the path would leave two pages relying on
  // one work file.
  EXPECT_TRUE(second.m_ImageObjList[1]->m_strPath.isEmpty());
  EXPECT_EQ(second.m_ImageObjList[1]->m_rtLayout, (RECT{0, 0, 10, 10}));
  EXPECT_EQ(page.m_ImageObjList[1]->m_strPath, QStringLiteral("/w/images/p.tmp"));
}

TEST(TextObject, CopyAndClone) {
  CTextObj text;
  text.m_rtText = RECT{1, 2, 30, 40};
  text.m_strRTF = QStringLiteral("{\\rtf1 x}");
  text.m_bShadow = 1;
  text.m_bExtend = 0;
  // The minimum width and the path are set so that the checks can show they are left out: the copy
  // ends with 0 and an empty path, not 9 and the text's path.
  text.m_nMinWidth = 9;
  text.m_strPath = QStringLiteral("/not/copied");
  CTextObj copy;
  EXPECT_EQ(CTextObj::CopyFrom(&copy, nullptr), 0);
  // The destination comes first and the source second. A null source returns 0.
  ASSERT_EQ(CTextObj::CopyFrom(&copy, &text), 1);
  EXPECT_EQ(copy.m_rtText, text.m_rtText);
  EXPECT_EQ(copy.m_strRTF, text.m_strRTF);
  EXPECT_EQ(copy.m_bShadow, 1);
  EXPECT_EQ(copy.m_bExtend, 0);
  EXPECT_EQ(copy.m_nMinWidth, 0);
  EXPECT_TRUE(copy.m_strPath.isEmpty());
  const std::unique_ptr<CObjControl> clone = text.Clone();
  // Clone returns a base pointer, so the cast checks that the object behind it is still a text and
  // was not reduced to the base class.
  ASSERT_TRUE(dynamic_cast<CTextObj*>(clone.get()));
  EXPECT_EQ(clone->m_strRTF, text.m_strRTF);
}

// The marks sit diagonally outside three corners: resize at bottom right, rotate at bottom left,
// close at top right. Offsets are divided by the zoom, so the close mark hit at (310, 90) with
// zoom 1 is hit at (320, 80) with zoom 0.5.
TEST(TextObject, HandleHitTest) {
  CTextObj text;
  text.m_rtText = RECT{100, 100, 300, 200};
  struct Case {
    const char* name;
    float angle, zoom;
    POINT pt;
    // 0 means neither a mark nor the body was hit. The right and bottom edges of the frame are
    // exclusive: for a right edge of 300 and a bottom of 200, the last body pixel is (299, 199).
    int expected;
  } cases[] = {
      // The marks stand off the corners: the text's own pixels stay the body.
      {"resize mark off the corner", 0, 1, {305, 205}, TEXTHIT_RESIZE},
      {"resize mark's far edge", 0, 1, {313, 213}, TEXTHIT_RESIZE},
      {"just outside the resize mark", 0, 1, {315, 215}, 0},
      {"last pixel of the text", 0, 1, {299, 199}, TEXTHIT_BODY},
      {"rotate mark off the corner", 0, 1, {90, 208}, TEXTHIT_ROTATE},
      {"first pixel of the bottom line", 0, 1, {100, 199}, TEXTHIT_BODY},
      {"close mark above the right end", 0, 1, {310, 90}, TEXTHIT_CLOSE},
      {"the top-right characters", 0, 1, {286, 110}, TEXTHIT_BODY},
      {"body", 0, 1, {200, 150}, TEXTHIT_BODY},
      {"outside", 0, 1, {50, 50}, 0},
      {"zoom 0.5: marks twice as far and large", 0, 0.5f, {312, 212}, TEXTHIT_RESIZE},
      {"zoom 0.5: close mark", 0, 0.5f, {320, 80}, TEXTHIT_CLOSE},
      {"zoom 0.5: below the close mark", 0, 0.5f, {257, 111}, TEXTHIT_BODY},
      {"turned: unrotated corner is off the handle", 30, 1, {300, 200}, 0},
  };
  for (const Case& c : cases) {
    // The frame stays unrotated in m_rtText and the angle is applied during the hit test. That is
    // why the plain corner (300, 200) hits nothing once the text is turned by 30 degrees.
    text.m_fAngle = c.angle;
    EXPECT_EQ(CTextObj::HitTestHandle(&text, c.zoom, c.pt.x, c.pt.y), c.expected) << c.name;
  }
}

// The result is 1 only when the rectangle really changes; an unknown handle or a pointer resting
// on the current corner gives 0.
TEST(TextObject, ResizeByHandle) {
  const RECT area{0, 0, 3500, 2500};
  struct Case {
    const char* name;
    int handle;
    // Handle 5 pulls the right and bottom edges to the point. Handle 8 moves the left edge by the
    // distance from the bottom-right corner: 1000 - 1100 = -100, so left goes from 1000 to 900
    // although the point's x equals the old left.
    POINT pt;
    // Minimums win over the pointer. Pulling to (1010, 510) would leave 10 x 10, so minimums of 50
    // and 40 give right = 1000 + 50 and bottom = 500 + 40.
    int minW, minH;
    // With kind 0 the right edge stops at 3406, which is 94 short of the area's 3500. With kind 3
    // that margin is dropped on the right, and 3490 is accepted as it is.
    int kind;
    int expected;
    RECT after;
  } cases[] = {
      {"wider", 5, {1200, 600}, 0, 0, 0, 1, {1000, 500, 1200, 600}},
      {"past the right safety line", 5, {3490, 600}, 0, 0, 0, 1, {1000, 500, 3406, 600}},
      {"inside back cover: right edge reaches the area", 5, {3490, 600}, 0, 0, 3, 1, {1000, 500, 3490, 600}},
      {"kept at its minimum", 5, {1010, 510}, 50, 40, 0, 1, {1000, 500, 1050, 540}},
      {"left edge: the delta is taken at the bottom-right corner", 8, {1000, 600}, 0, 0, 0, 1, {900, 500, 1100, 600}},
      {"no change", 5, {1100, 600}, 0, 0, 0, 0, {1000, 500, 1100, 600}},
      {"unknown handle", 9, {0, 0}, 0, 0, 0, 0, {1000, 500, 1100, 600}},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh text, since a successful resize writes into the rectangle.
    CTextObj text;
    text.m_rtText = RECT{1000, 500, 1100, 600};
    text.m_nMinWidth = c.minW;
    text.m_nMinHeight = c.minH;
    EXPECT_EQ(CTextObj::ResizeByHandle(&text, c.handle, c.pt, area, 0, c.kind, 0), c.expected) << c.name;
    EXPECT_EQ(text.m_rtText, c.after) << c.name;
  }
  // A turned text keeps its centre inside the area.
  CTextObj turned;
  turned.m_fAngle = 30.0f;
  // The pointer at x = 6000 lies far past the area's right side at 3500. An upright text is cut
  // back to the limit, but a turned one is refused as a whole: the result is 0 and the rectangle
  // stays untouched.
  turned.m_rtText = RECT{3300, 500, 3400, 600};
  EXPECT_EQ(CTextObj::ResizeByHandle(&turned, 4, POINT{6000, 600}, area, 0, 0, 0), 0);
  EXPECT_EQ(turned.m_rtText, (RECT{3300, 500, 3400, 600}));
}

TEST(PageUnit, PointOnAnObject) {
  CPageEditorData editor;
  CCartItem page(&editor);
  // The pointer is kept because the test gives this photo a picture and later takes it away, which
  // changes how the same point is answered.
  CImageObj* photo = static_cast<CImageObj*>(page.AddObject(Photo({100, 100, 200, 200}, QStringLiteral("/p.jpg"))));
  page.AddObject(Text({300, 100, 400, 150}));
  const RECT area{0, 0, 1000, 500};
  struct Case {
    const char* name;
    POINT pt;
    int expected;
  } cases[] = {{"photo", {150, 150}, 1}, {"text", {350, 120}, 1}, {"nothing", {600, 400}, 0}};
  // A shown photo (its picture loaded) is hit over its whole frame.
  photo->m_pbmAdjust = std::make_shared<QImage>(10, 10, QImage::Format_ARGB32);
  for (const Case& c : cases) EXPECT_EQ(page.IsOnObjectHandle(1000, 500, 1.0f, area, c.pt), c.expected) << c.name;
  // A photo still without its picture is an empty frame: its inner part is
  // where pictures are dropped, its rim is the object.
  photo->m_pbmAdjust.reset();
  // This is the same point that counted as a hit while the picture was loaded. Now it falls in the
  // inner part of an empty frame.
  EXPECT_EQ(page.IsOnObjectHandle(1000, 500, 1.0f, area, POINT{150, 150}), 0);
  // Only 5 units below the top edge at 100, this point lies on the rim, so an empty frame can
  // still be grabbed.
  EXPECT_EQ(page.IsOnObjectHandle(1000, 500, 1.0f, area, POINT{150, 105}), 1);
}

TEST(PageUnit, CopiedPhotosGetTheirOwnFiles) {
  ac::test::TempFolder dir;
  const QString original = dir.File("images/a.jpg");
  QImage picture(8, 6, QImage::Format_RGB32);
  picture.fill(qRgb(200, 10, 10));
  // The folder has to exist before saving, because QImage::save does not create directories.
  ASSERT_TRUE(QDir().mkpath(dir.File("images")));
  ASSERT_TRUE(picture.save(original, "JPEG"));
  CPageEditorData editor;
  CCartItem page(&editor);
  CImageObj* photo = static_cast<CImageObj*>(page.AddObject(Photo({0, 0, 10, 10}, original)));
  photo->m_nEffect = 2;
  photo->m_strFilePath = QStringLiteral("C:\\a.jpg");
  CCartItem copy(&editor);  // the page is not shown: no bitmaps
  ac::test::FileWorkCopies copies;
  ASSERT_EQ(copy.CopyFrom(&page, &copies), 1);
  // One photo with a file means exactly one request to the file services.
  EXPECT_EQ(copies.calls, 1);
  ASSERT_EQ(copy.m_ImageObjList.size(), 1u);
  const CImageObj& c = *copy.m_ImageObjList[0];
  // The copy must have a different file in the same folder, so that changing or removing one
  // page's picture leaves the other's intact.
  EXPECT_NE(c.m_strPath, original);
  EXPECT_EQ(QFileInfo(c.m_strPath).absolutePath(), QFileInfo(original).absolutePath());
  // Comparing bytes, not pixels, shows that the file itself was duplicated without decoding and
  // saving the JPEG again.
  EXPECT_EQ(ac::test::ReadFile(c.m_strPath), ac::test::ReadFile(original));
  EXPECT_EQ(c.m_nEffect, 2);
  // Only the work file is new. The remembered source path, the effect and the image type stay
  // those of the original photo.
  EXPECT_EQ(c.m_strFilePath, photo->m_strFilePath);
  EXPECT_EQ(c.m_dwImageType, IMAGETYPE_PHOTO);
}
