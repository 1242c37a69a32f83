// Mouse editing handing an object's move to the window while it is dragged
// out of its page (no display; zoom 1, client point = page point): the
// window is asked at each move step of a photo or text move once the hold
// time is over, the object waits at its place of the press while the window
// has the step, and a release the window takes as a drop records no move.
#include "editor/MouseEdit.h"
#include "tests/editor/MouseSpread.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace ac;

// Takes every step right of x = 3000 (the "thumbnail list"), and the drop there when it accepts drops.
class DragHost : public NoWindowMouseHost {
public:
  bool acceptDrop = true;
  int asked = 0;
  std::vector<POINT> offsets;
  bool TrackDragOut(POINT client, bool) override {
    ++asked;
    return client.x > 3000;
  }
  bool DropObject(POINT client, bool, POINT offset) override {
    offsets.push_back(offset);
    return acceptDrop && client.x > 3000;
  }
};

class DragOutTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_page = ac::test::OpenMouseSpread(m_editor, m_param, m_mouse);
  }
  CObjControl* AddPhoto() {
    auto photo = std::make_unique<CImageObj>();
    photo->m_nObjKind = OBJKIND_IMAGE;
    photo->m_dwImageType = IMAGETYPE_PHOTO;
    photo->m_rtLayout = photo->m_rtImage = RECT{300, 300, 900, 700};
    auto img = std::make_shared<QImage>(60, 40, QImage::Format_ARGB32);
    photo->m_pbmSrc = img;
    photo->m_pbmAdjust = std::make_shared<QImage>(*img);
    photo->m_nImageWidth = 3000;
    photo->m_nImageHeight = 2000;
    photo->m_strPath = QStringLiteral("photo.jpg");
    return m_page->AddObject(std::move(photo));
  }
  CObjControl* AddText() {
    auto text = std::make_unique<CTextObj>();
    text->m_rtText = RECT{300, 300, 900, 700};
    return m_page->AddObject(std::move(text));
  }
  // The rectangle a move changes: the frame of a photo, the text's of a text.
  static RECT Place(const CObjControl* obj) { return obj->m_nObjKind == OBJKIND_TEXT ? obj->m_rtText : obj->m_rtLayout; }
  void Press(POINT at) {
    m_mouse.LButtonDown(at, MouseEventState{});
    m_mouse.OnHoldTimer();
  }
  void Move(POINT at) { m_mouse.MouseMove(at, MouseEventState{}); }
  size_t Recorded() const { return m_editor.UndoLists().UndoActions().size(); }

  ST_DEFAULT_PARAM m_param;
  EditorState m_editor;
  DragHost m_host;
  MouseEdit m_mouse{m_editor, &m_host};
  CCartItem* m_page = nullptr;
};

TEST_F(DragOutTest, TheObjectWaitsWhileTheWindowHasTheStepAndADropRecordsNoMove) {
  for (bool text : {false, true}) {
    SCOPED_TRACE(text ? "text" : "photo");
    m_page->m_ImageObjList.clear();
    m_page->m_TextObjList.clear();
    m_editor.ReleaseSelect();
    m_editor.RemoveAllActions();
    CObjControl* obj = text ? AddText() : AddPhoto();
    const RECT press = Place(obj);
    Press(POINT{500, 500});
    ASSERT_EQ(m_editor.MouseMode(), text ? kMouseTextMove : kMouseMove);
    Move(POINT{700, 600});
    EXPECT_EQ(Place(obj).left, press.left + 200) << "inside the page it moves";
    Move(POINT{3300, 600});
    EXPECT_EQ(Place(obj), press) << "taken out: back at its place of the press";
    Move(POINT{800, 500});
    EXPECT_EQ(Place(obj).left, press.left + 300) << "back in the page it follows again";
    Move(POINT{3300, 600});
    m_mouse.LButtonUp(POINT{3300, 600}, MouseEventState{});
    ASSERT_FALSE(m_host.offsets.empty());
    EXPECT_EQ(m_host.offsets.back(), (POINT{2800, 100})) << "the drag's distance in page pixels";
    EXPECT_EQ(Recorded(), 0u) << "the drop records what it does itself";
    EXPECT_EQ(m_editor.MouseMode(), kMouseNone);
  }
}

// A release the window refuses (no page under it) ends as a move: the object
// stays at its place of the press; inside the page it is an ordinary move.
TEST_F(DragOutTest, ARefusedDropEndsAsAMove) {
  m_host.acceptDrop = false;
  CObjControl* photo = AddPhoto();
  Press(POINT{500, 500});
  Move(POINT{3300, 500});
  m_mouse.LButtonUp(POINT{3300, 500}, MouseEventState{});
  EXPECT_EQ(photo->m_rtLayout, (RECT{300, 300, 900, 700}));
  EXPECT_EQ(m_editor.MouseMode(), kMouseNone);
  Press(POINT{500, 500});
  Move(POINT{700, 500});
  m_mouse.LButtonUp(POINT{700, 500}, MouseEventState{});
  EXPECT_EQ(photo->m_rtLayout.left, 500);
}

TEST_F(DragOutTest, OnlyMovesAfterTheHoldTimeAreHandedOver) {
  CObjControl* photo = AddPhoto();
  m_mouse.LButtonDown(POINT{500, 500}, MouseEventState{});  // the hold time is running
  Move(POINT{3300, 500});
  EXPECT_EQ(m_host.asked, 0);
  m_mouse.LButtonUp(POINT{3300, 500}, MouseEventState{});
  // A resize from the bottom-right handle is never handed over.
  Press(POINT{photo->m_rtLayout.right, photo->m_rtLayout.bottom});
  ASSERT_EQ(m_editor.MouseMode(), kMouseResize);
  Move(POINT{3300, 1000});
  EXPECT_EQ(m_host.asked, 0);
}

}  // namespace
