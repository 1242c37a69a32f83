// The editor's pop-up menus built without widgets: which menu a right click
// opens, the items of each and their enabled and greyed states, and the
// copied object that can still be pasted.
#include "editor/EditCommandIds.h"
#include "editor/EditMenu.h"
#include "editor/EditorState.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ac;

// Writes a menu as its ids in order, with "-" for a separator, so that one string comparison
// checks the items, their order and their grouping.
std::string Ids(const std::vector<MenuItem>& items) {
  std::string s;
  for (const MenuItem& m : items) s += (s.empty() ? "" : " ") + (m.IsSeparator() ? std::string("-") : std::to_string(m.id));
  return s;
}

// Returns a reference into the caller's list, so the list must outlive the result. A missing id is
// reported as a failure without ending the test, and the static item gives the caller something
// valid to read.
const MenuItem& Find(const std::vector<MenuItem>& items, int id) {
  for (const MenuItem& m : items)
    if (m.id == id) return m;
  static MenuItem none;
  ADD_FAILURE() << "no item " << id;
  return none;
}

TEST(EditMenu, RightClickChoosesTheMenu) {
  // At zoom 0.5 the page is drawn 1000 x 500, covering x from 100 to 1099 and y from 50 to 549.
  // Hence 1099, 549 is its last pixel and x = 1100 is already outside. The page kinds 2 and 3 are
  // refused before the position counts.
  const RECT frame{100, 50, 100 + 2000, 50 + 1000};  // size at zoom 1
  struct Case {
    const char* name;
    int pageKind;
    POINT at;
    ContextMenuKind kind;
  } cases[] = {
      {"on the page at half zoom", 0, {1099, 549}, ContextMenuKind::Page},
      {"beyond the drawn page", 0, {1100, 300}, ContextMenuKind::Work},
      {"left of the page", 0, {99, 300}, ContextMenuKind::Work},
      {"the cover's page", 1, {500, 300}, ContextMenuKind::Page},
      {"inside front cover, anywhere", 2, {500, 300}, ContextMenuKind::Refused},
      {"inside back cover, beside it", 3, {5, 5}, ContextMenuKind::Refused},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseContextMenu(c.pageKind, frame, 0.5f, c.at), c.kind) << c.name;
}

TEST(EditMenu, PageMenuItemsAndStates) {
  const auto empty = BuildPageMenu({});
  EXPECT_EQ(Ids(empty), "57634 57637 - 32807 32806 32784 32785");
  EXPECT_EQ(Find(empty, kCmdCopy).text, QString::fromUtf8("コピー(&C)\tCtrl+C"));
  EXPECT_EQ(Find(empty, kCmdPageDelete).text, QString::fromUtf8("ページ削除(&-)\tShift+Ctrl+(-)"));
  struct Case {
    const char* name;
    // The first flag stands for an object under the click and the last for a copied page. The two
    // between are set together here for a copied object, which keeps page paste disabled even when
    // a page is copied too.
    PageMenuState state;
    bool copy, paste, pagePaste;
  } cases[] = {
      {"empty page space", {false, false, false, false}, false, false, false},
      {"on an object", {true, false, false, false}, true, false, false},
      {"an object copied", {false, true, true, false}, false, true, false},
      {"a page copied", {false, false, false, true}, false, false, true},
      {"both copied: the object wins", {true, true, true, true}, true, true, false},
  };
  for (const Case& c : cases) {
    const auto items = BuildPageMenu(c.state);
    EXPECT_EQ(Find(items, kCmdCopy).enabled, c.copy) << c.name;
    EXPECT_EQ(Find(items, kCmdPaste).enabled, c.paste) << c.name;
    EXPECT_EQ(Find(items, kCmdPagePaste).enabled, c.pagePaste) << c.name;
    EXPECT_TRUE(Find(items, kCmdPageAdd).enabled) << c.name;
    // This menu disables items without greying them, unlike the work menu, where the two go
    // together.
    for (const MenuItem& m : items) EXPECT_FALSE(m.greyed) << c.name << " " << m.id;
  }
}

TEST(EditMenu, WorkMenuGreysSaveAndLockedCommands) {
  struct Case {
    const char* name;
    // The run flag's row is also marked modified, which shows that the flag overrides the change
    // that would otherwise enable saving.
    WorkMenuState state;
    bool templ, open, save;
  } cases[] = {
      {"unmodified", {0, false}, true, true, false},
      {"modified", {0, true}, true, true, true},
      {"run flag 8", {kRunTypePcid, true}, false, false, false},
  };
  for (const Case& c : cases) {
    const auto items = BuildWorkMenu(c.state);
    EXPECT_EQ(Ids(items), "32787 - 32789 32791 - 32793") << c.name;
    for (auto [id, on] : {std::pair{kCmdTemplate, c.templ}, std::pair{kCmdOpen, c.open}, std::pair{kCmdSave, c.save}}) {
      EXPECT_EQ(Find(items, id).enabled, on) << c.name << " " << id;
      EXPECT_EQ(Find(items, id).greyed, !on) << c.name << " " << id;
    }
    EXPECT_TRUE(Find(items, kCmdOrder).enabled) << c.name;
  }
}

TEST(EditMenu, CopiedObjectPastable) {
  // Stands in for the disk, so the photo rows need no real files.
  auto exists = [](const QString& p) { return p == "here.jpg"; };
  struct Case {
    const char* name;
    int kind;
    std::uint32_t type;
    const char* path;
    const char* url;
    const char* rtf;
    // A QR code needs its text, a text its rich text and a photo its file. Only the photo whose
    // file has gone asks for the copy to be dropped; the other refusals leave it.
    bool paste, drop;
  } cases[] = {
      {"QR with text", OBJKIND_IMAGE, IMAGETYPE_QRCODE, "", "https://x.invalid", "", true, false},
      {"QR without text", OBJKIND_IMAGE, IMAGETYPE_QRCODE, "", "", "", false, false},
      {"text with rich text", OBJKIND_TEXT, 0, "", "", "{\\rtf1 a}", true, false},
      {"empty text", OBJKIND_TEXT, 0, "", "", "", false, false},
      {"photo whose file exists", OBJKIND_IMAGE, IMAGETYPE_PHOTO, "here.jpg", "", "", true, false},
      {"photo whose file has gone", OBJKIND_IMAGE, IMAGETYPE_PHOTO, "gone.jpg", "", "", false, true},
  };
  for (const Case& c : cases) {
    CImageObj image;
    CTextObj text;
    // The fields are set through the common base class, so one block fills either kind of object.
    CObjControl* obj = c.kind == OBJKIND_TEXT ? static_cast<CObjControl*>(&text) : &image;
    obj->m_nObjKind = c.kind;
    obj->m_dwImageType = c.type;
    obj->m_strPath = c.path;
    obj->m_strURL = c.url;
    obj->m_strRTF = c.rtf;
    bool drop = false;
    EXPECT_EQ(CanPasteObject(obj, &drop, exists), c.paste) << c.name;
    EXPECT_EQ(drop, c.drop) << c.name;
  }
  // Starts as true to prove that a null object resets the flag, not merely leaves it alone.
  bool drop = true;
  EXPECT_FALSE(CanPasteObject(nullptr, &drop));
  EXPECT_FALSE(drop);
}

}  // namespace
