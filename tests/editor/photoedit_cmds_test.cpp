// The photo, mask, outline, background and layout commands of the editor:
// what each changes, what it records for undo (one group per user step), the
// live slider changes, the crop whose reload fails, and a layout replacement
// that fails part way putting every page back.
#include "editor/Backgrounds.h"
#include "editor/EditorState.h"
#include "editor/Masks.h"
#include "editor/commands/PageCommands.h"
#include "editor/Recording.h"
#include "editor/PhotoEdit.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "services/xml/AlbumData.h"
#include "tests/editor/EditorProbe.h"
#include "tests/support/TestSupport.h"
#include "tests/support/SessionSetUp.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using ac::EditorState;
using ac::test::FixturePath;

// The window and the album document's listener: thumbs holds each page whose
// thumbnail is drawn again (a new one or an edited one), once, in order.
class Host : public ac::NoWindowEditorHost, public ac::IAlbumDocumentListener {
public:
  QSize ClientSize() const override { return {2400, 1400}; }
  // A call with insert false is left out of thumbs, so a plain redraw asked for through the window
  // does not count. Edits come in by OnPageEdited instead.
  void SetThumbImage(CCartItem* page, int, bool insert) override {
    if (insert) Told(page);
  }
  void OnAlbumReplaced() override {}
  void OnPagesChanged() override {}
  void OnPageEdited(CCartItem* page) override { Told(page); }
  void OnFilePathChanged(const QString&) override {}
  // The search keeps a page at the place where it was first told, so a page edited three times
  // still gives one entry. A test comparing thumbs with a list therefore proves which pages were
  // drawn and in what order, not how often.
  void Told(CCartItem* page) {
    if (std::find(thumbs.begin(), thumbs.end(), page) == thumbs.end()) thumbs.push_back(page);
  }
  // Borrowed pointers, used for comparing only. Nothing empties the list between steps, so a test
  // that looks at a second step clears it first.
  std::vector<CCartItem*> thumbs;
};

// GoogleTest builds a new fixture for each test, so every test starts with its own editor, temp
// folder and prompter and adds the pages it needs itself.
class EditCommands : public ::testing::Test {
protected:
  void SetUp() override {
    ac::SetPrompter(&m_prompter);
    // The host is given to the editor twice: as its window, in the member initialiser below, and
    // here as listener of the document. Without this line no edited page would reach thumbs.
    m_editor.Document().AddListener(&m_host);
    m_param.m_dwPageMax = 20;
    // The book sizes and the frame agree on 2000 x 1000, so the rectangles in these tests can be
    // read as page coordinates, with the middle of a spread at x 1000.
    ac::SessionSetUp::BookSizes(m_editor) = {2000, 1000, 2000, 1000};
    m_editor.SetFrame(RECT{0, 0, 2000, 1000});
  }
  // The prompter is a member and dies with the fixture, so the global pointer to it has to be
  // cleared before that.
  void TearDown() override { ac::SetPrompter(nullptr); }

