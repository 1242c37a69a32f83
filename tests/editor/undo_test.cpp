// The editor's undo and redo: the group limit and the groups that do not
// count, the saved marker and the modified flag, page actions alternating
// between their two kinds, add and remove actions holding their object,
// groups of several actions, the drawing-order commands and the buttons.
// Under AddressSanitizer the discards show that every held object and page is
// freed exactly once.
#include "editor/EditCommandIds.h"
#include "editor/EditorState.h"
#include "editor/commands/StateCommands.h"
#include "platform/Prompter.h"
#include "tests/editor/UndoBookFixture.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using ac::EditorState;

// Stands in for the window side of the editor. The flags hold the last state the editor set, while
// `use` and `calls` accumulate. One host can serve several editors in turn, so a test clears
// `calls` before the call whose output it compares.
class UndoHost : public ac::NoWindowEditorHost {
public:
  QSize ClientSize() const override { return {1200, 800}; }
  std::size_t WorkingSetSize() const override { return 0; }
  void UpdateUndoRedoButton(bool canUndo, bool canRedo) override {
    undoEnabled = canUndo;
    redoEnabled = canRedo;
  }
  void EnableSaveButton(bool enable) override { saveEnabled = enable; }
  bool IsTextEditorVisible() const override { return inPlaceEditor; }
  // Keeps a running sum per path, starting at 0 for a path not seen before. Objects that Add puts
  // straight on a page are not counted here, so deleting a page with one such photo leaves -1.
  void UpdatePhotoUse(const CObjControl& photo, int delta) override { use[photo.m_strPath.toStdString()] += delta; }
  void ShowSnapTool(int show) override { calls.push_back("snap " + std::to_string(show)); }
  // The space after the number is written even when the URL is empty, so the expected strings read
  // "qr 0 " and, with modify set, "qr 5  modify" with two spaces.
  void ShowQRCodeTool(int show, const QString& url, bool modify, const RECT&) override {
    calls.push_back("qr " + std::to_string(show) + " " + url.toStdString() + (modify ? " modify" : ""));
  }
  void ShowTextEditPanel(int show, bool) override { calls.push_back("text " + std::to_string(show)); }

  bool undoEnabled = false, redoEnabled = false, saveEnabled = false, inPlaceEditor = false;
  std::map<std::string, int> use;
  std::vector<std::string> calls;
};

int Left(const CObjControl* obj) { return obj->m_rtLayout.left; }

// With `first` true the action opens a new undo group; with false it joins the group before it.
// Saved state, an owned object or a former predecessor are not set here, so a test that needs one
// adds it to the request.
ac::CommandRequest Action(ac::CommandId kind, CCartItem* page, CObjControl* obj, bool first = true) {
  ac::CommandRequest a;
  a.id = kind;
  a.pPage = page;
  a.pObj = obj;
  a.bGroupFirst = first;
  return a;
}

class Undo : public ac::test::UndoBookFixture<UndoHost> {
protected:
  // An object of the given kind on the page: "photo", "frame", "clip", "qr", "text".
  CObjControl* Add(CCartItem* page, const std::string& kind, const QString& path = {}) {
    std::unique_ptr<CObjControl> obj;
    if (kind == "text") {
      obj = std::make_unique<CTextObj>();
      obj->m_nObjKind = OBJKIND_TEXT;
      // A text gets its place in m_rtText, and its m_rtLayout is left as constructed. Left()
      // therefore reads 0 for a new text but 100 for the other kinds.
      obj->m_rtText = RECT{100, 100, 400, 200};
    } else {
      obj = kind == "qr" ? std::make_unique<CQRCodeObj>() : std::make_unique<CImageObj>();
      obj->m_nObjKind = OBJKIND_IMAGE;
      // "photo" and "frame" build the same object; a frame is simply a photo slot whose path is
      // empty.
      obj->m_dwImageType = kind == "clip" ? IMAGETYPE_CLIPART : kind == "qr" ? IMAGETYPE_QRCODE : IMAGETYPE_PHOTO;
      obj->m_rtLayout = RECT{100, 100, 600, 500};
      obj->m_strPath = path;
    }
    // The page takes ownership, and the returned raw pointer is valid as long as the page, or
    // later an undo action, keeps the object.
    return page->AddObject(std::move(obj));
  }

