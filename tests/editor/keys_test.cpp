// The editor's keyboard without widgets: arrow steps by zoom and modifiers,
// the accelerator table and run flag 8, keyboard resizing limits, the main
// window on small screens, Delete by kind, and one move action for a held
// arrow key, and the temporary picture file that goes with a photo taken out.
#include "editor/EditCommandIds.h"
#include "editor/EditKeys.h"
#include "editor/EditorState.h"
#include "platform/Prompter.h"
#include "services/catalog/BookGeometry.h"
#include "tests/support/TestSupport.h"
#include "tests/support/SessionSetUp.h"

#include <QFileInfo>
#include <Qt>

#include <gtest/gtest.h>

namespace {

using namespace ac;

// The base step is 5 page pixels, 10 with Shift and 1 with Ctrl, divided by the zoom and rounded,
// so that a press covers about the same distance on screen. At zoom 0.3 that is 5 / 0.3 = 16.7, so
// 17, and with Ctrl 1 / 0.3 = 3.3, so 3. Ctrl wins when both modifiers are down, and a zoom of
// zero or less counts as 1.
TEST(Keys, ArrowStepsByZoomAndModifiers) {
  struct Case {
    float zoom;
    bool ctrl, shift;
    int step;
  } cases[] = {
      {1.0f, false, false, 5}, {1.0f, true, false, 1},  {1.0f, false, true, 10}, {1.0f, true, true, 1},
      {0.5f, false, false, 10}, {0.5f, false, true, 20}, {0.3f, false, false, 17}, {0.3f, true, false, 3},
      {0.0f, false, false, 5},  {-1.0f, false, true, 10},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ArrowStep(c.zoom, c.ctrl, c.shift), c.step) << c.zoom << " " << c.ctrl << c.shift;
  // Resizing has the same step as a Ctrl arrow: one screen pixel turned into page pixels, with the
  // same fallback for a zoom of zero.
  EXPECT_EQ(ResizeStep(0.3f), 3);
  EXPECT_EQ(ResizeStep(1.0f), 1);
  EXPECT_EQ(ResizeStep(0.0f), 1);
}

// The modifiers must match exactly: Ctrl+Z is undo, but plain Z and Ctrl+Shift+Z give 0, which
// means no command. Plain Delete gives 0 as well, because KeyEditor handles it, while Shift+Delete
// is a cut.
TEST(Keys, AcceleratorTable) {
  struct Case {
    int key;
    // The keypad's plus arrives as Key_Plus with this flag set, while the main row's key arrives
    // as Key_Equal without it; both lead to the same commands.
    bool ctrl, shift, keypad;
    int command;
  } cases[] = {
      {Qt::Key_C, true, false, false, kCmdCopy},        {Qt::Key_Insert, true, false, false, kCmdCopy},
      {Qt::Key_V, true, false, false, kCmdPaste},       {Qt::Key_Insert, false, true, false, kCmdPaste},
      {Qt::Key_Delete, false, true, false, kCmdCut},    {Qt::Key_C, true, true, false, kCmdPageCopy},
      {Qt::Key_V, true, true, false, kCmdPagePaste},    {Qt::Key_Z, true, false, false, kCmdUndo},
      {Qt::Key_Y, true, false, false, kCmdRedo},        {Qt::Key_Plus, true, true, true, kCmdPageAdd},
      {Qt::Key_Equal, true, true, false, kCmdPageAdd},  {Qt::Key_Minus, true, true, true, kCmdPageDelete},
      {Qt::Key_Minus, true, true, false, kCmdPageDelete}, {Qt::Key_Plus, true, false, true, kCmdZoomIn},
      {Qt::Key_Equal, true, false, false, kCmdZoomIn},  {Qt::Key_Minus, true, false, false, kCmdZoomOut},
      {Qt::Key_S, true, false, false, kCmdSave},        {Qt::Key_M, true, false, false, kCmdOrder},
      {Qt::Key_F6, false, false, false, kCmdNextPane},  {Qt::Key_F6, false, true, false, kCmdPrevPane},
      {Qt::Key_Z, false, false, false, 0},              {Qt::Key_Z, true, true, false, 0},
      {Qt::Key_Delete, false, false, false, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AcceleratorCommand(c.key, c.ctrl, c.shift, c.keypad), c.command)
        << std::hex << c.key << " ctrl " << c.ctrl << " shift " << c.shift;
  // Either argument is enough to switch the table off: the run flag in the first, or true in the
  // second.
  EXPECT_TRUE(AcceleratorsEnabled(0, false));
  EXPECT_FALSE(AcceleratorsEnabled(kRunTypePcid, false)) << "run flag 8 turns every accelerator off";
  EXPECT_FALSE(AcceleratorsEnabled(0, true));
}

// An unturned frame keeps its top-left corner and moves the right or bottom edge, so Up takes the
// bottom from 900 to 897. An empty result means that the press is refused as a whole; the frame is
// not clipped to the limit.
TEST(Keys, ResizeLimits) {
  // The frame's centre must stay in this area, not its edges. The frame from 3000 to 5000 already
  // reaches past 4000, with its centre exactly on the limit; 3 more pixels would put the centre at
  // 4001.5, so the press is refused.
  const RECT area{0, 0, 4000, 2000};
  const RECT frame{1000, 500, 1400, 900};
  struct Case {
    const char* name;
    RECT frame;
    EditKey key;
    // The lower limit belongs to the caller: a width of 300 less 3 is 297, refused with a minimum
    // of 300 but accepted with 100.
    int step, min;
    // The upper limit works the same way: 400 + 3 = 403 is over a maximum of 400.
    QSize max;
    std::optional<RECT> result;
  } cases[] = {
      {"grows right", frame, EditKey::Right, 3, 300, {2000, 2000}, RECT{1000, 500, 1403, 900}},
      {"shrinks up", frame, EditKey::Up, 3, 300, {2000, 2000}, RECT{1000, 500, 1400, 897}},
      {"at the smallest photo", RECT{1000, 500, 1300, 900}, EditKey::Left, 3, 300, {2000, 2000}, std::nullopt},
      {"clip art goes below 300", RECT{1000, 500, 1300, 900}, EditKey::Left, 3, 100, {2000, 2000},
       RECT{1000, 500, 1297, 900}},
      {"at the largest size", frame, EditKey::Right, 3, 300, {400, 400}, std::nullopt},
      {"centre would leave the area", RECT{3000, 500, 5000, 900}, EditKey::Right, 3, 300, {9000, 9000},
       std::nullopt},
      {"other key", frame, EditKey::Delete, 3, 300, {2000, 2000}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = KeyResizeFrame(c.frame, 0.0f, c.key, c.step, c.max, c.min, area);
    // This has to stop the test on a mismatch, since the comparison below would otherwise read an
    // empty optional.
    ASSERT_EQ(got.has_value(), c.result.has_value()) << c.name;
    if (got) {
      EXPECT_EQ(*got, *c.result) << c.name;
    }
  }
  // A turned frame grows too, by the corner's movement on screen.
  const auto turned = KeyResizeFrame(frame, 90.0f, EditKey::Right, 10, {2000, 2000}, 300, area);
  ASSERT_TRUE(turned.has_value());
  EXPECT_NE(*turned, frame);
}

// Each accepted arrow moves the window by 20 pixels, and an empty result leaves it where it is.
// Two thirds of the width of 1366 is about 910, so from -900 another step to -920 would go too
// far.
TEST(Keys, MainWindowOnSmallScreens) {
  const QSize window(1366, 740);
  struct Case {
    const char* name;
    QPoint pos;
    int screenHeight;
    EditKey key;
    std::optional<QPoint> result;
  } cases[] = {
      {"left on 1366 x 768", {0, 0}, 768, EditKey::Left, QPoint(-20, 0)},
      {"down", {0, 0}, 768, EditKey::Down, QPoint(0, 20)},
      {"large screen", {0, 0}, 1080, EditKey::Left, std::nullopt},
      {"two thirds reached", {-900, 0}, 768, EditKey::Left, std::nullopt},
      {"not an arrow", {0, 0}, 768, EditKey::Enter, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(MoveMainWindowByKey(c.pos, window, c.screenHeight, c.key), c.result) << c.name;
}

// The image type decides first: a QR code or clip art is deleted whole, even when clip art has a
// path. For a photo the path decides: with a picture only the picture is taken out, without one
// the frame goes.
TEST(Keys, DeleteKindByObject) {
  CImageObj obj;
  obj.m_nObjKind = OBJKIND_IMAGE;
  struct Case {
    std::uint32_t type;
    const char* path;
    ac::CommandId kind;
  } cases[] = {{IMAGETYPE_QRCODE, "", ac::CommandId::DeleteQrCode},
               {IMAGETYPE_CLIPART, "c.emf", ac::CommandId::DeleteClipArt},
               {IMAGETYPE_PHOTO, "", ac::CommandId::DeleteImage},
               {IMAGETYPE_PHOTO, "p.jpg", ac::CommandId::ClearPhoto}};
  for (const Case& c : cases) {
    obj.m_dwImageType = c.type;
    obj.m_strPath = c.path;
    EXPECT_EQ(DeleteActionKind(obj), c.kind) << c.type << " " << c.path;
  }
}

class KeyEditing : public ::testing::Test {
protected:
  void SetUp() override {
    SetPrompter(&m_prompter);
    m_editor.SetGuide(&m_guide);  // no bleed margins
    m_page = m_editor.AppendPage(m_editor.NewPage());
    m_editor.SetEditCartItem(m_page);
    m_editor.SetFrame(RECT{0, 0, 4000, 2000});
  }
  // The prompter is registered globally, so it is unregistered before the fixture's member is
  // destroyed.
  void TearDown() override { SetPrompter(nullptr); }

  // The page owns the object; the returned pointer is only for looking at it while the page keeps
  // it.
  CTextObj* AddText(RECT rc) {
    auto t = std::make_unique<CTextObj>();
    t->m_nObjKind = OBJKIND_TEXT;
    t->m_rtText = rc;
    return static_cast<CTextObj*>(m_page->AddObject(std::move(t)));
  }
  CImageObj* AddPicture(std::uint32_t type, const QString& path = {}) {
    auto p = std::make_unique<CImageObj>();
    p->m_nObjKind = OBJKIND_IMAGE;
    p->m_dwImageType = type;
    // Frame and picture start as the same 600 x 400 rectangle, so a test can see whether both
    // follow an edit.
    p->m_rtLayout = p->m_rtImage = RECT{1000, 500, 1600, 900};
    p->m_strPath = path;
    return static_cast<CImageObj*>(m_page->AddObject(std::move(p)));
  }

  // The order of these members matters: the editor is given the guide's address, so the guide must
  // outlive it, and m_param and m_keys are initialised from m_editor, so they must come after it.
  ScriptedPrompter m_prompter;
  CGuideTables m_guide;
  EditorState m_editor;
  // the open book's parameters: what a test writes, the editor reads
  ST_DEFAULT_PARAM& m_param = ac::test::SetUpBook(m_editor);
  CCartItem* m_page = nullptr;
  KeyEditor m_keys{m_editor};
};

TEST_F(KeyEditing, HeldArrowRecordsOneMove) {
  CTextObj* text = AddText(RECT{1000, 500, 1400, 700});
  m_editor.SetEditText(text);
  m_editor.SetZoom(0.5f);
  // No KeyUp comes between the presses, which is what makes them one hold: 5 x 10 moves the left
  // edge from 1000 to 1050.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(m_keys.KeyDown(EditKey::Right, false, false), KeyOutcome::Consumed);
  EXPECT_EQ(text->m_rtText.left, 1050) << "5 presses of 10 page pixels at half zoom";
  EXPECT_TRUE(m_editor.ModifyFlag());
  EXPECT_EQ(m_editor.UndoLists().UndoActions().size(), 1u) << "the steps of the hold merge into one";
  m_keys.KeyUp();
  ASSERT_EQ(m_editor.UndoLists().UndoActions().size(), 1u);
  EXPECT_EQ(m_editor.UndoLists().UndoActions().front()->Id(), ac::CommandId::Move);
  m_editor.Undo();
  EXPECT_EQ(text->m_rtText.left, 1000);
  // A release without a move records nothing.
  m_keys.KeyUp();
  // Undo has already taken the move off this list, so a stray action from the second release would
  // show as a size of 1.
  EXPECT_EQ(m_editor.UndoLists().UndoActions().size(), 0u);
}

TEST_F(KeyEditing, TextStaysInsideTheBand) {
  RECT bleed{};
  GetBleedRect(m_guide, 0, PAGETYPE_SPREAD, 0, 1.0f, &bleed);
  // The text starts 50 pixels inside the left margin, so that one Shift step would carry it into
  // the band.
  CTextObj* text = AddText(RECT{bleed.left + 50, 500, bleed.left + 450, 700});
  m_editor.SetEditText(text);
  m_keys.KeyDown(EditKey::Left, false, true);
  EXPECT_EQ(text->m_rtText.left, bleed.left + kKeyMoveBand);
  // The text is stopped as a whole: its width of 400 is kept, not squeezed against the band.
  EXPECT_EQ(text->m_rtText.right, bleed.left + kKeyMoveBand + 400);
  m_keys.KeyUp();
  // On the back end paper only the left half is reachable.
  m_page->m_PageType = PAGETYPE_INSIDE_BACK;
  GetBleedRect(m_guide, 0, PAGETYPE_INSIDE_BACK, 0, 1.0f, &bleed);
  // The right edge starts on 2000, the middle of the 4000 wide frame and so already past the
  // limit. Pressing Right must bring it back to the limit, not leave it there.
  text->m_rtText = RECT{1600, 500, 2000, 700};
  m_keys.KeyDown(EditKey::Right, false, true);
  EXPECT_EQ(text->m_rtText.right, 2000 - bleed.right - kKeyMoveBand);
}

// Two presses of Delete make two undo steps, undone in reverse: the first Undo brings the empty
// frame back, the second its picture.
TEST_F(KeyEditing, DeleteByKindWithUndo) {
  CImageObj* photo = AddPicture(IMAGETYPE_PHOTO, "p.jpg");
  m_editor.SetEditLayout(photo);
  m_keys.KeyDown(EditKey::Delete, false, false);
  m_keys.KeyUp();
  EXPECT_TRUE(photo->m_strPath.isEmpty()) << "the first Delete takes the picture out";
  EXPECT_EQ(m_editor.EditLayout(), photo) << "the frame stays selected";
  m_keys.KeyDown(EditKey::Delete, false, false);
  m_keys.KeyUp();
  EXPECT_TRUE(m_page->m_ImageObjList.empty()) << "the second removes the frame";
  EXPECT_EQ(m_editor.EditLayout(), nullptr);
  m_editor.Undo();
  ASSERT_EQ(m_page->m_ImageObjList.size(), 1u);
  m_editor.Undo();
  EXPECT_EQ(m_page->m_ImageObjList.front()->m_strPath, "p.jpg");

  CTextObj* text = AddText(RECT{1000, 500, 1400, 700});
  m_editor.SetEditText(text);
  // The fourth argument says that the text panel's editor has the focus; Delete then belongs to
  // the characters being typed, not to the object.
  m_keys.KeyDown(EditKey::Delete, false, false, true);
  EXPECT_EQ(m_page->m_TextObjList.size(), 1u) << "not while the text panel's editor has the focus";
  m_keys.KeyUp();
  m_keys.KeyDown(EditKey::Delete, false, false);
  EXPECT_TRUE(m_page->m_TextObjList.empty());
}

// The first Delete takes a photo's picture out of its frame; the album
// document deletes the picture file when it was a temporary one (the frame's
// alone) and keeps every other. A file it cannot delete stays named in the
// frame, so that it is not lost track of.
TEST_F(KeyEditing, DeleteTakesATemporaryPictureFileAlong) {
  ac::test::TempFolder tmp;
  // Paths this long are refused by the file layer's delete.
  QString deep = tmp.Path();
  while (deep.size() < 300) deep += QStringLiteral("/deep-folder");
  // The ending alone marks a temporary file, in either case of letters, so d.tmp.jpg is kept. The
  // path is cleared even when the file stays, except where a deletion was tried and failed.
  struct Case {
    const char* name;
    QString path;
    bool deleted;
    bool pathKept;
  } cases[] = {
      {"temporary picture", tmp.File("images/a.tmp"), true, false},
      {"temporary picture in capitals", tmp.File("images/b.TMP"), true, false},
      {"work copy", tmp.File("images/c.jpg"), false, false},
      {"not temporary", tmp.File("images/d.tmp.jpg"), false, false},
      {"temporary picture that cannot be deleted", deep + QStringLiteral("/e.tmp"), false, true},
  };
  for (const Case& c : cases) {
    // The file must exist beforehand, or its absence after the Delete would prove nothing.
    ASSERT_TRUE(ac::test::WriteFile(c.path, "x")) << c.name;
    CImageObj* photo = AddPicture(IMAGETYPE_PHOTO, c.path);
    m_editor.SetEditLayout(photo);
    m_keys.KeyDown(EditKey::Delete, false, false);
    m_keys.KeyUp();
    EXPECT_EQ(!QFileInfo::exists(c.path), c.deleted) << c.name;
    EXPECT_EQ(photo->m_strPath == c.path, c.pathKept) << c.name;
    // The action is recorded whatever became of the file, the failed deletion included. Photos of
    // earlier cases stay on the page, so the last action is the one to look at.
    EXPECT_EQ(m_editor.UndoLists().UndoActions().back()->Id(), ac::CommandId::ClearPhoto) << c.name;
  }
}

// KeyDown opens nothing itself; it reports through its outcome what the caller has to open,
// depending on whether a frame or a text is selected.
TEST_F(KeyEditing, EnterAndEscape) {
  CImageObj* frame = AddPicture(IMAGETYPE_PHOTO);
  m_editor.SetEditLayout(frame);
  EXPECT_EQ(m_keys.KeyDown(EditKey::Enter, false, false), KeyOutcome::OpenPhotoPicker);
  m_keys.KeyUp();
  EXPECT_EQ(m_keys.KeyDown(EditKey::Escape, false, false), KeyOutcome::Consumed);
  EXPECT_EQ(m_editor.EditLayout(), nullptr);
  m_keys.KeyUp();
  m_editor.SetEditText(AddText(RECT{1000, 500, 1400, 700}));
  EXPECT_EQ(m_keys.KeyDown(EditKey::Enter, false, false), KeyOutcome::OpenTextEditor);
  EXPECT_EQ(m_keys.KeyDown(EditKey::Other, false, false), KeyOutcome::Pass);
}

// With Ctrl and Shift together the arrow resizes instead of moving, by 1 pixel a press here: 1600
// becomes 1602 after two presses, for the frame and its picture alike. One Undo takes back both
// presses.
TEST_F(KeyEditing, CtrlShiftArrowResizesClipArtAndRecordsOneMove) {
  CImageObj* clip = AddPicture(IMAGETYPE_CLIPART);
  m_editor.SetEditLayout(clip);
  m_keys.KeyDown(EditKey::Right, true, true);
  m_keys.KeyDown(EditKey::Right, true, true);
  EXPECT_EQ(clip->m_rtLayout.right, 1602);
  EXPECT_EQ(clip->m_rtImage.right, 1602);
  m_keys.KeyUp();
  ASSERT_EQ(m_editor.UndoLists().UndoActions().size(), 1u);
  m_editor.Undo();
  EXPECT_EQ(clip->m_rtLayout.right, 1600);
}

}  // namespace