  CCartItem* AddPage(int kind) {
    auto page = m_editor.NewPage();
    page->m_PageType = kind;
    // The plain pointer is taken before the move, which leaves page empty. From PutPage on the
    // editor owns the page, and the pointer is good only while the page stays in the book.
    CCartItem* raw = page.get();
    m_editor.PutPage(m_editor.Pages().size(), std::move(page));
    return raw;
  }
  // Adds an object without a picture; the page owns it and the caller gets a borrowed pointer.
  // Layout and image rectangles start equal, by default 600 x 400.
  CImageObj* AddObj(CCartItem* page, std::uint32_t type, RECT rc = RECT{100, 100, 700, 500}) {
    auto obj = std::make_unique<CImageObj>();
    obj->m_dwImageType = type;
    obj->m_rtLayout = obj->m_rtImage = rc;
    return static_cast<CImageObj*>(page->AddObject(std::move(obj)));
  }
  // A photo holding the RGB fixture (60 x 40 pixels), or a large picture
  // (1200 x 800, 2000 x 1333 on the page).
  CImageObj* AddPhoto(CCartItem* page, RECT rc = RECT{100, 100, 700, 500}, bool large = false) {
    CImageObj* obj = AddObj(page, IMAGETYPE_PHOTO, rc);
    // The counter gives each photo a file of its own. QFile::copy does not overwrite, so a name
    // used twice would leave the earlier file in place, and a test that deletes one photo's file
    // must not touch another's.
    const QString path = m_tmp.File(QStringLiteral("photo%1.jpg").arg(m_photos++));
    if (large) {
      QImage big(1200, 800, QImage::Format_RGB32);
      big.fill(QColor(90, 140, 200));
      EXPECT_TRUE(big.save(path, "JPEG"));
    } else {
      QFile::copy(FixturePath(QStringLiteral("drops/rgb.jpg")), path);
    }
    // An EXPECT, because the ASSERT macros return without a value and cannot stand in a function
    // that returns a pointer.
    EXPECT_EQ(obj->SetBitmap(nullptr, 0, 0, path, 2000, 1000, nullptr, 0, 0, page->m_PageType, 0), 1);
    return obj;
  }
  // A spread made current with one photo on it, selected.
  CImageObj* SelectedPhotoOnSpread() {
    // The page is made current before the photo on it is selected. The commands called without an
    // object, such as RotateImage and Crop, then have this photo to work on.
    CCartItem* page = AddPage(PAGETYPE_SPREAD);
    m_editor.SetEditCartItem(page);
    CImageObj* photo = AddPhoto(page);
    m_editor.SetEditLayout(photo);
    return photo;
  }
  std::vector<ac::CommandId> Kinds() const { return ac::test::ActionKinds(m_editor); }
  int GroupHeads() const { return ac::test::GroupHeads(m_editor); }
  QStringList Shown() const { return ac::test::ShownTexts(m_prompter); }

  // Declared first and so destroyed last: the picture files outlive the editor whose photos point
  // at them.
  ac::test::TempFolder m_tmp;
  ac::ScriptedPrompter m_prompter;
  Host m_host;
  // Has to follow m_host, whose address it takes, and to come before m_param, which is set up from
  // it. Destruction runs the other way, so the host is still there while the editor closes.
  EditorState m_editor{&m_host};
  // the open book's parameters: what a test writes, the editor reads
  ST_DEFAULT_PARAM& m_param = ac::test::SetUpBook(m_editor);
  int m_photos = 0;
};

// ---- photo commands ---------------------------------------------------------------------

TEST_F(EditCommands, ClipArtTurnsByQuarters) {
  CImageObj* clip = SelectedPhotoOnSpread();
  // Only the type is changed; the object still holds its photo. That is enough to make RotateImage
  // turn the angle instead of the pixels.
  clip->m_dwImageType = IMAGETYPE_CLIPART;
  ac::PhotoEditor edit(m_editor);
  // Four quarters come round to 0 instead of adding up to 360.
  for (int i = 0; i < 4; ++i) edit.RotateImage();
  EXPECT_EQ(clip->m_fAngle, 0.0f);
  clip->m_fAngle = 30.0f;
  edit.RotateImage();
  // From 30 degrees the turn goes to 0, not to 120: an angle off the quarters is straightened
  // first.
  EXPECT_EQ(clip->m_fAngle, 0.0f);
  EXPECT_EQ(Kinds(), std::vector<ac::CommandId>(5, ac::CommandId::Rotate));
  EXPECT_EQ(GroupHeads(), 5);
}

TEST_F(EditCommands, PhotoTurnsAndFlips) {
  CImageObj* photo = SelectedPhotoOnSpread();
  ac::PhotoEditor edit(m_editor);
  // Read before the turn, since the turn swaps the picture's sides: the old width must come back
  // as the new height.
  const int width = photo->m_pbmSrc->width();
  edit.RotateImage();
  EXPECT_EQ(photo->m_pbmSrc->height(), width);
  EXPECT_EQ(photo->m_nRotateType, 1);
  edit.FlipImageH();
  edit.FlipImageV();
  EXPECT_EQ(Kinds(), (std::vector<ac::CommandId>{ac::CommandId::Rotate, ac::CommandId::Flip, ac::CommandId::Flip}));
  EXPECT_EQ(m_editor.UndoLists().UndoActions().back()->Kept()->m_nRotateType, 0);
  // A background never turns.
  photo->m_dwImageType = IMAGETYPE_BG_LEFT;
  edit.RotateImage();
  // Still the three actions from before, so the refused turn recorded nothing.
  EXPECT_EQ(m_editor.UndoLists().UndoActions().size(), 3u);
}