  // One user step: a move of obj by dx recorded before the change.
  void Move(CObjControl* obj, int dx, ac::CommandId kind = ac::CommandId::Move) {
    // The action is recorded against the page being edited, so obj must lie on that page.
    // Recording comes first because the action has to capture the old rectangle; after the shift
    // there would be nothing to go back to. A failed ASSERT leaves this helper but not the calling
    // test.
    ASSERT_EQ(m_editor.AddAction(Action(kind, m_editor.EditCartItem(), obj)), 1);
    obj->m_rtLayout.left += dx;
    obj->m_rtLayout.right += dx;
  }

};

TEST_F(Undo, ElevenMovesKeepTenGroupsWhileTextGroupsDoNotCount) {
  CObjControl* photo = Add(Page(1), "photo");
  // Eleven moves of 10 take the left edge from 100 to 210. The oldest group is dropped at the
  // eleventh, so ten undos end at 110, not at 100.
  for (int i = 0; i < 11; ++i) Move(photo, 10);
  EXPECT_EQ(ac::UndoStack::CountableGroups(m_editor.UndoLists().UndoActions()), 10);
  int steps = 0;
  while (m_editor.CanUndo()) {
    m_editor.Undo();
    ++steps;
  }
  EXPECT_EQ(steps, 10);
  EXPECT_EQ(Left(photo), 110) << "the first move can no longer be undone";
  // Redo is bounded the same way and brings every undone step back.
  while (m_editor.CanRedo()) m_editor.Redo();
  EXPECT_EQ(Left(photo), 210);

  CObjControl* text = Add(Page(1), "text");
  // The text groups land on top of the ten photo groups already in the list. Left goes from 0 to
  // 110, and eleven undos bring it back to 0 without reaching the photo moves below.
  for (int i = 0; i < 11; ++i) Move(text, 10, ac::CommandId::Text);
  for (int i = 0; i < 11; ++i) m_editor.Undo();
  EXPECT_EQ(Left(text), 0) << "text groups stay undoable beyond ten";
}

TEST_F(Undo, UncountedGroupsAreBounded) {
  CObjControl* text = Add(Page(1), "text");
  // Text groups escape the limit of ten, so a second limit on the total number of groups keeps the
  // list from growing with every edit. Three times that limit makes sure the trimming has run many
  // times over.
  for (int i = 0; i < 3 * ac::kUndoTotalGroupLimit; ++i) Move(text, 1, ac::CommandId::Text);
  EXPECT_EQ(ac::UndoStack::Groups(m_editor.UndoLists().UndoActions()), ac::kUndoTotalGroupLimit);
}

// Sequences of saves, edits, undos and redos, with the modified flag after each.
TEST_F(Undo, SavedMarkerClearsTheModifiedFlagAtTheSavedState) {
  struct Case {
    const char* name;
    std::vector<std::string> steps;  // "save", "edit", "undo", "redo"
    // Read it alongside the steps. "edit, save, edit, undo, redo, undo" gives 1, 0, 1, 0, 1, 0:
    // undoing back to the save clears the flag and leaving it again sets it. After two saves just
    // the later one counts, so undoing to the first still reads 1.
    std::string modified;            // one digit per step
  } cases[] = {
      {"save, edit, undo, redo, undo", {"edit", "save", "edit", "undo", "redo", "undo"}, "101010"},
      {"save, undo, redo", {"edit", "edit", "save", "undo", "redo"}, "11010"},
      {"undo past the save and back", {"edit", "save", "edit", "edit", "undo", "undo", "undo", "redo", "redo"},
       "101110101"},
      {"saving twice", {"edit", "save", "edit", "save", "undo", "undo", "redo", "redo"}, "10101110"},
      {"an edit after undoing past the save", {"edit", "save", "undo", "edit", "undo"}, "10111"},
  };
  for (const Case& c : cases) {
    // A fresh editor for each case, so that no marker or history from the case before can affect
    // the flag.
    EditorState editor{&m_host};
    ac::HandInBook(editor, m_param, {});
    auto page = editor.NewPage();
    CCartItem* p = editor.AppendPage(std::move(page));
    editor.SetEditCartItem(p);
    CObjControl* photo = Add(p, "photo");
    std::string got;
    for (const std::string& step : c.steps) {
      // Clearing the flag is what a save amounts to here; it also puts the saved marker into the
      // undo list.
      if (step == "save") editor.SetModifyFlag(0);
      if (step == "edit") {
        editor.AddAction(Action(ac::CommandId::Move, p, photo));
        photo->m_rtLayout.left += 5;
      }
      if (step == "undo") editor.Undo();
      if (step == "redo") editor.Redo();
      got += editor.ModifyFlag() ? '1' : '0';
      EXPECT_EQ(m_host.saveEnabled, editor.ModifyFlag() != 0) << c.name;
    }
    EXPECT_EQ(got, c.modified) << c.name;
    // Undoing past the save carries the marker over to the redo list, so both lists are searched.
    // The check is for at most one, not exactly one, because an edit made after such an undo
    // discards the redo list.
    int markers = 0;
    for (const auto* list : {&editor.UndoLists().UndoActions(), &editor.UndoLists().RedoActions()})
      for (const auto& a : *list) markers += a->Id() == ac::CommandId::Saved;
    EXPECT_LE(markers, 1) << c.name;
  }
}

TEST_F(Undo, ButtonsCountTextGroupsButNotTheMarker) {
  // On an empty history this leaves the marker as the sole entry: the list has size 1, yet there
  // is nothing the user could undo.
  m_editor.SetModifyFlag(0);
  EXPECT_FALSE(m_editor.CanUndo());
  EXPECT_FALSE(m_host.undoEnabled);
  m_editor.Undo();  // Ctrl+Z at the saved state leaves the marker where it is
  EXPECT_EQ(m_editor.UndoLists().UndoActions().size(), 1u);
  Move(Add(Page(1), "text"), 5, ac::CommandId::Text);
  EXPECT_TRUE(m_editor.CanUndo());
  EXPECT_TRUE(m_host.undoEnabled);
  m_editor.Undo();
  EXPECT_FALSE(m_host.undoEnabled);
  EXPECT_TRUE(m_host.redoEnabled);
}

TEST_F(Undo, SaveButtonStaysOffUnderRunFlag8) {
  // The flag and the button part company under this run type: the edit still marks the book
  // modified, and just the button stays off. The type has to be set before the edit that would
  // switch it on.
  m_editor.SetRunType(ac::kRunTypePcid);
  Move(Add(Page(1), "photo"), 5);
  EXPECT_TRUE(m_editor.ModifyFlag());
  EXPECT_FALSE(m_host.saveEnabled);
}

TEST_F(Undo, GroupIsUndoneInReverseAndRedoneInOrder) {
  CObjControl* a = Add(Page(1), "photo");
  CObjControl* b = Add(Page(1), "clip");
  // Opens the group; the two moves below pass false and join it. That is why a single Undo reverts
  // the colour and both objects and leaves CanUndo false.
  m_editor.AddAction(Action(ac::CommandId::Background, Page(1), &Page(1)->m_LeftBg));
  Page(1)->m_LeftBg.m_crColor = 0x123456;
  for (CObjControl* obj : {a, b}) {
    m_editor.AddAction(Action(ac::CommandId::Move, Page(1), obj, false));
    obj->m_rtLayout.left = 900;
  }
  m_editor.Undo();
  EXPECT_EQ(Left(a), 100);
  EXPECT_EQ(Left(b), 100);
  EXPECT_EQ(Page(1)->m_LeftBg.m_crColor, 0xFFFFFFu);
  EXPECT_FALSE(m_editor.CanUndo());
  m_editor.Redo();
  EXPECT_EQ(Left(a), 900);
  EXPECT_EQ(Left(b), 900);
  EXPECT_EQ(Page(1)->m_LeftBg.m_crColor, 0x123456u);
  EXPECT_FALSE(m_editor.CanRedo());
}