TEST_F(EditCommands, ResizeLimitsTable) {
  CCartItem* page = AddPage(PAGETYPE_SPREAD);
  m_editor.SetEditCartItem(page);
  ac::PhotoEditor edit(m_editor);
  struct Case {
    const char* what;
    std::uint32_t type;
    bool picture;
    int w, h;
    int result;
    // The expected size after the call. Each frame starts at 600 x 400, so the rows with result 0
    // expect just that. The limits work on each side alone: 3000 x 900 becomes 2000 x 900, with
    // the height left as asked and the proportions not kept.
    int expectW, expectH;
  };
  const std::vector<Case> cases = {
      {"photo below the minimum", IMAGETYPE_PHOTO, true, 200, 200, 1, 300, 300},
      {"photo larger than its picture", IMAGETYPE_PHOTO, true, 3000, 900, 1, 2000, 900},
      {"empty frame", IMAGETYPE_PHOTO, false, 450, 320, 1, 450, 320},
      {"clip art below the minimum", IMAGETYPE_CLIPART, false, 50, 50, 1, 100, 100},
      {"QR code", IMAGETYPE_QRCODE, false, 400, 400, 0, 600, 400},
      {"zero width", IMAGETYPE_PHOTO, false, 0, 400, 0, 600, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CImageObj* obj = nullptr;
    if (c.picture) {
      // The large picture leaves room between the lower limit of 300 and its own width of 2000, so
      // that each limit can be seen separately.
      obj = AddPhoto(page, RECT{100, 100, 700, 500}, true);
    } else if (c.type == IMAGETYPE_QRCODE) {
      // AddObj makes plain CImageObj records only, so the QR object is built here by hand with the
      // same 600 x 400 start.
      auto qr = std::make_unique<CQRCodeObj>();
      qr->m_dwImageType = IMAGETYPE_QRCODE;
      qr->m_rtLayout = qr->m_rtImage = RECT{100, 100, 700, 500};
      obj = static_cast<CImageObj*>(page->AddObject(std::move(qr)));
    } else {
      obj = AddObj(page, c.type);
    }
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(edit.ResizeImage(c.w, c.h, obj), c.result);
    EXPECT_EQ(obj->m_rtLayout.Width(), c.expectW);
    EXPECT_EQ(obj->m_rtLayout.Height(), c.expectH);
  }
}

TEST_F(EditCommands, SliderDragRecordsOneCorrection) {
  CImageObj* photo = SelectedPhotoOnSpread();
  photo->m_nBrightness = 100;
  ac::PhotoEditor edit(m_editor);
  // The last argument tells whether the slider was let go. With false the value is applied at once
  // and the undo action stays open for the next step.
  EXPECT_EQ(edit.SetCorrect(110, ac::kCorrectBrightness, false), 1);
  EXPECT_EQ(edit.SetCorrect(120, ac::kCorrectBrightness, false), 1);
  ASSERT_EQ(Kinds(), std::vector<ac::CommandId>{ac::CommandId::Correct}) << "the live steps merge into one";
  EXPECT_TRUE(m_editor.UndoLists().UndoActions().front()->IsOpen()) << "the drag goes on";
  edit.SetCorrect(130, ac::kCorrectBrightness, true);
  EXPECT_FALSE(m_editor.UndoLists().UndoActions().front()->IsOpen()) << "letting go ends the drag";
  ASSERT_EQ(Kinds(), std::vector<ac::CommandId>{ac::CommandId::Correct});
  // The values ran 100, 110, 120, 130, and the one action keeps 100, so a single undo goes back
  // over the whole drag.
  EXPECT_EQ(m_editor.UndoLists().UndoActions().back()->Kept()->m_nBrightness, 100) << "the state before the drag";
  EXPECT_EQ(photo->m_nBrightness, 130);
  // The straighten slider shows its grid only while it moves.
  edit.SetCorrect(5, ac::kCorrectStraighten, false);
  EXPECT_EQ(photo->m_bGrid, 1);
  // The release brings the same value 5 again. It must still be handled, or the grid would stay on
  // the photo.
  edit.SetCorrect(5, ac::kCorrectStraighten, true);
  EXPECT_EQ(photo->m_bGrid, 0);
  // Clip art takes no correction.
  photo->m_dwImageType = IMAGETYPE_CLIPART;
  EXPECT_EQ(edit.SetCorrect(90, ac::kCorrectContrast, true), 0);
}

TEST_F(EditCommands, CropAppliesCancelsAndSurvivesAFailedReload) {
  CImageObj* photo = SelectedPhotoOnSpread();
  ac::PhotoEditor edit(m_editor);
  std::vector<bool> dims;
  edit.dimThumbnails = [&](bool on) { dims.push_back(on); };
  // Empty means the dialog was cancelled. The lambda below captures it by reference, so assigning
  // it later changes what the next Crop gets.
  std::optional<RECT> answer;
  ac::CropRequest seen;
  edit.runCropDialog = [&](const ac::CropRequest& r) {
    seen = r;
    return answer;
  };
  // Cancelled: nothing changes, the thumbnails are dimmed and restored.
  edit.Crop();
  EXPECT_TRUE(m_editor.UndoLists().UndoActions().empty());
  EXPECT_EQ(dims, (std::vector<bool>{true, false}));
  EXPECT_EQ(seen.frameWidth, photo->m_rtLayout.Width());
  // Applied.
  answer = RECT{10, 5, 30, 20};
  edit.Crop();
  EXPECT_EQ(Kinds(), std::vector<ac::CommandId>{ac::CommandId::Crop});
  EXPECT_EQ(photo->m_rtCrop, (RECT{10, 5, 30, 20}));
  EXPECT_EQ(photo->m_nImageWidth, 30u);
  // The picture file gone: the old crop stays and nothing is recorded; the
  // photo stays, shown as missing, told once in words.
  QFile::remove(photo->m_strPath);
  answer = RECT{0, 0, 20, 20};
  // Drops earlier texts, so that the check on Shown counts only what the failed reload says.
  m_prompter.Clear();
  edit.Crop();
  EXPECT_EQ(photo->m_rtCrop, (RECT{10, 5, 30, 20}));
  EXPECT_EQ(m_editor.UndoLists().UndoActions().size(), 1u);
  EXPECT_FALSE(photo->m_strPath.isEmpty());
  EXPECT_TRUE(ac::ShownAsMissing(photo->State()));
  EXPECT_EQ(Shown(), QStringList{LoadFormatString(64130, PhotoNameOf(*photo))});
  // Three crops with two calls each: the thumbnails are restored after the failed reload as well
  // as after a cancel.
  EXPECT_EQ(dims.size(), 6u);
}

// ---- masks and outlines -------------------------------------------------------------------

TEST_F(EditCommands, MaskTable) {
  CCartItem* page = AddPage(PAGETYPE_SPREAD);
  m_editor.SetEditCartItem(page);
  ac::MaskEditor masks(m_editor);
  struct Case {
    const char* what;
    std::uint32_t type;
    int hadMask;
    int mask;
    int actions;
    // The mask index expected afterwards. Both 0 and 999 take a mask off, but they differ on a
    // photo without one: 0 does nothing, while 999 still records an action and resets the outline.
    std::uint32_t maskAfter;
  };
  const std::vector<Case> cases = {
      {"a new mask", IMAGETYPE_PHOTO, 0, 3, 1, 3},
      {"the same mask", IMAGETYPE_PHOTO, 3, 3, 0, 3},
      {"0 on a photo without a mask", IMAGETYPE_PHOTO, 0, 0, 0, 0},
      {"999 on a photo without a mask", IMAGETYPE_PHOTO, 0, 999, 1, 0},
      {"0 removes", IMAGETYPE_PHOTO, 3, 0, 1, 0},
      {"999 removes", IMAGETYPE_PHOTO, 3, 999, 1, 0},
      {"clip art", IMAGETYPE_CLIPART, 0, 3, 0, 0},
      {"left background", IMAGETYPE_BG_LEFT, 0, 3, 0, 0},
      {"right background", IMAGETYPE_BG_RIGHT, 0, 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row counts its own actions, so those of the row before have to go.
    m_editor.RemoveAllActions();
    CImageObj* obj = AddObj(page, c.type);
    if (c.hadMask) obj->SetMask(std::uint32_t(c.hadMask), QStringLiteral("PNG"), RECT{0, 0, 10, 10});
    // Values away from the defaults, so that the reset checked below can be seen.
    obj->m_nLineStyle = 2;
    obj->m_fLineDepth = 50.0f;
    m_editor.SetEditLayout(obj);
    // The result is 1 in every row, also where nothing is done. Only the count of actions tells
    // the cases apart.
    EXPECT_EQ(masks.SetMask(c.mask, QStringLiteral("PNG"), RECT{1, 2, 3, 4}), 1);
    EXPECT_EQ(int(m_editor.UndoLists().UndoActions().size()), c.actions);
    EXPECT_EQ(obj->m_dwMaskIndex, c.maskAfter);
    if (c.actions) {
      EXPECT_EQ(m_editor.UndoLists().UndoActions().back()->Id(), ac::CommandId::Frame);
      // The outline goes back to its defaults.
      EXPECT_EQ(obj->m_nLineStyle, 0);
      EXPECT_EQ(obj->m_fLineDepth, 10.0f);
      EXPECT_EQ(obj->m_fLinePadding, 20.0f);
      // A COLORREF holds blue, green, red from the high byte down, so this is red F4, green 86,
      // blue 81.
      EXPECT_EQ(obj->m_crLineColor, COLORREF(0x8186F4));
    }
  }
}

TEST_F(EditCommands, MaskOnEveryPageIsOneGroup) {
  CCartItem* a = AddPage(PAGETYPE_SPREAD);
  CCartItem* b = AddPage(PAGETYPE_SPREAD);
  CCartItem* c = AddPage(PAGETYPE_SPREAD);
  AddObj(a, IMAGETYPE_PHOTO);
  AddObj(a, IMAGETYPE_PHOTO);
  AddObj(b, IMAGETYPE_CLIPART);
  // This photo already has the mask to be set. Of the four objects only the two on page a can
  // change: b holds clip art, and c would get what it has.
  AddObj(c, IMAGETYPE_PHOTO)->SetMask(5, QStringLiteral("PNG"), RECT{});
  m_editor.SetEditCartItem(a);
  ac::MaskEditor masks(m_editor);
  masks.SetMaskAll(true, 5, QStringLiteral("PNG"), RECT{});
  EXPECT_EQ(Kinds(), std::vector<ac::CommandId>(2, ac::CommandId::Frame));
  EXPECT_EQ(GroupHeads(), 1);
  EXPECT_EQ(m_host.thumbs, std::vector<CCartItem*>{a}) << "only the page that changed";
  // Everything already has it: nothing recorded, no thumbnail, yet modified.
  m_editor.RemoveAllActions();
  m_host.thumbs.clear();
  // Set to 0 so that the 1 expected below can come only from the second call.
  m_editor.ApplyModifyFlag(0);
  masks.SetMaskAll(true, 5, QStringLiteral("PNG"), RECT{});
  EXPECT_TRUE(m_editor.UndoLists().UndoActions().empty());
  EXPECT_TRUE(m_host.thumbs.empty());
  EXPECT_EQ(m_editor.ModifyFlag(), 1);
}

TEST_F(EditCommands, OutlineTable) {
  CCartItem* page = AddPage(PAGETYPE_SPREAD);
  m_editor.SetEditCartItem(page);
  ac::MaskEditor masks(m_editor);
  struct Case {
    const char* what;
    std::uint32_t type;
    int style;
    // NaN has a row of its own because it compares false with any bound, so holding a value
    // between two limits does not catch it. It ends as the default 10, while -4 is raised to 0.
    float depth;
    bool keepsMask;
    int actions;
    float depthAfter;  // untouched objects keep their default 10
  };
  const std::vector<Case> cases = {
      {"no line keeps the mask", IMAGETYPE_PHOTO, 0, 12.0f, true, 1, 12.0f},
      {"a solid line removes it", IMAGETYPE_PHOTO, 1, 12.0f, false, 1, 12.0f},
      {"a double line removes it", IMAGETYPE_PHOTO, 2, 12.0f, false, 1, 12.0f},
      {"a width far too large is held", IMAGETYPE_PHOTO, 1, 1.0e9f, false, 1, ac::kMaxOutlineValue},
      {"a negative width", IMAGETYPE_PHOTO, 1, -4.0f, false, 1, 0.0f},
      {"not a number", IMAGETYPE_PHOTO, 1, std::numeric_limits<float>::quiet_NaN(), false, 1, 10.0f},
      {"QR code", IMAGETYPE_QRCODE, 1, 12.0f, true, 0, 10.0f},
      {"clip art", IMAGETYPE_CLIPART, 1, 12.0f, true, 0, 10.0f},
  };
  std::vector<std::unique_ptr<CImageObj>> loose;  // QR records off any page
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_editor.RemoveAllActions();
    CImageObj* obj = nullptr;
    if (c.type == IMAGETYPE_QRCODE) {
      // The vector may move its pointers as it grows, but the records themselves stay where they
      // are, so obj remains good.
      loose.push_back(std::make_unique<CImageObj>());
      obj = loose.back().get();
      obj->m_dwImageType = IMAGETYPE_QRCODE;
    } else {
      obj = AddObj(page, c.type);
    }
    ASSERT_NE(obj, nullptr);
    // Every object gets a mask first, the refused types too, so that keepsMask has something to
    // test.
    obj->SetMask(4, QStringLiteral("PNG"), RECT{});
    ac::OutlineValues v;
    v.lineStyle = c.style;
    v.lineDepth = c.depth;
    EXPECT_EQ(masks.SetOutline(obj, true, page, true, v), 1);
    EXPECT_EQ(obj->m_dwMaskIndex != 0, c.keepsMask);
    EXPECT_EQ(int(m_editor.UndoLists().UndoActions().size()), c.actions);
    EXPECT_EQ(obj->m_fLineDepth, c.depthAfter);
  }
}

TEST_F(EditCommands, OutlineDragRecordsOnceFromTheStateBeforeIt) {
  CCartItem* page = AddPage(PAGETYPE_SPREAD);
  CCartItem* empty = AddPage(PAGETYPE_SPREAD);
  m_editor.SetEditCartItem(page);
  CImageObj* obj = AddObj(page, IMAGETYPE_PHOTO);
  obj->InitOutline();
  ac::MaskEditor masks(m_editor);
  ac::OutlineValues v;
  v.lineStyle = 1;
  for (float d : {20.0f, 40.0f}) {
    v.lineDepth = d;
    // With false as second argument the outline changes at once but no action is made, unlike
    // SetCorrect, which opens one at its first live step.
    masks.SetOutline(obj, false, page, true, v);
  }
  EXPECT_TRUE(m_editor.UndoLists().UndoActions().empty());
  v.lineDepth = 60.0f;
  masks.SetOutline(obj, true, page, true, v);
  ASSERT_EQ(m_editor.UndoLists().UndoActions().size(), 1u);
  // The kept width is 10, not the 40 that the photo had just before the release: the state from
  // before the first live step is what undo returns to.
  EXPECT_EQ(m_editor.UndoLists().UndoActions().back()->Kept()->m_fLineDepth, 10.0f);
  // Over every page: each page gets a new thumbnail, photos or not.
  m_host.thumbs.clear();
  masks.SetOutlineAll(true, true, v);
  EXPECT_EQ(m_host.thumbs, (std::vector<CCartItem*>{page, empty}));
}

// ---- backgrounds and layouts ----------------------------------------------------------------

TEST_F(EditCommands, BackgroundColourOnEveryHalfIsOneGroup) {
  for (int kind : {PAGETYPE_FRONT_COVER, PAGETYPE_INSIDE_FRONT, PAGETYPE_SPREAD, PAGETYPE_INSIDE_BACK}) AddPage(kind);
  // The spread is current for both parts of the test: the first call covers the whole book
  // regardless of it, the second one only this page.
  m_editor.SetEditCartItem(m_editor.Pages()[2].get());
  ac::BackgroundEditor bg(m_editor);
  EXPECT_EQ(bg.SetBackGroundColor(true, 0x00FF00, true), 1);
  // Cover 2, inside front cover its right half, spread 2, inside back cover its left half.
  EXPECT_EQ(Kinds(), std::vector<ac::CommandId>(6, ac::CommandId::Background));
  EXPECT_EQ(GroupHeads(), 1);
  EXPECT_NE(m_editor.Pages()[1]->m_LeftBg.m_crColor, COLORREF(0x00FF00));
  EXPECT_EQ(m_editor.Pages()[1]->m_RightBg.m_crColor, COLORREF(0x00FF00));
  EXPECT_NE(m_editor.Pages()[3]->m_RightBg.m_crColor, COLORREF(0x00FF00));
  // Four pages, though six halves were coloured: a page with both halves changed is listed once.
  EXPECT_EQ(m_host.thumbs.size(), 4u);
  // One half of the current page: one action, and the current page's thumbnail follows it.
  m_editor.RemoveAllActions();
  m_host.thumbs.clear();
  // The first false limits the call to the current page and the last one picks its right half, as
  // the check on m_RightBg shows.
  bg.SetBackGroundColor(false, 0x0000FF, false);
  EXPECT_EQ(Kinds(), std::vector<ac::CommandId>{ac::CommandId::Background});
  EXPECT_EQ(m_editor.UndoLists().UndoActions().back()->Object(), &m_editor.EditCartItem()->m_RightBg);
  EXPECT_EQ(m_editor.UndoLists().UndoActions().back()->Kept()->m_crColor, COLORREF(0x00FF00));
  EXPECT_EQ(m_host.thumbs, std::vector<CCartItem*>{m_editor.EditCartItem()});
}

TEST_F(EditCommands, BackgroundPictureAndItsDrawType) {
  CCartItem* page = AddPage(PAGETYPE_SPREAD);
  m_editor.SetEditCartItem(page);
  ac::BackgroundEditor bg(m_editor);
  EXPECT_EQ(bg.SetBackGroundImage(page, true, m_tmp.File(QStringLiteral("none.jpg")), 4), 0);
  EXPECT_EQ(bg.SetBackGroundImage(page, true, QString(), 4), 0);
  EXPECT_TRUE(m_editor.UndoLists().UndoActions().empty());
  const QString picture = m_tmp.File(QStringLiteral("bg.jpg"));
  QFile::copy(FixturePath(QStringLiteral("drops/rgb.jpg")), picture);
  struct Case {
    int warp;
    bool left;
  };
  // The halves get different draw types, 4 on the left and 1 on the right, so a mix-up of the two
  // would show.
  for (const Case& c : {Case{4, true}, Case{1, false}}) {
    EXPECT_EQ(bg.SetBackGroundImage(page, c.left, picture, c.warp), 1);
    const CImageObj& half = c.left ? page->m_LeftBg : page->m_RightBg;
    EXPECT_EQ(half.m_dwDrawType, c.warp);
    EXPECT_EQ(half.m_dwImageType, c.left ? IMAGETYPE_BG_LEFT : IMAGETYPE_BG_RIGHT);
  }
  EXPECT_EQ(Kinds(), std::vector<ac::CommandId>(2, ac::CommandId::Background));
}

// A layout of two frames.
std::unique_ptr<ST_XML_PAGEDATA> TwoFrames() {
  auto layout = std::make_unique<ST_XML_PAGEDATA>();
  // One frame in each half of the spread, clear of the middle at x 1000.
  for (RECT r : {RECT{200, 200, 800, 800}, RECT{1200, 200, 1800, 800}}) {
    auto frame = std::make_unique<ST_XML_IMAGEDATA>();
    frame->LayoutRect = r;
    layout->ImageList.push_back(std::move(frame));
  }
  return layout;
}

TEST_F(EditCommands, LayoutReplacementIsOneGroup) {
  CCartItem* page = AddPage(PAGETYPE_SPREAD);
  m_editor.SetEditCartItem(page);
  // Photos 250 wide at x 100, 400 and 700, the last ending at 950, so all three lie in the left
  // half without touching.
  for (int i = 0; i < 3; ++i) AddPhoto(page, RECT{100 + 300 * i, 100, 350 + 300 * i, 300});
  AddObj(page, IMAGETYPE_PHOTO);
  AddObj(page, IMAGETYPE_PHOTO);
  m_editor.SetEditLayout(page->m_ImageObjList[0].get());
  ac::BackgroundEditor bg(m_editor);
  const auto layout = TwoFrames();
  EXPECT_EQ(bg.ReplaceLayout(false, layout.get()), 1);
  // Five objects less the two empty frames. The layout has only two frames, yet the third photo is
  // not thrown away.
  EXPECT_EQ(page->m_ImageObjList.size(), 3u);
  EXPECT_EQ(Kinds(), std::vector<ac::CommandId>{ac::CommandId::ReplaceLayout});
  const auto* command = dynamic_cast<const ac::LayoutCommand*>(m_editor.UndoLists().UndoActions().front().get());
  ASSERT_TRUE(command);
  EXPECT_EQ(command->Changes(), 5) << "two empty frames taken off, three photos moved into the frames";
  EXPECT_EQ(GroupHeads(), 1);
  // The photo selected above is let go, although it is still on the page.
  EXPECT_EQ(m_editor.EditLayout(), nullptr);
}

TEST_F(EditCommands, LayoutRefusedOnInsideCovers) {
  m_editor.SetEditCartItem(AddPage(PAGETYPE_INSIDE_FRONT));
  ac::BackgroundEditor bg(m_editor);
  const auto layout = TwoFrames();
  EXPECT_EQ(bg.ReplaceLayout(false, layout.get()), 0);
  // Text 465 is put into text 457, and this one message is all the user sees.
  EXPECT_EQ(Shown(), QStringList{LoadFormatString(457, LoadFormatString(465))});
  EXPECT_TRUE(m_editor.UndoLists().UndoActions().empty());
}

TEST_F(EditCommands, FailedLayoutReplacementPutsTheBookBack) {
  CCartItem* first = AddPage(PAGETYPE_SPREAD);
  for (int i = 0; i < 3; ++i) AddPhoto(first, RECT{100 + 300 * i, 100, 350 + 300 * i, 300});
  AddObj(first, IMAGETYPE_PHOTO, RECT{1500, 600, 1700, 900});
  // The second entry of the list is broken: the replacement stops there.
  m_editor.PutPage(m_editor.Pages().size(), nullptr);
  CCartItem* last = AddPage(PAGETYPE_SPREAD);
  AddObj(last, IMAGETYPE_PHOTO);
  m_editor.SetEditCartItem(first);
  // Addresses, not copies: the rollback must put back the very same objects, not new ones that
  // look alike.
  std::vector<const CImageObj*> objects;
  std::vector<RECT> frames, pictures;
  for (const auto& o : first->m_ImageObjList) {
    objects.push_back(o.get());
    frames.push_back(o->m_rtLayout);
    pictures.push_back(o->m_rtImage);
  }
  m_editor.ApplyModifyFlag(0);
  ac::BackgroundEditor bg(m_editor);
  const auto layout = TwoFrames();
  // With true the replacement runs over the whole book, so the first page is already rearranged
  // when the broken entry is met.
  EXPECT_EQ(bg.ReplaceLayout(true, layout.get()), 0);
  // An ASSERT, because the loop below indexes the page's list by the remembered count.
  ASSERT_EQ(first->m_ImageObjList.size(), objects.size());
  for (std::size_t i = 0; i < objects.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(first->m_ImageObjList[i].get(), objects[i]) << "the same objects in their order";
    EXPECT_EQ(first->m_ImageObjList[i]->m_rtLayout, frames[i]);
    EXPECT_EQ(first->m_ImageObjList[i]->m_rtImage, pictures[i]);
    EXPECT_EQ(first->m_ImageObjList[i]->m_bReload, 0);
  }
  EXPECT_EQ(last->m_ImageObjList.size(), 1u);
  EXPECT_TRUE(m_editor.UndoLists().UndoActions().empty()) << "nothing half done to undo";
  // The flag was set to 0 before the call, so the failed attempt does not leave the book marked as
  // changed.
  EXPECT_EQ(m_editor.ModifyFlag(), 0);
  EXPECT_EQ(Shown(), QStringList{LoadFormatString(9250)});
  // Index 1 is the null entry. It is taken out before the fixture ends, so the editor closes with
  // real pages only.
  m_editor.TakePageAt(1);
}

}  // namespace