TEST_F(Undo, DeletedPageAlternatesBetweenDeleteAndInsert) {
  CCartItem* middle = Page(2);
  // A real picture: a page made current again loads its photos, and a missing
  // one would be emptied out of its frame.
  QTemporaryDir dir;
  const QString path = dir.filePath("a.jpg");
  QImage picture(16, 16, QImage::Format_RGB32);
  picture.fill(Qt::gray);
  ASSERT_TRUE(picture.save(path, "JPG"));
  Add(middle, "photo", path);
  Add(middle, "frame");  // an empty frame counts nothing
  m_editor.SetEditCartItem(middle);
  m_editor.DeletePage();
  ASSERT_EQ(m_editor.IndexOf(middle), -1);
  // A reference to the live list, not a copy, so its contents change with the next Undo or Redo.
  // The size is asserted before front() is used, as front() on an empty list is undefined.
  const auto& undo = m_editor.UndoLists().UndoActions();
  ASSERT_EQ(undo.size(), 1u);
  EXPECT_EQ(undo.front()->Id(), ac::CommandId::DeletePage);
  EXPECT_EQ(undo.front()->HeldPage(), middle) << "the action owns the deleted page";
  EXPECT_EQ(m_host.use[path.toStdString()], -1);

  m_editor.Undo();
  EXPECT_EQ(m_editor.IndexOf(middle), 2) << "back at its thumbnail position";
  EXPECT_EQ(m_editor.EditCartItem(), middle) << "undo switches to the page it concerned";
  EXPECT_EQ(m_host.use[path.toStdString()], 0);
  const auto& redo = m_editor.UndoLists().RedoActions();
  ASSERT_EQ(redo.size(), 1u);
  // Undoing turned the action into its counterpart. The page belongs to the book again, so the
  // action must hold nothing, or the page would have two owners.
  EXPECT_EQ(redo.front()->Id(), ac::CommandId::InsertPage);
  EXPECT_FALSE(redo.front()->HeldPage());

  m_editor.Redo();
  EXPECT_EQ(m_editor.IndexOf(middle), -1);
  EXPECT_EQ(m_host.use[path.toStdString()], -1);
  EXPECT_EQ(m_editor.UndoLists().UndoActions().front()->Id(), ac::CommandId::DeletePage);
  // Discarding the action while it holds the page frees the page (AddressSanitizer
  // reports a leak or a second free otherwise).
  m_editor.RemoveAllActions();
}

TEST_F(Undo, InsertedPageStaysWhenItsActionIsDiscarded) {
  m_editor.SetEditCartItem(Page(2));
  m_editor.AddPage();
  const auto& undo = m_editor.UndoLists().UndoActions();
  ASSERT_EQ(undo.size(), 1u);
  // Taken while the page is in the book. The pointer stays valid through the undo and redo below
  // because the action holds the page in between.
  CCartItem* added = undo.front()->Page();
  EXPECT_EQ(undo.front()->Id(), ac::CommandId::InsertPage);
  m_editor.Undo();
  EXPECT_EQ(m_editor.IndexOf(added), -1);
  m_editor.Redo();
  EXPECT_EQ(m_editor.IndexOf(added), 3);
  EXPECT_NE(m_editor.EditCartItem(), added) << "redo of a re-inserted page does not switch";
  // After the redo the book owns the page and the action merely refers to it, so discarding the
  // history must not take the page away. This is the opposite of discarding a delete action, which
  // still holds its page.
  m_editor.RemoveAllActions();
  EXPECT_EQ(m_editor.IndexOf(added), 3);
}

TEST_F(Undo, AddedAndRemovedObjectsAreHeldByTheirAction) {
  CCartItem* page = Page(1);
  CObjControl* clip = Add(page, "clip");
  // An addition is recorded after the object is on the page, unlike a move, which is recorded
  // before the change. Undo then takes the object off and keeps it in the action.
  m_editor.AddAction(Action(ac::CommandId::AddClipArt, page, clip));
  m_editor.Undo();
  EXPECT_TRUE(page->m_ClipArtList.empty());
  EXPECT_EQ(m_editor.UndoLists().RedoActions().front()->Kept(), clip) << "kept by the action";
  m_editor.Redo();
  ASSERT_EQ(page->m_ClipArtList.size(), 1u);
  EXPECT_EQ(page->m_ClipArtList.front().get(), clip) << "the same object comes back";
  m_editor.Undo();
  Move(Add(page, "photo"), 5);  // a new edit frees the held clip art with the redo list
  EXPECT_FALSE(m_editor.CanRedo());

  // A removal: the object taken off the page is handed to the recorder.
  CObjControl* qr = Add(page, "qr");
  qr->m_strURL = "https://example.invalid/a";
  ac::CommandRequest del;
  del.id = ac::CommandId::DeleteQrCode;
  del.pPage = page;
  // Ownership passes from the page into the request, and std::move then hands it on to the action.
  // The object is never without an owner, so qr is still a valid address when undo puts it back.
  page->RemoveObject(qr, &del.pOwned);
  del.bGroupFirst = true;
  m_editor.AddAction(std::move(del));
  EXPECT_TRUE(page->m_QRCodeList.empty());
  m_editor.Undo();
  ASSERT_EQ(page->m_QRCodeList.size(), 1u);
  EXPECT_EQ(page->m_QRCodeList.front().get(), qr);
  EXPECT_TRUE(page->m_QRCodeList.front()->m_pbmAdjust) << "a QR code put back regenerates its image";
}

TEST_F(Undo, PhotoSetAndClearAdjustUseCounts) {
  CCartItem* page = Page(1);
  CObjControl* slot = Add(page, "frame");
  // The photo path is set before AddAction is called, so the old state has to be copied here and
  // passed along in pSaved; otherwise undo would have no empty path to return to.
  auto before = ac::CopyObjectState(*slot);
  slot->m_strPath = "p.jpg";
  ac::CommandRequest set = Action(ac::CommandId::SetPhoto, page, slot);
  set.pSaved = std::move(before);
  m_editor.AddAction(std::move(set));
  EXPECT_EQ(m_host.use["p.jpg"], 1);
  m_editor.Undo();
  EXPECT_TRUE(slot->m_strPath.isEmpty());
  EXPECT_EQ(m_host.use["p.jpg"], 0);
  m_editor.Redo();
  EXPECT_EQ(slot->m_strPath, "p.jpg");
  EXPECT_EQ(m_host.use["p.jpg"], 1);
}

TEST_F(Undo, RefusedRecordingsChangeNothing) {
  struct Case {
    const char* name;
    ac::CommandId kind;
    bool withObject;
  } cases[] = {{"kind 1", ac::CommandId(1), true}, {"kind 29", ac::CommandId(29), true}, {"move without object", ac::CommandId::Move, false},
               {"zorder without object", ac::CommandId::ZOrder, false}};
  CObjControl* photo = Add(Page(1), "photo");
  for (const Case& c : cases) {
    // A refusal returns 0 and must leave neither an entry nor a modified flag. The cases share one
    // editor, so a recording let through would also fail the cases after it.
    EXPECT_EQ(m_editor.AddAction(Action(c.kind, Page(1), c.withObject ? photo : nullptr)), 0) << c.name;
    EXPECT_TRUE(m_editor.UndoLists().UndoActions().empty()) << c.name;
    EXPECT_FALSE(m_editor.ModifyFlag()) << c.name;
  }
}

TEST_F(Undo, NothingWhileTheInPlaceEditorIsOpen) {
  CObjControl* photo = Add(Page(1), "photo");
  Move(photo, 50);
  // Plays the part of an open text editor: Undo must return without touching the page, so the
  // photo stays at 100 + 50 = 150 until the flag is cleared.
  m_host.inPlaceEditor = true;
  m_editor.Undo();
  EXPECT_EQ(Left(photo), 150);
  m_host.inPlaceEditor = false;
  m_editor.Undo();
  EXPECT_EQ(Left(photo), 100);
}

TEST_F(Undo, UndoSwitchesToThePageOfTheAction) {
  CObjControl* photo = Add(Page(3), "photo");
  // Move records against the page being edited, so page 3 must be current here, or the action
  // would name the wrong page.
  m_editor.SetEditCartItem(Page(3));
  Move(photo, 50);
  m_editor.SetEditCartItem(Page(1));
  m_editor.Undo();
  EXPECT_EQ(m_editor.EditCartItem(), Page(3));
}

// The drawing-order commands of clip art on a page of A, B, C (back to front).
TEST_F(Undo, DrawingOrderCommandsRecordUndoAndSetModified) {
  struct Case {
    int command;
    int selected;         // 0 A, 1 B, 2 C
    const char* after;    // order after the command
  } cases[] = {
      {ac::kCmdBringToFront, 0, "BCA"}, {ac::kCmdSendToBack, 2, "CAB"}, {ac::kCmdBringForward, 0, "BAC"},
      {ac::kCmdSendBackward, 2, "ACB"}, {ac::kCmdBringForward, 2, "ABC"}, {ac::kCmdSendBackward, 0, "ABC"},
      {ac::kCmdSendToBack, 0, "ABC"},
  };
  // The list runs from back to front, so the last element is drawn on top. Bringing A to the front
  // turns ABC into BCA, while bringing it forward by one step gives BAC.
  for (const Case& c : cases) {
    EditorState editor{&m_host};
    ac::HandInBook(editor, m_param, {});
    CCartItem* page = editor.AppendPage(editor.NewPage());
    editor.SetEditCartItem(page);
    std::map<const CObjControl*, char> names;
    std::vector<CObjControl*> objs;
    for (char n : {'A', 'B', 'C'}) {
      objs.push_back(Add(page, "clip"));
      // Letters are tied to addresses, not positions, so order() shows how the same objects were
      // rearranged.
      names[objs.back()] = n;
    }
    auto order = [&] {
      std::string s;
      for (const auto& o : page->m_ClipArtList) s += names[o.get()];
      return s;
    };
    editor.SetEditLayout(static_cast<CImageObj*>(objs[std::size_t(c.selected)]));
    // An expected "ABC" means the object was already at the end it was sent towards. Such a
    // command must return 0 and record nothing, and the Undo and Redo below then leave the order
    // as it is.
    const bool changes = std::string(c.after) != "ABC";
    EXPECT_EQ(editor.ChangeDrawingOrder(c.command), changes ? 1 : 0) << c.command << " " << c.selected;
    EXPECT_EQ(order(), c.after) << c.command << " " << c.selected;
    EXPECT_EQ(editor.ModifyFlag() != 0, changes) << "a drawing-order change is never lost at close";
    EXPECT_EQ(editor.CanUndo(), changes);
    EXPECT_EQ(editor.EditLayout(), nullptr) << "the selection is released";
    editor.Undo();
    EXPECT_EQ(order(), "ABC");
    editor.Redo();
    EXPECT_EQ(order(), c.after);
  }
}

TEST_F(Undo, DrawingOrderLeavesOtherKindsAlone) {
  CObjControl* photo = Add(Page(1), "photo");
  // The second photo gives the first one room to move, so the result 0 comes from the object's
  // kind and not from it being in front already.
  Add(Page(1), "photo");
  m_editor.SetEditLayout(static_cast<CImageObj*>(photo));
  EXPECT_EQ(m_editor.ChangeDrawingOrder(ac::kCmdBringToFront), 0);
  EXPECT_EQ(Page(1)->m_ImageObjList.front().get(), photo);
  EXPECT_FALSE(m_editor.CanUndo());
}

TEST_F(Undo, PhotoBroughtForwardIsPutBackByUndo) {
  CCartItem* page = Page(1);
  CObjControl* a = Add(page, "photo");
  CObjControl* b = Add(page, "photo");
  // The click's bring-forward: a moves behind b, recorded with its former predecessor.
  auto taken = std::move(page->m_ImageObjList.front());
  // The slot emptied by the move is erased before the object is appended. The object itself keeps
  // its address, so `a` stays valid for the recording.
  page->m_ImageObjList.erase(page->m_ImageObjList.begin());
  page->m_ImageObjList.push_back(std::move(taken));
  m_editor.AddAction(Action(ac::CommandId::ZOrder, page, a));  // pPrev null: a was first
  m_editor.Undo();
  EXPECT_EQ(page->m_ImageObjList.front().get(), a);
  EXPECT_EQ(page->m_ImageObjList.back().get(), b);
  m_editor.Redo();
  EXPECT_EQ(page->m_ImageObjList.back().get(), a);
}

TEST_F(Undo, ReleaseSelectClosesTheToolWindows) {
  m_editor.SetEditLayout(static_cast<CImageObj*>(Add(Page(1), "frame")));
  // Selecting the frame may itself have called the host, so the log is emptied to compare just
  // what ReleaseSelect sends, including its order.
  m_host.calls.clear();
  m_editor.ReleaseSelect();
  EXPECT_EQ(m_host.calls, (std::vector<std::string>{"text 0", "snap 0", "qr 0 "}));
}

TEST_F(Undo, QRToolTakesTheSelectedObjectsText) {
  auto* frame = static_cast<CImageObj*>(Add(Page(1), "frame"));
  m_editor.SetEditLayout(frame);
  m_host.calls.clear();
  m_editor.ShowQRCodeTool(5);
  EXPECT_EQ(m_host.calls, (std::vector<std::string>{"qr 5  modify"})) << "a frame's empty URL is passed as its own";
}

}  // namespace

namespace {

TEST_F(Undo, ClearingTheBookDiscardsTheActions) {
  Move(Add(Page(1), "photo"), 5);
  m_editor.DeleteCartItem();
  EXPECT_FALSE(m_editor.CanUndo()) << "no action may point into a freed page";
  EXPECT_FALSE(m_host.undoEnabled);
  // With the lists empty this does nothing. A move that had survived would write to a photo freed
  // together with its page.
  m_editor.Undo();
}

}  // namespace
